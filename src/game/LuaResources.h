#ifndef GAME_LUARESOURCES_H
#define GAME_LUARESOURCES_H

#include "game/Anchor.h"
#include "game/Resources.h"
#include "lua/LuaObject.h"

namespace gr
{
class Context;
}

namespace lua
{
class LuaState;
}

namespace game
{

/**
 * The script object "res": the resource registry published to the scripts
 * as 44 functions, called with a dot (res.drawSprite(...)). Arguments are
 * read with the exact script type at each position; numbers that name
 * integers go through lang::Math::toInt32.
 */
class LuaResources :
    public lua::LuaObject
{
public:
    /** Builds the registry over ctx, registers the functions and stores the table as the global "res". */
    LuaResources(lua::LuaState* state, gr::Context* ctx);
    ~LuaResources() override;

    LuaResources(const LuaResources&) = delete;
    LuaResources& operator=(const LuaResources&) = delete;

    /** The registry (native callers). */
    Resources* getResources()                   {return &m_resources;}

    /** The registry's master volume (native callers; not published). */
    float getMasterVolume() const               {return m_resources.getMasterVolume();}

private:
    Resources m_resources;

    // typed functions
    void setPath(const lang::String& folder);
    void releaseSpriteSheet(const lang::String& name);
    void releaseCompoSpriteSet(const lang::String& name);
    void releaseFont(const lang::String& name);
    void releaseTextGroupSet(const lang::String& name);
    void loadLocale(const lang::String& set, const lang::String& code);
    void useLocale(const lang::String& code);
    void useFont(const lang::String& key);
    void setClipRect(float x, float y, float width, float height);
    lang::String getString(const lang::String& set, const lang::String& id);
    float getStringWidth(const lang::String& text);
    float getFontMaxAscending();
    float getFontMaxDescending();
    float getFontLeading();
    float getFontTracking();
    float getFontHeight();
    lang::String getLocale();
    bool openURL(const lang::String& url);
    void createAudioOutput(float channels, float bitsPerSample, float sampleRate);
    void createAudioInput(float channels, float bitsPerSample, float sampleRate);
    void stopAudio(const lang::String& name);
    void stopAllAudio();
    void startAudioOutput();
    void stopAudioOutput();
    void startAudioInput();
    void stopAudioInput();
    void setMasterVolume(float volume);
    void setTrackVolume(float volume, float track);
    float getTrackVolume(float track);

    // raw functions
    int createSpriteSheet(lua::LuaState* state);
    int createCompoSpriteSet(lua::LuaState* state);
    int createBitmapFont(lua::LuaState* state);
    int createSystemFont(lua::LuaState* state);
    int createTextGroupSet(lua::LuaState* state);
    int createAudio(lua::LuaState* state);
    int playAudio(lua::LuaState* state);
    int isAudioPlaying(lua::LuaState* state);
    int drawSprite(lua::LuaState* state);
    int drawString(lua::LuaState* state);
    int getSpriteBounds(lua::LuaState* state);
    int getSpritePivot(lua::LuaState* state);
    int getCompoSpriteBounds(lua::LuaState* state);
    int getCompoSpriteData(lua::LuaState* state);

    /** The reload flag of functions 2 to 6: the second argument when it is a boolean, else false. */
    static bool reloadFlag(lua::LuaState* state);
    /** The name of the size queries: the only argument, or the second of several. */
    static lang::String sizeQueryName(lua::LuaState* state);
};

} // game

#endif // GAME_LUARESOURCES_H
