#ifndef TESTS_GAME_RESOURCEFILES_H
#define TESTS_GAME_RESOURCEFILES_H

#include "ChunkWriter.h"
#include "Sources.h"

#include "game/ResourceSource.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gametest
{

using packer::Bytes;
using packer::ByteWriter;

/**
 * Files and pictures held in memory: readFile answers the bytes stored under
 * a path (a missing path fails as the platform does); loadImage answers the
 * picture made for the path by makeImage, or null when there is none.
 */
class MemorySource :
    public game::ResourceSource
{
public:
    std::map<std::string, Bytes> files;
    std::function<lang::Ptr<gr::Image>(const std::string&)> makeImage;
    std::vector<std::string> imagesAsked;
    int reads = 0;

    void readFile(const lang::String& path, io::ByteArrayInputStream& data) override
    {
        ++reads;
        auto it = files.find(path.c_str());
        if (it == files.end())
            lang::throwError(io::IOException(lang::Format("Failed to open {0}", path)));
        data.reset(it->second.data(), static_cast<int>(it->second.size()));
    }

    lang::Ptr<gr::Image> loadImage(const lang::String& path) override
    {
        imagesAsked.push_back(path.c_str());
        return makeImage ? makeImage(path.c_str()) : lang::Ptr<gr::Image>();
    }
};

/** A chunk of id: the version (unless negative) followed by body. */
inline Bytes chunk(std::uint32_t id, int version, const Bytes& body)
{
    ByteWriter w;
    if (version >= 0)
        w.putShort(version);
    w.putBytes(body);
    return packer::frame(id, w.bytes());
}

/** Sprite records for a "SPRT" body: name, x, y, w, h, px, py. */
struct SpriteRecord
{
    std::string name;
    int x, y, w, h, px, py;
};

/** A sheet body; count stands in for the number of records when given. */
inline Bytes sheetBody(const std::string& image, const std::vector<SpriteRecord>& sprites, int count = 0x7FFFFFFF)
{
    ByteWriter w;
    w.putString(image);
    w.putShort(count != 0x7FFFFFFF ? count : static_cast<int>(sprites.size()));
    for (const SpriteRecord& s : sprites)
    {
        w.putString(s.name);
        w.putShort(s.x);
        w.putShort(s.y);
        w.putShort(s.w);
        w.putShort(s.h);
        w.putShort(s.px);
        w.putShort(s.py);
    }
    return w.bytes();
}

struct GlyphRecord
{
    unsigned code;
    int x, y, w, h, baseline;
};

/** A font body without its version field, by the packer's writer. */
inline Bytes fontBody(const std::string& image, int leading, int tracking, const std::vector<GlyphRecord>& glyphs)
{
    packer::Font font;
    font.imageName = image;
    font.leading = leading;
    font.tracking = tracking;
    for (const GlyphRecord& g : glyphs)
        font.glyphs.push_back(packer::Glyph{g.code, g.x, g.y, g.w, g.h, g.baseline});
    return packer::fontPayload(font, true);
}

struct PartRecord
{
    std::string sprite;
    int x, y;
};

struct CompositeRecord
{
    std::string name;
    std::vector<PartRecord> parts;
};

/** A composite body without its version field, by the packer's writer. */
inline Bytes compoBody(const std::vector<CompositeRecord>& composites)
{
    std::vector<packer::Composite> list;
    for (const CompositeRecord& c : composites)
    {
        packer::Composite composite;
        composite.name = c.name;
        for (const PartRecord& p : c.parts)
            composite.parts.push_back(packer::CompositePart{p.sprite, p.x, p.y});
        list.push_back(composite);
    }
    const Bytes payload = packer::compositePayload(list);
    return Bytes(payload.begin() + 2, payload.end());
}

/** Strings with a 16-bit count in front, as an "LDAT" or "LIDS" body. */
inline Bytes stringList(const std::vector<std::string>& items)
{
    ByteWriter w;
    w.putShort(static_cast<int>(items.size()));
    for (const std::string& s : items)
        w.putString(s);
    return w.bytes();
}

/** Strings without a count, as a "TXGP" body. */
inline Bytes strings(const std::vector<std::string>& items)
{
    ByteWriter w;
    for (const std::string& s : items)
        w.putString(s);
    return w.bytes();
}

/** A "TEXT" chunk of version 1 over the sub-chunks. */
inline Bytes textChunk(const std::vector<Bytes>& subChunks)
{
    ByteWriter w;
    for (const Bytes& s : subChunks)
        w.putBytes(s);
    return chunk(packer::CHUNK_TEXT, 1, w.bytes());
}

inline Bytes cat(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

/** The chunked file: header and the chunks. */
inline Bytes withHeader(const Bytes& chunks)
{
    return packer::chunkFile({chunks});
}

/** The expanded message of what action throws, or "(no exception)". */
template <class E = lang::Exception>
std::string failure(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const E& e)
    {
        return e.getMessage().format().c_str();
    }
    return "(no exception)";
}

} // gametest

#endif // TESTS_GAME_RESOURCEFILES_H
