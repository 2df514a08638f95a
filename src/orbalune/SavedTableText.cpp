#include "orbalune/SavedTableText.h"

#include <exception>

#include "io/AESUtil.h"
#include "lua/LuaException.h"
#include "lua/LuaTableReader.h"

namespace orbalune
{

void SavedTableText::read(lua::LuaTable& into, const lang::Array<unsigned char>& stored,
                          const lang::Array<unsigned char>& key, const lang::String& name)
{
    // Bytes that are table text as they stand are a plain file: sealed bytes
    // practically never are, while plain text of whole cipher blocks
    // "decrypts" too, into garbage or, with a last byte of 16 or more, into
    // an empty text that would read as an empty table. A refused text
    // leaves the table as it was.
    std::exception_ptr refusedAsPlain;
    try
    {
        lua::LuaTableReader::read(into, stored.data(), stored.size(), name);
        return;
    }
    catch (const lua::LuaException&)
    {
        refusedAsPlain = std::current_exception();
    }
    lang::Array<unsigned char> plain;
    if (!lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(key, stored, plain))
        std::rethrow_exception(refusedAsPlain);
    lua::LuaTableReader::read(into, plain.data(), plain.size(), name);
}

} // orbalune
