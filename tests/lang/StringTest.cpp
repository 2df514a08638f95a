/*
 * Checks lang::String byte by byte: its storage, its editing and its searches. The text has an
 * explicit length, so zero bytes may stand inside it, and the tests also expect a zero right after
 * the last byte. Many tests walk a table of inputs and expected results; the helper bytes() turns
 * a String into a std::string by length, so that a comparison does not stop at an embedded zero.
 * Short texts stay in a 15-byte inline buffer and longer ones go to the heap, which is why some
 * cases sit around that limit.
 */
#include "lang/String.h"
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace lang
{

// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison, so it
// must stay in the namespace of String.
static void PrintTo(const String& s, std::ostream* os)
{
    *os << '"' << std::string(s.c_str(), static_cast<size_t>(s.length())) << '"';
}

} // namespace lang

namespace
{

using lang::String;

std::string bytes(const String& s)
{
    return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

// The byte at index length() lies past the text but must be readable and zero, as users of c_str()
// rely on it.
void expectTerminated(const String& s)
{
    EXPECT_EQ(s.c_str()[s.length()], 0);
}

TEST(StringTest, ConstructionFromNullIsEmptyAndTerminated)
{
    const String s(static_cast<const char*>(nullptr));
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.capacity(), 15);
    EXPECT_STREQ(s.c_str(), "");

    String t("abc");
    t = static_cast<const char*>(nullptr);
    EXPECT_EQ(t.length(), 0);
    expectTerminated(t);

    EXPECT_EQ(bytes(String("x") + static_cast<const char*>(nullptr)), "x");
}

// Growth takes the larger of the bytes needed and one and a half times the old capacity, rounded
// down. From 22, three more bytes need 25 but get 33, while 18 more need 40 and get exactly 40.
TEST(StringTest, CapacityFollowsTheGrowthRule)
{
    struct Case
    {
        int first;    // bytes of the first text
        int appended; // bytes appended to it
        int capacity;
    };
    const Case cases[] = {
        {15, 0, 15},   // 15 bytes stay inline
        {15, 1, 22},   // the 16th byte moves to a heap block of 22
        {22, 18, 40},  // needing 40 from 22: the request beats 33
        {22, 3, 33},   // needing 25 from 22: one and a half times
        {22, 0, 22},
        {33, 16, 49},  // 49 is exactly 33 + 16: the request
        {0, 100, 100},
    };
    for (const Case& c : cases)
    {
        String s;
        s.append(c.first, 'a');
        ASSERT_EQ(s.capacity(), c.first > 15 ? c.first : 15);
        s.append(c.appended, 'b');
        EXPECT_EQ(s.capacity(), c.capacity) << c.first << " + " << c.appended;
        EXPECT_EQ(s.length(), c.first + c.appended);
        expectTerminated(s);
    }

    // A copy grows from 15 whatever the capacity of its source.
    String sixteen("0123456789abcdef");
    EXPECT_EQ(sixteen.capacity(), 22);
    String big;
    // Growing to 100 first and then assigning 16 bytes leaves much spare room; the copy must not
    // take that over and gets 22, as a fresh 16-byte text does.
    big.append(100, 'x');
    big = "0123456789abcdef";
    EXPECT_EQ(big.capacity(), 100);
    const String copy(big);
    EXPECT_EQ(copy.capacity(), 22);
    EXPECT_EQ(copy, sixteen);
}

TEST(StringTest, ShorterContentKeepsTheHeapBlock)
{
    String s("a text that needs a heap block");
    const int capacity = s.capacity();
    s = "short";
    EXPECT_EQ(s.capacity(), capacity);
    s.erase(0);
    EXPECT_EQ(s.capacity(), capacity);
    EXPECT_EQ(s.length(), 0);
    expectTerminated(s);
}

TEST(StringTest, AssigningOwnSubstringKeepsTheBytesAndTheStorage)
{
    struct Case
    {
        const char* text;
        int offset;
        unsigned int count;
        const char* expected;
    };
    // Counts beyond the end are cut: offset 0 with count 100 keeps all 20 bytes, and offset 20,
    // the length itself, leaves an empty text.
    const Case cases[] = {
        {"0123456789abcdefghij", 3, 4, "3456"},
        {"0123456789abcdefghij", 10, String::ALL, "abcdefghij"},
        {"0123456789abcdefghij", 0, 100, "0123456789abcdefghij"},
        {"0123456789abcdefghij", 20, String::ALL, ""},
        {"short", 1, 3, "hor"},
    };
    for (const Case& c : cases)
    {
        // Through the String form of assign.
        String s(c.text);
        const char* storage = s.c_str();
        const int capacity = s.capacity();
        s.assign(s, c.offset, c.count);
        EXPECT_EQ(bytes(s), c.expected);
        EXPECT_EQ(s.c_str(), storage);
        EXPECT_EQ(s.capacity(), capacity);
        expectTerminated(s);

        // Through a pointer into the own text.
        String t(c.text);
        // Skips the row whose offset equals the length, where the pointer would name the
        // terminator and not a byte of the text.
        if (c.offset < t.length())
        {
            const char* before = t.c_str();
            // Source and target share one block, so the bytes have to be moved down within it; the
            // count is cut at the end of the own text, as with the String form.
            t.assign(t.c_str() + c.offset, c.count);
            EXPECT_EQ(bytes(t), c.expected);
            EXPECT_EQ(t.c_str(), before);
        }
    }

    String self("assigned to itself, on the heap");
    String& alias = self;
    self = alias;
    EXPECT_EQ(bytes(self), "assigned to itself, on the heap");
}

TEST(StringTest, AssignAndAppendForms)
{
    String s;
    // The unsigned 7 is a byte count, so the zero in the middle is kept; an int after a String, as
    // in the appends below, is an offset.
    s.assign("abc\0def", 7u);
    EXPECT_EQ(s.length(), 7);
    EXPECT_EQ(bytes(s), std::string("abc\0def", 7));

    s.assign(3, 'z');
    EXPECT_EQ(bytes(s), "zzz");
    s.append(0, 'q');
    s.append("", 0u);
    s.append(String());
    EXPECT_EQ(bytes(s), "zzz");

    s.append(String("0123456789"), 4, 3);
    EXPECT_EQ(bytes(s), "zzz456");
    s.append(String("0123456789"), 8);
    EXPECT_EQ(bytes(s), "zzz45689");
    s.append(String("0123"), 4);
    EXPECT_EQ(bytes(s), "zzz45689");

    s.assign(String("0123456789"), 7, 100);
    EXPECT_EQ(bytes(s), "789");

    s += "!";
    s += String("?");
    s += 'c';
    EXPECT_EQ(bytes(s), "789!?c");
}

// Appending a piece of the string's own text while it grows must copy the
// bytes before the old block is freed.
TEST(StringTest, AppendingOwnTextAcrossGrowth)
{
    // Fourteen bytes fit inline, so doubling them to 28 moves the text to the heap while it is its
    // own source.
    String s("0123456789abcd");
    s.append(s);
    EXPECT_EQ(bytes(s), "0123456789abcd0123456789abcd");
    // Starts at byte 2 of the 28 and takes 20: twelve up to the end of the first fourteen, then
    // eight of the second.
    s.append(s.c_str() + 2, 20u);
    EXPECT_EQ(bytes(s), "0123456789abcd0123456789abcd23456789abcd01234567");
    s.append(s, 40, 5);
    EXPECT_EQ(bytes(s), "0123456789abcd0123456789abcd23456789abcd01234567" "01234");
    expectTerminated(s);
}

TEST(StringTest, Erase)
{
    struct Case
    {
        int pos;
        unsigned int count;
        const char* expected;
    };
    const Case cases[] = {
        {0, 2, "cdef"},
        {2, 2, "abef"},
        {4, 100, "abcd"},
        {3, String::ALL, "abc"},
        {6, 3, "abcdef"},
        {0, 0, "abcdef"},
    };
    for (const Case& c : cases)
    {
        String s("abcdef");
        s.erase(c.pos, c.count);
        EXPECT_EQ(bytes(s), c.expected) << c.pos << ", " << c.count;
        expectTerminated(s);
    }
}

TEST(StringTest, IndexOfAndLastIndexOf)
{
    struct Case
    {
        const char* text;
        const char* key;
        int start;
        int first;
        int last;
    };
    // The start is the lowest index indexOf may return and the highest lastIndexOf may return: for
    // "abc" in "abcabc" from 1 they give 3 and 0. An empty key is not found by indexOf, while
    // lastIndexOf gives the start, cut to the length, so 99 becomes 6 for "abcdef".
    const Case cases[] = {
        {"abcdef", "", 3, -1, 3},
        {"abcdef", "", 99, -1, 6},
        {"abcdef", "cd", 99, -1, 2},
        {"abcdef", "cd", 0, 2, -1},
        {"abcdef", "cd", 2, 2, 2},
        {"abcdef", "cd", 3, -1, 2},
        {"abcabc", "abc", 0, 0, 0},
        {"abcabc", "abc", 1, 3, 0},
        {"abcabc", "abc", 3, 3, 3},
        {"abcabc", "abc", 4, -1, 3},
        {"abc", "abcd", 0, -1, -1},
        {"", "a", 0, -1, -1},
        {"", "", 0, -1, 0},
        {"aaa", "aa", 0, 0, 0},
        {"aaa", "aa", 5, -1, 1},
    };
    for (const Case& c : cases)
    {
        const String text(c.text);
        const String key(c.key);
        EXPECT_EQ(text.indexOf(key, c.start), c.first) << c.text << " / " << c.key << " from " << c.start;
        EXPECT_EQ(text.lastIndexOf(key, c.start), c.last) << c.text << " / " << c.key << " from " << c.start;
    }

    // Bytes 2 and 5 are zero, and the keys contain zeros too, so a search that stopped at a zero
    // would miss them.
    const String withZero("ab\0cd\0", 6);
    EXPECT_EQ(withZero.indexOf(String("\0c", 2)), 2);
    EXPECT_EQ(withZero.lastIndexOf(String("\0", 1)), 5);
    EXPECT_EQ(withZero.indexOf('\0', 3), 5);
    EXPECT_EQ(String("a/b/c").lastIndexOf('/'), 3);
    EXPECT_EQ(String("a/b/c").lastIndexOf('/', 2), 1);
    EXPECT_EQ(String("abc").indexOf('z'), -1);
}

TEST(StringTest, RegionMatches)
{
    struct Case
    {
        int pos;
        const char* other;
        int offset;
        int count;
        bool result;
    };
    // A region that runs outside either text does not match and is not cut short. A count of zero
    // or less matches, and zero does so even at position 6, just past the last byte.
    const Case cases[] = {
        {2, "xcdx", 1, 2, true},
        {2, "xcdx", 1, 3, false},
        {0, "abcdef", 0, 6, true},
        {1, "abcdef", 1, 6, false},  // beyond the text
        {0, "ab", 0, 3, false},      // beyond the other text
        {-1, "ab", 0, 1, false},
        {0, "ab", -1, 1, false},
        {6, "", 0, 0, true},
        {3, "zz", 0, 0, true},
        {3, "zz", 0, -4, true},
    };
    const String text("abcdef");
    for (const Case& c : cases)
        EXPECT_EQ(text.regionMatches(c.pos, String(c.other), c.offset, c.count), c.result)
            << c.pos << " " << c.other << " " << c.offset << " " << c.count;
}

TEST(StringTest, StartsWithAndEndsWith)
{
    struct Case
    {
        String text;
        String other;
        bool starts;
        bool ends;
    };
    // The empty text counts as an end but not as a start, even of another empty text.
    const Case cases[] = {
        {"abcdef", "", false, true},
        {"", "", false, true},
        {"", "a", false, false},
        {"abcdef", "abc", true, false},
        {"abcdef", "def", false, true},
        {"abcdef", "abcdef", true, true},
        {"abc", "abcd", false, false},
        // Zero bytes are compared like any other byte.
        {String("a\0b", 3), String("a\0c", 3), false, false},
        {String("a\0b", 3), String("a\0", 2), true, false},
        {String("x\0b", 3), String("y\0b", 3), false, false},
        {String("x\0b", 3), String("\0b", 2), false, true},
        {String("ab\0", 3), String("cb\0", 3), false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.text.startsWith(c.other), c.starts) << bytes(c.text) << " / " << bytes(c.other);
        EXPECT_EQ(c.text.endsWith(c.other), c.ends) << bytes(c.text) << " / " << bytes(c.other);
    }
}

TEST(StringTest, EqualityAndOrderUseLengthAndUnsignedBytes)
{
    EXPECT_TRUE(String("abc") == "abc");
    EXPECT_TRUE(String("abc") == String("abc"));
    EXPECT_FALSE(String("abc") == "abcd");
    EXPECT_FALSE(String("a\0b", 3) == String("a\0c", 3));
    EXPECT_FALSE(String("a\0b", 3) == "a");
    EXPECT_TRUE(String() == static_cast<const char*>(nullptr));
    EXPECT_TRUE(String("abc") != "abd");

    EXPECT_LT(String("ab").compareTo("abc"), 0);
    EXPECT_GT(String("b").compareTo("abc"), 0);
    EXPECT_EQ(String("abc").compareTo("abc"), 0);
    // 0xC3 exceeds 'z' (0x7A) only when read as unsigned; as a signed char it is negative.
    EXPECT_GT(String("\xC3\xA9").compareTo("z"), 0);
    EXPECT_TRUE(String("z") < String("\x80"));
}

TEST(StringTest, Split)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Empty pieces are kept, also at the end, and an empty text gives one empty piece. An empty
    // separator leaves the text whole. Matching goes from the left, so "a:::b" at "::" gives "a"
    // and ":b".
    const Case cases[] = {
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"", ",", {""}},
        {"a,b", "", {"a,b"}},
        {"one", ",", {"one"}},
        {",x", ",", {"", "x"}},
        {"a::b::c", "::", {"a", "b", "c"}},
        {"a:::b", "::", {"a", ":b"}},
    };
    for (const Case& c : cases)
    {
        const lang::Array<String> pieces = String(c.text).split(c.separator);
        std::vector<std::string> got;
        for (const String& p : pieces)
            got.push_back(bytes(p));
        EXPECT_EQ(got, c.pieces) << c.text << " at " << c.separator;
    }
}

TEST(StringTest, TrimUsesAsciiWhitespaceOnly)
{
    struct Case
    {
        const char* text;
        const char* trimmed;
    };
    // Bytes 0x09 to 0x0D and the blank are trimmed; 0x0E, one beyond, stays.
    const Case cases[] = {
        {" \t\r\n", ""},
        {"", ""},
        {"  a b  ", "a b"},
        {"\x0B\x0Cx\x0B\x0C", "x"},
        {"\xC2\xA0x", "\xC2\xA0x"},   // UTF-8 no-break space is not whitespace
        {"x\xC2\xA0 ", "x\xC2\xA0"},
        {"\x85x", "\x85x"},
        {"\x0Ex", "\x0Ex"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes(String(c.text).trim()), c.trimmed) << c.text;
}

TEST(StringTest, CaseMappingAndReplaceLeaveOtherBytes)
{
    // The last four characters are the ASCII neighbours of the letter ranges: '@' and '[' enclose
    // A to Z, '`' and '{' enclose a to z. An off-by-one bound would change one of them.
    const String text("Hello, W\xC3\xB6rld \xE2\x82\xAC az AZ @[`{");
    EXPECT_EQ(bytes(text.toUpperCase()), "HELLO, W\xC3\xB6RLD \xE2\x82\xAC AZ AZ @[`{");
    EXPECT_EQ(bytes(text.toLowerCase()), "hello, w\xC3\xB6rld \xE2\x82\xAC az az @[`{");
    EXPECT_EQ(bytes(String("a\\b\\c").replace('\\', '/')), "a/b/c");
    // Replacement goes by single bytes, so it can split a UTF-8 character: the 0xC3 of the first
    // one is replaced and its 0xA9 left.
    EXPECT_EQ(bytes(String("\xC3\xA9\xC3").replace('\xC3', 'x')), "x\xA9x");

    String upperAll;
    for (int b = 0x80; b <= 0xFF; ++b)
        upperAll.append(1, static_cast<char>(b));
    EXPECT_EQ(upperAll.toUpperCase(), upperAll);
    EXPECT_EQ(upperAll.toLowerCase(), upperAll);
}

TEST(StringTest, ScanStringCopiesOneToken)
{
    struct Case
    {
        const char* text;
        int size;
        const char* token;
        int result;
        int end;  // offset of the end position in the text
    };
    // The size includes the terminator, so 4 gives "alp" and a result of 3. The end lies behind
    // the whole token even if the copy was cut: three blanks and five letters make 8.
    const Case cases[] = {
        {"   alpha beta", 4, "alp", 3, 8},
        {"   alpha beta", 6, "alpha", 5, 8},
        {"   alpha beta", 5, "alph", 4, 8},
        {"alpha", 50, "alpha", 5, 5},
        {" \t\n ", 10, "", 0, 4},
        {"", 10, "", 0, 0},
        {"x", 1, "", 0, 1},
        {"\xC2\xA0 b", 10, "\xC2\xA0", 2, 2},
    };
    for (const Case& c : cases)
    {
        char buf[100];
        memset(buf, 'Q', sizeof(buf));
        const char* end = nullptr;
        EXPECT_EQ(String::scanString(c.text, buf, c.size, &end), c.result) << c.text;
        EXPECT_STREQ(buf, c.token) << c.text;
        EXPECT_EQ(end - c.text, c.end) << c.text;
        EXPECT_EQ(buf[c.size], 'Q') << "wrote past the buffer for " << c.text;
    }
    char buf[8];
    EXPECT_EQ(String::scanString("  one two", buf, sizeof(buf), nullptr), 3);
}

TEST(StringTest, GetAndGetCharsCopyIntoCallerBuffers)
{
    const String text("abcdef");
    struct Case
    {
        int size;
        const char* copied;
    };
    // The size counts the terminator as well: 4 leaves room for three bytes, and 1 for none.
    const Case cases[] = {{1, ""}, {4, "abc"}, {7, "abcdef"}, {20, "abcdef"}};
    for (const Case& c : cases)
    {
        char buf[32];
        memset(buf, 'Q', sizeof(buf));
        text.get(buf, c.size);
        EXPECT_STREQ(buf, c.copied);
        EXPECT_EQ(buf[c.size], 'Q');
    }
    char untouched[4] = {'Q', 'Q', 'Q', 0};
    text.get(untouched, 0);
    EXPECT_STREQ(untouched, "QQQ");

    char chars[8];
    memset(chars, 'Q', sizeof(chars));
    // Copies the half-open range 1 to 4 and adds no terminator, so the fourth byte keeps its
    // filler.
    text.getChars(1, 4, chars);
    EXPECT_EQ(std::string(chars, 4), "bcdQ");
    text.getChars(4, 4, chars);
    text.getChars(5, 2, chars);
    EXPECT_EQ(std::string(chars, 4), "bcdQ");
}

TEST(StringTest, ConcatenationAndSubstrings)
{
    EXPECT_EQ(bytes(String("ab") + String("cd")), "abcd");
    EXPECT_EQ(bytes(String("ab") + "a text longer than the inline buffer"), "aba text longer than the inline buffer");
    EXPECT_EQ(bytes("x" + String("y")), "xy");
    EXPECT_EQ(bytes(String(String("a\0", 2) + String("b", 1))), std::string("a\0b", 3));
    // The second argument is the index after the last byte, not a length: 2 to 4 gives two bytes.
    EXPECT_EQ(bytes(String("abcdef").substring(2, 4)), "cd");
    EXPECT_EQ(bytes(String("abcdef").substring(4)), "ef");
    EXPECT_EQ(bytes(String("abcdef").substring(3, 3)), "");
    EXPECT_EQ(String("abc")[1], 'b');
    EXPECT_EQ(String("abc").charAt(2), 'c');
}

} // namespace
