#ifndef HGR_DEFAULTRESOURCEMANAGER_H
#define HGR_DEFAULTRESOURCEMANAGER_H

#include "hgr/ResourceManager.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace io
{
class FileBundle;
class InputStream;
class PathName;
}

namespace hgr
{

/**
 * The resource manager over one rendering device, with caches.
 *
 * Textures are cached under the names asked for and, when a name cannot be
 * loaded, under its base name (file name without folder and extension), to
 * which a texture index file or the file bundle may have registered the
 * file that is loaded instead. Cube textures are cached by name; particle
 * systems by the base name of their description file, as prototypes whose
 * copies later callers receive.
 *
 * Created at start-up over the new device and installed with set(); in this
 * system nothing asks it for anything, so its caches stay empty. Renderer
 * thread only.
 */
class DefaultResourceManager :
    public ResourceManager
{
public:
    /** One texture-cache entry. */
    class TextureResource
    {
    public:
        /** The loaded texture; null until loaded. */
        lang::Ptr<gr::Texture> texture;
        /** The file to load for this key (set by a texture index); empty when none. */
        lang::String filename;
    };

    /** Empty caches, no texture extension, a reference to the device. */
    explicit DefaultResourceManager(gr::Context* device);

    /** Releases every cached resource, then the device. */
    ~DefaultResourceManager() override;

    /**
     * Installs manager as the process-wide manager (the globals are created
     * when there are none); the previous one loses its reference.
     */
    static void set(ResourceManager* manager);

    /**
     * The process-wide manager; when none is installed, a new
     * DefaultResourceManager over device is created and installed first.
     */
    static ResourceManager* get(gr::Context* device);

    /** The device's shader of that name (not cached). */
    gr::Shader* getShader(const lang::String& name, int flags) override;

    /**
     * The cached texture of the name, else the device loads it. When that
     * load fails, the entry of the name's base name serves instead: its
     * texture when it has one, else the texture loaded from its registered
     * file (the name itself when none is registered); a failure of that
     * second load passes on.
     */
    gr::Texture* getTexture(const lang::String& name) override;

    /** The cached cube texture of the name, else the device's (its failure passes on). */
    gr::CubeTexture* getCubeTexture(const lang::String& name) override;

    /**
     * A particle system made from a description file: the first request of
     * a base name creates it and keeps it as the prototype; later requests
     * receive new copies of the prototype.
     */
    ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                      const lang::String& shaderPath) override;

    /** Sets the extension that replaces the last four characters of texture file names ("" for none). */
    void replaceTextureExtension(const lang::String& extension);

    /**
     * The file name loaded for a texture name: with an extension set and a
     * name longer than four bytes, the name without its last four bytes
     * followed by the extension; otherwise the name.
     */
    lang::String getTextureSystemFilename(const lang::String& name) const;

    /** Whether the texture cache has an entry, loaded or not, under the name or its base name. */
    bool isTextureCached(const lang::String& name) const;

    /** Does nothing. */
    void findTextureResources(const lang::String& path);

    /**
     * Reads a texture index file (one file name a line, line feeds ending
     * lines, carriage returns ignored, empty lines skipped) through
     * io::FileInputStream and registers each name, joined to folder, as the
     * file of the entry of its base name. A line of more than 255 bytes
     * fails with io::IOException.
     */
    void getTextureResources(const io::PathName& folder, const lang::String& indexFile);

    /** The same for an index text read from a stream (to its end). */
    void getTextureResources(const io::PathName& folder, io::InputStream& index);

    /**
     * Registers the bundle's entries whose names contain the folder of path
     * as the files of the entries of their base names; an entry that already
     * has a file keeps it, and a diagnostic names both.
     */
    void getTextureResourcesFromBundleIndex(const lang::String& path, io::FileBundle* bundle);

    /**
     * Releases the cached textures that nothing but the cache holds and
     * returns the bytes they took (width x height x whole bytes per pixel of
     * their formats); the entries stay.
     */
    int releaseUnusedTextures();

    DefaultResourceManager(const DefaultResourceManager&) = delete;
    DefaultResourceManager& operator=(const DefaultResourceManager&) = delete;

private:
    typedef lang::Hashtable<lang::String, TextureResource, lang::Hash<lang::String>> TextureTable;
    typedef lang::Hashtable<lang::String, lang::Ptr<gr::CubeTexture>, lang::Hash<lang::String>> CubeTextureTable;
    /** Prototypes kept as objects, so that the manager needs nothing of the particle layer but its class. */
    typedef lang::Hashtable<lang::String, lang::Ptr<lang::Object>, lang::Hash<lang::String>> PrototypeTable;

    lang::String m_textureExtension;
    lang::Ptr<gr::Context> m_device;
    TextureTable m_textures;
    CubeTextureTable m_cubeTextures;
    PrototypeTable m_particleSystems;
};

} // hgr

#endif // HGR_DEFAULTRESOURCEMANAGER_H
