#ifndef LANG_ARRAY_H
#define LANG_ARRAY_H

#include "lang/throwError.h"
#include <cstddef>
#include <cstdint>
#include <new>

namespace lang
{

/**
 * Growable array with value semantics: copies get storage of their own.
 *
 * The storage is one block of capacity slots made with new T[]: every slot
 * is default-constructed (slots of plain types start undefined) and the
 * block carries its own slot count, so deleteArray() destroys it from the
 * pointer alone. Elements move only by assignment, so T needs a default
 * constructor and an assignment operator (indexOf() needs == as well).
 *
 * Whenever an operation vacates a slot it assigns T() to it at once: what an
 * element holds (a string's buffer, a reference) is given up when the
 * element leaves the array. Storage never shrinks; only the destructor frees
 * it.
 *
 * Growth doubles the capacity, but never below the number of slots that fill
 * 32 bytes, and never below the number asked for. A failed allocation throws
 * OutOfMemoryException and leaves the array as it was.
 *
 * Indices are not tested: callers keep 0 <= index < size (<= size for
 * insertion) and n >= 0 for resize().
 */
template <class T>
class Array
{
public:
    Array() :
        m_data(nullptr),
        m_len(0),
        m_cap(0)
    {
    }

    /** An array of n elements T(). */
    explicit Array(int n) :
        m_data(nullptr),
        m_len(0),
        m_cap(0)
    {
        resize(n, T());
    }

    /** A copy with storage of its own, sized by the growth rule from empty. */
    Array(const Array& other) :
        m_data(nullptr),
        m_len(0),
        m_cap(0)
    {
        *this = other;
    }

    ~Array()
    {
        deleteArray(m_data);
    }

    /**
     * Resizes to the other array's size, then assigns its elements first to
     * last. Self-assignment assigns each element to itself.
     */
    Array& operator=(const Array& other)
    {
        resize(other.m_len, T());
        for (int i = 0; i < m_len; ++i)
            m_data[i] = other.m_data[i];
        return *this;
    }

    /** Appends a copy of the element (which may be an element of this array). */
    void add(const T& item)
    {
        T tmp = item;
        if (m_len >= m_cap)
            setNewCapacity(m_len + 1);
        m_data[m_len] = tmp;
        ++m_len;
    }

    /** Inserts a copy of the element at the index; later elements move up by one. */
    void add(int index, const T& item)
    {
        T tmp = item;
        resize(m_len + 1, T());
        for (int k = m_len - 2; k >= index; --k)
            m_data[k + 1] = m_data[k];
        m_data[index] = tmp;
    }

    /** Removes the element at the index; later elements move down by one. */
    void remove(int index)
    {
        for (int k = index; k < m_len - 1; ++k)
            m_data[k] = m_data[k + 1];
        --m_len;
        m_data[m_len] = T();
    }

    /** Sets the size to n: new places get the fill value, cut places T(). */
    void resize(int n, const T& fill = T())
    {
        T tmp = fill;
        if (m_cap < n)
            setNewCapacity(n);
        for (int k = m_len; k < n; ++k)
            m_data[k] = tmp;
        for (int k = n; k < m_len; ++k)
            m_data[k] = T();
        m_len = n;
    }

    /** Size 0; the capacity is kept. */
    void clear()
    {
        resize(0, T());
    }

    /** Index of the first element equal to the item, or -1. */
    int indexOf(const T& item) const
    {
        for (int i = 0; i < m_len; ++i)
        {
            if (m_data[i] == item)
                return i;
        }
        return -1;
    }

    /**
     * Replaces the storage by a larger block of at least n slots (see the
     * class comment). The elements move over by assignment and their old
     * slots are reset to T(); the size does not change.
     */
    void setNewCapacity(int n)
    {
        const std::int64_t size = static_cast<std::int64_t>(sizeof(T));
        std::int64_t c = 2 * static_cast<std::int64_t>(m_cap);
        if (c * size < 32)
            c = (32 + size - 1) / size;
        if (c < n)
            c = n;
        // A count that an int cannot hold, or a block that the address space
        // cannot hold, is an allocation that yields nothing.
        if (c > INT32_MAX_SLOTS || c > static_cast<std::int64_t>(PTRDIFF_MAX) / size)
            throw_OutOfMemoryException();

        T* data = new (std::nothrow) T[static_cast<std::size_t>(c)];
        if (data == nullptr)
            throw_OutOfMemoryException();

        const int count = m_len < c ? m_len : static_cast<int>(c);
        for (int i = 0; i < count; ++i)
        {
            data[i] = m_data[i];
            m_data[i] = T();
        }
        deleteArray(m_data);
        m_cap = static_cast<int>(c);
        m_data = data;
    }

    /** Destroys every slot of a storage block, last to first, and frees it; nothing for null. */
    static void deleteArray(T* data)
    {
        delete[] data;
    }

    /**
     * Raw bytes from malloc (defined for Array<char> only): uninitialised,
     * returned with free(). Throws OutOfMemoryException when malloc fails.
     */
    static char* newArrayRaw(int bytes);

    int size() const                            {return m_len;}
    int capacity() const                        {return m_cap;}
    bool isEmpty() const                        {return m_len == 0;}

    T& operator[](int index)                    {return m_data[index];}
    const T& operator[](int index) const        {return m_data[index];}

    /** The storage pointer (null while the array has no storage). */
    T* data()                                   {return m_data;}
    const T* data() const                       {return m_data;}

    T* begin()                                  {return m_data;}
    const T* begin() const                      {return m_data;}
    T* end()                                    {return m_data + m_len;}
    const T* end() const                        {return m_data + m_len;}

    /** The last element (the array must not be empty). */
    T& last()                                   {return m_data[m_len - 1];}
    const T& last() const                       {return m_data[m_len - 1];}

private:
    static constexpr std::int64_t INT32_MAX_SLOTS = 0x7FFFFFFF;

    T* m_data;
    int m_len;
    int m_cap;
};

template <>
char* Array<char>::newArrayRaw(int bytes);

} // namespace lang

#endif // LANG_ARRAY_H
