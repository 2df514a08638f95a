#ifndef LANG_LANG_GLOBALS_H
#define LANG_LANG_GLOBALS_H

#include "lang/ByteTempBuffer.h"

namespace lang
{

/**
 * The core library's process-wide globals, kept in slot 1 of
 * GlobalStorage::sm_instance: the scratch arena from which ByteTempBuffer
 * hands out buffers in stack order.
 *
 * Buffers of slots 0 .. count-1 lie back to back from the arena's start in
 * slot order, each taking its rounded size; top is the sum of those sizes.
 * A released buffer below a live one leaves its space reserved (its slot's
 * pointer null) until every buffer above it has gone.
 */
class lang_Globals
{
public:
    /** The number of slots, the most arena buffers reserved at once. */
    static constexpr int SLOTS = 32;

    /** The arena size made by init(). */
    static constexpr int DEFAULT_ARENA_SIZE = 65536;

    /** Empty slots and an arena of size bytes; OutOfMemoryException when it cannot be allocated. */
    explicit lang_Globals(int size);

    /** Frees the arena. */
    ~lang_Globals();

    /** cleanup(), then new globals with a 64 KiB arena in slot 1. */
    static void init();

    /** cleanup(), then new globals with an arena of size bytes in slot 1. */
    static void init(int size);

    /** Deletes the globals of slot 1, when there are any, and stores null. */
    static void cleanup();

    /** The globals of slot 1, created by init() when the slot is null. */
    static lang_Globals* get();

    /** The offset of the arena's first free byte. */
    int top() const
    {
        return m_top;
    }

    /** The arena's size in bytes. */
    int size() const
    {
        return m_size;
    }

    /** The number of slots in use or released but not yet popped. */
    int count() const
    {
        return m_count;
    }

    /** The arena's first byte. */
    const char* arena() const
    {
        return m_arena;
    }

    lang_Globals(const lang_Globals&) = delete;
    lang_Globals& operator=(const lang_Globals&) = delete;

private:
    friend class ByteTempBuffer;

    char* m_arena;
    int m_top;
    int m_size;
    ByteTempBuffer m_slots[SLOTS];
    int m_count;
};

} // lang

#endif // LANG_LANG_GLOBALS_H
