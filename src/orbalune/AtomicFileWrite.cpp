/*
 * Replaces a file in two stages: writeTemporary fills and syncs a neighbouring file, then
 * writeFileAtomically renames it over the target. Both names lie in the same directory, so the
 * rename can swap the content in one step. The lock covers only the question and the rename, not
 * the slow write.
 */
#include "orbalune/AtomicFileWrite.h"

#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orbalune
{

namespace
{

/** The whole of bytes into a new temporary file, synced and closed; false on any failure. */
bool writeTemporary(const lang::String& temporary, const lang::Array<unsigned char>& bytes)
{
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    int done = 0;
    // write may take fewer bytes than asked, so each pass continues at done; an interrupted call
    // is repeated.
    while (ok && done < bytes.size())
    {
        ssize_t n = ::write(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0)
            done += static_cast<int>(n);
        else if (!(n < 0 && errno == EINTR))
            ok = false;
    }
    if (ok)
        ok = ::fsync(fd) == 0;
    // Closed after a failed write too, so the descriptor is not leaked.
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

} // namespace

void writeFileAtomically(const lang::String& path, const lang::Array<unsigned char>& bytes, std::mutex* lock,
                         const std::function<bool()>& stillWanted)
{
    const lang::String temporary = path + ".tmp";
    bool ok = writeTemporary(temporary, bytes);
    bool renamed = false;
    if (ok)
    {
        std::unique_lock<std::mutex> held;
        if (lock != nullptr)
            held = std::unique_lock<std::mutex>(*lock);
        if (!stillWanted || stillWanted())
        {
            ok = std::rename(temporary.c_str(), path.c_str()) == 0;
            renamed = ok;
        }
    }
    if (!renamed)
        std::remove(temporary.c_str());
    if (!ok)
        lang::throwError(io::IOException(lang::Format("Failed to write {1} bytes to {0}", path, bytes.size())));
}

} // orbalune
