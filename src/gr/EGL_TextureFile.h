#ifndef GR_EGL_TEXTUREFILE_H
#define GR_EGL_TEXTUREFILE_H

#include "io/FileFormat.h"
#include "lang/String.h"

namespace io
{
class InputStream;
}

namespace gr
{

class EGL_Context;
class Image;
class Texture;

/**
 * Loads a texture from an image file of the given kind held by the stream
 * (BMP, TGA, PNG, PVR, NTX): sized from the file, with all its mip levels,
 * named by name (usage 2). The pixels are read in the texture's format,
 * which is one that GL takes. A failure of the stream or of the reader
 * passes on, and nothing is left behind.
 */
Texture* EGL_loadTexture(EGL_Context* device, io::InputStream* in, io::FileFormat kind, const lang::String& name);

/** As EGL_loadTexture, for an image (the texture's sides rounded up to powers of two). */
Image* EGL_loadImage(EGL_Context* device, io::InputStream* in, io::FileFormat kind, const lang::String& name);

} // namespace gr

#endif // GR_EGL_TEXTUREFILE_H
