#ifndef LUA_LUAARGUMENTS_H
#define LUA_LUAARGUMENTS_H

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lang/String.h"
#include "lua/getValue.h"

namespace lua
{

class LuaState;

/**
 * The converted arguments of one bound-method call: the values at stack
 * positions 1, 2, ..., N converted strictly by the declared parameter types
 * (float, bool, lang::String, also as const references), in that order, so
 * that the first value that fails its check is the one reported. Scripts
 * call bound methods with a dot, so position 1 is the first parameter;
 * values beyond N are ignored.
 */
template <class... A>
class LuaArguments
{
public:
    explicit LuaArguments(LuaState* wrapper) :
        LuaArguments(wrapper, std::index_sequence_for<A...>())
    {
    }

    /** Calls the member on the object with the converted values. */
    template <class R, class T, class M>
    R invoke(T* object, M member) const
    {
        return invoke<R>(object, member, std::index_sequence_for<A...>());
    }

private:
    template <class V>
    using Value = typename std::remove_cv<typename std::remove_reference<V>::type>::type;

    static_assert(std::conjunction<std::disjunction<std::is_same<Value<A>, float>,
                                                    std::is_same<Value<A>, bool>,
                                                    std::is_same<Value<A>, lang::String>>...>::value,
                  "bound-method parameters are float, bool or lang::String");

    std::tuple<Value<A>...> m_values;

    template <class V>
    static V convert(LuaState* wrapper, int index)
    {
        V value = V();
        getValue<V>(wrapper, index, value);
        return value;
    }

    // A braced initialiser evaluates its elements left to right: position 1 first.
    template <std::size_t... I>
    LuaArguments(LuaState* wrapper, std::index_sequence<I...>) :
        m_values{convert<Value<A>>(wrapper, static_cast<int>(I) + 1)...}
    {
        (void)wrapper;
    }

    template <class R, class T, class M, std::size_t... I>
    R invoke(T* object, M member, std::index_sequence<I...>) const
    {
        return (object->*member)(std::get<I>(m_values)...);
    }
};

} // namespace lua

#endif // LUA_LUAARGUMENTS_H
