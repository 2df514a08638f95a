// The frame step: fixed steps of 1/30 s with the remainder carried over,
// which steps enter the history, interpolation (the short way round for
// angles), publication and the motion flags, "frozen", pending velocities,
// bullets, the rolling sounds, the touches, and frames with physics off.
#include "orbalune/PhysicsTestSupport.h"

#include <algorithm>
#include <cmath>

#include "lang/Math.h"

using physicstest::PhysicsHost;

namespace
{
    const float STEP = 1.0f / 30.0f;
}

// The drawn position lies between the last two recorded steps, at the share of a step that is left
// over. In the first case 0.04 s runs one step and leaves 0.0067 s, a fifth of a step, so x is
// 0.2. In the second 0.12 s runs three and leaves 0.02 s, so x is 2 + 0.6.
TEST_F(PhysicsHost, FramesRunFixedStepsAndDrawBetweenTheLastTwoRecorded)
{
    // A box gliding at one unit per step.
    struct Case
    {
        const char* what;
        float carried;          // a first frame that runs no step
        float dt;
        int steps;
        float drawnX;           // steps moved, interpolated
        // Seconds left over after the steps, which is the total time minus the steps times 1/30.
        float left;
    };
    const Case cases[] = {
        {"0.02 after 0.02: one step, about 0.0067 s left", 0.02f, 0.02f, 1, 0.2f, 0.04f - STEP},
        {"0.1 after 0.02: three steps, the last two recorded", 0.02f, 0.1f, 3, 2.6f, 0.12f - 3 * STEP},
        {"exactly one step: drawn at the older of the two", 0.0f, STEP, 1, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        restart();
        run("setWorldGravity(0, 0) createBox('glider', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)"
            "setVelocity('glider', 30, 0)");
        // The third case has nothing to carry, so it skips this frame instead of running one of
        // length zero.
        if (c.carried > 0.0f)
            frame(c.carried);
        // The counter rises once for each physics step, so it serves as the step count.
        EXPECT_EQ(number("removeBlocksCalls"), 0.0f);
        EXPECT_EQ(body("glider")->GetPosition().x, 0.0f);

        frame(c.dt);
        EXPECT_EQ(number("removeBlocksCalls"), static_cast<float>(c.steps));
        EXPECT_NEAR(body("glider")->GetPosition().x, static_cast<float>(c.steps), 1e-4f);
        EXPECT_NEAR(object("glider")->drawPosition.x, c.drawnX, 2e-3f);
        // Scripts see the drawn position, not the position of the body, which is already at the
        // full step.
        EXPECT_NEAR(worldEntry("glider").getNumber("x"), c.drawnX, 2e-3f);
        EXPECT_NEAR(worldEntry("glider").getNumber("y"), 0.0f, 1e-6f);

        // What is left carries into the next frame: a frame of the rest of
        // the step runs exactly one more.
        frame(STEP - c.left + 1e-5f);
        EXPECT_EQ(number("removeBlocksCalls"), static_cast<float>(c.steps + 1));
    }
}

TEST_F(PhysicsHost, AnglesAreInterpolatedTheShortWayRound)
{
    // From 3.1 one step turns past half a turn: the body's angle is then
    // about -3.106; drawn 0.2 of the way it lies between -3.18 and -3.1.
    run("setWorldGravity(0, 0) createCircle('wheel', '', 0, 0, 1, 1, 0, 0, false, 0) setRotation('wheel', 3.1)"
        "setAngularVelocity('wheel', 2.4)");
    // The first frame runs no step. The second runs one and leaves a fifth of a step, which is the
    // 0.2 in the expected blend.
    frame(0.02f);
    frame(0.02f);
    const float bodyAngle = body("wheel")->GetTransform().q.GetAngle();
    EXPECT_LT(bodyAngle, -3.1f);
    const float drawn = object("wheel")->drawAngle;
    EXPECT_GE(drawn, -3.19f);
    EXPECT_LE(drawn, -3.1f);
    EXPECT_NEAR(drawn, 0.2f * bodyAngle + 0.8f * (3.1f - 2.0f * lang::Math::PI), 1e-4f);
    // The script function returns the drawn angle, not the angle of the body.
    EXPECT_EQ(number("getAngle('wheel')"), drawn);
}

// Two flags with different thresholds are checked. A squared speed of 4 is too slow for
// hasMovingObjects and 10 is enough, while the zero tolerance flag already reacts to a creep of
// 0.03. Projectiles do not set the zero tolerance flag, and a slow spin or creep on a joint sets
// neither.
TEST_F(PhysicsHost, MotionFlagsFollowSpeedSpinProjectilesAndJoints)
{
    struct Case
    {
        const char* what;
        float vx, vy, w;
        bool projectile, jointed;
        bool moving, zeroTolerance;
    };
    const Case cases[] = {
        {"speed squared 4, spinning backwards", 0, 2, -2, false, false, false, true},
        {"speed squared 10", 3, 1, 0, false, false, true, true},
        {"spinning forwards", 0, 0, 0.2f, false, false, true, false},
        {"spinning forwards on a joint", 0, 0, 0.2f, false, true, false, false},
        {"creeping", 0.03f, 0, 0, false, false, false, true},
        {"creeping on a joint", 0.03f, 0, 0, false, true, false, false},
        {"creeping projectile", 0.03f, 0, 0, true, false, false, false},
        {"fast projectile", 5, 0, 0, true, false, true, false},
        {"resting", 0, 0, 0, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        restart();
        run(std::string("setWorldGravity(0, 0) createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, ") +
            (c.projectile ? "true" : "false") + ", 0)");
        if (c.jointed)
            run("createBox('anchor', '', 0, 0, 1, 1, 0, 0, 0, false, false, 0)"
                "createJoint({type = 3, name = 'j', end1 = 'anchor', end2 = 'o'})");
        // Speeds are set on the body itself, so each case starts with exactly these values.
        body("o")->SetLinearVelocity(b2Vec2(c.vx, c.vy));
        body("o")->SetAngularVelocity(c.w);
        frame(STEP);
        EXPECT_EQ(host->getBoolean("hasMovingObjects"), c.moving);
        EXPECT_EQ(host->getBoolean("hasMovingObjectsZeroTolerance"), c.zeroTolerance);
        // True even for the resting box: Box2D lets a body sleep only after it has been still for
        // a while, much longer than one step.
        EXPECT_TRUE(host->getBoolean("hasAwakeObjects"));
        // Only projectiles publish their velocity and angle.
        EXPECT_EQ(worldEntry("o").getNumber("xVel") != 0.0f, c.projectile && c.vx != 0.0f);
    }
}

// The cases fit limits cut to whole units towards zero. With -3.7 given, a body at -3.5 is frozen
// and one at -3.0 is not; with 12.9 given, 12.5 is already outside. Static bodies are not frozen,
// even below the line.
TEST_F(PhysicsHost, BodiesOutOfTheLevelAreFrozen)
{
    struct Case
    {
        const char* what;
        float x, y, density;
        bool frozen;
    };
    const Case cases[] = {
        {"dynamic below the line", 5, 20.5f, 1, true},
        {"static below the line", 5, 20.5f, 0, false},
        {"dynamic inside", 5, 0, 1, false},
        {"dynamic left of the level", -3.5f, 0, 1, true},
        {"dynamic on the left limit", -3.0f, 0, 1, false},
        {"dynamic right of the level", 12.5f, 0, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        restart();
        // Without gravity the bodies stay where they are created, so the position of each case is
        // the one being judged.
        run("setWorldGravity(0, 0) setLevelLimits(-3.7, 0, 12.9, 0)");
        host->createBoxLua("o", "", c.x, c.y, 1, 1, c.density, 0, 0, true, false, 0);
        frame(STEP);
        EXPECT_EQ(worldEntry("o").getBoolean("frozen"), c.frozen);
    }
}

// The velocities are stored by hand, as a broken block would leave them. Density 0 makes a static
// body, and Box2D ignores a velocity set on one, so the wall stays still but its flag must be
// cleared too.
TEST_F(PhysicsHost, PendingVelocitiesLandAfterTheStepAndProjectilesBecomeBullets)
{
    run("setWorldGravity(0, 0)"
        "createBox('block', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createBox('wall', '', 5, 0, 1, 1, 0, 0, 0, true, false, 0)"
        "createCircle('shot', '', 10, 0, 0.5, 1, 0, 0, true, 0)"
        "createCircle('stuck', '', 15, 0, 0.5, 0, 0, 0, true, 0)");
    for (const char* name : {"block", "wall"})
    {
        object(name)->pendingVelocity = math::float2(4, -1);
        object(name)->hasPendingVelocity = true;
    }
    // Creation alone does not make a projectile a bullet; the frame does, and only for a
    // projectile that can move.
    EXPECT_FALSE(body("shot")->IsBullet());
    frame(STEP);
    EXPECT_EQ(body("block")->GetLinearVelocity(), b2Vec2(4, -1));
    EXPECT_EQ(body("wall")->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_FALSE(object("block")->hasPendingVelocity);
    EXPECT_FALSE(object("wall")->hasPendingVelocity);
    // The velocity was set after the step: the block has not moved yet.
    EXPECT_EQ(body("block")->GetPosition(), b2Vec2(0, 0));

    EXPECT_TRUE(body("shot")->IsBullet());
    EXPECT_FALSE(body("stuck")->IsBullet());
    EXPECT_FALSE(body("block")->IsBullet());
}

// Writing 99 into the table shows whether a frame publishes: the value survives only if nothing is
// written. The first frame after falling asleep still publishes and still reports awake objects,
// and the second does neither.
TEST_F(PhysicsHost, SleepingBodiesArePublishedOnceMoreAndThenLeftAlone)
{
    run("setWorldGravity(0, 0) createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
    frame(STEP);
    EXPECT_TRUE(object("o")->wasAwake);
    run("setSleeping('o', true)");
    worldEntry("o").setNumber("x", 99.0f);
    frame(STEP);
    EXPECT_EQ(worldEntry("o").getNumber("x"), 0.0f);    // the final position reaches the table
    EXPECT_FALSE(object("o")->wasAwake);
    EXPECT_TRUE(host->getBoolean("hasAwakeObjects"));
    worldEntry("o").setNumber("x", 99.0f);
    frame(STEP);
    EXPECT_EQ(worldEntry("o").getNumber("x"), 99.0f);
    EXPECT_FALSE(host->getBoolean("hasAwakeObjects"));
}

// At the spins set here w1 reaches 10 * 2 / 400 * 12.57 = 0.63 and w2 reaches 1.26, cut to 1, so
// wood plays with w2's volume. The circle without a material spins fastest and still makes no
// sound.
TEST_F(PhysicsHost, RollingCirclesPlayTheirMaterialsSoundOnTrackTwo)
{
    // volume = |w| * radius / 400 * mass, at most 1; the loudest circle of a material wins.
    run("setWorldGravity(0, 0)");
    struct Roller
    {
        const char* name;
        const char* material;
        float radius, density, spin;
    };
    const Roller rollers[] = {
        {"w1", "wood", 2, 1, 10}, {"w2", "wood", 2, 1, 20}, {"r", "rock", 2, 2, 40}, {"l", "light", 1, 1, 40},
        {"s", "snow", 1, 2, 30}, {"plain", "", 1, 1, 100},
    };
    for (const Roller& r : rollers)
    {
        // The index places the circles 10 units apart, so even those of radius 2 never touch and
        // slow each other.
        host->createCircleLua(r.name, "", 10.0f * (&r - rollers), 0, r.radius, r.density, 0, 0, false, 0);
        host->setMaterial(r.name, r.material);
    }
    // Called after the frame, so the expected volume uses the spin the body has after the step.
    auto volume = [&](const char* name) {
        b2Body* b = body(name);
        return std::min(1.0f, std::fabs(b->GetAngularVelocity()) * object(name)->radius / 400.0f * b->GetMass());
    };
    for (const Roller& r : rollers)
        body(r.name)->SetAngularVelocity(r.spin);
    frame(STEP);
    // The sounds come in a fixed order by material, and snow is the one whose sound is not simply
    // named after it.
    const std::vector<std::string> first = {
        "play wood_rolling " + sounds->number(volume("w2")) + " loop 2",
        "play rock_rolling 1 loop 2",
        "play light_rolling " + sounds->number(volume("l")) + " loop 2",
        "play snowball_rolling " + sounds->number(volume("s")) + " loop 2",
    };
    EXPECT_EQ(sounds->sounds, first);

    // Playing sounds only change their volume; a sound whose play ended starts again.
    sounds->sounds.clear();
    // Plays are numbered from 101 in the order they started, so 102 is the rock sound, made to
    // look finished.
    sounds->playing.erase(102);
    frame(STEP);
    ASSERT_EQ(sounds->sounds.size(), 4u);
    EXPECT_EQ(sounds->sounds[0], "volume 101 " + sounds->number(volume("w2")));
    // Only the 17 characters of "play rock_rolling" are compared: what matters is a new play
    // instead of a volume change.
    EXPECT_EQ(sounds->sounds[1].substr(0, 17), "play rock_rolling");
    EXPECT_EQ(sounds->sounds[2], "volume 103 " + sounds->number(volume("l")));

    // Still: every sound stops.
    sounds->sounds.clear();
    for (const Roller& r : rollers)
        body(r.name)->SetAngularVelocity(0);
    frame(STEP);
    const std::vector<std::string> stops = {"stop wood_rolling", "stop rock_rolling", "stop light_rolling",
                                            "stop snowball_rolling"};
    EXPECT_EQ(sounds->sounds, stops);
}

// One object goes through a normal frame, then a frame with physics off, and is then removed, so
// the flags and sounds of the three states can be compared.
TEST_F(PhysicsHost, FramesWithPhysicsOffOrNoObjects)
{
    run("setWorldGravity(0, 0) createCircle('o', '', 0, 0, 1, 1, 0, 0, false, 0) setMaterial('o', 'wood')"
        "setVelocity('o', 30, 0) setAngularVelocity('o', 50)");
    frame(STEP);
    ASSERT_TRUE(host->getBoolean("hasMovingObjects"));
    // Each of the four materials gives one line per frame, a play or a stop, even when only wood
    // is rolling.
    ASSERT_EQ(sounds->sounds.size(), 4u);

    // Physics off: no step, no publication, the flags keep their values, the sounds stop.
    sounds->sounds.clear();
    // The timer is shorter than the coming frame, so a strength written by its expiry would show
    // that timers ran with physics off.
    object("o")->destroyTimerActive = true;
    object("o")->destroyTimer = 0.01f;
    host->setPhysicsEnabled(false);
    const b2Vec2 at = body("o")->GetPosition();
    // This length is worth three steps, so an unchanged position and step count show that none
    // ran.
    host->update(0.1f);
    EXPECT_EQ(body("o")->GetPosition(), at);
    EXPECT_EQ(number("removeBlocksCalls"), 1.0f);
    EXPECT_TRUE(host->getBoolean("hasMovingObjects"));
    EXPECT_FALSE(worldEntry("o").isNumber("strength"));
    EXPECT_EQ(sounds->sounds.size(), 4u);
    for (const std::string& line : sounds->sounds)
        EXPECT_EQ(line.substr(0, 5), "stop ");

    // No objects: all three flags false and every sound stops.
    run("removeObject('o')");
    sounds->sounds.clear();
    frame(STEP);
    EXPECT_FALSE(host->getBoolean("hasMovingObjects"));
    EXPECT_FALSE(host->getBoolean("hasAwakeObjects"));
    EXPECT_FALSE(host->getBoolean("hasMovingObjectsZeroTolerance"));
    EXPECT_EQ(sounds->sounds.size(), 4u);
}

// The timer counts frame time, not steps: 0.05 falls to 0.02 after the first frame, which is too
// short for a step, and below zero after the second. Once expired it keeps overwriting the
// strength, so a script cannot bring the object back.
TEST_F(PhysicsHost, AnExpiredDestroyTimerZeroesTheStrengthEveryFrame)
{
    run("setWorldGravity(0, 0) createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0) objects.world.o.strength = 5");
    // The body sleeps, so this also covers objects that are no longer published.
    body("o")->SetAwake(false);
    object("o")->destroyTimerActive = true;
    object("o")->destroyTimer = 0.05f;
    frame(0.03f);
    EXPECT_EQ(worldEntry("o").getNumber("strength"), 5.0f);
    frame(0.03f);
    EXPECT_EQ(worldEntry("o").getNumber("strength"), 0.0f);
    worldEntry("o").setNumber("strength", 3.0f);
    frame(0.03f);
    EXPECT_EQ(worldEntry("o").getNumber("strength"), 0.0f);
}

// Touches are kept in a table under their number as a string, and a touch that has ended must
// disappear from it by the next frame.
TEST_F(PhysicsHost, TouchesAndTheScreenArePublishedEveryFrame)
{
    app->touchBegan(framework::TouchEvent(3, 100, 200));
    run("function update(a, b) updateArgs = a + b end");
    host->update(0.05f);
    EXPECT_EQ(number("touchcount"), 1.0f);
    EXPECT_EQ(number("touches['3'].x"), 100.0f);
    EXPECT_EQ(number("touches['3'].y"), 200.0f);
    EXPECT_EQ(number("screenWidth"), static_cast<float>(device->width()));
    EXPECT_EQ(number("screenHeight"), static_cast<float>(device->height()));
    // The two arguments of update add up to twice the frame time of 0.05.
    EXPECT_NEAR(number("updateArgs"), 0.1f, 1e-6f);

    app->touchEnded(framework::TouchEvent(3, 100, 200));
    host->update(0.05f);
    EXPECT_EQ(number("touchcount"), 0.0f);
    EXPECT_FALSE(boolean("touches['3'] ~= nil"));
}

// The rope's end points follow its bodies. The weld gets end points that match neither body, so
// any publication would overwrite them visibly.
TEST_F(PhysicsHost, JointEndPointsArePublishedExceptForWelds)
{
    run("setWorldGravity(0, 0)"
        "createBox('a', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)"
        "createBox('b', '', 3, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createJoint({type = 1, name = 'rope', end1 = 'a', end2 = 'b'})"
        "createJoint({type = 2, name = 'weld', end1 = 'a', end2 = 'b', x1 = 7, y1 = 8, x2 = 9, y2 = 10})");
    body("b")->SetTransform(b2Vec2(3, 0), 0.0f);
    frame(STEP);
    lua::LuaTable rope = host->getTable("objects").getTable("joints").getTable("rope");
    // Compared with the body rather than with 3, because the step may have moved it.
    EXPECT_NEAR(rope.getNumber("x2"), body("b")->GetPosition().x, 1e-5f);
    EXPECT_NEAR(rope.getNumber("y2"), body("b")->GetPosition().y, 1e-5f);
    EXPECT_EQ(rope.getNumber("x1"), 0.0f);
    lua::LuaTable weld = host->getTable("objects").getTable("joints").getTable("weld");
    EXPECT_EQ(weld.getNumber("x1"), 7.0f);
    EXPECT_EQ(weld.getNumber("y2"), 10.0f);
}
