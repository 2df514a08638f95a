/*
** Orbalune's settings for Lua 5.1, applied after the stock luaconf.h:
** numbers are 32-bit floats, written with "%.6g" and read with strtof;
** there is no native module loading (no C search path, no dlopen).
*/
#ifndef ORBALUNE_LUACONF_H
#define ORBALUNE_LUACONF_H

#undef LUA_NUMBER_DOUBLE
#undef LUA_NUMBER
#define LUA_NUMBER float

/* the type a float promotes to in a variadic call */
#undef LUAI_UACNUMBER
#define LUAI_UACNUMBER double

#undef LUA_NUMBER_SCAN
#define LUA_NUMBER_SCAN "%f"
#undef LUA_NUMBER_FMT
#define LUA_NUMBER_FMT "%.6g"
#undef lua_number2str
#define lua_number2str(s,n) sprintf((s), LUA_NUMBER_FMT, (LUAI_UACNUMBER)(n))
#undef LUAI_MAXNUMBER2STR
#define LUAI_MAXNUMBER2STR 32
#undef lua_str2number
#define lua_str2number(s,p) strtof((s), (p))

/* scripts come from the engine's own loaders; no C modules */
#undef LUA_DL_DLOPEN
#undef LUA_DL_DLL
#undef LUA_DL_DYLD
#undef LUA_CPATH_DEFAULT
#define LUA_CPATH_DEFAULT ""
#undef LUA_PATH_DEFAULT
#define LUA_PATH_DEFAULT "./?.lua"

#endif
