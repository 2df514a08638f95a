#ifndef GAME_SPRITESHEET_H
#define GAME_SPRITESHEET_H

#include "game/Anchor.h"
#include "game/Sprite.h"
#include "gr/Image.h"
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
class ByteArrayInputStream;
}

namespace game
{

class ResourceSource;

/**
 * A picture and the named sprites cut from it. Read from the "SPRT" chunks
 * of a chunked resource file (or a legacy sheet file), or built empty over
 * an image and filled with createSprite.
 */
class SpriteSheet :
    public lang::Object
{
public:
    typedef lang::Hashtable<lang::String, lang::Ptr<Sprite>, lang::Hash<lang::String>> SpriteTable;

    /** Reads the sheet file at path; its image comes from the rendering device. */
    SpriteSheet(gr::Context* ctx, const lang::String& path);

    /** Reads the sheet file at path through the source (its bytes and its image). */
    SpriteSheet(ResourceSource& source, const lang::String& path);

    /**
     * Reads a sheet from the file's bytes already in memory (path names the
     * file: its folder is where the image name is resolved, and messages
     * name it); the image comes from the source.
     */
    SpriteSheet(ResourceSource& source, io::ByteArrayInputStream& data, const lang::String& path);

    /** An empty sheet over image (held). */
    explicit SpriteSheet(gr::Image* image);

    ~SpriteSheet() override;

    SpriteSheet(const SpriteSheet&) = delete;
    SpriteSheet& operator=(const SpriteSheet&) = delete;

    /** A new sprite stored under name (replacing one stored there); the sheet keeps the only reference. */
    Sprite* createSprite(const lang::String& name, int x, int y, int width, int height, int pivotX, int pivotY);

    Sprite* getSprite(const lang::String& name) const;
    void removeSprite(const lang::String& name);
    const SpriteTable& getSprites() const       {return m_sprites;}

    gr::Image* getImage() const                 {return m_image;}
    int getWidth() const;
    int getHeight() const;

    /**
     * Draws sprite anchored at (x, y) with the size w x h; the anchor's
     * offsets come from the sprite's own size and pivot.
     */
    void drawSprite(gr::Context* ctx, const Sprite* sprite, float x, float y, float w, float h, Anchor anchor) const;
    /** By name, stretched; false (nothing drawn) when the sheet has no such sprite. */
    bool drawSprite(gr::Context* ctx, const lang::String& name, float x, float y, float w, float h, Anchor anchor) const;
    /** By name, at its own size; false when the sheet has no such sprite. */
    bool drawSprite(gr::Context* ctx, const lang::String& name, float x, float y, Anchor anchor) const;

private:
    lang::Ptr<gr::Image> m_image;
    SpriteTable m_sprites;

    void read(ResourceSource& source, io::ByteArrayInputStream& data, const lang::String& path);
};

} // game

#endif // GAME_SPRITESHEET_H
