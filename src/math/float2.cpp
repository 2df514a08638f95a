/*
 * Tests a float2 for finite components and scales one to unit length.
 */
#include "math/float2.h"

namespace math
{

bool float2::finite() const
{
    return isFinite(x) && isFinite(y);
}

float2 normalize(const float2& v)
{
    float f = 1.0f / std::sqrt(v.x * v.x + v.y * v.y);
    return float2(v.x * f, v.y * f);
}

} // namespace math
