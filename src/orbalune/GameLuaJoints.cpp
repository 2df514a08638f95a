// Joints between game objects.
//
// Placeholders until the joints land: the scripts' arguments are
// checked by their declared types; results are zeros.
#include "orbalune/GameLua.h"

namespace orbalune
{

void GameLua::checkJointLimits(const lang::String&)
{
}

void GameLua::destroyJointLua(const lang::String&)
{
}

} // orbalune
