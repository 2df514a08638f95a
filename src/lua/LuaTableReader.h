#ifndef LUA_LUATABLEREADER_H
#define LUA_LUATABLEREADER_H

#include "lang/String.h"

namespace lua
{

class LuaTable;

/**
 * The deepest nesting of table text: the table the text describes counts
 * as level 1, each table constructor inside it one more. LuaTable::write
 * writes a table that would go deeper as nil; LuaTableReader refuses it.
 */
const int TABLE_TEXT_MAX_NESTING = 150;

/** The longest table text LuaTableReader takes; longer text is refused unparsed. */
const int TABLE_TEXT_MAX_BYTES = 1024 * 1024;

/**
 * Reads table text (what LuaTable::write produces) as data: nothing of it
 * is ever compiled or run, so text from outside (a downloaded level) can
 * neither loop nor exhaust memory beyond its own size.
 *
 * The grammar is exactly the writer's:
 *     text       = { Name "=" value }
 *     value      = "true" | "false" | "nil" | number | string | table
 *     number     = ["-"] numeral | "1/0" | "-1/0" | "0/0"
 *     table      = "{" [ field { "," field } [","] ] "}"
 *     field      = Name "=" value | "[" key "]" "=" value | value
 *     key        = string | number | "true" | "false"
 * with any whitespace between tokens (a line feed, a carriage return and
 * either pair of the two end a line). Name is a Lua name (ASCII letters,
 * digits and "_", not starting with a digit, no reserved word); numeral is
 * a decimal numeral (digits with an optional fraction and exponent),
 * converted as the interpreter converts it (strtof); a string is
 * double-quoted, holds no line end and no zero byte, and knows only the
 * escapes \\ \" \n and \r. A list value takes the next position 1, 2, ...
 * of its table (nil included).
 *
 * Refused, with lua::LuaException "Table text {name} refused at line {n}:
 * {reason}": everything else (other statements, expressions, calls,
 * comments, other quotes and escapes, a precompiled chunk), a NaN or nil
 * key, a key given twice in one table (a list position included), tables
 * nested deeper than TABLE_TEXT_MAX_NESTING, and text longer than
 * TABLE_TEXT_MAX_BYTES.
 */
class LuaTableReader
{
public:
    /** Checks the text without the interpreter (any thread). Throws LuaException when it is refused. */
    static void check(const void* text, int size, const lang::String& name);

    /**
     * Assigns the text's fields to the table through the interpreter's C
     * API, as running the text with the table as its environment would:
     * fields the text does not name keep their values. A refused text
     * throws LuaException and leaves the table unchanged. The interpreter's
     * thread only.
     */
    static void read(LuaTable& into, const void* text, int size, const lang::String& name);

    LuaTableReader() = delete;
};

} // namespace lua

#endif // LUA_LUATABLEREADER_H
