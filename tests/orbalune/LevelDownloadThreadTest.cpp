// The level download worker against the game thread, without a host: the
// game thread polls the shared record while a worker downloads, and the
// host's hold goes while a worker waits on a server that never answers,
// after which the worker touches no record and writes no file.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "orbalune/GameTestSupport.h"
#include "orbalune/LevelDownload.h"
#include "orbalune/LevelLoadData.h"
#include "orbalune/LevelTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

namespace
{
    using orbalune::LevelDownload;
    using orbalune::LevelLoadHolder;
    using testsupport::LoopbackHttpServer;

    LevelDownload::Job jobFor(const LevelLoadHolder& holder, const std::string& address, const std::string& root,
                              int timeoutMilliseconds)
    {
        LevelDownload::Job job;
        job.state = holder.shared();
        {
            std::lock_guard<std::mutex> lock(holder->mutex);
            job.generation = ++holder->generation;
        }
        job.address = address.c_str();
        job.cacheName = "level.lua";
        job.dataRoot = root.c_str();
        job.contentKey = gametest::keyBytes(gametest::CONTENT_KEY_HEX);
        job.timeoutMilliseconds = timeoutMilliseconds;
        return job;
    }
}

TEST(LevelDownloadThreads, TheGameThreadPollsWhileAWorkerDownloads)
{
    testsupport::TempDir dir;
    const std::string level = leveltest::sealLevel(dir, "theme = \"forest\"\nworld = {\n\n}\n");
    LoopbackHttpServer files({{leveltest::httpOk(level)}});
    LoopbackHttpServer service({{leveltest::httpOk("url," + files.url("/l.bin") + ",uid,42,seconds-to-next,5")}});

    LevelLoadHolder holder;
    LevelDownload::start(jobFor(holder, service.url("/level?date=1"), dir.path(), 5000));
    int status = 0;
    std::string uid;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (status == 0 && std::chrono::steady_clock::now() < until)
    {
        {
            std::lock_guard<std::mutex> lock(holder->mutex);
            status = holder->record.status;
            uid = holder->record.uid.c_str();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(status, 3);
    EXPECT_EQ(uid, "42");
    ASSERT_TRUE(leveltest::waitForWorkers(holder.shared()));
    std::lock_guard<std::mutex> lock(holder->mutex);
    EXPECT_GT(holder->record.levelText.size(), 0);
    EXPECT_EQ(archivetools::readFile(dir.file("level.lua")), level);
}

TEST(LevelDownloadThreads, AWorkerThatOutlivesTheHostTouchesNothing)
{
    LoopbackHttpServer::StalledListener stalled;
    ASSERT_TRUE(stalled.stalled());
    testsupport::TempDir dir;

    std::shared_ptr<orbalune::LevelLoadState> state;
    std::weak_ptr<orbalune::LevelLoadState> watched;
    {
        std::unique_ptr<LevelLoadHolder> host(new LevelLoadHolder());
        state = host->shared();
        watched = state;
        LevelDownload::start(jobFor(*host, "http://127.0.0.1:" + std::to_string(stalled.port()) + "/level?date=1",
                                    dir.path(), 300));
        // The host goes while the worker waits for its connection.
        host.reset();
    }
    ASSERT_TRUE(leveltest::waitForWorkers(state));
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        EXPECT_TRUE(state->released);
        EXPECT_EQ(state->record.status, 0) << "no status written after the host went";
    }
    EXPECT_TRUE(leveltest::filesIn(dir.path()).empty());

    // The worker lets go of the shared state as it ends.
    state.reset();
    EXPECT_TRUE(leveltest::waitUntilGone(watched));
}
