// Levels over a real rendering device, with the level service played by
// loopback servers: the replies and level files of the service and what
// they leave in the status and the cache, the request, refused and stalled
// connections, overlapping loads, the host going while a worker waits, and
// "loadLevel" publishing the pending level (or an empty table).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gr/EGL_Context.h"
#include "lua/LuaTable.h"
#include "orbalune/GameLua.h"
#include "orbalune/LevelLoadData.h"
#include "orbalune/LevelTestSupport.h"
#include "support/GlFixture.h"
#include "support/LoopbackHttpServer.h"

namespace
{
    using testsupport::LoopbackHttpServer;

    // Serves as the request's date field and, with ".lua" added, as the name of the cache file.
    const char* const LEVEL_ID = "20261226";
    const char* const LEVEL_TEXT =
        "theme = \"forest\"\n"
        "world = {\n    box1 = {\n        x = 1.5,\n        name = \"box1\",\n\n    },\n\n}\n";

    // Gives each test a script host on a real device with its own application data folder. The
    // helpers that reach the shared load state take its mutex, because a download worker may be
    // using the record at the same moment; the servers are made by the tests themselves, whose
    // addresses go in through setServiceAddress.
    class Levels :
        public GlFixture
    {
    protected:
        void SetUp() override
        {
            // A folder below dir rather than dir itself, so that listing appData shows what the
            // host and its workers wrote and nothing else a test puts into dir.
            appData = dir.file("appdata");
            device = gr::EGL_createContext(width(), height(), gr::Context::ORIENTATION_0);
            parts.reset(new leveltest::HostParts(device, appData, dir.file("data")));
        }

        // Lets the workers end before the host goes, so that none runs on into the next test. A
        // test that dropped parts itself skips this and has to wait through its own copy of the
        // state.
        void TearDown() override
        {
            if (parts)
            {
                EXPECT_TRUE(leveltest::waitForWorkers(parts->state()));
            }
            // The host and its resources were built on the device, so they go before it.
            parts.reset();
            device = nullptr;
        }

        orbalune::GameLua& host()
        {
            return *parts->host;
        }

        // The record as a failed reply must leave it; its url names a level file that would load.
        void seedRecord(const std::string& url = "old-url")
        {
            auto state = parts->state();
            std::lock_guard<std::mutex> lock(state->mutex);
            state->record.url = url.c_str();
            // The old values differ from what the replies bring, so a check can tell a field that
            // was left alone from one that was written: timeToNext stays 77 under a refused reply
            // and becomes -1 under an accepted one that names no time.
            state->record.today = "old-day";
            state->record.errorMsg = "old-msg";
            state->record.uid = "old-uid";
            state->record.error = 9;
            state->record.timeToNext = 77;
        }

        // The base has to end in "?", because the host appends its fields directly: "/level?"
        // becomes "/level?date=20261226&version=1.1.1".
        void setServiceAddress(const std::string& base)
        {
            host().setString("levelURLbase", base.c_str());
        }

        // "loadLevelFile" of a level that is not shipped, then the worker's end.
        lua::LuaTable loadAndWait(const char* id = LEVEL_ID)
        {
            parts->run(std::string("loadLevelFile('levels/daily', '") + id + "')");
            // Relies on the worker being counted by the time loadLevelFile returns: with a count
            // of 0 the wait ends at once, as it does when a cached level needs no worker. The
            // status read afterwards is the final one.
            EXPECT_TRUE(leveltest::waitForWorkers(parts->state()));
            return parts->status();
        }

        // Bounds a single wait on the server, not the whole download. The value stays in the state
        // for later loads of the same host, so tests set it before the load it is meant for.
        void setTimeOut(int milliseconds)
        {
            auto state = parts->state();
            std::lock_guard<std::mutex> lock(state->mutex);
            state->timeoutMilliseconds = milliseconds;
        }

        // Bounds the download as a whole, which is what stops a server that keeps each single
        // receive short by sending a byte now and then.
        void shortenDeadline(int milliseconds)
        {
            auto state = parts->state();
            std::lock_guard<std::mutex> lock(state->mutex);
            state->deadlineMilliseconds = milliseconds;
        }

        // Takes the id as the file name, so it fits ids without a folder part; "daily/20261226" is
        // cached as "20261226.lua", without its folder.
        std::string cacheFile(const char* id = LEVEL_ID) const
        {
            return appData + "/" + id + ".lua";
        }

        gametest::TestKeys keys;
        testsupport::TempDir dir;
        std::string appData;
        lang::Ptr<gr::Context> device;
        std::unique_ptr<leveltest::HostParts> parts;
    };

    // A key the table lacks is expected to read as an empty text, which is how the checks
    // recognise a level that was not published.
    std::string text(const lua::LuaTable& t, const char* key)
    {
        return t.getString(key).c_str();
    }

    // A whole HTTP answer with its placeholders filled: "{CHUNKED}" codes
    // the bytes after it in chunks of 7, "{LENGTH}" is the body's size.
    std::string filledAnswer(std::string answer)
    {
        // Chunks come before the length, since coding the body changes its size. A body of 17
        // bytes becomes chunks of 7, 7 and 3, then the closing chunk of 0.
        const size_t chunked = answer.find("{CHUNKED}");
        if (chunked != std::string::npos)
        {
            // 9 is the length of the placeholder itself.
            const std::string body = answer.substr(chunked + 9);
            answer.erase(chunked);
            for (size_t at = 0; at < body.size(); at += 7)
            {
                const std::string piece = body.substr(at, 7);
                // HTTP writes chunk sizes in hexadecimal. Pieces of at most 7 bytes read the same
                // in decimal, so to_string will do; pieces of 10 or more would need real
                // hexadecimal.
                answer += std::to_string(piece.size()) + "\r\n" + piece + "\r\n";
            }
            answer += "0\r\n\r\n";
        }
        const size_t length = answer.find("{LENGTH}");
        if (length != std::string::npos)
        {
            // The body starts behind the first blank line. Both answer.size() and this offset
            // still count the 8 characters of the placeholder in the head, so they cancel out:
            // with "abc" as the body the difference is 3, whatever the head's length.
            const size_t body = answer.find("\r\n\r\n") + 4;
            answer.replace(length, 8, std::to_string(answer.size() - body));
        }
        return answer;
    }
}

// Takes each case the whole way on one host: the script's load, the service's reply, the level
// file, the cache and finally loadLevel. As the host is shared, each round first removes the cache
// file and seeds the record again.
TEST_F(Levels, TheServiceRepliesAndLevelFilesEndInTheirStatus)
{
    struct Case
    {
        const char* what;
        // The reply's body ({FILE} stands for the level file's address), or a whole HTTP answer
        // (filledAnswer's placeholders too).
        std::string reply;
        bool replyIsAnswer;
        // The level file server's answer ({LEVEL} stands for the sealed level); empty: no server.
        std::string file;
        // 3 for a level that was downloaded and cached, -1 for a load that failed.
        int status;
        // The seeded address and the replied one are the same, so this reads {FILE} in every case.
        // What shows that a left-over url is not downloaded is fileRequests: "error 0 and no url"
        // expects 0 although the record still names a working file.
        const char* url;
        const char* today;
        // Whole seconds: 3600.7 is cut to 3600. An accepted reply without the item gives -1, a
        // refused one leaves the seeded 77.
        int timeToNext;
        // 0 after an accepted reply that names no error; the seeded 9 shows that the reply was
        // refused as a whole.
        int error;
        const char* errorMsg;
        const char* uid;
        bool cached;
        // Connections to the level file server; 0 means that the load ended with the service's
        // reply.
        int fileRequests;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: {LENGTH}\r\n\r\n{LEVEL}";
    // A reply is a list of name and value pairs, so three items, a trailing comma or an empty body
    // refuse it, and the record keeps its seeded values. An accepted reply writes the items it
    // carries and leaves the other texts: "old-msg" survives a success, and the refusal with a
    // message keeps "old-day" and "old-uid". Where the level file fails later, the reply's fields
    // have already been taken, hence error 0 and timeToNext -1 beside status -1.
    const Case cases[] =
    {
        {"the service's reply", "url,{FILE},today,2026-12-26,seconds-to-next,3600.7,uid,42", false, ok,
         3, "{FILE}", "2026-12-26", 3600, 0, "old-msg", "42", true, 1},
        {"a refusal with a message", "error,2,error-message,Come back tomorrow,seconds-to-next,60", false, ok,
         -1, "{FILE}", "old-day", 60, 2, "Come back tomorrow", "old-uid", false, 0},
        {"three items", "url,{FILE},today", false, ok, -1, "{FILE}", "old-day", 77, 9, "old-msg", "old-uid", false, 0},
        {"a trailing comma", "url,{FILE},", false, ok, -1, "{FILE}", "old-day", 77, 9, "old-msg", "old-uid", false, 0},
        {"an empty body", "", false, ok, -1, "{FILE}", "old-day", 77, 9, "old-msg", "old-uid", false, 0},
        // A reply of unknown length is read to its end.
        {"no Content-Length", "HTTP/1.1 200 OK\r\n\r\nurl,{FILE}", true, ok,
         3, "{FILE}", "old-day", -1, 0, "old-msg", "old-uid", true, 1},
        {"a chunked reply", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n{CHUNKED}url,{FILE},uid,44", true,
         ok, 3, "{FILE}", "old-day", -1, 0, "old-msg", "44", true, 1},
        // Header fields in any letter case, with or without the blank after the colon.
        {"a lower-case length", "HTTP/1.1 200 OK\r\ncontent-length: {LENGTH}\r\n\r\nurl,{FILE},uid,45", true, ok,
         3, "{FILE}", "old-day", -1, 0, "old-msg", "45", true, 1},
        {"a length without a blank", "HTTP/1.1 200 OK\r\nContent-Length:{LENGTH}\r\n\r\nurl,{FILE}", true, ok,
         3, "{FILE}", "old-day", -1, 0, "old-msg", "old-uid", true, 1},
        // Another field whose name ends like the length's does not cut the list.
        {"an X-Original-Content-Length", "HTTP/1.1 200 OK\r\nX-Original-Content-Length: 7\r\n"
                                         "Content-Length: {LENGTH}\r\n\r\nurl,{FILE},uid,46", true, ok,
         3, "{FILE}", "old-day", -1, 0, "old-msg", "46", true, 1},
        {"a level file of unknown length", "url,{FILE}", false, "HTTP/1.1 200 OK\r\n\r\n{LEVEL}",
         3, "{FILE}", "old-day", -1, 0, "old-msg", "old-uid", true, 1},
        {"a chunked level file", "url,{FILE}", false, "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n{CHUNKED}{LEVEL}",
         3, "{FILE}", "old-day", -1, 0, "old-msg", "old-uid", true, 1},
        {"a level file with a lower-case length", "url,{FILE}", false,
         "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:  {LENGTH}\r\n\r\n{LEVEL}",
         3, "{FILE}", "old-day", -1, 0, "old-msg", "old-uid", true, 1},
        // A user id that would break every later request refuses the whole reply.
        {"a user id with a blank", "url,{FILE},uid,4 2", false, ok,
         -1, "{FILE}", "old-day", 77, 9, "old-msg", "old-uid", false, 0},
        {"a user id with a line break", "uid,4\r\n2,url,{FILE}", false, ok,
         -1, "{FILE}", "old-day", 77, 9, "old-msg", "old-uid", false, 0},
        {"a user id with a query field in it", "url,{FILE},uid,42&version=9", false, ok,
         -1, "{FILE}", "old-day", 77, 9, "old-msg", "old-uid", false, 0},
        {"a line feed at the end", "url,{FILE},uid,42\n", false, ok,
         3, "{FILE}", "old-day", -1, 0, "old-msg", "42", true, 1},
        {"a carriage return and line feed at the end", "uid,42,url,{FILE}\r\n", false, ok,
         3, "{FILE}", "old-day", -1, 0, "old-msg", "42", true, 1},
        {"error 0 and no url", "today,2026-12-27,uid,43", false, ok,
         -1, "{FILE}", "2026-12-27", -1, 0, "old-msg", "43", false, 0},
        {"a level file cut short", "url,{FILE}", false,
         "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n{LEVEL}",
         -1, "{FILE}", "old-day", -1, 0, "old-msg", "old-uid", false, 1},
        {"a level file that is not sealed", "url,{FILE}", false, leveltest::httpOk("theme = \"plain\"\n"),
         -1, "{FILE}", "old-day", -1, 0, "old-msg", "old-uid", false, 1},
        {"a level file the server does not have", "url,{FILE}", false, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         -1, "{FILE}", "old-day", -1, 0, "old-msg", "old-uid", false, 1},
        {"a level whose text is refused", "url,{FILE}", false, "refused",
         -1, "{FILE}", "old-day", -1, 0, "old-msg", "old-uid", false, 1},
    };
    const std::string sealed = leveltest::sealLevel(dir, LEVEL_TEXT);
    // Sealed like a good level, so it gets through decryption and unpacking; what turns it down is
    // the call in its text.
    const std::string refused = leveltest::sealLevel(dir, "theme = \"forest\"\nx = f()\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A file left by the case before would be found in the cache, giving status 2 without a
        // request.
        std::filesystem::remove(cacheFile());

        // "refused" is a marker in the table for the sealed level made just above, which did not
        // exist when the table was built.
        std::string fileAnswer = c.file == "refused" ? leveltest::httpOk(refused) : c.file;
        auto replace = [](std::string s, const std::string& from, const std::string& to) {
            // The search goes on behind the inserted text, so a marker within that text is neither
            // replaced again nor able to keep the loop running.
            for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
                s.replace(at, from.size(), to);
            return s;
        };
        // The length goes in before the level, so the level's bytes are not searched for that
        // marker. filledAnswer comes last because the chunks have to be cut from the real level
        // bytes.
        fileAnswer = filledAnswer(replace(replace(fileAnswer, "{LENGTH}", std::to_string(sealed.size())), "{LEVEL}", sealed));
        LoopbackHttpServer files({{fileAnswer}});
        const std::string fileUrl = files.url("/levels/daily.bin");
        // Has to follow the start of the file server, whose address goes into the record.
        seedRecord(fileUrl);
        const std::string body = replace(c.reply, "{FILE}", fileUrl);
        LoopbackHttpServer service({{c.replyIsAnswer ? filledAnswer(body) : leveltest::httpOk(body)}});
        setServiceAddress(service.url("/level?"));

        lua::LuaTable status = loadAndWait();
        EXPECT_EQ(status.getNumber("status"), static_cast<float>(c.status));
        EXPECT_EQ(text(status, "url"), replace(c.url, "{FILE}", fileUrl));
        EXPECT_EQ(text(status, "today"), c.today);
        EXPECT_EQ(status.getNumber("timeToNext"), static_cast<float>(c.timeToNext));
        EXPECT_EQ(status.getNumber("error"), static_cast<float>(c.error));
        EXPECT_EQ(text(status, "errorMsg"), c.errorMsg);
        EXPECT_EQ(text(status, "uid"), c.uid);

        // Ends the test when no request came, as the next check reads the first entry; one request
        // also means that a failed load is not retried.
        ASSERT_EQ(service.requests().size(), 1u);
        // Compares the request line, up to the first line break. No uid field is expected although
        // the record holds "old-uid": the request takes the id from settings.uid, which is not set
        // here.
        EXPECT_EQ(service.requests()[0].substr(0, service.requests()[0].find("\r\n")),
                  std::string("GET /level?date=") + LEVEL_ID + "&version=1.1.1 HTTP/1.1");
        EXPECT_EQ(files.connections(), c.fileRequests);
        EXPECT_EQ(std::filesystem::exists(cacheFile()), c.cached);
        if (c.cached)
        {
            // The cache keeps the file as it was sent, still sealed, and not the text read from
            // it.
            EXPECT_EQ(archivetools::readFile(cacheFile()), sealed);
        }
        EXPECT_EQ(leveltest::filesIn(appData).size(), c.cached ? 1u : 0u) << "no temporary file stays";

        // What "loadLevel" then builds: the level, or nothing of it.
        parts->run("loaded = loadLevel('')");
        lua::LuaTable objects = host().getTable("loadedObjects");
        EXPECT_EQ(text(objects, "theme"), c.status == 3 ? "forest" : "");
        // True after a failed download as well: with no text pending, loadLevel publishes an empty
        // table and succeeds. False is kept for a pending text that is refused.
        EXPECT_TRUE(host().getBoolean("loaded"));
    }
}

TEST_F(Levels, ADownloadedLevelIsFoundInTheCacheWithoutConnecting)
{
    // The cache file is named by the file-name part of the id, written and read.
    const std::string sealed = leveltest::sealLevel(dir, LEVEL_TEXT);
    {
        // Both servers end with this block, so the later loads cannot reach them.
        LoopbackHttpServer files({{leveltest::httpOk(sealed)}});
        LoopbackHttpServer service({{leveltest::httpOk("url," + files.url("/l.bin"))}});
        setServiceAddress(service.url("/level?"));
        EXPECT_EQ(loadAndWait("daily/20261226").getNumber("status"), 3.0f);
    }
    EXPECT_EQ(leveltest::filesIn(appData), std::vector<std::string>{"20261226.lua"});
    // Nothing listens any more: the cache answers at once.
    setServiceAddress("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/level?");
    parts->run("loadLevelFile('levels/daily', 'daily/20261226')");
    // 2 means found without a download. It is read without waiting for a worker; a load that had
    // gone to the closed port would end at -1.
    EXPECT_EQ(parts->status().getNumber("status"), 2.0f);
    parts->run("loaded = loadLevel('')");
    EXPECT_EQ(text(host().getTable("loadedObjects"), "theme"), "forest");
    EXPECT_EQ(host().getTable("loadedObjects").getTable("world").getTable("box1").getNumber("x"), 1.5f);

    // A cached file whose level text is refused is not taken; the service is asked instead.
    archivetools::writeFile(cacheFile(), leveltest::sealLevel(dir, "while true do end\n"));
    // The closed port makes the difference visible: -1 shows that the service was asked, where an
    // accepted cache file would have given 2.
    EXPECT_EQ(loadAndWait().getNumber("status"), -1.0f);
}

TEST_F(Levels, ConnectionsRefusedOrStalledEndNotLoaded)
{
    seedRecord();
    setServiceAddress("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/level?");
    lua::LuaTable status = loadAndWait();
    EXPECT_EQ(status.getNumber("status"), -1.0f);
    // A connection that fails leaves the fields of the earlier reply alone.
    EXPECT_EQ(text(status, "uid"), "old-uid");

    LoopbackHttpServer::StalledListener stalled;
    ASSERT_TRUE(stalled.stalled());
    // Keeps the stalled loads short; the server takes no part in ending them.
    setTimeOut(300);
    setServiceAddress("http://127.0.0.1:" + std::to_string(stalled.port()) + "/level?");
    const auto started = std::chrono::steady_clock::now();
    parts->run(std::string("loadLevelFile('levels/daily', '") + LEVEL_ID + "')");
    // Has to be read within the 300 ms time-out, while the load is still pending.
    EXPECT_EQ(parts->status().getNumber("status"), 0.0f) << "the scripts poll while the worker waits";
    // Starts a second load of the same id, which makes the first one stale; the -1 checked next is
    // the second load's own.
    status = loadAndWait();
    EXPECT_EQ(status.getNumber("status"), -1.0f);
    // A little below the 300 ms time-out to allow for timer slack, yet long enough to tell a
    // time-out from a connection refused at once.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    EXPECT_TRUE(leveltest::filesIn(appData).empty());

    // An address the client refuses to use.
    setServiceAddress("http://127.0.0.1:0/level?");
    EXPECT_EQ(loadAndWait().getNumber("status"), -1.0f);
}

TEST_F(Levels, TheRequestCarriesTheStoredUserIdOnlyWhenItIsAText)
{
    struct Case
    {
        const char* what;
        const char* settingsUid;
        const char* query;
    };
    // A number is left out rather than turned into text, and an empty text counts as no id, so
    // neither adds a uid field.
    const Case cases[] =
    {
        {"absent", nullptr, "date=7&version=1.1.1"},
        {"empty", "settings.uid = ''", "date=7&version=1.1.1"},
        {"a number", "settings.uid = 42", "date=7&version=1.1.1"},
        {"a text", "settings.uid = 'abc42'", "date=7&version=1.1.1&uid=abc42"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The host is shared by the cases, so the id of the one before has to go first.
        parts->run("settings.uid = nil");
        if (c.settingsUid != nullptr)
            parts->run(c.settingsUid);
        // An error reply ends the load without a level file; the request is what matters here.
        LoopbackHttpServer service({{leveltest::httpOk("error,1")}});
        setServiceAddress(service.url("/daily.php?"));
        loadAndWait("7");
        ASSERT_EQ(service.requests().size(), 1u);
        EXPECT_EQ(service.requests()[0].substr(0, service.requests()[0].find("\r\n")),
                  std::string("GET /daily.php?") + c.query + " HTTP/1.1");
    }
}

TEST_F(Levels, OfOverlappingLoadsTheNewerWins)
{
    // The first load's worker waits on a server that never answers.
    LoopbackHttpServer::StalledListener stalled;
    ASSERT_TRUE(stalled.stalled());
    // Limits how long the first worker can hang on, so that the wait for both stays short.
    setTimeOut(400);
    setServiceAddress("http://127.0.0.1:" + std::to_string(stalled.port()) + "/level?");
    parts->run("loadLevelFile('levels/daily', 'first')");

    const std::string sealed = leveltest::sealLevel(dir, LEVEL_TEXT);
    LoopbackHttpServer files({{leveltest::httpOk(sealed)}});
    LoopbackHttpServer service({{leveltest::httpOk("url," + files.url("/l.bin") + ",uid,second")}});
    setServiceAddress(service.url("/level?"));
    // Waits until no worker is left, the first load's included, so the status is read after the
    // stale worker had its last chance to write.
    lua::LuaTable status = loadAndWait("second");

    // Both workers have ended; the first one's time-out changed nothing.
    EXPECT_EQ(status.getNumber("status"), 3.0f);
    EXPECT_EQ(text(status, "uid"), "second");
    // No "first.lua" either: the stale load leaves no file.
    EXPECT_EQ(leveltest::filesIn(appData), std::vector<std::string>{"second.lua"});

    // A shipped or cached level found later makes a running download stale too.
    setServiceAddress("http://127.0.0.1:" + std::to_string(stalled.port()) + "/level?");
    parts->run("loadLevelFile('levels/daily', 'third')");
    parts->run("loadLevelFile('levels/daily', 'second')");
    // "second" was cached by the load above, so it is answered at once while the worker for
    // "third" still waits on the stalled server.
    EXPECT_EQ(parts->status().getNumber("status"), 2.0f);
    ASSERT_TRUE(leveltest::waitForWorkers(parts->state()));
    // Read again now that the stale worker has ended: had it still reported its failure, this
    // would be -1.
    EXPECT_EQ(parts->status().getNumber("status"), 2.0f);
}

TEST_F(Levels, RetriesAgainstADrippingServerKeepOneWorkerAndTheLastEndsAtItsDeadline)
{
    // Every byte comes well within the time-out of a receive, which is
    // longer than the waits here (the server drips to one client at a time).
    LoopbackHttpServer slow({leveltest::dripping(leveltest::httpOk(std::string(2000, 'x')))});
    setServiceAddress(slow.url("/level?"));
    seedRecord();
    // Longer than the 20 s that waitForWorkers allows, so a worker that ends within the wait was
    // not ended by this time-out.
    setTimeOut(30000);
    for (int retry = 0; retry < 50; ++retry)
    {
        SCOPED_TRACE(retry);
        // The first 49 loads keep the default deadline, so that what ends them is the newer load.
        // The last has no successor and needs the short one: at 100 ms a byte, the 2000 bytes of
        // the body alone would take 200 s.
        if (retry == 49)
            shortenDeadline(1000);
        parts->run(std::string("loadLevelFile('levels/daily', '") + LEVEL_ID + "')");
        ASSERT_TRUE(leveltest::waitForWorkers(parts->state(), 1)) << "the older workers stop";
    }
    // Waits for none at all, unlike the loop, which lets the newest worker run.
    ASSERT_TRUE(leveltest::waitForWorkers(parts->state()));
    lua::LuaTable status = parts->status();
    EXPECT_EQ(status.getNumber("status"), -1.0f);
    // The reply never came whole, so nothing of it reached the record.
    EXPECT_EQ(text(status, "uid"), "old-uid");
    EXPECT_TRUE(leveltest::filesIn(appData).empty());
}

TEST_F(Levels, AUserIdThatWouldBreakTheRequestIsNotSent)
{
    LoopbackHttpServer service({{leveltest::httpOk("error,1")}});
    setServiceAddress(service.url("/daily.php?"));
    // The doubled backslashes leave the escapes to the script, which turns them into a real line
    // break within settings.uid.
    for (const char* uid : {"a b", "a\\r\\nX-Injected: 1", "a&date=1", "a#"})
    {
        SCOPED_TRACE(uid);
        parts->run(std::string("settings.uid = '") + uid + "'");
        EXPECT_EQ(loadAndWait("7").getNumber("status"), -1.0f);
    }
    // The check that counts: the server's "error,1" would also end in -1, so the status alone does
    // not show that the id was refused before connecting.
    EXPECT_EQ(service.connections(), 0);
}

TEST_F(Levels, TheHostGoesAtOnceWhileAWorkerWaitsAndTheWorkerWritesNothing)
{
    LoopbackHttpServer::StalledListener stalled;
    ASSERT_TRUE(stalled.stalled());
    // Must stay well above the 1500 ms allowed below: a host that waited for its worker would need
    // about 2000 ms to go and fail that check.
    setTimeOut(2000);
    setServiceAddress("http://127.0.0.1:" + std::to_string(stalled.port()) + "/level?");
    parts->run("loadLevelFile('levels/daily', 'gone')");

    // Holds the state beyond the host, which can no longer be asked for it after the reset.
    std::shared_ptr<orbalune::LevelLoadState> state = parts->state();
    const auto started = std::chrono::steady_clock::now();
    parts.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500)) << "the host waits for no worker";
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        EXPECT_TRUE(state->released);
        // Still 1, so the worker really was waiting when the host went, and the checks below cover
        // what it does afterwards.
        EXPECT_EQ(state->workers, 1);
    }
    ASSERT_TRUE(leveltest::waitForWorkers(state));
    std::lock_guard<std::mutex> lock(state->mutex);
    // 0 is the pending status set by the load; a time-out written to the record would have made it
    // -1.
    EXPECT_EQ(state->record.status, 0) << "the record was not touched after the host went";
    // Only the settings the host saves as it goes.
    EXPECT_EQ(leveltest::filesIn(dir.path()), std::vector<std::string>{"appdata/settings.lua"});
}

TEST_F(Levels, LoadLevelPublishesThePendingTextOrAnEmptyTable)
{
    // Puts a text where a finished download leaves its own, so that loadLevel can be tested
    // without a server.
    auto setPending = [this](const std::string& text) {
        auto state = parts->state();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->record.levelText = testsupport::bytesOf(text);
    };

    setPending(LEVEL_TEXT);
    parts->run("loaded = loadLevel('')");
    EXPECT_TRUE(host().getBoolean("loaded"));
    EXPECT_EQ(text(host().getTable("loadedObjects"), "theme"), "forest");
    // The text is consumed: a second load finds none.
    parts->run("loaded = loadLevel('')");
    EXPECT_TRUE(host().getBoolean("loaded"));
    // An empty table and not the forest level again, so the earlier objects are replaced even when
    // there is nothing to load.
    EXPECT_EQ(host().getTable("loadedObjects").size(), 0);

    // A refused text never leaves the previous level's objects in place.
    setPending(LEVEL_TEXT);
    // Gives the first refused text a loaded level to clear away; the texts after it start from the
    // empty table.
    parts->run("loadLevel('')");
    // A method call, a loop and the opening bytes of a precompiled Lua chunk. The first begins
    // with a valid theme line, so the empty table also shows that the part before the refused line
    // is not published.
    for (const char* refused : {"theme = \"forest\"\nx = ('x'):rep(9)\n", "while true do end", "\x1bLuaQ"})
    {
        SCOPED_TRACE(refused);
        setPending(refused);
        parts->run("loaded = loadLevel('')");
        EXPECT_FALSE(host().getBoolean("loaded"));
        EXPECT_EQ(host().getTable("loadedObjects").size(), 0);
    }
}
