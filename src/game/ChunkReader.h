#ifndef GAME_CHUNKREADER_H
#define GAME_CHUNKREADER_H

#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "lang/String.h"

namespace game
{

/**
 * The chunked resource file as its readers walk it: an optional header
 * ("VUMI", then the byte count that follows), then chunks of int32 id,
 * int32 size and payload, big-endian throughout. A file without the magic
 * is a legacy body of the reader's kind, read from offset 0.
 *
 * The reading position only ever moves forwards: a negative chunk size (or
 * a chunk of the reader's kind too small for its version field) is a
 * malformed file, io::IOException "Malformed VUMI file: {0}" with the path
 * the reader was opened with. Skips stop at the end of the data, so an
 * oversized chunk of another kind ends the reading.
 */
class ChunkReader
{
public:
    /** "VUMI" read as a big-endian integer. */
    static const int MAGIC = 0x56554D49;

    static const int ID_SPRT = 0x53505254;
    static const int ID_COMP = 0x434F4D50;
    static const int ID_FONT = 0x464F4E54;
    static const int ID_TEXT = 0x54455854;
    static const int ID_LDAT = 0x4C444154;
    static const int ID_LIDS = 0x4C494453;
    static const int ID_TXGP = 0x54584750;

    /** How the header's length is compared with the bytes that follow it. */
    enum LengthCheck
    {
        UNSIGNED_LENGTH,
        SIGNED_LENGTH
    };

    /**
     * The whole shipped file at path, read with one call into the platform
     * (io::FileInputStream) and copied into data, which keeps its own name
     * "ByteArrayInputStream" for the reading messages.
     */
    static void readWhole(const lang::String& path, io::ByteArrayInputStream& data);

    /** A reader over data (kept, not owned), rewound to its start; path names the file in messages. */
    ChunkReader(io::ByteArrayInputStream& data, const lang::String& path);

    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    /**
     * Reads the first integer. With the magic, checks the header's length
     * against the bytes still unread (as the check says) and answers true,
     * positioned at the first chunk; without it rewinds to offset 0 and
     * answers false (a legacy body).
     */
    bool readHeader(LengthCheck check);

    /**
     * Moves to the payload of the next chunk of kind whose version is 1,
     * positioned behind the version field; chunks of other kinds and of
     * other versions are skipped by their sizes. False once no byte is left.
     */
    bool nextChunk(int kind);

    /** Reads a chunk or sub-chunk frame; a negative size is malformed. */
    void readFrame(int* id, int* size);

    /** Skips count bytes (at most to the end); a negative count is malformed. */
    void skip(int count);

    /** Bytes not yet read. */
    int available() const;

    /** Throws io::IOException "Malformed VUMI file: {0}" with the path. */
    [[noreturn]] void malformed() const;

    io::DataInputStream& in()                   {return m_in;}
    const lang::String& path() const            {return m_path;}

private:
    io::ByteArrayInputStream& m_data;
    io::DataInputStream m_in;
    lang::String m_path;
};

} // game

#endif // GAME_CHUNKREADER_H
