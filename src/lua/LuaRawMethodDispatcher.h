#ifndef LUA_LUARAWMETHODDISPATCHER_H
#define LUA_LUARAWMETHODDISPATCHER_H

#include <type_traits>

#include "lua.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaMethodDispatcher.h"
#include "lua/LuaState.h"
#include "lua/callMethod.h"

namespace lua
{

/**
 * The native function bound for a member of type M called on objects of
 * class T (M may be a member of a base class of T, const or not). The
 * closure's upvalues carry the object and the member; the arguments are
 * converted by the member's declared types (see ReturnValue).
 */
template <class T, class M>
class LuaRawMethodDispatcher;

template <class T, class C, class R, class... A>
class LuaRawMethodDispatcher<T, R (C::*)(A...)>
{
public:
    typedef R (C::*Member)(A...);

    static_assert(std::is_base_of<C, T>::value, "the member belongs to the object's class");

    static int dispatch(lua_State* state)
    {
        return LuaState::invokeNative(state, [state]() -> int
        {
            LuaFunctor functor;
            LuaState* wrapper = LuaMethodDispatcher::getDispatchData(state, &functor);
            C* object = static_cast<T*>(functor.object);
            return callMethod<R, C, A...>(wrapper, object, functor.getMethod<Member>());
        });
    }
};

template <class T, class C, class R, class... A>
class LuaRawMethodDispatcher<T, R (C::*)(A...) const>
{
public:
    typedef R (C::*Member)(A...) const;

    static_assert(std::is_base_of<C, T>::value, "the member belongs to the object's class");

    static int dispatch(lua_State* state)
    {
        return LuaState::invokeNative(state, [state]() -> int
        {
            LuaFunctor functor;
            LuaState* wrapper = LuaMethodDispatcher::getDispatchData(state, &functor);
            C* object = static_cast<T*>(functor.object);
            return callMethod<R, C, A...>(wrapper, object, functor.getMethod<Member>());
        });
    }
};

} // namespace lua

#endif // LUA_LUARAWMETHODDISPATCHER_H
