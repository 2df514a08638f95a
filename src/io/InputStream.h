#ifndef IO_INPUTSTREAM_H
#define IO_INPUTSTREAM_H

#include "lang/Object.h"
#include "lang/String.h"

namespace io
{

/**
 * Abstract source of bytes; every loader of the system reads through one.
 * Streams are reference-counted and belong to one thread at a time.
 */
class InputStream :
    public lang::Object
{
public:
    /**
     * Origin of a seek; the values equal the origins of the C library's
     * fseek. Any other int may arrive and is handled by each stream.
     */
    enum SeekMode : int
    {
        /** Offset from the start of the stream. */
        SEEKMODE_BEGIN = 0,
        /** Offset from the current position. */
        SEEKMODE_CURRENT = 1,
        /** Offset from the end of the stream. */
        SEEKMODE_END = 2,
    };

    ~InputStream() override;

    /**
     * Reads up to count bytes into buffer.
     * @return Number of bytes placed in the buffer; 0 at the end of the stream.
     */
    virtual int read(void* buffer, int count) = 0;

    /**
     * Skips up to count bytes. The default reads and discards them in
     * chunks of at most 256 bytes through read().
     * @return Number of bytes skipped; less than count when the stream ended first.
     */
    virtual int skip(int count);

    /**
     * Moves the read position.
     * @return true when the position was set.
     */
    virtual bool seek(int offset, SeekMode mode) = 0;

    /** Bytes left to read, or a negative value when the stream cannot tell. */
    virtual int available() const = 0;

    /** The stream's name for messages. */
    virtual lang::String toString() const = 0;
};

} // io

#endif // IO_INPUTSTREAM_H
