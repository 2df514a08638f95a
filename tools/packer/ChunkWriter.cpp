/*
 * Builds the big-endian byte strings of the resource file. ByteWriter appends checked fields to a
 * growing buffer; frame() puts an id and a size before a payload, and chunkFile() joins finished
 * frames behind the file header. A put method that refuses a value throws before appending, so the
 * buffer keeps its earlier contents.
 */
#include "ChunkWriter.h"

#include <stdexcept>

namespace packer
{

void ByteWriter::putByte(int value)
{
    if (value < 0 || value > 255)
        throw std::out_of_range("number " + std::to_string(value) + " outside 0...255");
    m_bytes.push_back(static_cast<unsigned char>(value));
}

void ByteWriter::putShort(int value)
{
    if (value < -32768 || value > 32767)
        throw std::out_of_range("number " + std::to_string(value) + " outside the 16-bit range -32768...32767");
    // The mask keeps the low half of the two's complement form: -2 becomes 0xFFFE and is stored as
    // FF FE.
    putUShort(static_cast<unsigned>(value) & 0xFFFFu);
}

void ByteWriter::putUShort(unsigned value)
{
    if (value > 0xFFFFu)
        throw std::out_of_range("code " + std::to_string(value) + " outside 0...65535");
    m_bytes.push_back(static_cast<unsigned char>(value >> 8));
    m_bytes.push_back(static_cast<unsigned char>(value));
}

void ByteWriter::putInt(std::int32_t value)
{
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    m_bytes.push_back(static_cast<unsigned char>(v >> 24));
    m_bytes.push_back(static_cast<unsigned char>(v >> 16));
    m_bytes.push_back(static_cast<unsigned char>(v >> 8));
    m_bytes.push_back(static_cast<unsigned char>(v));
}

void ByteWriter::putString(const std::string& text)
{
    // The length goes through putShort(), whose largest value is 32767.
    if (text.size() > 32767)
        throw std::out_of_range("string of " + std::to_string(text.size()) + " bytes, over 32767");
    putShort(static_cast<int>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void ByteWriter::putBytes(const Bytes& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void ByteWriter::patchInt(std::size_t offset, std::int32_t value)
{
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    // at() throws out_of_range past the end, so only bytes already written can be patched.
    m_bytes.at(offset) = static_cast<unsigned char>(v >> 24);
    m_bytes.at(offset + 1) = static_cast<unsigned char>(v >> 16);
    m_bytes.at(offset + 2) = static_cast<unsigned char>(v >> 8);
    m_bytes.at(offset + 3) = static_cast<unsigned char>(v);
}

Bytes frame(std::uint32_t id, const Bytes& payload)
{
    // Keeps the size positive in its signed 32-bit field. A 5-byte payload makes a 13-byte frame.
    if (payload.size() > 0x7FFFFFF0u)
        throw std::out_of_range("chunk " + idName(id) + " too large");
    ByteWriter w;
    w.putInt(static_cast<std::int32_t>(id));
    w.putInt(static_cast<std::int32_t>(payload.size()));
    w.putBytes(payload);
    return w.bytes();
}

Bytes chunkFile(const std::vector<Bytes>& chunks)
{
    ByteWriter body;
    for (const Bytes& c : chunks)
        body.putBytes(c);
    if (body.size() > 0x7FFFFFF0u)
        throw std::out_of_range("resource file too large");
    ByteWriter w;
    w.putInt(0x56554D49);
    // The count leaves out the 8 header bytes: a single 13-byte frame gives 13 here, in a 21-byte
    // file.
    w.putInt(static_cast<std::int32_t>(body.size()));
    w.putBytes(body.bytes());
    return w.bytes();
}

std::string idName(std::uint32_t id)
{
    std::string s(4, ' ');
    // The shifts run 24, 16, 8, 0, so 0x53505254 gives S, P, R, T.
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((id >> (24 - 8 * i)) & 0xFF);
    return s;
}

} // packer
