/*
 * Collects the data in a temporary file and settles its fate in finish, reached from close or,
 * failing that, from the destructor. A null m_file means that finish has run. Until then m_failed
 * records a short write; afterwards it holds the outcome of the whole save, which close turns into
 * an exception.
 */
#include "io/AppDataOutputStream.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace io
{

lang::String AppDataOutputStream::m_rootPath;

AppDataOutputStream::AppDataOutputStream(const lang::String& name) :
    m_file(nullptr),
    m_written(0),
    m_failed(false),
    m_uncaught(std::uncaught_exceptions())
{
    // A name that would leave the data folder fails as a file that cannot be opened.
    if (!PathName::staysInside(name))
    {
        const lang::String shown = m_rootPath.isEmpty() ? name : m_rootPath + "/" + name;
        lang::throwError(IOException(lang::Format("Failed to open {0} for writing", shown)));
    }
    m_name = PathName(m_rootPath, name).toString();
    m_file = std::fopen((m_name + ".tmp").c_str(), "wb");
    if (m_file == nullptr)
        lang::throwError(IOException(lang::Format("Failed to open {0} for writing", m_name)));
}

// The result of finish is dropped here, so a failed save stays silent. Comparing counts instead of
// testing for zero lets a stream made during another exception's unwinding still commit: 1 in
// flight at both points passes.
AppDataOutputStream::~AppDataOutputStream()
{
    // Commit only a save that no exception is abandoning half-way.
    if (m_file != nullptr)
        finish(std::uncaught_exceptions() <= m_uncaught);
}

// Needs an open m_file. The order matters: fflush hands the library's buffer to the system before
// fsync can force it to storage, and the rename comes last so that the target name never refers to
// partial data. After a failure the remaining steps are skipped, except fclose, which must release
// the handle in either case.
bool AppDataOutputStream::finish(bool ok)
{
    // Commit only a save whose every step succeeded; otherwise the previous file stays.
    ok = ok && !m_failed;
    if (ok)
        ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
    if (ok)
        ok = ::fsync(fileno(m_file)) == 0;
    if (std::fclose(m_file) != 0)
        ok = false;
    // Keeps the destructor from finishing a second time and makes later writes throw.
    m_file = nullptr;

    const lang::String temporary = m_name + ".tmp";
    if (ok)
        ok = std::rename(temporary.c_str(), m_name.c_str()) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    m_failed = !ok;
    return ok;
}

void AppDataOutputStream::close()
{
    if (m_file != nullptr)
        finish(true);
    if (m_failed)
        throwWriteFailed();
}

void AppDataOutputStream::throwWriteFailed() const
{
    lang::throwError(IOException(lang::Format("Failed to write {1} bytes to {0}", m_name, m_written)));
}

void AppDataOutputStream::write(const void* data, int count)
{
    if (count <= 0)
        return;
    if (m_file == nullptr)
        throwWriteFailed();
    const size_t written = std::fwrite(data, 1, (size_t)count, m_file);
    m_written += static_cast<int>(written);
    if (written < (size_t)count)
    {
        // Set before the throw, so a caller that catches the exception and carries on still cannot
        // commit the incomplete file. Without the error flag the call returns normally and the
        // loss surfaces in close.
        m_failed = true;
        if (std::ferror(m_file))
            lang::throwError(IOException(lang::Format("Failed to write {1} bytes to {0}", m_name, count)));
    }
}

lang::String AppDataOutputStream::toString() const
{
    return m_name;
}

void AppDataOutputStream::setRootPath(const lang::String& path)
{
    m_rootPath = path;
}

} // io
