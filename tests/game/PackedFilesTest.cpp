/*
 * Checks the packer against the game's readers: what the packer writes must come back through the
 * sheet, composite, font and text classes with the described content. The suite setup packs the
 * samples once into a temporary folder, and the tests share them and only read. Files reach the
 * readers through a source in memory, which also records the picture names asked for. One test
 * walks the chunk headers in the raw bytes instead, and one packs separate pictures of its own.
 * The last feeds shortened and altered files to all the readers and accepts only the exceptions
 * they are expected to throw.
 */
#include "PackedSamples.h"
#include "ResourceFiles.h"

#include "game/BitmapFont.h"
#include "game/CompoSpriteSet.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroupSet.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace gametest;

/** Serves the sample folder's files by their full names. */
class FolderSource :
    public MemorySource
{
public:
    explicit FolderSource(const PackedSamples& samples)
    {
        // The bytes are copied here, so makeAll must have run before. PackedSamples::read gives
        // empty bytes for a file it cannot open, so a missing sample shows up as an empty
        // resource, not as a failed open.
        for (const char* name : {"all.res", "sheet.spr", "sheet.legacy", "font.fnt", "font.legacy", "texts.loc",
                                 "texts.legacy"})
            files[name] = samples.read(name);
    }
};

// Lets a composite set look up its parts by name in a single sheet; without a sheet every name
// gives null.
class SheetSprites :
    public game::SpriteProvider
{
public:
    lang::Ptr<game::SpriteSheet> sheet;
    game::Sprite* getSprite(const lang::String& name) override
    {
        return sheet ? sheet->getSprite(name) : nullptr;
    }
};

// Puts position, size and pivot into one string, so a single comparison covers six values: the red
// block gives "0,0 8x7 @3,2". A null sprite gives "missing", which fails the comparison instead of
// crashing.
std::string spriteText(const game::Sprite* s)
{
    if (s == nullptr)
        return "missing";
    return std::to_string(s->getPositionInSheetX()) + "," + std::to_string(s->getPositionInSheetY()) + " " +
           std::to_string(s->getWidth()) + "x" + std::to_string(s->getHeight()) + " @" +
           std::to_string(s->getPivotX()) + "," + std::to_string(s->getPivotY());
}

class PackedFilesTest :
    public ::testing::Test
{
protected:
    // Runs once before the first test, because makeAll starts the packer for each output file.
    // Tests must leave the samples unchanged, as later ones read the same files.
    static void SetUpTestSuite()
    {
        samples = new PackedSamples;
        samples->makeAll();
    }

    static void TearDownTestSuite()
    {
        delete samples;
        samples = nullptr;
    }

    static PackedSamples* samples;
};

PackedSamples* PackedFilesTest::samples = nullptr;

// Every kind read back from the packer's mixed file and from its single
// and legacy forms gives the described content.
TEST_F(PackedFilesTest, RoundTrips)
{
    FolderSource source(*samples);
    for (const char* file : {"all.res", "sheet.spr", "sheet.legacy"})
    {
        lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(source, file);
        EXPECT_EQ(sheet->getSprites().size(), 3) << file;
        EXPECT_EQ(spriteText(sheet->getSprite("red")), "0,0 8x7 @3,2") << file;
        EXPECT_EQ(spriteText(sheet->getSprite("green")), "8,0 8x8 @4,4") << file;
        EXPECT_EQ(spriteText(sheet->getSprite("blue")), "16,0 6x6 @0,0") << file;
    }
    // The last file read is "sheet.legacy", so this checks the picture name from the legacy form.
    // No makeImage is set, so the source answers null pictures and the sheets are read without
    // pixels.
    EXPECT_EQ(source.imagesAsked.back(), "blocks.png");

    SheetSprites provider;
    provider.sheet = new game::SpriteSheet(source, "sheet.spr");
    lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet(source, "all.res", &provider);
    const game::CompoSprite* pair = set->getCompoSprite("pair");
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->getSpriteCount(), 2);
    EXPECT_EQ(std::string(pair->getSpriteEntry(1).name.c_str()), "blue");
    EXPECT_FLOAT_EQ(pair->getSpriteEntry(1).y, -4.0f);
    // red spans -3...5 by -2...5, blue 10...16 by -4...2
    EXPECT_EQ(pair->getWidth(), 19);
    EXPECT_EQ(pair->getHeight(), 9);
    EXPECT_EQ(pair->getPivotX(), 3);
    EXPECT_EQ(pair->getPivotY(), 4);

    // Negative means not yet known: the first font sets the value and the other two forms must
    // match it.
    int ascent = -1;
    for (const char* file : {"all.res", "font.fnt", "font.legacy"})
    {
        lang::Ptr<game::BitmapFont> font = new game::BitmapFont(source, file);
        // Characters 32 to 126 are 95 glyphs, and 0x20AC makes 96.
        EXPECT_EQ(font->getSheet()->getSprites().size(), 96) << file;
        EXPECT_EQ(font->getTracking(), 1);
        const game::Sprite* a = font->getGlyph('A');
        const game::Sprite* euro = font->getGlyph(0x20AC);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(euro, nullptr);
        EXPECT_EQ(a->getHeight(), font->getMaxAscending() + font->getMaxDescending());
        EXPECT_EQ(a->getPivotY(), font->getMaxAscending());
        EXPECT_GT(font->getGlyph('W')->getWidth(), font->getGlyph('i')->getWidth());
        // Tracking stands between the two glyphs but not after the last, so 1 is added once.
        EXPECT_EQ(font->getStringWidth("AA", 0, 2), 2 * a->getWidth() + 1);
        if (ascent < 0)
            ascent = font->getMaxAscending();
        EXPECT_EQ(font->getMaxAscending(), ascent);
    }
    EXPECT_GE(ascent, 10);

    for (const char* file : {"all.res", "texts.loc", "texts.legacy"})
    {
        lang::Ptr<game::TextGroupSet> texts = new game::TextGroupSet(file, &source);
        texts->loadLocaleCodes();
        ASSERT_EQ(texts->getLocales().size(), 2) << file;
        EXPECT_EQ(std::string(texts->loadTextGroup("de_DE")->get("hello").c_str()), "Hallo") << file;
        // The text table holds a backslash and an "n" here; the packed text must hold a real line
        // break.
        EXPECT_EQ(std::string(texts->loadTextGroup("en_EN")->get("lines").c_str()), "one\ntwo") << file;
    }
}

/** The big-endian integer at offset. */
std::uint32_t be32(const Bytes& b, std::size_t at)
{
    // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int. The caller makes sure that four bytes exist at the offset.
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The mixed file's header counts every byte behind it, each chunk's size is
// its payload exactly, and the kinds follow in the order SPRT, COMP, FONT,
// TEXT, the texts last.
TEST_F(PackedFilesTest, ChunksHaveExactSizesAndTextComesLast)
{
    const Bytes file = samples->read("all.res");
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(be32(file, 0), 0x56554D49u);
    EXPECT_EQ(be32(file, 4), file.size() - 8);
    std::string kinds;
    std::size_t at = 8;
    // Goes on only while a whole 8-byte chunk header is left. A chunk of payload size 10 moves the
    // offset by 18; a wrong size makes the walk end off the file's end, which the check after the
    // loop catches.
    while (at + 8 <= file.size())
    {
        kinds += packer::idName(be32(file, at)) + " ";
        at += 8 + be32(file, at + 4);
    }
    EXPECT_EQ(at, file.size());
    EXPECT_EQ(kinds, "SPRT COMP FONT TEXT ");
}

// Separate pictures laid out on one: each sprite's rectangle holds its
// picture, and the sheet names the picture the packer wrote.
TEST_F(PackedFilesTest, LaidOutPieces)
{
    PackedSamples pieces;
    pieces.writePicture("wide.png", 12, 3, [](int, int) { return 0xFFFF0000u; });
    // Only the leftmost column is green, so a rectangle one pixel too far right would show blue at
    // its corner.
    pieces.writePicture("tall.png", 4, 9, [](int x, int) { return x == 0 ? 0xFF00FF00u : 0xFF0000FFu; });
    pieces.write("laid.desc", "layout laid.png\npiece wide wide.png 6 1\npiece tall tall.png 2 8\n");
    pieces.pack({"sheet", pieces.dir.file("laid.desc"), pieces.dir.file("laid.spr")});
    MemorySource source;
    source.files["laid.spr"] = pieces.read("laid.spr");
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(source, "laid.spr");
    EXPECT_EQ(source.imagesAsked, std::vector<std::string>{"laid.png"});
    const packer::Picture picture = packer::readPng(pieces.dir.file("laid.png"));
    struct Case
    {
        const char* name;
        int w, h, px, py;
        std::uint8_t red, green, blue;
    };
    const Case cases[] = {{"wide", 12, 3, 6, 1, 255, 0, 0}, {"tall", 4, 9, 2, 8, 0, 255, 0}};
    for (const Case& c : cases)
    {
        const game::Sprite* s = sheet->getSprite(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->getWidth(), c.w);
        EXPECT_EQ(s->getHeight(), c.h);
        EXPECT_EQ(s->getPivotX(), c.px);
        EXPECT_EQ(s->getPivotY(), c.py);
        // These bounds must hold before the corner pixel is read from the picture.
        ASSERT_LE(s->getPositionInSheetX() + c.w, picture.width);
        ASSERT_LE(s->getPositionInSheetY() + c.h, picture.height);
        const std::uint8_t* corner = picture.at(s->getPositionInSheetX(), s->getPositionInSheetY());
        EXPECT_EQ(corner[0], c.red) << c.name;
        EXPECT_EQ(corner[1], c.green) << c.name;
        EXPECT_EQ(corner[2], c.blue) << c.name;
        EXPECT_EQ(corner[3], 255) << c.name;
    }
    // the rectangles do not overlap
    const game::Sprite* wide = sheet->getSprite("wide");
    const game::Sprite* tall = sheet->getSprite("tall");
    // Two rectangles are apart when one ends at or before the other's start on either axis;
    // touching edges are allowed.
    const bool apart = wide->getPositionInSheetX() + 12 <= tall->getPositionInSheetX() ||
                       tall->getPositionInSheetX() + 4 <= wide->getPositionInSheetX() ||
                       wide->getPositionInSheetY() + 3 <= tall->getPositionInSheetY() ||
                       tall->getPositionInSheetY() + 9 <= wide->getPositionInSheetY();
    EXPECT_TRUE(apart);
}

/** Reads bytes as each of the four kinds; answers what failed, "" when all ended cleanly. */
std::string readAllKinds(const Bytes& file)
{
    MemorySource source;
    source.files["f"] = file;
    SheetSprites provider;
    // The typed null selects the constructor that takes a picture. The sprites made next carry the
    // part names of the sample composites, so an undamaged file finds them all.
    provider.sheet = new game::SpriteSheet(static_cast<gr::Image*>(nullptr));
    provider.sheet->createSprite("red", 0, 0, 1, 1, 0, 0);
    provider.sheet->createSprite("blue", 0, 0, 1, 1, 0, 0);
    provider.sheet->createSprite("green", 0, 0, 1, 1, 0, 0);
    const std::function<void()> readers[] = {
        [&] { lang::Ptr<game::SpriteSheet> s = new game::SpriteSheet(source, "f"); },
        [&] { lang::Ptr<game::BitmapFont> f = new game::BitmapFont(source, "f"); },
        [&] { lang::Ptr<game::CompoSpriteSet> c = new game::CompoSpriteSet(source, "f", &provider); },
        [&] {
            lang::Ptr<game::TextGroupSet> t = new game::TextGroupSet("f", &source);
            t->loadLocaleCodes();
            t->loadTextGroup("ALL");
        },
    };
    std::string problems;
    // Every reader gets the same bytes, so three of them also meet single files of a foreign kind.
    // Problems are collected, and one reader's failure does not keep the next from running.
    for (const auto& read : readers)
    {
        try
        {
            read();
        }
        catch (const io::IOException&)
        {
        }
        catch (const lang::Exception& e)
        {
            const std::string m = e.getMessage().format().c_str();
            // Searching backwards from position 0 tests only the start of the message. Damage may
            // alter a sprite or group name, so these two lookup messages are accepted, and any
            // other is reported.
            if (m.rfind("Sprite \"", 0) != 0 && m.rfind("Trying to load TextGroup", 0) != 0)
                problems += "unexpected lang::Exception: " + m + "\n";
        }
    }
    return problems;
}

// Every truncation and every single-bit flip of the packer's files ends in
// the readers' own exceptions (or reads), never a crash or an overread.
TEST_F(PackedFilesTest, DamagedFilesFailCleanly)
{
    for (const char* name : {"all.res", "sheet.legacy", "font.legacy", "texts.legacy"})
    {
        const Bytes file = samples->read(name);
        // Without this an empty sample would skip both loops below and pass untested.
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(readAllKinds(file), "") << name;
        // Starts with the empty file and stops one byte short of the whole, which was read just
        // above.
        for (std::size_t n = 0; n < file.size(); ++n)
        {
            // Each prefix is a vector of its own, so the bytes behind the cut are not in it.
            const std::string problem = readAllKinds(Bytes(file.begin(), file.begin() + static_cast<long>(n)));
            ASSERT_EQ(problem, "") << name << " cut to " << n;
        }
        for (std::size_t i = 0; i < file.size(); ++i)
        {
            for (int bit = 0; bit < 8; ++bit)
            {
                // A fresh copy each time keeps the damage to one bit; bit 3, for example, turns
                // 0x05 into 0x0D.
                Bytes flipped = file;
                flipped[i] ^= static_cast<unsigned char>(1 << bit);
                const std::string problem = readAllKinds(flipped);
                ASSERT_EQ(problem, "") << name << " bit " << bit << " of byte " << i;
            }
        }
    }
}

} // namespace
