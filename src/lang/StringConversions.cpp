// The String conversions to and from other text encodings. Each walks the
// text one code point at a time through a Converter; a decode failure skips
// exactly one input byte, whatever the converter reported, so malformed input
// is dropped byte by byte and the walk always advances.
#include "lang/String.h"
#include "lang/UTFConverter.h"

namespace lang
{

namespace
{

/**
 * Walks count bytes through a decoder and calls sink(codepoint) for every
 * code point read.
 */
template <class Sink>
void decodeEach(const unsigned char* data, int count, const Converter& decoder, Sink sink)
{
    const unsigned char* end = data + count;
    int pos = 0;
    while (pos < count)
    {
        int used = 1;
        int cp = 0;
        if (decoder.decode(data + pos, end, &used, &cp) && used > 0)
        {
            pos += used;
            sink(cp);
        }
        else
        {
            ++pos;
        }
    }
}

} // namespace

String::String(const void* data, int count, const Converter& decoder) :
    String()
{
    if (count <= 0)
        return;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const UTFConverter utf8(UTFConverter::UTF8);

    // First pass measures, so that the result is allocated once.
    int total = 0;
    decodeEach(bytes, count, decoder, [&](int cp)
    {
        unsigned char scratch[32];
        int written = 0;
        if (utf8.encode(scratch, scratch + sizeof(scratch), &written, cp))
            total += written;
    });
    if (total == 0)
        return;
    append(total, '\0');

    // Second pass writes into the storage, never past the measured end.
    unsigned char* out = reinterpret_cast<unsigned char*>(buffer());
    unsigned char* const outEnd = out + total;
    decodeEach(bytes, count, decoder, [&](int cp)
    {
        int written = 0;
        if (utf8.encode(out, outEnd, &written, cp))
            out += written;
    });
}

String String::fromUTF16(const short* text)
{
    int units = 0;
    if (text != nullptr)
    {
        while (text[units] != 0)
            ++units;
    }
    const UTFConverter utf16(UTFConverter::UTF16);
    return String(text, units * 2, utf16);
}

int String::getBytes(void* buf, int size, Converter& encoder) const
{
    if (m_len == 0)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buf);
    const UTFConverter utf8(UTFConverter::UTF8);
    int pos = 0;
    decodeEach(reinterpret_cast<const unsigned char*>(c_str()), m_len, utf8, [&](int cp)
    {
        unsigned char scratch[8];
        int written = 0;
        if (!encoder.encode(scratch, scratch + sizeof(scratch), &written, cp))
            return;
        for (int i = 0; i < written; ++i)
        {
            if (pos + i < size)
                out[pos + i] = scratch[i];
        }
        pos += written;
    });
    return pos;
}

int String::getUTF16(short* buf, int count) const
{
    if (count <= 0)
        return 0;
    UTFConverter utf16(UTFConverter::UTF16);
    int n = getBytes(buf, count * 2, utf16) / 2;
    if (n >= count)
        n = count - 1;
    buf[n] = 0;
    return n;
}

} // namespace lang
