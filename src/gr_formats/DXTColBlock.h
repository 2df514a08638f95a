#ifndef GR_DXTCOLBLOCK_H
#define GR_DXTCOLBLOCK_H

namespace gr
{

/**
 * S3TC colour block, 8 bytes as stored: colour0 and colour1 (little-endian
 * R5G6B5), then one byte per pixel row from the top holding the 2-bit
 * index of column c at bits 2c and 2c + 1. Laid over raw block data; the
 * values are assembled byte by byte, so any alignment and byte order of
 * the machine will do.
 */
class DXTColBlock
{
public:
    unsigned char bytes[8];

    unsigned colour0() const            {return bytes[0] | (unsigned(bytes[1]) << 8);}
    unsigned colour1() const            {return bytes[2] | (unsigned(bytes[3]) << 8);}

    /** The 2-bit colour index of pixel (x, y), 0 <= x, y < 4. */
    unsigned index(int x, int y) const  {return (bytes[4 + y] >> (2 * x)) & 3u;}
};

} // gr

#endif // GR_DXTCOLBLOCK_H
