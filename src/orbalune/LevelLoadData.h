#ifndef ORBALUNE_LEVELLOADDATA_H
#define ORBALUNE_LEVELLOADDATA_H

#include <memory>
#include <mutex>

#include "lang/Array.h"
#include "lang/String.h"
#include "net/NetLimits.h"

namespace orbalune
{

/** What "getLoadStatus" reports as "status". */
enum LevelLoadStatus
{
    LEVEL_NOT_LOADED = -1,
    LEVEL_LOADING = 0,
    LEVEL_SHIPPED = 1,
    LEVEL_CACHED = 2,
    LEVEL_DOWNLOADED = 3,
};

/** Time-out of the connection attempt and of each send and receive of a level download. */
const int LEVEL_DOWNLOAD_TIMEOUT_MS = net::SOCKET_TIMEOUT_MS;

/**
 * The longest a whole level download may last, from the first connection
 * attempt to the level file's last byte; past it the load ends with
 * LEVEL_NOT_LOADED, however slowly the server keeps sending.
 */
const int LEVEL_DOWNLOAD_DEADLINE_MS = 60000;

/** The longest reply of the level service a download takes. */
const int LEVEL_REPLY_MAX_BYTES = 64 * 1024;

/** The longest level file (encrypted archive) a download takes. */
const int LEVEL_FILE_MAX_BYTES = 4 * 1024 * 1024;

/**
 * The pending level: its plain text, waiting for "loadLevel", and what the
 * level service said last.
 */
struct LevelLoadData
{
    /** The plain level text; emptied by "loadLevel". */
    lang::Array<unsigned char> levelText;
    /** The level file's address from the last reply. */
    lang::String url;
    /** The service's date of today from the last reply. */
    lang::String today;
    /** The service's message for the player from the last reply. */
    lang::String errorMsg;
    /** The user id the service handed out in the last reply. */
    lang::String uid;
    int status = LEVEL_LOADING;
    /** The service's error code from the last reply. */
    int error = 0;
    /** Seconds until the next level; -1 when unknown. */
    int timeToNext = -1;
};

/**
 * The pending level as the host and its download workers share it: it
 * lives as long as either holds it. Every field is guarded by mutex, which
 * nobody holds across a transfer, a decryption, a file write or a script.
 *
 * Each "loadLevelFile" bumps the generation; a worker writes the record and
 * the cache only while its own generation is the current one and the host
 * has not been released. A worker that is no longer current stops its
 * transfer soon (it looks between receives and while it waits), so that
 * however often the scripts retry, few workers live at a time. The host's
 * destructor sets released and does not wait for any worker.
 */
struct LevelLoadState
{
    std::mutex mutex;
    LevelLoadData record;
    unsigned generation = 0;
    bool released = false;
    /** The time-out the next worker uses. */
    int timeoutMilliseconds = LEVEL_DOWNLOAD_TIMEOUT_MS;
    /** The time the next worker's whole download may last. */
    int deadlineMilliseconds = LEVEL_DOWNLOAD_DEADLINE_MS;
    /** Workers that have not ended yet. */
    int workers = 0;

    /** Whether a worker of this generation may still write (call with mutex held). */
    bool current(unsigned workerGeneration) const
    {
        return !released && generation == workerGeneration;
    }
};

/**
 * The host's hold on the shared pending-level state: made with the host,
 * and when the host goes it marks the state released (without waiting for
 * any worker), so that no worker writes the record or the cache again.
 */
class LevelLoadHolder
{
public:
    LevelLoadHolder() :
        m_state(std::make_shared<LevelLoadState>())
    {
    }

    ~LevelLoadHolder()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->released = true;
    }

    LevelLoadHolder(const LevelLoadHolder&) = delete;
    LevelLoadHolder& operator=(const LevelLoadHolder&) = delete;

    LevelLoadState& operator*() const           {return *m_state;}
    LevelLoadState* operator->() const          {return m_state.get();}
    const std::shared_ptr<LevelLoadState>& shared() const {return m_state;}

private:
    std::shared_ptr<LevelLoadState> m_state;
};

} // orbalune

#endif // ORBALUNE_LEVELLOADDATA_H
