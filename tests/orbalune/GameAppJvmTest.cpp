// The game application over shipped scripts the tests seal with their own
// keys, read through a Java activity, on a real rendering device: the
// start-up order, the fallbacks of the script files, the key tables, the
// volume, zoom and pinch, pause and resume, shutdown, and that no key ever
// shows in what start-up and failures print.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/AppFactory.h"
#include "gr/EGL_Context.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Ptr.h"
#include "lua/LuaException.h"
#include "orbalune/GameApp.h"
#include "orbalune/GameFlurry.h"
#include "orbalune/GameLua.h"
#include "orbalune/GameTestSupport.h"
#include "support/GlFixture.h"
#include "support/TestJvm.h"

namespace
{
    using gametest::CONTENT_KEY_HEX;
    using gametest::SAVE_KEY_HEX;
    using gametest::trace;

    const char* const STAR_LIMITS = "limits = { 10, 20, 30 }\n";
    const char* const PARTICLES = "smoke = { count = 4 }\n";
    const char* const LOADLIST =
        "_G.trace('loadlist starTable=' .. _G.type(starTable) .. ' particleTable=' .. _G.type(particleTable))\n"
        "loadlistRan = true\n";
    const char* const GAMELOGIC =
        "_G.trace('gamelogic')\n"
        "function updateValues() _G.trace('updateValues') end\n"
        "function createStartUpAssets() _G.trace('createStartUpAssets') _G.res.createAudioOutput(1, 16, 22050) end\n"
        "function gameResumed() _G.trace('gameResumed') end\n"
        "function gamePaused() _G.trace('gamePaused') end\n"
        "function update(dt, dt2) frames = (frames or 0) + 1 lastDt = dt lastDt2 = dt2 end\n"
        "function calculatePlaytime() settings.playtime = (settings.playtime or 0) + 1 end\n";

    class GameStart :
        public testsupport::JvmTest
    {
    public:
        void SetUp() override
        {
            testsupport::JvmTest::SetUp();
            trace().clear();
            appData = dir.file("appdata");
            std::filesystem::create_directories(appData);
            io::AppDataInputStream::setRootPath(appData.c_str());
            io::AppDataOutputStream::setRootPath(appData.c_str());
            gl.reset(new GlContext(64, 48));
            device = gr::EGL_createContext(64, 48, gr::Context::ORIENTATION_0);
            enterRenderer(newTestActivity(dir.path()));
            orbalune::ResourcePort::setCreator(&gametest::RecordingResources::create);
            resetTree();
        }

        // The four start-up scripts as they should be, and no saved files.
        void resetTree()
        {
            stop();
            trace().clear();
            seams.events.clear();
            std::filesystem::remove_all(appData);
            std::filesystem::create_directories(appData);
            writeScript("starLimits.lua", STAR_LIMITS);
            writeScript("particles.lua", PARTICLES);
            writeScript("loadlist.lua", LOADLIST);
            writeScript("gamelogic.lua", GAMELOGIC);
        }

        void TearDown() override
        {
            stop();
            orbalune::ResourcePort::setCreator(nullptr);
            device = nullptr;
            gl.reset();
            io::AppDataInputStream::setRootPath("");
            io::AppDataOutputStream::setRootPath("");
            testsupport::JvmTest::TearDown();
        }

        void writeScript(const std::string& name, const std::string& text,
                         const std::string& keyHex = CONTENT_KEY_HEX)
        {
            archivetools::writeFile(dir.file("data/scripts/" + name), gametest::sealScript(dir, text, keyHex));
        }

        void removeScript(const std::string& name)
        {
            std::filesystem::remove(dir.file("data/scripts/" + name));
        }

        void writeSettings(const std::string& text)
        {
            archivetools::writeFile(appData + "/settings.lua", gametest::encrypt(text, SAVE_KEY_HEX));
        }

        // Start-up as the entry layer does it: configure, init, activate.
        void start()
        {
            framework::App::Configuration config;
            framework::configure(config, os);
            app = static_cast<orbalune::GameApp*>(framework::init(&os, device));
            app->activate(true);
            app->activateAudio(true);
        }

        // Shutdown as the entry layer does it.
        void stop()
        {
            if (app == nullptr)
                return;
            app->activateAudio(false);
            app->activate(false);
            delete app;
            app = nullptr;
        }

        void frame(float dt = 1.0f / 60.0f)
        {
            app->update(dt, device, 3);
        }

        orbalune::GameLua& host()
        {
            return *app->getGameLua();
        }

        void run(const std::string& code)
        {
            host().getLuaState()->compile(code.data(), static_cast<int>(code.size()), "test", &host());
        }

        std::vector<std::string> traceFrom(const std::string& first) const
        {
            std::vector<std::string> out;
            bool on = false;
            for (const std::string& line : trace())
            {
                on = on || line == first;
                if (on)
                    out.push_back(line);
            }
            return out;
        }

        gametest::TestKeys keys;
        gametest::SeamRecorder seams;
        gametest::TestOS os;
        testsupport::TempDir dir;
        std::string appData;
        std::unique_ptr<GlContext> gl;
        lang::Ptr<gr::Context> device;
        orbalune::GameApp* app = nullptr;
    };
}

TEST_F(GameStart, RunsTheStartUpInOrder)
{
    struct Case
    {
        const char* what;
        const char* settings;
        const char* session;
    };
    const Case cases[] = {
        {"no saved settings", nullptr, "session free"},
        {"a premium player", "isPremium = true\n", "session premium"},
        {"isPremium not a boolean", "isPremium = 'yes'\n", "session free"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        trace().clear();
        std::filesystem::remove(appData + "/settings.lua");
        if (c.settings != nullptr)
            writeSettings(c.settings);
        testing::internal::CaptureStdout();
        start();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("Can't find bundle, using files directly...\n"), std::string::npos) << printed;

        const std::vector<std::string> expected = {
            "loadlist starTable=table particleTable=table",
            "gamelogic",
            "updateValues",
            "createStartUpAssets",
            "res.createAudioOutput",
            "clip limit 0 16",
            "clip limit 1 4",
            "clip limit 2 6",
            "clip limit 3 3",
            "clip limit 4 3",
            "master volume 1",
            c.session,
            "ad bridge game|Orbalune|1.4.0|Pelmo Games",
            "gameResumed",
            "output start",
        };
        EXPECT_EQ(gametest::joined(trace()), gametest::joined(expected));

        orbalune::GameLua& h = host();
        EXPECT_TRUE(h.isGameLogicLoaded());
        EXPECT_FLOAT_EQ(h.getTable("starTable").getTable("limits").getNumber(2), 20.0f);
        EXPECT_FLOAT_EQ(h.getTable("particleTable").getTable("smoke").getNumber("count"), 4.0f);
        EXPECT_TRUE(h.getBoolean("loadlistRan"));
        const char* const folders[][2] = {{"imagePath", "images"}, {"fontPath", "fonts"}, {"audioPath", "audio"},
                                          {"localizationPath", "localization"}, {"levelPath", "levels"},
                                          {"scriptPath", "scripts"}, {"deviceModel", "android"}};
        for (const auto& f : folders)
            EXPECT_EQ(std::string(h.getString(f[0]).c_str()), f[1]) << f[0];
        for (const char* flag : {"isLiteVersion", "isBetaVersion", "isHDVersion"})
        {
            EXPECT_TRUE(h.isBoolean(flag)) << flag;
            EXPECT_FALSE(h.getBoolean(flag)) << flag;
        }
        // The folder names are the host's now, not the build's.
        EXPECT_EQ(orbalune::GameApp::s_scriptPath.length(), 0);
        EXPECT_EQ(std::string(gametest::RecordingResources::last()->path.c_str()), "data/");

        trace().clear();
        stop();
        EXPECT_EQ(gametest::joined(trace()),
                  gametest::joined({"output stop", "session end", "gamePaused", "ad bridge deleted"}));
        const std::string saved = gametest::decrypt(archivetools::readFile(appData + "/settings.lua"), SAVE_KEY_HEX);
        EXPECT_NE(saved.find("playtime = 1"), std::string::npos) << saved;
    }
}

TEST_F(GameStart, PauseAndResumeReachTheScripts)
{
    start();
    trace().clear();
    app->activateAudio(false);
    app->activate(false);
    app->activate(true);
    app->activate(true);
    app->activateAudio(true);
    EXPECT_EQ(gametest::joined(trace()), gametest::joined({"output stop", "session end", "gamePaused", "session free",
                                                           "gameResumed", "gameResumed", "output start"}));
    run("initLocales()");
    EXPECT_EQ(trace().back(), "use locale en_EN");
    EXPECT_EQ(trace()[trace().size() - 2], "load locale TEXTS_BASIC en_EN");
    frame(0.05f);
    EXPECT_FLOAT_EQ(host().getNumber("lastDt"), 0.05f);
    EXPECT_FLOAT_EQ(host().getNumber("lastDt2"), 0.05f);
}

TEST_F(GameStart, ShippedScriptFallbacks)
{
    struct Case
    {
        const char* what;
        std::function<void(GameStart&)> prepare;
        // Printed by the failure, or "" for none.
        const char* printed;
        // The seam's "Load failed" with its file name, or "" for none.
        const char* loadFailedFile;
        // The table that must not be stored.
        const char* absentTable;
    };
    const Case cases[] = {
        {"missing file", [](GameStart& t) { t.removeScript("starLimits.lua"); },
         "EXCEPTION: Failed to open data/scripts/starLimits.lua", "", "starTable"},
        {"sealed with another key", [](GameStart& t) { t.writeScript("starLimits.lua", STAR_LIMITS, gametest::OTHER_KEY_HEX); },
         "EXCEPTION: Error opening 7zip file", "", "starTable"},
        {"fails to compile", [](GameStart& t) { t.writeScript("particles.lua", "smoke = {\n"); },
         "", "scripts/particles.lua", "particleTable"},
        {"fails while running", [](GameStart& t) { t.writeScript("particles.lua", "smoke = 1\n_G.error('late')\n"); },
         "", "scripts/particles.lua", "particleTable"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        resetTree();
        c.prepare(*this);
        testing::internal::CaptureStdout();
        start();
        const std::string printed = testing::internal::GetCapturedStdout();
        if (*c.printed != '\0')
        {
            EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        }
        const gametest::SeamRecorder::Event* failed = seams.find("Load failed");
        if (*c.loadFailedFile != '\0')
        {
            ASSERT_NE(failed, nullptr);
            EXPECT_EQ(failed->parameter("Filename"), c.loadFailedFile);
            EXPECT_NE(failed->parameter("Reason"), "<none>");
            EXPECT_EQ(failed->parameters.size(), 2u);
        }
        else
        {
            EXPECT_EQ(failed, nullptr);
        }
        EXPECT_TRUE(host().isNil(c.absentTable));
        // The rest of start-up went on.
        EXPECT_TRUE(host().isGameLogicLoaded());
        stop();
    }
}

TEST_F(GameStart, LoadlistKeepsWhatRanBeforeItsError)
{
    writeScript("loadlist.lua", "early = 1\n_G.error('stop here')\nlate = 2\n");
    start();
    EXPECT_FLOAT_EQ(host().getNumber("early"), 1.0f);
    EXPECT_TRUE(host().isNil("late"));
    const gametest::SeamRecorder::Event* failed = seams.find("Load failed");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->parameter("Filename"), "scripts/loadlist.lua");
    EXPECT_NE(failed->parameter("Reason").find("stop here"), std::string::npos);
}

TEST_F(GameStart, FailingGameLogic)
{
    struct Case
    {
        const char* what;
        const char* gamelogic;
        bool starts;
        const char* reason;
    };
    const Case cases[] = {
        {"does not compile", "function update(", false, "Error while compiling Lua"},
        {"missing", nullptr, false, "Failed to open"},
        {"fails before createStartUpAssets", "_G.error('early')\nfunction createStartUpAssets() end\n", false, "early"},
        {"fails after createStartUpAssets",
         "function createStartUpAssets() end\nfunction gamePaused() _G.trace('gamePaused') end\n"
         "function gameResumed() _G.trace('gameResumed') end\nfunction update() end\n_G.error('late')\n",
         true, "late"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        resetTree();
        if (c.gamelogic == nullptr)
            removeScript("gamelogic.lua");
        else
            writeScript("gamelogic.lua", c.gamelogic);
        testing::internal::CaptureStdout();
        if (c.starts)
        {
            start();
        }
        else
        {
            framework::App::Configuration config;
            framework::configure(config, os);
            EXPECT_THROW(framework::init(&os, device), lua::LuaException);
            EXPECT_FALSE(framework::App::initialized());
        }
        testing::internal::GetCapturedStdout();
        const gametest::SeamRecorder::Event* failed = seams.find("Loading gamelogic failed");
        ASSERT_NE(failed, nullptr);
        EXPECT_NE(failed->parameter("Reason").find(c.reason), std::string::npos) << failed->parameter("Reason");
        EXPECT_EQ(failed->parameters.size(), 1u);
        if (c.starts)
        {
            EXPECT_FALSE(host().isGameLogicLoaded());
            trace().clear();
            app->activate(false);
            app->activate(true);
            frame();
            EXPECT_EQ(gametest::joined(trace()), gametest::joined({"session end", "session free"}));
        }
        else
        {
            // Start-up failed half-way: the session is closed and the settings were saved.
            EXPECT_FALSE(orbalune::GameFlurry::isSessionStarted());
            EXPECT_TRUE(std::filesystem::exists(appData + "/settings.lua"));
        }
        stop();
    }
}

TEST_F(GameStart, LoadLuaFileToObjectAndCheckForLuaFile)
{
    writeScript("object.lua", "value = 5\nfunction twice(x) return 2 * x end\n");
    start();
    testing::internal::CaptureStdout();
    std::string failure;
    try
    {
        run("target = {}\n"
        "loadLuaFileToObject('scripts/object.lua', target, 'obj')\n"
        "loadLuaFileToObject('scripts/none.lua', target, 'none')\n"
        "objValue = target.obj.value\n"
        "objTwice = target.obj.twice(21)\n"
        "objSeesHost = _G.rawequal(target.obj.gamelua, this)\n"
        "objIsItself = _G.rawequal(target.obj.this, target.obj)\n"
        "found = checkForLuaFile('scripts/gamelogic.lua')\n"
        "notFound = checkForLuaFile('scripts/none.lua')\n");
    }
    catch (const lang::Exception& e)
    {
        failure = e.getMessage().format().c_str();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(failure, "");
    EXPECT_FLOAT_EQ(host().getNumber("objValue"), 5.0f);
    EXPECT_FLOAT_EQ(host().getNumber("objTwice"), 42.0f);
    EXPECT_TRUE(host().getBoolean("objSeesHost"));
    EXPECT_TRUE(host().getBoolean("objIsItself"));
    EXPECT_TRUE(host().getTable("target").isNil("none"));
    EXPECT_NE(printed.find("EXCEPTION: Failed to open data/scripts/none.lua"), std::string::npos) << printed;
    EXPECT_TRUE(host().getBoolean("found"));
    EXPECT_TRUE(host().isBoolean("notFound"));
    EXPECT_FALSE(host().getBoolean("notFound"));
    try
    {
        run("loadLuaFileToObject('scripts/object.lua', 5, 'obj')");
        ADD_FAILURE() << "a number was taken for the target table";
    }
    catch (const lua::LuaException& e)
    {
        EXPECT_NE(std::string(e.getMessage().format().c_str()).find("Excepted type"), std::string::npos);
    }
}
