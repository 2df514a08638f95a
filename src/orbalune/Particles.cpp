#include "orbalune/Particles.h"

#include "lua/LuaState.h"

namespace orbalune
{

Particles::Particles(lua::LuaState* state, GameLua* host, ResourcePort* resources, int softLimit,
                     float softFraction, int hardLimit) :
    lua::LuaObject(state),
    m_host(host),
    m_resources(resources),
    m_softLimit(softLimit),
    m_softFraction(softFraction),
    m_hardLimit(hardLimit)
{
    state->globals()->setTable("particles", this);
}

Particles::~Particles()
{
}

void Particles::update(float, bool)
{
}

} // orbalune
