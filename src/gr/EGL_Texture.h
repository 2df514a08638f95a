#ifndef GR_EGL_TEXTURE_H
#define GR_EGL_TEXTURE_H

#include "gr/ShadowingSurfaceData.h"
#include "gr/Texture.h"
#include "gr_formats/SurfaceFormat.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr
{

class EGL_Context;
class EGL_Palette;

/**
 * One GL texture object of the OpenGL ES 1.1 device (for render targets
 * also a framebuffer object with a depth renderbuffer). Pixels are
 * uploaded with blt() and must already be in the texture's format. When
 * the device's texture shadowing is on, every upload is also kept on the
 * CPU so that hibernation and resumption can rebuild the texture.
 */
class EGL_Texture :
    public Texture
{
public:
    /** Usage bit that makes the texture a render target. */
    static const int USAGE_RENDER_TARGET = 8;

    /**
     * Stores the creation parameters and allocates the GL objects.
     * Throws GraphicsException when a side exceeds GL_MAX_TEXTURE_SIZE or
     * when the device cannot take the format (see checkFormatSupported).
     */
    EGL_Texture(EGL_Context* device, int width, int height, int lastMipLevel, SurfaceFormat format,
                EGL_Palette* palette, int usage);

    /** Leaves the device's texture registry, then frees the GL objects. */
    ~EGL_Texture() override;

    /**
     * (Re)creates the GL texture with lastMipLevel + 1 levels of storage
     * (compressed formats get theirs from the first upload of each level).
     */
    void allocate(EGL_Context* device, int width, int height, int lastMipLevel, SurfaceFormat format,
                  EGL_Palette* palette, int usage);

    /** Deletes the GL objects (the names are kept). */
    void deallocate();

    /**
     * Uploads a rectangle of a mip level. Pixels in another format than the
     * texture's are converted into the texture's format first (a palette
     * source through palette and paletteFormat); block-compressed data
     * replaces the whole level (x and y are not used).
     */
    void blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
             const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) override;

    /** Does nothing (no CPU access to texels on this device). */
    void clear() override;
    /** Does nothing. */
    void getData(void** data, int* pitch) const override;
    /** Does nothing. */
    void lock(LockType type) override;
    /** Does nothing. */
    void unlock() override;

    int width() const override                  {return m_width;}
    int height() const override                 {return m_height;}
    SurfaceFormat format() const override       {return m_format;}
    Rect rect() const override;
    /** Bytes of one row of level 0. */
    int pitch() const;
    const lang::String& getName() const override {return m_name;}
    void setName(const lang::String& name) override;

    /** The GL texture name. */
    unsigned textureName() const                {return m_textureName;}
    /** The GL framebuffer name (0 unless a render target). */
    unsigned framebufferName() const            {return m_framebufferName;}
    /** The GL depth renderbuffer name (0 unless a render target). */
    unsigned depthBufferName() const            {return m_depthBufferName;}

    int usage() const                           {return m_usage;}
    int lastMipLevel() const                    {return m_lastMipLevel;}

    /** The recorded uploads, in upload order (empty without shadowing). */
    const lang::Array<lang::Ptr<ShadowingSurfaceData>>& shadowCopies() const {return m_shadowCopies;}

    /**
     * Frees the GL objects before a loss of the GL context (only used
     * with texture shadowing).
     */
    void hibernate();

    /** Rebuilds the GL texture from the creation parameters and replays the shadow copies in order. */
    void resume();

    /**
     * Throws GraphicsException "Texture format {0} is not supported by the
     * device" for the PVRTC formats when GL lacks
     * GL_IMG_texture_compression_pvrtc (GL would reject every upload and
     * the texture would draw blank).
     */
    static void checkFormatSupported(const SurfaceFormat& format);

private:
    unsigned m_textureName;
    unsigned m_framebufferName;
    unsigned m_depthBufferName;
    int m_width;
    int m_height;
    SurfaceFormat m_format;
    bool m_replaying;
    lang::String m_name;

    EGL_Context* m_device;
    int m_createWidth;
    int m_createHeight;
    int m_lastMipLevel;
    SurfaceFormat m_createFormat;
    EGL_Palette* m_createPalette;
    int m_usage;

    lang::Array<lang::Ptr<ShadowingSurfaceData>> m_shadowCopies;

    EGL_Texture(const EGL_Texture&) = delete;
    EGL_Texture& operator=(const EGL_Texture&) = delete;
};

/**
 * The GL format and type of a surface format; both outputs stay as they
 * are for a format GL cannot take. Returns whether the format has a
 * mapping.
 */
bool getGLFormat(const SurfaceFormat& format, unsigned* type, unsigned* glFormat);

/**
 * The format in which pixels of the given format are uploaded: the
 * device's compatible format, and for a format GL cannot take (such as
 * the "X8R8G8B8" and "R5G5B5" pictures of BMP and TGA files) an
 * uploadable format that keeps the picture's colours and alpha.
 */
SurfaceFormat getUploadSurfaceFormat(const SurfaceFormat& format);

} // namespace gr

#endif // GR_EGL_TEXTURE_H
