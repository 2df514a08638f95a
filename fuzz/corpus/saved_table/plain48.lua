volume = 0.75 -- plain text, three blocks long.
