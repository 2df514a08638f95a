#ifndef LUA_LUASTATEMETHODDISPATCHER_H
#define LUA_LUASTATEMETHODDISPATCHER_H

#include "lua.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaMethodDispatcher.h"
#include "lua/LuaState.h"

namespace lua
{

/**
 * The native function bound for a member int (T::*)(LuaState*): the
 * member reads its arguments through the wrapper of the running state and
 * pushes its results; its result is the number of results.
 */
template <class T>
class LuaStateMethodDispatcher
{
public:
    typedef int (T::*Member)(LuaState*);

    static int dispatch(lua_State* state)
    {
        return LuaState::invokeNative(state, [state]() -> int
        {
            LuaFunctor functor;
            LuaState* wrapper = LuaMethodDispatcher::getDispatchData(state, &functor);
            T* object = static_cast<T*>(functor.object);
            return (object->*functor.getMethod<Member>())(wrapper);
        });
    }
};

} // namespace lua

#endif // LUA_LUASTATEMETHODDISPATCHER_H
