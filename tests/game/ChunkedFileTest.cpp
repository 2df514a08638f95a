/*
 * Feeds byte arrays built in memory to the sprite sheet reader and compares the outcome as one
 * string, so good and damaged files share a single table. readSheet() puts the bytes into a fresh
 * source, builds a sheet from them and returns either describe()'s text or the exception's
 * message. header() supplies the framing and can make its length field disagree with the content.
 * The last two tests leave files aside and check Anchor: its words and its placement of
 * rectangles.
 */
#include "ResourceFiles.h"

#include "game/Anchor.h"
#include "game/SpriteSheet.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace gametest;
using packer::CHUNK_COMP;
using packer::CHUNK_FONT;
using packer::CHUNK_SPRT;

// Each record is name, x, y, width, height, pivot x, pivot y. The negative pivots of "b" show that
// the fields are read as signed.
const std::vector<SpriteRecord> kSprites = {{"a", 1, 2, 3, 4, 5, 6}, {"b", 10, 20, 30, 40, -5, -6}};

/** The chunked file with its length field moved by lengthDelta. */
Bytes header(const Bytes& chunks, int lengthDelta = 0)
{
    // withHeader() writes a header of eight bytes, four of magic and four of length. The length is
    // then overwritten in place, so with 20 bytes of chunks and a delta of 1 it claims 21.
    Bytes file = withHeader(chunks);
    ByteWriter length;
    length.putInt(static_cast<std::int32_t>(chunks.size()) + lengthDelta);
    std::copy(length.bytes().begin(), length.bytes().end(), file.begin() + 4);
    return file;
}

/** "name x y w h px py; ..." of a sheet, names in sorted order. */
std::string describe(const game::SpriteSheet& sheet)
{
    // The sorted map makes the text independent of the order in which the sheet's own container is
    // walked.
    std::map<std::string, std::string> rows;
    for (auto it = sheet.getSprites().begin(); it; ++it)
    {
        const game::Sprite* s = it.value();
        rows[it.key().c_str()] = std::to_string(s->getPositionInSheetX()) + " " +
                                 std::to_string(s->getPositionInSheetY()) + " " + std::to_string(s->getWidth()) +
                                 " " + std::to_string(s->getHeight()) + " " + std::to_string(s->getPivotX()) + " " +
                                 std::to_string(s->getPivotY());
    }
    std::string out;
    for (const auto& r : rows)
        out += r.first + " " + r.second + "; ";
    return out;
}

/** What reading the bytes as a sheet gives: its sprites, or the failure's message. */
std::string readSheet(const Bytes& file, std::vector<std::string>* images = nullptr)
{
    // A new source for each call keeps the recorded image requests of one file apart from those of
    // another.
    MemorySource source;
    source.files["data/ui/menu.spr"] = file;
    try
    {
        lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(source, "data/ui/menu.spr");
        // Reached only when the sheet was built; after an exception the caller's vector stays as
        // it was.
        if (images != nullptr)
            *images = source.imagesAsked;
        return describe(*sheet);
    }
    catch (const io::IOException& e)
    {
        return std::string("IOException: ") + e.getMessage().format().c_str();
    }
}

// kSprites in the format of describe(), including the space after the last semicolon.
const std::string kBoth = "a 1 2 3 4 5 6; b 10 20 30 40 -5 -6; ";
const std::string kMalformed = "IOException: Malformed VUMI file: data/ui/menu.spr";

// The container's framing: legacy bodies, foreign chunks, versions, the
// header's length and the damaged sizes, all through the sheet reader.
TEST(ChunkedFileTest, FramingCases)
{
    const Bytes body = sheetBody("menu.png", kSprites);
    const Bytes sprt = chunk(CHUNK_SPRT, 1, body);
    const Bytes foreign = cat({chunk(CHUNK_COMP, 1, Bytes(7, 0x55)), chunk(CHUNK_FONT, 1, Bytes(3, 0xAA))});
    Bytes oversized = packer::frame(CHUNK_COMP, Bytes(4, 0));
    // Byte 7 is the lowest byte of the big-endian size that follows the four id bytes. The chunk
    // now claims 200 bytes but carries 4.
    oversized[7] = 200;
    Bytes negative = packer::frame(CHUNK_COMP, Bytes());
    // All four size bytes at 0xFF make the size -1.
    negative[4] = negative[5] = negative[6] = negative[7] = 0xFF;
    // frame() adds only id and size, so this chunk has a single byte where the reader expects a
    // version.
    const Bytes tiny = packer::frame(CHUNK_SPRT, Bytes(1, 0));
    const Bytes unknownId = packer::frame(0x41424344, Bytes(5, 1));

    struct Case
    {
        const char* what;
        Bytes file;
        std::string expected;
    };
    // Bytes without the magic count as a legacy body, which is why the last group of rows needs no
    // header. A length below the rest is accepted, one above it is not. A foreign chunk that
    // overruns the file merely ends the reading and keeps the sprites found before it, while a
    // negative size is an error. In the row with 0xFF, 0xFE the first two bytes form the string
    // length, -2 as a signed 16-bit number. Cutting three bytes off the body fails the whole read,
    // although the first record is complete.
    const Case cases[] = {
        {"legacy body from offset 0", body, kBoth},
        {"one SPRT chunk", header(sprt), kBoth},
        {"COMP and FONT skipped by their sizes", header(cat({foreign, sprt})), kBoth},
        {"an unknown chunk id skipped", header(cat({unknownId, sprt})), kBoth},
        {"version 2 skipped whole, version 1 read", header(cat({chunk(CHUNK_SPRT, 2, Bytes(9, 0xFF)), sprt})), kBoth},
        {"length equal to the rest", header(sprt, 0), kBoth},
        {"length below the rest", header(sprt, -5), kBoth},
        {"length one above the rest", header(sprt, 1), kMalformed},
        {"length negative (unsigned: huge)", header(sprt, -1000000), kMalformed},
        {"oversized foreign chunk ends the reading", header(cat({sprt, oversized})), kBoth},
        {"negative chunk size", header(cat({negative, sprt})), kMalformed},
        {"a SPRT chunk too small for its version", header(cat({tiny, sprt})), kMalformed},
        {"fewer than four bytes", Bytes{0x56, 0x55}, "IOException: Unexpected end of file in ByteArrayInputStream."},
        {"count 0", sheetBody("menu.png", {}), ""},
        {"negative count", sheetBody("menu.png", kSprites, -3), ""},
        {"same name twice: the second wins", sheetBody("menu.png", {{"a", 1, 1, 1, 1, 1, 1}, {"a", 2, 2, 2, 2, 2, 2}}),
         "a 2 2 2 2 2 2; "},
        {"a negative string length", Bytes{0xFF, 0xFE, 0, 0},
         "IOException: Invalid UTF-8 data in ByteArrayInputStream."},
        {"ends inside a record", Bytes(body.begin(), body.end() - 3),
         "IOException: Unexpected end of file in ByteArrayInputStream."},
        {"two SPRT chunks: both read", header(cat({chunk(CHUNK_SPRT, 1, sheetBody("x.png", {kSprites[0]})),
                                                   chunk(CHUNK_SPRT, 1, sheetBody("y.png", {kSprites[1]}))})),
         kBoth},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readSheet(c.file), c.expected) << c.what;
}

// The image name is joined with the folder of the sheet's file.
TEST(ChunkedFileTest, ImageIsReadBesideTheSheet)
{
    std::vector<std::string> images;
    readSheet(header(chunk(CHUNK_SPRT, 1, sheetBody("pics/menu.png", kSprites))), &images);
    EXPECT_EQ(images, std::vector<std::string>{"data/ui/pics/menu.png"});
}

// Anchor words set one field each; empty and null words change nothing.
TEST(ChunkedFileTest, AnchorWords)
{
    struct Case
    {
        const char* word;
        int vertical;
        int horizontal;
        const char* error;
    };
    // The expected values are those left after the word was applied to an anchor starting at 4 and
    // 3: "TOP" gives 0 and 3, "LEFT" gives 4 and 0. Words are case-sensitive, and a rejected word
    // leaves both fields as they were.
    const Case cases[] = {
        {"TOP", 0, 3, nullptr},      {"VCENTER", 1, 3, nullptr}, {"BOTTOM", 2, 3, nullptr},
        {"BASELINE", 3, 3, nullptr}, {"VPIVOT", 4, 3, nullptr},  {"LEFT", 4, 0, nullptr},
        {"HCENTER", 4, 1, nullptr},  {"RIGHT", 4, 2, nullptr},   {"HPIVOT", 4, 3, nullptr},
        {"", 4, 3, nullptr},         {nullptr, 4, 3, nullptr},   {"top", 4, 3, "Invalid anchor: top"},
        {"CENTER", 4, 3, "Invalid anchor: CENTER"},
    };
    for (const Case& c : cases)
    {
        // Built anew for each word, so that no row sees the change made by the one before.
        game::Anchor anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
        const std::string error = failure([&] { anchor.fromString(c.word); });
        EXPECT_EQ(error, c.error != nullptr ? c.error : "(no exception)") << (c.word ? c.word : "null");
        EXPECT_EQ(anchor.vertical, c.vertical) << (c.word ? c.word : "null");
        EXPECT_EQ(anchor.horizontal, c.horizontal) << (c.word ? c.word : "null");
    }
}

// offsetRect moves as drawing does, halves by an arithmetic shift.
TEST(ChunkedFileTest, OffsetRect)
{
    const gr::Rect r(10, 10, 17, 17);
    struct Case
    {
        int v, h, left, top;
    };
    // The rectangle is 7 by 7 at 10, 10, with pivot 2, 4. Centring subtracts half(7) = 3 and gives
    // 7; right and bottom subtract 7 and give 3. The pivot rows subtract 2 and 4 and give 8 and 6,
    // and vertical 3, the baseline, acts like the pivot.
    const Case cases[] = {{0, 0, 10, 10}, {1, 1, 7, 7}, {2, 2, 3, 3}, {3, 3, 8, 6}, {4, 3, 8, 6}};
    for (const Case& c : cases)
    {
        const gr::Rect moved = game::Anchor(c.v, c.h).offsetRect(r, 2, 4);
        EXPECT_EQ(moved.left(), c.left) << c.v << "/" << c.h;
        EXPECT_EQ(moved.top(), c.top) << c.v << "/" << c.h;
        EXPECT_EQ(moved.width(), 7);
    }
    EXPECT_EQ(game::Anchor::half(7), 3);
    // The shift rounds towards minus infinity; a division by 2 would give -3.
    EXPECT_EQ(game::Anchor::half(-7), -4);
}

} // namespace
