/*
 * Builds, multiplies, inverts and applies 4x4 matrices, working straight on the sixteen floats of
 * m_e, where adding 4 to an index moves one row down. The transforms that return a vector call the
 * pointer forms with a local result, which keeps input and output apart. The perspective and plane
 * projections put their divisor in row 3, so their results need the four-component transform and
 * then a division by w.
 */
#include "math/float4x4.h"
#include "math/float3x4.h"

namespace math
{

float4x4::float4x4()
{
    for (float& e : m_e)
        e = 0.0f;
}

float4x4::float4x4(float s)
{
    for (float& e : m_e)
        e = 0.0f;
    m_e[0] = s;
    m_e[5] = s;
    m_e[10] = s;
    m_e[15] = s;
}

float4x4::float4x4(float m00, float m01, float m02, float m03,
                   float m10, float m11, float m12, float m13,
                   float m20, float m21, float m22, float m23,
                   float m30, float m31, float m32, float m33)
{
    m_e[0] = m00; m_e[1] = m01; m_e[2] = m02; m_e[3] = m03;
    m_e[4] = m10; m_e[5] = m11; m_e[6] = m12; m_e[7] = m13;
    m_e[8] = m20; m_e[9] = m21; m_e[10] = m22; m_e[11] = m23;
    m_e[12] = m30; m_e[13] = m31; m_e[14] = m32; m_e[15] = m33;
}

float4x4::float4x4(const float3x4& m)
{
    // Relies on data() giving twelve elements row by row, the order of m_e.
    for (int i = 0; i < 12; ++i)
        m_e[i] = m.data()[i];
    m_e[12] = 0.0f;
    m_e[13] = 0.0f;
    m_e[14] = 0.0f;
    m_e[15] = 1.0f;
}

float4x4::float4x4(const float3x3& r, const float3& t) :
    float4x4(float3x4(r, t))
{
}

void float4x4::setRow(int r, const float4& v)
{
    m_e[4 * r] = v.x;
    m_e[4 * r + 1] = v.y;
    m_e[4 * r + 2] = v.z;
    m_e[4 * r + 3] = v.w;
}

void float4x4::setColumn(int c, const float4& v)
{
    m_e[c] = v.x;
    m_e[4 + c] = v.y;
    m_e[8 + c] = v.z;
    m_e[12 + c] = v.w;
}

float4x4 float4x4::operator*(const float4x4& b) const
{
    float4x4 c;
    for (int i = 0; i < 4; ++i)
    {
        const float* a = m_e + 4 * i;
        for (int j = 0; j < 4; ++j)
        {
            float sum = a[0] * b.m_e[j];
            sum += a[1] * b.m_e[4 + j];
            sum += a[2] * b.m_e[8 + j];
            sum += a[3] * b.m_e[12 + j];
            c.m_e[4 * i + j] = sum;
        }
    }
    return c;
}

float4x4 float4x4::operator*(const float3x4& b) const
{
    return *this * float4x4(b);
}

void float4x4::transform(const float4& v, float4* out) const
{
    out->x = m_e[0] * v.x + m_e[1] * v.y + m_e[2] * v.z + m_e[3] * v.w;
    out->y = m_e[4] * v.x + m_e[5] * v.y + m_e[6] * v.z + m_e[7] * v.w;
    out->z = m_e[8] * v.x + m_e[9] * v.y + m_e[10] * v.z + m_e[11] * v.w;
    out->w = m_e[12] * v.x + m_e[13] * v.y + m_e[14] * v.z + m_e[15] * v.w;
}

float4 float4x4::transform(const float4& v) const
{
    float4 out;
    transform(v, &out);
    return out;
}

void float4x4::transform(const float3& p, float3* out) const
{
    out->x = m_e[0] * p.x + m_e[1] * p.y + m_e[2] * p.z + m_e[3];
    out->y = m_e[4] * p.x + m_e[5] * p.y + m_e[6] * p.z + m_e[7];
    out->z = m_e[8] * p.x + m_e[9] * p.y + m_e[10] * p.z + m_e[11];
}

float3 float4x4::transform(const float3& p) const
{
    float3 out;
    transform(p, &out);
    return out;
}

void float4x4::rotate(const float3& v, float3* out) const
{
    out->x = m_e[0] * v.x + m_e[1] * v.y + m_e[2] * v.z;
    out->y = m_e[4] * v.x + m_e[5] * v.y + m_e[6] * v.z;
    out->z = m_e[8] * v.x + m_e[9] * v.y + m_e[10] * v.z;
}

float3 float4x4::rotate(const float3& v) const
{
    float3 out;
    rotate(v, &out);
    return out;
}

float4x4 float4x4::transpose() const
{
    float4x4 t;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
            t.m_e[4 * j + i] = m_e[4 * i + j];
    }
    return t;
}

// The order of the indices counts: swapping two rows or two columns flips the sign of the result.
float float4x4::minor(int r0, int r1, int r2, int c0, int c1, int c2) const
{
    return float3x3((*this)(r0, c0), (*this)(r0, c1), (*this)(r0, c2),
                    (*this)(r1, c0), (*this)(r1, c1), (*this)(r1, c2),
                    (*this)(r2, c0), (*this)(r2, c1), (*this)(r2, c2)).determinant();
}

float float4x4::determinant() const
{
    // Expansion along row 0.
    return m_e[0] * minor(1, 2, 3, 1, 2, 3) - m_e[1] * minor(1, 2, 3, 0, 2, 3)
           + m_e[2] * minor(1, 2, 3, 0, 1, 3) - m_e[3] * minor(1, 2, 3, 0, 1, 2);
}

float4x4 float4x4::inverse() const
{
    // The adjugate over the determinant. The minors take their rows and
    // columns in cyclic order after i and j, which has the determinant of
    // the ascending order.
    float f = 1.0f / determinant();
    float4x4 r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            // For i = 0 and j = 1 the minor takes rows 1, 2, 3 and columns 2, 3, 0. As i + j is
            // odd it is negated, and it lands in element 4, which is row 1, column 0: the swapped
            // index does the transposing that the adjugate needs.
            float c = f * minor((i + 1) & 3, (i + 2) & 3, (i + 3) & 3,
                                (j + 1) & 3, (j + 2) & 3, (j + 3) & 3);
            r.m_e[4 * j + i] = ((i + j) & 1) ? -c : c;
        }
    }
    return r;
}

void float4x4::setTranslation(const float3& t)
{
    m_e[3] = t.x;
    m_e[7] = t.y;
    m_e[11] = t.z;
}

// Column 3 and row 3 are left alone, so rotation and translation can be set in either order.
void float4x4::setRotation(const float3x3& r)
{
    for (int i = 0; i < 3; ++i)
    {
        m_e[4 * i] = r(i, 0);
        m_e[4 * i + 1] = r(i, 1);
        m_e[4 * i + 2] = r(i, 2);
    }
}

void float4x4::setRotation(const float3& axis, float angle)
{
    setRotation(float3x3(axis, angle));
}

float3x3 float4x4::rotation() const
{
    return float3x3(m_e[0], m_e[1], m_e[2],
                    m_e[4], m_e[5], m_e[6],
                    m_e[8], m_e[9], m_e[10]);
}

void float4x4::setPerspectiveProjection(float fov, float near, float far, float aspect)
{
    float f = 1.0f / std::tan(fov * 0.5f);
    // The tangent is negative for an angle between pi and 2 pi; the scale is kept positive so that
    // the image is not mirrored.
    if (f < 0.0f)
        f = -f;
    // This comes to f * aspect, but near must not be 0, since 0 / 0 would make g a NaN.
    float g = (near + near) / (((near + near) / f) / aspect);
    // near and far must differ. With near = 1 and far = 101, depth is 1.01: z = 101 gives 102.01 -
    // 1.01 = 101, which over w = 101 is 1.
    float depth = far / (far - near);
    *this = float4x4(f, 0.0f, 0.0f, 0.0f,
                     0.0f, g, 0.0f, 0.0f,
                     0.0f, 0.0f, depth, -depth * near,
                     0.0f, 0.0f, 1.0f, 0.0f);
}

// Row 3 keeps w and the offsets are multiplied by it, so this can be applied before the division
// by w.
void float4x4::setScreenTransform(float s, float sx, float sy, float z0, float z1, float ox, float oy)
{
    *this = float4x4(s * sx, 0.0f, 0.0f, ox,
                     0.0f, s * sy, 0.0f, oy,
                     0.0f, 0.0f, z1 - z0, z0,
                     0.0f, 0.0f, 0.0f, 1.0f);
}

// The matrix is k * I - L * plane^T, with L = (light, 1) and k = plane·L. For a light at (0, 10,
// 0) and the plane y = 0 with normal (0, 1, 0), k is 10; the point (1, 5, 0) becomes (10, 0, 0,
// 5), which is (2, 0, 0) after the division.
void float4x4::setPointPlaneProjection(const float3& light, const float3& normal, const float3& point)
{
    float4 plane;
    plane.setPlane(normal, point);
    const float4 lh(light, 1.0f);
    float k = plane.x * light.x + plane.y * light.y + plane.z * light.z + plane.w;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            float e = -(lh[i] * plane[j]);
            m_e[4 * i + j] = i == j ? k + e : e;
        }
    }
    setRow(3, float4(-plane.x, -plane.y, -plane.z, normal.dot(light)));
}

// The matrix is direction * plane^T - k * I, so w is -k and the division gives p - direction *
// (plane·p) / k. A direction parallel to the plane makes k and w zero, and there is no projection.
void float4x4::setDirectPlaneProjection(const float3& direction, const float3& normal, const float3& point)
{
    float4 plane;
    plane.setPlane(normal, point);
    float k = normal.dot(direction);
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            float e = direction[i] * plane[j];
            m_e[4 * i + j] = i == j ? e - k : e;
        }
    }
    setRow(3, float4(0.0f, 0.0f, 0.0f, -k));
}

static float sign(float t)
{
    return t > 0.0f ? 1.0f : (t < 0.0f ? -1.0f : 0.0f);
}

void float4x4::setObliqueClippingPlanes(const float4& c)
{
    float qx = (sign(c.x) + m_e[2]) / m_e[0];
    float qy = (sign(c.y) + m_e[6]) / m_e[5];
    float qw = (1.0f + m_e[10]) / m_e[11];
    float a = 2.0f / (c.x * qx + c.y * qy - c.z + c.w * qw);
    setRow(2, float4(a * c.x, a * c.y, a * c.z - 1.0f, a * c.w));
}

bool float4x4::finite() const
{
    for (float e : m_e)
    {
        if (!isFinite(e))
            return false;
    }
    return true;
}

// The comparison is exact: a NaN makes a matrix unequal even to itself, while 0 and -0 count as
// equal.
bool float4x4::operator==(const float4x4& o) const
{
    for (int i = 0; i < 16; ++i)
    {
        if (m_e[i] != o.m_e[i])
            return false;
    }
    return true;
}

} // namespace math
