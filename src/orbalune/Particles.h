#ifndef ORBALUNE_PARTICLES_H
#define ORBALUNE_PARTICLES_H

#include "lua/LuaObject.h"

namespace lua
{
class LuaState;
}

namespace orbalune
{

class GameLua;
class ResourcePort;

/**
 * The game's particle effects, published to the scripts as the global
 * "particles". Stand-in of this build: it publishes the object and keeps
 * its limits; it spawns, advances and draws nothing yet.
 */
class Particles :
    public lua::LuaObject
{
public:
    /**
     * The soft limit (count and the fraction of new particles kept above
     * it) and the hard limit of live particles.
     */
    Particles(lua::LuaState* state, GameLua* host, ResourcePort* resources, int softLimit, float softFraction,
              int hardLimit);
    ~Particles() override;

    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    /** One advance; removeFallen drops particles below the ground line. */
    void update(float dt, bool removeFallen);

    int softLimit() const                       {return m_softLimit;}
    float softFraction() const                  {return m_softFraction;}
    int hardLimit() const                       {return m_hardLimit;}

private:
    GameLua* m_host;
    ResourcePort* m_resources;
    int m_softLimit;
    float m_softFraction;
    int m_hardLimit;
};

} // orbalune

#endif // ORBALUNE_PARTICLES_H
