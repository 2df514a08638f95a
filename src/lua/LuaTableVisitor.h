#ifndef LUA_LUATABLEVISITOR_H
#define LUA_LUATABLEVISITOR_H

namespace lua
{

/**
 * Receives the entries of a script table walked by LuaTable::traverse.
 * String keys arrive through the name forms, numeric keys through the
 * index forms; a nested table is bracketed by beginTable and endTable
 * (the name is null when its key is not a string).
 */
class LuaTableVisitor
{
public:
    virtual void onString(const char* name, const char* value) = 0;
    virtual void onNumber(const char* name, double value) = 0;
    virtual void onBoolean(const char* name, bool value) = 0;
    virtual void onNil(const char* name) = 0;
    virtual void onString(int index, const char* value) = 0;
    virtual void onNumber(int index, double value) = 0;
    virtual void onBoolean(int index, bool value) = 0;
    virtual void onNil(int index) = 0;
    virtual void beginTable(const char* name) = 0;
    virtual void endTable() = 0;
    virtual void beginTraversal() = 0;
    virtual void endTraversal() = 0;

protected:
    ~LuaTableVisitor() = default;
};

} // namespace lua

#endif // LUA_LUATABLEVISITOR_H
