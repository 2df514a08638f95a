/*
 * Builds 3x3 matrices from a scale, an axis and angle, a quaternion or a z direction, and
 * multiplies, inverts, orthonormalizes and compares them. Everything works on the row-major array
 * m_e, where a row is three adjacent elements and a column takes every third one. The rotation
 * constructors, inverse() and orthonormalize() divide without testing for zero, so degenerate
 * input shows up as infinities or NaNs, which finite() can detect afterwards.
 * generateOrthonormalBasisFromZ instead tries several axes and has a fallback of its own.
 */
#include "math/float3x3.h"

namespace math
{

float3x3::float3x3()
{
    for (float& e : m_e)
        e = 0.0f;
}

float3x3::float3x3(float s)
{
    for (float& e : m_e)
        e = 0.0f;
    m_e[0] = s;
    m_e[4] = s;
    m_e[8] = s;
}

float3x3::float3x3(const float3& axis, float angle)
{
    // The unit quaternion of the rotation, then its matrix.
    float n = 1.0f / std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // A quaternion holds the sine and cosine of half the angle; the doubled products below bring
    // back the full angle.
    float h = angle * 0.5f;
    float s = std::sin(h);
    float x = s * (axis.x * n);
    float y = s * (axis.y * n);
    float z = s * (axis.z * n);
    float w = std::cos(h);

    float e01 = x * y - w * z;
    float e02 = x * z + w * y;
    float e10 = x * y + w * z;
    float e12 = y * z - w * x;
    float e20 = x * z - w * y;
    float e21 = y * z + w * x;
    m_e[0] = (y * y + z * z) * -2.0f + 1.0f;
    m_e[1] = e01 + e01;
    m_e[2] = e02 + e02;
    m_e[3] = e10 + e10;
    m_e[4] = (x * x + z * z) * -2.0f + 1.0f;
    m_e[5] = e12 + e12;
    m_e[6] = e20 + e20;
    m_e[7] = e21 + e21;
    m_e[8] = (x * x + y * y) * -2.0f + 1.0f;
}

float3x3::float3x3(const quaternion& q)
{
    // s divides by the norm (not its square): exact for unit quaternions.
    float norm2 = 0.0f;
    norm2 += q.x * q.x;
    norm2 += q.y * q.y;
    norm2 += q.z * q.z;
    norm2 += q.w * q.w;
    float s = 2.0f / std::sqrt(norm2);

    // The factor 2 of the matrix formula is already in s, so the products below need no doubling:
    // z = w = 0.7071 gives zz = wz = 1 and the rows (0, -1, 0), (1, 0, 0), (0, 0, 1), a quarter
    // turn about z.
    float xs = q.x * s;
    float ys = q.y * s;
    float zs = q.z * s;
    float wx = q.w * xs;
    float wy = q.w * ys;
    float wz = q.w * zs;
    float xx = q.x * xs;
    float xy = q.x * ys;
    float xz = q.x * zs;
    float yy = q.y * ys;
    float yz = q.y * zs;
    float zz = q.z * zs;

    m_e[0] = 1.0f - (yy + zz);
    m_e[1] = xy - wz;
    m_e[2] = xz + wy;
    m_e[3] = xy + wz;
    m_e[4] = 1.0f - (xx + zz);
    m_e[5] = yz - wx;
    m_e[6] = xz - wy;
    m_e[7] = yz + wx;
    m_e[8] = 1.0f - (xx + yy);
}

void float3x3::setRow(int r, const float3& v)
{
    m_e[3 * r] = v.x;
    m_e[3 * r + 1] = v.y;
    m_e[3 * r + 2] = v.z;
}

void float3x3::setColumn(int c, const float3& v)
{
    m_e[c] = v.x;
    m_e[3 + c] = v.y;
    m_e[6 + c] = v.z;
}

float3x3 float3x3::operator*(const float3x3& b) const
{
    // The result is gathered in a separate matrix, so b may be this matrix itself.
    float3x3 c;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            float sum = m_e[3 * i] * b.m_e[j];
            sum += m_e[3 * i + 1] * b.m_e[3 + j];
            sum += m_e[3 * i + 2] * b.m_e[6 + j];
            c.m_e[3 * i + j] = sum;
        }
    }
    return c;
}

void float3x3::rotate(const float3& v, float3* out) const
{
    // out->x is written before v.x is read for the other two rows, so sharing storage would
    // corrupt y and z.
    out->x = m_e[0] * v.x + m_e[1] * v.y + m_e[2] * v.z;
    out->y = m_e[3] * v.x + m_e[4] * v.y + m_e[5] * v.z;
    out->z = m_e[6] * v.x + m_e[7] * v.y + m_e[8] * v.z;
}

float3 float3x3::rotate(const float3& v) const
{
    float3 out;
    rotate(v, &out);
    return out;
}

float3x3 float3x3::transpose() const
{
    return float3x3(m_e[0], m_e[3], m_e[6],
                    m_e[1], m_e[4], m_e[7],
                    m_e[2], m_e[5], m_e[8]);
}

float3x3 float3x3::inverse() const
{
    const float* m = m_e;
    float f = 1.0f / determinant();
    // These are the cofactors, already transposed, each divided by the determinant. For the
    // diagonal 2, 4, 5 the determinant is 40 and the first element becomes 20 / 40 = 0.5.
    return float3x3((m[4] * m[8] - m[5] * m[7]) * f,
                    (m[7] * m[2] - m[8] * m[1]) * f,
                    (m[1] * m[5] - m[2] * m[4]) * f,
                    (m[5] * m[6] - m[3] * m[8]) * f,
                    (m[8] * m[0] - m[6] * m[2]) * f,
                    (m[2] * m[3] - m[0] * m[5]) * f,
                    (m[3] * m[7] - m[4] * m[6]) * f,
                    (m[6] * m[1] - m[7] * m[0]) * f,
                    (m[0] * m[4] - m[1] * m[3]) * f);
}

float3x3 float3x3::orthonormalize() const
{
    float3 k0 = getColumn(0);
    float3 k1 = getColumn(1);
    float3 k2 = getColumn(2);

    // The first column keeps its direction, and the later ones give up whatever part lies along
    // the columns before them. A zero first column becomes NaN here and spreads to the other two.
    float3 c0 = k0 * (1.0f / std::sqrt(k0.dot(k0)));
    float3 u1 = k1 - c0 * k1.dot(c0);
    float3 c1 = u1 * (1.0f / std::sqrt(u1.dot(u1)));
    // k2 stays on its own side of the plane of c0 and c1, so a mirroring matrix stays mirroring; a
    // cross product would lose that.
    float3 u2 = k2 - c0 * k2.dot(c0) - c1 * k2.dot(c1);
    float3 c2 = u2 * (1.0f / std::sqrt(u2.dot(u2)));

    float3x3 r;
    r.setColumn(0, c0);
    r.setColumn(1, c1);
    r.setColumn(2, c2);
    return r;
}

void float3x3::generateOrthonormalBasisFromZ(const float3& z, const float3& hint)
{
    const float3 candidates[4] = {hint, float3(1.0f, 0.0f, 0.0f), float3(0.0f, 0.0f, 1.0f),
                                  float3(0.0f, 1.0f, 0.0f)};
    for (const float3& c : candidates)
    {
        // x is c cross z, which vanishes when c is parallel to z; the loop then tries the next
        // axis. With z = (0, 1, 0) the hint (0, 1, 0) gives zero, and (1, 0, 0) gives x = (0, 0,
        // 1).
        float3 x(c.y * z.z - c.z * z.y, c.z * z.x - c.x * z.z, c.x * z.y - c.y * z.x);
        float len2 = x.x * x.x + x.y * x.y + x.z * x.z;
        // A NaN length counts as long enough, so a NaN z gives a NaN basis.
        if (!(len2 < 1e-10f))
        {
            x = x * (1.0f / std::sqrt(len2));
            // y is z cross x, in that order to keep the basis right-handed. It is not normalized
            // again, so it has unit length only if z does.
            float3 y(z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x);
            setColumn(0, x);
            setColumn(1, y);
            setColumn(2, z);
            return;
        }
    }
    // z is zero or too short to have a direction: take the xy axes.
    setColumn(0, float3(1.0f, 0.0f, 0.0f));
    setColumn(1, float3(0.0f, 1.0f, 0.0f));
    setColumn(2, z);
}

void float3x3::generateOrthonormalBasisFromZ(const float3& z)
{
    // The y axis as hint keeps the first column in the xz plane whenever z has a usable direction.
    generateOrthonormalBasisFromZ(z, float3(0.0f, 1.0f, 0.0f));
}

bool float3x3::finite() const
{
    for (float e : m_e)
    {
        if (!isFinite(e))
            return false;
    }
    return true;
}

bool float3x3::operator==(const float3x3& o) const
{
    for (int i = 0; i < 9; ++i)
    {
        // Exact comparison without tolerance: 0 equals -0, and a matrix holding a NaN differs even
        // from itself.
        if (m_e[i] != o.m_e[i])
            return false;
    }
    return true;
}

} // namespace math
