#include "math/float4.h"

namespace math
{

void float4::setPlane(const float3& n, const float3& p)
{
    x = n.x;
    y = n.y;
    z = n.z;
    w = -(n.x * p.x + n.y * p.y + n.z * p.z);
}

bool float4::finite() const
{
    return isFinite(x) && isFinite(y) && isFinite(z) && isFinite(w);
}

float4 normalize0(const float4& v)
{
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    // A NaN length fails the comparison and gives the zero vector too.
    float f = len >= FLOAT_MIN_NORMAL ? 1.0f / len : 0.0f;
    return float4(v.x * f, v.y * f, v.z * f, v.w * f);
}

} // namespace math
