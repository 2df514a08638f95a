/*
 * Raises the open-failure exception, cutting an overlong file name at the front so that its end
 * stays readable.
 */
#include "io/throwOpenFailed.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace io
{

void throwOpenFailed(const lang::String& name)
{
    const int longest = 128;
    const int tail = longest - 4;
    // A name of 130 characters loses its first 6; one of exactly 128 stays whole.
    if (name.length() > longest)
        lang::throwError(IOException(lang::Format("Failed to open {0}", "... " + name.substring(name.length() - tail))));
    lang::throwError(IOException(lang::Format("Failed to open {0}", name)));
}

} // io
