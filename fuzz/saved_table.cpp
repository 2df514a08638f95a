// A saved table file as the game reads it back: decrypted under the save
// key when it decrypts into table text, else read as plain table text, as
// data and never run. Any failure must be a lua::LuaException.
#include <cstddef>
#include <cstdint>

#include "lang/Array.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "orbalune/SavedTableText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static lua::LuaState* lua = new lua::LuaState();
    // The seeds are sealed under this key.
    static const lang::Array<unsigned char> key = [] {
        lang::Array<unsigned char> k(32);
        for (int i = 0; i < 32; ++i)
            k[i] = static_cast<unsigned char>(17 * i + 3);
        return k;
    }();
    lang::Array<unsigned char> stored(static_cast<int>(size));
    for (std::size_t i = 0; i < size; ++i)
        stored[static_cast<int>(i)] = data[i];
    lua::LuaTable into(lua);
    try
    {
        orbalune::SavedTableText::read(into, stored, key, "saved table");
    }
    catch (const lua::LuaException&)
    {
    }
    return 0;
}
