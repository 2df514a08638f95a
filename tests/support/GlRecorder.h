#ifndef TESTS_SUPPORT_GLRECORDER_H
#define TESTS_SUPPORT_GLRECORDER_H

#include "gr/EGL_GL.h"

#include <string>
#include <vector>

/**
 * Recording layer over the library's GL function table (gr::gl): while an
 * instance lives, every entry of the table is a wrapper that records the
 * call (name and arguments) and forwards it to the real driver, so the
 * frame is still drawn. It can also fake what the driver reports: the
 * GL_EXTENSIONS string and GL_MAX_TEXTURE_SIZE.
 *
 * Arguments are recorded as doubles (integers and floats exactly, pointers
 * as their address); glLoadMatrixf records the 16 floats it loads (column
 * order, as GL receives them). One recorder at a time; renderer thread only.
 */
class GlRecorder
{
public:
    struct Call
    {
        const char* name;
        std::vector<double> args;
    };

    /** Installs the wrappers (the framebuffer-object entries are loaded first). */
    GlRecorder();
    /** Puts the table back as it was. */
    ~GlRecorder();

    GlRecorder(const GlRecorder&) = delete;
    GlRecorder& operator=(const GlRecorder&) = delete;

    /** Forgets the calls recorded so far. */
    void clear();

    /** Every call since construction or clear(), in order. */
    const std::vector<Call>& calls() const      {return m_calls;}

    /** The calls of one function, in order. */
    std::vector<Call> calls(const char* name) const;

    /** Number of calls of one function. */
    int count(const char* name) const;

    /** Number of calls of one function with exactly these arguments. */
    int count(const char* name, const std::vector<double>& args) const;

    /** Number of calls of any function. */
    int total() const                           {return static_cast<int>(m_calls.size());}

    /** Names of the recorded calls, comma-separated (for failure messages). */
    std::string names() const;

    /** The calls with their arguments, one per line (for failure messages). */
    std::string dump() const;

    /** glGetString(GL_EXTENSIONS) returns this text from now on. */
    void fakeExtensions(const std::string& extensions);

    /** glGetIntegerv(GL_MAX_TEXTURE_SIZE) gives this value from now on. */
    void fakeMaxTextureSize(int size);

    /** Ends both fakes. */
    void clearFakes();

    /** The recorder installed, or null. */
    static GlRecorder* current()                {return sm_current;}

    /** The table as it was before this recorder (the real driver). */
    const gr::EGL_GL& real() const              {return m_saved;}

    /** Appends a call (used by the wrappers). */
    void record(const char* name, std::vector<double> args);

    bool m_fakeExtensions;
    std::string m_extensions;
    bool m_fakeMaxTextureSize;
    int m_maxTextureSize;

private:
    gr::EGL_GL m_saved;
    std::vector<Call> m_calls;

    static GlRecorder* sm_current;
};

#endif // TESTS_SUPPORT_GLRECORDER_H
