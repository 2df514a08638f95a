volume = 0.5
name = "player \"one\"\n"
flag = true
