/*
 * Binds one C file handle to a path below the static root and maps reads and seeks onto it. The
 * constructor either leaves m_file open or throws, which is why the other methods and the
 * destructor use the handle without a null test. The root is shared by all streams and read during
 * construction, so it has to be set before the streams that depend on it are made.
 */
#include "io/AppDataInputStream.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "io/throwOpenFailed.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <climits>

namespace io
{

lang::String AppDataInputStream::m_rootPath;

AppDataInputStream::AppDataInputStream(const lang::String& name) :
    m_file(nullptr)
{
    // A name that would leave the data folder fails as a file that cannot be opened.
    if (!PathName::staysInside(name))
        throwOpenFailed(m_rootPath.isEmpty() ? name : m_rootPath + "/" + name);
    // Stored before the open, so that the failure message names the joined path.
    m_name = PathName(m_rootPath, name).toString();
    m_file = std::fopen(m_name.c_str(), "rb");
    if (m_file == nullptr)
        throwOpenFailed(m_name);
}

AppDataInputStream::~AppDataInputStream()
{
    std::fclose(m_file);
}

int AppDataInputStream::read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    const size_t got = std::fread(buffer, 1, (size_t)count, m_file);
    // A short count without the error flag is the end of the file and is returned as it is.
    if (got < (size_t)count && std::ferror(m_file))
        lang::throwError(IOException(lang::Format("Failed to read {1} bytes from {0}", m_name, count)));
    return (int)got;
}

bool AppDataInputStream::seek(int offset, SeekMode mode)
{
    switch (mode)
    {
    case SEEKMODE_BEGIN:
        return std::fseek(m_file, offset, SEEK_SET) == 0;
    case SEEKMODE_CURRENT:
        return std::fseek(m_file, offset, SEEK_CUR) == 0;
    case SEEKMODE_END:
        return std::fseek(m_file, offset, SEEK_END) == 0;
    default:
        return false;
    }
}

int AppDataInputStream::available() const
{
    const long position = std::ftell(m_file);
    // Stays -1 when a step fails. A failed return to the old position also resets it, so a stream
    // left at the wrong place throws instead of reporting a count.
    long end = -1;
    if (position >= 0 && std::fseek(m_file, 0, SEEK_END) == 0)
    {
        end = std::ftell(m_file);
        if (std::fseek(m_file, position, SEEK_SET) != 0)
            end = -1;
    }
    if (end < 0 || std::ferror(m_file))
        lang::throwError(IOException(lang::Format("Failed to seek {0}", m_name)));
    const long left = end - position;
    // fseek accepts targets past the end: position 150 in a file of 100 bytes gives -50, reported
    // as 0.
    if (left < 0)
        return 0;
    return left > INT_MAX ? INT_MAX : (int)left;
}

lang::String AppDataInputStream::toString() const
{
    return m_name;
}

void AppDataInputStream::setRootPath(const lang::String& path)
{
    m_rootPath = path;
}

} // io
