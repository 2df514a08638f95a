#ifndef MATH_FLOAT3X3_H
#define MATH_FLOAT3X3_H

#include "math/float3.h"
#include "math/quaternion.h"

namespace math
{

// 3x3 single-precision matrix, stored row by row (element (r, c) is number
// 3r + c), applied to column vectors: in a product A * B, B acts first.
// Rotations are right-handed with angles in radians.
class float3x3
{
public:
    // The zero matrix.
    float3x3();
    // s on the diagonal, 0 elsewhere; float3x3(1.0f) is the identity.
    explicit float3x3(float s);
    // The nine elements, row by row.
    float3x3(float m00, float m01, float m02,
             float m10, float m11, float m12,
             float m20, float m21, float m22)
    {
        m_e[0] = m00; m_e[1] = m01; m_e[2] = m02;
        m_e[3] = m10; m_e[4] = m11; m_e[5] = m12;
        m_e[6] = m20; m_e[7] = m21; m_e[8] = m22;
    }
    // The rotation by angle about axis (any non-zero length).
    float3x3(const float3& axis, float angle);
    // The rotation of a unit quaternion.
    explicit float3x3(const quaternion& q);

    float operator()(int r, int c) const { return m_e[3 * r + c]; }
    float& operator()(int r, int c) { return m_e[3 * r + c]; }
    const float* data() const { return m_e; }
    float* data() { return m_e; }

    float3 getRow(int r) const { return float3(m_e[3 * r], m_e[3 * r + 1], m_e[3 * r + 2]); }
    float3 getColumn(int c) const { return float3(m_e[c], m_e[3 + c], m_e[6 + c]); }
    void setRow(int r, const float3& v);
    void setColumn(int c, const float3& v);

    // The product this * b.
    float3x3 operator*(const float3x3& b) const;
    // M * v.
    float3 operator*(const float3& v) const { return rotate(v); }
    float3 rotate(const float3& v) const;
    // Writes M * v to out, which must not be v.
    void rotate(const float3& v, float3* out) const;

    float3x3 transpose() const;
    float determinant() const
    {
        const float* m = m_e;
        return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7]
               - m[6] * m[4] * m[2] - m[8] * m[1] * m[3] - m[7] * m[0] * m[5];
    }
    // The inverse; a singular matrix gives infinities or NaNs.
    float3x3 inverse() const;
    // Gram-Schmidt on the columns, first column first.
    float3x3 orthonormalize() const;

    // Makes this an orthonormal right-handed basis whose third column is z
    // (of unit length) and whose first column is orthogonal to hint, or to
    // the first of the fallback axes (1, 0, 0), (0, 0, 1), (0, 1, 0) that is
    // not parallel to z. For a z so short that no candidate qualifies the
    // columns are (1, 0, 0), (0, 1, 0) and z.
    void generateOrthonormalBasisFromZ(const float3& z, const float3& hint);
    void generateOrthonormalBasisFromZ(const float3& z);

    bool finite() const;

    bool operator==(const float3x3& o) const;
    bool operator!=(const float3x3& o) const { return !(*this == o); }

private:
    float m_e[9];
};

} // namespace math

#endif
