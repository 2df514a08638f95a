#ifndef PACKER_PNG_H
#define PACKER_PNG_H

#include "ChunkWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace packer
{

/** An RGBA picture, 8 bits a channel, rows top first. */
class Picture
{
public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Picture() = default;
    Picture(int w, int h);

    std::uint8_t* at(int x, int y)               {return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];}
    const std::uint8_t* at(int x, int y) const   {return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];}

    /** Copies the whole of other with its top-left corner at (x, y). */
    void paste(const Picture& other, int x, int y);
};

/**
 * The picture with each colour channel multiplied by its alpha, rounded
 * ((c * a + 127) / 255), as the engine draws images with alpha: a fully
 * transparent pixel becomes (0, 0, 0, 0). The packer keeps its pictures
 * straight (PNG sources are straight alpha by definition; one that already
 * holds premultiplied colours cannot be told apart) and writes them through this.
 */
Picture premultiplied(const Picture& picture);

/** Reads a PNG file; a missing file or one that is not a PNG is a PackError naming it. */
Picture readPng(const std::string& path);

/**
 * Decodes PNG bytes; failures are PackError naming name. A picture whose
 * header claims more than the game's image reader takes (img::ImageReader's
 * MAX_SIDE a side, MAX_PIXELS in all) is refused before any pixel is decoded.
 */
Picture decodePng(const Bytes& bytes, const std::string& name);

/** Encodes the picture as PNG bytes. */
Bytes encodePng(const Picture& picture);

/** The whole file; a missing file is a PackError naming it. */
Bytes readFileBytes(const std::string& path);

} // packer

#endif // PACKER_PNG_H
