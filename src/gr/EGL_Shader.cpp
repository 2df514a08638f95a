/*
 * Gives the ES 1.1 shaders neutral defaults, empty setters and getters that return null or zeros,
 * so a derived shader overrides just what it supports.
 */
#include "gr/EGL_Shader.h"
#include "math/float4.h"
#include "math/float4x4.h"

namespace gr
{

EGL_Shader::EGL_Shader()
{
}

EGL_Shader::~EGL_Shader()
{
}

void EGL_Shader::setTechnique(const char*)
{
}

bool EGL_Shader::hasTechnique(const char*)
{
    return true;
}

bool EGL_Shader::enabled() const
{
    return true;
}

void EGL_Shader::setMatrix(const char*, const math::float4x4&)
{
}

void EGL_Shader::setMatrixArray(ParamType, math::float4x4**, int)
{
}

BaseTexture* EGL_Shader::getTexture(const char*)
{
    return nullptr;
}

math::float4x4 EGL_Shader::getMatrix(const char*)
{
    return math::float4x4(0.0f);
}

math::float4 EGL_Shader::getVector(const char*)
{
    return math::float4(0.0f, 0.0f, 0.0f, 0.0f);
}

float EGL_Shader::getFloat(const char*)
{
    return 0.0f;
}

// The call by name is virtual, so it reaches the derived shader's override; a parameter that
// shader does not know by name is handled there.
void EGL_Shader::setTexture(ParamType param, BaseTexture* texture)
{
    setTexture(toString(param), texture);
}

void EGL_Shader::setVector(ParamType param, const math::float4& value)
{
    setVector(toString(param), value);
}

void EGL_Shader::setFloat(ParamType param, float value)
{
    setFloat(toString(param), value);
}

} // namespace gr
