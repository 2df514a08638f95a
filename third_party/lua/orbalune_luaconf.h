/*
** Orbalune's settings for Lua 5.1, applied after the stock luaconf.h:
** numbers are 32-bit floats, written with "%.6g" and read with strtof;
** their conversions to integers do not depend on the machine;
** there is no native module loading (no C search path, no dlopen).
*/
#ifndef ORBALUNE_LUACONF_H
#define ORBALUNE_LUACONF_H

#include <stdio.h>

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
/* a NaN is "nan" whatever its sign bit, which machines set apart for 0/0 */
static inline int orbalune_number2str(char *s, LUA_NUMBER n)
{
  if (n != n) return sprintf(s, "nan");
  return sprintf(s, LUA_NUMBER_FMT, (LUAI_UACNUMBER)n);
}
#undef lua_number2str
#define lua_number2str(s,n) orbalune_number2str((s), (n))
#undef LUAI_MAXNUMBER2STR
#define LUAI_MAXNUMBER2STR 32
#undef lua_str2number
#define lua_str2number(s,p) strtof((s), (p))

/*
** Numbers turned into integers behave alike on every machine: the
** integer type is int everywhere (ptrdiff_t would be 64 bits on one machine
** and 32 on another), a conversion truncates toward zero, saturates at the
** ends of int and gives 0 for NaN (the ARM conversion; a plain cast is
** undefined out of range and gives INT_MIN on x86), and string.format's
** %d works in 64 bits everywhere.
*/
#undef LUA_INTEGER
#define LUA_INTEGER int

static inline int orbalune_number2int(double d)
{
  if (d != d) return 0;
  if (d >= 2147483647.0) return INT_MAX;
  if (d <= -2147483648.0) return INT_MIN;
  return (int)d;
}
#undef lua_number2int
#define lua_number2int(i,d) ((i)=orbalune_number2int((double)(d)))
#undef lua_number2integer
#define lua_number2integer(i,d) ((i)=(lua_Integer)orbalune_number2int((double)(d)))

#undef LUA_INTFRMLEN
#define LUA_INTFRMLEN "ll"
#undef LUA_INTFRM_T
#define LUA_INTFRM_T long long

/* scripts come from the engine's own loaders; no C modules */
#undef LUA_DL_DLOPEN
#undef LUA_DL_DLL
#undef LUA_DL_DYLD
#undef LUA_CPATH_DEFAULT
#define LUA_CPATH_DEFAULT ""
#undef LUA_PATH_DEFAULT
#define LUA_PATH_DEFAULT "./?.lua"

#endif
