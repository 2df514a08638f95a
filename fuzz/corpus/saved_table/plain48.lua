volume = 0.75
name = "plain text, three blocks"
