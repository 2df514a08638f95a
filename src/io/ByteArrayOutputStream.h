#ifndef IO_BYTEARRAYOUTPUTSTREAM_H
#define IO_BYTEARRAYOUTPUTSTREAM_H

#include "io/OutputStream.h"
#include "lang/Array.h"

namespace io
{

/**
 * Appends written bytes to a byte array, either one the stream owns or one
 * borrowed from the caller, who then reads the result from its own array.
 */
class ByteArrayOutputStream :
    public OutputStream
{
public:
    /** Creates and owns a new array with room for capacity bytes, length 0. */
    explicit ByteArrayOutputStream(int capacity);

    /**
     * Borrows the caller's array and sets its length to 0 at once (its
     * earlier content is lost). The caller keeps ownership and must keep
     * the array alive for the stream's lifetime.
     */
    explicit ByteArrayOutputStream(lang::Array<unsigned char>* array);

    /** Deletes the array only when the stream owns it. */
    ~ByteArrayOutputStream() override;

    ByteArrayOutputStream(const ByteArrayOutputStream&) = delete;
    ByteArrayOutputStream& operator=(const ByteArrayOutputStream&) = delete;

    /** Appends count bytes; a count of 0 or less changes nothing. */
    void write(const void* data, int count) override;

    /** "ByteArrayOutputStream". */
    lang::String toString() const override;

    /** Number of bytes in the target array. */
    int size() const;

    /** Sets the target's length to 0; its capacity is kept. */
    void reset();

    /** The array the stream appends to. */
    lang::Array<unsigned char>& array();
    const lang::Array<unsigned char>& array() const;

private:
    lang::Array<unsigned char>* m_target;
    bool m_borrowed;
};

} // io

#endif // IO_BYTEARRAYOUTPUTSTREAM_H
