// A coloured text drawn over a coloured background with a font the content
// packer makes at test time: the background stays as it was wherever the
// glyphs have no ink, also inside the glyphs' cells, and the ink blends as
// premultiplied colour over it.

#include "orbalune/DrawingTestSupport.h"

#include "game/Anchor.h"
#include "game/BitmapFont.h"
#include "game/Sprite.h"

#include <cstdlib>

namespace
{

class TextOverBackground :
    public drawingtest::DrawingHost
{
protected:
    // The title's blue, and the sky it is drawn over.
    static constexpr std::uint32_t INK = 0xFF203070u;
    static constexpr const char* SKY = "drawRect(0.4, 0.7, 0.9, 1, 0, 0, 480, 320, false)";
    static constexpr int X = 40;
    static constexpr int Y = 60;

    void SetUp() override
    {
        DrawingHost::SetUp();
        writeFile("title.desc", "face /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nsize 40\nchars 32-126\n"
                                "tracking 1\ncolor #203070\n");
        pack({"font", dir.file("res/title.desc"), dir.file("res/title.fnt")});
        font = resources->registry->createBitmapFont("title.fnt", false);
        ASSERT_NE(font, nullptr);
        resources->registry->useFont("title");
        picture = packer::readPng(dir.file("res/title.png"));
    }

    // The frame of the background alone, or with the text at (X, Y) on it.
    std::vector<std::uint32_t> frame(const std::string& text)
    {
        device->clear(0xFF000000u, true, true, false);
        run(SKY);
        if (!text.empty())
            resources->registry->drawString("none", text.c_str(), static_cast<float>(X), static_cast<float>(Y),
                                            game::Anchor(game::Anchor::TOP, game::Anchor::LEFT));
        device->present();
        return pixels();
    }

    // The glyphs' coverage of each screen pixel where the text is drawn, -1
    // outside every glyph's cell: each glyph's cell, its advance wide and the
    // line box high, starts where the one before it ends plus the tracking.
    std::vector<int> coverage(const std::string& text) const
    {
        std::vector<int> out(static_cast<std::size_t>(W) * H, -1);
        int x = X;
        for (char c : text)
        {
            const game::Sprite* glyph = font->getGlyph(static_cast<unsigned short>(c));
            for (int row = 0; row < glyph->getHeight(); ++row)
            {
                for (int col = 0; col < glyph->getWidth(); ++col)
                {
                    const std::uint8_t* p =
                        picture.at(glyph->getPositionInSheetX() + col, glyph->getPositionInSheetY() + row);
                    out[static_cast<std::size_t>(Y + row) * W + x + col] = p[3];
                }
            }
            x += glyph->getWidth() + font->getTracking();
        }
        return out;
    }

    game::BitmapFont* font = nullptr;
    packer::Picture picture;
};

int channel(std::uint32_t colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

TEST_F(TextOverBackground, OnlyTheInkChangesTheBackground)
{
    const std::string text = "Orbalune";
    const std::vector<std::uint32_t> sky = frame("");
    const std::vector<std::uint32_t> drawn = frame(text);
    const std::vector<int> cover = coverage(text);
    ASSERT_EQ(sky.size(), cover.size());
    int margins = 0;
    int solid = 0;
    int edges = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
    {
        const int x = static_cast<int>(i % W);
        const int y = static_cast<int>(i / W);
        const int a = cover[i];
        if (a <= 0)
        {
            // no ink: outside the cells, and the cells' transparent margins
            margins += a == 0;
            ASSERT_EQ(drawn[i], sky[i]) << "at " << x << "," << y << (a == 0 ? ", in a glyph's cell" : "");
            continue;
        }
        if (a == 255)
        {
            ++solid;
            ASSERT_EQ(drawn[i], INK) << "at " << x << "," << y;
            continue;
        }
        ++edges;
        for (int shift : {0, 8, 16})
        {
            // premultiplied ink plus what the coverage leaves of the sky
            const double expected = channel(INK, shift) * a / 255.0 + channel(sky[i], shift) * (255 - a) / 255.0;
            ASSERT_LE(std::abs(channel(drawn[i], shift) - expected), 2.0)
                << "at " << x << "," << y << ", coverage " << a << ", channel " << shift / 8;
        }
    }
    EXPECT_GT(margins, 1000);
    EXPECT_GT(solid, 100);
    EXPECT_GT(edges, 100);
}

} // namespace
