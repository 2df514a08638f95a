#include "orbalune/SavedTableText.h"

#include "io/AESUtil.h"
#include "io/ByteArrayInputStream.h"
#include "lauxlib.h"
#include "lua.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"

namespace orbalune
{

namespace
{

// The hook fires every HOOK_STEP instructions, often enough that a string
// doubled in every step cannot outgrow the memory budget by much.
const int HOOK_STEP = 10;
int s_hookCalls = 0;
int s_memoryAtStartKb = 0;

void budgetHook(lua_State* state, lua_Debug*)
{
    if (++s_hookCalls >= SavedTableText::INSTRUCTION_BUDGET / HOOK_STEP)
        luaL_error(state, "saved table text runs too long");
    if (lua_gc(state, LUA_GCCOUNT, 0) - s_memoryAtStartKb > SavedTableText::MEMORY_BUDGET_KB)
        luaL_error(state, "saved table text takes too much memory");
}

/** Installs the budget for one run and removes it again. */
class Budget
{
public:
    explicit Budget(lua_State* state) :
        m_state(state)
    {
        s_hookCalls = 0;
        s_memoryAtStartKb = lua_gc(m_state, LUA_GCCOUNT, 0);
        lua_sethook(m_state, budgetHook, LUA_MASKCOUNT, HOOK_STEP);
    }

    ~Budget()
    {
        lua_sethook(m_state, nullptr, 0, 0);
    }

    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

private:
    lua_State* m_state;
};

} // namespace

void SavedTableText::run(lua::LuaTable& into, const lang::Array<unsigned char>& text)
{
    io::ByteArrayInputStream in(text.data(), text.size());
    Budget budget(into.getLuaState()->getState());
    into.read(&in);
}

void SavedTableText::read(lua::LuaTable& into, const lang::Array<unsigned char>& stored,
                          const lang::Array<unsigned char>& key)
{
    lang::Array<unsigned char> plain;
    if (lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(key, stored, plain))
    {
        try
        {
            run(into, plain);
            return;
        }
        catch (const lua::LuaException&)
        {
            // Not a sealed table after all: the stored bytes may be plain text.
        }
    }
    run(into, stored);
}

} // orbalune
