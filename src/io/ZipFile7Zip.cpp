/*
 * Feeds the caller's stream to the 7z library and hands out the archive's files whole. open()
 * wires the stream through two C callbacks and a look-ahead buffer, parses the archive and fills
 * m_records, by which readHeader() and extract() turn an entry index into an archive record. Until
 * an open() succeeds that table is empty, so no name is listed and every index is refused. The
 * last decoded block outlives the extraction that needed it.
 */
#include "io/ZipFile7Zip.h"
#include "io/InputStream.h"
#include <climits>
#include <cstring>
#include <mutex>

extern "C" {
#include "7zAlloc.h"
#include "7zCrc.h"
}

namespace io
{

namespace
{

/** Size of the look-ahead buffer through which the library reads the stream. */
const size_t s_lookBufferSize = size_t(1) << 16;

// Marks a file without data in FileToFolder as well as an empty cache in m_cachedBlock.
const UInt32 s_noBlock = 0xFFFFFFFFu;

std::once_flag s_crcTableOnce;

// The library asks its allocators for sizes it reads from the archive; a
// request beyond the entry limit is answered like an exhausted heap, so
// that a forged size ends in SZ_ERROR_MEM instead of a huge allocation.
void* allocMain(ISzAllocPtr p, size_t size) noexcept
{
    if (size > static_cast<size_t>(ZipFile::MAX_ENTRY_SIZE))
        return nullptr;
    return SzAlloc(p, size);
}

void freeMain(ISzAllocPtr p, void* address) noexcept
{
    SzFree(p, address);
}

void* allocTemp(ISzAllocPtr p, size_t size) noexcept
{
    if (size > static_cast<size_t>(ZipFile::MAX_ENTRY_SIZE))
        return nullptr;
    return SzAllocTemp(p, size);
}

void freeTemp(ISzAllocPtr p, void* address) noexcept
{
    SzFreeTemp(p, address);
}

// Const is cast away because reads and seeks have to update the adapter's position.
SevenZipStreamAdapter* adapterOf(ISeekInStreamPtr p)
{
    // The function record is the adapter's first member.
    return reinterpret_cast<SevenZipStreamAdapter*>(const_cast<ISeekInStream*>(p));
}

} // namespace

extern "C" SRes Read_VuFile(ISeekInStreamPtr p, void* buffer, size_t* size) noexcept
{
    SevenZipStreamAdapter* adapter = adapterOf(p);
    const size_t wanted = *size;
    const int count = wanted > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(wanted);
    int got;
    try
    {
        got = adapter->stream->read(buffer, count);
    }
    catch (...)
    {
        *size = 0;
        return SZ_ERROR_READ;
    }
    // Tested before the cast: -1 turned into size_t would reach the library as an enormous count
    // of delivered bytes.
    if (got < 0 || got > count)
    {
        *size = 0;
        return SZ_ERROR_READ;
    }
    *size = static_cast<size_t>(got);
    adapter->position += static_cast<UInt64>(got);
    return SZ_OK;
}

extern "C" SRes Seek_VuFile(ISeekInStreamPtr p, Int64* offset, ESzSeek origin) noexcept
{
    SevenZipStreamAdapter* adapter = adapterOf(p);
    const Int64 size = static_cast<Int64>(adapter->size);
    const Int64 position = static_cast<Int64>(adapter->position);
    const Int64 delta = *offset;

    // Every target is checked against 0...size in 64 bits before it reaches
    // the stream, whose positions are 32-bit.
    Int64 base;
    if (origin == SZ_SEEK_CUR)
        base = position;
    else if (origin == SZ_SEEK_END)
        base = size;
    else
        base = 0;
    // Compares without forming base + delta, which could overflow. The + 1 keeps the negation
    // valid for the smallest Int64: with base 10, a delta of -10 gives 9 >= 10 and passes (target
    // 0), while -11 gives 10 >= 10 and is refused.
    if ((delta > 0 && delta > size - base) || (delta < 0 && -(delta + 1) >= base))
        return SZ_ERROR_READ;
    const Int64 target = base + delta;

    bool moved;
    try
    {
        // The cast loses nothing: target is at most size, which open() took from an int.
        moved = adapter->stream->seek(static_cast<int>(target), InputStream::SEEKMODE_BEGIN);
    }
    catch (...)
    {
        moved = false;
    }
    if (!moved)
        return SZ_ERROR_READ;

    adapter->position = static_cast<UInt64>(target);
    *offset = target;
    return SZ_OK;
}

ZipFile7Zip::ZipFile7Zip() :
    m_nameBuffer(nullptr),
    m_nameBufferUnits(0),
    m_cachedBlock(s_noBlock),
    m_blockBuffer(nullptr),
    m_blockBufferSize(0)
{
    std::memset(&m_streamAdapter, 0, sizeof(m_streamAdapter));
    std::memset(&m_lookAhead, 0, sizeof(m_lookAhead));
    m_mainAllocator.Alloc = allocMain;
    m_mainAllocator.Free = freeMain;
    m_tempAllocator.Alloc = allocTemp;
    m_tempAllocator.Free = freeTemp;
    // Lets the destructor and the first open() call SzArEx_Free on a database that was never
    // filled.
    SzArEx_Init(&m_archiveDb);
}

ZipFile7Zip::~ZipFile7Zip()
{
    ISzAlloc_Free(&m_mainAllocator, m_blockBuffer);
    SzArEx_Free(&m_archiveDb, &m_mainAllocator);
    ISzAlloc_Free(&m_mainAllocator, m_nameBuffer);
    ISzAlloc_Free(&m_mainAllocator, m_lookAhead.buf);
}

void ZipFile7Zip::initCrcTable()
{
    std::call_once(s_crcTableOnce, CrcGenerateTable);
}

int ZipFile7Zip::open(InputStream& stream)
{
    const int available = stream.available();
    m_streamAdapter.vt.Read = Read_VuFile;
    m_streamAdapter.vt.Seek = Seek_VuFile;
    m_streamAdapter.position = 0;
    m_streamAdapter.size = available > 0 ? static_cast<UInt32>(available) : 0;
    m_streamAdapter.stream = &stream;

    LookToRead2_CreateVTable(&m_lookAhead, False);
    m_lookAhead.realStream = &m_streamAdapter.vt;
    if (m_lookAhead.buf == nullptr)
    {
        m_lookAhead.buf = static_cast<Byte*>(ISzAlloc_Alloc(&m_mainAllocator, s_lookBufferSize));
        if (m_lookAhead.buf == nullptr)
            return SZ_ERROR_MEM;
        m_lookAhead.bufSize = s_lookBufferSize;
    }
    // Discards look-ahead bytes left from an earlier stream, as the buffer itself is kept when
    // open() is called again.
    LookToRead2_INIT(&m_lookAhead)

    initCrcTable();

    // Blocks are known by number only, so block 0 of a previous archive would otherwise pass for
    // block 0 of this one.
    dropCachedBlock();
    m_records.clear();
    SzArEx_Free(&m_archiveDb, &m_mainAllocator);
    SzArEx_Init(&m_archiveDb);
    const SRes res = SzArEx_Open(&m_archiveDb, &m_lookAhead.vt, &m_mainAllocator, &m_tempAllocator);
    if (res != SZ_OK)
        return res;

    // With records directory, file, directory, file, m_records becomes {1, 3}: entry 1 is record
    // 3.
    for (UInt32 i = 0; i < m_archiveDb.NumFiles; ++i)
    {
        if (!SzArEx_IsDir(&m_archiveDb, i))
            m_records.add(i);
    }
    return SZ_OK;
}

int ZipFile7Zip::readHeader(lang::Array<lang::String>& names)
{
    for (int entry = 0; entry < m_records.size(); ++entry)
    {
        const UInt32 record = m_records[entry];
        // A null destination only asks for the length, the library's own terminator included:
        // "a.txt" gives 6, so the buffer needs 7 units and the extra zero goes to index 6.
        const size_t units = SzArEx_GetFileNameUtf16(&m_archiveDb, record, nullptr);
        // One unit more than the name needs, so that the text is always
        // terminated.
        if (units + 1 > m_nameBufferUnits)
        {
            ISzAlloc_Free(&m_mainAllocator, m_nameBuffer);
            // Zeroed before the allocation, so that after a failure the next call allocates again
            // instead of writing through a null pointer.
            m_nameBufferUnits = 0;
            m_nameBuffer = static_cast<UInt16*>(ISzAlloc_Alloc(&m_mainAllocator, (units + 1) * sizeof(UInt16)));
            if (m_nameBuffer == nullptr)
                return SZ_ERROR_MEM;
            m_nameBufferUnits = units + 1;
        }
        SzArEx_GetFileNameUtf16(&m_archiveDb, record, m_nameBuffer);
        m_nameBuffer[units] = 0;
        names.add(lang::String::fromUTF16(reinterpret_cast<const short*>(m_nameBuffer)));
    }
    return SZ_OK;
}

int ZipFile7Zip::extract(int index, lang::Array<char>& bytes)
{
    if (index < 0 || index >= m_records.size())
        return SZ_ERROR_PARAM;

    const UInt32 record = m_records[index];
    const UInt32 block = m_archiveDb.FileToFolder[record];
    if (block == s_noBlock)
    {
        // A file without data (an empty file): nothing to decode, and the
        // cached block stays.
        bytes.clear();
        return SZ_OK;
    }

    checkEntrySize(index, SzArEx_GetFileSize(&m_archiveDb, record));
    // The block is decoded as a whole, so a 1 KB file inside a 100 MB block is refused here
    // although its own size passed.
    checkEntrySize(index, SzAr_GetFolderUnpackSize(&m_archiveDb.db, block));

    size_t offset = 0;
    size_t size = 0;
    // When m_cachedBlock already names the entry's block, the library skips decoding and only
    // works out offset and size: behind a 100-byte file, a 50-byte one gets offset 100 and size
    // 50. Otherwise it replaces the buffer, its size and the block number together.
    const SRes res = SzArEx_Extract(&m_archiveDb, &m_lookAhead.vt, record,
        &m_cachedBlock, &m_blockBuffer, &m_blockBufferSize, &offset, &size,
        &m_mainAllocator, &m_tempAllocator);
    if (res != SZ_OK)
    {
        // The library keeps a block whose decoding failed as the cached
        // one; it must not be served to the next extraction.
        dropCachedBlock();
        return res;
    }

    // The size fits an int because of the checks above. The bytes are copied out since the next
    // extraction may replace the block buffer.
    bytes.resize(static_cast<int>(size));
    if (size > 0)
        std::memcpy(bytes.data(), m_blockBuffer + offset, size);
    return SZ_OK;
}

// Resets pointer, size and block number together, since the library judges by them whether it can
// reuse the block.
void ZipFile7Zip::dropCachedBlock()
{
    ISzAlloc_Free(&m_mainAllocator, m_blockBuffer);
    m_blockBuffer = nullptr;
    m_blockBufferSize = 0;
    m_cachedBlock = s_noBlock;
}

} // io
