/*
 * Keeps the vertices and 16-bit indices of a primitive in one heap block and reads, writes,
 * regroups and sorts them there. setFormat() comes first: it sets the counts, and allocate()
 * points one m_arrays slot at each vertex type the format has, leaving the others null. The
 * copying accessors find their data through those slots and clip each range to the stored counts.
 * Bone packing, bone splitting, the centre and the triangle sorts read vertices through these
 * accessors, so they work with interleaved and separate arrays alike.
 */
#include "gr/DIPrimitive.h"
#include "gr/SortBuffer.h"
#include "lang/algorithm.h"
#include "lang/throwError.h"
#include "math/float4x4.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gr
{

namespace
{

// The index array takes the slot after the vertex types, so m_arrays needs at least DT_SIZE + 1
// entries.
const int INDEX_SLOT = VertexFormat::DT_SIZE;

} // namespace

DIPrimitive::DIPrimitive() :
    m_interleaved(false),
    m_posScaleBias(1.0f, 0.0f, 0.0f, 0.0f),
    m_texScaleBias(1.0f, 0.0f, 0.0f, 0.0f),
    m_boundRadius(0.0f),
    m_data(nullptr),
    m_usedBoneArray(nullptr),
    m_usedBones(0),
    m_vertices(0),
    m_indices(0),
    m_vertexRangeBegin(0),
    m_vertexRangeEnd(0),
    m_indexRangeBegin(0),
    m_indexRangeEnd(0),
    m_texScaleBiasIdentity(true)
{
    // A null slot means that the primitive has no such data; the accessors test for it.
    std::memset(m_arrays, 0, sizeof(m_arrays));
}

DIPrimitive::~DIPrimitive()
{
    // The qualified call runs this class's own version, whatever a derived class declares.
    DIPrimitive::deallocate();
    delete[] m_usedBoneArray;
}

// Discards the old contents, the used bone list included, and allocates a zeroed block for the new
// format. Negative counts become 0. The format argument must not refer to this object's own
// m_format, because reset() clears that before it is copied.
void DIPrimitive::setFormat(const VertexFormat& format, int vertices, int indices)
{
    reset();
    m_format = format;
    m_vertices = vertices > 0 ? vertices : 0;
    m_indices = static_cast<unsigned short>(indices > 0 ? indices : 0);
    m_vertexRangeBegin = 0;
    m_vertexRangeEnd = m_vertices;
    m_indexRangeBegin = 0;
    m_indexRangeEnd = m_indices;
    allocate(m_format, m_vertices, m_indices);
}

// Lays out the block as header, vertex data, then 2-byte indices. m_interleaved must have its
// final value by now, because both the offsets here and stride() depend on it. The counts and the
// format in the members are not touched; setFormat() sets them.
void DIPrimitive::allocate(const VertexFormat& format, int vertices, int indices)
{
    DIPrimitive::deallocate();
    if (vertices < 0)
        vertices = 0;
    if (indices < 0)
        indices = 0;

    // The sum is done in 64 bits so that large counts reach the limit check below instead of
    // wrapping to a small block.
    const int64_t vertexBytes = int64_t(vertices) * format.vertexSize();
    const int64_t bytes = HEADER_BYTES + vertexBytes + int64_t(indices) * 2;
    if (bytes > INT32_MAX)
        lang::throw_OutOfMemoryException();
    // calloc zeroes the block, so vertices and indices that were not written yet read as 0.
    m_data = static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
    if (m_data == nullptr)
        lang::throw_OutOfMemoryException();

    unsigned char* base = m_data + HEADER_BYTES;
    int64_t offset = 0;
    for (int t = 0; t < VertexFormat::DT_SIZE; ++t)
    {
        const VertexFormat::DataFormat f = format.getDataFormat(VertexFormat::DataType(t));
        if (f == VertexFormat::NONE)
            continue;
        const int size = VertexFormat::getDataSizeAligned(f, format.alignEach());
        m_arrays[t] = base + offset;
        // Interleaved, the next type starts right after this one within the same vertex; otherwise
        // it starts after this type's whole array. With types of 12 and 8 bytes and 100 vertices,
        // the second type starts at offset 12 or at offset 1200.
        offset += m_interleaved ? size : int64_t(size) * vertices;
    }
    // Indices start at vertexBytes, so vertexSize() must cover the sum of the aligned sizes added
    // up above, or the two areas would overlap.
    m_arrays[INDEX_SLOT] = indices > 0 ? base + vertexBytes : nullptr;
}

void DIPrimitive::deallocate()
{
    std::free(m_data);
    m_data = nullptr;
    // The slots point into the freed block, so they are cleared with it.
    std::memset(m_arrays, 0, sizeof(m_arrays));
}

// Returns to the state without data: counts, ranges, format, bone list and block. The scale and
// bias vectors, the bounds and m_interleaved keep their values.
void DIPrimitive::reset()
{
    m_usedBones = 0;
    m_format = VertexFormat();
    m_vertices = 0;
    m_indices = 0;
    m_vertexRangeBegin = 0;
    m_vertexRangeEnd = 0;
    m_indexRangeBegin = 0;
    m_indexRangeEnd = 0;
    delete[] m_usedBoneArray;
    m_usedBoneArray = nullptr;
    deallocate();
}

unsigned short* DIPrimitive::indexArray() const
{
    return reinterpret_cast<unsigned short*>(m_arrays[INDEX_SLOT]);
}

// Bytes from one vertex to the next for a type: the whole vertex when interleaved, otherwise one
// aligned element. It must agree with the offsets chosen in allocate().
int DIPrimitive::stride(VertexFormat::DataType type) const
{
    if (m_interleaved)
        return m_format.vertexSize();
    return VertexFormat::getDataSizeAligned(m_format.getDataFormat(type), m_format.alignEach());
}

// Cuts the range first, count to 0..limit - 1 in place and tells whether anything is left. With
// limit 10, first -2 and count 5 become 0 and 3, and first 8 and count 5 become 8 and 2. With
// first 12 the count becomes -2, so the answer is false.
bool DIPrimitive::clip(int limit, int& first, int& count)
{
    if (first < 0)
    {
        count += first;
        first = 0;
    }
    if (count > limit - first)
        count = limit - first;
    return count > 0;
}

void DIPrimitive::setVertexPositions(int first, const math::float4* data, int count)
{
    setVertexData(VertexFormat::DT_POSITION, first, data, count);
}

void DIPrimitive::setVertexPositionScaleBias(const math::float4& scaleBias)
{
    m_posScaleBias = scaleBias;
}

void DIPrimitive::setVertexTransformedPositions(int first, const math::float4* data, int count)
{
    setVertexData(VertexFormat::DT_POSITIONT, first, data, count);
}

void DIPrimitive::setVertexNormals(int first, const math::float4* data, int count)
{
    setVertexData(VertexFormat::DT_NORMAL, first, data, count);
}

void DIPrimitive::setVertexDiffuseColors(int first, const math::float4* data, int count)
{
    setVertexData(VertexFormat::DT_DIFFUSE, first, data, count);
}

void DIPrimitive::setVertexSpecularColors(int first, const math::float4* data, int count)
{
    setVertexData(VertexFormat::DT_SPECULAR, first, data, count);
}

void DIPrimitive::setVertexTangents(int first, const math::float4* data, int count)
{
    setVertexData(VertexFormat::DT_TANGENT, first, data, count);
}

void DIPrimitive::setVertexBoneWeights(int first, const math::float4* data, int count)
{
    setVertexData(VertexFormat::DT_BONEWEIGHTS, first, data, count);
}

void DIPrimitive::setVertexBoneIndices(int first, const math::float4* data, int count)
{
    setVertexData(VertexFormat::DT_BONEINDICES, first, data, count);
}

void DIPrimitive::setVertexTextureCoordinates(int first, int set, const math::float4* data, int count)
{
    // The sets are consecutive types from DT_TEX0 on, so a set outside the range would address
    // some other type.
    if (set < 0 || set >= VertexFormat::MAX_TEXTURE_COORDINATES)
        return;
    setVertexData(VertexFormat::DataType(VertexFormat::DT_TEX0 + set), first, data, count);
}

void DIPrimitive::setVertexTextureCoordinateScaleBias(const math::float4& scaleBias)
{
    m_texScaleBias = scaleBias;
    // Remembers the comparison with scale 1 and bias 0, so the flag must change together with the
    // vector.
    m_texScaleBiasIdentity = scaleBias == math::float4(1.0f, 0.0f, 0.0f, 0.0f);
}

// Converts count elements from srcFormat to the stored format. A type missing from the format or a
// null source is ignored, and the parts outside the vertices are dropped.
void DIPrimitive::setVertexData(VertexFormat::DataType type, int first, const void* src,
                                VertexFormat::DataFormat srcFormat, int count)
{
    if (type < 0 || type >= VertexFormat::DT_SIZE || m_arrays[type] == nullptr || src == nullptr)
        return;
    // Taken before clip() resets first to 0. For first -2 the copy starts at source element 2, so
    // each element still lands on the vertex it was meant for.
    const int srcOffset = first < 0 ? -first : 0;
    if (!clip(m_vertices, first, count))
        return;
    const int srcSize = VertexFormat::getDataSize(srcFormat);
    const int dstStride = stride(type);
    VertexFormat::copyData(m_arrays[type] + ptrdiff_t(first) * dstStride, dstStride, m_format.getDataFormat(type),
                           static_cast<const unsigned char*>(src) + ptrdiff_t(srcOffset) * srcSize, srcSize,
                           srcFormat, count);
}

// Fills all count entries of out: a missing type or a vertex out of range gives zeros, so callers
// need not test the format first.
void DIPrimitive::getVertexData(VertexFormat::DataType type, int first, math::float4* out, int count) const
{
    if (out == nullptr || count <= 0)
        return;
    const bool present = type >= 0 && type < VertexFormat::DT_SIZE && m_arrays[type] != nullptr;
    for (int i = 0; i < count; ++i)
    {
        const int v = first + i;
        out[i] = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
        if (present && v >= 0 && v < m_vertices)
            VertexFormat::getData(m_format.getDataFormat(type), m_arrays[type] + ptrdiff_t(v) * stride(type),
                                  &out[i]);
    }
}

void DIPrimitive::getVertexPositions(int first, math::float4* out, int count) const
{
    getVertexData(VertexFormat::DT_POSITION, first, out, count);
}

void DIPrimitive::getVertexNormals(int first, math::float4* out, int count) const
{
    getVertexData(VertexFormat::DT_NORMAL, first, out, count);
}

void DIPrimitive::getVertexDiffuseColors(int first, math::float4* out, int count) const
{
    getVertexData(VertexFormat::DT_DIFFUSE, first, out, count);
}

void DIPrimitive::getVertexSpecularColors(int first, math::float4* out, int count) const
{
    getVertexData(VertexFormat::DT_SPECULAR, first, out, count);
}

void DIPrimitive::getVertexTangents(int first, math::float4* out, int count) const
{
    getVertexData(VertexFormat::DT_TANGENT, first, out, count);
}

void DIPrimitive::getVertexBoneWeights(int first, math::float4* out, int count) const
{
    getVertexData(VertexFormat::DT_BONEWEIGHTS, first, out, count);
}

void DIPrimitive::getVertexBoneIndices(int first, math::float4* out, int count) const
{
    getVertexData(VertexFormat::DT_BONEINDICES, first, out, count);
}

void DIPrimitive::getVertexTextureCoordinates(int first, int set, math::float4* out, int count) const
{
    if (set < 0 || set >= VertexFormat::MAX_TEXTURE_COORDINATES)
    {
        // A set out of range still clears the output, as getVertexData() does for a missing type,
        // so the caller reads no uninitialised values.
        for (int i = 0; out != nullptr && i < count; ++i)
            out[i] = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    getVertexData(VertexFormat::DataType(VertexFormat::DT_TEX0 + set), first, out, count);
}

// Takes indices of 1, 2 or 4 bytes; other sizes are ignored. Values are stored in 16 bits, so a
// 4-byte 65537 is kept as 1.
void DIPrimitive::setIndexData(int first, const void* src, int bytesPerIndex, int count)
{
    unsigned short* indices = indexArray();
    if (indices == nullptr || src == nullptr || (bytesPerIndex != 1 && bytesPerIndex != 2 && bytesPerIndex != 4))
        return;
    const int srcOffset = first < 0 ? -first : 0;
    if (!clip(m_indices, first, count))
        return;
    const unsigned char* s = static_cast<const unsigned char*>(src) + ptrdiff_t(srcOffset) * bytesPerIndex;
    for (int i = 0; i < count; ++i, s += bytesPerIndex)
    {
        unsigned v;
        if (bytesPerIndex == 1)
            v = s[0];
        else
        {
            // Native order: the caller's arrays of 16- and 32-bit integers.
            if (bytesPerIndex == 2)
            {
                uint16_t x;
                // memcpy lets the source start at an address that is not aligned for the integer
                // type.
                std::memcpy(&x, s, 2);
                v = x;
            }
            else
            {
                uint32_t x;
                std::memcpy(&x, s, 4);
                v = x;
            }
        }
        indices[first + i] = static_cast<unsigned short>(v);
    }
}

void DIPrimitive::setIndices(int first, const int* data, int count)
{
    unsigned short* indices = indexArray();
    if (indices == nullptr || data == nullptr)
        return;
    // As in setVertexData(), the source elements that fall before index 0 are skipped, not
    // shifted.
    const int srcOffset = first < 0 ? -first : 0;
    if (!clip(m_indices, first, count))
        return;
    for (int i = 0; i < count; ++i)
        indices[first + i] = static_cast<unsigned short>(data[srcOffset + i]);
}

void DIPrimitive::getIndices(int first, int* out, int count) const
{
    const unsigned short* indices = indexArray();
    for (int i = 0; out != nullptr && i < count; ++i)
    {
        const int k = first + i;
        // Positions outside the index array, or a primitive without indices, give 0.
        out[i] = indices != nullptr && k >= 0 && k < m_indices ? int(indices[k]) : 0;
    }
}

// Renumbers the bone indices of the vertices to 0, 1, 2 and so on, and stores the original numbers
// as the used bone list. If only bones 3 and 7 carry weight, the list is {3, 7} and a vertex index
// of 7 becomes 1. Call it once per set of original numbers: a second call would list the packed
// numbers {0, 1} instead.
void DIPrimitive::packBones()
{
    if (m_format.getDataFormat(VertexFormat::DT_BONEINDICES) == VertexFormat::NONE)
        return;

    bool used[256] = {};
    for (int v = 0; v < m_vertices; ++v)
    {
        math::float4 w;
        math::float4 b;
        getVertexBoneWeights(v, &w, 1);
        getVertexBoneIndices(v, &b, 1);
        for (int k = 0; k < 4; ++k)
        {
            const float bone = b[k];
            // Only influences with a positive weight count. Bone 255 is left out, which keeps the
            // list within 255 entries and its length within an unsigned char.
            if (w[k] > 0.0f && bone >= 0.0f && bone < 255.0f)
                used[int(bone)] = true;
        }
    }

    // position maps an original bone to its packed number, and list maps back. Scanning upwards
    // keeps the list in ascending order.
    unsigned char position[256] = {};
    unsigned char list[255];
    int count = 0;
    for (int bone = 0; bone < 255; ++bone)
    {
        if (used[bone])
        {
            position[bone] = static_cast<unsigned char>(count);
            list[count++] = static_cast<unsigned char>(bone);
        }
    }
    setUsedBones(list, count);

    for (int v = 0; v < m_vertices; ++v)
    {
        math::float4 b;
        getVertexBoneIndices(v, &b, 1);
        for (int k = 0; k < 4; ++k)
        {
            const float bone = b[k];
            // Influences without an entry in the list, such as those with zero weight on an
            // otherwise unused bone, become index 0.
            b[k] = bone >= 0.0f && bone < 255.0f ? float(position[int(bone)]) : 0.0f;
        }
        setVertexBoneIndices(v, &b, 1);
    }
}

// Replaces the list with a copy of bones, cut to 255 entries; a null pointer or a count of 0 or
// less empties it.
void DIPrimitive::setUsedBones(const unsigned char* bones, int count)
{
    if (count < 0 || bones == nullptr)
        count = 0;
    if (count > 255)
        count = 255;
    unsigned char* copy = nullptr;
    if (count > 0)
    {
        copy = new (std::nothrow) unsigned char[size_t(count)];
        if (copy == nullptr)
            lang::throw_OutOfMemoryException();
        std::memcpy(copy, bones, size_t(count));
    }
    // The old list goes only after the copy is made, so bones may point into it, and a failed
    // allocation leaves it in place.
    delete[] m_usedBoneArray;
    m_usedBoneArray = copy;
    m_usedBones = static_cast<unsigned char>(count);
}

// Hands out a direct pointer into the block, or null and stride 0 for a missing type. Step by the
// stride, not by the element size. The pointer is invalid after the next setFormat(), reset() or
// allocate().
void DIPrimitive::getVertexDataPtr(VertexFormat::DataType type, unsigned char** data, int* strideOut)
{
    const bool valid = type >= 0 && type < VertexFormat::DT_SIZE && m_arrays[type] != nullptr;
    if (data != nullptr)
        *data = valid ? m_arrays[type] : nullptr;
    if (strideOut != nullptr)
        *strideOut = valid ? stride(type) : 0;
}

void DIPrimitive::getIndexDataPtr(unsigned short** data, int* indexBytes)
{
    if (data != nullptr)
        *data = indexArray();
    if (indexBytes != nullptr)
        *indexBytes = 2;
}

void DIPrimitive::setBound(const math::float3& boundMin, const math::float3& boundMax, float radius)
{
    m_boundMin = boundMin;
    m_boundMax = boundMax;
    m_boundRadius = radius;
}

int DIPrimitive::vertexDataSize() const
{
    return m_vertices * m_format.vertexSize();
}

int DIPrimitive::memoryUsed() const
{
    // The same sum as the block size in allocate().
    return vertexDataSize() + 2 * m_indices + HEADER_BYTES;
}

int DIPrimitive::vertexSize() const
{
    int size = 0;
    for (int t = 0; t < VertexFormat::DT_SIZE; ++t)
        size += VertexFormat::getDataSize(m_format.getDataFormat(VertexFormat::DataType(t)));
    return size;
}

// Greedily collects triangles that together use at most maxBones bones. Both lists hold triangle
// numbers, not index positions. With maxBones 4 and triangles A {1, 2}, B {3, 4, 5} and C {2, 3},
// it takes A, then C, which adds one bone; B would bring the total to 5, so it stays in remaining.
// If no triangle fits by itself, chosen stays empty, and a caller that repeats the split must stop
// then.
void DIPrimitive::findSplit(int maxBones, lang::Array<int>& chosen, lang::Array<int>& remaining)
{
    // Locked for reading meanwhile; no reference is taken, so a primitive
    // that nobody holds through lang::Ptr survives the call.
    struct ReadLock
    {
        DIPrimitive* p;
        explicit ReadLock(DIPrimitive* prim) : p(prim) {p->lock(LOCK_READ);}
        ~ReadLock() {p->unlock();}
    } readLock(this);

    chosen.resize(0, 0);
    remaining.resize(0, 0);
    const int triangles = m_indices / 3;
    for (int t = 0; t < triangles; ++t)
        remaining.add(t);

    // This may be null, but then there are no triangles and the loop does not run.
    const unsigned short* indices = indexArray();
    bool inGroup[256] = {};
    int groupCount = 0;

    while (remaining.size() > 0)
    {
        int bestPos = -1;
        int bestCount = 0;
        bool bestSet[256] = {};
        // Every pick rescans the remaining triangles, because the cost of each depends on the
        // bones already in the group.
        for (int r = 0; r < remaining.size(); ++r)
        {
            const int t = remaining[r];
            bool set[256] = {};
            int n = 0;
            for (int k = 0; k < 3; ++k)
            {
                const int v = indices[3 * t + k];
                math::float4 w;
                math::float4 b;
                getVertexBoneWeights(v, &w, 1);
                getVertexBoneIndices(v, &b, 1);
                for (int s = 0; s < 4; ++s)
                {
                    // Written as negated comparisons so that NaN weights and indices are skipped
                    // too.
                    if (!(w[s] > 0.0f) || !(b[s] >= 0.0f && b[s] < 256.0f))
                        continue;
                    const int bone = int(b[s]);
                    // The second test counts a bone once even when several corners of the triangle
                    // share it.
                    if (!inGroup[bone] && !set[bone])
                    {
                        set[bone] = true;
                        ++n;
                    }
                }
            }
            // The strict comparison gives a tie to the earlier entry in remaining.
            if (bestPos < 0 || n < bestCount)
            {
                bestPos = r;
                bestCount = n;
                std::memcpy(bestSet, set, sizeof(set));
            }
        }

        // The best candidate needs the fewest new bones, so when it does not fit, no other one
        // does.
        if (groupCount + bestCount > maxBones)
            break;
        for (int bone = 0; bone < 256; ++bone)
        {
            if (bestSet[bone])
                inGroup[bone] = true;
        }
        groupCount += bestCount;
        chosen.add(remaining[bestPos]);
        remaining.remove(bestPos);
    }
}

// Middle of the box around all stored positions, including vertices that no index uses. If x runs
// from -2 to 6, the result has x 2. The stored bounds and the position scale and bias play no
// part.
math::float3 DIPrimitive::center() const
{
    if (m_vertices <= 0)
        return math::float3(0.0f, 0.0f, 0.0f);
    math::float4 p;
    getVertexPositions(0, &p, 1);
    // The box starts at vertex 0 rather than at the origin, which may lie outside the shape.
    math::float3 mn(p.x, p.y, p.z);
    math::float3 mx = mn;
    for (int v = 1; v < m_vertices; ++v)
    {
        getVertexPositions(v, &p, 1);
        const float c[3] = {p.x, p.y, p.z};
        float* lo[3] = {&mn.x, &mn.y, &mn.z};
        float* hi[3] = {&mx.x, &mx.y, &mx.z};
        for (int k = 0; k < 3; ++k)
        {
            if (c[k] < *lo[k])
                *lo[k] = c[k];
            if (c[k] > *hi[k])
                *hi[k] = c[k];
        }
    }
    return math::float3((mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f);
}

int DIPrimitive::triangleCount() const
{
    return m_indices > 0 ? m_indices / 3 : m_vertices / 3;
}

// Position of one vertex for distance measuring. With bones and a weight type in the format, the
// bone matrices alone place the vertex and world is not applied, so they must lead straight to the
// space of the eye point.
math::float3 DIPrimitive::worldPosition(int vertex, const math::float4x4& world, const math::float4x4* bones,
                                        int boneCount) const
{
    math::float4 p;
    getVertexPositions(vertex, &p, 1);
    const math::float3 pos(p.x, p.y, p.z);
    const bool skinned = bones != nullptr && boneCount > 0 &&
                         m_format.getDataFormat(VertexFormat::DT_BONEWEIGHTS) != VertexFormat::NONE;
    if (!skinned)
        return world.transform(pos);

    math::float4 w;
    math::float4 b;
    getVertexBoneWeights(vertex, &w, 1);
    getVertexBoneIndices(vertex, &b, 1);
    math::float3 q[2];
    for (int s = 0; s < 2; ++s)
    {
        const float bone = b[s];
        // A bone number outside the array leaves the position untransformed instead of reading
        // past the matrices.
        q[s] = bone >= 0.0f && bone < float(boneCount) ? bones[int(bone)].transform(pos) : pos;
    }
    const float w0 = w.x;
    // Blends the first two influences only, the second taking the rest of the weight: a first
    // weight of 0.75 gives the second 0.25.
    return q[0] * w0 + q[1] * (1.0f - w0);
}

// Writes each triangle's number and the squared distance from the eye to its centroid. Both arrays
// need room for triangleCount() entries.
int DIPrimitive::getTriangleDistances(float* distances, unsigned short* triangles, const math::float3& eye,
                                      const math::float4x4& world, const math::float4x4* bones,
                                      int boneCount) const
{
    const int count = triangleCount();
    const unsigned short* indices = indexArray();
    for (int t = 0; t < count; ++t)
    {
        math::float3 c(0.0f, 0.0f, 0.0f);
        for (int k = 0; k < 3; ++k)
        {
            // Without indices, each three consecutive vertices form a triangle: triangle 2 has
            // vertices 6, 7 and 8.
            const int v = indices != nullptr && m_indices > 0 ? indices[3 * t + k] : 3 * t + k;
            c = c + worldPosition(v, world, bones, boneCount);
        }
        c = c * (1.0f / 3.0f);
        const math::float3 d = c - eye;
        triangles[t] = static_cast<unsigned short>(t);
        // The square root is left out because squared distances sort in the same order.
        distances[t] = d.x * d.x + d.y * d.y + d.z * d.z;
    }
    return count;
}

// Sorts the triangle numbers by distance, then rewrites the index array in that order. Vertices
// are not moved, and corners keep their order within a triangle, so the winding stays the same.
void DIPrimitive::sortTriangles(SortBuffer& buffer, const math::float3& eye, const math::float4x4& world,
                                const math::float4x4* bones, int boneCount, bool descending)
{
    const int triangles = triangleCount();
    if (triangles <= 0)
        return;
    // Sized for the triangles actually measured (vertices / 3 without indices).
    buffer.setup(triangles, triangles + m_indices);
    float* distances = buffer.distances();
    // The slots hold the triangle order first and the reordered indices after it. For 12 indices,
    // slots 0 to 3 are the order and slots 4 to 15 the indices, which is the 16 requested above.
    unsigned short* order = buffer.slots(triangles);
    getTriangleDistances(distances, order, eye, world, bones, boneCount);
    if (descending)
        lang::quicksort(order, order + triangles, SortGreater(distances));
    else
        lang::quicksort(order, order + triangles, SortLess(distances));

    unsigned short* indices = indexArray();
    if (indices == nullptr || m_indices == 0)
        return;
    // The new order is built aside, since writing in place would overwrite triangles still to be
    // read.
    unsigned short* spare = order + triangles;
    for (int i = 0; i < triangles; ++i)
    {
        const int t = order[i];
        spare[3 * i] = indices[3 * t];
        spare[3 * i + 1] = indices[3 * t + 1];
        spare[3 * i + 2] = indices[3 * t + 2];
    }
    // Copies whole triangles only: of 14 indices the first 12 are rewritten and the last 2 stay.
    std::memcpy(indices, spare, size_t(triangles) * 3 * sizeof(unsigned short));
}

void DIPrimitive::sortBackToFront(SortBuffer& buffer, const math::float3& eye, const math::float4x4& world,
                                  const math::float4x4* bones, int boneCount)
{
    sortTriangles(buffer, eye, world, bones, boneCount, true);
}

void DIPrimitive::sortFrontToBack(SortBuffer& buffer, const math::float3& eye, const math::float4x4& world,
                                  const math::float4x4* bones, int boneCount)
{
    sortTriangles(buffer, eye, world, bones, boneCount, false);
}

void DIPrimitive::sortInsideOut(SortBuffer& buffer)
{
    // Measured in the space of the stored positions, where center() lies, hence the identity
    // matrix and no bones.
    sortTriangles(buffer, center(), math::float4x4(1.0f), nullptr, 0, false);
}

void DIPrimitive::sortOutsideIn(SortBuffer& buffer)
{
    sortTriangles(buffer, center(), math::float4x4(1.0f), nullptr, 0, true);
}

} // gr
