#ifndef MATH_FLOAT3X4_H
#define MATH_FLOAT3X4_H

#include "math/float3.h"
#include "math/float3x3.h"
#include "math/float4.h"
#include "math/quaternion.h"

namespace math
{

class float4x4;

// Affine transform [R | t]: columns 0 to 2 hold the rotation and scale part
// R, column 3 the translation t; the fourth row is implied as (0, 0, 0, 1).
// Stored row by row (element (r, c) is number 4r + c) and applied to column
// vectors: in a product A * B, B acts first.
class float3x4
{
public:
    // The zero matrix.
    float3x4();
    // s on the diagonal of R, translation 0; float3x4(1.0f) is the identity.
    explicit float3x4(float s);
    // The twelve elements, row by row.
    float3x4(float m00, float m01, float m02, float m03,
             float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23);
    float3x4(const float3x3& r, const float3& t);
    // R = r with column j scaled by s_j (scaling first, then rotation, then
    // translation).
    float3x4(const float3x3& r, const float3& t, const float3& s);
    float3x4(const quaternion& q, const float3& t, const float3& s);
    float3x4(const quaternion& q, const float3& t);
    // The first three rows of m.
    explicit float3x4(const float4x4& m);

    float operator()(int r, int c) const { return m_e[4 * r + c]; }
    float& operator()(int r, int c) { return m_e[4 * r + c]; }
    const float* data() const { return m_e; }
    float* data() { return m_e; }

    float4 getRow(int r) const { return float4(m_e[4 * r], m_e[4 * r + 1], m_e[4 * r + 2], m_e[4 * r + 3]); }
    float3 getColumn(int c) const { return float3(m_e[c], m_e[4 + c], m_e[8 + c]); }
    void setRow(int r, const float4& v);
    void setColumn(int c, const float3& v);

    // The composition this * b: R = Ra Rb, t = Ra tb + ta.
    float3x4 operator*(const float3x4& b) const;

    // Points: R p + t. The output must not be p.
    void transform(const float3& p, float3* out) const;
    float3 transform(const float3& p) const;
    // Homogeneous vectors: (R v.xyz + v.w t, v.w). The output must not be v.
    void transform(const float4& v, float4* out) const;
    float4 transform(const float4& v) const;
    float4 operator*(const float4& v) const { return transform(v); }
    // Directions: R v, the translation ignored. The output must not be v.
    void rotate(const float3& v, float3* out) const;
    float3 rotate(const float3& v) const;

    void setTranslation(const float3& t);
    float3 translation() const { return getColumn(3); }
    void setRotation(const float3x3& r);
    void setRotation(const float3& axis, float angle);
    void setRotation(const quaternion& q);
    float3x3 rotation() const;
    void getRotation(float3x3* r) const;

    // The lengths of the three columns of R.
    float3 scale() const;
    // The determinant of R.
    float determinant3() const;
    // The inverse affine transform; a singular R gives infinities or NaNs.
    float3x4 inverse() const;
    // Makes this the inverse of [r | t] for an orthonormal r.
    void setInverseOrthonormalTransform(const float3x3& r, const float3& t);
    // Makes this the mirroring in plane (a, b, c, d) with unit normal (a, b, c).
    void setReflection(const float4& plane);

    bool finite() const;

    bool operator==(const float3x4& o) const;
    bool operator!=(const float3x4& o) const { return !(*this == o); }

private:
    float m_e[12];
};

} // namespace math

#endif
