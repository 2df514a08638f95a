#ifndef FRAMEWORK_ANDROIDOSINTERFACE_H
#define FRAMEWORK_ANDROIDOSINTERFACE_H

#include "framework/OSInterface.h"

namespace framework
{

/**
 * The platform interface over the Java activity. Only the silent-profile
 * query does any work (a call of the renderer object's "isSilentProfile");
 * the rest answers the fixed values of a phone: always full screen, the
 * mouse (a finger) always captured on request and never reported captured.
 */
class AndroidOSInterface :
    public OSInterface
{
public:
    AndroidOSInterface();
    ~AndroidOSInterface() override;

    void loadShaders(const lang::String& path, bool reload) override;
    /** The empty text: shipped names are relative to the activity's assets. */
    lang::String getDefaultDataPath() override;
    void setResolution(int width, int height) override;
    void setOrientation(gr::Context::OrientationType orientation) override;
    void allowSleep(bool allow) override;
    /**
     * Asks the renderer object. A missing Java method, a missing renderer
     * object or a Java exception throws lang::Exception naming the method;
     * the Java exception is cleared first.
     */
    bool isSilentProfile() override;
    void startUpdate() override;
    void stopUpdate() override;
    void setFullscreen(bool fullscreen) override;
    bool isFullscreen() const override;
    bool captureMouse(bool capture) override;
    bool isMouseCaptured() const override;
    void setCursor(const lang::String& name) override;
};

} // framework

#endif // FRAMEWORK_ANDROIDOSINTERFACE_H
