// The particle effects: limits, counts, the random numbers in their order,
// advancing, animation frames, drawing in world and screen space, and the
// refusals of types they cannot spawn from.

#include "orbalune/DrawingTestSupport.h"

#include <cmath>
#include <cstdlib>

#include "lang/Math.h"
#include "orbalune/Particles.h"

namespace
{

const unsigned RED = 0xFFFF0000u;
const unsigned BLUE = 0xFF0000FFu;

using Particle = orbalune::Particles::ParticleData;

class ParticleEffects :
    public drawingtest::DrawingHost
{
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        addSheet("fx", {{"F1", 4, 4, 2, 2, RED}, {"F2", 4, 4, 2, 2, RED}, {"F3", 4, 4, 2, 2, RED},
                        {"F4", 4, 4, 2, 2, RED}, {"W", 4, 4, 2, 2, BLUE}});
        run("particleTable = {particles = {"
            " spark = {sprites = {'F1', 'F2'}, sheet = 'fx', lifeTime = 1, randomizeBirthPosition = false,"
            "  minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1},"
            " anim = {sprites = {'F1', 'F2', 'F3', 'F4'}, sheet = 'fx', lifeTime = 1, animation = 'lifeTime',"
            "  randomizeBirthPosition = false, minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1},"
            " rain = {sprites = {'W'}, sheet = 'fx', lifeTime = 9, randomizeBirthPosition = false,"
            "  minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1},"
            " ranged = {sprites = {'F1', 'F2', 'F3'}, sheet = 'fx', lifeTime = 2, minVelX = -10, maxVelX = 30,"
            "  minVelY = 5, maxVelY = 7, minAngleVel = -1, maxAngleVel = 3, minScaleBegin = 0.5, maxScaleBegin = 2,"
            "  minScaleEnd = 3, maxScaleEnd = 4, angleMinEmitter = 10, angleMaxEmitter = 50, gravityX = 1, gravityY = 2},"
            " halfAngle = {sprites = {'F1'}, sheet = 'fx', lifeTime = 1, angleMinEmitter = 30,"
            "  minScaleBegin = 1, maxScaleBegin = 1},"
            " empty = {sprites = {}, sheet = 'fx', lifeTime = 1},"
            " nosheet = {sprites = {'F1'}, sheet = 'missing', lifeTime = 1, minScaleBegin = 1, maxScaleBegin = 1},"
            " nosprite = {sprites = {'NONE'}, sheet = 'fx', lifeTime = 1, minScaleBegin = 1, maxScaleBegin = 1},"
            " flat = {sprites = {'F1'}, sheet = 'fx', lifeTime = 1},"
            " still = {sprites = {'F1'}, sheet = 'fx', lifeTime = 0, minScaleBegin = 1, maxScaleBegin = 1},"
            "}}");
        fx = host->particles();
    }

    void add(const std::string& args)
    {
        run("_G.particles.addParticles(" + args + ")");
    }

    orbalune::Particles* fx = nullptr;
};

// The soft limit scales a request by the shared factor, the hard limit
// cuts it; weather keeps 40 and 125 whatever the setters say.
TEST_F(ParticleEffects, Limits)
{
    struct Case
    {
        const char* setup;
        int present;
        float request;
        bool weather;
        int spawned;
    };
    const Case cases[] = {
        {"", 30, 20, false, 10},
        {"", 120, 20, false, 5},
        {"", 125, 20, false, 0},
        {"", 0, 2.5f, false, 3},
        {"", 0, 0.2f, false, 1},
        {"", 0, 0, false, 0},
        {"", 0, -3, false, 0},
        {"_G.particles.setSoftLimit(10, 0.5) _G.particles.setHardLimit(15)", 12, 8, false, 3},
        {"_G.particles.setSoftLimit(5, 0.5) _G.particles.setHardLimit(10)", 30, 20, true, 10},
        {"_G.particles.setSoftLimit(5, 0.5) _G.particles.setHardLimit(10)", 120, 20, true, 5},
        {"_G.particles.setSoftLimit(500, 0.5) _G.particles.setHardLimit(1000)", 125, 20, true, 0},
        {"_G.particles.setSoftLimit(40, 0.25)", 30, 20, true, 5},
        {"_G.particles.setSoftLimit(40, 0.25)", 30, 20, false, 5},
        // Limits beyond numbers: not a number is 0, infinity the largest int.
        {"_G.particles.setSoftLimit(0/0, 0.5) _G.particles.setHardLimit(1/0)", 0, 2, false, 1},
    };
    for (const Case& c : cases)
    {
        fx->clearAll();
        fx->resetLimits();
        run(c.setup);
        const char* kind = c.weather ? "rain" : "spark";
        const std::string weather = c.weather ? "true" : "false";
        if (c.present > 0)
            add(std::string("'") + kind + "', " + std::to_string(c.present) + ", 0, -10, 0, 0, 0, true, " + weather);
        const int before = c.weather ? fx->weather().size() : fx->effects().size();
        ASSERT_EQ(before, c.present);
        add(std::string("'") + kind + "', " + std::to_string(c.request) + ", 0, -10, 0, 0, 0, false, " + weather);
        const int after = c.weather ? fx->weather().size() : fx->effects().size();
        EXPECT_EQ(after - before, c.spawned) << c.setup << " " << c.present << " + " << c.request;
    }
    // Level loading puts the game's limits back.
    run("_G.particles.setSoftLimit(3, 0.1) _G.particles.setHardLimit(4)");
    fx->resetLimits();
    EXPECT_EQ(fx->softLimit(), 40);
    EXPECT_FLOAT_EQ(fx->softFraction(), 0.5f);
    EXPECT_EQ(fx->hardLimit(), 125);
}

// A spawn draws its random numbers in a fixed order: birth offset (two),
// velocity x and y, start angle, angular velocity, start and end scale,
// then the sprite.
TEST_F(ParticleEffects, RandomNumbersInOrder)
{
    srand48(20261226);
    add("'ranged', 1, 100, -50, 40, 20, 0.5, true, false");
    srand48(20261226);
    double r[9];
    for (double& v : r)
        v = static_cast<float>(static_cast<double>(lrand48()) * (1.0 / 2147483648.0));
    ASSERT_EQ(fx->effects().size(), 1);
    const Particle& p = fx->effects()[0];
    const float dx = static_cast<float>((r[0] - 0.5) * 40.0);
    const float dy = static_cast<float>((r[1] - 0.5) * 20.0);
    const float c = std::cos(0.5f);
    const float s = std::sin(0.5f);
    EXPECT_FLOAT_EQ(p.x, (dx * c + 100.0f) - dy * s);
    EXPECT_FLOAT_EQ(p.y, (dx * s - 50.0f) + dy * c);
    EXPECT_FLOAT_EQ(p.velX, -10.0f + 40.0f * static_cast<float>(r[2]));
    EXPECT_FLOAT_EQ(p.velY, 5.0f + 2.0f * static_cast<float>(r[3]));
    EXPECT_FLOAT_EQ(p.angle, (10.0f + static_cast<float>(r[4]) * 40.0f) * (lang::Math::PI / 180.0f));
    EXPECT_FLOAT_EQ(p.angleVel, -1.0f + 4.0f * static_cast<float>(r[5]));
    EXPECT_FLOAT_EQ(p.scaleBegin, 0.5f + 1.5f * static_cast<float>(r[6]));
    EXPECT_FLOAT_EQ(p.scaleEnd, 3.0f + 1.0f * static_cast<float>(r[7]));
    EXPECT_FLOAT_EQ(p.scale, p.scaleBegin);
    const char* names[3] = {"F1", "F2", "F3"};
    EXPECT_STREQ(p.spriteName.c_str(), names[static_cast<int>(static_cast<float>(r[8]) * 3.0f)]);
    EXPECT_EQ(p.frame, 1);
    EXPECT_EQ(p.age, 0.0f);

    // One advance: gravity into the velocity, then the velocity into the position.
    const float x0 = p.x;
    const float vx0 = p.velX;
    fx->update(0.5f, false);
    const Particle& q = fx->effects()[0];
    EXPECT_FLOAT_EQ(q.velX, vx0 + 0.5f * 1.0f);
    EXPECT_FLOAT_EQ(q.x, x0 + 0.5f * q.velX);
    EXPECT_FLOAT_EQ(q.scale, q.scaleBegin + (q.scaleEnd - q.scaleBegin) * 0.25f);

    // Without "angleMaxEmitter" the start angle is 0.
    fx->clearAll();
    add("'halfAngle', 5, 0, -10, 0, 0, 0, true, false");
    for (int i = 0; i < fx->effects().size(); ++i)
        EXPECT_EQ(fx->effects()[i].angle, 0.0f);
}

// Over a lifetime of 1 and four sprites, sprite k shows for ages up to k / 4.
TEST_F(ParticleEffects, AnimationFramesAndRemoval)
{
    struct Case
    {
        float age;
        const char* sprite;
    };
    const Case cases[] = {{0.1f, "F1"}, {0.25f, "F1"}, {0.3f, "F2"}, {0.5f, "F2"},
                          {0.6f, "F3"}, {0.75f, "F3"}, {0.8f, "F4"}, {1.0f, "F4"}};
    for (const Case& c : cases)
    {
        fx->clearAll();
        add("'anim', 1, 0, -10, 0, 0, 0, true, false");
        fx->update(c.age, true);
        ASSERT_EQ(fx->effects().size(), 1) << c.age;
        EXPECT_STREQ(fx->effects()[0].spriteName.c_str(), c.sprite) << c.age;
        EXPECT_NE(fx->effects()[0].sprite, nullptr);
    }
    fx->update(0.01f, true);
    EXPECT_EQ(fx->effects().size(), 0);

    // Below the ground line: kept while only the menu particles advance, gone in play.
    fx->clearAll();
    add("'spark', 1, 0, 10, 0, 0, 0, true, false");
    add("'rain', 1, 0, 10, 0, 0, 0, true, true");
    fx->update(0.01f, false);
    EXPECT_EQ(fx->effects().size() + fx->weather().size(), 2);
    fx->update(0.01f, true);
    EXPECT_EQ(fx->effects().size() + fx->weather().size(), 0);

    // A lifetime of 0 ends at the first update, even a zero one.
    add("'still', 3, 0, -10, 0, 0, 0, true, false");
    fx->update(0.0f, false);
    EXPECT_EQ(fx->effects().size(), 0);
}

// Screen-space drawing shows the effect particles only, at their scale;
// world drawing shows both lists.
TEST_F(ParticleEffects, ScreenSpaceDrawsNoWeather)
{
    add("'spark', 1, 100, 100, 0, 0, 0, true, false");
    add("'rain', 1, 200, 100, 0, 0, 0, true, true");
    drawFrame("setRenderState(0, 0, 1, 1) drawParticlesNative()");
    EXPECT_EQ(pixel(100, 100), RED);
    EXPECT_EQ(countColour(BLUE), 0);
    drawFrame("drawGameNative()");
    EXPECT_EQ(pixel(100, 100), RED);
    EXPECT_EQ(pixel(200, 100), BLUE);
    run("clearParticlesNative()");
    EXPECT_EQ(fx->effects().size() + fx->weather().size(), 0);
}

// Types the effects cannot spawn from are refused with a script error and
// spawn nothing; particles without a sprite, or of scale 0, are kept but
// not drawn.
TEST_F(ParticleEffects, Refusals)
{
    EXPECT_NE(failure("_G.particles.addParticles('unknown', 1, 0, 0, 0, 0, 0, true, false)")
                  .find("Tried to get value unknown from table"),
              std::string::npos);
    EXPECT_NE(failure("_G.particles.addParticles('empty', 2, 0, 0, 0, 0, 0, true, false)").find("has no sprites"),
              std::string::npos);
    EXPECT_NE(failure("_G.particles.addParticles('spark', 1/0, 0, 0, 0, 0, 0, true, false)").find("too large"),
              std::string::npos);
    EXPECT_EQ(fx->effects().size(), 0);

    add("'nosheet', 1, 100, -100, 0, 0, 0, true, false");
    add("'nosprite', 1, 100, -100, 0, 0, 0, true, false");
    add("'flat', 1, 100, -100, 0, 0, 0, true, false");
    ASSERT_EQ(fx->effects().size(), 3);
    EXPECT_EQ(fx->effects()[0].sprite, nullptr);
    EXPECT_EQ(fx->effects()[1].sprite, nullptr);
    EXPECT_EQ(fx->effects()[2].scale, 0.0f);
    recorder.clear();
    drawFrame("setTopLeft(0, -200) drawGameNative() drawParticlesNative()");
    EXPECT_EQ(recorder.count("glDrawArrays") + recorder.count("glDrawElements"), 0);
    fx->update(0.1f, true);
    EXPECT_EQ(fx->effects().size(), 3);
}

} // namespace
