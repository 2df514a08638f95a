/*
 * Feeds index texts from memory to the bundle parser and compares the resulting entries, then
 * checks lookups and the exceptions for bad input. A record has four fields: bundle, member path,
 * offset and size, and the base folder is put before both paths. Most tests go through parse() and
 * entriesOf(), which turn a text into a bundle and a bundle into a plain map. Entries parsed
 * before an error stay in the bundle, and the tests rely on that.
 */
#include "io/FileBundle.h"

#include "io/ByteArrayInputStream.h"
#include "io/DataCorruptedException.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Format.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace
{
    // Full member path to bundle path, offset and size.
    typedef std::map<std::string, std::tuple<std::string, int, int>> Entries;

    // Copying into a sorted map makes the comparison independent of the order in which the bundle
    // iterates.
    Entries entriesOf(const io::FileBundle& bundle)
    {
        Entries out;
        for (io::FileBundle::Iterator it = bundle.begin(); it != bundle.end(); ++it)
            out[it.key().c_str()] = std::make_tuple(std::string(it.value().bundle.c_str()), it.value().offset,
                                                    it.value().size);
        return out;
    }

    void parse(io::FileBundle& bundle, const std::string& text, const char* base = "data/")
    {
        io::ByteArrayInputStream in(text.data(), (int)text.size());
        bundle.parseIndex(in, base);
    }

    // The expected result shared by the rows that differ only in their separators.
    const Entries s_twoRecords = {
        {"data/img/x.png", std::make_tuple("data/a.bun", 0, 120)},
        {"data/snd/y.wav", std::make_tuple("data/b.bun", 4096, 2000)},
    };

    struct IndexCase
    {
        const char* name;
        std::string text;
        Entries entries;
    };

    class BundleIndexTexts : public ::testing::TestWithParam<IndexCase>
    {
    };
}

TEST_P(BundleIndexTexts, GiveTheirEntries)
{
    io::FileBundle bundle;
    parse(bundle, GetParam().text);
    EXPECT_EQ(entriesOf(bundle), GetParam().entries);
}

// Commas and line feeds separate fields alike and empty fields are skipped, so a record may follow
// another on the same line. Numbers are read as far as they go: "  +12xyz" gives 12, "none" gives
// 0, and 99999999999 is clamped to 2147483647. Paths are normalized before they become keys, so
// img/../x.png ends up as data/x.png. The row with a NUL passes its length explicitly, because a
// plain literal would stop at the NUL before the parser ever saw it.
INSTANTIATE_TEST_SUITE_P(
    FileBundle, BundleIndexTexts,
    ::testing::Values(
        IndexCase{"OneRecordALine", "a.bun,img/x.png,0,120\nb.bun,snd/y.wav,4096,2000", s_twoRecords},
        IndexCase{"TrailingLineFeed", "a.bun,img/x.png,0,120\nb.bun,snd/y.wav,4096,2000\n", s_twoRecords},
        IndexCase{"BlankLines", "\n\na.bun,img/x.png,0,120\n\n\nb.bun,snd/y.wav,4096,2000\n\n", s_twoRecords},
        IndexCase{"DoubledCommas", ",a.bun,,img/x.png,0,,120,b.bun,snd/y.wav,,,4096,2000,", s_twoRecords},
        IndexCase{"CarriageReturns", "a.bun,img/x.png,0,120\r\nb.bun,snd/y.wav,4096,2000\r\n",
                  {{"data/img/x.png", std::make_tuple("data/a.bun", 0, 120)},
                   {"data/snd/y.wav", std::make_tuple("data/b.bun", 4096, 2000)}}},
        IndexCase{"AllOnOneLine", "a.bun,img/x.png,0,120,b.bun,snd/y.wav,4096,2000", s_twoRecords},
        IndexCase{"LaterRecordWins", "a.bun,img/x.png,0,120\nc.bun,img/x.png,7,8\n",
                  {{"data/img/x.png", std::make_tuple("data/c.bun", 7, 8)}}},
        IndexCase{"NumbersByStrtolRules", "a.bun,m,  +12xyz,-3\nb.bun,n,none,99999999999\n",
                  {{"data/m", std::make_tuple("data/a.bun", 12, -3)},
                   {"data/n", std::make_tuple("data/b.bun", 0, 2147483647)}}},
        IndexCase{"PathsAreFolded", "bundles\\a.bun,img/../x.png,1,2\n",
                  {{"data/x.png", std::make_tuple("data/bundles/a.bun", 1, 2)}}},
        IndexCase{"TextEndsAtNul", std::string("a.bun,img/x.png,0,120\n\0garbage,,", 31),
                  {{"data/img/x.png", std::make_tuple("data/a.bun", 0, 120)}}}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

// Text without a record, or with a number of fields that is not a multiple of four, must be
// reported as corrupted.
TEST(FileBundle, MalformedIndicesThrowFileBundleCorrupted)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Records are added as they are read and not taken back on failure: with the second record
        // cut after three fields, the first one remains.
        size_t entriesKept;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"only separators", ",,\n,\n\n", 0},
        {"three fields", "a.bun,x,1", 0},
        {"last record cut short", "a.bun,img/x.png,0,120\nb.bun,snd/y.wav,4096\n", 1},
        {"one field after a record", "a.bun,img/x.png,0,120\nb.bun", 1},
        {"embedded NUL first", std::string("\0a.bun,x,1,2", 12), 0},
    };
    for (const Case& c : cases)
    {
        io::FileBundle bundle;
        try
        {
            parse(bundle, c.text);
            ADD_FAILURE() << c.name;
        }
        catch (const io::DataCorruptedException& e)
        {
            EXPECT_STREQ(e.getMessage().format().c_str(), "FileBundle corrupted") << c.name;
        }
        EXPECT_EQ(entriesOf(bundle).size(), c.entriesKept) << c.name;
    }
}

// A path that is too long is reported by the path code with its own IOException, and the parser
// must not turn it into a corrupted index.
TEST(FileBundle, FieldTooLongForAPathThrowsThePathsException)
{
    io::FileBundle bundle;
    const std::string text = "a.bun," + std::string(300, 'n') + ",0,1\n";
    try
    {
        parse(bundle, text);
        ADD_FAILURE();
    }
    catch (const io::DataCorruptedException&)
    {
        ADD_FAILURE() << "not a corrupted index";
    }
    catch (const io::IOException& e)
    {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the message and leaves the rest open.
        EXPECT_EQ(std::string(e.getMessage().format().c_str()).rfind("Too long path name", 0), 0u);
    }
}

TEST(FileBundle, LookupsTakeTheFullMemberPath)
{
    io::FileBundle bundle;
    parse(bundle, "a.bun,img/x.png,0,120\nb.bun,snd/y.wav,4096,2000\n");

    EXPECT_TRUE(bundle.containsFile("data/img/x.png"));
    EXPECT_STREQ(bundle.getBundle("data/snd/y.wav").c_str(), "data/b.bun");
    EXPECT_EQ(bundle.getOffset("data/snd/y.wav"), 4096);
    EXPECT_EQ(bundle.getSize("data/img/x.png"), 120);

    // Keys match exactly: the base folder is part of the name, case matters, and a trailing space
    // makes another name.
    const char* absent[] = {"img/x.png", "data/IMG/x.png", "data/img/x.png ", ""};
    for (const char* name : absent)
    {
        EXPECT_FALSE(bundle.containsFile(name)) << name;
        try
        {
            bundle.getSize(name);
            ADD_FAILURE() << name;
        }
        catch (const lang::Exception& e)
        {
            EXPECT_STREQ(e.getMessage().format().c_str(), "File not found in bundle") << name;
        }
        // The three getters must agree with containsFile and throw for an absent name instead of
        // returning a default.
        EXPECT_THROW(bundle.getBundle(name), lang::Exception) << name;
        EXPECT_THROW(bundle.getOffset(name), lang::Exception) << name;
    }
}

// Entries can also be added without an index. addFile gets complete paths, so no base folder is
// put in front and the same string finds the entry again.
TEST(FileBundle, EmptyBundleKnowsNoFile)
{
    io::FileBundle bundle;
    EXPECT_FALSE(bundle.containsFile("data/a"));
    EXPECT_FALSE(bundle.begin() != bundle.end());
    bundle.addFile("data/a", "data/z.bun", 5, 6);
    EXPECT_TRUE(bundle.containsFile("data/a"));
    EXPECT_EQ(bundle.getOffset("data/a"), 5);
}
