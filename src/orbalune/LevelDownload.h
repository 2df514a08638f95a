#ifndef ORBALUNE_LEVELDOWNLOAD_H
#define ORBALUNE_LEVELDOWNLOAD_H

#include <memory>

#include "lang/Array.h"
#include "lang/String.h"
#include "orbalune/LevelLoadData.h"

namespace io
{
class InputStream;
}

namespace orbalune
{

/**
 * The download of one level from the level service, on a detached worker
 * thread of its own: a GET of the request address, whose comma-separated
 * reply names the level file's address, then a GET of that file, which is
 * checked as level text and kept in the download cache (still encrypted).
 *
 * A worker touches only its job and the shared pending-level state: never
 * the host, the interpreter, the physics world, Java or the process-wide
 * folders.
 */
class LevelDownload
{
public:
    /** Everything a worker needs, copied on the game thread. */
    struct Job
    {
        std::shared_ptr<LevelLoadState> state;
        /** The generation of the "loadLevelFile" that started the worker. */
        unsigned generation = 0;
        /** The request to the level service. */
        lang::String address;
        /** The cache file's name within dataRoot. */
        lang::String cacheName;
        /** The application data folder, as the game thread saw it. */
        lang::String dataRoot;
        lang::Array<unsigned char> contentKey;
        int timeoutMilliseconds = LEVEL_DOWNLOAD_TIMEOUT_MS;
        /** The time both transfers together may last, counted from the worker's start. */
        int deadlineMilliseconds = LEVEL_DOWNLOAD_DEADLINE_MS;
    };

    /**
     * Starts a detached worker running loadLevelFileOnline. Throws
     * lang::Exception "Creating thread failed" when no thread can be made.
     */
    static void start(const Job& job);

    /**
     * The worker's body: ends with status 3 and the level text in the
     * record, or with status -1 (also past its deadline). Once a newer
     * load has started, or the host has gone, it stops its transfer and
     * writes nothing. Never throws.
     */
    static void loadLevelFileOnline(const Job& job);

    /**
     * The level text of a level file: AES-256 under key, over a 7z archive
     * whose entry 0 is the text, which is checked as table text (never
     * run). Throws lang::Exception (lua::LuaException for refused text).
     */
    static lang::Array<unsigned char> levelTextOf(const lang::Array<unsigned char>& file,
                                                  const lang::Array<unsigned char>& key, const lang::String& name);

    /**
     * The stream's bytes up to its end: at most limit of them (more throw
     * lang::Exception), and exactly expected of them when expected is not
     * negative (fewer throw lang::Exception: the file was cut short).
     */
    static lang::Array<unsigned char> readAll(io::InputStream& in, int expected, int limit);

    /**
     * Refuses a user id that cannot go into the request's query as it
     * stands: a byte that a URL path may not hold (a space, a line break,
     * ...), or "&" or "#", which would end its query field. Throws
     * lang::Exception.
     */
    static void checkUserId(const lang::String& uid);

    LevelDownload() = delete;
};

} // orbalune

#endif // ORBALUNE_LEVELDOWNLOAD_H
