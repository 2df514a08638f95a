#ifndef GR_EGL_SHADER_DEFAULT_H
#define GR_EGL_SHADER_DEFAULT_H

#include "gr/EGL_Shader.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float4.h"

namespace gr
{

class EGL_Context;

/**
 * A fixed-function shader template of the OpenGL ES 1.1 device: flag bits
 * that switch constant colour, lighting, texturing, depth testing and face
 * culling, a pair of blend factors, and the parameter values "BASEMAP",
 * "BASEMAP1", "AMBIENTC", "DIFFUSEC", "SPECULARC", "SCALEBIAS",
 * "LINE_WIDTH" and the light position and colour.
 *
 * Copies made with clone() share one Shared part with their template, so
 * setBlend() and setSort() on any copy apply to all of them. beginPass()
 * applies the whole state through the GL state mirror.
 */
class EGL_Shader_Default :
    public EGL_Shader
{
public:
    /** Flag bits of a template. */
    enum Flags
    {
        /** Constant colour "DIFFUSEC" (else white). */
        FLAG_CONSTANT_COLOR = 0x1000,
        /** Lighting with light 0. */
        FLAG_LIGHTING = 0x2000,
        /** "BASEMAP" on unit 0 and "BASEMAP1" (as alpha mask) on unit 1. */
        FLAG_TEXTURE = 0x4000,
        /** No depth test and no depth writes. */
        FLAG_NO_DEPTH = 0x8000,
        /** No face culling. */
        FLAG_NO_CULLING = 0x10000
    };

    /** The part shared by a template and all its copies. */
    class Shared :
        public lang::Object
    {
    public:
        Shared(EGL_Context* device, int flags);

        EGL_Context* device;
        int flags;
        int priority;
        int blendSource;
        int blendDestination;
        SortType sort;
        bool inBegin;
    };

    /** A new template: blend (GL_ONE, GL_ZERO), "SCALEBIAS" (1, 0, 0, 0), "LINE_WIDTH" 1. */
    EGL_Shader_Default(EGL_Context* device, const lang::String& name, int flags);
    ~EGL_Shader_Default() override;

    /** Stores the blend factors in the shared part. */
    void setBlend(int source, int destination);
    int blendSource() const                     {return m_shared->blendSource;}
    int blendDestination() const                {return m_shared->blendDestination;}

    /** A copy with the same shared part, textures, parameters and name. */
    Shader* clone() const override;

    /** "LINE_WIDTH"; other names are ignored. */
    void setFloat(const char* name, float value) override;
    /** "AMBIENTC", "DIFFUSEC", "SPECULARC", "SCALEBIAS"; other names are ignored. */
    void setVector(const char* name, const math::float4& value) override;
    /** "LIGHTP0".."LIGHTP7", "LIGHTC0".."LIGHTC7", "CAMERAP" (only with a sort mode). */
    void setVector(ParamType param, const math::float4& value) override;
    /** "BASEMAP", "BASEMAP1"; other names are ignored. The shader holds no reference. */
    void setTexture(const char* name, BaseTexture* texture) override;
    /** "WORLDTM", "VIEWTM" and "PROJTM" go to the device; others are ignored. */
    void setMatrix(ParamType param, const math::float4x4& value) override;

    using EGL_Shader::setFloat;
    using EGL_Shader::setTexture;
    using EGL_Shader::setMatrix;

    /** Flushes the device's 2D batch; returns 1 (one pass). */
    int begin() override;
    /** Applies the state to GL through the state mirror. */
    void beginPass(int pass) override;
    void endPass() override;
    void end() override;

    void setName(const lang::String& name) override;
    const lang::String& name() const override;
    void setSort(SortType sort) override;
    SortType sort() const override;
    int priority() const override;
    int flags() const override;

    /** Whether begin() was called without end() on this shader or a copy. */
    bool inBegin() const                        {return m_shared->inBegin;}

    BaseTexture* baseTexture() const            {return m_baseTexture;}
    BaseTexture* baseTexture1() const           {return m_baseTexture1;}
    const math::float4& lightPosition() const   {return m_lightPosition;}
    const math::float4& lightColor() const      {return m_lightColor;}
    const math::float4& ambientColor() const    {return m_ambient;}
    const math::float4& diffuseColor() const    {return m_diffuse;}
    const math::float4& specularColor() const   {return m_specular;}
    const math::float4& scaleBias() const       {return m_scaleBias;}
    float lineWidth() const                     {return m_lineWidth;}

private:
    lang::Ptr<Shared> m_shared;
    BaseTexture* m_baseTexture;
    BaseTexture* m_baseTexture1;
    math::float4 m_lightPosition;
    math::float4 m_lightColor;
    math::float4 m_ambient;
    math::float4 m_diffuse;
    math::float4 m_specular;
    math::float4 m_scaleBias;
    float m_lineWidth;
    lang::String m_name;

    EGL_Shader_Default(const EGL_Shader_Default& other);
    EGL_Shader_Default& operator=(const EGL_Shader_Default&) = delete;
};

} // namespace gr

#endif // GR_EGL_SHADER_DEFAULT_H
