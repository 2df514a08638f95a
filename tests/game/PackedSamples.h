#ifndef TESTS_GAME_PACKEDSAMPLES_H
#define TESTS_GAME_PACKEDSAMPLES_H

#include "ChunkWriter.h"
#include "Packer.h"
#include "Png.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gametest
{

/**
 * Sample resources made by the packer in a temporary folder: a picture of
 * coloured blocks, descriptions of a sheet, composites, a DejaVu font and a
 * text table, and the files the packer makes of them.
 */
class PackedSamples
{
public:
    testsupport::TempDir dir;

    static const char* fontFace()
    {
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    }

    /** A w x h picture whose pixel (x, y) has the colour colours(x, y) (0xAARRGGBB). */
    template <class F>
    void writePicture(const std::string& name, int w, int h, F colours)
    {
        packer::Picture p(w, h);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                const unsigned c = colours(x, y);
                std::uint8_t* px = p.at(x, y);
                px[0] = static_cast<std::uint8_t>(c >> 16);
                px[1] = static_cast<std::uint8_t>(c >> 8);
                px[2] = static_cast<std::uint8_t>(c);
                px[3] = static_cast<std::uint8_t>(c >> 24);
            }
        }
        write(name, packer::encodePng(p));
    }

    void write(const std::string& name, const std::string& text)
    {
        std::ofstream out(dir.file(name), std::ios::binary);
        out << text;
    }

    void write(const std::string& name, const packer::Bytes& bytes)
    {
        std::ofstream out(dir.file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    packer::Bytes read(const std::string& name) const
    {
        std::ifstream in(dir.file(name), std::ios::binary);
        return packer::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    /** Runs the packer; fails the test on a non-zero exit. */
    void pack(const std::vector<std::string>& args)
    {
        std::ostringstream err;
        const int status = packer::runPacker(args, err);
        ASSERT_EQ(status, 0) << err.str();
    }

    /**
     * The sources, in "src/", and the files made of them: "all.res" (sheet,
     * composites, font and texts in one), "sheet.spr" and "sheet.legacy"
     * (the legacy body), "font.fnt" and "font.legacy", "texts.loc" and
     * "texts.legacy", with the pictures "blocks.png" and "font.png" beside
     * them (the packer writes no picture over its source). The sheet's
     * picture is 32 x 16: red block at (0, 0) 8 x 7, green at (8, 0) 8 x 8,
     * blue at (16, 0) 6 x 6, rest transparent.
     */
    void makeAll()
    {
        std::filesystem::create_directories(dir.file("src"));
        writePicture("src/blocks.png", 32, 16, [](int x, int y) -> unsigned {
            if (x < 8 && y < 7)
                return 0xFFFF0000u;
            if (x >= 8 && x < 16 && y < 8)
                return 0xFF00FF00u;
            if (x >= 16 && x < 22 && y < 6)
                return 0xFF0000FFu;
            return 0;
        });
        write("src/sheet.desc", "# three blocks\nimage blocks.png\n"
                                "sprite red 0 0 8 7 3 2\nsprite green 8 0 8 8 4 4\nsprite blue 16 0 6 6 0 0\n");
        write("src/compo.desc", "sheet sheet.desc\ncomposite pair\npart red 0 0\npart blue 10 -4\n"
                                "composite single\npart green 2 3\n");
        write("src/font.desc", std::string("face ") + fontFace() + "\nsize 14\nchars 32-126 0x20AC\ntracking 1\n");
        write("src/texts.tab", "en_EN\tde_DE\nhello\tHello\tHallo\nlines\tone\\ntwo\teins\\nzwei\n");
        const std::string sheet = dir.file("src/sheet.desc");
        const std::string font = dir.file("src/font.desc");
        const std::string texts = dir.file("src/texts.tab");
        pack({"pack", dir.file("all.res"), "--text", texts, "--sheet", sheet, "--compo", dir.file("src/compo.desc"),
              "--font", font});
        pack({"sheet", sheet, dir.file("sheet.spr")});
        pack({"sheet", "--legacy", sheet, dir.file("sheet.legacy")});
        pack({"font", font, dir.file("font.fnt")});
        pack({"font", "--legacy", font, dir.file("font.legacy")});
        pack({"text", texts, dir.file("texts.loc")});
        pack({"text", "--legacy", texts, dir.file("texts.legacy")});
    }
};

} // gametest

#endif // TESTS_GAME_PACKEDSAMPLES_H
