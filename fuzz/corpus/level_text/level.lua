theme = "forest"
worldGravity = 20
weather = {
    rain = 0.25,
    wind = -1/0,

}
joints = {
    {
        kind = 2,
        a = "box1",
        b = "box2",

    },{
        kind = 5,

    }
}
world = {
    box1 = {
        angle = 0,
        x = 12.5,
        y = 3.25,
        name = "box1",
        definition = "wood",
        strength = 100,

    },
    ["10"] = {
        angle = 1.5707964,
        x = 0,
        y = 0,
        name = "10",
        definition = "",

    },

}
