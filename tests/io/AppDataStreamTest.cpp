/*
 * Tests the file streams on a real file system: reading and seeking, saves that replace a file
 * only once complete, refused names, and error texts. Saves to the application data folder go to a
 * neighbouring ".tmp" file, which takes the target's name on close or when the stream is
 * destroyed, and is dropped if the save fails. The root folder is static state of the input and
 * the output class, so the fixture sets both before each test and clears them after. Tests that
 * change the working directory, which is also shared by the process, restore it before they assert
 * on results.
 */
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/FileInputStream.h"
#include "io/FileNotFoundException.h"
#include "io/FileOutputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/JavaEnv.h"
#include "lang/Ptr.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using io::AppDataInputStream;
using io::AppDataOutputStream;
using io::FileOutputStream;

namespace
{

// The text is copied into the returned string before the temporary objects of the expression are
// destroyed.
std::string message(const lang::Throwable& e)
{
    return e.getMessage().format().c_str();
}

// True for folders as well as files, since only the success of stat counts.
bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A missing file reads as an empty string, so tests that expect an empty file must also ask
// exists().
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void put(const std::string& path, const std::string& content)
{
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the caller goes on. An existing file is truncated.
    std::ofstream(path, std::ios::binary) << content;
}

// The application data folder is a fresh folder inside a fresh folder, so
// that a name escaping it would land in the outer one, where it is seen.
class AppDataStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = m_outer.file("data");
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
        ASSERT_EQ(::mkdir(m_root.c_str(), 0700), 0);
        AppDataInputStream::setRootPath(m_root.c_str());
        AppDataOutputStream::setRootPath(m_root.c_str());
    }

    void TearDown() override
    {
        // Runs after failed tests too, so a later test in the same process does not inherit this
        // folder as its root.
        AppDataInputStream::setRootPath("");
        AppDataOutputStream::setRootPath("");
    }

    // Joins without resolving anything, which gives the same text the streams are expected to show
    // in toString() and in their errors.
    std::string file(const std::string& name) const { return m_root + "/" + name; }

    testsupport::TempDir m_outer;
    std::string m_root;
};

} // namespace

TEST_F(AppDataStream, ReadsSeeksAndTellsWhatIsLeft)
{
    // Offset i holds the letter 'A' + i, from A at 0 to Y at 24, so a byte read tells the position
    // it came from.
    std::string content;
    for (int i = 0; i < 25; ++i)
        content += (char)('A' + i);
    put(file("state.bin"), content);

    AppDataInputStream in("state.bin");
    EXPECT_EQ(std::string(in.toString().c_str()), file("state.bin"));
    EXPECT_EQ(in.available(), 25);
    ASSERT_TRUE(in.seek(10, io::InputStream::SEEKMODE_BEGIN));
    EXPECT_EQ(in.available(), 15);
    EXPECT_EQ(in.available(), 15);  // and the position stayed at 10
    char c;
    ASSERT_EQ(in.read(&c, 1), 1);
    EXPECT_EQ(c, 'K');
    // An unknown mode and a target before the start (25 - 30) both fail and leave the position at
    // 11, just after the K.
    EXPECT_FALSE(in.seek(0, (io::InputStream::SeekMode)7));
    EXPECT_FALSE(in.seek(-30, io::InputStream::SEEKMODE_END));
    // From 11 back to 9, then the skip of 3 leads to 12, which leaves 25 - 12 = 13 bytes.
    EXPECT_TRUE(in.seek(-2, io::InputStream::SEEKMODE_CURRENT));
    EXPECT_EQ(in.skip(3), 3);   // the default skip
    EXPECT_EQ(in.available(), 13);
    char rest[100];
    EXPECT_EQ(in.read(rest, 100), 13);
    EXPECT_EQ(std::string(rest, 13), content.substr(12));
    // The end of the file is reported as 0 bytes, not as a negative value or an exception.
    EXPECT_EQ(in.read(rest, 100), 0);
    EXPECT_EQ(in.read(rest, 0), 0);
    // Seeking past the end succeeds, and available() then stays at 0 and does not become 25 - 100.
    EXPECT_TRUE(in.seek(100, io::InputStream::SEEKMODE_BEGIN));
    EXPECT_EQ(in.available(), 0);
}

TEST_F(AppDataStream, EmptyRootOpensTheNameItself)
{
    put(file("here.txt"), "here");
    AppDataInputStream::setRootPath("");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
    // With no root the name is relative to the working directory, so the test has to move into the
    // folder to find the file.
    ASSERT_EQ(::chdir(m_root.c_str()), 0);
    std::string name;
    std::string error;
    try
    {
        AppDataInputStream in("here.txt");
        name = in.toString().c_str();
    }
    catch (const io::IOException& e)
    {
        // The error is kept and checked later, because the working directory must be restored
        // first, whatever happened here.
        error = message(e);
    }
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(name, "here.txt");
}

TEST_F(AppDataStream, AtomicSaveShowsTheOldFileUntilTheStreamGoes)
{
    put(file("settings.lua"), "old settings");
    {
        // The inner block ends the life of the stream, and that alone commits the save; close() is
        // not called.
        lang::Ptr<AppDataOutputStream> out = new AppDataOutputStream("settings.lua");
        EXPECT_EQ(std::string(out->toString().c_str()), file("settings.lua"));
        out->write("new ", 4);
        out->write("settings, longer", 16);
        // Between the writes and the commit the new text exists only under the temporary name, so
        // readers that open the target still get the old version whole.
        EXPECT_EQ(slurp(file("settings.lua")), "old settings");
        EXPECT_TRUE(exists(file("settings.lua.tmp")));
        AppDataInputStream reader("settings.lua");
        char text[64];
        EXPECT_EQ(std::string(text, reader.read(text, 64)), "old settings");
    }
    EXPECT_EQ(slurp(file("settings.lua")), "new settings, longer");
    EXPECT_FALSE(exists(file("settings.lua.tmp")));

    // A first save creates the file; an empty save gives an empty file.
    { AppDataOutputStream out("fresh.lua"); out.write("x", 1); }
    EXPECT_EQ(slurp(file("fresh.lua")), "x");
    { AppDataOutputStream out("fresh.lua"); }
    // Asked separately because slurp() would give the same empty string for a missing file.
    EXPECT_TRUE(exists(file("fresh.lua")));
    EXPECT_EQ(slurp(file("fresh.lua")), "");
}

TEST_F(AppDataStream, SaveAbandonedByAnExceptionKeepsTheOldFile)
{
    put(file("highscores.lua"), "old scores");
    try
    {
        AppDataOutputStream out("highscores.lua");
        out.write("half of the new", 15);
        // Unwinding destroys the stream with half the text written. Its destructor must tell this
        // from a normal end of scope and discard the save.
        throw std::runtime_error("the caller fails half-way");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(slurp(file("highscores.lua")), "old scores");
    EXPECT_FALSE(exists(file("highscores.lua.tmp")));

    // A save made while handling an exception still commits.
    try
    {
        throw std::runtime_error("earlier failure");
    }
    catch (const std::runtime_error&)
    {
        // Here an exception is being handled but no unwinding is under way, so the destructor has
        // to commit as usual.
        AppDataOutputStream out("highscores.lua");
        out.write("recovered", 9);
    }
    EXPECT_EQ(slurp(file("highscores.lua")), "recovered");
}

TEST_F(AppDataStream, OpenFailuresNameThePath)
{
    const std::string missing = file("missing.lua");
    // The lambda returns an empty string if the open succeeds, so that mistake shows up as a
    // mismatch of texts.
    EXPECT_EQ([&] {
        try { AppDataInputStream in("missing.lua"); }
        catch (const io::IOException& e) { return message(e); }
        return std::string();
    }(), "Failed to open " + missing);

    // Over 128 characters: "... " and the last 124.
    const std::string longName(200, 'q');
    const std::string joined = file(longName);
    // The tail is kept because the end of a path says more than its start: 4 characters of "... "
    // and 124 of the path make 128.
    EXPECT_EQ([&] {
        try { AppDataInputStream in(longName.c_str()); }
        catch (const io::IOException& e) { return message(e); }
        return std::string();
    }(), "Failed to open ... " + joined.substr(joined.size() - 124));

    // The error must name the file the caller asked for, not the temporary one beside it.
    AppDataOutputStream::setRootPath(m_outer.file("no-such-folder").c_str());
    EXPECT_EQ([&] {
        try { AppDataOutputStream out("x.lua"); }
        catch (const io::IOException& e) { return message(e); }
        return std::string();
    }(), "Failed to open " + m_outer.file("no-such-folder") + "/x.lua for writing");

    // A name too long for a path fails before anything is opened.
    const std::string huge(300, 'h');
    EXPECT_THROW(AppDataOutputStream out(huge.c_str()), io::IOException);
    EXPECT_FALSE(exists(file(huge + ".tmp")));
}

TEST_F(AppDataStream, NamesThatLeaveTheFolderFailAsUnopenable)
{
    // Sits one level above the root, where "../outside.txt" would lead if the name were followed.
    put(m_outer.file("outside.txt"), "outside");
    // Covers parent steps with both kinds of slash, absolute paths and drive prefixes. Even
    // "sub/..", which leads only back to the root itself, is refused.
    const char* names[] = {
        "../outside.txt",
        "..",
        "a/../../outside.txt",
        "..\\outside.txt",
        "sub/..",
        "/etc/passwd",
        "\\etc\\passwd",
        "c:outside.txt",
        "C:\\outside.txt",
    };
    const std::string outer = m_outer.path();
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        // The refused name appears as given, joined to the root but not resolved: "/etc/passwd"
        // shows with two slashes after the root.
        const std::string shown = m_root + "/" + name;
        try
        {
            AppDataInputStream in(name);
            // Records the failure without leaving the loop, so the remaining names are still
            // tried.
            ADD_FAILURE() << "opened " << in.toString().c_str();
        }
        catch (const io::IOException& e)
        {
            EXPECT_EQ(message(e), "Failed to open " + shown);
        }
        try
        {
            AppDataOutputStream out(name);
            out.write("overwritten", 11);
            ADD_FAILURE() << "opened " << out.toString().c_str();
        }
        catch (const io::IOException& e)
        {
            EXPECT_EQ(message(e), "Failed to open " + shown + " for writing");
        }
        try
        {
            // This class does not use the root folder, so its message carries the bare name, yet
            // the same names are refused.
            FileOutputStream out(name);
            out.write("overwritten", 11);
            ADD_FAILURE() << "opened " << out.toString().c_str();
        }
        catch (const io::FileNotFoundException& e)
        {
            EXPECT_EQ(message(e), std::string("Failed to open ") + name + " for writing");
        }
    }
    // Exceptions alone would not show a file changed before the throw, so the outer folder is
    // inspected too, temporary name included.
    EXPECT_EQ(slurp(m_outer.file("outside.txt")), "outside");
    EXPECT_FALSE(exists(m_outer.file("outside.txt.tmp")));
}

TEST_F(AppDataStream, FileOutputStreamWritesInPlace)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(::chdir(m_root.c_str()), 0);
    std::string error;
    try
    {
        put("level.lua", "a much longer old level text");
        {
            // Opening truncates the file at once, so the shorter text leaves no tail of the old
            // one behind. No temporary file is involved, and an interrupted write would not bring
            // the old text back.
            FileOutputStream out("level.lua");
            EXPECT_STREQ(out.toString().c_str(), "level.lua");
            out.write("new", 3);
        }
        EXPECT_EQ(slurp("level.lua"), "new");
        EXPECT_FALSE(exists("level.lua.tmp"));
        // Caught as the file-not-found class and as its base.
        EXPECT_THROW(FileOutputStream("missing/dir/x.lua"), io::FileNotFoundException);
        EXPECT_THROW(FileOutputStream("missing/dir/x.lua"), io::IOException);
    }
    catch (const io::IOException& e)
    {
        error = message(e);
    }
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(error, "");
}

TEST(FileInputStream, WithoutAJavaEnvironmentFailsToOpen)
{
    // With no environment to ask, the constructor must throw an ordinary open error and not use
    // the null pointers.
    s_env = nullptr;
    s_activityObject = nullptr;
    try
    {
        io::FileInputStream in("data/scripts/gamelogic.lua");
        ADD_FAILURE() << "opened without Java";
    }
    catch (const io::IOException& e)
    {
        EXPECT_EQ(message(e), "Failed to open data/scripts/gamelogic.lua");
    }
}

TEST_F(AppDataStream, CloseReportsASaveThatDidNotReachTheTarget)
{
    // A text that fits the file's buffer, so that only the flush can fail,
    // and one that does not, so that a write fails first.
    const std::string small(2000, 's');
    const std::string large(65536, 'l');
    struct Case
    {
        const char* what;
        const std::string* text;
        // The limit of 1024 lies below both texts: 2000 bytes pass write() and fail at the flush,
        // while 65536 bytes already fail in write().
        rlim_t sizeLimit;       // 0: none
        bool targetIsAFolder;
        bool writeThrows;
    };
    const Case cases[] = {
        {"the flush fails", &small, 1024, false, false},
        {"a write failed before", &large, 1024, false, true},
        {"the target is a folder", &small, 0, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string target = file("settings.lua");
        ::unlink(target.c_str());
        if (c.targetIsAFolder)
        {
            // A folder holding a file cannot be replaced by the finished temporary file, so this
            // case fails at the very last step, after all bytes were written.
            ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
            put(target + "/inside", "old settings");
        }
        else
        {
            put(target, "old settings");
        }
        std::string writeError;
        std::string closeError;
        {
            // Declared before the stream and therefore destroyed after it, so the stream's whole
            // life, destructor included, falls under the limit.
            std::unique_ptr<testsupport::FileSizeLimit> limit;
            if (c.sizeLimit != 0)
                limit.reset(new testsupport::FileSizeLimit(c.sizeLimit));
            ASSERT_TRUE(limit == nullptr || limit->ok());
            AppDataOutputStream out("settings.lua");
            try
            {
                out.write(c.text->data(), static_cast<int>(c.text->size()));
            }
            catch (const io::IOException& e)
            {
                // Caught so that close() is still called: it has to report the lost save even when
                // a write has already thrown.
                writeError = message(e);
            }
            try
            {
                // Calling close() explicitly is how a caller learns that the save failed. The
                // destructor that follows must neither throw again nor commit.
                out.close();
            }
            catch (const io::IOException& e)
            {
                closeError = message(e);
            }
        }
        EXPECT_EQ(writeError.empty(), !c.writeThrows) << writeError;
        // A search limited to position 0 is a test for a prefix. The number of bytes in the middle
        // of the message is left open.
        EXPECT_EQ(closeError.rfind("Failed to write ", 0), 0u) << closeError;
        EXPECT_NE(closeError.find(" bytes to " + target), std::string::npos) << closeError;
        EXPECT_EQ(slurp(c.targetIsAFolder ? target + "/inside" : target), "old settings");
        EXPECT_FALSE(exists(target + ".tmp"));
        // The file inside goes first because rmdir only removes empty folders.
        if (c.targetIsAFolder)
        {
            ::unlink((target + "/inside").c_str());
            ASSERT_EQ(::rmdir(target.c_str()), 0);
        }
    }
}

TEST_F(AppDataStream, CloseCommitsOnce)
{
    put(file("scores.lua"), "old scores");
    AppDataOutputStream out("scores.lua");
    out.write("new scores", 10);
    // Commits while the stream object still exists, so the target can be checked before the
    // destructor runs.
    out.close();
    EXPECT_EQ(slurp(file("scores.lua")), "new scores");
    EXPECT_FALSE(exists(file("scores.lua.tmp")));
    // A second close does nothing more; a write after the close is refused.
    EXPECT_NO_THROW(out.close());
    // The new file is already in place, so a late write has nowhere to go and must throw, leaving
    // the committed text as it is.
    EXPECT_THROW(out.write("more", 4), io::IOException);
    EXPECT_EQ(slurp(file("scores.lua")), "new scores");
}
