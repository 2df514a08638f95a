// One frame of N textured quads through the 2D batcher, from one sprite
// sheet and alternating between two sheets, beside the floor: the same
// quads transformed the same way and drawn with one glDrawArrays per batch,
// written directly. Runs on Mesa's software GL in an EGL pbuffer (the GL
// test fixture); the time GL needs to rasterise a frame (glFinish) is not
// counted, only the CPU work of building and submitting it.
#include "gr/EGL_Context.h"
#include "gr/EGL_GL.h"
#include "gr/EGL_RenderBatcher.h"
#include "gr/Image.h"
#include "gr_formats/SurfaceFormat.h"
#include "lang/Ptr.h"

#include "support/GlFixture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

// Compares the CPU cost of drawing N small quads through the batcher with that of filling vertex
// arrays and calling GL by hand. Both sides take their layout from quad() and their textures from
// sheetPixels(), so they draw the same picture. The sheets argument picks the texture pattern: one
// sheet allows a single batch, two alternating sheets change the texture at every quad. Each side
// first creates a GL context and its textures, then times whole frames, with glFinish kept outside
// the clock. Both report draw calls per frame and time per quad.
const int SCREEN = 256;
const int SHEET = 256;
const int QUAD = 8;
// A cell is twice as wide and high as a quad, so every quad shows its cell at half size.
const int CELL = 16;

/** Where quad i goes on the screen and which cell of the sheet it shows. */
struct Quad
{
    float x, y;
    int srcX, srcY;
};

// Fills the screen in rows of 256 / 8 = 32 quads and walks the sheet in rows of 16 cells. Quad 33
// lands at (8, 8) and shows the cell at (16, 32). The vertical wrap puts quad 1024 back on quad 0,
// so large counts overlap but stay on the screen.
Quad quad(int i)
{
    const int perRow = SCREEN / QUAD;
    Quad q;
    q.x = static_cast<float>((i % perRow) * QUAD);
    q.y = static_cast<float>(((i / perRow) * QUAD) % SCREEN);
    q.srcX = (i % (SHEET / CELL)) * CELL;
    q.srcY = ((i / (SHEET / CELL)) % (SHEET / CELL)) * CELL;
    return q;
}

std::vector<unsigned char> sheetPixels(unsigned seed)
{
    std::vector<unsigned char> p(static_cast<size_t>(SHEET) * SHEET * 4);
    // Setting the top bit keeps every byte, alpha included, at 128 or more, so no texel is fully
    // transparent. The seed makes the two sheets differ.
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<unsigned char>((i * 31 + seed) | 0x80);
    return p;
}

/**
 * sheets: 1 draws every quad from one sheet, 2 alternates between two.
 * submit: false drops the frame's batch instead of drawing it (the
 * batcher's own work alone: transforms, culling, batch test, queueing).
 */
void batcherFrame(benchmark::State& state, int sheets, bool submit = true)
{
    const int n = static_cast<int>(state.range(0));
    // Must exist before the device and the textures. As the first local of these it is also
    // destroyed last.
    GlContext context(SCREEN, SCREEN);
    lang::Ptr<gr::EGL_Context> device = gr::EGL_createContext(SCREEN, SCREEN, gr::Context::ORIENTATION_0);
    lang::Ptr<gr::Image> sheet[2];
    for (int s = 0; s < 2; ++s)
    {
        sheet[s] = device->createImage(SHEET, SHEET, 0, gr::SurfaceFormat::A8B8G8R8, nullptr);
        const std::vector<unsigned char> pixels = sheetPixels(static_cast<unsigned>(s));
        sheet[s]->blt(0, 0, pixels.data(), SHEET * 4, 0, SHEET, SHEET, gr::SurfaceFormat::A8B8G8R8, nullptr,
                      gr::SurfaceFormat());
    }
    std::vector<Quad> quads;
    for (int i = 0; i < n; ++i)
        quads.push_back(quad(i));

    double drawCalls = 0;
    for (auto _ : state)
    {
        // Clears the counters each frame, so the reported draw calls belong to one frame and not
        // to the whole run.
        device->statistics().reset();
        for (int i = 0; i < n; ++i)
        {
            const Quad& q = quads[static_cast<size_t>(i)];
            sheet[sheets == 1 ? 0 : i & 1]->draw(device, q.x, q.y, q.srcX, q.srcY, CELL, CELL,
                                                 static_cast<float>(QUAD), static_cast<float>(QUAD));
        }
        // This path issues no present and no glFinish, and draw_calls stays 0.
        if (!submit)
        {
            device->getBatcher()->reset();
            continue;
        }
        device->present();
        drawCalls = device->statistics().drawCalls;
        state.PauseTiming();
        // Waits for the frame here so that its unfinished GL work does not run into the next timed
        // frame.
        gr::gl.glFinish();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = drawCalls;
    // The rate of n quads per iteration, inverted, gives seconds per quad: 1000 quads in 50
    // microseconds show as 50 ns.
    state.counters["per_quad"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
    sheet[0] = nullptr;
    sheet[1] = nullptr;
    device = nullptr;
}

/** The floor: the same clip-space quads, one glDrawArrays per batch, no state tracking. */
void directFrame(benchmark::State& state, int sheets)
{
    const int n = static_cast<int>(state.range(0));
    GlContext context(SCREEN, SCREEN);
    GLuint textures[2] = {0, 0};
    gr::gl.glGenTextures(2, textures);
    for (int s = 0; s < 2; ++s)
    {
        const std::vector<unsigned char> pixels = sheetPixels(static_cast<unsigned>(s));
        gr::gl.glBindTexture(GL_TEXTURE_2D, textures[s]);
        // The default minifying filter needs mipmaps, and only level 0 is uploaded; without this
        // line the texture would be incomplete and not be sampled.
        gr::gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gr::gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, SHEET, SHEET, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    gr::gl.glDisable(GL_DEPTH_TEST);
    gr::gl.glDisable(GL_CULL_FACE);
    gr::gl.glEnable(GL_TEXTURE_2D);
    gr::gl.glEnable(GL_BLEND);
    // Treats the source colour as already multiplied by its alpha.
    gr::gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gr::gl.glEnableClientState(GL_VERTEX_ARRAY);
    gr::gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    std::vector<Quad> quads;
    for (int i = 0; i < n; ++i)
        quads.push_back(quad(i));
    // Two triangles of three vertices per quad. The arrays are sized once, so the timed frame
    // allocates nothing and the pointers given to GL stay valid.
    std::vector<float> positions(static_cast<size_t>(n) * 6 * 3);
    std::vector<float> uvs(static_cast<size_t>(n) * 6 * 2);
    // Corners run top left, top right, bottom left, bottom right; the two triangles share the edge
    // between corners 1 and 2.
    const int corner[6] = {0, 1, 2, 2, 1, 3};

    double drawCalls = 0;
    for (auto _ : state)
    {
        int calls = 0;
        int batchStart = 0;
        int vertices = 0;
        // Runs one step past the last quad so that the final batch is drawn too.
        for (int i = 0; i <= n; ++i)
        {
            const int sheet = sheets == 1 ? 0 : i & 1;
            // With one sheet the batch ends only after the last quad; with two it ends before
            // every quad but the first. So 100 quads take 1 call or 100.
            const bool endOfBatch = i == n || (i > 0 && sheets == 2);
            if (endOfBatch && vertices > batchStart)
            {
                // The batch being closed belongs to the previous quad, hence i - 1: at i = 1 this
                // binds texture 0.
                gr::gl.glBindTexture(GL_TEXTURE_2D, textures[sheets == 1 ? 0 : (i - 1) & 1]);
                gr::gl.glVertexPointer(3, GL_FLOAT, 0, positions.data());
                gr::gl.glTexCoordPointer(2, GL_FLOAT, 0, uvs.data());
                // The pointers stay at the start of the arrays, and batchStart selects the part
                // not yet drawn.
                gr::gl.glDrawArrays(GL_TRIANGLES, batchStart, vertices - batchStart);
                ++calls;
                batchStart = vertices;
            }
            if (i == n)
                break;
            (void)sheet;
            const Quad& q = quads[static_cast<size_t>(i)];
            // Maps pixels to clip space: x from 0 to 256 becomes -1 to 1. The y scale is negative
            // because screen rows count downwards, so y = 0 becomes 1 and y = 256 becomes -1.
            const float sx = 2.0f / SCREEN;
            const float sy = -2.0f / SCREEN;
            const float cx[4] = {q.x, q.x + QUAD, q.x, q.x + QUAD};
            const float cy[4] = {q.y, q.y, q.y + QUAD, q.y + QUAD};
            // Texture coordinates are fractions of the sheet: a cell at srcX 16 spans 0.0625 to
            // 0.125.
            const float u0 = static_cast<float>(q.srcX) / SHEET;
            const float v0 = static_cast<float>(q.srcY) / SHEET;
            const float u1 = static_cast<float>(q.srcX + CELL) / SHEET;
            const float v1 = static_cast<float>(q.srcY + CELL) / SHEET;
            const float cu[4] = {u0, u1, u0, u1};
            const float cv[4] = {v0, v0, v1, v1};
            for (int k = 0; k < 6; ++k)
            {
                const int c = corner[k];
                float* p = &positions[static_cast<size_t>(vertices) * 3];
                p[0] = cx[c] * sx - 1.0f;
                p[1] = cy[c] * sy + 1.0f;
                // Depth testing is off, so this value only has to lie within the clip range.
                p[2] = 0.001f;
                float* t = &uvs[static_cast<size_t>(vertices) * 2];
                t[0] = cu[c];
                t[1] = cv[c];
                ++vertices;
            }
        }
        drawCalls = calls;
        state.PauseTiming();
        gr::gl.glFinish();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = drawCalls;
    state.counters["per_quad"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
    gr::gl.glDeleteTextures(2, textures);
}

void BM_BatcherOneSheet(benchmark::State& state)
{
    batcherFrame(state, 1);
}

// The gap between this and BM_BatcherOneSheet is the cost of submitting the frame.
void BM_BatcherQueueOnly(benchmark::State& state)
{
    batcherFrame(state, 1, false);
}

void BM_DirectOneSheet(benchmark::State& state)
{
    directFrame(state, 1);
}

void BM_BatcherTwoSheets(benchmark::State& state)
{
    batcherFrame(state, 2);
}

void BM_DirectTwoSheets(benchmark::State& state)
{
    directFrame(state, 2);
}

} // namespace

BENCHMARK(BM_BatcherOneSheet)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatcherQueueOnly)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectOneSheet)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatcherTwoSheets)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectTwoSheets)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
