// Native methods of orbalune.testapp.TestHooks: how the Java tests steer
// the test build and look inside it. They are not renderer entry points:
// they store no Java environment, so a hook that reads a shipped file acts
// as a Java callback delivered after an entry point has returned.

#include "framework/App.h"
#include "io/Jni.h"
#include "gr/EGL_State.h"
#include "gr/Image.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/DefaultResourceManager.h"
#include "support/DebugLines.h"
#include "lang/Ptr.h"
#include "testapp/TestContext.h"
#include "framework/OSInterface.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Throwable.h"
#include "testapp/TestControl.h"
#include <GLES/gl.h>
#include <cstdio>
#include <jni.h>
#include <string>
#include <unistd.h>
#include <vector>

using testapp::TestControl;

namespace
{

// Spare descriptor for the real standard output while a capture runs; -1 when there is nothing to
// restore.
int s_savedStdout = -1;
// Temporary file that receives the captured output; null tells endCaptureStdout that no capture is
// running.
FILE* s_capture = nullptr;

/** A C++ failure inside a hook becomes a Java RuntimeException with its message. */
template <class Body>
void guarded(JNIEnv* env, Body body)
{
    try
    {
        body();
    }
    catch (const lang::Throwable& error)
    {
        // A failed JNI call may have left its own Java exception pending. That one is kept,
        // because FindClass and ThrowNew must not be called while an exception is pending.
        if (!env->ExceptionCheck())
        {
            jclass cls = env->FindClass("java/lang/RuntimeException");
            if (cls != nullptr)
                env->ThrowNew(cls, error.getMessage().format().c_str());
        }
    }
    catch (...)
    {
        // Reached by whatever does not derive from lang::Throwable, such as std::bad_alloc. A C++
        // exception must not unwind through the JNI frame into the virtual machine.
        if (!env->ExceptionCheck())
        {
            jclass cls = env->FindClass("java/lang/RuntimeException");
            if (cls != nullptr)
                env->ThrowNew(cls, "unknown C++ exception");
        }
    }
}

// Copies the lines into a new Java String array in their order; an empty list gives an array of
// length 0, not null.
jobjectArray stringArray(JNIEnv* env, const std::vector<std::string>& lines)
{
    jclass stringClass = io::Jni::findClass(env, "java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
    io::Jni::check(env, "NewObjectArray");
    for (size_t i = 0; i < lines.size(); ++i)
    {
        jstring text = io::Jni::newString(env, lang::String(lines[i].c_str()));
        env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
        io::Jni::check(env, "SetObjectArrayElement");
        // Each pass makes a new local reference. Releasing it here keeps a long record from
        // filling the local reference table before the hook returns.
        env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(stringClass);
    return array;
}

// Gives the current application or throws "No application". The hooks call it inside guarded(), so
// the Java test sees a RuntimeException rather than a crash on a null pointer.
framework::App& app()
{
    framework::App* current = framework::App::get();
    if (current == nullptr)
        lang::throwError(lang::Exception(lang::Format("No application")));
    return *current;
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_reset(JNIEnv*, jclass)
{
    TestControl::reset();
}

JNIEXPORT jobjectArray JNICALL Java_orbalune_testapp_TestHooks_takeEvents(JNIEnv* env, jclass)
{
    jobjectArray result = nullptr;
    guarded(env, [&]
    {
        std::vector<std::string> events;
        // Swapping with an empty vector takes the record and clears it in one step, so each call
        // returns only the events since the last one. They are gone from the record even if
        // building the array then fails.
        events.swap(TestControl::events);
        result = stringArray(env, events);
    });
    return result;
}

JNIEXPORT jobjectArray JNICALL Java_orbalune_testapp_TestHooks_takeDiagnostics(JNIEnv* env, jclass)
{
    jobjectArray result = nullptr;
    guarded(env, [&]
    {
        std::vector<std::string> lines;
        // Reading consumes the diagnostics in the same way as the events.
        lines.swap(TestControl::diagnostics);
        result = stringArray(env, lines);
    });
    return result;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_setClock(JNIEnv*, jclass, jlong micros)
{
    TestControl::setClock(static_cast<std::uint64_t>(micros));
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_setFactoryFails(JNIEnv*, jclass, jboolean fails)
{
    TestControl::factoryFails = fails != JNI_FALSE;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_setDeviceReady(JNIEnv*, jclass, jboolean ready)
{
    TestControl::deviceReady = ready != JNI_FALSE;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_throwIn(JNIEnv* env, jclass, jstring event, jint kind)
{
    guarded(env, [&]
    {
        // The string is converted before the kind is set, so if the conversion throws, the old
        // kind stays in force. The kind is cast unchecked: 0 switches injection off, 1 throws a
        // lang::Exception, 2 an int.
        TestControl::throwIn = io::Jni::toString(env, event).c_str();
        TestControl::throwKind = static_cast<TestControl::ThrowKind>(kind);
    });
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_setQuitOnUpdate(JNIEnv*, jclass, jint code)
{
    TestControl::quitCode = code;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_setQuiet(JNIEnv*, jclass, jboolean quiet)
{
    TestControl::quiet = quiet != JNI_FALSE;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_setClearColour(JNIEnv*, jclass, jint argb)
{
    // Java has no unsigned int, so opaque colours arrive as negative numbers. The cast keeps all
    // 32 bits: -1 becomes 0xFFFFFFFF.
    TestControl::clearColour = static_cast<unsigned>(argb);
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_setFillColour(JNIEnv*, jclass, jint argb)
{
    TestControl::fillColour = static_cast<unsigned>(argb);
}

// Compares what GL reports with what EGL_State::sm_current holds and adds a line for each
// difference, so an empty result means that the states queried here agree. The GL context must be
// current on the calling thread, because glIsEnabled and the glGet calls read that context.
JNIEXPORT jstring JNICALL Java_orbalune_testapp_TestHooks_stateMirrorMismatches(JNIEnv* env, jclass)
{
    std::string text;
    EGL_State& mirror = EGL_State::sm_current;
    const struct
    {
        const char* name;
        GLenum cap;
    } capabilities[] = {
        {"GL_DEPTH_TEST", GL_DEPTH_TEST}, {"GL_CULL_FACE", GL_CULL_FACE}, {"GL_BLEND", GL_BLEND},
        {"GL_SCISSOR_TEST", GL_SCISSOR_TEST}, {"GL_ALPHA_TEST", GL_ALPHA_TEST}, {"GL_LIGHTING", GL_LIGHTING},
        {"GL_FOG", GL_FOG},
    };
    for (const auto& c : capabilities)
    {
        const bool gl = glIsEnabled(c.cap) != GL_FALSE;
        // Only GL's side is printed for a switch, since the mirror then holds the opposite.
        if (gl != mirror.isEnabled(c.cap))
            text += std::string(c.name) + ": GL " + (gl ? "on" : "off") + "\n";
    }
    GLint value = 0;
    glGetIntegerv(GL_FRONT_FACE, &value);
    if (static_cast<unsigned>(value) != mirror.frontFace)
        text += "GL_FRONT_FACE: GL " + std::to_string(value) + ", mirror " + std::to_string(mirror.frontFace) + "\n";
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    if ((mask != GL_FALSE) != mirror.depthMask)
        text += std::string("GL_DEPTH_WRITEMASK: GL ") + (mask != GL_FALSE ? "on" : "off") + "\n";
    // No GL depth function has the value 0 (the lowest, GL_NEVER, is 0x0200), so a mirror of 0
    // could never match and the comparison is skipped.
    if (mirror.depthFunc != 0)
    {
        glGetIntegerv(GL_DEPTH_FUNC, &value);
        if (static_cast<unsigned>(value) != mirror.depthFunc)
            text += "GL_DEPTH_FUNC: GL " + std::to_string(value) + ", mirror " + std::to_string(mirror.depthFunc) + "\n";
    }
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    if (static_cast<unsigned>(value) != mirror.activeTexture)
        text += "GL_ACTIVE_TEXTURE: GL " + std::to_string(value) + "\n";
    return io::Jni::newString(env, lang::String(text.c_str()));
}

JNIEXPORT jboolean JNICALL Java_orbalune_testapp_TestHooks_appExists(JNIEnv*, jclass)
{
    return framework::App::initialized() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_orbalune_testapp_TestHooks_isKeyDown(JNIEnv* env, jclass, jint key)
{
    // The value set before guarded() is returned if the body throws. Java does not see it then,
    // because the pending exception is raised as soon as the native method returns.
    bool down = false;
    guarded(env, [&] { down = app().isKeyDown(static_cast<framework::App::KeyType>(key)); });
    return down ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jintArray JNICALL Java_orbalune_testapp_TestHooks_touches(JNIEnv* env, jclass)
{
    jintArray result = nullptr;
    guarded(env, [&]
    {
        const lang::Array<framework::TouchEvent>& touches = app().touches();
        // Three ints for each touch, in the application's order: two touches give {id, x, y, id,
        // x, y}, so the length is three times the number of touches.
        std::vector<jint> flat;
        for (int i = 0; i < touches.size(); ++i)
        {
            flat.push_back(touches[i].id);
            flat.push_back(touches[i].x);
            flat.push_back(touches[i].y);
        }
        result = env->NewIntArray(static_cast<jsize>(flat.size()));
        io::Jni::check(env, "NewIntArray");
        // With no touches the result is an empty array, not null, and there is nothing to copy.
        if (!flat.empty())
            env->SetIntArrayRegion(result, 0, static_cast<jsize>(flat.size()), flat.data());
    });
    return result;
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_TestHooks_keyName(JNIEnv* env, jclass, jint key)
{
    jstring result = nullptr;
    guarded(env, [&]
    {
        // App::toString is static, so unlike isKeyDown this needs no application. The key is cast
        // without a range check, which lets a test ask for the name of a value that is no key.
        result = io::Jni::newString(
            env, lang::String(framework::App::toString(static_cast<framework::App::KeyType>(key))));
    });
    return result;
}

JNIEXPORT jint JNICALL Java_orbalune_testapp_TestHooks_keyCount(JNIEnv*, jclass)
{
    return framework::App::KEY_COUNT;
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_TestHooks_appPath(JNIEnv* env, jclass, jstring name)
{
    jstring result = nullptr;
    guarded(env, [&] { result = io::Jni::newString(env, app().path(io::Jni::toString(env, name))); });
    return result;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_setAppDataPath(JNIEnv* env, jclass, jstring path)
{
    guarded(env, [&] { app().setDataPath(io::Jni::toString(env, path)); });
}

JNIEXPORT jboolean JNICALL Java_orbalune_testapp_TestHooks_quitRequested(JNIEnv* env, jclass)
{
    bool quit = false;
    guarded(env, [&] { quit = app().quitRequested(); });
    return quit ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_orbalune_testapp_TestHooks_exitCode(JNIEnv* env, jclass)
{
    int code = 0;
    guarded(env, [&] { code = app().exitCode(); });
    return code;
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_TestHooks_readRoot(JNIEnv* env, jclass)
{
    jstring result = nullptr;
    guarded(env, [&] { result = io::Jni::newString(env, io::AppDataInputStream::m_rootPath); });
    return result;
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_TestHooks_writeRoot(JNIEnv* env, jclass)
{
    jstring result = nullptr;
    guarded(env, [&] { result = io::Jni::newString(env, io::AppDataOutputStream::m_rootPath); });
    return result;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_setRoots(JNIEnv* env, jclass, jstring path)
{
    guarded(env, [&]
    {
        const lang::String root = io::Jni::toString(env, path);
        // Input and output get the same root here, though they are stored separately; readRoot and
        // writeRoot show each one.
        io::AppDataInputStream::setRootPath(root);
        io::AppDataOutputStream::setRootPath(root);
    });
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_deleteApp(JNIEnv*, jclass)
{
    framework::App::deleteApp();
}

JNIEXPORT jbyteArray JNICALL Java_orbalune_testapp_TestHooks_readShippedFile(JNIEnv* env, jclass, jstring name)
{
    jbyteArray result = nullptr;
    guarded(env, [&]
    {
        const lang::String fileName = io::Jni::toString(env, name);
        // Only an io::IOException becomes a null result, so a test can tell a file that cannot be
        // read from an empty one, which gives an array of length 0. Other failures go on to
        // guarded() and reach Java as an exception.
        try
        {
            io::FileInputStream in(fileName);
            std::vector<char> bytes(in.available());
            // A single read fills the buffer. The count it returns, not the size of the buffer,
            // sets the length of the Java array, so a short read leaves no padding at the end.
            const int n = bytes.empty() ? 0 : in.read(bytes.data(), static_cast<int>(bytes.size()));
            result = env->NewByteArray(n);
            io::Jni::check(env, "NewByteArray");
            if (n > 0)
                env->SetByteArrayRegion(result, 0, n, reinterpret_cast<const jbyte*>(bytes.data()));
        }
        catch (const io::IOException&)
        {
            result = nullptr;
        }
    });
    return result;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_writeAppData(JNIEnv* env, jclass, jstring name,
                                                                    jbyteArray data)
{
    guarded(env, [&]
    {
        const jsize n = env->GetArrayLength(data);
        // One element at least, so that data() points at real storage even for an empty Java
        // array; write() still gets the true length, 0 in that case.
        std::vector<jbyte> bytes(n > 0 ? n : 1);
        if (n > 0)
            env->GetByteArrayRegion(data, 0, n, bytes.data());
        io::Jni::check(env, "GetByteArrayRegion");
        io::AppDataOutputStream out(io::Jni::toString(env, name));
        out.write(bytes.data(), n);
    });
}

JNIEXPORT jboolean JNICALL Java_orbalune_testapp_TestHooks_isSilentProfile(JNIEnv* env, jclass)
{
    bool silent = false;
    guarded(env, [&] { silent = app().getOSInterface()->isSilentProfile(); });
    return silent ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_TestHooks_platformAnswers(JNIEnv* env, jclass)
{
    jstring result = nullptr;
    guarded(env, [&]
    {
        framework::OSInterface* os = app().getOSInterface();
        const lang::String dataPath = os->getDefaultDataPath();
        char text[200];
        // The buffer takes 199 characters and the terminator; snprintf cuts a longer text instead
        // of writing past the end.
        snprintf(text, sizeof(text),
                 "defaultDataPath='%s' fullscreen=%d captureMouse(false)=%d captureMouse(true)=%d mouseCaptured=%d",
                 dataPath.c_str(), os->isFullscreen() ? 1 : 0, os->captureMouse(false) ? 1 : 0,
                 os->captureMouse(true) ? 1 : 0, os->isMouseCaptured() ? 1 : 0);
        result = io::Jni::newString(env, lang::String(text));
    });
    return result;
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_TestHooks_echo(JNIEnv* env, jclass, jstring text)
{
    jstring result = nullptr;
    guarded(env, [&]
    {
        // Both conversions run in a row, Java to native and back, so a character lost in either
        // one shows as a difference from the input.
        const lang::String native = io::Jni::toString(env, text);
        result = io::Jni::newString(env, native);
    });
    return result;
}

JNIEXPORT jint JNICALL Java_orbalune_testapp_TestHooks_utf8Length(JNIEnv* env, jclass, jstring text)
{
    int length = 0;
    // This is the length of the converted native string, not that of the Java string.
    guarded(env, [&] { length = io::Jni::toString(env, text).length(); });
    return length;
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_TestHooks_lookUpFailure(JNIEnv* env, jclass, jstring className,
                                                                        jstring methodName)
{
    jstring result = nullptr;
    guarded(env, [&]
    {
        // Returned unchanged when both look-ups succeed, so the test gets a text in either case.
        lang::String message("no failure");
        const lang::String cls = io::Jni::toString(env, className);
        const lang::String method = io::Jni::toString(env, methodName);
        try
        {
            // The frame bounds the local references that the look-ups make, such as found. It lies
            // inside the try block, so it has ended before the result string is created; a string
            // made inside it would not outlive it.
            io::Jni::LocalFrame frame(env, 4);
            jclass found = io::Jni::findClass(env, cls.c_str());
            // The signature is fixed, so a method that takes arguments or returns a value counts
            // as not found.
            io::Jni::method(env, found, method.c_str(), "()V");
        }
        catch (const lang::Exception& error)
        {
            message = error.getMessage().format();
        }
        result = io::Jni::newString(env, message);
    });
    return result;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_beginCaptureStdout(JNIEnv*, jclass)
{
    // Text that stdio still buffers was printed before the capture. Without this flush it would be
    // written later, into the capture file.
    fflush(stdout);
    s_capture = tmpfile();
    // Without a temporary file the standard output stays as it is, and endCaptureStdout returns an
    // empty text.
    if (s_capture == nullptr)
        return;
    // dup2() below closes descriptor 1 before reusing it, so a duplicate must first keep the real
    // output open. Redirecting the descriptor rather than the stdout stream also catches output
    // written directly to descriptor 1.
    s_savedStdout = dup(1);
    dup2(fileno(s_capture), 1);
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_TestHooks_endCaptureStdout(JNIEnv* env, jclass)
{
    jstring result = nullptr;
    guarded(env, [&]
    {
        std::string text;
        // The flush must come while descriptor 1 still leads to the capture file; after the dup2()
        // below, the last buffered text would go to the real output.
        fflush(stdout);
        if (s_capture != nullptr)
        {
            dup2(s_savedStdout, 1);
            close(s_savedStdout);
            s_savedStdout = -1;
            // Descriptor 1 shared its file offset with s_capture, so the offset stands behind the
            // captured text; reading has to start again from the beginning.
            rewind(s_capture);
            char buffer[512];
            size_t n;
            while ((n = fread(buffer, 1, sizeof(buffer), s_capture)) > 0)
                text.append(buffer, n);
            // A tmpfile() file is deleted when it is closed, so the text has to be read before
            // this.
            fclose(s_capture);
            s_capture = nullptr;
        }
        result = io::Jni::newString(env, lang::String(text.c_str()));
    });
    return result;
}

JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_paintTopLeft(JNIEnv*, jclass, jint width, jint height,
                                                                    jint argb)
{
    // Raw GL on a bare context (no device exists): a quadrant in one colour
    // and the rest black, with GL's scissor box measured from the bottom.
    glDisable(GL_SCISSOR_TEST);
    // The scissor test limits glClear as well, so it has to be off for the black to reach the
    // whole surface.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The top half begins at height / 2 because y grows upwards. Odd sizes give the spare row to
    // the coloured part and the spare column to the black: 5 by 5 gives x 0, y 2, 2 columns and 3
    // rows.
    glScissor(0, height / 2, width / 2, height - height / 2);
    // Splits the colour into bytes and scales them to 0 to 1: 0xFF3366CC gives red 0.2, green 0.4,
    // blue 0.8 and alpha 1. Masking after the shift removes the sign bits that a negative jint
    // brings down.
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 ((argb >> 24) & 0xFF) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Waits until GL has carried out the clears, so the picture is complete when Java goes on.
    glFinish();
}

JNIEXPORT jstring JNICALL Java_orbalune_testapp_TestHooks_loadPicture(JNIEnv* env, jclass, jstring name,
                                                                       jboolean asTexture)
{
    jstring result = nullptr;
    guarded(env, [&]
    {
        if (testapp::TestContext::current == nullptr)
            lang::throwError(lang::Exception(lang::Format("No device")));
        gr::Context* device = testapp::TestContext::current;
        const lang::String file = io::Jni::toString(env, name);
        // Created before the load, so that it is in place when the load prints; its lines are
        // appended to the answer below.
        testsupport::DebugLines printed({"Loading "});
        std::string text;
        if (asTexture != JNI_FALSE)
        {
            // The texture comes from the device's resource manager and is held as a plain pointer.
            // The image in the other branch is created directly by the device and held in a
            // lang::Ptr.
            gr::Texture* texture = hgr::DefaultResourceManager::get(device)->getTexture(file);
            text = std::string(texture->format().toString()) + " " + std::to_string(texture->width()) + "x" +
                   std::to_string(texture->height()) + "\n";
        }
        else
        {
            lang::Ptr<gr::Image> image = device->createImage(file);
            text = std::string(image->format().toString()) + " " + std::to_string(image->width()) + "x" +
                   std::to_string(image->height()) + " " + image->getShader()->name().c_str() + "\n";
        }
        for (const std::string& line : printed.lines())
            text += line;
        result = io::Jni::newString(env, lang::String(text.c_str()));
    });
    return result;
}

// Does no work, so timing calls to it measures the cost of crossing from Java to native code
// alone.
JNIEXPORT void JNICALL Java_orbalune_testapp_TestHooks_nothing(JNIEnv*, jclass)
{
}

} // extern "C"
