settings = {
    volume = 0.5,
}
