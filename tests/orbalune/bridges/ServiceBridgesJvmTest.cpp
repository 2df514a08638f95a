// The service bridges against the Java side's own stand-ins, on a JVM with
// -Xcheck:jni: the platform functions of the scripts, the ad bridge and the
// four ad reports (with the handles Java may send), the analytics agent and
// the update check.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/App.h"
#include "framework/OSInterface.h"
#include "gr/EGL_Context.h"
#include "io/Secrets.h"
#include "lua/LuaException.h"
#include "orbalune/Admob.h"
#include "orbalune/GameFlurry.h"
#include "orbalune/GameLua.h"
#include "orbalune/LevelTestSupport.h"
#include "support/DebugLines.h"
#include "support/GlFixture.h"
#include "support/TestJvm.h"

#include "com_pelmo_glimmerfox_AdViewWrapper.h"
#include "com_pelmo_glimmerfox_InterstitialAdWrapper.h"

namespace
{
    // A platform interface that records what the scripts asked of it.
    class RecordingOS :
        public framework::OSInterface
    {
    public:
        // Holds only the calls written out as text: resolution, sleep, and the start and stop of
        // updates. Full screen and mouse capture are kept as flags instead, so they are checked by
        // reading them back and leave no entry here.
        std::vector<std::string> calls;
        bool fullscreen = false;
        bool captured = false;
        void loadShaders(const lang::String&, bool) override            {}
        lang::String getDefaultDataPath() override                      {return lang::String();}
        void setResolution(int w, int h) override
        {
            calls.push_back("setResolution " + std::to_string(w) + "x" + std::to_string(h));
        }
        void setOrientation(gr::Context::OrientationType) override      {}
        void allowSleep(bool allow) override        {calls.push_back(allow ? "allowSleep true" : "allowSleep false");}
        bool isSilentProfile() override                                 {return false;}
        void startUpdate() override                                     {calls.push_back("startUpdate");}
        void stopUpdate() override                                      {calls.push_back("stopUpdate");}
        void setFullscreen(bool on) override                            {fullscreen = on;}
        bool isFullscreen() const override                              {return fullscreen;}
        bool captureMouse(bool on) override                             {captured = on; return true;}
        bool isMouseCaptured() const override                           {return captured;}
        void setCursor(const lang::String&) override                    {}
    };

    class BridgeApp :
        public framework::App
    {
    public:
        // The app keeps using the platform interface by address, so the interface given here has
        // to live at least as long as the app.
        explicit BridgeApp(framework::OSInterface* os) : framework::App(os) {}
        void update(float, gr::Context*, int) override {}
        bool activateAudio(bool active) override
        {
            audioCalls.push_back(active);
            return true;
        }
        std::vector<bool> audioCalls;
    };

    // Each callback appends its own text and a semicolon to the global "calls", so one string
    // comparison checks which functions ran, their arguments and their order. "calls" has to be a
    // string before the first note, since Lua cannot concatenate nil.
    const char* const SCRIPTS =
        "calls = ''\n"
        "function calculatePlaytime() end\n"
        "local function note(text) calls = calls .. text .. ';' end\n"
        "function showSystemPopup(t, m) note('popup ' .. t .. '|' .. m) end\n"
        "function requestAdSuccesful() note('requestAdSuccesful') end\n"
        "function requestAdFailed() note('requestAdFailed') end\n"
        "function fullScreenAdDismissed() note('fullScreenAdDismissed') end\n"
        "function fullScreenVideoDismissed() note('fullScreenVideoDismissed') end\n"
        "function onNotification(text) note('notification ' .. text) end\n";

    // A frame of local references around a helper's Java calls.
    class Frame
    {
    public:
        // Local references made by native code that does not return to Java would otherwise pile
        // up over a test. Popping the frame frees those made since the push, so no jobject or
        // jclass obtained inside may be used after it; results leave as plain C++ values or as a
        // global reference.
        explicit Frame(JNIEnv* env) : m_env(env) {m_env->PushLocalFrame(16);}
        ~Frame() {m_env->PopLocalFrame(nullptr);}
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
    private:
        JNIEnv* m_env;
    };

    class ServiceBridges :
        public testsupport::JvmTest
    {
    protected:
        // The order matters: the JVM comes before any JNI call, the natives are bound before a
        // wrapper can report, and the GL context exists before the device. App, resources and Lua
        // state are made before the host, which takes all of them in its constructor.
        void SetUp() override
        {
            testsupport::JvmTest::SetUp();
            registerNatives();
            enterRenderer(newRenderer());
            gl.reset(new GlContext(32, 32));
            device = gr::EGL_createContext(32, 32, gr::Context::ORIENTATION_0);
            app.reset(new BridgeApp(&os));
            std::filesystem::create_directories(dir.file("appdata"));
            io::AppDataInputStream::setRootPath(dir.file("appdata").c_str());
            io::AppDataOutputStream::setRootPath(dir.file("appdata").c_str());
            lua = new lua::LuaState();
            resources = gametest::RecordingResources::create(lua, device);
            host = new orbalune::GameLua(app.get(), resources, lua, device);
            // The callbacks can be loaded only once the host exists, because run() compiles every
            // chunk with the host as its last argument.
            run(SCRIPTS);
            // Throws away whatever was logged on the Java side during the setup, so that a test's
            // first takeCalls() shows only its own calls.
            takeCalls();
        }

        void TearDown() override
        {
            // Takes things down from user to used: the bridge was built with a raw pointer to the
            // host, and the host with a raw pointer to the app. The device is let go while the GL
            // context still exists.
            bridge.reset();
            host = nullptr;
            resources = nullptr;
            lua = nullptr;
            device = nullptr;
            gl.reset();
            app.reset();
            // A global reference is freed only by an explicit delete. The pointer is still null if
            // the setup never got as far as newRenderer().
            if (renderer != nullptr)
                env()->DeleteGlobalRef(renderer);
            renderer = nullptr;
            // The root paths and the analytics session are static, so they outlive this fixture.
            // Without these resets the next test would keep paths into a deleted directory or
            // begin with a session already open.
            io::AppDataInputStream::setRootPath("");
            io::AppDataOutputStream::setRootPath("");
            orbalune::GameFlurry::endSession();
            setThrowIn("");
            // Ending the session can itself write to the Java log, so the log is emptied after it
            // and before the base class is torn down, as this still needs the JVM.
            takeCalls();
            testsupport::JvmTest::TearDown();
        }

        // The natives of the two wrappers, bound to the library's exports (the
        // test program is not a library the JVM searches).
        void registerNatives()
        {
            // The signature strings must agree exactly with the native declarations in the Java
            // class: "(JZ)V" takes a long handle and a boolean and returns nothing. A name or
            // signature that does not match makes RegisterNatives fail.
            static const JNINativeMethod banner[] = {
                {const_cast<char*>("requestAdCallback"), const_cast<char*>("(JZ)V"),
                 reinterpret_cast<void*>(&Java_com_pelmo_glimmerfox_AdViewWrapper_requestAdCallback)},
                {const_cast<char*>("hidingFinishedCallback"), const_cast<char*>("(J)V"),
                 reinterpret_cast<void*>(&Java_com_pelmo_glimmerfox_AdViewWrapper_hidingFinishedCallback)},
            };
            static const JNINativeMethod interstitial[] = {
                {const_cast<char*>("fullScreenAdDisappeared"), const_cast<char*>("(JZ)V"),
                 reinterpret_cast<void*>(&Java_com_pelmo_glimmerfox_InterstitialAdWrapper_fullScreenAdDisappeared)},
                {const_cast<char*>("setVideoReady"), const_cast<char*>("(JZ)V"),
                 reinterpret_cast<void*>(&Java_com_pelmo_glimmerfox_InterstitialAdWrapper_setVideoReady)},
            };
            jclass b = findClass("com/pelmo/glimmerfox/AdViewWrapper");
            ASSERT_NE(b, nullptr);
            // The 2 is the number of rows in the table; a row added there is bound only if this
            // count grows with it.
            ASSERT_EQ(env()->RegisterNatives(b, banner, 2), 0);
            jclass i = findClass("com/pelmo/glimmerfox/InterstitialAdWrapper");
            ASSERT_NE(i, nullptr);
            ASSERT_EQ(env()->RegisterNatives(i, interstitial, 2), 0);
        }

        // The new object is at first a local reference that ends with the frame, so a global one
        // is made and kept in "renderer". The caller gets that same global reference and must not
        // delete it; TearDown does.
        jobject newRenderer()
        {
            Frame frame(env());
            jclass cls = findClass("orbalune/bridgetest/BridgeActivity");
            jobject object = env()->NewObject(cls, method(cls, "<init>", "()V"));
            ok("new BridgeActivity");
            renderer = env()->NewGlobalRef(object);
            return renderer;
        }

        // Fails the test on a pending Java exception (described, then cleared).
        void ok(const char* what)
        {
            // Most JNI functions must not be called while an exception is pending, so it is
            // cleared here, straight after the call that may have raised it. The failure is
            // recorded without stopping the test, and "what" names the call.
            if (env()->ExceptionCheck())
            {
                env()->ExceptionDescribe();
                env()->ExceptionClear();
                ADD_FAILURE() << "Java exception in " << what;
            }
        }

        void run(const std::string& code)
        {
            // The host serves as the chunk's environment: globals set by a script can be read with
            // host->getString() or getBoolean(), and the standard functions are reached through
            // _G. A script error comes out as a lua::LuaException.
            lua->compile(code.data(), static_cast<int>(code.size()), "test", host.ptr());
        }

        // Uses up its argument: the local reference is deleted, so the caller must not touch the
        // string again. A null gives "<null>", which keeps it apart from an empty string. The
        // characters are copied before they are released.
        std::string text(jstring s)
        {
            if (s == nullptr)
                return "<null>";
            const char* chars = env()->GetStringUTFChars(s, nullptr);
            std::string result = chars;
            env()->ReleaseStringUTFChars(s, chars);
            env()->DeleteLocalRef(s);
            return result;
        }

        // Returns a local reference that lives only as long as the caller's frame. A class that is
        // not found fails the test through ok() and gives null.
        jclass findClass(const char* name)
        {
            jclass c = env()->FindClass(name);
            ok(name);
            return c;
        }

        jmethodID method(jclass c, const char* name, const char* signature)
        {
            jmethodID m = env()->GetMethodID(c, name, signature);
            ok(name);
            return m;
        }

        jmethodID staticMethod(jclass c, const char* name, const char* signature)
        {
            jmethodID m = env()->GetStaticMethodID(c, name, signature);
            ok(name);
            return m;
        }

        jstring javaString(const char* value)
        {
            jstring s = env()->NewStringUTF(value);
            ok("NewStringUTF");
            return s;
        }

        // What the stand-ins recorded since the last call, one line a call.
        std::string takeCalls()
        {
            // The return value is a finished std::string before the frame is popped, so no
            // reference to the Java string is left over. Taking also empties the log, which lets
            // the next call start afresh.
            Frame frame(env());
            jclass log = findClass("orbalune/standin/CallLog");
            jstring s = static_cast<jstring>(env()->CallStaticObjectMethod(
                log, staticMethod(log, "take", "()Ljava/lang/String;")));
            ok("CallLog.take");
            return text(s);
        }

        // The name has the form used in the log, such as "AdViewWrapper.show", with "<init>" for a
        // constructor. The setting stays until the next call of this method, so a test has to
        // change it back before it expects normal behaviour.
        void setThrowIn(const char* method)
        {
            Frame frame(env());
            jclass log = findClass("orbalune/standin/CallLog");
            env()->CallStaticVoidMethod(log, staticMethod(log, "setThrowIn", "(Ljava/lang/String;)V"),
                                        javaString(method));
            ok("CallLog.setThrowIn");
        }

        // The script calls noted since the last call.
        std::string takeScriptCalls()
        {
            // Copied into a std::string before the script clears the global, so the result does
            // not depend on the host's value any more.
            std::string calls = host->getString("calls").c_str();
            run("calls = ''");
            return calls;
        }

        void makeBridge()
        {
            // The last four strings reach the banner's constructor joined by bars. The fixture
            // owns the bridge and the host gets only a plain pointer. If a bridge already exists,
            // the new one is built before the old one is deleted, so a test that wants them one
            // after the other resets "bridge" first.
            bridge.reset(new orbalune::Admob(nullptr, host.ptr(), nullptr, "game", "Orbalune", "1.4.0", "Pelmo"));
            host->prepareAdMob(bridge.get());
        }

        // The wrapper made last: banner or interstitial.
        jobject wrapper(const char* cls)
        {
            jclass c = findClass(cls);
            // Builds the return type from the class name; for the banner this gives
            // "()Lcom/pelmo/glimmerfox/AdViewWrapper;". The wrapper returned is a local reference
            // in the caller's frame, as this helper opens none of its own.
            std::string sig = std::string("()L") + cls + ";";
            jobject w = env()->CallStaticObjectMethod(c, staticMethod(c, "last", sig.c_str()));
            ok("last");
            return w;
        }

        jlong wrapperHandle(const char* cls)
        {
            Frame frame(env());
            jobject w = wrapper(cls);
            jlong h = env()->CallLongMethod(w, method(findClass(cls), "getHandle", "()J"));
            ok("getHandle");
            return h;
        }

        // Calls a report method of a wrapper ("reportRequest" "(Z)V" and the like).
        void report(const char* cls, const char* name, const char* signature, jvalue* args)
        {
            // The report goes through Java and back: the wrapper's method calls the native bound
            // in registerNatives(), which looks for the bridge and runs the script function.
            // CallVoidMethodA reads only as many values as the signature names, so callers may
            // pass an array that is longer than needed.
            Frame frame(env());
            jobject w = wrapper(cls);
            env()->CallVoidMethodA(w, method(findClass(cls), name, signature), args);
            ok(name);
        }

        int alertCount()
        {
            Frame frame(env());
            jfieldID f = env()->GetFieldID(findClass("orbalune/bridgetest/BridgeActivity"), "alerts", "I");
            ok("alerts");
            return env()->GetIntField(renderer, f);
        }

        void failAlerts()
        {
            // The flag stays set on this test's activity, so every alert after this call fails;
            // there is no way back within the test.
            Frame frame(env());
            jfieldID f = env()->GetFieldID(findClass("orbalune/bridgetest/BridgeActivity"), "failAlerts", "Z");
            ok("failAlerts");
            env()->SetBooleanField(renderer, f, JNI_TRUE);
        }

        void setUniqueIdHash(const char* hash)
        {
            Frame frame(env());
            jfieldID f = env()->GetFieldID(findClass("orbalune/bridgetest/BridgeActivity"), "uniqueIdHash",
                                           "Ljava/lang/String;");
            ok("uniqueIdHash");
            // The Java field now holds the string itself, so it survives the end of the frame and
            // of the local reference.
            env()->SetObjectField(renderer, f, javaString(hash));
        }

        testsupport::TempDir dir;
        gametest::TestKeys keys;
        // Declared before "app", which holds its address: members are destroyed in reverse order,
        // so the interface outlives the app even without TearDown.
        RecordingOS os;
        std::unique_ptr<GlContext> gl;
        lang::Ptr<gr::Context> device;
        jobject renderer = nullptr;
        std::unique_ptr<BridgeApp> app;
        lang::Ptr<lua::LuaState> lua;
        lang::Ptr<orbalune::ResourcePort> resources;
        lang::Ptr<orbalune::GameLua> host;
        std::unique_ptr<orbalune::Admob> bridge;
    };

    // Written with slashes, as FindClass expects. wrapper() also puts these names into a method
    // signature, where dots would not work.
    const char* const BANNER = "com/pelmo/glimmerfox/AdViewWrapper";
    const char* const INTERSTITIAL = "com/pelmo/glimmerfox/InterstitialAdWrapper";
}

TEST_F(ServiceBridges, AlertBoxShowsTheNativeAlertAndFallsBackToThePopupOnlyWhenItFails)
{
    run("showAlertBox('Title', 'Message')");
    EXPECT_EQ(alertCount(), 1);
    EXPECT_EQ(takeScriptCalls(), "");

    failAlerts();
    run("showAlertBox('Oops', 'No dialog')");
    // Still 1 from the first alert: the failed one is not counted, and the popup function gets its
    // title and text instead.
    EXPECT_EQ(alertCount(), 1);
    EXPECT_EQ(takeScriptCalls(), "popup Oops|No dialog;");
}

TEST_F(ServiceBridges, PlatformFunctionsAnswerAndAskThePlatformInterface)
{
    struct Case
    {
        const char* code;          // sets "r"
        const char* expected;      // _G.tostring(r)
        std::vector<std::string> osCalls;
    };
    // The lists hold only what RecordingOS writes down, so the full screen and mouse rows are
    // empty and show their effect in "r". Sizes are cut, not rounded: 320.9 by 200.2 arrives as
    // 320x200. Sleep is the opposite of the game being on.
    const std::vector<Case> cases = {
        {"r = addNotificationAfter('n1', 10, 'wake up')", "false", {}},
        {"r = removeNotification('n1')", "false", {}},
        {"removeAllNotifications() r = 'done'", "done", {}},
        {"r = doesMouseClickSetsTouchCount()", "false", {}},
        {"playVideo('intro.mp4') r = 'played'", "played", {}},
        {"setGameOn(true) r = 1", "1", {"allowSleep false"}},
        {"setGameOn(false) r = 1", "1", {"allowSleep true"}},
        {"setResolution(320.9, 200.2) r = 1", "1", {"setResolution 320x200"}},
        {"setFullScreenMode(true) r = isInFullScreenMode()", "true", {}},
        {"setFullScreenMode(false) r = isInFullScreenMode()", "false", {}},
        {"captureMouse(true) r = isMouseCaptured()", "true", {}},
        {"goToTaskSwitcherLua() callVersionUpdater() initGameCenter() showLeaderboards() showAchievements() "
         "enableiAds() disableiAds() requestInterstitial() showInterstitial() getLeaderboardScoresForPlayers() "
         "getLeaderboardScoresForRange('all', 1, 10) postHighscore('board', 12, true) "
         "unlockAchievement('a', 'b') r = 'nothing'", "nothing", {}},
        {"r = getDeviceID()", "orbalune-desktop-hash", {}},
    };
    // Has to come before the loop, since the getDeviceID row expects this value from the activity.
    setUniqueIdHash("orbalune-desktop-hash");
    for (const Case& c : cases)
    {
        os.calls.clear();
        // The conversion is added to the same chunk, so a row's code must end where a new
        // statement can begin. Turning "r" into text lets booleans, numbers and strings share one
        // comparison.
        run(std::string(c.code) + " r = _G.tostring(r)");
        EXPECT_EQ(host->getString("r").c_str(), std::string(c.expected)) << c.code;
        EXPECT_EQ(os.calls, c.osCalls) << c.code;
    }
    // Checked once for all rows together: none of them touched the sound or left a line in the
    // Java log, including the video, leaderboard and full-screen ad functions.
    EXPECT_TRUE(app->audioCalls.empty());
    EXPECT_EQ(takeCalls(), "");

    // The listener operations: the stored callback gets the text; the end
    // of a video resumes the frames and the sound.
    run("setNotificationCallback('onNotification')");
    host->notificationReceived("ping");
    EXPECT_EQ(takeScriptCalls(), "notification ping;");
    os.calls.clear();
    host->videoPlayEnded();
    EXPECT_EQ(os.calls, std::vector<std::string>{"startUpdate"});
    EXPECT_EQ(app->audioCalls, std::vector<bool>{true});
    EXPECT_EQ(host->getAvailableItemCount(), 0);
    EXPECT_FALSE(host->isIapAllowed());
    EXPECT_EQ(host->getItemAt(0).size(), 0);
}

TEST_F(ServiceBridges, TheAdBridgeMakesBothWrappersWithItsFullHandleAndCallsThem)
{
    makeBridge();
    EXPECT_EQ(takeCalls(), "AdViewWrapper.<init> app game|Orbalune|1.4.0|Pelmo\nInterstitialAdWrapper.<init> app\n");
    EXPECT_EQ(wrapperHandle(BANNER), bridge->handle());
    EXPECT_EQ(wrapperHandle(INTERSTITIAL), bridge->handle());
    // The handle is the bridge's address widened to 64 bits. Both wrappers must hold it
    // unshortened, because a report is matched to its bridge by this number.
    EXPECT_EQ(bridge->handle(), static_cast<jlong>(reinterpret_cast<intptr_t>(bridge.get())));

    // The flag is cleared in the same chunk, so a true afterwards can come only from requestAd.
    run("adRequested = false requestAd('banner-1') r = adRequested");
    EXPECT_TRUE(host->getBoolean("r"));
    run("showAdvertisement() hideAdvertisement() requestVideoAd('video-1') showVideoAdvertisement() "
        "requestAndShowVideo('video-2')");
    EXPECT_EQ(takeCalls(), "AdViewWrapper.requestAd banner-1\nAdViewWrapper.show\nAdViewWrapper.hide\n"
                           "InterstitialAdWrapper.requestVideoAd video-1\nInterstitialAdWrapper.showVideoAd\n"
                           "InterstitialAdWrapper.requestAndShowVideo video-2\n");
}

TEST_F(ServiceBridges, EachAdReportSetsItsFlagsAndCallsItsScriptFunction)
{
    makeBridge();
    struct Case
    {
        const char* cls;
        const char* method;
        const char* signature;
        bool argument;
        const char* scriptCalls;
        const char* flags;   // adRequested isShowingAd videoReady videoAdRequested after the report
    };
    // Each row starts from "true true false true". A request report changes no flag; hiding clears
    // the first two; closing with true clears only isShowingAd, and with false clears nothing. The
    // video report copies its argument to videoReady and clears videoAdRequested, so true ends as
    // "true true true false".
    const std::vector<Case> cases = {
        {BANNER, "reportRequest", "(Z)V", true, "requestAdSuccesful;", "true true false true"},
        {BANNER, "reportRequest", "(Z)V", false, "requestAdFailed;", "true true false true"},
        {BANNER, "reportHidden", "()V", false, "", "false false false true"},
        {INTERSTITIAL, "reportClosed", "(Z)V", true, "fullScreenAdDismissed;", "true false false true"},
        {INTERSTITIAL, "reportClosed", "(Z)V", false, "fullScreenVideoDismissed;", "true true false true"},
        {INTERSTITIAL, "reportVideoReady", "(Z)V", true, "", "true true true false"},
        {INTERSTITIAL, "reportVideoReady", "(Z)V", false, "", "true true false false"},
    };
    for (const Case& c : cases)
    {
        // Set again for every row, because the reports change these globals and a row's expected
        // flags assume this start.
        run("adRequested = true isShowingAd = true videoReady = false videoAdRequested = true calls = ''");
        jvalue arg;
        arg.z = c.argument ? JNI_TRUE : JNI_FALSE;
        report(c.cls, c.method, c.signature, &arg);
        run("flags = _G.tostring(adRequested) .. ' ' .. _G.tostring(isShowingAd) .. ' ' .. _G.tostring(videoReady) .. ' ' "
            ".. _G.tostring(videoAdRequested)");
        EXPECT_EQ(takeScriptCalls(), c.scriptCalls) << c.method << " " << c.argument;
        EXPECT_EQ(host->getString("flags").c_str(), std::string(c.flags)) << c.method << " " << c.argument;
    }
}

TEST_F(ServiceBridges, ReportsWithAHandleOfNoLiveBridgeReachNothing)
{
    makeBridge();
    const jlong live = bridge->handle();
    // What is left of a handle squeezed through a 32-bit integer: 0x7F0012345678 would become
    // 0x12345678. If the bridge lies below 4 GiB nothing is lost and the value is the live handle,
    // so it is added to the stale ones only when it differs.
    const jlong low32 = static_cast<jlong>(static_cast<uint32_t>(live));
    std::vector<jlong> stale = {0, live + 16, -live};
    if (low32 != live)
        stale.push_back(low32);
    run("adRequested = true isShowingAd = true");
    for (jlong h : stale)
    {
        // One array serves all four reports: the handle comes first and the boolean second, and
        // the "(J)V" report reads just the first.
        jvalue args[2];
        args[0].j = h;
        args[1].z = JNI_TRUE;
        report(BANNER, "reportRequestWithHandle", "(JZ)V", args);
        report(BANNER, "reportHiddenWithHandle", "(J)V", args);
        report(INTERSTITIAL, "reportClosedWithHandle", "(JZ)V", args);
        report(INTERSTITIAL, "reportVideoReadyWithHandle", "(JZ)V", args);
    }
    EXPECT_EQ(takeScriptCalls(), "");
    // Both flags were set to true above. A hidden report that reached the bridge would have
    // cleared both, and a closed report with true would have cleared isShowingAd.
    EXPECT_TRUE(host->getBoolean("adRequested"));
    EXPECT_TRUE(host->getBoolean("isShowingAd"));

    // After the bridge is deleted its own handle is stale too.
    bridge.reset();
    // The Java wrapper is still there and still sends the handle of the deleted bridge. The lookup
    // must refuse it without following the address.
    jvalue yes;
    yes.z = JNI_TRUE;
    report(BANNER, "reportRequest", "(Z)V", &yes);
    EXPECT_EQ(takeScriptCalls(), "");
}

TEST_F(ServiceBridges, AScriptFailureInAReportIsPrintedAndNeverReachesJava)
{
    makeBridge();
    // Sets up two different failures: a callback that does not exist and one that raises an error.
    run("requestAdSuccesful = nil function fullScreenVideoDismissed() _G.error('video boom') end");
    testsupport::DebugLines lines({"Admob"});
    jvalue yes;
    yes.z = JNI_TRUE;
    report(BANNER, "reportRequest", "(Z)V", &yes);
    jvalue no;
    no.z = JNI_FALSE;
    // False selects the video callback, the one that raises the error. report() would fail the
    // test if anything came back to Java as an exception.
    report(INTERSTITIAL, "reportClosed", "(Z)V", &no);
    // The host is still usable, and each failure was printed once.
    report(BANNER, "reportRequest", "(Z)V", &no);
    EXPECT_EQ(takeScriptCalls(), "requestAdFailed;");
    std::vector<std::string> printed;
    for (const std::string& line : lines.lines())
        if (line.rfind("Admob: ", 0) == 0)
            printed.push_back(line);
    // Fatal on purpose, since the next check reads the second entry. The order follows the
    // reports: the missing function first, the raised error second.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_NE(printed[1].find("video boom"), std::string::npos) << printed[1];
}

TEST_F(ServiceBridges, AJavaExceptionOrAMissingWrapperMakesTheCallDoNothing)
{
    // Each method of the wrappers throwing in turn: the scripts run on, and
    // no Java exception stays pending (the fixture checks).
    makeBridge();
    // Drops the two constructor lines; otherwise the first row would find them at the start of the
    // log instead of its own call.
    takeCalls();
    const std::vector<std::pair<const char*, const char*> > cases = {
        {"AdViewWrapper.requestAd", "requestAd('b')"},
        {"AdViewWrapper.show", "showAdvertisement()"},
        {"AdViewWrapper.hide", "hideAdvertisement()"},
        {"InterstitialAdWrapper.requestVideoAd", "requestVideoAd('v')"},
        {"InterstitialAdWrapper.showVideoAd", "showVideoAdvertisement()"},
        {"InterstitialAdWrapper.requestAndShowVideo", "requestAndShowVideo('v')"},
        {"FlurryAgent.onEvent", "logFlurryEvent('e')"},
    };
    for (const auto& c : cases)
    {
        setThrowIn(c.first);
        run(std::string(c.second) + " r = 'ran on'");
        EXPECT_EQ(host->getString("r").c_str(), std::string("ran on")) << c.first;
        // The call is logged even though it throws. Only the beginning is compared, because the
        // line goes on with the arguments, as in "AdViewWrapper.requestAd b".
        EXPECT_EQ(takeCalls().substr(0, std::string(c.first).size()), c.first);
        // Clears the marker so that a row whose script stopped early cannot pass on the value left
        // by the row before.
        run("r = nil");
    }
    setThrowIn("");

    // A banner that cannot be made: the bridge exists, its calls do nothing.
    bridge.reset();
    // Only the banner's constructor throws, and the log below holds no interstitial line, so the
    // second wrapper is not attempted after the first has failed. The script calls still run
    // through, and adRequested reads true although no request was sent.
    setThrowIn("AdViewWrapper.<init>");
    makeBridge();
    setThrowIn("");
    run("requestAd('b') showVideoAdvertisement() r = adRequested");
    EXPECT_TRUE(host->getBoolean("r"));
    EXPECT_EQ(takeCalls(), "AdViewWrapper.<init> app game|Orbalune|1.4.0|Pelmo\n");
}

TEST_F(ServiceBridges, TheAnalyticsSessionOpensOnceAndEventsCarryTheirStringParameters)
{
    const std::string key = io::Secrets::analyticsKey(false).c_str();
    testsupport::DebugLines lines({""});
    orbalune::GameFlurry::endSession();
    EXPECT_EQ(takeCalls(), "");
    orbalune::GameFlurry::startSession(key.c_str());
    orbalune::GameFlurry::startSession(key.c_str());
    EXPECT_EQ(takeCalls(), "FlurryAgent.onStartSession context key of 20\n");
    // Covers the class and string references used directly in this test; the helpers called below
    // open their own frames inside it.
    Frame frame(env());
    jclass agent = findClass("com/flurry/android/FlurryAgent");
    // The log line does not show the key itself, so the comparison is made on the Java side.
    EXPECT_TRUE(env()->CallStaticBooleanMethod(agent, staticMethod(agent, "sessionKeyIs", "(Ljava/lang/String;)Z"),
                                               javaString(key.c_str())));
    ok("sessionKeyIs");
    orbalune::GameFlurry::endSession();
    orbalune::GameFlurry::endSession();
    EXPECT_EQ(takeCalls(), "FlurryAgent.onEndSession context\n");

    // The function gets the name of a global table, not the table. Only pairs with a string key
    // and a string value are sent, so b = 2 and the entry under 3 are left out and just {a=1}
    // arrives. The session is closed by now, and the events are passed on all the same.
    run("params = { a = '1', b = 2, [3] = 'three' } logFlurryEventWithParams('level', 'params')");
    run("logFlurryEvent('start') logFlurryEventWithParam('won', 'stars', '3')");
    EXPECT_EQ(takeCalls(), "FlurryAgent.onEvent level {a=1}\nFlurryAgent.onEvent start {}\n"
                           "FlurryAgent.onEvent won {stars=3}\n");

    // A failing start prints a fixed line, never the key.
    setThrowIn("FlurryAgent.onStartSession");
    orbalune::GameFlurry::startSession(key.c_str());
    // The session counts as started even though the Java call threw; TearDown ends it again.
    EXPECT_TRUE(orbalune::GameFlurry::isSessionStarted());
    for (const std::string& line : lines.lines())
        EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST_F(ServiceBridges, EventWithParamsOfANonTableFailsBeforeAnythingIsSent)
{
    run("notATable = 5");
    try
    {
        run("logFlurryEventWithParams('level', 'notATable')");
        // Reached only if the script did not throw, so a silent success fails the test too.
        FAIL() << "no exception";
    }
    catch (const lua::LuaException& e)
    {
        EXPECT_NE(std::string(e.getMessage().format().c_str()).find("Tried to get value notATable from table"),
                  std::string::npos) << e.getMessage().format().c_str();
    }
    EXPECT_EQ(takeCalls(), "");
}

TEST_F(ServiceBridges, TheUpdateCheckAddressTakesTheVersionAsText)
{
    const std::string base = io::Secrets::updateServer().c_str();
    testsupport::DebugLines lines({""});
    struct Case
    {
        const char* code;
        const char* version;
    };
    // Text is taken as it is, and numbers in Lua's short form, so 3 gives "3" and not "3.0". A
    // missing value or a boolean falls back to "1.0.0".
    const std::vector<Case> cases = {
        {"gameVersionNumber = nil", "1.0.0"},
        {"gameVersionNumber = '2.1.3'", "2.1.3"},
        {"gameVersionNumber = 1.5", "1.5"},
        {"gameVersionNumber = 3", "3"},
        {"gameVersionNumber = true", "1.0.0"},
    };
    // The counter is static and may already have been raised by other tests in this process, so
    // only the difference counts.
    const int before = orbalune::GameLua::updateCheckWorkersFinished();
    for (const Case& c : cases)
    {
        run(std::string(c.code) + " requestLatestVersionNumber()");
        // The base is joined without a separator. For '2.1.3' the address ends in
        // "drm/checklatest.php?version=2.1.3&debugVersion=1.1.0".
        EXPECT_EQ(std::string(host->updateCheckAddress().c_str()),
                  base + "drm/checklatest.php?version=" + c.version + "&debugVersion=1.1.0") << c.code;
    }
    run("checkForUpdates()");
    // Releasing the host joins the last worker, so the count is exact afterwards: five requests
    // and one checkForUpdates make 6. It also has to happen before the printed lines are searched,
    // or a worker still running could print the address after the check.
    host = nullptr;
    EXPECT_EQ(orbalune::GameLua::updateCheckWorkersFinished() - before, static_cast<int>(cases.size()) + 1);
    for (const std::string& line : lines.lines())
        EXPECT_EQ(line.find(base), std::string::npos) << line;
}
