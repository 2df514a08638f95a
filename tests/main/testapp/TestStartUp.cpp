// The test build's start-up functions: they replace the library's
// placeholders and make the recording test application.

#include "framework/AppFactory.h"
#include "main/DeviceFactory.h"
#include "testapp/RecordingApp.h"
#include "testapp/TestContext.h"
#include "testapp/TestControl.h"

namespace framework
{

void configure(App::Configuration& config, OSInterface&)
{
    config.fullscreen = true;
    entry::DeviceFactory::setCreator(&testapp::TestContext::create);
    testapp::TestControl::record("configure");
}

App* init(OSInterface* os, gr::Context*)
{
    testapp::TestControl::record("init");
    if (testapp::TestControl::factoryFails)
        return nullptr;
    testapp::RecordingApp* app = new testapp::RecordingApp(os);
    app->setDataPath(lang::String("data"));
    return app;
}

} // framework
