#ifndef TESTAPP_TESTCONTEXT_H
#define TESTAPP_TESTCONTEXT_H

#include "gr/EGL_Context.h"

namespace testapp
{

/** The real device, except that ready() follows TestControl::deviceReady. */
class TestContext :
    public gr::EGL_Context
{
public:
    TestContext(int width, int height, OrientationType orientation);

    ~TestContext() override;

    bool ready() const override;

    /** The device that exists now (the last one made), or null. */
    static TestContext* current;

    /** The creator the entry layer is given in the test build. */
    static gr::Context* create(int width, int height, gr::Context::OrientationType orientation);
};

} // testapp

#endif // TESTAPP_TESTCONTEXT_H
