#include "lang/Math.h"

#include <cstdlib>

namespace lang
{

float Math::random()
{
    // lrand48 gives 0 <= n < 2^31; the product is exact in double and
    // rounds to float once.
    return static_cast<float>(static_cast<double>(::lrand48()) * (1.0 / 2147483648.0));
}

} // lang
