#ifndef GAME_COMPOSPRITESET_H
#define GAME_COMPOSPRITESET_H

#include "game/CompoSprite.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace io
{
class ByteArrayInputStream;
}

namespace game
{

class ResourceSource;
class SpriteProvider;

/**
 * Named composite sprites read from the "COMP" chunks of a chunked resource
 * file (which must carry the header); their parts come from the provider.
 */
class CompoSpriteSet :
    public lang::Object
{
public:
    typedef lang::Hashtable<lang::String, lang::Ptr<CompoSprite>, lang::Hash<lang::String>> CompoTable;

    CompoSpriteSet();
    /** Reads the composite file at path. */
    CompoSpriteSet(const lang::String& path, SpriteProvider* provider);
    /** Reads the composite file at path through the source. */
    CompoSpriteSet(ResourceSource& source, const lang::String& path, SpriteProvider* provider);
    /** Reads a composite file from its bytes in memory; path names it in messages. */
    CompoSpriteSet(io::ByteArrayInputStream& data, const lang::String& path, SpriteProvider* provider);
    ~CompoSpriteSet() override;

    CompoSpriteSet(const CompoSpriteSet&) = delete;
    CompoSpriteSet& operator=(const CompoSpriteSet&) = delete;

    /** Stores a composite under name, releasing one stored there. */
    void add(const lang::String& name, CompoSprite* sprite);
    CompoSprite* getCompoSprite(const lang::String& name) const;
    void removeSprite(const lang::String& name);
    const CompoTable& getCompoSprites() const   {return m_compoSprites;}

private:
    CompoTable m_compoSprites;

    void read(io::ByteArrayInputStream& data, const lang::String& path, SpriteProvider* provider);
};

} // game

#endif // GAME_COMPOSPRITESET_H
