name = "Two stacks"
theme = "meadow"
ball = { x = 4, y = -2.4 }
stones = {
    { x = 15, y = -0.5 },
    { x = 19.5, y = -0.5 },
}
blocks = {
    { x = 15, y = -1.5 },
    { x = 15, y = -2.5 },
    { x = 19, y = -1.5 },
    { x = 19, y = -2.5 },
    { x = 20, y = -1.5 },
}
