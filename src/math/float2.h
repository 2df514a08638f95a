#ifndef MATH_FLOAT2_H
#define MATH_FLOAT2_H

#include "math/scalar.h"

#include <cmath>
#include <cstddef>

namespace math
{

// Two-component single-precision vector or point.
class float2
{
public:
    float x;
    float y;

    float2() : x(0.0f), y(0.0f) {}
    float2(float ax, float ay) : x(ax), y(ay) {}

    // Component i (0 = x, 1 = y); i is not checked, anything but 0 reads y.
    float operator[](int i) const { return i == 0 ? x : y; }
    float& operator[](int i) { return i == 0 ? x : y; }

    float2 operator+(const float2& o) const { return float2(x + o.x, y + o.y); }
    float2 operator-(const float2& o) const { return float2(x - o.x, y - o.y); }
    float2 operator-() const { return float2(-x, -y); }
    float2 operator*(float s) const { return float2(x * s, y * s); }
    float2 operator/(float s) const { return float2(x / s, y / s); }
    // Component-wise product.
    float2 operator*(const float2& o) const { return float2(x * o.x, y * o.y); }

    float2& operator+=(const float2& o) { x += o.x; y += o.y; return *this; }
    float2& operator-=(const float2& o) { x -= o.x; y -= o.y; return *this; }
    float2& operator*=(float s) { x *= s; y *= s; return *this; }
    float2& operator/=(float s) { x /= s; y /= s; return *this; }

    bool operator==(const float2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const float2& o) const { return !(*this == o); }

    float dot(const float2& o) const { return x * o.x + y * o.y; }
    float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(lengthSquared()); }

    // True when both components are finite numbers.
    bool finite() const;
};

// The views xy() and xyz() rely on this layout.
static_assert(sizeof(float2) == 2 * sizeof(float), "float2 must be 2 packed floats");
static_assert(offsetof(float2, x) == 0 * sizeof(float), "float2 components out of order");
static_assert(offsetof(float2, y) == 1 * sizeof(float), "float2 components out of order");

inline float2 operator*(float s, const float2& v) { return v * s; }
inline float dot(const float2& a, const float2& b) { return a.dot(b); }

// v scaled by 1 / |v|. A zero vector gives NaN components.
float2 normalize(const float2& v);

} // namespace math

#endif
