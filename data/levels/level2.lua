name = "Tower"
theme = "meadow"
ball = { x = 4, y = -2.4 }
stones = {
    { x = 19, y = -0.5 },
}
blocks = {
    { x = 16, y = -0.5 },
    { x = 16, y = -1.5 },
    { x = 19, y = -1.5 },
    { x = 19, y = -2.5 },
    { x = 19, y = -3.5 },
    { x = 19, y = -4.5 },
}
