// Script text from outside (a level, a saved table) through the
// interpreter's text loader: compiled, never run. A first byte of 0x1B must
// be refused, since the interpreter does not verify precompiled chunks.
#include <cstddef>
#include <cstdint>

#include "lua/LuaState.h"
#include "lua/LuaTextLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static lua::LuaState* s_lua = new lua::LuaState();
    lua_State* L = s_lua->getState();
    int status = lua::LuaTextLoader::loadBuffer(L, reinterpret_cast<const char*>(data), size, "fuzz");
    if (status == 0 && size > 0 && data[0] == lua::LuaTextLoader::SIGNATURE_BYTE)
        __builtin_trap();
    lua_settop(L, 0);
    static int s_runs = 0;
    if (++s_runs % 1000 == 0)
        lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
