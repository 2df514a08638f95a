/*
 * Looks up textures and cube textures in hash tables and has the device load what is absent. A
 * texture request tries its own name first and then the entry of its base name; the files that the
 * index readers register there come into play only once the direct load has failed. Methods return
 * raw pointers while the tables hold the references, so a caller that keeps a texture across
 * releaseUnusedTextures() needs a reference of its own. set() and get() share one manager through
 * Globals.
 */
#include "hgr/DefaultResourceManager.h"
#include "gr/Context.h"
#include "gr/CubeTexture.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr_formats/SurfaceFormat.h"
#include "hgr/Globals.h"
#include "io/FileBundle.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "io/PathName.h"
#include "lang/ByteTempBuffer.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <climits>

namespace hgr
{

namespace
{

/** The longest line of a texture index file. */
const int MAX_INDEX_LINE = 255;

lang::String baseName(const lang::String& name)
{
    return lang::String(io::PathName(name).basename());
}

} // namespace

DefaultResourceManager::DefaultResourceManager(gr::Context* device) :
    m_device(device)
{
}

DefaultResourceManager::~DefaultResourceManager()
{
    // The cached resources go before the device (member order does the rest).
    m_textures.clear();
    m_cubeTextures.clear();
    m_particleSystems.clear();
}

void DefaultResourceManager::set(ResourceManager* manager)
{
    Globals::get()->m_defaultResourceManager = manager;
}

ResourceManager* DefaultResourceManager::get(gr::Context* device)
{
    Globals* globals = Globals::get();
    // The device matters only to the call that creates the manager; later calls get the installed
    // one, whatever device they pass.
    if (globals->m_defaultResourceManager == nullptr)
        globals->m_defaultResourceManager = new DefaultResourceManager(device);
    return globals->m_defaultResourceManager;
}

gr::Shader* DefaultResourceManager::getShader(const lang::String& name, int flags)
{
    return m_device->createShader(name, flags);
}

gr::Texture* DefaultResourceManager::getTexture(const lang::String& name)
{
    {
        // Indexing adds an empty entry for a new name, so isTextureCached() answers true for it
        // even when the load below fails. The block ends the use of the table reference before the
        // device is called.
        const TextureResource& entry = m_textures[name];
        if (entry.texture != nullptr)
            return entry.texture;
    }
    try
    {
        lang::Ptr<gr::Texture> texture = m_device->createTexture(getTextureSystemFilename(name));
        m_textures[name].texture = texture;
        return texture;
    }
    catch (...)
    {
        // A name that cannot be loaded falls back to the entry of its base name.
    }

    const lang::String base = baseName(name);
    lang::String file;
    {
        TextureResource& entry = m_textures[base];
        if (entry.texture != nullptr)
            return entry.texture;
        // With no registered file, the name itself is tried once more and stays registered for
        // this base name.
        if (entry.filename.isEmpty())
            entry.filename = name;
        // A copy, so that no reference into the table is held during the load.
        file = entry.filename;
    }
    lang::Ptr<gr::Texture> texture = m_device->createTexture(getTextureSystemFilename(file));
    // (looked up again: the load may have been anything, the table is ours)
    m_textures[base].texture = texture;
    return texture;
}

gr::CubeTexture* DefaultResourceManager::getCubeTexture(const lang::String& name)
{
    if (m_cubeTextures.containsKey(name))
    {
        gr::CubeTexture* cached = m_cubeTextures.get(name);
        if (cached != nullptr)
            return cached;
    }
    // The entry is stored only after the load succeeds, so a failure leaves the table unchanged
    // and the next request tries again.
    lang::Ptr<gr::CubeTexture> texture = m_device->createCubeTexture(name);
    m_cubeTextures.put(name, texture);
    return texture;
}

void DefaultResourceManager::replaceTextureExtension(const lang::String& extension)
{
    m_textureExtension = extension;
}

lang::String DefaultResourceManager::getTextureSystemFilename(const lang::String& name) const
{
    if (m_textureExtension.isEmpty() || name.length() <= 4)
        return name;
    // Cuts by count, not at the dot: with the extension ".dds", "wall.png" (8 bytes) keeps its
    // first 4 and becomes "wall.dds".
    return lang::String(name.c_str(), name.length() - 4) + m_textureExtension;
}

bool DefaultResourceManager::isTextureCached(const lang::String& name) const
{
    return m_textures.containsKey(name) || m_textures.containsKey(baseName(name));
}

void DefaultResourceManager::findTextureResources(const lang::String&)
{
}

void DefaultResourceManager::getTextureResources(const io::PathName& folder, const lang::String& indexFile)
{
    io::FileInputStream in(indexFile);
    getTextureResources(folder, in);
}

void DefaultResourceManager::getTextureResources(const io::PathName& folder, io::InputStream& index)
{
    const lang::String folderText(folder.toString());
    lang::ByteTempBuffer line(MAX_INDEX_LINE + 1);
    char* text = line.ptr();
    int length = 0;
    int lineNumber = 1;
    bool more = true;
    while (more)
    {
        unsigned char chunk[256];
        // A line may span two chunks; text and length carry its beginning over to the next read.
        const int got = index.read(chunk, static_cast<int>(sizeof(chunk)));
        more = got > 0;
        // The end of the text ends its last line.
        const int count = more ? got : 1;
        for (int i = 0; i < count; ++i)
        {
            // At the end of the stream the loop runs once with more false, which closes a last
            // line that has no line feed. Testing more first keeps the stale chunk from being
            // read.
            const bool end = !more || chunk[i] == 10;
            if (more && chunk[i] == 13)
                continue;
            if (!end)
            {
                // A line of 255 bytes passes and its 256th byte throws; carriage returns were
                // skipped above and do not count. Lines registered before the throw stay
                // registered.
                if (length == MAX_INDEX_LINE)
                {
                    lang::throwError(io::IOException(lang::Format(
                        "Line {0} of texture index {1} is longer than {2} bytes", lineNumber, index.toString(),
                        MAX_INDEX_LINE)));
                }
                text[length++] = static_cast<char>(chunk[i]);
                continue;
            }
            if (length > 0)
            {
                const io::PathName path(folderText, lang::String(text, length));
                // The last line with a given base name wins, unlike in the bundle index, where the
                // first one does. A texture already loaded in the entry stays.
                m_textures[lang::String(path.basename())].filename = lang::String(path.toString());
            }
            length = 0;
            ++lineNumber;
        }
    }
}

void DefaultResourceManager::getTextureResourcesFromBundleIndex(const lang::String& path, io::FileBundle* bundle)
{
    if (bundle == nullptr)
        return;
    const lang::String folder(io::PathName(path).parent().toString());
    for (io::FileBundle::Iterator it = bundle->begin(); it != bundle->end(); ++it)
    {
        // The folder may match anywhere in the name, not just at its start.
        const lang::String& name = it.key();
        // (an empty folder is contained in every name)
        if (!folder.isEmpty() && name.indexOf(folder) < 0)
            continue;
        TextureResource& entry = m_textures[baseName(name)];
        if (entry.filename.isEmpty())
        {
            entry.filename = name;
        }
        else
        {
            lang::Debug::printf("Warning: Ambiguous texture files? \"%s\" (cached) and \"%s\" (ignored)\n",
                                entry.filename.c_str(), name.c_str());
        }
    }
}

int DefaultResourceManager::releaseUnusedTextures()
{
    long long total = 0;
    for (TextureTable::Iterator it = m_textures.begin(); it != m_textures.end(); ++it)
    {
        lang::Ptr<gr::Texture>& texture = it.value().texture;
        // A count of 1 means that the table holds the only reference.
        if (texture == nullptr || texture->referenceCount() != 1)
            continue;
        // Summed before the reference is dropped, since that may destroy the texture. A 256 x 256
        // texture of 32 bits adds 256 * 256 * 4 = 262144 bytes.
        total += static_cast<long long>(texture->width()) * texture->height() * (texture->format().bitsPerPixel() / 8);
        texture = nullptr;
    }
    // The 64-bit sum is capped, so a large total cannot turn negative in the int.
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

} // hgr
