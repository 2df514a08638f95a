/*
 * Base part of drawable geometry: optional settings default to doing nothing, and the float4
 * setVertexData forwards to the virtual overload with its source format filled in.
 */
#include "gr/Primitive.h"
#include "math/float4.h"

namespace gr
{

Primitive::Primitive() :
    ContextObject(CLASSID_PRIMITIVE)
{
}

Primitive::~Primitive()
{
}

void Primitive::setPerspectiveCorrection(bool)
{
}

void Primitive::setOpacity(float)
{
}

void Primitive::setWireframeColor(const math::float4&)
{
}

void Primitive::setVertexData(VertexFormat::DataType type, int first, const math::float4* src, int count)
{
    setVertexData(type, first, src, VertexFormat::V4_32, count);
}

} // gr
