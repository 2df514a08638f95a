/*
 * Spawns, moves and draws short-lived sprites for the scripts. addParticles() trims the wanted
 * count to the limits, gets the type from typeOf(), which reads the script table once per name,
 * and fills one of two lists with random start values. update() runs both lists through advance(),
 * which ages, moves and removes particles, and draw() writes each one's transform into the
 * device's 2D state. Particles point to their cached type, so the types must outlive both lists.
 */
#include "orbalune/Particles.h"

#include <cmath>

#include "game/Anchor.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/Context.h"
#include "gr/RenderState2D.h"
#include "lang/Format.h"
#include "lang/Math.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "math/RandomUtil.h"
#include "orbalune/GameLua.h"
#include "orbalune/ResourcePort.h"
#include "orbalune/DrawingState.h"

namespace orbalune
{

namespace
{

// The particle's rotation about the sprite's pivot into the 2D state.
void rotateAboutPivot(gr::RenderState2D& rs, float angle, const game::Sprite& sprite)
{
    setStateRotation(rs, angle);
    rs.px = static_cast<float>(sprite.getPivotX());
    rs.py = static_cast<float>(sprite.getPivotY());
}

// Takes one random number even when low equals high, so a type's values do not change how many
// numbers are used. From 2 to 6, a draw of 0.25 gives 3.
float between(float low, float high)
{
    return low + (high - low) * math::RandomUtil::random();
}

} // namespace

// The weather limits start as copies of the same values, but the setters and resetLimits() leave
// them alone: only the effect list's limits can change later.
Particles::Particles(lua::LuaState* state, GameLua* host, ResourcePort* resources, int softLimit,
                     float softFraction, int hardLimit) :
    lua::LuaObject(state),
    m_host(host),
    m_resources(resources),
    m_softFraction(softFraction),
    m_softLimit(softLimit),
    m_hardLimit(hardLimit),
    m_weatherSoftLimit(softLimit),
    m_weatherHardLimit(hardLimit),
    m_initialSoftLimit(softLimit),
    m_initialSoftFraction(softFraction),
    m_initialHardLimit(hardLimit)
{
    registerMethod("addParticles", this, &Particles::addParticles);
    registerMethod("setSoftLimit", this, &Particles::setSoftLimit);
    registerMethod("setHardLimit", this, &Particles::setHardLimit);
    state->globals()->setTable("particles", this);
}

Particles::~Particles()
{
    // The table holds plain pointers made in typeOf(), so they are deleted here before it is
    // cleared.
    for (TypeTable::Iterator it = m_types.begin(); it; ++it)
        delete it.value();
    m_types.clear();
}

void Particles::setSoftLimit(float limit, float factor)
{
    // The fraction of the limit is cut off: 60.9 becomes 60. A lower limit removes no live
    // particle; it only counts at the next addParticles().
    m_softLimit = truncatedToInt(limit);
    m_softFraction = factor;
}

void Particles::setHardLimit(float limit)
{
    m_hardLimit = truncatedToInt(limit);
}

void Particles::resetLimits()
{
    m_softLimit = m_initialSoftLimit;
    m_softFraction = m_initialSoftFraction;
    m_hardLimit = m_initialHardLimit;
}

void Particles::clearAll()
{
    m_particles.clear();
    m_weather.clear();
}

// A cached type is not read again, so later changes to the script table have no effect on it. Each
// type is allocated on its own, which keeps the pointers held by particles valid while the table
// grows.
const Particles::ParticleSystemData* Particles::typeOf(const lang::String& name)
{
    if (m_types.containsKey(name))
        return m_types.get(name);
    // Throws LuaException for a name the table does not hold; nothing is cached then.
    lua::LuaTable table = m_host->getTable("particleTable").getTable("particles").getTable(name);
    ParticleSystemData* type = new ParticleSystemData();
    type->name = name;
    // A missing list leaves the type without sprites, which addParticles() refuses. Script lists
    // count from 1.
    if (table.isTable("sprites"))
    {
        lua::LuaTable sprites = table.getTable("sprites");
        const int count = sprites.size();
        for (int i = 1; i <= count; ++i)
            type->sprites.add(sprites.getString(i));
    }
    type->sheet = table.getString("sheet");
    // Any other animation name, or none, gives a particle one fixed sprite.
    type->animated = table.isString("animation") && table.getString("animation") == "lifeTime";
    type->randomizeBirthPosition =
        table.isBoolean("randomizeBirthPosition") ? table.getBoolean("randomizeBirthPosition") : true;
    type->minVelX = table.getNumber("minVelX");
    type->maxVelX = table.getNumber("maxVelX");
    type->minVelY = table.getNumber("minVelY");
    type->maxVelY = table.getNumber("maxVelY");
    type->minAngleVel = table.getNumber("minAngleVel");
    type->maxAngleVel = table.getNumber("maxAngleVel");
    type->minScaleBegin = table.getNumber("minScaleBegin");
    type->maxScaleBegin = table.getNumber("maxScaleBegin");
    type->minScaleEnd = table.getNumber("minScaleEnd");
    type->maxScaleEnd = table.getNumber("maxScaleEnd");
    type->lifeTime = table.getNumber("lifeTime");
    type->gravityX = table.getNumber("gravityX");
    type->gravityY = table.getNumber("gravityY");
    // Both ends are needed; with only one given, both stay 0 and particles start unturned.
    if (table.isNumber("angleMinEmitter") && table.isNumber("angleMaxEmitter"))
    {
        type->angleMin = table.getNumber("angleMinEmitter");
        type->angleMax = table.getNumber("angleMaxEmitter");
    }
    m_types.put(name, type);
    return type;
}

// Gives null when the resources, the sheet or the sprite is missing. The particle then still lives
// and counts towards the limits, but draw() skips it.
game::Sprite* Particles::spriteOf(const ParticleSystemData& type, const lang::String& spriteName) const
{
    game::Resources* resources = m_resources != nullptr ? m_resources->getResources() : nullptr;
    game::SpriteSheet* sheet = resources != nullptr ? resources->getSpriteSheet(type.sheet) : nullptr;
    return sheet != nullptr ? sheet->getSprite(spriteName) : nullptr;
}

void Particles::addParticles(const lang::String& name, float count, float x, float y, float width, float height,
                             float angle, bool ignoreLimits, bool weather)
{
    lang::Array<ParticleData>& list = weather ? m_weather : m_particles;
    if (!ignoreLimits)
    {
        const float n = static_cast<float>(list.size());
        const float soft = static_cast<float>(weather ? m_weatherSoftLimit : m_softLimit);
        const float hard = static_cast<float>(weather ? m_weatherHardLimit : m_hardLimit);
        // With soft limit 100, fraction 0.5, hard limit 120 and 110 live, a request for 40 passes
        // the soft limit and becomes 20; 130 is still over the hard limit, so 10 remain.
        if (n + count > soft)
            count = count * m_softFraction;
        if (count + n > hard)
            count = hard - n;
        // Written as a negation so that NaN also ends here, as does a list already at or over its
        // hard limit. This comes before the type lookup, so an unknown name goes unreported when
        // there is no room.
        if (!(count > 0.0f))
            return;
    }
    const ParticleSystemData* type = typeOf(name);
    // Catches an empty request made with ignoreLimits, after the type's name has been checked.
    if (!(count > 0.0f))
        return;
    // Must precede the loop, which takes sprite 0 or sprites - 1 without a further check.
    if (type->sprites.size() == 0)
        lang::throwError(lua::LuaException(
            lang::Format("addParticles: particle type {0} has no sprites", name)));
    // A count beyond any list the limits allow (or not finite) is refused rather than looped over.
    if (!(count <= 1e6f))
        lang::throwError(lua::LuaException(lang::Format("addParticles: particle count {0} is too large", count)));

    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // A fractional count rounds up: 2.5 spawns for k = 0, 1 and 2. This cannot pass the hard
    // limit, since both the limit and the list's size are whole numbers.
    for (int k = 0; static_cast<float>(k) < count; ++k)
    {
        ParticleData p;
        p.typeName = name;
        p.x = x;
        p.y = y;
        if (type->randomizeBirthPosition)
        {
            // The offset is measured from the box's centre and then turned by angle: at a quarter
            // turn, dx = 10 and dy = 0 move the particle 10 along y. The angle turns only the box,
            // not the particle's velocity or its sprite.
            const float dx = static_cast<float>((static_cast<double>(math::RandomUtil::random()) - 0.5) * width);
            const float dy = static_cast<float>((static_cast<double>(math::RandomUtil::random()) - 0.5) * height);
            p.x = (dx * c + x) - dy * s;
            p.y = (dx * s + y) + dy * c;
        }
        p.velX = between(type->minVelX, type->maxVelX);
        p.velY = between(type->minVelY, type->maxVelY);
        // The type's angles are in degrees, while the particle's angle is kept in radians.
        p.angle = (type->angleMin + math::RandomUtil::random() * (type->angleMax - type->angleMin)) *
                  (lang::Math::PI / 180.0f);
        p.angleVel = between(type->minAngleVel, type->maxAngleVel);
        p.scaleBegin = between(type->minScaleBegin, type->maxScaleBegin);
        p.scaleEnd = between(type->minScaleEnd, type->maxScaleEnd);
        p.scale = p.scaleBegin;
        p.age = 0.0f;
        p.lifeTime = type->lifeTime;
        p.frame = 1;
        p.animated = type->animated;
        p.type = type;
        // An animated particle starts at its first sprite, matching frame 1, and uses no random
        // number for the choice.
        if (type->animated)
        {
            p.spriteName = type->sprites[0];
        }
        else
        {
            const int sprites = type->sprites.size();
            int index = static_cast<int>(math::RandomUtil::random() * static_cast<float>(sprites));
            // The clamp covers a random value of 1: with 3 sprites the index would be 3, and
            // becomes 2.
            p.spriteName = type->sprites[index < sprites ? index : sprites - 1];
        }
        // The sprite is looked up once and its plain pointer kept, so it must stay valid for as
        // long as the particle uses it.
        p.sprite = spriteOf(*type, p.spriteName);
        list.add(p);
    }
}

// Works in place on one list, so that effects and weather follow the same rules.
void Particles::advance(lang::Array<ParticleData>& list, float dt, bool removeBelowGround)
{
    int i = 0;
    while (i < list.size())
    {
        ParticleData& p = list[i];
        p.age += dt;
        // A lifetime that is not positive ends at the first update.
        if (p.age > p.lifeTime || !(p.lifeTime > 0.0f) || (removeBelowGround && p.y > 0.0f))
        {
            list.remove(i);
            // Index i is not raised, because another particle may now stand there; p must not be
            // used after the removal.
            continue;
        }
        const ParticleSystemData& type = *p.type;
        // Velocity changes before position, so this step's gravity already counts: from rest, with
        // dt 0.1 and gravity 100, the velocity becomes 10 and the particle moves 1. Swapping the
        // two would change every path.
        p.velX += dt * type.gravityX;
        p.velY += dt * type.gravityY;
        p.x += dt * p.velX;
        p.y += dt * p.velY;
        p.angle += dt * p.angleVel;
        // The removal test above guarantees a positive lifetime and keeps t from passing 1.
        const float t = p.age / p.lifeTime;
        p.scale = p.scaleBegin + (p.scaleEnd - p.scaleBegin) * t;
        if (p.animated)
        {
            const int m = type.sprites.size();
            // Splits the lifetime into m equal parts: with 4 sprites, t = 0.3 gives ceil(1.2) = 2
            // and t = 1 gives 4. At t = 0 the result is 0 and is raised to 1, since f - 1 is the
            // index below.
            const float frame = std::ceil(static_cast<float>(m) * t);
            const int f = frame < 1.0f ? 1 : (frame > static_cast<float>(m) ? m : static_cast<int>(frame));
            // The sheet is searched only when the frame changes, not at every update.
            if (f != p.frame)
            {
                p.spriteName = type.sprites[f - 1];
                p.sprite = spriteOf(type, p.spriteName);
                p.frame = f;
            }
        }
        ++i;
    }
}

// Moves the weather alone, leaving the effect particles as they are.
void Particles::updateWeather(float dt, bool removeBelowGround)
{
    advance(m_weather, dt, removeBelowGround);
}

void Particles::update(float dt, bool removeBelowGround)
{
    updateWeather(dt, removeBelowGround);
    advance(m_particles, dt, removeBelowGround);
}

void Particles::draw(gr::Context* device, bool inWorld)
{
    // This is the device's own state, and it is not put back afterwards: whoever draws next must
    // set the scale, rotation and pivot it needs.
    gr::RenderState2D& rs = device->getRenderState2D();
    const game::Anchor anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
    const float left = m_host->getTopLeftX();
    const float top = m_host->getTopLeftY();
    const float ws = m_host->getWorldScale();
    const int lists = inWorld ? 2 : 1;
    for (int l = 0; l < lists; ++l)
    {
        const lang::Array<ParticleData>& list = l == 0 ? m_particles : m_weather;
        for (int i = 0; i < list.size(); ++i)
        {
            const ParticleData& p = list[i];
            const float s = p.scale;
            // A scale of 0 has to be skipped because the position is divided by it below.
            if (p.sprite == nullptr || s == 0.0f || !std::isfinite(s))
                continue;
            if (inWorld)
            {
                // The state's scale also multiplies the position and translation, so both are
                // divided by s first. With s = 2, x = 300, left = 100 and ws = 0.5, (150 - 50) * 1
                // gives 100, the same as (300 - 100) * 0.5: the particle's size does not shift its
                // place.
                rs.tx = -left / s;
                rs.ty = -top / s;
                rs.sx = ws * s;
                rs.sy = ws * s;
            }
            else
            {
                // Here tx and ty stay as the caller set them.
                rs.sx = s;
                rs.sy = s;
            }
            rotateAboutPivot(rs, p.angle, *p.sprite);
            p.sprite->draw(device, p.x / s, p.y / s, anchor);
        }
    }
}

} // orbalune
