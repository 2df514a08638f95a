/*
 * Builds, composes, applies and inverts affine transforms stored as three rows of four. Rotations
 * given as an axis and angle or a quaternion first become a float3x3, and inverse() and
 * determinant3() copy the left block into one and work there. Points pick up the translation in
 * the fourth column, directions skip it, and homogeneous vectors weight it by w. The rotation and
 * translation setters write only their own columns, so either part can be replaced without
 * disturbing the other.
 */
#include "math/float3x4.h"
#include "math/float4x4.h"

namespace math
{

float3x4::float3x4()
{
    for (float& e : m_e)
        e = 0.0f;
}

float3x4::float3x4(float s)
{
    for (float& e : m_e)
        e = 0.0f;
    m_e[0] = s;
    m_e[5] = s;
    m_e[10] = s;
}

float3x4::float3x4(float m00, float m01, float m02, float m03,
                   float m10, float m11, float m12, float m13,
                   float m20, float m21, float m22, float m23)
{
    m_e[0] = m00; m_e[1] = m01; m_e[2] = m02; m_e[3] = m03;
    m_e[4] = m10; m_e[5] = m11; m_e[6] = m12; m_e[7] = m13;
    m_e[8] = m20; m_e[9] = m21; m_e[10] = m22; m_e[11] = m23;
}

float3x4::float3x4(const float3x3& r, const float3& t)
{
    // m_e starts uninitialized here; the two setters together fill all twelve elements, so both
    // are needed.
    setRotation(r);
    setTranslation(t);
}

float3x4::float3x4(const float3x3& r, const float3& t, const float3& s)
{
    for (int i = 0; i < 3; ++i)
    {
        // Scaling whole columns makes s act along the axes before the rotation; scaling rows would
        // apply it afterwards.
        m_e[4 * i] = r(i, 0) * s.x;
        m_e[4 * i + 1] = r(i, 1) * s.y;
        m_e[4 * i + 2] = r(i, 2) * s.z;
    }
    setTranslation(t);
}

float3x4::float3x4(const quaternion& q, const float3& t, const float3& s) :
    float3x4(float3x3(q), t, s)
{
}

float3x4::float3x4(const quaternion& q, const float3& t) :
    float3x4(float3x3(q), t)
{
}

float3x4::float3x4(const float4x4& m)
{
    // Copying in order relies on float4x4 being laid out row by row as well. Its fourth row is
    // dropped, so a projective part is lost.
    for (int i = 0; i < 12; ++i)
        m_e[i] = m.data()[i];
}

void float3x4::setRow(int r, const float4& v)
{
    m_e[4 * r] = v.x;
    m_e[4 * r + 1] = v.y;
    m_e[4 * r + 2] = v.z;
    m_e[4 * r + 3] = v.w;
}

void float3x4::setColumn(int c, const float3& v)
{
    m_e[c] = v.x;
    m_e[4 + c] = v.y;
    m_e[8 + c] = v.z;
}

float3x4 float3x4::operator*(const float3x4& b) const
{
    float3x4 c;
    for (int i = 0; i < 3; ++i)
    {
        const float* a = m_e + 4 * i;
        for (int j = 0; j < 3; ++j)
        {
            // The implied fourth row of b is 0 in these columns, so a[3] takes no part.
            float sum = a[0] * b.m_e[j];
            sum += a[1] * b.m_e[4 + j];
            sum += a[2] * b.m_e[8 + j];
            c.m_e[4 * i + j] = sum;
        }
        float t = a[0] * b.m_e[3];
        t += a[1] * b.m_e[7];
        t += a[2] * b.m_e[11];
        // Here the implied 1 of b brings in a[3]. If this doubles x and then adds 1, and b moves x
        // by 3, the new translation is 2 * 3 + 1 = 7.
        c.m_e[4 * i + 3] = t + a[3];
    }
    return c;
}

void float3x4::transform(const float3& p, float3* out) const
{
    // All of p is read again for each row, so writing out->x into p would spoil the next two.
    out->x = m_e[0] * p.x + m_e[1] * p.y + m_e[2] * p.z + m_e[3];
    out->y = m_e[4] * p.x + m_e[5] * p.y + m_e[6] * p.z + m_e[7];
    out->z = m_e[8] * p.x + m_e[9] * p.y + m_e[10] * p.z + m_e[11];
}

float3 float3x4::transform(const float3& p) const
{
    float3 out;
    transform(p, &out);
    return out;
}

void float3x4::transform(const float4& v, float4* out) const
{
    // w = 1 gives the result for a point, and w = 0 drops the translation as rotate() does.
    out->x = m_e[0] * v.x + m_e[1] * v.y + m_e[2] * v.z + v.w * m_e[3];
    out->y = m_e[4] * v.x + m_e[5] * v.y + m_e[6] * v.z + v.w * m_e[7];
    out->z = m_e[8] * v.x + m_e[9] * v.y + m_e[10] * v.z + v.w * m_e[11];
    out->w = v.w;
}

float4 float3x4::transform(const float4& v) const
{
    float4 out;
    transform(v, &out);
    return out;
}

void float3x4::rotate(const float3& v, float3* out) const
{
    out->x = m_e[0] * v.x + m_e[1] * v.y + m_e[2] * v.z;
    out->y = m_e[4] * v.x + m_e[5] * v.y + m_e[6] * v.z;
    out->z = m_e[8] * v.x + m_e[9] * v.y + m_e[10] * v.z;
}

float3 float3x4::rotate(const float3& v) const
{
    float3 out;
    rotate(v, &out);
    return out;
}

void float3x4::setTranslation(const float3& t)
{
    setColumn(3, t);
}

void float3x4::setRotation(const float3x3& r)
{
    for (int i = 0; i < 3; ++i)
    {
        // Overwrites any scale held in these columns and leaves column 3 as it was.
        m_e[4 * i] = r(i, 0);
        m_e[4 * i + 1] = r(i, 1);
        m_e[4 * i + 2] = r(i, 2);
    }
}

void float3x4::setRotation(const float3& axis, float angle)
{
    setRotation(float3x3(axis, angle));
}

void float3x4::setRotation(const quaternion& q)
{
    setRotation(float3x3(q));
}

void float3x4::getRotation(float3x3* r) const
{
    for (int i = 0; i < 3; ++i)
    {
        (*r)(i, 0) = m_e[4 * i];
        (*r)(i, 1) = m_e[4 * i + 1];
        (*r)(i, 2) = m_e[4 * i + 2];
    }
}

float3x3 float3x4::rotation() const
{
    float3x3 r;
    getRotation(&r);
    return r;
}

float3 float3x4::scale() const
{
    // Lengths carry no sign, so a column scaled by -2 reports 2; the sign of determinant3() tells
    // whether the transform mirrors.
    return float3(getColumn(0).length(), getColumn(1).length(), getColumn(2).length());
}

float float3x4::determinant3() const
{
    return rotation().determinant();
}

float3x4 float3x4::inverse() const
{
    // Solving q = R p + t for p gives the inverse of R applied to q, minus the same inverse
    // applied to t. A scale of 2 with translation 6 inverts to a scale of 0.5 with translation -3.
    float3x3 ri = rotation().inverse();
    return float3x4(ri, -ri.rotate(translation()));
}

void float3x4::setInverseOrthonormalTransform(const float3x3& r, const float3& t)
{
    // For an orthonormal r the transpose is the inverse, so nothing is divided; a scale in r would
    // not be undone. A quarter turn about z with t = (1, 0, 0) gives the translation (0, 1, 0).
    float3x3 rt = r.transpose();
    setRotation(rt);
    setTranslation(-rt.rotate(t));
}

void float3x4::setReflection(const float4& plane)
{
    // The matrix maps p to p - 2 (n . p + d) n. For the plane (0, 1, 0, -2), that is y = 2, a
    // point at y = 5 goes to -5 + 4 = -1.
    float a = plane.x;
    float b = plane.y;
    float c = plane.z;
    float d = plane.w;
    *this = float3x4(1.0f - 2.0f * a * a, -2.0f * a * b, -2.0f * a * c, -2.0f * a * d,
                     -2.0f * a * b, 1.0f - 2.0f * b * b, -2.0f * b * c, -2.0f * b * d,
                     -2.0f * a * c, -2.0f * b * c, 1.0f - 2.0f * c * c, -2.0f * c * d);
}

bool float3x4::finite() const
{
    for (float e : m_e)
    {
        // One infinity or NaN is enough to fail, such as those inverse() leaves when the
        // determinant is 0.
        if (!isFinite(e))
            return false;
    }
    return true;
}

bool float3x4::operator==(const float3x4& o) const
{
    for (int i = 0; i < 12; ++i)
    {
        if (m_e[i] != o.m_e[i])
            return false;
    }
    return true;
}

} // namespace math
