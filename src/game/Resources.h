#ifndef GAME_RESOURCES_H
#define GAME_RESOURCES_H

#include "audio/AudioClip.h"
#include "audio/AudioConfiguration.h"
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "audio/CompositeAudioClip.h"
#include "game/Anchor.h"
#include "game/BitmapFont.h"
#include "game/CompoSpriteSet.h"
#include "game/IFont.h"
#include "game/ResourceSource.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroupSet.h"
#include "gr/Rect.h"
#include "io/PathName.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace game
{

/**
 * The registry of everything 2D the game loads by name: sprite sheets,
 * composite sprite sets, fonts, text group sets and sound clips, with the
 * audio output and input that play and record them. Files are named
 * relative to one base folder and keyed by their base name (ui/menu.spr
 * gives the key menu); an index maps every sprite and composite name to
 * the object that answers to it, the last loaded winning. It is also the
 * sprite provider of composite files, and holds the current font and
 * locale.
 *
 * Renderer thread only.
 */
class Resources :
    public lang::Object,
    public SpriteProvider
{
public:
    /** An index entry: kind 0 none, 1 sprite, 2 composite; owner is the key of the sheet or set. */
    class SpriteEntry
    {
    public:
        int kind;
        lang::String owner;
        void* object;

        SpriteEntry() :
            kind(0),
            object(nullptr)
        {
        }

        SpriteEntry(int k, const lang::String& o, void* obj) :
            kind(k),
            owner(o),
            object(obj)
        {
        }
    };

    /** A queued load: kind 0 sheet, 1 composite set, 2 bitmap font, 3 system font, 4 text set, 5 sound. */
    class QueueEntry
    {
    public:
        lang::String name;
        lang::String secondName;
        int kind;

        QueueEntry() :
            kind(0)
        {
        }

        QueueEntry(const lang::String& n, const lang::String& second, int k) :
            name(n),
            secondName(second),
            kind(k)
        {
        }
    };

    enum EntryKind
    {
        ENTRY_NONE = 0,
        ENTRY_SPRITE = 1,
        ENTRY_COMPOSITE = 2
    };

    enum QueueKind
    {
        QUEUE_SPRITESHEET = 0,
        QUEUE_COMPOSPRITESET = 1,
        QUEUE_BITMAPFONT = 2,
        QUEUE_SYSTEMFONT = 3,
        QUEUE_TEXTGROUPSET = 4,
        QUEUE_AUDIO = 5
    };

    /** A registry drawing through ctx (not owned); files come through the platform and ctx's images. */
    explicit Resources(gr::Context* ctx);
    ~Resources() override;

    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    /** Reads files and pictures through source from now on (kept, not owned); null restores the platform's. */
    void setSource(ResourceSource* source);

    /** The base folder of every later file name. */
    void setPath(const lang::String& folder);
    const io::PathName& getPath() const         {return m_basePath;}

    /** The key of a file name: its base name, without folder and extension. */
    static lang::String keyOf(const lang::String& name);
    /** The file name joined with the base folder. */
    lang::String fullPath(const lang::String& name) const;

    // loading (reload false: a registered key answers its object, nothing is read)
    SpriteSheet* createSpriteSheet(const lang::String& name, bool reload);
    CompoSpriteSet* createCompoSpriteSet(const lang::String& name, bool reload);
    BitmapFont* createBitmapFont(const lang::String& name, bool reload);
    /** Does nothing: there are no system fonts. */
    void createSystemFont(const lang::String& name, bool reload);
    TextGroupSet* createTextGroupSet(const lang::String& name, bool reload);

    /** A clip of the file registered under name (streamed: decoded while it plays; else decoded now). */
    audio::AudioClip* createAudio(const lang::String& file, const lang::String& name, bool streamed);
    /** A clip over PCM bytes in memory, registered under name. */
    audio::AudioClip* createAudio(const lang::String& name, const void* data, int size,
                                  const audio::AudioConfiguration& config);
    /** A clip playing the clips one after another, registered under name. */
    audio::CompositeAudioClip* createCompositeAudio(const lang::String& name,
                                                    lang::Array<lang::Ptr<audio::AudioClip>> clips);
    /** Releases the present output, then creates a new one. */
    audio::AudioOutput* createAudioOutput(const audio::AudioConfiguration& config);
    /** Releases the present input, then creates a new one. */
    audio::AudioInput* createAudioInput(const audio::AudioConfiguration& config);

    /** Stores a set built elsewhere under key; its composites are not indexed. */
    void addCompoSpriteSet(const lang::String& key, CompoSpriteSet* set);

    // releasing (by file name or bare key; unknown keys are ignored)
    void releaseSpriteSheet(const lang::String& name);
    void releaseCompoSpriteSet(const lang::String& name);
    void releaseFont(const lang::String& name);
    void releaseTextGroupSet(const lang::String& name);
    void releaseAudio(const lang::String& name);
    void releaseAudioOutput();
    void releaseAudioInput();

    // lookup
    SpriteSheet* getSpriteSheet(const lang::String& key) const;
    CompoSpriteSet* getCompoSpriteSet(const lang::String& key) const;
    TextGroupSet* getTextGroupSet(const lang::String& key) const;
    audio::AudioClip* getAudioClip(const lang::String& name) const;
    audio::AudioOutput* getAudioOutput() const  {return m_audioOutput;}
    audio::AudioInput* getAudioInput() const    {return m_audioInput;}
    /** The indexed plain sprite of that name, never a composite. */
    Sprite* getSprite(const lang::String& name) override;
    CompoSprite* getCompoSprite(const lang::String& name) const;
    SpriteSheet* findSpriteSheet(const lang::String& spriteName) const;
    CompoSpriteSet* findCompoSpriteSet(const lang::String& compositeName) const;
    /** The index entry of a name (kind 0 when missing). */
    SpriteEntry getSpriteEntry(const lang::String& name) const;
    int getSpriteWidth(const lang::String& name) const;
    int getSpriteHeight(const lang::String& name) const;
    int getSpritePivotX(const lang::String& name) const;
    int getSpritePivotY(const lang::String& name) const;
    IFont* getFont() const                      {return m_font;}
    const lang::String& getFontName() const     {return m_fontName;}
    const lang::String& getLocale() const       {return m_locale;}
    const gr::Rect& getClipRect() const         {return m_clipRect;}
    int queueSize() const                       {return m_queue.size();}

    // drawing and measuring
    void drawSprite(const lang::String& name, float x, float y, Anchor anchor) const;
    void drawSprite(const lang::String& name, float x, float y, float w, float h, Anchor anchor) const;
    void drawString(const lang::String& set, const lang::String& id, float x, float y, Anchor anchor) const;
    void drawString(const lang::String& set, const lang::String& id, int begin, int count, float x, float y,
                    Anchor anchor) const;
    void drawNumber(float value, int decimals, float x, float y, Anchor anchor) const;
    int getStringWidth(const lang::String& text, int begin, int count) const;
    int getFontHeight() const;
    int getFontTracking() const;
    int getFontLeading() const;
    int getFontMaxDescending() const;
    int getFontMaxAscending() const;
    /** Stores the rectangle and makes it the device's 2D clip. */
    void setClipRect(const gr::Rect& rect);

    // fonts and texts
    void useFont(const lang::String& key);
    void useLocale(const lang::String& code);
    void loadLocale(const lang::String& setKey, const lang::String& code);
    /** The text of id in the set's group of the current locale; id itself when the set is not registered. */
    lang::String getString(const lang::String& setKey, const lang::String& id) const;

    // sound (each needs the audio output)
    void startAudioOutput();
    void stopAudioOutput();
    void startAudioInput();
    void stopAudioInput();
    void setMasterVolume(float volume);
    float getMasterVolume() const;
    /** The play's id; -1 for a name that is not registered (or a play the mixer refuses). */
    int playAudio(const lang::String& name, float volume, bool loop, int track);
    void stopAudio(const lang::String& name);
    void stopAllAudio();
    void pauseAllAudio();
    void resumeAllAudio();
    bool isAudioPlaying(const lang::String& name) const;
    bool isAudioPlaying(int id) const;

    // load queue
    void queueCreateSpriteSheet(const lang::String& name);
    void queueCreateCompoSpriteSet(const lang::String& name);
    void queueCreateBitmapFont(const lang::String& name);
    void queueCreateSystemFont(const lang::String& name);
    void queueCreateTextGroupSet(const lang::String& name);
    void queueCreateAudio(const lang::String& file, const lang::String& name);
    void loadQueued();
    void loadAllQueued();

private:
    typedef lang::Hashtable<lang::String, SpriteEntry, lang::Hash<lang::String>> SpriteIndex;

    gr::Context* m_context;
    gr::Rect m_clipRect;
    lang::Ptr<audio::AudioOutput> m_audioOutput;
    lang::Ptr<audio::AudioInput> m_audioInput;
    IFont* m_font;
    lang::String m_fontName;
    io::PathName m_basePath;
    lang::String m_locale;
    lang::Hashtable<lang::String, lang::Ptr<TextGroupSet>, lang::Hash<lang::String>> m_textGroupSets;
    lang::Hashtable<lang::String, lang::Ptr<SpriteSheet>, lang::Hash<lang::String>> m_spriteSheets;
    lang::Hashtable<lang::String, lang::Ptr<CompoSpriteSet>, lang::Hash<lang::String>> m_compoSpriteSets;
    lang::Hashtable<lang::String, lang::Ptr<IFont>, lang::Hash<lang::String>> m_fonts;
    lang::Hashtable<lang::String, lang::Ptr<audio::AudioClip>, lang::Hash<lang::String>> m_clips;
    SpriteIndex m_spriteIndex;
    lang::Array<QueueEntry> m_queue;
    DeviceResourceSource m_deviceSource;
    ResourceSource* m_source;

    void unindexSheet(const SpriteSheet* sheet);
    void unindexSet(const CompoSpriteSet* set);
    const IFont* requireFont(const char* message) const;
    void queue(const QueueEntry& entry);
    /** A size of the indexed sprite or composite of that name (field picks it), 0 when not indexed. */
    template <class F>
    int measure(const lang::String& name, F field) const;
    audio::AudioOutput* requireOutput(const char* message) const;
    /** Registers clip under name, stopping a clip registered there before. */
    void registerClip(const lang::String& name, audio::AudioClip* clip);
};

} // game

#endif // GAME_RESOURCES_H
