/*
 * Gives native code a handle on an interpreter table, held through an integer reference in the Lua
 * registry that keeps the table from being collected. Copying a handle makes a second reference to
 * the same table, not a second table, and each bound handle gives back its own reference when it
 * goes. Field access runs through a few templates that push the table, work on it with raw
 * operations, so no metamethods run, and put the stack back. On an unbound handle the tests and
 * plain getters answer with a fallback, while getTable, the setters and pushMember throw
 * LuaException. traverse walks a table and its nested tables, reporting to a visitor.
 */
#include "lua/LuaTable.h"

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTableVisitor.h"

using namespace lang;

namespace lua
{

namespace
{

// Reads the field of the table on top (raw) and pushes its value.
void pushField(lua_State* L, const char* key)
{
    // lua_rawget replaces the key with the value, so afterwards the table is at -2 and the value
    // on top, nil when the field is missing.
    lua_pushstring(L, key);
    lua_rawget(L, -2);
}

void pushField(lua_State* L, const String& key)
{
    // Passing the key as C text means that it counts only up to its first NUL byte; storeField
    // does the same, so reads and writes agree.
    pushField(L, key.c_str());
}

void pushField(lua_State* L, int key)
{
    lua_rawgeti(L, -1, key);
}

// Stores the value that push puts on the stack under the key of the table
// on top (raw).
template <class F>
void storeField(lua_State* L, const char* key, F push)
{
    // lua_rawset expects the key below the value, so the key is pushed first and push must add
    // exactly one value. Both are consumed, and the table is on top again.
    lua_pushstring(L, key);
    push(L);
    lua_rawset(L, -3);
}

template <class F>
void storeField(lua_State* L, const String& key, F push)
{
    storeField(L, key.c_str(), push);
}

template <class F>
void storeField(lua_State* L, int key, F push)
{
    // An integer key is not pushed, so the table is at -2 here, not at -3 as in the text form.
    push(L);
    lua_rawseti(L, -2, key);
}

// These overloads let the templates below put any of the three key types into an error message
// under one name.
Formattable keyArgument(const char* key)        {return Formattable(key);}
Formattable keyArgument(const String& key)      {return Formattable(key);}
Formattable keyArgument(int key)                {return Formattable(key);}

// Runs read on the field's value (on top), with the stack put back after;
// an unbound handle gives the fallback.
template <class Key, class R, class F>
R readField(const LuaTable& table, const Key& key, R fallback, F read)
{
    if (!table.isBound())
        return fallback;
    lua_State* L = table.getLuaState()->getState();
    // Room is secured before the first push, since the interpreter's push functions do not grow
    // the stack themselves.
    LuaState::checkStack(L, 3);
    LuaStackRestore restore(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, table.getRef());
    pushField(L, key);
    // The result is built before the guard puts the stack back, so read must not return a pointer
    // to interpreter text; fieldString returns a copy for this reason.
    return read(L);
}

template <class Key, class F>
void writeField(const LuaTable& table, const Key& key, F push)
{
    // Unlike a read, a write to an unbound handle has no harmless answer, so it throws and names
    // the key.
    if (!table.isBound())
        throwError(LuaException(Format("Tried to set value {0} in a table handle that refers to no table",
            keyArgument(key))));
    lua_State* L = table.getLuaState()->getState();
    LuaState::checkStack(L, 4);
    LuaStackRestore restore(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, table.getRef());
    storeField(L, key, push);
}

// The boolean, table and nil tests compare the exact type, whereas the number and string tests
// further down also accept values that Lua converts.
bool fieldIsBoolean(lua_State* L)       {return lua_type(L, -1) == LUA_TBOOLEAN;}
bool fieldIsTable(lua_State* L)         {return lua_type(L, -1) == LUA_TTABLE;}
bool fieldIsNil(lua_State* L)           {return lua_type(L, -1) == LUA_TNIL;}
// True for text that reads as a number as well: a field holding "12" passes both this test and
// fieldIsString.
bool fieldIsNumber(lua_State* L)        {return lua_isnumber(L, -1) != 0;}
// True for numbers too, because Lua can turn any number into text.
bool fieldIsString(lua_State* L)        {return lua_isstring(L, -1) != 0;}
// Follows Lua's truth rule: nil and false give false, anything else gives true, including 0 and
// the empty string.
bool fieldBoolean(lua_State* L)         {return lua_toboolean(L, -1) != 0;}
// Converts numeric text, and gives 0 for a value that is not a number, so a missing field and a
// stored 0 look alike.
float fieldNumber(lua_State* L)         {return lua_tonumber(L, -1);}

String fieldString(lua_State* L)
{
    // lua_tostring writes a number as "%.6g" (on this temporary copy)
    if (!lua_isstring(L, -1))
        return String();
    return String(lua_tostring(L, -1));
}

// A new registry reference to the field's table; throws when it is none.
template <class Key>
int tableFieldRef(const LuaTable& table, const Key& key)
{
    // Starts as nil so that an unbound handle is reported in the same way as a missing field.
    int type = LUA_TNIL;
    int ref = -1;
    if (table.isBound())
    {
        lua_State* L = table.getLuaState()->getState();
        LuaState::checkStack(L, 3);
        LuaStackRestore restore(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, table.getRef());
        pushField(L, key);
        // Kept for the message, which is built after the guarded block has ended and the value is
        // off the stack.
        type = lua_type(L, -1);
        if (type == LUA_TTABLE)
            ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    // Covers both the unbound handle and a field of another type. The throw stands outside the
    // block, so the stack is already put back by then.
    if (ref < 0)
        throwError(LuaException(Format("Tried to get value {0} from table, but type was {1} instead of {2}",
            keyArgument(key), LuaState::toString(static_cast<LuaState::Type>(type)), "TABLE")));
    // The caller owns this reference; getTable hands it straight to a new handle, which releases
    // it.
    return ref;
}

} // namespace

// --- lifetime -----------------------------------------------------------------

LuaTable::LuaTable() :
    m_luaState(nullptr),
    m_ref(-1)
{
}

LuaTable::LuaTable(LuaState* state) :
    m_luaState(nullptr),
    m_ref(-1)
{
    // A null state leaves the handle unbound, the same as default construction.
    if (state == nullptr)
        return;
    // a coroutine's wrapper lives only as long as its coroutine
    m_luaState = state->m_coroutineWrapper ? state->m_main : state;
    lua_State* L = m_luaState->getState();
    LuaState::checkStack(L, 1);
    lua_newtable(L);
    // luaL_ref pops the new table, so the constructor leaves the stack as it found it.
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Takes over an existing reference instead of making one. The handle will release it, so the
// caller must not release it as well or give it to a second handle.
LuaTable::LuaTable(LuaState* state, int ref) :
    m_luaState(state),
    m_ref(ref)
{
}

// Starts unbound and takes a reference of its own only if other is bound. Both handles then see
// the same fields, and either may be destroyed first.
LuaTable::LuaTable(const LuaTable& other) :
    lang::Object(),
    m_luaState(other.m_luaState),
    m_ref(-1)
{
    if (other.isBound())
    {
        lua_State* L = m_luaState->getState();
        LuaState::checkStack(L, 1);
        other.pushTable();
        m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

// The new reference is taken before the old one is released. This makes self-assignment work, as
// the table is referenced throughout, and it leaves this handle unchanged if taking the reference
// throws.
LuaTable& LuaTable::operator=(const LuaTable& other)
{
    LuaState* state = nullptr;
    int ref = -1;
    if (other.isBound())
    {
        state = other.m_luaState;
        lua_State* L = state->getState();
        LuaState::checkStack(L, 1);
        other.pushTable();
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    release();
    m_luaState = state;
    m_ref = ref;
    return *this;
}

LuaTable::~LuaTable()
{
    release();
}

void LuaTable::release()
{
    // The wrapper is read here to reach the interpreter, so it must still exist when a bound
    // handle is destroyed or assigned to.
    if (m_ref >= 0 && m_luaState != nullptr && m_luaState->getState() != nullptr)
    {
        lua_State* L = m_luaState->getState();
        // never throws: without room on the stack the reference is left to
        // the interpreter's close
        if (lua_checkstack(L, 2))
            luaL_unref(L, LUA_REGISTRYINDEX, m_ref);
    }
    // Marks the handle unbound, so a second release does nothing and the same reference is not
    // given back twice.
    m_ref = -1;
}

bool LuaTable::isBound() const
{
    // All three conditions are needed before the state and the reference may be used; the methods
    // here test this first and then go on without further null checks.
    return m_luaState != nullptr && m_luaState->getState() != nullptr && m_ref >= 0;
}

void LuaTable::requireBound(const char* op) const
{
    if (!isBound())
        throwError(LuaException(Format("Table operation {0} on a handle that refers to no table", op)));
}

void LuaTable::pushTable() const
{
    // Checks neither the binding nor the room on the stack; the callers here do both beforehand.
    lua_rawgeti(m_luaState->getState(), LUA_REGISTRYINDEX, m_ref);
}

// --- tests and lenient getters -------------------------------------------------

bool LuaTable::isBoolean(const char* key) const             {return readField(*this, key, false, fieldIsBoolean);}
bool LuaTable::isBoolean(const lang::String& key) const     {return readField(*this, key, false, fieldIsBoolean);}
bool LuaTable::isBoolean(int key) const                     {return readField(*this, key, false, fieldIsBoolean);}

bool LuaTable::isTable(const char* key) const               {return readField(*this, key, false, fieldIsTable);}
bool LuaTable::isTable(const lang::String& key) const       {return readField(*this, key, false, fieldIsTable);}
bool LuaTable::isTable(int key) const                       {return readField(*this, key, false, fieldIsTable);}

// The fallback is true here and false in the other tests, so an unbound handle behaves like a
// table without fields.
bool LuaTable::isNil(const char* key) const                 {return readField(*this, key, true, fieldIsNil);}
bool LuaTable::isNil(const lang::String& key) const         {return readField(*this, key, true, fieldIsNil);}
bool LuaTable::isNil(int key) const                         {return readField(*this, key, true, fieldIsNil);}

bool LuaTable::isNumber(const char* key) const              {return readField(*this, key, false, fieldIsNumber);}
bool LuaTable::isNumber(const lang::String& key) const      {return readField(*this, key, false, fieldIsNumber);}
bool LuaTable::isNumber(int key) const                      {return readField(*this, key, false, fieldIsNumber);}

bool LuaTable::isString(const char* key) const              {return readField(*this, key, false, fieldIsString);}
bool LuaTable::isString(const lang::String& key) const      {return readField(*this, key, false, fieldIsString);}
bool LuaTable::isString(int key) const                      {return readField(*this, key, false, fieldIsString);}

bool LuaTable::getBoolean(const char* key) const            {return readField(*this, key, false, fieldBoolean);}
bool LuaTable::getBoolean(const lang::String& key) const    {return readField(*this, key, false, fieldBoolean);}
bool LuaTable::getBoolean(int key) const                    {return readField(*this, key, false, fieldBoolean);}

// 0 stands for an unbound handle, a missing field and a value that is no number; callers that must
// tell these apart use isNumber first.
float LuaTable::getNumber(const char* key) const            {return readField(*this, key, 0.0f, fieldNumber);}
float LuaTable::getNumber(const lang::String& key) const    {return readField(*this, key, 0.0f, fieldNumber);}
float LuaTable::getNumber(int key) const                    {return readField(*this, key, 0.0f, fieldNumber);}

// Numbers come back as text, and other types, like an unbound handle, as an empty String.
String LuaTable::getString(const char* key) const           {return readField(*this, key, String(), fieldString);}
String LuaTable::getString(const lang::String& key) const   {return readField(*this, key, String(), fieldString);}
String LuaTable::getString(int key) const                   {return readField(*this, key, String(), fieldString);}

// The returned handle has its own reference, so it stays valid after this handle is gone or the
// field is overwritten. Anything but a table in the field throws.
LuaTable LuaTable::getTable(const char* key) const          {return LuaTable(m_luaState, tableFieldRef(*this, key));}
LuaTable LuaTable::getTable(const lang::String& key) const  {return LuaTable(m_luaState, tableFieldRef(*this, key));}
LuaTable LuaTable::getTable(int key) const                  {return LuaTable(m_luaState, tableFieldRef(*this, key));}

// --- setters ----------------------------------------------------------------------

namespace
{

// The Push types carry a value into storeField, which calls them once the stack is ready for it.
// Each adds exactly one value.
struct PushBoolean
{
    bool value;
    void operator()(lua_State* L) const     {lua_pushboolean(L, value ? 1 : 0);}
};

struct PushNumber
{
    float value;
    void operator()(lua_State* L) const     {lua_pushnumber(L, value);}
};

// Borrows the text for the length of the write; Lua makes its own copy. A null pointer is pushed
// as nil, so it clears the field.
struct PushText
{
    const char* value;
    void operator()(lua_State* L) const     {lua_pushstring(L, value);}
};

// A null pointer or an unbound handle is pushed as nil, so setting such a value removes the field.
struct PushTable
{
    const LuaTable* value;
    void operator()(lua_State* L) const     {LuaState::pushTable(L, value);}
};

struct PushNil
{
    void operator()(lua_State* L) const     {lua_pushnil(L);}
};

} // namespace

void LuaTable::setBoolean(const char* key, bool value)          {writeField(*this, key, PushBoolean{value});}
void LuaTable::setBoolean(const lang::String& key, bool value)  {writeField(*this, key, PushBoolean{value});}
void LuaTable::setBoolean(int key, bool value)                  {writeField(*this, key, PushBoolean{value});}

void LuaTable::setNumber(const char* key, float value)          {writeField(*this, key, PushNumber{value});}
void LuaTable::setNumber(const lang::String& key, float value)  {writeField(*this, key, PushNumber{value});}
void LuaTable::setNumber(int key, float value)                  {writeField(*this, key, PushNumber{value});}

void LuaTable::setString(const char* key, const char* value)                    {writeField(*this, key, PushText{value});}
void LuaTable::setString(const char* key, const lang::String& value)            {writeField(*this, key, PushText{value.c_str()});}
void LuaTable::setString(const lang::String& key, const char* value)            {writeField(*this, key, PushText{value});}
void LuaTable::setString(const lang::String& key, const lang::String& value)    {writeField(*this, key, PushText{value.c_str()});}
void LuaTable::setString(int key, const char* value)                            {writeField(*this, key, PushText{value});}
void LuaTable::setString(int key, const lang::String& value)                    {writeField(*this, key, PushText{value.c_str()});}

// Stores the table itself, not a copy: later changes through value show up in this field as well.
void LuaTable::setTable(const char* key, const LuaTable* value)                 {writeField(*this, key, PushTable{value});}
void LuaTable::setTable(const char* key, const LuaTable& value)                 {writeField(*this, key, PushTable{&value});}
void LuaTable::setTable(const lang::String& key, const LuaTable* value)         {writeField(*this, key, PushTable{value});}
void LuaTable::setTable(const lang::String& key, const LuaTable& value)         {writeField(*this, key, PushTable{&value});}
void LuaTable::setTable(int key, const LuaTable* value)                         {writeField(*this, key, PushTable{value});}
void LuaTable::setTable(int key, const LuaTable& value)                         {writeField(*this, key, PushTable{&value});}

// Assigning nil is how Lua deletes a field, and a missing key is no error. Integer keys do not
// move up: removing 2 from 1, 2, 3 leaves 1 and 3.
void LuaTable::remove(const char* key)                          {writeField(*this, key, PushNil());}
void LuaTable::remove(const lang::String& key)                  {writeField(*this, key, PushNil());}
void LuaTable::remove(int key)                                  {writeField(*this, key, PushNil());}

// --- pushMember, size, traverse -------------------------------------------------

namespace
{

template <class Key>
void pushMemberOf(const LuaTable& table, const Key& key)
{
    if (!table.isBound())
        throwError(LuaException(Format("Tried to push value {0} of a table handle that refers to no table",
            keyArgument(key))));
    lua_State* L = table.getLuaState()->getState();
    // No guard is used here, because the value has to stay on the stack after the return.
    LuaState::checkStack(L, 3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, table.getRef());
    pushField(L, key);
    // Takes the table out from under the value, so exactly one value is left, nil for a missing
    // field. It lies on the stack of the handle's own state, and the caller pops it.
    lua_remove(L, -2);
}

} // namespace

void LuaTable::pushMember(const char* key) const            {pushMemberOf(*this, key);}
void LuaTable::pushMember(const lang::String& key) const    {pushMemberOf(*this, key);}
void LuaTable::pushMember(int key) const                    {pushMemberOf(*this, key);}

// Counts by visiting the entries, so the cost grows with the table. Keys of any type count, unlike
// Lua's length operator: {10, 20, x = 1} gives 3.
int LuaTable::size() const
{
    if (!isBound())
        return 0;
    lua_State* L = m_luaState->getState();
    LuaState::checkStack(L, 4);
    LuaStackRestore restore(L);
    pushTable();
    // A nil key asks lua_next for the first entry.
    lua_pushnil(L);
    int count = 0;
    while (lua_next(L, -2) != 0)
    {
        ++count;
        // Drops the value but keeps the key, which lua_next needs to find the next entry.
        lua_pop(L, 1);
    }
    return count;
}

void LuaTable::traverse(LuaTableVisitor& visitor)
{
    // beginTraversal and endTraversal are called even for an unbound handle, so the visitor sees
    // an empty table. If the visitor throws, endTraversal is not reached.
    visitor.beginTraversal();
    if (isBound())
    {
        lua_State* L = m_luaState->getState();
        LuaState::checkStack(L, 1);
        LuaStackRestore restore(L);
        pushTable();
        walk(visitor);
    }
    visitor.endTraversal();
}

// Walks the table on top of the stack; nested tables by recursion, each
// level guarded so that the stack is put back on every way out.
void LuaTable::walk(LuaTableVisitor& visitor)
{
    lua_State* L = m_luaState->getState();
    // Every level of nesting asks for its own room, since the outer levels keep their table, key
    // and value on the stack meanwhile.
    LuaState::checkStack(L, 4);
    LuaStackRestore restore(L);
    // An absolute index, because the key and value pushed above the table would shift a relative
    // one.
    int table = lua_gettop(L);
    lua_pushnil(L);
    // lua_next allows existing fields to be changed or cleared during the loop, but a visitor must
    // not add new keys to a table being walked.
    while (lua_next(L, table) != 0)
    {
        const char* name = nullptr;
        int index = 0;
        bool named;
        // The type is tested before any text conversion: lua_tostring on a number key would change
        // the key in place and break the next lua_next.
        if (lua_type(L, -2) == LUA_TSTRING)
        {
            name = lua_tostring(L, -2);
            named = true;
            // The table of globals contains itself under "_G", and entering it would recurse
            // without end. The name is skipped at every level, whatever its value.
            if (name[0] == '_' && name[1] == 'G' && name[2] == 0)
            {
                lua_pop(L, 1);
                continue;
            }
        }
        else
        {
            // a key beyond the int range has no index: like a negative one
            // it goes through the name forms without a name
            float key = m_luaState->toNumber(-2);
            // Keys above -1 and below 2 to the power of 31 get an index, cut towards zero: 3 gives
            // 3, 2.7 gives 2 and -0.5 gives 0. Key -1 fails the test and is passed on with a null
            // name. toNumber has already thrown for a key that is neither text nor a number.
            named = !(key > -1.0f && key < 2147483648.0f);
            index = named ? 0 : static_cast<int>(key);
        }
        switch (lua_type(L, -1))
        {
        case LUA_TNIL:
            if (named) visitor.onNil(name); else visitor.onNil(index);
            break;
        case LUA_TBOOLEAN:
            if (named) visitor.onBoolean(name, lua_toboolean(L, -1) != 0);
            else visitor.onBoolean(index, lua_toboolean(L, -1) != 0);
            break;
        case LUA_TNUMBER:
            if (named) visitor.onNumber(name, static_cast<double>(lua_tonumber(L, -1)));
            else visitor.onNumber(index, static_cast<double>(lua_tonumber(L, -1)));
            break;
        case LUA_TSTRING:
            // The text belongs to the interpreter and is sure to last only while the value is on
            // the stack, so a visitor must copy what it wants to keep.
            if (named) visitor.onString(name, lua_tostring(L, -1));
            else visitor.onString(index, lua_tostring(L, -1));
            break;
        case LUA_TTABLE:
            // Only the name is passed on, so a table under a number key is announced with a null
            // name.
            visitor.beginTable(name);
            // The nested table is on top, as walk expects, and the inner guard leaves it there for
            // the pop at the end of this round.
            walk(visitor);
            visitor.endTable();
            break;
        // Functions, userdata and threads are passed over without telling the visitor.
        default:
            break;
        }
        lua_pop(L, 1);
    }
}

} // namespace lua
