#ifndef MATH_FLOAT4_H
#define MATH_FLOAT4_H

#include "math/float2.h"
#include "math/float3.h"
#include "math/scalar.h"

#include <cmath>
#include <cstddef>

namespace math
{

// Four-component single-precision vector: homogeneous points, colours, and
// planes (a, b, c, d) = (x, y, z, w) of the points p with a·p.x + b·p.y +
// c·p.z + d = 0.
class float4
{
public:
    float x;
    float y;
    float z;
    float w;

    float4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    float4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    float4(const float3& v, float aw) : x(v.x), y(v.y), z(v.z), w(aw) {}
    float4(const float2& v, float az, float aw) : x(v.x), y(v.y), z(az), w(aw) {}

    // The leading components as a view of this vector's storage.
    float3& xyz() { return *reinterpret_cast<float3*>(this); }
    const float3& xyz() const { return *reinterpret_cast<const float3*>(this); }
    float2& xy() { return *reinterpret_cast<float2*>(this); }
    const float2& xy() const { return *reinterpret_cast<const float2*>(this); }

    // Component i (0 = x ... 3 = w); i is not checked, anything above 2 reads w.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    float4 operator+(const float4& o) const { return float4(x + o.x, y + o.y, z + o.z, w + o.w); }
    float4 operator-(const float4& o) const { return float4(x - o.x, y - o.y, z - o.z, w - o.w); }
    float4 operator-() const { return float4(-x, -y, -z, -w); }
    float4 operator*(float s) const { return float4(x * s, y * s, z * s, w * s); }
    float4 operator/(float s) const { return float4(x / s, y / s, z / s, w / s); }
    // Component-wise product.
    float4 operator*(const float4& o) const { return float4(x * o.x, y * o.y, z * o.z, w * o.w); }

    float4& operator+=(const float4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    float4& operator-=(const float4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    float4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    float4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }

    bool operator==(const float4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const float4& o) const { return !(*this == o); }

    float dot(const float4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    float lengthSquared() const { return x * x + y * y + z * z + w * w; }
    float length() const { return std::sqrt(lengthSquared()); }

    // Makes this the plane through p with normal n (n used as given, not
    // normalised): (n.x, n.y, n.z, -(n·p)).
    void setPlane(const float3& n, const float3& p);

    // True when every component lies within the finite float range.
    bool finite() const;
};

// The views xy() and xyz() rely on this layout.
static_assert(sizeof(float4) == 4 * sizeof(float), "float4 must be 4 packed floats");
static_assert(offsetof(float4, x) == 0 * sizeof(float), "float4 components out of order");
static_assert(offsetof(float4, y) == 1 * sizeof(float), "float4 components out of order");
static_assert(offsetof(float4, z) == 2 * sizeof(float), "float4 components out of order");
static_assert(offsetof(float4, w) == 3 * sizeof(float), "float4 components out of order");

inline float4 operator*(float s, const float4& v) { return v * s; }
inline float dot(const float4& a, const float4& b) { return a.dot(b); }

// Unit-length copy of v over all four components, or the zero vector when
// |v| is below the smallest normal float (or NaN).
float4 normalize0(const float4& v);

} // namespace math

#endif
