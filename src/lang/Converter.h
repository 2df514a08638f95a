#ifndef LANG_CONVERTER_H
#define LANG_CONVERTER_H

#include "lang/Object.h"

namespace lang
{

/**
 * Interface of a text encoding: decodes one code point from bytes and
 * encodes one code point into bytes. Code points are signed 32-bit values.
 */
class Converter :
    public Object
{
public:
    ~Converter() override;

    /**
     * Reads one code point from [begin, end).
     * On success returns true and stores the code point and the number of
     * bytes it took. On failure returns false and stores in srcBytes why
     * (see the implementation); never reads at or beyond end.
     */
    virtual bool decode(const void* begin, const void* end, int* srcBytes, int* codepoint) const = 0;

    /**
     * Writes one code point into [begin, end).
     * On success returns true and stores the number of bytes written.
     * On failure (too little space, or a code point the encoding cannot
     * hold) returns false, writes nothing and stores a count of 0.
     */
    virtual bool encode(void* begin, void* end, int* dstBytes, int codepoint) const = 0;
};

} // lang

#endif // LANG_CONVERTER_H
