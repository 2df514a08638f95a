#include "lang/ByteTempBuffer.h"
#include "lang/lang_Globals.h"
#include "lang/throwError.h"
#include <climits>
#include <cstdlib>

namespace lang
{

ByteTempBuffer::ByteTempBuffer() :
    m_ptr(nullptr),
    m_size(0),
    m_index(0)
{
}

ByteTempBuffer::ByteTempBuffer(int size) :
    m_ptr(nullptr),
    m_size(0),
    m_index(0)
{
    lang_Globals* g = lang_Globals::get();

    // Rounded in 64 bits: a request near INT_MAX must not wrap.
    const long long request = size > 0 ? size : 0;
    const long long rounded = (request + 15) & ~15LL;

    if (g->m_count < lang_Globals::SLOTS && rounded <= g->m_size - g->m_top)
    {
        m_ptr = g->m_arena + g->m_top;
        m_size = static_cast<int>(rounded);
        m_index = g->m_count;
        g->m_top += m_size;
        g->m_count += 1;

        ByteTempBuffer& slot = g->m_slots[m_index];
        slot.m_ptr = m_ptr;
        slot.m_size = m_size;
    }
    else
    {
        // No room in the arena or no slot left: the heap serves the request.
        m_ptr = static_cast<char*>(malloc(rounded > 0 ? static_cast<size_t>(rounded) : 16));
        if (m_ptr == nullptr)
            throw_OutOfMemoryException();
        // The size field holds the rounded size, or the request itself when
        // rounding would pass the largest int.
        m_size = rounded > INT_MAX ? static_cast<int>(request) : static_cast<int>(rounded);
        m_index = HEAP_INDEX;
    }
}

ByteTempBuffer::~ByteTempBuffer()
{
    if (m_ptr == nullptr)
        return;
    if (m_index == HEAP_INDEX)
    {
        free(m_ptr);
        return;
    }

    lang_Globals* g = lang_Globals::get();
    ByteTempBuffer* slots = g->m_slots;
    slots[m_index].m_ptr = nullptr;
    slots[m_index].m_size = m_size;

    // Space is reclaimed only from the top: pop this slot and every
    // released slot directly below it.
    if (m_index + 1 != g->m_count)
        return;
    int k = m_index;
    for (;;)
    {
        g->m_top -= slots[k].m_size;
        if (k == 0 || slots[k - 1].m_ptr != nullptr)
            break;
        --k;
    }
    g->m_count = k;
}

} // lang
