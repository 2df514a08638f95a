#ifndef LANG_UTFCONVERTER_H
#define LANG_UTFCONVERTER_H

#include "lang/Converter.h"

namespace lang
{

/**
 * Converter for ASCII, UTF-8, UTF-16 and UTF-32 in both byte orders.
 *
 * Decoding is lenient in the ways data files need (over-long UTF-8 forms,
 * surrogate code points and unpaired low surrogates pass through) but never
 * reads beyond the given end. A failed decode stores in the used-byte count:
 *   0  not enough input for one unit (no byte; fewer than 2 bytes of UTF-16;
 *      fewer than 4 bytes of UTF-32),
 *   1  UTF-8 only: a byte that cannot begin a sequence, or a sequence cut
 *      by the end of the input,
 *   2  UTF-16 only: a high surrogate without two more bytes for its pair.
 */
class UTFConverter :
    public Converter
{
public:
    enum EncodingType
    {
        ASCII = 1,
        UTF8 = 2,
        /** UTF-16 in the machine's byte order; resolved to UTF16_BE or UTF16_LE at construction. */
        UTF16 = 3,
        UTF16_BE = 4,
        UTF16_LE = 5,
        /** UTF-32 in the machine's byte order; resolved to UTF32_BE or UTF32_LE at construction. */
        UTF32 = 6,
        UTF32_BE = 7,
        UTF32_LE = 8,
    };

    explicit UTFConverter(EncodingType encoding);
    ~UTFConverter() override;

    bool decode(const void* begin, const void* end, int* srcBytes, int* codepoint) const override;
    bool encode(void* begin, void* end, int* dstBytes, int codepoint) const override;

    /** The encoding in use, with UTF16 and UTF32 resolved to a byte order. */
    EncodingType encoding() const;

private:
    int m_encoding;
};

} // lang

#endif // LANG_UTFCONVERTER_H
