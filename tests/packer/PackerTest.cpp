/*
 * Runs the packer in process on small inputs written to a temporary folder, then checks its exit
 * status, its messages and the files on disk. The fixture puts the keys in the environment and
 * offers helpers to write, read and decrypt files; gtest builds a new fixture for each test, so a
 * key changed in one does not reach the next. Output of a successful command is read back through
 * the cipher, the archive reader, the game's own readers or the packer's PNG reader. Refused
 * commands are checked for their message and for leaving no output. Several tests run a table of
 * cases in one folder, so the order of writing, clearing and checking inside their loops matters.
 */
#include "Packer.h"
#include "Png.h"

#include "game/CompoSprite.h"
#include "game/ResourceSource.h"
#include "game/CompoSpriteSet.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroup.h"
#include "game/TextGroupSet.h"

#include "io/AESUtil.h"
#include "io/ByteArrayInputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const std::string kContentKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
const std::string kSaveKey = "f0e1d2c3b4a5968778695a4b3c2d1e0ff0e1d2c3b4a5968778695a4b3c2d1e0f";

// Turns a key written as hex into the bytes the cipher takes. Byte i comes from digits 2i and
// 2i+1, so byte 31 uses digits 62 and 63. The text must hold at least 64 hex digits: a shorter
// one, or a pair that does not begin with a hex digit, makes std::stoi or substr throw.
lang::Array<unsigned char> keyBytes(const std::string& hex)
{
    lang::Array<unsigned char> key(32);
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<unsigned char>(std::stoi(hex.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16));
    return key;
}

/** A folder of inputs, the test's own keys in the environment, and the packer run in process. */
class PackerTest :
    public ::testing::Test
{
protected:
    testsupport::TempDir dir;

    PackerTest()
    {
        // The packer runs in this process, so variables set here are the ones it sees. The last
        // argument 1 replaces a value that the surrounding shell may have set.
        setenv("ORBALUNE_CONTENT_KEY", kContentKey.c_str(), 1);
        setenv("ORBALUNE_SAVE_KEY", kSaveKey.c_str(), 1);
        // A key file named in the surrounding environment must not play a part in the tests, so
        // the variable is removed before the packer runs.
        unsetenv("ORBALUNE_KEY_FILE");
    }

    ~PackerTest() override
    {
        // The environment belongs to the whole process and outlives the fixture, so the keys are
        // taken out again, including one that a test has replaced.
        unsetenv("ORBALUNE_CONTENT_KEY");
        unsetenv("ORBALUNE_SAVE_KEY");
    }

    std::string path(const std::string& name) const
    {
        return dir.file(name);
    }

    // Writes the bytes of text as they are, replacing an earlier file of that name. Binary mode
    // and the string's own length keep line ends, zero bytes and invalid UTF-8 intact. The folder
    // in name must exist already, because ofstream creates none.
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out << text;
    }

    void writePicture(const std::string& name, const packer::Picture& picture) const
    {
        const packer::Bytes png = packer::encodePng(picture);
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // For tests in which only the size of the image counts; the pixels stay as the Picture
    // constructor leaves them.
    void writePng(const std::string& name, int w, int h) const
    {
        writePicture(name, packer::Picture(w, h));
    }

    packer::Picture readPicture(const std::string& name) const
    {
        return packer::readPng(path(name));
    }

    /** A PNG of 68 bytes whose header claims w x h pixels: signature, IHDR, a token IDAT and IEND. */
    void writeClaimingPng(const std::string& name, std::uint32_t w, std::uint32_t h) const
    {
        // The length is given because it fixes the signature at eight bytes whatever they hold.
        // The parts add up to the 68 bytes: 8 for the signature, 25 for IHDR, 23 for IDAT and 12
        // for IEND, each chunk being 12 bytes plus its body.
        std::string png("\x89PNG\r\n\x1A\n", 8);
        const auto be = [](std::uint32_t v) {
            // PNG stores its numbers with the highest byte first. The braces build the string from
            // four characters, so zero bytes are kept: 16385 becomes 00 00 40 01.
            return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                               static_cast<char>(v)};
        };
        const auto chunk = [&](const std::string& type, const std::string& body) {
            // The checksum covers the chunk's type and body but not its length. It starts with all
            // bits set and is inverted when written, as PNG requires; a wrong one could get the
            // file refused for its checksum instead of its size.
            std::uint32_t crc = 0xFFFFFFFFu;
            for (unsigned char c : type + body)
            {
                // The loop variable is an unsigned char so that a body byte above 0x7F changes
                // only the low eight bits; a signed one would be widened with ones and spoil the
                // sum.
                crc ^= c;
                for (int k = 0; k < 8; ++k)
                    crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
            png += be(static_cast<std::uint32_t>(body.size())) + type + body + be(~crc);
        };
        // The chunk calls append to png, so their order is the order in the file, and IHDR has to
        // come first. The explicit length 5 keeps the zero bytes, at which a plain C string would
        // end after two.
        chunk("IHDR", be(w) + be(h) + std::string("\x08\x06\x00\x00\x00", 5));
        chunk("IDAT", std::string("\x78\x9C\x63\x60\x00\x00\x00\x02\x00\x01\x00", 11));
        chunk("IEND", "");
        write(name, png);
    }

    // Returns the whole file as bytes. A file that cannot be opened gives an empty string and no
    // error, so callers that need it to exist check the packer's status first or use exists.
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool exists(const std::string& name) const
    {
        struct stat info;
        return ::stat(path(name).c_str(), &info) == 0;
    }

    // Runs one command and returns its exit status. The text it printed replaces what messages
    // held, so a string used for two runs keeps only the second's. With a null pointer the text is
    // dropped.
    int pack(const std::vector<std::string>& args, std::string* messages = nullptr)
    {
        std::ostringstream err;
        const int status = packer::runPacker(args, err);
        if (messages != nullptr)
            *messages = err.str();
        return status;
    }

    /** Decrypts under the key; false when the cipher refuses. */
    static bool decrypt(const std::string& cipher, const std::string& key, lang::Array<unsigned char>* plain)
    {
        lang::Array<unsigned char> in(static_cast<int>(cipher.size()));
        for (std::size_t i = 0; i < cipher.size(); ++i)
            in[static_cast<int>(i)] = static_cast<unsigned char>(cipher[i]);
        lang::AESUtil aes(lang::AESUtil::KEYLENGTH_256);
        return aes.decrypt(keyBytes(key), in, *plain);
    }
};

// Bad inputs: a message naming the file and line, exit status 1 (2 for a
// malformed command line), and no output file left behind.
TEST_F(PackerTest, BadInputs)
{
    writePng("pic.png", 16, 8);
    write("notpng.png", "GIF89a not a png at all");
    std::string longName(40000, 'n');
    std::string header;
    // Builds one locale more than the legacy file holds: l0 to l255, with tabs only between them.
    // The row gets its id and 256 texts, so its length matches the header and the count of locales
    // is what gets refused.
    for (int i = 0; i < 256; ++i)
        header += (i ? "\t" : "") + std::string("l") + std::to_string(i);
    std::string row = "id";
    for (int i = 0; i < 256; ++i)
        row += "\tt";
    ::mkdir(path("fake7z").c_str(), 0755);
    write("fake7z/7zz", "#!/bin/sh\nexit 2\n");
    ::chmod(path("fake7z/7zz").c_str(), 0755);
    write("in.lua", "x = 1\n");
    // two of each kind, each fine alone; their images have names of their own
    write("a.sheet", "layout la.png\npiece a pic.png 0 0\n");
    write("b.sheet", "layout lb.png\npiece b pic.png 0 0\n");
    const std::string face = "face /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nsize 12\nchars 65\n";
    write("a.font", face + "image fa.png\n");
    write("b.font", face + "image fb.png\n");
    write("a.tab", "en_EN\nhello\tHello\n");
    write("b.tab", "de_DE\nhello\tHallo\n");
    // The headers claim the sizes, so no real picture of a gigabyte is needed. Each crosses the
    // limits differently: 16384x16384 has legal sides but 268435456 pixels, 16385x1 has few pixels
    // but one side too long, and 4097x4096 is 16781312 pixels, 4096 over the limit.
    writeClaimingPng("huge.png", 16384, 16384);
    writeClaimingPng("wide.png", 16385, 1);
    writeClaimingPng("big.png", 4097, 4096);

    struct Case
    {
        const char* what;
        // Text for in.desc. When empty, the file is left as the case before wrote it, so such a
        // case must not depend on what it says.
        std::string input;
        std::vector<std::string> args;
        int status;
        // The first line expected. For status 1 it is given without the program's name, which the
        // loop adds; for status 2 it is given complete.
        std::string message;
    };
    const std::string d = dir.path() + "/";
    const Case cases[] = {
        {"missing image", "image nothing.png\n", {"sheet", d + "in.desc", d + "out.spr"}, 1,
         d + "in.desc:1: " + d + "nothing.png: cannot read the file"},
        {"not a PNG", "image notpng.png\n", {"sheet", d + "in.desc", d + "out.spr"}, 1,
         d + "in.desc:1: " + d + "notpng.png: not a PNG image"},
        {"rectangle outside", "image pic.png\nsprite a 0 0 16 8 0 0\nsprite b 10 4 7 4 0 0\n",
         {"sheet", d + "in.desc", d + "out.spr"}, 1, d + "in.desc:3: rectangle 10,4 7x4 outside the 16x8 image"},
        {"number outside int16", "image pic.png\nsprite a 0 0 1 1 40000 0\n", {"sheet", d + "in.desc", d + "out.spr"}, 1,
         d + "in.desc:2: number 40000 outside the 16-bit range -32768...32767"},
        {"string over 32767 bytes", "image pic.png\nsprite " + longName + " 0 0 1 1 0 0\n",
         {"sheet", d + "in.desc", d + "out.spr"}, 1, d + "in.desc:2: string of 40000 bytes, over 32767"},
        {"unknown directive", "image pic.png\nsprit a 0 0 1 1 0 0\n", {"sheet", d + "in.desc", d + "out.spr"}, 1,
         d + "in.desc:2: unknown directive \"sprit\""},
        {"short text row", "en_EN\tde_DE\nhello\tHello\n", {"text", d + "in.desc", d + "out.loc"}, 1,
         d + "in.desc:2: row of 1 texts, 2 locales"},
        {"over 255 legacy locales", header + "\n" + row + "\n", {"text", "--legacy", d + "in.desc", d + "out.loc"}, 1,
         d + "in.desc: 256 locales, the legacy text file holds 255"},
        {"a code above U+FFFF", "face /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nsize 12\nchars 0x1F600\n",
         {"font", d + "in.desc", d + "out.fnt"}, 1, d + "in.desc:3: code U+1F600 above U+FFFF"},
        {"a colour of five digits", "face /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nsize 12\nchars 65\n"
         "color #20307\n", {"font", d + "in.desc", d + "out.fnt"}, 1,
         d + "in.desc:4: \"#20307\" is not a colour RRGGBB of six hex digits"},
        {"a colour not in hex", "face /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nsize 12\nchars 65\n"
         "color 20307g\n", {"font", d + "in.desc", d + "out.fnt"}, 1,
         d + "in.desc:4: \"20307g\" is not a colour RRGGBB of six hex digits"},
        {"a colour left out", "face /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nsize 12\nchars 65\n"
         "color # white\n", {"font", d + "in.desc", d + "out.fnt"}, 1, d + "in.desc:4: expected \"color RRGGBB\""},
        {"composite part in no sheet", "composite c\npart nothing 0 0\n", {"compo", d + "in.desc", d + "out.cmp"}, 1,
         d + "in.desc:2: sprite \"nothing\" is in none of the sheets"},
        {"7z failing", "", {"seal", "--content", d + "in.lua", d + "out.lua"}, 1,
         d + "in.lua: 7z failed with exit status 2"},
        {"unknown command", "", {"squash", d + "in.desc", d + "out.spr"}, 2, "orbalune-packer: unknown command squash"},
        {"missing output", "image pic.png\n", {"sheet", d + "in.desc"}, 2, "orbalune-packer: sheet takes an input and an output"},
        {"a PNG claiming 16384x16384", "image huge.png\n", {"sheet", d + "in.desc", d + "out.spr"}, 1,
         d + "in.desc:1: " + d + "huge.png: PNG image of 16384x16384 pixels, over the game's limit of 16384 a side and "
         "16777216 pixels"},
        {"a PNG wider than a side may be", "layout out.png\npiece w wide.png 0 0\n",
         {"sheet", d + "in.desc", d + "out.spr"}, 1,
         d + "in.desc:2: " + d + "wide.png: PNG image of 16385x1 pixels, over the game's limit of 16384 a side and "
         "16777216 pixels"},
        {"a PNG of too many pixels", "image big.png\n", {"sheet", d + "in.desc", d + "out.spr"}, 1,
         d + "in.desc:1: " + d + "big.png: PNG image of 4097x4096 pixels, over the game's limit of 16384 a side and "
         "16777216 pixels"},
        {"two sheets", "", {"pack", d + "out.spr", "--sheet", d + "a.sheet", "--sheet", d + "b.sheet"}, 2,
         "orbalune-packer: --sheet given twice: a file holds one sprite sheet, "
         "whose sprites are all cut from its one image"},
        {"two fonts", "",
         {"pack", d + "out.fnt", "--font", d + "a.font", "--text", d + "a.tab", "--font", d + "b.font"}, 2,
         "orbalune-packer: --font given twice: a file holds one font (each font read replaces the one before it)"},
        {"two text tables", "", {"pack", d + "out.loc", "--text", d + "a.tab", "--text", d + "b.tab"}, 2,
         "orbalune-packer: --text given twice: a file holds one text table (only the last one's locales are found)"},
    };
    const char* savedPath = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string oldPath = savedPath != nullptr ? savedPath : "";
    for (const Case& c : cases)
    {
        if (!c.input.empty())
            write("in.desc", c.input);
        // The case is picked by its label, so renaming it in the table would leave the real PATH
        // in place and the case would no longer meet the failing script.
        if (std::string(c.what) == "7z failing")
            setenv("PATH", path("fake7z").c_str(), 1);
        std::string messages;
        const int status = pack(c.args, &messages);
        // Put back before anything is checked, so that the short PATH holds for this one run only.
        setenv("PATH", oldPath.c_str(), 1);
        EXPECT_EQ(status, c.status) << c.what;
        const std::string firstLine = messages.substr(0, messages.find('\n'));
        EXPECT_EQ(firstLine, c.status == 1 ? "orbalune-packer: " + c.message : c.message) << c.what;
        // The list names the outputs, a temporary file and the images that sheets and fonts would
        // write beside them. Nothing is deleted between cases, so a file left behind is reported
        // for the later cases as well; the first one reported is the cause.
        for (const char* out : {"out.spr", "out.loc", "out.fnt", "out.cmp", "out.lua", "pic.png.packer-tmp", "la.png",
                                "lb.png", "fa.png", "fb.png"})
            EXPECT_FALSE(exists(out)) << c.what << " left " << out;
    }
}

// Sealed content opens with the cipher and the archive reader, entry 0
// byte for byte; the entry's name may look like a switch or a list file.
TEST_F(PackerTest, SealedContentOpens)
{
    const std::string script = "-- game logic\nfunction updateValues() speed = 3 end\n" + std::string(5000, 'x') + "\n";
    for (const char* name : {"gamelogic.lua", "-sfx.lua", "@list.lua", "*.lua"})
    {
        // The odd character begins the file's own name, while the packer is handed the full path.
        // The same script is used each time, and sealed.bin is written anew, so a failure depends
        // on the name alone.
        write(name, script);
        std::string messages;
        ASSERT_EQ(pack({"seal", "--content", path(name), path("sealed.bin")}, &messages), 0) << messages;
        const std::string sealed = read("sealed.bin");
        // AES works in blocks of 16 bytes, so a sealed file is a whole number of blocks long.
        EXPECT_EQ(sealed.size() % 16, 0u);
        lang::Array<unsigned char> plain;
        ASSERT_TRUE(decrypt(sealed, kContentKey, &plain)) << name;
        io::ByteArrayInputStream archive(plain.data(), plain.size());
        io::ZipFileInputStream zip(archive, io::ZipFileInputStream::FileFormat(0));
        lang::Ptr<io::ZipEntryInputStream> entry = zip.getEntryStream(0);
        // The length is asserted first because the next check builds a string from exactly that
        // many bytes of the entry. A failure here ends the test, so the names after it are not
        // tried.
        ASSERT_EQ(entry->available(), static_cast<int>(script.size())) << name;
        EXPECT_EQ(std::string(entry->data(), entry->data() + entry->available()), script) << name;
        EXPECT_EQ(messages, "");
        EXPECT_EQ(sealed.find(kContentKey), std::string::npos);
    }
}

// A saved table is its text under the save key and reads back as a table.
TEST_F(PackerTest, SavedTableReadsBack)
{
    const std::string text = "volume = 0.5\nname = \"player\"\nstars = {3, 2, 1}\n";
    write("settings.txt", text);
    std::string messages;
    ASSERT_EQ(pack({"seal", "--save", path("settings.txt"), path("settings.lua")}, &messages), 0) << messages;
    EXPECT_EQ(messages, "");
    lang::Array<unsigned char> plain;
    ASSERT_TRUE(decrypt(read("settings.lua"), kSaveKey, &plain));
    // Unlike sealed content, a saved table has no archive around it: the decrypted bytes are the
    // text itself, so the length must match too, with no padding left at the end.
    EXPECT_EQ(std::string(plain.data(), plain.data() + plain.size()), text);
    lang::Ptr<lua::LuaState> lua = new lua::LuaState;
    lua::LuaTable table(lua);
    io::ByteArrayInputStream in(plain.data(), plain.size());
    table.read(&in);
    EXPECT_FLOAT_EQ(table.getNumber("volume"), 0.5f);
    EXPECT_EQ(std::string(table.getString("name").c_str()), "player");
    EXPECT_EQ(table.getTable("stars").size(), 3);
    // the content key does not open it
    lang::Array<unsigned char> wrong;
    // The result is ignored on purpose: with the wrong key the cipher may refuse or may hand back
    // garbage. Either is accepted, as long as the text does not come out.
    decrypt(read("settings.lua"), kContentKey, &wrong);
    EXPECT_NE(std::string(wrong.data(), wrong.data() + wrong.size()), text);
}

// A malformed key names its setting, never a value, and writes nothing.
TEST_F(PackerTest, MalformedKeyIsNamedNotShown)
{
    // The length is right and just the last character is not a hex digit, so the check of the
    // digits has to catch it, not one of the length.
    const std::string badKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeX";
    setenv("ORBALUNE_CONTENT_KEY", badKey.c_str(), 1);
    write("in.lua", "x = 1\n");
    std::string messages;
    EXPECT_EQ(pack({"seal", "--content", path("in.lua"), path("out.lua")}, &messages), 1);
    EXPECT_NE(messages.find("ORBALUNE_CONTENT_KEY"), std::string::npos) << messages;
    EXPECT_EQ(messages.find(badKey), std::string::npos);
    // Looks for a part of the value as well, so a message that shortened or cut the key would
    // still fail.
    EXPECT_EQ(messages.find("0123456789abcdef"), std::string::npos);
    EXPECT_FALSE(exists("out.lua"));
    // The malformed key is still set, so this also shows that help needs no valid key. This run's
    // text replaces that of the refused one.
    EXPECT_EQ(pack({"help"}, &messages), 0);
    EXPECT_EQ(messages.find(kContentKey), std::string::npos);
    EXPECT_NE(messages.find("seal --content IN OUT"), std::string::npos);
}

} // namespace

namespace
{

// A level is sealed only when its table text passes the game's level reader;
// a refused one names the file and the line, and nothing is written.
TEST_F(PackerTest, LevelsAreCheckedBeforeSealing)
{
    struct Case
    {
        const char* what;
        std::string text;
        int line;   // 0: accepted
    };
    const Case cases[] = {
        {"a level table", "objects = {\n  { name = \"b1\", x = 3.5, y = -2 },\n  { name = \"b2\", x = 1e2 },\n}\n"
                          "gravity = 20\n", 0},
        {"a function call", "objects = {}\nos.execute(\"rm -rf /\")\n", 2},
        {"a key given twice", "a = 1\nb = 2\nt = { x = 1,\n x = 2 }\n", 4},
        {"an expression", "a = 1 + 2\n", 1},
    };
    for (const Case& c : cases)
    {
        write("level.lua", c.text);
        std::string messages;
        const int status = pack({"seal", "--level", path("level.lua"), path("out.lua")}, &messages);
        if (c.line == 0)
        {
            ASSERT_EQ(status, 0) << c.what << ": " << messages;
            lang::Array<unsigned char> plain;
            ASSERT_TRUE(decrypt(read("out.lua"), kContentKey, &plain)) << c.what;
            io::ByteArrayInputStream archive(plain.data(), plain.size());
            io::ZipFileInputStream zip(archive, io::ZipFileInputStream::FileFormat(0));
            lang::Ptr<io::ZipEntryInputStream> entry = zip.getEntryStream(0);
            EXPECT_EQ(std::string(entry->data(), entry->data() + entry->available()), c.text) << c.what;
            // Removes the accepted level's output; otherwise the next case, a refused one, would
            // find out.lua there and fail its check that nothing was written.
            remove(path("out.lua").c_str());
        }
        else
        {
            EXPECT_EQ(status, 1) << c.what;
            const std::string expected = "orbalune-packer: Table text " + path("level.lua") + " refused at line " +
                                         std::to_string(c.line) + ": ";
            // Compares only the beginning, up to the colon after the line number. The reason that
            // follows may be reworded without breaking the test.
            EXPECT_EQ(messages.substr(0, expected.size()), expected) << c.what << ": " << messages;
            EXPECT_FALSE(exists("out.lua")) << c.what;
        }
    }
}

} // namespace

namespace
{

/** A description of the first pixel with a colour channel above its alpha, or "" when there is none. */
std::string firstStraightPixel(const packer::Picture& picture)
{
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            const std::uint8_t* p = picture.at(x, y);
            // Multiplying by alpha can never raise a channel above it, so such a pixel cannot be
            // premultiplied: (200, 100, 50, 128) is reported because 200 is over 128. The reverse
            // does not hold, since a dark straight pixel such as (10, 20, 30, 128) passes, which
            // is why the test compares exact values too.
            if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " (" + std::to_string(p[0]) + ", " +
                       std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " + std::to_string(p[3]) + ")";
        }
    }
    return "";
}

// Every image the packer writes is premultiplied, whatever made it: a PNG
// cut into sprites, pictures laid out on one sheet, or glyphs in a colour.
TEST_F(PackerTest, ImagesAreWrittenPremultiplied)
{
    // Straight source pixels and what they become: white and red where
    // nothing covers, a half-covered orange, an opaque one kept as it is.
    struct Pixel
    {
        std::uint8_t straight[4];
        std::uint8_t premultiplied[4];
    };
    // The products are rounded to the nearest whole number, (c * a + 127) / 255. For 200 at alpha
    // 128 that is 25727 / 255, giving 100; for 3 at alpha 254 it is 889 / 255, giving 3, where
    // plain truncation of 762 / 255 would give 2.
    const Pixel pixels[] = {
        {{255, 255, 255, 0}, {0, 0, 0, 0}},
        {{200, 100, 50, 128}, {100, 50, 25, 128}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{255, 0, 0, 1}, {1, 0, 0, 1}},
        {{32, 48, 112, 0}, {0, 0, 0, 0}},
        {{255, 128, 3, 254}, {254, 127, 3, 254}},
    };
    const int count = static_cast<int>(sizeof(pixels) / sizeof(pixels[0]));
    packer::Picture source(count, 1);
    for (int i = 0; i < count; ++i)
        std::copy(pixels[i].straight, pixels[i].straight + 4, source.at(i, 0));
    writePicture("src.png", source);
    packer::Picture one(1, 1);
    std::copy(pixels[1].straight, pixels[1].straight + 4, one.at(0, 0));
    writePicture("one.png", one);
    // The sprite covers the full row, so its width follows the number of pixels in the table and
    // stays right when one is added.
    write("cut.desc", "image src.png\nsprite all 0 0 " + std::to_string(count) + " 1 0 0\n");
    write("laid.desc", "layout laid.png\npiece all src.png 0 0\npiece one one.png 0 0\n");
    const std::string face = "face /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nsize 20\nchars 65-90\n";
    write("white.desc", face);
    // A '#' directly before the digits belongs to the colour, while the later one begins a
    // comment. The digits 20, 30 and 70 are the 32, 48 and 112 expected below. The green font
    // leaves the '#' out, and the white one has no colour line at all.
    write("blue.desc", face + "color #203070   # the title's blue\n");
    write("green.desc", face + "color 20C040\n");

    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        const char* image;
        bool sheet;
        // Used only when sheet is false; the sheet cases leave it at zero and are compared with
        // the pixel table instead.
        std::uint8_t colour[3];   // a font's glyph colour
    };
    // each writes its image into a folder of its own, beside its output
    const Case cases[] = {
        {"a cut sheet", {"sheet", path("cut.desc"), path("1/cut.spr")}, "1/src.png", true, {}},
        {"a legacy cut sheet", {"sheet", "--legacy", path("cut.desc"), path("2/cut.sht")}, "2/src.png", true, {}},
        {"a laid out sheet", {"pack", path("3/laid.spr"), "--sheet", path("laid.desc")}, "3/laid.png", true, {}},
        {"a white font", {"font", path("white.desc"), path("4/white.fnt")}, "4/white.png", false, {255, 255, 255}},
        {"a blue font", {"font", path("blue.desc"), path("5/blue.fnt")}, "5/blue.png", false, {32, 48, 112}},
        {"a legacy green font", {"font", "--legacy", path("green.desc"), path("6/green.fnt")}, "6/green.png", false,
         {32, 192, 64}},
    };
    for (const Case& c : cases)
    {
        ::mkdir(path(c.image).substr(0, path(c.image).rfind('/')).c_str(), 0755);
        std::string messages;
        ASSERT_EQ(pack(c.args, &messages), 0) << c.what << ": " << messages;
        const packer::Picture picture = readPicture(c.image);
        EXPECT_EQ(firstStraightPixel(picture), "") << c.what;
        if (c.sheet)
        {
            // the cut sheet is the source itself; the layout puts its first piece in the corner
            ASSERT_GE(picture.width, count) << c.what;
            for (int i = 0; i < count; ++i)
            {
                const std::uint8_t* p = picture.at(i, 0);
                // The bytes are compared as vectors of int so that a failure prints them as
                // numbers and shows all four channels together.
                EXPECT_EQ(std::vector<int>(p, p + 4),
                          std::vector<int>(pixels[i].premultiplied, pixels[i].premultiplied + 4))
                    << c.what << ", pixel " << i;
            }
            continue;
        }
        // the glyphs: their coverage is the alpha, their colour the font's times it
        int opaque = 0;
        int edges = 0;
        for (int y = 0; y < picture.height; ++y)
        {
            for (int x = 0; x < picture.width; ++x)
            {
                const std::uint8_t* p = picture.at(x, y);
                opaque += p[3] == 255;
                edges += p[3] > 0 && p[3] < 255;
                // Recomputes each channel from the alpha. For the blue font at alpha 128 the pixel
                // must be (16, 24, 56): 32 * 128 + 127 is 4223, and divided by 255 that gives 16.
                // The match is exact, so another way of rounding in the packer would fail here.
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(p[k], (c.colour[k] * p[3] + 127) / 255) << c.what << " at " << x << "," << y;
            }
        }
        // Guards against an empty pass: a blank image meets the colour formula everywhere. Fully
        // covered pixels prove that glyphs were drawn, and partly covered ones that the
        // multiplication was really put to work.
        EXPECT_GT(opaque, 0) << c.what;
        EXPECT_GT(edges, 0) << c.what;
    }
}

} // namespace

namespace
{

/** The sprites that composites may name: rectangles of a sheet without a picture. */
class NamedSprites :
    public game::SpriteProvider
{
public:
    // The cast gives the null pointer a type, which selects the constructor that takes an image.
    // Tests fill the sheet with createSprite before a composite set looks up its parts.
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(static_cast<gr::Image*>(nullptr));

    game::Sprite* getSprite(const lang::String& name) override
    {
        return sheet->getSprite(name);
    }
};

// Composite sets are read from every "COMP" chunk of a file, so a file may
// carry several: each one's composites read back.
TEST_F(PackerTest, SeveralCompositeSetsReadBack)
{
    writePng("pic.png", 4, 4);
    write("s.sheet", "image pic.png\nsprite a 0 0 2 2 1 1\nsprite b 2 2 2 2 0 0\n");
    write("one.compo", "composite first\npart a 0 0\npart b 3 0\n");
    write("two.compo", "composite second\npart b 0 5\ncomposite third\npart a 1 1\n");
    ::mkdir(path("out").c_str(), 0755);
    std::string messages;
    // The output goes to a folder of its own because the sheet's picture is written beside it
    // under the name pic.png, which would otherwise fall on the source. Repeating --compo is
    // allowed, unlike --sheet, --font and --text.
    ASSERT_EQ(pack({"pack", path("out/all.res"), "--sheet", path("s.sheet"), "--compo", path("one.compo"), "--compo",
                    path("two.compo")},
                   &messages),
              0)
        << messages;
    NamedSprites sprites;
    // These repeat the names and numbers in s.sheet, since the composites store their parts by
    // name and the reader asks this provider for them. A part added to the descriptions needs its
    // sprite here as well.
    sprites.sheet->createSprite("a", 0, 0, 2, 2, 1, 1);
    sprites.sheet->createSprite("b", 2, 2, 2, 2, 0, 0);
    const std::string file = read("out/all.res");
    io::ByteArrayInputStream data(file.data(), static_cast<int>(file.size()));
    lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet(data, path("out/all.res").c_str(), &sprites);
    struct Expected
    {
        const char* name;
        int parts;
        const char* lastPart;
        float lastY;
    };
    // "first" comes from one file, "second" and "third" from the other, so reading just one of the
    // two sets would lose a name. The y of the last part differs in each, which shows that parts
    // were not mixed up between composites.
    const Expected expected[] = {{"first", 2, "b", 0.0f}, {"second", 1, "b", 5.0f}, {"third", 1, "a", 1.0f}};
    for (const Expected& e : expected)
    {
        const game::CompoSprite* compo = set->getCompoSprite(e.name);
        ASSERT_NE(compo, nullptr) << e.name;
        // Asserted, not just expected, because the next line uses the count to index the last
        // part.
        ASSERT_EQ(compo->getSpriteCount(), e.parts) << e.name;
        const game::CompoSprite::Entry& last = compo->getSpriteEntry(e.parts - 1);
        EXPECT_EQ(std::string(last.name.c_str()), e.lastPart) << e.name;
        EXPECT_FLOAT_EQ(last.y, e.lastY) << e.name;
    }
}

} // namespace

namespace
{

/** The packed files as the game's readers get them, read from disk; no pictures. */
class DiskFiles :
    public game::ResourceSource
{
public:
    void readFile(const lang::String& path, io::ByteArrayInputStream& data) override
    {
        std::ifstream in(path.c_str(), std::ios::binary);
        // The bytes are kept in the map because the stream is given a pointer to them. Adding
        // other paths does not move them, but reading the same path again replaces them. A file
        // that cannot be opened gives an empty stream and no error.
        std::string& bytes = m_files[path.c_str()];
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        data.reset(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    }

    lang::Ptr<gr::Image> loadImage(const lang::String&) override
    {
        return nullptr;
    }

private:
    std::map<std::string, std::string> m_files;
};

// A text table is UTF-8: a byte-order mark before it is skipped, and a row
// that is not well-formed UTF-8 is refused with its file, line and byte.
TEST_F(PackerTest, TextTablesAreUtf8)
{
    struct Case
    {
        const char* what;
        std::string bytes;   // the second text of line 4, after "bad\tx\t"
        // Counted from 1 within the line, in bytes. The six bytes of "bad\tx\t" come first, so a
        // text that is wrong from its start gives 7, and "ok" before the bad byte gives 9. A
        // sequence cut short is reported where it begins, not where it breaks off.
        int byte;            // 0: accepted
    };
    const Case cases[] = {
        {"two, three and four byte forms",
         "\xC3\xBC \xE2\x82\xAC \xED\x9F\xBF \xEE\x80\x80 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", 0},
        {"a continuation byte alone", "\x80", 7},
        {"an over-long two byte form", "\xC0\x80", 7},
        {"an over-long two byte form of 'A'", "\xC1\x81", 7},
        {"an over-long three byte form", "\xE0\x80\xAF", 7},
        {"an over-long four byte form", "\xF0\x8F\xBF\xBF", 7},
        {"a high surrogate", "\xED\xA0\x80", 7},
        {"a low surrogate", "x\xED\xBF\xBF", 8},
        {"a code above U+10FFFF", "\xF4\x90\x80\x80", 7},
        {"a lead byte above 0xF4", "\xF5\x80\x80\x80", 7},
        {"the byte 0xFF", "ok\xFF", 9},
        {"a sequence cut by a tab", "\xE2\x82\tx", 7},
        {"a sequence cut by the end of the row", "\xF0\x9F\x98", 7},
        {"a lead byte followed by a plain one", "\xC3" "A", 7},
    };
    for (const Case& c : cases)
    {
        write("texts.tab",
              "\xEF\xBB\xBF" "en_EN\tde_DE\n# ids and texts\nhello\tHello\tHallo\nbad\tx\t" + c.bytes + "\n");
        // Clears the output of the case before, so a file found after a refusal must have been
        // written by this run.
        remove(path("texts.loc").c_str());
        std::string messages;
        const int status = pack({"text", path("texts.tab"), path("texts.loc")}, &messages);
        if (c.byte != 0)
        {
            EXPECT_EQ(status, 1) << c.what;
            EXPECT_EQ(messages, "orbalune-packer: " + path("texts.tab") + ":4: invalid UTF-8 at byte " +
                                    std::to_string(c.byte) + " of the line\n")
                << c.what;
            EXPECT_FALSE(exists("texts.loc")) << c.what;
            continue;
        }
        ASSERT_EQ(status, 0) << c.what << ": " << messages;
        // the game finds both locales by their codes, the first one too
        DiskFiles files;
        // The reader is given the address of files, which is declared first and therefore
        // destroyed after it.
        lang::Ptr<game::TextGroupSet> texts = new game::TextGroupSet(path("texts.loc").c_str(), &files);
        texts->loadLocaleCodes();
        ASSERT_EQ(texts->getLocales().size(), 2) << c.what;
        // If the byte-order mark were kept, it would be part of this first code and "en_EN" would
        // not match.
        EXPECT_EQ(std::string(texts->getLocales()[0].c_str()), "en_EN") << c.what;
        game::TextGroup* english = texts->loadTextGroup("en_EN");
        ASSERT_NE(english, nullptr) << c.what;
        EXPECT_EQ(std::string(english->get("hello").c_str()), "Hello") << c.what;
        game::TextGroup* german = texts->loadTextGroup("de_DE");
        ASSERT_NE(german, nullptr) << c.what;
        EXPECT_EQ(std::string(german->get("bad").c_str()), c.bytes) << c.what;
    }
}

} // namespace

namespace
{

/** Every file under folder (links to folders not followed) and its bytes, by its path from folder. */
std::map<std::string, std::string> filesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        // is_regular_file looks through a link, so links are ruled out separately. Folders are not
        // listed either, so an empty one goes unnoticed. That the walk does not enter linked
        // folders also matters here: the alias made below points back at the folder that holds it.
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// No command writes over a file it read, by whatever path it reaches it: a
// picture written beside OUT under its source's name, a font's image named
// as one of the sources, an output or a temporary file that is an input.
// Such a command is refused, naming the file, and every file stays as it
// was; packed into another folder, the same sources pack again and again
// to the same files.
TEST_F(PackerTest, NothingIsWrittenOverItsSource)
{
    // a half-covered pixel, which each premultiplication would darken again
    packer::Picture half(2, 1);
    // Makes a second pass visible: 200 at alpha 128 becomes 100 the first time and 50 the next. A
    // picture of opaque pixels alone would stay the same however often it was packed.
    const std::uint8_t pixels[8] = {200, 100, 50, 128, 10, 20, 30, 255};
    std::copy(pixels, pixels + 8, half.rgba.begin());
    writePicture("half.png", half);
    // Copied into the folder so that the face is among the files compared before and after, and
    // can itself be the target of a font's image.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", path("face.ttf"));
    const std::string face = "face face.ttf\nsize 12\nchars 65-70\n";
    write("cut.desc", "image half.png\nsprite a 0 0 2 1 0 0\n");
    write("laid.desc", "layout half.png\npiece a half.png 0 0\n");
    write("pieces.desc", "layout laid.png\npiece a half.png 0 0\n");
    write("clash.font", face + "image half.png\n");
    write("self.font", face + "image self.font\n");
    write("faced.font", face + "image face.ttf\n");
    write("uses.compo", "sheet cut.desc\ncomposite c\npart a 0 0\n");
    write("a.tab", "en_EN\nhello\tHello\n");
    write("in.lua", "x = 1\n");
    // The name is the one the packer gives its temporary file when it writes x.lua, so here the
    // clash is with the temporary file and not with the output.
    write("x.lua.packer-tmp", "x = 2\n");
    ::mkdir(path("sub").c_str(), 0755);
    ASSERT_EQ(::symlink(dir.path().c_str(), path("alias").c_str()), 0);

    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        std::string message;   // "": packed, into out/
    };
    const std::string d = dir.path() + "/";
    // Builds the expected refusal. The target is spelled as the command reaches it and the source
    // as it was read, so alias/half.png and half.png must be recognized as one file although their
    // paths differ as text.
    const auto refused = [&](const std::string& target, const std::string& source) {
        return "orbalune-packer: " + d + target + ": would overwrite the source " + d + source;
    };
    // A sheet's picture is written beside OUT under its own or its layout's name, and a font's
    // image under the name in its description; that is how a command whose OUT is a new name can
    // still hit a source. The last cases repeat such clashes with OUT in another folder, where
    // they must succeed.
    const Case cases[] = {
        {"a sheet into its picture's folder", {"sheet", d + "cut.desc", d + "cut.spr"},
         refused("half.png", "half.png")},
        {"a legacy sheet into its picture's folder", {"sheet", "--legacy", d + "cut.desc", d + "cut.sht"},
         refused("half.png", "half.png")},
        {"a packed sheet into its picture's folder", {"pack", d + "all.res", "--sheet", d + "cut.desc"},
         refused("half.png", "half.png")},
        {"a layout named as its piece", {"sheet", d + "laid.desc", d + "laid.spr"}, refused("half.png", "half.png")},
        {"a font's image named as a piece of the sheet",
         {"pack", d + "all.res", "--sheet", d + "pieces.desc", "--font", d + "clash.font"},
         refused("half.png", "half.png")},
        {"a font's image named as its description", {"font", d + "self.font", d + "self.fnt"},
         refused("self.font", "self.font")},
        {"a font's image named as its face", {"font", d + "faced.font", d + "faced.fnt"},
         refused("face.ttf", "face.ttf")},
        {"through a linked folder", {"sheet", d + "cut.desc", d + "alias/cut.spr"},
         refused("alias/half.png", "half.png")},
        {"through \"..\"", {"sheet", d + "cut.desc", d + "sub/../cut.spr"}, refused("sub/../half.png", "half.png")},
        {"a composite set over its sheet's description", {"compo", d + "uses.compo", d + "cut.desc"},
         refused("cut.desc", "cut.desc")},
        {"a text table over itself", {"text", d + "a.tab", d + "a.tab"}, refused("a.tab", "a.tab")},
        {"sealed content over itself", {"seal", "--content", d + "in.lua", d + "in.lua"}, refused("in.lua", "in.lua")},
        {"sealed content over its temporary file", {"seal", "--content", d + "x.lua.packer-tmp", d + "x.lua"},
         refused("x.lua.packer-tmp", "x.lua.packer-tmp")},
        {"a sheet into another folder", {"sheet", d + "cut.desc", d + "out/cut.spr"}, ""},
        {"a layout named as its piece, into another folder", {"sheet", d + "laid.desc", d + "out/laid.spr"}, ""},
        {"a font's image named as a piece, into another folder",
         {"pack", d + "out/all.res", "--sheet", d + "pieces.desc", "--font", d + "clash.font"}, ""},
        {"a font's image named as its face, into another folder", {"font", d + "faced.font", d + "out/faced.fnt"},
         ""},
        {"sealed content into another folder", {"seal", "--content", d + "in.lua", d + "out/in.lua"}, ""},
    };
    // Taken once, after all sources are written and before any command runs; every later
    // comparison and every restore uses this copy.
    const std::map<std::string, std::string> sources = filesUnder(dir.path());
    for (const Case& c : cases)
    {
        // each case starts from the sources alone, whatever the one before it left
        for (const auto& f : filesUnder(dir.path()))
        {
            if (sources.count(f.first) == 0)
                std::filesystem::remove(path(f.first));
        }
        // Sources are written back with their original bytes even if they look untouched, so one
        // case that damages a file cannot make the later ones fail.
        for (const auto& f : sources)
            write(f.first, f.second);
        // The folder is emptied and made again before each case but not between its two runs, so
        // the second run writes over the outputs of the first.
        std::filesystem::remove_all(path("out"));
        ::mkdir(path("out").c_str(), 0755);
        std::map<std::string, std::string> first;
        // a second run from the same sources must find them as the first did
        for (int run = 0; run < 2; ++run)
        {
            std::string messages;
            const int status = pack(c.args, &messages);
            std::map<std::string, std::string> files = filesUnder(dir.path());
            if (!c.message.empty())
            {
                EXPECT_EQ(status, 1) << c.what;
                EXPECT_EQ(messages.substr(0, messages.find('\n')), c.message) << c.what;
                // Compares names and bytes at once, so a new, missing or altered file fails, as
                // does a temporary file left behind. Both runs come through here, so the refusal
                // has to be the same the second time.
                EXPECT_TRUE(files == sources) << c.what << ": a file was written or changed";
                continue;
            }
            ASSERT_EQ(status, 0) << c.what << ": " << messages;
            std::map<std::string, std::string> made;
            for (const auto& f : files)
            {
                const auto source = sources.find(f.first);
                if (source == sources.end())
                    made.insert(f);
                else
                    EXPECT_EQ(f.second, source->second) << c.what << ": the source " << f.first << " changed";
            }
            // The loop above goes through the files that are there, so it cannot notice a source
            // that has vanished. The sum does: with 12 sources and 2 new files there must be 14,
            // and a lost source leaves 13.
            EXPECT_EQ(made.size() + sources.size(), files.size()) << c.what;
            // rfind with position 0 matches only at the start of the path, so anything new outside
            // out/ is reported, a temporary file among the sources included.
            for (const auto& f : made)
                EXPECT_EQ(f.first.rfind("out/", 0), 0u) << c.what << " wrote " << f.first;
            // The first run sets the standard and the second must equal it byte for byte. A run
            // that had changed its own input, or that took up what was left in out/, would give
            // other files.
            if (run == 0)
                first = made;
            else
                EXPECT_TRUE(made == first) << c.what << ": the second run wrote other files";
        }
    }
}

} // namespace
