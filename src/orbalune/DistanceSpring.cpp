/*
 * Converts a spring given as frequency and damping ratio into the stiffness and damping of a Box2D
 * distance joint. applyDistanceSpring sets the length limits and the first values;
 * refreshDistanceSpring recomputes only the values, from the effective mass that distanceJointMass
 * finds for the bodies' present positions.
 */
#include "orbalune/DistanceSpring.h"

#include <cfloat>

#include "box2d/box2d.h"
#include "lang/Math.h"

namespace orbalune
{

namespace
{

struct Inverse
{
    float mass = 0.0f;
    float inertia = 0.0f;
};

/** The inverse mass and the inverse inertia about the centre of mass the solver uses. */
Inverse inverseOf(const b2Body& body)
{
    Inverse inv;
    if (body.GetType() != b2_dynamicBody)
        return inv;
    const float mass = body.GetMass();
    if (mass > 0.0f)
        inv.mass = 1.0f / mass;
    const b2Vec2 c = body.GetLocalCenter();
    // Box2D reports the inertia about the body's origin, so the parallel-axis term is taken off to
    // get the one about the centre of mass.
    const float centralInertia = body.GetInertia() - mass * b2Dot(c, c);
    if (centralInertia > 0.0f && !body.IsFixedRotation())
        inv.inertia = 1.0f / centralInertia;
    return inv;
}

} // namespace

float distanceJointMass(b2DistanceJoint& joint)
{
    const b2Body& a = *joint.GetBodyA();
    const b2Body& b = *joint.GetBodyB();
    const b2Vec2 pA = joint.GetAnchorA();
    const b2Vec2 pB = joint.GetAnchorB();
    b2Vec2 u = pB - pA;
    const float length = u.Length();
    // Anchors that nearly coincide give no usable axis; with u zero the inertia terms vanish and
    // only the masses count.
    if (length > b2_linearSlop)
        u *= 1.0f / length;
    else
        u.SetZero();
    const float crA = b2Cross(pA - a.GetWorldCenter(), u);
    const float crB = b2Cross(pB - b.GetWorldCenter(), u);
    const Inverse ia = inverseOf(a);
    const Inverse ib = inverseOf(b);
    const float k = ia.mass + ia.inertia * crA * crA + ib.mass + ib.inertia * crB * crB;
    return k > 0.0f ? 1.0f / k : 0.0f;
}

DistanceSpring distanceSpring(float mass, float frequency, float dampingRatio)
{
    DistanceSpring spring;
    // For mass 2, frequency 1 and ratio 0.5, omega is about 6.28, stiffness about 79 and damping
    // about 12.6.
    const float omega = 2.0f * lang::Math::PI * frequency;
    spring.stiffness = mass * omega * omega;
    spring.damping = 2.0f * mass * dampingRatio * omega;
    return spring;
}

void refreshDistanceSpring(b2DistanceJoint& joint, float frequency, float dampingRatio)
{
    if (!(frequency > 0.0f))
        return;
    const DistanceSpring spring = distanceSpring(distanceJointMass(joint), frequency, dampingRatio);
    joint.SetStiffness(spring.stiffness);
    joint.SetDamping(spring.damping);
}

void applyDistanceSpring(b2DistanceJoint& joint, float frequency, float dampingRatio)
{
    if (frequency > 0.0f)
    {
        joint.SetMaxLength(FLT_MAX);
        joint.SetMinLength(0.0f);
        refreshDistanceSpring(joint, frequency, dampingRatio);
    }
    else
    {
        const float length = joint.GetLength();
        // The maximum goes first because SetMinLength clamps its value to the current maximum.
        joint.SetMaxLength(length);
        joint.SetMinLength(length);
        joint.SetStiffness(0.0f);
        joint.SetDamping(0.0f);
    }
}

} // orbalune
