#ifndef GAME_TEXTFORMATTER_H
#define GAME_TEXTFORMATTER_H

#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Tuple.h"

namespace game
{

class TextGroup;

/** Placeholder substitution: each placeholder becomes a value, or the text of a value that is a text id. */
class TextFormatter :
    public lang::Object
{
public:
    TextFormatter();
    ~TextFormatter() override;

    /** Adds or replaces a placeholder. */
    void addPair(const lang::String& placeholder, const lang::String& value, bool valueIsTextId);
    void removePair(const lang::String& placeholder);

    /**
     * The text with every placeholder replaced, pair by pair in the
     * table's order; the search goes on behind each inserted value, so a
     * value holding its own placeholder is inserted once.
     */
    lang::String format(const lang::String& text, const TextGroup* group) const;

private:
    lang::Hashtable<lang::String, lang::Tuple<lang::String, bool>, lang::Hash<lang::String>> m_pairs;
};

} // game

#endif // GAME_TEXTFORMATTER_H
