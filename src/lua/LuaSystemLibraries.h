#ifndef LUA_LUASYSTEMLIBRARIES_H
#define LUA_LUASYSTEMLIBRARIES_H

#include "lua.h"

namespace lua
{

/**
 * The system's changes to the opened standard libraries, made once at
 * start-up:
 * - math.random and math.randomseed draw from and seed the process-wide
 *   lrand48 sequence (shared with the samplers and the particle systems),
 *   with Lua 5.1's argument rules;
 * - load, loadstring, loadfile, dofile and the Lua-file loader of require
 *   accept source text only (LuaTextLoader); a loaded chunk's environment
 *   is the globals, as in stock Lua 5.1 (levels and saved tables run in
 *   environment tables of their own, which hold no loader);
 * - package.loaders keeps the preload and Lua-file loaders only (no native
 *   modules) and package.cpath is empty;
 * - coroutine.resume and coroutine.wrap keep an exception that a native
 *   function threw inside the coroutine: resume reports it as a failed
 *   resume with its message, wrap rethrows it unchanged.
 */
class LuaSystemLibraries
{
public:
    static void install(lua_State* state);
};

} // namespace lua

#endif // LUA_LUASYSTEMLIBRARIES_H
