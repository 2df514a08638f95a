#include "orbalune/ResourcePort.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"
#include "orbalune/LuaResourcesPort.h"

namespace orbalune
{

namespace
{

ResourcePort::Creator s_creator = nullptr;

#ifndef ORBALUNE_WITH_GAME_RESOURCES
/**
 * The resources of a build without the 2D resource layer: an empty "res"
 * for the scripts, no audio output and no texts.
 */
class StandInResources :
    public ResourcePort
{
public:
    explicit StandInResources(lua::LuaState* state) :
        m_res(state)
    {
        state->globals()->setTable("res", m_res);
    }

    void setPath(const lang::String&) override              {}
    bool hasAudioOutput() const override                    {return false;}
    bool hasAudioInput() const override                     {return false;}
    void setClipCountLimit(int, int) override               {}
    float getMasterVolume() const override                  {return 0.0f;}
    void setMasterVolume(float) override                    {}
    bool startAudioOutput() override                        {return noAudioOutput();}
    void stopAudioOutput() override                         {}
    bool isAudioOutputStopped() const override              {return false;}
    void startAudioInput() override                         {noAudioInput();}
    void stopAudioInput() override                          {}
    void loadLocale(const lang::String&, const lang::String&) override {}
    void useLocale(const lang::String&) override            {}

private:
    lua::LuaObject m_res;
};
#endif

} // namespace

ResourcePort::~ResourcePort()
{
}

ResourcePort* ResourcePort::create(lua::LuaState* state, gr::Context* device)
{
    if (s_creator != nullptr)
        return s_creator(state, device);
#ifdef ORBALUNE_WITH_GAME_RESOURCES
    return LuaResourcesPort::create(state, device);
#else
    return new StandInResources(state);
#endif
}

game::Resources* ResourcePort::getResources()
{
    return nullptr;
}

bool ResourcePort::noAudioOutput()
{
    lang::throwError(lang::Exception(lang::Format("Trying to start audio output but no audio output has been created")));
}

void ResourcePort::noAudioInput()
{
    lang::throwError(lang::Exception(lang::Format("Trying to start audio input but no audio input has been created")));
}

void ResourcePort::setCreator(Creator creator)
{
    s_creator = creator;
}

} // orbalune
