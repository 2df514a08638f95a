#ifndef MATH_FLOAT3_H
#define MATH_FLOAT3_H

#include "math/float2.h"
#include "math/scalar.h"

#include <cmath>
#include <cstddef>

namespace math
{

// Three-component single-precision vector or point.
class float3
{
public:
    float x;
    float y;
    float z;

    float3() : x(0.0f), y(0.0f), z(0.0f) {}
    float3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    float3(const float2& v, float az) : x(v.x), y(v.y), z(az) {}

    // The x and y components as a float2 sharing this vector's storage.
    float2& xy() { return *reinterpret_cast<float2*>(this); }
    const float2& xy() const { return *reinterpret_cast<const float2*>(this); }

    // Component i (0 = x, 1 = y, 2 = z); i is not checked, anything above 1 reads z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    float3 operator+(const float3& o) const { return float3(x + o.x, y + o.y, z + o.z); }
    float3 operator-(const float3& o) const { return float3(x - o.x, y - o.y, z - o.z); }
    float3 operator-() const { return float3(-x, -y, -z); }
    float3 operator*(float s) const { return float3(x * s, y * s, z * s); }
    float3 operator/(float s) const { return float3(x / s, y / s, z / s); }
    // Component-wise product.
    float3 operator*(const float3& o) const { return float3(x * o.x, y * o.y, z * o.z); }

    float3& operator+=(const float3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    float3& operator-=(const float3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    float3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    float3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    bool operator==(const float3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const float3& o) const { return !(*this == o); }

    float dot(const float3& o) const { return x * o.x + y * o.y + z * o.z; }
    float3 cross(const float3& o) const
    {
        return float3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(lengthSquared()); }

    // This vector rotated by angle (radians, right-handed) about axis; the
    // axis need not be of unit length (a zero axis gives NaNs).
    float3 rotate(const float3& axis, float angle) const;

    // True when every component lies within the finite float range.
    bool finite() const;
};

// The views xy() and xyz() rely on this layout.
static_assert(sizeof(float3) == 3 * sizeof(float), "float3 must be 3 packed floats");
static_assert(offsetof(float3, x) == 0 * sizeof(float), "float3 components out of order");
static_assert(offsetof(float3, y) == 1 * sizeof(float), "float3 components out of order");
static_assert(offsetof(float3, z) == 2 * sizeof(float), "float3 components out of order");

inline float3 operator*(float s, const float3& v) { return v * s; }
inline float dot(const float3& a, const float3& b) { return a.dot(b); }
inline float3 cross(const float3& a, const float3& b) { return a.cross(b); }

// Unit-length copy of v, or the zero vector when |v| is below the smallest
// normal float (or NaN).
float3 normalize0(const float3& v);

} // namespace math

#endif
