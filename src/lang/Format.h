#ifndef LANG_FORMAT_H
#define LANG_FORMAT_H

#include "lang/Formattable.h"
#include "lang/String.h"
#include <initializer_list>
#include <type_traits>

namespace lang
{

/**
 * A message: a pattern with up to ten arguments, expanded only when shown.
 *
 * Pattern language: "{N}" with one digit N selects argument N, optionally
 * followed by a number format (one comma directly after the digit is
 * dropped): "{0,#.##}" = "{0#.##}". A backslash makes the next character
 * literal. "{" as the last character and any "}" outside a placeholder are
 * literal. A malformed placeholder throws FormatException:
 *   "Failed to format \"{0}\", '}' not found after {1}"
 *   "Failed to format \"{0}\", argument index not found at {1}"
 *   "Failed to format \"{0}\", digit expected at {1}"
 *   "Failed to format \"{0}\", invalid argument index at {1}"
 * with the whole pattern as {0} and the position after the "{" as {1}.
 *
 * Number formats: a letter x, X, d or i prints the value truncated to a
 * 32-bit integer with that printf conversion; otherwise "0" (width, before
 * the point), "#" and "." select fixed-point printing, and an empty format
 * prints with %g.
 */
class Format
{
public:
    /** The most arguments a message holds. */
    static const int MAX_ARGUMENTS = 10;

    /** Empty pattern, no arguments. */
    Format();

    /** Pattern, no arguments. */
    Format(const String& pattern);

    /** Pattern and one to ten arguments, each a number or a string. */
    template <class... More,
              std::enable_if_t<(std::is_constructible_v<Formattable, const More&> && ...), int> = 0>
    Format(const String& pattern, const Formattable& arg0, const More&... more) :
        Format(pattern, std::initializer_list<Formattable>{arg0, Formattable(more)...})
    {
        static_assert(sizeof...(More) < MAX_ARGUMENTS, "a message holds at most ten arguments");
    }

    /** Pattern and the first count arguments of an array (at most ten are kept). */
    Format(const String& pattern, int count, const Formattable* args);

    Format(const String& pattern, std::initializer_list<Formattable> args) :
        Format(pattern, static_cast<int>(args.size()), args.begin())
    {
    }

    void setPattern(const String& pattern);

    const String& pattern() const               {return m_pattern;}

    /** The argument count, 0 to 10. */
    int arguments() const                       {return m_args;}

    /** The argument in a slot (index 0-9). */
    const Formattable& getArgument(int index) const {return m_arg[index];}

    /**
     * Expands the message into buf, cutting what does not fit; always
     * terminated when size > 0. Returns the size the whole expansion needs,
     * terminator included (a result above size means the text was cut).
     */
    int format(char* buf, int size) const;

    /** Expands the whole message into a new String. */
    String format() const;

private:
    String m_pattern;
    int m_args;
    Formattable m_arg[MAX_ARGUMENTS];
};

} // namespace lang

#endif // LANG_FORMAT_H
