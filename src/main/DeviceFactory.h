#ifndef MAIN_DEVICEFACTORY_H
#define MAIN_DEVICEFACTORY_H

#include "gr/Context.h"

namespace entry
{

/**
 * Makes the rendering device at start-up: gr::EGL_createContext, unless a
 * test build installs a creator of its own (to wrap the device).
 */
class DeviceFactory
{
public:
    typedef gr::Context* (*Creator)(int width, int height, gr::Context::OrientationType orientation);

    static gr::Context* create(int width, int height, gr::Context::OrientationType orientation);

    /** Installs a creator; null restores gr::EGL_createContext. */
    static void setCreator(Creator creator);

    DeviceFactory() = delete;
};

} // entry

#endif // MAIN_DEVICEFACTORY_H
