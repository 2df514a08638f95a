#ifndef PACKER_CHUNKWRITER_H
#define PACKER_CHUNKWRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace packer
{

typedef std::vector<unsigned char> Bytes;

/** Chunk ids of the chunked resource file, as big-endian integers. */
enum ChunkId : std::uint32_t
{
    CHUNK_SPRT = 0x53505254,
    CHUNK_COMP = 0x434F4D50,
    CHUNK_FONT = 0x464F4E54,
    CHUNK_TEXT = 0x54455854,
    CHUNK_LDAT = 0x4C444154,
    CHUNK_LIDS = 0x4C494453,
    CHUNK_TXGP = 0x54584750
};

/**
 * Big-endian fields of the resource format. Numbers outside a field's
 * range and strings over 32,767 bytes are refused (std::out_of_range with
 * a message naming what was refused; callers add the file and line).
 */
class ByteWriter
{
public:
    void putByte(int value);
    void putShort(int value);
    void putUShort(unsigned value);
    void putInt(std::int32_t value);
    /** A signed 16-bit byte count and the UTF-8 bytes. */
    void putString(const std::string& text);
    void putBytes(const Bytes& bytes);
    /** Overwrites 4 bytes at offset. */
    void patchInt(std::size_t offset, std::int32_t value);

    const Bytes& bytes() const                  {return m_bytes;}
    std::size_t size() const                    {return m_bytes.size();}

private:
    Bytes m_bytes;
};

/** A frame of id, exact payload size and payload. */
Bytes frame(std::uint32_t id, const Bytes& payload);

/** The whole chunked file: "VUMI", the byte count that follows, the chunks in order. */
Bytes chunkFile(const std::vector<Bytes>& chunks);

/** The four letters of an id ("SPRT"). */
std::string idName(std::uint32_t id);

} // packer

#endif // PACKER_CHUNKWRITER_H
