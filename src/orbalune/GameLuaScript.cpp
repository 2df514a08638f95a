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

// Placeholders until the drawing lands: the arguments are checked as
// they will be; the results are zeros.

int GameLua::setRenderState(lua::LuaState* state)
{
    // 2 to 7 numbers.
    int count = state->top() < 2 ? 2 : state->top();
    for (int i = 1; i <= count && i <= 7; ++i)
        state->toNumber(i);
    return 0;
}

} // orbalune
