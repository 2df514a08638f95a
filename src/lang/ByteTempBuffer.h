#ifndef LANG_BYTETEMPBUFFER_H
#define LANG_BYTETEMPBUFFER_H

namespace lang
{

/**
 * A short-lived byte buffer taken from the core globals' scratch arena in
 * stack order, for the duration of one call. Declared as a local object, it
 * is released by its destructor; the memory stays valid and unmoved until
 * then. Every arena buffer starts at a multiple of 16 bytes from the arena's
 * start and takes one of 32 slots.
 *
 * A request that does not fit the arena's free space, or finds every slot
 * taken, gets heap memory instead, which the destructor frees; such a buffer
 * takes no slot (its index is -1). Buffers are used on the renderer thread only.
 *
 * The default constructor makes an empty record (null pointer, size 0);
 * the slot table of lang_Globals is made of such records.
 */
class ByteTempBuffer
{
public:
    /** The index of a buffer taken from the heap. */
    static constexpr int HEAP_INDEX = -1;

    /** An empty record. */
    ByteTempBuffer();

    /**
     * Reserves at least size bytes: size rounded up to a multiple of 16
     * (a negative size counts as 0). Creates the core globals on first use;
     * throws OutOfMemoryException when neither arena nor heap can give memory.
     */
    explicit ByteTempBuffer(int size);

    /** Releases the buffer; nothing for an empty record. */
    ~ByteTempBuffer();

    /** The buffer's first byte (null for an empty record). */
    char* ptr() const
    {
        return m_ptr;
    }

    /** The usable size in bytes: the request rounded up to a multiple of 16. */
    int size() const
    {
        return m_size;
    }

    /** The slot that records this buffer, or HEAP_INDEX. */
    int index() const
    {
        return m_index;
    }

    ByteTempBuffer(const ByteTempBuffer&) = delete;
    ByteTempBuffer& operator=(const ByteTempBuffer&) = delete;

private:
    friend class lang_Globals;

    char* m_ptr;
    int m_size;
    int m_index;
};

} // lang

#endif // LANG_BYTETEMPBUFFER_H
