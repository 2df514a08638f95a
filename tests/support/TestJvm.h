#ifndef TESTS_SUPPORT_TESTJVM_H
#define TESTS_SUPPORT_TESTJVM_H

#include <gtest/gtest.h>
#include <jni.h>
#include <string>

namespace testsupport
{
    // The one JVM of a test program (JDK 17, -Xcheck:jni, the test classes
    // of tests/support/java on the class path), created on first use on the
    // calling thread, which stays attached. Everything the JVM prints goes
    // through a hook into a log, so that tests can fail on any warning.
    class TestJvm
    {
    public:
        static JavaVM* vm();
        // The environment of the thread that created the JVM.
        static JNIEnv* env();
        // What the JVM printed since the last call; the log is emptied.
        static std::string takeOutput();
    };

    // Fixture of every test that calls into Java. Each test runs inside a
    // local reference frame, as a native method's body would, and fails when
    // the JVM printed a warning (such as a -Xcheck:jni complaint), when a
    // Java exception is left pending, or when the frame's local references
    // overflow its capacity.
    class JvmTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        JNIEnv* env() const { return m_env; }

        // A new orbalune.testsupport.TestActivity answering readFile from
        // folder (a local reference of the test's frame).
        jobject newTestActivity(const std::string& folder);

        // A plain java.lang.Object, which has no readFile method.
        jobject newPlainObject();

        // Stores env() and the object as the renderer entry points do
        // (s_env, s_activityObject); both are emptied after the test.
        void enterRenderer(jobject activity);

        // Fields of a TestActivity.
        void setFailReads(jobject activity, bool fail);
        int readFileCalls(jobject activity);
        // The last name readFile received, as UTF-16 units.
        std::u16string lastReadFileName(jobject activity);

    private:
        JNIEnv* m_env = nullptr;
        bool m_framePushed = false;
        // Failures of the JNI helpers are assertion failures of the test.
        void checkNoException(const char* what);
    };
}

#endif
