/*
 * Builds the table by which scripts see a native object and calls functions stored in it. The
 * constructor fills the table, registerClosure adds native functions, and call and resume fetch a
 * member by name and run it.
 */
#include "lua/LuaObject.h"

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"

namespace lua
{

LuaObject::LuaObject(LuaState* state) :
    LuaTable(state)
{
    if (!isBound())
        return;
    LuaStackRestore restore(state);
    LuaState::checkStack(state->getState(), 3);
    pushTable();
    state->pushLightUserData(this);
    state->rawSetI(-2, 0);
    state->pushString("_G");
    state->push(LUA_GLOBALSINDEX);
    state->setTable(-3);
    state->pushString("this");
    // The key lies above the table now, so -2 copies the table itself as the value.
    state->push(-2);
    state->setTable(-3);
}

LuaObject::~LuaObject()
{
}

void LuaObject::registerClosure(const char* name, const LuaFunctor* functor, lua_CFunction dispatch)
{
    lua_State* state = callState(name);
    LuaStackRestore restore(state);
    // Room for the table, the name and the functor's words, which pushCClosure folds into one
    // closure.
    LuaState::checkStack(state, 2 + LuaFunctor::WORDS);
    pushTable();
    m_luaState->pushString(name);
    for (int i = 0; i < LuaFunctor::WORDS; ++i)
        m_luaState->pushLightUserData(functor->word(i));
    m_luaState->pushCClosure(dispatch, LuaFunctor::WORDS);
    m_luaState->setTable(-3);
}

void LuaObject::call(const char* name)
{
    lua_State* state = callState(name);
    LuaStackRestore restore(state);
    LuaState::checkStack(state, 1);
    pushMember(name);
    LuaState::protectedCall(state, 0, 0);
}

int LuaObject::resume(const char* name)
{
    // No stack guard here: a thread that yields keeps its frames and values on this stack.
    lua_State* state = callState(name);
    LuaState::checkStack(state, 1);
    pushMember(name);
    return m_luaState->resume(0);
}

lua_State* LuaObject::callState(const char* name) const
{
    if (!isBound())
        lang::throwError(LuaException(lang::Format("Object without a script table cannot reach {0}", name)));
    return m_luaState->getState();
}

} // namespace lua
