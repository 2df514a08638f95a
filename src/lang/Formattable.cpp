/*
 * Turns one message argument into text: a string is used as stored, while a number goes through a
 * printf conversion built from the format part of the pattern. The text is made in full before the
 * final copy cuts it to the buffer, so the returned length does not depend on the space given.
 * Format::format adds that length to its write position, which is how it measures a whole message.
 */
#include "lang/Formattable.h"
#include "lang/Math.h"
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace lang
{

Formattable::Formattable() :
    m_value(0.0),
    m_type(NONE)
{
}

Formattable::Formattable(double value) :
    m_value(value),
    m_type(NUMBER)
{
}

Formattable::Formattable(const char* text) :
    m_value(0.0),
    m_text(text),
    m_type(STRING)
{
}

Formattable::Formattable(const String& text) :
    m_value(0.0),
    m_text(text),
    m_type(STRING)
{
}

int Formattable::format(char* buf, int size, const String& pattern, int formatStart) const
{
    const char* text = "";
    int length = 0;

    // Number text: normally within the 32-byte scratch area; a wider one
    // (a long precision, a huge fixed-point value) is made on the heap so
    // that it is never cut.
    char scratch[32];
    Array<char> wide;

    if (m_type == STRING)
    {
        // Borrowed from m_text without a copy; a number format in the placeholder has no effect on
        // a string.
        text = m_text.c_str();
        length = m_text.length();
    }
    else if (m_type == NUMBER)
    {
        char conversion[32];
        char letter = 0;
        int width = 0;
        int precision = 0;
        bool fixed = false;
        bool fraction = false;

        const char* fmt = pattern.c_str();
        // "{0,#.##}" sets fixed and precision 2, giving "%.2f", so 3.14159 prints as 3.14.
        // "{0,000}" counts width 3, giving "%03.0f", so 7 prints as 007. Characters without a
        // meaning here are skipped.
        for (int i = formatStart; i < pattern.length() && fmt[i] != '}'; ++i)
        {
            const char c = fmt[i];
            if (c == 'x' || c == 'X' || c == 'd' || c == 'i')
            {
                // The letter decides alone: a width or precision counted before it is not used.
                letter = c;
                break;
            }
            if (c == '.')
            {
                fraction = true;
            }
            else if (c == '0')
            {
                if (fraction)
                {
                    ++precision;
                }
                else
                {
                    ++width;
                    fixed = true;
                }
            }
            else if (c == '#')
            {
                if (fraction)
                    ++precision;
                else
                    fixed = true;
            }
        }

        int needed;
        if (letter != 0)
        {
            snprintf(conversion, sizeof(conversion), "%%%c", letter);
            const int value = Math::toInt32(m_value);
            // The hexadecimal conversions take an unsigned int, so -1 prints as ffffffff.
            if (letter == 'x' || letter == 'X')
                needed = snprintf(scratch, sizeof(scratch), conversion, static_cast<unsigned int>(value));
            else
                needed = snprintf(scratch, sizeof(scratch), conversion, value);
        }
        else
        {
            if (precision == 0 && !fixed)
                snprintf(conversion, sizeof(conversion), "%%g");
            else if (width == 0)
                snprintf(conversion, sizeof(conversion), "%%.%if", precision);
            else
                snprintf(conversion, sizeof(conversion), "%%0%i.%if", width, precision);

            // A NaN prints as "nan" whatever its sign bit, which machines
            // set apart for the same computation (0/0 is -nan on x86).
            const double shown = std::isnan(m_value) ? std::fabs(m_value) : m_value;
            needed = snprintf(scratch, sizeof(scratch), conversion, shown);
            // snprintf reports the uncut length without the terminator: 1e40 under "%.2f" needs 44
            // characters, so 45 bytes are reserved and the number is printed again.
            if (needed >= static_cast<int>(sizeof(scratch)))
            {
                wide.resize(needed + 1, 0);
                needed = snprintf(wide.data(), static_cast<std::size_t>(needed) + 1, conversion, shown);
            }
        }

        // A failed conversion expands to nothing; a negative length must not reach the copy below.
        if (needed < 0)
            needed = 0;
        text = wide.size() > 0 ? wide.data() : scratch;
        length = needed;
    }

    if (size > 0)
    {
        // One byte is kept for the terminator: "hello" with size 4 writes "hel" and still returns
        // 5.
        const int n = length < size - 1 ? length : size - 1;
        memcpy(buf, text, static_cast<std::size_t>(n));
        buf[n] = 0;
    }
    return length;
}

} // namespace lang
