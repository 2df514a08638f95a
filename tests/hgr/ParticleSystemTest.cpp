// The particle simulation without a device: emission and particle
// launching under their limits and kill policies, ending, delay, forces,
// colours and the texture frame animations, under seeded lrand48.
#include "ParticleTestSupport.h"

#include "hgr/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

using hgr::ParticleSystem;
using hgrtest::descriptionText;
using hgrtest::Keys;

namespace
{

// Starts from the base keys, which describe one emission with one endless particle at rest, and
// applies the changes on top. The description is checked too, so an invalid change throws here and
// not in update().
lang::Ptr<ParticleSystem> makeSystem(const Keys& changes)
{
    return new ParticleSystem(hgrtest::readDescription(descriptionText(changes)));
}

// Ages are listed in slot order, so a test can tell which slot was replaced and not just how many
// were.
std::vector<float> emissionAges(const ParticleSystem& s)
{
    std::vector<float> ages;
    for (int i = 0; i < s.emissions().size(); ++i)
        ages.push_back(s.emissions()[i].age);
    return ages;
}

// Looks at the first emission alone, which must exist.
std::vector<float> particleAges(const ParticleSystem& s)
{
    std::vector<float> ages;
    for (int i = 0; i < s.emissions()[0].particles.size(); ++i)
        ages.push_back(s.emissions()[0].particles[i].age);
    return ages;
}

// Needs a live particle in the first emission. The reference points into the system's own arrays,
// so fetch it again after an update, which may move or remove particles.
const ParticleSystem::Particle& firstParticle(const ParticleSystem& s)
{
    return s.emissions()[0].particles[0];
}

/** The indices below count that lrand48 gives after srand48(seed). */
std::vector<int> randomIndices(long seed, int count, int n)
{
    // This reseeds the one generator that the whole process shares and then uses up numbers from
    // it. A caller has to seed again before running the system, or the system draws later numbers
    // than the ones predicted here.
    srand48(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<int>(lrand48() % count));
    return out;
}

} // namespace

// A rate of 1000 over a step of 1 second asks for 1000 emissions, of which 3 fit. The accumulator
// must then read 0: the surplus is dropped, not saved for later steps. After the second step a
// survivor is 2 seconds old, while a replaced emission has lived through that step alone and is 1.
TEST(ParticleSystemUpdate, EmissionsAreCappedAndReplacedByTheKillPolicy)
{
    struct Case
    {
        const char* kill;
        std::vector<float> agesAfterSecondStep;
    };
    // Three emissions launched at once by a rate of 1000 capped at the
    // limit; in the second step the policy decides which start over.
    const std::vector<int> picks = randomIndices(11, 3, 3);
    // The same slot can be picked more than once, so fewer than three emissions may start over;
    // those not picked keep age 2. The prediction holds only while the first step and the
    // relaunches draw no random numbers themselves, which is why the other keys stay constant.
    std::vector<float> randomAges(3, 2.0f);
    for (int i : picks)
        randomAges[static_cast<size_t>(i)] = 1.0f;
    const Case cases[] = {
        {"NONE", {2.0f, 2.0f, 2.0f}},
        {"OLDEST", {1.0f, 1.0f, 1.0f}},
        {"RANDOM", randomAges},
    };
    for (const Case& c : cases)
    {
        // Each case needs the generator at the same starting point, since the prediction and the
        // earlier cases have moved it on.
        srand48(11);
        lang::Ptr<ParticleSystem> s = makeSystem({{"systemMaxEmissions", "3"}, {"systemLimitKill", c.kill}});
        s->update(1.0f);
        EXPECT_EQ(emissionAges(*s), std::vector<float>({1.0f, 1.0f, 1.0f})) << c.kill;
        EXPECT_EQ(s->emissionAccumulator(), 0.0f) << c.kill;
        s->update(1.0f);
        EXPECT_EQ(emissionAges(*s), c.agesAfterSecondStep) << c.kill;
        EXPECT_EQ(s->emissions().size(), 3) << c.kill;
    }
}

// The same rules one level down, for particles within an emission. A step of 0.5 seconds asks for
// 500 particles and 3 fit. After two steps a survivor is 1 second old and a replaced particle 0.5.
TEST(ParticleSystemUpdate, ParticlesAreCappedAndReplacedByTheKillPolicy)
{
    const std::vector<int> picks = randomIndices(5, 3, 3);
    std::vector<float> randomAges(3, 1.0f);
    for (int i : picks)
        randomAges[static_cast<size_t>(i)] = 0.5f;
    const struct
    {
        const char* kill;
        std::vector<float> ages;
    } cases[] = {
        {"NONE", {1.0f, 1.0f, 1.0f}},
        {"OLDEST", {0.5f, 0.5f, 0.5f}},
        {"RANDOM", randomAges},
    };
    for (const auto& c : cases)
    {
        srand48(5);
        lang::Ptr<ParticleSystem> s = makeSystem({{"emissionMaxParticles", "3"}, {"emissionLimitKill", c.kill}});
        s->update(0.5f);
        EXPECT_EQ(s->particles(), 3) << c.kill;
        EXPECT_EQ(s->emissions()[0].particleAccumulator, 0.0f) << c.kill;
        s->update(0.5f);
        EXPECT_EQ(particleAges(*s), c.ages) << c.kill;
    }
}

TEST(ParticleSystemUpdate, RatesTimesAndDelay)
{
    // One update and the totals expected right after it, with particles counted over the whole
    // system.
    struct Step
    {
        float dt;
        int emissions;
        int particles;
    };
    struct Case
    {
        const char* what;
        Keys changes;
        float delay;
        std::vector<Step> steps;
    };
    // Ended particles and emissions go at the start of the next update, so they are still counted
    // after the step in which they reach their life time. With a life of 0.5, a step of 1 leaves
    // one and the following step of 0 removes it. With a life of 0.25 and one launch every 0.125
    // seconds, the third step removes the first particle and adds another, so the count stays at
    // 2.
    const Case cases[] = {
        {"a negative rate launches nothing", {{"systemRate", "CONSTANT -5"}}, 0.0f, {{1.0f, 0, 0}, {1.0f, 0, 0}}},
        {"dt 0 launches nothing", {}, 0.0f, {{0.0f, 0, 0}, {0.0f, 0, 0}}},
        {"dt 0 still removes ended particles",
         {{"particleLifeTime", "CONSTANT 0.5"}, {"emissionRate", "CONSTANT 1"}, {"emissionMaxParticles", "5"}},
         0.0f,
         {{1.0f, 1, 1}, {0.0f, 1, 0}}},
        {"dt 0 still removes ended emissions",
         {{"emissionLifeTime", "CONSTANT 0.5"}, {"systemRate", "CONSTANT 1"}, {"systemMaxEmissions", "5"}},
         0.0f,
         {{1.0f, 1, 1}, {0.0f, 0, 0}}},
        {"nothing happens before the delay; the stop time counts after it",
         {{"systemMaxEmissions", "2"}, {"systemRate", "CONSTANT 2"}, {"systemStopTime", "CONSTANT 0.5"}},
         1.0f,
         {{0.5f, 0, 0}, {0.6f, 1, 1}, {0.5f, 1, 1}}},
        {"an emission launches particles until its stop time",
         {{"emissionMaxParticles", "100"}, {"emissionRate", "CONSTANT 8"}, {"emissionStopTime", "CONSTANT 0.3"}},
         0.0f,
         {{0.125f, 1, 1}, {0.125f, 1, 2}, {0.125f, 1, 2}, {0.125f, 1, 2}}},
        {"particles end at their life time",
         {{"emissionMaxParticles", "100"}, {"emissionRate", "CONSTANT 8"}, {"particleLifeTime", "CONSTANT 0.25"}},
         0.0f,
         {{0.125f, 1, 1}, {0.125f, 1, 2}, {0.125f, 1, 2}, {0.125f, 1, 2}}},
        {"emissions end at their life time",
         {{"systemStopTime", "CONSTANT 0.2"}, {"emissionLifeTime", "CONSTANT 0.375"}},
         0.0f,
         {{0.125f, 1, 1}, {0.125f, 1, 1}, {0.125f, 1, 1}, {0.125f, 0, 0}}},
    };
    // In the delay case the second step ends 0.1 seconds after the delay, yet the rate covers the
    // full 0.6: 0.6 * 2 = 1.2 gives one emission. The third step ends at 0.6, past the stop time
    // of 0.5, so no second one follows. The emission stop time is likewise compared with the age
    // at the end of a step: 0.375 is past 0.3, so the third step launches nothing.
    for (const Case& c : cases)
    {
        srand48(1);
        lang::Ptr<ParticleSystem> s = makeSystem(c.changes);
        s->setDelay(c.delay);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            s->update(c.steps[i].dt);
            EXPECT_EQ(s->emissions().size(), c.steps[i].emissions) << c.what << ", step " << i;
            EXPECT_EQ(s->particles(), c.steps[i].particles) << c.what << ", step " << i;
            // The limit has to hold after every step, not just at the end of a case.
            EXPECT_LE(s->emissions().size(), s->description()->systemMaxEmissions);
        }
    }
}

// The base keys set particleUpdateAlways to false, but that must not pause a system that has not
// been drawn yet. A hundred steps of 1 second therefore give the first particle an age of exactly
// 100.
TEST(ParticleSystemUpdate, NeverDrawnSystemKeepsUpdating)
{
    lang::Ptr<ParticleSystem> s = makeSystem({});
    EXPECT_EQ(s->timeSinceDrawn(), -FLT_MAX);
    for (int i = 0; i < 100; ++i)
        s->update(1.0f);
    EXPECT_EQ(firstParticle(*s).age, 100.0f);
}

// Velocity is changed before position within a step. Gravity of -10 over 0.5 seconds gives a speed
// of -5, and the particle then moves -5 * 0.5 = -2.5; the other order would leave it at 0. Wind
// and parent velocity are added in full, not scaled by the step: wind 4 gives speed 4 and a move
// of 2.
TEST(ParticleSystemUpdate, GravityWindAndParentVelocityMoveParticles)
{
    struct Case
    {
        const char* what;
        Keys changes;
        math::float3x4 transform;
        math::float3 parentVelocity;
        math::float3 velocity;
        math::float3 position;
    };
    // A quarter turn about z, then a move of 10 along x. The start position (1, 0, 0) turns to (0,
    // 1, 0); the emission's offset of 3 along z is unaffected, which gives (10, 1, 3). The
    // velocity (2, 0, 0) turns to (0, 2, 0) and adds 1 in y during the step, so the particle ends
    // at (10, 2, 3).
    const math::float3x4 turned(math::float3x3(math::float3(0.0f, 0.0f, 1.0f), 1.5707964f),
                                math::float3(10.0f, 0.0f, 0.0f));
    const Case cases[] = {
        {"at rest", {}, math::float3x4(1.0f), math::float3(), math::float3(), math::float3()},
        {"start velocity and gravity",
         {{"particleStartVelocity", "POINT 2 0 0"}, {"gravity", "-10"}},
         math::float3x4(1.0f),
         math::float3(),
         math::float3(2.0f, -5.0f, 0.0f),
         math::float3(1.0f, -2.5f, 0.0f)},
        {"wind and parent velocity",
         {{"wind", "0 0 4"}},
         math::float3x4(1.0f),
         math::float3(0.0f, 2.0f, 0.0f),
         math::float3(0.0f, 2.0f, 4.0f),
         math::float3(0.0f, 1.0f, 2.0f)},
        {"the node's transform turns the velocity and places the particle",
         {{"particleStartVelocity", "POINT 2 0 0"}, {"particleStartPosition", "POINT 1 0 0"},
          {"emissionPosition", "POINT 0 0 3"}},
         turned,
         math::float3(),
         math::float3(0.0f, 2.0f, 0.0f),
         math::float3(10.0f, 2.0f, 3.0f)},
    };
    for (const Case& c : cases)
    {
        // No seed is needed here, because the domains used are constants and points.
        lang::Ptr<ParticleSystem> s = makeSystem(c.changes);
        s->setTransform(c.transform);
        s->setParentVelocity(c.parentVelocity);
        s->update(0.5f);
        const ParticleSystem::Particle& p = firstParticle(*s);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(p.velocity[k], c.velocity[k], 1e-5f) << c.what << " axis " << k;
            EXPECT_NEAR(p.position[k], c.position[k], 1e-5f) << c.what << " axis " << k;
        }
        // The bound box holds the particle and its size, in world space.
        EXPECT_TRUE(s->isBoundWorld());
        // The margin of 1 is the particle's size from the base keys.
        EXPECT_NEAR(s->boundBoxMin().x, p.position.x - 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(s->boundBoxMax().y, p.position.y + 1.0f, 1e-5f) << c.what;
    }

    // Without particles the box is empty.
    lang::Ptr<ParticleSystem> empty = makeSystem({{"systemRate", "CONSTANT 0"}});
    empty->update(0.5f);
    // An empty box is recognised by its minimum lying above its maximum, so code that uses the box
    // has to allow for that order.
    EXPECT_GT(empty->boundBoxMin().x, empty->boundBoxMax().x);
}

// Values are blended by age over life time: at 0.5 of 1 second the size is 1 + (3 - 1) * 0.5 = 2.
// Rotation speeds are given in degrees and stored in radians, so the middle of 90 and 180 is 135
// degrees, or 2.3561945. A life time of 0 counts as endless, just like a negative one, so there is
// no division by zero.
TEST(ParticleSystemUpdate, SizeRotationColourAndAlphaGoFromStartToEnd)
{
    struct Case
    {
        const char* life;
        float size;
        float rotationSpeed;
        math::float3 color;
        float alpha;
    };
    // Start size 1, end 3; rotation speed 90 to 180 degrees a second;
    // colour red to blue; alpha 1 to 0; half a second after birth.
    const Case cases[] = {
        {"CONSTANT 1", 2.0f, 2.3561945f, math::float3(0.5f, 0.0f, 0.5f), 0.5f},
        // An endless particle keeps its start values.
        {"CONSTANT -1", 1.0f, 1.5707964f, math::float3(1.0f, 0.0f, 0.0f), 1.0f},
        {"CONSTANT 0", 1.0f, 1.5707964f, math::float3(1.0f, 0.0f, 0.0f), 1.0f},
    };
    for (const Case& c : cases)
    {
        lang::Ptr<ParticleSystem> s = makeSystem({{"particleLifeTime", c.life},
                                                  {"particleEndSize", "CONSTANT 3"},
                                                  {"particleSpriteStartRotationSpeed", "CONSTANT 90"},
                                                  {"particleSpriteEndRotationSpeed", "CONSTANT 180"},
                                                  {"particleStartColor", "POINT 1 0 0"},
                                                  {"particleEndColor", "POINT 0 0 1"},
                                                  {"particleEndAlpha", "CONSTANT 0"}});
        s->update(0.5f);
        const ParticleSystem::Particle& p = firstParticle(*s);
        EXPECT_NEAR(p.size, c.size, 1e-5f) << c.life;
        EXPECT_NEAR(p.rotationSpeed, c.rotationSpeed, 1e-4f) << c.life;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p.color[k], c.color[k], 1e-5f) << c.life;
        EXPECT_NEAR(p.alpha, c.alpha, 1e-5f) << c.life;
    }

    // A scalar colour domain gives grey.
    lang::Ptr<ParticleSystem> grey = makeSystem({{"particleStartColor", "CONSTANT 0.25"},
                                                 {"particleEndColor", "CONSTANT 0.25"}});
    grey->update(0.5f);
    // The single value is copied to all three channels.
    EXPECT_EQ(firstParticle(*grey).color, math::float3(0.25f, 0.25f, 0.25f));
}

// LOOP moves on one frame per step and wraps from 3 to 0. The LIFE row matches the age before each
// step: 0, 0.125, 0.25, 0.375, 0.5 and 0.625 times 4 frames give 0, 0, 1, 1, 2, 2. For LIFE the
// rate works as a switch: at 0 the frame stays put, although the particle has a life time.
TEST(ParticleSystemUpdate, FramesFollowTheAnimation)
{
    // Four frames at 8 frames a second, stepped by an eighth of a second.
    const std::vector<int> random = randomIndices(3, 4, 7);
    // Seven numbers are predicted: the first picks the frame at birth and the other six belong to
    // the steps. As the first update both launches the particle and steps it, its birth frame
    // shows up only in the rows with rate 0.
    const struct
    {
        const char* animation;
        const char* life;
        const char* rate;
        std::vector<int> frames;
    } cases[] = {
        {"LOOP", "CONSTANT -1", "8", {1, 2, 3, 0, 1, 2}},
        {"LIFE", "CONSTANT 1", "8", {0, 0, 1, 1, 2, 2}},
        {"LIFE", "CONSTANT -1", "8", {0, 0, 0, 0, 0, 0}},
        {"LIFE", "CONSTANT 0", "8", {0, 0, 0, 0, 0, 0}},
        // Frame times at every step: a new random frame each time.
        {"RANDOM", "CONSTANT -1", "8", {random[1], random[2], random[3], random[4], random[5], random[6]}},
        // Rate 0: the birth frame stays.
        {"LOOP", "CONSTANT -1", "0", {0, 0, 0, 0, 0, 0}},
        {"LIFE", "CONSTANT 1", "0", {0, 0, 0, 0, 0, 0}},
        {"RANDOM", "CONSTANT -1", "0", {random[0], random[0], random[0], random[0], random[0], random[0]}},
    };
    for (const auto& c : cases)
    {
        srand48(3);
        lang::Ptr<ParticleSystem> s = makeSystem({{"textureFrames", "4"},
                                                  {"textureFrameRate", c.rate},
                                                  {"textureAnimation", c.animation},
                                                  {"particleLifeTime", c.life}});
        std::vector<int> frames;
        for (int i = 0; i < 6; ++i)
        {
            s->update(0.125f);
            // The first particle is fetched anew after every step instead of keeping a reference
            // across updates.
            frames.push_back(firstParticle(*s).frame);
        }
        EXPECT_EQ(frames, c.frames) << c.animation << " life " << c.life << " rate " << c.rate;
    }
}

// Frames fill a square grid row by row. With 25 frames the side is 5 and the scale 0.2, so frame 7
// lies in column 2 of row 1, at (0.4, 0.2). The largest case uses 46340 as the side because its
// square still fits a 32-bit int, while that of 46341 does not.
TEST(ParticleSystemUpdate, FrameGridAndLargeLimitsReserveWithinBounds)
{
    struct Case
    {
        int frames;
        float scale;
        int frame;
        float u;
        float v;
    };
    const Case cases[] = {
        {1, 1.0f, 0, 0.0f, 0.0f},
        {4, 0.5f, 3, 0.5f, 0.5f},
        {25, 0.2f, 7, 0.4f, 0.2f},
        {25, 0.2f, 24, 0.8f, 0.8f},
        // Beyond the table the offsets come from the grid.
        {46340 * 46340, 1.0f / 46340.0f, 46340 * 46340 - 1, 46339.0f / 46340.0f, 46339.0f / 46340.0f},
    };
    for (const Case& c : cases)
    {
        // These limits would allow 10922 * 10922 particles, over 119 million, so reserving space
        // for all of them in advance is out of the question.
        lang::Ptr<ParticleSystem> s =
            makeSystem({{"textureFrames", std::to_string(c.frames)},
                        {"systemMaxEmissions", "10922"},
                        {"emissionMaxParticles", "10922"}});
        const ParticleSystem::Description& d = *s->description();
        EXPECT_FLOAT_EQ(d.frameScale, c.scale) << c.frames;
        // Starting at -1, outside the valid range of offsets, shows up an output that was not
        // written.
        float u = -1.0f;
        float v = -1.0f;
        d.getFrameOffset(c.frame, &u, &v);
        EXPECT_NEAR(u, c.u, 1e-6f) << c.frames;
        EXPECT_NEAR(v, c.v, 1e-6f) << c.frames;
        // The factor 2 is there because the table holds a u and a v for each frame.
        EXPECT_LE(d.frameOffsets.size(), 2 * ParticleSystem::FRAME_TABLE_LIMIT);
        EXPECT_LE(s->emissions().capacity(), ParticleSystem::RESERVED_PARTICLES);
    }

    // A full system of the largest limits grows with what lives.
    lang::Ptr<ParticleSystem> s = makeSystem({{"systemMaxEmissions", "10922"}, {"emissionMaxParticles", "10922"},
                                              {"systemRate", "CONSTANT 100"}, {"emissionRate", "CONSTANT 100"}});
    s->update(0.5f);
    // 100 a second over 0.5 seconds makes 50 emissions. Those launched in this step also launch
    // their own particles for the full step, 50 apiece, so 2500 particles live after a single
    // update.
    EXPECT_EQ(s->emissions().size(), 50);
    EXPECT_EQ(s->particles(), 50 * 50);
}

// Settings travel to the copy, running state does not. The original has run for 1 second, yet the
// copy has the full delay of 0.25, no emissions and time 0, and the original keeps its emission.
TEST(ParticleSystemUpdate, CopiesShareTheDescriptionAndStartAfresh)
{
    lang::Ptr<ParticleSystem> s = makeSystem({});
    s->setDelay(0.25f);
    s->setUserNormal(math::float3(1.0f, 0.0f, 0.0f));
    s->setName("fx");
    s->update(1.0f);
    // clone() is declared for nodes, so the result has to be cast back; the class id checked below
    // confirms the kind.
    lang::Ptr<ParticleSystem> copy = static_cast<ParticleSystem*>(s->clone());
    EXPECT_EQ(copy->description(), s->description());
    EXPECT_EQ(copy->classId(), hgr::Node::PARTICLESYSTEM_CLASS);
    EXPECT_EQ(copy->name(), "fx");
    EXPECT_EQ(copy->delay(), 0.25f);
    EXPECT_EQ(copy->userNormalBasis(), s->userNormalBasis());
    EXPECT_EQ(copy->emissions().size(), 0);
    EXPECT_EQ(copy->time(), 0.0f);
    EXPECT_EQ(s->emissions().size(), 1);
    // The logarithm is rounded down, so 9 gives 3 just as 8 does. Zero and negative input give 0
    // instead of failing.
    EXPECT_EQ(ParticleSystem::log2i(1), 0);
    EXPECT_EQ(ParticleSystem::log2i(0), 0);
    EXPECT_EQ(ParticleSystem::log2i(-8), 0);
    EXPECT_EQ(ParticleSystem::log2i(8), 3);
    EXPECT_EQ(ParticleSystem::log2i(9), 3);
}
