#ifndef LUA_LUAMETHODDISPATCHER_H
#define LUA_LUAMETHODDISPATCHER_H

#include "lua.h"

namespace lua
{

class LuaFunctor;
class LuaState;

/** What every bound-method dispatcher does first. */
class LuaMethodDispatcher
{
public:
    /**
     * Reads the running closure's object and member into functor and
     * returns the wrapper of the running state (a thread of the interpreter,
     * a coroutine a script made included). Throws LuaException when the
     * state has no wrapper or the closure carries no object, so that a
     * method never runs on a null wrapper or object.
     */
    static LuaState* getDispatchData(lua_State* state, LuaFunctor* functor);
};

} // namespace lua

#endif // LUA_LUAMETHODDISPATCHER_H
