-- The particle kinds of the sample (world pixels, seconds): sparks and
-- wood chips when a block breaks, grey grit when a stone breaks, dust when
-- the ball lands.
particles = {
    spark = {
        sprites = { "spark" }, sheet = "sample",
        minVelX = -160, maxVelX = 160, minVelY = -260, maxVelY = -40,
        minAngleVel = 0, maxAngleVel = 0,
        minScaleBegin = 1.0, maxScaleBegin = 1.6, minScaleEnd = 0.4, maxScaleEnd = 0.6,
        lifeTime = 0.7, gravityX = 0, gravityY = 420,
    },
    chip = {
        sprites = { "chip1", "chip2" }, sheet = "sample",
        minVelX = -110, maxVelX = 110, minVelY = -240, maxVelY = -100,
        minAngleVel = -9, maxAngleVel = 9,
        minScaleBegin = 1.0, maxScaleBegin = 1.5, minScaleEnd = 0.8, maxScaleEnd = 1.0,
        lifeTime = 1.4, gravityX = 0, gravityY = 320,
        angleMinEmitter = 0, angleMaxEmitter = 360,
    },
    dust = {
        sprites = { "dust" }, sheet = "sample",
        minVelX = -50, maxVelX = 50, minVelY = -45, maxVelY = -10,
        minAngleVel = 0, maxAngleVel = 0,
        minScaleBegin = 0.5, maxScaleBegin = 0.8, minScaleEnd = 1.4, maxScaleEnd = 2.0,
        lifeTime = 0.8, gravityX = 0, gravityY = 20,
    },
}
