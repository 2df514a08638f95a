/*
 * Expands a message pattern by copying its literal bytes and letting each selected argument write
 * its own text in place. One pass both writes and measures: the write position keeps counting past
 * the end of the buffer, so the result tells how much room a retry needs. The String version
 * relies on this, trying a stack buffer first and a heap block second. A malformed placeholder
 * ends the pass with an exception.
 */
#include "lang/Format.h"
#include "lang/Character.h"
#include "lang/FormatException.h"
#include "lang/throwError.h"
#include <climits>
#include <cstdlib>
#include <memory>

namespace lang
{

namespace
{

[[noreturn]] void fail(const char* message, const String& pattern, int position)
{
    // The malformed pattern travels as an argument, not as the pattern, so expanding this message
    // never parses it again.
    throwError(FormatException(Format(message, pattern, position)));
}

struct FreeDeleter
{
    // Memory from calloc has to go back through free, not delete.
    void operator()(char* p) const
    {
        free(p);
    }
};

} // namespace

Format::Format() :
    m_args(0)
{
}

Format::Format(const String& pattern) :
    m_pattern(pattern),
    m_args(0)
{
}

Format::Format(const String& pattern, int count, const Formattable* args) :
    m_pattern(pattern),
    m_args(0)
{
    while (m_args < count && m_args < MAX_ARGUMENTS)
    {
        m_arg[m_args] = args[m_args];
        ++m_args;
    }
}

void Format::setPattern(const String& pattern)
{
    m_pattern = pattern;
}

int Format::format(char* buf, int size) const
{
    if (size <= 0)
        return 1;
    const int length = m_pattern.length();
    if (length == 0)
    {
        buf[0] = 0;
        return 1;
    }

    const char* pat = m_pattern.c_str();
    int p = 0;
    bool escaped = false;
    for (int i = 0; i < length; ++i)
    {
        const char c = pat[i];
        if (!escaped && c == '\\')
        {
            // The backslash itself yields no output, so one at the very end of the pattern
            // vanishes.
            escaped = true;
            continue;
        }

        if (!escaped && c == '{' && i + 1 < length)
        {
            const int open = i + 1;
            const int close = m_pattern.indexOf('}', open);
            if (close < 0)
                fail("Failed to format \"{0}\", '}' not found after {1}", m_pattern, open);
            if (close == open)
                fail("Failed to format \"{0}\", argument index not found at {1}", m_pattern, open);
            if (!Character::isDigit(static_cast<unsigned char>(pat[open])))
                fail("Failed to format \"{0}\", digit expected at {1}", m_pattern, open);
            const int index = pat[open] - '0';
            if (index >= m_args)
                fail("Failed to format \"{0}\", invalid argument index at {1}", m_pattern, open);

            int formatStart = open + 1;
            if (pat[formatStart] == ',')
                ++formatStart;

            // The argument writes into the space left, but p always advances
            // by its full length so that the result tells the whole size.
            const int space = p < size ? size - p : 0;
            char* out = p < size ? buf + p : buf + size;
            const int written = m_arg[index].format(out, space, m_pattern, formatStart);
            // Summed in 64 bits and capped so that p + 1 still fits an int. For "a{0}b" with the
            // number 7, p goes 1, 2, 3 and the result is 4.
            p = (static_cast<long long>(p) + written > INT_MAX - 2) ? INT_MAX - 2 : p + written;
            i = close;
            escaped = false;
            continue;
        }

        if (p < size)
            buf[p] = c;
        if (p < INT_MAX - 2)
            ++p;
        escaped = false;
    }

    // A cut text gives up the last byte of the buffer to the terminator.
    buf[p < size ? p : size - 1] = 0;
    return p + 1;
}

String Format::format() const
{
    char buf[512];
    const int needed = format(buf, static_cast<int>(sizeof(buf)));
    if (needed < static_cast<int>(sizeof(buf)))
        return String(buf);

    std::unique_ptr<char, FreeDeleter> big(static_cast<char*>(calloc(static_cast<std::size_t>(needed) + 2, 1)));
    if (!big)
        throw_OutOfMemoryException();
    format(big.get(), needed + 2);
    return String(big.get());
}

} // namespace lang
