/*
 * Passes each call to the wrapped stream and adjusts a running byte count from the result.
 */
#include "io/FilterInputStream.h"

namespace io
{

FilterInputStream::FilterInputStream(InputStream* source) :
    m_source(source),
    m_bytesRead(0)
{
}

FilterInputStream::~FilterInputStream()
{
}

int FilterInputStream::read(void* buffer, int count)
{
    const int got = m_source->read(buffer, count);
    // Only positive results count, so an end or error code cannot lower the total. The unsigned
    // sum wraps where a signed one would overflow, which is undefined.
    if (got > 0)
        m_bytesRead = (int)((unsigned)m_bytesRead + (unsigned)got);
    return got;
}

int FilterInputStream::skip(int count)
{
    const int skipped = m_source->skip(count);
    if (skipped > 0)
        m_bytesRead = (int)((unsigned)m_bytesRead + (unsigned)skipped);
    return skipped;
}

bool FilterInputStream::seek(int offset, SeekMode mode)
{
    // A refused seek leaves the count alone. After 10 bytes read, a seek of -4 from the current
    // position makes it 6.
    if (!m_source->seek(offset, mode))
        return false;
    if (mode == SEEKMODE_BEGIN)
        m_bytesRead = offset;
    else if (mode == SEEKMODE_CURRENT)
        m_bytesRead = (int)((unsigned)m_bytesRead + (unsigned)offset);
    return true;
}

int FilterInputStream::available() const
{
    return m_source->available();
}

lang::String FilterInputStream::toString() const
{
    return m_source->toString();
}

int FilterInputStream::bytesRead() const
{
    return m_bytesRead;
}

} // io
