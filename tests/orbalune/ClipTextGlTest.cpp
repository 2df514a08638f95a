// "clipText" over a fixed-width font made by the content packer: the
// lines and the widest line it leaves in "clippedText".

#include "orbalune/DrawingTestSupport.h"

namespace
{

class ClipText :
    public drawingtest::DrawingHost
{
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        useMonoFont();
        one = width("a");
        ASSERT_GT(one, 0);
        ASSERT_EQ(width("aaaaaaaaaa"), 10 * one) << "the test font is not fixed-width";
    }

    int width(const std::string& text)
    {
        return resources->registry->getStringWidth(text.c_str(), 0, static_cast<int>(text.size()));
    }

    // The lines "clipText" makes of text (passed as the id of a text set that is not loaded).
    std::vector<std::string> lines(const std::string& text, float maxWidth)
    {
        host->setString("__text", text.c_str());
        run("clipText('none', __text, " + std::to_string(maxWidth) + ")");
        lua::LuaTable t = host->getTable("clippedText").getTable("lines");
        std::vector<std::string> out;
        for (int i = 1; i <= t.size(); ++i)
            out.push_back(t.getString(i).c_str());
        return out;
    }

    int one = 0;
};

TEST_F(ClipText, WrapsAtSeparators)
{
    const std::string emoji = "\xF0\x9F\x98\x80";      // U+1F600, a surrogate pair in UTF-16
    struct Case
    {
        std::string text;
        float chars;                        // the maximum width in characters
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"one two three", 7.5f, {"one two", "three"}},
        {"abcdefghij", 4.5f, {"abcd", "efgh", "ij"}},
        {"well-known fact", 5.5f, {"well-", "known", "fact"}},
        {"ab\ncd", 20, {"ab", "cd"}},
        {"ab\n\ncd", 20, {"ab", "", "cd"}},
        {"alpha\xE2\x80\x8B" "beta", 5.5f, {"alpha", "beta"}},
        {"one   two", 3.5f, {"one", "two"}},
        {"", 10, {}},
        {"abc", 0.1f, {"a", "b", "c"}},
        {"abc", 0, {"a", "b", "c"}},
        // The test font has no glyphs above U+FFFF: such a character
        // measures 0, so at width 0 it still takes a line of its own.
        {"a" + emoji + "b", 0, {"a", emoji, "b"}},
        {emoji + emoji, 0, {emoji, emoji}},
        {"a" + emoji + emoji + "b", 0.1f, {"a", emoji + emoji, "b"}},
        {"fits exactly", 12, {"fits", "exactly"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(lines(c.text, c.chars * static_cast<float>(one)), c.expected) << c.text << " at " << c.chars;
        int widest = 0;
        for (const std::string& line : c.expected)
            widest = std::max(widest, width(line));
        EXPECT_EQ(host->getTable("clippedText").getNumber("widestLine"), static_cast<float>(widest)) << c.text;
    }
}

// A text longer than the scratch arena wraps whole: every line fits and
// the lines give back the words in order.
TEST_F(ClipText, TextLongerThanTheScratchArena)
{
    std::string text;
    std::vector<std::string> words;
    for (int i = 0; text.size() < 70000; ++i)
    {
        words.push_back("w" + std::to_string(i % 1000));
        text += words.back() + " ";
    }
    const std::vector<std::string> got = lines(text, 30.0f * static_cast<float>(one));
    std::string joined;
    for (const std::string& line : got)
    {
        EXPECT_LT(width(line), 30 * one) << line;
        joined += line + " ";
    }
    std::string expected;
    for (const std::string& w : words)
        expected += w + " ";
    EXPECT_EQ(joined, expected);
}

// Without a font the call fails with the resources' error, and
// "clippedText" keeps what it held.
TEST_F(ClipText, KeptWhenNoFontIsSet)
{
    lines("one two", 100);
    TearDown();
    DrawingHost::SetUp();
    std::string message;
    try
    {
        compile("clippedText.widestLine = 7 clipText('none', 'one two', 100)");
    }
    catch (const lang::Exception& e)
    {
        message = e.getMessage().format().c_str();
    }
    EXPECT_NE(message.find("No font is set while trying to get string width"), std::string::npos) << message;
    EXPECT_EQ(host->getTable("clippedText").getNumber("widestLine"), 7.0f);
    EXPECT_FALSE(host->getTable("clippedText").isTable("lines"));
}

} // namespace
