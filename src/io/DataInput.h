#ifndef IO_DATAINPUT_H
#define IO_DATAINPUT_H

#include "lang/String.h"

namespace io
{

/**
 * Typed reads of big-endian binary data. Every typed read delivers the
 * whole value or throws io::IOException; callers never check counts.
 * Texts are a signed 16-bit big-endian byte count followed by that many
 * bytes of UTF-8.
 */
class DataInput
{
public:
    virtual int skip(int count) = 0;
    virtual int read(void* buffer, int count) = 0;

    /** Reads exactly count bytes or throws. */
    virtual void readFully(void* buffer, int count) = 0;
    /** One byte; true when it is not 0. */
    virtual bool readBoolean() = 0;
    /** One byte as an unsigned value 0...255. */
    virtual int readByte() = 0;
    /** One byte as an unsigned value 0...255 (characters are single bytes). */
    virtual int readChar() = 0;
    /** count single bytes as a string; a zero byte ends its chunk of 249 bytes. */
    virtual lang::String readChars(int count) = 0;
    virtual double readDouble() = 0;
    virtual float readFloat() = 0;
    virtual int readInt() = 0;
    /** Signed 16-bit value, sign-extended. */
    virtual int readShort() = 0;
    /** A text, with malformed UTF-8 bytes dropped. */
    virtual lang::String readUTF() = 0;
    /** A text's raw bytes and a zero byte into buffer; size counts the zero byte. */
    virtual void readUTF(char* buffer, int size) = 0;

protected:
    ~DataInput() = default;
};

} // io

#endif // IO_DATAINPUT_H
