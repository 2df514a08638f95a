/*
 * Loads sprite sheets, composite sets, fonts, text groups and audio clips, keeps them in tables by
 * key, and answers drawing, measuring and playback calls by name. Loading joins the name to the
 * base path, while the key is the name's basename, and files come through the current source.
 * Sprites and composites share one name index that holds plain pointers into the sheets and sets,
 * so the index has to change together with its owners. Text needs a current font, and creating or
 * playing clips needs an audio output first. Requests can also be queued and loaded one per call.
 */
#include "game/Resources.h"
#include "audio/AudioReader.h"
#include "gr/Context.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "gr/RenderState2D.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Math.h"
#include "lang/throwError.h"

#include <cstdio>

namespace game
{

// Until setSource is called, files come from the device source held as a member. The wide clip
// rectangle is just stored here; the render state gets one when setClipRect is called.
Resources::Resources(gr::Context* ctx) :
    m_context(ctx),
    m_clipRect(-10000, -10000, 10000, 10000),
    m_font(nullptr),
    m_locale("en_EN"),
    m_deviceSource(ctx),
    m_source(&m_deviceSource)
{
}

// Borrowed pointers go before their owners: the sprite index before the sheets and sets, the
// current font before the font table. Clips are created with the audio output, so they are let go
// before it.
Resources::~Resources()
{
    m_queue.clear();
    m_spriteIndex.clear();
    m_clips.clear();
    m_font = nullptr;
    m_fonts.clear();
    m_compoSpriteSets.clear();
    m_spriteSheets.clear();
    m_textGroupSets.clear();
    m_fontName = lang::String();
    m_locale = lang::String();
    m_audioInput = nullptr;
    m_audioOutput = nullptr;
}

// Null goes back to the device source, so m_source can be dereferenced without a check. The source
// is not owned and must outlive its use here. Resources already loaded are not read again.
void Resources::setSource(ResourceSource* source)
{
    m_source = source != nullptr ? source : &m_deviceSource;
}

void Resources::setPath(const lang::String& folder)
{
    m_basePath = io::PathName(folder);
}

// The folder is left out of the key, so "a/x" and "b/x" share one key: once the first is loaded,
// asking for the second without reload returns the first.
lang::String Resources::keyOf(const lang::String& name)
{
    return io::PathName(name).basename();
}

lang::String Resources::fullPath(const lang::String& name) const
{
    return io::PathName(m_basePath, io::PathName(name)).toString();
}

// The names to remove come from the sheet's own table, so this must run while the sheet is still
// held.
void Resources::unindexSheet(const SpriteSheet* sheet)
{
    for (SpriteSheet::SpriteTable::Iterator it = sheet->getSprites().begin(); it; ++it)
        m_spriteIndex.remove(it.key());
}

void Resources::unindexSet(const CompoSpriteSet* set)
{
    for (CompoSpriteSet::CompoTable::Iterator it = set->getCompoSprites().begin(); it; ++it)
        m_spriteIndex.remove(it.key());
}

// Returns the loaded sheet when the key is known and reload is false. The table holds the
// reference, so the returned pointer should not be kept across a reload or release of that key.
SpriteSheet* Resources::createSpriteSheet(const lang::String& name, bool reload)
{
    const lang::String key = keyOf(name);
    const lang::String path = fullPath(name);
    if (!reload && m_spriteSheets.containsKey(key))
        return m_spriteSheets.get(key);
    // The new sheet is read before the old one is touched: if reading throws, the old sheet and
    // its index entries stay as they were.
    lang::Ptr<SpriteSheet> sheet = new SpriteSheet(*m_source, path);
    // The old names go first, so a sprite missing from the new file cannot leave an entry pointing
    // into the old sheet.
    if (m_spriteSheets.containsKey(key))
        unindexSheet(m_spriteSheets.get(key));
    // Sprite names are global across sheets: a name that is already indexed now leads to this
    // sheet's sprite. The entry also stores the sheet key, which findSpriteSheet uses.
    for (SpriteSheet::SpriteTable::Iterator it = sheet->getSprites().begin(); it; ++it)
        m_spriteIndex.put(it.key(), SpriteEntry(ENTRY_SPRITE, key, it.value().ptr()));
    m_spriteSheets.put(key, sheet);
    return sheet;
}

// Follows the same order as createSpriteSheet: load, unindex the old set, index the new one, then
// replace it. The set is also given this registry.
CompoSpriteSet* Resources::createCompoSpriteSet(const lang::String& name, bool reload)
{
    const lang::String key = keyOf(name);
    const lang::String path = fullPath(name);
    if (!reload && m_compoSpriteSets.containsKey(key))
        return m_compoSpriteSets.get(key);
    lang::Ptr<CompoSpriteSet> set = new CompoSpriteSet(*m_source, path, this);
    if (m_compoSpriteSets.containsKey(key))
        unindexSet(m_compoSpriteSets.get(key));
    // Composites go into the same index as plain sprites, so a composite with a sprite's name
    // takes over that name for drawing and measuring.
    for (CompoSpriteSet::CompoTable::Iterator it = set->getCompoSprites().begin(); it; ++it)
        m_spriteIndex.put(it.key(), SpriteEntry(ENTRY_COMPOSITE, key, it.value().ptr()));
    m_compoSpriteSets.put(key, set);
    return set;
}

BitmapFont* Resources::createBitmapFont(const lang::String& name, bool reload)
{
    const lang::String key = keyOf(name);
    const lang::String path = fullPath(name);
    // The cast relies on the font table holding bitmap fonts, the type this function puts there.
    // Another font type in the table would need a check here.
    if (!reload && m_fonts.containsKey(key))
        return static_cast<BitmapFont*>(m_fonts.get(key).ptr());
    lang::Ptr<BitmapFont> font = new BitmapFont(*m_source, path);
    // The font being replaced may be the current one: the new font takes
    // its place under the same key, so the current font never dangles.
    if (m_font != nullptr && m_fontName == key && m_fonts.containsKey(key) && m_fonts.get(key).ptr() == m_font)
        m_font = font;
    m_fonts.put(key, font.ptr());
    return font;
}

void Resources::createSystemFont(const lang::String&, bool)
{
}

TextGroupSet* Resources::createTextGroupSet(const lang::String& name, bool reload)
{
    const lang::String key = keyOf(name);
    const lang::String path = fullPath(name);
    if (!reload && m_textGroupSets.containsKey(key))
        return m_textGroupSets.get(key);
    lang::Ptr<TextGroupSet> set = new TextGroupSet(path, m_source);
    m_textGroupSets.put(key, set);
    set->loadLocaleCodes();
    return set;
}

// The key is used as given, without keyOf. The local reference keeps the set alive even if it is
// the very one being replaced.
void Resources::addCompoSpriteSet(const lang::String& key, CompoSpriteSet* set)
{
    lang::Ptr<CompoSpriteSet> held = set;
    if (m_compoSpriteSets.containsKey(key))
        unindexSet(m_compoSpriteSets.get(key));
    m_compoSpriteSets.put(key, held);
}

// Takes the same name as createSpriteSheet, since both reduce it with keyOf. An unknown name is
// just logged.
void Resources::releaseSpriteSheet(const lang::String& name)
{
    lang::Debug::printf("Releasing spritesheet %s\n", name.c_str());
    const lang::String key = keyOf(name);
    if (!m_spriteSheets.containsKey(key))
        return;
    // The index entries must go while the sheet still exists, because they point at its sprites.
    unindexSheet(m_spriteSheets.get(key));
    m_spriteSheets.remove(key);
}

void Resources::releaseCompoSpriteSet(const lang::String& name)
{
    lang::Debug::printf("Releasing spritesheet %s\n", name.c_str());
    const lang::String key = keyOf(name);
    if (!m_compoSpriteSets.containsKey(key))
        return;
    unindexSet(m_compoSpriteSets.get(key));
    m_compoSpriteSets.remove(key);
}

void Resources::releaseFont(const lang::String& name)
{
    lang::Debug::printf("Releasing font %s\n", name.c_str());
    const lang::String key = keyOf(name);
    if (!m_fonts.containsKey(key))
        return;
    // The current font is a plain pointer, so it is cleared before the table lets the font go.
    // Drawing or measuring text then throws until useFont picks another font.
    if (m_font != nullptr && m_fonts.get(key).ptr() == m_font)
    {
        m_font = nullptr;
        m_fontName = lang::String();
    }
    m_fonts.remove(key);
}

// Once the set is gone, getString answers with the ids themselves.
void Resources::releaseTextGroupSet(const lang::String& name)
{
    lang::Debug::printf("Releasing textgroupset %s\n", name.c_str());
    m_textGroupSets.remove(keyOf(name));
}

// Expects the key, not a path: a sheet created as "a/x" is found under the basename. Null means it
// is not loaded, as in the two getters below.
SpriteSheet* Resources::getSpriteSheet(const lang::String& key) const
{
    return m_spriteSheets.containsKey(key) ? m_spriteSheets.get(key).ptr() : nullptr;
}

CompoSpriteSet* Resources::getCompoSpriteSet(const lang::String& key) const
{
    return m_compoSpriteSets.containsKey(key) ? m_compoSpriteSets.get(key).ptr() : nullptr;
}

TextGroupSet* Resources::getTextGroupSet(const lang::String& key) const
{
    return m_textGroupSets.containsKey(key) ? m_textGroupSets.get(key).ptr() : nullptr;
}

// An unknown name gives a default entry, so callers test the kind before they use the object.
Resources::SpriteEntry Resources::getSpriteEntry(const lang::String& name) const
{
    return m_spriteIndex.containsKey(name) ? m_spriteIndex.get(name) : SpriteEntry();
}

// The entry's object pointer does not carry its type, so the kind decides which cast is valid. A
// composite's name gives null here, just as a sprite's name does in getCompoSprite.
Sprite* Resources::getSprite(const lang::String& name)
{
    const SpriteEntry entry = getSpriteEntry(name);
    return entry.kind == ENTRY_SPRITE ? static_cast<Sprite*>(entry.object) : nullptr;
}

CompoSprite* Resources::getCompoSprite(const lang::String& name) const
{
    const SpriteEntry entry = getSpriteEntry(name);
    return entry.kind == ENTRY_COMPOSITE ? static_cast<CompoSprite*>(entry.object) : nullptr;
}

// Goes from sprite name to owner key and then to the sheet table, so no sheet has to be searched.
SpriteSheet* Resources::findSpriteSheet(const lang::String& spriteName) const
{
    const SpriteEntry entry = getSpriteEntry(spriteName);
    return entry.kind == ENTRY_SPRITE ? getSpriteSheet(entry.owner) : nullptr;
}

CompoSpriteSet* Resources::findCompoSpriteSet(const lang::String& compositeName) const
{
    const SpriteEntry entry = getSpriteEntry(compositeName);
    return entry.kind == ENTRY_COMPOSITE ? getCompoSpriteSet(entry.owner) : nullptr;
}

// The generic lambda is compiled once for Sprite and once for CompoSprite, so the two need the
// same getters but no common base. Unknown names measure 0.
template <class F>
int Resources::measure(const lang::String& name, F field) const
{
    const SpriteEntry e = getSpriteEntry(name);
    if (e.kind == ENTRY_SPRITE)
        return field(*static_cast<const Sprite*>(e.object));
    if (e.kind == ENTRY_COMPOSITE)
        return field(*static_cast<const CompoSprite*>(e.object));
    return 0;
}

int Resources::getSpriteWidth(const lang::String& name) const
{
    return measure(name, [](const auto& s) { return s.getWidth(); });
}

int Resources::getSpriteHeight(const lang::String& name) const
{
    return measure(name, [](const auto& s) { return s.getHeight(); });
}

int Resources::getSpritePivotX(const lang::String& name) const
{
    return measure(name, [](const auto& s) { return s.getPivotX(); });
}

int Resources::getSpritePivotY(const lang::String& name) const
{
    return measure(name, [](const auto& s) { return s.getPivotY(); });
}

// An unknown name draws nothing and raises no error.
void Resources::drawSprite(const lang::String& name, float x, float y, Anchor anchor) const
{
    const SpriteEntry e = getSpriteEntry(name);
    if (e.kind == ENTRY_SPRITE)
        static_cast<const Sprite*>(e.object)->draw(m_context, x, y, anchor);
    else if (e.kind == ENTRY_COMPOSITE)
        static_cast<const CompoSprite*>(e.object)->draw(m_context, x, y, anchor);
}

// The width and height apply to plain sprites; a composite is drawn as in the overload without a
// size.
void Resources::drawSprite(const lang::String& name, float x, float y, float w, float h, Anchor anchor) const
{
    const SpriteEntry e = getSpriteEntry(name);
    if (e.kind == ENTRY_SPRITE)
        static_cast<const Sprite*>(e.object)->draw(m_context, x, y, w, h, anchor);
    else if (e.kind == ENTRY_COMPOSITE)
        static_cast<const CompoSprite*>(e.object)->draw(m_context, x, y, anchor);
}

// Gives callers a font they can use without a null check, or throws with the caller's message.
const IFont* Resources::requireFont(const char* message) const
{
    if (m_font == nullptr)
        lang::throwError(lang::Exception(lang::Format(message)));
    return m_font;
}

// The font is checked before the text is looked up, so a missing font is reported even when the
// set or id is unknown.
void Resources::drawString(const lang::String& set, const lang::String& id, float x, float y, Anchor anchor) const
{
    const IFont* font = requireFont("No font is set while trying to draw string");
    font->drawString(m_context, getString(set, id), x, y, anchor);
}

void Resources::drawString(const lang::String& set, const lang::String& id, int begin, int count, float x, float y,
                           Anchor anchor) const
{
    const IFont* font = requireFont("No font is set while trying to draw string");
    font->drawString(m_context, getString(set, id), begin, count, x, y, anchor);
}

// With decimals 2, 2.678 is drawn as "2.68". Zero or negative decimals draw the integer that
// toInt32 gives.
void Resources::drawNumber(float value, int decimals, float x, float y, Anchor anchor) const
{
    if (decimals > 9)
        lang::throwError(
            lang::Exception(lang::Format("drawNumber supports only digits up to 9, trying to use {0}", decimals)));
    // The largest float has 39 digits before the point; with a sign, the point, 9 decimals and the
    // terminator that makes 51 characters, so the limit of 9 keeps the text within 64.
    char text[64];
    if (decimals > 0)
        std::snprintf(text, sizeof(text), "%.*f", decimals, static_cast<double>(value));
    else
        std::snprintf(text, sizeof(text), "%d", lang::Math::toInt32(value));
    const lang::String digits(text);
    // When no text group set is registered under the name passed here, getString returns the
    // digits unchanged.
    drawString(lang::String(), digits, 0, digits.length(), x, y, anchor);
}

int Resources::getStringWidth(const lang::String& text, int begin, int count) const
{
    return requireFont("No font is set while trying to get string width")->getStringWidth(text, begin, count);
}

// The height is the sum of the two extents, so 12 above and 4 below the baseline give 16; leading
// is not included.
int Resources::getFontHeight() const
{
    const IFont* font = requireFont("No font is set while trying to get font height!");
    return font->getMaxAscending() + font->getMaxDescending();
}

int Resources::getFontTracking() const
{
    return requireFont("No font is set while trying to get font tracking")->getTracking();
}

int Resources::getFontLeading() const
{
    return requireFont("No font is set while trying to get font leading")->getLeading();
}

int Resources::getFontMaxDescending() const
{
    return requireFont("No font is set while trying to get font max descending")->getMaxDescending();
}

int Resources::getFontMaxAscending() const
{
    return requireFont("No font is set while trying to get font max ascending")->getMaxAscending();
}

void Resources::setClipRect(const gr::Rect& rect)
{
    m_clipRect = rect;
    m_context->getRenderState2D().clip = rect;
}

// The key must match exactly, since keyOf is not applied. An unknown key leaves the current font
// in place. The key is remembered so that createBitmapFont can tell when it is replacing this
// font.
void Resources::useFont(const lang::String& key)
{
    if (!m_fonts.containsKey(key))
        return;
    m_font = m_fonts.get(key);
    m_fontName = key;
}

// This just records the code; loadLocale loads the texts. The next getString call uses the new
// code.
void Resources::useLocale(const lang::String& code)
{
    m_locale = code;
}

// An unknown set is ignored. The "ALL" group is released before the group for code is loaded. The
// current locale does not change, so useLocale must select code before getString looks there.
void Resources::loadLocale(const lang::String& setKey, const lang::String& code)
{
    TextGroupSet* set = getTextGroupSet(setKey);
    if (set == nullptr)
        return;
    set->releaseTextGroup("ALL");
    set->loadTextGroup(code);
}

// Without the set, the id itself is the text, which also lets callers draw literal strings. With
// the set, the lookup relies on getTextGroup giving a group for the current locale.
lang::String Resources::getString(const lang::String& setKey, const lang::String& id) const
{
    const TextGroupSet* set = getTextGroupSet(setKey);
    if (set == nullptr)
        return id;
    return set->getTextGroup(m_locale)->get(id);
}

// The first request wins. Audio is compared by clip name, so queueing a.wav and then b.wav, both
// as "hit", keeps a.wav. Other requests are compared by file name; the kind of the waiting entry
// is not looked at.
void Resources::queue(const QueueEntry& entry)
{
    for (int i = 0; i < m_queue.size(); ++i)
    {
        const QueueEntry& q = m_queue[i];
        if (entry.kind == QUEUE_AUDIO ? q.secondName == entry.secondName : q.name == entry.name)
            return;
    }
    m_queue.add(entry);
}

void Resources::queueCreateSpriteSheet(const lang::String& name)
{
    queue(QueueEntry(name, lang::String(), QUEUE_SPRITESHEET));
}

void Resources::queueCreateCompoSpriteSet(const lang::String& name)
{
    queue(QueueEntry(name, lang::String(), QUEUE_COMPOSPRITESET));
}

void Resources::queueCreateBitmapFont(const lang::String& name)
{
    queue(QueueEntry(name, lang::String(), QUEUE_BITMAPFONT));
}

void Resources::queueCreateSystemFont(const lang::String& name)
{
    queue(QueueEntry(name, lang::String(), QUEUE_SYSTEMFONT));
}

void Resources::queueCreateTextGroupSet(const lang::String& name)
{
    queue(QueueEntry(name, lang::String(), QUEUE_TEXTGROUPSET));
}

void Resources::queueCreateAudio(const lang::String& file, const lang::String& name)
{
    queue(QueueEntry(file, name, QUEUE_AUDIO));
}

// Loads the oldest request and returns, so a caller can spread loading over several calls. An
// empty queue does nothing.
void Resources::loadQueued()
{
    if (m_queue.size() == 0)
        return;
    // The entry is copied because removing it from the array would invalidate a reference. It
    // leaves the queue before loading, so a request that throws is not tried again.
    const QueueEntry entry = m_queue[0];
    m_queue.remove(0);
    switch (entry.kind)
    {
    // With reload false, a resource loaded since it was queued is reused. Queued audio has no such
    // check: it is created streamed and replaces a clip of the same name.
    case QUEUE_SPRITESHEET: createSpriteSheet(entry.name, false); break;
    case QUEUE_COMPOSPRITESET: createCompoSpriteSet(entry.name, false); break;
    case QUEUE_BITMAPFONT: createBitmapFont(entry.name, false); break;
    case QUEUE_SYSTEMFONT: createSystemFont(entry.name, false); break;
    case QUEUE_TEXTGROUPSET: createTextGroupSet(entry.name, false); break;
    case QUEUE_AUDIO: createAudio(entry.name, entry.secondName, true); break;
    default: break;
    }
}

// Ends because each pass removes one entry before loading it. If a load throws, the later entries
// stay queued.
void Resources::loadAllQueued()
{
    while (m_queue.size() > 0)
        loadQueued();
}

audio::AudioOutput* Resources::requireOutput(const char* message) const
{
    if (!m_audioOutput)
        lang::throwError(lang::Exception(lang::Format(message)));
    return m_audioOutput;
}

// Callers must have passed requireOutput, since the output is used here without a check. A clip
// already under this name is stopped before the table drops it.
void Resources::registerClip(const lang::String& name, audio::AudioClip* clip)
{
    lang::Ptr<audio::AudioClip> held = clip;
    if (m_clips.containsKey(name))
        m_audioOutput->stopClip(m_clips.get(name).ptr());
    m_clips.put(name, held);
}

// A streamed clip is given the path and bypasses m_source; otherwise the file is read through
// m_source and decoded into memory first. The clip is registered last, so a failed load leaves the
// earlier clip of that name in place and playing.
audio::AudioClip* Resources::createAudio(const lang::String& file, const lang::String& name, bool streamed)
{
    audio::AudioOutput* output = requireOutput("Trying to create audio but no audio output has been created");
    const lang::String path = fullPath(file);
    lang::Ptr<audio::AudioClip> clip;
    if (streamed)
    {
        clip = new audio::AudioClip(output, path);
    }
    else
    {
        io::ByteArrayInputStream data;
        m_source->readFile(path, data);
        lang::Array<unsigned char> buffer;
        int bytes = 0;
        // Declared outside the inner block because the clip needs the format after the reader is
        // gone.
        audio::AudioConfiguration config;
        {
            lang::Ptr<audio::AudioReader> reader = new audio::AudioReader(&data, io::guessFileFormat(file));
            const int size = reader->dataSize();
            // A negative size means the length is not known in advance, so the data is read in
            // pieces until it runs out.
            if (size >= 0)
            {
                buffer.resize(size);
                // The clip holds what the reader delivered, never an unfilled tail.
                bytes = size > 0 ? reader->readData(buffer.data(), 0, size) : 0;
            }
            else
            {
                const int piece = 4096;
                while (true)
                {
                    // Makes room for a full piece before each read by doubling, or by adding one
                    // piece when that is larger. The buffer goes 0, 4096, 8192, 16384; with 12288
                    // bytes read, the last 4096 still fit and it does not grow.
                    if (bytes + piece - 1 >= buffer.size())
                        buffer.resize(buffer.size() + piece > buffer.size() * 2 ? buffer.size() + piece
                                                                                : buffer.size() * 2);
                    // The destination already starts after the bytes read so far, and the same
                    // count is passed on as the position.
                    const int n = reader->readData(buffer.data() + bytes, bytes, piece);
                    bytes += n > 0 ? n : 0;
                    // A short read, including zero or a negative result, ends the data. Data that
                    // ends exactly on a piece boundary takes one more read to find out.
                    if (n < piece)
                        break;
                }
            }
            // The known-size branch takes the reader's result as it is, so it may be negative; the
            // loop adds positive counts only.
            if (bytes < 0)
                bytes = 0;
            buffer.resize(bytes);
            config = audio::AudioConfiguration(reader->channels(), reader->bitsPerSample(), reader->sampleRate());
        }
        clip = new audio::AudioClip(output, buffer.data(), bytes, config);
    }
    registerClip(name, clip);
    return clip;
}

audio::AudioClip* Resources::createAudio(const lang::String& name, const void* data, int size,
                                         const audio::AudioConfiguration& config)
{
    audio::AudioOutput* output = requireOutput("Trying to create audio but no audio output has been created");
    lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(output, data, size, config);
    registerClip(name, clip);
    return clip;
}

// The composite goes into the same table as single clips, so playAudio, stopAudio and
// isAudioPlaying find it by name.
audio::CompositeAudioClip* Resources::createCompositeAudio(const lang::String& name,
                                                           lang::Array<lang::Ptr<audio::AudioClip>> clips)
{
    audio::AudioOutput* output = requireOutput("Trying to create audio but no audio output has been created");
    lang::Ptr<audio::CompositeAudioClip> clip = new audio::CompositeAudioClip(output, clips);
    registerClip(name, clip);
    return clip;
}

// The registry lets go of the old output before it builds the new one. If construction throws, no
// output is left, and calls that require one report that.
audio::AudioOutput* Resources::createAudioOutput(const audio::AudioConfiguration& config)
{
    m_audioOutput = nullptr;
    m_audioOutput = new audio::AudioOutput(config);
    return m_audioOutput;
}

audio::AudioInput* Resources::createAudioInput(const audio::AudioConfiguration& config)
{
    m_audioInput = nullptr;
    m_audioInput = new audio::AudioInput(config);
    return m_audioInput;
}

void Resources::releaseAudio(const lang::String& name)
{
    m_clips.remove(name);
}

void Resources::releaseAudioOutput()
{
    m_audioOutput = nullptr;
}

void Resources::releaseAudioInput()
{
    m_audioInput = nullptr;
}

audio::AudioClip* Resources::getAudioClip(const lang::String& name) const
{
    return m_clips.containsKey(name) ? m_clips.get(name).ptr() : nullptr;
}

// Starting without an output is an error, but stopping without one does nothing; the input pair
// below behaves the same way.
void Resources::startAudioOutput()
{
    requireOutput("Trying to start audio output but no audio output has been created")->startOutput();
}

void Resources::stopAudioOutput()
{
    if (m_audioOutput)
        m_audioOutput->stopOutput();
}

void Resources::startAudioInput()
{
    if (!m_audioInput)
        lang::throwError(
            lang::Exception(lang::Format("Trying to start audio input but no audio input has been created")));
    m_audioInput->startInput();
}

void Resources::stopAudioInput()
{
    if (m_audioInput)
        m_audioInput->stopInput();
}

// Without an output the volume is dropped, not remembered for a later one, and getMasterVolume
// answers 0.
void Resources::setMasterVolume(float volume)
{
    if (m_audioOutput)
        m_audioOutput->setMasterVolume(volume);
}

float Resources::getMasterVolume() const
{
    return m_audioOutput ? m_audioOutput->getMasterVolume() : 0.0f;
}

// A missing output throws, while an unknown clip name just returns -1. Otherwise the result is
// what playClip returns.
int Resources::playAudio(const lang::String& name, float volume, bool loop, int track)
{
    audio::AudioOutput* output = requireOutput("Trying to play audio clip but no audio output has been created");
    audio::AudioClip* clip = getAudioClip(name);
    if (clip == nullptr)
        return -1;
    return output->playClip(clip, volume, loop, track);
}

// The output is required even for an unknown name, which is otherwise ignored.
void Resources::stopAudio(const lang::String& name)
{
    audio::AudioOutput* output = requireOutput("Trying to stop audio clip but no audio output has been created");
    audio::AudioClip* clip = getAudioClip(name);
    if (clip != nullptr)
        output->stopClip(clip);
}

void Resources::stopAllAudio()
{
    requireOutput("Trying to stop all audio clips but no audio output has been created")->stopClips();
}

void Resources::pauseAllAudio()
{
    requireOutput("Trying to pause all audio clips but no audio output has been created")->pauseClips();
}

void Resources::resumeAllAudio()
{
    requireOutput("Trying to resume all audio clips but no audio output has been created")->resumeClips();
}

// A pure query: a missing output or an unknown clip answers false instead of throwing, unlike
// playAudio and stopAudio.
bool Resources::isAudioPlaying(const lang::String& name) const
{
    audio::AudioClip* clip = getAudioClip(name);
    return m_audioOutput && clip != nullptr && m_audioOutput->isClipPlaying(clip);
}

bool Resources::isAudioPlaying(int id) const
{
    return m_audioOutput && m_audioOutput->isClipPlaying(id);
}

} // game
