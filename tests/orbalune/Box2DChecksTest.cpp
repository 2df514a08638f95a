// In builds without NDEBUG (the sanitizer builds) the physics library's own
// checks are on: creating a body while the world steps stops the program.
// The host's refusals of such calls are what keeps a game alive there.
#include <gtest/gtest.h>

#include "box2d/box2d.h"

namespace
{
    class CreatingListener :
        public b2ContactListener
    {
    public:
        void BeginContact(b2Contact* contact) override
        {
            b2BodyDef def;
            created = contact->GetFixtureA()->GetBody()->GetWorld()->CreateBody(&def);
            ++calls;
        }
        b2Body* created = nullptr;
        int calls = 0;
    };

    CreatingListener stepIntoACreation()
    {
        b2World world(b2Vec2(0.0f, 0.0f));
        CreatingListener listener;
        world.SetContactListener(&listener);
        b2CircleShape circle;
        circle.m_radius = 1.0f;
        for (float x : {0.0f, 0.5f})
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(x, 0.0f);
            world.CreateBody(&def)->CreateFixture(&circle, 1.0f);
        }
        world.Step(1.0f / 30.0f, 10, 10);
        return listener;
    }
}

#ifndef NDEBUG
TEST(Box2DChecksDeathTest, ACreationInsideTheStepStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(stepIntoACreation(), "IsLocked");
}
#else
TEST(Box2DChecks, ACreationInsideTheStepIsRefusedWithANullBody)
{
    const CreatingListener listener = stepIntoACreation();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.created, nullptr);
}
#endif
