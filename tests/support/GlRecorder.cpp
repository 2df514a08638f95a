/*
 * Swaps the entries of the library's GL function table for wrappers that note each call and then
 * pass it to the driver. The table macro is expanded once for an id per entry and once to install
 * a wrapper for each. The wrappers are plain functions with no object of their own, so they find
 * the recorder through the static current pointer. Three entries get handwritten versions, which
 * fake driver answers or record what a pointer leads to. The destructor puts the saved table back.
 */
#include "support/GlRecorder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <type_traits>

GlRecorder* GlRecorder::sm_current = nullptr;

namespace
{

// The branch is chosen at compile time because a pointer has no direct conversion to double; it
// goes through its integer address.
template <class T>
double s_arg(T value)
{
    if constexpr (std::is_pointer<T>::value)
        return static_cast<double>(reinterpret_cast<std::uintptr_t>(value));
    else
        return static_cast<double>(value);
}

// One wrapper per entry of the table: Id tells the entries apart, F is the
// entry's function type.
template <int Id, class F>
struct Wrapper;

// Splits the entry's type into result and parameters, so that call has exactly the signature the
// table expects.
template <int Id, class R, class... A>
struct Wrapper<Id, R (GL_APIENTRY*)(A...)>
{
    typedef R (GL_APIENTRY* Function)(A...);

    // Static, one pair for each Id: two entries of the same function type still keep separate
    // targets and names.
    static Function s_real;
    static const char* s_name;

    static R GL_APIENTRY call(A... args)
    {
        if (GlRecorder* r = GlRecorder::current())
            r->record(s_name, std::vector<double>{s_arg(args)...});
        // Returning the call's result also compiles when R is void.
        return s_real(args...);
    }
};

template <int Id, class R, class... A>
typename Wrapper<Id, R (GL_APIENTRY*)(A...)>::Function Wrapper<Id, R (GL_APIENTRY*)(A...)>::s_real = nullptr;

template <int Id, class R, class... A>
const char* Wrapper<Id, R (GL_APIENTRY*)(A...)>::s_name = nullptr;

enum FunctionId
{
#define ORBALUNE_GL_ID(name, type) ID_##name,
    ORBALUNE_GL_FUNCTIONS(ORBALUNE_GL_ID)
#undef ORBALUNE_GL_ID
    ID_COUNT
};

// The fake text is returned as a pointer into the recorder's own string, so it holds only until
// the fake text is changed or the recorder goes.
const GLubyte* GL_APIENTRY s_getString(GLenum name)
{
    GlRecorder* r = GlRecorder::current();
    r->record("glGetString", {static_cast<double>(name)});
    if (name == GL_EXTENSIONS && r->m_fakeExtensions)
        return reinterpret_cast<const GLubyte*>(r->m_extensions.c_str());
    return r->real().glGetString(name);
}

void GL_APIENTRY s_getIntegerv(GLenum name, GLint* params)
{
    GlRecorder* r = GlRecorder::current();
    r->record("glGetIntegerv", {static_cast<double>(name), s_arg(params)});
    // The driver writes first and the fake then overwrites its answer; in the other order the fake
    // would be lost.
    r->real().glGetIntegerv(name, params);
    if (name == GL_MAX_TEXTURE_SIZE && r->m_fakeMaxTextureSize)
        *params = r->m_maxTextureSize;
}

// The generic wrapper would keep only the address of the matrix, whose contents may have changed
// by the time a test looks.
void GL_APIENTRY s_loadMatrixf(const GLfloat* m)
{
    GlRecorder* r = GlRecorder::current();
    r->record("glLoadMatrixf", std::vector<double>(m, m + 16));
    r->real().glLoadMatrixf(m);
}

} // namespace

GlRecorder::GlRecorder() :
    m_fakeExtensions(false),
    m_fakeMaxTextureSize(false),
    m_maxTextureSize(0)
{
    // Tested before the table is touched. A second recorder would save the wrappers as the real
    // functions, and each wrapper would then call itself without end.
    if (sm_current != nullptr)
        throw std::logic_error("only one GlRecorder at a time");
    // Loaded before the copy, so that the wrappers forward to the loaded entries and the restored
    // table keeps them.
    gr::gl.loadExtensions();
    m_saved = gr::gl;
#define ORBALUNE_GL_WRAP(name, type) \
    Wrapper<ID_##name, type>::s_real = m_saved.name; \
    Wrapper<ID_##name, type>::s_name = #name; \
    gr::gl.name = &Wrapper<ID_##name, type>::call;
    // Covers every entry, including the three with their own versions; the assignments below must
    // therefore come after it.
    ORBALUNE_GL_FUNCTIONS(ORBALUNE_GL_WRAP)
#undef ORBALUNE_GL_WRAP
    gr::gl.glGetString = &s_getString;
    gr::gl.glGetIntegerv = &s_getIntegerv;
    gr::gl.glLoadMatrixf = &s_loadMatrixf;
    m_calls.reserve(1024);
    sm_current = this;
}

GlRecorder::~GlRecorder()
{
    gr::gl = m_saved;
    sm_current = nullptr;
}

void GlRecorder::clear()
{
    m_calls.clear();
}

std::vector<GlRecorder::Call> GlRecorder::calls(const char* name) const
{
    std::vector<Call> out;
    for (const Call& c : m_calls)
    {
        if (std::strcmp(c.name, name) == 0)
            out.push_back(c);
    }
    return out;
}

int GlRecorder::count(const char* name) const
{
    int n = 0;
    for (const Call& c : m_calls)
    {
        if (std::strcmp(c.name, name) == 0)
            ++n;
    }
    return n;
}

int GlRecorder::count(const char* name, const std::vector<double>& args) const
{
    int n = 0;
    for (const Call& c : m_calls)
    {
        // Doubles are compared exactly. A float argument 0.1f is recorded as the widened float, so
        // it matches an expected 0.1f but not 0.1.
        if (std::strcmp(c.name, name) == 0 && c.args == args)
            ++n;
    }
    return n;
}

std::string GlRecorder::names() const
{
    std::string out;
    for (const Call& c : m_calls)
    {
        if (!out.empty())
            out += ", ";
        out += c.name;
    }
    return out;
}

std::string GlRecorder::dump() const
{
    std::string out;
    char buf[64];
    for (const Call& c : m_calls)
    {
        out += c.name;
        out += "(";
        for (size_t i = 0; i < c.args.size(); ++i)
        {
            // %g keeps six significant digits, so 1234567 prints as 1.23457e+06; use the recorded
            // arguments where exact values matter.
            std::snprintf(buf, sizeof(buf), i == 0 ? "%g" : ", %g", c.args[i]);
            out += buf;
        }
        out += ")\n";
    }
    return out;
}

void GlRecorder::fakeExtensions(const std::string& extensions)
{
    m_fakeExtensions = true;
    m_extensions = extensions;
}

void GlRecorder::fakeMaxTextureSize(int size)
{
    m_fakeMaxTextureSize = true;
    m_maxTextureSize = size;
}

void GlRecorder::clearFakes()
{
    m_fakeExtensions = false;
    m_fakeMaxTextureSize = false;
}

void GlRecorder::record(const char* name, std::vector<double> args)
{
    // Only the pointer to the name is kept, so it must outlive the recorded calls; the wrappers
    // pass string literals.
    m_calls.push_back(Call{name, std::move(args)});
}
