#ifndef LANG_CHARACTER_H
#define LANG_CHARACTER_H

namespace lang
{

/**
 * Fixed ASCII character classes, without a locale. The argument is a byte
 * value; only 0-127 can be in a class, so bytes 0x80-0xFF of UTF-8 text are
 * never whitespace, digits or letters. Callers pass bytes read as unsigned
 * char (a negative value is in no class either).
 */
class Character
{
public:
    /** "0"-"9". */
    static bool isDigit(int c)              {return c >= '0' && c <= '9';}

    /** A-Z and a-z. */
    static bool isLetter(int c)             {return isUpperCase(c) || isLowerCase(c);}

    static bool isLetterOrDigit(int c)      {return isLetter(c) || isDigit(c);}

    /** a-z. */
    static bool isLowerCase(int c)          {return c >= 'a' && c <= 'z';}

    /** A-Z. */
    static bool isUpperCase(int c)          {return c >= 'A' && c <= 'Z';}

    /** Space, tab, line feed, vertical tab, form feed and carriage return. */
    static bool isWhitespace(int c)         {return c == ' ' || (c >= 0x09 && c <= 0x0D);}

    /** a-z mapped to A-Z; any other value unchanged. */
    static int toUpperCase(int c)           {return isLowerCase(c) ? c - 'a' + 'A' : c;}

    /** A-Z mapped to a-z; any other value unchanged. */
    static int toLowerCase(int c)           {return isUpperCase(c) ? c - 'A' + 'a' : c;}

    /** The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other value. */
    static int hexDigitValue(int c)
    {
        if (isDigit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
};

} // namespace lang

#endif // LANG_CHARACTER_H
