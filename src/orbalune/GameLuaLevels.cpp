// Levels: loading, the online level service, level text and editor files.
//
// Placeholders until the level loading lands: the scripts' arguments are
// checked by their declared types; results are zeros.
#include "orbalune/GameLua.h"

namespace orbalune
{

void GameLua::loadLevel(const lang::String&)
{
}

void GameLua::loadLevelFile(const lang::String&, const lang::String&)
{
}

void GameLua::loadLevelEditor(const lang::String&)
{
}

void GameLua::saveLevel(const lang::String&)
{
}

} // orbalune
