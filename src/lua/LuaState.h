#ifndef LUA_LUASTATE_H
#define LUA_LUASTATE_H

#include <cstddef>
#include <exception>

#include "lang/Object.h"
#include "lang/String.h"
#include "lauxlib.h"
#include "lua.h"
#include "lua/LuaTable.h"

namespace io
{
class InputStream;
}

namespace lua
{

class LuaFunctor;

/**
 * The libraries the interpreter opens, in order: base (empty name),
 * package, table, io, os, string, math, then a pair of nulls. The debug
 * library is not opened.
 */
extern const luaL_Reg libsToOpen[];

/**
 * The application's one Lua 5.1 interpreter (the main wrapper), or one
 * coroutine thread of it (a thread wrapper made by newThread).
 *
 * Every native call into scripts (call, the chunk run by compile, resume)
 * is a protected call that rethrows: an exception thrown by a native
 * function the scripts called comes out unchanged, an interpreter error as
 * LuaException with the error text and the scripts' call stack, and the
 * interpreter stays usable afterwards. The script function "error" and the
 * strict conversions throw LuaException at once, with the call stack.
 *
 * The interpreter holds at most MEMORY_BUDGET bytes: its allocator refuses
 * any allocation beyond, which the interpreter raises as its memory error
 * ("not enough memory"), so that no script - not even one native call such
 * as string.rep - can take more. The interpreter stays usable afterwards.
 *
 * Native functions that scripts call should run their body through
 * invokeNative, so that an exception they throw inside a coroutine is
 * handed to the native code that resumed it.
 *
 * Used only by the thread that drives the application.
 */
class LuaState :
    public lang::Object
{
public:
    /** The interpreter's value types, with the interpreter's numbering. */
    enum Type
    {
        TYPE_NONE = LUA_TNONE,
        TYPE_NIL = LUA_TNIL,
        TYPE_BOOLEAN = LUA_TBOOLEAN,
        TYPE_LIGHTUSERDATA = LUA_TLIGHTUSERDATA,
        TYPE_NUMBER = LUA_TNUMBER,
        TYPE_STRING = LUA_TSTRING,
        TYPE_TABLE = LUA_TTABLE,
        TYPE_FUNCTION = LUA_TFUNCTION,
        TYPE_USERDATA = LUA_TUSERDATA,
        TYPE_THREAD = LUA_TTHREAD,
    };

    /** Bytes the interpreter (all of its threads) may hold at once. */
    static constexpr size_t MEMORY_BUDGET = 32u * 1024u * 1024u;

    /**
     * Creates the main interpreter with the libraries of libsToOpen.
     * Throws LuaException "Failed to initialized Lua interpreter".
     */
    LuaState();

    /** Wraps a new coroutine thread of the parent's interpreter. */
    explicit LuaState(lua_State* parent);

    /**
     * The main wrapper closes the interpreter; every LuaTable and LuaObject
     * of it must be gone by then. A thread wrapper lets its thread go.
     */
    ~LuaState() override;

    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    /** A new thread wrapper on this wrapper's state; the caller owns it. */
    LuaState* newThread();

    /** The handle of the table of globals. */
    LuaTable* globals();

    /** The interpreter state this wrapper drives. */
    lua_State* getState() const                 {return m_state;}

    /** The wrapper that owns the interpreter. */
    LuaState* mainState() const                 {return m_main;}

    /** Bytes the interpreter holds now. */
    size_t memoryInUse() const                  {return m_main->m_memoryInUse;}

    /** The most bytes the interpreter has held at once. */
    size_t memoryPeak() const                   {return m_main->m_memoryPeak;}

    // Stack operations: thin layers over the interpreter's own.
    int top() const                             {return lua_gettop(m_state);}
    void setTop(int index)                      {lua_settop(m_state, index);}
    void pop(int n)                             {lua_settop(m_state, -n - 1);}
    void push(int index);
    void insert(int index)                      {lua_insert(m_state, index);}
    void remove(int index)                      {lua_remove(m_state, index);}
    void replace(int index)                     {lua_replace(m_state, index);}

    /** The type code; -1 for no value. */
    int type(int index) const                   {return lua_type(m_state, index);}

    bool isNil(int index) const                 {return lua_type(m_state, index) == LUA_TNIL;}
    bool isBoolean(int index) const             {return lua_type(m_state, index) == LUA_TBOOLEAN;}
    bool isTable(int index) const               {return lua_type(m_state, index) == LUA_TTABLE;}
    bool isFunction(int index) const            {return lua_type(m_state, index) == LUA_TFUNCTION;}
    bool isLightUserData(int index) const       {return lua_type(m_state, index) == LUA_TLIGHTUSERDATA;}
    /** Numbers and strings that convert to numbers. */
    bool isNumber(int index) const              {return lua_isnumber(m_state, index) != 0;}
    /** Strings and numbers. */
    bool isString(int index) const              {return lua_isstring(m_state, index) != 0;}
    bool isCFunction(int index) const           {return lua_iscfunction(m_state, index) != 0;}
    /** Full and light userdata. */
    bool isUserData(int index) const            {return lua_isuserdata(m_state, index) != 0;}

    /** The interpreter's comparisons; equal and lessThan may run metamethods. */
    bool equal(int a, int b);
    bool rawEqual(int a, int b) const           {return lua_rawequal(m_state, a, b) != 0;}
    bool lessThan(int a, int b);

    void newTable();
    void pushNil();
    void pushBoolean(bool value);
    void pushNumber(float value);
    void pushLightUserData(void* p);
    void pushString(const char* text)           {pushString(m_state, text);}
    void pushString(const lang::String& text)   {pushString(m_state, text);}
    static void pushString(lua_State* state, const char* text);
    /** Pushes the text up to its first NUL byte. */
    static void pushString(lua_State* state, const lang::String& text);
    /** Pushes the handle's table; nil for a null pointer or an unbound handle. */
    static void pushTable(lua_State* state, const LuaTable* table);
    void pushCClosure(lua_CFunction fn, int n);
    void pushCFunction(lua_CFunction fn)        {pushCClosure(fn, 0);}

    /**
     * Calls the function below the nargs arguments; see protectedCall.
     * nresults may be LUA_MULTRET.
     */
    void call(int nargs, int nresults)          {protectedCall(m_state, nargs, nresults);}

    /** The pseudo-index of upvalue i. */
    static int upValueIndex(int i)              {return lua_upvalueindex(i);}

    /** The interpreter's status code of this state. */
    int status() const                          {return lua_status(m_state);}

    /**
     * Resumes this thread with nargs arguments on its stack. Returns 0
     * (finished) or LUA_YIELD (yielded). An exception a native function
     * threw inside the thread comes out unchanged; an interpreter error as
     * LuaException.
     */
    int resume(int nargs);

    /** The interpreter's yield; return its result from a native function. */
    int yield(int nresults)                     {return lua_yield(m_state, nresults);}

    // Strict operations: each throws the checkType exception when the value
    // has another type.
    float toNumber(int index);
    bool toBoolean(int index);
    /** The interpreter's text, valid while the value stays on the stack. */
    const char* toString(int index);
    void* toUserData(int index);
    void* toLightUserData(int index);
    /** A new handle with its own registry reference to the table at the index. */
    LuaTable toTable(int index);
    void rawGet(int t);
    void rawSet(int t);
    void rawGetI(int t, int n);
    void rawSetI(int t, int n);
    /** Get and set that honour metatables. */
    void getTable(int t);
    void setTable(int t);
    /** One iteration step with the key on top; false when the iteration is over. */
    bool next(int t);
    void getFEnv(int f);
    void setFEnv(int f);
    /** Throws "Excepted type C-function at stack position {0} but found {1}". */
    lua_CFunction toCFunction(int index);

    /**
     * Returns the type at the index when it is the expected one; otherwise
     * throws "Excepted type {0} at stack position {1} but found {2}{3}"
     * with the call stack as {3}.
     */
    int checkType(int index, Type expected);
    int checkType(int index, int expected)      {return checkType(index, static_cast<Type>(expected));}

    /** Always throws "Incorrect table type at stack position {0} {1}". */
    [[noreturn]] void incorrectType(int index);

    /** The light userdata in element [0] of the table at the index; throws otherwise. */
    static void* getThisPtr(lua_State* state, int index);

    /** The printed name of a type ("NIL", "NUMBER", ..., "INVALID"). */
    static const char* toString(Type type);

    /**
     * Compiles size bytes of the stream's text as a chunk named name and
     * runs it at once, with env's table as its environment when env is not
     * null. Throws "Error while compiling Lua: {0}" for text that does not
     * compile and for precompiled (binary) chunks, which are refused.
     */
    void compile(io::InputStream* stream, int size, const lang::String& name, LuaTable* env);
    void compile(const char* buffer, int size, const lang::String& name, LuaTable* env);

    /**
     * The panic handler and the script function "error": throws LuaException
     * with the text of the top value followed by the call stack. The text is
     * the message itself, never read as a pattern.
     */
    static int handleError(lua_State* state);

    /** Appends the call-stack text (at most ten levels) to the NUL-terminated text in buffer. */
    static void appendStackTrace(char* buffer, int size, lua_State* state);

    /**
     * Finds the wrapper of the running state and reads the three upvalues
     * of the running closure into functor (bound-method dispatch).
     */
    static void getDispatchData(lua_State* state, LuaState** wrapper, LuaFunctor* functor);

    /**
     * The wrapper of any thread of an interpreter made by LuaState(): the
     * main wrapper, a thread wrapper, or, for a coroutine a script created,
     * a wrapper the interpreter keeps for that coroutine while it lives.
     * Null when the state belongs to no LuaState.
     */
    static LuaState* getWrapper(lua_State* state);

    /**
     * Calls the function below the nargs arguments on the state's stack in a
     * protected call and leaves nresults results (LUA_MULTRET: all). An
     * exception thrown by a native function inside is rethrown unchanged;
     * an interpreter error is thrown as LuaException with its text and the
     * call stack (" (call stack not available)" when no script frame is
     * running). The function and arguments are gone in every case.
     */
    static void protectedCall(lua_State* state, int nargs, int nresults);

    /**
     * Runs the body of a native function that scripts call (returns its
     * result count). An exception leaving the body is noted for the native
     * code that resumed the running coroutine, then continues unchanged.
     */
    template <class F>
    static int invokeNative(lua_State* state, F&& body)
    {
        try
        {
            return body();
        }
        catch (...)
        {
            noteNativeException(state);
            throw;
        }
    }

    /** Notes the exception being handled (call only inside a catch block). */
    static void noteNativeException(lua_State* state);

    /**
     * Makes room for n more values on the state's stack; throws LuaException
     * "Lua stack overflow" when the stack cannot grow.
     */
    static void checkStack(lua_State* state, int n);

    /**
     * Resumes a thread of this system's interpreter with nargs arguments on
     * its stack and returns the interpreter's status. When an exception
     * thrown by a native function ended the thread, it is stored in
     * *nativeException (the status is then neither 0, LUA_YIELD nor an
     * interpreter error code) and the thread's stack is emptied.
     */
    static int resumeThread(lua_State* thread, int nargs, std::exception_ptr* nativeException);

private:
    /** A wrapper for a coroutine a script created, owned by the interpreter. */
    LuaState(LuaState* main, lua_State* thread);

    /** The interpreter's allocator (its user data is the main wrapper): the budget is kept here. */
    static void* allocate(void* data, void* block, size_t oldSize, size_t newSize);

    /** Asks for a whole collection when memory nears the budget (see allocate). */
    void collectBeforeTheBudget(size_t wanted);

    void openLibraries();
    void runChunk(int status, LuaTable* env);
    static LuaState* mainOf(lua_State* state);
    static int errorFunction(lua_State* state);
    static int collectCoroutineWrapper(lua_State* state);
    [[noreturn]] static void throwErrorValue(lua_State* state, int base);

    friend class LuaTable;

    lua_State* m_state;
    LuaTable m_globalsTable;
    int m_threadRef;
    LuaState* m_main;
    bool m_coroutineWrapper;
    std::exception_ptr m_nativeException;
    // The memory of the interpreter, kept by the main wrapper's allocator.
    size_t m_memoryInUse = 0;
    size_t m_memoryPeak = 0;
    /** The least memory held since the last whole collection was asked for. */
    size_t m_memoryLow = 0;
    /** The interpreter's step multiplier while whole collections are asked for. */
    int m_stepMultiplier = 0;
    bool m_wholeCollections = false;
};

} // namespace lua

#endif // LUA_LUASTATE_H
