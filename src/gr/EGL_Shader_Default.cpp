/*
 * Holds the parameters of a fixed-function shader and turns them into GL state when a pass begins.
 * Most setters just store a value, which reaches GL at the next beginPass(); matrices and the
 * camera position go straight to the device instead. Flags, blend factors, sort mode and the begin
 * mark live in the part shared by clones, while textures, colours, line width and name belong to
 * each copy. A draw needs begin(), which flushes pending 2D work, then beginPass(), and end()
 * afterwards.
 */
#include "gr/EGL_Shader_Default.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_GL.h"
#include "gr/EGL_RenderBatcher.h"
#include "gr/EGL_State.h"
#include "gr/EGL_Texture.h"
#include "math/float4x4.h"
#include <cstring>

namespace gr
{

namespace
{

const float s_zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};

/** The GL texture name of a texture of this device (0 for none or another kind). */
unsigned textureName(BaseTexture* texture)
{
    // The class id check must come before the cast, because another kind of BaseTexture is not an
    // EGL_Texture. beginPass() takes the 0 as "no texture" and turns the unit off.
    if (texture == nullptr || texture->classId() != ContextObject::CLASSID_TEXTURE)
        return 0;
    return static_cast<EGL_Texture*>(texture)->textureName();
}

} // namespace

// The factors GL_ONE and GL_ZERO are the pair that beginPass() reads as blending off, so a new
// template draws opaque until setBlend() is called.
EGL_Shader_Default::Shared::Shared(EGL_Context* device_, int flags_) :
    device(device_),
    flags(flags_),
    priority(0),
    blendSource(GL_ONE),
    blendDestination(GL_ZERO),
    sort(SORT_NONE),
    inBegin(false)
{
}

EGL_Shader_Default::EGL_Shader_Default(EGL_Context* device, const lang::String& name, int flags) :
    m_shared(new Shared(device, flags)),
    m_baseTexture(nullptr),
    m_baseTexture1(nullptr),
    // Lights and colours start at zero: every drawing path sets the values
    // it needs, and a pass that reads one unset must not send garbage to GL.
    m_lightPosition(0.0f, 0.0f, 0.0f, 0.0f),
    m_lightColor(0.0f, 0.0f, 0.0f, 0.0f),
    m_ambient(0.0f, 0.0f, 0.0f, 0.0f),
    m_diffuse(0.0f, 0.0f, 0.0f, 0.0f),
    m_specular(0.0f, 0.0f, 0.0f, 0.0f),
    m_scaleBias(1.0f, 0.0f, 0.0f, 0.0f),
    m_lineWidth(1.0f),
    m_name(name)
{
}

// Copies the pointer to the shared part, not its contents, so both shaders see later changes to
// it. The other members are copied by value: a new diffuse colour on the clone leaves the
// template's colour as it was.
EGL_Shader_Default::EGL_Shader_Default(const EGL_Shader_Default& other) :
    EGL_Shader(),
    m_shared(other.m_shared),
    m_baseTexture(other.m_baseTexture),
    m_baseTexture1(other.m_baseTexture1),
    m_lightPosition(other.m_lightPosition),
    m_lightColor(other.m_lightColor),
    m_ambient(other.m_ambient),
    m_diffuse(other.m_diffuse),
    m_specular(other.m_specular),
    m_scaleBias(other.m_scaleBias),
    m_lineWidth(other.m_lineWidth),
    m_name(other.m_name)
{
}

EGL_Shader_Default::~EGL_Shader_Default()
{
}

// Makes no GL call; the factors are applied at the next beginPass() of this shader or a copy.
void EGL_Shader_Default::setBlend(int source, int destination)
{
    m_shared->blendSource = source;
    m_shared->blendDestination = destination;
}

Shader* EGL_Shader_Default::clone() const
{
    return new EGL_Shader_Default(*this);
}

void EGL_Shader_Default::setFloat(const char* name, float value)
{
    if (name != nullptr && std::strcmp(name, "LINE_WIDTH") == 0)
        m_lineWidth = value;
}

void EGL_Shader_Default::setVector(const char* name, const math::float4& value)
{
    if (name == nullptr)
        return;
    if (std::strcmp(name, "AMBIENTC") == 0)
        m_ambient = value;
    else if (std::strcmp(name, "DIFFUSEC") == 0)
        m_diffuse = value;
    else if (std::strcmp(name, "SPECULARC") == 0)
        m_specular = value;
    else if (std::strcmp(name, "SCALEBIAS") == 0)
        m_scaleBias = value;
}

// The eight light indices share one position and one colour, because beginPass() uses light 0
// alone: after LIGHTP0 and then LIGHTP3, the second value is the one used. The range tests need
// the enum values of each group to be consecutive. The camera position is written to the device
// and so is not kept per shader.
void EGL_Shader_Default::setVector(ParamType param, const math::float4& value)
{
    if (param >= PARAM_LIGHTP0 && param <= PARAM_LIGHTP7)
        m_lightPosition = value;
    else if (param >= PARAM_LIGHTC0 && param <= PARAM_LIGHTC7)
        m_lightColor = value;
    else if (param == PARAM_CAMERAP && m_shared->sort != SORT_NONE)
        m_shared->device->cameraPosition() = value;
}

// Keeps the bare pointer, which beginPass() dereferences, so the texture must stay alive until it
// is replaced here or the shader is no longer used. Null is allowed and means no texture.
void EGL_Shader_Default::setTexture(const char* name, BaseTexture* texture)
{
    if (name == nullptr)
        return;
    if (std::strcmp(name, "BASEMAP") == 0)
        m_baseTexture = texture;
    else if (std::strcmp(name, "BASEMAP1") == 0)
        m_baseTexture1 = texture;
}

// The shader keeps no copy of a matrix: a value set through one shader replaces the device's value
// for the others too.
void EGL_Shader_Default::setMatrix(ParamType param, const math::float4x4& value)
{
    EGL_Context* device = m_shared->device;
    switch (param)
    {
    case PARAM_WORLDTM:
        device->setWorldMatrix(value);
        break;
    case PARAM_VIEWTM:
        device->setViewMatrix(value);
        break;
    case PARAM_PROJTM:
        device->setProjection(value);
        break;
    default:
        break;
    }
}

int EGL_Shader_Default::begin()
{
    // A shader used directly must not interleave with pending 2D drawing.
    m_shared->device->getBatcher()->flush();
    // The mark is a single flag in the shared part, not a count, so end() on one copy clears it
    // for the others.
    m_shared->inBegin = true;
    return 1;
}

// Sets both the on and the off case of each feature, since GL keeps whatever the previous shader
// left. Texture unit 1 is still the active unit on return, so later code must select its unit
// before binding a texture.
void EGL_Shader_Default::beginPass(int)
{
    const int flags = m_shared->flags;

    // 1. Colour.
    if (flags & FLAG_CONSTANT_COLOR)
    {
        // With colour material on, GL takes the ambient and diffuse material from the current
        // colour, so the constant colour also works under lighting.
        EGL_State::setEnabled(GL_COLOR_MATERIAL, true);
        gl.glColor4f(m_diffuse.x, m_diffuse.y, m_diffuse.z, m_diffuse.w);
    }
    else
    {
        // White is set before the tracking is switched off: if it was still on, the material takes
        // white and keeps it. In the other order the previous shader's colour would stay in the
        // material.
        gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        EGL_State::setEnabled(GL_COLOR_MATERIAL, false);
    }

    // 2. Texture unit 0: the base map.
    EGL_State::activeTextureUnit(GL_TEXTURE0);
    // Without FLAG_TEXTURE a stored texture is ignored and the unit is switched off.
    const unsigned name0 = (flags & FLAG_TEXTURE) ? textureName(m_baseTexture) : 0;
    if (name0 != 0)
    {
        EGL_State::setEnabled(GL_TEXTURE_2D, true);
        EGL_State::bindTexture(name0);
    }
    else
    {
        EGL_State::bindTexture(0);
        EGL_State::setEnabled(GL_TEXTURE_2D, false);
    }

    // 3. Texture unit 1: colour from unit 0 unchanged, alpha modulated by
    // the second texture (an alpha mask).
    EGL_State::activeTextureUnit(GL_TEXTURE1);
    const unsigned name1 = (flags & FLAG_TEXTURE) ? textureName(m_baseTexture1) : 0;
    if (name1 != 0)
    {
        EGL_State::setEnabled(GL_TEXTURE_2D, true);
        EGL_State::bindTexture(name1);
        // These calls act on the active unit, here unit 1, and bypass the state mirror. The alpha
        // combiner is not set, so the mask relies on GL's initial mode, which multiplies texture
        // and previous alpha: 0.8 from unit 0 and 0.5 from the mask give 0.4.
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    }
    else
    {
        EGL_State::bindTexture(0);
        EGL_State::setEnabled(GL_TEXTURE_2D, false);
    }

    // 4.
    EGL_State::setEnabled(GL_NORMALIZE, true);
    // Dithering is on in GL's initial state, so it has to be switched off explicitly.
    EGL_State::setEnabled(GL_DITHER, false);

    // 5.
    EGL_State::setLineWidth(m_lineWidth);

    // 6. Culling.
    EGL_State::setEnabled(GL_CULL_FACE, (flags & FLAG_NO_CULLING) == 0);

    // 7. Blending.
    const unsigned source = static_cast<unsigned>(m_shared->blendSource);
    const unsigned destination = static_cast<unsigned>(m_shared->blendDestination);
    // One times source plus zero times destination is the plain source colour, so blending can be
    // off with the same result.
    if (source == GL_ONE && destination == GL_ZERO)
    {
        EGL_State::setEnabled(GL_BLEND, false);
    }
    else
    {
        EGL_State::setEnabled(GL_BLEND, true);
        EGL_State::blendFunc(source, destination);
    }

    // 8. Depth.
    if (flags & FLAG_NO_DEPTH)
    {
        EGL_State::setEnabled(GL_DEPTH_TEST, false);
        // A false depth mask also stops glClear from clearing the depth buffer, so it must be
        // turned on again before a depth clear.
        EGL_State::setDepthMask(false);
    }
    else
    {
        EGL_State::setEnabled(GL_DEPTH_TEST, true);
        // Less-or-equal lets a later pass over the same geometry draw at equal depth.
        EGL_State::setDepthFunc(GL_LEQUAL);
        EGL_State::setDepthMask(true);
    }

    // 9. Lighting, with the light position taken in view space.
    EGL_Context* device = m_shared->device;
    if (flags & FLAG_LIGHTING)
    {
        EGL_State::setEnabled(GL_LIGHTING, true);
        EGL_State::setEnabled(GL_LIGHT0, true);
        // GL transforms a light position by the model-view matrix loaded at the time of the
        // glLightfv call. The view matrix must therefore be loaded first, and the full model-view
        // matrix only in step 10; otherwise the light would move with each object.
        device->applyViewMatrix();
        const float position[4] = {m_lightPosition.x, m_lightPosition.y, m_lightPosition.z, m_lightPosition.w};
        const float ambient[4] = {m_ambient.x, m_ambient.y, m_ambient.z, m_ambient.w};
        const float colour[4] = {m_lightColor.x, m_lightColor.y, m_lightColor.z, m_lightColor.w};
        const float specular[4] = {m_specular.x, m_specular.y, m_specular.z, m_specular.w};
        gl.glLightfv(GL_LIGHT0, GL_POSITION, position);
        gl.glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
        gl.glLightfv(GL_LIGHT0, GL_SPECULAR, s_zero);
        gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    }
    else
    {
        EGL_State::setEnabled(GL_LIGHTING, false);
    }

    // 10.
    device->applyModelViewMatrix(m_scaleBias);
}

// GL state is left as the pass set it; the next beginPass() sets what it needs again.
void EGL_Shader_Default::endPass()
{
}

void EGL_Shader_Default::end()
{
    m_shared->inBegin = false;
}

void EGL_Shader_Default::setName(const lang::String& name)
{
    m_name = name;
}

const lang::String& EGL_Shader_Default::name() const
{
    return m_name;
}

// Besides storing the mode for all copies, this decides whether setVector() accepts the camera
// position.
void EGL_Shader_Default::setSort(SortType sort)
{
    m_shared->sort = sort;
}

Shader::SortType EGL_Shader_Default::sort() const
{
    return m_shared->sort;
}

int EGL_Shader_Default::priority() const
{
    return m_shared->priority;
}

int EGL_Shader_Default::flags() const
{
    return m_shared->flags;
}

} // namespace gr
