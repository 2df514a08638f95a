#ifndef GR_DIPRIMITIVE_H
#define GR_DIPRIMITIVE_H

#include "gr/Primitive.h"
#include "gr_formats/VertexFormat.h"
#include "lang/Array.h"
#include "math/float3.h"
#include "math/float4.h"

namespace math
{
class float4x4;
}

namespace gr
{

class SortBuffer;

/**
 * Primitive whose data lives in one zero-filled system-memory block: a
 * 64-byte header, then the vertex data, then the 16-bit indices. In the
 * planar layout (the one in use) each present component kind has its own
 * array of vertex-count elements of getDataSizeAligned(encoding, alignEach)
 * bytes, in kind order; interleaved, the components sit at running offsets
 * inside whole vertices of vertexFormat().vertexSize() bytes.
 *
 * Implements every data operation (typed setters and getters through
 * VertexFormat, bone packing, bounds, triangle sorting). Element ranges
 * given to the setters and getters are clipped to the allocated counts, so
 * no call reaches outside the block. Allocation failure throws
 * lang::OutOfMemoryException.
 */
class DIPrimitive :
    public Primitive
{
public:
    /** Bytes of the block header before the vertex data. */
    static const int HEADER_BYTES = 64;

    DIPrimitive();
    ~DIPrimitive() override;

    /** reset(), then the format, the counts and full ranges, then allocate(). */
    void setFormat(const VertexFormat& format, int vertices, int indices);

    /** Allocates and zeroes the block for the format and counts and sets the component and index arrays. */
    virtual void allocate(const VertexFormat& format, int vertices, int indices);
    /** Frees the block. */
    virtual void deallocate();

    /** Used-bone count 0, empty format, counts and ranges 0, used-bone array freed, deallocate(). */
    void reset();

    using Primitive::setVertexData;

    void setVertexPositions(int first, const math::float4* data, int count) override;
    void setVertexPositionScaleBias(const math::float4& scaleBias) override;
    void setVertexTransformedPositions(int first, const math::float4* data, int count) override;
    void setVertexNormals(int first, const math::float4* data, int count) override;
    void setVertexDiffuseColors(int first, const math::float4* data, int count) override;
    void setVertexSpecularColors(int first, const math::float4* data, int count) override;
    void setVertexTangents(int first, const math::float4* data, int count) override;
    void setVertexBoneWeights(int first, const math::float4* data, int count) override;
    void setVertexBoneIndices(int first, const math::float4* data, int count) override;
    void setVertexTextureCoordinates(int first, int set, const math::float4* data, int count) override;
    /** Also sets the identity flag: true exactly when the value is (1, 0, 0, 0). */
    void setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) override;
    void setVertexData(VertexFormat::DataType type, int first, const void* src,
                       VertexFormat::DataFormat srcFormat, int count) override;
    void setIndexData(int first, const void* src, int bytesPerIndex, int count) override;
    void setIndices(int first, const int* data, int count) override;

    /**
     * Only with "DT_BONEINDICES": marks the bones (indices truncated, 0 to
     * 254) of every slot whose weight is above 0, makes the used-bone array
     * the marked bones in ascending order, and rewrites all four index
     * slots of every vertex as the position of their bone in that array
     * (a bone that is not in it, or an index outside 0 ... 254, becomes 0).
     */
    void packBones() override;
    /** Replaces the used-bone list by a copy of count (at most 255) bones. */
    void setUsedBones(const unsigned char* bones, int count) override;

    void getVertexDataPtr(VertexFormat::DataType type, unsigned char** data, int* stride) override;
    void getIndexDataPtr(unsigned short** data, int* indexBytes) override;

    void setVertexRangeBegin(int begin) override               {m_vertexRangeBegin = begin;}
    void setVertexRangeEnd(int end) override                   {m_vertexRangeEnd = end;}
    void setIndexRangeBegin(int begin) override                {m_indexRangeBegin = static_cast<unsigned short>(begin);}
    void setIndexRangeEnd(int end) override                    {m_indexRangeEnd = static_cast<unsigned short>(end);}
    void setBound(const math::float3& boundMin, const math::float3& boundMax, float radius) override;

    int vertexRangeBegin() const override                      {return m_vertexRangeBegin;}
    int vertexRangeEnd() const override                        {return m_vertexRangeEnd;}
    int indexRangeBegin() const override                       {return m_indexRangeBegin;}
    int indexRangeEnd() const override                         {return m_indexRangeEnd;}
    const unsigned char* usedBoneArray() const override        {return m_usedBoneArray;}
    int usedBones() const override                             {return m_usedBones;}
    int vertices() const override                              {return m_vertices;}
    int indices() const override                               {return m_indices;}
    const VertexFormat& vertexFormat() const override          {return m_format;}

    void getVertexPositions(int first, math::float4* out, int count) const override;
    void getVertexNormals(int first, math::float4* out, int count) const override;
    void getVertexDiffuseColors(int first, math::float4* out, int count) const override;
    void getVertexSpecularColors(int first, math::float4* out, int count) const override;
    void getVertexTangents(int first, math::float4* out, int count) const override;
    void getVertexBoneWeights(int first, math::float4* out, int count) const override;
    void getVertexBoneIndices(int first, math::float4* out, int count) const override;
    void getVertexTextureCoordinates(int first, int set, math::float4* out, int count) const override;
    void getVertexData(VertexFormat::DataType type, int first, math::float4* out, int count) const override;
    void getIndices(int first, int* out, int count) const override;

    bool vertexTextureCoordinateScaleBiasIsIdentity() const override {return m_texScaleBiasIdentity;}
    const math::float4& vertexTextureCoordinateScaleBias() const override {return m_texScaleBias;}
    const math::float4& vertexPositionScaleBias() const override {return m_posScaleBias;}
    const math::float3& boundMin() const override              {return m_boundMin;}
    const math::float3& boundMax() const override              {return m_boundMax;}
    float boundRadius() const override                         {return m_boundRadius;}

    /** Bytes of one index (2). */
    int indexSize() const                                      {return 2;}
    /** vertices() * vertexFormat().vertexSize(). */
    int vertexDataSize() const;
    /** vertexDataSize() + 2 * indices() + 64. */
    int memoryUsed() const;
    /** Plain sum of the element sizes of the present components, without alignment. */
    int vertexSize() const;
    /** Whether the components are interleaved (false in every primitive made here). */
    bool interleaved() const                                   {return m_interleaved;}

    /**
     * Bone-limited split, under a read lock: chosen is emptied, remaining
     * set to all triangles; then repeatedly the remaining triangle needing
     * the fewest bones that are not yet in the group is moved to the end of
     * chosen, until that would take the group past maxBones.
     */
    void findSplit(int maxBones, lang::Array<int>& chosen, lang::Array<int>& remaining);

    /** Midpoint of the component-wise minimum and maximum of all positions. */
    math::float3 center() const;

    /**
     * Reorders the indexed triangles by the squared distance of their world
     * centroids to eye: farthest first (back to front) or nearest first.
     * With bone weights and bones given, positions are skinned by the
     * matrices of slots 0 and 1 (blend w0, 1 - w0) instead of the world
     * matrix; a slot naming a bone past boneCount keeps the position.
     */
    void sortBackToFront(SortBuffer& buffer, const math::float3& eye, const math::float4x4& world,
                         const math::float4x4* bones, int boneCount);
    void sortFrontToBack(SortBuffer& buffer, const math::float3& eye, const math::float4x4& world,
                         const math::float4x4* bones, int boneCount);
    /** Nearest to center() first. */
    void sortInsideOut(SortBuffer& buffer);
    /** Farthest from center() first. */
    void sortOutsideIn(SortBuffer& buffer);

    /**
     * For every triangle t: triangles[t] = t and distances[t] = the squared
     * distance of its world centroid to (eye, 1). Triangles are indices 3t
     * to 3t + 2, or vertices 3t to 3t + 2 without indices; returns their
     * number.
     */
    int getTriangleDistances(float* distances, unsigned short* triangles, const math::float3& eye,
                             const math::float4x4& world, const math::float4x4* bones, int boneCount) const;

    /** The number of triangles the sorts work on: indices / 3, or vertices / 3 without indices. */
    int triangleCount() const;

private:
    bool m_interleaved;
    math::float4 m_posScaleBias;
    math::float4 m_texScaleBias;
    math::float3 m_boundMin;
    math::float3 m_boundMax;
    float m_boundRadius;
    unsigned char* m_data;
    // Component arrays by kind, then the index array; null when absent. Kept
    // beside the block: thirteen pointers need more than the 64-byte header
    // on 64-bit machines.
    unsigned char* m_arrays[VertexFormat::DT_SIZE + 1];
    unsigned char* m_usedBoneArray;
    unsigned char m_usedBones;
    int m_vertices;
    unsigned short m_indices;
    int m_vertexRangeBegin;
    int m_vertexRangeEnd;
    unsigned short m_indexRangeBegin;
    unsigned short m_indexRangeEnd;
    VertexFormat m_format;
    bool m_texScaleBiasIdentity;

    unsigned short* indexArray() const;
    int stride(VertexFormat::DataType type) const;
    // Clips [first, first + count) to [0, limit); false when nothing is left.
    static bool clip(int limit, int& first, int& count);
    void sortTriangles(SortBuffer& buffer, const math::float3& eye, const math::float4x4& world,
                       const math::float4x4* bones, int boneCount, bool descending);
    math::float3 worldPosition(int vertex, const math::float4x4& world, const math::float4x4* bones,
                               int boneCount) const;
};

} // gr

#endif // GR_DIPRIMITIVE_H
