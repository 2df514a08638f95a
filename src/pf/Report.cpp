/*
 * Prints a caught lang::Throwable as one diagnostic line for Report::guarded.
 */
#include "pf/Report.h"

namespace pf
{

void Report::printMessage(const char* prefix, const lang::Throwable& error)
{
    // Formatting can itself throw, and this runs inside guarded's handler, from which a second
    // exception would escape.
    try
    {
        lang::Debug::printf("%s: %s\n", prefix, error.getMessage().format().c_str());
    }
    catch (...)
    {
        lang::Debug::printf("%s: (no message)\n", prefix);
    }
}

} // pf
