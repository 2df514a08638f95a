/*
 * Turns uniform draws into numbers and points in simple shapes. Every draw comes from random(),
 * and the samplers use the draws as interpolation weights, edge weights or a polar radius and
 * angle. The disk and cylinder overloads all go through the getPointOnDisk that writes x and y, so
 * they share its radius distribution; the oriented ones then carry x and y into space with a
 * float3x3 basis. The order of the draws is part of the result: swapping two of them changes the
 * points a seeded sequence gives.
 */
#include "math/RandomUtil.h"

#include "lang/Math.h"
#include "math/float3x3.h"

#include <cmath>
#include <cstdlib>

namespace math
{

// 2 pi rounded to float.
static const float s_twoPi = 6.2831855f;

float RandomUtil::random()
{
    return lang::Math::random();
}

float RandomUtil::getRandom(float a, float b)
{
    float u = random();
    // a may be above b: a = 5, b = 1 and u = 0.25 give 4.
    return (b - a) * u + a;
}

float3 RandomUtil::getPointOnLine(const float3& a, const float3& b)
{
    float u = random();
    // One u serves all three components; a draw per axis would leave the segment and fill the box
    // around it.
    return float3(u * (b.x - a.x) + a.x, u * (b.y - a.y) + a.y, u * (b.z - a.z) + a.z);
}

float2 RandomUtil::getPointOnLine(const float2& a, const float2& b)
{
    float u = random();
    return float2(u * (b.x - a.x) + a.x, u * (b.y - a.y) + a.y);
}

float3 RandomUtil::getPointInBox(const float3& a, const float3& b)
{
    // Separate statements fix the order of the draws.
    float u = random();
    float v = random();
    float w = random();
    return float3((b.x - a.x) * u + a.x, (b.y - a.y) * v + a.y, (b.z - a.z) * w + a.z);
}

float2 RandomUtil::getPointInBox(const float2& a, const float2& b)
{
    float u = random();
    float v = random();
    return float2((b.x - a.x) * u + a.x, (b.y - a.y) * v + a.y);
}

float3 RandomUtil::getPointOnRectangle(const float3& corner, const float3& edge1, const float3& edge2)
{
    float u = random();
    float v = random();
    return corner + edge1 * u + edge2 * v;
}

float2 RandomUtil::getPointOnRectangle(const float2& corner, const float2& edge1, const float2& edge2)
{
    float u = random();
    float v = random();
    return corner + edge1 * u + edge2 * v;
}

// Folds (u, v) from the upper-right half of the unit square onto the
// lower-left one, so that u + v <= 1.
static void foldIntoTriangle(float* u, float* v)
{
    // The fold mirrors through (0.5, 0.5), which keeps areas and so the uniform density: (0.75,
    // 0.5) sums to 1.25 and becomes (0.25, 0.5).
    if (*u + *v >= 1.0f)
    {
        *u = 1.0f - *u;
        *v = 1.0f - *v;
    }
}

float3 RandomUtil::getPointOnTriangle(const float3& a, const float3& edge1, const float3& edge2)
{
    float u = random();
    float v = random();
    foldIntoTriangle(&u, &v);
    return a + edge1 * u + edge2 * v;
}

float2 RandomUtil::getPointOnTriangle(const float2& a, const float2& edge1, const float2& edge2)
{
    float u = random();
    float v = random();
    foldIntoTriangle(&u, &v);
    return a + edge1 * u + edge2 * v;
}

void RandomUtil::getPointOnDisk(float r1, float r2, float* x, float* y)
{
    float u = random();
    float v = random();
    // u = 0 gives r2 and u = 1 gives r1; with r1 = 3 and r2 = 1, u = 0.5 gives 1.5.
    float rho = (r1 - r2) * (u * u) + r2;
    float theta = v * s_twoPi;
    *x = std::cos(theta) * rho;
    *y = std::sin(theta) * rho;
}

float3 RandomUtil::getPointOnDisk(float r1, float r2)
{
    float x;
    float y;
    getPointOnDisk(r1, r2, &x, &y);
    return float3(x, y, 0.0f);
}

float2 RandomUtil::getPointOnDisk(const float2& centre, float r1, float r2)
{
    float x;
    float y;
    getPointOnDisk(r1, r2, &x, &y);
    return float2(centre.x + x, centre.y + y);
}

float3 RandomUtil::getPointOnDisk(const float3& centre, const float3& normal, float r1, float r2)
{
    float3x3 basis;
    // A zero normal stays zero through normalize0, and the basis then falls back to the xy axes.
    basis.generateOrthonormalBasisFromZ(normalize0(normal));
    float x;
    float y;
    getPointOnDisk(r1, r2, &x, &y);
    return centre + basis.getColumn(0) * x + basis.getColumn(1) * y;
}

float3 RandomUtil::getPointInCylinder(float h, float r1, float r2)
{
    float x;
    float y;
    getPointOnDisk(r1, r2, &x, &y);
    float t = random();
    return float3(x, y, t * h);
}

float3 RandomUtil::getPointInCylinder(const float3& a, const float3& b, float r1, float r2)
{
    float3 axis = b - a;
    float3x3 basis;
    basis.generateOrthonormalBasisFromZ(normalize0(axis));
    float x;
    float y;
    getPointOnDisk(r1, r2, &x, &y);
    // axis keeps its full length, so t = 0 lies at the a end and t = 1 at the b end.
    float t = random();
    return a + axis * t + basis.getColumn(0) * x + basis.getColumn(1) * y;
}

float3 RandomUtil::getPointInSphere(float r1, float r2)
{
    float u = random();
    float v = random();
    float w = random();
    // Equal slices of z cut equal areas from a sphere, so a uniform z with a uniform angle gives a
    // uniform direction. z stays in [-1, 1], which keeps the square root below real: u = 0.8 gives
    // z = 0.6 and s = 0.8.
    float z = (u - 0.5f) + (u - 0.5f);
    float theta = v * s_twoPi;
    float s = std::sqrt(1.0f - z * z);
    float rho = (r1 - r2) * (w * (w * w)) + r2;
    return float3(s * std::cos(theta) * rho, s * std::sin(theta) * rho, z * rho);
}

} // namespace math
