// The atomic save under a process that dies: a child saving in a loop is
// killed at random moments, and a child whose writes hit a file size limit.
#include "io/AppDataOutputStream.h"
#include "io/IOException.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using io::AppDataOutputStream;

namespace
{

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Two versions of different sizes and byte patterns, so that a mix of
// both, a cut or a zero-filled tail is told from either of them.
std::string version(int which)
{
    const size_t size = which == 0 ? 150000 : 230000;
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = (char)(which == 0 ? 'a' + i % 23 : 'A' + i % 19);
    return text;
}

void save(const std::string& name, const std::string& content, size_t chunk)
{
    AppDataOutputStream out(name.c_str());
    for (size_t done = 0; done < content.size(); done += chunk)
        out.write(content.data() + done, (int)std::min(chunk, content.size() - done));
}

class AppDataSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppDataOutputStream::setRootPath(m_dir.path().c_str());
    }

    void TearDown() override
    {
        AppDataOutputStream::setRootPath("");
    }

    testsupport::TempDir m_dir;
};

} // namespace

TEST_F(AppDataSave, KilledAtAnyMomentLeavesTheWholeOldOrNewFile)
{
    const std::string versions[2] = {version(0), version(1)};
    const std::string target = m_dir.file("settings.lua");
    save("settings.lua", versions[0], versions[0].size());

    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 30000);

    int seen[2] = {0, 0};
    for (int round = 0; round < 40; ++round)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Alternate versions, in small writes so a kill lands mid-file.
            for (int i = 1;; ++i)
                save("settings.lua", versions[i % 2], 4096);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string now = slurp(target);
        const bool whole = now == versions[0] || now == versions[1];
        ASSERT_TRUE(whole) << "round " << round << ": " << now.size() << " bytes, neither version";
        ++seen[now == versions[1] ? 1 : 0];
    }
    // A leftover temporary file is harmless: the next save truncates it.
    save("settings.lua", "final", 5);
    EXPECT_EQ(slurp(target), "final");
    EXPECT_FALSE(exists(target + ".tmp"));
    RecordProperty("old_seen", seen[0]);
    RecordProperty("new_seen", seen[1]);
}

TEST_F(AppDataSave, WriteBeyondTheFileSizeLimitKeepsTheOldFile)
{
    struct Case
    {
        const char* name;
        rlim_t limit;       // bytes a file may have in the child
        size_t size;        // bytes saved
        size_t chunk;       // bytes per write
        bool writeThrows;   // the failure shows in write(), not only at the close
        bool replaced;      // the new file is put in place
    };
    const Case cases[] = {
        // One large write goes past the buffer: the write itself fails.
        {"LargeWriteFails", 4096, 65536, 65536, true, false},
        // Small writes stay in the buffer: the failure comes at the flush.
        {"FlushFails", 100, 500, 50, false, false},
        {"FitsTheLimit", 1 << 20, 500, 50, false, true},
    };
    const std::string target = m_dir.file("highscores.lua");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::ofstream(target, std::ios::binary) << "the old scores";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {c.limit, c.limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(10);
            bool threw = false;
            try
            {
                save("highscores.lua", std::string(c.size, 'n'), c.chunk);
            }
            catch (const io::IOException&)
            {
                threw = true;
            }
            ::_exit(threw == c.writeThrows ? 0 : 11);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit set, 11: write threw unlike expected";
        EXPECT_EQ(slurp(target), c.replaced ? std::string(c.size, 'n') : std::string("the old scores"));
        EXPECT_FALSE(exists(target + ".tmp"));
    }
}
