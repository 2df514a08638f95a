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
    // Reports the types of both tables at the moment it runs, which proves that the star limits
    // and particles were loaded before it. Plain names such as loadlistRan land in the host's
    // table, while the interpreter's own globals are reached through _G.
    const char* const LOADLIST =
        "_G.trace('loadlist starTable=' .. _G.type(starTable) .. ' particleTable=' .. _G.type(particleTable))\n"
        "loadlistRan = true\n";
    // Each callback leaves a line in the trace, so the tests can compare whole call orders. The
    // function calculatePlaytime also uses the resource port and changes the settings, which makes
    // two things visible at shutdown: that the port is still there and that the settings are saved
    // after this call.
    const char* const GAMELOGIC =
        "_G.trace('gamelogic')\n"
        "function updateValues() _G.trace('updateValues') end\n"
        "function createStartUpAssets() _G.trace('createStartUpAssets') _G.res.createAudioOutput(1, 16, 22050) end\n"
        "function gameResumed() _G.trace('gameResumed') end\n"
        "function gamePaused() _G.trace('gamePaused') end\n"
        "function update(dt, dt2) frames = (frames or 0) + 1 lastDt = dt lastDt2 = dt2 end\n"
        "function calculatePlaytime()\n"
        "    _G.res.setMasterVolume(0.5) _G.trace('calculatePlaytime')\n"
        "    settings.playtime = (settings.playtime or 0) + 1\n"
        "end\n";

    // Fixture that runs one application at a time over sealed scripts in a temporary folder. A
    // test writes its scripts or settings, calls start(), acts through app, host() or run(), and
    // reads the results from the shared trace, the seam events and the host's tables. Files must
    // be written before start(), which reads them.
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
            // Puts the recording port in place of the real one; it must be set before the first
            // start-up creates a port.
            orbalune::ResourcePort::setCreator(&gametest::RecordingResources::create);
            resetTree();
        }

        // The four start-up scripts as they should be, and no saved files.
        void resetTree()
        {
            // The application goes first because its shutdown writes settings.lua and adds trace
            // lines. Stopping it after the clean-up would leave both behind for the next case.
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
            // Shutdown still needs the device, the GL context and the saved-data path, so they are
            // taken down after it, the device before the context it draws through.
            stop();
            orbalune::ResourcePort::setCreator(nullptr);
            device = nullptr;
            gl.reset();
            io::AppDataInputStream::setRootPath("");
            io::AppDataOutputStream::setRootPath("");
            testsupport::JvmTest::TearDown();
        }

        // A key other than the default gives a file that exists but cannot be opened by the
        // application.
        void writeScript(const std::string& name, const std::string& text,
                         const std::string& keyHex = CONTENT_KEY_HEX)
        {
            archivetools::writeFile(dir.file("data/scripts/" + name), gametest::sealScript(dir, text, keyHex));
        }

        void removeScript(const std::string& name)
        {
            std::filesystem::remove(dir.file("data/scripts/" + name));
        }

        // Encrypted with the save key, as the application expects its saved tables. It takes
        // effect at the next start().
        void writeSettings(const std::string& text)
        {
            archivetools::writeFile(appData + "/settings.lua", gametest::encrypt(text, SAVE_KEY_HEX));
        }

        // Start-up as the entry layer does it: configure, init, activate.
        void start()
        {
            framework::App::Configuration config;
            framework::configure(config, os);
            // When init throws, the assignment does not happen and app stays null, so a later
            // stop() has nothing to do.
            app = static_cast<orbalune::GameApp*>(framework::init(&os, device));
            app->activate(true);
            app->activateAudio(true);
        }

        // Shutdown as the entry layer does it.
        void stop()
        {
            // Makes stop() harmless before the first start, after a failed one and when called
            // twice, which resetTree() and TearDown() rely on.
            if (app == nullptr)
                return;
            // Audio is stopped before the application is deactivated, the reverse of start(); the
            // trace shows this as "output stop" ahead of "session end".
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

        // Runs the text with the host as its environment, so names it assigns can be read back
        // through host(). An error in the script reaches the caller as an exception.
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
        // Declared after gl, so it is also released before it if the members are destroyed without
        // TearDown().
        lang::Ptr<gr::Context> device;
        // Owned by the fixture between start() and stop(), and null whenever no application runs.
        orbalune::GameApp* app = nullptr;
    };
}

// Compares the complete trace of start-up and then of shutdown, so an extra, missing or moved call
// fails the test. The cases differ only in the saved settings, which decide the kind of session;
// an isPremium that is not a boolean counts as free.
TEST_F(GameStart, RunsTheStartUpInOrder)
{
    struct Case
    {
        const char* what;
        // Null means that no settings file exists.
        const char* settings;
        const char* session;
    };
    const Case cases[] = {
        {"no saved settings", nullptr, "session free"},
        {"a premium player", "isPremium = true\n", "session premium"},
        {"isPremium not a boolean", "isPremium = \"yes\"\n", "session free"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        trace().clear();
        // The shutdown of the case before has saved its settings here. Left in place, they would
        // raise playtime to 2 in the next run, where 1 is expected below.
        std::filesystem::remove(appData + "/settings.lua");
        if (c.settings != nullptr)
            writeSettings(c.settings);
        testing::internal::CaptureStdout();
        start();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("Can't find bundle, using files directly...\n"), std::string::npos) << printed;

        // The last two lines come from start() itself: activate(true) calls the script's
        // gameResumed and activateAudio(true) starts the output, which the script created earlier
        // in createStartUpAssets.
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
        // The values sit in a table for each file, not directly in the host. Lua counts from 1, so
        // index 2 is the second limit, 20.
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
            // The type is checked apart from the value, so that a flag nobody set does not pass
            // for false.
            EXPECT_TRUE(h.isBoolean(flag)) << flag;
            EXPECT_FALSE(h.getBoolean(flag)) << flag;
        }
        // The folder names are the host's now, not the build's.
        EXPECT_EQ(orbalune::GameApp::s_scriptPath.length(), 0);
        EXPECT_EQ(std::string(gametest::RecordingResources::last()->path.c_str()), "data/");

        // From here on the trace holds shutdown only.
        trace().clear();
        stop();
        // The scripts still reach "res" while the host shuts down.
        EXPECT_EQ(gametest::joined(trace()),
                  gametest::joined({"output stop", "session end", "gamePaused", "ad bridge deleted",
                                    "master volume 0.5", "calculatePlaytime", "resources released"}));
        // Finding the raised playtime in the decrypted file proves that calculatePlaytime ran
        // before the settings were written, and that they were written with the save key.
        const std::string saved = gametest::decrypt(archivetools::readFile(appData + "/settings.lua"), SAVE_KEY_HEX);
        EXPECT_NE(saved.find("playtime = 1"), std::string::npos) << saved;
    }
}

// Pausing and resuming reach both the session and the scripts, while the audio output follows its
// own pair of calls.
TEST_F(GameStart, PauseAndResumeReachTheScripts)
{
    start();
    trace().clear();
    app->activateAudio(false);
    app->activate(false);
    app->activate(true);
    // A repeated activate(true) calls gameResumed again but opens no second session, as the
    // expected trace shows.
    app->activate(true);
    app->activateAudio(true);
    EXPECT_EQ(gametest::joined(trace()), gametest::joined({"output stop", "session end", "gamePaused", "session free",
                                                           "gameResumed", "gameResumed", "output start"}));
    // With no language chosen here the locale is en_EN, and its texts are loaded before it is put
    // to use.
    run("initLocales()");
    EXPECT_EQ(trace().back(), "use locale en_EN");
    EXPECT_EQ(trace()[trace().size() - 2], "load locale TEXTS_BASIC en_EN");
    // Both arguments of the script's update get the same unscaled frame time.
    frame(0.05f);
    EXPECT_FLOAT_EQ(host().getNumber("lastDt"), 0.05f);
    EXPECT_FLOAT_EQ(host().getNumber("lastDt2"), 0.05f);
}

// A file that cannot be opened or decrypted is only printed, while one that opens but fails in Lua
// is reported as a "Load failed" event. In both cases its table stays unset and start-up carries
// on.
TEST_F(GameStart, ShippedScriptFallbacks)
{
    struct Case
    {
        const char* what;
        // Runs after resetTree(), so it spoils one file of an otherwise complete set.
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
        // Also drops the events of the case before; otherwise the search for "Load failed" could
        // find an old one.
        resetTree();
        c.prepare(*this);
        testing::internal::CaptureStdout();
        start();
        const std::string printed = testing::internal::GetCapturedStdout();
        // An empty expectation is not checked, so further output in those cases does not fail the
        // test.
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
            // Exactly the file name and the reason, so nothing else is sent along with the event.
            EXPECT_EQ(failed->parameters.size(), 2u);
        }
        else
        {
            EXPECT_EQ(failed, nullptr);
        }
        // Holds even for the script that set smoke before its error: a table file counts as a
        // whole or not at all.
        EXPECT_TRUE(host().isNil(c.absentTable));
        // The rest of start-up went on.
        EXPECT_TRUE(host().isGameLogicLoaded());
        stop();
    }
}

// Unlike the table files, loadlist.lua runs directly in the host, so what it assigned before the
// error remains and only the rest is lost.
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

// What decides is whether createStartUpAssets was defined when the script failed. Without it init
// throws; with it the application starts, but the game logic counts as not loaded and its
// callbacks are left alone.
TEST_F(GameStart, FailingGameLogic)
{
    struct Case
    {
        const char* what;
        // Null means that the file is removed.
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
            // Called directly instead of through start(), so the exception is caught right at init
            // and app stays null.
            EXPECT_THROW(framework::init(&os, device), lua::LuaException);
            // A failed init must leave no registered application behind, since the next case
            // initializes again.
            EXPECT_FALSE(framework::App::initialized());
        }
        // Only ends the capture; the text itself is not examined here.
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
            // The script did define gamePaused and gameResumed, yet neither shows up in the trace:
            // only the session is closed and reopened.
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

// Loads a script into a field of a given table and checks what its environment offers: its own
// values, the host as gamelua and itself as this.
TEST_F(GameStart, LoadLuaFileToObjectAndCheckForLuaFile)
{
    writeScript("object.lua", "value = 5\nfunction twice(x) return 2 * x end\n");
    start();
    testing::internal::CaptureStdout();
    // An exception is kept as text until the capture has ended. Letting it leave the test directly
    // would keep standard output captured.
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
    // A missing file is printed and leaves the field unset; it does not stop the script that asked
    // for it.
    EXPECT_TRUE(host().getTable("target").isNil("none"));
    EXPECT_NE(printed.find("EXCEPTION: Failed to open data/scripts/none.lua"), std::string::npos) << printed;
    EXPECT_TRUE(host().getBoolean("found"));
    // Tells a real false from nil, which a script would treat alike in a condition.
    EXPECT_TRUE(host().isBoolean("notFound"));
    EXPECT_FALSE(host().getBoolean("notFound"));
    try
    {
        run("loadLuaFileToObject('scripts/object.lua', 5, 'obj')");
        // Reached only when the call above did not throw.
        ADD_FAILURE() << "a number was taken for the target table";
    }
    catch (const lua::LuaException& e)
    {
        EXPECT_NE(std::string(e.getMessage().format().c_str()).find("Excepted type"), std::string::npos);
    }
}

// Start-up gives every key a false entry in all three tables. After that only some keys follow the
// input at each frame, and the steps show which of the tested ones do.
TEST_F(GameStart, KeyTables)
{
    start();
    orbalune::GameLua& h = host();
    // Pointers to the host's own tables, so the loops and steps below see each change without
    // fetching them again.
    lua::LuaTable* tables[] = {&h.keyPressed(), &h.keyReleased(), &h.keyHold()};
    for (int key = 0; key < framework::App::KEY_COUNT; ++key)
    {
        const char* name = framework::App::toString(static_cast<framework::App::KeyType>(key));
        for (lua::LuaTable* t : tables)
        {
            EXPECT_TRUE(t->isBoolean(name)) << name;
            EXPECT_FALSE(t->getBoolean(name)) << name;
        }
    }

    struct Step
    {
        const char* what;
        // Done just before the frame whose result is checked. The steps share one running
        // application, so each starts from the state the last one left.
        std::function<void(GameStart&)> between;
        const char* key;
        bool pressed, released, hold;
    };
    const Step steps[] = {
        {"back pressed and released between frames",
         [](GameStart& t) {
             // A press and a release that both fall between two frames are still both reported,
             // though the key is no longer held. A quick tap is therefore not lost.
             t.app->keyDown(framework::App::KEY_BACK);
             t.app->setKeyDown(framework::App::KEY_BACK, true);
             t.app->keyUp(framework::App::KEY_BACK);
             t.app->setKeyDown(framework::App::KEY_BACK, false);
         },
         "KEY_BACK", true, true, false},
        {"the frame after", [](GameStart&) {}, "KEY_BACK", false, false, false},
        {"touch down", [](GameStart& t) {
             t.app->keyDown(framework::App::LBUTTON);
             t.app->setKeyDown(framework::App::LBUTTON, true);
         },
         "LBUTTON", true, false, true},
        {"held", [](GameStart&) {}, "LBUTTON", false, false, true},
        {"menu written by a script is refreshed", [](GameStart& t) { t.run("keyPressed.KEY_MENU = true"); },
         "KEY_MENU", false, false, false},
        {"other keys are never refreshed", [](GameStart& t) {
             // Real input on this key leaves its entries false, and the value a script writes for
             // ESCAPE is still true one frame later, in the next step. KEY_MENU, in contrast, was
             // overwritten within one frame.
             t.app->keyDown(framework::App::A);
             t.app->setKeyDown(framework::App::A, true);
             t.run("keyPressed.ESCAPE = true");
         },
         "A", false, false, false},
        {"a script's value of another key stays", [](GameStart&) {}, "ESCAPE", true, false, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        s.between(*this);
        frame();
        EXPECT_EQ(h.keyPressed().getBoolean(s.key), s.pressed);
        EXPECT_EQ(h.keyReleased().getBoolean(s.key), s.released);
        EXPECT_EQ(h.keyHold().getBoolean(s.key), s.hold);
    }
}

// Each case gets a fresh tree and its own start-up, so volume and zoom begin from the saved
// settings or the defaults. The volume moves in steps of 0.1 between 0 and 1, and the zoom scale
// stays between 0.01 and 100.
TEST_F(GameStart, VolumeZoomAndPinch)
{
    typedef std::function<void(GameStart&)> Step;
    struct Case
    {
        const char* what;
        // Null starts without a settings file.
        const char* settings;
        bool silent;
        Step act;
    };
    // Asks for the latest port on every call, because each start-up creates a new one.
    auto volume = []() { return gametest::RecordingResources::last()->volume; };
    auto touch = [](GameStart& t, int id, int x, int y, bool begin) {
        if (begin)
            t.app->touchBegan(framework::TouchEvent(id, x, y));
        else
            t.app->touchMoved(framework::TouchEvent(id, x, y));
    };
    const Case cases[] = {
        {"0.95 up gives 1", "volume = 0.95\n", false, [&](GameStart& t) {
             // The saved volume is already in force before the first frame. The step would lead to
             // 1.05 and is cut to 1, and the new value is written back to the settings.
             EXPECT_FLOAT_EQ(volume(), 0.95f);
             t.app->keyDown(framework::App::VOLUME_UP);
             t.frame();
             EXPECT_FLOAT_EQ(volume(), 1.0f);
             EXPECT_FLOAT_EQ(t.host().getTable("settings").getNumber("volume"), 1.0f);
         }},
        {"up and down in one frame", "volume = 0.5\n", false, [&](GameStart& t) {
             t.app->keyDown(framework::App::VOLUME_UP);
             t.app->keyDown(framework::App::VOLUME_DOWN);
             t.frame();
             EXPECT_FLOAT_EQ(volume(), 0.5f);
             // A second frame without input shows that neither key press is left over.
             t.frame();
             EXPECT_FLOAT_EQ(volume(), 0.5f);
         }},
        {"ADD written by a script steps every frame it stays", "volume = 0.5\n", false, [&](GameStart& t) {
             // ADD is not refreshed from the input, so a script's true stays and counts again at
             // each frame: 0.5, 0.6, 0.7. The script has to clear it itself.
             t.run("keyPressed.ADD = true");
             t.frame();
             EXPECT_FLOAT_EQ(volume(), 0.6f);
             t.frame();
             EXPECT_FLOAT_EQ(volume(), 0.7f);
             t.run("keyPressed.ADD = false keyPressed.SUBTRACT = true");
             t.frame();
             EXPECT_FLOAT_EQ(volume(), 0.6f);
             EXPECT_FLOAT_EQ(t.host().getTable("settings").getNumber("volume"), 0.6f);
         }},
        {"down stops at 0", "volume = 0.05\n", false, [&](GameStart& t) {
             // The first step would reach -0.05 and gives 0, and the second frame must not go
             // below that either.
             t.run("keyPressed.SUBTRACT = true");
             t.frame();
             t.frame();
             EXPECT_EQ(volume(), 0.0f);
         }},
        {"a numeral string is not a volume", "volume = \"0.3\"\n", false, [&](GameStart&) {
             // Lua itself would convert such a string to a number, but the saved value has to be a
             // number already; the volume falls back to 1.
             EXPECT_EQ(volume(), 1.0f);
         }},
        {"a boolean is not a volume", "volume = false\n", false, [&](GameStart&) {
             EXPECT_EQ(volume(), 1.0f);
         }},
        {"the silent profile", nullptr, true, [&](GameStart& t) {
             lua::LuaTable settings = t.host().getTable("settings");
             // The silent profile is passed to the scripts as a setting and also keeps the output
             // from running, even after audio is switched off and on again.
             EXPECT_TRUE(settings.isBoolean("audioEnabled"));
             EXPECT_FALSE(settings.getBoolean("audioEnabled"));
             EXPECT_FALSE(gametest::RecordingResources::last()->outputRunning);
             t.app->activateAudio(false);
             t.app->activateAudio(true);
             EXPECT_FALSE(gametest::RecordingResources::last()->outputRunning);
         }},
        {"tween from 1 to 1.5 over 0.5 s", nullptr, false, [&](GameStart& t) {
             t.app->setKeyDown(framework::App::SHIFT, true);
             // With smooth zooming the wheel only sets a target. The scale climbs over the next
             // frames, and after 0.2 and 0.4 seconds it must still be short of 1.5.
             t.app->mouseWheel(50);
             t.app->setKeyDown(framework::App::SHIFT, false);
             EXPECT_EQ(t.host().cursor().getNumber("wheel"), 50.0f);
             EXPECT_TRUE(t.host().cursor().getBoolean("wheelTriggered"));
             float last = t.app->zoomScale();
             for (int i = 0; i < 2; ++i)
             {
                 t.frame(0.2f);
                 EXPECT_GT(t.app->zoomScale(), last);
                 EXPECT_LT(t.app->zoomScale(), 1.5f);
                 last = t.app->zoomScale();
             }
             EXPECT_FALSE(t.host().cursor().getBoolean("wheelTriggered"));
             // At 0.6 seconds the tween is past its end. The scale must be exactly 1.5, with no
             // overshoot, and stay there at the next frame.
             t.frame(0.2f);
             EXPECT_EQ(t.app->zoomScale(), 1.5f);
             t.frame(0.2f);
             EXPECT_EQ(t.app->zoomScale(), 1.5f);
         }},
        {"clamps at 0.01 and 100", nullptr, false, [&](GameStart& t) {
             t.app->setZoomScale(500.0f);
             // The scale is read after a frame, which is when the limits must have been applied.
             t.frame();
             EXPECT_EQ(t.app->zoomScale(), 100.0f);
             t.app->setZoomScale(0.001f);
             t.frame();
             EXPECT_EQ(t.app->zoomScale(), 0.01f);
             // Without smoothing the wheel acts at once, so the scale is checked with no frame in
             // between, and the limits must hold there too.
             t.app->enableSmoothZooming(false);
             t.app->mouseWheel(100000);
             EXPECT_EQ(t.app->zoomScale(), 100.0f);
             t.app->mouseWheel(-100000);
             EXPECT_EQ(t.app->zoomScale(), 0.01f);
         }},
        {"pinch from 2 to 3, then a third finger", nullptr, false, [&](GameStart& t) {
             t.app->setZoomScale(2.0f);
             touch(t, 0, 0, 0, true);
             touch(t, 1, 100, 0, true);
             // This frame records the starting distance of 100 and the scale of 2. Moving to 150
             // then gives 2 * 150 / 100 = 3.
             t.frame();
             EXPECT_FLOAT_EQ(t.app->zoomScale(), 2.0f);
             touch(t, 1, 150, 0, false);
             t.frame();
             EXPECT_FLOAT_EQ(t.app->zoomScale(), 3.0f);
             // A third finger suspends the pinch, so the move to 250 made meanwhile has no effect
             // on the scale.
             touch(t, 2, 10, 10, true);
             touch(t, 1, 250, 0, false);
             t.frame();
             EXPECT_FLOAT_EQ(t.app->zoomScale(), 3.0f);
             t.app->touchEnded(framework::TouchEvent(2, 10, 10));
             t.frame();
             // A new initial distance (250) at the scale of then.
             EXPECT_FLOAT_EQ(t.app->zoomScale(), 3.0f);
             // Measured from the new start, 3 * 500 / 250 = 6. Against the old distance of 100 the
             // result would have been different.
             touch(t, 1, 500, 0, false);
             t.frame();
             EXPECT_FLOAT_EQ(t.app->zoomScale(), 6.0f);
         }},
        {"two touches at one point", nullptr, false, [&](GameStart& t) {
             touch(t, 0, 50, 50, true);
             touch(t, 1, 50, 50, true);
             // The starting distance here is 0, which cannot serve as a divisor. The scale has to
             // stay at 1 when the fingers move 100 apart.
             t.frame();
             touch(t, 1, 150, 50, false);
             t.frame();
             t.frame();
             EXPECT_EQ(t.app->zoomScale(), 1.0f);
         }},
        {"a pinch never carries over into the next start-up", nullptr, false, [&](GameStart& t) {
             touch(t, 0, 0, 0, true);
             touch(t, 1, 100, 0, true);
             // Makes the pinch record a distance of 100 before the restart. If that survived, the
             // 300 after it would triple the scale.
             t.frame();
             t.stop();
             t.start();
             touch(t, 0, 0, 0, true);
             touch(t, 1, 300, 0, true);
             t.frame();
             EXPECT_EQ(t.app->zoomScale(), 1.0f);
         }},
        {"cursor from mouseMove", nullptr, false, [&](GameStart& t) {
             t.app->mouseMove(10, 20);
             // Both moves arrive before any frame; dx and dy are the difference between them, 15 -
             // 10 and 27 - 20.
             t.app->mouseMove(15, 27);
             lua::LuaTable& c = t.host().cursor();
             EXPECT_EQ(c.getNumber("x"), 15.0f);
             EXPECT_EQ(c.getNumber("y"), 27.0f);
             EXPECT_EQ(c.getNumber("dx"), 5.0f);
             EXPECT_EQ(c.getNumber("dy"), 7.0f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        resetTree();
        if (c.settings != nullptr)
            writeSettings(c.settings);
        // Set for each case, so the silent profile does not last into the next one, and before
        // start(), which hands os to the application.
        os.silent = c.silent;
        start();
        c.act(*this);
        stop();
    }
}

namespace
{
    // With upper false the text is returned unchanged, not turned to lower case.
    std::string hexOf(const std::string& hex, bool upper)
    {
        std::string out = hex;
        for (char& ch : out)
            ch = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(ch)) : ch);
        return out;
    }
}

// Provokes several failures one after another, gathers standard output, error output, the
// exception text and the event parameters into one string, and then searches it for each key in
// several spellings.
TEST_F(GameStart, NoKeyInAnythingPrinted)
{
    // A failed decryption at start-up, a damaged saved table, a failed save
    // at shutdown and a malformed key setting, with every output captured.
    writeScript("starLimits.lua", STAR_LIMITS, gametest::OTHER_KEY_HEX);
    archivetools::writeFile(appData + "/highscores.lua", gametest::encrypt("best = 1\n", gametest::OTHER_KEY_HEX));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    start();
    frame();
    // The folder does not exist, so saving at shutdown fails. The right path comes back straight
    // after, for the start-up that follows.
    io::AppDataOutputStream::setRootPath(dir.file("no/such/folder").c_str());
    stop();
    io::AppDataOutputStream::setRootPath(appData.c_str());
    std::string failure;
    // One digit short of the 64 a key has, so reading the setting fails and start() throws.
    setenv("ORBALUNE_SAVE_KEY", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde", 1);
    try
    {
        start();
    }
    catch (const lang::Exception& e)
    {
        failure = e.getMessage().format().c_str();
    }
    // Restored before any check, so a later start-up does not meet the malformed key.
    setenv("ORBALUNE_SAVE_KEY", SAVE_KEY_HEX, 1);
    std::string everything = testing::internal::GetCapturedStdout();
    everything += testing::internal::GetCapturedStderr();
    everything += failure;
    // Event parameters leave the program as well, and a failure's reason is among them, so they
    // are searched like the printed text.
    for (const auto& e : seams.events)
        for (const auto& p : e.parameters)
            everything += p.first + "=" + p.second + "\n";

    // Shows that failures really were reported; in an empty text the searches below would succeed
    // without proving anything.
    EXPECT_NE(everything.find("Failed to open"), std::string::npos) << everything;
    EXPECT_FALSE(failure.empty());
    const std::string keys[] = {CONTENT_KEY_HEX, SAVE_KEY_HEX, gametest::OTHER_KEY_HEX,
                                "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde"};
    // Each key is looked for whole in its given spelling and in upper case, and by its first 16
    // digits, which also catches a shortened print.
    for (const std::string& key : keys)
    {
        EXPECT_EQ(everything.find(hexOf(key, false)), std::string::npos);
        EXPECT_EQ(everything.find(hexOf(key, true)), std::string::npos);
        // Half a key is too much already.
        EXPECT_EQ(everything.find(key.substr(0, 16)), std::string::npos);
        // Only a key of full length can be turned into bytes. Its first 8 are searched as raw
        // text, in case the key was printed undecoded.
        if (key.size() == 64)
        {
            EXPECT_EQ(everything.find(gametest::textOf(gametest::keyBytes(key)).substr(0, 8)), std::string::npos);
        }
    }
    EXPECT_EQ(everything.find(gametest::FREE_KEY), std::string::npos);
    EXPECT_EQ(everything.find(gametest::PREMIUM_KEY), std::string::npos);
}

// Calls made by a script must arrive at the ad bridge in the same order and with their names.
// Showing and hiding without an argument pass an empty name, hence the trailing space in the
// trace.
TEST_F(GameStart, TheAdBridgeIsHandedToTheHost)
{
    start();
    trace().clear();
    run("requestAd('banner-1') showAdvertisement() hideAdvertisement() requestAndShowVideo('video-2')\n"
        "logFlurryEventWithParam('level', 'number', '3')");
    EXPECT_EQ(gametest::joined(trace()),
              gametest::joined({"ad requestAd banner-1", "ad show ", "ad hide ", "ad requestAndShowVideo video-2",
                                "event level"}));
    EXPECT_TRUE(host().getBoolean("adRequested"));
    ASSERT_FALSE(seams.events.empty());
    // The parameter name and value given by the script arrive as one entry of the latest event.
    EXPECT_EQ(seams.events.back().parameter("number"), "3");
}

// Drives UpdateMultitouch() directly with steps of 0.1 seconds. As the steps show, the state is 0
// without a gesture, 1 with two fingers down and nothing decided, 2 while sweeping, 3 while
// zooming and 4 when one finger is lifted after a zoom.
TEST_F(GameStart, TwoFingerGestures)
{
    start();
    struct Step
    {
        const char* what;
        std::function<void(GameStart&)> touches;
        int state;
    };
    // Lets a step state only where a finger is: an id already among the touches is moved, any
    // other begins a new touch.
    auto set = [](GameStart& t, int id, int x, int y) {
        bool known = false;
        for (int i = 0; i < t.app->touches().size(); ++i)
            known = known || t.app->touches()[i].id == id;
        if (known)
            t.app->touchMoved(framework::TouchEvent(id, x, y));
        else
            t.app->touchBegan(framework::TouchEvent(id, x, y));
    };
    auto lift = [](GameStart& t, int id) { t.app->touchEnded(framework::TouchEvent(id, 0, 0)); };
    // The fingers move in opposite directions, so their distance grows from 100 to 120 and then
    // 240, which makes this a zoom.
    const Step zoom[] = {
        {"two fingers down", [&](GameStart& t) { set(t, 0, 0, 0); set(t, 1, 100, 0); }, 1},
        {"moving apart", [&](GameStart& t) { set(t, 0, -10, 0); set(t, 1, 110, 0); }, 3},
        {"twice as far apart", [&](GameStart& t) { set(t, 0, -70, 0); set(t, 1, 170, 0); }, 3},
        {"one finger up", [&](GameStart& t) { lift(t, 1); }, 4},
        {"all fingers up", [&](GameStart& t) { lift(t, 0); }, 0},
    };
    for (const Step& s : zoom)
    {
        SCOPED_TRACE(s.what);
        s.touches(*this);
        app->UpdateMultitouch(0.1f);
        EXPECT_EQ(app->gestureState(), s.state);
    }
    // The scale is measured from the distance at which the zoom was recognised: 240 / 120 = 2.
    // Counting from the first 100 would give 2.4.
    EXPECT_FLOAT_EQ(app->zoomScale(), 2.0f);
    EXPECT_EQ(host().getTable("multitouchZoom").getNumber("zoomCoolingTime"), 0.0f);

    // Both fingers move the same way and stay 50 apart, which makes it a sweep. It can begin only
    // because the last zoom step brought the state back to 0.
    const Step sweep[] = {
        {"two fingers down", [&](GameStart& t) { set(t, 0, 0, 0); set(t, 1, 0, 50); }, 1},
        {"both to the right", [&](GameStart& t) { set(t, 0, 10, 0); set(t, 1, 10, 50); }, 2},
        {"further right", [&](GameStart& t) { set(t, 0, 30, 0); set(t, 1, 30, 50); }, 2},
        {"both up", [&](GameStart& t) { lift(t, 0); lift(t, 1); }, 0},
    };
    for (const Step& s : sweep)
    {
        SCOPED_TRACE(s.what);
        s.touches(*this);
        app->UpdateMultitouch(0.1f);
        EXPECT_EQ(app->gestureState(), s.state);
        // The offset has to be read while the sweep is still going on. It is the way since the
        // last step, 30 - 10 = 20, whereas sweepCurrentX is the position.
        if (s.state == 2 && std::string(s.what) == "further right")
        {
            lua::LuaTable t = host().getTable("multitouchSweep");
            EXPECT_EQ(t.getNumber("sweepOffsetX"), 20.0f);
            EXPECT_EQ(t.getNumber("sweepCurrentX"), 30.0f);
            EXPECT_TRUE(t.getBoolean("isSweepping"));
        }
    }
    lua::LuaTable t = host().getTable("multitouchSweep");
    EXPECT_FALSE(t.getBoolean("isSweepping"));
    // The speed of the last movement, 20 in 0.1 seconds, is still there after the fingers are
    // lifted, so scripts can go on using it.
    EXPECT_FLOAT_EQ(t.getNumber("sweepSpeed"), 200.0f);

    // While a script holds a selected object no gesture starts.
    run("selectedPlink = {}");
    set(*this, 0, 0, 0);
    set(*this, 1, 100, 0);
    // The same two touches led to state 1 at the start of this test; here the selected object
    // alone keeps it at 0.
    app->UpdateMultitouch(0.1f);
    EXPECT_EQ(app->gestureState(), 0);
}
