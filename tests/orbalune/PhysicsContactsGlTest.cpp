// Contacts in a real world: a projectile damaging or breaking through a
// block (the contact disabled, the pending velocity landing after the
// step), blocks meeting, the contact filter, nothing while a level loads,
// and errors inside the callbacks: kept, rethrown after the step, and the
// world steps, creates and dies cleanly afterwards.
#include "orbalune/PhysicsTestSupport.h"

#include <cmath>

#include "lang/Math.h"

using physicstest::PhysicsHost;

namespace
{
    // A frame of exactly this length runs one physics step, so the tests below count steps by
    // counting calls of frame(STEP).
    const float STEP = 1.0f / 30.0f;

    // A projectile of mass 1 at speed 30 touching a resting block of mass 1.
    const char* const SHOT_AND_BLOCK =
        "setWorldGravity(0, 0)"
        "blockTable = {damageFactors = {stone = {damageMultiplier = {}, velocityMultiplier = {}}}}"
        "scoreTable = {blocks = {score = 0}}"
        "plinks = {} blocks = {}"
        "function plinkCollision(p, o, i, d) plinks[#plinks + 1] = {p = p, o = o, i = i, d = d} end "
        "function blockCollision(a, b, i, h) blocks[#blocks + 1] = {a = a, b = b, i = i, h = h} end "
        "createCircle('shot', '', 0, 0, 0.5, 1 / (3.14159274 * 0.25), 0, 0, true, 0)"
        "objects.world.shot.damageFactors = 'stone'"
        "createBox('block', '', 1.05, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "setVelocity('shot', 30, 0)";
}

// Every case fires the same shot at a block of different strength in a restarted world. A strike
// of 3 against strength 10 leaves 7, and the contact then acts as an ordinary collision. Against
// strength 2 it leaves -1, with no clamp at zero, and the shot goes on with 10, which is 30 * (3 -
// 2) / 3.
TEST_F(PhysicsHost, AProjectileDamagesOrBreaksThroughABlock)
{
    struct Case
    {
        const char* what;
        const char* setup;
        float strengthAfter;
        // The d argument of the callback: the strength really taken, so at most what the block
        // had. Zero marks the case in which the block has no strength at all.
        float damage;
        // A negative value is a marker, not a speed: the check then only asks that the shot has
        // slowed below 29.
        float shotVelocity;     // after the frame's one step
        // False where the block breaks: a disabled contact gives the solver nothing to push with,
        // so the block must stay at rest.
        bool blockPushed;
        bool pending;
    };
    const Case cases[] = {
        {"strength 10: damaged, the contact pushes", "objects.world.block.strength = 10", 7, 3, -1, true, false},
        {"strength 2: broken, the pending velocity lands after the step", "objects.world.block.strength = 2", -1, 2,
         10, false, true},
        {"strength 2, legacy: velocity kept, set at once",
         "objects.world.block.strength = 2 objects.world.shot.useLegacyCollisionPath = false", -1, 2, 30, false,
         false},
        {"no strength: no damage", "", 0, 0, -1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        restart();
        run(SHOT_AND_BLOCK);
        run(c.setup);
        // The expected strike and speeds hold only for mass 1: the density 1 / (pi * 0.25) times
        // the area pi * 0.5 * 0.5.
        ASSERT_NEAR(body("shot")->GetMass(), 1.0f, 1e-5f);
        frame(STEP);
        ASSERT_EQ(number("#plinks"), 1.0f);
        EXPECT_EQ(std::string(host->getTable("plinks").getTable(1).getString("p").c_str()), "shot");
        EXPECT_EQ(std::string(host->getTable("plinks").getTable(1).getString("o").c_str()), "block");
        EXPECT_NEAR(number("plinks[1].i"), 3.0f, 1e-4f);
        EXPECT_EQ(number("plinks[1].d"), c.damage);
        // Without a strength the hit must not create one, so the entry has to stay something other
        // than a number.
        if (c.damage > 0)
            EXPECT_NEAR(worldEntry("block").getNumber("strength"), c.strengthAfter, 1e-4f);
        else
            EXPECT_FALSE(worldEntry("block").isNumber("strength"));
        EXPECT_EQ(body("block")->GetLinearVelocity().x > 0.1f, c.blockPushed);
        if (c.shotVelocity >= 0)
            EXPECT_NEAR(body("shot")->GetLinearVelocity().x, c.shotVelocity, 1e-3f);
        else
            EXPECT_LT(body("shot")->GetLinearVelocity().x, 29.0f);
        // Landing has to clear the flag as well, or the same velocity would be set again after a
        // later step.
        EXPECT_FALSE(object("shot")->hasPendingVelocity);
        // Only the first touch counts.
        frame(STEP);
        EXPECT_EQ(number("#plinks"), 1.0f);
    }
}

// Neither body is a projectile, so blockCollision runs and plinkCollision does not. The ram has
// mass 2 at speed 30 and strikes with 6, twice the 3 of the shot with mass 1.
TEST_F(PhysicsHost, BlocksMeetingLoseStrengthAndRaiseTheScore)
{
    run(SHOT_AND_BLOCK);
    // The shot has to go first, since the ram is created at the same place. The new blockCollision
    // overwrites the score to show which write wins.
    run("removeObject('shot')"
        "createBox('ram', '', 0, 0, 1, 1, 2, 0, 0, true, false, 0) setVelocity('ram', 30, 0)"
        "objects.world.ram.strength = 4 objects.world.block.strength = 100 scoreTable.blocks.score = 50 "
        "function blockCollision(a, b, i, h) blocks[#blocks + 1] = {a = a, b = b, i = i, h = h}"
        " scoreTable.blocks.score = 999 end");
    frame(STEP);
    ASSERT_EQ(number("#blocks"), 1.0f);
    EXPECT_NEAR(number("blocks[1].i"), 6.0f, 1e-4f);
    EXPECT_TRUE(boolean("blocks[1].h"));
    // Both blocks lose the full 6: the ram goes from 4 to -2 and the block from 100 to 94.
    EXPECT_NEAR(number("objects.world.ram.strength + objects.world.block.strength"), -2.0f + 94.0f, 1e-3f);
    // Read before the callback, written after it: the callback's change is lost.
    EXPECT_EQ(number("scoreTable.blocks.score"), 50.0f + 100.0f);
    EXPECT_EQ(number("#plinks"), 0.0f);
}

TEST_F(PhysicsHost, TheFilterKeepsGhostsFromImmovablesAndUncollidablesFromAll)
{
    run("createCircle('ghost', '', 0, 0, 1, 1, 0, 0, false, 999)"
        "createBox('rock', '', 10, 0, 1, 1, 0, 0, 0, true, false, 0) objects.world.rock.material = 'immovable'"
        "createBox('plain', '', 20, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createBox('air', '', 30, 0, 1, 1, 1, 0, 0, false, false, 0)");
    // A body made directly in the world has no game object behind it. The filter must let it
    // collide with everything, even with a partner that otherwise collides with nothing.
    b2BodyDef def;
    b2Body* bare = host->world()->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 1;
    bare->CreateFixture(&circle, 1.0f);

    // A null name selects the bare body.
    auto fixture = [&](const char* name) { return name ? body(name)->GetFixtureList() : bare->GetFixtureList(); };
    struct Case
    {
        const char* a;
        const char* b;
        bool collide;
    };
    // The ghost and the rock are asked in both orders, because Box2D does not promise which
    // fixture comes first.
    const Case cases[] = {
        {"ghost", "rock", false}, {"rock", "ghost", false}, {"ghost", "plain", true}, {"plain", "rock", true},
        {"air", "plain", false},  {"ghost", "air", false},  {"air", nullptr, true},   {nullptr, "rock", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host->ShouldCollide(fixture(c.a), fixture(c.b)), c.collide)
            << (c.a ? c.a : "bare") << " " << (c.b ? c.b : "bare");

    // In the world: the ghost passes through the immovable rock.
    run("setWorldGravity(0, 0) setPosition('ghost', 8, 0) setVelocity('ghost', 30, 0)");
    frame(STEP);
    frame(STEP);
    // Two steps at one unit each take the ghost from 8 to 10, the centre of the rock. With a
    // radius of 1 it would have been stopped near 8.5, where it meets the rock's edge at 9.5.
    EXPECT_GT(body("ghost")->GetPosition().x, 9.5f);
    EXPECT_NEAR(body("ghost")->GetLinearVelocity().x, 30.0f, 1e-3f);
}

TEST_F(PhysicsHost, NothingHappensOnContactWhileALevelLoads)
{
    run(SHOT_AND_BLOCK);
    // With strength 2 this shot normally breaks the block and leaves a pending velocity, so
    // unchanged values show that the contact was ignored.
    run("objects.world.block.strength = 2");
    host->setLevelLoading(true);
    frame(STEP);
    host->setLevelLoading(false);
    EXPECT_EQ(number("#plinks"), 0.0f);
    EXPECT_EQ(worldEntry("block").getNumber("strength"), 2.0f);
    EXPECT_FALSE(object("shot")->hasPendingVelocity);
}

// Each case makes the contact callback fail in its own way and expects the error to leave frame()
// only once the step is complete. The calls that change the world must be refused while it steps.
TEST_F(PhysicsHost, ACallbackErrorEndsTheFrameAfterTheStepAndTheWorldGoesOn)
{
    struct Case
    {
        const char* callback;
        const char* message;
    };
    // The first error is repeated to show that a failure leaves nothing behind that spoils the
    // next run. No joint 'j' exists, so destroyJoint must report the stepping world before it
    // looks the name up.
    const Case cases[] = {
        {"_G.error('boom')", "boom"},
        {"_G.error('boom')", "boom"},
        {"createBox('new', '', 50, 0, 1, 1, 1, 0, 0, true, false, 0)", "createBox: the physics world is stepping"},
        {"createCircle('new', '', 50, 0, 1, 1, 0, 0, false, 0)", "createCircle: the physics world is stepping"},
        {"createPolygon('new', '', 50, 0, 1, 1, 1, 0, 0, true, false, 0)", "createPolygon: the physics world is"},
        {"removeObject('block')", "removeObject: the physics world is stepping"},
        {"setPosition('block', 5, 5)", "setPosition: the physics world is stepping"},
        {"setRotation('block', 1)", "setRotation: the physics world is stepping"},
        {"setObjectParameter('block', 2, 0)", "setObjectParameter: the physics world is stepping"},
        {"createJoint({type = 1, name = 'j', end1 = 'shot', end2 = 'block'})", "createJoint: the physics world is"},
        {"destroyJoint('j')", "destroyJoint: the physics world is stepping"},
        {"blockTable = 3", "Tried to get value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.callback);
        restart();
        run(SHOT_AND_BLOCK);
        // Two touches in the same step: only the first callback runs.
        run("createBox('block2', '', -1.05, 0, 1, 1, 1, 0, 0, true, false, 0) calls = 0");
        // The counter is raised before the failing statement, so a call that throws is still
        // counted.
        const std::string failing = std::string("function plinkCollision(p, o, i, d) calls = calls + 1 ") +
                                    c.callback + " end";
        run(failing);
        // Here the engine's own read of the table has to fail, not the script. The table is
        // therefore broken before the frame and the callback made harmless, which is also why zero
        // calls are accepted below.
        if (std::string(c.callback) == "blockTable = 3")
            run("blockTable = 3 function plinkCollision() calls = calls + 1 end");
        // Stays empty if nothing is thrown, and then the search for the expected text fails the
        // test.
        std::string message;
        try
        {
            frame(STEP);
        }
        catch (const lua::LuaException& e)
        {
            message = e.getMessage().format().c_str();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_LE(number("calls"), 1.0f);
        // Box2D holds this lock during a step. An exception thrown straight through Step would
        // leave it set, and later creations would fail.
        EXPECT_FALSE(host->world()->IsLocked());
        EXPECT_NE(object("block"), nullptr);
        EXPECT_EQ(object("new"), nullptr);

        // The world steps, creates and removes again.
        run("blockTable = {damageFactors = {stone = {damageMultiplier = {}, velocityMultiplier = {}}}}"
            "function plinkCollision() end");
        frame(STEP);
        // The kinds of call refused inside the callback must work again between steps.
        run("createBox('later', '', 80, 0, 1, 1, 1, 0, 0, true, false, 0) removeObject('block')");
        frame(STEP);
        EXPECT_NE(object("later"), nullptr);
        EXPECT_EQ(object("block"), nullptr);
    }
}
