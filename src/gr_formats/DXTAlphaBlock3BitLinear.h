#ifndef GR_DXTALPHABLOCK3BITLINEAR_H
#define GR_DXTALPHABLOCK3BITLINEAR_H

namespace gr
{

/**
 * Interpolated alpha block, the first 8 bytes of a DXT5 block: alpha0,
 * alpha1, then 3-bit indices: pixels 0 to 7 (row-major, four per row) in
 * the little-endian 24-bit value of bytes 2 to 4, pixel i at bits 3i to
 * 3i + 2; pixels 8 to 15 likewise in bytes 5 to 7. Laid over raw block
 * data and read byte by byte.
 */
class DXTAlphaBlock3BitLinear
{
public:
    unsigned char bytes[8];

    unsigned alpha0() const             {return bytes[0];}
    unsigned alpha1() const             {return bytes[1];}

    /** The 3-bit alpha index of pixel (x, y), 0 <= x, y < 4. */
    unsigned index(int x, int y) const
    {
        const int i = y * 4 + x;
        const unsigned char* p = bytes + (i < 8 ? 2 : 5);
        const unsigned bits = p[0] | (unsigned(p[1]) << 8) | (unsigned(p[2]) << 16);
        return (bits >> (3 * (i & 7))) & 7u;
    }
};

} // gr

#endif // GR_DXTALPHABLOCK3BITLINEAR_H
