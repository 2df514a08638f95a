#ifndef LUA_LUAEXCEPTION_H
#define LUA_LUAEXCEPTION_H

#include "lang/Exception.h"

namespace lua
{

/**
 * Every script failure and every failed check or conversion of the
 * scripting bridge. Messages of script errors end with the scripts' call
 * stack (see LuaState::appendStackTrace).
 */
class LuaException :
    public lang::Exception
{
public:
    /** Empty message. */
    LuaException()
    {
    }

    LuaException(const lang::Format& msg) :
        lang::Exception(msg)
    {
    }
};

} // namespace lua

#endif // LUA_LUAEXCEPTION_H
