/*
 * Manages a zero-filled byte buffer that grows geometrically and keeps its block when the size
 * shrinks.
 */
#include "gr/SortBuffer.h"
#include "lang/throwError.h"
#include <cstdlib>
#include <cstring>

namespace gr
{

SortBuffer::SortBuffer() :
    m_data(nullptr),
    m_size(0),
    m_capacity(0)
{
}

SortBuffer::~SortBuffer()
{
    std::free(m_data);
}

void SortBuffer::resize(int bytes)
{
    if (bytes < 0)
        bytes = 0;
    if (bytes > m_capacity)
    {
        int grown = m_capacity * 2;
        if (grown < 32)
            grown = 32;
        // With capacity 32, asking for 40 bytes allocates 64, while asking for 100 allocates
        // exactly 100.
        if (grown < bytes || grown < m_capacity)
            grown = bytes;
        // Allocating before freeing leaves the old buffer intact if this fails.
        unsigned char* data = static_cast<unsigned char*>(std::calloc(size_t(grown), 1));
        if (data == nullptr)
            lang::throw_OutOfMemoryException();
        if (m_size > 0)
            std::memcpy(data, m_data, size_t(m_size));
        std::free(m_data);
        m_data = data;
        m_capacity = grown;
    }
    else if (bytes < m_size)
    {
        // Clearing the dropped bytes lets a later growth within capacity expose only zeros.
        std::memset(m_data + bytes, 0, size_t(m_size - bytes));
    }
    m_size = bytes;
}

void SortBuffer::setup(int triangles, int slots)
{
    resize(triangles * 4 + slots * 2);
}

} // gr
