#ifndef ORBALUNE_DISTANCESPRING_H
#define ORBALUNE_DISTANCESPRING_H

class b2DistanceJoint;

namespace orbalune
{

/**
 * A distance joint's spring given as frequency (Hz) and damping ratio, as
 * the game's scripts give it, turned into the physics library's stiffness
 * and damping: with ω = 2πf and m the mass the joint sees along its
 * current axis, stiffness m·ω² and damping 2·m·ζ·ω. The mass changes as
 * the bodies turn, so the conversion runs before every step.
 */
struct DistanceSpring
{
    float stiffness = 0.0f;
    float damping = 0.0f;
};

/**
 * The mass along the joint's current axis:
 * 1 / (1/mA + (rA×u)²/IA + 1/mB + (rB×u)²/IB), with inverse masses and
 * inertias 0 for bodies that are not dynamic; 0 when nothing can move.
 */
float distanceJointMass(b2DistanceJoint& joint);

DistanceSpring distanceSpring(float mass, float frequency, float dampingRatio);

/**
 * Applies the spring: frequency above 0 makes a spring about the rest
 * length (the length may range from 0 to any length); frequency 0 makes
 * the joint rigid at its rest length.
 */
void applyDistanceSpring(b2DistanceJoint& joint, float frequency, float dampingRatio);

/** Stiffness and damping again for the joint's current axis (before a step); lengths stay. */
void refreshDistanceSpring(b2DistanceJoint& joint, float frequency, float dampingRatio);

} // orbalune

#endif // ORBALUNE_DISTANCESPRING_H
