#ifndef LUA_LUASTACKRESTORE_H
#define LUA_LUASTACKRESTORE_H

#include "lua.h"

namespace lua
{

class LuaState;

/**
 * Scope guard of the script stack: remembers the top at construction and
 * sets it back on every way out of the scope, exceptions included. Every
 * native operation that pushes temporaries holds one.
 */
class LuaStackRestore
{
public:
    explicit LuaStackRestore(lua_State* state) :
        m_state(state),
        m_top(lua_gettop(state))
    {
    }

    /** Guards the stack of the wrapper's state. */
    explicit LuaStackRestore(LuaState* state);

    ~LuaStackRestore()
    {
        lua_settop(m_state, m_top);
    }

    LuaStackRestore(const LuaStackRestore&) = delete;
    LuaStackRestore& operator=(const LuaStackRestore&) = delete;

    /** The remembered top. */
    int top() const                             {return m_top;}

private:
    lua_State* m_state;
    int m_top;
};

} // namespace lua

#endif // LUA_LUASTACKRESTORE_H
