// Script calls with hostile arguments, in a fixed pseudo-random sequence
// mixed with frames: every call either works or raises a script error, and
// the world keeps stepping with finite positions (under the sanitizers with
// the physics library's own checks on, any fault stops the test).
#include "orbalune/PhysicsTestSupport.h"

#include <cmath>
#include <random>

using physicstest::PhysicsHost;

TEST_F(PhysicsHost, HostileScriptCallsNeverBreakTheWorld)
{
    run("setWorldGravity(0, 20) blockTable = {damageFactors = {}} scoreTable = {blocks = {score = 0}}"
        "function plinkCollision() end function blockCollision() end");
    // Mostly ordinary numbers, so that objects and joints exist; one in eight
    // is one the host must refuse (not finite, or beyond what the world's
    // floats hold).
    const char* const ordinary[] = {"0", "1", "-1", "0.5", "2.5", "-3", "4", "10", "0.25", "1.5", "2", "3"};
    const char* const hostile[] = {"999", "1e7", "-1e7", "1e8", "3e38", "-3e38", "0/0", "1/0", "-1/0"};
    const char* const names[] = {"'a'", "'b'", "'c'", "'d'", "'a'", "'b'", "'missing'", "''"};
    // Call shapes: $N a name, $V a value, $B a boolean.
    const char* const calls[] = {
        "createBox($N, '', $V, $V, $V, $V, $V, $V, $V, $B, $B, $V)",
        "createCircle($N, '', $V, $V, $V, $V, $V, $V, $B, $V)",
        "createPolygon($N, '', $V, $V, $V, $V, $V, $V, $V, $B, $B, $V)",
        "addVertex($V, $V)",
        "clearVertices()",
        "removeObject($N)",
        "setPosition($N, $V, $V)",
        "setRotation($N, $V)",
        "setVelocity($N, $V, $V)",
        "setAngularVelocity($N, $V)",
        "applyImpulse($N, $V, $V, $V, $V)",
        "applyForce($N, $V, $V, $V, $V)",
        "setSleeping($N, $B)",
        "setObjectParameter($N, $V, $V)",
        "setMaterial($N, 'wood')",
        "setMaxTranslation($V)",
        "setWorldGravity($V, $V)",
        "setLevelLimits($V, $V, $V, $V)",
        "createJoint({type = $V, name = $N, end1 = $N, end2 = $N, coordType = $V, x1 = $V, y1 = $V, x2 = $V, y2 = $V,"
        " frequency = $V, dampingRatio = $V, worldAxisX = $V, worldAxisY = $V, lowerLimit = $V, upperLimit = $V,"
        " motor = $B, limit = $B, motorSpeed = $V})",
        "createJoint($V, $V, $V, $V, $V, $V, $V, $V, $V, {type = 1, coordType = 1, name = $N, end1 = $N, end2 = $N})",
        "setJointParameters({name = $N, lowerLimit = $V, upperLimit = $V, motorSpeed = $V, frequency = $V})",
        "checkJointLimits($N)",
        "destroyJoint($N)",
        "wx, wy = getWorldPoint($N, $V, $V)",
    };
    std::mt19937 random(20261226u);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    int refused = 0;
    for (int i = 0; i < 3000; ++i)
    {
        std::string call = calls[pick(sizeof(calls) / sizeof(calls[0]))];
        std::string text;
        for (size_t c = 0; c < call.size(); ++c)
        {
            const char ch = call[c];
            const char slot = ch == '$' && c + 1 < call.size() ? call[++c] : 0;
            if (slot == 'N')
                text += names[pick(sizeof(names) / sizeof(names[0]))];
            else if (slot == 'V')
                text += pick(8) ? ordinary[pick(sizeof(ordinary) / sizeof(ordinary[0]))]
                                : hostile[pick(sizeof(hostile) / sizeof(hostile[0]))];
            else if (slot == 'B')
                text += pick(2) ? "true" : "false";
            else
                text += ch;
        }
        const std::string why = failure(text);
        if (!why.empty())
            ++refused;
        if (i % 10 == 0)
        {
            try
            {
                frame(1.0f / 30.0f);
            }
            catch (const lua::LuaException&)
            {
                ++refused;
            }
        }
        for (b2Body* b = host->world()->GetBodyList(); b; b = b->GetNext())
            ASSERT_TRUE(std::isfinite(b->GetPosition().x) && std::isfinite(b->GetPosition().y))
                << text << " " << reinterpret_cast<orbalune::GameLua::RenderObjectData*>(b->GetFixtureList()->GetUserData().pointer)->name.c_str();
    }
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(host->world()->IsLocked());
    // Every record still matches its body, and every joint record its joint.
    for (b2Body* b = host->world()->GetBodyList(); b; b = b->GetNext())
    {
        auto* record = reinterpret_cast<orbalune::GameLua::RenderObjectData*>(b->GetFixtureList()->GetUserData().pointer);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(host->getObject(record->name), record);
    }
    EXPECT_EQ(host->world()->GetJointCount(), host->joints().size());
}
