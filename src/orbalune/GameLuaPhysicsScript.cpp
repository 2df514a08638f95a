// The script-facing side of the physics functions that read their own
// arguments: the point conversions and the joint descriptions. Each reads
// with the bridge's strict checks (a wrong type is a script error) and
// hands plain values to the logic.
#include "orbalune/GameLua.h"

#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace orbalune
{

namespace
{

/** Reads name, x and y; pushes the point turned by the body's frame (or its inverse), or (0, 0). */
int pushBodyPoint(lua::LuaState* state, const GameLua& host, bool toWorld)
{
    const lang::String name = state->toString(1);
    const float x = state->toNumber(2);
    const float y = state->toNumber(3);
    const b2Vec2 given(x, y);
    b2Vec2 p(0.0f, 0.0f);
    if (const b2Body* body = host.getBody(name))
        p = toWorld ? body->GetWorldPoint(given) : body->GetLocalPoint(given);
    state->pushNumber(p.x);
    state->pushNumber(p.y);
    return 2;
}

} // namespace

int GameLua::getWorldPoint(lua::LuaState* state)
{
    return pushBodyPoint(state, *this, true);
}

int GameLua::getLocalPoint(lua::LuaState* state)
{
    return pushBodyPoint(state, *this, false);
}

int GameLua::createJointLua(lua::LuaState* state)
{
    // The description is the last argument; a distance joint given by
    // world points has them as the 6th to 9th.
    const lua::LuaTable description = state->toTable(state->top());
    float points[4];
    const bool withPoints = jointTakesWorldPoints(description);
    if (withPoints)
    {
        for (int i = 0; i < 4; ++i)
            points[i] = state->toNumber(6 + i);
    }
    createJoint(description, withPoints ? points : nullptr);
    return 0;
}

int GameLua::setJointParameters(lua::LuaState* state)
{
    const lua::LuaTable changes = state->toTable(state->top());
    changeJoint(changes);
    return 0;
}

} // orbalune
