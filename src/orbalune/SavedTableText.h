#ifndef ORBALUNE_SAVEDTABLETEXT_H
#define ORBALUNE_SAVEDTABLETEXT_H

#include "lang/Array.h"
#include "lua/LuaTable.h"

namespace orbalune
{

/**
 * Runs the text of a saved table into a table (the text's global
 * assignments land in it). A saved file comes from outside the program, so
 * the run has budgets of script instructions and of memory: text that
 * loops for ever or keeps growing a string fails like text that does not
 * compile, with lua::LuaException.
 */
class SavedTableText
{
public:
    /** Instructions a saved table's text may run. */
    static const int INSTRUCTION_BUDGET = 20000000;
    /** Kilobytes the interpreter's memory may grow by during one run. */
    static const int MEMORY_BUDGET_KB = 32 * 1024;

    static void run(lua::LuaTable& into, const lang::Array<unsigned char>& text);

    /**
     * A saved file's bytes into the table: decrypted with the key when they
     * decrypt (a positive multiple of 16 bytes) and that text runs, else run
     * as plain text. Throws lua::LuaException when the plain text fails;
     * the table keeps what ran before the failure.
     */
    static void read(lua::LuaTable& into, const lang::Array<unsigned char>& stored,
                     const lang::Array<unsigned char>& key);

    SavedTableText() = delete;
};

} // orbalune

#endif // ORBALUNE_SAVEDTABLETEXT_H
