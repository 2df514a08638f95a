/*
 * Checks how numbers are read from text: scanDouble for its value, end position and error code,
 * Float::parse on top of it, and Integer::parse, which follows other rules. Each test runs a table
 * of texts, many of them incomplete, followed by other characters or out of range. The end
 * positions differ between the two scanners, so the tables cannot share expectations.
 */
#include "lang/Float.h"
#include "lang/FormatException.h"
#include "lang/Integer.h"
#include "lang/String.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

using lang::Float;
using lang::Integer;
using lang::String;

namespace
{

const double s_inf = std::numeric_limits<double>::infinity();

struct ScanCase
{
    std::string text;
    double result;
    int error;
    int end;  // offset of the character the end position designates
};

// When the text runs out, the end stays on the last character: "12" gives 1, while "  -3.25x"
// gives 7, the x. An incomplete number at the end of the text, such as "1e", yields 0 without an
// error, but a wrong character in the same place sets 648 after an exponent mark or 623 after a
// lone point. With 400 digits the scan stops at offset 308, shifted by one for a sign and by two
// for "1e". Literals such as "\xA0" "5" are split because the 5 would otherwise be read as part of
// the hex escape.
const ScanCase s_scanCases[] = {
    {"12", 12, 0, 1},
    {"  -3.25x", -3.25, 0, 7},
    {".5", 0.5, 0, 1},
    {"5.", 5, 0, 1},
    {"1e3", 1000, 0, 2},
    {"2.5E-2;", 0.025, 0, 6},
    {"7d2", 700, 0, 2},
    {"1e", 0, 0, 1},
    {"1ex", 0, 648, 2},
    {"1e+x", 0, 648, 3},
    {".x", 0, 623, 1},
    {".", 0, 0, 0},
    {"abc", 0, 0, 0},
    {"-", 0, 0, 0},
    {"1e400", s_inf, 0, 4},
    {"", 0, 0, 0},
    {"   ", 0, 0, 2},
    {"+7 ", 7, 0, 2},
    {"\t\n\v\f\r8", 8, 0, 5},
    {"5.x", 5, 0, 2},
    {"5.e2", 500, 0, 3},
    {"-.5", -0.5, 0, 2},
    {"1.2.3", 1.2, 0, 3},
    {"1,5", 1, 0, 1},
    {",5", 0, 0, 0},
    {"1e-", 0, 0, 2},
    {"1E+05z", 100000, 0, 5},
    {"1e-400", 0, 0, 5},
    {"e5", 0, 0, 1},
    {"D", 0, 0, 0},
    {"dx", 0, 648, 1},
    // The power of ten is checked on its own, so it overflows even for a zero mantissa.
    {"0e400", s_inf, 0, 4},
    {"-2e400", -s_inf, 0, 5},
    // Bytes 0x80-0xFF are in no class: no whitespace, digit or sign.
    {"\xC2\xA0" "5", 0, 0, 0},
    {"5\xB0", 5, 0, 1},
    {"\xB2", 0, 0, 0},
    {"1\xE2\x80\x89" "5", 1, 0, 1},
    {"-\xA0" "1", 0, 0, 1},
    {"1e\xB3", 0, 648, 2},
    {"1.\xB5", 1, 0, 2},
    {".\xB9", 0, 623, 1},
    // Overflow: the integer value, the exponent, then the final result.
    {std::string(400, '1'), s_inf, 0, 308},
    {"-" + std::string(400, '1'), -s_inf, 0, 309},
    {"1e" + std::string(400, '1'), s_inf, 0, 310},
    {"1" + std::string(307, '0') + "x", 1e307, 0, 308},
    {"1" + std::string(309, '0') + "x", s_inf, 0, 308},
    {"9e307x", 9e307, 0, 5},
    {"18e307", s_inf, 0, 5},
};

TEST(NumberScanTest, ScanDouble)
{
    for (const ScanCase& c : s_scanCases)
    {
        SCOPED_TRACE("\"" + c.text + "\"");
        const char* text = c.text.c_str();
        const char* end = nullptr;
        // Starts at a value no case expects, so an expected 0 proves that the scan wrote it.
        int error = -1;
        const double v = String::scanDouble(text, &end, &error);
        // EXPECT_DOUBLE_EQ accepts neighbouring values and would take the largest double for
        // infinity, so infinities are compared exactly.
        if (std::isinf(c.result))
            EXPECT_EQ(v, c.result);
        else
            EXPECT_DOUBLE_EQ(v, c.result);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(end - text, c.end);
        // The pointers are optional.
        EXPECT_EQ(std::isinf(String::scanDouble(text)), std::isinf(c.result));
    }
}

TEST(NumberScanTest, LongFractionsUseTheTableThenRepeatedTenths)
{
    const char* text = "0.1111111111111111111111";  // 22 fraction digits
    const double table[18] = {1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9,
                              1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18};
    double expected = 0.0;
    // Each digit is 1, so it contributes exactly its scale. The terms are added in the order of
    // the digits because the rounding, and with it the exact comparison below, depends on that
    // order.
    for (double s : table)
        expected += s;
    // Beyond the 18 table entries each scale is the one before times 0.1, which rounds differently
    // from a literal such as 1e-19.
    double s = 1e-18;
    for (int k = 19; k <= 22; ++k)
    {
        s *= 0.1;
        expected += s;
    }
    EXPECT_EQ(String::scanDouble(text), expected);
}

TEST(NumberScanTest, ChainedScanningRepeatsTheLastNumber)
{
    struct Case { const char* text; double values[3]; };
    // A caller cannot wait for the terminator to stop, since the end does not move past the last
    // digit. In the third row 2.25 ends on its final 5, and the next call reads that as 5.
    const Case cases[] = {
        {"5", {5, 5, 5}},
        {"1 2", {1, 2, 2}},
        // The end stays on the last character, so a longer last number is
        // not repeated: its last digit is read again.
        {" -1.5e1 \t 2.25", {-15, 2.25, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const char* p = c.text;
        for (double expected : c.values)
        {
            const char* end = nullptr;
            EXPECT_DOUBLE_EQ(String::scanDouble(p, &end), expected);
            p = end;
        }
    }
}

TEST(NumberScanTest, FloatParse)
{
    struct Case { const char* text; float result; int error; };
    // Results are compared exactly. 1e300 is finite as a double and becomes infinite only when
    // narrowed to float, whereas 1e-50 narrows to 0; neither counts as an error.
    const Case cases[] = {
        {"0.1", 0.1f, 0},
        {"-2.5e1", -25.0f, 0},
        {".x", 0.0f, 623},
        {"1ex", 0.0f, 648},
        {"x1", 0.0f, 0},
        {"3.4028235e38", FLT_MAX, 0},
        // Beyond the largest float but below the midpoint to 2^128: rounds down.
        {"3.40282356e38", FLT_MAX, 0},
        {"3.40282357e38", std::numeric_limits<float>::infinity(), 0},
        {"-1e39", -std::numeric_limits<float>::infinity(), 0},
        {"1e300", std::numeric_limits<float>::infinity(), 0},
        {"1e400", std::numeric_limits<float>::infinity(), 0},
        {"1e-50", 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int error = -1;
        const char* end = nullptr;
        EXPECT_EQ(Float::parse(c.text, &end, &error), c.result);
        EXPECT_EQ(error, c.error);
        const char* scanEnd = nullptr;
        // The end position must be the one scanDouble reports for the same text, including its
        // stop on the last character.
        String::scanDouble(c.text, &scanEnd);
        EXPECT_EQ(end, scanEnd);
    }
}

TEST(NumberScanTest, FloatParseThrowsOnlyWithoutAnErrorPointer)
{
    // No digits at all and a number cut off by the end of the text carry error 0, so they return 0
    // and do not throw even without an error pointer.
    EXPECT_EQ(Float::parse("x1"), 0.0f);
    EXPECT_EQ(Float::parse("1e"), 0.0f);
    EXPECT_EQ(Float::parse("7"), 7.0f);

    const char* bad[] = {".x", "1e+x", "dx"};
    for (const char* text : bad)
    {
        SCOPED_TRACE(text);
        try
        {
            Float::parse(text);
            ADD_FAILURE() << "no exception";
        }
        catch (const lang::FormatException& e)
        {
            // The pattern and its argument are checked apart from the formatted text, as the
            // exception keeps them separately.
            EXPECT_STREQ(e.getMessage().pattern().c_str(), "Double::parse({0}) failed");
            EXPECT_STREQ(e.getMessage().getArgument(0).stringValue().c_str(), text);
            EXPECT_EQ(std::string(e.getMessage().format().c_str()), std::string("Double::parse(") + text + ") failed");
        }
    }
}

TEST(NumberScanTest, IntegerParse)
{
    struct Case { const char* text; int result; int end; };
    // Here the end is one past the last digit, so "42" gives 2 where scanDouble would give 1.
    // Without digits it is the start of the text, even after a sign. A clamped number is still
    // consumed whole: twenty nines end at 20.
    const Case cases[] = {
        {"42", 42, 2},
        {"  -17x", -17, 5},
        {"+5", 5, 2},
        {"\v9", 9, 2},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"3.9", 3, 1},
        {"0x1F", 0, 1},
        {"\xA0" "5", 0, 0},
        {"7\xB0", 7, 1},
        {"2147483647", INT_MAX, 10},
        {"-2147483648", INT_MIN, 11},
        // Beyond 32 bits: the same clamped answer on every target.
        {"2147483648", INT_MAX, 10},
        {"-2147483649", INT_MIN, 11},
        {"99999999999999999999", INT_MAX, 20},
        {"-99999999999999999999", INT_MIN, 21},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        // An arbitrary starting value that must survive, which shows that Integer::parse does not
        // write to the error pointer, not even for text without digits.
        int error = 77;
        EXPECT_EQ(Integer::parse(c.text, &end, &error), c.result);
        EXPECT_EQ(end - c.text, c.end);
        EXPECT_EQ(error, 77);
        EXPECT_EQ(Integer::parse(c.text), c.result);
    }
}

} // namespace
