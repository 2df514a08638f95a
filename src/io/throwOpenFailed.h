#ifndef IO_THROWOPENFAILED_H
#define IO_THROWOPENFAILED_H

#include "lang/String.h"

namespace io
{

/**
 * Throws io::IOException "Failed to open {0}", the open failure of the file
 * input streams. A name of more than 128 characters is shown as "... "
 * followed by its last 124 characters.
 */
[[noreturn]] void throwOpenFailed(const lang::String& name);

} // io

#endif // IO_THROWOPENFAILED_H
