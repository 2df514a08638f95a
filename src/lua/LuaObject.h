#ifndef LUA_LUAOBJECT_H
#define LUA_LUAOBJECT_H

#include <type_traits>

#include "lang/String.h"
#include "lua.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaRawMethodDispatcher.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaStateMethodDispatcher.h"
#include "lua/LuaTable.h"

namespace lua
{

/**
 * A native object that scripts see as a table. The table holds from the
 * start element [0] (the object as a light userdata), "_G" (the table of
 * globals) and "this" (the table itself); the owner adds bound methods and
 * whatever fields it publishes.
 *
 * Scripts call bound methods with a dot and without a self argument:
 *     obj.setName("a", 2)
 * Arguments are converted strictly by the member's declared types (a
 * numeral string is not a number, nil is not false).
 *
 * The closures point at the object without counting it: the object must
 * outlive every script call that can reach its methods.
 */
class LuaObject :
    public LuaTable
{
public:
    /** Creates and fills the table; a null state gives an unbound object. */
    explicit LuaObject(LuaState* state);

    /** Releases the table reference; the table may live on in the interpreter. */
    ~LuaObject() override;

    /**
     * Stores under name a native closure of dispatch whose three upvalues
     * are the functor's words; a later binding under the same name
     * replaces the earlier one.
     */
    void registerClosure(const char* name, const LuaFunctor* functor, lua_CFunction dispatch);

    /**
     * Binds a member whose parameters are float, bool or lang::String and
     * whose result is void, bool, float or lang::String.
     */
    template <class T, class M>
    void registerMethod(const char* name, T* object, M member)
    {
        LuaFunctor functor;
        functor.object = object;
        functor.setMethod(member);
        registerClosure(name, &functor, &LuaRawMethodDispatcher<T, M>::dispatch);
    }

    /** Binds a member that reads the stack itself and returns its result count. */
    template <class T, class C>
    void registerLuaMethod(const char* name, T* object, int (C::*member)(LuaState*))
    {
        static_assert(std::is_base_of<C, T>::value, "the member belongs to the object's class");
        LuaFunctor functor;
        functor.object = static_cast<C*>(object);
        functor.setMethod(member);
        registerClosure(name, &functor, &LuaStateMethodDispatcher<C>::dispatch);
    }

    /**
     * Calls the script function stored under name in the table, without
     * arguments and results, in a protected call: an interpreter error
     * comes out as LuaException, an exception a native function threw
     * comes out unchanged, and the interpreter stays usable.
     */
    void call(const char* name);

    /**
     * The same with arguments, pushed by type: lang::String and texts as
     * strings, bool as a boolean, other arithmetic values as numbers.
     */
    template <class... A>
    void call(const char* name, const A&... args)
    {
        lua_State* state = callState(name);
        LuaStackRestore restore(state);
        LuaState::checkStack(state, static_cast<int>(sizeof...(A)) + 1);
        pushMember(name);
        int pushed[] = {0, (pushArgument(args), 0)...};
        (void)pushed;
        LuaState::protectedCall(state, static_cast<int>(sizeof...(A)), 0);
    }

    /**
     * Pushes the field and resumes the wrapper's state with no argument;
     * returns the status (0 finished, LUA_YIELD yielded).
     */
    int resume(const char* name);

private:
    /** The state to call in; throws LuaException when the object is unbound. */
    lua_State* callState(const char* name) const;

    void pushArgument(const lang::String& value)    {m_luaState->pushString(value);}
    void pushArgument(const char* value)            {m_luaState->pushString(value);}

    template <class V>
    void pushArgument(const V& value)
    {
        if constexpr (std::is_same<V, bool>::value)
            m_luaState->pushBoolean(value);
        else if constexpr (std::is_convertible<const V&, const char*>::value)
            m_luaState->pushString(static_cast<const char*>(value));
        else
        {
            static_assert(std::is_arithmetic<V>::value, "script arguments are numbers, booleans or texts");
            m_luaState->pushNumber(static_cast<float>(value));
        }
    }
};

} // namespace lua

#endif // LUA_LUAOBJECT_H
