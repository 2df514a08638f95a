#include "pf/Launcher.h"
#include "pf/LauncherImpl.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include <exception>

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
    try
    {
        m_impl->openURL(url);
        return true;
    }
    catch (const lang::Throwable& error)
    {
        lang::Debug::printf("Launcher: %s\n", error.getMessage().format().c_str());
    }
    catch (const std::exception& error)
    {
        lang::Debug::printf("Launcher: %s\n", error.what());
    }
    return false;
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
