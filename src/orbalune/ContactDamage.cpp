/*
 * Turns masses, velocities and toughness into damage, remaining strength and score. projectileHit
 * and blockHit take a tenth of the length of the momentum difference as the impact, subtract the
 * defence and set flags that tell the caller which results to write back. projectilesImpact looks
 * at one of the two bodies only.
 */
#include "orbalune/ContactDamage.h"

#include <cmath>

namespace orbalune
{

namespace damage
{

namespace
{

/**
 * The share of its speed a projectile keeps after breaking through: at
 * most 1; a share that is not a number (an impact of 0 against a negative
 * defence divides by 0) keeps nothing.
 */
float keptShare(float f)
{
    if (f > 1.0f)
        f = 1.0f;
    return std::isfinite(f) ? f : 0.0f;
}

} // namespace

ProjectileOutcome projectileHit(const ProjectileHit& in)
{
    ProjectileOutcome out;
    const math::float2 momentumP = in.projectile.velocity * (in.damageMultiplier * in.projectile.mass);
    const math::float2 momentumO = in.other.velocity * in.other.mass;
    const float impact = (momentumP - momentumO).length() / 10.0f;
    out.impact = impact;

    float dealt = 0.0f;
    if (in.target.hasStrength)
    {
        const float s = in.target.strength;
        dealt = impact - in.target.defence;
        if (dealt > 0.0f)
        {
            out.storeStrength = true;
            out.newStrength = s - dealt;
            if (out.newStrength < 0.0f)
            {
                float f;
                if (in.legacy)
                {
                    f = keptShare(((dealt - s) / in.projectile.mass) / impact * 10.0f * 1.75f);
                    out.setVelocityNow = true;
                }
                else
                {
                    // Defence decides whether this branch is reached but does not enter the share:
                    // impact 40 against strength 10 with multiplier 1 keeps 30 / 40 = 0.75 of the
                    // velocity.
                    f = keptShare((impact - s) / impact * in.velocityMultiplier);
                    out.setPendingVelocity = true;
                }
                out.velocity = in.projectile.velocity * f;
                out.brokenThrough = true;
                // The reported damage is capped at the strength that was left, while newStrength
                // stays negative.
                dealt = s;
            }
        }
    }
    out.damage = std::floor(dealt);
    return out;
}

BlockOutcome blockHit(const BlockHit& in)
{
    BlockOutcome out;
    const math::float2 relative = in.a.velocity * in.a.mass - in.b.velocity * in.b.mass;
    const float impact = relative.length() * 0.1f;
    out.impact = impact;

    const Toughness* toughness[2] = {&in.ta, &in.tb};
    bool* store[2] = {&out.storeA, &out.storeB};
    float* strength[2] = {&out.strengthA, &out.strengthB};
    for (int i = 0; i < 2; ++i)
    {
        const Toughness& t = *toughness[i];
        if (!t.hasStrength)
        {
            // An object without strength still makes the contact a hit, but stores nothing and
            // adds no points.
            out.hit = true;
            continue;
        }
        if (impact < t.defence)
            continue;
        const float dealt = impact - t.defence;
        const float newStrength = t.strength - dealt;
        *store[i] = true;
        *strength[i] = newStrength;
        out.hit = true;
        // Each object adds at most what strength it had left.
        out.points += newStrength < 0.0f ? t.strength : dealt;
    }
    if (out.points > 0.0f)
    {
        out.storeScore = true;
        // The floor comes before the factor, so 12.7 points add 120 and the added score is a
        // multiple of ten.
        out.score = in.baseScore + std::floor(out.points) * 10.0f;
    }
    return out;
}

float projectilesImpact(const Motion& a, const Motion& b)
{
    const Motion& faster = a.velocity.lengthSquared() > b.velocity.lengthSquared() ? a : b;
    return faster.velocity.length() * faster.mass / 10.0f;
}

} // damage

} // orbalune
