#ifndef GAME_TEXTGROUPSET_H
#define GAME_TEXTGROUPSET_H

#include "game/TextGroup.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace io
{
class ByteArrayInputStream;
}

namespace game
{
class ResourceSource;
}

namespace game
{

/**
 * One localization file: its locale codes and the text groups of the
 * locales loaded so far. The file is read again for every load, from the
 * "TEXT" chunk of a chunked resource file or from the older headerless text
 * file.
 */
class TextGroupSet :
    public lang::Object
{
public:
    /** Stores the path; reads nothing. The file is read through the platform. */
    explicit TextGroupSet(const lang::String& path);
    /** The same, reading the file through source (kept, not owned; it outlives the set). */
    TextGroupSet(const lang::String& path, ResourceSource* source);
    ~TextGroupSet() override;

    TextGroupSet(const TextGroupSet&) = delete;
    TextGroupSet& operator=(const TextGroupSet&) = delete;

    const lang::Array<lang::String>& getLocales() const {return m_locales;}

    /** Reads the locale list from the file. */
    void loadLocaleCodes();

    /**
     * Reads the texts of one locale (a group already loaded for it is
     * replaced), or of every locale for "ALL" (answering the first one's
     * group). Null, with nothing stored, when the file holds no texts for
     * the locale.
     */
    TextGroup* loadTextGroup(const lang::String& code);

    /** Drops the group of one locale, or of all for "ALL". */
    void releaseTextGroup(const lang::String& code);

    /** The loaded group of the locale; throws when it is not listed or not loaded. */
    TextGroup* getTextGroup(const lang::String& code) const;

    const lang::String& getPath() const         {return m_path;}

private:
    lang::Array<lang::String> m_locales;
    lang::Hashtable<lang::String, lang::Ptr<TextGroup>, lang::Hash<lang::String>> m_groups;
    lang::String m_path;
    ResourceSource* m_source;

    void read(io::ByteArrayInputStream& data) const;
    lang::Ptr<TextGroup> readGroup(int index) const;
    /** Reads the texts of the locale at index and stores them under code. */
    TextGroup* loadAt(int index, const lang::String& code);
};

} // game

#endif // GAME_TEXTGROUPSET_H
