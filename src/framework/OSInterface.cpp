/*
 * Defines the empty constructor and destructor that platform implementations build on.
 */
#include "framework/OSInterface.h"

namespace framework
{

OSInterface::OSInterface()
{
}

OSInterface::~OSInterface()
{
}

} // framework
