/*
 * Loads named composite sprites from a chunked file and keeps them in a table by name. The
 * constructors that take a path fetch the bytes first, and then, like the one given bytes, pass
 * them to read(). That builds each composite part by part from sprites the provider already has,
 * so those sprites must be loaded beforehand.
 */
#include "game/CompoSpriteSet.h"
#include "game/ChunkReader.h"
#include "game/ResourceSource.h"
#include "game/SpriteProvider.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace game
{

CompoSpriteSet::CompoSpriteSet()
{
}

CompoSpriteSet::CompoSpriteSet(const lang::String& path, SpriteProvider* provider)
{
    io::ByteArrayInputStream data;
    ChunkReader::readWhole(path, data);
    read(data, path, provider);
}

CompoSpriteSet::CompoSpriteSet(ResourceSource& source, const lang::String& path, SpriteProvider* provider)
{
    io::ByteArrayInputStream data;
    source.readFile(path, data);
    read(data, path, provider);
}

CompoSpriteSet::CompoSpriteSet(io::ByteArrayInputStream& data, const lang::String& path, SpriteProvider* provider)
{
    read(data, path, provider);
}

CompoSpriteSet::~CompoSpriteSet()
{
}

void CompoSpriteSet::read(io::ByteArrayInputStream& data, const lang::String& path, SpriteProvider* provider)
{
    ChunkReader reader(data, path);
    if (!reader.readHeader(ChunkReader::UNSIGNED_LENGTH))
        reader.malformed();
    io::DataInputStream& in = reader.in();
    // Composites of several chunks gather in the same table; a later chunk does not clear it.
    while (reader.nextChunk(ChunkReader::ID_COMP))
    {
        const int count = in.readShort();
        for (int i = 0; i < count; ++i)
        {
            // The smart pointer releases a half-built composite when a missing sprite or a read
            // error throws.
            lang::Ptr<CompoSprite> compo = new CompoSprite;
            const lang::String name = in.readUTF();
            const int parts = in.readShort();
            for (int k = 0; k < parts; ++k)
            {
                const lang::String spriteName = in.readUTF();
                // Without a provider the first part fails with the same error as an unknown
                // sprite; a composite with no parts still loads.
                Sprite* sprite = provider != nullptr ? provider->getSprite(spriteName) : nullptr;
                if (sprite == nullptr)
                    lang::throwError(lang::Exception(
                        lang::Format("Sprite \"{0}\" not loaded while loading {1}", spriteName, path)));
                const float x = static_cast<float>(in.readShort());
                const float y = static_cast<float>(in.readShort());
                compo->addSprite(compo->getSpriteCount(), spriteName, x, y, sprite);
            }
            // Added only once complete, so the table never holds a partly read composite.
            add(name, compo);
        }
    }
}

void CompoSpriteSet::add(const lang::String& name, CompoSprite* sprite)
{
    m_compoSprites.put(name, sprite);
}

CompoSprite* CompoSpriteSet::getCompoSprite(const lang::String& name) const
{
    // The key is tested first, so an unknown name gives null.
    return m_compoSprites.containsKey(name) ? m_compoSprites.get(name).ptr() : nullptr;
}

void CompoSpriteSet::removeSprite(const lang::String& name)
{
    m_compoSprites.remove(name);
}

} // game
