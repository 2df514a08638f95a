-- A game that asks to quit in its fifth frame.
frames = 0
function updateValues() end
function createStartUpAssets() end
function gameResumed() end
function gamePaused() end
function calculatePlaytime() end
function update(dt)
    frames = frames + 1
    if frames == 5 then
        requestExit()
    end
end
