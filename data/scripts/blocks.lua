-- What contacts do to the sample's blocks: the ball breaks wood at full
-- strength and cracks stone; blocks hitting each other score. And the
-- themes a level may name: the meadow's sky, its ground, two background
-- layers (far clouds, hills) that lag behind the camera, and the grass in
-- front.
damageFactors = {
    ball = {
        damageMultiplier = { wood = 1.5, rock = 0.8 },
        velocityMultiplier = { wood = 0.6, rock = 0.4 },
    },
}

themes = {
    meadow = {
        color = { r = 150, g = 200, b = 235 },
        groundColor = { r = 112, g = 82, b = 46 },
        bgLayers = {
            { "far clouds", "farclouds", 0.2 },
            { "hills", "hills", 0.5 },
        },
        fgLayers = {
            { "grass", "grass" },
        },
    },
}
