#ifndef GR_EGL_SHADER_H
#define GR_EGL_SHADER_H

#include "gr/Shader.h"

namespace gr
{

/**
 * Base of the shaders of the OpenGL ES 1.1 device: no techniques, no
 * readable parameters; the by-index setters forward to the by-name ones
 * with the parameter's name.
 */
class EGL_Shader :
    public Shader
{
public:
    EGL_Shader();
    ~EGL_Shader() override;

    /** Does nothing (one technique only). */
    void setTechnique(const char* name) override;
    /** Always true. */
    bool hasTechnique(const char* name) override;
    /** Always true. */
    bool enabled() const override;

    /** Does nothing. */
    void setMatrix(const char* name, const math::float4x4& value) override;
    /** Does nothing. */
    void setMatrixArray(ParamType param, math::float4x4** values, int count) override;

    /** Null. */
    BaseTexture* getTexture(const char* name) override;
    /** The zero matrix. */
    math::float4x4 getMatrix(const char* name) override;
    /** The zero vector. */
    math::float4 getVector(const char* name) override;
    /** 0. */
    float getFloat(const char* name) override;

    void setTexture(ParamType param, BaseTexture* texture) override;
    void setVector(ParamType param, const math::float4& value) override;
    void setFloat(ParamType param, float value) override;

    /** Exposes the by-name setters beside the by-index ones above. */
    using Shader::setTexture;
    using Shader::setVector;
    using Shader::setFloat;
    using Shader::setMatrix;

    /** The fixed-function state bits of the shader. */
    virtual int flags() const = 0;
};

} // namespace gr

#endif // GR_EGL_SHADER_H
