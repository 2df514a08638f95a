#ifndef TESTS_HGR_SCENETESTSUPPORT_H
#define TESTS_HGR_SCENETESTSUPPORT_H

// Small scene pieces for the tests: a visual that records its drawing
// calls, a shader of a chosen priority, and a sink that collects the
// diagnostics.
#include "gr/EGL_Context.h"
#include "gr/EGL_createShaders.h"
#include "gr/Shader.h"
#include "hgr/Visual.h"
#include "lang/Debug.h"
#include "math/float4.h"
#include "math/float4x4.h"

#include "support/DebugLines.h"

#include <ostream>
#include <string>
#include <vector>

namespace hgrtest
{

/** A shader that only answers its priority and its pass count; drawing with it does nothing. */
class PriorityShader :
    public gr::Shader
{
public:
    explicit PriorityShader(int priority, int passes = 1) :
        m_priority(priority),
        m_passes(passes)
    {
    }

    gr::Shader* clone() const override { return new PriorityShader(m_priority, m_passes); }
    void setTechnique(const char* name) override { technique = name; }
    bool hasTechnique(const char*) override { return true; }
    void setTexture(ParamType, gr::BaseTexture*) override {}
    void setTexture(const char*, gr::BaseTexture*) override {}
    void setMatrix(ParamType, const math::float4x4&) override {}
    void setMatrix(const char*, const math::float4x4&) override {}
    void setMatrixArray(ParamType, math::float4x4**, int) override {}
    void setVector(ParamType, const math::float4&) override {}
    void setVector(const char*, const math::float4&) override {}
    void setFloat(ParamType, float) override {}
    void setFloat(const char*, float) override {}
    gr::BaseTexture* getTexture(const char*) override { return nullptr; }
    math::float4x4 getMatrix(const char*) override { return math::float4x4(1.0f); }
    math::float4 getVector(const char*) override { return math::float4(); }
    float getFloat(const char*) override { return 0.0f; }
    int begin() override { return m_passes; }
    void beginPass(int) override {}
    void endPass() override {}
    void end() override {}
    void setName(const lang::String& name) override { m_name = name; }
    void setSort(SortType) override {}
    int priority() const override { return m_priority; }
    SortType sort() const override { return SORT_NONE; }
    bool enabled() const override { return true; }
    const lang::String& name() const override { return m_name; }

    std::string technique;

private:
    int m_priority;
    int m_passes;
    lang::String m_name;
};

/** The GLES device reporting another platform. */
class PlatformDevice :
    public gr::EGL_Context
{
public:
    PlatformDevice(int width, int height, PlatformType platform) :
        gr::EGL_Context(width, height, ORIENTATION_0, nullptr),
        m_platform(platform)
    {
        gr::createShaders(this);
    }

    PlatformType platform() const override { return m_platform; }

private:
    PlatformType m_platform;
};

/** One drawing call seen by a recording visual. */
struct DrawCall
{
    std::string visual;
    int priority;

    bool operator==(const DrawCall& o) const { return visual == o.visual && priority == o.priority; }
};

inline std::ostream& operator<<(std::ostream& out, const DrawCall& c)
{
    return out << c.visual << "@" << c.priority;
}

/** A visual that draws nothing but records each call in a shared log. */
class RecordingVisual :
    public hgr::Visual
{
public:
    RecordingVisual(const char* name, gr::Shader* shader, std::vector<DrawCall>* log) :
        m_shader(shader),
        m_log(log)
    {
        setName(name);
    }

    void render(gr::Context*, hgr::Camera*, int priority) override
    {
        if (m_log != nullptr)
            m_log->push_back(DrawCall{name().c_str(), priority});
    }

    void getShaders(lang::Array<gr::Shader*>& out) override
    {
        out.add(m_shader);
    }

    void computeBound() override {}

private:
    lang::Ptr<gr::Shader> m_shader;
    std::vector<DrawCall>* m_log;
};

} // namespace hgrtest

#endif // TESTS_HGR_SCENETESTSUPPORT_H
