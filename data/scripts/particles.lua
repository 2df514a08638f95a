-- The particle kinds of the sample.
spark = { count = 12, life = 0.5, speed = 80, sprite = "ball" }
