// Box2D is built with the engine's physics settings, and the largest
// translation per step is a run-time value that the solver honours.
#include <gtest/gtest.h>

#include "box2d/box2d.h"

TEST(Box2DBuild, SettingsHaveTheEngineValues)
{
    EXPECT_FLOAT_EQ(b2_linearSlop, 0.05f);
    EXPECT_FLOAT_EQ(b2_linearSleepTolerance, 0.1f);
    EXPECT_FLOAT_EQ(b2_timeToSleep, 0.25f);
    EXPECT_FLOAT_EQ(b2_maxTranslation, 2.0f);
    EXPECT_FLOAT_EQ(b2_maxTranslationSquared, 4.0f);
}

namespace
{
    // Distance a fast body travels in one step of 1/30 s.
    float travelInOneStep(float speed)
    {
        b2World world(b2Vec2(0.0f, 0.0f));
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.linearVelocity.Set(speed, 0.0f);
        def.bullet = false;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        body->CreateFixture(&circle, 1.0f);
        world.Step(1.0f / 30.0f, 10, 10);
        return body->GetPosition().x;
    }

    struct TranslationRestore
    {
        float value = b2_maxTranslation;
        float squared = b2_maxTranslationSquared;
        ~TranslationRestore()
        {
            b2_maxTranslation = value;
            b2_maxTranslationSquared = squared;
        }
    };
}

TEST(Box2DBuild, MaxTranslationIsReadAtRunTime)
{
    TranslationRestore restore;
    EXPECT_NEAR(travelInOneStep(1000.0f), 2.0f, 1e-4f);

    b2_maxTranslation = 0.5f;
    b2_maxTranslationSquared = 0.25f;
    EXPECT_NEAR(travelInOneStep(1000.0f), 0.5f, 1e-4f);

    b2_maxTranslation = 100.0f;
    b2_maxTranslationSquared = 10000.0f;
    EXPECT_NEAR(travelInOneStep(30.0f), 1.0f, 1e-4f);   // below the limit: unclamped
}
