/*
 * Loads textures and images from picture files. An ImageReader parses the stream and gives the
 * size, format and level count; the device creates an object from these, and readLevels() copies
 * each level through a temporary buffer into it with blt(). The EGL_Context methods open a file,
 * guess its kind from the name and pass both on.
 */
#include "gr/EGL_TextureFile.h"
#include "gr/EGL_Context.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "gr_formats/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/FileInputStream.h"
#include "lang/Array.h"
#include "lang/Debug.h"
#include "lang/Ptr.h"

namespace gr
{

namespace
{

/**
 * Reads every mip level of the reader into the object (a texture or an
 * image) in the object's format; levels after the first add to the given
 * memory counter.
 */
template <class T>
void readLevels(img::ImageReader& reader, T* object, int* memoryCounter)
{
    // The object's format may differ from the file's; readSurface() is asked for this one, so
    // blt() needs no conversion.
    const SurfaceFormat format = object->format();
    const int levels = reader.mipLevels();
    lang::Array<unsigned char> buffer;
    for (int i = 0; i < levels; ++i)
    {
        // The reader is given no level number: the loop relies on it moving to the next level
        // after each readSurface().
        const int w = reader.surfaceWidth();
        const int h = reader.surfaceHeight();
        const int pitch = format.getMemoryUsage(w, 1);
        // Emptied first so that the second resize fills the whole buffer with zeros, keeping no
        // bytes of the previous level.
        buffer.resize(0);
        buffer.resize(format.getMemoryUsage(w, h), 0);
        reader.readSurface(buffer.data(), pitch, w, h, format, nullptr, SurfaceFormat());
        object->blt(0, 0, buffer.data(), pitch, i, w, h, format, nullptr, SurfaceFormat());
        // With 4-byte pixels, a 64x64 file of three levels adds 4096 + 1024 = 5120 bytes here.
        if (i > 0)
            *memoryCounter += format.getMemoryUsage(w, h);
    }
}

} // namespace

Texture* EGL_loadTexture(EGL_Context* device, io::InputStream* in, io::FileFormat kind, const lang::String& name)
{
    img::ImageReader reader(in, kind);
    const int width = reader.surfaceWidth();
    const int height = reader.surfaceHeight();
    const int levels = reader.mipLevels();
    // The device takes the index of the last level, not the count: one level gives 0.
    Texture* texture = device->createTexture(width, height, levels - 1, reader.format(), nullptr, 2);
    try
    {
        texture->setName(name);
        lang::Debug::printf("Loading texture %s: %dx%d %s (as %s) mips: %d\n", name.c_str(), width, height,
                            reader.format().toString(), texture->format().toString(), levels - 1);
        readLevels(reader, texture, &device->statistics().textureMemory);
    }
    catch (...)
    {
        // The Ptr releases the half-filled texture when the rethrow leaves this block; on success
        // the caller receives it.
        lang::Ptr<Texture> drop(texture);
        throw;
    }
    return texture;
}

Image* EGL_loadImage(EGL_Context* device, io::InputStream* in, io::FileFormat kind, const lang::String& name)
{
    img::ImageReader reader(in, kind);
    const int width = reader.surfaceWidth();
    const int height = reader.surfaceHeight();
    const int levels = reader.mipLevels();
    Image* image = device->createImage(width, height, levels - 1, reader.format(), nullptr);
    try
    {
        Texture* texture = image->getTexture();
        texture->setName(name);
        lang::Debug::printf("Loading image %s: %dx%d %s (as %dx%d %s) mips: %d\n", name.c_str(), width, height,
                            reader.format().toString(), texture->width(), texture->height(),
                            image->format().toString(), levels - 1);
        // Levels go through the image, not its texture, whose sides may be larger than the
        // picture.
        readLevels(reader, image, &device->statistics().imageMemory);
    }
    catch (...)
    {
        lang::Ptr<Image> drop(image);
        throw;
    }
    return image;
}

Texture* EGL_Context::createTexture(const lang::String& fileName)
{
    // The stream lives on the stack, so all reading must finish before this call returns.
    io::FileInputStream in(fileName);
    return EGL_loadTexture(this, &in, io::guessFileFormat(fileName), fileName);
}

Image* EGL_Context::createImage(const lang::String& fileName)
{
    io::FileInputStream in(fileName);
    return EGL_loadImage(this, &in, io::guessFileFormat(fileName), fileName);
}

} // namespace gr
