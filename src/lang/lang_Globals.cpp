/*
 * Manages the single lang_Globals object held by GlobalStorage::sm_instance: get() creates it on
 * first use, init() replaces it and cleanup() removes it. Replacing it frees the old arena, so
 * pointers into that arena must not outlive the call.
 */
#include "lang/lang_Globals.h"
#include "lang/Array.h"
#include "lang/GlobalStorage.h"
#include <cstdlib>

namespace lang
{

lang_Globals::lang_Globals(int size) :
    m_arena(Array<char>::newArrayRaw(size)),
    m_top(0),
    m_size(size),
    m_count(0)
{
}

lang_Globals::~lang_Globals()
{
    free(m_arena);
    // Slot records only describe buffers; their destructors must not
    // release anything while the globals themselves go away.
    for (int i = SLOTS - 1; i >= 0; --i)
        m_slots[i].m_ptr = nullptr;
}

void lang_Globals::init()
{
    init(DEFAULT_ARENA_SIZE);
}

void lang_Globals::init(int size)
{
    // Clears the slot first, so if the new arena cannot be allocated the slot stays null and a
    // later get() tries again.
    cleanup();
    GlobalStorage::sm_instance.m_langGlobals = new lang_Globals(size);
}

void lang_Globals::cleanup()
{
    delete GlobalStorage::sm_instance.m_langGlobals;
    GlobalStorage::sm_instance.m_langGlobals = nullptr;
}

lang_Globals* lang_Globals::get()
{
    if (GlobalStorage::sm_instance.m_langGlobals == nullptr)
        init();
    return GlobalStorage::sm_instance.m_langGlobals;
}

} // lang
