/*
 * Checks that a palette of 4-byte colours starts at zero, converts entries on their way in and out
 * at a given offset, and leaves alone whatever lies outside its size.
 */
#include "gr/EGL_Palette.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using gr::SurfaceFormat;

TEST(PaletteTest, NewPaletteIsZero)
{
    lang::Ptr<gr::EGL_Palette> p = new gr::EGL_Palette(16);
    EXPECT_EQ(p->entries(), 16);
    EXPECT_EQ(p->format(), SurfaceFormat(SurfaceFormat::A8R8G8B8));
    EXPECT_EQ(p->classId(), gr::ContextObject::CLASSID_PALETTE);
    const unsigned char* data = static_cast<const unsigned char*>(p->data());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(data[i], 0) << i;
}

// Entries go in and come out at the same palette offset, converted on the
// way; what lies outside the palette is neither written nor read.
TEST(PaletteTest, EntriesRoundTripAtTheirOffset)
{
    lang::Ptr<gr::EGL_Palette> p = new gr::EGL_Palette(4);
    // "R8G8B8" entries: bytes blue, green, red.
    const unsigned char rgb[9] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00};
    p->setEntries(1, rgb, SurfaceFormat::R8G8B8, 3);
    const unsigned char* data = static_cast<const unsigned char*>(p->data());
    // Stored bytes run blue, green, red, alpha. The source has no alpha, so 0xFF is filled in;
    // entry 0 lies before the offset and stays zero.
    const unsigned char expected[16] = {0, 0, 0, 0,  0x00, 0x00, 0xFF, 0xFF,  0x00, 0xFF, 0x00, 0xFF,
                                        0xFF, 0x00, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(data, expected, 16), 0);

    unsigned char out[9];
    // Marks bytes that must not be touched: two entries of 3 bytes fill 0 to 5, so byte 6 keeps
    // 0xAA.
    std::memset(out, 0xAA, sizeof out);
    p->getEntries(2, out, SurfaceFormat::R8G8B8, 2);
    const unsigned char back[6] = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(out, back, 6), 0);
    EXPECT_EQ(out[6], 0xAA);

    // Past the end: clipped to the palette.
    unsigned char big[40];
    std::memset(big, 0xAA, sizeof big);
    p->getEntries(3, big, SurfaceFormat::A8R8G8B8, 10);
    // Of the 10 entries asked for, just entry 3 exists, so 4 bytes are written.
    EXPECT_EQ(big[0], 0xFF);
    EXPECT_EQ(big[3], 0xFF);
    EXPECT_EQ(big[4], 0xAA);
    p->setEntries(3, rgb, SurfaceFormat::R8G8B8, 3);
    // Entry 3 turns from blue to red; the other two source entries are clipped.
    EXPECT_EQ(data[12], 0x00);
    EXPECT_EQ(data[14], 0xFF);
    p->setEntries(4, rgb, SurfaceFormat::R8G8B8, 1);
    p->setEntries(-1, rgb, SurfaceFormat::R8G8B8, 1);
    p->getEntries(-1, big, SurfaceFormat::R8G8B8, 1);
    // Entry 3 was rewritten above, so 12 bytes are compared, not 16.
    EXPECT_EQ(std::memcmp(data, expected, 12), 0);
}

TEST(PaletteTest, EmptyPalette)
{
    lang::Ptr<gr::EGL_Palette> p = new gr::EGL_Palette(0);
    EXPECT_EQ(p->entries(), 0);
    const unsigned char rgb[3] = {1, 2, 3};
    p->setEntries(0, rgb, SurfaceFormat::R8G8B8, 1);
    unsigned char out[4] = {9, 9, 9, 9};
    p->getEntries(0, out, SurfaceFormat::A8R8G8B8, 1);
    EXPECT_EQ(out[0], 9);
}

} // namespace
