-- The sample game: three levels of wooden blocks and a ball to throw at
-- them. A drag from the ball and a release throw it (the farther the drag,
-- the faster); blocks the ball or their neighbours hit hard enough break
-- and score. A level ends a while after its shot, and the next one loads.
-- The play record of every level (its load status, shots, blocks broken and
-- score) is kept in "highscores" and saved encrypted at each level's end.
--
-- It runs with the host's table as its global environment: the host's
-- native functions, its tables ("settings", "keyPressed", "cursor",
-- "objects", ...) and the folder names are globals here; the standard
-- library and "res" are reached through _G.

LEVELS = 3
-- Physics units per second of throw per pixel dragged.
THROW_SPEED = 0.5
-- Frames a level goes on after its shot before it ends.
FRAMES_AFTER_SHOT = 90
POINTS_PER_BLOCK = 100

frames = 0
level = 0
shots = 0
broken = 0
score = 0
shotFrame = -1
dragging = false
finished = false
scoreTable = { blocks = { score = 0 } }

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

-- Start-up assets: the audio output, the sprite sheet, the font, the texts
-- and the sounds; then the first level.
function createStartUpAssets()
    local res = _G.res
    res.createAudioOutput(1, 16, 22050)
    res.createSpriteSheet(imagePath .. "/sample.spr")
    res.createBitmapFont(fontPath .. "/sample.fnt")
    res.useFont("sample")
    res.createTextGroupSet(localizationPath .. "/TEXTS_BASIC.txt")
    initLocales()
    res.createAudio(audioPath .. "/beep.wav", "beep", false)
    res.createAudio(audioPath .. "/crack.wav", "crack", false)
    setBGColor(150, 200, 235)
    startLevel(1)
end

function startLevel(n)
    level = n
    shots = 0
    broken = 0
    score = 0
    shotFrame = -1
    dragging = false
    scoreTable.blocks.score = 0
    loadLevelFile(levelPath .. "/level" .. n, "level" .. n)
    loadStatus = getLoadStatus().status
    objects.world = {}
    objects.joints = {}
    loadLevel("")
    local data = loadedObjects
    setPhysicsEnabled(true)
    createBox("ground", "ground", 12, 15.5, 24, 1, 0, 0.6, 0, true, false, 0)
    objects.world.ground.material = "immovable"
    createBox("post", "post", data.ball.x, data.ball.y + 2, 0.4, 2, 0, 0.6, 0, false, false, 0)
    launchX = data.ball.x
    launchY = data.ball.y
    blocksLeft = 0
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

-- The ball, thrown from the launch point with the drag's velocity.
function throw(dx, dy)
    shots = shots + 1
    local name = "shot" .. shots
    createCircle(name, "shot", launchX, launchY, 0.4, 3, 0.5, 0.1, true, 1)
    objects.world[name].damageFactors = "ball"
    setVelocity(name, dx * THROW_SPEED, dy * THROW_SPEED)
    shotFrame = frames
    _G.res.playAudio("beep", 1, false, 1)
end

-- Called after every physics step: broken blocks go and score.
function removeBlocks()
    local gone = {}
    for name, t in _G.pairs(objects.world) do
        if t.isBlock and t.strength < 0 then
            gone[#gone + 1] = name
        end
    end
    _G.table.sort(gone)
    for _, name in _G.ipairs(gone) do
        removeObject(name)
        objects.world[name] = nil
        broken = broken + 1
        blocksLeft = blocksLeft - 1
        score = score + POINTS_PER_BLOCK
        _G.res.playAudio("crack", 1, false, 2)
    end
end

function blockCollision(a, b, impact, hit)
end

function plinkCollision(projectile, other, impact, damage)
end

function endLevel()
    local entry = {
        level = level,
        loadStatus = loadStatus,
        shots = shots,
        blocksBroken = broken,
        score = score + scoreTable.blocks.score,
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
        end
    end
    if keyPressed.KEY_BACK then
        requestExit()
    end
    drawGameNative()
    -- The world drawing leaves the last object's offset, turn and pivot in
    -- the render state: the title is drawn upright at screen position.
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    _G.res.drawString("TEXTS_BASIC", "TITLE", 8, 8)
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
