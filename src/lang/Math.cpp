#include "lang/Math.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace lang
{

float Math::random()
{
    // lrand48 gives 0 <= n < 2^31; the product is exact in double and
    // rounds to float once.
    return static_cast<float>(static_cast<double>(::lrand48()) * (1.0 / 2147483648.0));
}

int Math::toInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int>(value);
}

} // lang
