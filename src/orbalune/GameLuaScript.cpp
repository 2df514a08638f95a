// The script-facing side of the host's raw native functions: each reads
// its own arguments with the bridge's strict checks (a wrong type is a
// script error) and pushes its own results, and calls the logic it names.
#include "orbalune/GameLua.h"

#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace orbalune
{

int GameLua::loadLuaFileToObject(lua::LuaState* state)
{
    lang::String fileName = state->toString(1);
    lua::LuaTable target = state->toTable(2);
    lang::String key = state->toString(3);
    loadFileToObject(fileName, target, key);
    return 0;
}

int GameLua::setRenderState(lua::LuaState* state)
{
    // Up to seven numbers; fewer than two change nothing.
    const int count = state->top() < 7 ? state->top() : 7;
    float values[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i)
        values[i] = state->toNumber(i + 1);
    setRenderState2D(count, values);
    return 0;
}

} // orbalune
