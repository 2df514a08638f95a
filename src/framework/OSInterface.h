#ifndef FRAMEWORK_OSINTERFACE_H
#define FRAMEWORK_OSINTERFACE_H

#include "gr/Context.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace framework
{

/**
 * What the application asks of the platform: folders, screen settings,
 * the silent profile, update pacing and the mouse. Not reference-counted;
 * the entry layer owns the one instance.
 */
class OSInterface
{
public:
    OSInterface();
    virtual ~OSInterface();

    virtual void loadShaders(const lang::String& path, bool reload) = 0;
    /** Folder that shipped file names are relative to. */
    virtual lang::String getDefaultDataPath() = 0;
    virtual void setResolution(int width, int height) = 0;
    virtual void setOrientation(gr::Context::OrientationType orientation) = 0;
    virtual void allowSleep(bool allow) = 0;
    /** Whether the device is silenced. */
    virtual bool isSilentProfile() = 0;
    virtual void startUpdate() = 0;
    virtual void stopUpdate() = 0;
    virtual void setFullscreen(bool fullscreen) = 0;
    virtual bool isFullscreen() const = 0;
    /** Returns whether the request was granted. */
    virtual bool captureMouse(bool capture) = 0;
    virtual bool isMouseCaptured() const = 0;
    virtual void setCursor(const lang::String& name) = 0;

    OSInterface(const OSInterface&) = delete;
    OSInterface& operator=(const OSInterface&) = delete;

private:
    // Kept for platforms that list their arguments; nothing fills it here.
    lang::Array<lang::String> m_args;
};

} // framework

#endif // FRAMEWORK_OSINTERFACE_H
