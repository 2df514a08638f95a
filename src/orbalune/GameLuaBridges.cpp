// Service bridges: ads and analytics through their bridges, and the host's
// operations the ad views report to.
//
// The other platform functions (alert box, device identifier, notifications,
// video, full screen, mouse, resolution, update check, game centre, iAds,
// purchases) are placeholders until the service bridges land: the scripts'
// arguments are checked by their declared types; results are zeros.
#include "orbalune/GameLua.h"

#include "lang/Debug.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "orbalune/Admob.h"
#include "orbalune/GameFlurry.h"

namespace orbalune
{

void GameLua::requestAd(const lang::String& id)
{
    if (m_admob != nullptr)
        m_admob->requestAd(id);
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

void GameLua::requestAdCallback(bool success)
{
    callScript(success ? "requestAdSuccesful" : "requestAdFailed");
}

void GameLua::hidingFinished()
{
    setBoolean("isShowingAd", false);
    setBoolean("adRequested", false);
}

void GameLua::fullScreenAdDisappeared(bool wasAd)
{
    if (wasAd)
    {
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

void GameLua::logFlurryEventWithParams(const lang::String& event, const lang::String& tableName)
{
    lang::Debug::printf("Logging flurry event with params: event=%s\n", event.c_str());
    lua::LuaTable table = getTable(tableName);
    lua::LuaState* state = getLuaState();
    GameFlurry::Parameters parameters;
    {
        lua::LuaStackRestore restore(state);
        lua::LuaState::checkStack(state->getState(), 3);
        lua::LuaState::pushTable(state->getState(), &table);
        int index = state->top();
        state->pushNil();
        while (state->next(index))
        {
            // By the interpreter's own types: numbers are not texts here.
            if (state->type(-2) == lua::LuaState::TYPE_STRING && state->type(-1) == lua::LuaState::TYPE_STRING)
            {
                lang::Debug::printf("Param: %s = %s\n", state->toString(-2), state->toString(-1));
                parameters[lang::String(state->toString(-2))] = lang::String(state->toString(-1));
            }
            state->pop(1);
        }
    }
    GameFlurry::logEvent(event, parameters);
}

void GameLua::notificationReceived(const lang::String&)
{
}

void GameLua::videoPlayEnded()
{
}

void GameLua::captureMouse(bool)
{
}

bool GameLua::isMouseCaptured()
{
    return false;
}

void GameLua::setFullScreenMode(bool)
{
}

void GameLua::setResolution(float, float)
{
}

bool GameLua::isInFullScreenMode()
{
    return false;
}

void GameLua::setIsMultitouchMouseWheelSimulationEnabled(bool)
{
}

bool GameLua::doesMouseClickSetsTouchCount()
{
    return false;
}

lang::String GameLua::getDeviceID()
{
    return lang::String();
}

void GameLua::requestLatestVersionNumber()
{
}

void GameLua::checkForUpdates()
{
}

void GameLua::callVersionUpdater()
{
}

void GameLua::goToTaskSwitcherLua()
{
}

void GameLua::setGameOn(bool)
{
}

void GameLua::postHighscore(const lang::String&, float, bool)
{
}

void GameLua::unlockAchievement(const lang::String&, const lang::String&)
{
}

void GameLua::showAlertBox(const lang::String&, const lang::String&)
{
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

bool GameLua::addNotificationAfter(const lang::String&, float, const lang::String&)
{
    return false;
}

bool GameLua::removeNotification(const lang::String&)
{
    return false;
}

void GameLua::removeAllNotifications()
{
}

void GameLua::setNotificationCallback(const lang::String&)
{
}

void GameLua::playVideo(const lang::String&)
{
}

} // orbalune
