#ifndef GR_CONTEXT_H
#define GR_CONTEXT_H

#include "gr/Primitive.h"
#include "gr/Rect.h"
#include "gr/RenderState2D.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace math
{
class float2;
class float3x4;
class float4;
class float4x4;
}

namespace gr
{

class CubeTexture;
class Image;
class Palette;
class Shader;
class SurfaceFormat;
class Texture;
class VertexFormat;

/**
 * The rendering device: the one object through which everything draws.
 *
 * It creates the device resources (shaders, palettes, textures, images,
 * primitives), holds the 2D drawing state and draws lines, rectangles and
 * images in 2D, keeps the viewport, the clip rectangle, the projection and
 * the screen orientation, and receives the frame calls (scene begin and
 * end, clear, present). Coordinates of the 2D operations are logical pixels,
 * origin at the top left, y pointing down; colours are 0xAARRGGBB.
 *
 * The only implementation is EGL_Context over OpenGL ES 1.1. Used on the
 * renderer thread only.
 */
class Context :
    public lang::Object
{
public:
    /** Rendering back ends; names and descriptions in PLATFORM_NAME and PLATFORM_DESC. */
    enum PlatformType
    {
        PLATFORM_DX = 0,
        PLATFORM_EGL = 1,
        PLATFORM_PSP = 2,
        PLATFORM_SW = 3,
        PLATFORM_N3D = 4,
        PLATFORM_GLES2 = 5,
        PLATFORM_GL1 = 6,
        PLATFORM_GL2 = 7,
        PLATFORM_COUNT = 8
    };

    /** Screen turned by 0, 90, 180 or 270 degrees. */
    enum OrientationType
    {
        ORIENTATION_0 = 0,
        ORIENTATION_90 = 1,
        ORIENTATION_180 = 2,
        ORIENTATION_270 = 3
    };

    /** Buffer usage of a primitive: USAGE_CLIENT_ARRAYS keeps the data in client-side arrays, anything else uses GL buffer objects. */
    enum UsageFlags
    {
        USAGE_STATIC = 0,
        USAGE_DYNAMIC = 1,
        USAGE_CLIENT_ARRAYS = 4
    };

    /**
     * Frame counters, all 0 after construction and after reset() (which the
     * application calls once per frame).
     */
    class Statistics
    {
    public:
        /** Advanced by nothing in this system. */
        int reserved0;
        /** Advanced by nothing in this system. */
        int reserved1;
        /** Vertices drawn by primitives. */
        int verticesDrawn;
        /** Primitives (points, lines, triangles) drawn by primitives. */
        int primitivesDrawn;
        /** GL draw calls made by primitives. */
        int drawCalls;
        /** Textured 2D quads submitted to the 2D batch. */
        int texturedQuads;
        /** Textured 2D batches flushed. */
        int texturedBatches;
        /** Bytes of texture memory created by the sized texture factory. */
        int textureMemory;
        /** Textures created by the sized texture factory. */
        int textures;
        /** Bytes of image memory created by the sized image factory. */
        int imageMemory;
        /** Images created by the sized image factory. */
        int images;

        Statistics();

        /** All counters to 0. */
        void reset();
    };

    /**
     * Scope of one frame's scene: construction calls beginScene(),
     * destruction endScene(); the device is held meanwhile.
     */
    class RenderScene
    {
    public:
        explicit RenderScene(Context* context);
        ~RenderScene();

        RenderScene(const RenderScene&) = delete;
        RenderScene& operator=(const RenderScene&) = delete;

    private:
        lang::Ptr<Context> m_context;
    };

    Context();
    ~Context() override;

    /** A new copy of the shader template named by the base name of name (the integer is not used). */
    virtual Shader* createShader(const lang::String& name, int flags) = 0;
    virtual Palette* createPalette(int entries) = 0;
    /** A texture loaded from an image file. */
    virtual Texture* createTexture(const lang::String& fileName) = 0;
    /** An empty texture; lastMipLevel is the index of the smallest mip level (0: no mip maps). */
    virtual Texture* createTexture(int width, int height, int lastMipLevel, const SurfaceFormat& format,
                                   Palette* palette, int usage) = 0;
    virtual CubeTexture* createCubeTexture(const lang::String& fileName) = 0;
    /** An image loaded from an image file. */
    virtual Image* createImage(const lang::String& fileName) = 0;
    virtual Image* createImage(int width, int height, int lastMipLevel, const SurfaceFormat& format,
                               Palette* palette) = 0;
    /** A new primitive that the caller owns. */
    virtual Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                       int indices, UsageFlags usage) = 0;
    /** A pooled scratch primitive owned by the device, valid until the next call that may reuse it. */
    virtual Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                           int indices) = 0;

    virtual void begin2D() = 0;
    virtual void end2D() = 0;
    virtual void drawLine2D(unsigned colour, int x0, int y0, int x1, int y1, int width) = 0;
    virtual void drawLine2D(unsigned colour, int* points, int count, int width) = 0;
    virtual void drawCircle2D(unsigned colour, int x, int y, int radius, int width) = 0;
    virtual void fillTriangle2D(unsigned colour, int x0, int y0, int x1, int y1, int x2, int y2) = 0;
    virtual void fillRect2D(unsigned colour, int x, int y, int width, int height) = 0;
    virtual void fillCircle2D(unsigned colour, int x, int y, int radius) = 0;
    virtual void texturizeTriangle2D(Image* image, const math::float4& scaleBias, int x0, int y0, int x1, int y1,
                                     int x2, int y2) = 0;
    virtual void texturizeRect2D(Image* image, const math::float4& scaleBias, int x, int y, int width,
                                 int height) = 0;
    virtual void texturizeCircle2D(Image* image, const math::float4& scaleBias, int x, int y, int radius) = 0;

    /** The live 2D state; callers change its fields directly. */
    virtual RenderState2D& getRenderState2D() = 0;
    /** The last viewport set, in logical coordinates. */
    virtual const Rect& viewport() const = 0;
    /** Format of the back buffer. */
    virtual SurfaceFormat surfaceFormat() const = 0;
    /** Logical width, after orientation. */
    virtual int width() const = 0;
    /** Logical height, after orientation. */
    virtual int height() const = 0;
    virtual int nativeWidth() const = 0;
    virtual int nativeHeight() const = 0;
    /** Device time in seconds. */
    virtual float time() const = 0;
    virtual const math::float3x4& customModelTransform() const = 0;
    virtual bool customModelTransformEnabled() const = 0;
    virtual const math::float4x4& projectionTransform() const = 0;
    virtual const math::float2& getFovScaleBias() const = 0;
    virtual PlatformType platform() const = 0;
    virtual OrientationType orientation() const = 0;
    /** Whether a frame may be drawn. */
    virtual bool ready() const = 0;
    virtual const lang::String& shaderPath() const = 0;

    /** Copies the whole record. */
    virtual void setRenderState2D(const RenderState2D& state) = 0;
    virtual void setViewport(const Rect& rect) = 0;
    virtual void setClipRect(const Rect& rect) = 0;
    /** Null: the screen. */
    virtual void setRenderTarget(Texture* target) = 0;
    virtual void setWireframeEnabled(bool enabled) = 0;
    virtual void setOrientation(OrientationType orientation) = 0;
    virtual void setFovScaleBias(const math::float2& scaleBias) = 0;
    virtual void setCustomModelTransform(const math::float3x4& transform) = 0;
    virtual void setCustomModelTransformEnabled(bool enabled) = 0;
    virtual void setPerspectiveProjection(float fov, float front, float back, float aspect) = 0;
    virtual void setOrthographicProjection() = 0;
    virtual void setProjection(const math::float4x4& projection) = 0;
    virtual void setTime(float seconds) = 0;
    virtual void setShaderPath(const lang::String& path) = 0;
    /** A new surface size. */
    virtual void reset(int width, int height) = 0;
    virtual void setNativeSize(int width, int height) = 0;

    virtual void beginScene() = 0;
    virtual void endScene() = 0;
    virtual void reloadShaders() = 0;
    virtual void present() = 0;
    virtual void clear(unsigned colour, bool clearColour, bool clearDepth, bool clearStencil) = 0;
    virtual void capture(const lang::String& fileName) = 0;
    virtual void flipWindingOrder() = 0;

    /** Prepares for a loss of the GL context. Base: does nothing. */
    virtual void hibernateContext();
    /** Rebuilds after a loss of the GL context. Base: does nothing. */
    virtual void resumeContext();

    /** width() / height(). */
    float aspect() const;

    /** PLATFORM_NAME of the platform ("egl" for OpenGL ES 1.1). */
    static const char* getString(PlatformType platform);
    /** PLATFORM_DESC of the platform ("OpenGL ES 1.1"). */
    static const char* getDescription(PlatformType platform);
    /** getString(platform()). */
    const char* platformString() const;

    /**
     * Turns a logical point into surface coordinates for the orientation:
     * 0 keeps it, 1 gives (y, height() - x), 2 (width() - x, height() - y),
     * 3 (width() - y, x).
     */
    void transformPointToScreen(int& x, int& y) const;

    /** Whether textures keep CPU copies of their uploads to survive a lost GL context. */
    void enableTextureShadowing(bool enabled)   {m_textureShadowing = enabled;}
    bool isTextureShadowingEnabled() const      {return m_textureShadowing;}

    /** The frame counters. */
    Statistics& statistics()                    {return m_statistics;}
    const Statistics& statistics() const        {return m_statistics;}

private:
    Statistics m_statistics;
    bool m_textureShadowing;

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

/** Short names of the platforms, indexed by Context::PlatformType. */
extern const char* const PLATFORM_NAME[Context::PLATFORM_COUNT];

/** Descriptions of the platforms, indexed by Context::PlatformType. */
extern const char* const PLATFORM_DESC[Context::PLATFORM_COUNT];

} // gr

#endif // GR_CONTEXT_H
