/*
 * Installs native replacements in the tables of Lua 5.1's opened libraries, so the libraries must
 * be open before install is called. install runs installFunctions in one protected call, which
 * overwrites library fields and stores what the replacements need later as closure upvalues. The
 * chunk loaders hand their text to LuaTextLoader, and most share loadResult for the reply to the
 * script. Both ways of resuming a coroutine go through resumeCoroutine, whose negative results
 * tell an interpreter error from a native exception. A native exception travels as an
 * exception_ptr until control is back in the function that resumed, which then reports or rethrows
 * it.
 */
#include "lua/LuaSystemLibraries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "lang/Math.h"
#include "lang/Throwable.h"
#include "lauxlib.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTextLoader.h"
#include "lualib.h"

namespace lua
{

namespace
{

// --- random numbers -------------------------------------------------------------

// The next number of the shared sequence in [0, 1). Math::random() gives 1
// for the few largest draws; they become the largest float below 1, so
// every call still takes exactly one draw.
double uniform()
{
    float r = lang::Math::random();
    // A draw of exactly 1 would leave the range of the callers: random(6) would give floor(1 * 6)
    // + 1 = 7.
    if (r >= 1.0f)
        r = std::nextafter(1.0f, 0.0f);
    return r;
}

int mathRandom(lua_State* state)
{
    // The draw comes before the arguments are looked at, so a call that fails on its arguments
    // still moves the shared sequence on by one.
    double r = uniform();
    switch (lua_gettop(state))
    {
    case 0:
        lua_pushnumber(state, static_cast<lua_Number>(r));
        break;
    case 1:
    {
        int u = luaL_checkint(state, 1);
        luaL_argcheck(state, 1 <= u, 1, "interval is empty");
        // Gives whole numbers from 1 to u: with u = 6, r = 0 gives 1, and r = 0.5 gives floor(3) +
        // 1 = 4.
        lua_pushnumber(state, static_cast<lua_Number>(std::floor(r * u) + 1.0));
        break;
    }
    case 2:
    {
        int l = luaL_checkint(state, 1);
        int u = luaL_checkint(state, 2);
        luaL_argcheck(state, l <= u, 2, "interval is empty");
        // Computed in double because the width of a large int interval, such as -2147483648 to
        // 2147483647, does not fit an int. For l = 3 and u = 5 the span is 3, and r = 0.9 gives
        // floor(2.7) + 3 = 5.
        double span = static_cast<double>(u) - static_cast<double>(l) + 1.0;
        lua_pushnumber(state, static_cast<lua_Number>(std::floor(r * span) + l));
        break;
    }
    default:
        return luaL_error(state, "wrong number of arguments");
    }
    return 1;
}

int mathRandomSeed(lua_State* state)
{
    ::srand48(static_cast<long>(luaL_checkint(state, 1)));
    return 0;
}

// --- text-only chunk loading ------------------------------------------------------

int loadResult(lua_State* state, int status)
{
    // A loaded chunk's environment is the globals, as in stock Lua 5.1.
    if (status == 0)
        return 1;
    // The loader's message is on top; nil goes below it so that the script receives the pair nil,
    // message.
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int baseLoadString(lua_State* state)
{
    size_t length;
    // The length is passed on with the text, so a NUL byte inside the string does not cut it short
    // here.
    const char* text = luaL_checklstring(state, 1, &length);
    // Without a second argument the text itself serves as the chunk name.
    const char* name = luaL_optstring(state, 2, text);
    return loadResult(state, LuaTextLoader::loadBuffer(state, text, length, name));
}

int baseLoadFile(lua_State* state)
{
    const char* name = luaL_optstring(state, 1, nullptr);
    return loadResult(state, LuaTextLoader::loadFile(state, name));
}

// The reader of load(f): calls f for each piece in a protected call. A
// failure of f ends the text; it is reported after loading (an interpreter
// error or a LuaException as load's error message, any other exception
// rethrown unchanged).
struct FunctionReader
{
    // 0 while nothing has failed, 1 when the call of f threw, 2 when f returned something other
    // than a string, a number or nil.
    int failed;
    // Set together with failed = 1, and rethrown by loadWithReader once loading has ended.
    std::exception_ptr exception;
};

const char* readFunction(lua_State* state, void* data, size_t* size)
{
    FunctionReader* r = static_cast<FunctionReader*>(data);
    *size = 0;
    // After a failure f is not called again, even if the loader asks for another piece.
    if (r->failed)
        return nullptr;
    LuaState::checkStack(state, 2);
    lua_pushvalue(state, 1);
    try
    {
        // The exception is caught here so that it does not pass through the loader, which is still
        // at work further up the call chain.
        LuaState::protectedCall(state, 0, 1);
    }
    catch (...)
    {
        r->failed = 1;
        r->exception = std::current_exception();
        return nullptr;
    }
    if (lua_isnil(state, -1))
    {
        lua_pop(state, 1);
        return nullptr;
    }
    // Numbers count as text, as Lua converts them; lua_tolstring below turns a number in slot 3
    // into a string in place.
    if (lua_type(state, -1) != LUA_TSTRING && lua_type(state, -1) != LUA_TNUMBER)
    {
        lua_pop(state, 1);
        r->failed = 2;
        return nullptr;
    }
    // the piece stays alive in the reserved slot 3 until the next call
    lua_replace(state, 3);
    return lua_tolstring(state, 3, size);
}

// Rethrows the exception to sort it by type. The returned pointer belongs to *text, which must
// outlive its use.
const char* messageOf(std::exception_ptr exception, lang::String* text)
{
    try
    {
        std::rethrow_exception(exception);
    }
    catch (const lang::Throwable& e)
    {
        *text = e.getMessage().format();
    }
    catch (const std::exception& e)
    {
        *text = e.what();
    }
    catch (...)
    {
        *text = "unknown exception";
    }
    return text->c_str();
}

int loadWithReader(lua_State* state)
{
    const char* name = luaL_optstring(state, 2, "=(load)");
    luaL_checktype(state, 1, LUA_TFUNCTION);
    // Fixes the layout readFunction relies on: the function in slot 1, the chunk name in slot 2
    // and the current piece in slot 3. Absent arguments become nil, extra ones are dropped.
    lua_settop(state, 3);
    FunctionReader reader = {0, nullptr};
    int status = LuaTextLoader::load(state, readFunction, &reader, name);
    // The reader's failure is tested before status, because text cut off by a failure may still
    // compile. In that case a function rather than a message is on top, and it is popped just the
    // same.
    if (reader.failed == 1)
    {
        // a script error in the reader is load's error message; any other
        // exception goes on unchanged
        lua_pop(state, 1);
        lang::String text;
        try
        {
            std::rethrow_exception(reader.exception);
        }
        catch (const LuaException& e)
        {
            text = e.getMessage().format();
        }
        lua_pushnil(state);
        lua_pushstring(state, text.c_str());
        return 2;
    }
    if (reader.failed == 2)
    {
        lua_pop(state, 1);
        lua_pushnil(state);
        lua_pushliteral(state, "reader function must return a string");
        return 2;
    }
    return loadResult(state, status);
}

int baseLoad(lua_State* state)
{
    // loadWithReader may rethrow a native exception of the reader, so it runs inside invokeNative,
    // which notes the exception for the code that resumed the coroutine.
    return LuaState::invokeNative(state, [state]() -> int { return loadWithReader(state); });
}

int baseDoFile(lua_State* state)
{
    const char* name = luaL_optstring(state, 1, nullptr);
    // Taken before loading so that the chunk's results can be counted: with one argument n is 1,
    // and a chunk returning two values leaves the top at 3, giving 2.
    int n = lua_gettop(state);
    if (LuaTextLoader::loadFile(state, name) != 0)
        lua_error(state);
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - n;
}

// The Lua-file loader of require, searching package.path (upvalue 1 is the
// package table) as the stock loader does, loading text only.
const char* findFile(lua_State* state, const char* name)
{
    // Module "a.b" becomes "a/b" where the directory separator is a slash. The new string stays on
    // the stack, which keeps name valid through the loop.
    name = luaL_gsub(state, name, ".", LUA_DIRSEP);
    lua_getfield(state, lua_upvalueindex(1), "path");
    const char* path = lua_tostring(state, -1);
    if (path == nullptr)
        luaL_error(state, LUA_QL("package.path") " must be a string");
    // Start of the list of files tried; it stays on top between rounds and is what the caller
    // finds there when the search fails.
    lua_pushliteral(state, "");
    for (;;)
    {
        // Skips leading and doubled separators, so empty templates are not tried.
        while (*path == *LUA_PATHSEP)
            ++path;
        if (*path == 0)
            return nullptr;
        const char* end = path;
        while (*end != 0 && *end != *LUA_PATHSEP)
            ++end;
        lua_pushlstring(state, path, static_cast<size_t>(end - path));
        path = end;
        // Puts the module name in place of the mark: "./?.lua" with "a/b" gives "./a/b.lua".
        const char* fileName = luaL_gsub(state, lua_tostring(state, -1), LUA_PATH_MARK, name);
        lua_remove(state, -2);
        FILE* f = std::fopen(fileName, "r");
        if (f != nullptr)
        {
            std::fclose(f);
            return fileName;
        }
        // The message is built before the file name leaves the stack, because fileName points into
        // that string. The concatenation then folds the message into the list, leaving one string
        // for the next round.
        lua_pushfstring(state, "\n\tno file " LUA_QS, fileName);
        lua_remove(state, -2);
        lua_concat(state, 2);
    }
}

int loaderText(lua_State* state)
{
    const char* name = luaL_checkstring(state, 1);
    const char* fileName = findFile(state, name);
    // The list of tried files is on top; require adds a string returned by a loader to its own
    // error and goes on to the next loader.
    if (fileName == nullptr)
        return 1;
    // A file that exists but does not load raises an error, which ends the search instead of
    // moving to another loader.
    if (LuaTextLoader::loadFile(state, fileName) != 0)
        luaL_error(state, "error loading module " LUA_QS " from file " LUA_QS ":\n\t%s",
                   lua_tostring(state, 1), fileName, lua_tostring(state, -1));
    return 1;
}

// --- coroutines ------------------------------------------------------------------

enum CoroutineStatus {CO_RUNNING, CO_SUSPENDED, CO_NORMAL, CO_DEAD};
// Indexed by CoroutineStatus, so the order must match the enum.
const char* const s_statusNames[] = {"running", "suspended", "normal", "dead"};

CoroutineStatus statusOf(lua_State* state, lua_State* co)
{
    if (state == co)
        return CO_RUNNING;
    switch (lua_status(co))
    {
    case LUA_YIELD:
        return CO_SUSPENDED;
    case 0:
    {
        lua_Debug ar;
        // Status 0 with an active frame means that co has itself resumed another coroutine and
        // waits for it.
        if (lua_getstack(co, 0, &ar) > 0)
            return CO_NORMAL;
        // Without a frame, a coroutine not yet started still has its function on the stack, while
        // a finished one has been emptied by the transfer of its results.
        return lua_gettop(co) == 0 ? CO_DEAD : CO_SUSPENDED;
    }
    default:
        return CO_DEAD;
    }
}

// Resumes co with narg arguments from state's top. Returns the result count,
// or -1 with the error value on top, or -2 with *native set.
int resumeCoroutine(lua_State* state, lua_State* co, int narg, std::exception_ptr* native)
{
    CoroutineStatus status = statusOf(state, co);
    if (!lua_checkstack(co, narg))
        luaL_error(state, "too many arguments to resume");
    // Checked before the arguments move, so a refused resume leaves the stack of co as it was.
    if (status != CO_SUSPENDED)
    {
        lua_pushfstring(state, "cannot resume %s coroutine", s_statusNames[status]);
        return -1;
    }
    lua_xmove(state, co, narg);
    // Hands on the depth of nested C calls, so that coroutines resuming one another still count
    // towards the interpreter's limit.
    lua_setlevel(state, co);
    int result = LuaState::resumeThread(co, narg, native);
    if (result == 0 || result == LUA_YIELD)
    {
        int nres = lua_gettop(co);
        // The extra slot is for the true that coroutineResume adds to the results.
        if (!lua_checkstack(state, nres + 1))
            luaL_error(state, "too many results to resume");
        lua_xmove(co, state, nres);
        return nres;
    }
    // Tested before the error value is fetched: after a native exception the stack of co is empty,
    // and the fallback text below would hide the exception.
    if (*native)
        return -2;
    if (lua_gettop(co) > 0)
        lua_xmove(co, state, 1);
    else
        lua_pushliteral(state, "unknown failure in a coroutine");
    return -1;
}

int coroutineResume(lua_State* state)
{
    lua_State* co = lua_tothread(state, 1);
    luaL_argcheck(state, co != nullptr, 1, "coroutine expected");
    std::exception_ptr native;
    // Slot 1 holds the coroutine itself, so it is not counted among the arguments.
    int r = resumeCoroutine(state, co, lua_gettop(state) - 1, &native);
    if (r == -2)
    {
        lang::String text;
        lua_pushboolean(state, 0);
        lua_pushstring(state, messageOf(native, &text));
        return 2;
    }
    if (r < 0)
    {
        lua_pushboolean(state, 0);
        lua_insert(state, -2);
        return 2;
    }
    lua_pushboolean(state, 1);
    // Slides true below the results: with r = 2 the stack a, b, true becomes true, a, b, and 3
    // values are returned.
    lua_insert(state, -(r + 1));
    return r + 1;
}

int resumeWrapped(lua_State* state)
{
    lua_State* co = lua_tothread(state, lua_upvalueindex(1));
    std::exception_ptr native;
    int r = resumeCoroutine(state, co, lua_gettop(state), &native);
    if (r == -2)
        std::rethrow_exception(native);
    if (r < 0)
    {
        // Text errors get the position of the wrapper's caller in front; other values, such as an
        // error table, pass unchanged so that scripts can still inspect them.
        if (lua_isstring(state, -1))
        {
            luaL_where(state, 1);
            lua_insert(state, -2);
            lua_concat(state, 2);
        }
        lua_error(state);
    }
    return r;
}

int coroutineWrapped(lua_State* state)
{
    // a rethrown exception is noted again for an enclosing resume
    return LuaState::invokeNative(state, [state]() -> int { return resumeWrapped(state); });
}

int coroutineWrap(lua_State* state)
{
    // coroutine.create (upvalue 1), then a closure that resumes it
    lua_pushvalue(state, lua_upvalueindex(1));
    // Puts create below the arguments of wrap, so create receives them and does the argument
    // checking. The thread it returns becomes upvalue 1 of the new closure.
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    lua_pushcclosure(state, coroutineWrapped, 1);
    return 1;
}

void setField(lua_State* state, const char* table, const char* name, lua_CFunction fn)
{
    lua_getglobal(state, table);
    lua_pushcfunction(state, fn);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}

int installFunctions(lua_State* state)
{
    setField(state, LUA_MATHLIBNAME, "random", mathRandom);
    setField(state, LUA_MATHLIBNAME, "randomseed", mathRandomSeed);
    setField(state, LUA_COLIBNAME, "resume", coroutineResume);
    lua_getglobal(state, LUA_COLIBNAME);
    // The create function is captured now, so a script that later replaces coroutine.create does
    // not change what wrap calls.
    lua_getfield(state, -1, "create");
    lua_pushcclosure(state, coroutineWrap, 1);
    lua_setfield(state, -2, "wrap");
    lua_pop(state, 1);

    lua_pushcfunction(state, baseLoad);
    lua_setglobal(state, "load");
    lua_pushcfunction(state, baseLoadString);
    lua_setglobal(state, "loadstring");
    lua_pushcfunction(state, baseLoadFile);
    lua_setglobal(state, "loadfile");
    lua_pushcfunction(state, baseDoFile);
    lua_setglobal(state, "dofile");

    lua_getglobal(state, LUA_LOADLIBNAME);
    lua_pushliteral(state, "");
    lua_setfield(state, -2, "cpath");
    lua_getfield(state, -1, "loaders");
    // keep the preload loader, replace the file loader, drop the native ones
    lua_pushvalue(state, -2);
    // The package table becomes the loader's upvalue, so findFile reads the current package.path
    // at each search, even if the global "package" is reassigned.
    lua_pushcclosure(state, loaderText, 1);
    lua_rawseti(state, -2, 2);
    lua_pushnil(state);
    // Slots are cleared from the end, so the list has no gap at any step. require stops at the
    // first nil, which is now slot 3.
    lua_rawseti(state, -2, 4);
    lua_pushnil(state);
    lua_rawseti(state, -2, 3);
    lua_pop(state, 2);
    return 0;
}

} // namespace

void LuaSystemLibraries::install(lua_State* state)
{
    // Installing allocates and may raise interpreter errors; the protected call turns these into
    // exceptions for the caller.
    lua_pushcfunction(state, installFunctions);
    LuaState::protectedCall(state, 0, 0);
}

} // namespace lua
