#include "orbalune/Admob.h"

#include "lang/Debug.h"
#include "orbalune/GameLua.h"

namespace orbalune
{

namespace
{

Admob::Observer* s_observer = nullptr;

} // namespace

Admob::Observer::~Observer()
{
}

Admob::Admob(GameApp* app, GameLua* host, gr::Context* device, const lang::String& a, const lang::String& b,
             const lang::String& c, const lang::String& d) :
    m_host(host),
    m_app(app),
    m_device(device)
{
    lang::Debug::printf("Admob::Admob\n");
    if (s_observer != nullptr)
        s_observer->created(this, a, b, c, d);
}

Admob::~Admob()
{
    lang::Debug::printf("Admob::~Admob\n");
    if (s_observer != nullptr)
        s_observer->deleted(this);
}

void Admob::call(const char* method, const lang::String& id)
{
    if (s_observer != nullptr)
        s_observer->called(method, id);
}

void Admob::showAd()
{
    lang::Debug::printf("Admob::showAd\n");
    call("show");
}

void Admob::hideAd()
{
    lang::Debug::printf("Admob::hideAd\n");
    call("hide");
}

void Admob::showVideoAd()
{
    lang::Debug::printf("Admob::showVideoAd\n");
    call("showVideoAd");
}

void Admob::requestAd(const lang::String& id)
{
    lang::Debug::printf("Admob::requestAd\n");
    call("requestAd", id);
}

void Admob::requestVideoAd(const lang::String& id)
{
    lang::Debug::printf("Admob::requestVideoAd\n");
    call("requestVideoAd", id);
}

void Admob::requestAndShowVideo(const lang::String& id)
{
    lang::Debug::printf("Admob::requestAndShowVideo\n");
    call("requestAndShowVideo", id);
}

void Admob::requestAdCallback(bool success)
{
    m_host->requestAdCallback(success);
}

void Admob::hidingFinished()
{
    m_host->hidingFinished();
}

void Admob::fullScreenAdDisappeared(bool wasAd)
{
    lang::Debug::printf("Admob::fullScreenAdDisappeared\n");
    m_host->fullScreenAdDisappeared(wasAd);
}

void Admob::setVideoReady(bool ready)
{
    lang::Debug::printf("Admob::setVideoReady\n");
    m_host->setVideoReady(ready);
}

void Admob::setOrientation(gr::Context::OrientationType)
{
    lang::Debug::printf("Admob::setOrientation\n");
}

void Admob::resumeUpdate()
{
    lang::Debug::printf("Admob::resumeUpdate\n");
}

void Admob::stopUpdate()
{
    lang::Debug::printf("Admob::stopUpdate\n");
}

void Admob::setObserver(Observer* observer)
{
    s_observer = observer;
}

} // orbalune
