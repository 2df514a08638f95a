/*
 * Stores a node's bounds and derives a scale-free body frame from the box. Until bounds are set,
 * the box and the radius use MAX_BOUND, and a flag tells whether a box was given in world space.
 */
#include "hgr/Visual.h"

namespace hgr
{

const float Visual::MAX_BOUND = 1e10f;

Visual::Visual() :
    m_planeCache(0),
    m_boundMin(-MAX_BOUND, -MAX_BOUND, -MAX_BOUND),
    m_boundMax(MAX_BOUND, MAX_BOUND, MAX_BOUND),
    m_boundRadius(MAX_BOUND)
{
    setClassId(VISUAL_CLASS);
}

Visual::Visual(const Visual& other) :
    Node(other),
    m_planeCache(other.m_planeCache),
    m_boundMin(other.m_boundMin),
    m_boundMax(other.m_boundMax),
    m_boundRadius(other.m_boundRadius)
{
}

Visual::~Visual()
{
}

Node* Visual::clone() const
{
    return nullptr;
}

void Visual::setBoundBox(const math::float3& boxMin, const math::float3& boxMax)
{
    m_boundMin = boxMin;
    m_boundMax = boxMax;
    // The flag must change along with the box, or the mark of an earlier world-space box would
    // stay on this one.
    setFlag(NODE_BOUNDWORLD, false);
}

void Visual::setBoundBoxWorld(const math::float3& boxMin, const math::float3& boxMax)
{
    m_boundMin = boxMin;
    m_boundMax = boxMax;
    setFlag(NODE_BOUNDWORLD, true);
}

void Visual::setBoundInfinity()
{
    m_boundMin = math::float3(-MAX_BOUND, -MAX_BOUND, -MAX_BOUND);
    m_boundMax = math::float3(MAX_BOUND, MAX_BOUND, MAX_BOUND);
}

void Visual::getBodyTransform(math::float3x4* bodyToWorld, math::float3x4* bodyToModel,
                              math::float3x4* modelToBody) const
{
    const math::float3 centre = (m_boundMin + m_boundMax) * 0.5f;
    const math::float3x4 world = worldTransform();
    // Orthonormalizing drops the scale from the body's axes, while the centre is moved by the full
    // world transform with its scale.
    const math::float3x4 body(world.rotation().orthonormalize(), world.transform(centre));
    if (bodyToWorld != nullptr)
        *bodyToWorld = body;
    // Goes from body to world and then from world to model, so the world transform must be
    // invertible.
    if (bodyToModel != nullptr)
        *bodyToModel = world.inverse() * body;
    if (modelToBody != nullptr)
        *modelToBody = body.inverse() * world;
}

} // hgr
