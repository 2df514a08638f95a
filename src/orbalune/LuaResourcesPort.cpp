// The game's resources over the 2D resource layer: the script object "res"
// (game::LuaResources) and its registry, whose audio output and input the
// scripts create.
#ifdef ORBALUNE_WITH_GAME_RESOURCES

#include "orbalune/LuaResourcesPort.h"

#include <type_traits>
#include <utility>

#include "game/LuaResources.h"
#include "game/Resources.h"
#if __has_include("audio/AudioOutput.h")
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#endif

namespace orbalune
{

namespace
{

// Whether the registry runs an audio output (a registry without one has no
// sound: no output, no input, volume 0).
template <class R, class = void>
struct HasAudio : std::false_type
{
};

template <class R>
struct HasAudio<R, std::void_t<decltype(std::declval<R&>().getAudioOutput())> > : std::true_type
{
};

template <class R>
bool hasOutput(R& registry)
{
    if constexpr (HasAudio<R>::value)
        return registry.getAudioOutput() != nullptr;
    else
        return false;
}

template <class R>
bool hasInput(R& registry)
{
    if constexpr (HasAudio<R>::value)
        return registry.getAudioInput() != nullptr;
    else
        return false;
}

template <class R>
void limitClips(R& registry, int track, int limit)
{
    if constexpr (HasAudio<R>::value)
    {
        if (registry.getAudioOutput() != nullptr)
            registry.getAudioOutput()->setClipCountLimit(track, limit);
    }
}

template <class R>
float masterVolume(R& registry)
{
    if constexpr (HasAudio<R>::value)
        return registry.getMasterVolume();
    else
        return 0.0f;
}

template <class R>
void setVolume(R& registry, float volume)
{
    if constexpr (HasAudio<R>::value)
        registry.setMasterVolume(volume);
}

template <class R>
bool startOutput(R& registry)
{
    if constexpr (HasAudio<R>::value)
    {
        if constexpr (std::is_same<decltype(registry.startAudioOutput()), bool>::value)
            return registry.startAudioOutput();
        else
        {
            registry.startAudioOutput();
            return true;
        }
    }
    else
    {
        return ResourcePort::noAudioOutput();
    }
}

template <class R>
void stopOutput(R& registry)
{
    if constexpr (HasAudio<R>::value)
        registry.stopAudioOutput();
}

template <class R>
bool outputStopped(R& registry)
{
    if constexpr (HasAudio<R>::value)
        return registry.getAudioOutput() != nullptr && !registry.getAudioOutput()->isStarted();
    else
        return false;
}

template <class R>
void startInput(R& registry)
{
    if constexpr (HasAudio<R>::value)
        registry.startAudioInput();
    else
        ResourcePort::noAudioInput();
}

template <class R>
void stopInput(R& registry)
{
    if constexpr (HasAudio<R>::value)
        registry.stopAudioInput();
}

class GameResources :
    public LuaResourcesPort
{
public:
    GameResources(lua::LuaState* state, gr::Context* device) :
        m_res(state, device)
    {
    }

    void setPath(const lang::String& folder) override                   {registry().setPath(folder);}
    bool hasAudioOutput() const override                                {return hasOutput(registry());}
    bool hasAudioInput() const override                                 {return hasInput(registry());}
    void setClipCountLimit(int track, int limit) override               {limitClips(registry(), track, limit);}
    float getMasterVolume() const override                              {return masterVolume(registry());}
    void setMasterVolume(float volume) override                         {setVolume(registry(), volume);}
    bool startAudioOutput() override                                    {return startOutput(registry());}
    void stopAudioOutput() override                                     {stopOutput(registry());}
    bool isAudioOutputStopped() const override                          {return outputStopped(registry());}
    void startAudioInput() override                                     {startInput(registry());}
    void stopAudioInput() override                                      {stopInput(registry());}
    void loadLocale(const lang::String& set, const lang::String& code) override {registry().loadLocale(set, code);}
    void useLocale(const lang::String& code) override                   {registry().useLocale(code);}
    game::Resources* getResources() override                            {return &registry();}

private:
    // Mutable: the registry's queries are not all const.
    mutable game::LuaResources m_res;

    game::Resources& registry() const                                   {return *m_res.getResources();}
};

} // namespace

ResourcePort* LuaResourcesPort::create(lua::LuaState* state, gr::Context* device)
{
    return new GameResources(state, device);
}

} // orbalune

#endif // ORBALUNE_WITH_GAME_RESOURCES
