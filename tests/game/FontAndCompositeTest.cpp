/*
 * Builds fonts and composites from records in memory and checks what the game computes from them:
 * metrics, text widths, glyph lookup and bounding boxes. Fonts are loaded by readFont() through a
 * MemorySource, which also records the pictures asked for. Composites are loaded by
 * readComposites() from a stream and find their parts by name through a SheetProvider, whose
 * sprites must exist before the load. The remaining tests cover repeated chunks and names,
 * malformed input and how long a part keeps its sheet alive.
 */
#include "ResourceFiles.h"

#include "game/BitmapFont.h"
#include "game/CompoSpriteSet.h"
#include "game/SpriteProvider.h"
#include "io/IOException.h"

#include <gtest/gtest.h>
#include <iterator>

namespace
{

using namespace gametest;
using packer::CHUNK_COMP;
using packer::CHUNK_FONT;

lang::Ptr<game::BitmapFont> readFont(MemorySource& source, const Bytes& file)
{
    // Every font goes to the same path, so a later call with the same source replaces the earlier
    // file.
    source.files["fonts/f.fnt"] = file;
    return new game::BitmapFont(source, "fonts/f.fnt");
}

// A: width 10, ascent 8, descent 4; B: width 12, ascent 20, descent 0;
// the euro sign: ascent 5, descent 7.
const std::vector<GlyphRecord> kGlyphs = {
    {'A', 0, 0, 10, 12, 8}, {'B', 10, 0, 12, 20, 20}, {0x20AC, 30, 0, 6, 12, 5}};

// Metrics and widths of a font, with the spans the measuring clamps.
TEST(FontTest, MetricsAndWidths)
{
    MemorySource source;
    lang::Ptr<game::BitmapFont> font = readFont(source, withHeader(chunk(CHUNK_FONT, 1, fontBody("f.png", 16, 2, kGlyphs))));
    EXPECT_EQ(source.imagesAsked, std::vector<std::string>{"fonts/f.png"});
    // The two maxima come from different glyphs: 20 from B, 7 from the euro sign. Descent is
    // height minus ascent, here 12 - 5.
    EXPECT_EQ(font->getMaxAscending(), 20);
    EXPECT_EQ(font->getMaxDescending(), 7);
    EXPECT_EQ(font->getLeading(), 16);
    EXPECT_EQ(font->getTracking(), 2);
    // Glyphs are sprites named by their decimal code, 65 for A. The null check comes first so that
    // the comparison below cannot pass on two null pointers.
    ASSERT_NE(font->getSheet()->getSprite("65"), nullptr);
    EXPECT_EQ(font->getSheet()->getSprite("65"), font->getGlyph('A'));
    EXPECT_EQ(font->getGlyph('A')->getPivotY(), 8);
    EXPECT_NE(font->getGlyph(0x20AC), nullptr);
    struct Case
    {
        const char* text;
        int begin;
        int count;
        int width;
    };
    // Width is the sum of the glyph widths plus tracking times one less than the number of
    // characters: "AB" gives 10 + 12 + 2 = 24. The unknown x adds no width but still counts for
    // tracking. A span clamped to nothing therefore gives -2, while an empty text gives 0. A
    // negative begin moves to 0 without shortening the count, so -3 with count 1 measures A alone.
    // The last text is one code point stored as two 16-bit units, hence a single gap of 2.
    const Case cases[] = {
        {"AB", 0, 2147483647, 24},
        {"AB\xE2\x82\xAC", 0, 2147483647, 10 + 12 + 6 + 2 * 2},
        {"ABx", 0, 2147483647, 10 + 12 + 2 * 2},
        {"AB", 5, 2147483647, -2},
        {"", 0, 2147483647, 0},
        {"AB", -3, 1, 10},
        {"AB", -3, 2147483647, 24},
        {"AB", 0, -4, -2},
        {"AB", 1, 1, 12},
        {"\xF0\x9F\x98\x80", 0, 2147483647, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->getStringWidth(c.text, c.begin, c.count), c.width)
            << c.text << " " << c.begin << " " << c.count;
    // filter() keeps the characters that have a glyph, in their order.
    EXPECT_EQ(std::string(font->filter("AxB\xE2\x82\xACy").c_str()), "AB\xE2\x82\xAC");
}

// Legacy bodies, negative baselines, and a second FONT chunk, which
// replaces the whole font.
TEST(FontTest, FileForms)
{
    MemorySource source;
    lang::Ptr<game::BitmapFont> legacy = readFont(source, fontBody("f.png", 3, 1, kGlyphs));
    EXPECT_EQ(legacy->getMaxAscending(), 20);
    EXPECT_EQ(legacy->getTracking(), 1);

    lang::Ptr<game::BitmapFont> negative =
        readFont(source, withHeader(chunk(CHUNK_FONT, 1, fontBody("f.png", 0, 0, {{'A', 0, 0, 4, 4, -3}}))));
    // The maximum ascent does not fall below 0 although the only glyph has -3. Its descent is 4 -
    // (-3) = 7.
    EXPECT_EQ(negative->getMaxAscending(), 0);
    EXPECT_EQ(negative->getMaxDescending(), 7);

    lang::Ptr<game::BitmapFont> twice = readFont(
        source, withHeader(cat({chunk(CHUNK_FONT, 1, fontBody("one.png", 5, 5, kGlyphs)),
                                chunk(CHUNK_FONT, 1, fontBody("two.png", 9, 1, {{'C', 0, 0, 3, 3, 1}}))})));
    EXPECT_EQ(twice->getGlyph('A'), nullptr);
    ASSERT_NE(twice->getGlyph('C'), nullptr);
    EXPECT_EQ(twice->getGlyph('C')->getSheet(), twice->getSheet());
    EXPECT_EQ(twice->getLeading(), 9);
    EXPECT_EQ(twice->getMaxAscending(), 1);
    // A went away with the first chunk, so only C's width of 3 and one gap of 1 remain.
    EXPECT_EQ(twice->getStringWidth("AC", 0, 2), 3 + 1);

    // The magic followed by a length of 9, with no bytes behind it.
    const Bytes tooLong = {0x56, 0x55, 0x4D, 0x49, 0, 0, 0, 9};
    EXPECT_EQ(failure([&] { readFont(source, tooLong); }), "Malformed VUMI file: fonts/f.fnt");
}

// A glyph's code is a big-endian 16-bit unit: each code here has two
// different bytes, so reading them in the other order finds another glyph.
// The bytes are written here, not by the packer, so the two cannot agree on
// a wrong order.
TEST(FontTest, GlyphCodesAreBigEndian)
{
    struct Case
    {
        unsigned code;
        const char* name;
        unsigned swapped;
    };
    // The names are the codes in decimal. 0xFF01 has its top bit set, so a signed reading would
    // give a negative name instead of 65281.
    const Case cases[] = {
        {0x20AC, "8364", 0xAC20},
        {0x0141, "321", 0x4101},
        {0xFF01, "65281", 0x01FF},
    };
    // A legacy body: the image name, leading, tracking, the count, then the records.
    Bytes body = {0, 5, 'f', '.', 'p', 'n', 'g', 0, 0, 0, 0, 0, static_cast<unsigned char>(std::size(cases))};
    int x = 0;
    for (const Case& c : cases)
    {
        // Six 16-bit fields, high byte first: code, x, y, width 4, height 6, ascent 5. The high
        // byte of x is fixed at 0, so x must stay below 256; here it reaches 20.
        const Bytes record = {static_cast<unsigned char>(c.code >> 8), static_cast<unsigned char>(c.code & 0xff),
                              0, static_cast<unsigned char>(x), 0, 0, 0, 4, 0, 6, 0, 5};
        body.insert(body.end(), record.begin(), record.end());
        x += 10;
    }
    MemorySource source;
    lang::Ptr<game::BitmapFont> font = readFont(source, body);
    x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game::Sprite* glyph = font->getGlyph(static_cast<unsigned short>(c.code));
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph, font->getSheet()->getSprite(c.name));
        // x differs by 10 from glyph to glyph, which proves that the code leads to its own record
        // and not just to some glyph.
        EXPECT_EQ(glyph->getPositionInSheetX(), x);
        EXPECT_EQ(font->getGlyph(static_cast<unsigned short>(c.swapped)), nullptr);
        x += 10;
    }
    EXPECT_EQ(font->getMaxAscending(), 5);
}

/** Sprites from a sheet held here, by name. */
class SheetProvider :
    public game::SpriteProvider
{
public:
    // The typed null selects the constructor that takes an image; these tests need only the
    // sprites' geometry.
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(static_cast<gr::Image*>(nullptr));

    game::Sprite* getSprite(const lang::String& name) override
    {
        return sheet->getSprite(name);
    }
};

lang::Ptr<game::CompoSpriteSet> readComposites(const Bytes& file, game::SpriteProvider* provider)
{
    // The stream ends with this call, so the set has to read everything while it is constructed.
    io::ByteArrayInputStream data(file.data(), static_cast<int>(file.size()));
    return new game::CompoSpriteSet(data, "data/c.cmp", provider);
}

// Bounds of composites, the file's failures and the last-wins rule.
TEST(CompositeTest, BoundsAndFile)
{
    SheetProvider provider;
    provider.sheet->createSprite("p", 0, 0, 20, 10, 5, 5);
    provider.sheet->createSprite("q", 0, 0, 10, 10, 0, 0);
    struct Case
    {
        const char* what;
        std::vector<PartRecord> parts;
        int width, height, pivotX, pivotY;
    };
    // A part covers its position minus its pivot, plus its size. The second row joins 0..10 with
    // 30..40 across and 0..10 with -20..-10 down, which gives 40 by 30. The pivot is the negated
    // left and top edge, so 0 and 20.
    const Case cases[] = {
        {"one part", {{"p", 0, 0}}, 20, 10, 5, 5},
        {"two parts", {{"q", 0, 0}, {"q", 30, -20}}, 40, 30, 0, 20},
        {"no parts", {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        lang::Ptr<game::CompoSpriteSet> set =
            readComposites(withHeader(chunk(CHUNK_COMP, 1, compoBody({{"c", c.parts}}))), &provider);
        const game::CompoSprite* compo = set->getCompoSprite("c");
        ASSERT_NE(compo, nullptr) << c.what;
        EXPECT_EQ(compo->getWidth(), c.width) << c.what;
        EXPECT_EQ(compo->getHeight(), c.height) << c.what;
        EXPECT_EQ(compo->getPivotX(), c.pivotX) << c.what;
        EXPECT_EQ(compo->getPivotY(), c.pivotY) << c.what;
    }

    game::CompoSprite fraction;
    // The bounds truncate the position 2.9 to 2, while the entry keeps the fraction. Removing the
    // part recomputes the bounds back to empty.
    fraction.addSprite(0, "q", 2.9f, 0, provider.getSprite("q"));
    EXPECT_EQ(fraction.getWidth(), 10);
    EXPECT_EQ(fraction.getPivotX(), -2);
    EXPECT_FLOAT_EQ(fraction.getSpriteEntry(0).x, 2.9f);
    fraction.removeSprite(0);
    EXPECT_EQ(fraction.getWidth(), 0);

    lang::Ptr<game::CompoSpriteSet> twice = readComposites(
        withHeader(chunk(CHUNK_COMP, 1, compoBody({{"c", {{"p", 0, 0}}}, {"c", {{"q", 0, 0}, {"q", 1, 1}}}}))),
        &provider);
    EXPECT_EQ(twice->getCompoSprite("c")->getSpriteCount(), 2);

    const Bytes unknownPart = withHeader(chunk(CHUNK_COMP, 1, compoBody({{"c", {{"zz", 0, 0}}}})));
    // Sheets and fonts may come without the magic; composites may not.
    const Bytes noMagic = compoBody({{"c", {{"p", 0, 0}}}});
    EXPECT_EQ(failure([&] { readComposites(unknownPart, &provider); }),
              "Sprite \"zz\" not loaded while loading data/c.cmp");
    EXPECT_EQ(failure([&] { readComposites(noMagic, &provider); }), "Malformed VUMI file: data/c.cmp");
}

// A part keeps its sprite and that sprite's sheet: the sheet may go (or
// the sprite be replaced in it) while the composite draws on.
TEST(CompositeTest, PartsKeepTheirSheet)
{
    SheetProvider provider;
    provider.sheet->createSprite("p", 0, 0, 20, 10, 5, 5);
    lang::Ptr<game::CompoSpriteSet> set =
        readComposites(withHeader(chunk(CHUNK_COMP, 1, compoBody({{"c", {{"p", 0, 0}}}}))), &provider);
    // A plain pointer for comparing identity later; it does not keep the sheet alive.
    game::SpriteSheet* sheet = provider.sheet;
    // Replaces "p" in the sheet after the composite has taken the old sprite. Dropping the
    // provider's reference next leaves the part to hold the sheet.
    provider.sheet->createSprite("p", 1, 1, 1, 1, 0, 0);
    provider.sheet = nullptr;
    const game::CompoSprite::Entry& entry = set->getCompoSprite("c")->getSpriteEntry(0);
    EXPECT_EQ(entry.sprite->getWidth(), 20);
    EXPECT_EQ(entry.sprite->getSheet(), sheet);
    // Still one sprite: the new "p" took the place of the old one instead of joining it.
    EXPECT_EQ(entry.sprite->getSheet()->getSprites().size(), 1);
}

} // namespace
