/*
 * Checks how VF packs vertex fields and converts single elements, using tables of expected values
 * walked row by row. Names, sizes, element packing, strided copies and bounds are tested through
 * static calls, while fields, alignment, equality and text need an object built with chained add
 * calls. The tests share no state. Many outputs are filled with marker values such as 9 or 0xEE
 * before a call, so a missing or surplus write shows up.
 */
#include "gr_formats/VertexFormat.h"
#include "math/float4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using gr::VertexFormat;
typedef VertexFormat VF;

TEST(VertexFormatTest, EncodingTable)
{
    struct Row
    {
        const char* name;
        int size;
        int dim;
    };
    // Rows are indexed by enum value, so their order has to follow the enum: V4_8 stands at index
    // 12. A new encoding needs a row here, or its name stays null and the comparison fails.
    const Row rows[VF::DF_SIZE] = {
        {"NONE", 0, 0},   {"S_32", 4, 1},  {"S_16", 2, 1},   {"S_8", 1, 1},    {"V2_32", 8, 2},  {"V2_16", 4, 2},
        {"V2_8", 2, 2},   {"V3_32", 12, 3}, {"V3_16", 6, 3}, {"V3_8", 3, 3},   {"V4_32", 16, 4}, {"V4_16", 8, 4},
        {"V4_8", 4, 4},   {"V4_5", 2, 4},  {"V2_16F", 4, 2}, {"V3_16F", 6, 3}, {"V4_16F", 8, 4},
    };
    for (int f = 0; f < VF::DF_SIZE; ++f)
    {
        const VF::DataFormat df = VF::DataFormat(f);
        EXPECT_STREQ(VF::toString(df), rows[f].name);
        EXPECT_STREQ(gr::DATAFORMAT_NAMES[f], rows[f].name);
        EXPECT_EQ(VF::toDataFormat(rows[f].name), df);
        EXPECT_EQ(VF::getDataSize(df), rows[f].size) << rows[f].name;
        EXPECT_EQ(VF::getDataDim(df), rows[f].dim) << rows[f].name;
    }
    EXPECT_EQ(VF::getDataSize(VF::DataFormat(17)), 0);
    EXPECT_EQ(VF::getDataDim(VF::DataFormat(99)), 0);
    // Lookup is case sensitive. An unknown name gives the table's length, 17, and not NONE, which
    // is itself a valid name at index 0.
    EXPECT_EQ(VF::toDataFormat("v4_8"), 17);
    EXPECT_EQ(VF::toDataFormat("V4_8"), 12);

    const char* const kinds[VF::DT_SIZE] = {"DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES",
                                            "DT_NORMAL",   "DT_DIFFUSE",   "DT_SPECULAR",    "DT_TEX0",
                                            "DT_TEX1",     "DT_TEX2",      "DT_TEX3",        "DT_TANGENT"};
    for (int t = 0; t < VF::DT_SIZE; ++t)
    {
        EXPECT_STREQ(VF::toString(VF::DataType(t)), kinds[t]);
        EXPECT_EQ(VF::toDataType(kinds[t]), t);
    }
    EXPECT_EQ(VF::toDataType("DT_TANGENT"), 11);
    EXPECT_EQ(VF::toDataType("dt_tangent"), 12);
}

TEST(VertexFormatTest, ArraySizes)
{
    struct Case
    {
        VF::DataFormat format;
        int count;
        int bytes;
    };
    // With a count, the total is rounded up to a multiple of 4 bytes, not the single element: five
    // V3_8 take 15 bytes and give 16, three V3_16 take 18 and give 20.
    const Case cases[] = {
        {VF::V3_8, 5, 16}, {VF::S_16, 3, 8},    {VF::S_8, 5, 8},     {VF::V3_16, 3, 20}, {VF::V3_16F, 2, 12},
        {VF::V4_5, 1, 4},  {VF::V4_16F, 3, 24}, {VF::V3_32, 2, 24},  {VF::V4_8, 7, 28},  {VF::NONE, 9, 0},
        {VF::V2_8, 3, 8},  {VF::V4_32, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VF::getDataSize(c.format, c.count), c.bytes) << VF::toString(c.format) << " x " << c.count;
    // Here the second argument is an alignment and not a count: 3 bytes become 4, and 6 become 8.
    EXPECT_EQ(VF::getDataSizeAligned(VF::V3_8, 4), 4);
    EXPECT_EQ(VF::getDataSizeAligned(VF::V3_16, 4), 8);
    EXPECT_EQ(VF::getDataSizeAligned(VF::V3_32, 16), 16);
}

TEST(VertexFormatTest, VertexSizeAndAlignment)
{
    VF f;
    f.addPosition(VF::V3_32).addTextureCoordinate(VF::V2_32).addDiffuse(VF::V4_8);
    EXPECT_EQ(f.vertexSize(), 24);
    f.setAlignEach(4);
    EXPECT_EQ(f.vertexSize(), 24);
    // This rounds up the vertex as a whole, from 12 + 8 + 4 = 24 to 32, and leaves the alignment
    // of the fields as it was.
    f.setAlign(16);
    EXPECT_EQ(f.vertexSize(), 32);
    EXPECT_EQ(f.align(), 16);
    EXPECT_EQ(f.alignEach(), 4);

    VF small;
    small.addPosition(VF::V3_8);
    EXPECT_EQ(small.vertexSize(), 3);
    small.setAlignEach(4);
    EXPECT_EQ(small.vertexSize(), 4);

    VF empty;
    EXPECT_EQ(empty.vertexSize(), 0);
    EXPECT_EQ(empty.align(), 1);
    EXPECT_EQ(empty.alignEach(), 1);
}

TEST(VertexFormatTest, FieldsAndTextureSets)
{
    VF f;
    EXPECT_EQ(f.textureCoordinates(), 0);
    // S_32 + i gives each of the five calls a different encoding, so a set stored in the wrong
    // slot would be noticed below.
    for (int i = 0; i < 5; ++i)
        f.addTextureCoordinate(VF::DataFormat(VF::S_32 + i));
    // The fifth set is ignored.
    EXPECT_EQ(f.textureCoordinates(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.getTextureCoordinateFormat(i), VF::S_32 + i);
    EXPECT_EQ(f.getTextureCoordinateFormat(4), VF::NONE);
    EXPECT_EQ(f.getDataFormat(VF::DT_TANGENT), VF::NONE);

    // Sets counted up to the first absent one.
    VF g;
    g.setDataFormat(VF::DT_TEX0, VF::V2_32);
    g.setDataFormat(VF::DT_TEX2, VF::V2_32);
    EXPECT_EQ(g.textureCoordinates(), 1);

    // Two kinds share a byte: setting one keeps the other.
    VF h;
    // One call fills two kinds, weights and bone indices; both must survive the changes to the
    // positions below.
    h.addWeights(VF::V4_32, VF::V4_8);
    h.addPosition(VF::V3_32).addTransformedPosition(VF::V4_16F);  // 16 does not fit: ignored
    EXPECT_EQ(h.getDataFormat(VF::DT_POSITION), VF::V3_32);
    EXPECT_EQ(h.getDataFormat(VF::DT_POSITIONT), VF::NONE);
    // V3_16F is 15, the largest value that fits the space of one kind, so it is stored where 16
    // was refused.
    h.addTransformedPosition(VF::V3_16F);
    h.setDataFormat(VF::DT_POSITION, VF::V4_5);
    EXPECT_EQ(h.getDataFormat(VF::DT_POSITION), VF::V4_5);
    EXPECT_EQ(h.getDataFormat(VF::DT_POSITIONT), VF::V3_16F);
    EXPECT_EQ(h.getDataFormat(VF::DT_BONEWEIGHTS), VF::V4_32);
    EXPECT_EQ(h.getDataFormat(VF::DT_BONEINDICES), VF::V4_8);
    h.addNormal(VF::V3_16).addSpecular(VF::V4_8).addTangent(VF::V3_8);
    EXPECT_EQ(h.getDataFormat(VF::DT_NORMAL), VF::V3_16);
    EXPECT_EQ(h.getDataFormat(VF::DT_DIFFUSE), VF::NONE);
    EXPECT_EQ(h.getDataFormat(VF::DT_SPECULAR), VF::V4_8);
    EXPECT_EQ(h.getDataFormat(VF::DT_TANGENT), VF::V3_8);
}

TEST(VertexFormatTest, EqualityIgnoresAlignment)
{
    VF a;
    a.addPosition(VF::V3_32).addDiffuse(VF::V4_8);
    VF b = a;
    b.setAlign(8);
    b.setAlignEach(4);
    // Alignment changes the vertex size, but formats with the same fields still compare equal.
    EXPECT_TRUE(a == b);
    b.addTextureCoordinate(VF::V2_32);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
}

TEST(VertexFormatTest, Text)
{
    VF f;
    EXPECT_EQ(std::string(f.toString().c_str()), "()");
    f.addPosition(VF::V3_32).addDiffuse(VF::V4_8).addTextureCoordinate(VF::V2_32);
    EXPECT_EQ(std::string(f.toString().c_str()), "(DT_POSITION=V3_32, DT_DIFFUSE=V4_8, DT_TEX0=V2_32)");
}

// One row serves both directions: in is packed into bytes, and the same bytes are unpacked into
// out. The two differ where packing loses information or the encoding has fewer than four
// components.
struct ElementCase
{
    VF::DataFormat format;
    math::float4 in;
    std::vector<unsigned char> bytes;
    math::float4 out;  // what getData reads back
};

TEST(VertexFormatTest, ElementEncodings)
{
    auto f32 = [](float v) {
        unsigned char b[4];
        std::memcpy(b, &v, 4);  // little-endian machines only
        return std::vector<unsigned char>(b, b + 4);
    };
    auto cat = [](std::vector<std::vector<unsigned char>> parts) {
        std::vector<unsigned char> out;
        for (auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Fractions are dropped in the integer encodings. 70000 is 0x11170, so V2_16 keeps 0x1170 and
    // reads 4464, while -5 is stored as 0. Reading 8 and 16 bits is signed, which turns 255 into
    // -1. V4_5 puts x, y and z in five bits each from the lowest up and w in the top bit: 31, 1,
    // 2, 1 give 31 + 32 + 2048 + 32768 = 0x883F.
    const std::vector<ElementCase> cases = {
        {VF::V4_8, {255, 128, 0, 1}, {0xFF, 0x80, 0x00, 0x01}, {-1, -128, 0, 1}},
        {VF::V2_16, {-5, 70000, 0, 0}, {0x00, 0x00, 0x70, 0x11}, {0, 4464, 0, 0}},
        {VF::V4_5, {31, 1, 2, 0.5f}, {0x3F, 0x08}, {31, 1, 2, 0}},
        {VF::V4_5, {31, 1, 2, 1}, {0x3F, 0x88}, {31, 1, 2, 1}},
        {VF::V4_5, {-1, 33, 0, -2}, {0x3F, 0x80}, {31, 1, 0, 1}},
        {VF::S_8, {7.9f, 99, 99, 99}, {0x07}, {7, 0, 0, 0}},
        {VF::S_16, {65535, 0, 0, 0}, {0xFF, 0xFF}, {-1, 0, 0, 0}},
        {VF::V3_16, {1.5f, -0.5f, 300, 9}, {0x01, 0x00, 0x00, 0x00, 0x2C, 0x01}, {1, 0, 300, 0}},
        {VF::V3_8, {1, 2, 3, 4}, {1, 2, 3}, {1, 2, 3, 0}},
        {VF::V2_8, {256, 257, 0, 0}, {0, 1}, {0, 1, 0, 0}},
        {VF::V2_16F, {1, -2, 5, 5}, {0x00, 0x3C, 0x00, 0xC0}, {1, -2, 0, 0}},
        {VF::V3_16F, {0.5f, 65520, 1e-10f, 0}, {0x00, 0x38, 0x00, 0x7C, 0x00, 0x00}, {0.5f, INFINITY, 0, 0}},
        {VF::V4_16F, {1, 1, 1, 1}, {0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C}, {1, 1, 1, 1}},
        {VF::S_32, {2.5f, 1, 1, 1}, f32(2.5f), {2.5f, 0, 0, 0}},
        {VF::V3_32, {1, 2, 3, 4}, cat({f32(1), f32(2), f32(3)}), {1, 2, 3, 0}},
        {VF::V4_32, {1, -2, 3, -4}, cat({f32(1), f32(-2), f32(3), f32(-4)}), {1, -2, 3, -4}},
    };
    // In the half-float rows 65520 becomes infinity, since the largest finite half is 65504, and
    // 1e-10 is too small for a half and becomes 0.
    for (const ElementCase& c : cases)
    {
        SCOPED_TRACE(std::string(VF::toString(c.format)) + " " + std::to_string(c.in.x));
        // The longest element takes 16 bytes, so 20 leave room for the marker byte after it.
        std::vector<unsigned char> buf(20, 0xEE);
        VF::setData(c.format, buf.data(), c.in);
        EXPECT_EQ(std::vector<unsigned char>(buf.begin(), buf.begin() + c.bytes.size()), c.bytes);
        // Nothing past the element is written.
        EXPECT_EQ(buf[c.bytes.size()], 0xEE);
        math::float4 out(9, 9, 9, 9);
        // Reads the expected bytes and not buf, so matching errors in packing and unpacking can't
        // cancel out. Components the encoding lacks must replace the 9 with 0.
        VF::getData(c.format, c.bytes.data(), &out);
        EXPECT_EQ(out, c.out);
    }

    // "NONE" and encodings outside the table neither read nor write.
    unsigned char buf[4] = {1, 2, 3, 4};
    math::float4 out(9, 9, 9, 9);
    VF::setData(VF::NONE, buf, math::float4(5, 5, 5, 5));
    VF::setData(VF::DataFormat(17), buf, math::float4(5, 5, 5, 5));
    VF::getData(VF::NONE, buf, &out);
    VF::getData(VF::DataFormat(40), buf, &out);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(out, math::float4(9, 9, 9, 9));
}

TEST(VertexFormatTest, CopyingBetweenEncodings)
{
    // Same encoding: bytes, honouring strides.
    const unsigned char src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    unsigned char dst[16];
    std::memset(dst, 0, sizeof(dst));
    // Strides are in bytes and may exceed the element: the second one is read at offset 4 and
    // written at offset 8, and the gap stays untouched.
    VF::copyData(dst, 8, VF::V2_8, src, 4, VF::V2_8, 2);
    const unsigned char expected[16] = {1, 2, 0, 0, 0, 0, 0, 0, 5, 6, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(dst, expected, 16), 0);

    // Different encodings go through four floats (missing components 0).
    const float positions[6] = {1.5f, -2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    short out[8];
    std::memset(out, 0x55, sizeof(out));
    VF::copyData(out, 8, VF::V4_16, positions, 12, VF::V3_32, 2);
    const short shorts[8] = {1, 0, 3, 0, 4, 5, 6, 0};
    EXPECT_EQ(std::memcmp(out, shorts, sizeof(shorts)), 0);

    // With scale and bias.
    float scaled[4];
    // Scale is applied before bias: 1.5 * 2 + 1 = 4 and -2 * 3 + 1 = -5. The source's z has no
    // place in V2_32 and is dropped.
    VF::copyData(scaled, 8, VF::V2_32, positions, 12, VF::V3_32, math::float4(2, 3, 1, 1), math::float4(1, 1, 0, 0),
                 2);
    EXPECT_EQ(scaled[0], 4.0f);
    EXPECT_EQ(scaled[1], -5.0f);
    EXPECT_EQ(scaled[2], 9.0f);
    EXPECT_EQ(scaled[3], 16.0f);
}

TEST(VertexFormatTest, Bounds)
{
    math::float4 mn(9, 9, 9, 9), mx(9, 9, 9, 9);
    float radius = 9;
    const float pts[6] = {0, 0, 0, 2, 4, 0};
    // x of the float4 is the scale, and y, z, w are the bias. The radius is measured from the
    // centre of the box, here (1, 2, 0), which gives sqrt(1 + 4).
    VF::getBound(pts, VF::V3_32, 2, math::float4(1, 0, 0, 0), &mn, &mx, &radius);
    EXPECT_EQ(mn, math::float4(0, 0, 0, 0));
    EXPECT_EQ(mx, math::float4(2, 4, 0, 0));
    EXPECT_FLOAT_EQ(radius, std::sqrt(5.0f));

    // Scale and bias apply to the box and the radius.
    VF::getBound(pts, VF::V3_32, 2, math::float4(2, 10, 0, -1), &mn, &mx, &radius);
    // x runs from 0 * 2 + 10 to 2 * 2 + 10. The bias moves the box but does not change the radius.
    EXPECT_EQ(mn, math::float4(10, 0, -1, 0));
    EXPECT_EQ(mx, math::float4(14, 8, -1, 0));
    EXPECT_FLOAT_EQ(radius, 2 * std::sqrt(5.0f));

    // Signed 16-bit positions.
    const short s16[6] = {-4, 0, 0, 4, 3, 0};
    VF::getBound(s16, VF::V3_16, 2, math::float4(1, 0, 0, 0), &mn, &mx, &radius);
    EXPECT_EQ(mn, math::float4(-4, 0, 0, 0));
    EXPECT_FLOAT_EQ(radius, std::sqrt(16.0f + 2.25f));

    // No positions: zero box; other encodings write nothing.
    VF::getBound(pts, VF::V3_32, 0, math::float4(1, 0, 0, 0), &mn, &mx, &radius);
    EXPECT_EQ(mn, math::float4(0, 0, 0, 0));
    EXPECT_EQ(radius, 0.0f);
    mn = math::float4(7, 7, 7, 7);
    VF::getBound(pts, VF::V2_32, 3, math::float4(1, 0, 0, 0), &mn, &mx, &radius);
    EXPECT_EQ(mn, math::float4(7, 7, 7, 7));
}

} // namespace
