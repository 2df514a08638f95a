#ifndef TESTS_ORBALUNE_LEVELTESTSUPPORT_H
#define TESTS_ORBALUNE_LEVELTESTSUPPORT_H

// Shared pieces of the level tests: a script host over a device with its
// data folders, HTTP answers of the level service, level files sealed the
// way the game reads them, and bounded waits for the download workers.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "orbalune/GameLua.h"
#include "orbalune/GameTestSupport.h"
#include "orbalune/LevelLoadData.h"
#include "support/LoopbackHttpServer.h"

namespace leveltest
{
    /**
     * A script host with its application, interpreter and resources; the
     * application data folder is appData (the process-wide root while the
     * parts live), shipped files are found under dataPath.
     */
    class HostParts
    {
    public:
        HostParts(gr::Context* device, const std::string& appData, const std::string& dataPath)
        {
            std::filesystem::create_directories(appData);
            io::AppDataInputStream::setRootPath(appData.c_str());
            io::AppDataOutputStream::setRootPath(appData.c_str());
            app.reset(new gametest::PlainApp());
            app->setDataPath(dataPath.c_str());
            lua = new lua::LuaState();
            resources = gametest::RecordingResources::create(lua, device);
            host = new orbalune::GameLua(app.get(), resources, lua, device);
        }

        ~HostParts()
        {
            host = nullptr;
            resources = nullptr;
            lua = nullptr;
            app.reset();
            io::AppDataInputStream::setRootPath("");
            io::AppDataOutputStream::setRootPath("");
        }

        HostParts(const HostParts&) = delete;
        HostParts& operator=(const HostParts&) = delete;

        // Runs script text with the host's table as its environment.
        void run(const std::string& code)
        {
            lua->compile(code.data(), static_cast<int>(code.size()), "test", host.ptr());
        }

        // "getLoadStatus" as the scripts call it.
        lua::LuaTable status()
        {
            run("loadStatus = getLoadStatus()");
            return host->getTable("loadStatus");
        }

        std::shared_ptr<orbalune::LevelLoadState> state() const
        {
            return host->levelState();
        }

        std::unique_ptr<gametest::PlainApp> app;
        lang::Ptr<lua::LuaState> lua;
        lang::Ptr<orbalune::ResourcePort> resources;
        lang::Ptr<orbalune::GameLua> host;
    };

    // An answer whose bytes drip out, each 100 ms after the last.
    inline testsupport::LoopbackHttpServer::Answer dripping(const std::string& reply)
    {
        testsupport::LoopbackHttpServer::Answer answer;
        answer.reply = reply;
        answer.dripMilliseconds = 100;
        return answer;
    }

    // An answer of 200 with the body and its Content-Length.
    inline std::string httpOk(const std::string& body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    // A level file as the game reads it: the text in a 7z archive, encrypted under the content key.
    inline std::string sealLevel(const testsupport::TempDir& dir, const std::string& text)
    {
        return gametest::sealScript(dir, text);
    }

    /** Waits (at most 20 s) until at most most download workers of the state run (none by default); false on the time-out. */
    inline bool waitForWorkers(const std::shared_ptr<orbalune::LevelLoadState>& state, int most = 0)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until)
        {
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->workers <= most)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    /** Waits (at most 20 s) until the state is gone, its last worker with it; false on the time-out. */
    inline bool waitUntilGone(const std::weak_ptr<orbalune::LevelLoadState>& state)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until)
        {
            if (state.expired())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The files a folder holds, recursively, by name relative to it.
    inline std::vector<std::string> filesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        if (!std::filesystem::exists(folder))
            return names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            if (entry.is_regular_file())
                names.push_back(std::filesystem::relative(entry.path(), folder).string());
        }
        return names;
    }
}

#endif // TESTS_ORBALUNE_LEVELTESTSUPPORT_H
