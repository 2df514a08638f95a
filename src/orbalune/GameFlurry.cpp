#include "orbalune/GameFlurry.h"

#include "lang/Debug.h"

namespace orbalune
{

namespace
{

bool s_sessionStarted = false;
GameFlurry::Observer* s_observer = nullptr;

} // namespace

GameFlurry::Observer::~Observer()
{
}

void GameFlurry::startSession(const char* key)
{
    if (s_sessionStarted)
        return;
    s_sessionStarted = true;
    // The key itself never goes into a diagnostic.
    lang::Debug::printf("Starting Flurry session\n");
    if (s_observer != nullptr)
        s_observer->sessionStarted(key);
}

void GameFlurry::endSession()
{
    if (!s_sessionStarted)
        return;
    s_sessionStarted = false;
    lang::Debug::printf("Ending Flurry session\n");
    if (s_observer != nullptr)
        s_observer->sessionEnded();
}

bool GameFlurry::isSessionStarted()
{
    return s_sessionStarted;
}

void GameFlurry::logEvent(const lang::String& event, const Parameters& parameters)
{
    if (s_observer != nullptr)
        s_observer->eventLogged(event, parameters);
}

void GameFlurry::logEvent(const lang::String& event)
{
    logEvent(event, Parameters());
}

void GameFlurry::logEvent(const lang::String& event, const lang::String& key, const lang::String& value)
{
    Parameters parameters;
    parameters[key] = value;
    logEvent(event, parameters);
}

void GameFlurry::setObserver(Observer* observer)
{
    s_observer = observer;
}

} // orbalune
