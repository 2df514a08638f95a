/*
 * Replaces placeholders in a text one pair at a time, each pair working on the result of the pairs
 * before it. A value put in by one pair can therefore have its text replaced by a later one.
 */
#include "game/TextFormatter.h"
#include "game/TextGroup.h"

namespace game
{

TextFormatter::TextFormatter()
{
}

TextFormatter::~TextFormatter()
{
}

void TextFormatter::addPair(const lang::String& placeholder, const lang::String& value, bool valueIsTextId)
{
    m_pairs.put(placeholder, lang::Tuple<lang::String, bool>(value, valueIsTextId));
}

void TextFormatter::removePair(const lang::String& placeholder)
{
    m_pairs.remove(placeholder);
}

lang::String TextFormatter::format(const lang::String& text, const TextGroup* group) const
{
    lang::String result = text;
    for (auto it = m_pairs.begin(); it; ++it)
    {
        const lang::String& placeholder = it.key();
        if (placeholder.isEmpty())
            continue;
        const lang::Tuple<lang::String, bool>& pair = it.value();
        // A text id without a group is inserted as it stands.
        const lang::String value = pair.second && group != nullptr ? group->get(pair.first) : pair.first;
        int at = result.indexOf(placeholder, 0);
        while (at >= 0)
        {
            result = result.substring(0, at) + value + result.substring(at + placeholder.length());
            // With placeholder "a" and value "aa", "a-a" becomes "aa-a", the search resumes at 2,
            // and the result is "aa-aa".
            at = result.indexOf(placeholder, at + value.length());
        }
    }
    return result;
}

} // game
