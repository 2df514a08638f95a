/*
 * Creates, fills and frees one GL texture, and picks the format in which pixels reach GL.
 * Construction goes through allocate(), which reserves storage and, for a render target, a
 * framebuffer with depth; blt() then converts, optionally records and uploads pixels. hibernate()
 * and resume() free the GL objects and rebuild them from the creation parameters and the recorded
 * uploads. Binding goes through the shared mirror EGL_State::sm_current, on unit 0 for allocation
 * and upload, and the unit is left unbound afterwards. The calls need the GL context to be
 * current.
 */
#include "gr/EGL_Texture.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_GL.h"
#include "gr/EGL_Palette.h"
#include "gr/EGL_State.h"
#include "gr_formats/GraphicsException.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace gr
{

namespace
{

/** Unbinds the texture of the active unit when one is bound there. */
void unbindActiveUnit()
{
    EGL_State& s = EGL_State::sm_current;
    // Unsigned subtraction wraps for a value below GL_TEXTURE0, so the single upper-bound test
    // below rejects indices on both sides of the range before the array is read.
    const unsigned unit = s.activeTexture - GL_TEXTURE0;
    if (unit < static_cast<unsigned>(EGL_State::TEXTURE_UNITS) && s.boundTexture[unit] != 0)
        EGL_State::bindTexture(0);
}

// Tells apart the formats that depend on a GL extension and that copyPixels() cannot decode; blt()
// uses it to leave such data unconverted.
bool isPvrtc(const SurfaceFormat& format)
{
    switch (format.type())
    {
    case SurfaceFormat::RGB_PVRTC_GL_2BPP:
    case SurfaceFormat::RGBA_PVRTC_GL_2BPP:
    case SurfaceFormat::RGB_PVRTC_GL_4BPP:
    case SurfaceFormat::RGBA_PVRTC_GL_4BPP:
        return true;
    default:
        return false;
    }
}

/** The GL format and type without the diagnostic; false when GL cannot take the format. */
bool lookUpGLFormat(const SurfaceFormat& format, unsigned* type, unsigned* glFormat)
{
    // One glFormat is enough because OpenGL ES 1.1 wants the internal format of glTexImage2D to
    // equal its pixel format.
    switch (format.type())
    {
    // Both channel orders give the same GL format. The lookup does not reorder anything, so the
    // bytes must already lie in the order GL reads.
    case SurfaceFormat::R8G8B8:
    case SurfaceFormat::B8G8R8:
        *glFormat = GL_RGB;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case SurfaceFormat::A8R8G8B8:
    case SurfaceFormat::A8B8G8R8:
        *glFormat = GL_RGBA;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case SurfaceFormat::R5G6B5:
        *glFormat = GL_RGB;
        *type = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case SurfaceFormat::P8:
    case SurfaceFormat::L8:
        *glFormat = GL_LUMINANCE;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case SurfaceFormat::A8L8:
        *glFormat = GL_LUMINANCE_ALPHA;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case SurfaceFormat::R4G4B4A4:
        *glFormat = GL_RGBA;
        *type = GL_UNSIGNED_SHORT_4_4_4_4;
        return true;
    case SurfaceFormat::R5G5B5A1:
        *glFormat = GL_RGBA;
        *type = GL_UNSIGNED_SHORT_5_5_5_1;
        return true;
    // Compressed data goes to glCompressedTexImage2D, which has no type parameter, hence type 0
    // here and in the cases below.
    case SurfaceFormat::RGB_PVRTC_GL_2BPP:
        *glFormat = GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
        *type = 0;
        return true;
    case SurfaceFormat::RGBA_PVRTC_GL_2BPP:
        *glFormat = GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
        *type = 0;
        return true;
    case SurfaceFormat::RGB_PVRTC_GL_4BPP:
        *glFormat = GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
        *type = 0;
        return true;
    case SurfaceFormat::RGBA_PVRTC_GL_4BPP:
        *glFormat = GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
        *type = 0;
        return true;
    case SurfaceFormat::ETC1_RGB_4BPP:
        *glFormat = GL_ETC1_RGB8_OES;
        *type = 0;
        return true;
    default:
        return false;
    }
}

} // namespace

bool getGLFormat(const SurfaceFormat& format, unsigned* type, unsigned* glFormat)
{
    if (lookUpGLFormat(format, type, glFormat))
        return true;
    // The outputs are untouched on this path, so a caller that does not test the result must
    // preset them, as allocate() and blt() do with 0.
    lang::Debug::printf("Trying to create texture with undefined color format: %s\n", format.toString());
    return false;
}

SurfaceFormat getUploadSurfaceFormat(const SurfaceFormat& format)
{
    const SurfaceFormat compatible = convertToCompatibleSurfaceFormat(format);
    unsigned type = 0;
    unsigned glFormat = 0;
    // Uses the silent lookup, since asking about a format that will be replaced is no error and
    // should print no diagnostic.
    if (lookUpGLFormat(compatible, &type, &glFormat))
        return compatible;

    // GL takes none of these: they are converted in software on upload
    // into a format it takes with the same channel depths (GL then widens
    // full channels to full intensity), or else into 8-bit channels.
    switch (compatible.type())
    {
    // For example, A1R5G5B5 has no entry in the lookup, while R5G5B5A1 maps to GL_RGBA with
    // GL_UNSIGNED_SHORT_5_5_5_1: the same 16 bits per pixel with the alpha bit at the other end.
    case SurfaceFormat::R5G5B5:
    case SurfaceFormat::A1R5G5B5:
    case SurfaceFormat::A1B5G5R5:
        return SurfaceFormat::R5G5B5A1;
    case SurfaceFormat::X4R4G4B4:
    case SurfaceFormat::A4R4G4B4:
    case SurfaceFormat::A4B4G4R4:
        return SurfaceFormat::R4G4B4A4;
    case SurfaceFormat::D32:
    case SurfaceFormat::D24:
    case SurfaceFormat::D16:
    case SurfaceFormat::D24S8:
    case SurfaceFormat::UNKNOWN:
        // No colours to convert; GL refuses them (and says so in the diagnostic).
        return compatible;
    default:
        if (isPvrtc(compatible))
            return compatible;
        // Alpha decides between four and three bytes per pixel: A8B8G8R8 is uploaded as GL_RGBA,
        // B8G8R8 as GL_RGB.
        return compatible.hasAlpha() ? SurfaceFormat::A8B8G8R8 : SurfaceFormat::B8G8R8;
    }
}

void EGL_Texture::checkFormatSupported(const SurfaceFormat& format)
{
    // The extension is queried just for PVRTC formats, because && stops at the first false
    // operand; other formats return at once.
    if (isPvrtc(format) && !EGL_Context::isExtensionSupported("GL_IMG_texture_compression_pvrtc"))
        lang::throwError(GraphicsException(lang::Format("Texture format {0} is not supported by the device",
                                                        lang::String(format.toString()))));
}

// The three GL names must be 0 before allocate() runs, because it starts with deallocate(), which
// would otherwise delete arbitrary names. m_device must be set as well, since the render target
// branch reads it. The creation values are kept for resume().
EGL_Texture::EGL_Texture(EGL_Context* device, int width, int height, int lastMipLevel, SurfaceFormat format,
                         EGL_Palette* palette, int usage) :
    m_textureName(0),
    m_framebufferName(0),
    m_depthBufferName(0),
    m_width(width),
    m_height(height),
    m_format(format),
    m_replaying(false),
    m_device(device),
    m_createWidth(width),
    m_createHeight(height),
    m_lastMipLevel(lastMipLevel),
    m_createFormat(format),
    // The palette is not kept: textures hold their pixels in a colour format.
    m_createPalette(nullptr),
    m_usage(usage)
{
    allocate(device, width, height, lastMipLevel, format, palette, usage);
}

EGL_Texture::~EGL_Texture()
{
    // The device lets go of this object before deallocate(), while the framebuffer it may have
    // bound still exists.
    if (m_device != nullptr)
    {
        m_device->removeTexture(this);
        // A render target being destroyed must not stay bound as one.
        if (m_device->renderTarget() == this)
            m_device->setRenderTarget(nullptr);
    }
    deallocate();
}

void EGL_Texture::allocate(EGL_Context*, int w, int h, int lastMipLevel, SurfaceFormat format, EGL_Palette*,
                           int usage)
{
    // Frees what an earlier call created, so that allocating again does not leak GL objects. On a
    // new or hibernated texture the names are 0 and this does nothing.
    deallocate();

    // Counts the halvings from the longer side down to 1, which is the index of the last level of
    // a complete mip chain: 256x64 gives 8, for levels 0 to 8.
    int full = 0;
    for (int side = w > h ? w : h; side > 1; side >>= 1)
        ++full;

    GLint maxSize = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // This check and the format check come before the first glGen call. A throw from the
    // constructor runs no destructor, so names generated earlier would leak.
    if (maxSize < w || maxSize < h)
        lang::throwError(GraphicsException(lang::Format(
            "Texture is too large: {0}x{1}, maximum supported size: {2}x{3}", w, h, maxSize, maxSize)));
    checkFormatSupported(format);

    GLuint name = 0;
    gl.glGenTextures(1, &name);
    m_textureName = name;
    EGL_State::activeTextureUnit(GL_TEXTURE0);
    EGL_State::bindTexture(m_textureName);

    unsigned type = 0;
    unsigned glFormat = 0;
    getGLFormat(format, &type, &glFormat);

    // A mipmap filter needs the complete chain; with levels missing GL treats the texture as
    // incomplete and draws as if texturing were off. Any other lastMipLevel therefore gets plain
    // GL_LINEAR.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                       lastMipLevel == full ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    if (!format.isCompressed())
    {
        for (int i = 0; i <= lastMipLevel; ++i)
        {
            // A shift by the full width of int is undefined, so levels from 31 on count as 0. The
            // clamp to 1 serves non-square textures: level 5 of 64x16 is 2x0 by shifting and
            // becomes 2x1.
            int lw = i < 31 ? w >> i : 0;
            int lh = i < 31 ? h >> i : 0;
            if (lw < 1)
                lw = 1;
            if (lh < 1)
                lh = 1;
            // The null pointer reserves storage with undefined contents. glTexSubImage2D in blt()
            // needs that storage to exist.
            gl.glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(glFormat), lw, lh, 0, glFormat, type, nullptr);
        }
    }

    if (usage & USAGE_RENDER_TARGET)
    {
        GLuint fb = 0;
        gl.glGenFramebuffersOES(1, &fb);
        m_framebufferName = fb;
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebufferName);
        gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_textureName, 0);
        GLuint rb = 0;
        gl.glGenRenderbuffersOES(1, &rb);
        m_depthBufferName = rb;
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_depthBufferName);
        // The depth buffer has the size of level 0, because the framebuffer extension requires all
        // attachments to have equal dimensions.
        gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, w, h);
        gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                        m_depthBufferName);
        gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
        // With GL's default GL_REPEAT, linear filtering at a border would mix in texels from the
        // opposite edge.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        // A new render target starts magenta, over its whole area whatever
        // the scissor box of 2D drawing is.
        const bool scissor = EGL_State::sm_current.isEnabled(GL_SCISSOR_TEST);
        EGL_State::setEnabled(GL_SCISSOR_TEST, false);
        // glClear leaves the depth buffer alone while the depth mask is off, so it must be on
        // here.
        EGL_State::setDepthMask(true);
        const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        EGL_State::setClearColor(magenta);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EGL_State::setDepthMask(false);
        EGL_State::setEnabled(GL_SCISSOR_TEST, scissor);

        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
        // Back to what was bound: the screen, or the render target in use.
        unsigned current = 0;
        // The class is checked before the cast, since a render target need not be an EGL_Texture.
        // Without one, name 0 selects the default framebuffer.
        if (m_device != nullptr && m_device->renderTarget() != nullptr &&
            m_device->renderTarget()->classId() == CLASSID_TEXTURE)
            current = static_cast<EGL_Texture*>(m_device->renderTarget())->framebufferName();
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, current);
    }

    unbindActiveUnit();
}

void EGL_Texture::deallocate()
{
    if (m_textureName != 0)
    {
        unbindActiveUnit();
        // Keeps the name in this object (the mirror forgets it in its bindings).
        unsigned name = m_textureName;
        EGL_State::deleteTextures(1, &name);
    }
    if (m_depthBufferName != 0)
    {
        const GLuint rb = m_depthBufferName;
        gl.glDeleteRenderbuffersOES(1, &rb);
    }
    if (m_framebufferName != 0)
    {
        const GLuint fb = m_framebufferName;
        gl.glDeleteFramebuffersOES(1, &fb);
    }
    // The names serve here as a record of whether anything was deleted, which is why they are
    // zeroed afterwards. An object without GL objects skips the costly glFinish.
    if (m_textureName != 0 || m_depthBufferName != 0 || m_framebufferName != 0)
        gl.glFinish();
    // Zeroed names make a second call harmless, such as the destructor's after hibernate().
    m_textureName = 0;
    m_depthBufferName = 0;
    m_framebufferName = 0;
}

void EGL_Texture::blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
                      const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat)
{
    if (data == nullptr || width <= 0 || height <= 0)
        return;

    // Pixels in another colour format are converted into the texture's,
    // and rows with padding are packed: GL reads the rows tightly packed.
    lang::Array<unsigned char> converted;
    SurfaceFormat uploadFormat = format;
    SurfaceFormat uploadPaletteFormat = paletteFormat;
    const void* pixels = data;
    // The size of a row without padding. Five 3-byte pixels take 15 bytes, so a source in the same
    // format with pitch 16 counts as padded and is repacked.
    const int rowBytes = m_format.getMemoryUsage(width, 1);
    const bool otherFormat = format != m_format && format.type() != SurfaceFormat::UNKNOWN;
    const bool paddedRows = format == m_format && pitch > rowBytes;
    // (Block-compressed sources are decoded; PVRTC cannot be.)
    if (!m_format.isCompressed() && ((otherFormat && !isPvrtc(format)) || paddedRows))
    {
        converted.resize(m_format.getMemoryUsage(width, height), 0);
        m_format.copyPixels(converted.data(), rowBytes, SurfaceFormat(), nullptr, format, data, pitch,
                            paletteFormat, palette, width, height);
        uploadFormat = m_format;
        uploadPaletteFormat = SurfaceFormat();
        pixels = converted.data();
        pitch = rowBytes;
    }

    // Recorded after conversion, so a converted upload is replayed without its palette or another
    // conversion. During a replay nothing may be added: resume() reads the list's size on each
    // pass, and a list growing by one per pass would never end.
    if (m_device != nullptr && m_device->isTextureShadowingEnabled() && !m_replaying)
        m_shadowCopies.add(new ShadowingSurfaceData(x, y, pitch, mipLevel, width, height, uploadFormat,
                                                    uploadPaletteFormat, pixels));

    EGL_State::activeTextureUnit(GL_TEXTURE0);
    EGL_State::bindTexture(m_textureName);

    unsigned type = 0;
    unsigned glFormat = 0;
    getGLFormat(uploadFormat, &type, &glFormat);
    if (uploadFormat.isCompressed())
    {
        // Defines the whole level, storage included, which allocate() left out for compressed
        // formats.
        gl.glCompressedTexImage2D(GL_TEXTURE_2D, mipLevel, glFormat, width, height, 0,
                                  uploadFormat.getMemoryUsage(width, height), pixels);
    }
    else
    {
        // Under the default alignment of 4, GL would take a 15-byte row for 16 bytes and skew the
        // picture.
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat, type, pixels);
    }

    unbindActiveUnit();
}

void EGL_Texture::hibernate()
{
    // Must run while the old context exists. It also zeroes the names, so allocate() in resume()
    // cannot delete objects that received the same names in the new context.
    deallocate();
}

void EGL_Texture::resume()
{
    allocate(m_device, m_createWidth, m_createHeight, m_lastMipLevel, m_createFormat, m_createPalette, m_usage);
    m_replaying = true;
    // Upload order matters, because a later rectangle may cover part of an earlier one.
    for (int i = 0; i < m_shadowCopies.size(); ++i)
    {
        ShadowingSurfaceData* s = m_shadowCopies[i];
        blt(s->x, s->y, s->bytes.data(), s->pitch, s->mipLevel, s->width, s->height, s->format, nullptr,
            s->paletteFormat);
    }
    m_replaying = false;
}

void EGL_Texture::clear()
{
}

void EGL_Texture::getData(void**, int*) const
{
}

void EGL_Texture::lock(LockType)
{
}

void EGL_Texture::unlock()
{
}

Rect EGL_Texture::rect() const
{
    return Rect(0, 0, m_width, m_height);
}

int EGL_Texture::pitch() const
{
    return m_format.getMemoryUsage(m_width, 1);
}

void EGL_Texture::setName(const lang::String& name)
{
    m_name = name;
}

} // namespace gr
