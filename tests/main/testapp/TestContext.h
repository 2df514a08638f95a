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

    bool ready() const override;

    /** The creator the entry layer is given in the test build. */
    static gr::Context* create(int width, int height, gr::Context::OrientationType orientation);
};

} // testapp

#endif // TESTAPP_TESTCONTEXT_H
