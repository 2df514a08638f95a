#ifndef LANG_GLOBALSTORAGE_H
#define LANG_GLOBALSTORAGE_H

namespace hgr
{
class Globals;
}

namespace framework
{
class App;
}

namespace lang
{

class lang_Globals;

/**
 * The process-wide state: one pointer per library layer that needs globals.
 * Each layer reaches its own slot through its own static functions, creates
 * its globals lazily when the slot is null and deletes them in its cleanup.
 * The slots are set and cleared on the renderer thread only; nothing here
 * is locked.
 */
class GlobalStorage
{
public:
    /** Slot 0: the higher-level graphics globals (hgr::Globals::init/cleanup). */
    hgr::Globals* m_hgrGlobals;

    /** Slot 1: the core-library globals (lang_Globals::init/cleanup). */
    lang_Globals* m_langGlobals;

    /** Slot 2: unused. */
    void* m_unused;

    /** Slot 3: the application object, which registers and clears itself. */
    framework::App* m_app;

    /** All four pointers null. Constant, so the instance is ready before any code runs. */
    constexpr GlobalStorage() :
        m_hgrGlobals(nullptr),
        m_langGlobals(nullptr),
        m_unused(nullptr),
        m_app(nullptr)
    {
    }

    /** Does nothing: every slot is released by its owner's cleanup. Called last at shutdown. */
    static void release();

    /** The one instance. */
    static GlobalStorage sm_instance;
};

} // lang

#endif // LANG_GLOBALSTORAGE_H
