#include "io/ByteArrayInputStream.h"
#include <cstring>

namespace io
{

ByteArrayInputStream::ByteArrayInputStream() :
    m_position(0)
{
}

ByteArrayInputStream::ByteArrayInputStream(const void* bytes, int count) :
    m_position(0)
{
    reset(bytes, count);
}

ByteArrayInputStream::ByteArrayInputStream(InputStream& source) :
    m_name(source.toString()),
    m_position(0)
{
    drain(source);
}

ByteArrayInputStream::~ByteArrayInputStream()
{
}

void ByteArrayInputStream::drain(InputStream& source)
{
    // Reads until the source ends, or, when it tells its length, until that
    // many bytes came; the content then holds exactly the bytes delivered.
    // A told length up to 16 MB is taken in one read into a buffer of that
    // size; beyond that, and when the length is unknown, the buffer grows
    // with what arrives (at most doubling), so a source that announces far
    // more than it delivers does not make it huge up front.
    const int wholeLimit = 16 << 20;
    const int firstChunk = 1024;
    const int maxSize = 0x7FFFFFFF;
    const int known = source.available();
    int size = 0;
    for (;;)
    {
        int want;
        if (known >= 0 && known <= wholeLimit)
            want = known - size;
        else
        {
            want = size > firstChunk ? size : firstChunk;
            if (known >= 0 && want > known - size)
                want = known - size;
            if (want > maxSize - size)
                want = maxSize - size;
        }
        if (want <= 0)
            break;
        m_content.resize(size + want, 0);
        const int got = source.read(m_content.data() + size, want);
        if (got <= 0)
            break;
        size += got < want ? got : want;
    }
    m_content.resize(size, 0);
    m_position = 0;
}

int ByteArrayInputStream::read(void* buffer, int count)
{
    const int left = m_content.size() - m_position;
    const int n = count < left ? count : left;
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_content.data() + m_position, n);
    m_position += n;
    return n;
}

int ByteArrayInputStream::skip(int count)
{
    const int left = m_content.size() - m_position;
    const int n = count < left ? count : left;
    if (n <= 0)
        return 0;
    m_position += n;
    return n;
}

bool ByteArrayInputStream::seek(int offset, SeekMode mode)
{
    long long target;
    switch (mode)
    {
    case SEEKMODE_BEGIN:
        target = offset;
        break;
    case SEEKMODE_CURRENT:
        target = (long long)m_position + offset;
        break;
    case SEEKMODE_END:
        target = (long long)m_content.size() + offset;
        break;
    default:
        // Another mode moves nothing and, as it always has, answers true.
        return true;
    }
    if (target < 0 || target > m_content.size())
        return false;
    m_position = (int)target;
    return true;
}

int ByteArrayInputStream::available() const
{
    return m_content.size() - m_position;
}

lang::String ByteArrayInputStream::toString() const
{
    if (m_name.length() > 0)
        return m_name;
    return lang::String("ByteArrayInputStream");
}

char* ByteArrayInputStream::data()
{
    return m_content.data();
}

const char* ByteArrayInputStream::data() const
{
    return m_content.data();
}

int ByteArrayInputStream::size() const
{
    return m_content.size();
}

void ByteArrayInputStream::reset(const void* bytes, int count)
{
    if (count < 0)
        count = 0;
    m_content.resize(count, 0);
    if (bytes != nullptr && count > 0)
        std::memcpy(m_content.data(), bytes, count);
    m_position = 0;
}

void ByteArrayInputStream::setName(const lang::String& name)
{
    m_name = name;
}

} // io
