#ifndef ORBALUNE_SAVEDTABLETEXT_H
#define ORBALUNE_SAVEDTABLETEXT_H

#include "lang/Array.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

namespace orbalune
{

/**
 * The text of a saved table read into a table. A saved file comes from
 * outside the program, so its text is read as data with
 * lua::LuaTableReader, never run: only the table text lua::LuaTable::write
 * produces is taken, and anything else is refused whole.
 */
class SavedTableText
{
public:
    /**
     * A saved file's bytes into the table: read as plain table text when
     * they are table text, else decrypted with the key (a positive multiple
     * of 16 bytes) and that text read. Throws lua::LuaException when neither
     * is table text; the table is then unchanged. name names the file in
     * messages.
     */
    static void read(lua::LuaTable& into, const lang::Array<unsigned char>& stored,
                     const lang::Array<unsigned char>& key, const lang::String& name);

    SavedTableText() = delete;
};

} // orbalune

#endif // ORBALUNE_SAVEDTABLETEXT_H
