/*
 * Checks lang::Format, which expands patterns such as "{0} of {1}" with up to ten string or number
 * arguments. A Format stores its pattern and arguments, and a malformed pattern is reported as a
 * FormatException once format() runs. One form of format() returns the whole text as a String; the
 * other fills a caller's buffer, cuts what does not fit and still counts everything. A number
 * format may follow the index and selects decimals, zero padding, whole numbers or hexadecimal.
 */
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/FormatException.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{

using lang::Format;
using lang::Formattable;
using lang::String;

std::string text(const Format& f)
{
    // The length comes from the String and not from a search for a zero byte, so characters behind
    // an embedded zero would show in the comparison.
    const String s = f.format();
    return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

TEST(FormatTest, NumberFormats)
{
    struct Case
    {
        const char* pattern;
        double value;
        const char* expected;
    };
    // Converting a double outside the range of int is undefined in C++, so the d, i and x formats
    // must limit the value before the cast. 1e10 becomes 2147483647, which is 7fffffff in
    // hexadecimal.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Characters after the point set the number of decimals, # and 0 alike, and zeros before it
    // set a minimum width for the whole text. 00.0 prints 3.14159 as "3.1", already wider than 2,
    // and 000 prints -7 as "-07" because the sign counts. A lone point or unknown letters fall
    // back to the default form with six significant digits.
    const Case cases[] = {
        {"{0}", 0.5, "0.5"},
        {"{0}", 1234567, "1.23457e+06"},
        {"{0,#.##}", 3.14159, "3.14"},
        {"{0#.##}", 3.14159, "3.14"},
        {"{0,00.0}", 3.14159, "3.1"},
        {"{0,000}", 7, "007"},
        {"{0,#}", 2.7, "3"},
        {"{0,.}", 0.25, "0.25"},
        {"{0,x}", 255, "ff"},
        {"{0,X}", -1, "FFFFFFFF"},
        {"{0,d}", 2.9, "2"},
        {"{0,d}", -2.9, "-2"},
        {"{0,i}", 12.5, "12"},
        {"{0,08x}", 255, "ff"},
        {"{0,#.#x}", 255, "ff"},   // the letter wins over what came before
        {"{0,x.00}", 255, "ff"},   // and ignores what follows
        {"{0,0,0}", 5, "05"},      // a comma inside the format is ignored
        {"{0,.0#0}", 1, "1.000"},
        {"{0,0#.}", 1.5, "2"},
        {"{0,abc}", 0.125, "0.125"},
        {"[{0,000}]", -7, "[-07]"},
        // Values that an int cannot hold saturate; NaN gives 0.
        {"{0,d}", nan, "0"},
        {"{0,d}", inf, "2147483647"},
        {"{0,d}", -inf, "-2147483648"},
        {"{0,d}", 1e10, "2147483647"},
        {"{0,d}", -1e10, "-2147483648"},
        {"{0,d}", 2147483647.9, "2147483647"},
        {"{0,x}", 1e10, "7fffffff"},
        {"{0,X}", -1e10, "80000000"},
        {"{0}", nan, "nan"},
        {"{0}", -nan, "nan"},     // whatever sign a machine gives a NaN
        {"{0,#.#}", -nan, "nan"},
        {"{0}", -inf, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(Format(c.pattern, c.value)), c.expected) << c.pattern << " with " << c.value;
}

TEST(FormatTest, LongNumberTextIsNotCut)
{
    // Wider than the 32-byte scratch area: the whole number comes back.
    char expected[512];
    // The C library supplies the reference text: 42 characters here, and for 1e300 below a number
    // with 301 digits before the point.
    snprintf(expected, sizeof(expected), "%.40f", 1.0 / 3.0);
    EXPECT_EQ(text(Format("{0,.0000000000000000000000000000000000000000}", 1.0 / 3.0)), expected);
    snprintf(expected, sizeof(expected), "%.2f", 1e300);
    EXPECT_EQ(text(Format("{0,#.##}", 1e300)), expected);
    snprintf(expected, sizeof(expected), "%040.0f", 5.0);
    EXPECT_EQ(text(Format("{0,0000000000000000000000000000000000000000}", 5)), expected);
}

TEST(FormatTest, PatternLanguage)
{
    struct Case
    {
        const char* pattern;
        const char* expected;
    };
    // The patterns are C++ literals, so "\\\\{0}" holds two backslashes: the first makes the
    // second literal, and the {0} after them is expanded. A } outside an argument is plain text.
    // Percent signs must come through as they are, so pattern text cannot be handed to a printf
    // function as its format.
    const Case cases[] = {
        {"{0} of {1}", "a of 2"},
        {"\\{0}", "{0}"},
        {"\\\\{0}", "\\a"},
        {"x\\\\y", "x\\y"},
        {"end\\", "end"},
        {"\\a\\b", "ab"},
        {"100%", "100%"},
        {"%s %d %n", "%s %d %n"},
        {"abc{", "abc{"},
        {"x}", "x}"},
        {"}{1}}", "}2}"},
        {"{12}", "2"},          // argument 1 with the number format "2"
        {"{1}{0}{1}", "2a2"},
        {"{0\\}", "a"},         // a backslash does not hide the brace
        {"", ""},
        {"\xC3\xA9{0}\xE2\x82\xAC", "\xC3\xA9" "a\xE2\x82\xAC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(Format(c.pattern, "a", 2)), c.expected) << c.pattern;
}

TEST(FormatTest, MalformedPatternsThrowFormatException)
{
    struct Case
    {
        const char* pattern;
        const char* message;
        int position;
        const char* expanded;
    };
    // Positions count from 0 and point just past the opening brace: in "ab {1} {2}" the second
    // brace is at 7, so 8 is reported. The closing brace is looked for first, which is why "{0}
    // {x" complains about the missing } and not about the x.
    const Case cases[] = {
        {"{0", "Failed to format \"{0}\", '}' not found after {1}", 1,
         "Failed to format \"{0\", '}' not found after 1"},
        {"{}", "Failed to format \"{0}\", argument index not found at {1}", 1,
         "Failed to format \"{}\", argument index not found at 1"},
        {"{a}", "Failed to format \"{0}\", digit expected at {1}", 1,
         "Failed to format \"{a}\", digit expected at 1"},
        {"{3}", "Failed to format \"{0}\", invalid argument index at {1}", 1,
         "Failed to format \"{3}\", invalid argument index at 1"},
        {"ab {1} {2}", "Failed to format \"{0}\", invalid argument index at {1}", 8,
         "Failed to format \"ab {1} {2}\", invalid argument index at 8"},
        {"{0} {x", "Failed to format \"{0}\", '}' not found after {1}", 5,
         "Failed to format \"{0} {x\", '}' not found after 5"},
        {"\\{0} {", "", -1, "{0} {"},  // a last "{" is literal: no failure
    };
    for (const Case& c : cases)
    {
        const Format f(c.pattern, "a", 2);
        // A negative position marks a row whose pattern is valid and expands normally.
        if (c.position < 0)
        {
            EXPECT_EQ(text(f), c.expanded);
            continue;
        }
        try
        {
            f.format();
            ADD_FAILURE() << "no exception for " << c.pattern;
        }
        catch (const lang::FormatException& e)
        {
            const Format& m = e.getMessage();
            // The message is a Format of its own, with the bad pattern as argument 0. Argument
            // text is not expanded again, so the braces in it do not make the message fail in
            // turn.
            EXPECT_STREQ(m.pattern().c_str(), c.message) << c.pattern;
            ASSERT_EQ(m.arguments(), 2);
            EXPECT_STREQ(m.getArgument(0).stringValue().c_str(), c.pattern);
            EXPECT_EQ(m.getArgument(1).type(), Formattable::NUMBER);
            EXPECT_EQ(m.getArgument(1).doubleValue(), c.position);
            EXPECT_EQ(text(m), c.expanded);
        }

        // The buffer form fails the same way.
        char buf[64];
        EXPECT_THROW(f.format(buf, sizeof(buf)), lang::FormatException) << c.pattern;
    }
}

TEST(FormatTest, MalformedMessageFailsWhenTheExceptionIsMade)
{
    EXPECT_THROW(lang::Exception(Format("{5}")), lang::FormatException);
    try
    {
        // The constructor itself must throw, so that a bad message shows where the exception is
        // made and not later in a handler that wants its text. The caller then gets a
        // FormatException in place of the Exception.
        lang::Exception e(Format("{5}"));
        ADD_FAILURE();
    }
    catch (const lang::FormatException& e)
    {
        EXPECT_EQ(text(e.getMessage()), "Failed to format \"{5}\", invalid argument index at 1");
    }
}

TEST(FormatTest, LongMessagesComeBackWhole)
{
    const std::string long2000(2000, 'm');
    const Format plain(long2000.c_str());
    EXPECT_EQ(text(plain), long2000);

    char buf[10];
    // Filled with Q so that the terminating zero the check below relies on has to come from
    // format().
    memset(buf, 'Q', sizeof(buf));
    // The result is 2000 characters plus the zero, although only 9 characters and a zero fit.
    EXPECT_EQ(plain.format(buf, sizeof(buf)), 2001);
    EXPECT_EQ(std::string(buf), std::string(9, 'm'));

    // The same through an argument, and around the 512-byte stack buffer.
    for (int n : {510, 511, 512, 513, 2000})
    {
        // With 510 the two brackets bring the text to 512 characters, or 513 bytes with the zero,
        // just past the stack buffer. The result is therefore n + 3.
        const std::string arg(static_cast<size_t>(n), 'z');
        const Format f("<{0}>", arg.c_str());
        EXPECT_EQ(text(f), "<" + arg + ">") << n;
        EXPECT_EQ(f.format(buf, sizeof(buf)), n + 3) << n;
        EXPECT_STREQ(buf, "<zzzzzzzz");
    }
}

TEST(FormatTest, BufferExpansionCutsButCountsEverything)
{
    struct Case
    {
        int size;
        int result;
        const char* written;
    };
    // "ab" + "xyz" + "c" + "3.5" = "abxyzc3.5"
    const Case cases[] = {
        {1, 10, ""},
        {2, 10, "a"},
        {3, 10, "ab"},
        {4, 10, "abx"},
        {6, 10, "abxyz"},
        {7, 10, "abxyzc"},
        {9, 10, "abxyzc3."},
        {10, 10, "abxyzc3.5"},
        {40, 10, "abxyzc3.5"},
    };
    // A result larger than the size tells the caller that text was cut; size 10 is the exact fit.
    // The cut may fall inside an argument, as size 4 gives "abx", or inside a number, as size 9
    // gives "abxyzc3.".
    const Format f("ab{0}c{1}", "xyz", 3.5);
    for (const Case& c : cases)
    {
        char buf[48];
        memset(buf, 'Q', sizeof(buf));
        EXPECT_EQ(f.format(buf, c.size), c.result) << c.size;
        EXPECT_STREQ(buf, c.written) << c.size;
        // The byte right behind the given size must keep its Q. buf is larger than the largest
        // size, 40, so this byte exists in each case.
        EXPECT_EQ(buf[c.size], 'Q') << "wrote past the buffer with size " << c.size;
    }

    char untouched[2] = {'Q', 0};
    // With no room at all nothing is written, not even a zero, and the result is 1 instead of the
    // full count of 10. The needed size cannot be asked for this way.
    EXPECT_EQ(f.format(untouched, 0), 1);
    EXPECT_EQ(f.format(untouched, -5), 1);
    EXPECT_EQ(untouched[0], 'Q');

    char one[2] = {'Q', 'Q'};
    EXPECT_EQ(Format().format(one, 2), 1);
    EXPECT_EQ(one[0], 0);
}

TEST(FormatTest, ArgumentCountsAndKinds)
{
    Formattable args[12];
    for (int i = 0; i < 12; ++i)
        args[i] = Formattable(i * 10);

    // Twelve arguments are offered but ten are kept, which matches an index of one digit, 0 to 9.
    const Format twelve("{9}", 12, args);
    EXPECT_EQ(twelve.arguments(), 10);
    EXPECT_EQ(text(twelve), "90");

    const Format three("{0}{1}{2}", 3, args);
    EXPECT_EQ(three.arguments(), 3);
    // Asking for an argument past the count gives kind NONE, whereas a pattern that names one
    // fails, as the next check shows.
    EXPECT_EQ(three.getArgument(3).type(), Formattable::NONE);
    EXPECT_THROW(Format("{3}", 3, args).format(), lang::FormatException);

    // A slot of kind none inside the count expands to nothing.
    Formattable gap[2] = {Formattable("x"), Formattable()};
    EXPECT_EQ(text(Format("[{1}]{0}", 2, gap)), "[]x");

    // The first value is a literal 0, which could also convert to a null char pointer; it has to
    // be taken as a number.
    const Format ten("{0}{1}{2}{3}{4}{5}{6}{7}{8}{9}", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(ten.arguments(), 10);
    EXPECT_EQ(text(ten), "0123456789");

    Format f;
    EXPECT_EQ(f.arguments(), 0);
    f.setPattern("plain");
    EXPECT_EQ(text(f), "plain");
    EXPECT_STREQ(f.pattern().c_str(), "plain");

    const Formattable s(String("str"));
    EXPECT_EQ(s.type(), Formattable::STRING);
    EXPECT_STREQ(s.stringValue().c_str(), "str");
    // 2.5 is exact in binary, so the float widens to the same double and can be compared for
    // equality.
    const Formattable n(2.5f);
    EXPECT_EQ(n.type(), Formattable::NUMBER);
    EXPECT_EQ(n.doubleValue(), 2.5);
    EXPECT_EQ(Formattable().type(), Formattable::NONE);

    // Numbers of every integer type, and 0, become numbers.
    EXPECT_EQ(text(Format("{0} {1} {2} {3}", 0, 7u, -3L, static_cast<size_t>(9))), "0 7 -3 9");
}

TEST(FormatTest, StringArgumentsIgnoreNumberFormats)
{
    // The zeros and the x would shape a number; a string is inserted as it is, and the format
    // causes no error.
    EXPECT_EQ(text(Format("{0,000.00x}", "text")), "text");
    // A zero byte inside a string argument ends the expanded String there.
    EXPECT_EQ(text(Format("a{0}c", String("b\0z", 3))), "ab");
}

} // namespace
