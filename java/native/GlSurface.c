/*
 * The launcher's GL helper: an OpenGL ES 1.1 context over an EGL pbuffer,
 * current on the calling thread, on Mesa's surfaceless platform (no
 * display needed) or on EGL's default display; buffer swaps and pixel
 * read-back for frame dumps. Failures throw java.lang.IllegalStateException
 * with the EGL error.
 */
#include "orbalune_launcher_GlSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>

/* State behind the jlong handle that Java holds, from nativeCreate until nativeDestroy frees it.
   The config is kept because a resize builds a new pbuffer from it; display and context stay the
   same for the whole life, and only the surface is replaced. */
typedef struct
{
    EGLDisplay display;
    EGLConfig config;
    EGLContext context;
    EGLSurface surface;
} Surface;

/* ThrowNew only leaves an exception pending, so C code runs on and callers must clean up and
   return themselves. eglGetError also resets the error, so this is called before any EGL cleanup
   that would overwrite it. For a failure outside EGL the number is just the state of the last EGL
   call, such as 0x3000 for success. */
static void fail(JNIEnv* env, const char* what)
{
    char message[160];
    snprintf(message, sizeof(message), "%s failed (EGL error 0x%04x)", what, (unsigned)eglGetError());
    jclass cls = (*env)->FindClass(env, "java/lang/IllegalStateException");
    if (cls != NULL)
        (*env)->ThrowNew(env, cls, message);
}

static Surface* surfaceOf(jlong handle)
{
    return (Surface*)(intptr_t)handle;
}

/* The surfaceless platform is reached through an extension function, looked up at run time. When
   the lookup gives nothing, EGL_NO_DISPLAY is returned and nativeCreate reports it like a failed
   initialization. */
static EGLDisplay openDisplay(jboolean surfaceless)
{
    if (!surfaceless)
        return eglGetDisplay(EGL_DEFAULT_DISPLAY);
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (getPlatformDisplay == NULL)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL);
}

static EGLSurface newPbuffer(Surface* s, jint width, jint height)
{
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    return eglCreatePbufferSurface(s->display, s->config, attributes);
}

/* Builds display, config, context and surface in that order. A failing step throws, releases what
   the earlier steps made in reverse order and returns 0; on success the context is current on the
   calling thread. */
JNIEXPORT jlong JNICALL Java_orbalune_launcher_GlSurface_nativeCreate(JNIEnv* env, jclass cls, jint width,
                                                                       jint height, jboolean surfaceless)
{
    (void)cls;
    if (width <= 0 || height <= 0)
    {
        fail(env, "surface size");
        return 0;
    }
    Surface* s = (Surface*)calloc(1, sizeof(Surface));
    if (s == NULL)
    {
        fail(env, "allocation");
        return 0;
    }
    s->display = openDisplay(surfaceless);
    EGLint major = 0;
    EGLint minor = 0;
    if (s->display == EGL_NO_DISPLAY || !eglInitialize(s->display, &major, &minor))
    {
        fail(env, surfaceless ? "eglInitialize (surfaceless platform)" : "eglInitialize");
        free(s);
        return 0;
    }
    /* The sizes are minimums, so the chosen config may have more bits than asked for. */
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 16, EGL_STENCIL_SIZE, 8,
        EGL_NONE};
    EGLint count = 0;
    /* eglChooseConfig can succeed with no match, hence the test of count. The API is bound here
       because eglCreateContext makes a context for the thread's bound API. */
    if (!eglChooseConfig(s->display, configAttributes, &s->config, 1, &count) || count < 1 ||
        !eglBindAPI(EGL_OPENGL_ES_API))
    {
        fail(env, "eglChooseConfig (OpenGL ES 1 pbuffer, RGBA8888)");
        eglTerminate(s->display);
        free(s);
        return 0;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    s->context = eglCreateContext(s->display, s->config, EGL_NO_CONTEXT, contextAttributes);
    if (s->context == EGL_NO_CONTEXT)
    {
        fail(env, "eglCreateContext (OpenGL ES 1.1)");
        eglTerminate(s->display);
        free(s);
        return 0;
    }
    s->surface = newPbuffer(s, width, height);
    if (s->surface == EGL_NO_SURFACE || !eglMakeCurrent(s->display, s->surface, s->surface, s->context))
    {
        fail(env, "eglCreatePbufferSurface/eglMakeCurrent");
        if (s->surface != EGL_NO_SURFACE)
            eglDestroySurface(s->display, s->surface);
        eglDestroyContext(s->display, s->context);
        eglTerminate(s->display);
        free(s);
        return 0;
    }
    return (jlong)(intptr_t)s;
}

/* The new pbuffer is made current before the old one is destroyed, so on failure s->surface still
   names the old, valid surface. The context and its textures survive; the old picture is not
   copied. */
JNIEXPORT void JNICALL Java_orbalune_launcher_GlSurface_nativeResize(JNIEnv* env, jclass cls, jlong handle,
                                                                     jint width, jint height)
{
    (void)cls;
    Surface* s = surfaceOf(handle);
    if (width <= 0 || height <= 0)
    {
        fail(env, "surface size");
        return;
    }
    EGLSurface fresh = newPbuffer(s, width, height);
    if (fresh == EGL_NO_SURFACE || !eglMakeCurrent(s->display, fresh, fresh, s->context))
    {
        fail(env, "resize");
        if (fresh != EGL_NO_SURFACE)
            eglDestroySurface(s->display, fresh);
        return;
    }
    eglDestroySurface(s->display, s->surface);
    s->surface = fresh;
}

JNIEXPORT void JNICALL Java_orbalune_launcher_GlSurface_nativeSwap(JNIEnv* env, jclass cls, jlong handle)
{
    (void)cls;
    Surface* s = surfaceOf(handle);
    if (!eglSwapBuffers(s->display, s->surface))
        fail(env, "eglSwapBuffers");
}

/* Reads from whatever surface is current on the calling thread, as the handle is not used. Pixels
   go out as one ARGB int each, a row at a time. */
JNIEXPORT void JNICALL Java_orbalune_launcher_GlSurface_nativeReadPixels(JNIEnv* env, jclass cls, jlong handle,
                                                                         jint width, jint height, jintArray out)
{
    (void)cls;
    (void)handle;
    if (width <= 0 || height <= 0 || (*env)->GetArrayLength(env, out) < width * height)
    {
        fail(env, "readPixels (array too small)");
        return;
    }
    unsigned char* rgba = (unsigned char*)malloc((size_t)width * (size_t)height * 4);
    jint* row = (jint*)malloc((size_t)width * sizeof(jint));
    if (rgba == NULL || row == NULL)
    {
        free(rgba);
        free(row);
        fail(env, "readPixels (allocation)");
        return;
    }
    /* Rows are packed without padding, which the offset of width * 4 bytes per row below relies
       on. */
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    /* GL's rows run bottom-up; the picture's top-down. */
    for (jint y = 0; y < height; ++y)
    {
        /* With height 3, y = 0 takes GL row 2 and y = 2 takes GL row 0. */
        const unsigned char* p = rgba + (size_t)(height - 1 - y) * (size_t)width * 4;
        for (jint x = 0; x < width; ++x)
        {
            /* Bytes R 10, G 20, B 30, A FF (hex) become 0xFF102030. The casts keep the shift of
               alpha by 24 out of a signed int's sign bit. */
            const uint32_t argb = ((uint32_t)p[4 * x + 3] << 24) | ((uint32_t)p[4 * x] << 16) |
                                  ((uint32_t)p[4 * x + 1] << 8) | (uint32_t)p[4 * x + 2];
            row[x] = (jint)argb;
        }
        (*env)->SetIntArrayRegion(env, out, y * width, width, row);
        /* Leaving the loop, not the function, still frees both buffers. */
        if ((*env)->ExceptionCheck(env))
            break;
    }
    free(rgba);
    free(row);
}

JNIEXPORT jstring JNICALL Java_orbalune_launcher_GlSurface_nativeDescribe(JNIEnv* env, jclass cls, jlong handle)
{
    (void)cls;
    (void)handle;
    char text[256];
    /* glGetString gives NULL when no context is current; "?" then stands in its place. */
    const char* renderer = (const char*)glGetString(GL_RENDERER);
    const char* version = (const char*)glGetString(GL_VERSION);
    snprintf(text, sizeof(text), "%s, %s", renderer != NULL ? renderer : "?", version != NULL ? version : "?");
    return (*env)->NewStringUTF(env, text);
}

/* The context is released from the thread first, since EGL puts off destroying a surface or
   context that is still current. The handle must not be used afterwards. */
JNIEXPORT void JNICALL Java_orbalune_launcher_GlSurface_nativeDestroy(JNIEnv* env, jclass cls, jlong handle)
{
    (void)env;
    (void)cls;
    Surface* s = surfaceOf(handle);
    eglMakeCurrent(s->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(s->display, s->surface);
    eglDestroyContext(s->display, s->context);
    eglTerminate(s->display);
    eglReleaseThread();
    free(s);
}
