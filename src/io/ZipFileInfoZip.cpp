#include "io/ZipFileInfoZip.h"
#include "io/InputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include <climits>
#include <vector>

namespace io
{

namespace
{

/**
 * The uncompressed size of the current entry. The 32-bit field of the
 * central header holds 0xFFFFFFFF when the real size is in the entry's
 * zip64 extra field (ID 1, the original size first), which Debian's
 * minizip does not read: it is taken from there, so that a size beyond
 * 4 GiB is known as it is.
 */
unsigned long long uncompressedSizeOf(const unz_file_info64& entry, const unsigned char* extra, size_t extraSize)
{
    if (entry.uncompressed_size != 0xFFFFFFFFu)
        return entry.uncompressed_size;
    size_t at = 0;
    while (at + 4 <= extraSize)
    {
        const unsigned id = extra[at] | (extra[at + 1] << 8);
        const size_t size = extra[at + 2] | (extra[at + 3] << 8);
        at += 4;
        if (size > extraSize - at)
            break;
        if (id == 1 && size >= 8)
        {
            unsigned long long value = 0;
            for (int i = 7; i >= 0; --i)
                value = (value << 8) | extra[at + i];
            return value;
        }
        at += size;
    }
    return entry.uncompressed_size;
}

ZipStreamState* stateOf(voidpf opaque)
{
    return static_cast<ZipStreamState*>(opaque);
}

// minizip is C: nothing may be thrown through it. The file functions catch
// every failure of the stream, note it in the state and answer minizip
// with an error; the back end throws once minizip has returned.

voidpf ZCALLBACK fopen_stream_func(voidpf opaque, const void* /*filename*/, int /*mode*/) noexcept
{
    return stateOf(opaque)->stream;
}

uLong ZCALLBACK fread_stream_func(voidpf opaque, voidpf /*stream*/, void* buffer, uLong size) noexcept
{
    ZipStreamState* state = stateOf(opaque);
    const int count = size > static_cast<uLong>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    int got;
    try
    {
        got = state->stream->read(buffer, count);
    }
    catch (...)
    {
        state->failed = true;
        return 0;
    }
    if (got < 0 || got > count)
    {
        state->failed = true;
        return 0;
    }
    state->position += got;
    return static_cast<uLong>(got);
}

uLong ZCALLBACK fwrite_stream_func(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/, uLong /*size*/) noexcept
{
    // The archive is only read: nothing is written.
    return 0;
}

ZPOS64_T ZCALLBACK ftell_stream_func(voidpf opaque, voidpf /*stream*/) noexcept
{
    return static_cast<ZPOS64_T>(stateOf(opaque)->position);
}

long ZCALLBACK fseek_stream_func(voidpf opaque, voidpf /*stream*/, ZPOS64_T offset, int origin) noexcept
{
    ZipStreamState* state = stateOf(opaque);
    long long target;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        target = static_cast<long long>(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        // minizip moves back over a field it has read by passing the negative
        // distance wrapped into its unsigned 64-bit offset: taken back as a
        // signed value. (Through the 32-bit callback table that wrapped
        // offset does not fit an unsigned long where long has 32 bits, and
        // minizip refused the seek, so zip64 entries failed there.)
        target = static_cast<long long>(state->position) + static_cast<long long>(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        // minizip seeks to the end only with offset 0.
        target = static_cast<long long>(state->size) - static_cast<long long>(offset);
        break;
    default:
        return -1;
    }
    // Offsets come from the archive: a target outside the stream is refused
    // before it reaches the stream, whose positions are 32-bit.
    if (target < 0 || target > state->size)
        return -1;

    bool moved;
    try
    {
        moved = state->stream->seek(static_cast<int>(target), InputStream::SEEKMODE_BEGIN);
    }
    catch (...)
    {
        state->failed = true;
        return -1;
    }
    if (!moved)
        return -1;
    state->position = static_cast<int>(target);
    return 0;
}

int ZCALLBACK fclose_stream_func(voidpf /*opaque*/, voidpf /*stream*/) noexcept
{
    // The stream stays the caller's.
    return 0;
}

int ZCALLBACK ferror_stream_func(voidpf opaque, voidpf /*stream*/) noexcept
{
    // minizip asks this when a one-byte read came up short, so the archive
    // is truncated or damaged: report an error.
    stateOf(opaque)->failed = true;
    return 1;
}

/** Closes the current entry of an archive when it goes out of scope, unless told otherwise. */
class CurrentFileCloser
{
public:
    explicit CurrentFileCloser(unzFile handle) :
        m_handle(handle)
    {
    }

    ~CurrentFileCloser()
    {
        if (m_handle != nullptr)
            unzCloseCurrentFile(m_handle);
    }

    /** Closes now and returns minizip's answer (UNZ_CRCERROR for a checksum mismatch). */
    int close()
    {
        const int err = unzCloseCurrentFile(m_handle);
        m_handle = nullptr;
        return err;
    }

private:
    unzFile m_handle;
};

} // namespace

void fill_stream_filefunc(zlib_filefunc64_def_s* table)
{
    table->zopen64_file = fopen_stream_func;
    table->zread_file = fread_stream_func;
    table->zwrite_file = fwrite_stream_func;
    table->ztell64_file = ftell_stream_func;
    table->zseek64_file = fseek_stream_func;
    table->zclose_file = fclose_stream_func;
    table->zerror_file = ferror_stream_func;
    table->opaque = nullptr;
}

ZipFileInfoZip::ZipFileInfoZip() :
    m_archiveHandle(nullptr)
{
    m_streamState.position = 0;
    m_streamState.size = 0;
    m_streamState.stream = nullptr;
    m_streamState.failed = false;
}

ZipFileInfoZip::~ZipFileInfoZip()
{
    if (m_archiveHandle != nullptr)
        unzClose(m_archiveHandle);
}

void ZipFileInfoZip::checkStream()
{
    if (m_streamState.failed)
    {
        m_streamState.failed = false;
        lang::throwError(lang::Exception(lang::Format("Error")));
    }
}

int ZipFileInfoZip::open(InputStream& stream)
{
    const int available = stream.available();
    m_streamState.position = 0;
    m_streamState.size = available > 0 ? available : 0;
    m_streamState.stream = &stream;
    m_streamState.failed = false;

    zlib_filefunc64_def_s table;
    fill_stream_filefunc(&table);
    table.opaque = &m_streamState;

    if (m_archiveHandle != nullptr)
        unzClose(m_archiveHandle);
    m_archiveHandle = unzOpen2_64("stream", &table);
    checkStream();
    return m_archiveHandle == nullptr ? 1 : 0;
}

int ZipFileInfoZip::readHeader(lang::Array<lang::String>& names)
{
    if (m_archiveHandle == nullptr)
        return UNZ_PARAMERROR;

    unz_global_info info;
    int err = unzGetGlobalInfo(m_archiveHandle, &info);
    checkStream();
    if (err != UNZ_OK)
        return err;

    for (uLong i = 0; i < info.number_entry; ++i)
    {
        // minizip terminates a name only when it is shorter than the size
        // it is given: a longer name is cut to 255 bytes and terminated here.
        char name[256];
        name[sizeof(name) - 1] = 0;
        unz_file_info entry;
        err = unzGetCurrentFileInfo(m_archiveHandle, &entry, name, sizeof(name) - 1, nullptr, 0, nullptr, 0);
        checkStream();
        if (err != UNZ_OK)
            return err;
        names.add(lang::String(name));

        if (i + 1 < info.number_entry)
        {
            err = unzGoToNextFile(m_archiveHandle);
            checkStream();
            if (err != UNZ_OK)
                return err == UNZ_END_OF_LIST_OF_FILE ? UNZ_OK : err;
        }
    }
    return UNZ_OK;
}

int ZipFileInfoZip::extract(int index, lang::Array<char>& bytes)
{
    if (m_archiveHandle == nullptr || index < 0)
        return UNZ_PARAMERROR;

    int err = unzGoToFirstFile(m_archiveHandle);
    checkStream();
    if (err < 0)
        return err;
    unz_global_info info;
    err = unzGetGlobalInfo(m_archiveHandle, &info);
    checkStream();
    if (err < 0)
        return err;

    for (int step = 0; step < index && static_cast<uLong>(step) < info.number_entry; ++step)
    {
        err = unzGoToNextFile(m_archiveHandle);
        checkStream();
        if (err < 0)
            return err;
    }
    return copyCurrentEntry(index, bytes);
}

int ZipFileInfoZip::copyCurrentEntry(int index, lang::Array<char>& bytes)
{
    unz_file_info64 entry;
    std::vector<unsigned char> extra(0xFFFF);
    int err = unzGetCurrentFileInfo64(m_archiveHandle, &entry, nullptr, 0, extra.data(), static_cast<uLong>(extra.size()),
                                      nullptr, 0);
    checkStream();
    if (err < 0)
        return err;
    const size_t extraSize = entry.size_file_extra < extra.size() ? entry.size_file_extra : extra.size();
    const unsigned long long declared = uncompressedSizeOf(entry, extra.data(), extraSize);
    checkEntrySize(index, declared);
    const int size = static_cast<int>(declared);

    err = unzOpenCurrentFile(m_archiveHandle);
    checkStream();
    if (err < 0)
        return err;
    CurrentFileCloser closer(m_archiveHandle);

    // Read straight into the result, never more than the declared size;
    // once that is reached one more read must find the end of the data.
    bytes.resize(size);
    int total = 0;
    for (;;)
    {
        char probe;
        const bool full = total == size;
        const int got = full
            ? unzReadCurrentFile(m_archiveHandle, &probe, 1)
            : unzReadCurrentFile(m_archiveHandle, bytes.data() + total, static_cast<unsigned>(size - total));
        checkStream();
        if (got < 0)
            return got;
        if (got == 0)
            break;
        if (full || got > size - total)
            return UNZ_BADZIPFILE;
        total += got;
    }
    if (total != size)
        return UNZ_BADZIPFILE;

    err = closer.close();
    checkStream();
    if (err < 0)
        return err;
    return UNZ_OK;
}

} // io
