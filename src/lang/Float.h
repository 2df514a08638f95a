#ifndef LANG_FLOAT_H
#define LANG_FLOAT_H

namespace lang
{

/** Parsing of 32-bit floating-point numbers from text. */
class Float
{
public:
    /**
     * Scans a decimal number with String::scanDouble and rounds it to the
     * nearest float (magnitudes beyond the float range give a signed
     * infinity). end receives the scan's end position. With err given, the
     * scan's error code is stored there and the scanned value (0 on error)
     * is returned; without it, a malformed number throws FormatException
     * "Double::parse({0}) failed" with the text as argument.
     */
    static float parse(const char* text, const char** end = nullptr, int* err = nullptr);
};

} // namespace lang

#endif // LANG_FLOAT_H
