/*
 * Gives nodes the class id by which LightSorter::collectLights finds lights.
 */
#include "hgr/Light.h"

namespace hgr
{

Light::Light()
{
    setClassId(LIGHT_CLASS);
}

Light::Light(const Light& other) :
    Node(other)
{
}

Light::~Light()
{
}

Node* Light::clone() const
{
    return new Light(*this);
}

} // hgr
