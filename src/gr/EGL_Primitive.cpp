/*
 * Feeds vertex and index data to the fixed-function GL pipeline, either straight from system
 * memory or from buffer objects filled at unlock. A write goes through lock, a change of the
 * system-memory data and unlock, which uploads it. render then sorts if asked, points GL at each
 * present component, loads the texture matrices, draws the clipped range and switches the arrays
 * off again. Interleaved data shares the buffer in slot 0, while planar data uses the slot
 * numbered like its component, and allocate, upload and render must agree on this.
 */
#include "gr/EGL_Primitive.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_GL.h"
#include "gr/EGL_State.h"
#include "gr/Shader.h"
#include "gr/SortBuffer.h"
#include "math/float4x4.h"
#include <cstdint>

namespace gr
{

namespace
{

// The format with every component aligned to 4 bytes, as GL arrays want it.
VertexFormat alignedFormat(const VertexFormat& format)
{
    VertexFormat f = format;
    f.setAlignEach(4);
    return f;
}

// While a buffer object is bound, GL takes the pointer argument as a byte offset into it, so an
// offset has to be dressed up as a pointer.
inline const void* offsetPointer(uintptr_t offset)
{
    return reinterpret_cast<const void*>(offset);
}

// Relies on DT_TEX0 to DT_TEX3 being consecutive, as does the unit arithmetic in the enable and
// disable functions.
bool isTextureSet(VertexFormat::DataType type)
{
    return type >= VertexFormat::DT_TEX0 && type <= VertexFormat::DT_TEX3;
}

} // namespace

unsigned dataTypeToClientState(VertexFormat::DataType type)
{
    switch (type)
    {
    case VertexFormat::DT_POSITION:
        return GL_VERTEX_ARRAY;
    case VertexFormat::DT_NORMAL:
        return GL_NORMAL_ARRAY;
    case VertexFormat::DT_DIFFUSE:
        return GL_COLOR_ARRAY;
    case VertexFormat::DT_TEX0:
    case VertexFormat::DT_TEX1:
    case VertexFormat::DT_TEX2:
    case VertexFormat::DT_TEX3:
        return GL_TEXTURE_COORD_ARRAY;
    default:
        return 0;
    }
}

bool enableClientState(VertexFormat::DataType type)
{
    const unsigned state = dataTypeToClientState(type);
    if (state == 0)
        return false;
    // GL keeps one texture-coordinate array switch per client unit, so the unit must be chosen
    // before the switch. DT_TEX2 gives GL_TEXTURE0 + 2.
    if (isTextureSet(type))
        EGL_State::clientActiveTextureUnit(GL_TEXTURE0 + (type - VertexFormat::DT_TEX0));
    EGL_State::setClientState(state, true);
    return true;
}

void disableClientState(VertexFormat::DataType type)
{
    const unsigned state = dataTypeToClientState(type);
    if (state == 0)
        return;
    // Without selecting the unit again, the array of whichever set was used last would be switched
    // off instead.
    if (isTextureSet(type))
        EGL_State::clientActiveTextureUnit(GL_TEXTURE0 + (type - VertexFormat::DT_TEX0));
    EGL_State::setClientState(state, false);
}

// Texture coordinates go to the client unit that is active at the time, so enableClientState must
// be called for the same kind just before. Normals take no component count, since GL fixes it at
// three.
void myglVertexAttribPointer(VertexFormat::DataType type, int components, unsigned glType, int stride,
                             const void* pointer)
{
    switch (type)
    {
    case VertexFormat::DT_POSITION:
        gl.glVertexPointer(components, glType, stride, pointer);
        break;
    case VertexFormat::DT_NORMAL:
        gl.glNormalPointer(glType, stride, pointer);
        break;
    case VertexFormat::DT_DIFFUSE:
        gl.glColorPointer(components, glType, stride, pointer);
        break;
    case VertexFormat::DT_TEX0:
    case VertexFormat::DT_TEX1:
    case VertexFormat::DT_TEX2:
    case VertexFormat::DT_TEX3:
        gl.glTexCoordPointer(components, glType, stride, pointer);
        break;
    default:
        break;
    }
}

EGL_Primitive::EGL_Primitive(EGL_Context* context, PrimType type, const VertexFormat& format, int vertices,
                             int indices, int usage) :
    m_context(context),
    m_indexBuffer(0),
    m_type(type),
    m_lockType(0),
    m_usage(usage)
{
    // Zero means "no buffer" to deallocate, which allocate calls first, so the names must be set
    // before any allocation.
    for (int i = 0; i < VERTEX_BUFFERS; ++i)
        m_vertexBuffers[i] = 0;
    setFormat(alignedFormat(format), vertices, indices);
}

EGL_Primitive::~EGL_Primitive()
{
    // In a destructor this call reaches this class's version, which frees the GL names as well as
    // the system-memory block.
    deallocate();
}

void EGL_Primitive::setShader(Shader* shader)
{
    m_shader = shader;
}

Shader* EGL_Primitive::shader() const
{
    return m_shader;
}

void EGL_Primitive::allocate(const VertexFormat& format, int vertices, int indices)
{
    // Releases the old buffers first, since the names generated below would overwrite theirs.
    deallocate();
    DIPrimitive::allocate(format, vertices, indices);
    if (clientArrays())
        return;

    if (indices > 0)
        gl.glGenBuffers(1, &m_indexBuffer);
    for (int t = 0; t < VertexFormat::DT_SIZE; ++t)
    {
        if (format.getDataFormat(VertexFormat::DataType(t)) == VertexFormat::NONE)
            continue;
        // One name is enough for interleaved data, so the loop ends at the first present
        // component. Planar data gets a name for each present component, in the slot with its
        // number.
        gl.glGenBuffers(1, &m_vertexBuffers[interleaved() ? 0 : t]);
        if (interleaved())
            break;
    }
}

void EGL_Primitive::deallocate()
{
    DIPrimitive::deallocate();
    if (clientArrays())
        return;

    // Room for every vertex buffer plus the index buffer, so that all names can be deleted in one
    // call.
    unsigned names[VERTEX_BUFFERS + 1];
    int n = 0;
    if (m_indexBuffer != 0)
        names[n++] = m_indexBuffer;
    for (int i = 0; i < VERTEX_BUFFERS; ++i)
    {
        if (m_vertexBuffers[i] != 0)
            names[n++] = m_vertexBuffers[i];
        // Clearing the names makes a second deallocate harmless, as happens when allocate or the
        // destructor follows an explicit call.
        m_vertexBuffers[i] = 0;
    }
    m_indexBuffer = 0;
    if (n > 0)
        EGL_State::deleteBuffers(n, names);
}

void EGL_Primitive::lock(LockType type)
{
    m_lockType = type;
}

void EGL_Primitive::unlock()
{
    // The lock type is read by upload too, so it may be cleared only afterwards.
    if (!clientArrays() && (m_lockType & LOCK_WRITE) != 0)
        upload();
    m_lockType = 0;
}

void EGL_Primitive::upload()
{
    if ((m_lockType & 4) == 0 && m_indexBuffer != 0)
    {
        unsigned short* indices = nullptr;
        int indexBytes = 0;
        getIndexDataPtr(&indices, &indexBytes);
        EGL_State::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
        // Indices are 16 bits wide, hence 2 bytes each: 300 indices take 600 bytes.
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(this->indices()) * 2, indices, GL_STATIC_DRAW);
        EGL_State::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    const VertexFormat& format = vertexFormat();
    for (int t = 0; t < VertexFormat::DT_SIZE; ++t)
    {
        const VertexFormat::DataType type = VertexFormat::DataType(t);
        if (format.getDataFormat(type) == VertexFormat::NONE)
            continue;
        unsigned char* data = nullptr;
        int stride = 0;
        getVertexDataPtr(type, &data, &stride);
        EGL_State::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffers[interleaved() ? 0 : t]);
        // The stride times the vertex count covers one component's array in the planar layout, and
        // whole vertices in the interleaved one. With a stride of 20 and 100 vertices, 2000 bytes
        // are sent.
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices()) * stride, data, GL_STATIC_DRAW);
        if (interleaved())
            break; // the whole vertices, starting at the first present component
    }
    // Leaves no buffer bound, so that later client-array pointers are not taken for offsets.
    EGL_State::bindBuffer(GL_ARRAY_BUFFER, 0);
}

unsigned EGL_Primitive::getEGLDataType(VertexFormat::DataType type) const
{
    const VertexFormat::DataFormat format = vertexFormat().getDataFormat(type);
    const int dim = VertexFormat::getDataDim(format);
    // An absent component has no dimensions, and returning here avoids dividing by zero below.
    if (dim == 0)
        return 0;
    // Bytes per component select the type. Three 32-bit values take 12 bytes, 12 / 3 = 4, so
    // GL_FLOAT; four 8-bit colour values give 4 / 4 = 1, so GL_UNSIGNED_BYTE.
    switch (VertexFormat::getDataSize(format) / dim)
    {
    case 1:
        return type == VertexFormat::DT_DIFFUSE ? GL_UNSIGNED_BYTE : GL_BYTE;
    case 2:
        return GL_SHORT;
    case 4:
        return GL_FLOAT;
    default:
        return 0;
    }
}

unsigned EGL_Primitive::getGLMode(PrimType type)
{
    switch (type)
    {
    case POINT_LIST:
        return GL_POINTS;
    case LINE_LIST:
        return GL_LINES;
    case LINE_STRIP:
        return GL_LINE_STRIP;
    case TRI_LIST:
        return GL_TRIANGLES;
    case TRI_STRIP:
        return GL_TRIANGLE_STRIP;
    case TRI_FAN:
        return GL_TRIANGLE_FAN;
    default:
        return unsigned(-1);
    }
}

// Reorders the triangles by the shader's sort mode. It reads m_shader without a test, so render
// checks it first. Other primitive types are left alone, because in strips and fans neighbouring
// triangles share vertices and depend on their order.
void EGL_Primitive::sort()
{
    const Shader::SortType mode = m_shader->sort();
    if (mode == Shader::SORT_NONE || m_type != TRI_LIST || triangleCount() <= 0 || m_context == nullptr)
        return;

    // The lock and unlock pair is needed because unlock is what carries changed data to the GL
    // buffers.
    lock(LOCK_READWRITE);
    SortBuffer& buffer = m_context->sortBuffer();
    const math::float4& eye = m_context->cameraPosition();
    const math::float3 eye3(eye.x, eye.y, eye.z);
    lang::Array<math::float4x4>& bones = m_context->boneMatrices();
    // Unskinned geometry passes a null bone array together with a count of 0.
    const math::float4x4* boneData = bones.size() > 0 ? bones.data() : nullptr;
    switch (mode)
    {
    case Shader::SORT_BACKTOFRONT:
        sortBackToFront(buffer, eye3, m_context->worldMatrix(), boneData, bones.size());
        break;
    case Shader::SORT_FRONTTOBACK:
        sortFrontToBack(buffer, eye3, m_context->worldMatrix(), boneData, bones.size());
        break;
    case Shader::SORT_INSIDEOUT:
        sortInsideOut(buffer);
        break;
    case Shader::SORT_OUTSIDEIN:
        sortOutsideIn(buffer);
        break;
    default:
        break;
    }
    unlock();
}

void EGL_Primitive::setTextureMatrices()
{
    const VertexFormat& format = vertexFormat();
    // Starts as the identity and is loaded even without a scale and bias, so that a matrix left by
    // an earlier primitive does not distort this one.
    math::float4x4 m(1.0f);
    if (!vertexTextureCoordinateScaleBiasIsIdentity())
    {
        // The x value scales both coordinates, while y and z shift u and v. With (2, 0.5, 0.25),
        // the coordinate (0.1, 0.1) becomes (0.7, 0.45).
        const math::float4& sb = vertexTextureCoordinateScaleBias();
        m(0, 0) = sb.x;
        m(1, 1) = sb.x;
        m(0, 3) = sb.y;
        m(1, 3) = sb.z;
    }
    for (int s = 0; s < VertexFormat::MAX_TEXTURE_COORDINATES; ++s)
    {
        if (format.getTextureCoordinateFormat(s) == VertexFormat::NONE)
            continue;
        EGL_State::activeTextureUnit(GL_TEXTURE0 + s);
        EGL_State::requestMatrixMode(GL_TEXTURE);
        EGL_State::loadMatrixf(m.data());
    }
}

void EGL_Primitive::render()
{
    if (!m_shader)
        return;

    // Must come before the bindings below, since sorting can upload and that ends with the array
    // buffer unbound.
    sort();

    const VertexFormat& format = vertexFormat();
    // Client arrays need buffer 0, or GL would read their addresses as offsets. Planar buffers are
    // bound one by one in the loop.
    if (clientArrays())
        EGL_State::bindBuffer(GL_ARRAY_BUFFER, 0);
    else if (interleaved())
        EGL_State::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffers[0]);

    unsigned char* firstArray = nullptr;
    for (int t = 0; t < VertexFormat::DT_SIZE; ++t)
    {
        const VertexFormat::DataType type = VertexFormat::DataType(t);
        const VertexFormat::DataFormat f = format.getDataFormat(type);
        if (f == VertexFormat::NONE)
            continue;
        unsigned char* data = nullptr;
        int stride = 0;
        getVertexDataPtr(type, &data, &stride);
        // Taken before the test for a client state, so that the base is the first present
        // component, which is also where upload starts the buffer.
        if (firstArray == nullptr)
            firstArray = data;
        if (!enableClientState(type))
            continue;

        const void* pointer;
        if (clientArrays())
        {
            pointer = data;
        }
        else if (interleaved())
        {
            // The distance from the first component is its offset within a vertex: coordinates
            // stored after a 12-byte position get offset 12.
            pointer = offsetPointer(uintptr_t(data - firstArray));
        }
        else
        {
            // GL records the bound buffer when the pointer is set, so each component's buffer must
            // be bound before that call.
            EGL_State::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffers[t]);
            pointer = nullptr;
        }
        myglVertexAttribPointer(type, VertexFormat::getDataDim(f), getEGLDataType(type), stride, pointer);
    }

    setTextureMatrices();

    // Ranges are clipped to the allocated counts so that GL never reads past the arrays.
    int vertexBegin = vertexRangeBegin();
    int vertexEnd = vertexRangeEnd();
    if (vertexEnd > vertices())
        vertexEnd = vertices();
    if (vertexBegin < 0)
        vertexBegin = 0;
    // A range that starts past the end becomes empty. With 100 vertices, 120 to 200 turns into 100
    // to 100.
    if (vertexBegin > vertexEnd)
        vertexBegin = vertexEnd;

    const unsigned mode = getGLMode(m_type);
    Context::Statistics* stats = m_context != nullptr ? &m_context->statistics() : nullptr;
    if (indices() != 0)
    {
        int indexBegin = indexRangeBegin();
        int indexEnd = indexRangeEnd();
        if (indexEnd > indices())
            indexEnd = indices();
        if (indexBegin > indexEnd)
            indexBegin = indexEnd;

        unsigned short* indexData = nullptr;
        int indexBytes = 0;
        getIndexDataPtr(&indexData, &indexBytes);
        EGL_State::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, clientArrays() ? 0 : m_indexBuffer);
        // Client arrays take the address of the first index, buffers its byte offset: index 6 lies
        // at byte 12.
        const void* pointer = clientArrays() ? static_cast<const void*>(indexData + indexBegin)
                                             : offsetPointer(uintptr_t(indexBegin) * 2);
        gl.glDrawElements(mode, indexEnd - indexBegin, GL_UNSIGNED_SHORT, pointer);
        if (stats != nullptr)
        {
            stats->drawCalls += 1;
            stats->verticesDrawn += vertexEnd - vertexBegin;
            stats->primitivesDrawn += (indexEnd - indexBegin) / 3;
        }
    }
    else
    {
        EGL_State::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl.glDrawArrays(mode, vertexBegin, vertexEnd - vertexBegin);
        if (stats != nullptr)
        {
            stats->drawCalls += 1;
            stats->verticesDrawn += vertexEnd - vertexBegin;
            stats->primitivesDrawn += vertexEnd - vertexBegin - 2;
        }
    }

    // An array left enabled would still be read by the next draw, even if that primitive lacks the
    // component.
    for (int t = 0; t < VertexFormat::DT_SIZE; ++t)
    {
        const VertexFormat::DataType type = VertexFormat::DataType(t);
        if (format.getDataFormat(type) != VertexFormat::NONE)
            disableClientState(type);
    }
}

} // gr
