#ifndef TESTS_ORBALUNE_PHYSICSTESTSUPPORT_H
#define TESTS_ORBALUNE_PHYSICSTESTSUPPORT_H

// The physics tests' host: a script host over a real rendering device with
// the scripts' "objects" tables made, a resource port that records the
// rolling sounds, and small helpers to run script text and step frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "box2d/box2d.h"
#include "gr/EGL_Context.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Ptr.h"
#include "lua/LuaException.h"
#include "orbalune/GameLua.h"
#include "orbalune/GameTestSupport.h"
#include "support/GlFixture.h"

namespace physicstest
{
    // What the frame step asks of the sounds, as lines: "play <name> <volume> <loop> <track>",
    // "volume <id> <volume>", "stop <name>".
    class SoundResources :
        public gametest::RecordingResources
    {
    public:
        explicit SoundResources(lua::LuaState* state) :
            gametest::RecordingResources(state)
        {
        }

        int playAudio(const lang::String& name, float volume, bool loop, int track) override
        {
            sounds.push_back(std::string("play ") + name.c_str() + " " + number(volume) + (loop ? " loop" : " once") +
                             " " + std::to_string(track));
            playing.insert(++lastId);
            return lastId;
        }
        void stopAudio(const lang::String& name) override
        {
            sounds.push_back(std::string("stop ") + name.c_str());
        }
        bool isAudioPlaying(int id) const override
        {
            return playing.count(id) != 0;
        }
        void setClipVolume(int id, float volume) override
        {
            sounds.push_back("volume " + std::to_string(id) + " " + number(volume));
        }

        std::vector<std::string> sounds;
        std::set<int> playing;
        int lastId = 100;
    };

    class PhysicsHost :
        public GlFixture
    {
    protected:
        void SetUp() override
        {
            appData = dir.file("appdata");
            std::filesystem::create_directories(appData);
            io::AppDataInputStream::setRootPath(appData.c_str());
            io::AppDataOutputStream::setRootPath(appData.c_str());
            device = gr::EGL_createContext(width(), height(), gr::Context::ORIENTATION_0);
            app.reset(new gametest::PlainApp());
            lua = new lua::LuaState();
            sounds = new SoundResources(lua);
            host = new orbalune::GameLua(app.get(), sounds.ptr(), lua, device);
            savedTranslation = b2_maxTranslation;
            run("objects.world = {} objects.joints = {} removeBlocksCalls = 0\n"
                "function removeBlocks() removeBlocksCalls = removeBlocksCalls + 1 end\n"
                "function update() end\n"
                "function calculatePlaytime() end\n");
        }

        void TearDown() override
        {
            host = nullptr;
            sounds = nullptr;
            lua = nullptr;
            app.reset();
            device = nullptr;
            b2_maxTranslation = savedTranslation;
            b2_maxTranslationSquared = savedTranslation * savedTranslation;
            io::AppDataInputStream::setRootPath("");
            io::AppDataOutputStream::setRootPath("");
        }

        // Runs script text with the host's table as its environment; a
        // script error fails the test with its message and is rethrown.
        void run(const std::string& code)
        {
            try
            {
                compile(code);
            }
            catch (const lang::Exception& e)
            {
                ADD_FAILURE() << e.getMessage().format().c_str() << "\nin: " << code;
                throw;
            }
        }

        void compile(const std::string& code)
        {
            lua->compile(code.data(), static_cast<int>(code.size()), "test", host.ptr());
        }

        // The message of the script error the text raises ("" when none).
        std::string failure(const std::string& code)
        {
            try
            {
                compile(code);
            }
            catch (const lua::LuaException& e)
            {
                return e.getMessage().format().c_str();
            }
            return "";
        }

        float number(const std::string& expression)
        {
            run("__value = " + expression);
            return host->getNumber("__value");
        }

        bool boolean(const std::string& expression)
        {
            run("__value = " + expression);
            return host->getBoolean("__value");
        }

        orbalune::GameLua::RenderObjectData* object(const char* name)
        {
            return host->getObject(name);
        }

        b2Body* body(const char* name)
        {
            return host->getBody(name);
        }

        lua::LuaTable worldEntry(const char* name)
        {
            return host->getTable("objects").getTable("world").getTable(name);
        }

        // A fresh host, for one case of a table.
        void restart()
        {
            TearDown();
            SetUp();
        }

        // A frame with physics on.
        void frame(float dt)
        {
            host->setPhysicsEnabled(true);
            host->update(dt);
        }

        testsupport::TempDir dir;
        std::string appData;
        lang::Ptr<gr::Context> device;
        std::unique_ptr<gametest::PlainApp> app;
        lang::Ptr<lua::LuaState> lua;
        lang::Ptr<SoundResources> sounds;
        lang::Ptr<orbalune::GameLua> host;
        float savedTranslation = 2.0f;
    };
}

#endif // TESTS_ORBALUNE_PHYSICSTESTSUPPORT_H
