/*
 * Builds a font out of glyph sprites cut from one image, then measures and draws text with it.
 * Each constructor ends in read(), which fills the glyph table, the sheet and the metrics that the
 * other methods only look at. The overloads taking a lang::String turn it into UTF-16 units, fit
 * the wanted span to them and hand over to the overloads on raw units, which look up one glyph per
 * unit. The table holds bare sprite pointers, so the sheet has to stay for as long as the glyphs
 * are used.
 */
#include "game/BitmapFont.h"
#include "game/ChunkReader.h"
#include "game/ResourceSource.h"
#include "io/ByteArrayInputStream.h"
#include "io/PathName.h"
#include "lang/ByteTempBuffer.h"
#include "lang/UTFConverter.h"

#include <algorithm>
#include <cstdio>

namespace game
{

IFont::~IFont()
{
}

namespace
{

/** A text as UTF-16 units in a scratch buffer of (byte length + 1) units. */
class Units
{
public:
    explicit Units(const lang::String& text) :
        m_buffer((text.length() + 1) * 2),
        m_count(text.getUTF16(reinterpret_cast<short*>(m_buffer.ptr()), text.length() + 1))
    {
        // A negative count from the conversion is taken as empty text, so loops up to count() do
        // not run.
        if (m_count < 0)
            m_count = 0;
    }

    const unsigned short* units() const         {return reinterpret_cast<const unsigned short*>(m_buffer.ptr());}
    int count() const                           {return m_count;}

    /**
     * Fits begin and count to the text: begin below 0 starts at 0, a
     * negative count is empty, and the span never passes the end.
     */
    void span(int* begin, int* count) const
    {
        if (*begin < 0)
            *begin = 0;
        // A begin past the end leaves nothing: 5 units and begin 8 give max(5, 8) - 8 = 0. Cutting
        // count to the rest also keeps begin + count from overflowing when the caller passes the
        // largest int.
        const int rest = std::max(m_count, *begin) - *begin;
        *count = *count < 0 ? 0 : std::min(*count, rest);
    }

private:
    lang::ByteTempBuffer m_buffer;
    int m_count;
};

} // namespace

BitmapFont::BitmapFont(gr::Context* ctx, const lang::String& path) :
    m_tracking(0),
    m_maxAscending(0),
    m_maxDescending(0),
    m_leading(0)
{
    // The source is needed only while reading; the font keeps no reference to it, so a local one
    // will do.
    DeviceResourceSource source(ctx);
    io::ByteArrayInputStream data;
    source.readFile(path, data);
    read(source, data, path);
}

BitmapFont::BitmapFont(ResourceSource& source, const lang::String& path) :
    m_tracking(0),
    m_maxAscending(0),
    m_maxDescending(0),
    m_leading(0)
{
    io::ByteArrayInputStream data;
    source.readFile(path, data);
    read(source, data, path);
}

BitmapFont::BitmapFont(ResourceSource& source, io::ByteArrayInputStream& data, const lang::String& path) :
    m_tracking(0),
    m_maxAscending(0),
    m_maxDescending(0),
    m_leading(0)
{
    read(source, data, path);
}

BitmapFont::~BitmapFont()
{
    m_sheet = nullptr;
    m_glyphs.clear();
}

void BitmapFont::read(ResourceSource& source, io::ByteArrayInputStream& data, const lang::String& path)
{
    ChunkReader reader(data, path);
    const bool chunked = reader.readHeader(ChunkReader::UNSIGNED_LENGTH);
    // The image name in the file is relative to the font file's own folder.
    const lang::String folder = io::PathName(path).parent().toString();
    io::DataInputStream& in = reader.in();
    // A legacy body is one font without a frame, so the loop runs once and leaves at the break. In
    // a chunked file the body must be read exactly to its end, because nextChunk() expects a chunk
    // frame at the current position.
    while (!chunked || reader.nextChunk(ChunkReader::ID_FONT))
    {
        // Each chunk is a whole font: the glyphs, sheet and metrics of an
        // earlier one go, so no glyph points into a released sheet.
        const lang::String imageName = in.readUTF();
        lang::Ptr<gr::Image> image = source.loadImage(io::PathName(folder, imageName).toString());
        m_glyphs.clear();
        m_sheet = new SpriteSheet(image);
        m_maxAscending = 0;
        m_maxDescending = 0;
        m_leading = in.readShort();
        m_tracking = in.readShort();
        const int count = in.readShort();
        for (int i = 0; i < count; ++i)
        {
            // Big-endian: two reads in two statements, since the order of
            // the operands of one expression is not fixed.
            const int high = in.readChar();
            const int low = in.readChar();
            const unsigned short code = static_cast<unsigned short>(high << 8 | low);
            const int x = in.readShort();
            const int y = in.readShort();
            const int width = in.readShort();
            const int height = in.readShort();
            const int baseline = in.readShort();
            // The baseline is counted down from the glyph's top: height 20 and baseline 15 give 15
            // above and 5 below. Both maxima start at 0 and so never become negative.
            m_maxAscending = std::max(m_maxAscending, baseline);
            m_maxDescending = std::max(m_maxDescending, height - baseline);
            // A 16-bit code prints as at most five digits, which fit with the terminator.
            char name[8];
            std::snprintf(name, sizeof(name), "%u", static_cast<unsigned>(code));
            // The pivot lies at the glyph's left edge on its baseline; drawString() relies on this
            // to line glyphs up.
            m_glyphs.put(code, m_sheet->createSprite(name, x, y, width, height, 0, baseline));
        }
        if (!chunked)
            break;
    }
}

Sprite* BitmapFont::getGlyph(unsigned short code) const
{
    return m_glyphs.containsKey(code) ? m_glyphs.get(code) : nullptr;
}

int BitmapFont::getStringWidth(const unsigned short* text, int begin, int count) const
{
    int width = 0;
    for (int i = begin; i < begin + count; ++i)
    {
        const Sprite* glyph = getGlyph(text[i]);
        if (glyph != nullptr)
            width += glyph->getWidth();
    }
    return width + (count - 1) * m_tracking;
}

void BitmapFont::drawString(gr::Context* ctx, const unsigned short* text, int begin, int count, float x, float y,
                            Anchor anchor) const
{
    // Moves y from the anchored edge to the baseline. With 15 above and 5 below, TOP adds 15,
    // VCENTER adds 15 - 10 = 5 and BOTTOM subtracts 5; other anchors take y as the baseline
    // itself.
    switch (anchor.vertical)
    {
    case Anchor::TOP: y += static_cast<float>(m_maxAscending); break;
    case Anchor::VCENTER:
        y += static_cast<float>(m_maxAscending - Anchor::half(m_maxAscending + m_maxDescending));
        break;
    case Anchor::BOTTOM: y -= static_cast<float>(m_maxDescending); break;
    default: break;
    }
    switch (anchor.horizontal)
    {
    case Anchor::HCENTER: x -= static_cast<float>(Anchor::half(getStringWidth(text, begin, count))); break;
    case Anchor::RIGHT: x -= static_cast<float>(getStringWidth(text, begin, count)); break;
    default: break;
    }
    // Drawing each glyph by its pivot puts glyphs of different heights on the same baseline.
    const Anchor pivot(Anchor::VPIVOT, Anchor::HPIVOT);
    for (int i = begin; i < begin + count; ++i)
    {
        const Sprite* glyph = getGlyph(text[i]);
        if (glyph == nullptr)
            continue;
        glyph->draw(ctx, x, y, pivot);
        // The pen moves only past glyphs that were drawn: a width of 10 with tracking 2 puts the
        // next one 12 further right.
        x += static_cast<float>(glyph->getWidth() + m_tracking);
    }
}

void BitmapFont::drawString(gr::Context* ctx, const lang::String& text, float x, float y, Anchor anchor) const
{
    // The largest int stands for "up to the end"; span() cuts it to the text.
    drawString(ctx, text, 0, 2147483647, x, y, anchor);
}

void BitmapFont::drawString(gr::Context* ctx, const lang::String& text, int begin, int count, float x, float y,
                            Anchor anchor) const
{
    if (text.isEmpty())
        return;
    // Owns the buffer that units() points into, so it must live until the drawing is done.
    const Units units(text);
    units.span(&begin, &count);
    drawString(ctx, units.units(), begin, count, x, y, anchor);
}

int BitmapFont::getStringWidth(const lang::String& text, int begin, int count) const
{
    if (text.isEmpty())
        return 0;
    const Units units(text);
    units.span(&begin, &count);
    return getStringWidth(units.units(), begin, count);
}

lang::String BitmapFont::filter(const lang::String& text) const
{
    const Units units(text);
    lang::Array<unsigned short> kept;
    for (int i = 0; i < units.count(); ++i)
    {
        // Units are tested one by one, so a surrogate pair counts as two separate codes.
        if (getGlyph(units.units()[i]) != nullptr)
            kept.add(units.units()[i]);
    }
    if (kept.size() == 0)
        return lang::String();
    // The length is given in bytes, two per unit.
    return lang::String(kept.begin(), kept.size() * 2, lang::UTFConverter(lang::UTFConverter::UTF16));
}

} // game
