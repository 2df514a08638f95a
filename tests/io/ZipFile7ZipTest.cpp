// The 7z back end: its decoded-block cache and the adapter functions
// through which the LZMA SDK reads the caller's stream.
#include "io/ZipFile7Zip.h"

#include "ArchiveTestSupport.h"
#include "support/ArchiveTools.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "io/ZipFileInputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

extern "C" {
#include "7zCrc.h"
}

#include <climits>
#include <cstring>
#include <string>

using archivetools::Files;
using archivetools::messageOf;

namespace
{
    // An empty array may hand out a null data(), and std::string must not be built from a null
    // pointer, so "" takes its place with a length of 0.
    std::string toString(const lang::Array<char>& bytes)
    {
        return std::string(bytes.data() ? bytes.data() : "", (size_t)bytes.size());
    }

    // An in-memory stream that can be told to fail: its reads then throw
    // io::IOException, or its seeks answer false.
    class FailingStream : public io::ByteArrayInputStream
    {
    public:
        FailingStream(const std::string& bytes) :
            io::ByteArrayInputStream(bytes.data(), (int)bytes.size())
        {
        }

        // The exception starts below the adapter functions, so a failing read tests that a C++
        // exception is turned into an error code before it reaches the C library.
        int read(void* buffer, int count) override
        {
            if (failReads)
                lang::throwError(io::IOException(lang::Format("Failed to read {0} bytes", count)));
            return io::ByteArrayInputStream::read(buffer, count);
        }

        // With failSeeks set the base seek is not even called, so a refused seek leaves the read
        // position where it was.
        bool seek(int offset, SeekMode mode) override
        {
            return !failSeeks && io::ByteArrayInputStream::seek(offset, mode);
        }

        // Both flags are looked at on each call, so a test can switch a failure on or off while a
        // reader already holds the stream.
        bool failReads = false;
        bool failSeeks = false;
    };

    // The three lengths differ, so an entry cut from the wrong place in the decoded block cannot
    // equal its source.
    Files solidFiles()
    {
        Files files;
        files["a.lua"] = archivetools::sampleText(20000, 11);
        files["b.lua"] = archivetools::sampleText(30000, 12);
        files["c.lua"] = archivetools::sampleText(10000, 13);
        return files;
    }
}

TEST(ZipFile7Zip, EntriesOfOneSolidBlockAreDecodedOnce)
{
    testsupport::TempDir dir;
    const Files files = solidFiles();
    // With -ms=on the three files share one block, and -mhc=off leaves the header uncompressed, so
    // the packed data starts at byte 32, right behind the start header.
    const std::string archive = archivetools::make7z(dir, files, "-m0=LZMA2 -ms=on -mhc=off");
    io::ByteArrayInputStream stream(archive.data(), (int)archive.size());

    io::ZipFile7Zip zip;
    ASSERT_EQ(zip.open(stream), 0);
    lang::Array<lang::String> names;
    ASSERT_EQ(zip.readHeader(names), 0);
    ASSERT_EQ(names.size(), 3);
    // 0xFFFFFFFF stands for an empty cache: reading the header lists the names but decodes no
    // block yet.
    EXPECT_EQ(zip.cachedBlock(), 0xFFFFFFFFu);

    lang::Array<char> bytes;
    ASSERT_EQ(zip.extract(0, bytes), 0);
    // The expected text is looked up by the listed name, so the test does not depend on the order
    // in which the archive holds the files.
    EXPECT_EQ(toString(bytes), files.at(names[0].c_str()));
    EXPECT_EQ(zip.cachedBlock(), 0u);

    // Wreck the packed data in the caller's stream: the other entries of
    // the block still come from the cache, so they are not read again.
    std::memset(stream.data() + 32, 0x55, 64);
    // Entry 0 was extracted before the damage; entries 1 and 2 are asked for here for the first
    // time.
    for (int i = 1; i < 3; ++i)
    {
        ASSERT_EQ(zip.extract(i, bytes), 0) << i;
        EXPECT_EQ(toString(bytes), files.at(names[i].c_str())) << i;
    }

    // A fresh back end over the wrecked stream has to decode, and fails.
    stream.seek(0, io::InputStream::SEEKMODE_BEGIN);
    // Its cache starts empty. Opening still works because the damage covers only bytes 32 to 95,
    // behind the start header and ahead of the plain header at the end.
    io::ZipFile7Zip fresh;
    ASSERT_EQ(fresh.open(stream), 0);
    EXPECT_NE(fresh.extract(0, bytes), 0);
}

TEST(ZipFile7Zip, AFailedDecodingIsNotServedFromTheCacheLater)
{
    testsupport::TempDir dir;
    const Files files = solidFiles();
    const std::string archive = archivetools::make7z(dir, files, "-m0=LZMA2 -ms=on -mhc=off");
    FailingStream stream(archive);

    // The constructor reads the header while the stream still works, so the failure switched on
    // afterwards falls into the decoding and not into the opening.
    io::ZipFileInputStream reader(stream, io::ZipFileInputStream::FILEFORMAT_7ZIP);
    ASSERT_EQ(reader.getEntryCount(), 3);

    // The stream fails while the block is decoded: the library sees its
    // read error (8), and the reader reports it.
    stream.failReads = true;
    try
    {
        reader.getEntryStream(0);
        ADD_FAILURE();
    }
    catch (const lang::Exception& e)
    {
        // The name is asked for while reads still throw, so it has to come from the list made at
        // opening, not from the stream.
        EXPECT_EQ(messageOf(e), "Error extracting \"" + std::string(reader.getEntryName(0).c_str()) +
                                "\" from archive. Error 8");
    }

    // Once the stream works again the block is decoded anew and every
    // entry comes out whole.
    stream.failReads = false;
    // Entry 0 is included on purpose: had the failed attempt left its block marked as cached, this
    // first request would get the incomplete buffer instead of a new decoding.
    for (int i = 0; i < 3; ++i)
    {
        lang::Ptr<io::ZipEntryInputStream> entry = reader.getEntryStream(i);
        EXPECT_EQ(archivetools::contentOf(*entry), files.at(reader.getEntryName(i).c_str())) << i;
    }
}

TEST(ZipFile7Zip, StreamFailuresReachTheLibraryAsItsReadError)
{
    testsupport::TempDir dir;
    const std::string archive = archivetools::make7z(dir, solidFiles(), "");

    struct Case
    {
        const char* name;
        bool failReads;
        bool failSeeks;
    };
    // One flag per row, so that the read path and the seek path each have to produce the error on
    // their own.
    const Case cases[] = {
        {"read throws", true, false},
        {"seek refused", false, true},
    };
    for (const Case& c : cases)
    {
        FailingStream stream(archive);
        stream.failReads = c.failReads;
        stream.failSeeks = c.failSeeks;
        try
        {
            io::ZipFileInputStream reader(stream, io::ZipFileInputStream::FILEFORMAT_7ZIP);
            ADD_FAILURE() << c.name;
        }
        catch (const lang::Exception& e)
        {
            // The stream's own "Failed to read" text is not what arrives: the library only knows
            // the code 8, and the reader builds its message from that.
            EXPECT_EQ(messageOf(e), "Error opening 7zip file. Error 8") << c.name;
        }
    }
}

namespace
{
    // A stream that answers read() with a fixed count, whatever was asked.
    class LyingStream : public io::ByteArrayInputStream
    {
    public:
        explicit LyingStream(int answer) :
            io::ByteArrayInputStream("0123456789", 10),
            m_answer(answer)
        {
        }

        // The buffer is left untouched, so tests with this stream can judge counts and positions
        // but not content.
        int read(void*, int) override
        {
            return m_answer;
        }

    private:
        int m_answer;
    };
}

namespace
{
    // The callbacks are handed only &a.vt and must get from there to the position, size and stream
    // beside it. The adapter keeps a pointer to the stream, which therefore has to outlive it.
    io::SevenZipStreamAdapter adapterOver(io::InputStream& stream, unsigned size, unsigned long long position)
    {
        io::SevenZipStreamAdapter a;
        a.vt.Read = io::Read_VuFile;
        a.vt.Seek = io::Seek_VuFile;
        a.position = position;
        a.size = size;
        a.stream = &stream;
        return a;
    }
}

TEST(ZipFile7Zip, ReadAdapterNeverReportsMoreThanWasAsked)
{
    struct Case
    {
        const char* name;
        int answer;
        size_t asked;
        SRes result;
        size_t size;
        unsigned long long position;
    };
    // A good read moves the position by the count delivered, as in 100 + 2 = 102. A count below 0
    // or above the 4 asked for gives SZ_ERROR_READ, size 0 and an unmoved position; taken as a
    // size_t, -6 would become a huge length. Position 100 lies beyond the declared size of 10, so
    // the rows also show that this function does not limit a read by size.
    const Case cases[] = {
        {"honest", 4, 4, SZ_OK, 4, 104},
        {"short", 2, 4, SZ_OK, 2, 102},
        {"end", 0, 4, SZ_OK, 0, 100},
        {"negative count", -6, 4, SZ_ERROR_READ, 0, 100},
        {"more than asked", 9, 4, SZ_ERROR_READ, 0, 100},
    };
    for (const Case& c : cases)
    {
        LyingStream stream(c.answer);
        io::SevenZipStreamAdapter a = adapterOver(stream, 10, 100);
        char buffer[16];
        // The size goes in as the number of bytes wanted and comes back as the number read, so it
        // is set afresh for each case.
        size_t size = c.asked;
        EXPECT_EQ(io::Read_VuFile(&a.vt, buffer, &size), c.result) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        EXPECT_EQ(a.position, c.position) << c.name;
    }

    // A request beyond what an int holds is cut to INT_MAX for the stream.
    io::ByteArrayInputStream small("abc", 3);
    io::SevenZipStreamAdapter a = adapterOver(small, 3, 0);
    char buffer[3];
    // With a 64-bit size_t this is 4294967305, which a plain cut to 32 bits would turn into 9;
    // with 32 bits it stays at UINT_MAX, which as an int would be -1. The 3-byte buffer is enough
    // because the stream has no more than 3 bytes to give.
    size_t size = (size_t)UINT_MAX + (sizeof(size_t) > 4 ? 10 : 0);
    EXPECT_EQ(io::Read_VuFile(&a.vt, buffer, &size), SZ_OK);
    EXPECT_EQ(size, 3u);
}

TEST(ZipFile7Zip, SeekAdapterKeepsTargetsInsideTheStream)
{
    struct Case
    {
        const char* name;
        long long offset;
        ESzSeek origin;
        SRes result;
        long long written;     // *offset afterwards
        unsigned long long position;
    };
    // A 10-byte stream, the adapter at position 4.
    const Case cases[] = {
        {"start", 7, SZ_SEEK_SET, SZ_OK, 7, 7},
        {"current", 3, SZ_SEEK_CUR, SZ_OK, 7, 7},
        {"current back", -4, SZ_SEEK_CUR, SZ_OK, 0, 0},
        {"end", 0, SZ_SEEK_END, SZ_OK, 10, 10},
        {"end back", -3, SZ_SEEK_END, SZ_OK, 7, 7},
        {"unknown origin is start", 2, (ESzSeek)3, SZ_OK, 2, 2},
        {"past the end", 11, SZ_SEEK_SET, SZ_ERROR_READ, 11, 4},
        {"before the start", -5, SZ_SEEK_CUR, SZ_ERROR_READ, -5, 4},
        {"beyond 32 bits", 0x100000002LL, SZ_SEEK_SET, SZ_ERROR_READ, 0x100000002LL, 4},
        {"huge negative", LLONG_MIN, SZ_SEEK_END, SZ_ERROR_READ, LLONG_MIN, 4},
        {"huge positive", LLONG_MAX, SZ_SEEK_CUR, SZ_ERROR_READ, LLONG_MAX, 4},
    };
    // Targets from 0 to 10 are allowed, the end itself included: 4 + 3 and 10 - 3 both give 7,
    // while 11 and 4 - 5 = -1 are refused. Cut to 32 bits, 0x100000002 would pass as 2, and 4 +
    // LLONG_MAX does not fit a signed 64-bit value, so the range check has to cope with both. A
    // refused seek leaves *offset and the position as they were.
    for (const Case& c : cases)
    {
        io::ByteArrayInputStream stream("0123456789", 10);
        // adapterOver() only notes the position and does not move the stream, so the stream is
        // brought to 4 by hand to agree with it.
        stream.seek(4, io::InputStream::SEEKMODE_BEGIN);
        io::SevenZipStreamAdapter a = adapterOver(stream, 10, 4);
        Int64 offset = c.offset;
        EXPECT_EQ(io::Seek_VuFile(&a.vt, &offset, c.origin), c.result) << c.name;
        EXPECT_EQ(offset, c.written) << c.name;
        EXPECT_EQ(a.position, c.position) << c.name;
        // The stream itself must stand where the adapter says: after a seek to 7 there are 3 bytes
        // left, after a refused one still 10 - 4 = 6.
        EXPECT_EQ(stream.available(), 10 - (int)c.position) << c.name;
    }
}

TEST(ZipFile7Zip, CrcTableIsTheStandardOne)
{
    // The second call shows that building the table again leaves it usable.
    io::ZipFile7Zip::initCrcTable();
    io::ZipFile7Zip::initCrcTable();
    const char* text = "123456789";
    // 0xCBF43926 is the well-known check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(CrcCalc(text, std::strlen(text)), 0xCBF43926u);
}
