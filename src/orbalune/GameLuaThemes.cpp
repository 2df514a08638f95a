// Theme layers and theme sprites.
//
// Placeholders until the themes land: the scripts' arguments are
// checked by their declared types; results are zeros.
#include "orbalune/GameLua.h"

namespace orbalune
{

void GameLua::drawForegroundNative()
{
}

void GameLua::createThemeSprite(const lang::String&, const lang::String&, float, float, float, float, float, float, float)
{
}

void GameLua::removeThemeSprite(const lang::String&, float)
{
}

void GameLua::modifyThemeSprite(const lang::String&, float, float, float, float, float, float)
{
}

void GameLua::updateThemeSprite(float)
{
}

void GameLua::drawBackground()
{
}

void GameLua::drawLayer(float)
{
}

void GameLua::setTheme(const lang::String&)
{
}

} // orbalune
