-- The reference scene of the frame-time figure: a pit 150 wide and 100 deep
-- (ground 150 x 5, walls 5 x 95, friction 0.6) and the level's number of
-- boxes 2.5 x 2.5 in rows of 40, staggered every other row and turned a
-- little, falling under a gravity of 200. The world is shown at scale 0.16
-- (3.2 pixels a unit) on a 480 x 320 screen: box k as frame k mod 64 of
-- the sheet, the pit as three rectangles, on a dark blue-grey.

PER_ROW = 40
BOX = 2.5
PIXELS = 3.2
PIT = {
    { name = "ground", x = 75, y = 97.5, w = 150, h = 5 },
    { name = "wallLeft", x = 2.5, y = 47.5, w = 5, h = 95 },
    { name = "wallRight", x = 147.5, y = 47.5, w = 5, h = 95 },
}
scoreTable = { blocks = { score = 0 } }

function updateValues()
    settings.audioEnabled = false
end

function createStartUpAssets()
    _G.res.createSpriteSheet(imagePath .. "/anchor.spr")
    setBGColor(38, 38, 51)
    loadLevelFile(levelPath .. "/pit", "pit")
    objects.world = {}
    objects.joints = {}
    loadLevel("")
    local boxes = loadedObjects.boxes
    setPhysicsEnabled(true)
    setWorldGravity(0, 200)
    setMaxTranslation(20)
    setTopLeft(0, 0)
    setWorldScale(0.16)
    for _, p in _G.ipairs(PIT) do
        createBox(p.name, "", p.x, p.y, p.w, p.h, 0, 0.6, 0, true, false, 0)
    end
    for k = 0, boxes - 1 do
        local r = _G.math.floor(k / PER_ROW)
        local c = k % PER_ROW
        local name = "box" .. k
        createBox(name, "f" .. (k % 64), 12.5 + 3.125 * c + 1.5625 * (r % 2), 10 + 3.125 * r,
                  BOX, BOX, 1, 0.6, 0, true, false, 0)
        setRotation(name, 0.1 * ((k % 5) - 2))
    end
end

function removeBlocks()
end

function blockCollision(a, b, impact, hit)
end

function plinkCollision(projectile, other, impact, damage)
end

function update(dt, frameTime)
    drawGameNative()
    for _, p in _G.ipairs(PIT) do
        drawRect(0.45, 0.45, 0.5, 1, (p.x - p.w / 2) * PIXELS, (p.y - p.h / 2) * PIXELS,
                 (p.x + p.w / 2) * PIXELS, (p.y + p.h / 2) * PIXELS, false)
    end
end

function gamePaused()
end

function gameResumed()
end

function calculatePlaytime()
end
