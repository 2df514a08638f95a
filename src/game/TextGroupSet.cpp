/*
 * Reads locale codes and the texts of single locales from one file, in either a chunked or a
 * legacy layout. loadLocaleCodes() has to run first: a code's position in its list is the index by
 * which readGroup() finds the texts. Each load reads the file anew, and the groups loaded are kept
 * by code until released.
 */
#include "game/TextGroupSet.h"
#include "game/ChunkReader.h"
#include "game/ResourceSource.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"


namespace game
{

namespace
{

/** Reads a signed 16-bit count and that many texts. */
lang::Array<lang::String> readTexts(io::DataInputStream& in, int count)
{
    // A count of zero or less gives an empty array.
    lang::Array<lang::String> texts;
    for (int i = 0; i < count; ++i)
        texts.add(in.readUTF());
    return texts;
}

} // namespace

TextGroupSet::TextGroupSet(const lang::String& path) :
    m_path(path),
    m_source(nullptr)
{
}

TextGroupSet::TextGroupSet(const lang::String& path, ResourceSource* source) :
    m_path(path),
    m_source(source)
{
}

TextGroupSet::~TextGroupSet()
{
}

void TextGroupSet::read(io::ByteArrayInputStream& data) const
{
    if (m_source != nullptr)
        m_source->readFile(m_path, data);
    else
        ChunkReader::readWhole(m_path, data);
}

void TextGroupSet::loadLocaleCodes()
{
    io::ByteArrayInputStream data;
    read(data);
    ChunkReader reader(data, m_path);
    io::DataInputStream& in = reader.in();
    if (!reader.readHeader(ChunkReader::SIGNED_LENGTH))
    {
        in.readByte();
        if (in.readInt() < 0)
            reader.malformed();
        const int count = in.readByte();
        m_locales = readTexts(in, count);
        return;
    }
    // Starting from the present list keeps it when the file has no LDAT frame; with several, the
    // last one wins. The member is assigned only after the whole file is walked, so an exception
    // on the way leaves the old codes.
    lang::Array<lang::String> locales = m_locales;
    while (reader.nextChunk(ChunkReader::ID_TEXT))
    {
        while (reader.available() > 0)
        {
            int id;
            int size;
            reader.readFrame(&id, &size);
            if (id == ChunkReader::ID_LDAT)
                locales = readTexts(in, in.readShort());
            else
                reader.skip(size);
        }
    }
    m_locales = locales;
}

lang::Ptr<TextGroup> TextGroupSet::readGroup(int index) const
{
    io::ByteArrayInputStream data;
    read(data);
    ChunkReader reader(data, m_path);
    io::DataInputStream& in = reader.in();
    lang::Ptr<TextGroup> group;
    if (!reader.readHeader(ChunkReader::SIGNED_LENGTH))
    {
        in.readByte();
        const int localeBlock = in.readInt();
        // The legacy layout is the locale block, the ids, a table of 4-byte offsets, then the
        // texts. For index 2, 8 bytes are skipped to reach the third offset, which counts from the
        // byte right behind itself.
        reader.skip(localeBlock);
        const lang::Array<lang::String> ids = readTexts(in, in.readShort());
        reader.skip(4 * index);
        const int offset = in.readInt();
        reader.skip(offset);
        group = new TextGroup;
        for (int i = 0; i < ids.size(); ++i)
            group->put(ids[i], in.readUTF());
        return group;
    }
    while (reader.nextChunk(ChunkReader::ID_TEXT))
    {
        lang::Array<lang::String> ids;
        // Counts the TXGP frames passed in this chunk; the one whose number equals index belongs
        // to the wanted locale.
        int seen = 0;
        while (reader.available() > 0)
        {
            int id;
            int size;
            reader.readFrame(&id, &size);
            if (id == ChunkReader::ID_LIDS)
            {
                ids = readTexts(in, in.readShort());
            }
            else if (id == ChunkReader::ID_TXGP)
            {
                // A TXGP frame holds only texts, matched to ids by position, so the ids must have
                // been read before it.
                if (ids.size() == 0)
                    lang::throwError(
                        io::IOException(lang::Format("Missing LIDS chunk before TXGP chunk in file {0}", m_path)));
                if (seen == index)
                {
                    group = new TextGroup;
                    for (int i = 0; i < ids.size(); ++i)
                        group->put(ids[i], in.readUTF());
                    return group;
                }
                reader.skip(size);
                ++seen;
            }
            else
            {
                reader.skip(size);
            }
        }
    }
    // Still null here: no chunk had a group at that index, which loadAt() passes on as null.
    return group;
}

TextGroup* TextGroupSet::loadTextGroup(const lang::String& code)
{
    if (code == "ALL")
    {
        // By position, not by code: a file may itself list a locale named
        // "ALL", which must not start the whole load again.
        const lang::Array<lang::String> locales = m_locales;
        for (int i = 0; i < locales.size(); ++i)
            loadAt(i, locales[i]);
        // The first locale's group stands for the whole load; null when the list is empty or that
        // group could not be read.
        if (locales.size() == 0 || !m_groups.containsKey(locales[0]))
            return nullptr;
        return m_groups.get(locales[0]);
    }
    // Before loadLocaleCodes() the list is empty, so every code other than "ALL" throws here.
    const int index = m_locales.indexOf(code);
    if (index < 0)
        lang::throwError(lang::Exception(lang::Format(
            "Trying to load TextGroup for language not present in data file. Language: \"{0}\"", code)));
    return loadAt(index, code);
}

TextGroup* TextGroupSet::loadAt(int index, const lang::String& code)
{
    // The group is stored only once it is read completely, so a failed reload leaves the one
    // stored under code. The table holds the reference behind the returned pointer.
    lang::Ptr<TextGroup> group = readGroup(index);
    if (!group)
        return nullptr;
    m_groups.put(code, group);
    return group;
}

void TextGroupSet::releaseTextGroup(const lang::String& code)
{
    if (code == "ALL")
    {
        // The locale codes stay, so groups can be loaded again without loadLocaleCodes().
        m_groups.clear();
        return;
    }
    if (m_locales.indexOf(code) < 0)
        lang::throwError(lang::Exception(lang::Format(
            "Trying to release TextGroup for language not present in data file. Language: \"{0}\"", code)));
    m_groups.remove(code);
}

TextGroup* TextGroupSet::getTextGroup(const lang::String& code) const
{
    if (m_groups.containsKey(code))
        return m_groups.get(code);
    // Two errors are told apart: a code the file does not list, and a listed one whose group is
    // not loaded. Nothing is loaded on demand.
    if (m_locales.indexOf(code) < 0)
        lang::throwError(lang::Exception(lang::Format(
            "Trying to get TextGroup for language not present in data file. Language: \"{0}\"", code)));
    lang::throwError(lang::Exception(
        lang::Format("Trying to get TextGroup for language which is not loaded. Language: \"{0}\"", code)));
}

} // game
