/*
 * Maps text ids to texts and feeds them to a TextFormatter, which calls back into get() for values
 * that are themselves text ids.
 */
#include "game/TextGroup.h"
#include "game/TextFormatter.h"

namespace game
{

TextGroup::TextGroup()
{
}

TextGroup::~TextGroup()
{
}

void TextGroup::put(const lang::String& id, const lang::String& text)
{
    m_texts.put(id, text);
}

const lang::String& TextGroup::get(const lang::String& id) const
{
    // The table is mutable because this const lookup may insert; the reference returned is always
    // to a stored entry.
    if (!m_texts.containsKey(id))
        m_texts.put(id, id);
    return m_texts.get(id);
}

lang::String TextGroup::getFormatted(const lang::String& id, const TextFormatter& formatter) const
{
    const lang::String text = m_texts.containsKey(id) ? m_texts.get(id) : lang::String();
    return formatter.format(text, this);
}

void TextGroup::getIDs(lang::Array<lang::String>& ids) const
{
    ids.resize(m_texts.size());
    int i = 0;
    for (TextTable::Iterator it = m_texts.begin(); it; ++it)
        ids[i++] = it.key();
}

} // game
