#include "lang/Float.h"
#include "lang/Format.h"
#include "lang/FormatException.h"
#include "lang/String.h"
#include "lang/throwError.h"
#include <cmath>
#include <limits>

namespace lang
{

namespace
{

/**
 * Rounds to the nearest float. Doubles outside the float range are handled
 * here, since converting them is undefined in C++: from the midpoint between
 * the largest float and 2^128 upward, round-to-nearest gives infinity.
 */
float toNearestFloat(double v)
{
    const double overflowFrom = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (v >= overflowFrom)
        return std::numeric_limits<float>::infinity();
    if (v <= -overflowFrom)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

} // namespace

float Float::parse(const char* text, const char** end, int* err)
{
    int code = 0;
    const double v = String::scanDouble(text, end, err != nullptr ? err : &code);
    if (err == nullptr && code != 0)
        throwError(FormatException(Format("Double::parse({0}) failed", text)));
    return toNearestFloat(v);
}

} // namespace lang
