/*
 * Offers the resource registry to Lua scripts as the global table "res". The constructor binds
 * script names to methods, and nearly all of these convert their arguments and forward to
 * m_resources, which does the work. Methods with typed parameters are bound by registerMethod;
 * those that accept optional arguments or give back several values or a table are bound by
 * registerLuaMethod, read the Lua stack themselves and return how many results they pushed. Stack
 * positions count from 1.
 */
#include "game/LuaResources.h"
#include "lang/Math.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "pf/Launcher.h"

namespace game
{

LuaResources::LuaResources(lua::LuaState* state, gr::Context* ctx) :
    lua::LuaObject(state),
    m_resources(ctx)
{
    // The binding must fit the method's signature: a method that takes the LuaState itself goes
    // through registerLuaMethod, one with plain parameters through registerMethod.
    registerMethod("setPath", this, &LuaResources::setPath);
    registerLuaMethod("createSpriteSheet", this, &LuaResources::createSpriteSheet);
    registerLuaMethod("createCompoSpriteSet", this, &LuaResources::createCompoSpriteSet);
    registerLuaMethod("createBitmapFont", this, &LuaResources::createBitmapFont);
    registerLuaMethod("createSystemFont", this, &LuaResources::createSystemFont);
    registerLuaMethod("createTextGroupSet", this, &LuaResources::createTextGroupSet);
    registerMethod("createAudioOutput", this, &LuaResources::createAudioOutput);
    registerMethod("createAudioInput", this, &LuaResources::createAudioInput);
    registerLuaMethod("createAudio", this, &LuaResources::createAudio);
    registerMethod("releaseSpriteSheet", this, &LuaResources::releaseSpriteSheet);
    registerMethod("releaseCompoSpriteSet", this, &LuaResources::releaseCompoSpriteSet);
    registerMethod("releaseFont", this, &LuaResources::releaseFont);
    registerMethod("releaseTextGroupSet", this, &LuaResources::releaseTextGroupSet);
    registerMethod("loadLocale", this, &LuaResources::loadLocale);
    registerMethod("useLocale", this, &LuaResources::useLocale);
    registerMethod("useFont", this, &LuaResources::useFont);
    registerLuaMethod("drawSprite", this, &LuaResources::drawSprite);
    // Shares its handler with drawSprite, so both script names take the same arguments.
    registerLuaMethod("drawCompoSprite", this, &LuaResources::drawSprite);
    registerLuaMethod("drawString", this, &LuaResources::drawString);
    registerMethod("setClipRect", this, &LuaResources::setClipRect);
    registerMethod("getString", this, &LuaResources::getString);
    registerLuaMethod("playAudio", this, &LuaResources::playAudio);
    registerMethod("stopAudio", this, &LuaResources::stopAudio);
    registerMethod("stopAllAudio", this, &LuaResources::stopAllAudio);
    registerLuaMethod("isAudioPlaying", this, &LuaResources::isAudioPlaying);
    registerLuaMethod("getSpriteBounds", this, &LuaResources::getSpriteBounds);
    registerLuaMethod("getSpritePivot", this, &LuaResources::getSpritePivot);
    registerLuaMethod("getCompoSpriteBounds", this, &LuaResources::getCompoSpriteBounds);
    registerLuaMethod("getCompoSpriteData", this, &LuaResources::getCompoSpriteData);
    registerMethod("getStringWidth", this, &LuaResources::getStringWidth);
    registerMethod("getFontMaxAscending", this, &LuaResources::getFontMaxAscending);
    registerMethod("getFontMaxDescending", this, &LuaResources::getFontMaxDescending);
    registerMethod("getFontLeading", this, &LuaResources::getFontLeading);
    registerMethod("getFontTracking", this, &LuaResources::getFontTracking);
    registerMethod("getFontHeight", this, &LuaResources::getFontHeight);
    registerMethod("getLocale", this, &LuaResources::getLocale);
    registerMethod("startAudioOutput", this, &LuaResources::startAudioOutput);
    registerMethod("stopAudioOutput", this, &LuaResources::stopAudioOutput);
    registerMethod("startAudioInput", this, &LuaResources::startAudioInput);
    registerMethod("stopAudioInput", this, &LuaResources::stopAudioInput);
    registerMethod("setMasterVolume", this, &LuaResources::setMasterVolume);
    registerMethod("setTrackVolume", this, &LuaResources::setTrackVolume);
    registerMethod("getTrackVolume", this, &LuaResources::getTrackVolume);
    registerMethod("openURL", this, &LuaResources::openURL);
    // Without a state nothing is published.
    if (state != nullptr)
        state->globals()->setTable("res", this);
}

LuaResources::~LuaResources()
{
}

// The optional second argument of the create calls. Anything but a boolean there, such as a number
// or a string, counts as false, as does leaving it out.
bool LuaResources::reloadFlag(lua::LuaState* state)
{
    return state->top() >= 2 && state->isBoolean(2) ? state->toBoolean(2) : false;
}

// The size queries take either a name alone or a leading argument and then the name. With
// ("sheet", "hero") the name is "hero", and the first argument is not looked at.
lang::String LuaResources::sizeQueryName(lua::LuaState* state)
{
    return state->toString(state->top() == 1 ? 1 : 2);
}

void LuaResources::setPath(const lang::String& folder)
{
    m_resources.setPath(folder);
}

int LuaResources::createSpriteSheet(lua::LuaState* state)
{
    const lang::String file = state->toString(1);
    m_resources.createSpriteSheet(file, reloadFlag(state));
    return 0;
}

int LuaResources::createCompoSpriteSet(lua::LuaState* state)
{
    const lang::String file = state->toString(1);
    m_resources.createCompoSpriteSet(file, reloadFlag(state));
    return 0;
}

int LuaResources::createBitmapFont(lua::LuaState* state)
{
    const lang::String file = state->toString(1);
    m_resources.createBitmapFont(file, reloadFlag(state));
    return 0;
}

int LuaResources::createSystemFont(lua::LuaState* state)
{
    const lang::String file = state->toString(1);
    m_resources.createSystemFont(file, reloadFlag(state));
    return 0;
}

int LuaResources::createTextGroupSet(lua::LuaState* state)
{
    const lang::String file = state->toString(1);
    m_resources.createTextGroupSet(file, reloadFlag(state));
    return 0;
}

void LuaResources::releaseSpriteSheet(const lang::String& name)
{
    m_resources.releaseSpriteSheet(name);
}

void LuaResources::releaseCompoSpriteSet(const lang::String& name)
{
    m_resources.releaseCompoSpriteSet(name);
}

void LuaResources::releaseFont(const lang::String& name)
{
    m_resources.releaseFont(name);
}

void LuaResources::releaseTextGroupSet(const lang::String& name)
{
    m_resources.releaseTextGroupSet(name);
}

void LuaResources::loadLocale(const lang::String& set, const lang::String& code)
{
    m_resources.loadLocale(set, code);
}

void LuaResources::useLocale(const lang::String& code)
{
    m_resources.useLocale(code);
}

void LuaResources::useFont(const lang::String& key)
{
    m_resources.useFont(key);
}

int LuaResources::drawSprite(lua::LuaState* state)
{
    // A number in second place means the call starts with the sprite name, as in ("hero", 10, 20).
    // Otherwise the name is second, as in ("sheet", "hero", 10, 20), and the first argument is
    // ignored.
    const int first = state->isNumber(2) ? 1 : 2;
    // Counts the arguments from the name onwards, so the tests below hold for both forms: four
    // arguments with the name second give 4 - 2 + 1 = 3, which is name, x and y.
    const int given = state->top() - first + 1;
    const lang::String name = state->toString(first);
    const float x = state->toNumber(first + 1);
    const float y = state->toNumber(first + 2);
    // Without anchor words the sprite is placed by its own pivot.
    Anchor anchor(Anchor::VPIVOT, Anchor::HPIVOT);
    if (given >= 4)
        anchor.fromString(state->toString(first + 3));
    if (given >= 5)
        anchor.fromString(state->toString(first + 4));
    // A size needs seven arguments: name, x, y, two anchor words, width and height. With only six,
    // the lone width is ignored and the sprite is drawn without a given size.
    if (given >= 7)
    {
        const float w = state->toNumber(first + 5);
        const float h = state->toNumber(first + 6);
        m_resources.drawSprite(name, x, y, w, h, anchor);
    }
    else
    {
        m_resources.drawSprite(name, x, y, anchor);
    }
    return 0;
}

int LuaResources::drawString(lua::LuaState* state)
{
    // Unlike drawSprite, this has one form only: the set, the text's id, then x and y, with up to
    // two anchor words after them.
    const lang::String set = state->toString(1);
    const lang::String id = state->toString(2);
    const float x = state->toNumber(3);
    const float y = state->toNumber(4);
    // Text defaults to its top left corner, where sprites default to their pivot.
    Anchor anchor(Anchor::TOP, Anchor::LEFT);
    if (state->top() >= 5)
        anchor.fromString(state->toString(5));
    if (state->top() >= 6)
        anchor.fromString(state->toString(6));
    m_resources.drawString(set, id, x, y, anchor);
    return 0;
}

void LuaResources::setClipRect(float x, float y, float width, float height)
{
    // The rectangle is given by its edges, not its size. The far edges are added as floats before
    // conversion: x 1.5 and width 1.5 end exactly at 3, and a neighbour starting at 3 meets it
    // without gap or overlap.
    m_resources.setClipRect(gr::Rect(lang::Math::toInt32(x), lang::Math::toInt32(y), lang::Math::toInt32(x + width),
                                     lang::Math::toInt32(y + height)));
}

lang::String LuaResources::getString(const lang::String& set, const lang::String& id)
{
    return m_resources.getString(set, id);
}

int LuaResources::getSpriteBounds(lua::LuaState* state)
{
    const lang::String name = sizeQueryName(state);
    // Pushed in the order the script receives them, width before height.
    state->pushNumber(static_cast<float>(m_resources.getSpriteWidth(name)));
    state->pushNumber(static_cast<float>(m_resources.getSpriteHeight(name)));
    return 2;
}

int LuaResources::getSpritePivot(lua::LuaState* state)
{
    const lang::String name = sizeQueryName(state);
    state->pushNumber(static_cast<float>(m_resources.getSpritePivotX(name)));
    state->pushNumber(static_cast<float>(m_resources.getSpritePivotY(name)));
    return 2;
}

int LuaResources::getCompoSpriteBounds(lua::LuaState* state)
{
    const lang::String name = sizeQueryName(state);
    const int width = m_resources.getSpriteWidth(name);
    const int height = m_resources.getSpriteHeight(name);
    const int pivotX = m_resources.getSpritePivotX(name);
    const int pivotY = m_resources.getSpritePivotY(name);
    // The box as left, top, right and bottom relative to the pivot, which lies at 0, 0. A width of
    // 40 with pivot 10 gives left -10 and right 30.
    state->pushNumber(static_cast<float>(-pivotX));
    state->pushNumber(static_cast<float>(-pivotY));
    state->pushNumber(static_cast<float>(width - pivotX));
    state->pushNumber(static_cast<float>(height - pivotY));
    return 4;
}

int LuaResources::getCompoSpriteData(lua::LuaState* state)
{
    const lang::String name = state->toString(1);
    lua::LuaTable result(state);
    // A null composite leaves the result an empty table rather than nil, so a script can loop over
    // it without a test.
    const CompoSprite* compo = m_resources.getCompoSprite(name);
    if (compo != nullptr)
    {
        for (int i = 0; i < compo->getSpriteCount(); ++i)
        {
            const CompoSprite::Entry& entry = compo->getSpriteEntry(i);
            lua::LuaTable part(state);
            // Each part becomes a small array: name at 1, x at 2, y at 3.
            part.setString(1, entry.name);
            part.setNumber(2, entry.x);
            part.setNumber(3, entry.y);
            // Lua arrays start at 1, the composite's parts at 0.
            result.setTable(i + 1, part);
        }
    }
    // The table has to be put on the stack explicitly before it can count as the one result.
    lua::LuaState::pushTable(state->getState(), &result);
    return 1;
}

float LuaResources::getStringWidth(const lang::String& text)
{
    // Measures from the first unit with the largest int as count, meaning the whole text.
    return static_cast<float>(m_resources.getStringWidth(text, 0, 2147483647));
}

float LuaResources::getFontMaxAscending()
{
    return static_cast<float>(m_resources.getFontMaxAscending());
}

float LuaResources::getFontMaxDescending()
{
    return static_cast<float>(m_resources.getFontMaxDescending());
}

float LuaResources::getFontLeading()
{
    return static_cast<float>(m_resources.getFontLeading());
}

float LuaResources::getFontTracking()
{
    return static_cast<float>(m_resources.getFontTracking());
}

// Like the other font queries, it takes no font argument and passes the registry's whole number on
// as a float.
float LuaResources::getFontHeight()
{
    return static_cast<float>(m_resources.getFontHeight());
}

lang::String LuaResources::getLocale()
{
    return m_resources.getLocale();
}

bool LuaResources::openURL(const lang::String& url)
{
    // The launcher exists for this one call and is released on return.
    lang::Ptr<pf::Launcher> launcher = new pf::Launcher;
    return launcher->openURL(url);
}

void LuaResources::createAudioOutput(float channels, float bitsPerSample, float sampleRate)
{
    // Script numbers arrive as floats, while the configuration is made of whole numbers.
    m_resources.createAudioOutput(audio::AudioConfiguration(
        lang::Math::toInt32(channels), lang::Math::toInt32(bitsPerSample), lang::Math::toInt32(sampleRate)));
}

void LuaResources::createAudioInput(float channels, float bitsPerSample, float sampleRate)
{
    m_resources.createAudioInput(audio::AudioConfiguration(
        lang::Math::toInt32(channels), lang::Math::toInt32(bitsPerSample), lang::Math::toInt32(sampleRate)));
}

int LuaResources::createAudio(lua::LuaState* state)
{
    const lang::String file = state->toString(1);
    const lang::String name = state->toString(2);
    // Audio is streamed unless the script passes a third argument that says otherwise.
    const bool streamed = state->top() >= 3 ? state->toBoolean(3) : true;
    m_resources.createAudio(file, name, streamed);
    return 0;
}

int LuaResources::playAudio(lua::LuaState* state)
{
    const lang::String name = state->toString(1);
    // Everything after the name is optional but goes by position, so choosing a track means giving
    // volume and loop as well. The defaults are full volume 1, no loop and track 0.
    const float volume = state->top() >= 2 ? state->toNumber(2) : 1.0f;
    const bool loop = state->top() >= 3 ? state->toBoolean(3) : false;
    const int track = state->top() >= 4 ? lang::Math::toInt32(state->toNumber(4)) : 0;
    // The registry's number for this playback goes back to the script.
    state->pushNumber(static_cast<float>(m_resources.playAudio(name, volume, loop, track)));
    return 1;
}

int LuaResources::isAudioPlaying(lua::LuaState* state)
{
    bool playing = false;
    // Takes a number or a name. The number is tested first because Lua's own API also counts
    // numbers as strings, and the name branch would otherwise catch them. An argument of another
    // type answers false instead of raising an error.
    if (state->isNumber(1))
    {
        const float id = static_cast<float>(lua_tonumber(state->getState(), 1));
        playing = m_resources.isAudioPlaying(lang::Math::toInt32(id));
    }
    else if (state->isString(1))
    {
        playing = m_resources.isAudioPlaying(lang::String(lua_tostring(state->getState(), 1)));
    }
    state->pushBoolean(playing);
    return 1;
}

void LuaResources::stopAudio(const lang::String& name)
{
    m_resources.stopAudio(name);
}

void LuaResources::stopAllAudio()
{
    m_resources.stopAllAudio();
}

void LuaResources::startAudioOutput()
{
    m_resources.startAudioOutput();
}

void LuaResources::stopAudioOutput()
{
    m_resources.stopAudioOutput();
}

void LuaResources::startAudioInput()
{
    m_resources.startAudioInput();
}

void LuaResources::stopAudioInput()
{
    m_resources.stopAudioInput();
}

void LuaResources::setMasterVolume(float volume)
{
    m_resources.setMasterVolume(volume);
}

void LuaResources::setTrackVolume(float volume, float track)
{
    // Track volumes go straight to the output, unlike the master volume, which the registry
    // handles. Before an output exists the call has no effect, and the value is not kept for
    // later.
    if (m_resources.getAudioOutput() != nullptr)
        m_resources.getAudioOutput()->setTrackVolume(volume, lang::Math::toInt32(track));
}

float LuaResources::getTrackVolume(float track)
{
    audio::AudioOutput* output = m_resources.getAudioOutput();
    // Without an output the volume reads as 0, which a script cannot tell from a muted track.
    return output != nullptr ? output->getTrackVolume(lang::Math::toInt32(track)) : 0.0f;
}

} // game
