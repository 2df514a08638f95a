// io::FileInputStream against a real JVM (-Xcheck:jni): the renderer
// object is a TestActivity answering readFile from a temporary folder.
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "support/TempDir.h"
#include "support/TestJvm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

using io::FileInputStream;

namespace
{

// Gives each test its own temporary folder and a renderer object whose readFile serves that
// folder, so the call counts and failure switch kept on m_activity concern one test only. Tests
// write files with put, then open them through FileInputStream directly or through openFailure.
class FileInputStreamJvm : public testsupport::JvmTest
{
protected:
    // The data folder has to exist before put runs, because std::ofstream creates files but not
    // folders, and a failed open there would go unnoticed.
    void SetUp() override
    {
        JvmTest::SetUp();
        ::mkdir(m_dir.file("data").c_str(), 0700);
        m_activity = newTestActivity(m_dir.path());
        enterRenderer(m_activity);
    }

    void put(const std::string& name, const std::string& content)
    {
        std::ofstream(m_dir.file(name), std::ios::binary) << content;
    }

    // The message of the constructor's failure, or "" when it opened; also
    // checks that no Java exception is left behind either way.
    std::string openFailure(const lang::String& name)
    {
        std::string result;
        try
        {
            FileInputStream in(name);
        }
        catch (const io::IOException& e)
        {
            result = e.getMessage().format().c_str();
        }
        EXPECT_FALSE(env()->ExceptionCheck()) << "Java exception left pending";
        return result;
    }

    testsupport::TempDir m_dir;
    jobject m_activity = nullptr;
};

} // namespace

TEST_F(FileInputStreamJvm, ServesTheWholeFileFromMemory)
{
    struct Case
    {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"data/level.lua", "return { blocks = 3 }\n"},
        {"data/empty.bin", ""},
        {"data/binary.bin", std::string("\0\x01\xFF\x80 tail", 8)},
        {"data/large.bin", std::string(300000, 'L')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        put(c.name, c.content);
        FileInputStream in(c.name);
        EXPECT_STREQ(in.toString().c_str(), c.name);
        ASSERT_EQ(in.available(), (int)c.content.size());
        // One byte more than the file holds, so read has to stop by itself: the 22 bytes of
        // level.lua are asked for as 23 and must come back as 22.
        std::string got(c.content.size() + 1, '?');
        EXPECT_EQ(in.read(&got[0], (int)got.size()), (int)c.content.size());
        got.resize(c.content.size());
        EXPECT_TRUE(got == c.content);
        EXPECT_EQ(in.read(&got[0], 1), 0);
        EXPECT_TRUE(in.seek(0, io::InputStream::SEEKMODE_BEGIN));
        EXPECT_FALSE(in.seek(1, io::InputStream::SEEKMODE_END));
        // The refused seek must leave the position at the start: skip then gives 5 for level.lua
        // and 0 for the empty file.
        EXPECT_EQ(in.skip(5), std::min(5, (int)c.content.size()));
    }
    EXPECT_EQ(readFileCalls(m_activity), 4);
}

TEST_F(FileInputStreamJvm, MissingFileThrowingOrAbsentReadFileFailToOpen)
{
    EXPECT_EQ(openFailure("data/missing.lua"), "Failed to open data/missing.lua");

    put("data/there.lua", "x");
    setFailReads(m_activity, true);
    EXPECT_EQ(openFailure("data/there.lua"), "Failed to open data/there.lua");
    setFailReads(m_activity, false);
    // The same file opens once the switch is off, so the failure before came from the exception
    // and not from the file.
    EXPECT_EQ(openFailure("data/there.lua"), "");

    enterRenderer(newPlainObject());
    EXPECT_EQ(openFailure("data/there.lua"), "Failed to open data/there.lua");
}

TEST_F(FileInputStreamJvm, LongNamesAreShortenedInTheMessage)
{
    const std::string name200 = "data/" + std::string(195, 'n');
    const std::string name128 = "data/" + std::string(123, 'm');
    const std::string name129 = "data/" + std::string(124, 'k');
    // Past 128 characters the message keeps the last 124 behind four characters of dots and space.
    // The name of 129 thus loses its first 129 - 124 = 5, which is the folder part data/.
    EXPECT_EQ(openFailure(name200.c_str()), "Failed to open ... " + name200.substr(200 - 124));
    EXPECT_EQ(openFailure(name128.c_str()), "Failed to open " + name128);
    EXPECT_EQ(openFailure(name129.c_str()), "Failed to open ... " + name129.substr(129 - 124));
}

TEST_F(FileInputStreamJvm, NameReachesJavaAsTheSameText)
{
    struct Case
    {
        const char* utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"data/plain.txt", u"data/plain.txt"},
        {"data/caf\xC3\xA9.txt", u"data/caf\u00E9.txt"},
        {"data/\xE2\x82\xAC\xE6\x97\xA5.txt", u"data/\u20AC\u65E5.txt"},
        {"data/\xF0\x9F\x98\x80.png", u"data/\U0001F600.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        // No such files exist, so the open fails; it is called for its effect, the name that the
        // Java side records.
        openFailure(c.utf8);
        EXPECT_TRUE(lastReadFileName(m_activity) == c.utf16);
    }
}

TEST_F(FileInputStreamJvm, UnsafeOrMalformedNamesNeverReachJava)
{
    put("outside.txt", "outside");
    const lang::String names[] = {
        "../outside.txt",
        "data/../../outside.txt",
        "data\\..\\outside.txt",
        "/etc/passwd",
        "c:outside.txt",
        "data/a\xFF.txt",                     // not UTF-8
        "data/\xC0\xAF.txt",                  // over-long '/'
        "data/\xED\xA0\x80.txt",              // a surrogate
        "data/\xF4\x90\x80\x80.txt",          // above U+10FFFF
        "data/\xE2\x82",                      // cut sequence
        lang::String("data/a\0b", 8),         // zero byte
    };
    for (const lang::String& name : names)
    {
        SCOPED_TRACE(name.c_str());
        const std::string failure = openFailure(name);
        EXPECT_EQ(failure.rfind("Failed to open ", 0), 0u) << failure;
    }
    // A missing file gives the same message, so only this count shows that the names were refused
    // before the call into Java.
    EXPECT_EQ(readFileCalls(m_activity), 0);
}

TEST_F(FileInputStreamJvm, ManyOpensLeaveNoLocalReferences)
{
    put("data/a.txt", "a");
    // Each pass runs one open that succeeds and one that fails, since both paths have to release
    // the references they create; 200 passes make 400 opens in one frame.
    for (int i = 0; i < 200; ++i)
    {
        FileInputStream in("data/a.txt");
        openFailure("data/missing.txt");
    }
    // The fixture fails the test when the frame's references overflowed.
}
