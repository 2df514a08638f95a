#ifndef LUA_CALLMETHOD_H
#define LUA_CALLMETHOD_H

#include "lua/ReturnValue.h"

namespace lua
{

class LuaState;

/**
 * Converts the script's arguments, calls the member on the object, pushes
 * its result and returns the number of results (see ReturnValue).
 */
template <class R, class T, class... A>
int callMethod(LuaState* wrapper, T* object, R (T::*member)(A...))
{
    return ReturnValue<R>::template callMethod<T, A...>(wrapper, object, member);
}

template <class R, class T, class... A>
int callMethod(LuaState* wrapper, T* object, R (T::*member)(A...) const)
{
    return ReturnValue<R>::template callMethod<T, A...>(wrapper, object, member);
}

} // namespace lua

#endif // LUA_CALLMETHOD_H
