#ifndef IO_FILEOUTPUTSTREAM_H
#define IO_FILEOUTPUTSTREAM_H

#include "io/OutputStream.h"
#include "lang/String.h"
#include <cstdio>

namespace io
{

/** Writes a plain file in place, truncating it; no sync, no rename. */
class FileOutputStream :
    public OutputStream
{
public:
    /**
     * Opens name for writing. Throws io::FileNotFoundException
     * "Failed to open {0} for writing" when it cannot be opened and for a
     * name that is absolute, carries a drive or holds a ".." segment.
     */
    explicit FileOutputStream(const lang::String& name);
    ~FileOutputStream() override;

    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    /** Throws io::IOException "Failed to write {1} bytes to {0}" on a write error. */
    void write(const void* data, int count) override;

    /** The name given to the constructor. */
    lang::String toString() const override;

private:
    FILE* m_file;
    lang::String m_name;
};

} // io

#endif // IO_FILEOUTPUTSTREAM_H
