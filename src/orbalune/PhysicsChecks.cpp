/*
 * Guards for numbers arriving from scripts: a failed range check ends in a thrown
 * lua::LuaException that names the calling function, while the integer conversion reports failure
 * through its return value.
 */
#include "orbalune/PhysicsChecks.h"

#include <cmath>

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"

namespace orbalune
{

namespace physics
{

void scriptError(const char* function, const char* problem)
{
    lang::throwError(lua::LuaException(lang::Format("{0}: {1}", function, problem)));
}

void requireFinite(const char* function, std::initializer_list<float> values)
{
    for (float v : values)
    {
        // The negated <= also refuses NaN, which fails every comparison; a plain > would let it
        // through.
        if (!(std::fabs(v) <= LARGEST_MAGNITUDE))
            scriptError(function, "arguments must be finite numbers no larger than 1e7");
    }
}

bool truncateToInt(float v, int* out)
{
    if (!std::isfinite(v))
        return false;
    const double t = std::trunc(static_cast<double>(v));
    // Checked before the cast, which is undefined outside int: -2147483648.0 passes, 2147483648.0
    // is refused.
    if (t < -2147483648.0 || t > 2147483647.0)
        return false;
    *out = static_cast<int>(t);
    return true;
}

} // physics

} // orbalune
