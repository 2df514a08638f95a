#ifndef GR_EGL_CONTEXT_H
#define GR_EGL_CONTEXT_H

#include "gr/Context.h"
#include "gr/Rect.h"
#include "gr/RenderState2D.h"
#include "gr_formats/SurfaceFormat.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float2.h"
#include "math/float3x4.h"
#include "math/float4.h"
#include "math/float4x4.h"

namespace gr
{

class EGL_Primitive;
class EGL_RenderBatcher;
class EGL_Texture;
class SortBuffer;

/**
 * The rendering device over OpenGL ES 1.1 with the OES framebuffer-object
 * functions. The Java side owns the EGL context, the surface and the buffer
 * swap; this class only issues GL calls (through gr::gl and the state mirror
 * EGL_State) on the renderer thread.
 *
 * It keeps the native surface size and the orientation, and maps the
 * viewport, the clip rectangle and the projection from logical (rotated)
 * coordinates to the surface: at orientation 1 or 3 the logical width is
 * the surface height. It keeps the world, view and projection matrices,
 * owns the 2D batcher, the shader templates and a pool of scratch
 * primitives, and creates the device resources.
 *
 * Where the operations are defined: EGL_Context.cpp holds the device
 * itself (viewport, clip, orientation, projections, model-view, render
 * target, clear, present, shader look-up and the cached shaders, scratch
 * primitives, hibernation); the 2D drawing operations (fillRect2D,
 * drawLine2D, texturizeRect2D) are in EGL_Context2D.cpp beside the 2D
 * batcher, the texture, image and palette factories in
 * EGL_ContextTextures.cpp beside the textures.
 */
class EGL_Context :
    public Context
{
public:
    /**
     * The device for a surface of width x height at the orientation. Starts
     * the GL state mirror from GL's initial state (the GL context is new),
     * sets the front face to GL_CW and enables GL_DEPTH_TEST, then
     * reset(width, height) and setOrientation(orientation). The callback is
     * kept and never called.
     */
    EGL_Context(int width, int height, OrientationType orientation, void (*contextLost)());

    /**
     * Drops the pending 2D batch without drawing it, releases the cached
     * shaders, the scratch primitives and the shader templates, and resets
     * the GL state mirror. Textures still registered belong to their holders.
     */
    ~EGL_Context() override;

    // Shaders (createShader: a clone of the template whose name is the base name of the path).
    Shader* createShader(const lang::String& name, int flags) override;

    // Textures, images and palettes (defined with the textures).
    Palette* createPalette(int entries) override;
    Texture* createTexture(const lang::String& fileName) override;
    Texture* createTexture(int width, int height, int lastMipLevel, const SurfaceFormat& format, Palette* palette,
                           int usage) override;
    /** Always throws GraphicsException "Cube textures not supported". */
    CubeTexture* createCubeTexture(const lang::String& fileName) override;
    Image* createImage(const lang::String& fileName) override;
    Image* createImage(int width, int height, int lastMipLevel, const SurfaceFormat& format,
                       Palette* palette) override;

    /** A new EGL_Primitive with the caller's usage; the caller owns it. */
    Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices, int indices,
                               UsageFlags usage) override;

    /**
     * The first pooled primitive of the same type and vertex format with at
     * least the counts asked for; else a new one (client-side arrays, counts
     * rounded up to multiples of 32) appended to the pool. The pool never
     * shrinks; a returned primitive is valid until the next call that may
     * reuse it.
     */
    Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                   int indices) override;

    // 2D drawing: the ones without a GLES body do nothing.
    void begin2D() override;
    void end2D() override;
    void drawLine2D(unsigned colour, int x0, int y0, int x1, int y1, int width) override;
    void drawLine2D(unsigned colour, int* points, int count, int width) override;
    void drawCircle2D(unsigned colour, int x, int y, int radius, int width) override;
    void fillTriangle2D(unsigned colour, int x0, int y0, int x1, int y1, int x2, int y2) override;
    void fillRect2D(unsigned colour, int x, int y, int width, int height) override;
    void fillCircle2D(unsigned colour, int x, int y, int radius) override;
    void texturizeTriangle2D(Image* image, const math::float4& scaleBias, int x0, int y0, int x1, int y1, int x2,
                             int y2) override;
    void texturizeRect2D(Image* image, const math::float4& scaleBias, int x, int y, int width,
                         int height) override;
    void texturizeCircle2D(Image* image, const math::float4& scaleBias, int x, int y, int radius) override;

    RenderState2D& getRenderState2D() override              {return m_renderState2D;}
    const Rect& viewport() const override                   {return m_viewport;}
    /** Always "R5G6B5". */
    SurfaceFormat surfaceFormat() const override;
    int width() const override;
    int height() const override;
    int nativeWidth() const override                        {return m_nativeWidth;}
    int nativeHeight() const override                       {return m_nativeHeight;}
    float time() const override                             {return m_time;}
    const math::float3x4& customModelTransform() const override {return m_customModelTransform;}
    bool customModelTransformEnabled() const override       {return m_customModelTransformEnabled;}
    const math::float4x4& projectionTransform() const override {return m_projection;}
    const math::float2& getFovScaleBias() const override    {return m_fovScaleBias;}
    /** PLATFORM_EGL. */
    PlatformType platform() const override                  {return PLATFORM_EGL;}
    OrientationType orientation() const override            {return m_orientation;}
    /** Always true. */
    bool ready() const override                             {return true;}
    const lang::String& shaderPath() const override         {return m_shaderPath;}

    void setRenderState2D(const RenderState2D& state) override;

    /**
     * Flushes the 2D batch and stores r (logical coordinates); then sets the
     * GL viewport, rotated into surface coordinates by the orientation (not
     * rotated while a render target is set), through the mirror.
     */
    void setViewport(const Rect& r) override;

    /**
     * Enables GL_SCISSOR_TEST and sets the scissor box from r as the
     * viewport is computed (a negative width or height becomes 0). Neither
     * flushes nor stores r.
     */
    void setClipRect(const Rect& r) override;

    /**
     * Flushes the 2D batch, binds the texture's framebuffer object (0 for
     * null: the screen) and sets the viewport to the whole target. Throws
     * GraphicsException when GL reports the target's framebuffer incomplete
     * (the screen stays bound).
     */
    void setRenderTarget(Texture* target) override;

    void setWireframeEnabled(bool enabled) override;

    /** A new orientation resets the viewport to the whole logical screen (the projection is not recomputed). */
    void setOrientation(OrientationType orientation) override;
    void setFovScaleBias(const math::float2& scaleBias) override;
    void setCustomModelTransform(const math::float3x4& transform) override;
    void setCustomModelTransformEnabled(bool enabled) override;
    void setPerspectiveProjection(float fov, float front, float back, float aspect) override;
    /** setProjection of the identity. */
    void setOrthographicProjection() override;

    /**
     * Stores and loads the projection: P itself with a render target set or
     * at orientation 0, else rot90 * P, rot180 * P or rot270 * P.
     */
    void setProjection(const math::float4x4& projection) override;
    void setTime(float seconds) override;
    void setShaderPath(const lang::String& path) override;

    /** A new surface size: stores it and resets the viewport to the whole logical screen; the same size does nothing. */
    void reset(int width, int height) override;
    void setNativeSize(int width, int height) override;

    void beginScene() override;
    void endScene() override;
    void reloadShaders() override;

    /** Flushes the 2D batch (the Java side swaps the buffers). */
    void present() override;

    /**
     * Flushes the 2D batch, limits clearing to the 2D state's clip rectangle
     * and clears the buffers asked for; depth writes are left off after a
     * depth clear.
     */
    void clear(unsigned colour, bool clearColour, bool clearDepth, bool clearStencil) override;
    void capture(const lang::String& fileName) override;

    /** Flushes the 2D batch and toggles the front face between GL_CW and GL_CCW. */
    void flipWindingOrder() override;

    /** With texture shadowing: unbinds every unit and frees every registered texture's GL objects. */
    void hibernateContext() override;
    /** With texture shadowing: rebuilds every registered texture and replays its uploads. */
    void resumeContext() override;

    /** The 2D batcher. */
    EGL_RenderBatcher* getBatcher()                         {return m_batcher;}

    /** The cached "sprite-plain" shader (created on first use). */
    Shader* getPlainShader();
    /** The cached "sprite-alphaplain" shader. */
    Shader* getPlainAlphaShader();
    /** The cached "sprite" shader. */
    Shader* getSpriteShader();
    /** The cached "sprite-alpha" shader. */
    Shader* getSpriteAlphaShader();

    /** Appends a shader template (taking a reference). */
    void addShaderTemplate(Shader* shader);
    /** Releases and removes every template. */
    void removeShaderTemplates();
    /** The templates, in registration order. */
    const lang::Array<lang::Ptr<Shader>>& shaderTemplates() const {return m_shaderTemplates;}

    /** Appends a texture to the registry of textures made by the sized factory (not owning). */
    void addTexture(EGL_Texture* texture);
    /** Removes every occurrence of the texture from the registry, keeping the order of the others. */
    void removeTexture(Texture* texture);
    /** The registry of textures. */
    const lang::Array<EGL_Texture*>& textures() const       {return m_textures;}

    /** Stores the world matrix and marks the model-view matrix for rebuilding. */
    void setWorldMatrix(const math::float4x4& world);
    /** Stores the view matrix and marks the model-view matrix for rebuilding. */
    void setViewMatrix(const math::float4x4& view);
    const math::float4x4& worldMatrix() const               {return m_world;}
    const math::float4x4& viewMatrix() const                {return m_view;}

    /**
     * Loads GL's model-view matrix: (view * world) with its first three
     * columns scaled by scaleBias.x and its translation moved by
     * (scaleBias.y, scaleBias.z, scaleBias.w), through the mirror.
     */
    void applyModelViewMatrix(const math::float4& scaleBias);
    /** Loads the view matrix as GL's model-view matrix, through the mirror. */
    void applyViewMatrix();

    /** The eye position for triangle sorting; zero until a shader with a sort mode receives "CAMERAP". */
    math::float4& cameraPosition()                          {return m_cameraPosition;}
    /** Bone matrices lent to triangle sorting (nothing fills them). */
    lang::Array<math::float4x4>& boneMatrices()             {return m_boneMatrices;}
    /** The scratch buffer of triangle sorting. */
    SortBuffer& sortBuffer()                                {return *m_sortBuffer;}

    /** The pool of scratch primitives, in creation order. */
    const lang::Array<lang::Ptr<EGL_Primitive>>& dynamicPrimitives() const {return m_dynamicPrimitives;}

    /** The render target set (null: the screen). */
    Texture* renderTarget() const                           {return m_renderTarget;}

    /** Width and height of the surface as last given to reset(). */
    int surfaceWidth() const                                {return m_surfaceWidth;}
    int surfaceHeight() const                               {return m_surfaceHeight;}

    /**
     * Whether GL_EXTENSIONS lists the name as a whole word (false for an
     * empty name or one with a blank).
     */
    static bool isExtensionSupported(const char* name);

    /** 0xAARRGGBB into red, green, blue, alpha from 0 to 1. */
    static void getColorF(int colour, float* rgba);

    void createBackBuffer();
    void releaseBackBuffer();
    void printGPUMemoryStatistics();

private:
    lang::Array<math::float4x4> m_boneMatrices;
    math::float4 m_cameraPosition;
    SortBuffer* m_sortBuffer;
    lang::Array<lang::Ptr<Shader>> m_shaderTemplates;
    lang::Array<lang::Ptr<EGL_Primitive>> m_dynamicPrimitives;
    EGL_RenderBatcher* m_batcher;
    RenderState2D m_renderState2D;
    math::float4x4 m_world;
    math::float4x4 m_view;
    math::float4x4 m_projection;
    math::float4x4 m_modelView;
    math::float3x4 m_customModelTransform;
    Rect m_viewport;
    int m_surfaceWidth;
    int m_surfaceHeight;
    int m_nativeWidth;
    int m_nativeHeight;
    unsigned m_frontFace;
    bool m_customModelTransformEnabled;
    bool m_modelViewDirty;
    OrientationType m_orientation;
    Texture* m_renderTarget;
    float m_time;
    math::float2 m_fovScaleBias;
    lang::String m_shaderPath;
    lang::Ptr<Shader> m_plainShader;
    lang::Ptr<Shader> m_plainAlphaShader;
    lang::Ptr<Shader> m_spriteShader;
    lang::Ptr<Shader> m_spriteAlphaShader;
    lang::Array<EGL_Texture*> m_textures;
    void (*m_contextLost)();

    /** The GL rectangle (x, y, width, height) of a logical rectangle. */
    void toGLRect(const Rect& r, int* x, int* y, int* w, int* h) const;

    /** The cached shader of the slot, created from the template name on first use. */
    Shader* cachedShader(lang::Ptr<Shader>& slot, const char* name);

    EGL_Context(const EGL_Context&) = delete;
    EGL_Context& operator=(const EGL_Context&) = delete;
};

/**
 * The device for a surface of width x height at the orientation, with the
 * built-in shader templates registered. The caller holds it through lang::Ptr.
 */
EGL_Context* EGL_createContext(int width, int height, Context::OrientationType orientation);

/**
 * The format the device stores pixels of the given format in: "R8G8B8"
 * becomes "B8G8R8"; "A8R8G8B8", "P4" and "P8" become "A8B8G8R8";
 * "ETC1_RGB_4BPP" becomes "R5G6B5" when GL lacks
 * GL_OES_compressed_ETC1_RGB8_texture; others stay.
 */
SurfaceFormat convertToCompatibleSurfaceFormat(const SurfaceFormat& format);

/** Rotations about the z axis by -90, 180 and +90 degrees (rot90 maps (x, y) to (y, -x)). */
extern const math::float4x4 rot90;
extern const math::float4x4 rot180;
extern const math::float4x4 rot270;

} // gr

#endif // GR_EGL_CONTEXT_H
