// The level download worker: the service's reply, the level file, its
// check as level text and the download cache. It shares only the pending
// level's state with the host (see LevelLoadData.h).
#include "orbalune/LevelDownload.h"
#include "orbalune/AtomicFileWrite.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <utility>
#include <vector>

#include "io/AESUtil.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "io/PathName.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/FuncBase.h"
#include "lang/Functor.h"
#include "lang/Ptr.h"
#include "lang/Thread.h"
#include "lang/throwError.h"
#include "lua/LuaTableReader.h"
#include "net/HttpFileInputStream.h"

namespace orbalune
{

namespace
{

/** The thread's callable: holds its own copy of the job. */
class DownloadCall :
    public lang::FuncBase
{
public:
    explicit DownloadCall(const LevelDownload::Job& job) :
        m_job(job)
    {
    }

    void operator()() override
    {
        LevelDownload::loadLevelFileOnline(m_job);
    }

    lang::FuncBase* clone() const override
    {
        return new DownloadCall(m_job);
    }

private:
    LevelDownload::Job m_job;
};

typedef std::vector<std::pair<std::string, std::string> > ReplyItems;

/**
 * The reply's key and value pairs: the text up to its first zero byte,
 * without one trailing line end, split at every ",". An odd number of
 * items is malformed.
 */
ReplyItems replyItems(const lang::Array<unsigned char>& body)
{
    std::string text;
    for (int i = 0; i < body.size() && body[i] != 0; ++i)
        text += static_cast<char>(body[i]);
    if (!text.empty() && text.back() == '\n')
    {
        text.pop_back();
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
    }
    std::vector<std::string> items;
    size_t from = 0;
    while (true)
    {
        size_t comma = text.find(',', from);
        items.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    if (items.size() % 2 != 0)
        lang::throwError(lang::Exception(lang::Format("Malformed response")));
    ReplyItems pairs;
    for (size_t i = 0; i < items.size(); i += 2)
        pairs.emplace_back(items[i], items[i + 1]);
    return pairs;
}

/** A decimal number truncated to an integer (0 when there is none; clamped to the int range). */
int truncated(const std::string& value)
{
    double number = std::strtod(value.c_str(), nullptr);
    if (std::isnan(number))
        return 0;
    if (number >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (number <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(number);
}

/** The reply's values stored into the record (mutex held). */
void storeReply(const ReplyItems& items, LevelLoadData& record)
{
    record.levelText.clear();
    record.timeToNext = -1;
    record.status = LEVEL_LOADING;
    record.error = 0;
    for (const auto& item : items)
    {
        const std::string& key = item.first;
        const lang::String value(item.second.c_str());
        if (key == "url")
            record.url = value;
        else if (key == "today")
            record.today = value;
        else if (key == "seconds-to-next")
            record.timeToNext = truncated(item.second);
        else if (key == "error")
            record.error = truncated(item.second);
        else if (key == "error-message")
            record.errorMsg = value;
        else if (key == "uid")
            record.uid = value;
    }
}

/**
 * The body of a GET: exactly the announced length, or, when the length is
 * unknown (chunked, or ended by the close), everything up to its end; at
 * most limit bytes either way.
 */
lang::Array<unsigned char> get(const lang::String& address, int limit, int timeoutMilliseconds,
                               const net::TransferBounds& bounds)
{
    net::HttpFileInputStream in(address, "", limit, timeoutMilliseconds, bounds);
    return LevelDownload::readAll(in, in.available(), limit);
}

} // namespace

void LevelDownload::start(const Job& job)
{
    {
        std::lock_guard<std::mutex> lock(job.state->mutex);
        ++job.state->workers;
    }
    try
    {
        lang::Functor body(new DownloadCall(job));
        lang::Ptr<lang::Thread> thread(new lang::Thread(body, false));
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock(job.state->mutex);
        --job.state->workers;
        throw;
    }
}

lang::Array<unsigned char> LevelDownload::readAll(io::InputStream& in, int expected, int limit)
{
    if (expected > limit)
        lang::throwError(lang::Exception(lang::Format("Level download longer than {0,d} bytes", limit)));
    lang::Array<unsigned char> bytes;
    if (expected >= 0)
    {
        bytes.resize(expected);
        int got = 0;
        while (got < expected)
        {
            int n = in.read(bytes.data() + got, expected - got);
            if (n <= 0)
                break;
            got += n;
        }
        if (got < expected)
            lang::throwError(lang::Exception(lang::Format("Level download cut short")));
        return bytes;
    }
    unsigned char chunk[4096];
    while (true)
    {
        int n = in.read(chunk, static_cast<int>(sizeof(chunk)));
        if (n <= 0)
            break;
        if (bytes.size() + n > limit)
            lang::throwError(lang::Exception(lang::Format("Level download longer than {0,d} bytes", limit)));
        int at = bytes.size();
        bytes.resize(at + n);
        for (int i = 0; i < n; ++i)
            bytes[at + i] = chunk[i];
    }
    return bytes;
}

void LevelDownload::checkUserId(const lang::String& uid)
{
    int at = net::HttpFileInputStream::invalidPathByte(uid);
    for (int i = 0; at < 0 && i < uid.length(); ++i)
    {
        if (uid[i] == '&' || uid[i] == '#')
            at = i;
    }
    if (at >= 0)
        lang::throwError(lang::Exception(lang::Format("Invalid character in user id at {0,d}", at)));
}

lang::Array<unsigned char> LevelDownload::levelTextOf(const lang::Array<unsigned char>& file,
                                                      const lang::Array<unsigned char>& key, const lang::String& name)
{
    // A failed decryption leaves no plaintext, which the archive reader refuses.
    lang::Array<unsigned char> plain;
    lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(key, file, plain);
    io::ByteArrayInputStream archiveBytes(plain.data(), plain.size());
    io::ZipFileInputStream archive(archiveBytes, io::ZipFileInputStream::FILEFORMAT_7ZIP);
    lang::Ptr<io::ZipEntryInputStream> entry(archive.getEntryStream(0));
    // One byte more than the reader takes, so that longer text is refused by it.
    lang::Array<unsigned char> text = readAll(*entry, -1, lua::TABLE_TEXT_MAX_BYTES + 1);
    lua::LuaTableReader::check(text.data(), text.size(), name);
    return text;
}

namespace
{

/** Everything of a download but the end of the worker; throws for every failure. */
void download(const LevelDownload::Job& job)
{
    LevelLoadState& state = *job.state;
    {
        // Both transfers share one deadline, and stop once a newer load
        // (or the host's going) has made this one stale.
        net::TransferBounds bounds;
        bounds.deadline = net::TransferBounds::Clock::now() + std::chrono::milliseconds(job.deadlineMilliseconds);
        bounds.cancelled = [&job] {
            std::lock_guard<std::mutex> lock(job.state->mutex);
            return !job.state->current(job.generation);
        };

        lang::Debug::printf("Trying to load level: %s\n", job.address.c_str());
        lang::Array<unsigned char> reply = get(job.address, LEVEL_REPLY_MAX_BYTES, job.timeoutMilliseconds, bounds);
        {
            lang::Array<unsigned char> shown(reply);
            shown.add(0);
            lang::Debug::printf("Got response: %s\n", reinterpret_cast<const char*>(shown.data()));
        }
        const ReplyItems items = replyItems(reply);
        // A user id that would break every later request is refused with
        // the whole reply, before anything of it is stored.
        for (const auto& item : items)
        {
            if (item.first == "uid")
                LevelDownload::checkUserId(item.second.c_str());
        }

        lang::String url;
        bool namesUrl = false;
        int error = 0;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            if (!state.current(job.generation))
                return;
            storeReply(items, state.record);
            error = state.record.error;
            for (const auto& item : items)
            {
                if (item.first == "url")
                {
                    namesUrl = true;
                    url = item.second.c_str();
                }
            }
        }
        if (error != 0)
            lang::throwError(lang::Exception(lang::Format("Loading level failed")));
        if (!namesUrl)
            lang::throwError(lang::Exception(lang::Format("Level service named no level file")));

        lang::Array<unsigned char> file = get(url, LEVEL_FILE_MAX_BYTES, job.timeoutMilliseconds, bounds);
        lang::Array<unsigned char> text = LevelDownload::levelTextOf(file, job.contentKey, job.cacheName);
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            if (!state.current(job.generation))
                return;
            state.record.levelText = text;
        }

        try
        {
            if (!io::PathName::staysInside(job.cacheName))
                lang::throwError(io::IOException(lang::Format("Failed to open {0} for writing", job.cacheName)));
            writeFileAtomically(io::PathName(job.dataRoot, job.cacheName).toString(), file, &job.state->mutex,
                                [&job] { return job.state->current(job.generation); });
        }
        catch (const io::IOException&)
        {
            lang::Debug::printf("Saving level locally failed\n");
        }

        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.current(job.generation))
            state.record.status = LEVEL_DOWNLOADED;
    }
}

/** The end of a failed download: status -1, unless a newer load or the host's going made it stale. */
void notLoaded(const LevelDownload::Job& job)
{
    std::lock_guard<std::mutex> lock(job.state->mutex);
    if (job.state->current(job.generation))
        job.state->record.status = LEVEL_NOT_LOADED;
}

} // namespace

void LevelDownload::loadLevelFileOnline(const Job& job)
{
    LevelLoadState& state = *job.state;
    try
    {
        download(job);
    }
    catch (abi::__forced_unwind&)
    {
        // A cancelled thread unwinds on; nothing here cancels one.
        throw;
    }
    catch (const lang::Throwable& e)
    {
        notLoaded(job);
        // The reason for the log only; the record keeps none.
        const lang::String reason = e.getMessage().format();
        lang::Debug::printf("Level download failed: %s\n", reason.c_str());
    }
    catch (...)
    {
        notLoaded(job);
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    --state.workers;
}

} // orbalune
