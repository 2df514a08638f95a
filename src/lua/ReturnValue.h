#ifndef LUA_RETURNVALUE_H
#define LUA_RETURNVALUE_H

#include "lang/String.h"
#include "lua/LuaArguments.h"
#include "lua/LuaState.h"

namespace lua
{

/**
 * The last steps of a typed bound-method call, by the member's result type
 * R (void, bool, float or lang::String): converts the arguments (see
 * LuaArguments), calls the member, pushes the result and returns the number
 * of results (0 for void, else 1). A failed conversion throws before the
 * member runs; what the member throws passes through unchanged.
 */
template <class R>
class ReturnValue;

template <>
class ReturnValue<void>
{
public:
    template <class T, class... A>
    static int callMethod(LuaState* wrapper, T* object, void (T::*member)(A...))
    {
        LuaArguments<A...>(wrapper).template invoke<void>(object, member);
        return 0;
    }

    template <class T, class... A>
    static int callMethod(LuaState* wrapper, T* object, void (T::*member)(A...) const)
    {
        LuaArguments<A...>(wrapper).template invoke<void>(object, member);
        return 0;
    }
};

template <>
class ReturnValue<bool>
{
public:
    template <class T, class... A>
    static int callMethod(LuaState* wrapper, T* object, bool (T::*member)(A...))
    {
        wrapper->pushBoolean(LuaArguments<A...>(wrapper).template invoke<bool>(object, member));
        return 1;
    }

    template <class T, class... A>
    static int callMethod(LuaState* wrapper, T* object, bool (T::*member)(A...) const)
    {
        wrapper->pushBoolean(LuaArguments<A...>(wrapper).template invoke<bool>(object, member));
        return 1;
    }
};

template <>
class ReturnValue<float>
{
public:
    template <class T, class... A>
    static int callMethod(LuaState* wrapper, T* object, float (T::*member)(A...))
    {
        wrapper->pushNumber(LuaArguments<A...>(wrapper).template invoke<float>(object, member));
        return 1;
    }

    template <class T, class... A>
    static int callMethod(LuaState* wrapper, T* object, float (T::*member)(A...) const)
    {
        wrapper->pushNumber(LuaArguments<A...>(wrapper).template invoke<float>(object, member));
        return 1;
    }
};

/** The text is pushed up to its first NUL byte. */
template <>
class ReturnValue<lang::String>
{
public:
    template <class T, class... A>
    static int callMethod(LuaState* wrapper, T* object, lang::String (T::*member)(A...))
    {
        wrapper->pushString(LuaArguments<A...>(wrapper).template invoke<lang::String>(object, member));
        return 1;
    }

    template <class T, class... A>
    static int callMethod(LuaState* wrapper, T* object, lang::String (T::*member)(A...) const)
    {
        wrapper->pushString(LuaArguments<A...>(wrapper).template invoke<lang::String>(object, member));
        return 1;
    }
};

} // namespace lua

#endif // LUA_RETURNVALUE_H
