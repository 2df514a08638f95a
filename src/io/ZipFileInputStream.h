#ifndef IO_ZIPFILEINPUTSTREAM_H
#define IO_ZIPFILEINPUTSTREAM_H

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace io
{

class InputStream;
class ZipEntryInputStream;
class ZipFile;

/**
 * Archive reader: lists the entries of a 7z or zip archive held in a
 * stream and extracts any entry, whole, into a new in-memory stream.
 * Despite its name it is not a stream itself.
 *
 * The stream stays the caller's: it must stay alive, positioned by no one
 * else, for the reader's life, since entries are decoded from it on
 * demand. It is expected at its start, with available() giving its full
 * length, and must support seek().
 *
 * Every failure is a lang::Exception. A reader belongs to one thread;
 * readers on different threads are independent.
 */
class ZipFileInputStream :
    public lang::Object
{
public:
    /** 0 selects the 7z back end; every other value selects zip. */
    enum FileFormat
    {
        FILEFORMAT_7ZIP = 0,
        FILEFORMAT_ZIP = 1,
    };

    /**
     * Opens the archive and lists its entries. A failed open throws
     * "Error opening 7zip file. Error {0}" with the back end's code (17 for
     * data that is not a 7z archive); a failing stream or a damaged zip
     * archive may also throw "Error".
     */
    ZipFileInputStream(InputStream& stream, FileFormat format);
    ~ZipFileInputStream() override;

    /** The number of listed entries. */
    int getEntryCount() const;

    /** Index of the first entry named exactly name (byte for byte), or -1. */
    int getEntryIndex(const lang::String& name) const;

    /**
     * The entry's name; an index outside 0...count-1 throws
     * "Entry index out of bounds! (index: {0}, size: {1})".
     */
    const lang::String& getEntryName(int index) const;

    /**
     * Extracts the entry anew into a new stream, whose reference count is 0:
     * the caller takes it over (hold it in a lang::Ptr). A bad index throws
     * as getEntryName() does; a failed extraction throws with the back end's
     * error code; an entry larger than ZipFile::MAX_ENTRY_SIZE is refused.
     */
    ZipEntryInputStream* getEntryStream(int index);

    /** getEntryStream(getEntryIndex(name)); an unknown name throws "Entry \"{0}\" not found!". */
    ZipEntryInputStream* getEntryStream(const lang::String& name);

private:
    ZipFile* m_archive;
    lang::Array<lang::String> m_entryNames;

    ZipFileInputStream(const ZipFileInputStream&);
    ZipFileInputStream& operator=(const ZipFileInputStream&);
};

} // io

#endif // IO_ZIPFILEINPUTSTREAM_H
