/*
 * Registers the built-in fixed-function shaders with a context. createShaders() walks a constant
 * table in order, builds one shader per row from its name and flags, sets its blending where
 * needed and hands it to the context as a template.
 */
#include "gr/EGL_createShaders.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_GL.h"
#include "gr/EGL_Shader_Default.h"

namespace gr
{

namespace
{

struct ShaderTemplate
{
    const char* name;
    int flags;
    unsigned blendSource;
    unsigned blendDestination;
};

// The fixed-function templates, in registration order. "diff-tex-alpha"
// has no texture bit (constant colour, lighting, no depth).
const ShaderTemplate s_templates[] =
{
    {"unlit-plain",          0x1000,  GL_ONE,       GL_ZERO},
    {"unlit-tex",            0x4000,  GL_ONE,       GL_ZERO},
    {"unlit-tex-alpha",      0xC000,  GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"diff-plain",           0x3000,  GL_ONE,       GL_ZERO},
    {"diff-tex",             0x6000,  GL_ONE,       GL_ZERO},
    {"diff-tex-alpha",       0xB000,  GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite",               0x1C000, GL_ONE,       GL_ZERO},
    {"sprite-alpha",         0x1C000, GL_ONE,       GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-plain",         0x19000, GL_ONE,       GL_ZERO},
    {"sprite-alphaplain",    0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"lines-debug",          0x9000,  GL_ONE,       GL_ZERO},
};

} // namespace

void createShaders(EGL_Context* context)
{
    for (const ShaderTemplate& t : s_templates)
    {
        EGL_Shader_Default* shader = new EGL_Shader_Default(context, t.name, t.flags);
        // Frees the shader if a later step throws. The reference ends with each pass, so the
        // context must hold its own.
        lang::Ptr<Shader> hold(shader);
        // GL_ONE with GL_ZERO writes the source unchanged, as without blending, so "unlit-tex"
        // skips the call while "sprite-alpha" makes it.
        if (t.blendSource != GL_ONE || t.blendDestination != GL_ZERO)
            shader->setBlend(static_cast<int>(t.blendSource), static_cast<int>(t.blendDestination));
        context->addShaderTemplate(shader);
    }
}

} // namespace gr
