// The text form of script tables: LuaTable::write and its helpers, and
// LuaTable::read, which runs such text with the table as its environment.
//
// The text is Lua that compiles and reads back into an equal table:
// - At the top level (trailingComma false) the text is a sequence of
//   assignment statements, so only keys that are Lua names can be written;
//   other keys are skipped, with a diagnostic note, so that the rest of the
//   file stays readable.
// - Inside a table constructor (trailingComma true) names are written bare,
//   other string keys as ["key"], and numeric and boolean keys as [key]
//   unless the entry continues the list part (the key equals the next
//   position), where the value alone is written.
// - Numbers are written with "%g" when that reads back as the same 32-bit
//   number, else with as many digits as it takes (up to nine); infinities
//   and NaN as the expressions 1/0, -1/0 and 0/0.
// - A table that is already being written further out (the table of a
//   native object holds itself under "this") is written as nil, and so is
//   a table nested beyond what the reader can parse (see below).

#include "lua/LuaTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/InputStream.h"
#include "io/OutputStream.h"
#include "lang/Debug.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaTableReader.h"
#include "lua/LuaState.h"

namespace lua
{

namespace
{

// What the reader can parse. Nested table constructors are parsed
// recursively, and the interpreter stops at 200 levels of nesting (which
// also count the native calls the reading runs in). And while a constructor
// is parsed, registers of the chunk's function (250 of them) hold its table,
// a key that is no constant, the value being parsed, and its bare list
// values not yet stored (the reader stores them 50 at a time). The writer
// counts these registers along the path of tables being written: a list
// value beyond its share of them is written with its index instead (which
// holds no register), and a table that would exceed them, or the nesting
// limit, is written as nil, so that the text always compiles.
const int MAX_NESTING = TABLE_TEXT_MAX_NESTING;
const int REGISTER_BUDGET = 240;
// Bare list values may use only half of it, so that the tables nested
// further in still fit (with their list values written with their indices).
const int LIST_REGISTER_BUDGET = REGISTER_BUDGET / 2;
const int LIST_FLUSH = 50;

const int NUMBER_AREA_SIZE = 32;

// One table being written: the table, and the bare list values written at
// its level that the reader still holds in registers.
struct Level
{
    const void* table;
    int pending;
};

// The tables being written, outermost first, for the writes on this thread.
thread_local std::vector<Level>* s_path = nullptr;

// Puts a table on the path for the duration of its write; the outermost
// write owns the path.
class PathEntry
{
public:
    explicit PathEntry(const void* table) :
        m_owner(s_path == nullptr)
    {
        if (m_owner)
            s_path = &m_path;
        s_path->push_back(Level{table, 0});
    }

    ~PathEntry()
    {
        s_path->pop_back();
        if (m_owner)
            s_path = nullptr;
    }

    PathEntry(const PathEntry&) = delete;
    PathEntry& operator=(const PathEntry&) = delete;

    /** Notes how many bare list values have been written at this level. */
    void setListValues(int count)
    {
        s_path->back().pending = count % LIST_FLUSH;
    }

private:
    bool m_owner;
    std::vector<Level> m_path;
};

bool isOnPath(const void* table)
{
    if (s_path == nullptr)
        return false;
    for (const Level& level : *s_path)
    {
        if (level.table == table)
            return true;
    }
    return false;
}

// The registers the reader holds for the open tables (each: the table, a
// key, and its pending list values).
int registersInUse()
{
    int registers = 0;
    if (s_path != nullptr)
    {
        for (const Level& level : *s_path)
            registers += 2 + level.pending;
    }
    return registers;
}

// Whether one more bare list value (kept in a register, parsed in one)
// fits at the current level.
bool fitsListValue()
{
    return registersInUse() + 2 <= LIST_REGISTER_BUDGET;
}

// Whether a nested table (its table, key and value registers) fits at the
// current place.
bool fitsTable()
{
    int depth = s_path == nullptr ? 0 : static_cast<int>(s_path->size());
    return depth < MAX_NESTING && registersInUse() + 3 <= REGISTER_BUDGET;
}

bool isReservedWord(const char* text)
{
    static const char* const s_words[] =
    {
        "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
        "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
    };
    for (const char* word : s_words)
    {
        if (std::strcmp(text, word) == 0)
            return true;
    }
    return false;
}

bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A Lua name: a letter or underscore, then letters, digits and underscores
// (ASCII only), and no reserved word.
bool isName(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    if (!isNameStart(*p))
        return false;
    for (++p; *p != 0; ++p)
    {
        if (!isNameStart(*p) && !(*p >= '0' && *p <= '9'))
            return false;
    }
    return !isReservedWord(text);
}

// The shortest of "%.6g" ("%g"), "%.7g", "%.8g" and "%.9g" that reads back
// as the same 32-bit number (nine digits always do); infinities and NaN as
// expressions that evaluate to them.
void formatNumber(char* area, int size, lua_Number value)
{
    if (std::isnan(value))
    {
        std::snprintf(area, size, "0/0");
        return;
    }
    if (std::isinf(value))
    {
        std::snprintf(area, size, value > 0 ? "1/0" : "-1/0");
        return;
    }
    for (int digits = 6; digits <= 9; ++digits)
    {
        std::snprintf(area, size, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(area, nullptr) == value)
            return;
    }
}

// Writes a text in double quotes with backslash, double quote, line feed
// and carriage return escaped.
void writeQuoted(io::OutputStream* out, const char* text)
{
    LuaTable::writeChar(out, '"');
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        switch (*p)
        {
        case '\\':
            LuaTable::writeString(out, "\\\\");
            break;
        case '"':
            LuaTable::writeString(out, "\\\"");
            break;
        case '\n':
            LuaTable::writeString(out, "\\n");
            break;
        case '\r':
            LuaTable::writeString(out, "\\r");
            break;
        default:
            LuaTable::writeChar(out, *p);
            break;
        }
    }
    LuaTable::writeChar(out, '"');
}

void writeNumber(io::OutputStream* out, lua_Number value)
{
    char area[NUMBER_AREA_SIZE];
    formatNumber(area, NUMBER_AREA_SIZE, value);
    LuaTable::writeString(out, area);
}

} // namespace

void LuaTable::write(io::OutputStream* out, int margin, bool trailingComma) const
{
    requireBound("write");
    lua_State* L = m_luaState->getState();
    LuaStackRestore restore(L);
    LuaState::checkStack(L, 4);
    pushTable();
    int t = lua_gettop(L);
    PathEntry entry(lua_topointer(L, t));

    // Top-level text is a sequence of statements; nested text is the
    // inside of a table constructor.
    const bool statements = !trailingComma;
    // A run of list values has been written on the current line.
    bool listLineOpen = false;
    // The position the next list value written bare would get on reading.
    lua_Number nextPosition = 1;
    int listValues = 0;

    lua_pushnil(L);
    while (lua_next(L, t) != 0)
    {
        int keyType = lua_type(L, -2);
        const char* name = nullptr;
        bool bracketed = false;
        bool listValue = false;
        if (keyType == LUA_TSTRING)
        {
            name = lua_tostring(L, -2);
            if (std::strcmp(name, "_G") == 0)
            {
                lua_pop(L, 1);
                continue;
            }
            // numerals go in brackets, so that they read back as strings
            bracketed = !isName(name) || lua_isnumber(L, -2);
            if (statements && !isName(name))
            {
                lang::Debug::printf("LuaTable::write: key \"%s\" is not a Lua name, skipped\n", name);
                lua_pop(L, 1);
                continue;
            }
            if (statements)
                bracketed = false;
        }
        else if (keyType == LUA_TNUMBER || keyType == LUA_TBOOLEAN)
        {
            if (statements)
            {
                lang::Debug::printf("LuaTable::write: %s key at the top level, skipped\n",
                                    LuaState::toString(static_cast<LuaState::Type>(keyType)));
                lua_pop(L, 1);
                continue;
            }
            // A list value written with its index leaves nextPosition at its
            // key, which comes no more: every later one is written so too.
            listValue = keyType == LUA_TNUMBER && lua_tonumber(L, -2) == nextPosition && fitsListValue();
        }
        else
        {
            lang::Debug::printf("LuaTable::write: %s key has no text form, skipped\n",
                                LuaState::toString(static_cast<LuaState::Type>(keyType)));
            lua_pop(L, 1);
            continue;
        }

        if (listValue)
        {
            if (listLineOpen)
                writeChar(out, ',');
            else
                writeMargin(out, margin);
            writeValue(out, -1, margin);
            listLineOpen = true;
            nextPosition += 1;
            listValues += 1;
            entry.setListValues(listValues);
        }
        else
        {
            if (listLineOpen)
            {
                writeString(out, ",\n");
                listLineOpen = false;
            }
            writeMargin(out, margin);
            if (name != nullptr && !bracketed)
            {
                writeString(out, name);
            }
            else
            {
                writeChar(out, '[');
                if (name != nullptr)
                    writeQuoted(out, name);
                else if (keyType == LUA_TBOOLEAN)
                    writeString(out, lua_toboolean(L, -2) ? "true" : "false");
                else
                    writeNumber(out, lua_tonumber(L, -2));
                writeChar(out, ']');
            }
            writeString(out, " = ");
            writeValue(out, -1, margin);
            if (trailingComma)
                writeChar(out, ',');
            writeChar(out, '\n');
        }
        lua_pop(L, 1);
    }
}

void LuaTable::writeValue(io::OutputStream* out, int index, int margin) const
{
    requireBound("writeValue");
    lua_State* L = m_luaState->getState();
    switch (lua_type(L, index))
    {
    case LUA_TBOOLEAN:
        writeString(out, lua_toboolean(L, index) ? "true" : "false");
        break;
    case LUA_TNUMBER:
        writeNumber(out, lua_tonumber(L, index));
        break;
    case LUA_TSTRING:
        writeQuoted(out, lua_tostring(L, index));
        break;
    case LUA_TTABLE:
        if (isOnPath(lua_topointer(L, index)))
        {
            lang::Debug::printf("LuaTable::write: table holds itself, written as nil\n");
            writeString(out, "nil");
        }
        else if (!fitsTable())
        {
            lang::Debug::printf("LuaTable::write: table nested beyond what the reader parses, written as nil\n");
            writeString(out, "nil");
        }
        else
        {
            LuaTable nested = m_luaState->toTable(index);
            writeString(out, "{\n");
            nested.write(out, margin + 4, true);
            writeChar(out, '\n');
            writeMargin(out, margin);
            writeChar(out, '}');
        }
        break;
    default:
        writeString(out, "nil");
        break;
    }
}

void LuaTable::writeString(io::OutputStream* out, const char* text)
{
    for (; *text != 0; ++text)
        writeChar(out, static_cast<unsigned char>(*text));
}

void LuaTable::writeMargin(io::OutputStream* out, int count)
{
    for (int i = 0; i < count; ++i)
        writeChar(out, ' ');
}

void LuaTable::writeChar(io::OutputStream* out, int c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    out->write(&byte, 1);
}

void LuaTable::read(io::InputStream* in)
{
    requireBound("read");
    m_luaState->compile(in, in->available(), in->toString(), this);
}

} // namespace lua
