#include "math/float3.h"
#include "math/float3x3.h"

namespace math
{

float3 float3::rotate(const float3& axis, float angle) const
{
    return float3x3(axis, angle) * *this;
}

bool float3::finite() const
{
    return isFinite(x) && isFinite(y) && isFinite(z);
}

float3 normalize0(const float3& v)
{
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A NaN length fails the comparison and gives the zero vector too.
    float f = len >= FLOAT_MIN_NORMAL ? 1.0f / len : 0.0f;
    return float3(v.x * f, v.y * f, v.z * f);
}

} // namespace math
