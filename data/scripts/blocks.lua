-- What contacts do to the sample's blocks: the ball breaks wood at full
-- strength; blocks hitting each other score.
damageFactors = {
    ball = {
        damageMultiplier = { wood = 1.5 },
        velocityMultiplier = { wood = 0.6 },
    },
}
