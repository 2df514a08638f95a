// The software ETC1 decoder against the GL driver's own decoding of the same
// blocks: the blocks are uploaded with glCompressedTexImage2D, drawn one
// texel per pixel with nearest filtering, read back and compared pixel by
// pixel with what SurfaceFormat decodes.

#include "gr/EGL_GL.h"
#include "gr_formats/BlockDecoder.h"
#include "gr_formats/SurfaceFormat.h"

#include "support/GlFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using gr::SurfaceFormat;
using gr::gl;
typedef SurfaceFormat SF;

class Etc1DecodeGlTest :
    public GlFixture
{
protected:
    bool hasExtension(const char* name) const
    {
        const char* ext = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
        const std::string list = std::string(" ") + (ext != nullptr ? ext : "") + " ";
        return list.find(std::string(" ") + name + " ") != std::string::npos;
    }

    /** What GL makes of the blocks: the w x h texture drawn onto a w x h surface, row 0 first. */
    std::vector<std::uint32_t> decodeWithGl(const std::vector<unsigned char>& blocks, int w, int h)
    {
        makeSurface(w, h);
        gl.glViewport(0, 0, w, h);
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);

        GLuint texture = 0;
        gl.glGenTextures(1, &texture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, w, h, 0, GLsizei(blocks.size()),
                                  blocks.data());
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));

        gl.glEnable(GL_TEXTURE_2D);
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        gl.glColor4f(1, 1, 1, 1);
        // Texel (s, t) lands on GL window pixel (s, t).
        const GLfloat positions[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        const GLfloat uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        gl.glEnableClientState(GL_VERTEX_ARRAY);
        gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.glVertexPointer(2, GL_FLOAT, 0, positions);
        gl.glTexCoordPointer(2, GL_FLOAT, 0, uv);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.glDisableClientState(GL_VERTEX_ARRAY);
        gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.glDisable(GL_TEXTURE_2D);
        gl.glDeleteTextures(1, &texture);

        std::vector<std::uint32_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(glPixel(x, y));
        return out;
    }

    /** What the software decoder makes of the blocks, row 0 first. */
    static std::vector<std::uint32_t> decodeInSoftware(const std::vector<unsigned char>& blocks, int w, int h)
    {
        std::vector<unsigned char> argb(size_t(w) * h * 4);
        const SF etc1(SF::ETC1_RGB_4BPP);
        SF(SF::A8R8G8B8).copyPixelsChecked(argb.data(), w * 4, int(argb.size()), SF(), nullptr, etc1, blocks.data(),
                                           etc1.getMemoryUsage(w, 1), int(blocks.size()), SF(), nullptr, 0, w, h);
        std::vector<std::uint32_t> out;
        for (size_t i = 0; i < argb.size(); i += 4)
            out.push_back(std::uint32_t(argb[i]) | (std::uint32_t(argb[i + 1]) << 8) |
                          (std::uint32_t(argb[i + 2]) << 16) | (std::uint32_t(argb[i + 3]) << 24));
        return out;
    }

    void compare(const std::vector<unsigned char>& blocks, int w, int h)
    {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        ASSERT_EQ(int(blocks.size()), SF(SF::ETC1_RGB_4BPP).getMemoryUsage(w, h));
        const std::vector<std::uint32_t> expected = decodeWithGl(blocks, w, h);
        const std::vector<std::uint32_t> actual = decodeInSoftware(blocks, w, h);
        int mismatches = 0;
        for (int i = 0; i < w * h; ++i)
        {
            if (actual[i] != expected[i] && ++mismatches <= 5)
            {
                ADD_FAILURE() << "pixel (" << i % w << ", " << i / w << "): software " << std::hex << actual[i]
                              << ", GL " << expected[i];
            }
        }
        EXPECT_EQ(mismatches, 0);
    }

    /**
     * Whether a block is valid ETC1: in differential mode every base plus
     * its delta stays within 0 ... 31. Encoders never write other blocks;
     * decoders differ on them (this one keeps the sum to 5 bits, Mesa
     * expands the unmasked sum), so only valid blocks are compared.
     */
    static bool valid(const unsigned char* block)
    {
        if ((block[3] & 2) == 0)
            return true;
        for (int c = 0; c < 3; ++c)
        {
            const int v = (block[c] >> 3) + gr::kLookup[block[c] & 7];
            if (v < 0 || v > 31)
                return false;
        }
        return true;
    }

    static std::vector<unsigned char> randomBlocks(int count, unsigned seed)
    {
        std::mt19937 random(seed);
        std::vector<unsigned char> out(size_t(count) * 8);
        for (int i = 0; i < count; ++i)
        {
            unsigned char* block = &out[size_t(i) * 8];
            do
            {
                for (int k = 0; k < 8; ++k)
                    block[k] = static_cast<unsigned char>(random() & 0xFF);
            } while (!valid(block));
        }
        return out;
    }

    void SetUp() override
    {
        if (!hasExtension("GL_OES_compressed_ETC1_RGB8_texture"))
            GTEST_SKIP() << "the GL driver has no ETC1 textures";
    }
};

// Random blocks cover both modes, both flips, every table and every index.
TEST_F(Etc1DecodeGlTest, RandomBlocksMatchTheDriver)
{
    compare(randomBlocks(16 * 8, 1234), 64, 32);
    compare(randomBlocks(4 * 4, 99), 16, 16);
}

// Handmade blocks at the edges of the format: saturating modifiers, the
// largest deltas of the differential mode, and all-index patterns.
TEST_F(Etc1DecodeGlTest, EdgeBlocksMatchTheDriver)
{
    const unsigned char blocks[16][8] = {
        {0xFF, 0xFF, 0xFF, 0xE0, 0xFF, 0xFF, 0x00, 0x00},  // white, table 7, index 2 (-47)
        {0x00, 0x00, 0x00, 0xFC, 0x00, 0x00, 0xFF, 0xFF},  // black, table 7, index 1 (+183)
        {0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF},  // white, index 3 (-183)
        {0x8F, 0x40, 0x0C, 0x54, 0x10, 0x40, 0x00, 0x40},
        {0x84, 0xFC, 0x03, 0x1F, 0xA5, 0x5A, 0x0F, 0xF0},  // differential, flipped, delta -4 / +0 / +3
        {0xF8, 0x03, 0x7B, 0x4E, 0x12, 0x34, 0x56, 0x78},  // differential: 31 + 0, 0 + 3, 15 + 3
        {0x20, 0xFC, 0x84, 0x6B, 0xFF, 0x00, 0xFF, 0x00},  // differential: 4 - 4, 31 - 4, 16 - 4
        {0x7A, 0x3B, 0xC1, 0x91, 0x0F, 0x0F, 0xF0, 0xF0},
        {0x11, 0x22, 0x33, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x12, 0x34, 0x56, 0x03, 0xFF, 0xFF, 0xFF, 0xFF},
        {0xAB, 0xCD, 0xEF, 0xB7, 0xAA, 0xAA, 0x55, 0x55},
        {0x50, 0x50, 0x50, 0x2A, 0x0F, 0xF0, 0x33, 0xCC},
        {0xC8, 0x88, 0x48, 0x02, 0x80, 0x01, 0x80, 0x01},
        {0x3F, 0x7F, 0xBF, 0x99, 0x69, 0x96, 0x69, 0x96},
        {0xF8, 0xF8, 0xF8, 0x03, 0xC3, 0x3C, 0xC3, 0x3C},
        {0x0F, 0x0F, 0x0F, 0x02, 0x00, 0xFF, 0xFF, 0x00},  // differential: 1 - 1
    };
    std::vector<unsigned char> data;
    for (const auto& b : blocks)
    {
        ASSERT_TRUE(valid(b));
        data.insert(data.end(), b, b + 8);
    }
    compare(data, 16, 16);
}

// Sides that are not multiples of 4: partial blocks at the right and bottom.
TEST_F(Etc1DecodeGlTest, PartialBlocksMatchTheDriver)
{
    struct Size
    {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {2, 2}, {2, 16}, {16, 2}, {8, 1}, {1, 8}};
    unsigned seed = 7;
    for (const Size& s : sizes)
    {
        const int blocks = ((s.w + 3) / 4) * ((s.h + 3) / 4);
        compare(randomBlocks(blocks, seed++), s.w, s.h);
    }
    if (hasExtension("GL_OES_texture_npot") || hasExtension("GL_ARB_texture_non_power_of_two"))
    {
        const Size npot[] = {{6, 6}, {5, 3}, {10, 7}};
        for (const Size& s : npot)
        {
            const int blocks = ((s.w + 3) / 4) * ((s.h + 3) / 4);
            compare(randomBlocks(blocks, seed++), s.w, s.h);
        }
    }
}

} // namespace
