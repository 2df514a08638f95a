#ifndef HGR_CAMERA_H
#define HGR_CAMERA_H

#include "hgr/LightSorter.h"
#include "hgr/Node.h"
#include "hgr/ViewFrustum.h"
#include "lang/Array.h"
#include "math/float3x4.h"
#include "math/float4x4.h"

namespace gr
{
class Context;
class Shader;
}

namespace hgr
{

class Light;
class Visual;

/**
 * A node that draws the scene it belongs to: it gathers every node of the
 * scene, caches their world transforms, sets the device's projection,
 * culls the visuals against its view frustum, sorts them by depth and asks
 * each one to draw itself once per shader priority. The camera looks
 * along its z axis.
 */
class Camera :
    public Node
{
public:
    /** Visuals considered (enabled) and visuals that passed, by the last cull. */
    class Statistics
    {
    public:
        int visualsConsidered = 0;
        int visualsVisible = 0;

        void reset();
    };

    /** One visual that passed the cull with its depth along the view direction. */
    class VisualSorter
    {
    public:
        Visual* visual = nullptr;
        float depth = 0.0f;

        bool operator<(const VisualSorter& other) const  {return depth < other.depth;}
    };

    /**
     * The fov of one frame: while the object lives, the stored fov is
     * scaled and biased by the device's getFovScaleBias(); the destructor
     * puts the remembered fov back with the setter of its kind.
     */
    class FrameFov
    {
    public:
        FrameFov(Camera* camera, gr::Context* device);
        ~FrameFov();

        FrameFov(const FrameFov&) = delete;
        FrameFov& operator=(const FrameFov&) = delete;

    private:
        Camera* m_camera;
        float m_fov;
        bool m_vertical;
    };

    enum ProjectionType
    {
        PROJECTION_PERSPECTIVE = 0,
        PROJECTION_ORTHOGRAPHIC = 1,
        PROJECTION_CUSTOM = 2
    };

    /** Class id 16, the default frustum, identity transforms, perspective projection. */
    Camera();
    /** The node copy, the frustum, the cached transforms and the projection; empty lists. */
    Camera(const Camera& other);
    ~Camera() override;

    Node* clone() const override;

    void setPerspectiveProjection();
    void setOrthographicProjection();
    void setCustomProjection(const math::float4x4& projection);
    ProjectionType projectionType() const                   {return m_projectionType;}

    float front() const                                     {return m_frustum.front();}
    float back() const                                      {return m_frustum.back();}
    void setFront(float front)                              {m_frustum.setFront(front);}
    void setBack(float back)                                {m_frustum.setBack(back);}
    float verticalFov() const                               {return m_frustum.verticalFov();}
    float horizontalFov() const                             {return m_frustum.horizontalFov();}
    void setVerticalFov(float fov)                          {m_frustum.setVerticalFov(fov);}
    void setHorizontalFov(float fov)                        {m_frustum.setHorizontalFov(fov);}
    ViewFrustum& viewFrustum()                              {return m_frustum;}
    const ViewFrustum& viewFrustum() const                  {return m_frustum;}

    /** The inverse of the camera's current world transform. */
    math::float3x4 viewTransform() const;
    /** The camera's world transform at the last cacheTransforms. */
    const math::float3x4& cachedWorldTransform() const      {return m_worldTm;}
    /** The inverse of cachedWorldTransform(). */
    const math::float3x4& cachedViewTransform() const       {return m_viewTm;}
    /** The device's projection times the view transform at the last cacheTransforms. */
    const math::float4x4& cachedViewProjectionTransform() const {return m_viewProjTm;}
    /** The world transforms cached for the gathered nodes (a node's transform index points here). */
    const lang::Array<math::float3x4>& cachedWorldTransforms() const {return m_worldTransforms;}

    /** Negates the x axis of the local transform. */
    void mirrorXAxis();

    /**
     * Caches the world transform of every node (each after its parent) and
     * sets their transform indices, takes the device's aspect, the camera's
     * world and view transforms and sets the device's projection.
     */
    void cacheTransforms(gr::Context* device, const lang::Array<Node*>& nodes);

    /** The enabled visuals of nodes inside the frustum, nearest first. */
    void cullVisuals(const lang::Array<Node*>& nodes, lang::Array<Visual*>& out);

    /**
     * Draws the visuals for each priority of the list within minPriority
     * ... maxPriority: odd priorities farthest first, even ones nearest
     * first. lights answers getLightsSortedByDistance meanwhile.
     */
    void render(gr::Context* device, int minPriority, int maxPriority, const lang::Array<Visual*>& visuals,
                const lang::Array<int>& priorities, LightSorter* lights);

    /**
     * Draws the scene: the fov adjusted by the device's fov scale and bias
     * (and on platform 4 the x axis mirrored) for the frame; both are
     * restored on every way out.
     */
    void render(gr::Context* device);

    /** The 8 lights nearest to point while the camera draws; an empty list otherwise. */
    const lang::Array<Light*>& getLightsSortedByDistance(const math::float3& point) const;

    Statistics& statistics()                                {return m_statistics;}
    const lang::Array<Node*>& nodes() const                 {return m_nodes;}
    const lang::Array<Visual*>& visuals() const             {return m_visuals;}
    const lang::Array<gr::Shader*>& shaders() const         {return m_shaders;}
    const lang::Array<int>& priorities() const              {return m_priorities;}
    LightSorter& lightSorter()                              {return m_lightSorter;}

private:
    Statistics m_statistics;
    ViewFrustum m_frustum;
    math::float3x4 m_worldTm;
    math::float3x4 m_viewTm;
    math::float4x4 m_customProjection;
    math::float4x4 m_viewProjTm;
    lang::Array<math::float3x4> m_worldTransforms;
    lang::Array<Node*> m_nodes;
    lang::Array<Visual*> m_visuals;
    lang::Array<gr::Shader*> m_shaders;
    lang::Array<int> m_priorities;
    LightSorter m_lightSorter;
    LightSorter* m_currentLightSorter;
    lang::Array<VisualSorter> m_depthList;
    ProjectionType m_projectionType;

    Camera& operator=(const Camera&) = delete;
};

} // hgr

#endif // HGR_CAMERA_H
