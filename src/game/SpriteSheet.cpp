/*
 * Reads a picture name and a table of named rectangles from a sheet file, then draws those
 * rectangles by pointer or by name. The reading constructors all end in read(), which loads the
 * image first and passes each record to createSprite. The drawing calls by name look the sprite up
 * and go on to the overload taking a pointer, where the anchor is applied and the image is asked
 * to draw.
 */
#include "game/SpriteSheet.h"
#include "game/ChunkReader.h"
#include "game/ResourceSource.h"
#include "io/ByteArrayInputStream.h"
#include "io/PathName.h"

namespace game
{

SpriteSheet::SpriteSheet(gr::Context* ctx, const lang::String& path)
{
    DeviceResourceSource source(ctx);
    io::ByteArrayInputStream data;
    source.readFile(path, data);
    read(source, data, path);
}

SpriteSheet::SpriteSheet(ResourceSource& source, const lang::String& path)
{
    io::ByteArrayInputStream data;
    source.readFile(path, data);
    read(source, data, path);
}

SpriteSheet::SpriteSheet(ResourceSource& source, io::ByteArrayInputStream& data, const lang::String& path)
{
    read(source, data, path);
}

SpriteSheet::SpriteSheet(gr::Image* image) :
    m_image(image)
{
}

SpriteSheet::~SpriteSheet()
{
    m_sprites.clear();
    m_image = nullptr;
}

void SpriteSheet::read(ResourceSource& source, io::ByteArrayInputStream& data, const lang::String& path)
{
    ChunkReader reader(data, path);
    const bool chunked = reader.readHeader(ChunkReader::UNSIGNED_LENGTH);
    const lang::String folder = io::PathName(path).parent().toString();
    io::DataInputStream& in = reader.in();
    // A legacy file has no chunk frames: its single body starts right behind the header, so the
    // loop runs once and leaves at the break. A chunked file runs the same body for each SPRT
    // chunk.
    while (!chunked || reader.nextChunk(ChunkReader::ID_SPRT))
    {
        const lang::String imageName = in.readUTF();
        // The image must be set before the sprites below are created, since the Sprite constructor
        // takes its texture size from getImage(). The name in the file is relative to the sheet's
        // own folder.
        m_image = source.loadImage(io::PathName(folder, imageName).toString());
        const int count = in.readShort();
        for (int i = 0; i < count; ++i)
        {
            const lang::String name = in.readUTF();
            const int x = in.readShort();
            const int y = in.readShort();
            const int width = in.readShort();
            const int height = in.readShort();
            const int pivotX = in.readShort();
            const int pivotY = in.readShort();
            createSprite(name, x, y, width, height, pivotX, pivotY);
        }
        if (!chunked)
            break;
    }
}

Sprite* SpriteSheet::createSprite(const lang::String& name, int x, int y, int width, int height, int pivotX,
                                  int pivotY)
{
    // The local Ptr holds the new sprite until the table has its own reference. The returned
    // pointer stays good only while the table keeps the entry or the caller holds it.
    lang::Ptr<Sprite> sprite = new Sprite(this, x, y, width, height, pivotX, pivotY);
    m_sprites.put(name, sprite);
    return sprite;
}

Sprite* SpriteSheet::getSprite(const lang::String& name) const
{
    return m_sprites.containsKey(name) ? m_sprites.get(name).ptr() : nullptr;
}

void SpriteSheet::removeSprite(const lang::String& name)
{
    m_sprites.remove(name);
}

int SpriteSheet::getWidth() const
{
    return m_image ? m_image->width() : 0;
}

int SpriteSheet::getHeight() const
{
    return m_image ? m_image->height() : 0;
}

void SpriteSheet::drawSprite(gr::Context* ctx, const Sprite* sprite, float x, float y, float w, float h,
                             Anchor anchor) const
{
    // Offsets use the sprite's own size even when w and h stretch it: a sprite 20 high, drawn 40
    // high with BOTTOM at y = 100, starts at y = 80. BASELINE counts as the vertical pivot, and
    // anchors not listed leave the coordinate alone.
    switch (anchor.vertical)
    {
    case Anchor::VCENTER: y -= static_cast<float>(Anchor::half(sprite->getHeight())); break;
    case Anchor::BOTTOM: y -= static_cast<float>(sprite->getHeight()); break;
    case Anchor::BASELINE:
    case Anchor::VPIVOT: y -= static_cast<float>(sprite->getPivotY()); break;
    default: break;
    }
    switch (anchor.horizontal)
    {
    case Anchor::HCENTER: x -= static_cast<float>(Anchor::half(sprite->getWidth())); break;
    case Anchor::RIGHT: x -= static_cast<float>(sprite->getWidth()); break;
    case Anchor::HPIVOT: x -= static_cast<float>(sprite->getPivotX()); break;
    default: break;
    }
    if (!m_image)
        return;
    // Precomputed coordinates serve only while the image has a texture; otherwise the image gets
    // the source rectangle in pixels.
    if (m_image->getTexture() != nullptr && sprite->hasTextureCoordinates())
        m_image->draw(ctx, x, y, w, h, sprite->getTextureCoordinates());
    else
        m_image->draw(ctx, x, y, sprite->getPositionInSheetX(), sprite->getPositionInSheetY(), sprite->getWidth(),
                      sprite->getHeight(), w, h);
}

bool SpriteSheet::drawSprite(gr::Context* ctx, const lang::String& name, float x, float y, float w, float h,
                             Anchor anchor) const
{
    const Sprite* sprite = getSprite(name);
    if (sprite == nullptr)
        return false;
    drawSprite(ctx, sprite, x, y, w, h, anchor);
    return true;
}

bool SpriteSheet::drawSprite(gr::Context* ctx, const lang::String& name, float x, float y, Anchor anchor) const
{
    const Sprite* sprite = getSprite(name);
    if (sprite == nullptr)
        return false;
    drawSprite(ctx, sprite, x, y, sprite->getWidth(), sprite->getHeight(), anchor);
    return true;
}

} // game
