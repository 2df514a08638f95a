#include "framework/AppFactory.h"

// Start-up functions until the game supplies its own. They are weak
// definitions: the game's (or a test build's) strong configure and init
// replace them at link time. This init makes no application, so start-up
// ends with "Creating app failed".

namespace framework
{

__attribute__((weak)) void configure(App::Configuration&, OSInterface&)
{
}

__attribute__((weak)) App* init(OSInterface*, gr::Context*)
{
    return nullptr;
}

} // framework
