/*
 * Builds localized text files in memory, in the chunked and in the legacy layout, and checks what
 * TextGroupSet, TextGroup and TextFormatter make of them. A set must read its locale codes before
 * a group can be loaded by code, and a group must be loaded before it can be fetched. Groups then
 * map ids to texts, and the formatter uses a group to resolve placeholder values that are ids.
 * Damaged files are made by changing single fields of otherwise valid bytes.
 */
#include "ResourceFiles.h"

#include "game/TextFormatter.h"
#include "game/TextGroup.h"
#include "game/TextGroupSet.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

namespace
{

using namespace gametest;
using packer::CHUNK_LDAT;
using packer::CHUNK_LIDS;
using packer::CHUNK_TXGP;

// The path serves as the key in the memory source and is also part of the expected error messages.
const char* const kPath = "data/localization/texts.loc";

/** LDAT {de_DE, en_EN}, LIDS {A, B}, and a TXGP per locale. */
Bytes twoLocales()
{
    // Position links the chunks: the n-th TXGP belongs to the n-th locale and its k-th string to
    // the k-th id. The text of "B" in en_EN is thus the second string of the second TXGP, "World".
    return withHeader(textChunk({packer::frame(CHUNK_LDAT, stringList({"de_DE", "en_EN"})),
                                 packer::frame(CHUNK_LIDS, stringList({"A", "B"})),
                                 packer::frame(CHUNK_TXGP, strings({"Hallo", "Welt"})),
                                 packer::frame(CHUNK_TXGP, strings({"Hello", "World"}))}));
}

/** The legacy file: locale block, ids, offset table and texts. */
Bytes legacy(const std::vector<std::string>& locales, const std::vector<std::string>& ids,
             const std::vector<std::vector<std::string>>& texts, int localeLength = -1, int firstOffset = -1)
{
    // The locale block is built separately because its length is written in front of it.
    ByteWriter block;
    // The count takes one byte, so a legacy file can list at most 255 locales.
    block.putByte(static_cast<int>(locales.size()));
    for (const std::string& l : locales)
        block.putString(l);
    ByteWriter w;
    w.putByte(7);
    // A value of -1 means that the true length is written. A test that wants a negative length has
    // to pass another value, such as -2.
    w.putInt(localeLength != -1 ? localeLength : static_cast<std::int32_t>(block.size()));
    w.putBytes(block.bytes());
    w.putBytes(stringList(ids));
    std::vector<Bytes> groups;
    for (const auto& t : texts)
        groups.push_back(strings(t));
    std::size_t before = 0;
    for (std::size_t k = 0; k < groups.size(); ++k)
    {
        // An offset counts from the end of its own table entry to the start of its group. With two
        // groups, the first 20 bytes long, entry 0 holds 8 + 0 - 4 = 4 and entry 1 holds 8 + 20 -
        // 8 = 20.
        const int offset = static_cast<int>(4 * groups.size() + before - 4 * (k + 1));
        // Only the first entry can be overridden, which is enough for a damaged file with a single
        // locale.
        w.putInt(k == 0 && firstOffset != -1 ? firstOffset : offset);
        before += groups[k].size();
    }
    for (const Bytes& g : groups)
        w.putBytes(g);
    return w.bytes();
}

// Keeps a text set together with the memory source it reads from. The set holds the address of the
// source, so the source is declared first and is destroyed last.
struct Loaded
{
    MemorySource source;
    lang::Ptr<game::TextGroupSet> set;

    explicit Loaded(const Bytes& file)
    {
        source.files[kPath] = file;
        // The locale codes are not loaded here; load() does that, and tests that use the set
        // directly must call loadLocaleCodes themselves.
        set = new game::TextGroupSet(kPath, &source);
    }

    /** "A=... B=..." of the locale's group, or the failure. */
    std::string load(const char* code)
    {
        try
        {
            // Group lookup by code depends on this list. The call may be repeated on the same set:
            // the test with 255 locales has already made it before it gets here.
            set->loadLocaleCodes();
            game::TextGroup* group = set->loadTextGroup(code);
            if (group == nullptr)
                return "null";
            lang::Array<lang::String> ids;
            group->getIDs(ids);
            // The sorted map makes the output independent of the order in which getIDs lists the
            // ids.
            std::map<std::string, std::string> texts;
            for (int i = 0; i < ids.size(); ++i)
                texts[ids[i].c_str()] = group->get(ids[i]).c_str();
            std::string out;
            for (const auto& t : texts)
                out += t.first + "=" + t.second + " ";
            return out;
        }
        catch (const lang::Exception& e)
        {
            // Errors become text like any other result, so one table of expected strings covers
            // both success and failure.
            return std::string("error: ") + e.getMessage().format().c_str();
        }
    }
};

// Chunked and legacy text files, locale by locale, with the damaged forms.
TEST(TextGroupTest, LoadCases)
{
    // The chunks are complete but in the wrong order: the texts arrive before the ids they would
    // be tied to.
    const Bytes txgpFirst = withHeader(textChunk({packer::frame(CHUNK_LDAT, stringList({"en_EN"})),
                                                  packer::frame(CHUNK_TXGP, strings({"x"})),
                                                  packer::frame(CHUNK_LIDS, stringList({"A"}))}));
    // Two locales are listed but only the first has texts. Asking for the second gives a null
    // group, not an error.
    const Bytes oneGroup = withHeader(textChunk({packer::frame(CHUNK_LDAT, stringList({"de_DE", "en_EN"})),
                                                 packer::frame(CHUNK_LIDS, stringList({"A"})),
                                                 packer::frame(CHUNK_TXGP, strings({"Hallo"}))}));
    Bytes negativeSub = twoLocales();
    // the LIDS sub-chunk: behind the header, the TEXT frame, the version and LDAT
    const std::size_t lids = 8 + 8 + 2 + 8 + 16;
    // A frame is a four-byte tag followed by a four-byte size, so lids + 4 = 46 is the first byte
    // of the size. That is the high byte, and 0xFF there makes the signed size negative.
    negativeSub[lids + 4] = 0xFF;
    // Here "ALL" is both the special code and the name of a listed locale. As it is listed first,
    // the first group is the answer under either meaning.
    const Bytes listsAll = withHeader(textChunk({packer::frame(CHUNK_LDAT, stringList({"ALL", "en_EN"})),
                                                 packer::frame(CHUNK_LIDS, stringList({"A"})),
                                                 packer::frame(CHUNK_TXGP, strings({"first"})),
                                                 packer::frame(CHUNK_TXGP, strings({"second"}))}));
    const Bytes legacyFile = legacy({"en_EN", "fr_FR"}, {"A", "B"}, {{"Hello", "World"}, {"Salut", "Monde"}});
    struct Case
    {
        const char* what;
        Bytes file;
        const char* code;
        std::string expected;
    };
    const Case cases[] = {
        {"second locale reads the second TXGP", twoLocales(), "en_EN", "A=Hello B=World "},
        {"first locale reads the first TXGP", twoLocales(), "de_DE", "A=Hallo B=Welt "},
        {"ALL answers the first locale's group", twoLocales(), "ALL", "A=Hallo B=Welt "},
        {"a file listing a locale named ALL", listsAll, "ALL", "A=first "},
        {"TXGP before LIDS", txgpFirst, "en_EN", std::string("error: Missing LIDS chunk before TXGP chunk in file ") + kPath},
        {"a locale without its TXGP", oneGroup, "en_EN", "null"},
        {"an unlisted locale", twoLocales(), "it_IT",
         "error: Trying to load TextGroup for language not present in data file. Language: \"it_IT\""},
        {"legacy, first locale", legacyFile, "en_EN", "A=Hello B=World "},
        {"legacy, second locale", legacyFile, "fr_FR", "A=Salut B=Monde "},
        {"legacy, negative locale block length", legacy({"en_EN"}, {"A"}, {{"x"}}, -2), "en_EN",
         std::string("error: Malformed VUMI file: ") + kPath},
        {"legacy, negative text offset", legacy({"en_EN"}, {"A"}, {{"x"}}, -1, -8), "en_EN",
         std::string("error: Malformed VUMI file: ") + kPath},
        {"negative sub-chunk size", negativeSub, "en_EN", std::string("error: Malformed VUMI file: ") + kPath},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own source and set, so no group loaded earlier can hide a failure.
        Loaded loaded(c.file);
        EXPECT_EQ(loaded.load(c.code), c.expected) << c.what;
    }
}

// The set's bookkeeping: lookups, releases, missing ids and the 255 codes of
// the legacy locale count.
TEST(TextGroupTest, GroupsOfTheSet)
{
    Loaded loaded(twoLocales());
    game::TextGroupSet& set = *loaded.set;
    set.loadLocaleCodes();
    ASSERT_EQ(set.getLocales().size(), 2);
    // A locale that is listed but not loaded and one that the file does not list are told apart by
    // their messages.
    EXPECT_EQ(failure([&] { set.getTextGroup("en_EN"); }),
              "Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"");
    EXPECT_EQ(failure([&] { set.getTextGroup("xx"); }),
              "Trying to get TextGroup for language not present in data file. Language: \"xx\"");
    EXPECT_EQ(failure([&] { set.releaseTextGroup("xx"); }),
              "Trying to release TextGroup for language not present in data file. Language: \"xx\"");
    // Releasing "ALL" is accepted even when no group is loaded yet.
    set.releaseTextGroup("ALL");
    // Loading "ALL" loads the groups of both locales, as the lookup of en_EN on the next line
    // shows, although the call itself answers with the first one.
    set.loadTextGroup("ALL");
    game::TextGroup* en = set.getTextGroup("en_EN");
    // Asking for an unknown id returns the id and also adds it to the group, which is why three
    // ids are counted below although the file has two.
    EXPECT_EQ(std::string(en->get("missing").c_str()), "missing");
    lang::Array<lang::String> ids;
    en->getIDs(ids);
    EXPECT_EQ(ids.size(), 3);
    game::TextFormatter formatter;
    // The formatted lookup behaves differently: an unknown id gives an empty text and is not
    // added, so the count stays at 3.
    EXPECT_EQ(std::string(en->getFormatted("absent", formatter).c_str()), "");
    // The array still holds the three ids from the first call. A count of 3 afterwards shows that
    // getIDs replaces the contents and does not append.
    en->getIDs(ids);
    EXPECT_EQ(ids.size(), 3);
    set.releaseTextGroup("de_DE");
    EXPECT_NE(failure([&] { set.getTextGroup("de_DE"); }), "(no exception)");
    // Releasing one locale leaves the others alone: en_EN is still the same object.
    EXPECT_EQ(set.getTextGroup("en_EN"), en);

    std::vector<std::string> many;
    for (int i = 0; i < 255; ++i)
        many.push_back("l" + std::to_string(i));
    // 255 is the highest count that fits the byte and would be -1 if it were read as signed. Each
    // locale has the single text "t".
    Loaded legacy255(legacy(many, {"A"}, std::vector<std::vector<std::string>>(255, {"t"})));
    legacy255.set->loadLocaleCodes();
    EXPECT_EQ(legacy255.set->getLocales().size(), 255);
    // The last locale, l254, is reached through the last entry of the offset table, so the whole
    // table must have been read properly.
    EXPECT_EQ(legacy255.load("l254"), "A=t ");
}

// Placeholders are replaced once each, the search going on behind the
// inserted value; text ids are looked up in the group.
TEST(TextGroupTest, Formatter)
{
    Loaded loaded(twoLocales());
    loaded.set->loadLocaleCodes();
    game::TextGroup* group = loaded.set->loadTextGroup("en_EN");
    struct Case
    {
        const char* text;
        const char* placeholder;
        const char* value;
        bool isId;
        const char* expected;
    };
    // In the second case "a%xb" contains the placeholder again; searching from the start after
    // each insertion would never end. In the third, both "%x" are replaced by themselves. With
    // isId set, "B" is looked up in the en_EN group and becomes "World".
    const Case cases[] = {
        {"%n of %n", "%n", "3", false, "3 of 3"},
        {"[%x]", "%x", "a%xb", false, "[a%xb]"},
        {"%x%x", "%x", "%x", false, "%x%x"},
        {"say %w", "%w", "B", true, "say World"},
        {"none", "%w", "B", true, "none"},
    };
    for (const Case& c : cases)
    {
        // A new formatter for each case keeps pairs from earlier cases out of the result.
        game::TextFormatter f;
        f.addPair(c.placeholder, c.value, c.isId);
        EXPECT_EQ(std::string(f.format(c.text, group).c_str()), c.expected) << c.text;
    }
    game::TextFormatter f;
    f.addPair("%n", "1", false);
    // Without its pair, the placeholder is ordinary text and stays in the output.
    f.removePair("%n");
    EXPECT_EQ(std::string(f.format("%n", group).c_str()), "%n");
}

} // namespace
