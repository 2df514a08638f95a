#ifndef GR_EGL_PRIMITIVE_H
#define GR_EGL_PRIMITIVE_H

#include "gr/DIPrimitive.h"
#include "lang/Ptr.h"

namespace gr
{

class EGL_Context;
class Shader;

/**
 * Primitive drawn with OpenGL ES 1.1: the system-memory data of
 * DIPrimitive, plus GL buffer objects (one for the indices, one per present
 * component) unless the usage is Context::USAGE_CLIENT_ARRAYS (4), in which
 * case GL reads the system-memory arrays at draw time. Every primitive has
 * alignEach 4 forced on a copy of the format it is created with.
 *
 * All GL state changes (array enables, bindings, texture unit, matrix mode,
 * texture matrices) go through the mirror EGL_State. Renderer thread only.
 */
class EGL_Primitive :
    public DIPrimitive
{
public:
    /** Buffer names kept for vertex data (one per component kind in the planar layout). */
    static const int VERTEX_BUFFERS = 16;

    EGL_Primitive(EGL_Context* context, PrimType type, const VertexFormat& format, int vertices, int indices,
                  int usage);
    ~EGL_Primitive() override;

    /** Remembers the lock type. */
    void lock(LockType type) override;

    /**
     * Uploads to the GL buffers when they exist and the lock type has the
     * write bit (2): the indices unless bit 4 is set too, then every
     * component's array; clears the lock type in any case.
     */
    void unlock() override;

    /**
     * Draws inside a shader pass: sorts the triangles first when the
     * shader's sort mode asks for it (triangle lists), sets the client
     * arrays and texture matrices, draws the index range (or the vertex
     * range without indices), counts the draw in the device statistics and
     * disables the arrays again. Does nothing without a shader.
     */
    void render() override;

    void setShader(Shader* shader) override;
    Shader* shader() const override;
    PrimType type() const override                          {return m_type;}

    /** Allocates the block and, unless usage is 4, generates the GL buffers. */
    void allocate(const VertexFormat& format, int vertices, int indices) override;
    /** Frees the block and, unless usage is 4, deletes the GL buffers and zeroes their names. */
    void deallocate() override;

    /** GL component type of a present component: by bytes per component, 1 -> GL_UNSIGNED_BYTE (diffuse) or GL_BYTE, 2 -> GL_SHORT, 4 -> GL_FLOAT, else 0. */
    unsigned getEGLDataType(VertexFormat::DataType type) const;

    /** The GL drawing mode of a primitive type; (unsigned) -1 for a value outside the table. */
    static unsigned getGLMode(PrimType type);

    int usage() const                                       {return m_usage;}
    int lockType() const                                    {return m_lockType;}
    unsigned indexBuffer() const                            {return m_indexBuffer;}
    unsigned vertexBuffer(int i) const                      {return i >= 0 && i < VERTEX_BUFFERS ? m_vertexBuffers[i] : 0;}

private:
    EGL_Context* m_context;
    lang::Ptr<Shader> m_shader;
    unsigned m_indexBuffer;
    unsigned m_vertexBuffers[VERTEX_BUFFERS];
    PrimType m_type;
    int m_lockType;
    int m_usage;

    bool clientArrays() const                               {return m_usage == 4;}
    void upload();
    void sort();
    void setTextureMatrices();
};

/** The GL client state of a component kind: vertex, normal, colour or texture-coordinate array; 0 for the others. */
unsigned dataTypeToClientState(VertexFormat::DataType type);

/**
 * Enables the client array of a component kind through the state mirror
 * (texture sets: on their client texture unit, which becomes the client
 * active one). Returns false for kinds without a client state.
 */
bool enableClientState(VertexFormat::DataType type);

/** Disables the client array of a component kind through the state mirror. */
void disableClientState(VertexFormat::DataType type);

/** glVertexPointer, glNormalPointer, glColorPointer or glTexCoordPointer by kind; nothing for others. */
void myglVertexAttribPointer(VertexFormat::DataType type, int components, unsigned glType, int stride,
                             const void* pointer);

} // gr

#endif // GR_EGL_PRIMITIVE_H
