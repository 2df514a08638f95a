-- The sample game: three levels of wooden blocks on stone slabs and a ball
-- on its post to throw at them. A drag from the ball pulls it back along the
-- drag and a release throws it (the farther the drag, the faster); blocks
-- the ball or their neighbours hit hard enough break and score, and stone
-- slabs crack as their strength goes before they break. A level ends a
-- while after its shot, and the next one loads.
-- The play record of every level (its load status, shots, blocks broken,
-- score and the frames of its first break and of the ball's landing) is
-- kept in "highscores" and saved encrypted at each level's end.
--
-- It runs with the host's table as its global environment: the host's
-- native functions, its tables ("settings", "keyPressed", "cursor",
-- "objects", ...) and the folder names are globals here; the standard
-- library, "res" and "particles" are reached through _G.
--
-- The world: one physics unit is 20 world pixels, y points down and the
-- ground line is y = 0 (the theme's layers stand on it and particles below
-- it go). The camera shows the 480 x 320 screen from 280 pixels above the
-- ground line and follows the thrown ball a little to the right.

LEVELS = 3
-- Physics units per second of throw per pixel dragged.
THROW_SPEED = 0.5
-- The farthest the ball is pulled back from its post (physics units).
MAX_PULL = 2.5
-- Frames a level goes on after its shot before it ends.
FRAMES_AFTER_SHOT = 90
POINTS_PER_BLOCK = 100
POINTS_PER_STONE = 200
-- Strength of a stone slab, and below which share of it each crack shows.
STONE_STRENGTH = 4
STONE_MASKS = { { 0.85, "stone1" }, { 0.4, "stone2" } }
CAMERA_TOP = -280
CAMERA_MAX_LEFT = 80
-- The hint's width on the screen (pixels), wrapped by "clipText".
HINT_WIDTH = 220
SKY = { 150, 200, 235 }

frames = 0
level = 0
shots = 0
broken = 0
score = 0
shotFrame = -1
dragging = false
finished = false
cameraLeft = 0
scoreTable = { blocks = { score = 0 } }
-- "minWorldScale" keeps the drifting clouds' right limit on the screen.
minWorldScale = 1

-- After this file has run: the values the rest relies on.
function updateValues()
    if _G.type(settings.volume) ~= "number" then
        settings.volume = 1
    end
    if _G.type(settings.audioEnabled) ~= "boolean" then
        settings.audioEnabled = true
    end
    settings.launches = (settings.launches or 0) + 1
    highscores = { levels = {} }
end

-- Start-up assets: the audio output, the sprite sheets, the font, the
-- texts and the sounds; then the first level.
function createStartUpAssets()
    local res = _G.res
    res.createAudioOutput(1, 16, 22050)
    res.createSpriteSheet(imagePath .. "/sample.spr")
    res.createSpriteSheet(imagePath .. "/theme.spr")
    res.createSpriteSheet(imagePath .. "/stone.spr")
    res.createBitmapFont(fontPath .. "/sample.fnt")
    res.useFont("sample")
    res.createTextGroupSet(localizationPath .. "/TEXTS_BASIC.txt")
    initLocales()
    res.createAudio(audioPath .. "/hit.wav", "hit", false)
    res.createAudio(audioPath .. "/break.wav", "break", false)
    setBGColor(SKY[1], SKY[2], SKY[3])
    setWorldScale(1)
    startLevel(1)
end

-- The theme of a level with its drifting clouds (on the far clouds' layer,
-- world pixels, drifting left and coming back from the right).
function setLevelTheme(name)
    setTheme(name)
    createThemeSprite("cloud", "cloud", 120, -160, 1, 1, 0, -14, 0)
    createThemeSprite("cloud", "cloud", 400, -140, 0.7, 0.7, 0, -9, 0)
end

function startLevel(n)
    level = n
    shots = 0
    broken = 0
    score = 0
    shotFrame = -1
    breakFrame = -1
    landFrame = -1
    landing = nil
    dragging = false
    cameraLeft = 0
    scoreTable.blocks.score = 0
    loadLevelFile(levelPath .. "/level" .. n, "level" .. n)
    loadStatus = getLoadStatus().status
    objects.world = {}
    objects.joints = {}
    loadLevel("")
    local data = loadedObjects
    setLevelTheme(data.theme)
    setPhysicsEnabled(true)
    -- The ground: a body without a sprite, its top on the ground line; the
    -- theme draws the grass and the soil.
    createBox("ground", "", 16, 0.5, 48, 1, 0, 0.6, 0, true, false, 0)
    objects.world.ground.material = "immovable"
    launchX = data.ball.x
    launchY = data.ball.y
    -- The post stands on the ground under the ball, which rests on it: a
    -- static body that the throw replaces by the flying one.
    createBox("post", "post", launchX, launchY + 1.4, 0.4, 2, 0, 0.6, 0, false, false, 0)
    createCircle("ball", "ball", launchX, launchY, 0.4, 0, 0.5, 0.1, false, 0)
    blocksLeft = 0
    -- Stone slabs: static, so that the world drawing shows them through
    -- their masks (the sprite gives the shape, the stone sheet's picture
    -- the colour).
    for i, b in _G.ipairs(data.stones or {}) do
        local name = "stone" .. i
        createBox(name, "stone0", b.x, b.y, 2, 1, 0, 0.8, 0, true, false, 0)
        setTexture(name, "stone")
        local t = objects.world[name]
        t.material = "rock"
        t.strength = STONE_STRENGTH
        t.defence = 0.3
        t.isBlock = true
        t.isStone = true
        t.mask = "stone0"
        blocksLeft = blocksLeft + 1
    end
    for i, b in _G.ipairs(data.blocks) do
        local name = "block" .. i
        createBox(name, "block", b.x, b.y, 1, 1, 1, 0.6, 0, true, false, 0)
        local t = objects.world[name]
        t.material = "wood"
        t.strength = 1.5
        t.defence = 0.5
        t.isBlock = true
        blocksLeft = blocksLeft + 1
    end
end

-- Where the ball rests while it is pulled back: along the drag from the
-- press, at most MAX_PULL from the post.
function pullTo(dx, dy)
    local px = dx / 20
    local py = dy / 20
    local length = _G.math.sqrt(px * px + py * py)
    if length > MAX_PULL then
        px = px * MAX_PULL / length
        py = py * MAX_PULL / length
    end
    setPosition("ball", launchX + px, launchY + py)
    return launchX + px, launchY + py
end

-- The ball, thrown from where it was pulled to with the drag's velocity;
-- its flight is drawn as the trajectory of the last shot.
function throw(dx, dy)
    local x, y = pullTo(-dx, -dy)
    removeObject("ball")
    objects.world.ball = nil
    shots = shots + 1
    shot = "shot" .. shots
    createCircle(shot, "ball", x, y, 0.4, 3, 0.5, 0.1, true, 1)
    objects.world[shot].damageFactors = "ball"
    setVelocity(shot, dx * THROW_SPEED, dy * THROW_SPEED)
    shotFrame = frames
    startNewTrajectory()
end

-- The mask of a stone slab for its remaining strength.
function stoneMask(t)
    local mask = "stone0"
    for _, m in _G.ipairs(STONE_MASKS) do
        if t.strength < m[1] * STONE_STRENGTH then
            mask = m[2]
        end
    end
    return mask
end

-- Called after every physics step: broken blocks go, score and burst into
-- particles; stone slabs show their cracks; the ball's landing raises dust.
function removeBlocks()
    local gone = {}
    for name, t in _G.pairs(objects.world) do
        if t.isBlock and t.strength < 0 then
            gone[#gone + 1] = name
        elseif t.isStone then
            local mask = stoneMask(t)
            if mask ~= t.mask then
                t.mask = mask
                setSprite(name, mask)
            end
        end
    end
    _G.table.sort(gone)
    for _, name in _G.ipairs(gone) do
        local t = objects.world[name]
        local x, y = getWorldPoint(name, 0, 0)
        if t.isStone then
            _G.particles.addParticles("chip", 10, x * 20, y * 20, 36, 16, 0, false, false)
            _G.particles.addParticles("dust", 6, x * 20, y * 20, 36, 16, 0, false, false)
            score = score + POINTS_PER_STONE
        else
            _G.particles.addParticles("chip", 8, x * 20, y * 20, 16, 16, 0, false, false)
            _G.particles.addParticles("spark", 8, x * 20, y * 20, 10, 10, 0, false, false)
            score = score + POINTS_PER_BLOCK
        end
        removeObject(name)
        objects.world[name] = nil
        broken = broken + 1
        blocksLeft = blocksLeft - 1
        if breakFrame < 0 then
            breakFrame = frames
        end
        _G.res.playAudio("break", 1, false, 2)
    end
    if landing then
        local x, y = getWorldPoint(landing, 0, 0)
        _G.particles.addParticles("dust", 10, x * 20, 0 - 4, 24, 4, 0, false, false)
        addPuffToTrajectory(1, x * 20, y * 20)
        _G.res.playAudio("hit", 1, false, 1)
        landFrame = frames
        landing = nil
    end
end

-- The thrown ball's first touch of the ground is its landing.
function plinkCollision(projectile, other, impact, damage)
    if other == "ground" and landFrame < 0 and not landing then
        landing = projectile
    end
end

function blockCollision(a, b, impact, hit)
end

function endLevel()
    local entry = {
        level = level,
        loadStatus = loadStatus,
        shots = shots,
        blocksBroken = broken,
        score = score + scoreTable.blocks.score,
        breakFrame = breakFrame,
        landFrame = landFrame,
    }
    highscores.levels[level] = entry
    highscores.lastLevel = level
    saveLuaFile("highscores.lua", "highscores", true)
    if level < LEVELS then
        startLevel(level + 1)
    else
        finished = true
    end
end

-- The camera: still until the throw, then after the ball to the right.
function moveCamera()
    if shotFrame >= 0 and objects.world[shot] then
        local target = objects.world[shot].x * 20 - 200
        if target > CAMERA_MAX_LEFT then
            target = CAMERA_MAX_LEFT
        elseif target < 0 then
            target = 0
        end
        cameraLeft = cameraLeft + (target - cameraLeft) * 0.1
    end
    setTopLeft(cameraLeft, CAMERA_TOP)
end

-- The shot's trail: a dot every second frame until it lands.
function trackShot()
    if shotFrame >= 0 and landFrame < 0 and objects.world[shot] and (frames - shotFrame) % 2 == 0 then
        local t = objects.world[shot]
        addToTrajectory(1, t.x * 20, t.y * 20)
    end
end

-- Screen texts, upright at screen positions: the title, the score at the
-- right, and the hint wrapped to its width under the title.
function drawTexts()
    local res = _G.res
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    res.drawString("TEXTS_BASIC", "TITLE", 8, 8)
    local total = score + scoreTable.blocks.score
    res.drawString("", res.getString("TEXTS_BASIC", "SCORE") .. " " .. total, screenWidth - 8, 8, "TOP", "RIGHT")
    clipText("TEXTS_BASIC", "HINT", HINT_WIDTH)
    local lineHeight = res.getFontHeight()
    for i, line in _G.ipairs(clippedText.lines) do
        res.drawString("", line, 8, 30 + (i - 1) * lineHeight)
    end
end

function update(dt, frameTime)
    frames = frames + 1
    if not finished and shotFrame < 0 then
        if keyPressed.LBUTTON then
            dragging = true
            dragX = cursor.x
            dragY = cursor.y
        elseif keyReleased.LBUTTON and dragging then
            dragging = false
            throw(dragX - cursor.x, dragY - cursor.y)
        elseif dragging then
            pullTo(cursor.x - dragX, cursor.y - dragY)
        end
    end
    if keyPressed.KEY_BACK then
        requestExit()
    end
    trackShot()
    moveCamera()
    updateThemeSprite(dt)
    drawBackgroundNative()
    drawGameNative()
    drawForegroundNative()
    drawTexts()
    if not finished and shotFrame >= 0 and frames - shotFrame >= FRAMES_AFTER_SHOT then
        endLevel()
    end
end

function gamePaused()
    paused = true
end

function gameResumed()
    paused = false
end

function calculatePlaytime()
    settings.playtime = (settings.playtime or 0) + frames / 30
end
