#ifndef TESTS_SUPPORT_GLFIXTURE_H
#define TESTS_SUPPORT_GLFIXTURE_H

#include "support/GlRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

/**
 * A real OpenGL ES 1.1 context for tests: Mesa's software renderer
 * (llvmpipe) on EGL's surfaceless platform, with an RGBA8888 pbuffer
 * (depth 16, stencil 8) of a chosen size, made current on the calling
 * thread. The library itself makes no EGL call; only this fixture creates
 * the context, as the Java side does in the application.
 */
class GlContext
{
public:
    /** Creates the context and a width x height pbuffer and makes them current; fails the test (throws) when EGL cannot. */
    GlContext(int width, int height);
    /** Releases the current context and destroys it with its pbuffer. */
    ~GlContext();

    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    int width() const                           {return m_width;}
    int height() const                          {return m_height;}

private:
    void* m_context;
    void* m_surface;
    int m_width;
    int m_height;
};

/**
 * Test fixture: a GL context (64 x 64 unless a test calls makeSurface) and
 * a GL recorder over the library's function table, both for the whole test.
 *
 * Pixels are read from the framebuffer bound at the time (the screen, or a
 * render target) with glReadPixels straight from the driver (not
 * recorded), as 0xAARRGGBB values.
 */
class GlFixture :
    public ::testing::Test
{
protected:
    GlFixture();
    ~GlFixture() override;

    /** Replaces the context by a new one with a width x height pbuffer (the recorder stays). */
    void makeSurface(int width, int height);

    /** The pixel at (x, y) in GL window coordinates (origin at the bottom left). */
    std::uint32_t glPixel(int x, int y) const;

    /** The pixel at (x, y) of the surface with the origin at the top left (rows as a screen shows them). */
    std::uint32_t pixel(int x, int y) const;

    /** The whole surface, top row first, width() pixels a row. */
    std::vector<std::uint32_t> pixels() const;

    /**
     * The bounding box (left, top, right, bottom; top-left origin, right and
     * bottom exclusive) of the pixels equal to colour; all -1 when none is.
     */
    void findColour(std::uint32_t colour, int* left, int* top, int* right, int* bottom) const;

    /** Number of pixels of the surface equal to colour. */
    int countColour(std::uint32_t colour) const;

    int width() const                           {return m_context->width();}
    int height() const                          {return m_context->height();}

    std::unique_ptr<GlContext> m_context;
    GlRecorder recorder;
};

#endif // TESTS_SUPPORT_GLFIXTURE_H
