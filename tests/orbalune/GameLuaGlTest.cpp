// The script host over a real rendering device: its published values and
// world, the table of its native functions with their kinds and argument
// types, and the saved tables (encrypted round trip, plain files, damaged
// files, failed saves, the settings saved at shutdown).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gr/EGL_Context.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Ptr.h"
#include "lua/LuaException.h"
#include "lua/LuaStateMethodDispatcher.h"
#include "orbalune/GameLua.h"
#include "orbalune/GameTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/GlFixture.h"

namespace
{
    using gametest::SAVE_KEY_HEX;
    using testsupport::FileSizeLimit;

    // Fixture that builds what the host needs but not the host itself. Tests call startHost when
    // they are ready, because construction already reads the keys and the saved tables: a test
    // that plants a settings file, swaps the application or alters a key variable has to do so
    // first.
    class GameHost :
        public GlFixture
    {
    protected:
        void SetUp() override
        {
            // Two separate folders, because the encryption flag of a save also picks the place:
            // encrypted tables go to the application data folder, plain ones to the data folder.
            // Keeping them apart lets a test tell where a file landed.
            appData = dir.file("appdata");
            dataFolder = dir.file("data");
            std::filesystem::create_directories(appData);
            std::filesystem::create_directories(dataFolder);
            io::AppDataInputStream::setRootPath(appData.c_str());
            io::AppDataOutputStream::setRootPath(appData.c_str());
            // The device and the script state must both exist before the resources, which are
            // created from the two, and the host in turn takes all of them along with the
            // application.
            device = gr::EGL_createContext(width(), height(), gr::Context::ORIENTATION_0);
            app.reset(new gametest::PlainApp());
            app->setDataPath(dataFolder.c_str());
            lua = new lua::LuaState();
            resources = gametest::RecordingResources::create(lua, device);
        }

        // Releases in the reverse order of use. The host goes first because its shutdown still
        // saves the settings, which needs the script state and the root path of the application
        // data; clearing the paths earlier would send that save elsewhere.
        void TearDown() override
        {
            host = nullptr;
            resources = nullptr;
            lua = nullptr;
            app.reset();
            device = nullptr;
            io::AppDataInputStream::setRootPath("");
            io::AppDataOutputStream::setRootPath("");
        }

        // The new host is constructed before the assignment releases an old one. A test that
        // restarts the host therefore sets it to null first, so that the shutdown save of the old
        // host is finished when the new one reads the settings. If construction throws, the
        // assignment does not happen and the pointer keeps its value.
        void startHost()
        {
            host = new orbalune::GameLua(app.get(), resources, lua, device);
        }

        // Runs script text with the host's table as its environment.
        void run(const std::string& code)
        {
            // With the host as environment, a bare assignment in the script becomes a field of the
            // host: after "ok = true", getBoolean("ok") on the host reads it. Library functions
            // such as pcall, type and pairs are reached through _G for the same reason, while
            // string methods like ('s'):rep work directly on the value. The length is passed
            // along, so the text need not end at a zero byte.
            lua->compile(code.data(), static_cast<int>(code.size()), "test", host.ptr());
        }

        std::string appFile(const std::string& name) const
        {
            // Gives the stored bytes as they are, still encrypted for a sealed table; callers
            // decrypt them themselves where they want the text.
            return archivetools::readFile(appData + "/" + name);
        }

        void writeAppFile(const std::string& name, const std::string& bytes) const
        {
            // Goes around the host, so a test can plant bytes that a save would not produce. The
            // name may contain a folder, as in "settings.lua/inside", provided that folder exists
            // already.
            archivetools::writeFile(appData + "/" + name, bytes);
        }

        // The keys and the temporary folder stand first, so they are constructed before the other
        // members and destroyed after them.
        gametest::TestKeys keys;
        testsupport::TempDir dir;
        std::string appData;
        std::string dataFolder;
        lang::Ptr<gr::Context> device;
        std::unique_ptr<gametest::PlainApp> app;
        lang::Ptr<lua::LuaState> lua;
        lang::Ptr<orbalune::ResourcePort> resources;
        // Null until startHost runs. Setting it to null is how the tests shut a host down in the
        // middle of a test.
        lang::Ptr<orbalune::GameLua> host;
    };
}

TEST_F(GameHost, StartsWithItsPublishedValuesAndWorld)
{
    startHost();
    // Script numbers come back as float, hence the float literals here and the casts of the
    // device's size below.
    EXPECT_EQ(host->getTable("multitouchZoom").getNumber("zoomCoolingTime"), -1.0f);
    // The type is checked apart from the value, so that the false on the next line has to be a
    // published boolean and not merely the absence of one.
    EXPECT_TRUE(host->isBoolean("iapEnabled"));
    EXPECT_FALSE(host->getBoolean("iapEnabled"));
    EXPECT_EQ(host->getNumber("screenWidth"), static_cast<float>(device->width()));
    EXPECT_EQ(host->getNumber("screenHeight"), static_cast<float>(device->height()));
    EXPECT_TRUE(host->isString("uniqueDeviceId"));
    for (const char* name : {"keyPressed", "keyReleased", "keyHold", "cursor", "multitouchSweep", "clippedText",
                             "objects", "settings", "highscores", "levelStarTable"})
        EXPECT_TRUE(host->isTable(name)) << name;
    // With no saved files the saved tables are empty ("_G" is not in them).
    for (const char* name : {"settings", "highscores", "levelStarTable"})
        EXPECT_EQ(host->getTable(name).size(), 0) << name;
    // These two are fields of the host itself, next to the tables it publishes.
    EXPECT_TRUE(host->isTable("_G"));
    EXPECT_TRUE(host->isTable("this"));
    EXPECT_EQ(host->getBGColor(), 0xFFFFFFFFu);

    // The world exists as soon as the host does, before a script has loaded a level. ASSERT is
    // needed here because the following lines dereference the pointer.
    ASSERT_NE(host->world(), nullptr);
    EXPECT_EQ(host->world()->GetGravity().x, 0.0f);
    EXPECT_EQ(host->world()->GetGravity().y, 20.0f);
    EXPECT_TRUE(host->world()->GetAllowSleeping());

    // "print" takes its text as it stands, never as a pattern.
    run("print('%s%s%n%d')");
    // The call returns to the script normally; the wish to quit is then read from the application.
    run("requestExit()");
    EXPECT_TRUE(app->quitRequested());
}

namespace
{
    // RAW marks functions registered through the dispatcher for methods that work on the script
    // state themselves; TYPED is everything that goes through another dispatcher. In the table
    // below, each function that takes or returns a table or gives two results is RAW, and so is
    // setRenderState with its two plain numbers.
    enum Kind { TYPED, RAW };

    // One row of the expected script interface. Arguments and results are comma-separated lists of
    // Lua type names, or "none"; since the names are those lua_typename returns, results can be
    // compared with them directly.
    struct NativeFunction
    {
        const char* name;
        Kind kind;
        // What the function reads from the script call, in order.
        const char* arguments;
        // What it gives back.
        const char* results;
    };

    // The expected signatures, which the test below turns into real calls. A new native function
    // needs a row here and a new count in that test, and its plain values must either be accepted
    // or be listed there among the refusals.
    const NativeFunction NATIVE_FUNCTIONS[] = {
    {"requestExit", TYPED, "none", "none"},
    {"print", TYPED, "string", "none"},
    {"initLocales", TYPED, "none", "none"},
    {"printGlobals", TYPED, "none", "none"},
    {"enableSmoothZooming", TYPED, "boolean", "none"},
    {"createBox", TYPED, "string, string, number, number, number, number, number, number, number, boolean, boolean, number", "none"},
    {"createCircle", TYPED, "string, string, number, number, number, number, number, number, boolean, number", "none"},
    {"createPolygon", TYPED, "string, string, number, number, number, number, number, number, number, boolean, boolean, number", "none"},
    {"clearVertices", TYPED, "none", "none"},
    {"addVertex", TYPED, "number, number", "none"},
    {"applyImpulse", TYPED, "string, number, number, number, number", "none"},
    {"applyForce", TYPED, "string, number, number, number, number", "none"},
    {"setPosition", TYPED, "string, number, number", "none"},
    {"setRotation", TYPED, "string, number", "none"},
    {"setVelocity", TYPED, "string, number, number", "none"},
    {"setAngularVelocity", TYPED, "string, number", "none"},
    {"setPhysicsSimulationScale", TYPED, "number", "none"},
    {"setPhysicsEnabled", TYPED, "boolean", "none"},
    {"isPhysicsEnabled", TYPED, "none", "boolean"},
    {"setTopLeft", TYPED, "number, number", "none"},
    {"setMaxWorldScale", TYPED, "number", "none"},
    {"removeObject", TYPED, "string", "none"},
    {"setEditing", TYPED, "boolean", "none"},
    {"setWorldScale", TYPED, "number", "none"},
    {"setSprite", TYPED, "string, string", "none"},
    {"setMaterial", TYPED, "string, string", "none"},
    {"setTexture", TYPED, "string, string", "none"},
    {"setSleeping", TYPED, "string, boolean", "none"},
    {"setObjectParameter", TYPED, "string, number, number", "none"},
    {"setLevelLimits", TYPED, "number, number, number, number", "none"},
    {"setWorldGravity", TYPED, "number, number", "none"},
    {"getAngle", TYPED, "string", "number"},
    {"getWorldPoint", RAW, "string, number, number", "number, number"},
    {"getLocalPoint", RAW, "string, number, number", "number, number"},
    {"setMaxTranslation", TYPED, "number", "none"},
    {"createJoint", RAW, "table", "none"},
    {"setJointParameters", RAW, "table", "none"},
    {"checkJointLimits", TYPED, "string", "none"},
    {"destroyJoint", TYPED, "string", "none"},
    {"loadLuaFileToObject", RAW, "string, table, string", "none"},
    {"saveLuaFile", TYPED, "string, string, boolean", "none"},
    {"createDirectory", TYPED, "string", "none"},
    {"checkDirectory", TYPED, "string", "boolean"},
    {"checkForLuaFile", TYPED, "string", "boolean"},
    {"loadLevel", TYPED, "string", "boolean"},
    {"loadLevelFile", TYPED, "string, string", "none"},
    {"loadLevelEditor", TYPED, "string", "none"},
    {"getLoadStatus", RAW, "none", "table"},
    {"saveLevel", TYPED, "string", "none"},
    {"setBGColor", TYPED, "number, number, number", "none"},
    {"drawRect", TYPED, "number, number, number, number, number, number, number, number, boolean", "none"},
    {"drawRectLines", TYPED, "number, number, number, number, number, number, number, number, number", "none"},
    {"drawTexturedRect", TYPED, "string, number, number, number, number, boolean", "none"},
    {"setRenderState", RAW, "number, number", "none"},
    {"drawGameNative", TYPED, "none", "none"},
    {"drawLine2D", TYPED, "number, number, number, number, number, number, number, number, number", "none"},
    {"clipText", TYPED, "string, string, number", "none"},
    {"startNewTrajectory", TYPED, "none", "none"},
    {"addToTrajectory", TYPED, "number, number, number", "none"},
    {"addPuffToTrajectory", TYPED, "number, number, number", "none"},
    {"drawParticlesNative", TYPED, "none", "none"},
    {"clearParticlesNative", TYPED, "none", "none"},
    {"drawForegroundNative", TYPED, "none", "none"},
    {"createThemeSprite", TYPED, "string, string, number, number, number, number, number, number, number", "none"},
    {"removeThemeSprite", TYPED, "string, number", "none"},
    {"modifyThemeSprite", TYPED, "string, number, number, number, number, number, number", "none"},
    {"updateThemeSprite", TYPED, "number", "none"},
    {"drawBackgroundNative", TYPED, "none", "none"},
    {"drawLayer", TYPED, "number", "none"},
    {"setTheme", TYPED, "string", "none"},
    {"captureMouse", TYPED, "boolean", "none"},
    {"isMouseCaptured", TYPED, "none", "boolean"},
    {"setFullScreenMode", TYPED, "boolean", "none"},
    {"setResolution", TYPED, "number, number", "none"},
    {"isInFullScreenMode", TYPED, "none", "boolean"},
    {"setIsMultitouchMouseWheelSimulationEnabled", TYPED, "boolean", "none"},
    {"doesMouseClickSetsTouchCount", TYPED, "none", "boolean"},
    {"getDeviceID", TYPED, "none", "string"},
    {"requestLatestVersionNumber", TYPED, "none", "none"},
    {"checkForUpdates", TYPED, "none", "none"},
    {"callVersionUpdater", TYPED, "none", "none"},
    {"goToTaskSwitcherLua", TYPED, "none", "none"},
    {"setGameOn", TYPED, "boolean", "none"},
    {"postHighscore", TYPED, "string, number, boolean", "none"},
    {"unlockAchievement", TYPED, "string, string", "none"},
    {"showAlertBox", TYPED, "string, string", "none"},
    {"initGameCenter", TYPED, "none", "none"},
    {"getLeaderboardScoresForPlayers", TYPED, "none", "none"},
    {"getLeaderboardScoresForRange", TYPED, "string, number, number", "none"},
    {"showLeaderboards", TYPED, "none", "none"},
    {"showAchievements", TYPED, "none", "none"},
    {"showAdvertisement", TYPED, "none", "none"},
    {"hideAdvertisement", TYPED, "none", "none"},
    {"showVideoAdvertisement", TYPED, "none", "none"},
    {"requestVideoAd", TYPED, "string", "none"},
    {"requestAndShowVideo", TYPED, "string", "none"},
    {"requestAd", TYPED, "string", "none"},
    {"enableiAds", TYPED, "none", "none"},
    {"disableiAds", TYPED, "none", "none"},
    {"requestInterstitial", TYPED, "none", "none"},
    {"showInterstitial", TYPED, "none", "none"},
    {"addNotificationAfter", TYPED, "string, number, string", "boolean"},
    {"removeNotification", TYPED, "string", "boolean"},
    {"removeAllNotifications", TYPED, "none", "none"},
    {"setNotificationCallback", TYPED, "string", "none"},
    {"logFlurryEvent", TYPED, "string", "none"},
    {"logFlurryEventWithParam", TYPED, "string, string, string", "none"},
    {"logFlurryEventWithParams", TYPED, "string, string", "none"},
    {"playVideo", TYPED, "string", "none"},
    };

    // Cuts a list from the table into type names: "string, number" becomes "string" and "number".
    std::vector<std::string> split(const std::string& list)
    {
        std::vector<std::string> out;
        // "none" has to give an empty list; taken as an item it would count as one argument and be
        // called with a table.
        if (list == "none")
            return out;
        std::stringstream in(list);
        std::string item;
        while (std::getline(in, item, ','))
        {
            // Drops the space after the comma. For an item of spaces alone the search gives npos,
            // and the erase then empties the item without failing.
            item.erase(0, item.find_first_not_of(' '));
            out.push_back(item);
        }
        return out;
    }

    // A script value of the type, and one of a type that is refused for it.
    std::string valueOf(const std::string& type)
    {
        // The results are pieces of Lua source, which is why the string carries its own quotes.
        // The text 'a' is also the name of a table the test creates, so functions that look up a
        // table by name find one.
        if (type == "string")
            return "'a'";
        if (type == "number")
            return "1";
        if (type == "boolean")
            return "true";
        // Whatever is not string, number or boolean falls through to an empty table, so a misspelt
        // type name in a row would be called with a table too.
        return "{}";
    }

    std::string wrongValueOf(const std::string& type)
    {
        // A numeral string is not a number and a number is not a string.
        if (type == "string")
            return "2";
        // Lua's own lua_isnumber accepts a string that reads as a number, so '3' tells a strict
        // type check from the lenient library one. The 2 given for a string does the same for
        // lua_isstring, which accepts numbers.
        if (type == "number")
            return "'3'";
        // In a Lua condition 1 counts as true, but it is not of type boolean and has to be
        // refused.
        if (type == "boolean")
            return "1";
        return "false";
    }

    // Builds the call inside a table constructor, so that the number of results can be counted
    // afterwards. getWorldPoint with its plain values becomes "__r = {getWorldPoint('a', 1, 1)}",
    // and both returned numbers land in __r at 1 and 2; a function without results leaves __r
    // empty.
    std::string callText(const char* name, const std::vector<std::string>& values)
    {
        std::string text = std::string("__r = {") + name + "(";
        for (size_t i = 0; i < values.size(); ++i)
            text += (i ? ", " : "") + values[i];
        return text + ")}";
    }
}

// Checks each row in three steps: which dispatcher the function is bound to, a call with values of
// the right types and a look at its results, then one call per argument in which that argument
// alone has a wrong type.
TEST_F(GameHost, PublishesTheNativeFunctionsWithTheirKindsAndArgumentTypes)
{
    startHost();
    // "logFlurryEventWithParams" and "saveLuaFile" name a table of the host;
    // without a Java alert "showAlertBox" calls the scripts' "showSystemPopup".
    run("a = {} function showSystemPopup() end");
    // The physics functions check their input: the world's tables, two
    // objects a joint can link and a polygon's vertices.
    run("objects.world = {} objects.joints = {} addVertex(0, 0) addVertex(1, 0) addVertex(0, 1)"
        "createBox('b0', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createBox('b1', '', 3, 0, 1, 1, 1, 0, 0, true, false, 0)");
    // Ties the table to a fixed number of rows, so a row dropped or added by accident stops the
    // test before the walk begins.
    ASSERT_EQ(sizeof(NATIVE_FUNCTIONS) / sizeof(NATIVE_FUNCTIONS[0]), 109u);
    lua_State* L = lua->getState();
    // Taken as the address to compare with: a RAW function is recognised by having exactly this
    // dispatcher as its C function, which a call from a script could not show.
    const lua_CFunction rawDispatch = &lua::LuaStateMethodDispatcher<orbalune::GameLua>::dispatch;
    for (const NativeFunction& f : NATIVE_FUNCTIONS)
    {
        SCOPED_TRACE(f.name);
        // Leaves the function on the Lua stack for the two checks; the pop after them keeps the
        // stack level from one row to the next.
        host->pushMember(f.name);
        ASSERT_TRUE(lua_iscfunction(L, -1));
        EXPECT_EQ(lua_tocfunction(L, -1) == rawDispatch, f.kind == RAW);
        lua_pop(L, 1);

        const std::vector<std::string> types = split(f.arguments);
        std::vector<std::string> values;
        for (const std::string& t : types)
            values.push_back(valueOf(t));
        // An empty table has the right type but names no objects to link, so the joint gets the
        // two boxes made above. The wrong-type calls further down replace this whole value.
        if (std::string(f.name) == "createJoint")
            values[0] = "{type = 5, end1 = 'b0', end2 = 'b1'}";
        // The application's locale step is covered by the start-up tests.
        if (std::string(f.name) != "initLocales")
        {
            // Taken by their types, these refuse the plain values by their
            // own checks (no theme layer 1, no sprite 'a', no font here).
            const std::string name = f.name;
            // For these functions the values 'a' and 1 pass the type check and then fail on their
            // meaning, so their results are not looked at.
            const bool refusesPlainValues = name == "clipText" || name == "createThemeSprite" ||
                                            name == "removeThemeSprite" || name == "modifyThemeSprite" ||
                                            name == "drawLayer" || name == "setTheme";
            // What matters here is that a refusal is not about types. A call that succeeds is
            // accepted as well, since nothing in this branch demands an exception.
            if (refusesPlainValues)
            {
                try
                {
                    run(callText(f.name, values));
                }
                catch (const lang::Exception& e)
                {
                    const std::string message = e.getMessage().format().c_str();
                    EXPECT_EQ(message.find("Excepted type"), std::string::npos) << message;
                }
            }
            else
            {
                // An exception here escapes the loop and fails the test, so each function outside
                // the list above must take its plain values.
                run(callText(f.name, values));
                const std::vector<std::string> results = split(f.results);
                // Fetched anew for each function, because each call assigns a fresh table to __r.
                lua::LuaTable r = host->getTable("__r");
                // Two results expected from getLocalPoint means a size of 2, and "none" means 0.
                // ASSERT keeps the loop below from indexing results that are not there.
                ASSERT_EQ(r.size(), static_cast<int>(results.size()));
                for (size_t i = 0; i < results.size(); ++i)
                {
                    // Lua lists start at 1, hence the shift from the zero-based index. The pushed
                    // value is popped again after its type is read.
                    r.pushMember(static_cast<int>(i + 1));
                    EXPECT_EQ(lua_typename(L, lua_type(L, -1)), results[i]);
                    lua_pop(L, 1);
                }
            }
        }
        // Changes one argument at a time and keeps the rest valid, so the reported position can be
        // tied to it. For setPosition the calls are (2, 1, 1), ('a', '3', 1) and ('a', 1, '3'),
        // expected to complain about positions 1, 2 and 3.
        for (size_t i = 0; i < types.size(); ++i)
        {
            std::vector<std::string> wrong = values;
            wrong[i] = wrongValueOf(types[i]);
            try
            {
                // The type check has to come before the function's own checks: the functions that
                // refuse even the plain values must also answer a wrong type with the type
                // message.
                run(callText(f.name, wrong));
                // Reached when the call went through, which means a value of the wrong type was
                // converted or ignored.
                ADD_FAILURE() << "argument " << i + 1 << " of a wrong type was taken";
            }
            catch (const lua::LuaException& e)
            {
                // The searched text follows the message as the script library spells it; the
                // position counts from 1, hence i + 1.
                const std::string message = e.getMessage().format().c_str();
                EXPECT_NE(message.find("Excepted type"), std::string::npos) << message;
                EXPECT_NE(message.find("at stack position " + std::to_string(i + 1)), std::string::npos) << message;
            }
        }
    }
}

// "setResolution" hands the platform interface its two numbers truncated
// toward zero; NaN gives 0 and values beyond int stop at its ends.
TEST_F(GameHost, SetResolutionTruncatesAndHoldsItsNumbersWithinInt)
{
    // Stands in for the platform interface and records the size pairs handed to it.
    gametest::TestOS os;
    // Replacing the application is possible here because no host has been started yet to refer to
    // the old one. The new one needs its data path set again, as SetUp gave that to the object
    // dropped here.
    app.reset(new gametest::PlainApp(&os));
    app->setDataPath(dataFolder.c_str());
    startHost();
    struct Case
    {
        const char* arguments;
        int width;
        int height;
    };
    // -5.7 must give -5, where rounding down would give -6. 2147483520 is the largest 32-bit float
    // below 2^31 (floats there lie 128 apart), so it has to pass unchanged, while the next float
    // up is already beyond int. The lower end is written as -2147483647 - 1 because 2147483648
    // does not fit an int literal.
    const Case cases[] = {
        {"320.9, 200.2", 320, 200},
        {"-5.7, 2147483520", -5, 2147483520},
        {"0/0, -(0/0)", 0, 0},
        {"1e30, -1e30", 2147483647, -2147483647 - 1},
        {"1/0, -1/0", 2147483647, -2147483647 - 1},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so that comparing with a list of one pair also proves that a
        // script call reaches the platform exactly once.
        os.resolutions.clear();
        run(std::string("setResolution(") + c.arguments + ")");
        EXPECT_EQ(os.resolutions, (std::vector<std::pair<int, int>>{{c.width, c.height}})) << c.arguments;
    }
    // The host and the application go before the platform interface they use.
    host = nullptr;
    // TearDown would be too late for this: the platform interface is a local of this test and is
    // gone when TearDown runs.
    app.reset();
}

namespace
{
    // Saved tables run with the save key's cipher; their text is the
    // script-table text form.
    const char* const SETTINGS_SCRIPT =
        "settings.volume = 0.25\n"
        "settings.name = 'Player \"one\"'\n"
        "settings.isPremium = true\n"
        "settings.levels = { 3, 1, 2, best = 1234.5 }\n";

    // A table text far larger than the limits below.
    std::string bigTableScript(const char* table)
    {
        // The name is pasted in as script text, so a path works as well as a plain name:
        // "settings.big" fills a table inside the settings. The 3000 keys and values take more
        // than 40000 characters, far above a limit of 1024 bytes.
        return std::string(table) + " = {} for i = 1, 3000 do " + table + "['entry' .. i] = 'number ' .. i end";
    }
}

// Follows one table through its whole life: saved by a script, checked as raw bytes, decrypted
// outside the host, loaded through the host, and finally found again by a second host.
TEST_F(GameHost, SavedTableRoundTripIsEncrypted)
{
    startHost();
    run(SETTINGS_SCRIPT);
    run("saveLuaFile('settings.lua', 'settings', true)");

    const std::string stored = appFile("settings.lua");
    ASSERT_FALSE(stored.empty());
    // The cipher works on blocks of 16 bytes, so a sealed file is a whole number of them; a field
    // name must not be readable in it.
    EXPECT_EQ(stored.size() % 16, 0u);
    EXPECT_EQ(stored.find("volume"), std::string::npos);
    // Decrypted with the test's own helper, so an error made equally in the host's writing and
    // reading would still show.
    const std::string text = gametest::decrypt(stored, SAVE_KEY_HEX);
    EXPECT_NE(text.find("volume = 0.25"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::is_regular_file(appData + "/settings.lua"));
    // Saves are written under the name with .tmp added and then renamed; after a good save that
    // name must be gone.
    EXPECT_FALSE(std::filesystem::exists(appData + "/settings.lua.tmp"));

    lua::LuaTable back = host->loadPersistentFile("settings.lua");
    EXPECT_FLOAT_EQ(back.getNumber("volume"), 0.25f);
    EXPECT_EQ(std::string(back.getString("name").c_str()), "Player \"one\"");
    EXPECT_TRUE(back.getBoolean("isPremium"));
    EXPECT_FLOAT_EQ(back.getTable("levels").getNumber("best"), 1234.5f);
    // The list was saved as 3, 1, 2, so index 3 holds 2. This shows that the order of the list
    // survives beside the named field.
    EXPECT_FLOAT_EQ(back.getTable("levels").getNumber(3), 2.0f);

    // The next host reads it at construction.
    host = nullptr;
    // Shutting down the first host has saved the settings once more, so the file read here comes
    // from that save, made from the same table.
    startHost();
    EXPECT_FLOAT_EQ(host->getTable("settings").getNumber("volume"), 0.25f);
}

// Files that were never encrypted must load too. The length decides whether decryption is tried at
// all, so the cases are chosen by size: 37 bytes leave a remainder of 5 against the block size, 48
// are three blocks and 16 are one.
TEST_F(GameHost, PlainSavedTablesAreReadAsText)
{
    struct Case
    {
        size_t size;
        std::string text;
        float expected;
    };
    const Case cases[] = {
        // Not a whole number of cipher blocks, so never decrypted.
        {37, "volume = 0.5\nname = \"plain settings\"\n", 0.5f},
        // Whole cipher blocks, which decrypt into garbage: table text as
        // they stand, so read as such.
        {48, "volume = 0.75\nname = \"plain text, three blocks\"\n", 0.75f},
        // One block, which most often decrypts into an empty text.
        {16, "volume = 0.0625\n", 0.0625f},
    };
    startHost();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        // Guards the texts above: one character more or less would move a case to another path of
        // the reader while the test still passed.
        ASSERT_EQ(c.text.size(), c.size);
        writeAppFile("plain.lua", c.text);
        EXPECT_FLOAT_EQ(host->loadPersistentFile("plain.lua").getNumber("volume"), c.expected);
    }
    // A file that does not exist reads as an empty table and raises no exception.
    EXPECT_EQ(host->loadPersistentFile("missing.lua").size(), 0);
}

// A broken file must cost at most its own contents. Each case is loaded by the same host, one
// after another, so a load that harmed the script state would also upset the cases after it.
TEST_F(GameHost, DamagedSavedTablesGiveEmptyOrPartialTables)
{
    startHost();
    run("t = { first = 1, second = 'two', third = { 1, 2, 3 } }");
    run("saveLuaFile('good.lua', 't', true)");
    const std::string good = appFile("good.lua");
    ASSERT_EQ(good.size() % 16, 0u);
    // Removing exactly 16 bytes keeps the length a multiple of the block size, so the file still
    // passes for a sealed one but has lost its end.
    const std::string lastBlockGone = good.substr(0, good.size() - 16);

    // Whatever a damaged file gives is a part of what was saved: fields with
    // their saved values, never others; some cases must keep their head.
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> required;
    };
    std::string flipped = good;
    // An exclusive or with a value other than zero is sure to change the byte, whatever the cipher
    // produced there.
    flipped[flipped.size() / 2] ^= 0x5a;
    std::string lastByte = good;
    // The last byte of the file belongs to the last block, which is where the padding of the text
    // is found after decryption.
    lastByte.back() ^= 0x01;
    // The chunk header is given with its length of 12 because it contains zero bytes, which would
    // otherwise end the string early. With 36 more bytes it makes 48, three whole blocks, so the
    // reader may take it for a sealed file.
    const Case cases[] = {
        {"empty file", "", {}},
        {"cut inside a block", good.substr(0, good.size() - 5), {}},
        {"cut at a block boundary", lastBlockGone, {}},
        {"one block", good.substr(0, 16), {}},
        {"a byte flipped in the middle", flipped, {}},
        {"padding altered", lastByte, {}},
        {"sealed with another key", gametest::encrypt("first = 1\n", gametest::OTHER_KEY_HEX), {}},
        {"precompiled chunk header", std::string("\x1bLua\x51\x00\x01\x04\x04\x04\x08\x00", 12) + std::string(36, '\x7f'), {}},
        {"random bytes", archivetools::randomBytes(4096, 7), {}},
        {"plain text cut in a string", "first = 1\nsecond = 'tw", {}},
        {"plain text failing half-way", "first = 1\nsecond = 'two'\nthird = nil + 1\nfourth = 4\n", {}},
        {"plain text that never ends", "first = 1\nwhile true do end\nfourth = 4\n", {}},
        {"plain text that keeps growing", "first = 1\ns = 'xxxxxxxxxxxxxxxx'\nwhile true do s = s .. s end\n", {}},
        {"sealed text failing half-way", gametest::encrypt("first = 1\nerror('stop')\nfourth = 4\n", SAVE_KEY_HEX),
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeAppFile("damaged.lua", c.bytes);
        lua::LuaTable t = host->loadPersistentFile("damaged.lua");
        for (const std::string& key : c.required)
            EXPECT_FALSE(t.isNil(key.c_str())) << key;
        // Counts the fields that are allowed to appear. Comparing it with the table's size at the
        // end catches strangers: "fourth", which stands after the failing line in several cases,
        // would make the size larger than the count.
        int known = 0;
        if (!t.isNil("first"))
        {
            EXPECT_EQ(t.getNumber("first"), 1.0f);
            ++known;
        }
        if (!t.isNil("second"))
        {
            EXPECT_EQ(std::string(t.getString("second").c_str()), "two");
            ++known;
        }
        if (!t.isNil("third"))
        {
            EXPECT_TRUE(t.isTable("third"));
            ++known;
        }
        // This field occurs in the case of the growing string; its value is left open, its
        // presence merely counted.
        if (!t.isNil("s"))
            ++known;
        EXPECT_EQ(t.size(), known);
    }
    // The host still works afterwards.
    run("t2 = { ok = true } saveLuaFile('good2.lua', 't2', true)");
    // Saving and loading another table shows that the script state is still usable after the whole
    // series.
    EXPECT_TRUE(host->loadPersistentFile("good2.lua").getBoolean("ok"));
}

TEST_F(GameHost, SavedTablesAreReadAsDataNeverRun)
{
    // Texts that running would turn into fields, none of them table text:
    // each reads as an empty table, plain or sealed, and the interpreter
    // neither runs nor builds anything of them.
    struct Case
    {
        const char* what;
        std::string text;
    };
    // Several cases start with a valid "first = 1" and still have to give an empty table: one
    // piece outside the table text rejects the whole file, and what came before it is not kept.
    const Case cases[] = {
        {"a string built by a call", "x = (\"x\"):rep(2^29)\n"},
        {"a smaller string built by a call", "first = 1\nx = (\"x\"):rep(2^20)\n"},
        {"a call statement", "first = 1\nprint(\"hi\")\n"},
        {"a global read", "first = settings\n"},
        {"an expression", "first = 1 + 1\n"},
        {"a comment", "first = 1 -- one\n"},
        {"a single-quoted string", "first = 'one'\n"},
        {"a function", "first = function() end\n"},
        {"a loop", "first = 1\nwhile true do end\n"},
        {"garbage", "\x01\x02 = = {"},
    };
    startHost();
    for (const Case& c : cases)
    {
        // Being sealed with the right key changes nothing about how the text is read, so each text
        // is tried in both forms.
        for (bool sealed : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (sealed ? ", sealed" : ", plain"));
            // Sealed by the test helper, since saving a table through the host would not produce
            // such texts.
            const std::string bytes = sealed ? gametest::encrypt(c.text, SAVE_KEY_HEX) : c.text;
            writeAppFile("outside.lua", bytes);
            // Measured just before the load, so that the bound below concerns this file alone. The
            // allowance is 256 KiB; had the strings been built, they would take 1 MiB for 2^20 and
            // 512 MiB for 2^29.
            const size_t before = lua->memoryInUse();
            lua::LuaTable t = host->loadPersistentFile("outside.lua");
            EXPECT_EQ(t.size(), 0);
            EXPECT_LT(lua->memoryInUse(), before + (256u << 10));
            // Reading changes no file.
            EXPECT_EQ(appFile("outside.lua"), bytes);
        }
    }

    // The settings a start-up reads are such a table, and the shutdown
    // saves them as the small table they are.
    host = nullptr;
    // Planted while no host is alive: the shutdown of the previous one writes the same file and
    // would replace it.
    writeAppFile("settings.lua", cases[0].text);
    startHost();
    EXPECT_EQ(host->getTable("settings").size(), 0);
    // The peak is checked and not the present use, because a huge string that was built and
    // already collected would no longer show in the latter.
    EXPECT_LT(lua->memoryPeak(), lua::LuaState::MEMORY_BUDGET);
    run("settings.volume = 0.5");
    host = nullptr;
    // Compared as a whole, unlike in the other tests: the saved text must hold the one field set
    // by the script and no trace of the planted x.
    EXPECT_EQ(gametest::decrypt(appFile("settings.lua"), SAVE_KEY_HEX), "volume = 0.5\n");
}

// Saves each value, loads it and lets a script compare both tables. It covers the values whose
// text form is delicate: fractions, signed zero, infinities, NaN, quotes and control bytes, and
// keys that cannot be written as plain names.
TEST_F(GameHost, SavedTablesReadBackEveryValueKindTheWriterEmits)
{
    // Each value is saved under v of a table, sealed and plain, and read back.
    struct Case
    {
        const char* what;
        const char* value;
    };
    // A function cannot be saved, but it must not shift its neighbours: {1, print, 3} comes back
    // with 1 and 3 still at their indices and nothing at 2. Keys such as 'end' or '10' test that a
    // reserved word stays a key and that the string '10' does not turn into the number 10.
    const Case cases[] = {
        {"true", "true"},
        {"false", "false"},
        {"a fraction", "0.1"},
        {"seven digits", "1234567"},
        {"a small number", "1e-05"},
        {"a large number", "-3.5e30"},
        {"the smallest 32-bit number", "2^-149"},
        {"zero", "0"},
        {"minus zero", "-0"},
        {"infinity", "1/0"},
        {"minus infinity", "-1/0"},
        {"not a number", "0/0"},
        {"an empty string", "''"},
        {"escapes", "'a \"quoted\" \\\\ back\\nslash\\r'"},
        {"other bytes", "'tab\\t bell\\7 high\\200\\255 end'"},
        {"an empty table", "{}"},
        {"a list", "{3, 1, 2}"},
        {"a list with a hole where a function was", "{1, print, 3}"},
        {"a sparse list", "{[1] = 1, [3] = 3, [7] = 7}"},
        {"a list and fields", "{1, 2, x = 3, y = {4}}"},
        {"numeric keys", "{[1.5] = 'a', [-1] = 'b', [0] = 'c', [1e30] = 'd', [1/0] = 'e', [-1/0] = 'f'}"},
        {"boolean keys", "{[true] = 1, [false] = 0}"},
        {"string keys that are no names", "{['10'] = 1, ['a b'] = 2, ['end'] = 3, ['\"'] = 4, [''] = 5}"},
        {"nested tables", "{a = {b = {c = {d = 'deep'}}}, list = {{1}, {2, {3}}}}"},
    };
    startHost();
    // Deep equality that tells -0 from 0 and takes NaN as equal to NaN.
    run("function same(a, b)\n"
        "  if _G.type(a) ~= _G.type(b) then return false end\n"
        "  if _G.type(a) == 'number' then\n"
        "    if a ~= a then return b ~= b end\n"
        "    return a == b and 1/a == 1/b\n"
        "  end\n"
        "  if _G.type(a) ~= 'table' then return a == b end\n"
        "  for k, v in _G.pairs(a) do if _G.type(v) ~= 'function' and not same(v, b[k]) then return false end end\n"
        "  for k, v in _G.pairs(b) do if a[k] == nil or _G.type(a[k]) == 'function' then return false end end\n"
        "  return true\n"
        "end\n");
    for (const Case& c : cases)
    {
        for (bool sealed : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (sealed ? ", sealed" : ", plain"));
            // The value is pasted in as a Lua expression, so 2^-149 or 0/0 is computed by the
            // interpreter first and the writer sees the finished number. The extra field "after"
            // shows that the neighbour of v survives too.
            run(std::string("kinds = { v = ") + c.value + ", after = 1 }");
            run(std::string("saveLuaFile('kinds.lua', 'kinds', ") + (sealed ? "true" : "false") + ")");
            // A plain save lands in the data folder, but loadPersistentFile reads from the
            // application data folder, so the file is copied across before the load.
            if (!sealed)
                writeAppFile("kinds.lua", archivetools::readFile(dataFolder + "/kinds.lua"));
            // Published as a field of the host so that the script's comparison can see the loaded
            // table beside the original.
            host->setTable("back", host->loadPersistentFile("kinds.lua"));
            // The comparison walks both tables: the first loop wants each saved value in the copy,
            // the second wants nothing extra there. Functions are passed over in the first and
            // must be absent in the second. Since 1/0 and 1/-0 are opposite infinities, comparing
            // the reciprocals tells the two zeros apart.
            run("equal = same(kinds, back)");
            EXPECT_TRUE(host->getBoolean("equal"));
            EXPECT_EQ(host->getTable("back").getNumber("after"), 1.0f);
        }
    }
}

// The name is checked before a file is opened for writing: a save that cannot find its table must
// not replace an earlier good file with an empty one.
TEST_F(GameHost, UnknownTableNameLeavesTheFileUntouched)
{
    startHost();
    // A file is planted in each folder, because the two calls below differ in the encryption flag
    // and so aim at different places.
    writeAppFile("kept.lua", "old = 1\n");
    archivetools::writeFile(dataFolder + "/kept.lua", "old = 2\n");
    run("saveLuaFile('kept.lua', 'noSuchTable', true)");
    // Here the name does exist but holds a number, which has to be treated like a missing table.
    // Neither call may raise an exception, as that would fail the test.
    run("notATable = 5 saveLuaFile('kept.lua', 'notATable', false)");
    EXPECT_EQ(appFile("kept.lua"), "old = 1\n");
    EXPECT_EQ(archivetools::readFile(dataFolder + "/kept.lua"), "old = 2\n");
}

// Counterpart of the encrypted round trip: with the flag false the text is stored readable in the
// data folder, and nothing appears in the application data folder.
TEST_F(GameHost, PlainSaveGoesToTheDataFolderThroughATemporaryFile)
{
    startHost();
    run("level = { name = 'first', width = 640 } saveLuaFile('edited.lua', 'level', false)");
    const std::string text = archivetools::readFile(dataFolder + "/edited.lua");
    EXPECT_NE(text.find("width = 640"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dataFolder + "/edited.lua.tmp"));
    EXPECT_FALSE(std::filesystem::exists(appData + "/edited.lua"));
}

// Checks that the old file survives each way of failing, for both kinds of save. This rests on
// writing to a temporary name first, so that the target is touched only by the final rename.
TEST_F(GameHost, FailedSaveKeepsTheOldFile)
{
    // The ways a save fails: a write, the flush of the last buffered bytes
    // (a full data folder), or the rename over a target that is a folder.
    enum Failure
    {
        WRITE_FAILS,
        FLUSH_FAILS,
        TARGET_IS_A_FOLDER,
    };
    struct Case
    {
        const char* what;
        bool encrypted;
        Failure failure;
    };
    // The three failures, each for encrypted and plain saves, since the two write to different
    // folders.
    const Case cases[] = {
        {"encrypted, a write fails", true, WRITE_FAILS},
        {"encrypted, the flush fails", true, FLUSH_FAILS},
        {"encrypted, the target is a folder", true, TARGET_IS_A_FOLDER},
        {"plain, a write fails", false, WRITE_FAILS},
        {"plain, the flush fails", false, FLUSH_FAILS},
        {"plain, the target is a folder", false, TARGET_IS_A_FOLDER},
    };
    startHost();
    // Several times larger than the limit, so writing already fails while the text is still being
    // put out.
    run(bigTableScript("big"));
    // Its text fits the file's buffer, so that only the flush meets the limit.
    run("small = { volume = 0.5, text = ('s'):rep(2000) }");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string target = (c.encrypted ? appData : dataFolder) + "/saved.lua";
        // Clears away a plain file as well as a folder with contents, so a case does not depend on
        // what an earlier one left there.
        std::filesystem::remove_all(target);
        if (c.failure == TARGET_IS_A_FOLDER)
        {
            std::filesystem::create_directories(target);
            // The file inside is what the check after the save looks for: it proves that the
            // folder was neither replaced nor emptied.
            archivetools::writeFile(target + "/inside", "old = 1\n");
        }
        else
        {
            archivetools::writeFile(target, "old = 1\n");
        }
        {
            // Lives in its own block: the old file is written before the limit applies, and the
            // checks after the block run without it.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.failure != TARGET_IS_A_FOLDER)
                limit.reset(new FileSizeLimit(1024));
            // Makes sure the limit really took effect; otherwise the save would succeed and the
            // later failures would be misleading.
            EXPECT_TRUE(limit == nullptr || limit->ok());
            // The large table goes with the failing write. The small one serves both the failing
            // flush and the folder target, where writing must succeed and a later step fail.
            const std::string args = std::string("'saved.lua', '") + (c.failure == WRITE_FAILS ? "big" : "small") + "', "
                                     + (c.encrypted ? "true" : "false");
            // The script's own pcall sees a failed call; a native caller the exception.
            run("ok = _G.pcall(saveLuaFile, " + args + ")");
            EXPECT_FALSE(host->getBoolean("ok"));
            std::string message;
            try
            {
                // The same save is tried a second time under the same limit, now without pcall, so
                // that the exception comes through to the test and its text can be checked.
                run("saveLuaFile(" + args + ")");
            }
            catch (const lang::Exception& e)
            {
                message = e.getMessage().format().c_str();
            }
            // rfind with position 0 matches at the very start only, which makes it a test for a
            // prefix. If no exception came, the message is empty and the check fails as well.
            EXPECT_EQ(message.rfind("Failed to write ", 0), 0u) << message;
            EXPECT_NE(message.find(target), std::string::npos) << message;
        }
        if (c.failure == TARGET_IS_A_FOLDER)
            EXPECT_EQ(archivetools::readFile(target + "/inside"), "old = 1\n");
        else
            EXPECT_EQ(archivetools::readFile(target), "old = 1\n");
        // A failed save also has to clean up its temporary file.
        EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    }
    // The last encrypted case left a folder under this name. Once it is gone, the same host must
    // be able to save there again, which shows that the failures left nothing behind that blocks
    // later saves.
    std::filesystem::remove_all(appData + "/saved.lua");
    run("ok = _G.pcall(saveLuaFile, 'saved.lua', 'small', true)");
    EXPECT_TRUE(host->getBoolean("ok"));
    EXPECT_FLOAT_EQ(host->loadPersistentFile("saved.lua").getNumber("volume"), 0.5f);
}

TEST_F(GameHost, SaveTheReaderCouldNotReadBackIsRefused)
{
    // Saved tables are read back as table text of at most 1 MiB: a longer
    // text is refused when it is saved, not lost when it is read.
    startHost();
    // The string alone has 1048576 characters, exactly 1 MiB, so the field name and quotes push
    // the text over the limit.
    run("huge = { text = ('h'):rep(1024 * 1024) }");
    // One million characters stay 48576 below the limit, enough room for the name and the quotes,
    // so this table has to be accepted.
    run("fits = { text = ('f'):rep(1000 * 1000) }");
    for (bool encrypted : {true, false})
    {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        const std::string target = (encrypted ? appData : dataFolder) + "/saved.lua";
        const std::string flag = encrypted ? "true" : "false";
        archivetools::writeFile(target, "old = 1\n");
        run("ok = _G.pcall(saveLuaFile, 'saved.lua', 'huge', " + flag + ")");
        EXPECT_FALSE(host->getBoolean("ok"));
        std::string message;
        try
        {
            run("saveLuaFile('saved.lua', 'huge', " + flag + ")");
        }
        catch (const lang::Exception& e)
        {
            message = e.getMessage().format().c_str();
        }
        // The refusal has a message of its own, different from the "Failed to write" of a save
        // that broke off, so a caller can tell the two apart.
        EXPECT_EQ(message.rfind("Saved table saved.lua refused", 0), 0u) << message;
        // Refusing comes before the file is replaced, so the old contents are still there.
        EXPECT_EQ(archivetools::readFile(target), "old = 1\n");
        run("ok = _G.pcall(saveLuaFile, 'saved.lua', 'fits', " + flag + ")");
        EXPECT_TRUE(host->getBoolean("ok"));
    }
    // Reads the file of the encrypted round, as the plain round wrote to the data folder. Getting
    // the full length back shows that what the writer accepts the reader accepts too.
    EXPECT_EQ(host->loadPersistentFile("saved.lua").getString("text").length(), 1000 * 1000);
}

// Releasing the host gives the script's calculatePlaytime a chance to update the settings and then
// saves them. The save must take place whether that function works, fails or does not exist.
TEST_F(GameHost, SettingsAreSavedAtShutdown)
{
    struct Case
    {
        const char* what;
        const char* script;
    };
    // In the failing case the value is set before the error is raised, so it must still be found
    // in the file.
    const Case cases[] = {
        {"calculatePlaytime runs", "function calculatePlaytime() settings.playtime = 77 end"},
        {"calculatePlaytime fails", "function calculatePlaytime() settings.playtime = 77 error('no clock') end"},
        {"calculatePlaytime is missing", "settings.playtime = 77"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this the next host would load playtime = 77 from the round before, and the check
        // would pass even if nothing had been set.
        std::filesystem::remove(appData + "/settings.lua");
        startHost();
        run(c.script);
        // Keeps what the shutdown prints, such as the script's error, out of the test log; the
        // text itself is not examined here.
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(host = nullptr);
        testing::internal::GetCapturedStdout();
        const std::string text = gametest::decrypt(appFile("settings.lua"), SAVE_KEY_HEX);
        EXPECT_NE(text.find("playtime = 77"), std::string::npos) << text;
    }
}

// The same three failures as for a save by script, but during shutdown, where no caller is left to
// receive an exception. The failure has to be printed and the old file kept.
TEST_F(GameHost, FailedSaveAtShutdownKeepsTheOldSettings)
{
    struct Case
    {
        const char* what;
        // Null selects the large table, which is built inside the settings because they are what
        // the shutdown saves.
        const char* script;
        rlim_t sizeLimit;       // 0: none
        bool targetIsAFolder;
    };
    const Case cases[] = {
        {"a write fails", nullptr, 1024, false},
        // Settings that fit the file's buffer, so that only the flush meets the limit.
        {"the flush fails", "settings.volume = 0.25 settings.text = ('s'):rep(2000)", 1024, false},
        {"the target is a folder", "settings.volume = 0.25", 0, true},
    };
    const std::string old = gametest::encrypt("volume = 0.5\n", SAVE_KEY_HEX);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(appData + "/settings.lua");
        // Written before the host starts, so the old settings are both loaded by it and present as
        // the file that must survive.
        writeAppFile("settings.lua", old);
        startHost();
        if (c.script != nullptr)
            run(c.script);
        else
            run(bigTableScript("settings.big"));
        // The folder takes the file's place only after start-up, because the host reads
        // settings.lua while it is constructed.
        if (c.targetIsAFolder)
        {
            std::filesystem::remove(appData + "/settings.lua");
            std::filesystem::create_directories(appData + "/settings.lua");
            writeAppFile("settings.lua/inside", old);
        }
        testing::internal::CaptureStdout();
        {
            // The limit covers the shutdown alone and is lifted at the end of this block, before
            // the output and the files are examined.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit != 0)
                limit.reset(new FileSizeLimit(c.sizeLimit));
            EXPECT_TRUE(limit == nullptr || limit->ok());
            EXPECT_NO_THROW(host = nullptr);
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        // The failure is printed as the exception it is.
        EXPECT_NE(printed.find("EXCEPTION: Failed to write"), std::string::npos) << printed;
        EXPECT_NE(printed.find("settings.lua"), std::string::npos) << printed;
        // For the folder case the old bytes lie in the file inside it; in the other cases the
        // settings file itself must be unchanged, byte for byte.
        EXPECT_EQ(appFile(c.targetIsAFolder ? "settings.lua/inside" : "settings.lua"), old);
        EXPECT_FALSE(std::filesystem::exists(appData + "/settings.lua.tmp"));
    }
    std::filesystem::remove_all(appData + "/settings.lua");
}

// A key that cannot be read must stop the host from being made, with an exception and not with a
// host that saves under some other key.
TEST_F(GameHost, AMalformedKeySettingFailsConstructionCleanly)
{
    struct Case
    {
        const char* variable;
        const char* value;
    };
    const Case cases[] = {
        {"ORBALUNE_CONTENT_KEY", "0123"},
        {"ORBALUNE_SAVE_KEY", "zz112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.variable);
        // Set before startHost, as the key variables are read during construction; the last
        // argument makes setenv replace the value that is there.
        setenv(c.variable, c.value, 1);
        try
        {
            startHost();
            ADD_FAILURE() << "a host was made with a malformed key";
        }
        catch (const lang::Exception& e)
        {
            const std::string message = e.getMessage().format().c_str();
            // The message may name the problem but must not repeat the value, since a real key
            // would then end up in logs.
            EXPECT_EQ(message.find(c.value), std::string::npos) << message;
        }
        // The constructor threw, so the assignment in startHost never took place and the pointer
        // is still null.
        EXPECT_FALSE(host);
    }
    // The environment belongs to the whole process, so the good keys are put back for this last
    // start and for the tests that follow.
    setenv("ORBALUNE_CONTENT_KEY", gametest::CONTENT_KEY_HEX, 1);
    setenv("ORBALUNE_SAVE_KEY", SAVE_KEY_HEX, 1);
    // Uses the same script state, resources and application as the failed attempts, which shows
    // that those left them fit for use.
    startHost();
    EXPECT_TRUE(host->isTable("settings"));
}

