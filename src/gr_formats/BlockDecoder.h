#ifndef GR_BLOCKDECODER_H
#define GR_BLOCKDECODER_H

namespace gr
{

class DXTColBlock;
class DXTAlphaBlock3BitLinear;

/** The 3-bit two's-complement colour delta of ETC1's differential mode: 0, 1, 2, 3, -4, -3, -2, -1. */
extern const int kLookup[8];

/**
 * ETC1 intensity modifiers, indexed by the 3-bit table codeword and then by
 * the pixel's 2-bit index (most significant bit * 2 + least significant bit).
 */
extern const int kModifierTable[8][4];

/**
 * The four colours of a DXT colour block as 0xAARRGGBB. Channels expand as
 * v * 255 / 31 and v * 255 / 63 (truncating). colour0 > colour1: four
 * opaque colours, colour2 = (2 c0 + c1 + 1) / 3 and colour3 = (c0 + 2 c1 +
 * 1) / 3 per channel; otherwise colour2 = (c0 + c1) / 2 and colour3 = 0
 * (transparent black).
 */
void getBlockColorsA8R8G8B8(const DXTColBlock* block, unsigned* colours);

/**
 * The eight alpha values of a DXT5 alpha block: a0, a1, then six values
 * interpolated in sevenths when a0 > a1, else four in fifths followed by 0
 * and 255.
 */
void getBlockAlphas(const DXTAlphaBlock3BitLinear* block, unsigned* alphas);

/**
 * Decodes one 8-byte ETC1 block (a big-endian 64-bit word, as
 * OES_compressed_ETC1_RGB8_texture defines it) into 16 opaque 0xAARRGGBB
 * pixels, row-major (pixel (x, y) at y * 4 + x).
 */
void decodeBlockETC1(const void* block, unsigned* pixels);

/**
 * The 0xAARRGGBB colour of pixel (x, y) of an ETC1 surface width pixels
 * wide: blocks of 8 bytes, (width + 3) / 4 of them to a row of blocks, so
 * sides that are not multiples of 4 address their partial blocks too. The
 * pitch is not used. The data is not checked: it holds every block up to
 * the pixel's.
 */
unsigned getPixelETC1(int x, int y, const void* data, int pitch, int width);

} // gr

#endif // GR_BLOCKDECODER_H
