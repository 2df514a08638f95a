// The level download worker against the game thread, without a host: the
// game thread polls the shared record while a worker downloads, and the
// host's hold goes while a worker waits on a server that never answers,
// after which the worker touches no record and writes no file. Newer loads
// stop older workers, a stale reply never overwrites a newer pending load,
// and a server that drips its reply meets the whole download's deadline.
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
                              int timeoutMilliseconds, int deadlineMilliseconds = orbalune::LEVEL_DOWNLOAD_DEADLINE_MS)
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
        job.deadlineMilliseconds = deadlineMilliseconds;
        return job;
    }

    // A reply that comes whole, after a silence.
    LoopbackHttpServer::Answer delayed(const std::string& reply, int delayMilliseconds)
    {
        LoopbackHttpServer::Answer answer;
        answer.reply = reply;
        answer.delayMilliseconds = delayMilliseconds;
        return answer;
    }

    int workers(const LevelLoadHolder& holder)
    {
        std::lock_guard<std::mutex> lock(holder->mutex);
        return holder->workers;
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

TEST(LevelDownloadThreads, ADrippingServerMeetsTheDownloadsDeadline)
{
    // Every byte comes well within the time-out of a receive; only the
    // deadline of the whole download ends it. Both transfers share it: the
    // level file drips too.
    testsupport::TempDir dir;
    LoopbackHttpServer files({leveltest::dripping(leveltest::httpOk(std::string(2000, 'x')))});
    const std::string reply = leveltest::httpOk("url," + files.url("/l.bin"));
    const struct
    {
        const char* what;
        LoopbackHttpServer::Answer answer;
    } cases[] = {
        {"the reply drips", leveltest::dripping(leveltest::httpOk(std::string(2000, 'x')))},
        {"the level file drips", {reply}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer service({c.answer});
        LevelLoadHolder holder;
        LevelDownload::start(jobFor(holder, service.url("/level?date=1"), dir.path(), 5000, 1000));
        ASSERT_TRUE(leveltest::waitForWorkers(holder.shared()));
        std::lock_guard<std::mutex> lock(holder->mutex);
        EXPECT_EQ(holder->record.status, -1);
        EXPECT_EQ(holder->record.levelText.size(), 0);
    }
    EXPECT_TRUE(leveltest::filesIn(dir.path()).empty());
}

TEST(LevelDownloadThreads, ANewerLoadStopsTheOlderWorker)
{
    // However often a load is retried against a server that drips its
    // reply (with the default deadline, and a time-out of each receive
    // longer than the wait here), the older workers end: no more than the
    // newest one stays.
    testsupport::TempDir dir;
    LoopbackHttpServer slow({leveltest::dripping(leveltest::httpOk(std::string(2000, 'x')))});
    LevelLoadHolder holder;
    for (int retry = 0; retry < 50; ++retry)
    {
        LevelDownload::start(jobFor(holder, slow.url("/level?date=1"), dir.path(), 30000));
        ASSERT_TRUE(leveltest::waitForWorkers(holder.shared(), 1)) << "retry " << retry << ": " << workers(holder) << " workers";
    }

    // The last load, against a server that answers, completes.
    const std::string level = leveltest::sealLevel(dir, "theme = \"forest\"\nworld = {\n\n}\n");
    LoopbackHttpServer files({{leveltest::httpOk(level)}});
    LoopbackHttpServer service({{leveltest::httpOk("url," + files.url("/l.bin") + ",uid,last")}});
    LevelDownload::start(jobFor(holder, service.url("/level?date=1"), dir.path(), 5000));
    ASSERT_TRUE(leveltest::waitForWorkers(holder.shared()));
    std::lock_guard<std::mutex> lock(holder->mutex);
    EXPECT_EQ(holder->record.status, 3);
    EXPECT_EQ(std::string(holder->record.uid.c_str()), "last");
}

TEST(LevelDownloadThreads, AStaleReplyNeverOverwritesTheNewerPendingLoad)
{
    // The older load's server answers after 1 s, with a level that would
    // load; by then a newer load is pending, whose server answers after 4 s.
    testsupport::TempDir dir;
    const std::string level = leveltest::sealLevel(dir, "theme = \"old\"\nworld = {\n\n}\n");
    LoopbackHttpServer oldFiles({{leveltest::httpOk(level)}});
    LoopbackHttpServer oldService({delayed(leveltest::httpOk("url," + oldFiles.url("/l.bin") + ",uid,old"), 1000)});
    const std::string newLevel = leveltest::sealLevel(dir, "theme = \"new\"\nworld = {\n\n}\n");
    LoopbackHttpServer newFiles({{leveltest::httpOk(newLevel)}});
    LoopbackHttpServer newService({delayed(leveltest::httpOk("url," + newFiles.url("/l.bin") + ",uid,new"), 4000)});

    testsupport::TempDir root;
    LevelLoadHolder holder;
    LevelDownload::start(jobFor(holder, oldService.url("/level?date=1"), root.path(), 8000));
    // The older worker has asked before the newer load starts.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (oldService.requests().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(oldService.requests().size(), 1u);
    LevelDownload::start(jobFor(holder, newService.url("/level?date=1"), root.path(), 8000));

    // Once the older worker has ended, the newer load is still pending, untouched.
    ASSERT_TRUE(leveltest::waitForWorkers(holder.shared(), 1));
    {
        std::lock_guard<std::mutex> lock(holder->mutex);
        EXPECT_EQ(holder->record.status, 0);
        EXPECT_EQ(holder->record.levelText.size(), 0);
        EXPECT_EQ(std::string(holder->record.uid.c_str()), "");
    }
    EXPECT_TRUE(leveltest::filesIn(root.path()).empty());

    ASSERT_TRUE(leveltest::waitForWorkers(holder.shared()));
    std::lock_guard<std::mutex> lock(holder->mutex);
    EXPECT_EQ(holder->record.status, 3);
    EXPECT_EQ(std::string(holder->record.uid.c_str()), "new");
    EXPECT_EQ(archivetools::readFile(root.file("level.lua")), newLevel);
}
