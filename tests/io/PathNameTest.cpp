/*
 * Checks how io::PathName folds a path, splits it into drive, directory, basename and extension,
 * and refuses text that does not fit its buffer. A table of ParseCase rows runs through the
 * constructor forms by way of expectParts, while the length tests wrap each construction in
 * failure, which turns a thrown io::IOException into its message. Further tests cover filename and
 * parent, copies that outlive their source, and the static staysInside, which judges the text
 * without folding it first. The tests share no state.
 */
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"

#include <gtest/gtest.h>

#include <string>

using io::PathName;

namespace
{

// One input and the parts expected from it. In each row drive, directory, basename and extension
// joined in that order give path again, which a new row should keep.
struct ParseCase
{
    const char* base;
    const char* name;   // null: the one-argument form
    const char* path;
    const char* drive;
    const char* directory;
    const char* basename;
    const char* extension;
};

class PathNameParse : public ::testing::TestWithParam<ParseCase>
{
};

void expectParts(const PathName& p, const ParseCase& c)
{
    EXPECT_STREQ(p.toString(), c.path);
    EXPECT_STREQ(p.drive(), c.drive);
    EXPECT_STREQ(p.directory(), c.directory);
    EXPECT_STREQ(p.basename(), c.basename);
    EXPECT_STREQ(p.extension(), c.extension);
}

std::string message(const io::IOException& e)
{
    return e.getMessage().format().c_str();
}

// The message a construction throws, or "" when it succeeds.
template <class F>
std::string failure(F construct)
{
    try
    {
        construct();
    }
    catch (const io::IOException& e)
    {
        return message(e);
    }
    return "";
}

} // namespace

TEST_P(PathNameParse, SplitsTheFoldedPath)
{
    const ParseCase& c = GetParam();
    SCOPED_TRACE(std::string(c.base) + " + " + (c.name ? c.name : "(none)"));
    // Every constructor family gives the same result.
    if (c.name == nullptr)
    {
        expectParts(PathName(c.base), c);
        expectParts(PathName(lang::String(c.base)), c);
        // A null name means no name at all and adds nothing, whereas an empty name still adds the
        // slash: data with an empty name becomes data/.
        expectParts(PathName(c.base, nullptr), c);
    }
    else
    {
        expectParts(PathName(c.base, c.name), c);
        expectParts(PathName(lang::String(c.base), lang::String(c.name)), c);
        expectParts(PathName(PathName(c.base), PathName(c.name)), c);
    }
}

// Folding removes a folder together with the .. behind it: a/b/../../c becomes c, and a/../../b
// keeps the one .. that has no folder left to cancel. A .. at the very end is not folded, so
// a/b/.. is split at its last dot into basename . and extension . instead. The last dot also
// decides archive.tar.gz, with extension .gz, and .profile, whose basename is empty.
INSTANTIATE_TEST_SUITE_P(Paths, PathNameParse, ::testing::Values(
    ParseCase{"data", "levels\\lvl1.lua", "data/levels/lvl1.lua", "", "data/levels/", "lvl1", ".lua"},
    ParseCase{"data/", "/x.png", "data/x.png", "", "data/", "x", ".png"},
    ParseCase{"data\\", "\\x.png", "data/x.png", "", "data/", "x", ".png"},
    ParseCase{"", "/x.png", "/x.png", "", "/", "x", ".png"},
    ParseCase{"data", "", "data/", "", "data/", "", ""},
    ParseCase{"c:\\games\\x.png", nullptr, "c:/games/x.png", "c:", "/games/", "x", ".png"},
    ParseCase{"a/b/../c.txt", nullptr, "a/c.txt", "", "a/", "c", ".txt"},
    ParseCase{"a/b/../../c", nullptr, "c", "", "", "c", ""},
    ParseCase{"a/../../b", nullptr, "../b", "", "../", "b", ""},
    ParseCase{"/../b", nullptr, "b", "", "", "b", ""},
    ParseCase{"./a", nullptr, "a", "", "", "a", ""},
    ParseCase{"a/./b/./c", nullptr, "a/b/c", "", "a/b/", "c", ""},
    ParseCase{"../a/./b", nullptr, "../a/./b", "", "../a/./", "b", ""},
    ParseCase{"a/b/..", nullptr, "a/b/..", "", "a/b/", ".", "."},
    ParseCase{"a\\b\\..\\c.txt", nullptr, "a/c.txt", "", "a/", "c", ".txt"},
    ParseCase{"x.d/../y", nullptr, "y", "", "", "y", ""},
    ParseCase{"a../b", nullptr, "a../b", "", "a../", "b", ""},
    ParseCase{"archive.tar.gz", nullptr, "archive.tar.gz", "", "", "archive.tar", ".gz"},
    ParseCase{".profile", nullptr, ".profile", "", "", "", ".profile"},
    ParseCase{"dir/", nullptr, "dir/", "", "dir/", "", ""},
    ParseCase{"", nullptr, "", "", "", "", ""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "Case" + std::to_string(info.index); });

TEST(PathName, FilenameAndParent)
{
    struct Case
    {
        const char* path;
        const char* filename;
        const char* parent;
    };
    // parent drops the last part with the slash before it, so /x gives an empty text and not a
    // slash. A trailing slash does not count as a part of its own: a/b/ gives a.
    const Case cases[] = {
        {"data/levels/lvl1.lua", "lvl1.lua", "data/levels"},
        {"a/b/c.png", "c.png", "a/b"},
        {"a/b/", "", "a"},
        {"c.png", "c.png", ""},
        {"/x", "x", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const PathName p(c.path);
        EXPECT_STREQ(p.filename().c_str(), c.filename);
        EXPECT_STREQ(p.parent().toString(), c.parent);
    }
    EXPECT_STREQ(PathName("a/b/c.png").parent().parent().basename(), "a");
}

TEST(PathName, LengthLimitsAndBufferBudget)
{
    const std::string name249(249, 'n');
    const std::string name248(248, 'n');
    // dir/name.ext shapes of a given length
    auto shaped = [](int length) { return "dir/" + std::string(length - 8, 'n') + ".ext"; };
    const std::string tooLong = "Too long path name: \"" + std::string(250, 'n') + "\"";
    struct Case
    {
        const char* name;
        std::string path;
        std::string message;
    };
    // A bare name of n characters needs 2n + 4 bytes, 502 for 249, and the shaped names need two
    // more, 504 for 249. By the same sums the longest fitting cases, 248 bare and 247 shaped, both
    // come to 500. At 250 characters the length check of the String form answers first, with its
    // own message.
    const Case cases[] = {
        {"NameOnly248Fits", name248, ""},
        {"NameOnly249PassesTheLengthCheckButNotTheBudget", name249,
         "Path name buffer overflow, 502 bytes. Initial path name was \"" + name249 + "\"."},
        {"Shaped247Fits", shaped(247), ""},
        {"Shaped249NeedsFiveHundredAndFour", shaped(249),
         "Path name buffer overflow, 504 bytes. Initial path name was \"" + shaped(249) + "\"."},
        {"TwoHundredFiftyIsTooLong", std::string(250, 'n'), tooLong},
        {"FoldingMakesRoom", "a/../" + std::string(200, 'x') + "/../b.c", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] { PathName p{lang::String(c.path.c_str())}; }), c.message);
    }

    // The C text form has no length check: only the budget, and the join
    // that does not fit is reported with the empty text.
    const std::string long300(300, 'p');
    EXPECT_EQ(failure([&] { PathName p(long300.c_str()); }),
              "Path name buffer overflow, 604 bytes. Initial path name was \"" + long300 + "\".");
    const std::string long600(600, 'p');
    EXPECT_EQ(failure([&] { PathName p(long600.c_str()); }),
              "Path name buffer overflow, 603 bytes. Initial path name was \"\".");

    // Joined String forms: base below 250, name at most 252 minus the base.
    const std::string base(100, 'b');
    EXPECT_EQ(failure([&] { PathName p(lang::String(std::string(250, 'b').c_str()), lang::String("x")); }),
              "Too long path name: \"" + std::string(250, 'b') + "\" and \"x\"");
    EXPECT_EQ(failure([&] { PathName p(lang::String(base.c_str()), lang::String(std::string(153, 'm').c_str())); }),
              "Too long path name: \"" + base + "\" and \"" + std::string(153, 'm') + "\"");
    // The name is exactly at its limit, 252 - 100 = 152, so the length check passes; the joined
    // 253 characters then need more than the budget.
    EXPECT_EQ(failure([&] { PathName p(lang::String(base.c_str()), lang::String(std::string(152, 'm').c_str())); })
                  .find("Path name buffer overflow"), 0u);
    EXPECT_EQ(failure([&] { PathName p(lang::String("data"), lang::String("settings.lua")); }), "");
}

TEST(PathName, CopiesAreIndependentOfTheirSource)
{
    // The source is overwritten and then deleted, so a copy holding pointers into the source's
    // buffer would show the other path or read freed memory.
    PathName* source = new PathName("games/level/x.png");
    PathName copy(*source);
    PathName assigned;
    assigned = *source;
    *source = PathName("other/y.txt");
    delete source;
    for (const PathName* p : {&copy, &assigned})
    {
        EXPECT_STREQ(p->toString(), "games/level/x.png");
        EXPECT_STREQ(p->directory(), "games/level/");
        EXPECT_STREQ(p->basename(), "x");
        EXPECT_STREQ(p->extension(), ".png");
        EXPECT_STREQ(p->drive(), "");
    }
    PathName self("a/b.c");
    PathName& alias = self;
    self = alias;
    EXPECT_STREQ(self.toString(), "a/b.c");
}

TEST(PathName, StaysInside)
{
    struct Case
    {
        const char* name;
        bool inside;
    };
    // Only a part that is exactly .. counts, so a..b and ... pass. It is refused even where
    // folding would stay inside, as in a/../b, and so are a leading slash or backslash and a colon
    // anywhere.
    const Case cases[] = {
        {"settings.lua", true},
        {"levels/12.lua", true},
        {"levels\\12.lua", true},
        {"a/./b", true},
        {"a..b", true},
        {"..a/b..", true},
        {"...", true},
        {"", true},
        {"..", false},
        {"../settings.lua", false},
        {"a/../b", false},
        {"a/..", false},
        {"a\\..\\b", false},
        {"a/..\\b", false},
        {"/etc/passwd", false},
        {"\\x", false},
        {"c:x", false},
        {"C:\\x", false},
        {"a/b:c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathName::staysInside(c.name), c.inside) << c.name;
    // A ".." hidden behind a zero byte counts as well.
    EXPECT_FALSE(PathName::staysInside(lang::String("a\0/../b", 7)));
}
