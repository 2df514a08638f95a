// The game's resources over the 2D resource layer: the script object "res"
// (game::LuaResources) and its registry, whose audio output and input the
// scripts create.
#include "orbalune/LuaResourcesPort.h"

#include "audio/AudioOutput.h"
#include "game/LuaResources.h"
#include "game/Resources.h"

namespace orbalune
{

namespace
{

// Serves the host's resource calls by passing them on to the registry behind the scripts' "res"
// object. The port holds that object, m_res, by value, and registry() fetches the registry from it
// for each call, so both sides work on the same audio devices, locales and sheets. Audio output
// and input may be absent; the methods that use the output directly check for it first.
class GameResources :
    public LuaResourcesPort
{
public:
    GameResources(lua::LuaState* state, gr::Context* device) :
        m_res(state, device)
    {
    }

    void setPath(const lang::String& folder) override       {registry().setPath(folder);}
    bool hasAudioOutput() const override                    {return registry().getAudioOutput() != nullptr;}
    bool hasAudioInput() const override                     {return registry().getAudioInput() != nullptr;}

    void setClipCountLimit(int track, int limit) override
    {
        // Without an output the limit is dropped, not kept for later, so it has to be set again
        // once an output exists.
        if (audio::AudioOutput* output = registry().getAudioOutput())
            output->setClipCountLimit(track, limit);
    }

    float getMasterVolume() const override                  {return registry().getMasterVolume();}
    void setMasterVolume(float volume) override             {registry().setMasterVolume(volume);}

    bool startAudioOutput() override
    {
        registry().startAudioOutput();
        // The result is true whether or not an output exists; hasAudioOutput() tells that.
        return true;
    }

    void stopAudioOutput() override                         {registry().stopAudioOutput();}

    bool isAudioOutputStopped() const override
    {
        audio::AudioOutput* output = registry().getAudioOutput();
        // Stopped means that an output exists but is not started; with no output the answer is
        // false.
        return output != nullptr && !output->isStarted();
    }

    void startAudioInput() override                         {registry().startAudioInput();}
    void stopAudioInput() override                          {registry().stopAudioInput();}
    void loadLocale(const lang::String& set, const lang::String& code) override {registry().loadLocale(set, code);}
    void useLocale(const lang::String& code) override       {registry().useLocale(code);}
    game::Resources* getResources() override                {return &registry();}

private:
    // Mutable: the registry's queries are not all const.
    mutable game::LuaResources m_res;

    // The reference points into what m_res holds, so it must not outlive this port.
    game::Resources& registry() const                       {return *m_res.getResources();}
};

} // namespace

ResourcePort* LuaResourcesPort::create(lua::LuaState* state, gr::Context* device)
{
    // Nothing here keeps the new object, so the caller takes it over.
    return new GameResources(state, device);
}

} // orbalune
