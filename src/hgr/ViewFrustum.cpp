/*
 * Derives the six planes of a view volume and culls boxes and spheres against them. One stored
 * angle, marked vertical or horizontal, is converted to the other through the aspect on request.
 * getPlanes turns the angles and distances into planes whose positive side is outside, and the
 * tests return 0 as soon as one plane has the shape wholly on that side. The caller's planeCache
 * keeps the rejecting plane so that the next test can start with it.
 */
#include "hgr/ViewFrustum.h"

#include <cmath>

namespace hgr
{

namespace
{

/** A cached plane index kept within 0 ... 5. */
int validCache(int planeCache)
{
    return planeCache >= 0 && planeCache < ViewFrustum::PLANE_COUNT ? planeCache : 0;
}

/**
 * Whether the plane has the whole box outside: the corner nearest the
 * inner side, centre c with the half axes of axes scaled by e, is outside.
 */
bool rejectsBox(const math::float4& plane, const math::float3& c, const math::float3 axes[3])
{
    const math::float3& n = plane.xyz();
    math::float3 corner = c;
    for (int i = 0; i < 3; ++i)
    {
        // Steps against the normal on each axis, which reaches the corner lowest along it. If even
        // that corner is positive, the whole box is outside; touching the plane is not enough.
        if (n.dot(axes[i]) >= 0.0f)
            corner -= axes[i];
        else
            corner += axes[i];
    }
    return n.dot(corner) + plane.w > 0.0f;
}

int testBox(const math::float3& c, const math::float3 axes[3], const math::float4* planes, int& planeCache)
{
    // The cached plane first, plane 0 taking its place in the order.
    const int cache = validCache(planeCache);
    for (int k = 0; k < ViewFrustum::PLANE_COUNT; ++k)
    {
        // Each plane is tested once: a cache of 3 gives the order 3, 1, 2, 0, 4, 5.
        const int i = k == 0 ? cache : (k == cache ? 0 : k);
        if (rejectsBox(planes[i], c, axes))
        {
            planeCache = i;
            return 0;
        }
    }
    // No single plane rejects the box. One that lies outside past an edge of the frustum can still
    // get here, so 1 does not prove that it is visible.
    return 1;
}

} // namespace

ViewFrustum::ViewFrustum() :
    m_aspect(1.33f),
    m_front(1.0f),
    m_back(10000.0f),
    m_fov(getVerticalFov(1.57f, 1.0f, 1.33f)),
    m_vertical(1)
{
}

void ViewFrustum::setVerticalFov(float fov)
{
    m_fov = fov;
    m_vertical = 1;
}

void ViewFrustum::setHorizontalFov(float fov)
{
    m_fov = fov;
    m_vertical = 0;
}

float ViewFrustum::verticalFov() const
{
    return m_vertical ? m_fov : getVerticalFov(m_fov, m_front, m_aspect);
}

float ViewFrustum::horizontalFov() const
{
    return m_vertical ? getHorizontalFov(m_fov, m_front, m_aspect) : m_fov;
}

float ViewFrustum::getVerticalFov(float horizontalFov, float front, float aspect)
{
    // front cancels out of the result but must not be 0. An angle of 1.57 at aspect 1.33 and front
    // 1 gives a width near 2, a height near 1.5 and so a vertical angle of about 1.29.
    const float d = std::fabs(1.0f / std::tan(horizontalFov * 0.5f));
    const float width = 2.0f * front / d;
    const float height = width / aspect;
    return 2.0f * std::atan(height * 0.5f / front);
}

float ViewFrustum::getHorizontalFov(float verticalFov, float front, float aspect)
{
    const float d = std::fabs(1.0f / std::tan(verticalFov * 0.5f));
    const float height = 2.0f * front / d;
    const float width = height * aspect;
    return 2.0f * std::atan(width * 0.5f / front);
}

void ViewFrustum::getViewDimensions(float* width, float* height, float* front) const
{
    const float d = std::fabs(1.0f / std::tan(horizontalFov() * 0.5f));
    const float w = 2.0f * m_front / d;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = w / m_aspect;
    if (front != nullptr)
        *front = m_front;
}

void ViewFrustum::getPlanes(const math::float3x4& cameraWorld, math::float4* planes) const
{
    const float hf = horizontalFov() * 0.5f;
    const float vf = verticalFov() * 0.5f;
    const math::float3 p = cameraWorld.translation();
    const math::float3 f = cameraWorld.getColumn(2);
    const math::float3 yAxis(0.0f, 1.0f, 0.0f);
    const math::float3 xAxis(1.0f, 0.0f, 0.0f);
    // The four side planes pass through the camera position; each normal starts on a camera axis
    // and is tilted by half the field of view.
    planes[PLANE_LEFT].setPlane(cameraWorld.rotate(math::float3(-1.0f, 0.0f, 0.0f).rotate(yAxis, -hf)), p);
    planes[PLANE_RIGHT].setPlane(cameraWorld.rotate(math::float3(1.0f, 0.0f, 0.0f).rotate(yAxis, hf)), p);
    // f is used as a unit vector: scale in column 2 would stretch both plane distances.
    planes[PLANE_FRONT].setPlane(-f, p + f * m_front);
    planes[PLANE_BACK].setPlane(f, p + f * m_back);
    planes[PLANE_TOP].setPlane(cameraWorld.rotate(math::float3(0.0f, 1.0f, 0.0f).rotate(xAxis, -vf)), p);
    planes[PLANE_BOTTOM].setPlane(cameraWorld.rotate(math::float3(0.0f, -1.0f, 0.0f).rotate(xAxis, vf)), p);
}

int ViewFrustum::testAABox(const math::float3& boxMin, const math::float3& boxMax, const math::float4* planes,
                           int& planeCache)
{
    const math::float3 c = (boxMin + boxMax) * 0.5f;
    const math::float3 e = (boxMax - boxMin) * 0.5f;
    const math::float3 axes[3] = {math::float3(e.x, 0.0f, 0.0f), math::float3(0.0f, e.y, 0.0f),
                                  math::float3(0.0f, 0.0f, e.z)};
    return testBox(c, axes, planes, planeCache);
}

int ViewFrustum::testOBox(const math::float3x4& transform, const math::float3& boxMin, const math::float3& boxMax,
                          const math::float4* planes, int& planeCache)
{
    const math::float3 c = (boxMin + boxMax) * 0.5f;
    const math::float3 e = (boxMax - boxMin) * 0.5f;
    // The half axes carry the transform's rotation and scale, so the placed box itself is tested
    // and not a larger aligned one around it.
    const math::float3 axes[3] = {transform.getColumn(0) * e.x, transform.getColumn(1) * e.y,
                                  transform.getColumn(2) * e.z};
    return testBox(transform.transform(c), axes, planes, planeCache);
}

int ViewFrustum::testSphere(const math::float3x4& transform, float radius, const math::float4* planes,
                            int& planeCache)
{
    const math::float3 centre = transform.translation();
    float largest = 0.0f;
    bool scaled = false;
    for (int i = 0; i < 3; ++i)
    {
        const float len2 = transform.getColumn(i).lengthSquared();
        if (std::fabs(len2 - 1.0f) > 0.00001f)
            scaled = true;
        if (len2 > largest)
            largest = len2;
    }
    // Taking the largest scale keeps the sphere big enough under uneven scaling: axis lengths 1, 2
    // and 3 turn radius 2 into 6.
    if (scaled)
        radius *= std::sqrt(largest);
    // The cached plane, the planes after it, then those before it.
    const int cache = validCache(planeCache);
    for (int k = 0; k < PLANE_COUNT; ++k)
    {
        const int i = (cache + k) % PLANE_COUNT;
        // The left side is a distance only when the plane normals have unit length.
        if (planes[i].xyz().dot(centre) + planes[i].w > radius)
        {
            planeCache = i;
            return 0;
        }
    }
    return 1;
}

} // hgr
