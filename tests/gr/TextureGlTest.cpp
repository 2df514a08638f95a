/*
 * Creates textures and images through the device, uploads pixels with blt() and checks the sizes,
 * formats and statistics reported, the GL calls the fixture recorded, and the pixels that come out
 * after draw() and present(). An image has a texture of its own, whose sides are rounded up to
 * powers of two and whose format may differ from the one asked for; blt() then converts the
 * caller's pixels. Where a test needs another size limit or extension list than the driver's, the
 * recorder fakes it.
 */
#include "DeviceGlFixture.h"

#include "gr/EGL_Image.h"
#include "gr/EGL_State.h"
#include "gr/EGL_Texture.h"
#include "gr/Palette.h"
#include "gr/Texture.h"
#include "gr_formats/GraphicsException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

using gr::SurfaceFormat;

// graphicsError() turns an expected failure into a string, so that a test can compare the whole
// message at once.
class TextureGlTest :
    public DeviceGlFixture
{
protected:
    /** The message of the GraphicsException that f throws, or "" when it throws none. */
    template <class F>
    static std::string graphicsError(F f)
    {
        try
        {
            // Exceptions of other types are not caught here and fail the test.
            f();
        }
        catch (const gr::GraphicsException& e)
        {
            // The text is copied into the returned std::string before the message and the
            // exception are gone.
            return e.getMessage().format().c_str();
        }
        return "";
    }
};

TEST_F(TextureGlTest, ImageSidesArePaddedToPowersOfTwo)
{
    // 0 stays 0, and a value that is already a power of two is not doubled.
    EXPECT_EQ(gr::EGL_Image::toPowerOfTwo(0), 0);
    EXPECT_EQ(gr::EGL_Image::toPowerOfTwo(1), 1);
    EXPECT_EQ(gr::EGL_Image::toPowerOfTwo(3), 4);
    EXPECT_EQ(gr::EGL_Image::toPowerOfTwo(64), 64);
    EXPECT_EQ(gr::EGL_Image::toPowerOfTwo(65), 128);

    lang::Ptr<gr::Image> image = device->createImage(100, 30, 0, SurfaceFormat::R5G6B5, nullptr);
    EXPECT_EQ(image->width(), 100);
    EXPECT_EQ(image->height(), 30);
    // 100 is rounded up to 128 and 30 to 32, while the image itself keeps reporting the size asked
    // for.
    EXPECT_EQ(image->getTexture()->width(), 128);
    EXPECT_EQ(image->getTexture()->height(), 32);
    EXPECT_EQ(image->classId(), gr::ContextObject::CLASSID_IMAGE);
    const gr::Context::Statistics& s = device->statistics();
    EXPECT_EQ(s.images, 1);
    // The two memory figures differ by the padding: at 2 bytes a pixel the image counts 6000 bytes
    // and its texture 8192.
    EXPECT_EQ(s.imageMemory, 100 * 30 * 2);
    EXPECT_EQ(s.textures, 1);
    EXPECT_EQ(s.textureMemory, 128 * 32 * 2);
    EXPECT_EQ(device->textures().size(), 1);
    // The device's list does not keep a texture alive: releasing the last reference to the image
    // takes its texture out of the list as well.
    image = nullptr;
    EXPECT_EQ(device->textures().size(), 0);
}

TEST_F(TextureGlTest, MipFilterOnlyForAFullChain)
{
    struct Case
    {
        int width, height, lastMip;
        int minFilter;
        int levels;
    };
    // A chain is full when its last level is 1 x 1. 128 is halved 7 times to reach 1, so lastMip 7
    // is full with 8 levels, while lastMip 3 stops at 16 x 16. GL treats a texture with a mipmap
    // filter and missing levels as incomplete and does not sample it, hence GL_LINEAR for the
    // short chains.
    const Case cases[] =
    {
        {128, 128, 7, GL_LINEAR_MIPMAP_NEAREST, 8},
        {128, 128, 3, GL_LINEAR, 4},
        {128, 32, 7, GL_LINEAR_MIPMAP_NEAREST, 8},
        {16, 16, 0, GL_LINEAR, 1},
        {1, 1, 0, GL_LINEAR_MIPMAP_NEAREST, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mips " << c.lastMip);
        // Cleared for each row, since the counts below are for this one texture.
        recorder.clear();
        lang::Ptr<gr::Texture> t =
            device->createTexture(c.width, c.height, c.lastMip, SurfaceFormat::R5G6B5, nullptr, 0);
        EXPECT_EQ(recorder.count("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, double(c.minFilter)}), 1);
        EXPECT_EQ(recorder.count("glTexImage2D"), c.levels);
        // Level i has the halved sides, never below 1.
        const std::vector<GlRecorder::Call> levels = recorder.calls("glTexImage2D");
        // back() must not be called on an empty list, so a wrong count ends the test here.
        ASSERT_EQ(static_cast<int>(levels.size()), c.levels);
        const GlRecorder::Call& last = levels.back();
        // Arguments 3 and 4 of glTexImage2D are width and height. For 128 x 32 the last level is
        // 128 >> 7 = 1 wide, and 32 >> 7 = 0 is raised to 1 for the height.
        EXPECT_EQ(last.args[3], std::max(1, c.width >> c.lastMip));
        EXPECT_EQ(last.args[4], std::max(1, c.height >> c.lastMip));
    }
}

TEST_F(TextureGlTest, TooLargeTexture)
{
    recorder.fakeMaxTextureSize(1024);
    // An image is checked with its padded size, 1025 becoming 2048 and 10 becoming 16. The texture
    // below is not padded, so its message shows 1025.
    EXPECT_EQ(graphicsError([&] {device->createImage(1025, 10, 0, SurfaceFormat::R5G6B5, nullptr);}),
              "Texture is too large: 2048x16, maximum supported size: 1024x1024");
    EXPECT_EQ(graphicsError([&] {device->createTexture(16, 1025, 0, SurfaceFormat::R5G6B5, nullptr, 0);}),
              "Texture is too large: 16x1025, maximum supported size: 1024x1024");
    EXPECT_EQ(device->textures().size(), 0);
    // The size is refused before a GL name is generated, so a failed call leaves nothing to
    // delete.
    EXPECT_EQ(recorder.count("glGenTextures"), 0);
    // Exactly 1024 is still allowed; the empty string means that no GraphicsException was thrown.
    EXPECT_EQ(graphicsError([&] {lang::Ptr<gr::Texture> t = device->createTexture(1024, 1024, 0,
                                     SurfaceFormat::R5G6B5, nullptr, 0);}), "");
}

// Without GL_IMG_texture_compression_pvrtc a PVRTC texture cannot be drawn:
// making one fails and names the format.
TEST_F(TextureGlTest, PvrtcNeedsTheExtension)
{
    // The failures below can be expected only from a driver without the extension, so the test
    // ends here on any other.
    ASSERT_FALSE(gr::EGL_Context::isExtensionSupported("GL_IMG_texture_compression_pvrtc"));
    const SurfaceFormat::SurfaceFormatType formats[] =
    {
        SurfaceFormat::RGB_PVRTC_GL_2BPP, SurfaceFormat::RGBA_PVRTC_GL_2BPP,
        SurfaceFormat::RGB_PVRTC_GL_4BPP, SurfaceFormat::RGBA_PVRTC_GL_4BPP,
    };
    for (SurfaceFormat::SurfaceFormatType f : formats)
    {
        const std::string name = SurfaceFormat(f).toString();
        SCOPED_TRACE(name);
        EXPECT_EQ(graphicsError([&] {device->createTexture(16, 16, 0, f, nullptr, 2);}),
                  "Texture format " + name + " is not supported by the device");
        // An image needs a texture of its own, so it has to fail in the same way.
        EXPECT_EQ(graphicsError([&] {device->createImage(16, 16, 0, f, nullptr);}),
                  "Texture format " + name + " is not supported by the device");
    }
    // The failed attempts must not leave entries in the device's list.
    EXPECT_EQ(device->textures().size(), 0);

    // A device that has the extension takes them.
    recorder.fakeExtensions(std::string(reinterpret_cast<const char*>(::glGetString(GL_EXTENSIONS))) +
                            " GL_IMG_texture_compression_pvrtc");
    // The name was appended to the driver's own list, so the other extensions stay visible, and
    // the existing device takes notice without being made again.
    lang::Ptr<gr::Texture> t = device->createTexture(16, 16, 0, SurfaceFormat::RGBA_PVRTC_GL_4BPP, nullptr, 2);
    EXPECT_EQ(t->format(), SurfaceFormat(SurfaceFormat::RGBA_PVRTC_GL_4BPP));
}

// The formats the image reader delivers become textures GL can take, and
// pictures given in them are converted on upload: none draws blank.
TEST_F(TextureGlTest, ReaderFormatsAreConvertedForUpload)
{
    // Two pixels, opaque red and opaque green (alpha 0x80 green where the
    // format has alpha).
    struct Case
    {
        const char* source;
        SurfaceFormat::SurfaceFormatType format;
        SurfaceFormat::SurfaceFormatType uploaded;
        std::vector<unsigned char> bytes;
        // Tells whether the uploaded format has alpha, not the source: R5G5B5 has none but becomes
        // R5G5B5A1.
        bool alpha;
        std::uint32_t second;   // as drawn over black
    };
    // 16-bit pixels are written low byte first: in R5G5B5 red is 0x7C00, bytes 0x00 0x7C, and
    // green 0x03E0, bytes 0xE0 0x03. In the 32-bit TGA row the second pixel is green 0x80 at alpha
    // 0x80 and still shows as 0x80 over black, so drawing does not multiply it by alpha, which
    // would give about 0x40.
    const Case cases[] =
    {
        {"32-bit BMP", SurfaceFormat::X8R8G8B8, SurfaceFormat::B8G8R8,
         {0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00}, false, 0xFF00FF00},
        {"16-bit BMP and TGA", SurfaceFormat::R5G5B5, SurfaceFormat::R5G5B5A1,
         {0x00, 0x7C, 0xE0, 0x03}, true, 0xFF00FF00},
        {"24-bit BMP and TGA", SurfaceFormat::R8G8B8, SurfaceFormat::B8G8R8,
         {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00}, false, 0xFF00FF00},
        {"32-bit TGA", SurfaceFormat::A8R8G8B8, SurfaceFormat::A8B8G8R8,
         {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0x00, 0x80}, true, 0xFF008000},
        {"1-bit alpha", SurfaceFormat::A1R5G5B5, SurfaceFormat::R5G5B5A1,
         {0x00, 0xFC, 0xE0, 0x83}, true, 0xFF00FF00},
        {"4-bit channels", SurfaceFormat::A4R4G4B4, SurfaceFormat::R4G4B4A4,
         {0x00, 0xFF, 0xF0, 0xF0}, true, 0xFF00FF00},
        {"X8B8G8R8", SurfaceFormat::X8B8G8R8, SurfaceFormat::B8G8R8,
         {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00}, false, 0xFF00FF00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(gr::getUploadSurfaceFormat(c.format), SurfaceFormat(c.uploaded));
        lang::Ptr<gr::Image> image = device->createImage(2, 1, 0, c.format, nullptr);
        EXPECT_EQ(image->format(), SurfaceFormat(c.uploaded));
        EXPECT_EQ(image->getShader(), c.alpha ? device->getSpriteAlphaShader() : device->getSpriteShader());
        // There is only one row, so the size of the whole array is also the length of a row.
        image->blt(0, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), 0, 2, 1, c.format, nullptr,
                   SurfaceFormat());
        clearScreen(0xFF000000);
        image->draw(device, 0, 0, 0, 0, 2, 1, 2, 1);
        device->present();
        EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(pixel(1, 0), c.second);
    }
}

// Rows with padding after the pixels are uploaded row by row, and pixels
// in a block format are decoded for a texture that is not one.
TEST_F(TextureGlTest, PaddedRowsAndBlockSources)
{
    lang::Ptr<gr::Image> image = device->createImage(2, 2, 0, SurfaceFormat::A8B8G8R8, nullptr);
    // "A8B8G8R8" bytes red, green, blue, alpha; 4 bytes of padding a row.
    const unsigned char rows[24] = {0xFF, 0, 0, 0xFF,  0, 0xFF, 0, 0xFF,  9, 9, 9, 9,
                                    0, 0, 0xFF, 0xFF,  0xFF, 0xFF, 0xFF, 0xFF,  9, 9, 9, 9};
    // 12 is the row length with its padding: 2 * 4 + 4. Were the rows taken as tightly packed,
    // pixel (0, 1) would start at byte 8 and show the 9s.
    image->blt(0, 0, rows, 12, 0, 2, 2, SurfaceFormat::A8B8G8R8, nullptr, SurfaceFormat());
    clearScreen(0xFF000000);
    image->draw(device, 0, 0, 0, 0, 2, 2, 2, 2);
    device->present();
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(0, 1), 0xFF0000FFu);
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFFFu);

    // One DXT1 block of colour0 = colour1 = pure red (R5G6B5 0xF800),
    // every index 0.
    lang::Ptr<gr::Image> dxt = device->createImage(4, 4, 0, SurfaceFormat::DXT1, nullptr);
    EXPECT_EQ(dxt->format(), SurfaceFormat(SurfaceFormat::A8B8G8R8));
    // Each colour is stored low byte first, and the last four bytes hold 2 bits for each of the 16
    // pixels. With equal colours DXT1 is in its three-colour mode, but index 0 still means
    // colour0.
    const unsigned char block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    // One 4 x 4 block takes 8 bytes, so the row length given here is that of a row of blocks, not
    // of pixels.
    dxt->blt(0, 0, block, 8, 0, 4, 4, SurfaceFormat::DXT1, nullptr, SurfaceFormat());
    clearScreen(0xFF000000);
    dxt->draw(device, 0, 0, 0, 0, 4, 4, 4, 4);
    device->present();
    EXPECT_EQ(pixel(2, 2), 0xFFFF0000u);
}

// A palette picture ("P8" of BMP, TGA and PNG) is stored in colour.
TEST_F(TextureGlTest, PalettePictureIsConvertedThroughItsPalette)
{
    lang::Ptr<gr::Image> image = device->createImage(3, 1, 0, SurfaceFormat::P8, nullptr);
    EXPECT_EQ(image->format(), SurfaceFormat(SurfaceFormat::A8B8G8R8));
    // "X8B8G8R8" entries as the image reader keeps them: red, green, blue, x.
    unsigned char palette[256 * 4] = {};
    // Only the first three of the 256 entries are filled; the rest stay zero and no index refers
    // to them.
    const unsigned char entries[12] = {0xFF, 0, 0, 0,  0, 0xFF, 0, 0,  0, 0, 0xFF, 0};
    std::memcpy(palette, entries, sizeof entries);
    // Picks blue, red, green, so the pixels come out in another order than the palette's entries.
    const unsigned char indices[3] = {2, 0, 1};
    image->blt(0, 0, indices, 3, 0, 3, 1, SurfaceFormat::P8, palette, SurfaceFormat::X8B8G8R8);
    clearScreen(0xFF000000);
    image->draw(device, 0, 0, 0, 0, 3, 1, 3, 1);
    device->present();
    EXPECT_EQ(pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(2, 0), 0xFF00FF00u);
}

TEST_F(TextureGlTest, RenderTargetStartsMagenta)
{
    // The small clip leaves a 2 x 2 scissor box in GL, and GL clears only inside that box. The new
    // target has to be magenta as a whole all the same, which is why its far corner (15, 15) is
    // checked too.
    device->getRenderState2D().clip = gr::Rect(0, 0, 2, 2);
    // This white pixel is looked for again once the target has been used, to show that drawing
    // into it left the screen alone.
    device->fillRect2D(0xFFFFFFFF, 0, 0, 1, 1);
    device->present();   // the scissor box is now 2 x 2
    lang::Ptr<gr::Texture> target = device->createTexture(16, 16, 0, SurfaceFormat::A8B8G8R8, nullptr, 8);
    gr::EGL_Texture* t = static_cast<gr::EGL_Texture*>(target.ptr());
    EXPECT_NE(t->framebufferName(), 0u);
    EXPECT_NE(t->depthBufferName(), 0u);
    device->setRenderTarget(target);
    EXPECT_EQ(glPixel(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(glPixel(15, 15), 0xFFFF00FFu);
    // Drawing into it shows there.
    // (2D drawing still maps the logical screen onto the target.)
    device->getRenderState2D().clip = gr::Rect(0, 0, 64, 64);
    // The 64 x 64 logical screen maps onto the 16 x 16 target, so this fill covers all of it.
    // Under the old 2 x 2 clip it would not reach (3, 3).
    device->fillRect2D(0xFF00FF00, 0, 0, 64, 64);
    device->present();
    EXPECT_EQ(glPixel(3, 3), 0xFF00FF00u);
    device->setRenderTarget(nullptr);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);
    // Destroying the target in use returns drawing to the screen.
    device->setRenderTarget(target);
    // The device does not keep its render target alive: the texture is destroyed here, and the
    // device has to forget it rather than hold a dangling pointer.
    target = nullptr;
    EXPECT_EQ(device->renderTarget(), nullptr);
}

// A compressed level is uploaded whole, wherever the caller says it goes.
TEST_F(TextureGlTest, CompressedLevelIsUploadedWhole)
{
    if (!gr::EGL_Context::isExtensionSupported("GL_OES_compressed_ETC1_RGB8_texture"))
        GTEST_SKIP() << "the driver has no ETC1";
    lang::Ptr<gr::Texture> t = device->createTexture(32, 32, 0, SurfaceFormat::ETC1_RGB_4BPP, nullptr, 0);
    // Creating the texture does not allocate the level with glTexImage2D; the level comes with the
    // blt() below.
    EXPECT_EQ(recorder.count("glTexImage2D"), 0);
    // At 4 bits a pixel this is 32 * 32 / 2 = 512 bytes, the size expected in the call below.
    std::vector<unsigned char> blocks(SurfaceFormat(SurfaceFormat::ETC1_RGB_4BPP).getMemoryUsage(32, 32));
    recorder.clear();
    t->blt(16, 0, blocks.data(), 128, 0, 32, 32, SurfaceFormat::ETC1_RGB_4BPP, nullptr, SurfaceFormat());
    // The x offset 16 given to blt() does not appear in the call. The pointer is the caller's own,
    // so the blocks go to GL without a copy in between.
    EXPECT_EQ(recorder.count("glCompressedTexImage2D",
                             {GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, 32, 32, 0, 512,
                              static_cast<double>(reinterpret_cast<std::uintptr_t>(blocks.data()))}), 1)
        << recorder.dump();
    EXPECT_EQ(recorder.count("glTexSubImage2D"), 0);
}

// With texture shadowing on, a texture survives hibernation.
TEST_F(TextureGlTest, ShadowCopiesRebuildTextures)
{
    // Switched on before the image is made, so that its upload is recorded.
    device->enableTextureShadowing(true);
    lang::Ptr<gr::Image> image = makeImage(2, 1, {0xFFFF0000, 0xFF00FF00});
    gr::EGL_Texture* t = static_cast<gr::EGL_Texture*>(image->getTexture());
    ASSERT_EQ(t->shadowCopies().size(), 1);
    // 2 pixels of 4 bytes.
    EXPECT_EQ(t->shadowCopies()[0]->bytes.size(), 8);
    device->hibernateContext();
    // The texture object outlives its GL name, so t stays usable: hibernation sets the name to 0,
    // and resuming gives it a new one filled from the copy.
    EXPECT_EQ(t->textureName(), 0u);
    device->resumeContext();
    EXPECT_NE(t->textureName(), 0u);
    EXPECT_EQ(t->shadowCopies().size(), 1);   // the replay is not recorded again
    clearScreen(0xFF000000);
    image->draw(device, 0, 0, 0, 0, 2, 1, 2, 1);
    device->present();
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(1, 0), 0xFF00FF00u);
}

TEST_F(TextureGlTest, TextureBasics)
{
    lang::Ptr<gr::Texture> t = device->createTexture(8, 4, 0, SurfaceFormat::A8R8G8B8, nullptr, 0);
    EXPECT_EQ(t->classId(), gr::ContextObject::CLASSID_TEXTURE);
    EXPECT_EQ(t->rect(), gr::Rect(0, 0, 8, 4));
    // A row is 8 pixels of 4 bytes.
    EXPECT_EQ(static_cast<gr::EGL_Texture*>(t.ptr())->pitch(), 32);
    EXPECT_EQ(t->getName(), lang::String(""));
    t->setName("x.png");
    EXPECT_EQ(t->getName(), lang::String("x.png"));
    EXPECT_EQ(EGL_State::sm_current.boundTexture[0], 0u);   // nothing left bound
    lang::Ptr<gr::Palette> p = device->createPalette(16);
    EXPECT_EQ(p->entries(), 16);
}

} // namespace
