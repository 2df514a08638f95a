#ifndef LANG_INTEGER_H
#define LANG_INTEGER_H

namespace lang
{

/** Parsing of 32-bit integers from text. */
class Integer
{
public:
    /**
     * Base-10 conversion by the C library's strtol rules: leading
     * whitespace, an optional sign, digits; end receives the position after
     * the digits (the start of the text when there are none, which gives 0).
     * Values beyond the 32-bit range give INT_MAX or INT_MIN on every
     * platform. Never fails; err is never written.
     */
    static int parse(const char* text, const char** end = nullptr, int* err = nullptr);
};

} // namespace lang

#endif // LANG_INTEGER_H
