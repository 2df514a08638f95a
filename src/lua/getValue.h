#ifndef LUA_GETVALUE_H
#define LUA_GETVALUE_H

#include "lang/String.h"

namespace lua
{

class LuaState;

/**
 * Strict conversion of one bound-method argument at a stack index into
 * out, by the declared type: float needs a number (a numeral string is
 * refused), bool a boolean (nil is refused), lang::String a string (a
 * number is refused; the text is copied up to its first NUL byte). A value
 * of another type, or no value, throws the checkType exception of the
 * wrapper, naming the index and the type found.
 *
 * Only these three types can be bound; others do not compile.
 */
template <class V>
void getValue(LuaState* wrapper, int index, V& out) = delete;

template <>
void getValue<float>(LuaState* wrapper, int index, float& out);

template <>
void getValue<bool>(LuaState* wrapper, int index, bool& out);

template <>
void getValue<lang::String>(LuaState* wrapper, int index, lang::String& out);

} // namespace lua

#endif // LUA_GETVALUE_H
