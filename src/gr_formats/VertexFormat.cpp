/*
 * Stores a vertex layout as twelve 4-bit encoding codes in six bytes and converts vertex elements
 * between encodings. The add methods write through setDataFormat, and vertexSize and the layout's
 * text form read back through getDataFormat, so the nibble layout is known only to those two. The
 * static routines need no object: getData widens an element to four floats, setData narrows four
 * floats to an encoding, and copyData chains the two when encodings differ. Tables indexed by
 * encoding number supply names, sizes, dimensions and storage kinds, so a change to that enum must
 * reach each table.
 */
#include "gr_formats/VertexFormat.h"
#include "math/float4.h"
#include "math/half.h"
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace gr
{

// The position of a name is its DataType value: toString indexes the array and toDataType returns
// the index it matched, so the order must follow the enum.
const char* const DATATYPE_NAMES[VertexFormat::DT_SIZE] =
{
    "DT_POSITION",
    "DT_POSITIONT",
    "DT_BONEWEIGHTS",
    "DT_BONEINDICES",
    "DT_NORMAL",
    "DT_DIFFUSE",
    "DT_SPECULAR",
    "DT_TEX0",
    "DT_TEX1",
    "DT_TEX2",
    "DT_TEX3",
    "DT_TANGENT"
};

const char* const DATAFORMAT_NAMES[VertexFormat::DF_SIZE] =
{
    "NONE",
    "S_32",
    "S_16",
    "S_8",
    "V2_32",
    "V2_16",
    "V2_8",
    "V3_32",
    "V3_16",
    "V3_8",
    "V4_32",
    "V4_16",
    "V4_8",
    "V4_5",
    "V2_16F",
    "V3_16F",
    "V4_16F"
};

namespace
{

// Size in bytes and dimension of each encoding.
const int s_dataSize[VertexFormat::DF_SIZE] = {0, 4, 2, 1, 8, 4, 2, 12, 6, 3, 16, 8, 4, 2, 4, 6, 8};
const int s_dataDim[VertexFormat::DF_SIZE] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 2, 3, 4};

// How the components of an encoding are stored.
enum ComponentKind
{
    KIND_NONE,
    KIND_FLOAT,
    KIND_INT16,
    KIND_INT8,
    KIND_PACKED5,
    KIND_HALF
};

// Must agree with s_dataSize and s_dataDim entry by entry, because getData and setData step
// through the bytes by kind and loop by dimension.
const ComponentKind s_kind[VertexFormat::DF_SIZE] =
{
    KIND_NONE,
    KIND_FLOAT, KIND_INT16, KIND_INT8,
    KIND_FLOAT, KIND_INT16, KIND_INT8,
    KIND_FLOAT, KIND_INT16, KIND_INT8,
    KIND_FLOAT, KIND_INT16, KIND_INT8,
    KIND_PACKED5,
    KIND_HALF, KIND_HALF, KIND_HALF
};

inline bool validFormat(int f)
{
    return f >= 0 && f < VertexFormat::DF_SIZE;
}

// The mask requires a power of two: roundUp(6, 4) is 9 & ~3 = 8, while roundUp(8, 4) is 11 & ~3 =
// 8. An alignment of 1 or less returns v unchanged.
inline int roundUp(int v, int align)
{
    return align > 1 ? (v + align - 1) & ~(align - 1) : v;
}

// The upper limit keeps the result within the unsigned char fields that hold the alignments.
inline int clampAlign(int a)
{
    if (a < 1)
        return 1;
    if (a > 128)
        return 128;
    return a;
}

// The float truncated toward zero to an unsigned 32-bit value; negative and NaN give 0,
// larger magnitudes wrap modulo 2^32.
inline uint32_t toUnsigned32(float v)
{
    if (!(v > 0.0f))
        return 0;
    double d = std::trunc(static_cast<double>(v));
    // Converting a double beyond the 32-bit range is undefined in C++, so the value is reduced
    // first: 4294967808 becomes 512.
    if (d >= 4294967296.0)
        d = std::fmod(d, 4294967296.0);
    return static_cast<uint32_t>(d);
}

// The float truncated toward zero to a signed integer, as a bit pattern; NaN gives 0,
// larger magnitudes wrap modulo 2^32.
inline uint32_t toSigned32Bits(float v)
{
    if (!(v == v))
        return 0;
    double d = std::trunc(static_cast<double>(v));
    // fmod keeps the sign of its first operand, so the addition below is needed to turn a negative
    // remainder into its two's complement pattern: -1 becomes 4294967295, or 0xFFFFFFFF.
    d = std::fmod(d, 4294967296.0);
    if (d < 0)
        d += 4294967296.0;
    return static_cast<uint32_t>(d);
}

// Builds the value byte by byte, so the element needs no alignment and the host's byte order does
// not matter.
inline float readFloat(const unsigned char* p)
{
    const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

inline void writeFloat(unsigned char* p, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline unsigned readU16(const unsigned char* p)
{
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}

inline void writeU16(unsigned char* p, unsigned v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

} // namespace

VertexFormat::VertexFormat() :
    m_align(1),
    m_alignEach(1)
{
    std::memset(m_fmt, 0, sizeof(m_fmt));
}

VertexFormat& VertexFormat::addPosition(DataFormat format)
{
    setDataFormat(DT_POSITION, format);
    return *this;
}

VertexFormat& VertexFormat::addTransformedPosition(DataFormat format)
{
    setDataFormat(DT_POSITIONT, format);
    return *this;
}

VertexFormat& VertexFormat::addNormal(DataFormat format)
{
    setDataFormat(DT_NORMAL, format);
    return *this;
}

VertexFormat& VertexFormat::addDiffuse(DataFormat format)
{
    setDataFormat(DT_DIFFUSE, format);
    return *this;
}

VertexFormat& VertexFormat::addSpecular(DataFormat format)
{
    setDataFormat(DT_SPECULAR, format);
    return *this;
}

VertexFormat& VertexFormat::addTangent(DataFormat format)
{
    setDataFormat(DT_TANGENT, format);
    return *this;
}

VertexFormat& VertexFormat::addWeights(DataFormat weights, DataFormat indices)
{
    setDataFormat(DT_BONEWEIGHTS, weights);
    setDataFormat(DT_BONEINDICES, indices);
    return *this;
}

// The number of leading sets is the index of the next one: with DT_TEX0 and DT_TEX1 present,
// DT_TEX2 is written. Passing NONE leaves that number as it was, so the next call fills the same
// slot.
VertexFormat& VertexFormat::addTextureCoordinate(DataFormat format)
{
    const int sets = textureCoordinates();
    if (sets < MAX_TEXTURE_COORDINATES)
        setDataFormat(DataType(DT_TEX0 + sets), format);
    return *this;
}

void VertexFormat::setDataFormat(DataType type, DataFormat format)
{
    if (type < 0 || type >= DT_SIZE || format < 0 || format > 15)
        return;
    // Two kinds share a byte, the even one in the low nibble and the odd one in the high nibble.
    // DT_DIFFUSE (5) with V4_8 (12) goes into byte 2 as 0xC0, and the mask keeps DT_NORMAL in the
    // low nibble.
    unsigned char& b = m_fmt[type >> 1];
    if (type & 1)
        b = static_cast<unsigned char>((b & 0x0F) | (format << 4));
    else
        b = static_cast<unsigned char>((b & 0xF0) | format);
}

VertexFormat::DataFormat VertexFormat::getDataFormat(DataType type) const
{
    if (type < 0 || type >= DT_SIZE)
        return NONE;
    const unsigned char b = m_fmt[type >> 1];
    return DataFormat((type & 1) ? (b >> 4) : (b & 0x0F));
}

// Stops at the first gap: with only DT_TEX0 and DT_TEX2 set the result is 1, and
// addTextureCoordinate then fills DT_TEX1.
int VertexFormat::textureCoordinates() const
{
    int n = 0;
    while (n < MAX_TEXTURE_COORDINATES && getDataFormat(DataType(DT_TEX0 + n)) != NONE)
        ++n;
    return n;
}

VertexFormat::DataFormat VertexFormat::getTextureCoordinateFormat(int i) const
{
    if (i < 0 || i >= MAX_TEXTURE_COORDINATES)
        return NONE;
    return getDataFormat(DataType(DT_TEX0 + i));
}

void VertexFormat::setAlign(int align)
{
    m_align = static_cast<unsigned char>(clampAlign(align));
}

void VertexFormat::setAlignEach(int alignEach)
{
    m_alignEach = static_cast<unsigned char>(clampAlign(alignEach));
}

// Pads each component before adding it and pads the sum at the end. V3_16 (6 bytes) and V4_8 (4
// bytes) with alignEach 4 and align 16 give 8 + 4 = 12, then 16; an empty layout gives 0.
int VertexFormat::vertexSize() const
{
    int size = 0;
    for (int t = 0; t < DT_SIZE; ++t)
    {
        const DataFormat f = getDataFormat(DataType(t));
        if (f != NONE)
            size += getDataSizeAligned(f, m_alignEach);
    }
    return roundUp(size, m_align);
}

bool VertexFormat::operator==(const VertexFormat& other) const
{
    // The twelve nibbles fill the six bytes exactly, so a byte comparison sees no stray bits.
    return std::memcmp(m_fmt, other.m_fmt, sizeof(m_fmt)) == 0;
}

lang::String VertexFormat::toString() const
{
    char buf[600];
    int len = 0;
    buf[len++] = '(';
    bool first = true;
    for (int t = 0; t < DT_SIZE; ++t)
    {
        const DataFormat f = getDataFormat(DataType(t));
        if (f == NONE)
            continue;
        const int room = int(sizeof(buf)) - 1 - len;
        int n = std::snprintf(buf + len, size_t(room) + 1, "%s%s=%s", first ? "" : ", ", DATATYPE_NAMES[t],
                              DATAFORMAT_NAMES[f]);
        // snprintf returns the length the full text would have had, so without the clamp len could
        // run past the buffer.
        if (n > room)
            n = room;
        len += n;
        first = false;
    }
    if (len < int(sizeof(buf)) - 1)
        buf[len++] = ')';
    // The length is passed explicitly because the closing parenthesis takes the place of the
    // terminator.
    return lang::String(buf, len);
}

const char* VertexFormat::toString(DataType type)
{
    return type >= 0 && type < DT_SIZE ? DATATYPE_NAMES[type] : "";
}

const char* VertexFormat::toString(DataFormat format)
{
    return validFormat(format) ? DATAFORMAT_NAMES[format] : "";
}

VertexFormat::DataType VertexFormat::toDataType(const char* name)
{
    if (name != nullptr)
    {
        for (int t = 0; t < DT_SIZE; ++t)
        {
            if (std::strcmp(DATATYPE_NAMES[t], name) == 0)
                return DataType(t);
        }
    }
    return DT_SIZE;
}

VertexFormat::DataFormat VertexFormat::toDataFormat(const char* name)
{
    if (name != nullptr)
    {
        for (int f = 0; f < DF_SIZE; ++f)
        {
            if (std::strcmp(DATAFORMAT_NAMES[f], name) == 0)
                return DataFormat(f);
        }
    }
    return DF_SIZE;
}

int VertexFormat::getDataSize(DataFormat format)
{
    return validFormat(format) ? s_dataSize[format] : 0;
}

int VertexFormat::getDataDim(DataFormat format)
{
    return validFormat(format) ? s_dataDim[format] : 0;
}

int VertexFormat::getDataSizeAligned(DataFormat format, int align)
{
    return roundUp(getDataSize(format), align);
}

// The padding applies to the whole array and not to each element: three V3_8 elements take 9 bytes
// and give 12.
int VertexFormat::getDataSize(DataFormat format, int count)
{
    if (count <= 0)
        return 0;
    return roundUp(getDataSize(format) * count, 4);
}

void VertexFormat::getData(DataFormat format, const void* element, math::float4* out)
{
    if (!validFormat(format) || format == NONE)
        return;
    const unsigned char* p = static_cast<const unsigned char*>(element);
    const int dim = s_dataDim[format];
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    switch (s_kind[format])
    {
    case KIND_FLOAT:
        for (int i = 0; i < dim; ++i)
            v[i] = readFloat(p + 4 * i);
        break;
    case KIND_INT16:
        // The cast to int16_t restores the sign: the bytes FF FF read as -1, not 65535.
        for (int i = 0; i < dim; ++i)
            v[i] = float(static_cast<int16_t>(readU16(p + 2 * i)));
        break;
    case KIND_INT8:
        for (int i = 0; i < dim; ++i)
            v[i] = float(static_cast<signed char>(p[i]));
        break;
    case KIND_PACKED5:
    {
        // x takes the lowest five bits and w the top bit: 0xFC1F unpacks to 31, 0, 31, 1.
        const unsigned word = readU16(p);
        v[0] = float(word & 31u);
        v[1] = float((word >> 5) & 31u);
        v[2] = float((word >> 10) & 31u);
        v[3] = float((word >> 15) & 1u);
        break;
    }
    case KIND_HALF:
        for (int i = 0; i < dim; ++i)
            v[i] = math::halfToFloat(static_cast<unsigned short>(readU16(p + 2 * i)));
        break;
    case KIND_NONE:
        return;
    }
    out->x = v[0];
    out->y = v[1];
    out->z = v[2];
    out->w = v[3];
}

void VertexFormat::setData(DataFormat format, void* element, const math::float4& in)
{
    if (!validFormat(format) || format == NONE)
        return;
    unsigned char* p = static_cast<unsigned char*>(element);
    const int dim = s_dataDim[format];
    const float v[4] = {in.x, in.y, in.z, in.w};
    switch (s_kind[format])
    {
    case KIND_FLOAT:
        for (int i = 0; i < dim; ++i)
            writeFloat(p + 4 * i, v[i]);
        break;
    case KIND_INT16:
        // The mask drops the high bits instead of saturating: 70000 is stored as 4464.
        for (int i = 0; i < dim; ++i)
            writeU16(p + 2 * i, toUnsigned32(v[i]) & 0xFFFFu);
        break;
    case KIND_INT8:
        for (int i = 0; i < dim; ++i)
            p[i] = static_cast<unsigned char>(toUnsigned32(v[i]) & 0xFFu);
        break;
    case KIND_PACKED5:
    {
        // Uses the signed conversion, unlike the integer kinds, so a negative component keeps its
        // low five bits: -1 packs as 31, where toUnsigned32 would give 0.
        unsigned word = (toSigned32Bits(v[0]) & 31u) | ((toSigned32Bits(v[1]) & 31u) << 5) |
                        ((toSigned32Bits(v[2]) & 31u) << 10);
        // w has a single bit, set when the truncated value is non-zero: 0.5 leaves it clear, 2
        // sets it.
        if (toSigned32Bits(v[3]) != 0)
            word |= 0x8000u;
        writeU16(p, word);
        break;
    }
    case KIND_HALF:
        for (int i = 0; i < dim; ++i)
            writeU16(p + 2 * i, math::floatToHalf(v[i]));
        break;
    case KIND_NONE:
        break;
    }
}

void VertexFormat::copyData(void* dst, int dstStride, DataFormat dstFormat, const void* src, int srcStride,
                            DataFormat srcFormat, int count)
{
    if (count <= 0)
        return;
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    // Equal encodings are copied as bytes, because a trip through getData and setData would turn
    // negative integers into 0.
    if (dstFormat == srcFormat)
    {
        const int size = getDataSize(srcFormat);
        if (size == 0)
            return;
        // With both arrays packed, one memmove covers the whole run, and the two ranges may
        // overlap.
        if (dstStride == size && srcStride == size)
        {
            std::memmove(d, s, size_t(size) * size_t(count));
            return;
        }
        for (int i = 0; i < count; ++i)
            std::memmove(d + ptrdiff_t(i) * dstStride, s + ptrdiff_t(i) * srcStride, size_t(size));
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        // Starts at zero for each element because getData leaves v untouched when srcFormat is
        // NONE; the destination then receives zeros.
        math::float4 v(0.0f, 0.0f, 0.0f, 0.0f);
        getData(srcFormat, s + ptrdiff_t(i) * srcStride, &v);
        setData(dstFormat, d + ptrdiff_t(i) * dstStride, v);
    }
}

// Takes the float path even for equal encodings, since the values change. A component the source
// lacks starts at 0 and ends as its bias, so V3_32 to V4_32 with bias.w = 1 writes w = 1.
void VertexFormat::copyData(void* dst, int dstStride, DataFormat dstFormat, const void* src, int srcStride,
                            DataFormat srcFormat, const math::float4& scale, const math::float4& bias, int count)
{
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    for (int i = 0; i < count; ++i)
    {
        math::float4 v(0.0f, 0.0f, 0.0f, 0.0f);
        getData(srcFormat, s + ptrdiff_t(i) * srcStride, &v);
        v.x = v.x * scale.x + bias.x;
        v.y = v.y * scale.y + bias.y;
        v.z = v.z * scale.z + bias.z;
        v.w = v.w * scale.w + bias.w;
        setData(dstFormat, d + ptrdiff_t(i) * dstStride, v);
    }
}

// Makes two passes, because the centre is known only once the box is complete: the first finds the
// raw box, the second the farthest scaled position from the centre. Two V3_16 positions with x 0
// and 10 and equal y and z, scaled by 0.5 with bias 1, give x from 1 to 6, centre 3.5 and radius
// 2.5.
void VertexFormat::getBound(const void* positions, DataFormat format, int count, const math::float4& scaleBias,
                            math::float4* boundMin, math::float4* boundMax, float* radius)
{
    if (format != V3_32 && format != V3_16 && format != V3_16F)
        return;
    if (count <= 0)
    {
        *boundMin = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
        *boundMax = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
        *radius = 0.0f;
        return;
    }

    const unsigned char* p = static_cast<const unsigned char*>(positions);
    const int size = getDataSize(format);
    math::float4 v;
    getData(format, p, &v);
    float mn[3] = {v.x, v.y, v.z};
    float mx[3] = {v.x, v.y, v.z};
    for (int i = 1; i < count; ++i)
    {
        getData(format, p + ptrdiff_t(i) * size, &v);
        const float c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k)
        {
            if (c[k] < mn[k])
                mn[k] = c[k];
            if (c[k] > mx[k])
                mx[k] = c[k];
        }
    }

    // Only the two raw corners are transformed, which gives the box of the transformed positions
    // for a scale of zero or more.
    const float s = scaleBias.x;
    const float b[3] = {scaleBias.y, scaleBias.z, scaleBias.w};
    *boundMin = math::float4(s * mn[0] + b[0], s * mn[1] + b[1], s * mn[2] + b[2], 0.0f);
    *boundMax = math::float4(s * mx[0] + b[0], s * mx[1] + b[1], s * mx[2] + b[2], 0.0f);
    const float cx = (boundMin->x + boundMax->x) * 0.5f;
    const float cy = (boundMin->y + boundMax->y) * 0.5f;
    const float cz = (boundMin->z + boundMax->z) * 0.5f;

    // Holds the squared distance, so the square root is taken once, after the loop.
    float best = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        getData(format, p + ptrdiff_t(i) * size, &v);
        const float dx = s * v.x + b[0] - cx;
        const float dy = s * v.y + b[1] - cy;
        const float dz = s * v.z + b[2] - cz;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d > best)
            best = d;
    }
    *radius = std::sqrt(best);
}

} // gr
