/*
 * Takes the lua_State from a wrapper and records its top.
 */
#include "lua/LuaStackRestore.h"

#include "lua/LuaState.h"

namespace lua
{

LuaStackRestore::LuaStackRestore(LuaState* state) :
    m_state(state->getState()),
    m_top(lua_gettop(m_state))
{
}

} // namespace lua
