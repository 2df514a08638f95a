#ifndef IO_APPDATAOUTPUTSTREAM_H
#define IO_APPDATAOUTPUTSTREAM_H

#include "io/OutputStream.h"
#include "lang/String.h"
#include <cstdio>

namespace io
{

/**
 * Atomic save of a file in the application data folder.
 *
 * The data goes to the target's name with ".tmp" appended; when the stream
 * is closed (close, or else its destruction) the temporary file is
 * flushed, forced to storage and closed, and only when every write, the
 * flush, the sync and the close succeeded is it renamed over the target in
 * one step. Otherwise - also when the stream is destroyed by an exception
 * unwinding past it - the temporary file is removed and the previous file
 * stays as it was. A reader therefore sees either the whole previous file
 * or the whole new one.
 *
 * Only close reports a save that did not reach the target; a caller that
 * must know whether the data was saved closes the stream itself.
 */
class AppDataOutputStream :
    public OutputStream
{
public:
    /**
     * Opens the temporary file of the root path joined with name; the
     * target itself is not touched. Throws io::IOException
     * "Failed to open {0} for writing" when it cannot be opened and for a
     * name that is absolute, carries a drive or holds a ".." segment.
     */
    explicit AppDataOutputStream(const lang::String& name);

    /** Puts the new file in place, or keeps the old one (see the class), when close did not run. */
    ~AppDataOutputStream() override;

    /**
     * Puts the new file in place. Throws io::IOException
     * "Failed to write {1} bytes to {0}" (the bytes written so far) when
     * a write, the flush, the sync, the close or the rename failed; the
     * previous file then stays. After close, a write throws that message
     * too, and a second close repeats the first one's outcome.
     */
    void close();

    AppDataOutputStream(const AppDataOutputStream&) = delete;
    AppDataOutputStream& operator=(const AppDataOutputStream&) = delete;

    /** Throws io::IOException "Failed to write {1} bytes to {0}" on a write error. */
    void write(const void* data, int count) override;

    /** The full path of the target, without the temporary suffix. */
    lang::String toString() const override;

    /** Root of later streams; streams already open keep their names. */
    static void setRootPath(const lang::String& path);

    /** The folder names are joined to; empty at first. */
    static lang::String m_rootPath;

private:
    FILE* m_file;
    lang::String m_name;
    /** Bytes handed to the file so far. */
    int m_written;
    /** A write came short; the save must not replace the target. */
    bool m_failed;
    /** Exceptions in flight at construction; more at destruction means unwinding. */
    int m_uncaught;

    /** Closes the file and commits it when ok; false when the target was not replaced. */
    bool finish(bool ok);
    [[noreturn]] void throwWriteFailed() const;
};

} // io

#endif // IO_APPDATAOUTPUTSTREAM_H
