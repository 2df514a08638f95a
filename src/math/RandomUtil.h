#ifndef MATH_RANDOMUTIL_H
#define MATH_RANDOMUTIL_H

#include "math/float2.h"
#include "math/float3.h"

namespace math
{

// Uniform random numbers and random points in simple shapes. Every draw is
// the next value of the C library's process-wide lrand48 sequence (which the
// scripts seed through srand48); nothing here seeds it or keeps state. Each
// sampler takes a fixed number of draws in a fixed order, so a seeded
// sequence gives the same points again.
class RandomUtil
{
public:
    // The next lrand48 value times 2^-31, rounded to float: in [0, 1], and
    // exactly 1 for the 64 largest values.
    static float random();
    // (b - a) u + a for one uniform draw u.
    static float getRandom(float a, float b);

    // On the segment from a to b: one draw.
    static float3 getPointOnLine(const float3& a, const float3& b);
    static float2 getPointOnLine(const float2& a, const float2& b);
    // In the axis-aligned box with opposite corners a and b: one draw per
    // axis, x first.
    static float3 getPointInBox(const float3& a, const float3& b);
    static float2 getPointInBox(const float2& a, const float2& b);
    // In the parallelogram corner + u edge1 + v edge2: two draws.
    static float3 getPointOnRectangle(const float3& corner, const float3& edge1, const float3& edge2);
    static float2 getPointOnRectangle(const float2& corner, const float2& edge1, const float2& edge2);
    // In the triangle a, a + edge1, a + edge2 (edges included), uniform over
    // its area: two draws.
    static float3 getPointOnTriangle(const float3& a, const float3& edge1, const float3& edge2);
    static float2 getPointOnTriangle(const float2& a, const float2& edge1, const float2& edge2);

    // A point of the ring about the origin at distance r2 + (r1 - r2) u^2
    // (crowding towards r2) and angle 2 pi v: two draws.
    static void getPointOnDisk(float r1, float r2, float* x, float* y);
    static float3 getPointOnDisk(float r1, float r2);
    static float2 getPointOnDisk(const float2& centre, float r1, float r2);
    // The ring in the plane through centre orthogonal to normal.
    static float3 getPointOnDisk(const float3& centre, const float3& normal, float r1, float r2);

    // A ring point in the xy plane with z = t h: three draws.
    static float3 getPointInCylinder(float h, float r1, float r2);
    // A point of the cylindrical shell about the segment from a to b.
    static float3 getPointInCylinder(const float3& a, const float3& b, float r1, float r2);
    // A point of the spherical shell about the origin: a uniform direction
    // and a distance r2 + (r1 - r2) w^3: three draws.
    static float3 getPointInSphere(float r1, float r2);
};

} // namespace math

#endif
