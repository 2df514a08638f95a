// Level text through the data-only table reader. Whatever the bytes, the
// reader refuses them with LuaException or accepts them; both modes agree;
// and where the interpreter also reads an accepted text (running it as a
// chunk), the two tables are equal. Texts holding -0 are not compared: the
// interpreter shares one constant between -0 and 0 within a chunk.
#include <cstddef>
#include <cstdint>
#include <string>

#include "io/ByteArrayInputStream.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lua/LuaTableReader.h"
#include "../tests/lua/TableCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static lua::LuaState* s_lua = new lua::LuaState();
    if (size > static_cast<size_t>(lua::TABLE_TEXT_MAX_BYTES) + 1)
        return 0;
    const int length = static_cast<int>(size);

    bool checked = true;
    try
    {
        lua::LuaTableReader::check(data, length, "fuzz");
    }
    catch (const lua::LuaException&)
    {
        checked = false;
    }

    lua_State* L = s_lua->getState();
    {
        lua::LuaStackRestore restore(L);
        lua::LuaTable read(s_lua);
        bool built = true;
        try
        {
            lua::LuaTableReader::read(read, data, length, "fuzz");
        }
        catch (const lua::LuaException&)
        {
            built = false;
        }
        if (built != checked)
            __builtin_trap();

        if (built)
        {
            lua::LuaTable ran(s_lua);
            bool interpreted = true;
            try
            {
                io::ByteArrayInputStream in(data, length);
                ran.read(&in);
            }
            catch (const lua::LuaException&)
            {
                // Beyond the interpreter's own limits (registers, nesting).
                interpreted = false;
            }
            lua::LuaState::pushTable(L, &read);
            lua::LuaState::pushTable(L, &ran);
            const int a = lua_gettop(L) - 1;
            std::string where;
            if (interpreted && !tablecompare::holdsNegativeZero(L, a) &&
                !tablecompare::valuesEqual(L, a, a + 1, tablecompare::INTERPRETER_EQUAL, where))
                __builtin_trap();
        }
    }
    static int s_runs = 0;
    if (++s_runs % 1000 == 0)
        lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
