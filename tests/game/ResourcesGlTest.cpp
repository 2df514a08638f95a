#include "ResourceFiles.h"

#include "Png.h"
#include "game/Resources.h"
#include "gr/DeviceGlFixture.h"
#include "gr/EGL_TextureFile.h"
#include "gr/RenderState2D.h"
#include "io/FileFormat.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace gametest;
using game::Anchor;

const unsigned kRed = 0xFFFF0000u;
const unsigned kGreen = 0xFF00FF00u;
const unsigned kBlue = 0xFF0000FFu;

/** The sample picture: red 8 x 7 at (0, 0), green 8 x 8 at (8, 0), blue 6 x 6 at (16, 0), 32 x 16. */
Bytes blocksPng()
{
    packer::Picture p(32, 16);
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            std::uint8_t* px = p.at(x, y);
            unsigned c = 0;
            if (x < 8 && y < 7)
                c = kRed;
            else if (x >= 8 && x < 16 && y < 8)
                c = kGreen;
            else if (x >= 16 && x < 22 && y < 6)
                c = kBlue;
            px[0] = static_cast<std::uint8_t>(c >> 16);
            px[1] = static_cast<std::uint8_t>(c >> 8);
            px[2] = static_cast<std::uint8_t>(c);
            px[3] = static_cast<std::uint8_t>(c >> 24);
        }
    }
    return packer::encodePng(p);
}

/** A registry over the GL device, its files and pictures in memory. */
class ResourcesGlTest :
    public DeviceGlFixture
{
protected:
    MemorySource source;
    std::map<std::string, Bytes> pictures;
    lang::Ptr<game::Resources> res;

    ResourcesGlTest()
    {
        pictures["data/blocks.png"] = blocksPng();
        source.makeImage = [this](const std::string& path) -> lang::Ptr<gr::Image> {
            const Bytes& png = pictures.at(path);
            io::ByteArrayInputStream in(png.data(), static_cast<int>(png.size()));
            return gr::EGL_loadImage(device, &in, io::FILEFORMAT_PNG, path.c_str());
        };
        source.files["data/blocks.spr"] = withHeader(chunk(packer::CHUNK_SPRT, 1, sheetBody("blocks.png", {
            {"red", 0, 0, 8, 7, 3, 2}, {"green", 8, 0, 8, 8, 4, 4}, {"blue", 16, 0, 6, 6, 0, 0}})));
        source.files["data/blocks.cmp"] = withHeader(chunk(packer::CHUNK_COMP, 1, compoBody({
            {"pair", {{"red", 0, 0}, {"blue", 10, -4}}}})));
        // A (red) ascends 5 and descends 2, B (green) ascends 8; tracking 2.
        // Digits and signs for drawNumber reuse the blocks.
        source.files["data/blocks.fnt"] = withHeader(chunk(packer::CHUNK_FONT, 1, fontBody("blocks.png", 12, 2, {
            {'A', 0, 0, 8, 7, 5}, {'B', 8, 0, 8, 8, 8}, {'3', 0, 0, 8, 7, 7}, {'.', 16, 0, 2, 2, 2},
            {'1', 16, 0, 6, 6, 6}, {'4', 8, 0, 8, 8, 8}, {'-', 16, 0, 4, 2, 4}, {'2', 0, 0, 5, 5, 5}})));
        res = new game::Resources(device);
        res->setSource(&source);
        res->setPath("data");
        res->createSpriteSheet("blocks.spr", false);
        res->createCompoSpriteSet("blocks.cmp", false);
        res->createBitmapFont("blocks.fnt", false);
        res->useFont("blocks");
    }

    ~ResourcesGlTest() override
    {
        res = nullptr;
    }

    /** Clears, runs the drawing, presents; the box of colour as left, top, right, bottom. */
    template <class F>
    std::vector<int> boxAfter(unsigned colour, F draw)
    {
        clearScreen(0xFF000000u);
        draw();
        device->present();
        int l, t, r, b;
        findColour(colour, &l, &t, &r, &b);
        return {l, t, r, b};
    }

    /** The same for every pixel that is not the black background (stretched pictures blend at their edges). */
    template <class F>
    std::vector<int> drawnBoxAfter(F draw)
    {
        clearScreen(0xFF000000u);
        draw();
        device->present();
        const std::vector<std::uint32_t> all = pixels();
        std::vector<int> box = {-1, -1, -1, -1};
        for (int y = 0; y < height(); ++y)
        {
            for (int x = 0; x < width(); ++x)
            {
                if (all[static_cast<std::size_t>(y * width() + x)] == 0xFF000000u)
                    continue;
                if (box[0] < 0 || x < box[0])
                    box[0] = x;
                if (box[1] < 0 || y < box[1])
                    box[1] = y;
                box[2] = std::max(box[2], x + 1);
                box[3] = std::max(box[3], y + 1);
            }
        }
        return box;
    }
};

// Every anchor places the sprite's own corner, centre, far edge or pivot
// on the position, exactly to the pixel; stretching keeps the offsets of
// the sprite's own size.
TEST_F(ResourcesGlTest, SpriteAnchors)
{
    struct Case
    {
        const char* sprite;
        unsigned colour;
        int vertical, horizontal;
        int w, h;
        std::vector<int> box;
    };
    const Case cases[] = {
        {"red", kRed, Anchor::TOP, Anchor::LEFT, 0, 0, {20, 20, 28, 27}},
        {"red", kRed, Anchor::VCENTER, Anchor::HCENTER, 0, 0, {16, 17, 24, 24}},
        {"red", kRed, Anchor::BOTTOM, Anchor::RIGHT, 0, 0, {12, 13, 20, 20}},
        {"red", kRed, Anchor::BASELINE, Anchor::HPIVOT, 0, 0, {17, 18, 25, 25}},
        {"red", kRed, Anchor::VPIVOT, Anchor::HPIVOT, 0, 0, {17, 18, 25, 25}},
        {"green", kGreen, Anchor::VCENTER, Anchor::LEFT, 0, 0, {20, 16, 28, 24}},
        {"red", kRed, Anchor::VCENTER, Anchor::HCENTER, 16, 14, {16, 17, 32, 31}},
        {"blue", kBlue, Anchor::BOTTOM, Anchor::RIGHT, 12, 12, {14, 14, 26, 26}},
    };
    for (const Case& c : cases)
    {
        const Anchor anchor(c.vertical, c.horizontal);
        const std::vector<int> box =
            c.w > 0 ? drawnBoxAfter([&] {
                res->drawSprite(c.sprite, 20, 20, static_cast<float>(c.w), static_cast<float>(c.h), anchor);
            })
                    : boxAfter(c.colour, [&] { res->drawSprite(c.sprite, 20, 20, anchor); });
        EXPECT_EQ(box, c.box) << c.sprite << " " << c.vertical << "/" << c.horizontal << " " << c.w;
    }
    EXPECT_EQ(boxAfter(kRed, [&] { res->drawSprite("nothing", 20, 20, Anchor()); }),
              (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_FALSE(res->getSpriteSheet("blocks")->drawSprite(device, "nothing", 1, 1, Anchor()));
    // x = 8 in a texture 32 wide is a quarter
    const game::Sprite* green = res->getSprite("green");
    ASSERT_TRUE(green->hasTextureCoordinates());
    EXPECT_FLOAT_EQ(green->getTextureCoordinates()[0].x, 0.25f);
    EXPECT_FLOAT_EQ(green->getTextureCoordinates()[3].x, 0.5f);
}

// Glyphs stand on one baseline, which the vertical anchor moves; the
// horizontal anchor moves by the measured width.
TEST_F(ResourcesGlTest, GlyphBaselines)
{
    struct Case
    {
        int vertical, horizontal;
        float x;
        std::vector<int> red;
        std::vector<int> green;
    };
    const Case cases[] = {
        {Anchor::BASELINE, Anchor::LEFT, 10, {10, 25, 18, 32}, {20, 22, 28, 30}},
        {Anchor::TOP, Anchor::LEFT, 10, {10, 33, 18, 40}, {20, 30, 28, 38}},
        {Anchor::BOTTOM, Anchor::LEFT, 10, {10, 23, 18, 30}, {20, 20, 28, 28}},
        {Anchor::VCENTER, Anchor::LEFT, 10, {10, 28, 18, 35}, {20, 25, 28, 33}},
        {Anchor::BASELINE, Anchor::HCENTER, 10, {1, 25, 9, 32}, {11, 22, 19, 30}},
        {Anchor::BASELINE, Anchor::RIGHT, 40, {22, 25, 30, 32}, {32, 22, 40, 30}},
    };
    for (const Case& c : cases)
    {
        const Anchor anchor(c.vertical, c.horizontal);
        EXPECT_EQ(boxAfter(kRed, [&] { res->drawString("", "AB", c.x, 30, anchor); }), c.red)
            << c.vertical << "/" << c.horizontal;
        EXPECT_EQ(boxAfter(kGreen, [&] { res->drawString("", "AB", c.x, 30, anchor); }), c.green)
            << c.vertical << "/" << c.horizontal;
    }
    // a character without a glyph neither draws nor advances
    EXPECT_EQ(boxAfter(kGreen, [&] { res->drawString("", "A\xE2\x82\xAC" "B", 10, 30, Anchor(Anchor::BASELINE, Anchor::LEFT)); }),
              (std::vector<int>{20, 22, 28, 30}));
    // a span: only B
    EXPECT_EQ(boxAfter(kRed, [&] { res->drawString("", "AB", 1, 1, 10, 30, Anchor(Anchor::BASELINE, Anchor::LEFT)); }),
              (std::vector<int>{-1, -1, -1, -1}));
}

// A composite places each part's pivot at its offset from the origin.
TEST_F(ResourcesGlTest, CompositeParts)
{
    EXPECT_EQ(boxAfter(kRed, [&] { res->drawSprite("pair", 10, 10, Anchor(Anchor::TOP, Anchor::LEFT)); }),
              (std::vector<int>{10, 12, 18, 19}));
    EXPECT_EQ(boxAfter(kBlue, [&] { res->drawSprite("pair", 10, 10, Anchor(Anchor::TOP, Anchor::LEFT)); }),
              (std::vector<int>{23, 10, 29, 16}));
    EXPECT_EQ(boxAfter(kBlue, [&] { res->drawSprite("pair", 30, 30, 99, 99, Anchor(Anchor::VPIVOT, Anchor::HPIVOT)); }),
              (std::vector<int>{40, 26, 46, 32}));
    // the sheet released, the composite draws the parts it holds
    res->releaseSpriteSheet("blocks");
    EXPECT_EQ(boxAfter(kRed, [&] { res->drawSprite("red", 20, 20, Anchor()); }), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(boxAfter(kRed, [&] { res->drawSprite("pair", 10, 10, Anchor(Anchor::TOP, Anchor::LEFT)); }),
              (std::vector<int>{10, 12, 18, 19}));
}

// drawNumber draws the printed digits; the clip rectangle reaches the device.
TEST_F(ResourcesGlTest, NumbersAndClip)
{
    const Anchor at(Anchor::TOP, Anchor::LEFT);
    clearScreen(0xFF000000u);
    res->drawNumber(3.14159f, 2, 2, 2, at);
    device->present();
    const std::vector<std::uint32_t> number = pixels();
    clearScreen(0xFF000000u);
    res->drawString("", "3.14", 2, 2, at);
    device->present();
    EXPECT_EQ(pixels(), number);
    EXPECT_GT(countColour(kRed), 0);

    clearScreen(0xFF000000u);
    res->drawNumber(-2.7f, 0, 2, 2, at);
    device->present();
    const std::vector<std::uint32_t> truncated = pixels();
    clearScreen(0xFF000000u);
    res->drawString("", "-2", 2, 2, at);
    device->present();
    EXPECT_EQ(pixels(), truncated);

    res->setClipRect(gr::Rect(0, 0, 16, 64));
    EXPECT_EQ(device->getRenderState2D().clip, gr::Rect(0, 0, 16, 64));
    EXPECT_EQ(boxAfter(kRed, [&] { res->drawSprite("red", 12, 20, Anchor(Anchor::TOP, Anchor::LEFT)); }),
              (std::vector<int>{12, 20, 16, 27}));
}

// A text of 100 KB draws (and measures) without reading outside its buffers.
TEST_F(ResourcesGlTest, LongText)
{
    std::string text(100 * 1024, 'A');
    for (std::size_t i = 1; i < text.size(); i += 2)
        text[i] = 'B';
    text += "\xE2\x82\xAC";
    const Anchor at(Anchor::TOP, Anchor::LEFT);
    EXPECT_EQ(res->getStringWidth(text.c_str(), 0, 2147483647), 51200 * 8 + 51200 * 8 + 102400 * 2);
    EXPECT_EQ(boxAfter(kRed, [&] { res->drawString("", text.c_str(), 0, 0, at); }), (std::vector<int>{0, 3, 64, 10}));
}

} // namespace
