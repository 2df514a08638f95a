#ifndef IO_ZIPFILE_H
#define IO_ZIPFILE_H

#include "lang/Array.h"
#include "lang/String.h"

namespace io
{

class InputStream;

/**
 * Abstract back end of the archive reader (io::ZipFileInputStream): opens
 * an archive held in a stream, lists its entries and extracts one entry
 * whole into memory. Not reference-counted; owned by the reader.
 *
 * Error codes are the back end's library's own; 0 is success.
 */
class ZipFile
{
public:
    /**
     * The largest number of bytes an extraction unpacks into memory: the
     * entry itself and, for a 7z archive, the solid block that holds it.
     * Larger entries are refused with lang::Exception before anything is
     * allocated for them, since the sizes come from the archive itself.
     */
    static const int MAX_ENTRY_SIZE = 32 << 20;

    virtual ~ZipFile();

    /**
     * Prepares the archive over stream, which must stay alive, positioned by
     * no one else, for the back end's life.
     * @return 0 for success, else the library's error code.
     */
    virtual int open(InputStream& stream) = 0;

    /**
     * Appends the entry names, in archive order, to names.
     * @return 0 for success, else the library's error code (the names listed
     *         before the failure stay).
     */
    virtual int readHeader(lang::Array<lang::String>& names) = 0;

    /**
     * Replaces the content of bytes with the whole uncompressed content of
     * the entry at index (numbered as readHeader() lists them).
     * @return 0 for success, else the library's error code.
     */
    virtual int extract(int index, lang::Array<char>& bytes) = 0;

protected:
    ZipFile();

    /**
     * Throws lang::Exception when an extraction of the entry at index would
     * need more than MAX_ENTRY_SIZE bytes.
     */
    static void checkEntrySize(int index, unsigned long long bytes);

private:
    ZipFile(const ZipFile&);
    ZipFile& operator=(const ZipFile&);
};

} // io

#endif // IO_ZIPFILE_H
