#ifndef HGR_VIEWFRUSTUM_H
#define HGR_VIEWFRUSTUM_H

#include "math/float3.h"
#include "math/float3x4.h"
#include "math/float4.h"

namespace hgr
{

/**
 * A camera's view volume: field of view (vertical or horizontal), front
 * and back plane distances and aspect (width / height). Builds the six
 * planes of the frustum, normals pointing out, and tests boxes and spheres
 * against them.
 */
class ViewFrustum
{
public:
    /** Plane indices. */
    enum PlaneIndex
    {
        PLANE_LEFT = 0,
        PLANE_RIGHT = 1,
        PLANE_FRONT = 2,
        PLANE_BACK = 3,
        PLANE_TOP = 4,
        PLANE_BOTTOM = 5,
        PLANE_COUNT = 6
    };

    /** Aspect 1.33, front 1, back 10000, the vertical fov of a horizontal fov of 1.57 at aspect 1.33. */
    ViewFrustum();

    void setVerticalFov(float fov);
    void setHorizontalFov(float fov);
    void setFront(float front)                          {m_front = front;}
    void setBack(float back)                            {m_back = back;}
    void setAspect(float aspect)                        {m_aspect = aspect;}

    float verticalFov() const;
    float horizontalFov() const;
    float front() const                                 {return m_front;}
    float back() const                                  {return m_back;}
    float aspect() const                                {return m_aspect;}
    /** Whether the stored fov is the vertical one. */
    bool isVerticalFov() const                          {return m_vertical != 0;}

    static float getVerticalFov(float horizontalFov, float front, float aspect);
    static float getHorizontalFov(float verticalFov, float front, float aspect);

    /** The width and height of the view at the front plane, and the front distance. */
    void getViewDimensions(float* width, float* height, float* front) const;

    /** The six planes (see PlaneIndex) of the frustum of a camera at cameraWorld. */
    void getPlanes(const math::float3x4& cameraWorld, math::float4* planes) const;

    /**
     * 1 when the box is at least partly inside the planes, 0 when one plane
     * has it wholly outside (its index is then stored in planeCache, which
     * is tested first).
     */
    static int testAABox(const math::float3& boxMin, const math::float3& boxMax, const math::float4* planes,
                         int& planeCache);
    /** testAABox for the box boxMin ... boxMax placed by transform. */
    static int testOBox(const math::float3x4& transform, const math::float3& boxMin, const math::float3& boxMax,
                        const math::float4* planes, int& planeCache);
    /** The same for a sphere of radius r (scaled with transform) around transform's translation. */
    static int testSphere(const math::float3x4& transform, float radius, const math::float4* planes,
                          int& planeCache);

private:
    float m_aspect;
    float m_front;
    float m_back;
    float m_fov;
    int m_vertical;
};

} // hgr

#endif // HGR_VIEWFRUSTUM_H
