#ifndef TESTS_LUA_TABLECOMPARE_H
#define TESTS_LUA_TABLECOMPARE_H

// Deep comparison of two script tables on the interpreter's stack, for the
// reader's tests and its fuzz target. Header only (the fuzz target has no
// test library).

#include <cmath>
#include <string>

#include "lua.h"

namespace tablecompare
{
    enum Numbers
    {
        // As the interpreter compares: 0 equals -0; NaN here equals NaN.
        INTERPRETER_EQUAL,
        // The same value and sign: -0 differs from 0.
        SAME_SIGN,
    };

    inline bool numbersMatch(lua_Number a, lua_Number b, Numbers numbers)
    {
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        if (a != b)
            return false;
        return numbers == INTERPRETER_EQUAL || std::signbit(a) == std::signbit(b);
    }

    // Whether the values at the two (absolute) stack indices are equal,
    // tables compared entry by entry; where tells the first difference.
    inline bool valuesEqual(lua_State* L, int a, int b, Numbers numbers, std::string& where, int depth = 0)
    {
        if (lua_type(L, a) != lua_type(L, b))
        {
            where = std::string(lua_typename(L, lua_type(L, a))) + " against " + lua_typename(L, lua_type(L, b));
            return false;
        }
        switch (lua_type(L, a))
        {
        case LUA_TNUMBER:
            if (!numbersMatch(lua_tonumber(L, a), lua_tonumber(L, b), numbers))
            {
                where = "numbers " + std::to_string(lua_tonumber(L, a)) + " and " + std::to_string(lua_tonumber(L, b));
                return false;
            }
            return true;
        case LUA_TTABLE:
            break;
        default:
            if (!lua_rawequal(L, a, b))
            {
                where = "values differ";
                return false;
            }
            return true;
        }
        if (depth > 300 || !lua_checkstack(L, 6))
        {
            where = "too deep to compare";
            return false;
        }
        int countA = 0;
        lua_pushnil(L);
        while (lua_next(L, a) != 0)
        {
            ++countA;
            int value = lua_gettop(L);
            lua_pushvalue(L, value - 1);
            lua_rawget(L, b);
            int other = lua_gettop(L);
            std::string inner;
            if (!valuesEqual(L, value, other, numbers, inner, depth + 1))
            {
                lua_pushvalue(L, value - 1);
                const char* key = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tostring(L, -1)
                                                                                                    : lua_typename(L, lua_type(L, -1));
                where = std::string("[") + (key != nullptr ? key : "?") + "] " + inner;
                lua_pop(L, 4);
                return false;
            }
            lua_pop(L, 2);
        }
        int countB = 0;
        lua_pushnil(L);
        while (lua_next(L, b) != 0)
        {
            ++countB;
            lua_pop(L, 1);
        }
        if (countA != countB)
        {
            where = std::to_string(countA) + " entries against " + std::to_string(countB);
            return false;
        }
        return true;
    }

    // Whether the table at the (absolute) index holds -0 as a key or a value, at any depth.
    inline bool holdsNegativeZero(lua_State* L, int t, int depth = 0)
    {
        if (depth > 300 || !lua_checkstack(L, 4))
            return false;
        bool found = false;
        lua_pushnil(L);
        while (!found && lua_next(L, t) != 0)
        {
            for (int i = -2; i <= -1 && !found; ++i)
            {
                if (lua_type(L, i) == LUA_TNUMBER && lua_tonumber(L, i) == 0 && std::signbit(lua_tonumber(L, i)))
                    found = true;
                else if (lua_type(L, i) == LUA_TTABLE)
                    found = holdsNegativeZero(L, lua_gettop(L) + 1 + i, depth + 1);
            }
            lua_pop(L, 1);
        }
        if (found)
            lua_pop(L, 1);
        return found;
    }
}

#endif
