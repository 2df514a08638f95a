// The bundle index read as the game reads it at start-up: through the Java
// side's readFile (a TestActivity answering from a temporary folder).
#include "io/FileBundle.h"

#include "io/DataCorruptedException.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "support/TempDir.h"
#include "support/TestJvm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
    class FileBundleJvm : public testsupport::JvmTest
    {
    protected:
        // The base class has to set up first, because creating the activity already needs the Java
        // side. The activity is tied to the temporary folder and then handed to the renderer,
        // through which parseIndex reaches readFile.
        void SetUp() override
        {
            JvmTest::SetUp();
            m_activity = newTestActivity(m_dir.path());
            enterRenderer(m_activity);
        }

        void put(const std::string& name, const std::string& content)
        {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before Java reads it. Binary mode keeps line feeds as written.
            std::ofstream(m_dir.file(name), std::ios::binary) << content;
        }

        testsupport::TempDir m_dir;
        jobject m_activity = nullptr;
    };
}

TEST_F(FileBundleJvm, ParsesTheIndexFetchedThroughJava)
{
    put("bundleIndex.idx", "a.bun,img/x.png,0,120\nb.bun,snd/y.wav,4096,2000\n");
    io::FileBundle bundle;
    bundle.parseIndex("bundleIndex.idx", "data/");

    // The whole index has to arrive with a single call into Java.
    EXPECT_EQ(readFileCalls(m_activity), 1);
    EXPECT_STREQ(bundle.getBundle("data/img/x.png").c_str(), "data/a.bun");
    EXPECT_EQ(bundle.getOffset("data/snd/y.wav"), 4096);
    EXPECT_EQ(bundle.getSize("data/snd/y.wav"), 2000);
}

TEST_F(FileBundleJvm, MissingOrEmptyIndexThrowsTheStreamLayersExceptions)
{
    put("empty.idx", "");
    struct Case
    {
        const char* file;
        const char* message;
        // Tells which of the two handlers below must be reached: a file that cannot be opened is
        // an IOException, an empty one a corrupted index.
        bool corrupted;
    };
    const Case cases[] = {
        {"missing.idx", "Failed to open missing.idx", false},
        {"empty.idx", "FileBundle corrupted", true},
    };
    for (const Case& c : cases)
    {
        io::FileBundle bundle;
        try
        {
            bundle.parseIndex(c.file, "data/");
            ADD_FAILURE() << c.file;
        }
        catch (const io::DataCorruptedException& e)
        {
            EXPECT_TRUE(c.corrupted) << c.file;
            EXPECT_STREQ(e.getMessage().format().c_str(), c.message);
        }
        catch (const io::IOException& e)
        {
            EXPECT_FALSE(c.corrupted) << c.file;
            EXPECT_STREQ(e.getMessage().format().c_str(), c.message);
        }
        // A Java exception left pending would disturb the JNI calls that follow, so it must be
        // cleared by the time the C++ exception arrives.
        EXPECT_FALSE(env()->ExceptionCheck()) << c.file;
        // Written with != and a negation, as the iterator loops do. A failed parse must leave no
        // entries here.
        EXPECT_FALSE(bundle.begin() != bundle.end()) << c.file;
    }
}
