// Service bridges: alerts, the device identifier, notifications, video, the
// platform interface, ads and analytics through their bridges, the update
// check, the host's operations the ad views report to, and the hooks of the
// services this platform does not have (empty).
#include "orbalune/GameLua.h"

#include "framework/App.h"
#include "framework/OSInterface.h"
#include "io/Secrets.h"
#include "lang/Debug.h"
#include "lang/FuncBase.h"
#include "lang/Functor.h"
#include "lang/Math.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "orbalune/Admob.h"
#include "orbalune/GameApp.h"
#include "orbalune/GameFlurry.h"
#include "pf/AlertBox.h"
#include "pf/DeviceID.h"
#include <atomic>

namespace orbalune
{

namespace
{

// Shared by every host in the process and raised from the worker threads, hence atomic. It only
// grows: no code here resets it, and both kinds of check add to it.
std::atomic<int> s_updateWorkersFinished(0);

/** One update-check worker body of a host, run on the worker's thread. */
class UpdateCheckCall :
    public lang::FuncBase
{
public:
    // The host is kept as a plain pointer and is not owned, so it must outlive this call and every
    // clone of it.
    UpdateCheckCall(GameLua* host, const lang::String& address, bool latestVersion) :
        m_host(host), m_address(address), m_latestVersion(latestVersion)
    {
    }

    void operator()() override
    {
        // The flag alone picks the body. The address matters only to the first branch, which is
        // why checkForUpdates can hand over an empty one.
        if (m_latestVersion)
            m_host->latestVersionProc(m_address);
        else
            m_host->updateCheckProc();
        // Raised last, so a reader that sees the count go up knows the body has already returned.
        s_updateWorkersFinished.fetch_add(1);
    }

    // The copy is a new object for the caller to own, but it points to the same host.
    lang::FuncBase* clone() const override
    {
        return new UpdateCheckCall(m_host, m_address, m_latestVersion);
    }

private:
    GameLua* m_host;
    lang::String m_address;
    bool m_latestVersion;
};

} // namespace


void GameLua::requestAd(const lang::String& id)
{
    if (m_admob != nullptr)
        m_admob->requestAd(id);
    // Set even when there is no ad bridge, so the flag says that the script asked, not that an ad
    // is on its way. hidingFinished clears it.
    setBoolean("adRequested", true);
}

void GameLua::showAdvertisement()
{
    if (m_admob != nullptr)
        m_admob->showAd();
}

void GameLua::hideAdvertisement()
{
    if (m_admob != nullptr)
        m_admob->hideAd();
}

void GameLua::requestVideoAd(const lang::String& id)
{
    if (m_admob != nullptr)
        m_admob->requestVideoAd(id);
}

void GameLua::showVideoAdvertisement()
{
    if (m_admob != nullptr)
        m_admob->showVideoAd();
}

void GameLua::requestAndShowVideo(const lang::String& id)
{
    if (m_admob != nullptr)
        m_admob->requestAndShowVideo(id);
}

// Turns the result into one of two script functions, called by name. The scripts must define these
// exact spellings.
void GameLua::requestAdCallback(bool success)
{
    callScript(success ? "requestAdSuccesful" : "requestAdFailed");
}

// Clears both flags together, which brings adRequested back to its state before requestAd.
void GameLua::hidingFinished()
{
    setBoolean("isShowingAd", false);
    setBoolean("adRequested", false);
}

void GameLua::fullScreenAdDisappeared(bool wasAd)
{
    if (wasAd)
    {
        // Cleared before the script is called, so the handler already reads false and may start
        // another ad. The video branch leaves this flag alone.
        setBoolean("isShowingAd", false);
        callScript("fullScreenAdDismissed");
    }
    else
    {
        callScript("fullScreenVideoDismissed");
    }
}

void GameLua::setVideoReady(bool ready)
{
    setBoolean("videoReady", ready);
    // Either answer ends the request, so this is cleared when ready is false as well.
    setBoolean("videoAdRequested", false);
}

void GameLua::startAdTimer()
{
    callScript("startAdTimer");
}

void GameLua::logFlurryEvent(const lang::String& event)
{
    lang::Debug::printf("Logging flurry event: name=%s\n", event.c_str());
    GameFlurry::logEvent(event);
}

void GameLua::logFlurryEventWithParam(const lang::String& event, const lang::String& key, const lang::String& value)
{
    lang::Debug::printf("Logging flurry event: name=%s paramname=%s paramvalue=%s\n", event.c_str(), key.c_str(),
                        value.c_str());
    GameFlurry::logEvent(event, key, value);
}

// Copies the string pairs of the named script table into a parameter map and logs the event with
// it. With { level = "3", score = 10 } only level is passed on, as the value of score is a number.
void GameLua::logFlurryEventWithParams(const lang::String& event, const lang::String& tableName)
{
    lang::Debug::printf("Logging flurry event with params: event=%s\n", event.c_str());
    lua::LuaTable table = getTable(tableName);
    lua::LuaState* state = getLuaState();
    GameFlurry::Parameters parameters;
    {
        lua::LuaStackRestore restore(state);
        // Three slots are enough for the walk: the table, the current key and its value.
        lua::LuaState::checkStack(state->getState(), 3);
        lua::LuaState::pushTable(state->getState(), &table);
        // The absolute position is kept because the keys and values pushed during the walk would
        // shift a relative index.
        int index = state->top();
        // A nil key asks for the first pair. Each further step takes the key off the stack and
        // pushes the next pair, or nothing at the end.
        state->pushNil();
        while (state->next(index))
        {
            // By the interpreter's own types: numbers are not texts here.
            if (state->type(-2) == lua::LuaState::TYPE_STRING && state->type(-1) == lua::LuaState::TYPE_STRING)
            {
                lang::Debug::printf("Param: %s = %s\n", state->toString(-2), state->toString(-1));
                parameters[lang::String(state->toString(-2))] = lang::String(state->toString(-1));
            }
            // Drops only the value. The key has to stay on top, as the next step continues from
            // it.
            state->pop(1);
        }
    }
    GameFlurry::logEvent(event, parameters);
}

// Passes the text to the script function named through setNotificationCallback. While that name is
// empty the text is dropped.
void GameLua::notificationReceived(const lang::String& text)
{
    if (m_notificationCallback.length() > 0)
        call(m_notificationCallback.c_str(), text);
}

// Undoes what playVideo did once playback had started: updates run again, then audio comes back.
// Audio is restored even when there is no OS interface.
void GameLua::videoPlayEnded()
{
    if (framework::OSInterface* os = m_app->getOSInterface())
        os->startUpdate();
    m_app->activateAudio(true);
}

void GameLua::captureMouse(bool capture)
{
    if (framework::OSInterface* os = m_app->getOSInterface())
        os->captureMouse(capture);
}

bool GameLua::isMouseCaptured()
{
    framework::OSInterface* os = m_app->getOSInterface();
    return os != nullptr && os->isMouseCaptured();
}

void GameLua::setFullScreenMode(bool fullscreen)
{
    if (framework::OSInterface* os = m_app->getOSInterface())
        os->setFullscreen(fullscreen);
}

void GameLua::setResolution(float width, float height)
{
    // The script side passes floats, while the OS interface is given whole numbers.
    if (framework::OSInterface* os = m_app->getOSInterface())
        os->setResolution(lang::Math::toInt32(width), lang::Math::toInt32(height));
}

bool GameLua::isInFullScreenMode()
{
    framework::OSInterface* os = m_app->getOSInterface();
    return os != nullptr && os->isFullscreen();
}

void GameLua::setIsMultitouchMouseWheelSimulationEnabled(bool enabled)
{
    // The switch belongs to GameApp, so with any other kind of application the call has no effect.
    if (GameApp* game = dynamic_cast<GameApp*>(m_app))
        game->setWheelSimulation(enabled);
}

bool GameLua::doesMouseClickSetsTouchCount()
{
    return false;
}

lang::String GameLua::getDeviceID()
{
    lang::Ptr<pf::DeviceID> id = new pf::DeviceID();
    return id->getDeviceIDHash();
}

void GameLua::requestLatestVersionNumber()
{
    m_checkUpdate = false;
    // Stays in use when gameVersionNumber is neither a string nor a number, for example when it is
    // nil.
    lang::String version("1.0.0");
    {
        lua_State* state = getLuaState()->getState();
        lua::LuaStackRestore restore(getLuaState());
        lua::LuaState::checkStack(state, 1);
        // Works on a pushed copy, so turning a number into text below leaves the member itself a
        // number.
        pushMember("gameVersionNumber");
        // A string, or a number in the interpreter's own text of it.
        if (lua_isstring(state, -1))
            version = lang::String(lua_tostring(state, -1));
    }
    // With a gameVersionNumber of "1.2.0" the query reads version=1.2.0&debugVersion=1.1.0.
    lang::String address = io::Secrets::updateServer() + "drm/checklatest.php?" + "version=" + version +
                           "&debugVersion=1.1.0";
    m_updateCheckAddress = address;
    lang::Functor body(new UpdateCheckCall(this, address, true));
    // The previous worker is released (and joined) as the new one takes its place.
    m_updateCheckWorker = new lang::Thread(body, true);
}

// Uses the same worker slot as requestLatestVersionNumber, so starting one check replaces the
// worker of the other.
void GameLua::checkForUpdates()
{
    lang::Functor body(new UpdateCheckCall(this, lang::String(), false));
    m_updateCheckWorker = new lang::Thread(body, true);
}

void GameLua::latestVersionProc(lang::String)
{
}

void GameLua::updateCheckProc()
{
}

// A running total over both kinds of check and all hosts. To notice that a worker has ended,
// compare two readings instead of testing for a fixed value.
int GameLua::updateCheckWorkersFinished()
{
    return s_updateWorkersFinished.load();
}

void GameLua::callVersionUpdater()
{
}

void GameLua::goToTaskSwitcherLua()
{
}

void GameLua::setGameOn(bool on)
{
    // The screen may not sleep while the game is on.
    if (framework::OSInterface* os = m_app->getOSInterface())
        os->allowSleep(!on);
}

void GameLua::postHighscore(const lang::String&, float, bool)
{
}

void GameLua::unlockAchievement(const lang::String&, const lang::String&)
{
}

void GameLua::showAlertBox(const lang::String& title, const lang::String& message)
{
    // Declared outside the block so that the result outlives the alert object, which is released
    // before any script runs.
    int shown;
    {
        lang::Ptr<pf::AlertBox> alert = new pf::AlertBox();
        shown = alert->show(title, message, 0, nullptr);
    }
    // A result of -1 hands the same title and message to the script's own popup; any other value
    // ends the matter here.
    if (shown == -1)
        call("showSystemPopup", title, message);
}

void GameLua::initGameCenter()
{
}

void GameLua::getLeaderboardScoresForPlayers()
{
}

void GameLua::getLeaderboardScoresForRange(const lang::String&, float, float)
{
}

void GameLua::showLeaderboards()
{
}

void GameLua::showAchievements()
{
}

void GameLua::enableiAds()
{
}

void GameLua::disableiAds()
{
}

void GameLua::requestInterstitial()
{
}

void GameLua::showInterstitial()
{
}

// The three notification calls go straight to m_localNotifications without a check, so it must be
// set before scripts can reach them.
bool GameLua::addNotificationAfter(const lang::String& id, float seconds, const lang::String& text)
{
    return m_localNotifications->addNotificationAfter(id, seconds, text);
}

bool GameLua::removeNotification(const lang::String& id)
{
    return m_localNotifications->removeNotification(id);
}

void GameLua::removeAllNotifications()
{
    m_localNotifications->removeAllNotifications();
}

// Only the name is stored, and the function is looked up at delivery. An empty name turns
// forwarding off.
void GameLua::setNotificationCallback(const lang::String& name)
{
    m_notificationCallback = name;
}

void GameLua::playVideo(const lang::String& name)
{
    // If playback does not start, updates and audio are left untouched, since no end of video
    // would follow to turn them back on.
    if (!m_videoPlayer->playFullscreen(m_app->path(name), this))
        return;
    if (framework::OSInterface* os = m_app->getOSInterface())
        os->stopUpdate();
    m_app->activateAudio(false);
}

// These hooks do nothing and report nothing back, so a caller must not wait for an answer from
// them.
void GameLua::prepareGameCenter() {}
void GameLua::removeGameCenter() {}
void GameLua::removeSupport() {}
void GameLua::getFriends() {}
void GameLua::setFriends() {}
void GameLua::getLeaderboardCategories() {}
void GameLua::setLeaderboardCategories() {}
void GameLua::getLeaderboardScoresForFriends() {}
void GameLua::setLeaderboardScores() {}
void GameLua::getAchievements() {}
void GameLua::setAchievements() {}
void GameLua::setAchievementMetaData() {}
void GameLua::getLeaderboardScoreForLocalPlayer() {}
void GameLua::showAchievementPopUp() {}
void GameLua::highScoresPosted() {}
void GameLua::stopMainMenuAnimation() {}
void GameLua::hideLoadingInitGameCenter() {}
void GameLua::prepareiAd() {}
void GameLua::setInterstitialReady() {}
void GameLua::interstitialDismissed() {}
void GameLua::setItemDescription() {}
void GameLua::initItemPurchase() {}
void GameLua::restoreItems() {}
void GameLua::buyItem() {}

// Agrees with isIapAllowed: purchases are refused and the item list is empty.
int GameLua::getAvailableItemCount()
{
    return 0;
}

bool GameLua::isIapAllowed()
{
    return false;
}

// The index is ignored, so every value, in range or not, gets a table object tied to this host's
// Lua state.
lua::LuaTable GameLua::getItemAt(float)
{
    return lua::LuaTable(getLuaState());
}

} // orbalune
