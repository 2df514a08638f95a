#ifndef LUA_LUATEXTLOADER_H
#define LUA_LUATEXTLOADER_H

#include <cstddef>

#include "lua.h"

namespace lua
{

/**
 * Loads Lua source text only. Lua 5.1 does not verify precompiled chunks,
 * and every script of the system is text, so a chunk whose first byte is
 * the precompiled signature byte (0x1B) is refused like a syntax error.
 *
 * Each function pushes the compiled function and returns 0, or pushes an
 * error message and returns the interpreter's error code (LUA_ERRSYNTAX
 * for a refused chunk, LUA_ERRFILE for a file that cannot be read). An
 * exception thrown by the reader is rethrown unchanged after the stack is
 * put back.
 */
class LuaTextLoader
{
public:
    /** The byte that starts every precompiled chunk. */
    static const int SIGNATURE_BYTE = 0x1B;

    /** Loads the text the reader delivers, refusing a precompiled chunk. */
    static int load(lua_State* state, lua_Reader reader, void* data, const char* chunkName);

    /** Loads size bytes of text. */
    static int loadBuffer(lua_State* state, const char* buffer, size_t size, const char* chunkName);

    /**
     * Loads a text file as the stock file loader does ("@" and the name as
     * the chunk name; a first line starting with "#" is skipped; standard
     * input for a null name).
     */
    static int loadFile(lua_State* state, const char* fileName);
};

} // namespace lua

#endif // LUA_LUATEXTLOADER_H
