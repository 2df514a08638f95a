// The archive reader over 7z archives made by 7-Zip at test time.
#include "io/ZipFileInputStream.h"

#include "ArchiveTestSupport.h"
#include "support/ArchiveTools.h"
#include "io/ByteArrayInputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFile.h"
#include "lang/Exception.h"
#include "lang/Ptr.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <7zCrc.h>

#include <map>
#include <string>

using archivetools::contentOf;
using archivetools::Files;
using archivetools::messageOf;
using archivetools::readAll;

namespace
{
    const io::ZipFileInputStream::FileFormat SEVENZIP = io::ZipFileInputStream::FILEFORMAT_7ZIP;

    // A tree with a nested folder, an empty folder, an empty file, a file
    // of one byte, text and incompressible bytes.
    Files sampleTree()
    {
        Files files;
        files["d/"] = "";
        files["d/a.txt"] = archivetools::sampleText(3000, 1);
        files["d/e/"] = "";
        files["d/e/deep.lua"] = "return 1\n";
        files["b.lua"] = archivetools::sampleText(70000, 2);
        files["empty.txt"] = "";
        files["one"] = "1";
        files["noise.bin"] = archivetools::randomBytes(5000, 3);
        return files;
    }

    // The 7z reader does not list folders, so they are taken out of the expected map. Only the
    // name decides: "empty.txt" has no content either but stays. A name must not be empty, because
    // back() needs at least one character.
    std::map<std::string, std::string> withoutFolders(const Files& files)
    {
        std::map<std::string, std::string> out;
        for (const auto& f : files)
        {
            if (f.first.back() != '/')
                out[f.first] = f.second;
        }
        return out;
    }

    struct MethodCase
    {
        const char* name;
        const char* switches;
    };

    class SevenZipMethods : public ::testing::TestWithParam<MethodCase>
    {
    };
}

TEST_P(SevenZipMethods, ListFilesWithoutFoldersAndExtractEveryOne)
{
    testsupport::TempDir dir;
    const Files files = sampleTree();
    const std::string archive = archivetools::make7z(dir, files, GetParam().switches);
    ASSERT_FALSE(archive.empty());

    // Comparing whole maps finds missing, additional and altered entries at once; the order of the
    // entries is not part of the comparison.
    EXPECT_EQ(readAll(archive, SEVENZIP), withoutFolders(files));
}

// With -ms=off each file gets a block of its own, with -ms=on they share one, so both ways of
// finding an entry inside its block are used. BCJ and Delta put a filter in front of the
// compressor, which makes the decoder run two coders in a row. The 24 MiB of PPMd memory stay
// below the 64 MiB that another test expects to be refused.
INSTANTIATE_TEST_SUITE_P(
    Archive, SevenZipMethods,
    ::testing::Values(
        MethodCase{"Lzma", "-m0=LZMA -ms=off"},
        MethodCase{"Lzma2", "-m0=LZMA2 -ms=off"},
        MethodCase{"SolidLzma2", "-m0=LZMA2 -ms=on"},
        MethodCase{"SolidLzma", "-m0=LZMA -ms=on"},
        MethodCase{"CompressedHeader", "-m0=LZMA2 -mhc=on"},
        MethodCase{"PlainHeader", "-m0=LZMA2 -mhc=off"},
        MethodCase{"Copy", "-m0=Copy"},
        MethodCase{"BcjAndLzma", "-m0=BCJ -m1=LZMA"},
        MethodCase{"DeltaAndLzma2", "-m0=Delta:4 -m1=LZMA2"},
        MethodCase{"Ultra", "-mx=9"},
        MethodCase{"Ppmd", "-m0=PPMd -ms=off"},
        MethodCase{"SolidPpmd", "-m0=PPMd -ms=on"},
        MethodCase{"PpmdOrder32", "-m0=PPMd:o=32:mem=24m -ms=on"}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

TEST(ZipFileInputStream, ReadsAOneFileArchiveAsTheGameDoes)
{
    testsupport::TempDir dir;
    const std::string text = "level = { stars = 3 }\n";
    const std::string archive = archivetools::make7z(dir, {{"level.lua", text}}, "");
    io::ByteArrayInputStream stream(archive.data(), (int)archive.size());

    io::ZipFileInputStream reader(stream, SEVENZIP);

    ASSERT_EQ(reader.getEntryCount(), 1);
    EXPECT_STREQ(reader.getEntryName(0).c_str(), "level.lua");
    EXPECT_EQ(reader.getEntryIndex("level.lua"), 0);
    // The lookup is case-sensitive, and a name that is not there gives -1.
    EXPECT_EQ(reader.getEntryIndex("Level.lua"), -1);

    lang::Ptr<io::ZipEntryInputStream> first = reader.getEntryStream(0);
    // The same entry is opened a second time, now by name, while the first stream is still alive.
    lang::Ptr<io::ZipEntryInputStream> second = reader.getEntryStream("level.lua");
    // The count of 1 means that the Ptr is the only owner: the reader keeps no reference to a
    // stream it has handed out.
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(first->available(), (int)text.size());
    // The answer names the type that does the work: an entry is a stream over bytes in memory,
    // already unpacked.
    EXPECT_STREQ(first->toString().c_str(), "ByteArrayInputStream");
    // Two independent streams with the same content.
    EXPECT_EQ(contentOf(*first), text);
    // The first stream is now at its end, while the second must still have all its bytes, so the
    // two share no read position.
    EXPECT_EQ(first->available(), 0);
    EXPECT_EQ(second->available(), (int)text.size());
    EXPECT_EQ(contentOf(*second), text);
}

TEST(ZipFileInputStream, EntryStreamsOutliveTheReader)
{
    testsupport::TempDir dir;
    const std::string archive = archivetools::make7z(dir, {{"a", "alpha"}}, "");
    // Declared outside the inner block so that it survives it. At the end of that block the reader
    // goes first and then the stream, so the content has to belong to the entry itself.
    lang::Ptr<io::ZipEntryInputStream> entry;
    {
        io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
        io::ZipFileInputStream reader(stream, SEVENZIP);
        entry = reader.getEntryStream(0);
    }
    EXPECT_EQ(contentOf(*entry), "alpha");
}

TEST(ZipFileInputStream, EntriesAreNumberedWithoutTheFolders)
{
    testsupport::TempDir dir;
    const std::string archive = archivetools::make7z(dir, {{"d/", ""}, {"d/a", "in d"}, {"b", "bee"}}, "");
    io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
    io::ZipFileInputStream reader(stream, SEVENZIP);

    // Of the three items packed, the folder "d/" is not counted. The reader's numbers therefore
    // cannot simply be those of the archive, which may hold an item for the folder too.
    ASSERT_EQ(reader.getEntryCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        lang::Ptr<io::ZipEntryInputStream> entry = reader.getEntryStream(i);
        // The expected content follows from the listed name, so a name and a content taken from
        // different numberings would show up whatever the order is.
        EXPECT_EQ(contentOf(*entry), reader.getEntryName(i) == "b" ? "bee" : "in d") << i;
    }
    EXPECT_GE(reader.getEntryIndex("d/a"), 0);
    // The folder cannot be found by its name either, here written without the trailing '/'.
    EXPECT_EQ(reader.getEntryIndex("d"), -1);
}

TEST(ZipFileInputStream, BadIndicesAndNamesThrowTheirMessages)
{
    testsupport::TempDir dir;
    const std::string archive = archivetools::make7z(dir, {{"level.lua", "x"}}, "");
    io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
    io::ZipFileInputStream reader(stream, SEVENZIP);

    struct Case
    {
        int index;
        const char* message;
    };
    // With one entry the only valid index is 0, so these are the nearest values outside on either
    // side.
    const Case cases[] = {
        {-1, "Entry index out of bounds! (index: -1, size: 1)"},
        {1, "Entry index out of bounds! (index: 1, size: 1)"},
    };
    // Listing a name and opening a stream must refuse the same index with the same message, so
    // each case goes through both calls.
    for (const Case& c : cases)
    {
        try
        {
            reader.getEntryName(c.index);
            ADD_FAILURE() << c.index;
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(messageOf(e), c.message);
        }
        try
        {
            reader.getEntryStream(c.index);
            ADD_FAILURE() << c.index;
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(messageOf(e), c.message);
        }
    }
    try
    {
        // A name that is not found has its own message; the -1 of the lookup must not surface as
        // an index out of bounds.
        reader.getEntryStream("Level.lua");
        ADD_FAILURE();
    }
    catch (const lang::Exception& e)
    {
        EXPECT_EQ(messageOf(e), "Entry \"Level.lua\" not found!");
    }
}

TEST(ZipFileInputStream, NamesKeepTheirUnicodeLetters)
{
    testsupport::TempDir dir;
    // The literal is split after \x9F because a hex escape takes in all hex digits that follow,
    // and the "e" would be one. The name holds characters of two and three UTF-8 bytes; 7z keeps
    // names as UTF-16, so they have to be converted back correctly.
    const std::string name = "Gr\xC3\xBC\xC3\x9F" "e-\xE2\x82\xAC.lua";
    const std::string archive = archivetools::make7z(dir, {{name, "hallo"}}, "");
    io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
    io::ZipFileInputStream reader(stream, SEVENZIP);

    ASSERT_EQ(reader.getEntryCount(), 1);
    EXPECT_EQ(std::string(reader.getEntryName(0).c_str()), name);
}

TEST(ZipFileInputStream, DataThatIsNoArchiveFailsToOpenWithError17)
{
    // The shortest of these has 33 bytes, so each one fills the 32-byte start header. What fails
    // is the comparison of the signature and not a short read.
    const std::string notArchives[] = {
        std::string("this is plain text, no archive at all"),
        std::string(64, '\0'),
        std::string("PK\x03\x04 a zip signature is no 7z one"),
    };
    for (const std::string& bytes : notArchives)
    {
        io::ByteArrayInputStream stream(bytes.data(), (int)bytes.size());
        try
        {
            io::ZipFileInputStream reader(stream, SEVENZIP);
            ADD_FAILURE() << bytes;
        }
        catch (const lang::Exception& e)
        {
            // 17 is the SDK's SZ_ERROR_NO_ARCHIVE.
            EXPECT_EQ(messageOf(e), "Error opening 7zip file. Error 17");
        }
        // The caller's stream is left alone.
        EXPECT_EQ(stream.size(), (int)bytes.size());
    }
}

TEST(ZipFileInputStream, EmptyStreamFailsToOpen)
{
    io::ByteArrayInputStream stream;
    // Only the kind of exception is checked; which error code an empty stream leads to is left
    // open.
    EXPECT_THROW(io::ZipFileInputStream(stream, SEVENZIP), lang::Exception);
}

TEST(ZipFileInputStream, UnsupportedMethodFailsTheExtraction)
{
    // The archive opens, its entry cannot be extracted: BZip2 is not among
    // the decoder's methods (SZ_ERROR_UNSUPPORTED, 4), and PPMd whose
    // header asks for more model memory than an entry may have (64 MiB,
    // written into the header with its CRCs made to fit) is refused by the
    // allocator (SZ_ERROR_MEM, 2) before anything that large is allocated.
    const struct
    {
        const char* switches;
        // 0 means that the archive is used as 7-Zip wrote it.
        unsigned ppmdMemory;
        const char* message;
    } cases[] = {
        {"-m0=BZip2", 0, "Error extracting \"t.txt\" from archive. Error 4"},
        {"-m0=PPMd -mhc=off", 64u << 20, "Error extracting \"t.txt\" from archive. Error 2"},
    };
    for (const auto& c : cases)
    {
        testsupport::TempDir dir;
        std::string archive = archivetools::make7z(dir, {{"t.txt", archivetools::sampleText(2000, 9)}}, c.switches);
        if (c.ppmdMemory != 0)
        {
            // The coder record: method id 03 04 01, 5 bytes of properties (order, memory).
            const size_t at = archive.find(std::string("\x03\x04\x01\x05", 4), 32);
            // The record can be found as plain bytes because -mhc=off leaves the header
            // uncompressed; the search starts at 32 to pass over the start header.
            ASSERT_NE(at, std::string::npos);
            // The match covers four bytes, the method id and the length 5. The order follows in
            // one byte, so the memory size starts at at + 5; 64 MiB, 0x04000000, is written as 00
            // 00 00 04.
            for (int i = 0; i < 4; ++i)
                archive[at + 5 + i] = (char)((c.ppmdMemory >> (8 * i)) & 0xFF);
            // Both helpers capture the archive by reference, so they work on the bytes as already
            // changed.
            const auto little = [&](size_t from, int bytes) {
                unsigned long long v = 0;
                for (int i = bytes - 1; i >= 0; --i)
                    v = (v << 8) | (unsigned char)archive[from + i];
                return v;
            };
            const auto put32 = [&](size_t to, unsigned long v) {
                for (int i = 0; i < 4; ++i)
                    archive[to + i] = (char)((v >> (8 * i)) & 0xFF);
            };
            // The start header holds the offset of the header in 8 bytes at 12, counted from byte
            // 32, its size in 8 bytes at 20 and its CRC at 28. The CRC at 8 covers the 20 bytes
            // from 12 to 31.
            const size_t header = 32 + (size_t)little(12, 8);
            const size_t headerSize = (size_t)little(20, 8);
            // CrcCalc() works with a table that has to be filled before its first use, and no
            // reader has been created yet in this round.
            CrcGenerateTable();
            // This sum has to be written first: it lies within bytes 12 to 31, which the CRC at 8
            // is taken over. In the other order the start header would no longer match its
            // checksum and the archive would not open.
            put32(28, CrcCalc(archive.data() + header, headerSize));
            put32(8, CrcCalc(archive.data() + 12, 20));
        }
        io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
        io::ZipFileInputStream reader(stream, SEVENZIP);
        // The archive must still open and list its entry, so that the error below comes from the
        // extraction.
        ASSERT_EQ(reader.getEntryCount(), 1) << c.switches;
        try
        {
            reader.getEntryStream(0);
            ADD_FAILURE() << c.switches;
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(messageOf(e), c.message) << c.switches;
        }
    }
}

namespace
{
    // A solid archive of a few entries, with a plain header so that the
    // packed data lies between byte 32 and the header.
    std::string brokenCopySource(const testsupport::TempDir& dir)
    {
        // All three files end up in one block, so damage to the packed data concerns each entry
        // and not just the one it lies in.
        Files files;
        files["a.lua"] = archivetools::sampleText(900, 4);
        files["b.lua"] = archivetools::sampleText(400, 5);
        files["d/c.txt"] = "see";
        return archivetools::make7z(dir, files, "-m0=LZMA2 -ms=on -mhc=off");
    }

    unsigned long long nextHeaderOffset(const std::string& archive)
    {
        // Reads the 8-byte number at offset 12, lowest byte first, by going from its last byte to
        // its first. The result counts from the end of the start header, so callers add 32 to get
        // a position in the archive.
        unsigned long long v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | (unsigned char)archive[12 + i];
        return v;
    }
}

TEST(ZipFileInputStream, EveryTruncatedCopyFailsWithTheReadersException)
{
    testsupport::TempDir dir;
    const std::string archive = brokenCopySource(dir);
    ASSERT_GT(archive.size(), 64u);
    // The unchanged archive must read cleanly, so that each failure below can be put down to the
    // cut.
    ASSERT_EQ(archivetools::failureOf(archive, SEVENZIP), "");

    // The header lies at the very end of the archive, so every cut takes away at least its last
    // byte, even when all packed data is still there.
    for (size_t length = 0; length < archive.size(); ++length)
    {
        const std::string failure = archivetools::failureOf(archive.substr(0, length), SEVENZIP);
        EXPECT_NE(failure, "") << "truncated to " << length;
    }
}

TEST(ZipFileInputStream, FlippedBytesNeverEscapeAsAnythingButTheReadersException)
{
    testsupport::TempDir dir;
    const std::string archive = brokenCopySource(dir);
    const size_t packedEnd = 32 + (size_t)nextHeaderOffset(archive);
    // Makes sure that there are header bytes behind the packed data for the last part of the check
    // below.
    ASSERT_LT(packedEnd, archive.size());

    for (size_t i = 0; i < archive.size(); ++i)
    {
        std::string broken = archive;
        broken[i] = (char)(broken[i] ^ 0x5A);
        // A flip anywhere must end in a lang::Exception or, where it hits a
        // byte without meaning, a clean read; never in a crash.
        const std::string failure = archivetools::failureOf(broken, SEVENZIP);
        // A flip in the start header, in the packed data (past its first
        // bytes of range-coder start-up, before its last flush bytes) or
        // anywhere in the header's CRC-checked body is always seen.
        // (Byte 7, the minor version, is not checked by the library.)
        if ((i < 32 && i != 7) || (i >= 40 && i + 8 < packedEnd) || i >= packedEnd)
        {
            // No failure is demanded for byte 7, for bytes 32 to 39 and for the eight bytes just
            // ahead of packedEnd. A flip there may still read cleanly, but it must not crash.
            EXPECT_NE(failure, "") << "byte " << i;
        }
    }
}

TEST(ZipFileInputStream, FlippedByteInPackedDataFailsTheExtraction)
{
    testsupport::TempDir dir;
    const std::string archive = brokenCopySource(dir);
    const size_t packedEnd = 32 + (size_t)nextHeaderOffset(archive);
    std::string broken = archive;
    // The middle between byte 32 and the end of the packed data stays clear of the first and last
    // bytes, where a change might go unnoticed. One bit is enough.
    broken[(32 + packedEnd) / 2] ^= 0x01;

    io::ByteArrayInputStream stream(broken.data(), (int)broken.size());
    io::ZipFileInputStream reader(stream, SEVENZIP);
    ASSERT_EQ(reader.getEntryCount(), 3);
    // The header is intact: the entries are listed, and the broken solid
    // block fails each extraction with a checksum or data error.
    for (int i = 0; i < reader.getEntryCount(); ++i)
    {
        EXPECT_THROW(reader.getEntryStream(i), lang::Exception) << i;
        // The second request must fail like the first: a block whose decoding failed may not be
        // served as if it were cached.
        EXPECT_THROW(reader.getEntryStream(i), lang::Exception) << "again " << i;
    }
}

TEST(ZipFileInputStream, EntryLargerThanTheLimitIsRefusedBeforeDecoding)
{
    // Zeros compress to almost nothing: a small archive can announce an
    // entry far larger than it is.
    testsupport::TempDir dir;
    // One byte over the limit: 33554433 against 33554432, so the test also pins down where the
    // limit lies.
    const std::string big((size_t)io::ZipFile::MAX_ENTRY_SIZE + 1, '\0');
    // With -ms=off the small file has a block of its own and can be unpacked without touching the
    // large one.
    const std::string archive = archivetools::make7z(dir, {{"big.bin", big}, {"small.txt", "small"}}, "-mx=1 -ms=off");
    // The archive itself stays under 1 MiB, so the refusal must come from the announced size and
    // not from the length of the stream.
    ASSERT_LT(archive.size(), 1u << 20);

    io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
    io::ZipFileInputStream reader(stream, SEVENZIP);
    ASSERT_EQ(reader.getEntryCount(), 2);
    // The index is looked up because it appears in the message and the order in the archive is not
    // taken for granted.
    const int bigIndex = reader.getEntryIndex("big.bin");
    try
    {
        reader.getEntryStream(bigIndex);
        ADD_FAILURE();
    }
    catch (const lang::Exception& e)
    {
        EXPECT_EQ(messageOf(e), "Archive entry " + std::to_string(bigIndex) + " needs 33554433 bytes unpacked, "
                                "more than the limit of 33554432 bytes");
    }
    // The refusal concerns the one entry only: the same reader goes on to deliver the other.
    lang::Ptr<io::ZipEntryInputStream> small = reader.getEntryStream("small.txt");
    EXPECT_EQ(contentOf(*small), "small");
}
