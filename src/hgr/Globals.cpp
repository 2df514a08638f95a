#include "hgr/Globals.h"
#include "lang/GlobalStorage.h"

namespace hgr
{

void Globals::init()
{
    cleanup();
    lang::GlobalStorage::sm_instance.m_hgrGlobals = new Globals;
}

void Globals::cleanup()
{
    // The slot is cleared before the globals go, so that the release of the
    // resource manager never sees a half-destroyed Globals.
    Globals* globals = lang::GlobalStorage::sm_instance.m_hgrGlobals;
    lang::GlobalStorage::sm_instance.m_hgrGlobals = nullptr;
    delete globals;
}

Globals* Globals::get()
{
    if (lang::GlobalStorage::sm_instance.m_hgrGlobals == nullptr)
        init();
    return lang::GlobalStorage::sm_instance.m_hgrGlobals;
}

} // hgr
