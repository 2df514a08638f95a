#ifndef TESTS_LUA_LUATESTUTIL_H
#define TESTS_LUA_LUATESTUTIL_H

#include <functional>
#include <string>

#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"

namespace luatest
{
    // The expanded message of an exception.
    inline std::string messageOf(const lang::Throwable& e)
    {
        return e.getMessage().format().c_str();
    }

    // The expanded message of the LuaException the action throws, or
    // "(no exception)".
    inline std::string luaMessage(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const lua::LuaException& e)
        {
            return e.getMessage().format().c_str();
        }
        return "(no exception)";
    }

    // Compiles and runs a chunk from a text (name as chunk name).
    inline void run(lua::LuaState& lua, const std::string& code, const char* name = "test",
                    lua::LuaTable* env = nullptr)
    {
        lua.compile(code.data(), static_cast<int>(code.size()), name, env);
    }

    // Calls the global function name with no argument and no result.
    inline void callGlobal(lua::LuaState& lua, const char* name)
    {
        lua.globals()->pushMember(name);
        lua.call(0, 0);
    }

    // Runs a chunk that returns one value and gives it back as text
    // (through tostring).
    inline std::string eval(lua::LuaState& lua, const std::string& code)
    {
        run(lua, "result = tostring((function() " + code + " end)())", "eval", nullptr);
        std::string text = lua.globals()->getString("result").c_str();
        return text;
    }
}

#endif
