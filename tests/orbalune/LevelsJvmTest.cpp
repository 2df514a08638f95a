// Levels from the shipped data folder, read through a Java activity: a
// shipped level is found without any connection, a shipped text that is
// refused falls back to the cache; and the level editor's plain files,
// saved from "objects" and read back into "loadedObjects".
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gr/EGL_Context.h"
#include "lua/LuaTable.h"
#include "orbalune/GameLua.h"
#include "orbalune/LevelTestSupport.h"
#include "support/GlFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestJvm.h"

namespace
{
    const char* const LEVEL_TEXT = "theme = \"meadow\"\nworld = {\n\n}\n";

    // Fixture for the level functions called from scripts. SetUp builds a temporary data folder, a
    // GL device and a script host over them; tests put files there, run script text through parts,
    // and check the status, the loaded table or the files on disk. Loading takes two steps: a load
    // call fetches the text, then loaded() runs loadLevel and hands back "loadedObjects".
    class ShippedLevels :
        public testsupport::JvmTest
    {
    protected:
        void SetUp() override
        {
            testsupport::JvmTest::SetUp();
            // Plain saves go to the data folder as the application names it, relative to here.
            previous = std::filesystem::current_path();
            // The working directory belongs to the whole process, so it is saved first and
            // restored in TearDown; otherwise later tests would run from this test's temporary
            // folder.
            std::filesystem::current_path(dir.path());
            gl.reset(new GlContext(64, 48));
            device = gr::EGL_createContext(64, 48, gr::Context::ORIENTATION_0);
            enterRenderer(newTestActivity(dir.path()));
            std::filesystem::create_directories(dir.file("data/levels"));
            // "data" is relative and resolves inside dir because of the directory change above, so
            // levelFile() names the same files the scripts read and write. The second path,
            // appdata, is where the cached copies lie.
            parts.reset(new leveltest::HostParts(device, dir.file("appdata"), "data"));
            // Nothing listens there: a level that is not found locally is not loaded.
            parts->host->setString("levelURLbase", ("http://127.0.0.1:" +
                std::to_string(testsupport::LoopbackHttpServer::closedPort()) + "/level?").c_str());
        }

        void TearDown() override
        {
            // parts is still null if SetUp stopped early. Otherwise the download workers must
            // finish before the host and its state are torn down.
            if (parts)
            {
                EXPECT_TRUE(leveltest::waitForWorkers(parts->state()));
            }
            // Released in reverse order of creation: the host was built on the device, and the
            // device was created while the GL context existed.
            parts.reset();
            device = nullptr;
            gl.reset();
            std::filesystem::current_path(previous);
            testsupport::JvmTest::TearDown();
        }

        orbalune::GameLua& host()
        {
            return *parts->host;
        }

        // Maps a bare name to the file behind a script path: "one" gives data/levels/one.lua,
        // which scripts call 'levels/one'.
        std::string levelFile(const std::string& name) const
        {
            return dir.file("data/levels/" + name + ".lua");
        }

        // Turns the text fetched by the preceding load call into a table. A failed load is
        // reported but does not stop the test, so the checks that follow still run.
        lua::LuaTable loaded()
        {
            parts->run("loaded = loadLevel('')");
            EXPECT_TRUE(host().getBoolean("loaded"));
            return host().getTable("loadedObjects");
        }

        gametest::TestKeys keys;
        testsupport::TempDir dir;
        std::filesystem::path previous;
        std::unique_ptr<GlContext> gl;
        lang::Ptr<gr::Context> device;
        std::unique_ptr<leveltest::HostParts> parts;
    };

    // Returns a std::string so that EXPECT_EQ compares characters; two const char pointers would
    // be compared by address.
    std::string text(const lua::LuaTable& t, const char* key)
    {
        return t.getString(key).c_str();
    }
}

TEST_F(ShippedLevels, AShippedLevelIsFoundWithoutAConnectionAndARefusedOneIsPassedOver)
{
    archivetools::writeFile(levelFile("one"), leveltest::sealLevel(dir, LEVEL_TEXT));
    parts->run("loadLevelFile('levels/one', '1')");
    // The status tells where the text came from: 1 for the data folder, 2 for the cache, -1 when
    // no source had it.
    EXPECT_EQ(parts->status().getNumber("status"), 1.0f);
    EXPECT_EQ(parts->state()->workers, 0) << "no download started";
    EXPECT_EQ(text(loaded(), "theme"), "meadow");

    // Shipped text that would run is refused; the cached copy is taken instead.
    archivetools::writeFile(levelFile("two"), leveltest::sealLevel(dir, "theme = \"x\"\nos.exit()\n"));
    // The second argument of loadLevelFile names the cached copy, so '2' is looked up as
    // appdata/2.lua.
    archivetools::writeFile(dir.file("appdata/2.lua"), leveltest::sealLevel(dir, LEVEL_TEXT));
    parts->run("loadLevelFile('levels/two', '2')");
    EXPECT_EQ(parts->status().getNumber("status"), 2.0f);
    // The refused text sets the theme to "x", so "meadow" can have come from the cached copy
    // alone.
    EXPECT_EQ(text(loaded(), "theme"), "meadow");

    // Neither shipped, nor cached, nor online.
    parts->run("loadLevelFile('levels/three', '3')");
    // The failed download is handled by a worker, so the status is final once the workers are
    // done.
    ASSERT_TRUE(leveltest::waitForWorkers(parts->state()));
    EXPECT_EQ(parts->status().getNumber("status"), -1.0f);
}

TEST_F(ShippedLevels, TheEditorsLevelFileReadsBackAsTheLevel)
{
    // The input mixes what is saved with what is not: levelWeather is written under the name
    // weather, while the table already called weather is ignored. The box carries an unknown
    // field, the ball lacks x and angle and has a text strength, and notAnObject is a number among
    // the objects.
    parts->run(
        "objects.levelWeather = {rain = 0.5, wind = -2}\n"
        "objects.plinkCameraData = {x = 1, y = 2}\n"
        "objects.castleCameraData = {zoom = 0.75}\n"
        "objects.physicsToWorld = 20\n"
        "objects.joints = {{kind = 2, a = 'box', b = 'ball'}}\n"
        "objects.counts = {birds = 3}\n"
        "objects.doNotWaitForMovingObjects = true\n"
        "objects.themeSprites = {{name = 'tree', x = 10}}\n"
        "objects.worldGravity = 25\n"
        "objects.weather = {ignored = true}\n"
        "objects.world = {\n"
        "  box = {angle = 0.5, x = 3, y = 4, name = 'box', definition = 'wood', strength = 100, owner = 1,\n"
        "         startNumber = 2, extra = 'dropped'},\n"
        "  ball = {y = 2, name = 'ball', definition = 'stone', strength = 'strong'},\n"
        "  notAnObject = 5,\n"
        "}\n"
        "saveLevel('levels/edited')\n");
    const std::string saved = archivetools::readFile(levelFile("edited"));
    EXPECT_EQ(saved.find("theme ="), std::string::npos) << "no theme string, no theme line";
    EXPECT_NE(saved.find("weather = {\n"), std::string::npos) << saved;

    parts->run("loadLevelEditor('levels/edited')");
    EXPECT_EQ(parts->status().getNumber("status"), 0.0f) << "the status is not changed";
    lua::LuaTable level = loaded();
    for (const char* key : {"weather", "plinkCameraData", "castleCameraData", "physicsToWorld", "joints", "counts",
                            "doNotWaitForMovingObjects", "themeSprites", "worldGravity", "world"})
        EXPECT_FALSE(level.isNil(key)) << key;
    // Exactly the ten keys checked above, so neither levelWeather nor an empty theme slipped into
    // the file.
    EXPECT_EQ(level.size(), 10);
    EXPECT_EQ(level.getTable("weather").getNumber("rain"), 0.5f);
    EXPECT_FALSE(level.getTable("weather").isBoolean("ignored"));
    EXPECT_EQ(level.getTable("joints").getTable(1).getNumber("kind"), 2.0f);
    EXPECT_TRUE(level.getBoolean("doNotWaitForMovingObjects"));

    lua::LuaTable world = level.getTable("world");
    // box and ball; the plain number notAnObject is left out.
    EXPECT_EQ(world.size(), 2);
    lua::LuaTable box = world.getTable("box");
    EXPECT_EQ(box.getNumber("angle"), 0.5f);
    EXPECT_EQ(box.getNumber("x"), 3.0f);
    EXPECT_EQ(box.getNumber("strength"), 100.0f);
    EXPECT_EQ(box.getNumber("owner"), 1.0f);
    EXPECT_EQ(box.getNumber("startNumber"), 2.0f);
    EXPECT_TRUE(box.isNil("extra"));
    // angle, x, y, name, definition, strength, owner and startNumber make eight, without extra.
    EXPECT_EQ(box.size(), 8);
    lua::LuaTable ball = world.getTable("ball");
    // The type is checked as well as the value, to show that the missing x was saved as a real 0.
    EXPECT_TRUE(ball.isNumber("x"));
    EXPECT_EQ(ball.getNumber("x"), 0.0f);
    EXPECT_EQ(ball.getNumber("angle"), 0.0f);
    EXPECT_TRUE(ball.isNil("strength")) << "only a number is saved as strength";
    EXPECT_EQ(text(ball, "definition"), "stone");

    // With a theme and an empty world.
    parts->run("objects.theme = 'forest'\nobjects.world = {}\nsaveLevel('levels/edited')\nloadLevelEditor('levels/edited')");
    level = loaded();
    EXPECT_EQ(text(level, "theme"), "forest");
    // An empty world must come back as an empty table, not as nil.
    ASSERT_TRUE(level.isTable("world"));
    EXPECT_EQ(level.getTable("world").size(), 0);
}

TEST_F(ShippedLevels, EditorFailuresKeepThePendingTextAndTheOldFile)
{
    // Written unsealed, since the editor's loader reads plain text, unlike the sealed levels of
    // the first test.
    archivetools::writeFile(levelFile("plain"), LEVEL_TEXT);
    parts->run("loadLevelEditor('levels/plain')\nloadLevelEditor('levels/missing')");
    EXPECT_EQ(text(loaded(), "theme"), "meadow") << "a missing file keeps the pending text";

    // A write that fails keeps the old file and reaches the script.
    archivetools::writeFile(levelFile("locked"), "old = true\n");
    // A directory standing where the temporary file would go makes the write fail before
    // locked.lua is touched.
    std::filesystem::create_directories(levelFile("locked") + ".tmp");
    // pcall turns the script error into false, so the test can go on and look at the file.
    parts->run("objects.world = {}\nok = _G.pcall(saveLevel, 'levels/locked')");
    EXPECT_FALSE(host().getBoolean("ok"));
    EXPECT_EQ(archivetools::readFile(levelFile("locked")), "old = true\n");

    // Objects keyed by anything but a name are an error of the script.
    parts->run("objects.world = {[1] = {x = 1}}\nok = _G.pcall(saveLevel, 'levels/plain')");
    EXPECT_FALSE(host().getBoolean("ok"));
    // plain.lua still holds its first text: the bad key stops the save before the existing file is
    // replaced.
    EXPECT_EQ(archivetools::readFile(levelFile("plain")), LEVEL_TEXT);
}
