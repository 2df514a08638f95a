#ifndef GAME_BITMAPFONT_H
#define GAME_BITMAPFONT_H

#include "game/IFont.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"

namespace io
{
class ByteArrayInputStream;
}

namespace game
{

class ResourceSource;

/**
 * Text drawn from glyph sprites of one font image on a common baseline,
 * with a fixed extra space after every glyph. Read from the "FONT" chunk of
 * a chunked resource file or a legacy font file; a later "FONT" chunk of
 * the same file replaces the whole font. Text is handled as UTF-16 units.
 */
class BitmapFont :
    public IFont
{
public:
    /** Reads the font file at path; its image comes from the rendering device. */
    BitmapFont(gr::Context* ctx, const lang::String& path);
    /** Reads the font file at path through the source (its bytes and its image). */
    BitmapFont(ResourceSource& source, const lang::String& path);
    /** Reads a font from the file's bytes in memory; path names the file (image folder, messages). */
    BitmapFont(ResourceSource& source, io::ByteArrayInputStream& data, const lang::String& path);
    ~BitmapFont() override;

    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    void drawString(gr::Context* ctx, const lang::String& text, float x, float y, Anchor anchor) const override;
    void drawString(gr::Context* ctx, const lang::String& text, int begin, int count, float x, float y,
                    Anchor anchor) const override;
    lang::String filter(const lang::String& text) const override;
    int getStringWidth(const lang::String& text, int begin, int count) const override;
    int getMaxAscending() const override        {return m_maxAscending;}
    int getMaxDescending() const override       {return m_maxDescending;}
    int getLeading() const override             {return m_leading;}
    int getTracking() const override            {return m_tracking;}

    /** The same on UTF-16 units: begin and count as a span already fitted to the text. */
    void drawString(gr::Context* ctx, const unsigned short* text, int begin, int count, float x, float y,
                    Anchor anchor) const;
    int getStringWidth(const unsigned short* text, int begin, int count) const;

    /** The glyph sprite of a unit, or null. */
    Sprite* getGlyph(unsigned short code) const;
    SpriteSheet* getSheet() const               {return m_sheet;}

private:
    lang::Hashtable<unsigned short, Sprite*, lang::Hash<unsigned short>> m_glyphs;
    lang::Ptr<SpriteSheet> m_sheet;
    int m_tracking;
    int m_maxAscending;
    int m_maxDescending;
    int m_leading;

    void read(ResourceSource& source, io::ByteArrayInputStream& data, const lang::String& path);
};

} // game

#endif // GAME_BITMAPFONT_H
