-- The sample game's logic. It runs with the host's table as its global
-- environment: the host's native functions, its tables ("settings",
-- "keyPressed", "cursor", ...) and the folder names are globals here; the
-- standard library and "res" are reached through _G.

frames = 0
ball = { x = 240, y = 160, dx = 0, dy = 0 }

-- After this file has run: the values the rest relies on.
function updateValues()
    if _G.type(settings.volume) ~= "number" then
        settings.volume = 1
    end
    if _G.type(settings.audioEnabled) ~= "boolean" then
        settings.audioEnabled = true
    end
    settings.launches = (settings.launches or 0) + 1
end

-- Start-up assets: the audio output, the sprite sheet, the font, the texts
-- and a sound.
function createStartUpAssets()
    local res = _G.res
    res.createAudioOutput(1, 16, 22050)
    res.createSpriteSheet(imagePath .. "/sample.spr")
    res.createBitmapFont(fontPath .. "/sample.fnt")
    res.useFont("sample")
    res.createTextGroupSet(localizationPath .. "/TEXTS_BASIC.txt")
    initLocales()
    res.createAudio(audioPath .. "/beep.wav", "beep", false)
end

function update(dt, frameTime)
    frames = frames + 1
    if keyPressed.LBUTTON then
        ball.x = cursor.x
        ball.y = cursor.y
        _G.res.playAudio("beep", 1, false, 1)
    end
    if keyPressed.KEY_BACK then
        requestExit()
    end
    local res = _G.res
    res.drawSprite("ball", ball.x, ball.y)
    res.drawString("TEXTS_BASIC", "TITLE", 8, 8)
end

function gamePaused()
    paused = true
end

function gameResumed()
    paused = false
end

function calculatePlaytime()
    settings.playtime = (settings.playtime or 0) + frames / 60
end
