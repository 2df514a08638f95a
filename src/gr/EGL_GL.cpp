#include "gr/EGL_GL.h"

#include <EGL/egl.h>

namespace gr
{

#define ORBALUNE_GL_CORE(name, type) &::name,
#define ORBALUNE_GL_OES(name, type) nullptr,
#define ORBALUNE_GL_INITIALISER \
    { \
        ORBALUNE_GL_CORE_FUNCTIONS(ORBALUNE_GL_CORE) \
        ORBALUNE_GL_OES_FUNCTIONS(ORBALUNE_GL_OES) \
    }

// Both constant-initialised, so that the table is complete before any
// static constructor could make a GL call.
EGL_GL gl = ORBALUNE_GL_INITIALISER;

namespace
{

/** The core entry points, whatever test support has done to gl. */
const EGL_GL s_core = ORBALUNE_GL_INITIALISER;

} // namespace

#undef ORBALUNE_GL_INITIALISER
#undef ORBALUNE_GL_OES
#undef ORBALUNE_GL_CORE

void EGL_GL::loadExtensions()
{
#define ORBALUNE_GL_LOAD(name, type) \
    if (name == nullptr) \
        name = reinterpret_cast<type>(eglGetProcAddress(#name));
    ORBALUNE_GL_OES_FUNCTIONS(ORBALUNE_GL_LOAD)
#undef ORBALUNE_GL_LOAD
}

EGL_GL EGL_GL::defaults()
{
    EGL_GL t = s_core;
    t.loadExtensions();
    return t;
}

} // gr
