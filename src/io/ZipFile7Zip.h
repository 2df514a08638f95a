#ifndef IO_ZIPFILE7ZIP_H
#define IO_ZIPFILE7ZIP_H

#include "io/ZipFile.h"
#include "lang/Array.h"

extern "C" {
#include "7z.h"
#include "7zTypes.h"
}

namespace io
{

class InputStream;

/**
 * The seekable input through which the 7z library reads the caller's
 * stream: the library's two functions (io::Read_VuFile, io::Seek_VuFile),
 * then the adapter's idea of the stream position, the stream's length at
 * open and the stream itself (not owned).
 */
struct SevenZipStreamAdapter
{
    ISeekInStream vt;
    UInt64 position;
    UInt32 size;
    InputStream* stream;
};

/**
 * The library's read entry: reads up to *size bytes from the stream and
 * stores the count delivered in *size. Every failure of the stream (an
 * exception, a count outside 0...*size) is reported as SZ_ERROR_READ with
 * *size set to 0; nothing is ever thrown into the library.
 */
extern "C" SRes Read_VuFile(ISeekInStreamPtr adapter, void* buffer, size_t* size) noexcept;

/**
 * The library's seek entry: origins SZ_SEEK_CUR and SZ_SEEK_END are taken
 * as such, every other value as SZ_SEEK_SET. A target outside the stream,
 * or one the stream refuses, gives SZ_ERROR_READ and changes nothing;
 * otherwise the new position is stored, written back to *offset, and the
 * result is SZ_OK.
 */
extern "C" SRes Seek_VuFile(ISeekInStreamPtr adapter, Int64* offset, ESzSeek origin) noexcept;

/**
 * 7z back end: reads 7z archives through the LZMA SDK's decoder (LZMA,
 * LZMA2, the branch filters, BCJ2, Delta, Copy; compressed headers).
 *
 * Keeps the last decoded solid block between extractions, so that entries
 * of one block are decoded once. Entry indices count the archive's files
 * in archive order with the directories left out.
 */
class ZipFile7Zip :
    public ZipFile
{
public:
    ZipFile7Zip();
    ~ZipFile7Zip() override;

    /**
     * Opens the archive (SzArEx_Open): 0 for success, else the library's
     * error code (SZ_ERROR_NO_ARCHIVE, 17, for data that is not a 7z
     * archive; SZ_ERROR_READ, 8, when the stream fails).
     */
    int open(InputStream& stream) override;

    /** Appends the names of the archive's files (no directories). */
    int readHeader(lang::Array<lang::String>& names) override;

    /**
     * Extracts the entry, decoding its solid block unless it is the cached
     * one; the library verifies the entry's checksum. A failure drops the
     * cached block. Throws lang::Exception when the entry or its block is
     * larger than MAX_ENTRY_SIZE.
     */
    int extract(int index, lang::Array<char>& bytes) override;

    /** Index of the solid block held in the decoded-block cache, or 0xFFFFFFFF. */
    UInt32 cachedBlock() const          {return m_cachedBlock;}

    /**
     * Builds the library's global CRC table, exactly once per process and
     * safe to call from any thread; every open calls it first.
     */
    static void initCrcTable();

private:
    SevenZipStreamAdapter m_streamAdapter;
    CLookToRead2 m_lookAhead;
    CSzArEx m_archiveDb;
    ISzAlloc m_mainAllocator;
    ISzAlloc m_tempAllocator;
    UInt16* m_nameBuffer;
    size_t m_nameBufferUnits;
    UInt32 m_cachedBlock;
    Byte* m_blockBuffer;
    size_t m_blockBufferSize;
    /** The archive record of each entry. */
    lang::Array<UInt32> m_records;

    void dropCachedBlock();
};

} // io

#endif // IO_ZIPFILE7ZIP_H
