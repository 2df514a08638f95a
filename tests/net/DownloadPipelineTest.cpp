// The way a downloaded level travels: a 7z archive, encrypted, served over
// HTTP, fetched, decrypted, unpacked and saved into the application data
// folder, where it must arrive byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "io/AESUtil.h"
#include "io/AppDataOutputStream.h"
#include "io/ByteArrayInputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "net/HttpFileInputStream.h"
#include "support/ArchiveTools.h"
#include "support/Bytes.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

namespace
{
    using testsupport::bytesOf;

    // The root path is static and would outlive the test. Resetting it in a destructor also covers
    // an early return from a failed ASSERT.
    struct RootPathReset
    {
        ~RootPathReset() { io::AppDataOutputStream::setRootPath(""); }
    };
}

TEST(DownloadPipeline, EncryptedArchiveFetchedOverHttpIsSavedIntact)
{
    testsupport::TempDir dir;
    // The text mixes UTF-8 bytes, quotes, backslashes and line ends, which a text conversion on
    // the way would alter.
    const std::string level =
        "objects = {\n    { type = \"box\", x = 1.5, y = -2 },\n    { type = \"circle\", r = 0.25 },\n}\n"
        "title = \"Caf\xC3\xA9 \\\"quoted\\\"\"\n" + archivetools::sampleText(20000, 7);
    const std::string archive = archivetools::make7z(dir, {{"level.lua", level}}, "-m0=LZMA2");
    ASSERT_FALSE(archive.empty());

    lang::Array<unsigned char> key(32);
    // The product grows past 255 and the cast keeps its low byte. Since 37 is odd, the 32 key
    // bytes all differ; the first two are 0xA5 and 0x80.
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<unsigned char>(0xA5 ^ (i * 37));
    lang::Array<unsigned char> cipher;
    lang::AESUtil(lang::AESUtil::KEYLENGTH_256).encrypt(key, bytesOf(archive), cipher);
    // The length is passed explicitly because ciphertext may contain zero bytes, where a C string
    // would end.
    const std::string body(reinterpret_cast<const char*>(cipher.data()), static_cast<size_t>(cipher.size()));

    testsupport::LoopbackHttpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                             "\r\n\r\n" + body}});

    // Fetch the whole reply into memory, as the download worker does.
    lang::Ptr<io::ByteArrayInputStream> fetched;
    {
        // The HTTP stream lives only in this block; the in-memory copy must stand on its own
        // afterwards.
        net::HttpFileInputStream http(server.url("/levels/42.lua").c_str(), "");
        fetched = new io::ByteArrayInputStream(http);
    }
    // A short copy stops the test here, before it could show up as a confusing decryption failure.
    ASSERT_EQ(fetched->available(), static_cast<int>(body.size()));

    lang::Array<unsigned char> received(fetched->available());
    ASSERT_EQ(fetched->read(received.data(), received.size()), received.size());
    lang::Array<unsigned char> plain;
    ASSERT_TRUE(lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(key, received, plain));

    // plain is declared before both streams and so outlives them.
    io::ByteArrayInputStream archiveStream(plain.data(), plain.size());
    io::ZipFileInputStream zip(archiveStream, io::ZipFileInputStream::FILEFORMAT_7ZIP);
    ASSERT_EQ(zip.getEntryCount(), 1);
    lang::Ptr<io::ZipEntryInputStream> entry = zip.getEntryStream(0);
    lang::Array<char> text(entry->available());
    ASSERT_EQ(entry->read(text.data(), text.size()), text.size());

    // Declared after dir, so the root path is reset before the temporary folder object is
    // destroyed.
    RootPathReset reset;
    io::AppDataOutputStream::setRootPath(dir.path().c_str());
    {
        // The block ends the output stream before the file is read back below.
        io::AppDataOutputStream out("42.lua");
        out.write(text.data(), text.size());
    }
    EXPECT_EQ(archivetools::readFile(dir.file("42.lua")), level);
    EXPECT_EQ(server.requests().size(), 1u);
}
