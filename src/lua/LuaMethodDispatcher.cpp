/*
 * Gives dispatchers what a bound call needs: LuaState::getDispatchData fills the functor from the
 * running closure's upvalues and finds the wrapper of the thread, then both are checked before the
 * member can run.
 */
#include "lua/LuaMethodDispatcher.h"

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaState.h"

namespace lua
{

LuaState* LuaMethodDispatcher::getDispatchData(lua_State* state, LuaFunctor* functor)
{
    LuaState* wrapper = 0;
    LuaState::getDispatchData(state, &wrapper, functor);
    if (!wrapper || wrapper->getState() != state)
        lang::throwError(LuaException(lang::Format("Bound method called from a script thread without an interpreter wrapper")));
    if (!functor->object)
        lang::throwError(LuaException(lang::Format("Bound method called without its native object")));
    return wrapper;
}

} // namespace lua
