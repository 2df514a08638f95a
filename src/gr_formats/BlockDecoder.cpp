/*
 * Expands compressed 4x4 blocks into 32-bit values with alpha in the top byte, then red, green and
 * blue. The DXT helpers only build the colour or alpha palette of a block, leaving the per-pixel
 * lookup to the caller. The ETC1 path decodes all sixteen pixels, and getPixelETC1 builds on it to
 * fetch a single one.
 */
#include "gr_formats/BlockDecoder.h"
#include "gr_formats/DXTAlphaBlock3BitLinear.h"
#include "gr_formats/DXTColBlock.h"

namespace gr
{

// Maps a 3-bit two's complement code to its signed value, so 6 becomes -2.
const int kLookup[8] = {0, 1, 2, 3, -4, -3, -2, -1};

// The row comes from a sub-block's 3-bit table number, the column from a pixel's 2-bit index,
// whose high bit selects the negative offsets.
const int kModifierTable[8][4] =
{
    {2, 8, -2, -8},
    {5, 17, -5, -17},
    {9, 29, -9, -29},
    {13, 42, -13, -42},
    {18, 60, -18, -60},
    {24, 80, -24, -80},
    {33, 106, -33, -106},
    {47, 183, -47, -183}
};

void getBlockColorsA8R8G8B8(const DXTColBlock* block, unsigned* colours)
{
    const unsigned c0 = block->colour0();
    const unsigned c1 = block->colour1();

    unsigned r[4];
    unsigned g[4];
    unsigned b[4];
    r[0] = ((c0 >> 11) & 31u) * 255u / 31u;
    g[0] = ((c0 >> 5) & 63u) * 255u / 63u;
    b[0] = (c0 & 31u) * 255u / 31u;
    r[1] = ((c1 >> 11) & 31u) * 255u / 31u;
    g[1] = ((c1 >> 5) & 63u) * 255u / 63u;
    b[1] = (c1 & 31u) * 255u / 31u;

    colours[0] = 0xFF000000u | (r[0] << 16) | (g[0] << 8) | b[0];
    colours[1] = 0xFF000000u | (r[1] << 16) | (g[1] << 8) | b[1];

    // The order of the raw 16-bit endpoints selects the mode: four opaque colours, or three plus a
    // transparent entry.
    if (c0 > c1)
    {
        // Adding 1 before dividing by 3 rounds to nearest; endpoints 255 and 0 give 170 here and
        // 85 for the other blend.
        r[2] = (2 * r[0] + r[1] + 1) / 3;
        g[2] = (2 * g[0] + g[1] + 1) / 3;
        b[2] = (2 * b[0] + b[1] + 1) / 3;
        r[3] = (r[0] + 2 * r[1] + 1) / 3;
        g[3] = (g[0] + 2 * g[1] + 1) / 3;
        b[3] = (b[0] + 2 * b[1] + 1) / 3;
        colours[2] = 0xFF000000u | (r[2] << 16) | (g[2] << 8) | b[2];
        colours[3] = 0xFF000000u | (r[3] << 16) | (g[3] << 8) | b[3];
    }
    else
    {
        r[2] = (r[0] + r[1]) / 2;
        g[2] = (g[0] + g[1]) / 2;
        b[2] = (b[0] + b[1]) / 2;
        colours[2] = 0xFF000000u | (r[2] << 16) | (g[2] << 8) | b[2];
        colours[3] = 0;
    }
}

void getBlockAlphas(const DXTAlphaBlock3BitLinear* block, unsigned* alphas)
{
    const unsigned a0 = block->alpha0();
    const unsigned a1 = block->alpha1();
    alphas[0] = a0;
    alphas[1] = a1;
    if (a0 > a1)
    {
        // Six blended steps, rounded by the added 3: endpoints 255 and 0 give 219 at k = 2 and 36
        // at k = 7.
        for (unsigned k = 2; k <= 7; ++k)
            alphas[k] = ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
    }
    else
    {
        // Only four blended steps here, because the last two entries are fixed at fully
        // transparent and fully opaque.
        for (unsigned k = 2; k <= 5; ++k)
            alphas[k] = ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
}

namespace
{

inline int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

inline int expand5(int v)
{
    // Repeating the top bits in the low ones makes 31 reach 255 exactly, and 16 become 132.
    return (v << 3) | (v >> 2);
}

} // namespace

void decodeBlockETC1(const void* blockData, unsigned* pixels)
{
    const unsigned char* b = static_cast<const unsigned char*>(blockData);

    int base[2][3];
    if (b[3] & 2)
    {
        // Differential: 5-bit base of sub-block 1, 3-bit signed delta to sub-block 2.
        for (int c = 0; c < 3; ++c)
        {
            const int v = b[c] >> 3;
            // The mask keeps the sum within 5 bits for expand5. A base of 10 with code 6 gives 8,
            // which expands to 66.
            const int v2 = (v + kLookup[b[c] & 7]) & 31;
            base[0][c] = expand5(v);
            base[1][c] = expand5(v2);
        }
    }
    else
    {
        // Individual: two 4-bit colours.
        for (int c = 0; c < 3; ++c)
        {
            // Multiplying by 17 repeats the 4 bits, so 15 becomes 255.
            base[0][c] = (b[c] >> 4) * 17;
            base[1][c] = (b[c] & 15) * 17;
        }
    }

    const int table[2] = {b[3] >> 5, (b[3] >> 2) & 7};
    const bool flip = (b[3] & 1) != 0;
    const unsigned msb = (unsigned(b[4]) << 8) | b[5];
    const unsigned lsb = (unsigned(b[6]) << 8) | b[7];

    for (int x = 0; x < 4; ++x)
    {
        for (int y = 0; y < 4; ++y)
        {
            // Index bits are numbered down the columns.
            const int bit = x * 4 + y;
            // With flip set the sub-blocks are the top and bottom halves, otherwise the left and
            // right ones.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int idx = int(((msb >> bit) & 1u) << 1 | ((lsb >> bit) & 1u));
            const int mod = kModifierTable[table[sub]][idx];
            const unsigned r = unsigned(clamp255(base[sub][0] + mod));
            const unsigned g = unsigned(clamp255(base[sub][1] + mod));
            const unsigned bl = unsigned(clamp255(base[sub][2] + mod));
            // Bits run down columns but the output is stored by rows, hence the swapped index.
            pixels[y * 4 + x] = 0xFF000000u | (r << 16) | (g << 8) | bl;
        }
    }
}

unsigned getPixelETC1(int x, int y, const void* data, int /*pitch*/, int width)
{
    // A partial block at the row's end still takes a whole one. For width 10, pixel (9, 5) lies in
    // block 3 * 1 + 2 = 5, at byte 40.
    const long blocksPerRow = (long(width) + 3) / 4;
    const long block = blocksPerRow * (y / 4) + x / 4;
    unsigned pixels[16];
    // Each call decodes the whole block, so reading an image pixel by pixel repeats that work.
    decodeBlockETC1(static_cast<const unsigned char*>(data) + block * 8, pixels);
    return pixels[(y & 3) * 4 + (x & 3)];
}

} // gr
