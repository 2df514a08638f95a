/*
 * Defines the version text; the included extern declaration gives this const external linkage.
 */
#include "BuildInfo.h"

namespace buildinfo
{
    const char* const gameVersion = "1.4.0";
}
