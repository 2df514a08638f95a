// The damage model of a first touch, as plain numbers: a projectile against
// a block (damage, break-through with the legacy and the pending path, the
// impact of 0 against a negative defence), two projectiles, two blocks
// (strengths, hit, points and score).
#include <gtest/gtest.h>

#include <cmath>

#include "orbalune/ContactDamage.h"

using namespace orbalune::damage;

namespace
{
    // The y part defaults to 0, so a case given only vx runs along one axis and its momentum is
    // simply mass times vx.
    Motion moving(float mass, float vx, float vy = 0.0f)
    {
        Motion m;
        m.mass = mass;
        m.velocity = math::float2(vx, vy);
        return m;
    }

    // Sets hasStrength explicitly, so a strength of 0 still counts as having one. The cases for a
    // target without strength pass a plain Toughness() instead.
    Toughness tough(float strength, float defence = 0.0f)
    {
        Toughness t;
        t.hasStrength = true;
        t.strength = strength;
        t.defence = defence;
        return t;
    }
}

// The expected numbers follow from an impact of a tenth of the relative momentum: mass 1 at 30
// against a resting body gives 3. With damage multiplier 2 against a body coming at -10 it is (2 *
// 30 + 10) / 10 = 7. The defence is taken off the impact before the strength drops.
TEST(ContactDamage, AProjectileDamagesOrBreaksThroughWhatItHits)
{
    struct Case
    {
        const char* what;
        ProjectileHit in;
        float impact;
        bool store;
        // Compared only when store is set; the rows that store nothing just carry 0 here.
        float newStrength;
        // A break-through sets exactly one of now and pending: now on the legacy path, pending on
        // the other. Both stay false while the target holds.
        bool broken, now, pending;
        math::float2 velocity;
        // The reported damage is not always the loss of strength. A broken target reports the
        // strength it had left (2, not 3), and a fractional loss of 2.5 is reported as 2 while the
        // new strength is still 7.5.
        float damage;
    };
    // Defaults leave both multipliers neutral and choose the pending path, so a row names only
    // what it changes.
    auto hit = [](Motion p, Motion o, Toughness t, float dm = 1, float vm = 1, bool legacy = false) {
        ProjectileHit h;
        h.projectile = p;
        h.other = o;
        h.target = t;
        h.damageMultiplier = dm;
        h.velocityMultiplier = vm;
        h.legacy = legacy;
        return h;
    };
    const Motion shot = moving(1, 30);
    const Motion resting = moving(2, 0);
    // The legacy share divides by the projectile's mass, hence the two masses with the same
    // momentum of 30. Mass 1 gives 1 / 3 * 17.5 = 5.83, capped at 1, while mass 10 gives 0.1 / 3 *
    // 17.5 = 0.583 and leaves the cap out of play.
    const Case cases[] = {
        {"strength 10: damaged by 3", hit(shot, resting, tough(10)), 3, true, 7, false, false, false, {0, 0}, 3},
        {"strength 2: broken through, pending (3-2)/3 of the velocity",
         hit(shot, resting, tough(2)), 3, true, -1, true, false, true, {10, 0}, 2},
        {"strength 2 with velocity multiplier 0.5", hit(shot, resting, tough(2), 1, 0.5f), 3, true, -1, true, false,
         true, {5, 0}, 2},
        {"strength 2, legacy: ((3-2)/1)/3*17.5 capped at 1, set at once", hit(shot, resting, tough(2), 1, 1, true), 3,
         true, -1, true, true, false, {30, 0}, 2},
        {"legacy with a heavy projectile: the share below 1",
         hit(moving(10, 3), resting, tough(2), 1, 1, true), 3, true, -1, true, true, false, {3 * 0.5833333f, 0}, 2},
        // The legacy share counts the damage after defence, the pending one the impact.
        {"legacy, defence 0.5: ((2.5-2)/10)/3*17.5", hit(moving(10, 3), resting, tough(2, 0.5f), 1, 1, true), 3, true,
         -0.5f, true, true, false, {3 * 0.2916667f, 0}, 2},
        {"pending, defence 0.5: (3-2)/3", hit(shot, resting, tough(2, 0.5f)), 3, true, -0.5f, true, false, true,
         {10, 0}, 2},
        {"defence 5 against impact 3: no damage, damage -2 reported", hit(shot, resting, tough(10, 5)), 3, false, 0,
         false, false, false, {0, 0}, -2},
        {"no strength: no damage, damage 0", hit(shot, resting, Toughness()), 3, false, 0, false, false, false, {0, 0},
         0},
        {"damage multiplier 2 on the projectile's momentum only", hit(shot, moving(1, -10), tough(20), 2), 7, true,
         13, false, false, false, {0, 0}, 7},
        {"fractional damage reported floored", hit(moving(1, 25), resting, tough(10)), 2.5f, true, 7.5f, false, false,
         false, {0, 0}, 2},
        // Impact 0 against a negative defence breaks through with a share
        // of -inf (strength above 0) or NaN (strength 0): kept as 0.
        {"impact 0, defence -3, strength 1", hit(moving(1, 0), moving(1, 0), tough(1, -3)), 0, true, -2, true, false,
         true, {0, 0}, 1},
        {"impact 0, defence -3, strength 0", hit(moving(1, 0), moving(1, 0), tough(0, -3)), 0, true, -3, true, false,
         true, {0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProjectileOutcome out = projectileHit(c.in);
        EXPECT_NEAR(out.impact, c.impact, 1e-5f);
        EXPECT_EQ(out.storeStrength, c.store);
        if (c.store)
        {
            EXPECT_NEAR(out.newStrength, c.newStrength, 1e-5f);
        }
        EXPECT_EQ(out.brokenThrough, c.broken);
        EXPECT_EQ(out.setVelocityNow, c.now);
        EXPECT_EQ(out.setPendingVelocity, c.pending);
        // Asked separately from the values so that an infinite or NaN share, as a division by an
        // impact of 0 yields, shows up as such.
        EXPECT_TRUE(std::isfinite(out.velocity.x) && std::isfinite(out.velocity.y));
        EXPECT_NEAR(out.velocity.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(out.velocity.y, c.velocity.y, 1e-4f);
        EXPECT_EQ(out.damage, c.damage);
    }
}

// Speed picks the projectile, then its own momentum gives the impact. In the second row a has
// speed 5 and b speed 20, so b's 1 * 20 / 10 = 2 counts. In the tie a would give 2 and b gives 5,
// which shows that b wins.
TEST(ContactDamage, TwoProjectilesTakeTheImpactOfTheFaster)
{
    struct Case
    {
        Motion a, b;
        float impact;
    };
    const Case cases[] = {
        {moving(2, 30), moving(1, 10), 6},
        {moving(2, 3, 4), moving(1, 0, 20), 2},
        {moving(2, 10), moving(5, 0, 10), 5},   // equally fast: b
    };
    for (const Case& c : cases)
        EXPECT_NEAR(projectilesImpact(c.a, c.b), c.impact, 1e-5f);
}

// Both blocks take the same impact, each less its own defence. Points are ten times the damage
// dealt, limited to the strength a block had: 4 of the 6 for the first block plus 6 for the second
// make 100 on top of the base score.
TEST(ContactDamage, TwoBlocksShareTheImpactAndScorePoints)
{
    struct Case
    {
        const char* what;
        BlockHit in;
        float impact;
        bool storeA;
        float strengthA;
        bool storeB;
        float strengthB;
        // A hit does not need stored strengths: a block without strength makes it a hit even when
        // the other's defence holds.
        bool hit;
        bool scored;
        // The new total, base score included, and compared only when a score is stored.
        float score;
    };
    auto blocks = [](Motion a, Motion b, Toughness ta, Toughness tb, float base) {
        BlockHit h;
        h.a = a;
        h.b = b;
        h.ta = ta;
        h.tb = tb;
        h.baseScore = base;
        return h;
    };
    // Opposed momenta add up: 20 and -20 give impact 4, so the damages are 3 and 4 and the points
    // 70. A defence equal to the impact leaves damage 0, which still stores the unchanged strength
    // and counts as a hit.
    const Case cases[] = {
        {"strengths 4 and 100 at impact 6", blocks(moving(2, 30), moving(1, 0), tough(4), tough(100), 50), 6, true,
         -2, true, 94, true, true, 50 + 100},
        {"both defences above the impact", blocks(moving(2, 30), moving(1, 0), tough(4, 7), tough(4, 10), 50), 6,
         false, 0, false, 0, false, false, 0},
        {"one without strength: hit, no points", blocks(moving(2, 30), moving(1, 0), Toughness(), tough(4, 10), 50), 6,
         false, 0, false, 0, true, false, 0},
        {"momenta against each other", blocks(moving(1, 20), moving(1, -20), tough(10, 1), tough(10), 0), 4, true,
         7, true, 6, true, true, 70},
        {"defence equal to the impact: hit without points", blocks(moving(1, 30), moving(1, 0), tough(5, 3),
                                                                   tough(5, 3), 0), 3, true, 5, true, 5, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const BlockOutcome out = blockHit(c.in);
        EXPECT_NEAR(out.impact, c.impact, 1e-5f);
        EXPECT_EQ(out.storeA, c.storeA);
        if (c.storeA)
        {
            EXPECT_NEAR(out.strengthA, c.strengthA, 1e-5f);
        }
        EXPECT_EQ(out.storeB, c.storeB);
        if (c.storeB)
        {
            EXPECT_NEAR(out.strengthB, c.strengthB, 1e-5f);
        }
        EXPECT_EQ(out.hit, c.hit);
        EXPECT_EQ(out.storeScore, c.scored);
        if (c.scored)
        {
            EXPECT_EQ(out.score, c.score);
        }
    }
}
