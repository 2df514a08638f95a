/*
 * The wrapper's typed accessor does the checking and throws on a mismatch, before the assignment,
 * so out then keeps its old value.
 */
#include "lua/getValue.h"

#include "lua/LuaState.h"

namespace lua
{

template <>
void getValue<float>(LuaState* wrapper, int index, float& out)
{
    out = wrapper->toNumber(index);
}

template <>
void getValue<bool>(LuaState* wrapper, int index, bool& out)
{
    out = wrapper->toBoolean(index);
}

template <>
void getValue<lang::String>(LuaState* wrapper, int index, lang::String& out)
{
    out = wrapper->toString(index);
}

} // namespace lua
