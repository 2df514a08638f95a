#ifndef PF_LAUNCHER_H
#define PF_LAUNCHER_H

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class LauncherImpl;

/**
 * Opens addresses and programs. Only openURL exists on this platform: it
 * hands the address to Java unchanged (which schemes it opens is the Java
 * side's choice); the others report false at once.
 */
class Launcher :
    public lang::Object
{
public:
    Launcher();
    ~Launcher() override;

    /** True once Java was asked to open the address; false when Java could not be asked or failed. */
    bool openURL(const lang::String& url);

    bool open(const lang::String& name);
    bool openProgram(const lang::String& name);
    bool openSMS(const lang::String& number, const lang::String& text, const lang::String& a,
                 const lang::String& b);

private:
    lang::Ptr<LauncherImpl> m_impl;
};

} // pf

#endif // PF_LAUNCHER_H
