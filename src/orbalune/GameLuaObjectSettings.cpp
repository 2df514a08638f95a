// Moving, querying and configuring physics objects; the world's settings
// and the camera.
//
// A name the registry does not hold makes these functions do nothing
// ("getAngle" answers 0). Numbers that reach the physics world must be
// finite: a position or velocity that is not a number would break the
// world's broad phase.
#include "orbalune/GameLua.h"

#include <cmath>

#include "lang/Math.h"
#include "orbalune/GameApp.h"
#include "orbalune/PhysicsChecks.h"
#include "orbalune/ResourcePort.h"

namespace orbalune
{

namespace
{

const float TWO_PI = lang::Math::PI + lang::Math::PI;

// Material ids by their script names.
struct MaterialName
{
    const char* name;
    int id;
};
// setMaterial scans this list for an exact match; the ids are what a record's material field
// holds.
const MaterialName MATERIALS[] = {{"wood", 1}, {"rock", 2}, {"light", 3}, {"snow", 7}};

} // namespace

// Keeps four copies of the position in step: the body, the script table's entry, the record's pose
// history and its draw position. Both checks run before the lookup, so a bad number is an error
// even for an unknown name.
void GameLua::setPosition(const lang::String& name, float x, float y)
{
    const char* const fn = "setPosition";
    requireUnlocked(fn);
    physics::requireFinite(fn, {x, y});
    RenderObjectData* record = getObject(name);
    if (record == nullptr)
        return;
    lua::LuaTable entry = m_objectsTable.getTable("world").getTable(name);
    // SetTransform sets position and angle together, so the present angle is handed back to keep
    // it.
    record->body->SetTransform(b2Vec2(x, y), record->body->GetAngle());
    entry.setNumber("x", x);
    entry.setNumber("y", y);
    // Each stored pose gets the new place, so none still points to where the object was before the
    // jump. The angles stay as they are.
    for (PoseSnapshot& snapshot : record->history)
    {
        snapshot.x = x;
        snapshot.y = y;
    }
    record->drawPosition = math::float2(x, y);
    // Moving a body looks for new contacts, which runs the contact filter.
    rethrowContactError();
}

// Works like setPosition, for the angle: body, script table, history and draw angle all get the
// same wrapped value.
void GameLua::setRotation(const lang::String& name, float angle)
{
    const char* const fn = "setRotation";
    requireUnlocked(fn);
    physics::requireFinite(fn, {angle});
    RenderObjectData* record = getObject(name);
    if (record == nullptr)
        return;
    lua::LuaTable entry = m_objectsTable.getTable("world").getTable(name);
    // fmod keeps the sign of its input, so negative angles need one more turn added: 7.0 becomes
    // about 0.717, while -1.0 stays -1.0 here and becomes about 5.283 below.
    float a = std::fmod(angle, TWO_PI);
    if (a < 0.0f)
        a += TWO_PI;
    record->body->SetTransform(record->body->GetPosition(), a);
    entry.setNumber("angle", a);
    for (PoseSnapshot& snapshot : record->history)
        snapshot.angle = a;
    record->drawAngle = a;
    rethrowContactError();
}

void GameLua::setVelocity(const lang::String& name, float vx, float vy)
{
    physics::requireFinite("setVelocity", {vx, vy});
    b2Body* body = getBody(name);
    // Kinematic bodies pass this test, since they move by their velocity; applyImpulse and
    // applyForce accept dynamic bodies only.
    if (body == nullptr || body->GetType() == b2_staticBody)
        return;
    // The physics library wakes a sleeping body given a velocity other than 0.
    body->SetLinearVelocity(b2Vec2(vx, vy));
}

void GameLua::setAngularVelocity(const lang::String& name, float w)
{
    physics::requireFinite("setAngularVelocity", {w});
    b2Body* body = getBody(name);
    if (body == nullptr || body->GetType() == b2_staticBody)
        return;
    body->SetAngularVelocity(w);
}

// Changes the velocity at once. The point (px, py) is in world coordinates, and an impulse that
// misses the centre of mass also changes the spin. The last argument wakes a sleeping body.
void GameLua::applyImpulse(const lang::String& name, float ix, float iy, float px, float py)
{
    physics::requireFinite("applyImpulse", {ix, iy, px, py});
    b2Body* body = getBody(name);
    if (body == nullptr || body->GetType() != b2_dynamicBody)
        return;
    body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

// Unlike an impulse, a force acts through the next physics step, so a lasting push has to be
// applied again for each step.
void GameLua::applyForce(const lang::String& name, float fx, float fy, float px, float py)
{
    physics::requireFinite("applyForce", {fx, fy, px, py});
    b2Body* body = getBody(name);
    if (body == nullptr || body->GetType() != b2_dynamicBody)
        return;
    body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void GameLua::setSleeping(const lang::String& name, bool sleeping)
{
    b2Body* body = getBody(name);
    if (body != nullptr)
        body->SetAwake(!sleeping);
}

// Changes only the sprite that the record points to; its spriteName and the script table's
// "sprite" entry keep their values.
void GameLua::setSprite(const lang::String& name, const lang::String& sprite)
{
    RenderObjectData* record = getObject(name);
    if (record != nullptr)
        record->sprite = m_resources->getSprite(sprite);
}

void GameLua::setMaterial(const lang::String& name, const lang::String& material)
{
    RenderObjectData* record = getObject(name);
    if (record == nullptr)
        return;
    for (const MaterialName& m : MATERIALS)
    {
        if (material == m.name)
        {
            record->material = m.id;
            return;
        }
    }
}

void GameLua::setTexture(const lang::String& name, const lang::String& sheet)
{
    RenderObjectData* record = getObject(name);
    if (record != nullptr)
        record->texture = m_resources->getSpriteSheetImage(sheet);
}

void GameLua::setObjectParameter(const lang::String& name, float parameter, float value)
{
    int which = 0;
    if (!physics::truncateToInt(parameter, &which))
        return;
    // Changing a body's type destroys its contacts, which must not happen during a step. The other
    // parameters touch only the record and may be set at any time.
    if (which == 2)
        requireUnlocked("setObjectParameter");
    RenderObjectData* record = getObject(name);
    if (record == nullptr)
        return;
    switch (which)
    {
    case 1:
        // The fraction is dropped before comparing: 1.7 switches the flag on, 0.9 and 2.0 switch
        // it off.
        record->drawOnTop = std::trunc(value) == 1.0f;
        break;
    case 2:
        record->body->SetType(value == 0.0f ? b2_staticBody : b2_dynamicBody);
        break;
    case 5:
        for (float& v : record->userValues)
            v = value;
        break;
    default:
        break;
    }
}

// Answers the record's draw angle rather than asking the body; after setRotation with -1.0 it is
// about 5.283.
float GameLua::getAngle(const lang::String& name)
{
    RenderObjectData* record = getObject(name);
    return record != nullptr ? record->drawAngle : 0.0f;
}

void GameLua::setPhysicsEnabled(bool enabled)
{
    m_physicsEnabled = enabled;
}

bool GameLua::isPhysicsEnabled()
{
    return m_physicsEnabled;
}

void GameLua::setPhysicsSimulationScale(float scale)
{
    m_physicsSimulationScale = scale;
}

// Sleeping bodies are not woken by this and feel the new gravity only once something else wakes
// them.
void GameLua::setWorldGravity(float gx, float gy)
{
    physics::requireFinite("setWorldGravity", {gx, gy});
    m_world->SetGravity(b2Vec2(gx, gy));
}

void GameLua::setMaxTranslation(float t)
{
    const char* const fn = "setMaxTranslation";
    physics::requireFinite(fn, {t});
    // 0 would hold every body still, and a negative limit turns a fast
    // body's move around.
    if (!(t > 0.0f))
        physics::scriptError(fn, "the largest translation must be positive");
    // These are globals of the physics library, shared by every world. The solver tests a move
    // against the square and scales it down with the plain value, so both must change together: a
    // limit of 2 needs 4 as its square.
    b2_maxTranslation = t;
    b2_maxTranslationSquared = t * t;
}

void GameLua::setTopLeft(float x, float y)
{
    m_topLeftX = x;
    m_topLeftY = y;
}

void GameLua::setWorldScale(float scale)
{
    m_worldScale = scale;
    // The scripts' minimum is read again on each call; when it is not a number, the last one stays
    // in force.
    if (isNumber("minWorldScale"))
        m_minWorldScale = getNumber("minWorldScale");
    if (GameApp* app = dynamic_cast<GameApp*>(m_app))
    {
        // Both scales get the same value, so the app sees no difference between the previous and
        // the current zoom.
        app->setZoomScale(scale);
        app->setPreviousScale(scale);
    }
}

void GameLua::setMaxWorldScale(float scale)
{
    if (GameApp* app = dynamic_cast<GameApp*>(m_app))
        app->setMaxWorldScale(scale);
}

void GameLua::enableSmoothZooming(bool enabled)
{
    if (GameApp* app = dynamic_cast<GameApp*>(m_app))
        app->enableSmoothZooming(enabled);
}

void GameLua::setEditing(bool editing)
{
    m_editing = editing;
}

// Only the horizontal limits are used; the second and fourth arguments are ignored. Both values
// are converted into locals first, so a refused call leaves the old pair intact.
void GameLua::setLevelLimits(float left, float, float right, float)
{
    int l = 0;
    int r = 0;
    if (!physics::truncateToInt(left, &l) || !physics::truncateToInt(right, &r))
        physics::scriptError("setLevelLimits", "the limits must be finite numbers within the integer range");
    m_levelLeft = l;
    m_levelRight = r;
}

} // orbalune
