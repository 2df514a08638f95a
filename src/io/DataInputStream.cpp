/*
 * Decodes big-endian values from the wrapped source. The typed reads get their bytes through
 * readFully, the one place where a short read becomes an exception, so the decoding after it can
 * rely on complete data. Texts first pass readUTFLength, which consumes the two count bytes; the
 * text bytes must be read next to keep the stream in step. Bytes consumed before an exception are
 * not put back.
 */
#include "io/DataInputStream.h"
#include "io/IOException.h"
#include "lang/ByteOrder.h"
#include "lang/Format.h"
#include "lang/UTFConverter.h"
#include "lang/throwError.h"
#include <cstring>

namespace io
{

DataInputStream::DataInputStream(InputStream* source) :
    FilterInputStream(source)
{
}

DataInputStream::~DataInputStream()
{
}

int DataInputStream::read(void* buffer, int count)
{
    return FilterInputStream::read(buffer, count);
}

int DataInputStream::skip(int count)
{
    return FilterInputStream::skip(count);
}

bool DataInputStream::seek(int offset, SeekMode mode)
{
    return FilterInputStream::seek(offset, mode);
}

void DataInputStream::readFully(void* buffer, int count)
{
    // There is no retry here: any count other than the requested one is treated as the end of the
    // file.
    if (FilterInputStream::read(buffer, count) != count)
        lang::throwError(IOException(lang::Format("Unexpected end of file in {0}.", toString())));
}

bool DataInputStream::readBoolean()
{
    unsigned char b;
    readFully(&b, 1);
    return b != 0;
}

int DataInputStream::readByte()
{
    unsigned char b;
    readFully(&b, 1);
    return b;
}

int DataInputStream::readChar()
{
    unsigned char b;
    readFully(&b, 1);
    return b;
}

lang::String DataInputStream::readChars(int count)
{
    // Chunks of 249 bytes, each appended as zero-terminated text: a zero
    // byte from the stream drops the rest of its chunk.
    const int chunkSize = 249;
    lang::String result;
    char chunk[256];
    int done = 0;
    // A count of 600 is taken as 249, 249 and 102 bytes, and a count of 0 or less gives an empty
    // string.
    while (done < count)
    {
        int n = 0;
        while (done < count && n < chunkSize)
        {
            chunk[n++] = (char)readChar();
            ++done;
        }
        chunk[n] = 0;
        result.append(chunk);
    }
    return result;
}

double DataInputStream::readDouble()
{
    double v;
    readBE(&v, sizeof(v));
    return v;
}

float DataInputStream::readFloat()
{
    float v;
    readBE(&v, sizeof(v));
    return v;
}

int DataInputStream::readInt()
{
    unsigned char b[4];
    readFully(b, 4);
    // The unsigned casts keep a high first byte from being shifted into the sign bit of an int: FF
    // FF FF FE becomes 0xFFFFFFFE, returned as -2.
    const unsigned v = ((unsigned)b[0] << 24) | ((unsigned)b[1] << 16) | ((unsigned)b[2] << 8) | (unsigned)b[3];
    return (int)v;
}

int DataInputStream::readShort()
{
    unsigned char b[2];
    readFully(b, 2);
    // The cast to short extends the sign: FF FE is 65534 unsigned and comes back as -2.
    // readUTFLength depends on this to recognise counts from 0x8000 up as negative.
    return (short)(((unsigned)b[0] << 8) | (unsigned)b[1]);
}

// count must not exceed 8, the size of the local buffer. On a little-endian machine the bytes are
// mirrored first: 3F 80 00 00 becomes 00 00 80 3F, the float 1.0.
void DataInputStream::readBE(void* buffer, int count)
{
    unsigned char bytes[8];
    readFully(bytes, count);
    if (lang::isLittleEndianMachine())
    {
        for (int i = 0, j = count - 1; i < j; ++i, --j)
        {
            const unsigned char t = bytes[i];
            bytes[i] = bytes[j];
            bytes[j] = t;
        }
    }
    std::memcpy(buffer, bytes, count);
}

int DataInputStream::readUTFLength()
{
    const int length = readShort();
    if (length < 0)
        lang::throwError(IOException(lang::Format("Invalid UTF-8 data in {0}.", toString())));
    return length;
}

lang::String DataInputStream::readUTF()
{
    const int length = readUTFLength();
    if (length == 0)
        return lang::String();
    // The scratch array grows but is not shrunk here, so it may hold the tail of a longer earlier
    // text; the explicit length below keeps that out of the result.
    if (m_scratch.size() < length)
        m_scratch.resize(length, 0);
    readFully(m_scratch.data(), length);
    return lang::String(m_scratch.data(), length, lang::UTFConverter(lang::UTFConverter::UTF8));
}

void DataInputStream::readUTF(char* buffer, int size)
{
    const int length = readUTFLength();
    // Equality fails too, because the zero byte needs a place: a text of 10 bytes needs size 11.
    // The test precedes the read, so buffer is untouched when it throws.
    if (length >= size)
        lang::throwError(IOException(lang::Format("Too small buffer ({0}) for UTF-8 data in {1}.", size, toString())));
    readFully(buffer, length);
    buffer[length] = 0;
}

void DataInputStream::readUTF(lang::Array<char>& out)
{
    const int length = readUTFLength();
    // The extra byte is for the terminator, so out.size() is one more than the text length, and 1
    // for an empty text.
    out.resize(length + 1, 0);
    readFully(out.data(), length);
    out[length] = 0;
}

} // io
