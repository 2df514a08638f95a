/*
 * Device creation goes through one replaceable function pointer, shared by the whole program. It
 * starts at the EGL creator and setCreator maps null back to it, so create calls it unchecked.
 */
#include "main/DeviceFactory.h"
#include "gr/EGL_Context.h"

namespace entry
{

namespace
{

gr::Context* createEGLContext(int width, int height, gr::Context::OrientationType orientation)
{
    return gr::EGL_createContext(width, height, orientation);
}

DeviceFactory::Creator s_creator = &createEGLContext;

} // namespace

gr::Context* DeviceFactory::create(int width, int height, gr::Context::OrientationType orientation)
{
    return s_creator(width, height, orientation);
}

void DeviceFactory::setCreator(Creator creator)
{
    s_creator = creator != nullptr ? creator : &createEGLContext;
}

} // entry
