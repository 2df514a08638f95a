#ifndef HGR_GLOBALS_H
#define HGR_GLOBALS_H

#include "hgr/ResourceManager.h"
#include "lang/Ptr.h"

namespace hgr
{

/**
 * The higher-level graphics globals, kept in slot 0 of
 * lang::GlobalStorage::sm_instance: one reference to the default resource
 * manager. Created on first use and deleted at shutdown, on the renderer thread.
 */
class Globals
{
public:
    /** The default resource manager (null until one is set). */
    lang::Ptr<ResourceManager> m_defaultResourceManager;

    /** cleanup(), then new globals in slot 0. */
    static void init();

    /** Deletes the globals of slot 0, when there are any (dropping the reference), and stores null. */
    static void cleanup();

    /** The globals of slot 0, created by init() when the slot is null. */
    static Globals* get();
};

} // hgr

#endif // HGR_GLOBALS_H
