#ifndef IO_FILTERINPUTSTREAM_H
#define IO_FILTERINPUTSTREAM_H

#include "io/InputStream.h"

namespace io
{

/**
 * Forwards to another stream and counts the bytes that pass.
 * The wrapped stream is neither owned nor reference-counted: the caller
 * keeps it alive for the filter's lifetime.
 */
class FilterInputStream :
    public InputStream
{
public:
    explicit FilterInputStream(InputStream* source);
    ~FilterInputStream() override;

    /** The source's read; what it delivers is added to bytesRead(). */
    int read(void* buffer, int count) override;

    /** The source's skip; what it skipped is added to bytesRead(). */
    int skip(int count) override;

    /**
     * The source's seek. When it succeeds, mode 0 sets bytesRead() to
     * offset, mode 1 adds offset to it and mode 2 leaves it unchanged.
     */
    bool seek(int offset, SeekMode mode) override;

    /** The source's. */
    int available() const override;

    /** The source's. */
    lang::String toString() const override;

    /** Bytes consumed through this filter. */
    int bytesRead() const;

private:
    InputStream* m_source;
    int m_bytesRead;
};

} // io

#endif // IO_FILTERINPUTSTREAM_H
