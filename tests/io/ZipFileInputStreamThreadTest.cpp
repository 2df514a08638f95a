// Archive readers on several threads at once, as the renderer thread and
// the level download worker use them. The first opens of the process race
// for the decoder's global CRC table, which must be built exactly once.
#include "io/ZipFileInputStream.h"

#include "ArchiveTestSupport.h"
#include "support/ArchiveTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

TEST(ZipFileInputStreamThreads, ReadersOnSeveralThreadsShareOnlyTheCrcTable)
{
    testsupport::TempDir dir;
    archivetools::Files files;
    files["level.lua"] = archivetools::sampleText(40000, 21);
    files["other.lua"] = archivetools::sampleText(9000, 22);
    const std::string sevenZip = archivetools::make7z(dir, files, "-m0=LZMA2 -ms=on");
    const std::string zip = archivetools::makeZip(dir, files, "-9");
    const std::map<std::string, std::string> expected(files.begin(), files.end());

    const int threadCount = 8;
    std::atomic<int> waiting(threadCount);
    std::vector<std::map<std::string, std::string>> results(threadCount);
    std::vector<std::string> failures(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back([&, t]() {
            // Start together, so that the first opens overlap.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            try
            {
                const bool useZip = t % 4 == 3;
                for (int round = 0; round < 3; ++round)
                {
                    results[t] = archivetools::readAll(useZip ? zip : sevenZip,
                                                       useZip ? io::ZipFileInputStream::FILEFORMAT_ZIP
                                                              : io::ZipFileInputStream::FILEFORMAT_7ZIP);
                }
            }
            catch (const lang::Exception& e)
            {
                failures[t] = archivetools::messageOf(e);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < threadCount; ++t)
    {
        EXPECT_EQ(failures[t], "") << t;
        EXPECT_EQ(results[t], expected) << t;
    }
}
