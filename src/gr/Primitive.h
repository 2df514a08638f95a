#ifndef GR_PRIMITIVE_H
#define GR_PRIMITIVE_H

#include "gr/ContextObject.h"
#include "gr_formats/VertexFormat.h"

namespace math
{
class float3;
class float4;
}

namespace gr
{

class Shader;

/**
 * Device resource that holds geometry: a vertex format, vertex data, 16-bit
 * indices, the ranges to draw, a primitive type and a shader; draws itself
 * inside a shader pass. Data is written between lock(LOCK_WRITE) and
 * unlock(). Writing an absent component does nothing; reading one yields
 * zeros.
 *
 * DIPrimitive keeps the data in system memory and implements the data
 * operations; EGL_Primitive adds the GL side.
 */
class Primitive :
    public ContextObject
{
public:
    /** What the vertices (or indices) form. */
    enum PrimType : int
    {
        POINT_LIST = 0,
        LINE_LIST = 1,
        LINE_STRIP = 2,
        TRI_LIST = 3,
        TRI_STRIP = 4,
        TRI_FAN = 5
    };

    Primitive();
    ~Primitive() override;

    /** The shader that render() draws with (reference-held). */
    virtual void setShader(Shader* shader) = 0;
    /** Base: does nothing. */
    virtual void setPerspectiveCorrection(bool enabled);
    /** Base: does nothing. */
    virtual void setOpacity(float opacity);

    virtual void setVertexPositions(int first, const math::float4* data, int count) = 0;
    /** Stored for callers; not applied when drawing. */
    virtual void setVertexPositionScaleBias(const math::float4& scaleBias) = 0;
    virtual void setVertexTransformedPositions(int first, const math::float4* data, int count) = 0;
    virtual void setVertexNormals(int first, const math::float4* data, int count) = 0;
    virtual void setVertexDiffuseColors(int first, const math::float4* data, int count) = 0;
    virtual void setVertexSpecularColors(int first, const math::float4* data, int count) = 0;
    virtual void setVertexTangents(int first, const math::float4* data, int count) = 0;
    virtual void setVertexBoneWeights(int first, const math::float4* data, int count) = 0;
    virtual void setVertexBoneIndices(int first, const math::float4* data, int count) = 0;
    /** Texture set 0 ... 3 ("DT_TEX0" + set). */
    virtual void setVertexTextureCoordinates(int first, int set, const math::float4* data, int count) = 0;
    /** (scale, bias u, bias v, -): applied as a texture matrix when drawing. */
    virtual void setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) = 0;

    /**
     * Converts count tightly packed elements of srcFormat into the
     * component's encoding from vertex first on; nothing when the component
     * is absent.
     */
    virtual void setVertexData(VertexFormat::DataType type, int first, const void* src,
                               VertexFormat::DataFormat srcFormat, int count) = 0;

    /** setVertexData with "V4_32" source elements. */
    void setVertexData(VertexFormat::DataType type, int first, const math::float4* src, int count);

    /** bytesPerIndex 2 copies, 4 keeps the low 16 bits, 1 widens; other sizes copy nothing. */
    virtual void setIndexData(int first, const void* src, int bytesPerIndex, int count) = 0;
    /** Keeps the low 16 bits of each value. */
    virtual void setIndices(int first, const int* data, int count) = 0;

    /** Renumbers the bone indices to positions in the list of bones used (see DIPrimitive). */
    virtual void packBones() = 0;
    virtual void setUsedBones(const unsigned char* bones, int count) = 0;

    /** Draws inside a shader pass; a shader must have been set. */
    virtual void render() = 0;

    /** Base: does nothing. */
    virtual void setWireframeColor(const math::float4& colour);

    /** The component's array (null when absent) and its stride in bytes. */
    virtual void getVertexDataPtr(VertexFormat::DataType type, unsigned char** data, int* stride) = 0;
    /** The index array (null when none) and the bytes of one index (2). */
    virtual void getIndexDataPtr(unsigned short** data, int* indexBytes) = 0;

    virtual void setVertexRangeBegin(int begin) = 0;
    virtual void setVertexRangeEnd(int end) = 0;
    /** Kept to 16 bits. */
    virtual void setIndexRangeBegin(int begin) = 0;
    /** Kept to 16 bits. */
    virtual void setIndexRangeEnd(int end) = 0;

    virtual void setBound(const math::float3& boundMin, const math::float3& boundMax, float radius) = 0;

    virtual int vertexRangeBegin() const = 0;
    virtual int vertexRangeEnd() const = 0;
    virtual int indexRangeBegin() const = 0;
    virtual int indexRangeEnd() const = 0;
    virtual const unsigned char* usedBoneArray() const = 0;
    virtual PrimType type() const = 0;
    virtual int usedBones() const = 0;
    virtual Shader* shader() const = 0;
    /** Vertex count. */
    virtual int vertices() const = 0;
    /** Index count (0 to 65535). */
    virtual int indices() const = 0;
    virtual const VertexFormat& vertexFormat() const = 0;

    virtual void getVertexPositions(int first, math::float4* out, int count) const = 0;
    virtual void getVertexNormals(int first, math::float4* out, int count) const = 0;
    virtual void getVertexDiffuseColors(int first, math::float4* out, int count) const = 0;
    virtual void getVertexSpecularColors(int first, math::float4* out, int count) const = 0;
    virtual void getVertexTangents(int first, math::float4* out, int count) const = 0;
    virtual void getVertexBoneWeights(int first, math::float4* out, int count) const = 0;
    virtual void getVertexBoneIndices(int first, math::float4* out, int count) const = 0;
    virtual void getVertexTextureCoordinates(int first, int set, math::float4* out, int count) const = 0;
    /** Reads count elements as float4 (an absent component reads as zeros). */
    virtual void getVertexData(VertexFormat::DataType type, int first, math::float4* out, int count) const = 0;
    /** Widens without sign. */
    virtual void getIndices(int first, int* out, int count) const = 0;

    virtual bool vertexTextureCoordinateScaleBiasIsIdentity() const = 0;
    virtual const math::float4& vertexTextureCoordinateScaleBias() const = 0;
    virtual const math::float4& vertexPositionScaleBias() const = 0;
    virtual const math::float3& boundMin() const = 0;
    virtual const math::float3& boundMax() const = 0;
    virtual float boundRadius() const = 0;

private:
    Primitive(const Primitive&) = delete;
    Primitive& operator=(const Primitive&) = delete;
};

} // gr

#endif // GR_PRIMITIVE_H
