// "loadLevel" in a real world: it clears the bodies, joints and destroy
// links with no contact callback while the touching bodies go, publishes
// the pending level, ends with the level-loading flag clear on every way
// out, and contacts work again afterwards.
#include "orbalune/PhysicsTestSupport.h"

#include <mutex>
#include <string>

#include "orbalune/LevelLoadData.h"
#include "support/Bytes.h"

using physicstest::PhysicsHost;

namespace
{
    const float STEP = 1.0f / 30.0f;

    // A shot resting against a block, so that they touch from the first step,
    // a joint and a destroy link.
    const char* const TOUCHING =
        "setWorldGravity(0, 0)"
        "blockTable = {damageFactors = {stone = {damageMultiplier = {}, velocityMultiplier = {}}}}"
        "scoreTable = {blocks = {score = 0}}"
        "plinks = 0 blocks = 0 "
        "function plinkCollision() plinks = plinks + 1 end "
        "function blockCollision() blocks = blocks + 1 end "
        "createCircle('shot', '', 0, 0, 0.5, 1, 0, 0, true, 0)"
        "objects.world.shot.damageFactors = 'stone'"
        "createBox('block', '', 0.95, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createBox('other', '', 5, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createJoint({type = 1, name = 'rope', end1 = 'block', end2 = 'other'})"
        "createJoint({type = 5, name = 'link', end1 = 'other', end2 = 'block'})";

    const char* const LEVEL = "theme = \"forest\"\nworld = {\n\n}\n";
}

TEST_F(PhysicsHost, LoadingALevelClearsTheWorldWithoutContactsAndPublishesTheLevel)
{
    run(TOUCHING);
    frame(STEP);
    ASSERT_GT(host->world()->GetContactCount(), 0);
    ASSERT_EQ(host->world()->GetJointCount(), 1);
    ASSERT_EQ(host->timedJoints().size(), 1);
    run("plinks = 0 blocks = 0");

    {
        auto state = host->levelState();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->record.levelText = testsupport::bytesOf(LEVEL);
    }
    run("loaded = loadLevel('')");
    EXPECT_TRUE(boolean("loaded"));
    EXPECT_EQ(host->world()->GetBodyCount(), 0);
    EXPECT_EQ(host->world()->GetJointCount(), 0);
    EXPECT_EQ(host->world()->GetContactCount(), 0);
    EXPECT_EQ(host->objects().size(), 0);
    EXPECT_EQ(host->joints().size(), 0);
    EXPECT_EQ(host->timedJoints().size(), 0);
    EXPECT_EQ(number("plinks + blocks"), 0.0f) << "no contact callback while the bodies go";
    EXPECT_FALSE(host->isLevelLoading());
    EXPECT_EQ(host->getTable("loadedObjects").getString("theme"), lang::String("forest"));
    EXPECT_EQ(b2_maxTranslation, 2.0f);
    // The scripts' own tables stay theirs.
    EXPECT_TRUE(boolean("objects.world.shot ~= nil"));

    // A refused text: an empty table, false, and the flag clear again.
    {
        auto state = host->levelState();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->record.levelText = testsupport::bytesOf("world = {}\nx = _G.os.exit()\n");
    }
    run("loaded = loadLevel('')");
    EXPECT_FALSE(boolean("loaded"));
    EXPECT_EQ(host->getTable("loadedObjects").size(), 0);
    EXPECT_FALSE(host->isLevelLoading());

    // Contacts work again in the new level.
    run("objects.world = {} objects.joints = {} plinks = 0");
    run(TOUCHING);
    frame(STEP);
    EXPECT_GT(number("plinks"), 0.0f);
}

TEST_F(PhysicsHost, LoadingALevelInsideAContactCallbackIsAScriptError)
{
    run(TOUCHING);
    run("function plinkCollision() loadLevel('') end");
    bool threw = false;
    try
    {
        frame(STEP);
    }
    catch (const lang::Exception&)
    {
        threw = true;
    }
    EXPECT_TRUE(threw);
    // The callback's error surfaces after the step; the world keeps its bodies.
    EXPECT_FALSE(host->isLevelLoading());
    EXPECT_EQ(host->world()->GetBodyCount(), 3);
}
