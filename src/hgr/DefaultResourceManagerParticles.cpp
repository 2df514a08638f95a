// The particle-system prototypes of the default resource manager. The
// particle layer stands above the manager in this folder; until its class
// is part of the build, asking for a particle system fails with
// lang::Exception (nothing in the game asks).
#include "hgr/DefaultResourceManager.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace hgr
{

ParticleSystem* DefaultResourceManager::getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                                          const lang::String& shaderPath)
{
    (void)texturePath;
    (void)shaderPath;
    lang::throwError(lang::Exception(lang::Format("Particle systems are not available in this build: {0}", name)));
}

} // hgr
