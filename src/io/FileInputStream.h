#ifndef IO_FILEINPUTSTREAM_H
#define IO_FILEINPUTSTREAM_H

#include "io/ByteArrayInputStream.h"
#include "io/InputStream.h"
#include "lang/String.h"

namespace io
{

class FileBundle;

/**
 * A shipped file, fetched whole through the Java side's
 * "readFile" (Ljava/lang/String;)[B and served from memory.
 *
 * May only be constructed on the renderer thread while a renderer entry
 * point runs (see io::Jni). Reads, skips, seeks and available()
 * behave as those of io::ByteArrayInputStream; toString() is the name.
 */
class FileInputStream :
    public InputStream
{
public:
    /**
     * Fetches the whole file. Throws io::IOException "Failed to open {0}"
     * when the Java side has no such file (readFile is missing, throws or
     * answers null) and for a name that is absolute, carries a drive or
     * holds a ".." segment; no Java exception is left pending.
     */
    explicit FileInputStream(const lang::String& name);
    ~FileInputStream() override;

    int read(void* buffer, int count) override;
    int skip(int count) override;
    bool seek(int offset, SeekMode mode) override;
    int available() const override;
    /** The name given to the constructor. */
    lang::String toString() const override;

    /** The parsed file bundle index, stored at start-up; the file streams never consult it. */
    static FileBundle* sm_fileBundle;

private:
    ByteArrayInputStream m_content;
    lang::String m_name;

    /** Asks the Java side for the file; false when it has none. */
    bool fetch();
};

} // io

#endif // IO_FILEINPUTSTREAM_H
