volume = 0.5
name = "player"
levels = { 1, 2, best = 3 }
