/*
 * Checks the character classes and mappings of lang::Character, which know ASCII only and take an
 * int. The tables hold the ends of each range together with the values just outside it, where a
 * wrong comparison would show. Bytes from 0x80 up belong to no class and are not mapped, so UTF-8
 * text passes through unchanged.
 */
#include "lang/Character.h"
#include <gtest/gtest.h>

namespace
{

using lang::Character;

TEST(CharacterTest, AsciiClassesAtTheirBorders)
{
    struct Case
    {
        int c;
        bool digit;
        bool letter;
        bool lower;
        bool upper;
        bool space;
    };
    // Space stands apart from the range 0x09 to 0x0D, whose outer neighbours are 0x08 and 0x0E.
    // The -1 matters to a lookup table, which would be read out of bounds if indexed with it.
    const Case cases[] = {
        {'0', true, false, false, false, false},
        {'9', true, false, false, false, false},
        {'/', false, false, false, false, false},
        {':', false, false, false, false, false},
        {'A', false, true, false, true, false},
        {'Z', false, true, false, true, false},
        {'@', false, false, false, false, false},
        {'[', false, false, false, false, false},
        {'a', false, true, true, false, false},
        {'z', false, true, true, false, false},
        {'`', false, false, false, false, false},
        {'{', false, false, false, false, false},
        {' ', false, false, false, false, true},
        {0x09, false, false, false, false, true},
        {0x0D, false, false, false, false, true},
        {0x08, false, false, false, false, false},
        {0x0E, false, false, false, false, false},
        {0x00, false, false, false, false, false},
        {0x7F, false, false, false, false, false},
        {-1, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Character::isDigit(c.c), c.digit) << c.c;
        EXPECT_EQ(Character::isLetter(c.c), c.letter) << c.c;
        EXPECT_EQ(Character::isLetterOrDigit(c.c), c.letter || c.digit) << c.c;
        EXPECT_EQ(Character::isLowerCase(c.c), c.lower) << c.c;
        EXPECT_EQ(Character::isUpperCase(c.c), c.upper) << c.c;
        EXPECT_EQ(Character::isWhitespace(c.c), c.space) << c.c;
    }
}

// Bytes of UTF-8 sequences (0x80-0xFF, whether char is signed or not) are
// in no class, so they pass through trimming, tokenising and case mapping.
TEST(CharacterTest, BytesAbove127AreInNoClass)
{
    for (int b = 0x80; b <= 0xFF; ++b)
    {
        // The cast to char may give a negative number, such as -23 for 0xE9 where char is signed;
        // the cast to unsigned char brings it back to 233.
        const int asUnsigned = static_cast<unsigned char>(static_cast<char>(b));
        for (int c : {b, asUnsigned})
        {
            EXPECT_FALSE(Character::isDigit(c)) << b;
            EXPECT_FALSE(Character::isLetter(c)) << b;
            EXPECT_FALSE(Character::isLetterOrDigit(c)) << b;
            EXPECT_FALSE(Character::isLowerCase(c)) << b;
            EXPECT_FALSE(Character::isUpperCase(c)) << b;
            EXPECT_FALSE(Character::isWhitespace(c)) << b;
            // A Latin-1 mapping would turn 0xE9 into 0xC9 and so damage the UTF-8 sequence the
            // byte is part of.
            EXPECT_EQ(Character::toUpperCase(c), c) << b;
            EXPECT_EQ(Character::toLowerCase(c), c) << b;
        }
    }
}

TEST(CharacterTest, CaseMapping)
{
    EXPECT_EQ(Character::toUpperCase('a'), 'A');
    EXPECT_EQ(Character::toUpperCase('z'), 'Z');
    EXPECT_EQ(Character::toUpperCase('A'), 'A');
    // '{' follows 'z', and '@' comes before 'A'. Shifted by the case distance of 32 they would
    // become '[' and '`', so the range has to be checked first.
    EXPECT_EQ(Character::toUpperCase('{'), '{');
    EXPECT_EQ(Character::toLowerCase('Z'), 'z');
    EXPECT_EQ(Character::toLowerCase('@'), '@');
}

} // namespace

TEST(CharacterTest, HexDigitValuesAndTheBytesAroundThem)
{
    // -1 marks a character that is no digit, since 0 is a valid value. '@' and '`' come right
    // before the letters and would give 9 by the letters' arithmetic. 0xE6 is 'f' with the top bit
    // set, so code that dropped that bit would return 15.
    const struct
    {
        int c;
        int value;
    } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'/', -1}, {':', -1},
                 {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {0, -1}, {0xE6, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, lang::Character::hexDigitValue(c.c)) << c.c;
}
