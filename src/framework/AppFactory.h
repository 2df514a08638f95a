#ifndef FRAMEWORK_APPFACTORY_H
#define FRAMEWORK_APPFACTORY_H

#include "framework/App.h"

namespace gr
{
class Context;
}

namespace framework
{

class OSInterface;

/**
 * The two start-up functions the application supplies and the entry layer
 * calls, in this order, from the init entry point.
 */

/** Fills the start-up settings (folder names, flags). */
void configure(App::Configuration& config, OSInterface& os);

/** Creates the application over the device; null fails start-up. */
App* init(OSInterface* os, gr::Context* device);

} // framework

#endif // FRAMEWORK_APPFACTORY_H
