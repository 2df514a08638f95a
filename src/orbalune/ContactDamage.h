#ifndef ORBALUNE_CONTACTDAMAGE_H
#define ORBALUNE_CONTACTDAMAGE_H

#include "math/float2.h"

namespace orbalune
{

/**
 * The damage model of a first touch between two game objects, as plain
 * numbers in and out: the host reads the bodies and the script tables,
 * calls one of these and writes back what they decide. No state, no
 * script access.
 */
namespace damage
{

/** A body as a contact sees it when the touch begins. */
struct Motion
{
    float mass = 0.0f;
    math::float2 velocity;
};

/** The script values of an object that can take damage. */
struct Toughness
{
    bool hasStrength = false;       // a number "strength" exists
    float strength = 0.0f;
    float defence = 0.0f;           // 0 when absent
};

/** A projectile P touching another object O. */
struct ProjectileHit
{
    Motion projectile;
    Motion other;
    Toughness target;
    float damageMultiplier = 1.0f;  // of the projectile's momentum, by O's material
    float velocityMultiplier = 1.0f;
    bool legacy = false;            // "useLegacyCollisionPath" holds a boolean
};

struct ProjectileOutcome
{
    float impact = 0.0f;
    bool storeStrength = false;     // write newStrength as O's "strength"
    float newStrength = 0.0f;
    bool brokenThrough = false;     // the contact is disabled for the rest of the step
    bool setVelocityNow = false;    // legacy: the projectile's velocity, set at once
    bool setPendingVelocity = false;// otherwise: applied after the step
    math::float2 velocity;          // the projectile's new velocity in either case
    float damage = 0.0f;            // "plinkCollision"'s fourth argument (already floored)
};

/** Two objects that are not projectiles. */
struct BlockHit
{
    Motion a;
    Motion b;
    Toughness ta;
    Toughness tb;
    float baseScore = 0.0f;         // "scoreTable"."blocks"."score" before the callback
};

struct BlockOutcome
{
    float impact = 0.0f;
    bool storeA = false;
    float strengthA = 0.0f;
    bool storeB = false;
    float strengthB = 0.0f;
    bool hit = false;               // "blockCollision"'s fourth argument
    float points = 0.0f;
    bool storeScore = false;        // when points > 0
    float score = 0.0f;             // base + floor(points) * 10
};

ProjectileOutcome projectileHit(const ProjectileHit& in);
BlockOutcome blockHit(const BlockHit& in);

/** Two projectiles: |v| * m / 10 of the faster (b when equally fast). */
float projectilesImpact(const Motion& a, const Motion& b);

} // damage

} // orbalune

#endif // ORBALUNE_CONTACTDAMAGE_H
