/*
 * Supports tests that drive the game through its ports and then compare what happened with an
 * expected list of lines. Test scripts, the resource port and the bridge observer all append to
 * one process-wide trace, so a test sees script calls and C++ calls in a single order. Script text
 * goes through an archive step and then an encryption step, and archives are cached by text for
 * the life of the process. TestKeys has to exist before any code reads the keys from the
 * environment, and RecordingResources and SeamRecorder hand out raw pointers to themselves, so
 * each must outlive the code that calls into it.
 */
#ifndef TESTS_ORBALUNE_GAMETESTSUPPORT_H
#define TESTS_ORBALUNE_GAMETESTSUPPORT_H

// Shared pieces of the game's tests: the tests' own keys (set through the
// environment, as the build's settings allow), shipped scripts sealed the
// way the game reads them (7z archive, AES-256 under the content key),
// saved tables sealed under the save key, a recording stand-in for the 2D
// resources, recorders of the analytics and ad bridges, and a platform
// interface whose silent profile a test sets.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "framework/App.h"
#include "framework/OSInterface.h"
#include "io/AESUtil.h"
#include "lang/Array.h"
#include "lauxlib.h"
#include "lua.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"
#include "orbalune/Admob.h"
#include "orbalune/GameFlurry.h"
#include "orbalune/ResourcePort.h"
#include "support/ArchiveTools.h"
#include "support/Bytes.h"
#include "support/TempDir.h"

namespace gametest
{
    // The tests' keys; none of them is the build's.
    const char* const CONTENT_KEY_HEX = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    // Each hex key has 64 digits, which keyBytes turns into the 32 bytes that KEYLENGTH_256 calls
    // for. The content and save keys differ, so data sealed under one does not pass for data
    // sealed under the other.
    const char* const SAVE_KEY_HEX = "f0e1d2c3b4a5968778695a4b3c2d1e0fffeeddccbbaa99887766554433221100";
    // TestKeys never exports this key, so data sealed under it matches neither key in the
    // environment.
    const char* const OTHER_KEY_HEX = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";
    // SeamRecorder compares session keys with this one and the next to choose the trace line, so
    // the two must stay different.
    const char* const FREE_KEY = "TESTFREEKEY000000001";
    const char* const PREMIUM_KEY = "TESTPREMIUMKEY000002";

    // Reads two hex digits per byte, so "0f1e" becomes 0x0f, 0x1e. An odd last digit is dropped by
    // the division, and a pair that stoi cannot parse at all makes it throw.
    inline lang::Array<unsigned char> keyBytes(const std::string& hex)
    {
        lang::Array<unsigned char> key(static_cast<int>(hex.size() / 2));
        for (int i = 0; i < key.size(); ++i)
            key[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        return key;
    }

    // The length is passed explicitly because archives and ciphertext may hold zero bytes, at
    // which a plain C string would end.
    inline std::string textOf(const lang::Array<unsigned char>& bytes)
    {
        return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(bytes.size()));
    }

    // An application with no frame of its own: the script host's tests need
    // only what the base class holds (the data folder, the touches, the quit
    // request).
    class PlainApp :
        public framework::App
    {
    public:
        explicit PlainApp(framework::OSInterface* os = nullptr) : framework::App(os) {}
        void update(float, gr::Context*, int) override {}
    };

    // Sets the tests' keys for the test's life.
    class TestKeys
    {
    public:
        // Construct this before the code under test looks up its keys. The last argument of setenv
        // is 1, so values already in the environment are replaced.
        TestKeys()
        {
            setenv("ORBALUNE_CONTENT_KEY", CONTENT_KEY_HEX, 1);
            setenv("ORBALUNE_SAVE_KEY", SAVE_KEY_HEX, 1);
            setenv("ORBALUNE_ANALYTICS_KEY_FREE", FREE_KEY, 1);
            setenv("ORBALUNE_ANALYTICS_KEY_PREMIUM", PREMIUM_KEY, 1);
        }
        // Removes the variables outright, so later tests in the process start with no keys set.
        ~TestKeys()
        {
            unsetenv("ORBALUNE_CONTENT_KEY");
            unsetenv("ORBALUNE_SAVE_KEY");
            unsetenv("ORBALUNE_ANALYTICS_KEY_FREE");
            unsetenv("ORBALUNE_ANALYTICS_KEY_PREMIUM");
        }
        // A copy's destructor would unset the variables while the original was still in use.
        TestKeys(const TestKeys&) = delete;
        TestKeys& operator=(const TestKeys&) = delete;
    };

    inline std::string encrypt(const std::string& plain, const std::string& keyHex)
    {
        lang::Array<unsigned char> out;
        lang::AESUtil(lang::AESUtil::KEYLENGTH_256).encrypt(keyBytes(keyHex), testsupport::bytesOf(plain), out);
        return textOf(out);
    }

    // The plain text, or "" when the bytes do not decrypt.
    inline std::string decrypt(const std::string& sealed, const std::string& keyHex)
    {
        lang::Array<unsigned char> out;
        // A failed decryption and a sealed empty text both come back as "", so a test that must
        // tell them apart needs non-empty plain text.
        if (!lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(keyBytes(keyHex), testsupport::bytesOf(sealed), out))
            return "";
        return textOf(out);
    }

    // The 7-Zip tool on the PATH, searched without a shell.
    inline std::string sevenZipPath()
    {
        const char* path = std::getenv("PATH");
        // The fallback covers an environment in which PATH is not set at all.
        std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
        // The name is the outer loop, so a 7z in the last directory is preferred to a 7zz in the
        // first.
        for (const char* name : {"7z", "7zz", "7za"})
        {
            size_t start = 0;
            // With "/usr/bin:/bin", start is 0, then 9, then 14, which exceeds the length 13 and
            // ends the search. Moving start past the colon, or past the end for the last
            // directory, is what makes the loop finish.
            while (start <= dirs.size())
            {
                size_t end = dirs.find(':', start);
                if (end == std::string::npos)
                    end = dirs.size();
                const std::string candidate = dirs.substr(start, end - start) + "/" + name;
                if (access(candidate.c_str(), X_OK) == 0)
                    return candidate;
                start = end + 1;
            }
        }
        return "";
    }

    // A one-entry 7z archive of the text. The tool runs through posix_spawn,
    // never std::system, which would change the process's signal handlers
    // while it waits (the test JVM's checks report that).
    inline std::string archiveOf(const std::string& text)
    {
        // Keyed by the whole script text, so the tool is run once for each distinct text however
        // many tests seal it.
        static std::map<std::string, std::string> made;
        auto found = made.find(text);
        if (found != made.end())
            return found->second;
        // Static, so the folder is created on the first cache miss and stays for later calls.
        static testsupport::TempDir work;
        const std::string tool = sevenZipPath();
        if (tool.empty())
        {
            // ADD_FAILURE marks the test as failed but does not stop it, so an empty result is
            // still returned to the caller.
            ADD_FAILURE() << "The 7-Zip tool (Debian package 7zip) is not installed";
            return "";
        }
        // The cache grows by one with each stored archive, so the files are script-0, script-1 and
        // so on. A fresh name matters because the tool's "a" command adds to an existing archive,
        // and the result must have one entry.
        const std::string serial = std::to_string(made.size());
        const std::string input = work.file("script-" + serial + ".lua");
        const std::string archive = work.file("script-" + serial + ".7z");
        archivetools::writeFile(input, text);
        std::vector<std::string> args = {tool, "a", "-t7z", "-bso0", "-bsp0", "-bse0", "-y", archive, input};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not be changed or destroyed before
        // the spawn.
        for (std::string& a : args)
            argv.push_back(&a[0]);
        // posix_spawn finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        pid_t pid = 0;
        // Stays -1 if the spawn itself fails, so the check below catches that as well as a
        // non-zero exit.
        int status = -1;
        // The wait is needed before reading: until the tool has exited, the archive may be missing
        // or incomplete.
        if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &status, 0);
        EXPECT_EQ(status, 0) << "7z failed";
        return made[text] = archivetools::readFile(archive);
    }

    // A shipped script as the game reads it: entry 0 of a 7z archive,
    // encrypted under the key.
    inline std::string sealScript(const testsupport::TempDir&, const std::string& text,
                                  const std::string& keyHex = CONTENT_KEY_HEX)
    {
        // Archiving comes first and encryption second, so a reader has to decrypt before it
        // unpacks. Only the archive is cached; the same text under another key is encrypted anew.
        return encrypt(archiveOf(text), keyHex);
    }

    // What the tests see happen, in order.
    inline std::vector<std::string>& trace()
    {
        // One list for the whole process. Nothing in this header empties it, so a test that
        // compares the full trace should clear it first.
        static std::vector<std::string> lines;
        return lines;
    }

    inline std::string joined(const std::vector<std::string>& lines)
    {
        // Each line gets its own newline, the last one included: "a", "b" becomes "a\nb\n", and an
        // empty list gives "".
        std::string out;
        for (const std::string& line : lines)
            out += line + "\n";
        return out;
    }

    /**
     * The 2D resources as far as the game uses them, recorded into the
     * trace. Publishes "res" with "createAudioOutput", "createAudioInput"
     * and "setMasterVolume", and a global "trace" the test scripts write to.
     */
    class RecordingResources :
        public orbalune::ResourcePort
    {
    public:
        explicit RecordingResources(lua::LuaState* state) :
            m_res(state)
        {
            // The newest object wins, so last() follows the most recently built application.
            s_last = this;
            lua_State* L = state->getState();
            addFunction(L, "createAudioOutput", &createAudioOutput);
            addFunction(L, "createAudioInput", &createAudioInput);
            addFunction(L, "setMasterVolume", &scriptSetMasterVolume);
            state->globals()->setTable("res", m_res);
            // lua_pushcclosure takes the pointer off the stack and lua_setfield takes the
            // function, so the stack ends as it began.
            lua_pushlightuserdata(L, this);
            lua_pushcclosure(L, &scriptTrace, 1);
            lua_setfield(L, LUA_GLOBALSINDEX, "trace");
        }
        ~RecordingResources() override
        {
            trace().push_back("resources released");
            // If a second object was built before this one is destroyed, s_last already points to
            // the second and must be left alone.
            if (s_last == this)
                s_last = nullptr;
        }

        static orbalune::ResourcePort* create(lua::LuaState* state, gr::Context*)
        {
            // The object is allocated with new and nothing here deletes it, so the receiver has to
            // take ownership.
            return new RecordingResources(state);
        }
        // The port of the running application (null when none).
        static RecordingResources* last()           {return s_last;}

        void setPath(const lang::String& folder) override   {path = folder.c_str();}
        bool hasAudioOutput() const override                {return output;}
        bool hasAudioInput() const override                 {return input;}
        void setClipCountLimit(int track, int limit) override
        {
            trace().push_back("clip limit " + std::to_string(track) + " " + std::to_string(limit));
        }
        // Reads as 0 until a script has created an output, whatever level was asked for.
        float getMasterVolume() const override              {return output ? volume : 0.0f;}
        void setMasterVolume(float v) override
        {
            // The level is kept only when an output exists, but the request is traced either way.
            // Setting 0.5 before createAudioOutput records "master volume 0.5", yet the volume
            // still reads 0 after the output is created.
            if (output)
                volume = v;
            trace().push_back("master volume " + number(v));
        }
        bool startAudioOutput() override
        {
            trace().push_back("output start");
            outputRunning = true;
            return true;
        }
        void stopAudioOutput() override
        {
            // Stopping without an output leaves no trace line, though the running flag is cleared
            // in both cases.
            if (output)
                trace().push_back("output stop");
            outputRunning = false;
        }
        // An output that was created but not yet started counts as stopped; with no output at all
        // the answer is false.
        bool isAudioOutputStopped() const override          {return output && !outputRunning;}
        void startAudioInput() override                     {trace().push_back("input start");}
        void stopAudioInput() override                      {}
        void loadLocale(const lang::String& set, const lang::String& code) override
        {
            trace().push_back(std::string("load locale ") + set.c_str() + " " + code.c_str());
        }
        void useLocale(const lang::String& code) override
        {
            trace().push_back(std::string("use locale ") + code.c_str());
        }

        static std::string number(float v)
        {
            char buf[32];
            // The %g form drops trailing zeros, so expected lines read "0.5" and "1". Its six
            // significant digits fit well within the buffer.
            std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(v));
            return buf;
        }

        std::string path;
        bool output = false;
        bool input = false;
        bool outputRunning = false;
        float volume = 0.0f;

    private:
        lua::LuaObject m_res;
        static inline RecordingResources* s_last = nullptr;

        // Stores fn in the res table as a closure whose first upvalue is this object, which is how
        // the static callbacks find their instance through self(). The pointer is raw, so scripts
        // must not call these functions once the object is gone.
        void addFunction(lua_State* L, const char* name, lua_CFunction fn)
        {
            lua::LuaState::pushTable(L, &m_res);
            lua_pushlightuserdata(L, this);
            lua_pushcclosure(L, fn, 1);
            // The table lies just below the closure, hence index -2. The call removes the closure,
            // and the pop after it removes the table.
            lua_setfield(L, -2, name);
            lua_pop(L, 1);
        }
        static RecordingResources* self(lua_State* L)
        {
            // Works only in functions registered with the object as upvalue 1.
            return static_cast<RecordingResources*>(lua_touserdata(L, lua_upvalueindex(1)));
        }
        static int createAudioOutput(lua_State* L)
        {
            self(L)->output = true;
            trace().push_back("res.createAudioOutput");
            return 0;
        }
        static int createAudioInput(lua_State* L)
        {
            self(L)->input = true;
            trace().push_back("res.createAudioInput");
            return 0;
        }
        static int scriptSetMasterVolume(lua_State* L)
        {
            // Goes through the C++ method so that a script and the game follow the same rule about
            // a missing output. A non-numeric argument raises a Lua error before anything is
            // changed.
            self(L)->setMasterVolume(static_cast<float>(luaL_checknumber(L, 1)));
            return 0;
        }
        static int scriptTrace(lua_State* L)
        {
            // Raises a Lua error for nil or a table; a number is accepted and recorded as its
            // text.
            trace().push_back(luaL_checkstring(L, 1));
            return 0;
        }
    };

    // Records what the analytics and ad bridges would send, into the trace
    // (keys by which one they are, never their text) and as events.
    class SeamRecorder :
        public orbalune::GameFlurry::Observer,
        public orbalune::Admob::Observer
    {
    public:
        struct Event
        {
            std::string name;
            std::vector<std::pair<std::string, std::string> > parameters;
            std::string parameter(const std::string& key) const
            {
                for (const auto& p : parameters)
                    if (p.first == key)
                        return p.second;
                // A visible marker, so that a missing parameter differs from one logged with an
                // empty value.
                return "<none>";
            }
        };

        // Keep one recorder alive at a time: the destructor passes null to both bridges without
        // checking whose observer is installed.
        SeamRecorder()
        {
            orbalune::GameFlurry::setObserver(this);
            orbalune::Admob::setObserver(this);
        }
        ~SeamRecorder() override
        {
            // Detaches from both bridges so that neither is left with a pointer to a destroyed
            // recorder.
            orbalune::GameFlurry::setObserver(nullptr);
            orbalune::Admob::setObserver(nullptr);
        }

        void sessionStarted(const char* key) override
        {
            // Made a std::string so that the comparisons below test the text and not the pointer.
            const std::string k = key;
            trace().push_back(k == FREE_KEY ? "session free" : k == PREMIUM_KEY ? "session premium" : "session other");
        }
        void sessionEnded() override
        {
            trace().push_back("session end");
        }
        void eventLogged(const lang::String& event, const orbalune::GameFlurry::Parameters& parameters) override
        {
            // Names and values are copied into std::string, so an event remains readable after the
            // call's arguments are gone. The trace gets only the name; parameters are checked
            // through find() and parameter().
            Event e;
            e.name = event.c_str();
            for (orbalune::GameFlurry::Parameters::Iterator it = parameters.begin(); it; ++it)
                e.parameters.emplace_back(it.key().c_str(), it.value().c_str());
            events.push_back(e);
            trace().push_back("event " + e.name);
        }
        void created(const orbalune::Admob*, const lang::String& a, const lang::String& b, const lang::String& c,
                     const lang::String& d) override
        {
            // The bars keep the four values apart and in argument order, so two swapped values
            // change the line.
            trace().push_back(std::string("ad bridge ") + a.c_str() + "|" + b.c_str() + "|" + c.c_str() + "|" +
                              d.c_str());
        }
        void deleted(const orbalune::Admob*) override
        {
            trace().push_back("ad bridge deleted");
        }
        void called(const char* method, const lang::String& id) override
        {
            trace().push_back(std::string("ad ") + method + " " + id.c_str());
        }

        // Returns the first event of that name, or null. The pointer leads into the events vector,
        // so it may dangle once another event is logged; look it up again after that.
        const Event* find(const std::string& name) const
        {
            for (const Event& e : events)
                if (e.name == name)
                    return &e;
            return nullptr;
        }

        std::vector<Event> events;
    };

    // A platform interface with a silent profile the test sets; it keeps
    // the resolutions asked of it.
    class TestOS :
        public framework::OSInterface
    {
    public:
        bool silent = false;
        // Holds the value from the latest allowSleep call, and true before the first one.
        bool sleepAllowed = true;
        // Width and height pairs in call order, with repeated requests kept.
        std::vector<std::pair<int, int>> resolutions;
        void loadShaders(const lang::String&, bool) override            {}
        lang::String getDefaultDataPath() override                      {return lang::String();}
        void setResolution(int w, int h) override                       {resolutions.emplace_back(w, h);}
        void setOrientation(gr::Context::OrientationType) override      {}
        void allowSleep(bool allow) override                            {sleepAllowed = allow;}
        bool isSilentProfile() override                                 {return silent;}
        void startUpdate() override                                     {}
        void stopUpdate() override                                      {}
        void setFullscreen(bool) override                               {}
        // Fixed at true, whatever was passed to setFullscreen.
        bool isFullscreen() const override                              {return true;}
        bool captureMouse(bool) override                                {return false;}
        bool isMouseCaptured() const override                           {return false;}
        void setCursor(const lang::String&) override                    {}
    };
}

#endif // TESTS_ORBALUNE_GAMETESTSUPPORT_H
