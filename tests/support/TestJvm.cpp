/*
 * Starts a Java virtual machine inside the test program and gives tests a fixture around it. The
 * first call to vm() or env() creates the machine with a print hook, which appends to a shared,
 * locked log; takeOutput() empties that log. The fixture searches the log for warnings before and
 * after a test, so that earlier output is not blamed on the test that follows. Its helpers reach
 * Java by name through JNI and turn a Java exception into a C++ one.
 */
#include "support/TestJvm.h"

#include "lang/JavaEnv.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace testsupport
{
    namespace
    {
        std::mutex s_outputLock;
        std::string s_output;
        JavaVM* s_vm = nullptr;
        JNIEnv* s_mainEnv = nullptr;

        // Everything the JVM prints arrives here: kept for the checks and
        // passed on to stderr for the reader of the test log.
        jint JNICALL captureOutput(FILE* stream, const char* format, va_list args)
        {
            // vsnprintf uses up the list it is given, so each formatting pass works on its own
            // copy and args stays fresh for the second one.
            va_list copy;
            va_copy(copy, args);
            char small[1024];
            const int n = vsnprintf(small, sizeof(small), format, copy);
            va_end(copy);
            std::string text;
            // n leaves out the terminating zero: 1023 characters still fit in small, while 1024
            // need the second pass with a 1025-byte buffer. A negative n, a formatting error,
            // leaves text empty.
            if (n >= (int)sizeof(small))
            {
                std::vector<char> big(n + 1);
                va_copy(copy, args);
                vsnprintf(big.data(), big.size(), format, copy);
                va_end(copy);
                text.assign(big.data(), n);
            }
            else if (n > 0)
            {
                text.assign(small, n);
            }
            {
                // Threads of the JVM may print too, so the append is locked against takeOutput().
                std::lock_guard<std::mutex> lock(s_outputLock);
                s_output += text;
            }
            fputs(text.c_str(), stream == stdout ? stdout : stderr);
            return n;
        }

        void create()
        {
            // options[0] points into this string, so it has to be complete before c_str() is taken
            // and stay alive until JNI_CreateJavaVM has returned.
            std::string classPath = std::string("-Djava.class.path=") + ORBALUNE_TEST_JAR;
            // A test program may put more on the class path (such as the Java side's jar).
            if (const char* extra = std::getenv("ORBALUNE_TEST_CLASS_PATH"))
                classPath += std::string(":") + extra;
            JavaVMOption options[4];
            options[0].optionString = const_cast<char*>(classPath.c_str());
            options[0].extraInfo = nullptr;
            options[1].optionString = const_cast<char*>("-Xcheck:jni");
            options[1].extraInfo = nullptr;
            // The JVM's own signal handlers for SIGINT/SIGTERM/SIGQUIT stay
            // out of the test program.
            options[2].optionString = const_cast<char*>("-Xrs");
            options[2].extraInfo = nullptr;
            options[3].optionString = const_cast<char*>("vfprintf");
            options[3].extraInfo = reinterpret_cast<void*>(&captureOutput);

            JavaVMInitArgs args;
            args.version = JNI_VERSION_1_8;
            args.nOptions = 4;
            args.options = options;
            // An option the JVM does not recognise makes creation fail instead of being dropped
            // silently.
            args.ignoreUnrecognized = JNI_FALSE;
            void* env = nullptr;
            if (JNI_CreateJavaVM(&s_vm, &env, &args) != JNI_OK)
                throw std::runtime_error("JNI_CreateJavaVM failed");
            // A JNIEnv is valid only on its own thread, here the one that called create().
            s_mainEnv = static_cast<JNIEnv*>(env);
        }

        // The search ignores case and matches inside words, so "WARNING in native method" and
        // "OutOfMemoryError" both count.
        bool hasWarning(const std::string& text)
        {
            std::string lower(text);
            for (char& c : lower)
                c = (char)std::tolower((unsigned char)c);
            return lower.find("warning") != std::string::npos ||
                   lower.find("error") != std::string::npos;
        }
    }

    JavaVM* TestJvm::vm()
    {
        if (s_vm == nullptr)
            create();
        return s_vm;
    }

    JNIEnv* TestJvm::env()
    {
        vm();
        return s_mainEnv;
    }

    std::string TestJvm::takeOutput()
    {
        std::lock_guard<std::mutex> lock(s_outputLock);
        std::string text;
        // Taking the text and emptying the log is one step under the lock, so no output is lost or
        // returned twice.
        text.swap(s_output);
        return text;
    }

    void JvmTest::SetUp()
    {
        // If creating the JVM throws here, m_env stays null and TearDown() returns early.
        m_env = TestJvm::env();
        const std::string before = TestJvm::takeOutput();
        ASSERT_FALSE(hasWarning(before)) << "The JVM printed before this test:\n" << before;
        // The frame of a native method: 16 local references, the JNI default.
        ASSERT_EQ(m_env->PushLocalFrame(16), 0);
        // Set only after the push succeeded: TearDown() runs even when an assertion above ended
        // SetUp(), and must not pop a frame that was never pushed.
        m_framePushed = true;
    }

    void JvmTest::TearDown()
    {
        // Emptied before the frame is popped, because the object may be a local reference of that
        // frame.
        s_env = nullptr;
        s_activityObject = nullptr;
        if (m_env == nullptr)
            return;
        // Handled first, because FindClass below must not be called while an exception is pending.
        if (m_env->ExceptionCheck())
        {
            ADD_FAILURE() << "A Java exception was left pending";
            m_env->ExceptionDescribe();
            m_env->ExceptionClear();
        }
        // A checked call after the test's last one, so that -Xcheck:jni
        // reports an exception the test's code should have checked.
        jclass cls = m_env->FindClass("java/lang/Object");
        if (m_env->ExceptionCheck())
            m_env->ExceptionClear();
        m_env->DeleteLocalRef(cls);
        if (m_framePushed)
            m_env->PopLocalFrame(nullptr);
        m_framePushed = false;
        // Read last, so that complaints raised by the calls above still count against this test.
        const std::string output = TestJvm::takeOutput();
        EXPECT_FALSE(hasWarning(output)) << "The JVM printed:\n" << output;
    }

    // Called after JNI calls that can throw, since few JNI functions may be used with an exception
    // pending. The Java exception is cleared before the C++ one is thrown, so TearDown() does not
    // report it a second time.
    void JvmTest::checkNoException(const char* what)
    {
        if (m_env->ExceptionCheck())
        {
            m_env->ExceptionDescribe();
            m_env->ExceptionClear();
            throw std::runtime_error(std::string("Java exception in ") + what);
        }
    }

    jobject JvmTest::newTestActivity(const std::string& folder)
    {
        jclass cls = m_env->FindClass("orbalune/testsupport/TestActivity");
        checkNoException("FindClass TestActivity");
        jmethodID init = m_env->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V");
        checkNoException("GetMethodID TestActivity.<init>");
        jstring path = m_env->NewStringUTF(folder.c_str());
        checkNoException("NewStringUTF");
        jobject activity = m_env->NewObject(cls, init, path);
        checkNoException("new TestActivity");
        // Dropped at once, so that the helper leaves only the returned object in the test's frame
        // of 16 references.
        m_env->DeleteLocalRef(path);
        m_env->DeleteLocalRef(cls);
        return activity;
    }

    jobject JvmTest::newPlainObject()
    {
        jclass cls = m_env->FindClass("java/lang/Object");
        checkNoException("FindClass Object");
        jmethodID init = m_env->GetMethodID(cls, "<init>", "()V");
        checkNoException("GetMethodID Object.<init>");
        jobject object = m_env->NewObject(cls, init);
        checkNoException("new Object");
        m_env->DeleteLocalRef(cls);
        return object;
    }

    void JvmTest::enterRenderer(jobject activity)
    {
        s_env = m_env;
        s_activityObject = activity;
    }

    // The name and the signature "Z" (boolean) must match the Java field; otherwise GetFieldID
    // throws and the check stops before anything is written.
    void JvmTest::setFailReads(jobject activity, bool fail)
    {
        jclass cls = m_env->GetObjectClass(activity);
        jfieldID field = m_env->GetFieldID(cls, "failReads", "Z");
        checkNoException("GetFieldID failReads");
        m_env->SetBooleanField(activity, field, fail ? JNI_TRUE : JNI_FALSE);
        m_env->DeleteLocalRef(cls);
    }

    int JvmTest::readFileCalls(jobject activity)
    {
        jclass cls = m_env->GetObjectClass(activity);
        jfieldID field = m_env->GetFieldID(cls, "calls", "I");
        checkNoException("GetFieldID calls");
        const int calls = m_env->GetIntField(activity, field);
        m_env->DeleteLocalRef(cls);
        return calls;
    }

    // Copies the UTF-16 units unconverted, so a character outside the basic plane comes back as
    // two units. A null field gives an empty string, the same as an empty name.
    std::u16string JvmTest::lastReadFileName(jobject activity)
    {
        jclass cls = m_env->GetObjectClass(activity);
        jfieldID field = m_env->GetFieldID(cls, "lastName", "Ljava/lang/String;");
        checkNoException("GetFieldID lastName");
        jstring name = static_cast<jstring>(m_env->GetObjectField(activity, field));
        std::u16string result;
        if (name != nullptr)
        {
            const jsize length = m_env->GetStringLength(name);
            result.resize(length);
            m_env->GetStringRegion(name, 0, length, reinterpret_cast<jchar*>(&result[0]));
            checkNoException("GetStringRegion");
            m_env->DeleteLocalRef(name);
        }
        m_env->DeleteLocalRef(cls);
        return result;
    }
}
