/*
 * Picks the resource port the game gets: an installed creator, held in one shared pointer, wins
 * over LuaResourcesPort, so it must be set before create() runs.
 */
#include "orbalune/ResourcePort.h"

#include "orbalune/LuaResourcesPort.h"

namespace orbalune
{

namespace
{

ResourcePort::Creator s_creator = nullptr;

} // namespace

ResourcePort::~ResourcePort()
{
}

ResourcePort* ResourcePort::create(lua::LuaState* state, gr::Context* device)
{
    if (s_creator != nullptr)
        return s_creator(state, device);
    return LuaResourcesPort::create(state, device);
}

// Without an override there is no registry, so getSprite() gives null and playAudio() gives -1.
game::Resources* ResourcePort::getResources()
{
    return nullptr;
}

void ResourcePort::setCreator(Creator creator)
{
    s_creator = creator;
}

} // orbalune
