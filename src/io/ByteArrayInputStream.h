#ifndef IO_BYTEARRAYINPUTSTREAM_H
#define IO_BYTEARRAYINPUTSTREAM_H

#include "io/InputStream.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace io
{

/**
 * Readable copy of bytes held in memory.
 *
 * The read position always stays within 0...size: a seek to a target
 * outside the content is refused, so read() never returns a negative
 * count and never touches memory outside the content.
 */
class ByteArrayInputStream :
    public InputStream
{
public:
    /** Empty content, empty name, position 0. */
    ByteArrayInputStream();

    /** Content is a copy of the count bytes (see reset()), position 0. */
    ByteArrayInputStream(const void* bytes, int count);

    /**
     * Drains source into the content: reads until the source ends (or, when
     * the source tells its length, until that many bytes came), so that the
     * content holds exactly the bytes delivered. The name becomes the
     * source's toString(). The source is left where its reads stopped.
     */
    explicit ByteArrayInputStream(InputStream& source);

    ~ByteArrayInputStream() override;

    /** Copies min(count, available()) bytes and moves the position by that many. */
    int read(void* buffer, int count) override;

    /** Moves the position by min(count, available()); never past the end. */
    int skip(int count) override;

    /**
     * Mode 0 sets the position to offset, mode 1 adds offset to it, mode 2
     * sets it to size + offset.
     * Another mode changes nothing and answers true.
     * @return false, with the position unchanged, for a target before the
     *         start or past the end of the content.
     */
    bool seek(int offset, SeekMode mode) override;

    /** size - position; never negative. */
    int available() const override;

    /** The name when it is not empty, else "ByteArrayInputStream". */
    lang::String toString() const override;

    /** First byte of the content, through which callers may fill it in place. */
    char* data();
    const char* data() const;

    /** Content length in bytes. */
    int size() const;

    /**
     * Sets the content's length to count (a negative count counts as 0) and
     * the position to 0. When bytes is given the count bytes are copied in;
     * without bytes the bytes held below the new length are kept and added
     * bytes are zero, so a caller can size a buffer and fill it through data().
     */
    void reset(const void* bytes, int count);

protected:
    /** Sets the name toString() reports. */
    void setName(const lang::String& name);

private:
    lang::Array<char> m_content;
    lang::String m_name;
    int m_position;

    void drain(InputStream& source);
};

} // io

#endif // IO_BYTEARRAYINPUTSTREAM_H
