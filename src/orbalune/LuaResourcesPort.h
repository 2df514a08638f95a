#ifndef ORBALUNE_LUARESOURCESPORT_H
#define ORBALUNE_LUARESOURCESPORT_H

#include "orbalune/ResourcePort.h"

namespace orbalune
{

/**
 * The game's resources over the 2D resource layer: creating one publishes
 * the scripts' "res" (game::LuaResources) in the interpreter's globals.
 */
class LuaResourcesPort :
    public ResourcePort
{
public:
    static ResourcePort* create(lua::LuaState* state, gr::Context* device);
};

} // orbalune

#endif // ORBALUNE_LUARESOURCESPORT_H
