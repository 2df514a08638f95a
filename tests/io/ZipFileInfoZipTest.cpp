// The archive reader over zip archives made by Debian's zip at test time.
#include "io/ZipFileInfoZip.h"

#include "ArchiveTestSupport.h"
#include "support/ArchiveTools.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFile.h"
#include "io/ZipFileInputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Ptr.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using archivetools::contentOf;
using archivetools::failureOf;
using archivetools::Files;
using archivetools::messageOf;
using archivetools::readAll;

namespace
{
    const io::ZipFileInputStream::FileFormat ZIP = io::ZipFileInputStream::FILEFORMAT_ZIP;

    // A trailing '/' marks a folder, so "d/" and "empty.txt" are both empty but differ in kind.
    // The 70000 bytes of b.lua are more than 16 bits can count and more than deflate's 32 KiB
    // window, and the random bytes hardly shrink.
    Files sampleTree()
    {
        Files files;
        files["d/"] = "";
        files["d/a.txt"] = archivetools::sampleText(3000, 1);
        files["b.lua"] = archivetools::sampleText(70000, 2);
        files["empty.txt"] = "";
        files["noise.bin"] = archivetools::randomBytes(5000, 3);
        return files;
    }

    // Byte offsets of every local (PK\3\4) and central (PK\1\2) header.
    std::vector<size_t> headersOf(const std::string& zip, const char* signature)
    {
        std::vector<size_t> out;
        // This is a plain byte search that knows nothing of the zip layout, so a signature that
        // happened to occur inside an entry's data would be found too. The offsets come out in
        // ascending order, and the length 4 is given because the signature is compared as bytes,
        // not as text.
        for (size_t at = zip.find(signature, 0, 4); at != std::string::npos; at = zip.find(signature, at + 1, 4))
            out.push_back(at);
        return out;
    }

    // Zip numbers are stored with the lowest byte first: 0x7FFFFFFF becomes FF FF FF 7F. The four
    // bytes are overwritten in place, so the string keeps its length and must already reach to at
    // + 3.
    void putLittle32(std::string& bytes, size_t at, unsigned value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = (char)((value >> (8 * i)) & 0xFF);
    }

    // Starts at the highest byte and shifts down to the lowest. Without the unsigned char cast, a
    // byte of 0x80 or more would be sign-extended where char is signed and would spoil the bits
    // above it.
    unsigned getLittle32(const std::string& bytes, size_t at)
    {
        unsigned v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | (unsigned char)bytes[at + i];
        return v;
    }

    // Sets the declared uncompressed size of a one-entry archive, in its
    // local and its central header alike.
    std::string withDeclaredSize(std::string zip, unsigned size)
    {
        // The archive was passed by value, so the caller's copy stays intact. Overwriting changes
        // no offsets, which keeps the positions found by headersOf() valid throughout the loop.
        for (size_t at : headersOf(zip, "PK\x03\x04"))
            putLittle32(zip, at + 22, size);
        // The field sits two bytes further on than in the local header because the central one has
        // an additional two-byte version field at its start.
        for (size_t at : headersOf(zip, "PK\x01\x02"))
            putLittle32(zip, at + 24, size);
        return zip;
    }

    struct ZipCase
    {
        const char* name;
        const char* switches;
    };

    class ZipMethods : public ::testing::TestWithParam<ZipCase>
    {
    };
}

TEST_P(ZipMethods, ListEveryEntryAndExtractIt)
{
    testsupport::TempDir dir;
    const Files files = sampleTree();
    const std::string archive = archivetools::makeZip(dir, files, GetParam().switches);
    ASSERT_FALSE(archive.empty());

    // Folders are listed too, with their trailing '/', and are empty.
    EXPECT_EQ(readAll(archive, ZIP), (std::map<std::string, std::string>(files.begin(), files.end())));
}

// GoogleTest appends the name to the test's name, so it may hold only letters, digits and
// underscores. The switch -fz forces zip64 fields even for entries as small as these.
INSTANTIATE_TEST_SUITE_P(
    Archive, ZipMethods,
    ::testing::Values(ZipCase{"Stored", "-0"}, ZipCase{"Deflated", "-6"}, ZipCase{"Best", "-9"},
                      ZipCase{"Zip64Sizes", "-6 -fz"}),
    [](const ::testing::TestParamInfo<ZipCase>& info) { return std::string(info.param.name); });

TEST(ZipFileInfoZip, ListsInArchiveOrderAndFindsByExactName)
{
    testsupport::TempDir dir;
    const std::string archive = archivetools::makeZip(dir, {{"d/", ""}, {"d/x.lua", "x"}, {"a.lua", "a"}}, "");
    io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
    io::ZipFileInputStream reader(stream, ZIP);

    ASSERT_EQ(reader.getEntryCount(), 3);
    // zip writes the names in the order given, which the test map sorts.
    EXPECT_STREQ(reader.getEntryName(0).c_str(), "a.lua");
    EXPECT_STREQ(reader.getEntryName(1).c_str(), "d/");
    EXPECT_STREQ(reader.getEntryName(2).c_str(), "d/x.lua");
    EXPECT_EQ(reader.getEntryIndex("d/x.lua"), 2);
    // Upper and lower case count as different, and a miss is answered with -1 rather than an
    // exception.
    EXPECT_EQ(reader.getEntryIndex("D/x.lua"), -1);
    // A folder can be opened like a file and gives an empty stream.
    lang::Ptr<io::ZipEntryInputStream> folder = reader.getEntryStream("d/");
    EXPECT_EQ(folder->available(), 0);
    lang::Ptr<io::ZipEntryInputStream> last = reader.getEntryStream(2);
    EXPECT_EQ(contentOf(*last), "x");
}

TEST(ZipFileInfoZip, NamesLongerThan255BytesAreCut)
{
    testsupport::TempDir dir;
    // This makes 200 + 1 + 120 + 4 = 325 bytes. Cut to 255, it keeps the 200 letters a, the '/'
    // and 54 of the letters b.
    const std::string longName = std::string(200, 'a') + "/" + std::string(120, 'b') + ".txt";
    const std::string archive = archivetools::makeZip(dir, {{longName, "long"}, {"short", "s"}}, "");
    io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
    io::ZipFileInputStream reader(stream, ZIP);

    ASSERT_EQ(reader.getEntryCount(), 2);
    // The long entry is recognised by not being the short one, so the test needs no assumption
    // about the order.
    const int i = reader.getEntryName(0) == "short" ? 1 : 0;
    EXPECT_EQ(std::string(reader.getEntryName(i).c_str()), longName.substr(0, 255));
    // Opening by index must still reach the right data, although the listed name is no longer the
    // one stored in the archive.
    lang::Ptr<io::ZipEntryInputStream> entry = reader.getEntryStream(i);
    EXPECT_EQ(contentOf(*entry), "long");
}

TEST(ZipFileInfoZip, DataThatIsNoArchiveFailsToOpen)
{
    struct Case
    {
        std::string bytes;
        const char* message;
    };
    // Text and zeros are both longer than the 22 bytes of a zip end record, so what they lack is
    // its signature and not the room for it. The opening message reads the same for both formats,
    // hence "7zip" here as well.
    const Case cases[] = {
        {"plain text is no archive", "Error opening 7zip file. Error 1"},
        {std::string(200, '\0'), "Error opening 7zip file. Error 1"},
        // minizip then reads a signature at 0, comes up short and asks the
        // error function.
        {"", "Error"},
    };
    for (const Case& c : cases)
    {
        io::ByteArrayInputStream stream(c.bytes.data(), (int)c.bytes.size());
        try
        {
            io::ZipFileInputStream reader(stream, ZIP);
            ADD_FAILURE();
        }
        catch (const lang::Exception& e)
        {
            // The cases have no names, so a failing one is told by its length: 24, 200 or 0.
            EXPECT_EQ(messageOf(e), c.message) << c.bytes.size();
        }
    }
}

TEST(ZipFileInfoZip, EveryTruncatedCopyFailsWithTheReadersException)
{
    testsupport::TempDir dir;
    const std::string archive =
        archivetools::makeZip(dir, {{"a.lua", archivetools::sampleText(700, 7)}, {"b.lua", "bee"}}, "-9");
    // The whole archive must read without failure first; otherwise the loop below would prove
    // nothing about the cuts.
    ASSERT_EQ(failureOf(archive, ZIP), "");

    // The end record that leads a reader to the central directory is the last thing in the
    // archive, so even a cut of a single byte damages it.
    for (size_t length = 0; length < archive.size(); ++length)
        EXPECT_NE(failureOf(archive.substr(0, length), ZIP), "") << "truncated to " << length;
}

TEST(ZipFileInfoZip, FlippedBytesNeverEscapeAsAnythingButTheReadersException)
{
    testsupport::TempDir dir;
    const std::string archive =
        archivetools::makeZip(dir, {{"a.lua", archivetools::sampleText(700, 7)}, {"b.lua", "bee"}}, "-9");
    const std::vector<size_t> locals = headersOf(archive, "PK\x03\x04");
    // Exactly two matches also means that the compressed data does not contain the signature by
    // chance, so locals[1] really ends the first entry.
    ASSERT_EQ(locals.size(), 2u);
    // The first entry's compressed data: after its 30-byte local header and
    // its name, up to the next local header.
    const size_t dataStart = locals[0] + 30 + 5;

    for (size_t i = 0; i < archive.size(); ++i)
    {
        std::string broken = archive;
        // The XOR turns over four bits, so the byte is certain to differ from the original.
        broken[i] = (char)(broken[i] ^ 0x5A);
        // Done for every byte, including those whose result is not judged below: a flip in a
        // header may read cleanly or fail, but it must not bring the test down.
        const std::string failure = failureOf(broken, ZIP);
        // A flip in the deflated data is always seen, by inflate or by the
        // CRC, except in the last byte, whose high bits are padding.
        if (i >= dataStart && i + 1 < locals[1])
        {
            // The last data byte, at locals[1] - 1, is left out by the condition i + 1 <
            // locals[1].
            EXPECT_NE(failure, "") << "byte " << i;
        }
    }
}

TEST(ZipFileInfoZip, StoredDataIsCheckedAgainstItsCrc)
{
    // Stored data has no structure of its own: only the checksum can tell
    // that a byte changed.
    testsupport::TempDir dir;
    const std::string text = "stars = 3\n";
    const std::string archive = archivetools::makeZip(dir, {{"level.lua", text}}, "-0");
    // With -0 the text lies in the archive as it is, so it can be found and changed directly.
    const size_t at = archive.find(text);
    ASSERT_NE(at, std::string::npos);
    std::string broken = archive;
    // One letter for another keeps the length, so the headers still fit and nothing but the
    // checksum is wrong.
    broken[at] = 'S';

    io::ByteArrayInputStream stream(broken.data(), (int)broken.size());
    io::ZipFileInputStream reader(stream, ZIP);
    try
    {
        // The entry is unpacked and checked within this call, not when the returned stream is
        // read, so a damaged entry never yields a stream.
        reader.getEntryStream(0);
        ADD_FAILURE();
    }
    catch (const lang::Exception& e)
    {
        // -105 is minizip's UNZ_CRCERROR.
        EXPECT_EQ(messageOf(e), "Error extracting \"level.lua\" from archive. Error -105");
    }
}

TEST(ZipFileInfoZip, DataOfAnotherLengthThanDeclaredFails)
{
    testsupport::TempDir dir;
    const std::string text = archivetools::sampleText(500, 8);
    struct Case
    {
        const char* name;
        const char* switches;
        int delta;
    };
    // The text has 500 bytes, so the declared sizes are 501, 499 and, in the last row, 0. Stored
    // and deflated entries are both covered, as a stored one has no end marker of its own that
    // could contradict the header.
    const Case cases[] = {
        {"stored, declared one byte longer", "-0", 1},
        {"stored, declared one byte shorter", "-0", -1},
        {"deflated, declared one byte longer", "-9", 1},
        {"deflated, declared one byte shorter", "-9", -1},
        {"deflated, declared empty", "-9", -500},
    };
    for (const Case& c : cases)
    {
        const std::string archive = archivetools::makeZip(dir, {{"t.txt", text}}, c.switches,
                                                          std::string(c.switches) + ".zip");
        // The size is made an int before delta is added, so that the sum is worked out with signed
        // numbers: 500 - 500 gives 0, which then converts back without surprise.
        const std::string broken = withDeclaredSize(archive, (unsigned)((int)text.size() + c.delta));
        EXPECT_NE(failureOf(broken, ZIP), "") << c.name;
    }
}

TEST(ZipFileInfoZip, EntryLargerThanTheLimitIsRefusedBeforeAllocating)
{
    testsupport::TempDir dir;
    const std::string archive = archivetools::makeZip(dir, {{"t.txt", "tiny"}}, "-0");
    const std::string forged = withDeclaredSize(archive, 0x7FFFFFFFu);
    // Makes sure that the forged size really stands in the central header, so that the refusal
    // below is owed to it.
    ASSERT_EQ(getLittle32(forged, headersOf(forged, "PK\x01\x02")[0] + 24), 0x7FFFFFFFu);

    io::ByteArrayInputStream stream(forged.data(), (int)forged.size());
    // Opening succeeds in spite of the forged size, since the limit is applied to an entry only
    // when it is extracted.
    io::ZipFileInputStream reader(stream, ZIP);
    try
    {
        reader.getEntryStream(0);
        ADD_FAILURE();
    }
    catch (const lang::Exception& e)
    {
        // 2147483647 is 0x7FFFFFFF, the largest value a signed 32-bit number can hold, and
        // 33554432 bytes are 32 MiB.
        EXPECT_EQ(messageOf(e), "Archive entry 0 needs 2147483647 bytes unpacked, more than the limit of 33554432 bytes");
    }
}

// A zip64 entry of 4 GiB + 1 byte (its size in the central header's zip64
// field) is refused with its real size, not one cut to 32 bits.
TEST(ZipFileInfoZip, EntryOver4GiBIsRefusedWithItsRealSize)
{
    testsupport::TempDir dir;
    std::string zip = archivetools::makeZip(dir, {{"t.txt", "tiny"}}, "-0");
    const size_t central = headersOf(zip, "PK\x01\x02")[0];
    // Offsets 28 and 30 of a central header hold the lengths of the name and of the extra fields,
    // two bytes each with the lower one first. Both are needed to find where the extra fields
    // begin and how long they are.
    const size_t nameLength = (unsigned char)zip[central + 28] | ((unsigned char)zip[central + 29] << 8);
    const size_t extraLength = (unsigned char)zip[central + 30] | ((unsigned char)zip[central + 31] << 8);
    putLittle32(zip, central + 24, 0xFFFFFFFFu); // uncompressed size: in the zip64 field
    // The length 4 is given because the bytes include zeros, at which a plain C string would end.
    std::string field("\x01\x00\x08\x00", 4); // zip64 extended information, 8 bytes
    // This is 2^32 + 1, whose lower 32 bits are 1: a size cut to 32 bits would slip under the
    // limit as a single byte.
    const unsigned long long size = 4294967297ull;
    for (int i = 0; i < 8; ++i)
        field += (char)((size >> (8 * i)) & 0xFF);
    // The extra fields start right behind the 46-byte fixed part and the name. Inserting here
    // moves only what follows, so the local header and the central header's own fields keep their
    // offsets.
    zip.insert(central + 46 + nameLength, field);
    // The field adds 4 + 8 = 12 bytes, and the recorded length has to grow by as much, or the
    // reader would take the new bytes for something else.
    zip[central + 30] = (char)((extraLength + field.size()) & 0xFF);
    zip[central + 31] = (char)((extraLength + field.size()) >> 8);
    // Looked up only after the insertion, which has moved the end record 12 bytes further back.
    const size_t end = headersOf(zip, "PK\x05\x06")[0];
    // Only the directory's size changes. Its start, which the same record holds in another field,
    // lies ahead of the inserted bytes and stays correct.
    putLittle32(zip, end + 12, getLittle32(zip, end + 12) + (unsigned)field.size()); // central directory size

    io::ByteArrayInputStream stream(zip.data(), (int)zip.size());
    io::ZipFileInputStream reader(stream, ZIP);
    try
    {
        reader.getEntryStream(0);
        ADD_FAILURE();
    }
    catch (const lang::Exception& e)
    {
        EXPECT_EQ(messageOf(e), "Archive entry 0 needs 4294967297 bytes unpacked, more than the limit of 33554432 bytes");
    }
}

namespace
{
    // An in-memory stream whose reads throw once told to.
    class ThrowingStream : public io::ByteArrayInputStream
    {
    public:
        explicit ThrowingStream(const std::string& bytes) :
            io::ByteArrayInputStream(bytes.data(), (int)bytes.size())
        {
        }

        int read(void* buffer, int count) override
        {
            // The text "disk gone" never shows up in the messages expected below, which makes it
            // easy to tell this exception from the reader's own.
            if (failing)
                lang::throwError(io::IOException(lang::Format("disk gone")));
            return io::ByteArrayInputStream::read(buffer, count);
        }

        bool failing = false;
    };
}

TEST(ZipFileInfoZip, StreamFailuresAreThrownAfterMinizipReturns)
{
    testsupport::TempDir dir;
    const std::string archive = archivetools::makeZip(dir, {{"t.txt", archivetools::sampleText(900, 5)}}, "-9");

    {
        ThrowingStream stream(archive);
        // Set before the reader exists, so already the first read during opening throws.
        stream.failing = true;
        try
        {
            io::ZipFileInputStream reader(stream, ZIP);
            ADD_FAILURE();
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(messageOf(e), "Error");
        }
    }
    {
        ThrowingStream stream(archive);
        // Opened while the stream works, so that only the extraction meets the failure.
        io::ZipFileInputStream reader(stream, ZIP);
        stream.failing = true;
        try
        {
            reader.getEntryStream(0);
            ADD_FAILURE();
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(messageOf(e), "Error");
        }
        // The reader stays usable once the stream works again.
        stream.failing = false;
        // The same entry is asked for again: the failed attempt must not leave it half open or
        // keep the old error for the next call.
        lang::Ptr<io::ZipEntryInputStream> entry = reader.getEntryStream(0);
        EXPECT_EQ(contentOf(*entry), archivetools::sampleText(900, 5));
    }
}
