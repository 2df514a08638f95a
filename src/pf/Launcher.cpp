/*
 * Sends an address to the implementation under a guard, so that a failure there comes back as
 * false instead of an exception; the remaining open calls ignore their arguments.
 */
#include "pf/Launcher.h"
#include "pf/LauncherImpl.h"
#include "pf/Report.h"

namespace pf
{

Launcher::Launcher() :
    m_impl(new LauncherImpl)
{
}

Launcher::~Launcher()
{
}

bool Launcher::openURL(const lang::String& url)
{
    return Report::guarded("Launcher", "unknown exception while opening", [&] { m_impl->openURL(url); });
}

bool Launcher::open(const lang::String&)
{
    return false;
}

bool Launcher::openProgram(const lang::String&)
{
    return false;
}

bool Launcher::openSMS(const lang::String&, const lang::String&, const lang::String&, const lang::String&)
{
    return false;
}

} // pf
