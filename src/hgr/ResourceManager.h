#ifndef HGR_RESOURCEMANAGER_H
#define HGR_RESOURCEMANAGER_H

#include "lang/Object.h"
#include "lang/String.h"

namespace gr
{
class CubeTexture;
class Shader;
class Texture;
}

namespace hgr
{

class ParticleSystem;

/**
 * Source of device resources by name for the higher-level graphics layer:
 * shaders, textures, cube textures and particle systems. The process-wide
 * one is kept by hgr::Globals. Renderer thread only.
 */
class ResourceManager :
    public lang::Object
{
public:
    ~ResourceManager() override;

    /** A shader by name; flags are passed on to the device. */
    virtual gr::Shader* getShader(const lang::String& name, int flags) = 0;

    /** A texture by file name. */
    virtual gr::Texture* getTexture(const lang::String& name) = 0;

    /** A cube texture by file name. */
    virtual gr::CubeTexture* getCubeTexture(const lang::String& name) = 0;

    /** A particle system made from the description file of that name. */
    virtual ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                              const lang::String& shaderPath) = 0;
};

} // hgr

#endif // HGR_RESOURCEMANAGER_H
