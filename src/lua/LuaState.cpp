/*
 * Wraps a Lua interpreter and its threads for native code, with C++ exceptions for errors and
 * strict type checks on stack values. The main wrapper creates the interpreter and passes itself
 * to the allocator as user data, so mainOf can find it from any thread; getWrapper then finds or
 * makes the wrapper of a thread. Calls into scripts go through protectedCall or resumeThread,
 * which tell interpreter errors from native exceptions. The main wrapper also holds the memory
 * counters and the noted native exception, so thread wrappers must be destroyed before it.
 */
#include "lua/LuaState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaSystemLibraries.h"
#include "lua/LuaTextLoader.h"
#include "lualib.h"

using namespace lang;

namespace lua
{

const luaL_Reg libsToOpen[] =
{
    {"", luaopen_base},
    {LUA_LOADLIBNAME, luaopen_package},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_IOLIBNAME, luaopen_io},
    {LUA_OSLIBNAME, luaopen_os},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
    {nullptr, nullptr},
};

namespace
{

// Registry keys (their addresses are the light userdata keys).
char s_coroutineWrappersKey;
char s_coroutineWrapperMetaKey;

const int ERROR_AREA_SIZE = 2000;
const int CHECK_AREA_SIZE = 1000;
const int STACK_LINE_SIZE = 512;
const int STACK_LEVELS = 10;
const int STREAM_BLOCK_SIZE = 2048;

// One protected native call into scripts: the trampoline below runs the
// function and sees the exception that ends the call before the
// interpreter's protected call (which catches everything) swallows it.
struct CallFrame
{
    int nresults;
    std::exception_ptr exception;
};

// Runs as a C function between lua_pcall and the real target. Its own stack holds the target at 1
// and the arguments above it, so a top of 3 means 2 arguments.
int callTrampoline(lua_State* state)
{
    CallFrame* frame = static_cast<CallFrame*>(lua_touserdata(state, lua_upvalueindex(1)));
    try
    {
        lua_call(state, lua_gettop(state) - 1, frame->nresults);
    }
    catch (...)
    {
        // The copy keeps the exception alive after the interpreter has caught it. It must be
        // thrown on, or the failed call would look successful to lua_pcall.
        frame->exception = std::current_exception();
        throw;
    }
    return lua_gettop(state);
}

bool isInterpreterError(int status)
{
    return status == LUA_ERRRUN || status == LUA_ERRSYNTAX || status == LUA_ERRMEM || status == LUA_ERRERR;
}

// Appends text to the NUL-terminated text in buffer, stopping where the
// text would reach size bytes.
void appendText(char* buffer, int size, const char* text)
{
    int len = static_cast<int>(std::strlen(buffer));
    while (*text != 0 && len + 1 < size)
        buffer[len++] = *text++;
    buffer[len] = 0;
}

struct StreamReader
{
    io::InputStream* stream;
    int remaining;
    char buffer[STREAM_BLOCK_SIZE];
};

// Reader callback of the Lua loader: a null result with size 0 ends the chunk. The returned block
// is overwritten by the next call. With 5000 bytes wanted and full reads, the blocks are 2048,
// 2048 and 904 bytes.
const char* readStream(lua_State*, void* data, size_t* size)
{
    StreamReader* r = static_cast<StreamReader*>(data);
    *size = 0;
    if (r->remaining == 0)
        return nullptr;
    // a negative count (a stream that cannot tell its size) reads to the end
    int want = (r->remaining > 0 && r->remaining < STREAM_BLOCK_SIZE) ? r->remaining : STREAM_BLOCK_SIZE;
    int got = r->stream->read(r->buffer, want);
    if (got <= 0)
    {
        r->remaining = 0;
        return nullptr;
    }
    if (r->remaining > 0)
        r->remaining -= got;
    *size = static_cast<size_t>(got);
    return r->buffer;
}

} // namespace

// --- lifetime ---------------------------------------------------------------

void* LuaState::allocate(void* data, void* block, size_t oldSize, size_t newSize)
{
    LuaState* main = static_cast<LuaState*>(data);
    if (block == nullptr)
        oldSize = 0;
    if (newSize == 0)
    {
        std::free(block);
        main->m_memoryInUse -= oldSize;
        main->m_memoryLow = std::min(main->m_memoryLow, main->m_memoryInUse);
        return nullptr;
    }
    if (newSize > oldSize)
    {
        // Only growth can fail; the interpreter raises a null result as its
        // memory error and keeps the old block.
        const size_t growth = newSize - oldSize;
        // Capping the bytes in use at the budget keeps the unsigned subtraction from wrapping.
        // With a budget of 100 and 90 in use, growth by 10 passes and growth by 11 is refused.
        const bool refused = growth > MEMORY_BUDGET - std::min(main->m_memoryInUse, MEMORY_BUDGET);
        main->collectBeforeTheBudget(refused ? MEMORY_BUDGET : main->m_memoryInUse + growth);
        if (refused)
            return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (moved == nullptr)
        return nullptr;
    main->m_memoryInUse = main->m_memoryInUse - oldSize + newSize;
    main->m_memoryPeak = std::max(main->m_memoryPeak, main->m_memoryInUse);
    main->m_memoryLow = std::min(main->m_memoryLow, main->m_memoryInUse);
    return moved;
}

void LuaState::collectBeforeTheBudget(size_t wanted)
{
    // The interpreter collects when its memory has doubled since the last
    // collection, and it cannot collect inside an allocation that fails:
    // garbage alone could meet the budget. So once memory goes halfway from
    // the least held since the last such request to the budget (and beyond
    // half the budget), the next collection point of the interpreter runs a
    // whole collection, not a step of one.
    if (m_state == nullptr)
        return;
    // With a budget of 100 and a low of 20, the limit is max(50, 20 + 40) = 60. A request at 61
    // raises the low to 61 and the next limit to 80, so not every allocation beyond the first
    // limit asks again.
    const size_t collectAt = std::max(MEMORY_BUDGET / 2, m_memoryLow + (MEMORY_BUDGET - m_memoryLow) / 2);
    if (wanted <= collectAt)
    {
        // Back to steps once memory is low again.
        if (m_wholeCollections && wanted < MEMORY_BUDGET / 2)
        {
            lua_gc(m_state, LUA_GCSETSTEPMUL, m_stepMultiplier);
            m_wholeCollections = false;
        }
        return;
    }
    // A step multiplier of 0 makes a step run to the end of the cycle; a
    // restart makes the next collection point take a step.
    if (!m_wholeCollections)
    {
        m_stepMultiplier = lua_gc(m_state, LUA_GCSETSTEPMUL, 0);
        m_wholeCollections = true;
    }
    // This moves the collector's threshold and collects nothing yet, which is why it can run
    // inside the allocator.
    lua_gc(m_state, LUA_GCRESTART, 0);
    m_memoryLow = std::min(wanted, MEMORY_BUDGET);
}

LuaState::LuaState() :
    m_state(nullptr),
    m_threadRef(-1),
    m_main(this),
    m_coroutineWrapper(false)
{
    m_state = lua_newstate(allocate, this);
    if (m_state == nullptr)
        throwError(LuaException(Format("Failed to initialized Lua interpreter")));
    lua_atpanic(m_state, handleError);
    try
    {
        openLibraries();
    }
    catch (...)
    {
        // The destructor does not run for a constructor that throws, so the interpreter is closed
        // here. The globals table goes first, since its reference is a slot in this interpreter's
        // registry.
        m_globalsTable = LuaTable();
        lua_close(m_state);
        m_state = nullptr;
        throw;
    }
}

void LuaState::openLibraries()
{
    lua_State* L = m_state;
    for (const luaL_Reg* lib = libsToOpen; lib->func != nullptr; ++lib)
    {
        lua_pushcfunction(L, lib->func);
        lua_pushstring(L, lib->name);
        protectedCall(L, 1, 0);
    }
    LuaSystemLibraries::install(L);

    // Replaces the error function of the base library, so this has to follow the loop that opens
    // the libraries.
    lua_pushstring(L, "error");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, errorFunction, 1);
    lua_settable(L, LUA_GLOBALSINDEX);

    lua_pushlightuserdata(L, L);
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);

    // the wrappers of script-created coroutines, dropped with their threads
    lua_pushlightuserdata(L, &s_coroutineWrappersKey);
    // The first table maps a thread to a userdata holding its wrapper; the second is its
    // metatable, whose mode "k" makes the keys weak, so the map does not keep threads alive.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, &s_coroutineWrapperMetaKey);
    lua_newtable(L);
    lua_pushcfunction(L, collectCoroutineWrapper);
    lua_setfield(L, -2, "__gc");
    lua_rawset(L, LUA_REGISTRYINDEX);

    m_globalsTable = toTable(LUA_GLOBALSINDEX);
}

LuaState::LuaState(lua_State* parent) :
    m_state(nullptr),
    m_threadRef(-1),
    m_main(mainOf(parent)),
    m_coroutineWrapper(false)
{
    if (m_main == nullptr)
        throwError(LuaException(Format("Lua thread of an interpreter that has no wrapper")));
    checkStack(parent, 2);
    m_state = lua_newthread(parent);
    // luaL_ref pops the new thread from the parent's stack and anchors it in the registry; without
    // that the collector could free it while this wrapper uses it.
    m_threadRef = luaL_ref(parent, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(parent, m_state);
    lua_pushlightuserdata(parent, this);
    lua_rawset(parent, LUA_REGISTRYINDEX);
    m_globalsTable = toTable(LUA_GLOBALSINDEX);
}

// Wraps a coroutine that a script made. It takes no registry anchor and no globals table of its
// own, so it does not keep the thread alive and leaves nothing to release.
LuaState::LuaState(LuaState* main, lua_State* thread) :
    m_state(thread),
    m_threadRef(-1),
    m_main(main),
    m_coroutineWrapper(true)
{
}

LuaState::~LuaState()
{
    m_globalsTable = LuaTable();
    if (m_coroutineWrapper || m_state == nullptr)
        return;
    if (m_main == this)
    {
        lua_close(m_state);
        m_state = nullptr;
        return;
    }
    // After luaL_unref the thread may be collected at any time, so the address entry is cleared
    // first and L is not used again.
    lua_State* L = m_state;
    lua_pushlightuserdata(L, L);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    luaL_unref(L, LUA_REGISTRYINDEX, m_threadRef);
    m_threadRef = -1;
}

// The caller owns the result and must delete it before the main wrapper, whose lua_close also
// frees this thread.
LuaState* LuaState::newThread()
{
    return new LuaState(m_state);
}

LuaTable* LuaState::globals()
{
    return m_coroutineWrapper ? &m_main->m_globalsTable : &m_globalsTable;
}

// --- finding wrappers ---------------------------------------------------------

LuaState* LuaState::mainOf(lua_State* state)
{
    void* data = nullptr;
    // The allocator marks the interpreters created here: one made with another allocator has user
    // data of an unknown type, which must not be cast to a wrapper.
    if (lua_getallocf(state, &data) != allocate)
        return nullptr;
    return static_cast<LuaState*>(data);
}

LuaState* LuaState::getWrapper(lua_State* state)
{
    LuaState* main = mainOf(state);
    if (main == nullptr || state == main->m_state)
        return main;

    checkStack(state, 4);
    LuaStackRestore restore(state);
    lua_pushlightuserdata(state, state);
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_type(state, -1) == LUA_TLIGHTUSERDATA)
        return static_cast<LuaState*>(lua_touserdata(state, -1));
    lua_pop(state, 1);

    // Threads made by newThread were found above by address. Script coroutines are keyed by the
    // thread object instead, so a new thread at a reused address cannot find an old wrapper.
    lua_pushlightuserdata(state, &s_coroutineWrappersKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    lua_pushthread(state);
    lua_rawget(state, -2);
    if (lua_type(state, -1) == LUA_TUSERDATA)
    {
        LuaState* wrapper = *static_cast<LuaState**>(lua_touserdata(state, -1));
        if (wrapper != nullptr)
            return wrapper;
    }
    lua_pop(state, 1);

    lua_pushthread(state);
    LuaState** slot = static_cast<LuaState**>(lua_newuserdata(state, sizeof(LuaState*)));
    *slot = nullptr;
    // The metatable is set while the slot is still null, and the wrapper is made after it: from
    // then on the userdata owns the wrapper, even if storing the entry fails.
    lua_pushlightuserdata(state, &s_coroutineWrapperMetaKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    lua_setmetatable(state, -2);
    *slot = new LuaState(main, state);
    lua_rawset(state, -3);
    return *slot;
}

void LuaState::getDispatchData(lua_State* state, LuaState** wrapper, LuaFunctor* functor)
{
    *wrapper = getWrapper(state);
    // Words count from 0 and upvalues from 1, so word 0 comes from upvalue 1. The pseudo-indices
    // refer to the running function, so this must be called from inside the closure.
    for (int i = 0; i < LuaFunctor::WORDS; ++i)
        functor->setWord(i, lua_touserdata(state, lua_upvalueindex(i + 1)));
}

int LuaState::collectCoroutineWrapper(lua_State* state)
{
    LuaState** slot = static_cast<LuaState**>(lua_touserdata(state, 1));
    if (slot != nullptr)
    {
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

// Has to be called from a catch block, since a bare throw with no exception being handled ends the
// program. What is noted waits in the main wrapper until resumeThread takes it.
void LuaState::noteNativeException(lua_State* state)
{
    LuaState* main = mainOf(state);
    if (main == nullptr)
        return;
    try
    {
        throw;
    }
    catch (void*)
    {
        // the interpreter's own error (it throws a pointer to its jump record)
    }
    catch (...)
    {
        main->m_nativeException = std::current_exception();
    }
}

// --- stack --------------------------------------------------------------------

void LuaState::checkStack(lua_State* state, int n)
{
    if (!lua_checkstack(state, n))
        throwError(LuaException(Format("Lua stack overflow")));
}

void LuaState::push(int index)
{
    checkStack(m_state, 1);
    lua_pushvalue(m_state, index);
}

bool LuaState::equal(int a, int b)
{
    return lua_equal(m_state, a, b) != 0;
}

bool LuaState::lessThan(int a, int b)
{
    return lua_lessthan(m_state, a, b) != 0;
}

void LuaState::newTable()
{
    checkStack(m_state, 1);
    lua_newtable(m_state);
}

void LuaState::pushNil()
{
    checkStack(m_state, 1);
    lua_pushnil(m_state);
}

void LuaState::pushBoolean(bool value)
{
    checkStack(m_state, 1);
    lua_pushboolean(m_state, value ? 1 : 0);
}

void LuaState::pushNumber(float value)
{
    checkStack(m_state, 1);
    lua_pushnumber(m_state, value);
}

void LuaState::pushLightUserData(void* p)
{
    checkStack(m_state, 1);
    lua_pushlightuserdata(m_state, p);
}

void LuaState::pushString(lua_State* state, const char* text)
{
    checkStack(state, 1);
    lua_pushstring(state, text);
}

void LuaState::pushString(lua_State* state, const lang::String& text)
{
    // c_str() is terminated, so the push ends at the first NUL byte
    checkStack(state, 1);
    lua_pushstring(state, text.c_str());
}

void LuaState::pushTable(lua_State* state, const LuaTable* table)
{
    // getRef is a slot in the registry, so the table must belong to the same interpreter as state.
    checkStack(state, 1);
    if (table == nullptr || !table->isBound())
        lua_pushnil(state);
    else
        lua_rawgeti(state, LUA_REGISTRYINDEX, table->getRef());
}

void LuaState::pushCClosure(lua_CFunction fn, int n)
{
    checkStack(m_state, 1);
    lua_pushcclosure(m_state, fn, n);
}

// --- calls ----------------------------------------------------------------------

void LuaState::protectedCall(lua_State* state, int nargs, int nresults)
{
    // The height below the function, to which a failed call returns. With a top of 5 and 2
    // arguments, base is 2 and the function is at 3; the trampoline goes in at 3, moves the
    // function to 4 and is called with 3 arguments.
    int base = lua_gettop(state) - nargs - 1;
    checkStack(state, 2);
    CallFrame frame = {nresults, nullptr};
    lua_pushlightuserdata(state, &frame);
    lua_pushcclosure(state, callTrampoline, 1);
    lua_insert(state, base + 1);
    int status = lua_pcall(state, nargs + 1, nresults, 0);
    if (status == 0)
        return;
    // What the failed allocation's work left behind is garbage: collect it
    // now, so that the next allocation does not meet the budget again.
    if (status == LUA_ERRMEM)
        lua_gc(state, LUA_GCCOLLECT, 0);
    // Checked before frame.exception, because the trampoline also catches the interpreter's own
    // throw, a pointer to a jump record that is gone by now.
    if (isInterpreterError(status))
        throwErrorValue(state, base);
    lua_settop(state, base);
    if (frame.exception)
        std::rethrow_exception(frame.exception);
    throwError(LuaException(Format("Unknown failure in a Lua call")));
}

void LuaState::throwErrorValue(lua_State* state, int base)
{
    char area[ERROR_AREA_SIZE] = {0};
    if (lua_gettop(state) > base)
    {
        // Strings and numbers become the message; another error value, such as a table, gives an
        // empty one. The text is copied out before lua_settop, after which the string may be
        // collected.
        int t = lua_type(state, -1);
        if (t == LUA_TSTRING || t == LUA_TNUMBER)
            std::snprintf(area, sizeof(area), "%s", lua_tostring(state, -1));
    }
    lua_settop(state, base);
    appendStackTrace(area, ERROR_AREA_SIZE, state);
    throwError(LuaException(Format("{0}", String(area))));
}

int LuaState::resumeThread(lua_State* thread, int nargs, std::exception_ptr* nativeException)
{
    LuaState* main = mainOf(thread);
    std::exception_ptr outer;
    if (main != nullptr)
    {
        // Resumes can nest when one thread's script resumes another. The outer note is set aside
        // and put back, so that each resume sees what its own run left.
        outer = main->m_nativeException;
        main->m_nativeException = nullptr;
    }
    int status = lua_resume(thread, nargs);
    std::exception_ptr noted;
    if (main != nullptr)
    {
        noted = main->m_nativeException;
        main->m_nativeException = outer;
    }
    if (status == 0 || status == LUA_YIELD || isInterpreterError(status))
        return status;
    // A native exception ended the thread: the interpreter left no error
    // value, only whatever lay above the old top; nothing of it is kept.
    lua_settop(thread, 0);
    if (nativeException != nullptr)
        *nativeException = noted;
    return status;
}

int LuaState::resume(int nargs)
{
    std::exception_ptr native;
    int status = resumeThread(m_state, nargs, &native);
    if (status == 0 || status == LUA_YIELD)
        return status;
    // A failed lua_resume does not unwind the thread, so handleError still finds the message on
    // top and the frames for the stack trace.
    if (isInterpreterError(status))
        handleError(m_state);
    if (native)
        std::rethrow_exception(native);
    throwError(LuaException(Format("Unknown failure in a Lua thread")));
}

// --- errors ---------------------------------------------------------------------

int LuaState::handleError(lua_State* state)
{
    // This also serves as the panic function, where it must throw: Lua ends the process if a panic
    // function returns.
    char area[ERROR_AREA_SIZE] = {0};
    if (lua_gettop(state) > 0)
    {
        int t = lua_type(state, -1);
        if (t == LUA_TSTRING || t == LUA_TNUMBER)
            std::snprintf(area, sizeof(area), "%s", lua_tostring(state, -1));
    }
    appendStackTrace(area, ERROR_AREA_SIZE, state);
    // the text is an argument, never a pattern: "{" and "\" stay as they are
    throwError(LuaException(Format("{0}", String(area))));
}

int LuaState::errorFunction(lua_State* state)
{
    // error(message [, level]): the message is the first argument
    if (lua_gettop(state) > 1)
        lua_settop(state, 1);
    return invokeNative(state, [state]() -> int { return handleError(state); });
}

void LuaState::appendStackTrace(char* buffer, int size, lua_State* state)
{
    // The levels the protected calls of this wrapper add are not the
    // scripts' and are left out.
    lua_Debug ar;
    int listed = 0;
    // Level 0 is the running function itself, so the walk starts at its caller. Hidden levels
    // advance level but not listed, so they use up none of the 10 entries.
    for (int level = 1; listed < STACK_LEVELS && lua_getstack(state, level, &ar); ++level)
    {
        bool hasFunction = lua_checkstack(state, 1) != 0;
        lua_getinfo(state, hasFunction ? "Slf" : "Sl", &ar);
        if (hasFunction)
        {
            bool hidden = lua_tocfunction(state, -1) == callTrampoline;
            lua_pop(state, 1);
            if (hidden)
                continue;
        }
        if (listed == 0)
            appendText(buffer, size, "\nCall stack:\n");
        char line[STACK_LINE_SIZE];
        // A script chunk prints as its source name and line, such as "@a.lua(12)"; a C function
        // has no line and prints as "=[C](-1)".
        std::snprintf(line, sizeof(line), "%s(%i)\n", ar.source, ar.currentline);
        appendText(buffer, size, line);
        ++listed;
    }
    appendText(buffer, size, listed > 0 ? "(end)\n" : " (call stack not available)");
}

const char* LuaState::toString(Type type)
{
    switch (type)
    {
    case TYPE_NIL:              return "NIL";
    case TYPE_BOOLEAN:          return "BOOLEAN";
    case TYPE_LIGHTUSERDATA:    return "LIGHTUSERDATA";
    case TYPE_NUMBER:           return "NUMBER";
    case TYPE_STRING:           return "STRING";
    case TYPE_TABLE:            return "TABLE";
    case TYPE_FUNCTION:         return "FUNCTION";
    case TYPE_USERDATA:         return "USERDATA";
    case TYPE_THREAD:           return "THREAD";
    default:                    return "INVALID";
    }
}

int LuaState::checkType(int index, Type expected)
{
    // The match is exact: the string "12" does not pass as a number. An index that holds no value
    // is reported as INVALID.
    int t = lua_type(m_state, index);
    if (t == expected)
        return t;
    char area[CHECK_AREA_SIZE] = {0};
    appendStackTrace(area, CHECK_AREA_SIZE, m_state);
    throwError(LuaException(Format("Excepted type {0} at stack position {1} but found {2}{3}",
        toString(expected), index, toString(static_cast<Type>(t)), area)));
}

void LuaState::incorrectType(int index)
{
    char area[CHECK_AREA_SIZE] = {0};
    appendStackTrace(area, CHECK_AREA_SIZE, m_state);
    throwError(LuaException(Format("Incorrect table type at stack position {0} {1}", index, area)));
}

void* LuaState::getThisPtr(lua_State* state, int index)
{
    // The messages name the index as the caller gave it.
    const int given = index;
    // Turns a relative index into an absolute one, which later pushes do not shift: -2 with a top
    // of 5 becomes 4. Pseudo-indices, LUA_REGISTRYINDEX and below, stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(state) + index + 1;
    int t = lua_type(state, index);
    if (t != LUA_TTABLE)
    {
        char area[CHECK_AREA_SIZE] = {0};
        appendStackTrace(area, CHECK_AREA_SIZE, state);
        throwError(LuaException(Format("Failed to get this pointer because value at stack index {0} is {1} {2}",
            given, toString(static_cast<Type>(t)), area)));
    }
    checkStack(state, 1);
    lua_rawgeti(state, index, 0);
    void* p = lua_type(state, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(state, -1) : nullptr;
    // Kept apart from p, since a stored null pointer counts as found and is returned without an
    // error.
    bool found = lua_type(state, -1) == LUA_TLIGHTUSERDATA;
    lua_pop(state, 1);
    if (!found)
    {
        char area[CHECK_AREA_SIZE] = {0};
        appendStackTrace(area, CHECK_AREA_SIZE, state);
        throwError(LuaException(Format(
            "Failed to get this pointer because table at stack index {0} has no user data zero element {1}",
            given, area)));
    }
    return p;
}

// --- strict operations ------------------------------------------------------------

float LuaState::toNumber(int index)
{
    checkType(index, TYPE_NUMBER);
    return lua_tonumber(m_state, index);
}

bool LuaState::toBoolean(int index)
{
    checkType(index, TYPE_BOOLEAN);
    return lua_toboolean(m_state, index) != 0;
}

const char* LuaState::toString(int index)
{
    // Checking first also keeps lua_tostring from turning a number into a string in place, which
    // would confuse a running next. The pointer is valid while the string stays reachable in the
    // interpreter.
    checkType(index, TYPE_STRING);
    return lua_tostring(m_state, index);
}

void* LuaState::toUserData(int index)
{
    checkType(index, TYPE_USERDATA);
    return lua_touserdata(m_state, index);
}

void* LuaState::toLightUserData(int index)
{
    checkType(index, TYPE_LIGHTUSERDATA);
    return lua_touserdata(m_state, index);
}

LuaTable LuaState::toTable(int index)
{
    checkType(index, TYPE_TABLE);
    checkStack(m_state, 1);
    lua_pushvalue(m_state, index);
    int ref = luaL_ref(m_state, LUA_REGISTRYINDEX);
    // For a coroutine the table is tied to the main wrapper, because the coroutine's own wrapper
    // is deleted with its thread while the table may live on.
    return LuaTable(m_coroutineWrapper ? m_main : this, ref);
}

void LuaState::rawGet(int t)
{
    // t is counted with the key already on top, so a table right below it is -2. The value takes
    // the key's place, so no stack check is needed.
    checkType(t, TYPE_TABLE);
    lua_rawget(m_state, t);
}

void LuaState::rawSet(int t)
{
    checkType(t, TYPE_TABLE);
    lua_rawset(m_state, t);
}

void LuaState::rawGetI(int t, int n)
{
    checkType(t, TYPE_TABLE);
    checkStack(m_state, 1);
    lua_rawgeti(m_state, t, n);
}

void LuaState::rawSetI(int t, int n)
{
    checkType(t, TYPE_TABLE);
    lua_rawseti(m_state, t, n);
}

void LuaState::getTable(int t)
{
    checkType(t, TYPE_TABLE);
    lua_gettable(m_state, t);
}

void LuaState::setTable(int t)
{
    checkType(t, TYPE_TABLE);
    lua_settable(m_state, t);
}

bool LuaState::next(int t)
{
    checkType(t, TYPE_TABLE);
    checkStack(m_state, 1);
    // Replaces the key on top by the next key and its value, so one more slot is enough; a nil key
    // starts the walk. At the end the key is popped, nothing is pushed and the result is false.
    return lua_next(m_state, t) != 0;
}

void LuaState::getFEnv(int f)
{
    checkType(f, TYPE_FUNCTION);
    checkStack(m_state, 1);
    lua_getfenv(m_state, f);
}

void LuaState::setFEnv(int f)
{
    checkType(f, TYPE_FUNCTION);
    // The new environment is on top, and a relative f has to count it. An unbound table was pushed
    // as nil and fails this check.
    checkType(-1, TYPE_TABLE);
    lua_setfenv(m_state, f);
}

lua_CFunction LuaState::toCFunction(int index)
{
    if (!lua_iscfunction(m_state, index))
        throwError(LuaException(Format("Excepted type C-function at stack position {0} but found {1}",
            index, toString(static_cast<Type>(lua_type(m_state, index))))));
    return lua_tocfunction(m_state, index);
}

// --- compiling ------------------------------------------------------------------------

void LuaState::compile(io::InputStream* stream, int size, const lang::String& name, LuaTable* env)
{
    LuaStackRestore restore(m_state);
    checkStack(m_state, 2);
    StreamReader reader;
    reader.stream = stream;
    reader.remaining = size;
    int status = LuaTextLoader::load(m_state, readStream, &reader, name.c_str());
    runChunk(status, env);
}

void LuaState::compile(const char* buffer, int size, const lang::String& name, LuaTable* env)
{
    LuaStackRestore restore(m_state);
    checkStack(m_state, 2);
    // A negative size counts as empty here, while the stream version reads to the end for one.
    size_t length = size > 0 ? static_cast<size_t>(size) : 0;
    int status = LuaTextLoader::loadBuffer(m_state, buffer, length, name.c_str());
    runChunk(status, env);
}

void LuaState::runChunk(int status, LuaTable* env)
{
    if (status != 0)
    {
        const char* text = lua_type(m_state, -1) == LUA_TSTRING ? lua_tostring(m_state, -1) : "";
        throwError(LuaException(Format("Error while compiling Lua: {0}", text)));
    }
    if (env != nullptr)
    {
        pushTable(m_state, env);
        // The chunk lies below env, and lua_setfenv pops env, so the chunk is on top again for the
        // call. Without env it runs with the thread's globals.
        setFEnv(-2);
    }
    protectedCall(m_state, 0, 0);
}

} // namespace lua
