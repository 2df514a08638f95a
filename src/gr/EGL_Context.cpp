/*
 * Drives OpenGL ES fixed-function rendering for one screen surface: it turns viewports, clip
 * boxes, projections and clears given in the rotated, top-left screen space of the caller into GL
 * calls. Device state goes through the static mirror EGL_State, while triangles gather in a
 * batcher that must be flushed before a state change they should not see. Shaders are clones of
 * templates that have to be registered first, which EGL_createContext does right after
 * construction. World and view matrices are stored and multiplied on demand, but the projection is
 * loaded at once, with the screen rotation of that moment built in.
 */
#include "gr/EGL_Context.h"

#include "gr/EGL_GL.h"
#include "gr/EGL_Primitive.h"
#include "gr/EGL_RenderBatcher.h"
#include "gr/EGL_State.h"
#include "gr/EGL_Texture.h"
#include "gr/EGL_createShaders.h"
#include "gr/Shader.h"
#include "gr/SortBuffer.h"
#include "gr_formats/GraphicsException.h"
#include "gr_formats/VertexFormat.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <cstring>

namespace gr
{

namespace
{

// Builds a rotation about z from a given cosine and sine, so that quarter turns can be passed as
// exact 0, 1 and -1.
math::float4x4 s_rotationZ(float cosA, float sinA)
{
    return math::float4x4(cosA, -sinA, 0.0f, 0.0f,
                          sinA, cosA, 0.0f, 0.0f,
                          0.0f, 0.0f, 1.0f, 0.0f,
                          0.0f, 0.0f, 0.0f, 1.0f);
}

// Rounds up to a multiple of 32 by adding 31 and clearing the low five bits: 33 becomes 64, 32
// stays 32 and 0 stays 0.
int s_roundUp32(int n)
{
    return (n + 31) & ~31;
}

} // namespace

// Exact values: cos and sin of multiples of 90 degrees, without rounding noise.
const math::float4x4 rot90 = s_rotationZ(0.0f, -1.0f);
const math::float4x4 rot180 = s_rotationZ(-1.0f, 0.0f);
const math::float4x4 rot270 = s_rotationZ(0.0f, 1.0f);

EGL_Context::EGL_Context(int width, int height, OrientationType orientation, void (*contextLost)()) :
    m_cameraPosition(0.0f, 0.0f, 0.0f, 0.0f),
    m_sortBuffer(nullptr),
    m_batcher(nullptr),
    m_world(1.0f),
    m_view(1.0f),
    m_projection(1.0f),
    m_modelView(1.0f),
    m_customModelTransform(1.0f),
    m_viewport(-32000, -32000, 32000, 32000),
    m_surfaceWidth(0),
    m_surfaceHeight(0),
    m_nativeWidth(width),
    m_nativeHeight(height),
    m_frontFace(GL_CW),
    m_customModelTransformEnabled(false),
    m_modelViewDirty(false),
    m_orientation(ORIENTATION_0),
    m_renderTarget(nullptr),
    m_time(0.0f),
    m_fovScaleBias(1.0f, 0.0f),
    m_contextLost(contextLost)
{
    // A device starts on a new GL context: GL's initial state, and names of
    // objects of an earlier context may come back.
    EGL_State::reset();
    // Has to come before the calls through gl below, since the viewport setup already depends on a
    // working GL interface.
    gl.loadExtensions();

    // The batcher must exist before reset(), because setViewport() flushes it.
    m_sortBuffer = new SortBuffer();
    m_batcher = new EGL_RenderBatcher(this);

    EGL_State::setFrontFace(GL_CW);
    EGL_State::setEnabled(GL_DEPTH_TEST, true);
    // The surface size starts at 0 x 0, so a real size differs from it and gets past the early
    // return in reset(), which sets the first viewport. setOrientation() then sets it again if the
    // screen is rotated.
    reset(width, height);
    setOrientation(orientation);
}

// Pending batches are dropped first, then shaders, dynamic primitives and templates are let go
// while the batcher object and EGL_State are still there for their cleanup. EGL_State::release()
// and the two deletes therefore stay at the end.
EGL_Context::~EGL_Context()
{
    m_batcher->reset();
    m_plainShader = nullptr;
    m_plainAlphaShader = nullptr;
    m_spriteShader = nullptr;
    m_spriteAlphaShader = nullptr;
    m_dynamicPrimitives.clear();
    removeShaderTemplates();
    EGL_State::release();
    delete m_batcher;
    delete m_sortBuffer;
}

// Nothing is loaded from disk: the name is reduced to its basename and compared with the
// registered templates in the order they were added, so the first of two equal names wins. The
// caller gets a clone, which leaves the template itself unchanged by later parameter settings. An
// unknown name throws.
Shader* EGL_Context::createShader(const lang::String& name, int)
{
    const io::PathName path(name);
    const lang::String base(path.basename());
    for (int i = 0; i < m_shaderTemplates.size(); ++i)
    {
        if (m_shaderTemplates[i]->name() == base)
            return m_shaderTemplates[i]->clone();
    }
    lang::throwError(GraphicsException(lang::Format("Shader template {0} not found", name)));
}

CubeTexture* EGL_Context::createCubeTexture(const lang::String&)
{
    lang::throwError(GraphicsException(lang::Format("Cube textures not supported")));
}

Primitive* EGL_Context::createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                        int indices, UsageFlags usage)
{
    return new EGL_Primitive(this, type, format, vertices, indices, usage);
}

// Returns the first pooled primitive with equal format and type and enough room, else adds a new
// one. A request for 33 vertices and 50 indices creates 64 of both, which a later request for 60
// and 60 finds again. The result may thus be larger than asked for, and it is shared: a matching
// later request returns the same object, so its contents hold only until then. The pool keeps the
// reference, so the caller gets a plain pointer.
Primitive* EGL_Context::getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                            int indices)
{
    for (int i = 0; i < m_dynamicPrimitives.size(); ++i)
    {
        EGL_Primitive* prim = m_dynamicPrimitives[i];
        if (prim->vertexFormat() == format && prim->type() == type &&
            prim->vertices() >= vertices && prim->indices() >= indices)
            return prim;
    }
    lang::Ptr<EGL_Primitive> prim = new EGL_Primitive(this, type, format, s_roundUp32(vertices),
                                                      s_roundUp32(indices), USAGE_CLIENT_ARRAYS);
    m_dynamicPrimitives.add(prim);
    return prim;
}

void EGL_Context::begin2D()
{
}

void EGL_Context::end2D()
{
}

void EGL_Context::drawLine2D(unsigned, int*, int, int)
{
}

void EGL_Context::drawCircle2D(unsigned, int, int, int, int)
{
}

void EGL_Context::fillTriangle2D(unsigned, int, int, int, int, int, int)
{
}

void EGL_Context::fillCircle2D(unsigned, int, int, int)
{
}

void EGL_Context::texturizeTriangle2D(Image*, const math::float4&, int, int, int, int, int, int)
{
}

void EGL_Context::texturizeCircle2D(Image*, const math::float4&, int, int, int)
{
}

SurfaceFormat EGL_Context::surfaceFormat() const
{
    return SurfaceFormat(SurfaceFormat::R5G6B5);
}

// Width as the caller sees it: a quarter turn swaps the sides, so a 320 x 480 surface is 480 wide
// at ORIENTATION_90. An active render target does not change the result.
int EGL_Context::width() const
{
    return (m_orientation == ORIENTATION_90 || m_orientation == ORIENTATION_270) ? m_surfaceHeight
                                                                                  : m_surfaceWidth;
}

int EGL_Context::height() const
{
    return (m_orientation == ORIENTATION_90 || m_orientation == ORIENTATION_270) ? m_surfaceWidth
                                                                                  : m_surfaceHeight;
}

void EGL_Context::setRenderState2D(const RenderState2D& state)
{
    m_renderState2D = state;
}

// Converts a top-left based rectangle to GL's bottom-left based x, y, width and height. Negative
// sizes pass through unchanged; setClipRect() clamps them itself.
void EGL_Context::toGLRect(const Rect& r, int* x, int* y, int* w, int* h) const
{
    // Textures are not rotated with the screen, so here just the y axis is flipped, against the
    // height of the target.
    if (m_renderTarget != nullptr)
    {
        *x = r.left();
        *y = m_renderTarget->height() - r.bottom();
        *w = r.right() - r.left();
        *h = r.bottom() - r.top();
        return;
    }
    const int W = width();
    const int H = height();
    int left = r.left();
    int top = r.top();
    int right = r.right();
    int bottom = r.bottom();
    // Rotates into surface space, still with a top-left origin; the y flip follows afterwards. On
    // a 320 x 480 surface at ORIENTATION_90, W is 480 and H is 320: the rectangle 10, 20, 110, 70
    // (left, top, right, bottom) becomes 250, 10, 300, 110, and finally x 250, y 370, width 50,
    // height 100.
    switch (m_orientation)
    {
    case ORIENTATION_90:
        left = H - r.bottom();
        top = r.left();
        right = H - r.top();
        bottom = r.right();
        break;
    case ORIENTATION_180:
        left = W - r.right();
        top = H - r.bottom();
        right = W - r.left();
        bottom = H - r.top();
        break;
    case ORIENTATION_270:
        left = r.top();
        top = W - r.right();
        right = r.bottom();
        bottom = W - r.left();
        break;
    default:
        break;
    }
    *x = left;
    *y = m_surfaceHeight - bottom;
    *w = right - left;
    *h = bottom - top;
}

void EGL_Context::setViewport(const Rect& r)
{
    // Batched triangles belong to the old viewport and must be drawn before it changes.
    m_batcher->flush();
    // Kept as the caller gave it, before rotation and y flip.
    m_viewport = r;
    int x, y, w, h;
    toGLRect(r, &x, &y, &w, &h);
    EGL_State::setViewport(x, y, w, h);
}

// Turns the scissor test on and leaves it on, so later drawing and clearing stay inside this box
// until another one is set.
void EGL_Context::setClipRect(const Rect& r)
{
    EGL_State::setEnabled(GL_SCISSOR_TEST, true);
    int x, y, w, h;
    toGLRect(r, &x, &y, &w, &h);
    // (GL refuses a negative size; the mirror drops an unchanged box)
    if (w < 0)
        w = 0;
    if (h < 0)
        h = 0;
    EGL_State::setScissor(x, y, w, h);
}

// Null selects the screen. The loaded projection is left alone, although its rotation depends on
// whether a target is set, so setProjection() has to be called again after a switch. A target must
// be an EGL_Texture, as the cast is unchecked.
void EGL_Context::setRenderTarget(Texture* target)
{
    m_batcher->flush();
    // Set before the setViewport() calls below, because toGLRect() chooses between texture and
    // screen mapping by it.
    m_renderTarget = target;
    const unsigned framebuffer = target != nullptr ? static_cast<EGL_Texture*>(target)->framebufferName() : 0;
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    if (framebuffer != 0)
    {
        const GLenum status = gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
        if (status != GL_FRAMEBUFFER_COMPLETE_OES)
        {
            // back to the screen, so that nothing is drawn into a broken target
            m_renderTarget = nullptr;
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
            setViewport(Rect(0, 0, width(), height()));
            lang::throwError(GraphicsException(lang::Format(
                "Render target framebuffer incomplete: status 0x{0,x}", static_cast<int>(status))));
        }
    }
    if (target != nullptr)
        setViewport(Rect(0, 0, target->width(), target->height()));
    else
        setViewport(Rect(0, 0, width(), height()));
}

void EGL_Context::setWireframeEnabled(bool)
{
}

// Resets the viewport to the full rotated screen. The new rotation reaches the projection at the
// next setProjection() call.
void EGL_Context::setOrientation(OrientationType orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    setViewport(Rect(0, 0, width(), height()));
}

void EGL_Context::setFovScaleBias(const math::float2& scaleBias)
{
    m_fovScaleBias = scaleBias;
}

void EGL_Context::setCustomModelTransform(const math::float3x4& transform)
{
    m_customModelTransform = transform;
}

void EGL_Context::setCustomModelTransformEnabled(bool enabled)
{
    m_customModelTransformEnabled = enabled;
}

void EGL_Context::setPerspectiveProjection(float fov, float front, float back, float aspect)
{
    math::float4x4 projection;
    projection.setPerspectiveProjection(fov, front, back, aspect);
    setProjection(projection);
}

// With the identity, positions after the model-view transform are already clip-space coordinates
// from -1 to 1; the screen rotation still applies.
void EGL_Context::setOrthographicProjection()
{
    setProjection(math::float4x4(1.0f));
}

// The rotation is multiplied from the left, so it acts on the already projected position and turns
// the finished picture about the screen centre. Render targets take the projection as it is,
// matching the unrotated viewport of toGLRect().
void EGL_Context::setProjection(const math::float4x4& projection)
{
    EGL_State::requestMatrixMode(GL_PROJECTION);
    if (m_renderTarget != nullptr)
    {
        m_projection = projection;
    }
    else
    {
        switch (m_orientation)
        {
        case ORIENTATION_90:
            m_projection = rot90 * projection;
            break;
        case ORIENTATION_180:
            m_projection = rot180 * projection;
            break;
        case ORIENTATION_270:
            m_projection = rot270 * projection;
            break;
        default:
            m_projection = projection;
            break;
        }
    }
    EGL_State::loadMatrixf(m_projection.data());
}

void EGL_Context::setTime(float seconds)
{
    m_time = seconds;
}

void EGL_Context::setShaderPath(const lang::String& path)
{
    m_shaderPath = path;
}

void EGL_Context::reset(int width, int height)
{
    // An unchanged size leaves a custom viewport in place.
    if (width == m_surfaceWidth && height == m_surfaceHeight)
        return;
    m_surfaceWidth = width;
    m_surfaceHeight = height;
    setViewport(Rect(0, 0, this->width(), this->height()));
}

void EGL_Context::setNativeSize(int width, int height)
{
    m_nativeWidth = width;
    m_nativeHeight = height;
}

void EGL_Context::beginScene()
{
}

void EGL_Context::endScene()
{
}

void EGL_Context::reloadShaders()
{
}

void EGL_Context::present()
{
    m_batcher->flush();
}

// glClear obeys the scissor box, so the clip rectangle of the 2D render state limits the cleared
// area, and it remains the current one afterwards.
void EGL_Context::clear(unsigned colour, bool clearColour, bool clearDepth, bool clearStencil)
{
    m_batcher->flush();
    setClipRect(m_renderState2D.clip);
    GLbitfield mask = 0;
    if (clearColour)
    {
        float rgba[4];
        getColorF(static_cast<int>(colour), rgba);
        EGL_State::setClearColor(rgba);
        mask = GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth)
    {
        // glClear leaves the depth buffer untouched while depth writes are masked, so they are
        // switched on for the clear. They are off after it, and drawing that needs them must
        // enable them again.
        EGL_State::setDepthMask(true);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
        gl.glClear(mask | GL_STENCIL_BUFFER_BIT);
    else if (mask != 0)
        gl.glClear(mask);
    if (clearDepth)
        EGL_State::setDepthMask(false);
}

void EGL_Context::capture(const lang::String&)
{
}

void EGL_Context::flipWindingOrder()
{
    // Triangles already batched were wound for the old front face. A second call restores the
    // first setting.
    m_batcher->flush();
    m_frontFace = m_frontFace == GL_CCW ? GL_CW : GL_CCW;
    EGL_State::setFrontFace(m_frontFace);
}

void EGL_Context::hibernateContext()
{
    lang::Debug::printf("Before release:\n");
    if (isTextureShadowingEnabled())
    {
        for (int unit = 0; unit < EGL_State::TEXTURE_UNITS; ++unit)
        {
            // bindTexture() acts on the active unit, so the unit has to be selected before its
            // binding is cleared. Unit 0 is made active again after the loop.
            EGL_State::activeTextureUnit(GL_TEXTURE0 + unit);
            if (EGL_State::sm_current.boundTexture[unit] != 0)
                EGL_State::bindTexture(0);
        }
        EGL_State::activeTextureUnit(GL_TEXTURE0);
        for (int i = 0; i < m_textures.size(); ++i)
            m_textures[i]->hibernate();
        // Waits until GL has carried out everything issued so far, before the caller goes on to
        // suspend.
        gl.glFinish();
    }
    lang::Debug::printf("After release:\n");
}

void EGL_Context::resumeContext()
{
    lang::Debug::printf("resumeContext\n");
    if (isTextureShadowingEnabled())
    {
        for (int i = 0; i < m_textures.size(); ++i)
            m_textures[i]->resume();
        gl.glFinish();
    }
}

// Creates the shader on first use and keeps it in the slot. A later setShaderPath() does not
// affect a filled slot, and a missing template throws from createShader() and leaves the slot
// empty for another try.
Shader* EGL_Context::cachedShader(lang::Ptr<Shader>& slot, const char* name)
{
    if (!slot)
        slot = createShader(lang::String(io::PathName(m_shaderPath, lang::String(name)).toString()), 0);
    return slot;
}

Shader* EGL_Context::getPlainShader()
{
    return cachedShader(m_plainShader, "sprite-plain");
}

Shader* EGL_Context::getPlainAlphaShader()
{
    return cachedShader(m_plainAlphaShader, "sprite-alphaplain");
}

Shader* EGL_Context::getSpriteShader()
{
    return cachedShader(m_spriteShader, "sprite");
}

Shader* EGL_Context::getSpriteAlphaShader()
{
    return cachedShader(m_spriteAlphaShader, "sprite-alpha");
}

void EGL_Context::addShaderTemplate(Shader* shader)
{
    m_shaderTemplates.add(lang::Ptr<Shader>(shader));
}

void EGL_Context::removeShaderTemplates()
{
    m_shaderTemplates.clear();
}

void EGL_Context::addTexture(EGL_Texture* texture)
{
    m_textures.add(texture);
}

void EGL_Context::removeTexture(Texture* texture)
{
    // Runs backwards so that a removal does not shift entries still to be visited; repeated
    // entries are removed too.
    for (int i = m_textures.size() - 1; i >= 0; --i)
    {
        if (m_textures[i] == texture)
            m_textures.remove(i);
    }
}

void EGL_Context::setWorldMatrix(const math::float4x4& world)
{
    m_world = world;
    m_modelViewDirty = true;
}

void EGL_Context::setViewMatrix(const math::float4x4& view)
{
    m_view = view;
    m_modelViewDirty = true;
}

// Loads view * world * (scale and bias), where scaleBias.x is a uniform scale and y, z, w an
// offset, to unpack compressed vertex positions. With (2, 5, 0, 0) a stored x of 3 enters the
// model-view transform as 11.
void EGL_Context::applyModelViewMatrix(const math::float4& scaleBias)
{
    if (m_modelViewDirty)
    {
        m_modelView = m_view * m_world;
        m_modelViewDirty = false;
    }
    // Works on a copy, so the cached product stays free of the scale and serves the next primitive
    // with other values.
    math::float4x4 m = m_modelView;
    // The offset goes through the unscaled matrix and becomes the translation column, which is why
    // it is taken from m_modelView and not from m.
    const math::float4 t = m_modelView.transform(math::float4(scaleBias.y, scaleBias.z, scaleBias.w, 1.0f));
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m(r, c) *= scaleBias.x;
    }
    m.setColumn(3, t);
    EGL_State::requestMatrixMode(GL_MODELVIEW);
    EGL_State::loadMatrixf(m.data());
}

// For vertices already in world space; the cached model-view product and its dirty flag are not
// touched.
void EGL_Context::applyViewMatrix()
{
    EGL_State::requestMatrixMode(GL_MODELVIEW);
    EGL_State::loadMatrixf(m_view.data());
}

bool EGL_Context::isExtensionSupported(const char* name)
{
    // A space separates names in the extension string, so a name containing one could match across
    // two entries.
    if (name == nullptr || *name == 0 || std::strchr(name, ' ') != nullptr)
        return false;
    const char* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
    if (extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    const char* start = extensions;
    for (;;)
    {
        const char* hit = std::strstr(start, name);
        if (hit == nullptr)
            return false;
        const char* end = hit + length;
        // A hit that runs on into a longer name is refused: looking for GL_EXT_a in "GL_EXT_ab
        // GL_EXT_a", the first hit is followed by b, and the search goes on behind it.
        if ((hit == start || hit[-1] == ' ') && (*end == ' ' || *end == 0))
            return true;
        start = end;
    }
}

// Unpacks one A8R8G8B8 pixel into four floats, which rgba must have room for: 0xFFFF0000 gives 1,
// 0, 0, 1.
void EGL_Context::getColorF(int colour, float* rgba)
{
    static const SurfaceFormat s_float(SurfaceFormat::A32B32G32R32F);
    static const SurfaceFormat s_argb(SurfaceFormat::A8R8G8B8);
    static const SurfaceFormat s_unknown;
    const unsigned pixel = static_cast<unsigned>(colour);
    s_float.copyPixels(rgba, s_unknown, nullptr, s_argb, &pixel, s_unknown, nullptr, 1);
}

void EGL_Context::createBackBuffer()
{
}

void EGL_Context::releaseBackBuffer()
{
}

void EGL_Context::printGPUMemoryStatistics()
{
}

// The caller owns the result. If registering the shader templates throws, the half-built context
// is deleted and the exception passed on.
EGL_Context* EGL_createContext(int width, int height, Context::OrientationType orientation)
{
    EGL_Context* context = new EGL_Context(width, height, orientation, nullptr);
    try
    {
        createShaders(context);
    }
    catch (...)
    {
        delete context;
        throw;
    }
    return context;
}

// Maps formats to ones whose bytes lie in the red, green, blue order GL ES expects; palette
// formats become 32-bit colour with alpha. ETC1 is kept if the driver lists the extension,
// otherwise it becomes 16-bit colour, four times its size. That query needs a current GL context.
SurfaceFormat convertToCompatibleSurfaceFormat(const SurfaceFormat& format)
{
    switch (format.type())
    {
    case SurfaceFormat::R8G8B8:
        return SurfaceFormat(SurfaceFormat::B8G8R8);
    case SurfaceFormat::A8R8G8B8:
    case SurfaceFormat::P4:
    case SurfaceFormat::P8:
        return SurfaceFormat(SurfaceFormat::A8B8G8R8);
    case SurfaceFormat::ETC1_RGB_4BPP:
        if (!EGL_Context::isExtensionSupported("GL_OES_compressed_ETC1_RGB8_texture"))
            return SurfaceFormat(SurfaceFormat::R5G6B5);
        return format;
    default:
        return format;
    }
}

} // gr
