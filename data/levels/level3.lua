name = "Two stacks"
ball = { x = 4, y = 11 }
blocks = {
    { x = 15, y = 14.5 },
    { x = 15, y = 13.5 },
    { x = 19, y = 14.5 },
    { x = 19, y = 13.5 },
    { x = 19, y = 12.5 },
}
