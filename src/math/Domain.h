#ifndef MATH_DOMAIN_H
#define MATH_DOMAIN_H

#include "math/float2.h"
#include "math/float3.h"

namespace math
{

// A random-sampling shape: one of seventeen types and up to nine float
// parameters. Vectors occupy consecutive parameters in the order x, y(, z);
// rectangles and triangles are both stored as a corner and two edge vectors.
// Sampling draws through RandomUtil.
class Domain
{
public:
    // 32-bit, so that values read from outside (17 for an unknown name, or
    // anything else) are held as they are.
    enum DomainType : int
    {
        NONE = 0,
        CONSTANT = 1,
        RANGE = 2,
        POINT = 3,
        SPHERE = 4,
        LINE = 5,
        BOX = 6,
        CYLINDER = 7,
        DISK = 8,
        RECTANGLE = 9,
        TRIANGLE = 10,
        POINT_2D = 11,
        CIRCLE_2D = 12,
        LINE_2D = 13,
        BOX_2D = 14,
        RECTANGLE_2D = 15,
        TRIANGLE_2D = 16,
        // One past the last type: what toDomainType gives for an unknown name.
        DOMAIN_TYPE_COUNT = 17
    };

    static const int MAX_PARAMETERS = 9;

    // The names of the types, indexed by type.
    static const char* const DOMAIN_NAMES[DOMAIN_TYPE_COUNT];

    // Type NONE, every parameter 0.
    Domain();

    DomainType getType() const { return m_type; }
    // Sets the type only; the parameters stay.
    void setType(DomainType type) { m_type = type; }

    // Each setter sets the type and its parameters; parameters beyond the
    // type's count keep their values.
    void setConstant(float v);
    void setRange(float a, float b);
    void setPoint(const float3& p);
    void setSphere(const float3& centre, float r1, float r2);
    void setLine(const float3& a, const float3& b);
    void setBox(const float3& a, const float3& b);
    void setCylinder(const float3& a, const float3& b, float r1, float r2);
    void setDisk(const float3& centre, const float3& normal, float r1, float r2);
    // Stored as passed: corner, edge1, edge2.
    void setRectangle(const float3& corner, const float3& edge1, const float3& edge2);
    // Stored as a, b - a, c - a.
    void setTriangle(const float3& a, const float3& b, const float3& c);
    void setPoint2D(const float2& p);
    void setCircle2D(const float2& centre, float r1, float r2);
    void setLine2D(const float2& a, const float2& b);
    void setBox2D(const float2& a, const float2& b);
    void setRectangle2D(const float2& corner, const float2& edge1, const float2& edge2);
    void setTriangle2D(const float2& a, const float2& b, const float2& c);

    // Parameter i, 0 <= i < MAX_PARAMETERS; the type is not changed. An index
    // outside that range is not stored, and reads as 0.
    void setParameter(int i, float v);
    float getParameter(int i) const;

    // The name of the type; a value outside 0 to 16 samples and counts as
    // NONE and is named "NONE" as well.
    const char* toString() const;

    // The number of parameters the type uses; 0 outside 0 to 16.
    static int getParameterCount(DomainType type);
    // The type of the exactly (case-sensitively) equal name, or
    // DOMAIN_TYPE_COUNT when no name is equal.
    static DomainType toDomainType(const char* name);

    // One random sample of the shape; the 2D types give z = 0, CONSTANT and
    // RANGE give (value, 0, 0), NONE and unknown types (0, 0, 0) without a
    // draw.
    float3 getRandomFloat3() const;
    // The x and y of getRandomFloat3 (the same draws).
    float2 getRandomFloat2() const;
    // The x of getRandomFloat3 (the same draws).
    float getRandomFloat() const;

private:
    float m_params[MAX_PARAMETERS];
    DomainType m_type;

    float3 param3(int i) const { return float3(m_params[i], m_params[i + 1], m_params[i + 2]); }
    float2 param2(int i) const { return float2(m_params[i], m_params[i + 1]); }
    void setParam3(int i, const float3& v);
    void setParam2(int i, const float2& v);
};

} // namespace math

#endif
