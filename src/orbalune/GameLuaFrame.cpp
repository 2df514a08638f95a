// The host's frame step: keeps the audio output running, hands the screen,
// the zoom and the touches to the scripts, runs the physics in fixed steps
// of 1/30 s, interpolates the drawn poses between the last two recorded
// steps, publishes the objects, the motion flags and the joints' end
// points, plays the rolling sounds, calls the scripts' "update" and
// advances the particles.
#include "orbalune/GameLua.h"

#include <cmath>
#include <cstdio>

#include "framework/App.h"
#include "framework/FrameProbe.h"
#include "gr/Context.h"
#include "lang/Math.h"
#include "orbalune/GameApp.h"
#include "orbalune/Particles.h"
#include "orbalune/ResourcePort.h"

namespace orbalune
{

namespace
{

const float STEP = 1.0f / 30.0f;
const int VELOCITY_ITERATIONS = 10;
const int POSITION_ITERATIONS = 10;

// A step is recorded only when at most this much time remains after it.
const float RECORD_LIMIT = 2.0f / 30.0f;

// Material ids and names of the rolling sounds, in the order they are played.
enum RollingSound
{
    ROLL_WOOD,
    ROLL_ROCK,
    ROLL_LIGHT,
    ROLL_SNOW,
    ROLL_COUNT
};
const int ROLLING_MATERIALS[ROLL_COUNT] = {1, 2, 3, 7};
const char* const ROLLING_SOUNDS[ROLL_COUNT] = {"wood_rolling", "rock_rolling", "light_rolling",
                                               "snowball_rolling"};
const int ROLLING_TRACK = 2;

// Objects whose drawn y is below this line are out of the level.
const float FROZEN_DEPTH = 20.0f;

/** The body's angle within one turn, from its rotation (never the unwrapped sweep angle). */
float turnAngle(const b2Body* body)
{
    return body->GetTransform().q.GetAngle();
}

/** p moved by a full turn towards c when the two lie more than half a turn apart. */
float nearerTurn(float c, float p)
{
    if (std::fabs(c - p) < lang::Math::PI)
        return p;
    const float turn = lang::Math::PI + lang::Math::PI;
    return c > p ? p + turn : p - turn;
}

} // namespace

void GameLua::update(float dt)
{
    GameApp* app = dynamic_cast<GameApp*>(m_app);

    // 1. The audio output stopped by the platform starts again when allowed.
    if (app != nullptr && app->isAudioActive() && isTable("settings"))
    {
        lua::LuaTable settings = getTable("settings");
        if (settings.isBoolean("audioEnabled") && settings.getBoolean("audioEnabled") &&
            m_resources->isAudioOutputStopped())
            m_resources->startAudioOutput();
    }

    // 2. to 4. Screen, zoom level and touches.
    setNumber("screenWidth", static_cast<float>(m_device->width()));
    setNumber("screenHeight", static_cast<float>(m_device->height()));
    if (app != nullptr && app->zoomScale() != app->previousScale())
    {
        const double level = static_cast<double>(getNumber("zoomLevel")) +
                             (static_cast<double>(app->zoomScale()) - app->previousScale()) * 1.5;
        setNumber("zoomLevel", static_cast<float>(level));
    }
    lua::LuaTable touches(getLuaState());
    const lang::Array<framework::TouchEvent>& active = m_app->touches();
    for (int i = 0; i < active.size(); ++i)
    {
        lua::LuaTable touch(getLuaState());
        touch.setNumber("x", static_cast<float>(active[i].x));
        touch.setNumber("y", static_cast<float>(active[i].y));
        char key[16];
        std::snprintf(key, sizeof(key), "%d", active[i].id);
        touches.setTable(key, touch);
    }
    setTable("touches", touches);
    setNumber("touchcount", static_cast<float>(active.size()));

    // 5. to 11. The physics, while enabled.
    float volumes[ROLL_COUNT] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (m_physicsEnabled)
        stepPhysics(dt, volumes);

    // 12. to 15.
    playRollingSounds(volumes);
    if (m_updateAvailable)
        call("updateAvailable", m_updateAvailableValue);
    call("update", dt, dt);
    if (m_particles != nullptr)
    {
        if (m_physicsEnabled)
            m_particles->update(dt, true);
        if (isBoolean("enableMenuParticles") && getBoolean("enableMenuParticles"))
            m_particles->update(dt, false);
    }
}

void GameLua::stepPhysics(float dt, float volumes[4])
{
    m_accumulator += dt;
    while (m_accumulator >= STEP)
    {
        updateDistanceSprings();
        {
            framework::FrameProbe::Scope probe(framework::FrameProbe::PHYSICS);
            m_world->Step(STEP, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
        }
        m_accumulator -= STEP;
        // A contact callback's failure ends the frame once the world is unlocked.
        rethrowContactError();
        call("removeBlocks");

        for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
        {
            RenderObjectData* record = it.value();
            if (!record->hasPendingVelocity)
                continue;
            record->hasPendingVelocity = false;
            if (record->body->GetType() != b2_staticBody)
                record->body->SetLinearVelocity(b2Vec2(record->pendingVelocity.x, record->pendingVelocity.y));
        }

        if (m_accumulator > RECORD_LIMIT)
            continue;
        m_historyIndex = 1 - m_historyIndex;
        for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
        {
            RenderObjectData* record = it.value();
            b2Body* body = record->body;
            if (!body->IsAwake())
                continue;
            PoseSnapshot& snapshot = record->history[m_historyIndex];
            snapshot.x = body->GetPosition().x;
            snapshot.y = body->GetPosition().y;
            snapshot.angle = turnAngle(body);
            if (record->projectile && body->GetMass() != 0.0f)
                body->SetBullet(true);
        }
    }
    m_world->ClearForces();
    if (framework::FrameProbe::active())
        reportWorldToProbe();

    // Interpolation between the two recorded steps, and the removal timers.
    const float alpha = m_accumulator / STEP;
    lua::LuaTable world;
    for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
    {
        RenderObjectData* record = it.value();
        if (record->body->IsAwake())
        {
            const PoseSnapshot& newest = record->history[m_historyIndex];
            const PoseSnapshot& older = record->history[1 - m_historyIndex];
            record->drawPosition.x = alpha * newest.x + (1.0f - alpha) * older.x;
            record->drawPosition.y = alpha * newest.y + (1.0f - alpha) * older.y;
            const float p = nearerTurn(newest.angle, older.angle);
            record->drawAngle = alpha * newest.angle + (1.0f - alpha) * p;
        }
        if (record->destroyTimerActive)
        {
            record->destroyTimer -= dt;
            if (record->destroyTimer <= 0.0f)
            {
                if (!world.isBound())
                    world = m_objectsTable.getTable("world");
                world.getTable(record->name).setNumber("strength", 0.0f);
            }
        }
    }

    publishObjects(volumes);
    publishJoints();
}

void GameLua::reportWorldToProbe()
{
    int awake = 0;
    for (const b2Body* b = m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        awake += b->GetType() == b2_dynamicBody && b->IsAwake() ? 1 : 0;
    int touching = 0;
    for (const b2Contact* c = m_world->GetContactList(); c != nullptr; c = c->GetNext())
        touching += c->IsTouching() ? 1 : 0;
    framework::FrameProbe::world(awake, touching);
}

void GameLua::publishObjects(float volumes[4])
{
    bool moving = false;
    bool awake = false;
    bool movingZeroTolerance = false;
    for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
    {
        RenderObjectData* record = it.value();
        b2Body* body = record->body;
        const bool bodyAwake = body->IsAwake();
        if (!record->wasAwake && !bodyAwake)
            continue;
        lua::LuaTable& table = record->table;
        table.setNumber("x", record->drawPosition.x);
        table.setNumber("y", record->drawPosition.y);
        const float mass = body->GetMass();
        if (mass > 0.0f &&
            (record->drawPosition.y > FROZEN_DEPTH || record->drawPosition.x < static_cast<float>(m_levelLeft) ||
             record->drawPosition.x > static_cast<float>(m_levelRight)))
            table.setBoolean("frozen", true);

        const b2Vec2 v = body->GetLinearVelocity();
        const float w = body->GetAngularVelocity();
        const bool jointless = body->GetJointList() == nullptr;
        const double speed2 = static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y;
        if (speed2 > 0.0005 && !record->projectile && jointless)
            movingZeroTolerance = true;
        if (speed2 > 9.0 || (w > 0.1f && jointless))
            moving = true;

        if (record->projectile)
        {
            table.setNumber("xVel", v.x);
            table.setNumber("yVel", v.y);
            table.setNumber("angle", record->drawAngle);
        }
        else if (record->rolls)
        {
            float volume = std::fabs(w) * record->radius / 400.0f * mass;
            if (volume > 1.0f)
                volume = 1.0f;
            for (int i = 0; i < ROLL_COUNT; ++i)
            {
                if (record->material == ROLLING_MATERIALS[i] && volume > volumes[i])
                    volumes[i] = volume;
            }
        }
        awake = true;
        record->wasAwake = bodyAwake;
    }
    setBoolean("hasMovingObjects", moving);
    setBoolean("hasAwakeObjects", awake);
    setBoolean("hasMovingObjectsZeroTolerance", movingZeroTolerance);
}

void GameLua::playRollingSounds(const float volumes[4])
{
    for (int i = 0; i < ROLL_COUNT; ++i)
    {
        if (volumes[i] > 0.0f)
        {
            if (m_resources->isAudioPlaying(m_rollingSoundIds[i]))
                m_resources->setClipVolume(m_rollingSoundIds[i], volumes[i]);
            else
                m_rollingSoundIds[i] = m_resources->playAudio(ROLLING_SOUNDS[i], volumes[i], true, ROLLING_TRACK);
        }
        else
        {
            m_resources->stopAudio(ROLLING_SOUNDS[i]);
        }
    }
}

} // orbalune
