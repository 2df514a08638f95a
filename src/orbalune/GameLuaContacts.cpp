// Contacts of the physics world: the host is the world's contact listener
// and filter. The filter decides which pairs of objects collide at all; the
// first touch of two objects does damage (ContactDamage.h) and tells the
// scripts ("plinkCollision", "blockCollision").
//
// No exception may cross the physics library's frames (it would stay
// locked): the callbacks keep the first exception of a world call and
// ignore the rest of its contacts; the host rethrows it once the call
// returned.
#include "orbalune/GameLua.h"

#include <cmath>

#include "orbalune/ContactDamage.h"

namespace orbalune
{

namespace
{

// The fixture's user data holds the record's address as an integer. A fixture that was given none
// yields null, so BeginContact and ShouldCollide test the result before using it.
GameLua::RenderObjectData* recordOf(b2Fixture* fixture)
{
    return reinterpret_cast<GameLua::RenderObjectData*>(fixture->GetUserData().pointer);
}

// The library reports a new contact before it solves it, so the velocity copied here is the one
// before the impact.
damage::Motion motionOf(const b2Body* body)
{
    damage::Motion m;
    m.mass = body->GetMass();
    const b2Vec2 v = body->GetLinearVelocity();
    m.velocity = math::float2(v.x, v.y);
    return m;
}

// hasStrength tells a missing strength from a strength of 0, so the damage rules can treat the two
// differently. A missing defence simply counts as 0.
damage::Toughness toughnessOf(const lua::LuaTable& table)
{
    damage::Toughness t;
    t.hasStrength = table.isNumber("strength");
    t.strength = table.getNumber("strength");
    t.defence = table.isNumber("defence") ? table.getNumber("defence") : 0.0f;
    return t;
}

/** A number of a material table, or 1. */
float multiplier(const lua::LuaTable& factors, const char* which, const lang::String& material)
{
    const lua::LuaTable byMaterial = factors.getTable(which);
    return byMaterial.isNumber(material) ? byMaterial.getNumber(material) : 1.0f;
}

} // namespace

void GameLua::rethrowContactError()
{
    if (m_contactError)
    {
        // The member is emptied before the throw, because nothing after the throw runs. If it
        // stayed set, BeginContact would go on ignoring contacts and the next step would throw the
        // same error again.
        std::exception_ptr error = m_contactError;
        m_contactError = nullptr;
        std::rethrow_exception(error);
    }
}

void GameLua::BeginContact(b2Contact* contact)
{
    // While a level is loading, touches do no damage and call no script.
    if (m_contactError || m_levelLoading)
        return;
    try
    {
        RenderObjectData* a = recordOf(contact->GetFixtureA());
        RenderObjectData* b = recordOf(contact->GetFixtureB());
        if (a == nullptr || b == nullptr)
            return;
        lua::LuaTable world = m_objectsTable.getTable("world");
        if (!world.isTable(a->name) || !world.isTable(b->name))
            return;

        // True when exactly one of the two is a projectile. The library may report the pair in
        // either order, so p and o sort it out first.
        if (a->projectile != b->projectile)
        {
            RenderObjectData* p = a->projectile ? a : b;
            RenderObjectData* o = a->projectile ? b : a;
            lua::LuaTable otherTable = world.getTable(o->name);
            const lang::String material = o->table.getString("material");
            // The projectile's table names its set of factors; the other object's material then
            // picks the number within that set.
            const lua::LuaTable factors =
                getTable("blockTable").getTable("damageFactors").getTable(p->table.getString("damageFactors"));

            damage::ProjectileHit hit;
            hit.projectile = motionOf(p->body);
            hit.other = motionOf(o->body);
            hit.damageMultiplier = multiplier(factors, "damageMultiplier", material);
            hit.velocityMultiplier = multiplier(factors, "velocityMultiplier", material);
            hit.legacy = p->table.isBoolean("useLegacyCollisionPath");
            hit.target = toughnessOf(otherTable);

            const damage::ProjectileOutcome out = damage::projectileHit(hit);
            // The new strength is stored before "plinkCollision" is called, so the script already
            // reads the reduced value.
            if (out.storeStrength)
                otherTable.setNumber("strength", out.newStrength);
            if (out.brokenThrough)
            {
                if (out.setVelocityNow)
                {
                    if (p->body->GetType() != b2_staticBody)
                        p->body->SetLinearVelocity(b2Vec2(out.velocity.x, out.velocity.y));
                }
                else
                {
                    // stepPhysics applies this velocity after the world step and after
                    // "removeBlocks". A second break-through in the same step replaces the first.
                    p->pendingVelocity = out.velocity;
                    p->hasPendingVelocity = true;
                }
                // A disabled contact gives no push, so the projectile is not thrown back by what
                // it broke. The library enables the contact again at its next update.
                contact->SetEnabled(false);
            }
            call("plinkCollision", p->name, o->name, out.impact, out.damage);
        }
        else if (a->projectile)
        {
            // Two projectiles only report their impact: no strength changes and the damage passed
            // is 0.
            const float impact = damage::projectilesImpact(motionOf(a->body), motionOf(b->body));
            call("plinkCollision", a->name, b->name, impact, 0.0f);
        }
        else
        {
            lua::LuaTable tableA = a->table;
            lua::LuaTable tableB = b->table;
            lua::LuaTable blocks = getTable("scoreTable").getTable("blocks");

            damage::BlockHit hit;
            hit.a = motionOf(a->body);
            hit.b = motionOf(b->body);
            hit.ta = toughnessOf(tableA);
            hit.tb = toughnessOf(tableB);
            hit.baseScore = blocks.getNumber("score");

            const damage::BlockOutcome out = damage::blockHit(hit);
            // As with projectiles, both strengths are in place before the script hears of the hit.
            if (out.storeA)
                tableA.setNumber("strength", out.strengthA);
            if (out.storeB)
                tableB.setNumber("strength", out.strengthB);
            call("blockCollision", a->name, b->name, out.impact, out.hit);
            // Read before the callback, written after it.
            if (out.storeScore)
                blocks.setNumber("score", out.score);
        }
    }
    catch (...)
    {
        m_contactError = std::current_exception();
    }
}

void GameLua::EndContact(b2Contact*)
{
}

void GameLua::PreSolve(b2Contact*, const b2Manifold*)
{
}

// This replaces the library's own test, so category and mask bits play no part. The library asks
// when a pair first comes near, not at every step, so a flag changed later does not affect an
// existing contact until it is filtered again.
bool GameLua::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const RenderObjectData* a = recordOf(fixtureA);
    const RenderObjectData* b = recordOf(fixtureB);
    if (a == nullptr || b == nullptr)
        return true;
    bool result = a->collidable && b->collidable;
    // Tables are read only when a ghost is involved and no error is waiting; other pairs are
    // settled by the flags alone.
    if (!result || m_contactError || (!a->ghost && !b->ghost))
        return result;
    try
    {
        // A ghost passes through "immovable" objects but still collides with other materials. Both
        // orders of the pair are tested.
        if (a->ghost && b->table.getString("material") == "immovable")
            result = false;
        if (b->ghost && a->table.getString("material") == "immovable")
            result = false;
    }
    catch (...)
    {
        m_contactError = std::current_exception();
    }
    return result;
}

} // orbalune
