/*
 * Appends straight to the array behind m_target, with m_borrowed deciding whether the destructor
 * deletes it. The stream keeps no length of its own, so a change made to the array from outside
 * moves the place where the next write lands.
 */
#include "io/ByteArrayOutputStream.h"
#include <cstring>

namespace io
{

ByteArrayOutputStream::ByteArrayOutputStream(int capacity) :
    m_target(new lang::Array<unsigned char>()),
    m_borrowed(false)
{
    if (capacity > 0)
    {
        // No destructor runs for an object whose constructor throws, so the new array is freed
        // here before the exception travels on.
        try
        {
            m_target->setNewCapacity(capacity);
        }
        catch (...)
        {
            delete m_target;
            throw;
        }
    }
}

ByteArrayOutputStream::ByteArrayOutputStream(lang::Array<unsigned char>* array) :
    m_target(array),
    m_borrowed(true)
{
    m_target->clear();
}

ByteArrayOutputStream::~ByteArrayOutputStream()
{
    if (!m_borrowed)
        delete m_target;
}

void ByteArrayOutputStream::write(const void* data, int count)
{
    if (count <= 0)
        return;
    // The old length is the offset of the new bytes: 10 held and count 4 give length 14, filled
    // from offset 10.
    const int old = m_target->size();
    m_target->resize(old + count, 0);
    std::memcpy(m_target->data() + old, data, count);
}

lang::String ByteArrayOutputStream::toString() const
{
    return lang::String("ByteArrayOutputStream");
}

int ByteArrayOutputStream::size() const
{
    return m_target->size();
}

void ByteArrayOutputStream::reset()
{
    m_target->clear();
}

lang::Array<unsigned char>& ByteArrayOutputStream::array()
{
    return *m_target;
}

const lang::Array<unsigned char>& ByteArrayOutputStream::array() const
{
    return *m_target;
}

} // io
