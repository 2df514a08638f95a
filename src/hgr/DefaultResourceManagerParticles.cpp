// The particle-system prototypes of the default resource manager: the
// first request of a description file's base name creates the system and
// keeps it; later requests receive copies sharing its description.
#include "hgr/DefaultResourceManager.h"
#include "hgr/ParticleSystem.h"
#include "io/PathName.h"

namespace hgr
{

ParticleSystem* DefaultResourceManager::getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                                          const lang::String& shaderPath)
{
    const lang::String key(io::PathName(name).basename());
    if (m_particleSystems.containsKey(key))
    {
        ParticleSystem* prototype = static_cast<ParticleSystem*>(m_particleSystems[key].ptr());
        return new ParticleSystem(*prototype);
    }
    // A failing load throws before anything is stored.
    lang::Ptr<ParticleSystem> system = new ParticleSystem(m_device, name, this, texturePath, shaderPath);
    m_particleSystems.put(key, system.ptr());
    return system;
}

} // hgr
