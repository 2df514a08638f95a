#ifndef ORBALUNE_RESOURCEPORT_H
#define ORBALUNE_RESOURCEPORT_H

#include "lang/Object.h"
#include "lang/String.h"

namespace game
{
class Sprite;
}

namespace gr
{
class Context;
class Image;
}

namespace game
{
class Resources;
}

namespace lua
{
class LuaState;
}

namespace orbalune
{

/**
 * What the game's own code asks of the 2D resources and their audio output:
 * the base folder, the master volume, the clip limits of the mixer tracks,
 * starting and stopping output and input, and the locale of the texts.
 *
 * The game application creates exactly one, right after the interpreter;
 * creating it publishes the scripts' object "res" in the interpreter's
 * globals. create() makes the build's own; a test may install a creator
 * of its own to watch what the game does with its resources.
 *
 * Renderer thread only.
 */
class ResourcePort :
    public lang::Object
{
public:
    typedef ResourcePort* (*Creator)(lua::LuaState* state, gr::Context* device);

    ~ResourcePort() override;

    /** The build's resources over the interpreter and the device (or the installed creator's). */
    static ResourcePort* create(lua::LuaState* state, gr::Context* device);

    /** Installs a creator; null restores the build's own. */
    static void setCreator(Creator creator);

    /** Base folder of every later resource file name. */
    virtual void setPath(const lang::String& folder) = 0;

    /** True once the scripts created an audio output. */
    virtual bool hasAudioOutput() const = 0;
    /** True once the scripts created an audio input. */
    virtual bool hasAudioInput() const = 0;

    /** At most limit clips at once on the mixer track; needs an audio output. */
    virtual void setClipCountLimit(int track, int limit) = 0;

    /** The output's master volume 0..1; 0 without an output. */
    virtual float getMasterVolume() const = 0;
    /** Nothing happens without an output. */
    virtual void setMasterVolume(float volume) = 0;

    /** Starts the output (throws without one); returns its start result. */
    virtual bool startAudioOutput() = 0;
    /** Nothing happens without an output. */
    virtual void stopAudioOutput() = 0;
    /** True while an output exists and is stopped. */
    virtual bool isAudioOutputStopped() const = 0;
    /** Starts the input (throws without one). */
    virtual void startAudioInput() = 0;
    /** Nothing happens without an input. */
    virtual void stopAudioInput() = 0;

    /** Loads the texts of the locale in the text set under the key. */
    virtual void loadLocale(const lang::String& setKey, const lang::String& code) = 0;
    /** The locale of later text look-ups. */
    virtual void useLocale(const lang::String& code) = 0;

    /** The 2D resource registry for the game's own drawing and sound (null when a test stands in). */
    virtual game::Resources* getResources();

    // What the physics objects and the frame step ask: sprites and sheet
    // images by name, and the looping plays of the rolling sounds. Answered
    // through getResources() (sounds only while it has an audio output); a
    // port without a registry finds no sprite or sheet and plays nothing
    // (play id -1).
    /** The indexed sprite of that name, or null. */
    virtual game::Sprite* getSprite(const lang::String& name);
    /** The image of the sprite sheet under that key, or null. */
    virtual gr::Image* getSpriteSheetImage(const lang::String& key);
    /** Starts the named clip; returns its play id, -1 when none is registered. */
    virtual int playAudio(const lang::String& name, float volume, bool loop, int track);
    /** Stops every play of the named clip. */
    virtual void stopAudio(const lang::String& name);
    /** True while the play is running. */
    virtual bool isAudioPlaying(int playId) const;
    /** The volume of a running play. */
    virtual void setClipVolume(int playId, float volume);
};

} // orbalune

#endif // ORBALUNE_RESOURCEPORT_H
