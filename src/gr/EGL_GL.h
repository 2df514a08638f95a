/*
 * Sends GL ES 1.1 calls through a struct of function pointers generated from two macro lists, so
 * that a call can be redirected by changing one entry. Here the lists yield the struct's members,
 * and in EGL_GL.cpp they yield the initial values and the extension loader. The core entries hold
 * their addresses from constant initialisation on, while the framebuffer-object entries stay null
 * until loadExtensions() runs, which must therefore happen before any of them is called.
 * defaults() builds a separate table from a constant copy, so entries replaced in gl do not reach
 * it.
 */
#ifndef GR_EGL_GL_H
#define GR_EGL_GL_H

#include <GLES/gl.h>
#include <GLES/glext.h>

/*
 * The OpenGL ES 1.1 entry points that the library calls, as one X-macro
 * list: X(name, type). The core functions are those libGLESv1_CM exports;
 * the framebuffer-object functions (GL_OES_framebuffer_object) are not
 * exported and come from eglGetProcAddress.
 */
#define ORBALUNE_GL_CORE_FUNCTIONS(X) \
    X(glActiveTexture, decltype(&::glActiveTexture)) \
    X(glAlphaFunc, decltype(&::glAlphaFunc)) \
    X(glAlphaFuncx, decltype(&::glAlphaFuncx)) \
    X(glBindBuffer, decltype(&::glBindBuffer)) \
    X(glBindTexture, decltype(&::glBindTexture)) \
    X(glBlendFunc, decltype(&::glBlendFunc)) \
    X(glBufferData, decltype(&::glBufferData)) \
    X(glBufferSubData, decltype(&::glBufferSubData)) \
    X(glClear, decltype(&::glClear)) \
    X(glClearColor, decltype(&::glClearColor)) \
    X(glClearColorx, decltype(&::glClearColorx)) \
    X(glClearDepthf, decltype(&::glClearDepthf)) \
    X(glClearDepthx, decltype(&::glClearDepthx)) \
    X(glClearStencil, decltype(&::glClearStencil)) \
    X(glClientActiveTexture, decltype(&::glClientActiveTexture)) \
    X(glClipPlanef, decltype(&::glClipPlanef)) \
    X(glClipPlanex, decltype(&::glClipPlanex)) \
    X(glColor4f, decltype(&::glColor4f)) \
    X(glColor4ub, decltype(&::glColor4ub)) \
    X(glColor4x, decltype(&::glColor4x)) \
    X(glColorMask, decltype(&::glColorMask)) \
    X(glColorPointer, decltype(&::glColorPointer)) \
    X(glCompressedTexImage2D, decltype(&::glCompressedTexImage2D)) \
    X(glCompressedTexSubImage2D, decltype(&::glCompressedTexSubImage2D)) \
    X(glCopyTexImage2D, decltype(&::glCopyTexImage2D)) \
    X(glCopyTexSubImage2D, decltype(&::glCopyTexSubImage2D)) \
    X(glCullFace, decltype(&::glCullFace)) \
    X(glDeleteBuffers, decltype(&::glDeleteBuffers)) \
    X(glDeleteTextures, decltype(&::glDeleteTextures)) \
    X(glDepthFunc, decltype(&::glDepthFunc)) \
    X(glDepthMask, decltype(&::glDepthMask)) \
    X(glDepthRangef, decltype(&::glDepthRangef)) \
    X(glDepthRangex, decltype(&::glDepthRangex)) \
    X(glDisable, decltype(&::glDisable)) \
    X(glDisableClientState, decltype(&::glDisableClientState)) \
    X(glDrawArrays, decltype(&::glDrawArrays)) \
    X(glDrawElements, decltype(&::glDrawElements)) \
    X(glEnable, decltype(&::glEnable)) \
    X(glEnableClientState, decltype(&::glEnableClientState)) \
    X(glFinish, decltype(&::glFinish)) \
    X(glFlush, decltype(&::glFlush)) \
    X(glFogf, decltype(&::glFogf)) \
    X(glFogfv, decltype(&::glFogfv)) \
    X(glFogx, decltype(&::glFogx)) \
    X(glFogxv, decltype(&::glFogxv)) \
    X(glFrontFace, decltype(&::glFrontFace)) \
    X(glFrustumf, decltype(&::glFrustumf)) \
    X(glFrustumx, decltype(&::glFrustumx)) \
    X(glGenBuffers, decltype(&::glGenBuffers)) \
    X(glGenTextures, decltype(&::glGenTextures)) \
    X(glGetBooleanv, decltype(&::glGetBooleanv)) \
    X(glGetBufferParameteriv, decltype(&::glGetBufferParameteriv)) \
    X(glGetClipPlanef, decltype(&::glGetClipPlanef)) \
    X(glGetClipPlanex, decltype(&::glGetClipPlanex)) \
    X(glGetError, decltype(&::glGetError)) \
    X(glGetFixedv, decltype(&::glGetFixedv)) \
    X(glGetFloatv, decltype(&::glGetFloatv)) \
    X(glGetIntegerv, decltype(&::glGetIntegerv)) \
    X(glGetLightfv, decltype(&::glGetLightfv)) \
    X(glGetLightxv, decltype(&::glGetLightxv)) \
    X(glGetMaterialfv, decltype(&::glGetMaterialfv)) \
    X(glGetMaterialxv, decltype(&::glGetMaterialxv)) \
    X(glGetPointerv, decltype(&::glGetPointerv)) \
    X(glGetString, decltype(&::glGetString)) \
    X(glGetTexEnvfv, decltype(&::glGetTexEnvfv)) \
    X(glGetTexEnviv, decltype(&::glGetTexEnviv)) \
    X(glGetTexEnvxv, decltype(&::glGetTexEnvxv)) \
    X(glGetTexParameterfv, decltype(&::glGetTexParameterfv)) \
    X(glGetTexParameteriv, decltype(&::glGetTexParameteriv)) \
    X(glGetTexParameterxv, decltype(&::glGetTexParameterxv)) \
    X(glHint, decltype(&::glHint)) \
    X(glIsBuffer, decltype(&::glIsBuffer)) \
    X(glIsEnabled, decltype(&::glIsEnabled)) \
    X(glIsTexture, decltype(&::glIsTexture)) \
    X(glLightModelf, decltype(&::glLightModelf)) \
    X(glLightModelfv, decltype(&::glLightModelfv)) \
    X(glLightModelx, decltype(&::glLightModelx)) \
    X(glLightModelxv, decltype(&::glLightModelxv)) \
    X(glLightf, decltype(&::glLightf)) \
    X(glLightfv, decltype(&::glLightfv)) \
    X(glLightx, decltype(&::glLightx)) \
    X(glLightxv, decltype(&::glLightxv)) \
    X(glLineWidth, decltype(&::glLineWidth)) \
    X(glLineWidthx, decltype(&::glLineWidthx)) \
    X(glLoadIdentity, decltype(&::glLoadIdentity)) \
    X(glLoadMatrixf, decltype(&::glLoadMatrixf)) \
    X(glLoadMatrixx, decltype(&::glLoadMatrixx)) \
    X(glLogicOp, decltype(&::glLogicOp)) \
    X(glMaterialf, decltype(&::glMaterialf)) \
    X(glMaterialfv, decltype(&::glMaterialfv)) \
    X(glMaterialx, decltype(&::glMaterialx)) \
    X(glMaterialxv, decltype(&::glMaterialxv)) \
    X(glMatrixMode, decltype(&::glMatrixMode)) \
    X(glMultMatrixf, decltype(&::glMultMatrixf)) \
    X(glMultMatrixx, decltype(&::glMultMatrixx)) \
    X(glMultiTexCoord4f, decltype(&::glMultiTexCoord4f)) \
    X(glMultiTexCoord4x, decltype(&::glMultiTexCoord4x)) \
    X(glNormal3f, decltype(&::glNormal3f)) \
    X(glNormal3x, decltype(&::glNormal3x)) \
    X(glNormalPointer, decltype(&::glNormalPointer)) \
    X(glOrthof, decltype(&::glOrthof)) \
    X(glOrthox, decltype(&::glOrthox)) \
    X(glPixelStorei, decltype(&::glPixelStorei)) \
    X(glPointParameterf, decltype(&::glPointParameterf)) \
    X(glPointParameterfv, decltype(&::glPointParameterfv)) \
    X(glPointParameterx, decltype(&::glPointParameterx)) \
    X(glPointParameterxv, decltype(&::glPointParameterxv)) \
    X(glPointSize, decltype(&::glPointSize)) \
    X(glPointSizePointerOES, decltype(&::glPointSizePointerOES)) \
    X(glPointSizex, decltype(&::glPointSizex)) \
    X(glPolygonOffset, decltype(&::glPolygonOffset)) \
    X(glPolygonOffsetx, decltype(&::glPolygonOffsetx)) \
    X(glPopMatrix, decltype(&::glPopMatrix)) \
    X(glPushMatrix, decltype(&::glPushMatrix)) \
    X(glReadPixels, decltype(&::glReadPixels)) \
    X(glRotatef, decltype(&::glRotatef)) \
    X(glRotatex, decltype(&::glRotatex)) \
    X(glSampleCoverage, decltype(&::glSampleCoverage)) \
    X(glSampleCoveragex, decltype(&::glSampleCoveragex)) \
    X(glScalef, decltype(&::glScalef)) \
    X(glScalex, decltype(&::glScalex)) \
    X(glScissor, decltype(&::glScissor)) \
    X(glShadeModel, decltype(&::glShadeModel)) \
    X(glStencilFunc, decltype(&::glStencilFunc)) \
    X(glStencilMask, decltype(&::glStencilMask)) \
    X(glStencilOp, decltype(&::glStencilOp)) \
    X(glTexCoordPointer, decltype(&::glTexCoordPointer)) \
    X(glTexEnvf, decltype(&::glTexEnvf)) \
    X(glTexEnvfv, decltype(&::glTexEnvfv)) \
    X(glTexEnvi, decltype(&::glTexEnvi)) \
    X(glTexEnviv, decltype(&::glTexEnviv)) \
    X(glTexEnvx, decltype(&::glTexEnvx)) \
    X(glTexEnvxv, decltype(&::glTexEnvxv)) \
    X(glTexImage2D, decltype(&::glTexImage2D)) \
    X(glTexParameterf, decltype(&::glTexParameterf)) \
    X(glTexParameterfv, decltype(&::glTexParameterfv)) \
    X(glTexParameteri, decltype(&::glTexParameteri)) \
    X(glTexParameteriv, decltype(&::glTexParameteriv)) \
    X(glTexParameterx, decltype(&::glTexParameterx)) \
    X(glTexParameterxv, decltype(&::glTexParameterxv)) \
    X(glTexSubImage2D, decltype(&::glTexSubImage2D)) \
    X(glTranslatef, decltype(&::glTranslatef)) \
    X(glTranslatex, decltype(&::glTranslatex)) \
    X(glVertexPointer, decltype(&::glVertexPointer)) \
    X(glViewport, decltype(&::glViewport)) \

// A row here starts as nullptr and is looked up at run time under its own name turned into a
// string, so the spelling must be exactly GL's: the glBindFramebufferOES row asks
// eglGetProcAddress for "glBindFramebufferOES". A row in the core list has its address taken
// instead, which the linker must resolve. The OES suffix does not decide the list:
// glPointSizePointerOES is in the core one. A non-null result does not prove that the driver
// supports the function; the GL_EXTENSIONS string tells that. The blank line above ends the core
// list, whose last row also closes with a backslash.
#define ORBALUNE_GL_OES_FUNCTIONS(X) \
    X(glIsRenderbufferOES, PFNGLISRENDERBUFFEROESPROC) \
    X(glBindRenderbufferOES, PFNGLBINDRENDERBUFFEROESPROC) \
    X(glDeleteRenderbuffersOES, PFNGLDELETERENDERBUFFERSOESPROC) \
    X(glGenRenderbuffersOES, PFNGLGENRENDERBUFFERSOESPROC) \
    X(glRenderbufferStorageOES, PFNGLRENDERBUFFERSTORAGEOESPROC) \
    X(glGetRenderbufferParameterivOES, PFNGLGETRENDERBUFFERPARAMETERIVOESPROC) \
    X(glIsFramebufferOES, PFNGLISFRAMEBUFFEROESPROC) \
    X(glBindFramebufferOES, PFNGLBINDFRAMEBUFFEROESPROC) \
    X(glDeleteFramebuffersOES, PFNGLDELETEFRAMEBUFFERSOESPROC) \
    X(glGenFramebuffersOES, PFNGLGENFRAMEBUFFERSOESPROC) \
    X(glCheckFramebufferStatusOES, PFNGLCHECKFRAMEBUFFERSTATUSOESPROC) \
    X(glFramebufferRenderbufferOES, PFNGLFRAMEBUFFERRENDERBUFFEROESPROC) \
    X(glFramebufferTexture2DOES, PFNGLFRAMEBUFFERTEXTURE2DOESPROC) \
    X(glGetFramebufferAttachmentParameterivOES, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC) \
    X(glGenerateMipmapOES, PFNGLGENERATEMIPMAPOESPROC)

// The core rows must come first. This order fixes the order of the struct's members, and the
// initialiser in EGL_GL.cpp, which expands the two lists separately because one gives addresses
// and the other nulls, is matched to the members by position. With the lists swapped here alone,
// the first member, glIsRenderbufferOES, would be handed the address of glActiveTexture. Rows
// within one list can be reordered freely, since the members and the initial values then move
// together.
#define ORBALUNE_GL_FUNCTIONS(X) \
    ORBALUNE_GL_CORE_FUNCTIONS(X) \
    ORBALUNE_GL_OES_FUNCTIONS(X)

namespace gr
{

/**
 * The table through which every GL call of the library goes:
 *
 *     gr::gl.glEnable(GL_BLEND);
 *
 * One member per entry point, named like it. The process-wide table gl
 * starts with the core functions of libGLESv1_CM; loadExtensions() adds
 * the framebuffer-object functions (the device's constructor calls it).
 * Test support may replace entries (to count calls) and put them back.
 */
struct EGL_GL
{
// Turns a row into a pointer member: the glEnable row becomes decltype(&::glEnable) glEnable. The
// leading :: in the lists matters, because the member has the same name as the global function and
// would otherwise be found first inside the struct. The loader relies on the opposite effect: in
// loadExtensions() the plain name means the member, so the null test and the assignment work on
// the table's own entry.
#define ORBALUNE_GL_MEMBER(name, type) type name;
    // The struct has to stay an aggregate, without constructors or private members, because
    // EGL_GL.cpp fills it with a brace list, and that also lets the table be constant-initialised.
    // The members have no default values, so a local EGL_GL declared without an initialiser holds
    // indeterminate pointers; start from defaults() or from a copy of gl. Plain assignment copies
    // every entry, which is enough to save the table before replacing entries and to put it back
    // afterwards.
    ORBALUNE_GL_FUNCTIONS(ORBALUNE_GL_MEMBER)
#undef ORBALUNE_GL_MEMBER

    /**
     * Fills the framebuffer-object entries that are still null through
     * eglGetProcAddress (EGL's dispatch stubs: valid before and across
     * contexts). Entries already set are kept.
     */
    void loadExtensions();

    /** A table of the library's own entry points (the core ones, and the extension ones once loaded). */
    static EGL_GL defaults();
};

/** The table of the process; only the renderer thread uses it. */
extern EGL_GL gl;

} // gr

#endif // GR_EGL_GL_H
