#ifndef MATH_FLOAT4X4_H
#define MATH_FLOAT4X4_H

#include "math/float3.h"
#include "math/float3x3.h"
#include "math/float4.h"

namespace math
{

class float3x4;

// 4x4 projective transform, stored row by row (element (r, c) is number
// 4r + c) and applied to column vectors: in a product A * B, B acts first.
class float4x4
{
public:
    // The zero matrix.
    float4x4();
    // s on the diagonal, 0 elsewhere; float4x4(1.0f) is the identity.
    explicit float4x4(float s);
    // The sixteen elements, row by row.
    float4x4(float m00, float m01, float m02, float m03,
             float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23,
             float m30, float m31, float m32, float m33);
    // Rows 0 to 2 from m, row 3 = (0, 0, 0, 1).
    explicit float4x4(const float3x4& m);
    // r in the upper-left 3x3, t in column 3, row 3 = (0, 0, 0, 1).
    float4x4(const float3x3& r, const float3& t);

    float operator()(int r, int c) const { return m_e[4 * r + c]; }
    float& operator()(int r, int c) { return m_e[4 * r + c]; }
    const float* data() const { return m_e; }
    float* data() { return m_e; }

    float4 getRow(int r) const { return float4(m_e[4 * r], m_e[4 * r + 1], m_e[4 * r + 2], m_e[4 * r + 3]); }
    float4 getColumn(int c) const { return float4(m_e[c], m_e[4 + c], m_e[8 + c], m_e[12 + c]); }
    void setRow(int r, const float4& v);
    void setColumn(int c, const float4& v);

    float4x4 operator*(const float4x4& b) const;
    // The product with b extended by its implied fourth row (0, 0, 0, 1).
    float4x4 operator*(const float3x4& b) const;

    // M v with all four rows. The output must not be v.
    void transform(const float4& v, float4* out) const;
    float4 transform(const float4& v) const;
    float4 operator*(const float4& v) const { return transform(v); }
    // Rows 0 to 2 applied to (p, 1); row 3 is ignored and nothing is divided
    // by w. The output must not be p.
    void transform(const float3& p, float3* out) const;
    float3 transform(const float3& p) const;
    // The upper-left 3x3 times v. The output must not be v.
    void rotate(const float3& v, float3* out) const;
    float3 rotate(const float3& v) const;

    float4x4 transpose() const;
    float determinant() const;
    // The inverse; a singular matrix gives infinities or NaNs.
    float4x4 inverse() const;

    void setTranslation(const float3& t);
    float3 translation() const { return float3(m_e[3], m_e[7], m_e[11]); }
    void setRotation(const float3x3& r);
    void setRotation(const float3& axis, float angle);
    float3x3 rotation() const;

    // Perspective projection looking along +z: fov spans x, the y scale is
    // the x scale times aspect; after division by w the depth is 0 at near
    // and 1 at far.
    void setPerspectiveProjection(float fov, float near, float far, float aspect);
    // Rows (s sx, 0, 0, ox), (0, s sy, 0, oy), (0, 0, z1 - z0, z0), (0, 0, 0, 1).
    void setScreenTransform(float s, float sx, float sy, float z0, float z1, float ox, float oy);
    // Projection from the point light onto the plane through point with normal.
    void setPointPlaneProjection(const float3& light, const float3& normal, const float3& point);
    // Projection along direction onto the plane through point with normal.
    void setDirectPlaneProjection(const float3& direction, const float3& normal, const float3& point);
    // Replaces row 2 of a perspective projection so that plane becomes its
    // near clipping plane (clip z = -w there).
    void setObliqueClippingPlanes(const float4& plane);

    bool finite() const;

    bool operator==(const float4x4& o) const;
    bool operator!=(const float4x4& o) const { return !(*this == o); }

private:
    float m_e[16];

    float minor(int r0, int r1, int r2, int c0, int c1, int c2) const;
};

} // namespace math

#endif
