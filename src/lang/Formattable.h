#ifndef LANG_FORMATTABLE_H
#define LANG_FORMATTABLE_H

#include "lang/String.h"

namespace lang
{

/**
 * One argument of a message (Format): a number, held as double, or a string.
 *
 * Every integer, float, position and size becomes kind NUMBER; the integer
 * constructors only spare callers the ambiguity of 0 (pointer or number).
 */
class Formattable
{
public:
    enum Type
    {
        /** Not set: expands to nothing. */
        NONE = 0,
        NUMBER = 1,
        STRING = 2,
    };

    /** Kind none, empty text. */
    Formattable();

    Formattable(double value);
    Formattable(float value)                : Formattable(static_cast<double>(value)) {}
    Formattable(int value)                  : Formattable(static_cast<double>(value)) {}
    Formattable(unsigned int value)         : Formattable(static_cast<double>(value)) {}
    Formattable(long value)                 : Formattable(static_cast<double>(value)) {}
    Formattable(unsigned long value)        : Formattable(static_cast<double>(value)) {}
    Formattable(long long value)            : Formattable(static_cast<double>(value)) {}
    Formattable(unsigned long long value)   : Formattable(static_cast<double>(value)) {}

    /** Kind string, a copy of the text (the pointer must not be null). */
    Formattable(const char* text);

    /** Kind string, a copy of the text. */
    Formattable(const String& text);

    /** The kind: NONE (0), NUMBER (1) or STRING (2). */
    Type type() const                       {return m_type;}

    double doubleValue() const              {return m_value;}

    String stringValue() const              {return m_text;}

    /**
     * Expands this argument into buf (at most size - 1 bytes, terminated when
     * size > 0). For a number, the number format is read from pattern at
     * formatStart up to the next "}". Returns the full length of the
     * argument's text, which may exceed what was written.
     */
    int format(char* buf, int size, const String& pattern, int formatStart) const;

private:
    double m_value;
    String m_text;
    Type m_type;
};

} // namespace lang

#endif // LANG_FORMATTABLE_H
