#ifndef IO_APPDATAINPUTSTREAM_H
#define IO_APPDATAINPUTSTREAM_H

#include "io/InputStream.h"
#include "lang/String.h"
#include <cstdio>

namespace io
{

/**
 * Reads a file of the application data folder (the root path joined with
 * the given name) through the C library's buffered files.
 * skip() is the default of io::InputStream.
 */
class AppDataInputStream :
    public InputStream
{
public:
    /**
     * Opens the root path joined with name for reading. Throws
     * io::IOException "Failed to open {0}" when the file cannot be opened
     * and for a name that is absolute, carries a drive or holds a ".."
     * segment; a name too long for a path throws before anything is opened.
     */
    explicit AppDataInputStream(const lang::String& name);
    ~AppDataInputStream() override;

    AppDataInputStream(const AppDataInputStream&) = delete;
    AppDataInputStream& operator=(const AppDataInputStream&) = delete;

    /** Up to count bytes; fewer at the end of the file. Throws on a read error. */
    int read(void* buffer, int count) override;

    /** Modes 0, 1 and 2 as fseek; false for another mode or a failed seek. */
    bool seek(int offset, SeekMode mode) override;

    /** Bytes from the position to the end of the file; the position is kept. */
    int available() const override;

    /** The full path that was opened. */
    lang::String toString() const override;

    /** Root of later streams; streams already open keep their names. */
    static void setRootPath(const lang::String& path);

    /** The folder names are joined to; empty at first. */
    static lang::String m_rootPath;

private:
    FILE* m_file;
    lang::String m_name;
};

} // io

#endif // IO_APPDATAINPUTSTREAM_H
