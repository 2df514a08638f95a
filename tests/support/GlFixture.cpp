/*
 * Gives tests an offscreen OpenGL ES 1 context and reads the drawn pixels back as 0xAARRGGBB
 * values. One EGL display is opened on first use and shared by each context the process creates. A
 * context makes itself current when built, so the drawing and reading calls that follow on that
 * thread act on its pbuffer. GL returns rows from the bottom up; the reading methods except
 * glPixel turn them over, and the colour searches work on that turned copy.
 */
#include "support/GlFixture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <stdexcept>
#include <string>

namespace
{

// One display for the process: Mesa's surfaceless platform needs no window
// system and no GPU.
EGLDisplay s_display()
{
    // The initialiser runs once, on the first call. If it throws, the static stays uninitialised
    // and the next call tries again.
    static EGLDisplay display = []
    {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            throw std::runtime_error("eglGetPlatformDisplayEXT is missing");
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
            throw std::runtime_error("cannot initialise the surfaceless EGL display");
        return d;
    }();
    return display;
}

// Packs four bytes in GL's R, G, B, A order, so 11 22 33 44 (hex) becomes 0x44112233. Each byte is
// widened before its shift, so that a high alpha does not run into the sign bit of an int.
std::uint32_t s_argb(const unsigned char* rgba)
{
    return (static_cast<std::uint32_t>(rgba[3]) << 24) | (static_cast<std::uint32_t>(rgba[0]) << 16) |
        (static_cast<std::uint32_t>(rgba[1]) << 8) | static_cast<std::uint32_t>(rgba[2]);
}

} // namespace

GlContext::GlContext(int width, int height) :
    m_context(nullptr),
    m_surface(nullptr),
    m_width(width),
    m_height(height)
{
    EGLDisplay display = s_display();
    const EGLint configAttributes[] =
    {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 16, EGL_STENCIL_SIZE, 8,
        EGL_NONE
    };
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // eglChooseConfig can succeed and still match nothing, so the number of configs is tested as
    // well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
        throw std::runtime_error("no EGL config for an OpenGL ES 1 pbuffer");
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        throw std::runtime_error("eglBindAPI(EGL_OPENGL_ES_API) failed");
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        throw std::runtime_error("cannot create an OpenGL ES 1 context");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    // A constructor that throws gets no destructor call, so each failure from here on releases by
    // hand what was created before it.
    if (surface == EGL_NO_SURFACE)
    {
        eglDestroyContext(display, context);
        throw std::runtime_error("cannot create a pbuffer of " + std::to_string(width) + "x" +
                                 std::to_string(height));
    }
    if (!eglMakeCurrent(display, surface, surface, context))
    {
        eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        throw std::runtime_error("eglMakeCurrent failed");
    }
    m_context = context;
    m_surface = surface;
}

GlContext::~GlContext()
{
    EGLDisplay display = s_display();
    // EGL puts off destroying a context or surface while it is current, so both are unbound first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, static_cast<EGLSurface>(m_surface));
    eglDestroyContext(display, static_cast<EGLContext>(m_context));
}

GlFixture::GlFixture() :
    m_context(new GlContext(64, 64))
{
}

GlFixture::~GlFixture()
{
}

void GlFixture::makeSurface(int width, int height)
{
    // The old context must go before the new one is built: its destructor unbinds whatever is
    // current, and would otherwise leave the new context unbound. GL objects made in the old
    // context are lost with it.
    m_context.reset();
    m_context.reset(new GlContext(width, height));
}

std::uint32_t GlFixture::glPixel(int x, int y) const
{
    // Zeroed so that a failed read gives 0 and not stray stack bytes.
    unsigned char rgba[4] = {0, 0, 0, 0};
    ::glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return s_argb(rgba);
}

std::uint32_t GlFixture::pixel(int x, int y) const
{
    // In a surface 64 high, row 0 from the top is GL row 63.
    return glPixel(x, height() - 1 - y);
}

std::vector<std::uint32_t> GlFixture::pixels() const
{
    const int w = width();
    const int h = height();
    // Four bytes a pixel make each row a multiple of 4, so a pack alignment of 4 adds no padding
    // and the buffer size is exact.
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    ::glPixelStorei(GL_PACK_ALIGNMENT, 4);
    ::glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint32_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
    {
        // Output row y comes from GL row h - 1 - y; the index counts pixels, and the factor 4
        // turns it into a byte offset.
        for (int x = 0; x < w; ++x)
            out[static_cast<size_t>(y) * w + x] = s_argb(&rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4]);
    }
    return out;
}

void GlFixture::findColour(std::uint32_t colour, int* left, int* top, int* right, int* bottom) const
{
    const std::vector<std::uint32_t> all = pixels();
    *left = *top = *right = *bottom = -1;
    for (int y = 0; y < height(); ++y)
    {
        for (int x = 0; x < width(); ++x)
        {
            if (all[static_cast<size_t>(y) * width() + x] != colour)
                continue;
            // Rows are visited from the top, so the first match fixes top and the latest one sets
            // bottom, while left and right need comparing in each row. A single match at (3, 5)
            // gives 3, 5, 4, 6.
            if (*left < 0 || x < *left)
                *left = x;
            if (*top < 0)
                *top = y;
            if (x + 1 > *right)
                *right = x + 1;
            *bottom = y + 1;
        }
    }
}

int GlFixture::countColour(std::uint32_t colour) const
{
    int n = 0;
    for (std::uint32_t p : pixels())
    {
        if (p == colour)
            ++n;
    }
    return n;
}
