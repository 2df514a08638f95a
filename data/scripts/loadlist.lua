-- What the game loads, run into the host's table before the game logic;
-- the star limits and the particle table are there already.
loadList = {
    sheets = { "sample", "theme", "stone" },
    fonts = { "sample" },
    texts = { "TEXTS_BASIC" },
    sounds = { "hit", "break" },
    levels = { "level1", "level2", "level3" },
}
starLevels = #starTable.limits
particleKinds = { "spark", "chip", "dust" }
