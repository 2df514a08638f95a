-- What the reference scene loads: one sheet and its level.
loadList = {
    sheets = { "anchor" },
    fonts = {},
    texts = {},
    sounds = {},
    levels = { "pit" },
}
starLevels = #starTable.limits
particleKinds = {}
