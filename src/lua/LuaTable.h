#ifndef LUA_LUATABLE_H
#define LUA_LUATABLE_H

#include "lang/Object.h"
#include "lang/String.h"

namespace io
{
class InputStream;
class OutputStream;
}

namespace lua
{

class LuaState;
class LuaTableVisitor;

/**
 * Native handle of a script table: holds a registry reference to the table,
 * so the table lives at least as long as the handle. Handles are plain
 * values; copying one takes a new reference to the same table.
 *
 * Every access is raw (metatables are never consulted) and leaves the
 * script stack as it found it, except pushMember, which leaves the value.
 *
 * Reading is lenient: a missing or mistyped field gives false, 0 or the
 * empty string. On an unbound handle the getters and tests behave as on
 * an empty table and size() is 0; the setters, remove, pushMember and
 * getTable throw LuaException.
 *
 * Every handle must be destroyed before the interpreter (LuaState) that
 * holds its table.
 */
class LuaTable :
    public lang::Object
{
public:
    /** Unbound: no state, no table. */
    LuaTable();

    /**
     * A new empty table of the state's interpreter; unbound when state is
     * null. A handle made through the wrapper of a script-created coroutine
     * belongs to the interpreter's main wrapper.
     */
    explicit LuaTable(LuaState* state);

    /** A new reference to the other handle's table (unbound if it has none). */
    LuaTable(const LuaTable& other);

    /** Takes a new reference first, then lets the old one go: self-assignment keeps the table. */
    LuaTable& operator=(const LuaTable& other);

    ~LuaTable() override;

    /** The wrapper whose interpreter holds the table; null when unbound. */
    LuaState* getLuaState() const               {return m_luaState;}

    /** The registry reference; -1 when the handle holds no table. */
    int getRef() const                          {return m_ref;}

    /** True when the handle refers to a table of a live interpreter. */
    bool isBound() const;

    bool isBoolean(const char* key) const;
    bool isBoolean(const lang::String& key) const;
    bool isBoolean(int key) const;

    bool isTable(const char* key) const;
    bool isTable(const lang::String& key) const;
    bool isTable(int key) const;

    bool isNil(const char* key) const;
    bool isNil(const lang::String& key) const;
    bool isNil(int key) const;

    /** True for numbers and for strings that convert to numbers. */
    bool isNumber(const char* key) const;
    bool isNumber(const lang::String& key) const;
    bool isNumber(int key) const;

    /** True for strings and numbers. */
    bool isString(const char* key) const;
    bool isString(const lang::String& key) const;
    bool isString(int key) const;

    /** False for nil and false, true for every other value (0 and "" included). */
    bool getBoolean(const char* key) const;
    bool getBoolean(const lang::String& key) const;
    bool getBoolean(int key) const;

    /** The number; a numeric string is converted; 0 for every other value. */
    float getNumber(const char* key) const;
    float getNumber(const lang::String& key) const;
    float getNumber(int key) const;

    /** A string's text, a number's "%.6g" text, or the empty string. */
    lang::String getString(const char* key) const;
    lang::String getString(const lang::String& key) const;
    lang::String getString(int key) const;

    /**
     * A new bound handle on the field's table. Throws LuaException
     * "Tried to get value {0} from table, but type was {1} instead of {2}"
     * when the field is not a table.
     */
    LuaTable getTable(const char* key) const;
    LuaTable getTable(const lang::String& key) const;
    LuaTable getTable(int key) const;

    void setBoolean(const char* key, bool value);
    void setBoolean(const lang::String& key, bool value);
    void setBoolean(int key, bool value);

    void setNumber(const char* key, float value);
    void setNumber(const lang::String& key, float value);
    void setNumber(int key, float value);

    void setString(const char* key, const char* value);
    void setString(const char* key, const lang::String& value);
    void setString(const lang::String& key, const char* value);
    void setString(const lang::String& key, const lang::String& value);
    void setString(int key, const char* value);
    void setString(int key, const lang::String& value);

    /** Stores the referred table; a null pointer or an unbound handle removes the field. */
    void setTable(const char* key, const LuaTable* value);
    void setTable(const char* key, const LuaTable& value);
    void setTable(const lang::String& key, const LuaTable* value);
    void setTable(const lang::String& key, const LuaTable& value);
    void setTable(int key, const LuaTable* value);
    void setTable(int key, const LuaTable& value);

    /** Stores nil. */
    void remove(const char* key);
    void remove(const lang::String& key);
    void remove(int key);

    /** Pushes the field's value (nil when absent) and leaves it on the stack. */
    void pushMember(const char* key) const;
    void pushMember(const lang::String& key) const;
    void pushMember(int key) const;

    /** The number of entries of every key kind ("_G" included). */
    int size() const;

    /**
     * Walks the table and its nested tables ("_G" skipped). Throws the
     * checkType exception (NUMBER expected at -2) for a key that is
     * neither a string nor a number.
     */
    void traverse(LuaTableVisitor& visitor);

    /** Writes the table as Lua text (one assignment line per string key). */
    void write(io::OutputStream* out, int margin, bool trailingComma) const;

    /** Runs the stream's remaining text with this table as its environment. */
    void read(io::InputStream* in);

    /** Writes the value at a stack index as Lua text. */
    void writeValue(io::OutputStream* out, int index, int margin) const;

    static void writeString(io::OutputStream* out, const char* text);
    static void writeMargin(io::OutputStream* out, int count);
    static void writeChar(io::OutputStream* out, int c);

protected:
    /** Adopts a registry reference taken by the caller. */
    LuaTable(LuaState* state, int ref);

    /** Pushes the table (raw registry read); the handle must be bound. */
    void pushTable() const;

    LuaState* m_luaState;
    int m_ref;

    friend class LuaState;

private:
    void release();
    /** Throws LuaException when the handle is unbound; op names the operation. */
    void requireBound(const char* op) const;
    void walk(LuaTableVisitor& visitor);
};

} // namespace lua

#endif // LUA_LUATABLE_H
