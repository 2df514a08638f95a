/*
 * Walks a chunked resource file held in memory and hands its readers one matching chunk at a time.
 * A reader calls readHeader() first, then nextChunk() until it answers false, reading each payload
 * through in(). Both streams share one position and no chunk end is remembered, so a payload must
 * be consumed completely before the next call.
 */
#include "game/ChunkReader.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace game
{

void ChunkReader::readWhole(const lang::String& path, io::ByteArrayInputStream& data)
{
    io::FileInputStream file(path);
    const int size = file.available();
    data.reset(nullptr, size);
    if (size > 0 && file.read(data.data(), size) != size)
        lang::throwError(io::IOException(lang::Format("Unexpected end of file in {0}.", path)));
}

ChunkReader::ChunkReader(io::ByteArrayInputStream& data, const lang::String& path) :
    m_data(data),
    m_in(&data),
    m_path(path)
{
    m_data.seek(0, io::InputStream::SEEKMODE_BEGIN);
}

bool ChunkReader::readHeader(LengthCheck check)
{
    if (m_in.readInt() != MAGIC)
    {
        m_data.seek(0, io::InputStream::SEEKMODE_BEGIN);
        return false;
    }
    const int length = m_in.readInt();
    const int rest = m_data.available();
    // A length of -1 becomes 4294967295 in the unsigned check and is refused; the signed check
    // lets it pass.
    const bool tooLong = check == UNSIGNED_LENGTH ? static_cast<unsigned>(length) > static_cast<unsigned>(rest)
                                                  : length > rest;
    if (tooLong)
        malformed();
    return true;
}

bool ChunkReader::nextChunk(int kind)
{
    while (m_data.available() > 0)
    {
        int id;
        int size;
        readFrame(&id, &size);
        if (id != kind)
        {
            skip(size);
            continue;
        }
        if (size < 2)
            malformed();
        // The version field is part of the chunk's size, hence the minimum of 2 above and the size
        // - 2 skipped below.
        if (m_in.readShort() == 1)
            return true;
        skip(size - 2);
    }
    return false;
}

void ChunkReader::readFrame(int* id, int* size)
{
    *id = m_in.readInt();
    *size = m_in.readInt();
    if (*size < 0)
        malformed();
}

void ChunkReader::skip(int count)
{
    if (count < 0)
        malformed();
    m_data.skip(count);
}

int ChunkReader::available() const
{
    return m_data.available();
}

void ChunkReader::malformed() const
{
    lang::throwError(io::IOException(lang::Format("Malformed VUMI file: {0}", m_path)));
}

} // game
