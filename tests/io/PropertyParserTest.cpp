/*
 * Checks io::PropertyParser, which reads key = value text, lower-cases the keys and looks values
 * up in pairs sorted by key. Two tables drive the lookups: LookupCase rows compare the value as
 * written, and TypedCase rows pass through typedLookup, which turns a converted number, vector or
 * boolean into text so that a result and a thrown message are compared in the same way. Plain
 * tests cover sorting and iteration order, the message for a missing equals sign, a failed reset
 * and an empty set. failureOf and messageOf turn exceptions into text for them.
 */
#include "io/PropertyParser.h"

#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
    std::string messageOf(const lang::Throwable& e)
    {
        return e.getMessage().format().c_str();
    }

    // The message of the io::IOException that f throws, or "(no exception)".
    std::string failureOf(const std::function<void()>& f)
    {
        // A call that does not throw gives a text of its own, so it cannot be mistaken for an
        // exception with an empty message.
        try
        {
            f();
        }
        catch (const io::IOException& e)
        {
            return messageOf(e);
        }
        return "(no exception)";
    }

    struct LookupCase
    {
        const char* name;
        std::string text;
        const char* key;
        const char* value;  // null: the key is absent
    };

    class PropertyLookups : public ::testing::TestWithParam<LookupCase>
    {
    };
}

TEST_P(PropertyLookups, FindTheValueAsWritten)
{
    const LookupCase& c = GetParam();
    // The length goes along so that the bytes behind a zero reach the parser; it has to end the
    // text at the zero by itself, as TextEndsAtItsFirstNul expects.
    io::PropertyParser parser(lang::String(c.text.data(), (int)c.text.size()), "set");
    const char* value = parser.getString(c.key);
    if (c.value == nullptr)
    {
        EXPECT_EQ(value, nullptr);
        EXPECT_FALSE(parser.hasKey(c.key));
    }
    else
    {
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value, c.value);
        EXPECT_TRUE(parser.hasKey(c.key));
        lang::Array<char> out;
        ASSERT_TRUE(parser.get(c.key, out));
        // The copied value includes its terminator: 1.5 fills four elements.
        EXPECT_EQ(out.size(), (int)std::string(c.value).size() + 1);
        EXPECT_STREQ(out.data(), c.value);
    }
}

// A value runs to the end of its line, a semicolon or --, and loses blanks at both ends. The
// semicolon is not consumed with the value: it opens the next key, so a = 1;b = 2 gives the keys a
// and ;b. An empty value must not swallow the following line, hence the rows with an empty a
// before b = 2.
INSTANTIATE_TEST_SUITE_P(
    PropertyParser, PropertyLookups,
    ::testing::Values(
        LookupCase{"KeysAreLowerCased", "Speed = 1.5", "speed", "1.5"},
        LookupCase{"MixedCaseLookupFails", "Speed = 1.5", "Speed", nullptr},
        LookupCase{"InnerSpacesStayTrailingGo", "file = my file.png   ", "file", "my file.png"},
        LookupCase{"NoSpacesNeeded", "a=1\nb=2", "b", "2"},
        LookupCase{"TabsSeparate", "a\t=\t5\t", "a", "5"},
        LookupCase{"CommentAfterValue", "a = 1 -- the first\nb = 2", "a", "1"},
        LookupCase{"LineAfterComment", "a = 1 -- the first\nb = 2", "b", "2"},
        LookupCase{"CommentInsideValue", "a = x--y\n", "a", "x"},
        LookupCase{"CommentLineOnly", "-- header\n\n  -- more\nk = v", "k", "v"},
        LookupCase{"SingleDashIsText", "range = 1 - 2", "range", "1 - 2"},
        LookupCase{"CarriageReturnsAreTrimmed", "a = 1\r\nb = 2\r\n", "a", "1"},
        LookupCase{"EmptyValueAtTheEnd", "a = 1\nlast =", "last", ""},
        LookupCase{"EmptyValueStaysEmpty", "a =\nb = 2", "a", ""},
        LookupCase{"KeyAfterAnEmptyValueStays", "a =  \t\r\nb = 2", "b", "2"},
        LookupCase{"EmptyValueBeforeCommentAndBlankLines", "a = -- none\n\n-- next\nb = 2", "a", ""},
        LookupCase{"SemicolonEndsTheValue", "a = 1;b = 2", "a", "1"},
        LookupCase{"SemicolonStartsTheNextKey", "a = 1;b = 2", ";b", "2"},
        LookupCase{"ValueMayHoldAnEqualsSign", "expr = x=y", "expr", "x=y"},
        LookupCase{"EmptyKey", "= lonely", "", "lonely"},
        LookupCase{"Utf8PassesThrough", "Name = Gr\xC3\xBC\xC3\x9F" "e", "name", "Gr\xC3\xBC\xC3\x9F" "e"},
        LookupCase{"TextEndsAtItsFirstNul", std::string("a = 1\0b = 2", 11), "b", nullptr},
        LookupCase{"BeforeTheNulStays", std::string("a = 1\0b = 2", 11), "a", "1"},
        LookupCase{"AbsentKey", "a = 1", "b", nullptr},
        LookupCase{"EmptyText", "", "a", nullptr},
        LookupCase{"LowerBoundHitsNeighbour", "b = 1\nbb = 2\nba = 3", "b", "1"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(PropertyParser, PairsAreSortedAndIterationKeepsTextOrder)
{
    io::PropertyParser parser("Zeta = 1\nalpha = 2\nDup = 3\nmid = 4\ndup = 5", "set");

    const lang::Array<io::PropertyParser::Pair>& pairs = parser.pairs();
    ASSERT_EQ(pairs.size(), 5);
    // Sorted by the lower-cased key, so Zeta ends up last; comparing the keys as written would put
    // Dup and Zeta before alpha.
    const char* sorted[] = {"alpha", "dup", "dup", "mid", "zeta"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(pairs[i].key.c_str(), sorted[i]) << i;

    std::vector<std::pair<std::string, std::string>> seen;
    for (io::PropertyParser::ConstIterator it = parser.begin(); it != parser.end(); ++it)
        seen.emplace_back(it.key(), it.value());
    const std::vector<std::pair<std::string, std::string>> inTextOrder = {
        {"zeta", "1"}, {"alpha", "2"}, {"dup", "3"}, {"mid", "4"}, {"dup", "5"}};
    EXPECT_EQ(seen, inTextOrder);

    // Keys that differ only in case are one repeated key; a lookup finds one.
    const std::string dup = parser.getString("dup");
    EXPECT_TRUE(dup == "3" || dup == "5") << dup;
}

TEST(PropertyParser, TextOfBlanksAndCommentsHasNoPairs)
{
    const char* texts[] = {"", "   \n\t\r\n", "-- nothing\n  -- at all", "--"};
    for (const char* text : texts)
    {
        io::PropertyParser parser(text, "set");
        EXPECT_EQ(parser.pairs().size(), 0) << text;
        EXPECT_FALSE(parser.begin() != parser.end()) << text;
    }
}

TEST(PropertyParser, KeyWithoutEqualsSignNamesTheLineOfTheMissingSign)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a\nb = 2", "Missing \"a=<value>\" on line 2 of property set \"fx\":\na\nb = 2"},
        {"-- head\n\nKey\n", "Missing \"key=<value>\" on line 4 of property set \"fx\":\n\n\nKey\n"},
        {"a = 1; b = 2", "Missing \";=<value>\" on line 1 of property set \"fx\":\na = 1; b = 2"},
        {"x = 1\ny", "Missing \"y=<value>\" on line 2 of property set \"fx\":\nx = 1\ny"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(failureOf([&]() { io::PropertyParser parser(c.text, "fx"); }), c.message) << c.text;
    }
}

TEST(PropertyParser, FailedResetKeepsThePairsReadBeforeUnsorted)
{
    io::PropertyParser parser("old = 1", "old set");
    // c has no equals sign, so reset throws after b and a were read and before sorting; the old
    // pair is already gone by then.
    EXPECT_NE(failureOf([&]() { parser.reset("b = 1\na = 2\nc\n", "new set"); }), "(no exception)");
    ASSERT_EQ(parser.pairs().size(), 2);
    EXPECT_STREQ(parser.pairs()[0].key.c_str(), "b");
    EXPECT_STREQ(parser.pairs()[1].key.c_str(), "a");
    EXPECT_EQ(parser.getString("old"), nullptr);
}

namespace
{
    // One typed lookup: what it returns, as text, or the message it throws.
    struct TypedCase
    {
        const char* getter;
        const char* value;
        const char* result;
    };

    std::string typedLookup(const io::PropertyParser& parser, const std::string& getter)
    {
        // %g writes a float in at most 12 characters, as in -1.17549e-38, so four of them with
        // three spaces and the terminator need 52 bytes.
        char buf[96];
        if (getter == "int")
            return std::to_string(parser.getInt("k"));
        if (getter == "float")
        {
            std::snprintf(buf, sizeof(buf), "%g", parser.getFloat("k"));
            return buf;
        }
        if (getter == "float2")
        {
            const math::float2 v = parser.getFloat2("k");
            std::snprintf(buf, sizeof(buf), "%g %g", v.x, v.y);
            return buf;
        }
        if (getter == "float3")
        {
            const math::float3 v = parser.getFloat3("k");
            std::snprintf(buf, sizeof(buf), "%g %g %g", v.x, v.y, v.z);
            return buf;
        }
        if (getter == "float4")
        {
            const math::float4 v = parser.getFloat4("k");
            std::snprintf(buf, sizeof(buf), "%g %g %g %g", v.x, v.y, v.z, v.w);
            return buf;
        }
        return parser.getBoolean("k") ? "true" : "false";
    }

    class PropertyTypedGetters : public ::testing::TestWithParam<TypedCase>
    {
    };
}

TEST_P(PropertyTypedGetters, ConvertOrThrowTheirMessage)
{
    const TypedCase& c = GetParam();
    // The key is written as K and looked up as k, so each row with a value also relies on
    // lower-casing. A null value leaves another key in the set, which tests a missing key in a set
    // that is not empty.
    const std::string text = c.value == nullptr ? std::string("other = 1") : std::string("K = ") + c.value;
    const io::PropertyParser parser(text.c_str(), "set");
    std::string result;
    try
    {
        result = typedLookup(parser, c.getter);
    }
    catch (const io::IOException& e)
    {
        result = messageOf(e);
    }
    EXPECT_EQ(result, c.result);
}

// An int is read as a number that must be whole and within int range: 1e3 gives 1000, 1e10 throws.
// Text such as abc gives 0, while .x throws. A vector repeats its last number for missing ones, so
// 1 2 becomes 1 2 2, and ignores extra ones. An exponent cut off at the end of the value reads as
// 0, as 1 2e gives 1 0 0, but throws when more text follows. The vector messages have two spaces
// before the set name, and the comparison is exact.
INSTANTIATE_TEST_SUITE_P(
    PropertyParser, PropertyTypedGetters,
    ::testing::Values(
        TypedCase{"int", "3.0", "3"},
        TypedCase{"int", "-7", "-7"},
        TypedCase{"int", "1e3", "1000"},
        TypedCase{"int", "", "0"},
        TypedCase{"int", "abc", "0"},
        TypedCase{"int", "2.5", "Failed to parse integer k from \"set\" (number is not integer)"},
        TypedCase{"int", "1e10", "Failed to parse integer k from \"set\" (number is not integer)"},
        TypedCase{"int", "-3e9", "Failed to parse integer k from \"set\" (number is not integer)"},
        TypedCase{"int", "1e400", "Failed to parse integer k from \"set\" (number is not integer)"},
        TypedCase{"int", "2147483647", "2147483647"},
        TypedCase{"int", "-2147483648", "-2147483648"},
        TypedCase{"int", ".x", "Failed to parse integer k from \"set\""},
        TypedCase{"int", nullptr, "Failed to parse number, no key k in \"set\""},
        TypedCase{"float", "1.5", "1.5"},
        TypedCase{"float", "-0.25e1", "-2.5"},
        TypedCase{"float", "abc", "0"},
        TypedCase{"float", "1ex", "Failed to parse number k from \"set\""},
        TypedCase{"float", nullptr, "Failed to parse number, no key k in \"set\""},
        TypedCase{"float2", "0.5 -1", "0.5 -1"},
        TypedCase{"float2", "1e+", "0 0"},
        TypedCase{"float2", "1 .y", "Failed to parse 2-vector k from  \"set\""},
        TypedCase{"float2", nullptr, "Failed to parse number, no key k in \"set\""},
        TypedCase{"float3", "1 2 3 4", "1 2 3"},
        TypedCase{"float3", "1 2", "1 2 2"},
        TypedCase{"float3", "5", "5 5 5"},
        TypedCase{"float3", "1 2e", "1 0 0"},
        TypedCase{"float3", "1 2e 3", "Failed to parse 3-vector k from  \"set\""},
        TypedCase{"float3", "1 .x 3", "Failed to parse 3-vector k from  \"set\""},
        TypedCase{"float3", nullptr, "Failed to parse number, no key k in \"set\""},
        TypedCase{"float4", "0.1 0.2 0.3 1", "0.1 0.2 0.3 1"},
        TypedCase{"float4", "1 2 3 4ex", "Failed to parse 4-vector k from  \"set\""},
        TypedCase{"float4", nullptr, "Failed to parse number, no key k in \"set\""},
        TypedCase{"bool", "Yes", "true"},
        TypedCase{"bool", "ENABLED", "true"},
        TypedCase{"bool", "1", "true"},
        TypedCase{"bool", "true", "true"},
        TypedCase{"bool", "No", "false"},
        TypedCase{"bool", "Disabled", "false"},
        TypedCase{"bool", "0", "false"},
        TypedCase{"bool", "FALSE", "false"},
        TypedCase{"bool", "maybe", "Failed to parse boolean k from \"set\""},
        TypedCase{"bool", "", "Failed to parse boolean k from \"set\""},
        TypedCase{"bool", nullptr, "Failed to parse boolean, no key k in \"set\""}));

TEST(PropertyParser, TypedGettersOfAnEmptySetThrowTheirMissingKeyMessage)
{
    // A parser built without text has an empty set name, hence the empty quotes in the messages.
    const io::PropertyParser parser;
    const std::string number = "Failed to parse number, no key k in \"\"";
    EXPECT_EQ(failureOf([&]() { parser.getInt("k"); }), number);
    EXPECT_EQ(failureOf([&]() { parser.getFloat("k"); }), number);
    EXPECT_EQ(failureOf([&]() { parser.getFloat2("k"); }), number);
    EXPECT_EQ(failureOf([&]() { parser.getFloat3("k"); }), number);
    EXPECT_EQ(failureOf([&]() { parser.getFloat4("k"); }), number);
    EXPECT_EQ(failureOf([&]() { parser.getBoolean("k"); }), "Failed to parse boolean, no key k in \"\"");
    // getString reports a missing key with null where the typed getters throw.
    EXPECT_EQ(parser.getString("k"), nullptr);
}

TEST(PropertyParser, ToLowerCaseMapsOnlyAsciiLetters)
{
    // The at sign, the square bracket, the backquote and the brace are the ASCII neighbours of A,
    // Z, a and z, so a range that is one too wide would change them. The last two bytes are a
    // capital letter in UTF-8, which must stay as it is.
    const char text[] = "AbZ@[`{9\xC3\x84";
    lang::Array<char> chars;
    for (const char* p = text; *p; ++p)
        chars.add(*p);
    io::PropertyParser::toLowerCase(chars);
    EXPECT_EQ(std::string(chars.data(), (size_t)chars.size()), "abz@[`{9\xC3\x84");
}
