// Contacts of the physics world: the host is the world's contact listener
// and filter.
#include "orbalune/GameLua.h"

namespace orbalune
{

// Contacts keep the physics library's own behaviour until the damage model
// lands: no callbacks, and the library's filter by collision groups and bits.

void GameLua::BeginContact(b2Contact*)
{
}

void GameLua::EndContact(b2Contact*)
{
}

void GameLua::PreSolve(b2Contact*, const b2Manifold*)
{
}

bool GameLua::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
}

bool GameLua::RayCollide(void*, b2Fixture*)
{
    return true;
}

} // orbalune
