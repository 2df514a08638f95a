#ifndef IO_ZIPFILEINFOZIP_H
#define IO_ZIPFILEINFOZIP_H

#include "io/ZipFile.h"
#include <minizip/unzip.h>

namespace io
{

class InputStream;

/**
 * The record minizip's file functions work on: the position, the stream's
 * length at open, the stream (not owned), and whether a file function met
 * a failure (minizip's error question, or a failing stream), which the
 * back end turns into lang::Exception "Error" once minizip has returned.
 */
struct ZipStreamState
{
    int position;
    int size;
    InputStream* stream;
    bool failed;
};

/**
 * Installs the stream file functions into minizip's file-function table
 * (its user-data word is left for the caller to set to a ZipStreamState).
 * None of them throws into minizip.
 */
void fill_stream_filefunc(zlib_filefunc64_def_s* table);

/**
 * Zip back end: reads zip archives (stored and deflated entries) through
 * minizip. Entries are listed in archive order, directories included; names
 * longer than 255 bytes are cut to 255.
 */
class ZipFileInfoZip :
    public ZipFile
{
public:
    ZipFileInfoZip();
    ~ZipFileInfoZip() override;

    /** 1 when minizip cannot open the archive; throws lang::Exception "Error" when the stream fails. */
    int open(InputStream& stream) override;

    int readHeader(lang::Array<lang::String>& names) override;

    /**
     * Extracts the entry: exactly its declared uncompressed size, checked
     * against the data and against the entry's CRC. A negative minizip code
     * for every failure (UNZ_BADZIPFILE when the data is shorter or longer
     * than declared, UNZ_CRCERROR for a checksum mismatch). Throws
     * lang::Exception for an entry larger than MAX_ENTRY_SIZE, and "Error"
     * when the stream fails.
     */
    int extract(int index, lang::Array<char>& bytes) override;

private:
    unzFile m_archiveHandle;
    ZipStreamState m_streamState;

    /** Throws lang::Exception "Error" when a file function failed during the last minizip call. */
    void checkStream();
    int copyCurrentEntry(int index, lang::Array<char>& bytes);
};

} // io

#endif // IO_ZIPFILEINFOZIP_H
