/*
 * Stores a sampling shape as a type tag and a flat array of nine floats whose meaning depends on
 * the tag. The setters write the tag and lay out the parameters, and getRandomFloat3 reads them
 * back at the same offsets, so a layout change must be made in both places. The two narrower
 * samplers take their components from getRandomFloat3. Since the tag can hold any integer, it is
 * checked before it indexes a table.
 */
#include "math/Domain.h"
#include "math/RandomUtil.h"

#include <cstring>

namespace math
{

const char* const Domain::DOMAIN_NAMES[DOMAIN_TYPE_COUNT] = {
    "NONE", "CONSTANT", "RANGE", "POINT", "SPHERE", "LINE", "BOX", "CYLINDER", "DISK",
    "RECTANGLE", "TRIANGLE", "POINT_2D", "CIRCLE_2D", "LINE_2D", "BOX_2D", "RECTANGLE_2D",
    "TRIANGLE_2D"};

// In enum order too. SPHERE has 5, a centre of three floats and two radii; CIRCLE_2D has 4, as its
// centre takes only two.
static const int s_parameterCounts[Domain::DOMAIN_TYPE_COUNT] = {
    0, 1, 2, 3, 5, 6, 6, 8, 8, 9, 9, 2, 4, 4, 4, 6, 6};

// True for the values 0 to 16 (negative values included in the test).
static bool isKnownType(Domain::DomainType type)
{
    // The unsigned cast turns -1 into 4294967295, so one comparison rejects both negative values
    // and those from 17 up.
    return static_cast<unsigned>(type) < static_cast<unsigned>(Domain::DOMAIN_TYPE_COUNT);
}

Domain::Domain() :
    m_type(NONE)
{
    for (float& p : m_params)
        p = 0.0f;
}

// Writes three slots from i without a range check, so i may be at most 6; the setters pass 0, 3 or
// 6.
void Domain::setParam3(int i, const float3& v)
{
    m_params[i] = v.x;
    m_params[i + 1] = v.y;
    m_params[i + 2] = v.z;
}

// Two slots from i, also unchecked; the 2D setters pass 0, 2 or 4.
void Domain::setParam2(int i, const float2& v)
{
    m_params[i] = v.x;
    m_params[i + 1] = v.y;
}

void Domain::setConstant(float v)
{
    m_type = CONSTANT;
    m_params[0] = v;
}

void Domain::setRange(float a, float b)
{
    m_type = RANGE;
    m_params[0] = a;
    m_params[1] = b;
}

void Domain::setPoint(const float3& p)
{
    m_type = POINT;
    setParam3(0, p);
}

// The radii follow the centre in slots 3 and 4, in the order given; they are neither sorted nor
// checked here.
void Domain::setSphere(const float3& centre, float r1, float r2)
{
    m_type = SPHERE;
    setParam3(0, centre);
    m_params[3] = r1;
    m_params[4] = r2;
}

void Domain::setLine(const float3& a, const float3& b)
{
    m_type = LINE;
    setParam3(0, a);
    setParam3(3, b);
}

void Domain::setBox(const float3& a, const float3& b)
{
    m_type = BOX;
    setParam3(0, a);
    setParam3(3, b);
}

void Domain::setCylinder(const float3& a, const float3& b, float r1, float r2)
{
    m_type = CYLINDER;
    setParam3(0, a);
    setParam3(3, b);
    m_params[6] = r1;
    m_params[7] = r2;
}

// Shares the cylinder's layout, with the normal in place of the second point. The normal is stored
// at the length given.
void Domain::setDisk(const float3& centre, const float3& normal, float r1, float r2)
{
    m_type = DISK;
    setParam3(0, centre);
    setParam3(3, normal);
    m_params[6] = r1;
    m_params[7] = r2;
}

void Domain::setRectangle(const float3& corner, const float3& edge1, const float3& edge2)
{
    m_type = RECTANGLE;
    setParam3(0, corner);
    setParam3(3, edge1);
    setParam3(6, edge2);
}

// Edges are kept instead of corners: a = (1, 0, 0) and b = (3, 0, 0) put (2, 0, 0) in slots 3 to
// 5. Code that reads the parameters back must add a to recover b or c.
void Domain::setTriangle(const float3& a, const float3& b, const float3& c)
{
    m_type = TRIANGLE;
    setParam3(0, a);
    setParam3(3, b - a);
    setParam3(6, c - a);
}

void Domain::setPoint2D(const float2& p)
{
    m_type = POINT_2D;
    setParam2(0, p);
}

void Domain::setCircle2D(const float2& centre, float r1, float r2)
{
    m_type = CIRCLE_2D;
    setParam2(0, centre);
    m_params[2] = r1;
    m_params[3] = r2;
}

void Domain::setLine2D(const float2& a, const float2& b)
{
    m_type = LINE_2D;
    setParam2(0, a);
    setParam2(2, b);
}

void Domain::setBox2D(const float2& a, const float2& b)
{
    m_type = BOX_2D;
    setParam2(0, a);
    setParam2(2, b);
}

void Domain::setRectangle2D(const float2& corner, const float2& edge1, const float2& edge2)
{
    m_type = RECTANGLE_2D;
    setParam2(0, corner);
    setParam2(2, edge1);
    setParam2(4, edge2);
}

// The same corner and edge form as setTriangle, packed in pairs: a in slots 0 and 1, b - a in 2
// and 3, c - a in 4 and 5.
void Domain::setTriangle2D(const float2& a, const float2& b, const float2& c)
{
    m_type = TRIANGLE_2D;
    setParam2(0, a);
    setParam2(2, b - a);
    setParam2(4, c - a);
}

void Domain::setParameter(int i, float v)
{
    if (static_cast<unsigned>(i) < static_cast<unsigned>(MAX_PARAMETERS))
        m_params[i] = v;
}

float Domain::getParameter(int i) const
{
    return static_cast<unsigned>(i) < static_cast<unsigned>(MAX_PARAMETERS) ? m_params[i] : 0.0f;
}

const char* Domain::toString() const
{
    // Without the check a type such as 17, which setType accepts, would read past the end of the
    // table.
    return DOMAIN_NAMES[isKnownType(m_type) ? m_type : NONE];
}

int Domain::getParameterCount(DomainType type)
{
    return isKnownType(type) ? s_parameterCounts[type] : 0;
}

// Linear search through the table; name must not be null, because strcmp reads it.
Domain::DomainType Domain::toDomainType(const char* name)
{
    for (int i = 0; i < DOMAIN_TYPE_COUNT; ++i)
    {
        if (std::strcmp(name, DOMAIN_NAMES[i]) == 0)
            return static_cast<DomainType>(i);
    }
    return DOMAIN_TYPE_COUNT;
}

float3 Domain::getRandomFloat3() const
{
    const float* p = m_params;
    switch (m_type)
    {
    case CONSTANT:
        return float3(p[0], 0.0f, 0.0f);
    case RANGE:
        return float3(RandomUtil::getRandom(p[0], p[1]), 0.0f, 0.0f);
    case POINT:
        return param3(0);
    case SPHERE:
        // The offset is drawn without the centre, which is then added.
        return param3(0) + RandomUtil::getPointInSphere(p[3], p[4]);
    case LINE:
        return RandomUtil::getPointOnLine(param3(0), param3(3));
    case BOX:
        return RandomUtil::getPointInBox(param3(0), param3(3));
    case CYLINDER:
        return RandomUtil::getPointInCylinder(param3(0), param3(3), p[6], p[7]);
    case DISK:
        return RandomUtil::getPointOnDisk(param3(0), param3(3), p[6], p[7]);
    case RECTANGLE:
        return RandomUtil::getPointOnRectangle(param3(0), param3(3), param3(6));
    case TRIANGLE:
        // Slots 3 and 6 hold edges here, not corners, just as for the rectangle.
        return RandomUtil::getPointOnTriangle(param3(0), param3(3), param3(6));
    case POINT_2D:
        return float3(p[0], p[1], 0.0f);
    case CIRCLE_2D:
        // The float2 arguments select the 2D overload, and the radii sit in slots 2 and 3 rather
        // than 6 and 7.
        return float3(RandomUtil::getPointOnDisk(param2(0), p[2], p[3]), 0.0f);
    case LINE_2D:
        return float3(RandomUtil::getPointOnLine(param2(0), param2(2)), 0.0f);
    case BOX_2D:
        return float3(RandomUtil::getPointInBox(param2(0), param2(2)), 0.0f);
    case RECTANGLE_2D:
        return float3(RandomUtil::getPointOnRectangle(param2(0), param2(2), param2(4)), 0.0f);
    case TRIANGLE_2D:
        return float3(RandomUtil::getPointOnTriangle(param2(0), param2(2), param2(4)), 0.0f);
    default:
        // NONE and values outside 0 to 16.
        return float3();
    }
}

float2 Domain::getRandomFloat2() const
{
    // Sampled once, so x and y belong to the same point; two separate calls would mix coordinates
    // of different samples.
    float3 v = getRandomFloat3();
    return float2(v.x, v.y);
}

float Domain::getRandomFloat() const
{
    // Meant for CONSTANT and RANGE, whose value lies in x; for a shape such as BOX it gives just
    // the x coordinate of the sampled point.
    return getRandomFloat3().x;
}

} // namespace math
