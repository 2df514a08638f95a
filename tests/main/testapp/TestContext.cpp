/*
 * Builds the test device with its shaders, and publishes the newest one through a static pointer
 * that its destructor clears.
 */
#include "testapp/TestContext.h"
#include "testapp/TestControl.h"
#include "gr/EGL_createShaders.h"

namespace testapp
{

TestContext* TestContext::current = nullptr;

TestContext::TestContext(int width, int height, OrientationType orientation) :
    EGL_Context(width, height, orientation, nullptr)
{
    current = this;
}

TestContext::~TestContext()
{
    // A later device may have taken the pointer already; destroying the older one must leave it in
    // place.
    if (current == this)
        current = nullptr;
}

bool TestContext::ready() const
{
    return TestControl::deviceReady && EGL_Context::ready();
}

gr::Context* TestContext::create(int width, int height, gr::Context::OrientationType orientation)
{
    TestContext* context = new TestContext(width, height, orientation);
    try
    {
        gr::createShaders(context);
    }
    catch (...)
    {
        delete context;
        throw;
    }
    return context;
}

} // testapp
