// Drawing of the game world: objects, rectangles, lines, clipped texts,
// trails and particles.
//
// Placeholders until the drawing lands: the scripts' arguments are
// checked by their declared types; results are zeros.
#include "orbalune/GameLua.h"

namespace orbalune
{

void GameLua::setBGColor(float, float, float)
{
}

void GameLua::drawRect(float, float, float, float, float, float, float, float, bool)
{
}

void GameLua::drawRectLines(float, float, float, float, float, float, float, float, float)
{
}

void GameLua::drawTexturedRect(const lang::String&, float, float, float, float, bool)
{
}

void GameLua::drawGame()
{
}

void GameLua::drawLine2D(float, float, float, float, float, float, float, float, float)
{
}

void GameLua::clipText(const lang::String&, const lang::String&, float)
{
}

void GameLua::startNewTrajectory()
{
}

void GameLua::addToTrajectory(float, float, float)
{
}

void GameLua::addPuffToTrajectory(float, float, float)
{
}

void GameLua::drawParticles()
{
}

void GameLua::clearParticles()
{
}

} // orbalune
