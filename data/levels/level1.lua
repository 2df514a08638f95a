name = "First wall"
theme = "meadow"
ball = { x = 4, y = -2.4 }
stones = {
    { x = 17.5, y = -0.5 },
}
blocks = {
    { x = 17, y = -1.5 },
    { x = 17, y = -2.5 },
    { x = 17, y = -3.5 },
    { x = 18, y = -1.5 },
    { x = 18, y = -2.5 },
    { x = 18, y = -3.5 },
}
