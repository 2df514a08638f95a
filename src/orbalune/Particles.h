#ifndef ORBALUNE_PARTICLES_H
#define ORBALUNE_PARTICLES_H

#include "lang/Array.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/String.h"
#include "lua/LuaObject.h"

namespace game
{
class Sprite;
}

namespace gr
{
class Context;
}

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
 * "particles": short-lived sprites in two lists, the effect particles and
 * the weather particles. A particle type is read from the host's
 * "particleTable"."particles"[name] on first use and cached for the
 * object's life. Each particle flies from a random start velocity under
 * its type's gravity, spins, scales from its start to its end size,
 * optionally steps through its sprites over its lifetime, and goes at the
 * end of its lifetime or, in play, when it falls below the ground (y > 0).
 *
 * Script methods: "addParticles"(type, count, x, y, width, height, angle,
 * ignoreLimits, weather), "setSoftLimit"(limit, factor),
 * "setHardLimit"(limit). Random numbers come from math::RandomUtil in a
 * fixed order. Renderer thread only.
 */
class Particles :
    public lua::LuaObject
{
public:
    /** One particle type, as read from its script table. */
    struct ParticleSystemData
    {
        lang::String name;
        lang::Array<lang::String> sprites;
        lang::String sheet;
        bool animated = false;
        bool randomizeBirthPosition = true;
        float minVelX = 0.0f;
        float maxVelX = 0.0f;
        float minVelY = 0.0f;
        float maxVelY = 0.0f;
        float minAngleVel = 0.0f;
        float maxAngleVel = 0.0f;
        float minScaleBegin = 0.0f;
        float maxScaleBegin = 0.0f;
        float minScaleEnd = 0.0f;
        float maxScaleEnd = 0.0f;
        float lifeTime = 0.0f;
        float gravityX = 0.0f;
        float gravityY = 0.0f;
        float angleMin = 0.0f;              // degrees
        float angleMax = 0.0f;
    };

    /** One live particle (world pixels; y grows downward, the ground is y = 0). */
    struct ParticleData
    {
        lang::String typeName;
        lang::String spriteName;
        float x = 0.0f;
        float y = 0.0f;
        float velX = 0.0f;
        float velY = 0.0f;
        float angle = 0.0f;
        float angleVel = 0.0f;
        float scaleBegin = 0.0f;
        float scaleEnd = 0.0f;
        float scale = 0.0f;
        game::Sprite* sprite = nullptr;     // null when the sheet or sprite is missing: not drawn
        float age = 0.0f;
        float lifeTime = 0.0f;
        int frame = 1;
        const ParticleSystemData* type = nullptr;
        bool animated = false;
    };

    /**
     * Publishes the object as the global "particles"; softLimit and
     * softFraction form the soft limit, hardLimit the hard limit.
     */
    Particles(lua::LuaState* state, GameLua* host, ResourcePort* resources, int softLimit, float softFraction,
              int hardLimit);
    ~Particles() override;

    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    /**
     * Spawns ceil(count) particles of the type around (x, y) in a width x
     * height box turned by angle (radians), within the limits unless
     * ignoreLimits. A type the table does not hold, or one without
     * sprites, is a script error (lua::LuaException) and spawns nothing.
     */
    void addParticles(const lang::String& type, float count, float x, float y, float width, float height,
                      float angle, bool ignoreLimits, bool weather);
    void setSoftLimit(float limit, float factor);
    void setHardLimit(float limit);
    /** The limits the object was made with. */
    void resetLimits();

    /** Advances the weather list, then the effect list; removeBelowGround drops particles with y > 0. */
    void update(float dt, bool removeBelowGround);
    void updateWeather(float dt, bool removeBelowGround);

    /**
     * In world space (inWorld) every particle under the camera; in screen
     * space only the effect particles, at their scale, under the caller's
     * translation. Particles without a sprite or of scale 0 are skipped.
     */
    void draw(gr::Context* device, bool inWorld);

    /** Empties both lists; the cached types stay. */
    void clearAll();

    const lang::Array<ParticleData>& effects() const {return m_particles;}
    const lang::Array<ParticleData>& weather() const {return m_weather;}
    int softLimit() const                       {return m_softLimit;}
    float softFraction() const                  {return m_softFraction;}
    int hardLimit() const                       {return m_hardLimit;}

private:
    typedef lang::Hashtable<lang::String, ParticleSystemData*, lang::Hash<lang::String> > TypeTable;

    const ParticleSystemData* typeOf(const lang::String& name);
    game::Sprite* spriteOf(const ParticleSystemData& type, const lang::String& spriteName) const;
    void advance(lang::Array<ParticleData>& list, float dt, bool removeBelowGround);

    GameLua* m_host;
    ResourcePort* m_resources;
    lang::Array<ParticleData> m_particles;
    lang::Array<ParticleData> m_weather;
    TypeTable m_types;
    float m_softFraction;
    int m_softLimit;
    int m_hardLimit;
    int m_weatherSoftLimit;
    int m_weatherHardLimit;
    const int m_initialSoftLimit;
    const float m_initialSoftFraction;
    const int m_initialHardLimit;
};

} // orbalune

#endif // ORBALUNE_PARTICLES_H
