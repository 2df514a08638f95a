// Physics objects, the world and the camera.
//
// Placeholders until the physics objects land: the scripts' arguments are
// checked by their declared types; results are zeros.
#include "orbalune/GameLua.h"

namespace orbalune
{

void GameLua::enableSmoothZooming(bool)
{
}

void GameLua::createBoxLua(const lang::String&, const lang::String&, float, float, float, float, float, float, float, bool, bool, float)
{
}

void GameLua::createCircleLua(const lang::String&, const lang::String&, float, float, float, float, float, float, bool, float)
{
}

void GameLua::createPolygonLua(const lang::String&, const lang::String&, float, float, float, float, float, float, float, bool, bool, float)
{
}

void GameLua::clearVertices()
{
}

void GameLua::addVertex(float, float)
{
}

void GameLua::applyImpulse(const lang::String&, float, float, float, float)
{
}

void GameLua::applyForce(const lang::String&, float, float, float, float)
{
}

void GameLua::setPosition(const lang::String&, float, float)
{
}

void GameLua::setRotation(const lang::String&, float)
{
}

void GameLua::setVelocity(const lang::String&, float, float)
{
}

void GameLua::setAngularVelocity(const lang::String&, float)
{
}

void GameLua::setPhysicsSimulationScale(float)
{
}

void GameLua::setPhysicsEnabled(bool)
{
}

bool GameLua::isPhysicsEnabled()
{
    return false;
}

void GameLua::setTopLeft(float, float)
{
}

void GameLua::setMaxWorldScale(float)
{
}

void GameLua::removeObject(const lang::String&)
{
}

void GameLua::setEditing(bool)
{
}

void GameLua::setWorldScale(float)
{
}

void GameLua::setSprite(const lang::String&, const lang::String&)
{
}

void GameLua::setMaterial(const lang::String&, const lang::String&)
{
}

void GameLua::setTexture(const lang::String&, const lang::String&)
{
}

void GameLua::setSleeping(const lang::String&, bool)
{
}

void GameLua::setObjectParameter(const lang::String&, float, float)
{
}

void GameLua::setLevelLimits(float, float, float, float)
{
}

void GameLua::setWorldGravity(float, float)
{
}

float GameLua::getAngle(const lang::String&)
{
    return 0.0f;
}

void GameLua::setMaxTranslation(float)
{
}

} // orbalune
