#ifndef HGR_VISUAL_H
#define HGR_VISUAL_H

#include "hgr/Node.h"
#include "lang/Array.h"
#include "math/float3.h"
#include "math/float3x4.h"

namespace gr
{
class Context;
class Shader;
}

namespace hgr
{

class Camera;

/**
 * A node that draws itself through the rendering device and carries a
 * bound for culling: a box (in its own space, or in world space when the
 * flag NODE_BOUNDWORLD is set) and a radius. A radius of MAX_BOUND marks a
 * visual that cameras never cull. The plane cache remembers which frustum
 * plane rejected the visual last, to test it first next time.
 */
class Visual :
    public Node
{
public:
    /** The extent of an unbounded visual. */
    static const float MAX_BOUND;

    /** Enabled, class id 128, unbounded box and radius. */
    Visual();
    /** The node copy plus the bound and the plane cache. */
    Visual(const Visual& other);
    ~Visual() override;

    /** Null: a visual of unknown kind cannot be copied (a node copy leaves it out). */
    Node* clone() const override;

    /**
     * Draws the visual for one shader priority; called by a camera once
     * per priority it draws.
     */
    virtual void render(gr::Context* context, Camera* camera, int priority) = 0;
    /** Appends the shaders the visual draws with. */
    virtual void getShaders(lang::Array<gr::Shader*>& out) = 0;
    /** Updates the bound from the visual's content. */
    virtual void computeBound() = 0;

    void setBoundRadius(float radius)                   {m_boundRadius = radius;}
    /** A box in the visual's own space. */
    void setBoundBox(const math::float3& boxMin, const math::float3& boxMax);
    /** A box in world space. */
    void setBoundBoxWorld(const math::float3& boxMin, const math::float3& boxMax);
    /** The box becomes -MAX_BOUND ... MAX_BOUND; the radius stays. */
    void setBoundInfinity();

    const math::float3& boundBoxMin() const             {return m_boundMin;}
    const math::float3& boundBoxMax() const             {return m_boundMax;}
    float boundRadius() const                           {return m_boundRadius;}
    bool isBoundWorld() const                           {return (flags() & NODE_BOUNDWORLD) != 0;}
    /** Whether the radius marks the visual as never culled. */
    bool isUnbounded() const                            {return m_boundRadius == MAX_BOUND;}

    /** The frustum plane (0 to 5) tested first. */
    int& planeCache()                                   {return m_planeCache;}

    /**
     * The transform of the body centred on the bound box, rotation made
     * orthonormal: body to world, body to own space and own space to body.
     * Each output is written only when its pointer is not null.
     */
    void getBodyTransform(math::float3x4* bodyToWorld, math::float3x4* bodyToModel,
                          math::float3x4* modelToBody) const;

private:
    int m_planeCache;
    math::float3 m_boundMin;
    math::float3 m_boundMax;
    float m_boundRadius;
};

} // hgr

#endif // HGR_VISUAL_H
