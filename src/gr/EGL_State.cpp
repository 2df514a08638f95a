/*
 * Mirrors the GL state in memory so that calls which would change nothing are dropped. A typical
 * setter compares its argument with sm_current, returns when they are equal, and otherwise stores
 * the value and calls GL. This holds only while mirror and GL agree, so mirrored state must not be
 * changed by direct GL calls. Texture settings depend on the active unit, which has to be selected
 * first. reset() puts the mirror back to its presets without touching GL.
 */
#include "gr/EGL_State.h"

#include "gr/EGL_GL.h"

#include <cstring>

using gr::gl;

namespace
{

// One row of the table that fills the capability map in setPresets().
struct CapabilityPreset
{
    unsigned cap;
    bool enabled;
};

// OpenGL ES 1.1's initial state: multisampling and dithering on, the rest off.
const CapabilityPreset s_capabilityPresets[] =
{
    {GL_VERTEX_ARRAY, false}, {GL_NORMAL_ARRAY, false}, {GL_COLOR_ARRAY, false},
    {GL_TEXTURE_COORD_ARRAY, false}, {GL_POINT_SIZE_ARRAY_OES, false},
    {GL_NORMALIZE, false}, {GL_RESCALE_NORMAL, false},
    {GL_CLIP_PLANE0, false}, {GL_CLIP_PLANE0 + 1, false}, {GL_CLIP_PLANE0 + 2, false},
    {GL_CLIP_PLANE0 + 3, false}, {GL_CLIP_PLANE0 + 4, false}, {GL_CLIP_PLANE0 + 5, false},
    {GL_FOG, false}, {GL_LIGHTING, false}, {GL_COLOR_MATERIAL, false}, {GL_LIGHT0, false},
    {GL_POINT_SMOOTH, false}, {GL_POINT_SPRITE_OES, false}, {GL_LINE_SMOOTH, false},
    {GL_CULL_FACE, false}, {GL_POLYGON_OFFSET_FILL, false},
    {GL_MULTISAMPLE, true},
    {GL_SAMPLE_ALPHA_TO_COVERAGE, false}, {GL_SAMPLE_ALPHA_TO_ONE, false}, {GL_SAMPLE_COVERAGE, false},
    {0x80AB, false},
    {GL_TEXTURE_2D + 0, false}, {GL_TEXTURE_2D + 1, false}, {GL_TEXTURE_2D + 2, false},
    {GL_TEXTURE_2D + 3, false}, {GL_TEXTURE_2D + 4, false}, {GL_TEXTURE_2D + 5, false},
    {GL_TEXTURE_2D + 6, false}, {GL_TEXTURE_2D + 7, false},
    {GL_SCISSOR_TEST, false}, {GL_ALPHA_TEST, false}, {GL_STENCIL_TEST, false},
    {GL_DEPTH_TEST, false}, {GL_BLEND, false}, {GL_COLOR_LOGIC_OP, false},
    {GL_DITHER, true},
};

// Compares edges, because the mirror stores a rectangle while GL takes a size: x 10 and width 100
// match a stored left of 10 and right of 110.
bool s_differs(const gr::Rect& r, int x, int y, int width, int height)
{
    return r.left() != x || r.top() != y || r.right() != x + width || r.bottom() != y + height;
}

} // namespace

const math::float4x4 EGL_State::IDENTITY(1.0f);

EGL_State EGL_State::sm_current;
EGL_State EGL_State::sm_defaults;

// Runs during static initialisation for the two static objects, before a GL context can be relied
// on, which is why setPresets() makes no GL calls.
EGL_State::EGL_State()
{
    setPresets();
}

EGL_State::~EGL_State()
{
}

// The values must equal the state of a fresh context, or be ones that no normal call passes. A
// preset that wrongly equals the first requested value would make the setter drop a call GL needs.
void EGL_State::setPresets()
{
    capabilities = lang::Hashtable<unsigned int, bool>();
    for (const CapabilityPreset& p : s_capabilityPresets)
        capabilities.put(p.cap, p.enabled);
    // (IDENTITY may not be built yet when the statics are: use the constructor)
    for (math::float4x4& m : matrices)
        m = math::float4x4(1.0f);
    // GL's initial viewport depends on the window, so it cannot be preset. These edges match no
    // ordinary rectangle: a first call with x = 0 differs from -10000 and goes through to GL.
    viewport = gr::Rect(-10000, -10000, 10000, 10000);
    scissor = gr::Rect(-10000, -10000, 10000, 10000);
    clientActiveTexture = GL_TEXTURE0;
    activeTexture = GL_TEXTURE0;
    for (unsigned& name : boundTexture)
        name = 0;
    blendSource = GL_ONE;
    blendDestination = GL_ZERO;
    // Zero is not a GL depth function, so the first setDepthFunc() always reaches GL.
    depthFunc = 0;
    frontFace = GL_CCW;
    matrixMode = GL_MODELVIEW;
    matrixModeRequested = GL_MODELVIEW;
    vertexArray = false;
    normalArray = false;
    colorArray = false;
    pointSizeArray = false;
    for (bool& on : texCoordArray)
        on = false;
    arrayBuffer = 0;
    elementArrayBuffer = 0;
    for (float& c : clearColor)
        c = 0.0f;
    lineWidth = 1.0f;
    depthMask = true;
}

// Reads this object's map with the key as given. For texturing, GL_TEXTURE_2D means unit 0 and
// GL_TEXTURE_2D + n means unit n, whatever unit is active.
bool EGL_State::isEnabled(unsigned cap)
{
    return capabilities[cap];
}

void EGL_State::setEnabled(unsigned cap, bool enabled)
{
    // GL keeps the texturing switch per unit, so the mirror needs a key per unit, while GL itself
    // is still given plain GL_TEXTURE_2D.
    const unsigned key = cap == GL_TEXTURE_2D ? textureKey() : cap;
    bool& mirrored = sm_current.capabilities[key];
    if (mirrored == enabled)
        return;
    mirrored = enabled;
    if (enabled)
        gl.glEnable(cap);
    else
        gl.glDisable(cap);
}

// With GL_TEXTURE1 active the result is GL_TEXTURE_2D + 1. Such sums are just map keys and must
// not be passed to GL.
unsigned EGL_State::textureKey()
{
    return GL_TEXTURE_2D + (sm_current.activeTexture - GL_TEXTURE0);
}

// Must be called before bindTexture(), before switching GL_TEXTURE_2D and before loading a texture
// matrix, since these act on the active unit.
void EGL_State::activeTextureUnit(unsigned unit)
{
    if (sm_current.activeTexture == unit)
        return;
    sm_current.activeTexture = unit;
    gl.glActiveTexture(unit);
}

// This selection is separate from activeTextureUnit(): it decides which unit's texture coordinate
// array setClientState() switches.
void EGL_State::clientActiveTextureUnit(unsigned unit)
{
    if (sm_current.clientActiveTexture == unit)
        return;
    sm_current.clientActiveTexture = unit;
    gl.glClientActiveTexture(unit);
}

void EGL_State::bindTexture(unsigned name)
{
    const unsigned unit = sm_current.activeTexture - GL_TEXTURE0;
    // The subtraction is unsigned, so a unit below GL_TEXTURE0 wraps to a large number and is
    // caught here too. Such a unit has no mirror slot, and the bind goes to GL each time.
    if (unit >= TEXTURE_UNITS)
    {
        gl.glBindTexture(GL_TEXTURE_2D, name);
        return;
    }
    if (sm_current.boundTexture[unit] == name)
        return;
    sm_current.boundTexture[unit] = name;
    gl.glBindTexture(GL_TEXTURE_2D, name);
}

// GL may hand out a deleted name again. If the mirror still held 5 after its deletion, binding a
// new texture 5 would be dropped and the unit would stay without a texture. The caller's names are
// set to 0, so deleting them a second time does nothing.
void EGL_State::deleteTextures(int n, unsigned* names)
{
    if (n <= 0 || names == nullptr)
        return;
    for (int i = 0; i < n; ++i)
    {
        if (names[i] == 0)
            continue;
        // GL unbinds a deleted texture from every unit; the mirror follows
        for (unsigned& bound : sm_current.boundTexture)
        {
            if (bound == names[i])
                bound = 0;
        }
    }
    gl.glDeleteTextures(n, names);
    for (int i = 0; i < n; ++i)
        names[i] = 0;
}

// Works as deleteTextures() does: GL resets a binding to 0 when its buffer is deleted, and the
// mirror has to follow or a reused name would not be bound.
void EGL_State::deleteBuffers(int n, unsigned* names)
{
    if (n <= 0 || names == nullptr)
        return;
    for (int i = 0; i < n; ++i)
    {
        if (names[i] == 0)
            continue;
        if (sm_current.arrayBuffer == names[i])
            sm_current.arrayBuffer = 0;
        if (sm_current.elementArrayBuffer == names[i])
            sm_current.elementArrayBuffer = 0;
    }
    gl.glDeleteBuffers(n, names);
    for (int i = 0; i < n; ++i)
        names[i] = 0;
}

void EGL_State::blendFunc(unsigned source, unsigned destination)
{
    // One GL call sets both factors, so it is skipped only when both are unchanged.
    if (sm_current.blendSource == source && sm_current.blendDestination == destination)
        return;
    sm_current.blendSource = source;
    sm_current.blendDestination = destination;
    gl.glBlendFunc(source, destination);
}

void EGL_State::setDepthFunc(unsigned func)
{
    if (sm_current.depthFunc == func)
        return;
    sm_current.depthFunc = func;
    gl.glDepthFunc(func);
}

void EGL_State::setDepthMask(bool enabled)
{
    if (sm_current.depthMask == enabled)
        return;
    sm_current.depthMask = enabled;
    gl.glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

void EGL_State::setFrontFace(unsigned mode)
{
    if (sm_current.frontFace == mode)
        return;
    sm_current.frontFace = mode;
    gl.glFrontFace(mode);
}

void EGL_State::setLineWidth(float width)
{
    if (sm_current.lineWidth == width)
        return;
    sm_current.lineWidth = width;
    gl.glLineWidth(width);
}

// Expects four readable floats; the pointer is not checked.
void EGL_State::setClearColor(const float* rgba)
{
    float* c = sm_current.clearColor;
    if (c[0] == rgba[0] && c[1] == rgba[1] && c[2] == rgba[2] && c[3] == rgba[3])
        return;
    for (int i = 0; i < 4; ++i)
        c[i] = rgba[i];
    gl.glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void EGL_State::setViewport(int x, int y, int width, int height)
{
    if (!s_differs(sm_current.viewport, x, y, width, height))
        return;
    sm_current.viewport = gr::Rect(x, y, x + width, y + height);
    gl.glViewport(x, y, width, height);
}

// The rectangle limits drawing only while GL_SCISSOR_TEST is enabled, which is a separate
// setEnabled() call.
void EGL_State::setScissor(int x, int y, int width, int height)
{
    if (!s_differs(sm_current.scissor, x, y, width, height))
        return;
    sm_current.scissor = gr::Rect(x, y, x + width, y + height);
    gl.glScissor(x, y, width, height);
}

// The array switches are mirrored in their own fields, not in the capability map. An array not
// listed here, or a texture unit beyond the mirrored ones, is ignored without a GL call.
void EGL_State::setClientState(unsigned array, bool enabled)
{
    bool* flag = nullptr;
    switch (array)
    {
    case GL_VERTEX_ARRAY:
        flag = &sm_current.vertexArray;
        break;
    case GL_NORMAL_ARRAY:
        flag = &sm_current.normalArray;
        break;
    case GL_COLOR_ARRAY:
        flag = &sm_current.colorArray;
        break;
    case GL_POINT_SIZE_ARRAY_OES:
        flag = &sm_current.pointSizeArray;
        break;
    case GL_TEXTURE_COORD_ARRAY:
    {
        const unsigned unit = sm_current.clientActiveTexture - GL_TEXTURE0;
        if (unit < TEXTURE_UNITS)
            flag = &sm_current.texCoordArray[unit];
        break;
    }
    default:
        break;
    }
    if (flag == nullptr || *flag == enabled)
        return;
    *flag = enabled;
    if (enabled)
        gl.glEnableClientState(array);
    else
        gl.glDisableClientState(array);
}

// Makes no GL call: loadMatrixf() switches the mode when it really has a matrix to load, so a
// request followed by an unchanged matrix costs nothing.
void EGL_State::requestMatrixMode(unsigned mode)
{
    sm_current.matrixModeRequested = mode;
}

// Loads 16 floats stored row by row into the matrix last requested. The cache holds them in the
// caller's layout, so the comparison needs no transposing.
void EGL_State::loadMatrixf(const float* m)
{
    EGL_State& s = sm_current;
    int slot = MATRIX_MODELVIEW;
    switch (s.matrixModeRequested)
    {
    case GL_PROJECTION:
        slot = MATRIX_PROJECTION;
        break;
    case GL_TEXTURE:
    {
        // (a unit beyond the mirrored ones has no cache slot: always loaded)
        const unsigned unit = s.activeTexture - GL_TEXTURE0;
        slot = unit < TEXTURE_UNITS ? MATRIX_TEXTURE0 + static_cast<int>(unit) : -1;
        break;
    }
    default:
        break;
    }
    if (slot >= 0)
    {
        float* cached = s.matrices[slot].data();
        // The return comes before the mode switch, so GL's mode may differ from the requested one;
        // matrixMode records what GL really has.
        if (std::memcmp(cached, m, 16 * sizeof(float)) == 0)
            return;
        std::memcpy(cached, m, 16 * sizeof(float));
    }
    if (s.matrixMode != s.matrixModeRequested)
    {
        s.matrixMode = s.matrixModeRequested;
        gl.glMatrixMode(s.matrixMode);
    }
    // GL expects columns, so the matrix is transposed: m[3], the last element of the first row,
    // goes to t[12], where GL keeps the x translation.
    float t[16];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            t[4 * c + r] = m[4 * r + c];
    }
    gl.glLoadMatrixf(t);
}

// Handles the two mirrored targets; with another target nothing is bound.
void EGL_State::bindBuffer(unsigned target, unsigned buffer)
{
    unsigned* bound = nullptr;
    if (target == GL_ARRAY_BUFFER)
        bound = &sm_current.arrayBuffer;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        bound = &sm_current.elementArrayBuffer;
    if (bound == nullptr || *bound == buffer)
        return;
    *bound = buffer;
    gl.glBindBuffer(target, buffer);
}

// Suits a newly created context, whose state matches the presets. On a context already in use the
// mirror would no longer agree with GL, and needed calls could be dropped.
void EGL_State::reset()
{
    sm_current.setPresets();
    sm_defaults.setPresets();
}

void EGL_State::release()
{
    reset();
}
