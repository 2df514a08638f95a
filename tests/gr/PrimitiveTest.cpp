// The system-memory side of primitives (DIPrimitive), through primitives with
// client-side arrays (usage 4), which make no GL call until they are drawn.

#include "gr/EGL_Primitive.h"
#include "gr/SortBuffer.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "math/float3.h"
#include "math/float4.h"
#include "math/float4x4.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using gr::EGL_Primitive;
using gr::Primitive;
using gr::VertexFormat;
typedef VertexFormat VF;

const int CLIENT_ARRAYS = 4;

// The index count may be 0, which gives a primitive whose index pointer is null. Both counts are
// in elements, not in triangles.
lang::Ptr<EGL_Primitive> make(const VF& format, int vertices, int indices, Primitive::PrimType type = Primitive::TRI_LIST)
{
    return new EGL_Primitive(nullptr, type, format, vertices, indices, CLIENT_ARRAYS);
}

// A vertex of 24 bytes, on which the layout numbers below rest: 12 for the position, 8 for the
// texture coordinate, 4 for the colour. The order of the add calls is not the order in memory,
// where the colour comes before the texture coordinate.
VF spriteFormat()
{
    VF f;
    f.addPosition(VF::V3_32).addTextureCoordinate(VF::V2_32).addDiffuse(VF::V4_8);
    return f;
}

// getIndices writes into the caller's memory, so the vector gets its full size first. The 16-bit
// indices are widened without a sign: 65535 stays 65535.
std::vector<int> indicesOf(Primitive* p)
{
    std::vector<int> out(size_t(p->indices()));
    p->getIndices(0, out.data(), p->indices());
    return out;
}

TEST(PrimitiveTest, PlanarLayout)
{
    lang::Ptr<EGL_Primitive> p = make(spriteFormat(), 32, 48);
    EXPECT_EQ(p->classId(), gr::ContextObject::CLASSID_PRIMITIVE);
    EXPECT_EQ(p->vertexFormat().alignEach(), 4);
    EXPECT_EQ(p->vertices(), 32);
    EXPECT_EQ(p->indices(), 48);
    EXPECT_EQ(p->vertexRangeEnd(), 32);
    EXPECT_EQ(p->indexRangeEnd(), 48);
    // A fixed 64 bytes, 32 vertices of 24 and 48 indices of 2: 64 + 768 + 96 = 928.
    EXPECT_EQ(p->memoryUsed(), 64 + 32 * 24 + 96);
    EXPECT_EQ(p->vertexSize(), 24);
    EXPECT_FALSE(p->interleaved());

    // One array per component, in kind order, each element aligned to 4 bytes.
    unsigned char* pos = nullptr;
    unsigned char* diffuse = nullptr;
    unsigned char* tex = nullptr;
    unsigned short* idx = nullptr;
    int stride = 0;
    int bytes = 0;
    p->getVertexDataPtr(VF::DT_POSITION, &pos, &stride);
    EXPECT_EQ(stride, 12);
    p->getVertexDataPtr(VF::DT_DIFFUSE, &diffuse, &stride);
    EXPECT_EQ(stride, 4);
    p->getVertexDataPtr(VF::DT_TEX0, &tex, &stride);
    EXPECT_EQ(stride, 8);
    p->getIndexDataPtr(&idx, &bytes);
    EXPECT_EQ(bytes, 2);
    // The distances show a single block without gaps: positions, colours, texture coordinates,
    // then the indices.
    EXPECT_EQ(diffuse - pos, 32 * 12);
    EXPECT_EQ(tex - diffuse, 32 * 4);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(idx) - tex, 32 * 8);

    // Starts out non-null, to show that an absent component sets the pointer to null instead of
    // leaving it as it was.
    unsigned char* absent = reinterpret_cast<unsigned char*>(1);
    p->getVertexDataPtr(VF::DT_NORMAL, &absent, &stride);
    EXPECT_EQ(absent, nullptr);

    // Small encodings are padded: a V3_8 position takes 4 bytes.
    VF small;
    small.addPosition(VF::V3_8).addNormal(VF::V3_16);
    lang::Ptr<EGL_Primitive> q = make(small, 3, 0);
    q->getVertexDataPtr(VF::DT_POSITION, &pos, &stride);
    EXPECT_EQ(stride, 4);
    q->getVertexDataPtr(VF::DT_NORMAL, &pos, &stride);
    // Three 16-bit values take 6 bytes, rounded up to 8.
    EXPECT_EQ(stride, 8);
    // The memory counts padded elements, 4 + 8 = 12 for each vertex, while vertexSize() counts the
    // bare ones, 3 + 6 = 9.
    EXPECT_EQ(q->memoryUsed(), 64 + 3 * 12);
    EXPECT_EQ(q->vertexSize(), 9);
    // Puts p's index pointer into idx first, so that the null below is the answer of q.
    p->getIndexDataPtr(&idx, &bytes);
    q->getIndexDataPtr(&idx, &bytes);
    EXPECT_EQ(idx, nullptr);
}

TEST(PrimitiveTest, VertexDataConvertsAndAbsentComponentsReadZero)
{
    lang::Ptr<EGL_Primitive> p = make(spriteFormat(), 4, 0);
    // Colours run from 0 to 255 and are stored as bytes without scaling, so 128 becomes 0x80 and 1
    // stays 1. Writing starts at vertex 1, so vertices 0 and 3 keep the zeros of a new block.
    const math::float4 colours[2] = {math::float4(255, 128, 0, 1), math::float4(1, 2, 3, 4)};
    p->setVertexDiffuseColors(1, colours, 2);
    unsigned char* diffuse = nullptr;
    int stride = 0;
    p->getVertexDataPtr(VF::DT_DIFFUSE, &diffuse, &stride);
    const unsigned char expected[16] = {0, 0, 0, 0, 0xFF, 0x80, 0x00, 0x01, 1, 2, 3, 4, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(diffuse, diffuse + 16), std::vector<unsigned char>(expected, expected + 16));

    // Tightly packed source elements of another encoding.
    const float uv[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    p->setVertexData(VF::DT_TEX0, 2, uv, VF::V2_32, 2);
    math::float4 out[4];
    p->getVertexTextureCoordinates(0, 0, out, 4);
    // The encoding has two values for each vertex; the other two read as 0.
    EXPECT_EQ(out[2], math::float4(0.25f, 0.5f, 0, 0));
    EXPECT_EQ(out[3], math::float4(0.75f, 1.0f, 0, 0));

    // Absent components: writing does nothing, reading gives zeros.
    p->setVertexNormals(0, colours, 2);
    p->getVertexNormals(0, out, 2);
    EXPECT_EQ(out[0], math::float4(0, 0, 0, 0));
    // The format has texture coordinate set 0 alone, so set 5 counts as absent.
    p->getVertexTextureCoordinates(0, 5, out, 1);
    EXPECT_EQ(out[0], math::float4(0, 0, 0, 0));

    // Ranges past the vertices are clipped rather than written past the block.
    const math::float4 many[6] = {math::float4(1, 1, 1, 0), math::float4(2, 2, 2, 0), math::float4(3, 3, 3, 0),
                                  math::float4(4, 4, 4, 0), math::float4(5, 5, 5, 0), math::float4(6, 6, 6, 0)};
    // Just two of the six fit behind vertex 2. With a start of -1 the first source element falls
    // on vertex -1 and is skipped, so vertex 0 receives the second one, (2, 2, 2).
    p->setVertexPositions(2, many, 6);
    p->setVertexPositions(-1, many, 2);
    p->getVertexPositions(0, out, 4);
    EXPECT_EQ(out[0], math::float4(2, 2, 2, 0));
    EXPECT_EQ(out[2], math::float4(1, 1, 1, 0));
    EXPECT_EQ(out[3], math::float4(2, 2, 2, 0));
}

TEST(PrimitiveTest, IndicesAndRanges)
{
    VF f;
    f.addPosition(VF::V3_32);
    lang::Ptr<EGL_Primitive> p = make(f, 8, 6);

    const unsigned char bytes[3] = {1, 2, 3};
    p->setIndexData(0, bytes, 1, 3);
    // Wider indices keep their low 16 bits: 0x00010007 becomes 7, while 65535 just fits.
    const std::uint32_t words[2] = {0x00010007u, 65535u};
    p->setIndexData(3, words, 4, 2);
    const std::uint16_t shorts[1] = {40000};
    p->setIndexData(5, shorts, 2, 1);
    EXPECT_EQ(indicesOf(p), (std::vector<int>{1, 2, 3, 7, 65535, 40000}));

    // Other index sizes copy nothing; ranges past the end are clipped.
    p->setIndexData(0, bytes, 3, 3);
    // 70000 - 65536 = 4464, and -1 becomes 65535. The two nines fall past the sixth index and are
    // dropped.
    const int ints[4] = {70000, -1, 9, 9};
    p->setIndices(4, ints, 4);
    EXPECT_EQ(indicesOf(p), (std::vector<int>{1, 2, 3, 7, 4464, 65535}));

    // Index range ends are kept to 16 bits as well, so 70000 becomes 4464, while the vertex range
    // end below keeps its full value. Neither is clipped to the number of indices or vertices.
    p->setIndexRangeEnd(70000);
    EXPECT_EQ(p->indexRangeEnd(), 4464);
    p->setIndexRangeBegin(3);
    EXPECT_EQ(p->indexRangeBegin(), 3);
    p->setVertexRangeBegin(2);
    p->setVertexRangeEnd(70000);
    EXPECT_EQ(p->vertexRangeEnd(), 70000);

    // An index count above 65535 is kept to 16 bits, and so is the block.
    lang::Ptr<EGL_Primitive> big = make(f, 1, 65536 + 6);
    // 65542 - 65536 = 6.
    EXPECT_EQ(big->indices(), 6);
}

TEST(PrimitiveTest, ScaleBiasAndBounds)
{
    lang::Ptr<EGL_Primitive> p = make(spriteFormat(), 1, 0);
    // A scale of 1 with zeros after it is the identity. The flag follows every set, so it turns
    // false and then true again below.
    EXPECT_TRUE(p->vertexTextureCoordinateScaleBiasIsIdentity());
    EXPECT_EQ(p->vertexTextureCoordinateScaleBias(), math::float4(1, 0, 0, 0));
    p->setVertexTextureCoordinateScaleBias(math::float4(2, 0.5f, 0, 0));
    EXPECT_FALSE(p->vertexTextureCoordinateScaleBiasIsIdentity());
    p->setVertexTextureCoordinateScaleBias(math::float4(1, 0, 0, 0));
    EXPECT_TRUE(p->vertexTextureCoordinateScaleBiasIsIdentity());
    // The fourth value counts for the flag.
    p->setVertexTextureCoordinateScaleBias(math::float4(1, 0, 0, 1));
    EXPECT_FALSE(p->vertexTextureCoordinateScaleBiasIsIdentity());

    EXPECT_EQ(p->vertexPositionScaleBias(), math::float4(1, 0, 0, 0));
    p->setVertexPositionScaleBias(math::float4(3, 1, 2, 3));
    EXPECT_EQ(p->vertexPositionScaleBias(), math::float4(3, 1, 2, 3));

    EXPECT_EQ(p->boundRadius(), 0.0f);
    // The radius is taken as given and not worked out from the box, whose corner (1, 2, 3) lies
    // about 3.74 from the origin.
    p->setBound(math::float3(-1, -2, -3), math::float3(1, 2, 3), 4);
    EXPECT_EQ(p->boundMin().z, -3.0f);
    EXPECT_EQ(p->boundMax().y, 2.0f);
    EXPECT_EQ(p->boundRadius(), 4.0f);
}

// Weights and bone indices of the format used by the bone tests.
VF boneFormat()
{
    // Weights and bone indices are four floats each, so up to four bones act on a vertex.
    VF f;
    f.addPosition(VF::V3_32).addWeights(VF::V4_32, VF::V4_32);
    return f;
}

TEST(PrimitiveTest, PackBones)
{
    lang::Ptr<EGL_Primitive> p = make(boneFormat(), 2, 0);
    const math::float4 weights[2] = {math::float4(0.5f, 0.5f, 0, 0), math::float4(1, 0, 0, 0)};
    // A bone counts as used where its weight is not zero: 7 and 3 on the first vertex, 3 on the
    // second. Bones 9, 100, 2 and 0 have no weight anywhere.
    const math::float4 bones[2] = {math::float4(7, 3, 9, 100), math::float4(3, 7, 2, 0)};
    p->setVertexBoneWeights(0, weights, 2);
    p->setVertexBoneIndices(0, bones, 2);
    p->packBones();

    ASSERT_EQ(p->usedBones(), 2);
    // Used bones are listed in rising order, and packBones rewrites the indices of the vertices as
    // positions in this list.
    EXPECT_EQ(p->usedBoneArray()[0], 3);
    EXPECT_EQ(p->usedBoneArray()[1], 7);
    math::float4 out[2];
    p->getVertexBoneIndices(0, out, 2);
    // Bones with zero weight that are not used become position 0.
    EXPECT_EQ(out[0], math::float4(1, 0, 0, 0));
    // Bone 7 has no weight on this vertex, but the other vertex uses it, so it still turns into
    // its position 1.
    EXPECT_EQ(out[1], math::float4(0, 1, 0, 0));

    // Without bone indices nothing happens.
    VF plain;
    plain.addPosition(VF::V3_32);
    lang::Ptr<EGL_Primitive> q = make(plain, 2, 0);
    q->packBones();
    EXPECT_EQ(q->usedBones(), 0);
    EXPECT_EQ(q->usedBoneArray(), nullptr);
}

TEST(PrimitiveTest, FindSplitStopsAtTheBoneLimit)
{
    // Three triangles; each vertex of triangle t uses bone t * 3 + k alone.
    lang::Ptr<EGL_Primitive> p = make(boneFormat(), 9, 9);
    for (int v = 0; v < 9; ++v)
    {
        const math::float4 w(1, 0, 0, 0);
        const math::float4 b(float(v), 0, 0, 0);
        p->setVertexBoneWeights(v, &w, 1);
        p->setVertexBoneIndices(v, &b, 1);
    }
    const int idx[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    p->setIndices(0, idx, 9);

    lang::Array<int> chosen;
    lang::Array<int> remaining;
    // A leftover entry: findSplit has to empty the array first, or two entries would come back.
    chosen.add(42);
    // Triangle 0 takes bones 0, 1 and 2. Another triangle would bring three more, 6 in all and
    // above the limit of 4, so 1 and 2 are left over. The arrays hold triangle numbers, not
    // indices.
    p->findSplit(4, chosen, remaining);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0], 0);
    ASSERT_EQ(remaining.size(), 2);
    EXPECT_EQ(remaining[0], 1);
    EXPECT_EQ(remaining[1], 2);

    // Enough bones for all: triangles needing the fewest new bones first.
    const math::float4 shared(0, 0, 0, 0);
    for (int v = 6; v < 9; ++v)
        p->setVertexBoneIndices(v, &shared, 1);  // triangle 2 needs only bone 0
    p->findSplit(9, chosen, remaining);
    // Triangle 2 needs one bone and goes first. Triangle 0 then adds just bones 1 and 2, and
    // triangle 1 adds 3, 4 and 5: six in all, within the limit of 9.
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen[0], 2);
    EXPECT_EQ(chosen[1], 0);
    EXPECT_EQ(chosen[2], 1);
    EXPECT_EQ(remaining.size(), 0);
}

// Three triangles along x at distances 10, 20 and 30 from the origin.
lang::Ptr<EGL_Primitive> rowOfTriangles(int indices)
{
    VF f;
    f.addPosition(VF::V3_32);
    lang::Ptr<EGL_Primitive> p = make(f, 9, indices);
    for (int t = 0; t < 3; ++t)
    {
        // The corners at x - 1, x + 1 and x average to x, so triangle t is centred on 10 * (t +
        // 1).
        const float x = 10.0f * float(t + 1);
        const math::float4 v[3] = {math::float4(x - 1, 0, 0, 0), math::float4(x + 1, 0, 0, 0),
                                   math::float4(x, 3, 0, 0)};
        p->setVertexPositions(3 * t, v, 3);
    }
    // Stored out of order: triangles 1, 2, 0.
    const int idx[9] = {3, 4, 5, 6, 7, 8, 0, 1, 2};
    // With a count of 0 the triangles are plain runs of three vertices. The count must not exceed
    // the 9 entries of idx.
    p->setIndices(0, idx, indices);
    return p;
}

TEST(PrimitiveTest, TriangleSorts)
{
    gr::SortBuffer buffer;
    const math::float4x4 identity(1.0f);

    lang::Ptr<EGL_Primitive> p = rowOfTriangles(9);
    p->sortBackToFront(buffer, math::float3(0, 0, 0), identity, nullptr, 0);
    // Triangles move as a whole, farthest first, and the three indices inside each keep their
    // order.
    EXPECT_EQ(indicesOf(p), (std::vector<int>{6, 7, 8, 3, 4, 5, 0, 1, 2}));
    p->sortFrontToBack(buffer, math::float3(0, 0, 0), identity, nullptr, 0);
    EXPECT_EQ(indicesOf(p), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // The world matrix moves the triangles before measuring: mirrored in x, the eye at
    // x = -35 finds the last triangle nearest.
    math::float4x4 mirror(1.0f);
    // The triangles now sit at x = -10, -20 and -30, so from -35 they are about 25, 15 and 5 away.
    mirror(0, 0) = -1.0f;
    p->sortFrontToBack(buffer, math::float3(-35, 0, 0), mirror, nullptr, 0);
    EXPECT_EQ(indicesOf(p), (std::vector<int>{6, 7, 8, 3, 4, 5, 0, 1, 2}));

    // From the centre (x = 20): the middle triangle is innermost.
    EXPECT_FLOAT_EQ(p->center().x, 20.0f);
    p->sortInsideOut(buffer);
    // The outer two are equally far from the centre, so their order is left open and just the
    // middle triangle is checked: at index 0 when it comes first, at index 6 when it comes last.
    EXPECT_EQ(indicesOf(p)[0], 3);
    p->sortOutsideIn(buffer);
    EXPECT_EQ(indicesOf(p)[6], 3);

    // Both arrays need room for one element per triangle, and the call returns how many it filled.
    float distances[3];
    unsigned short triangles[3];
    EXPECT_EQ(p->getTriangleDistances(distances, triangles, math::float3(0, 1, 0), identity, nullptr, 0), 3);
    EXPECT_EQ(triangles[2], 2);

    // Without indices the triangles are measured (vertices / 3 of them) but not reordered.
    lang::Ptr<EGL_Primitive> q = rowOfTriangles(0);
    EXPECT_EQ(q->triangleCount(), 3);
    q->sortBackToFront(buffer, math::float3(0, 0, 0), identity, nullptr, 0);
    // The sort still measured: it needs at least a 4-byte distance and a 2-byte number for each of
    // 3 triangles, 18 bytes.
    EXPECT_GE(buffer.size(), 3 * 4 + 3 * 2);
    math::float4 first;
    q->getVertexPositions(0, &first, 1);
    // The first vertex is still the one at 10 - 1 = 9, so no vertex was moved.
    EXPECT_EQ(first.x, 9.0f);
}

TEST(PrimitiveTest, SortBufferGrowsAndZeroes)
{
    gr::SortBuffer buffer;
    EXPECT_EQ(buffer.capacity(), 0);
    buffer.resize(10);
    // Capacity grows in steps: 10 bytes give 32, 40 give 64, and 200, which is more than twice 64,
    // is taken as it is.
    EXPECT_EQ(buffer.capacity(), 32);
    // Marks the last byte in use, to see it survive the growth and disappear after the shrink.
    buffer.data()[9] = 0x5A;
    buffer.resize(40);
    EXPECT_EQ(buffer.capacity(), 64);
    EXPECT_EQ(buffer.data()[9], 0x5A);
    EXPECT_EQ(buffer.data()[39], 0);
    buffer.resize(200);
    EXPECT_EQ(buffer.capacity(), 200);
    // Giving bytes up zeroes them; the capacity stays.
    buffer.resize(5);
    EXPECT_EQ(buffer.capacity(), 200);
    buffer.resize(10);
    // Growing back within the capacity must not bring the 0x5A from before the shrink back.
    EXPECT_EQ(buffer.data()[9], 0);

    const float d[3] = {2, 1, 3};
    unsigned short order[3] = {0, 1, 2};
    // The comparators take triangle numbers and compare the distances found there: d[1] = 1 is
    // less than d[0] = 2.
    EXPECT_TRUE(gr::SortLess(d)(1, 0));
    EXPECT_TRUE(gr::SortGreater(d)(2, 0));
    EXPECT_FALSE(gr::SortGreater(d)(order[1], order[0]));
}

TEST(PrimitiveTest, ResetAndSetFormat)
{
    lang::Ptr<EGL_Primitive> p = make(spriteFormat(), 4, 6);
    const unsigned char bones[2] = {1, 2};
    // Gives reset() a bone list to drop.
    p->setUsedBones(bones, 2);
    p->reset();
    EXPECT_EQ(p->vertices(), 0);
    EXPECT_EQ(p->indices(), 0);
    EXPECT_EQ(p->usedBones(), 0);
    // The format is back to one without components, so even the position pointer comes back null
    // below.
    EXPECT_EQ(p->vertexFormat(), VF());
    unsigned char* data = reinterpret_cast<unsigned char*>(1);
    int stride = 0;
    p->getVertexDataPtr(VF::DT_POSITION, &data, &stride);
    EXPECT_EQ(data, nullptr);

    VF f;
    f.addPosition(VF::V2_32);
    // A primitive can be used again after reset(): setFormat gives it a new block of zeros and
    // ranges that cover the new counts.
    p->setFormat(f, 3, 3);
    EXPECT_EQ(p->vertices(), 3);
    EXPECT_EQ(p->vertexRangeEnd(), 3);
    math::float4 out;
    p->getVertexPositions(2, &out, 1);
    EXPECT_EQ(out, math::float4(0, 0, 0, 0));
}

} // namespace
