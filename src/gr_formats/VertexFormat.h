#ifndef GR_VERTEXFORMAT_H
#define GR_VERTEXFORMAT_H

#include "lang/String.h"

namespace math
{
class float4;
}

namespace gr
{

/**
 * Which components a vertex has and how each is encoded: twelve 4-bit
 * encoding fields (one per component kind), the alignment of the whole
 * vertex and of each component. A handful of bytes, copied and compared
 * freely.
 *
 * The class also offers the stateless element routines: size and dimension
 * of an encoding, reading and writing one element as four floats, copying
 * strided arrays between encodings, and the bounding box of positions.
 * Elements are little-endian, components in the order x, y, z, w.
 */
class VertexFormat
{
public:
    /** Component kinds (names in DATATYPE_NAMES). */
    enum DataType : int
    {
        DT_POSITION = 0,
        DT_POSITIONT = 1,
        DT_BONEWEIGHTS = 2,
        DT_BONEINDICES = 3,
        DT_NORMAL = 4,
        DT_DIFFUSE = 5,
        DT_SPECULAR = 6,
        DT_TEX0 = 7,
        DT_TEX1 = 8,
        DT_TEX2 = 9,
        DT_TEX3 = 10,
        DT_TANGENT = 11,
        /** Number of kinds; also what toDataType gives for an unknown name. */
        DT_SIZE = 12
    };

    /** Encodings (names in DATAFORMAT_NAMES). */
    enum DataFormat : int
    {
        NONE = 0,
        S_32 = 1,
        S_16 = 2,
        S_8 = 3,
        V2_32 = 4,
        V2_16 = 5,
        V2_8 = 6,
        V3_32 = 7,
        V3_16 = 8,
        V3_8 = 9,
        V4_32 = 10,
        V4_16 = 11,
        V4_8 = 12,
        V4_5 = 13,
        V2_16F = 14,
        V3_16F = 15,
        /** Usable by the element routines only: a 4-bit field cannot hold it. */
        V4_16F = 16,
        /** Number of encodings; also what toDataFormat gives for an unknown name. */
        DF_SIZE = 17
    };

    /** The most texture-coordinate sets. */
    static const int MAX_TEXTURE_COORDINATES = 4;

    /** Every component "NONE", both alignments 1. */
    VertexFormat();

    VertexFormat& addPosition(DataFormat format);
    VertexFormat& addTransformedPosition(DataFormat format);
    VertexFormat& addNormal(DataFormat format);
    VertexFormat& addDiffuse(DataFormat format);
    VertexFormat& addSpecular(DataFormat format);
    VertexFormat& addTangent(DataFormat format);

    /** Sets "DT_BONEWEIGHTS" and "DT_BONEINDICES". */
    VertexFormat& addWeights(DataFormat weights, DataFormat indices);

    /** Sets the next free texture set ("DT_TEX0" + textureCoordinates()); ignored when four exist. */
    VertexFormat& addTextureCoordinate(DataFormat format);

    /**
     * Writes one 4-bit field, leaving the other field of its byte as it is.
     * A kind outside 0 ... 11 or an encoding outside 0 ... 15 ("V4_16F"
     * included, which four bits cannot hold) is ignored.
     */
    void setDataFormat(DataType type, DataFormat format);

    /** The encoding of a kind; "NONE" for a kind outside 0 ... 11. */
    DataFormat getDataFormat(DataType type) const;

    /** Texture sets present counting from "DT_TEX0" up to the first absent one (0 to 4). */
    int textureCoordinates() const;

    /** Encoding of texture set i for 0 <= i < 4, else "NONE". */
    DataFormat getTextureCoordinateFormat(int i) const;

    /** The vertex size is rounded up to a multiple of it (a power of two, 1 to 128). */
    void setAlign(int align);
    int align() const                           {return m_align;}

    /** Each present component's size is rounded up to a multiple of it (a power of two, 1 to 128). */
    void setAlignEach(int alignEach);
    int alignEach() const                       {return m_alignEach;}

    /** Sum of the present components' sizes rounded up to alignEach, rounded up to align. */
    int vertexSize() const;

    /** True when all twelve encodings are equal (the alignments are not compared). */
    bool operator==(const VertexFormat& other) const;
    bool operator!=(const VertexFormat& other) const {return !(*this == other);}

    /** "(DT_POSITION=V3_32, DT_DIFFUSE=V4_8)": the present components in kind order; "()" when empty. */
    lang::String toString() const;

    // ---- stateless element routines

    /** Name of a kind; "" outside the table. */
    static const char* toString(DataType type);

    /** Name of an encoding; "" outside the table. */
    static const char* toString(DataFormat format);

    /** The kind of that name (case-sensitive); DT_SIZE (12) for none. */
    static DataType toDataType(const char* name);

    /** The encoding of that name (case-sensitive); DF_SIZE (17) for none. */
    static DataFormat toDataFormat(const char* name);

    /** Element size in bytes; 0 outside the table. */
    static int getDataSize(DataFormat format);

    /** Number of components; 0 outside the table. */
    static int getDataDim(DataFormat format);

    /** Element size rounded up to a multiple of align (a power of two). */
    static int getDataSizeAligned(DataFormat format, int align);

    /** Bytes of a tightly packed array of count elements, rounded up to a multiple of 4. */
    static int getDataSize(DataFormat format, int count);

    /**
     * Reads one element into four floats: floats as they are, 16- and
     * 8-bit integers as signed values without scaling, halves exactly,
     * "V4_5" as its bit fields; components the encoding lacks read 0.
     * "NONE" and encodings outside the table leave out untouched.
     */
    static void getData(DataFormat format, const void* element, math::float4* out);

    /**
     * Writes one element from four floats: floats as they are, integer
     * components truncated to an unsigned 32-bit value (negative gives 0)
     * and kept to their low 16 or 8 bits, "V4_5" as its bit fields, halves
     * rounded. "NONE" and encodings outside the table write nothing.
     */
    static void setData(DataFormat format, void* element, const math::float4& in);

    /** Copies count elements between strided arrays, converting when the encodings differ. */
    static void copyData(void* dst, int dstStride, DataFormat dstFormat,
                         const void* src, int srcStride, DataFormat srcFormat, int count);

    /** As copyData, each component multiplied by scale and added to bias on the way. */
    static void copyData(void* dst, int dstStride, DataFormat dstFormat,
                         const void* src, int srcStride, DataFormat srcFormat,
                         const math::float4& scale, const math::float4& bias, int count);

    /**
     * Box and radius of count packed "V3_32", "V3_16" or "V3_16F"
     * positions, with scaleBias read as (s, bx, by, bz) and applied as
     * s * p + b; the radius is measured from the box's centre. Any other
     * encoding writes nothing; count 0 gives a zero box and radius.
     */
    static void getBound(const void* positions, DataFormat format, int count, const math::float4& scaleBias,
                         math::float4* boundMin, math::float4* boundMax, float* radius);

private:
    unsigned char m_fmt[6];
    unsigned char m_align;
    unsigned char m_alignEach;
};

/** Kind names indexed by VertexFormat::DataType. */
extern const char* const DATATYPE_NAMES[VertexFormat::DT_SIZE];

/** Encoding names indexed by VertexFormat::DataFormat. */
extern const char* const DATAFORMAT_NAMES[VertexFormat::DF_SIZE];

} // gr

#endif // GR_VERTEXFORMAT_H
