#ifndef GAME_TEXTGROUP_H
#define GAME_TEXTGROUP_H

#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace game
{

class TextFormatter;

/** The texts of one locale, by id. */
class TextGroup :
    public lang::Object
{
public:
    typedef lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String>> TextTable;

    TextGroup();
    ~TextGroup() override;

    /** Stores a text under its id (replacing one stored there). */
    void put(const lang::String& id, const lang::String& text);

    /**
     * The text of id. An id the group lacks is added with itself as its
     * text, so a missing text shows its id.
     */
    const lang::String& get(const lang::String& id) const;

    /** The text of id (empty when missing, nothing added) through the formatter with this group. */
    lang::String getFormatted(const lang::String& id, const TextFormatter& formatter) const;

    /** Every id, in the table's order. */
    void getIDs(lang::Array<lang::String>& ids) const;

private:
    mutable TextTable m_texts;
};

} // game

#endif // GAME_TEXTGROUP_H
