// Opening a 7z archive held in memory and extracting a 1 MiB entry, as the
// game does with its decrypted level and script archives. The archive is
// made at start-up with the 7-Zip tool in a temporary folder.
#include "io/ByteArrayInputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Ptr.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace
{
    // Measures the 7z reader on archives held in memory: opening alone, opening plus one 1 MiB
    // entry under LZMA2 or LZMA, and opening plus 16 small entries of a solid block. Each archive
    // is built on first use by its accessor, which passes switches and a file count to makeArchive
    // and keeps the bytes in a local static. Each timed pass rewinds one stream and constructs a
    // new reader on it, so the cost of opening is part of every figure. The entry size is also the
    // byte count behind the reported rates.
    const int s_entrySize = 1 << 20;

    // Tries the names in order and returns the first one the shell can find; throws when none is
    // there.
    std::string sevenZipTool()
    {
        for (const char* name : {"7z", "7zz", "7za"})
        {
            // Only the exit status matters, so the output is discarded and a missing name prints
            // nothing.
            const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0)
                return name;
        }
        throw std::runtime_error("the 7-Zip tool (Debian package 7zip) is not installed");
    }

    // Script-like text: compresses about as well as the game's Lua files.
    std::string scriptText(int bytes, unsigned seed)
    {
        static const char* const words[] = {"local", "function", "end", "if", "then", "return", "block",
                                            "x", "=", "1.5", "\n", "self.", "(", ")", "angle", "--"};
        std::mt19937 rng(seed);
        std::string out;
        // The last word may run past the target; the resize below cuts the text to exactly the
        // requested length.
        while ((int)out.size() < bytes)
        {
            out += words[rng() % (sizeof(words) / sizeof(words[0]))];
            out += ' ';
        }
        out.resize((size_t)bytes);
        return out;
    }

    // Archive bytes made once: switches are 7-Zip's (method, solid mode).
    std::string makeArchive(const std::string& switches, int files)
    {
        const char* base = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both fall back to /tmp. The six X characters must end the
        // name, as mkdtemp replaces them in place and dir then holds the real folder name.
        std::string dir = std::string(base && *base ? base : "/tmp") + "/orbalune-bench-XXXXXX";
        if (!mkdtemp(&dir[0]))
            throw std::runtime_error("mkdtemp failed");
        for (int i = 0; i < files; ++i)
        {
            // The stream closes at the end of each pass, so the file is complete on disk before
            // 7-Zip runs.
            std::ofstream out(dir + "/entry" + std::to_string(i) + ".lua", std::ios::binary);
            // Each file has its own seed, so the entries are not copies of one another. The total
            // stays 1 MiB: 16 files get 1048576 / 16 = 65536 bytes each.
            const std::string text = scriptText(s_entrySize / files, (unsigned)i + 1);
            out.write(text.data(), (std::streamsize)text.size());
        }
        // Changing into the folder first keeps its path out of the command's file names. The
        // quotes around the pattern leave its expansion to 7-Zip instead of the shell.
        const std::string cmd = "cd '" + dir + "' && " + sevenZipTool() + " a -t7z -bso0 -bsp0 -bse0 " + switches +
                                " out.7z 'entry*.lua'";
        if (std::system(cmd.c_str()) != 0)
            throw std::runtime_error("7-Zip failed: " + cmd);
        std::ifstream in(dir + "/out.7z", std::ios::binary);
        // The extra parentheses around the first iterator stop this from being parsed as a
        // function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove_all(dir);
        return bytes;
    }

    const std::string& lzma2Archive()
    {
        static const std::string bytes = makeArchive("-m0=LZMA2", 1);
        return bytes;
    }

    const std::string& lzmaArchive()
    {
        static const std::string bytes = makeArchive("-m0=LZMA", 1);
        return bytes;
    }

    const std::string& solidArchive()
    {
        // Solid mode packs the files together, so the 16 entries share one compressed block.
        static const std::string bytes = makeArchive("-m0=LZMA2 -ms=on", 16);
        return bytes;
    }

    void openOnly(benchmark::State& state, const std::string& archive)
    {
        state.counters["archive_bytes"] = (double)archive.size();
        // The stream is made once and rewound: the reader's own work is measured.
        io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
        for (auto _ : state)
        {
            stream.seek(0, io::InputStream::SEEKMODE_BEGIN);
            io::ZipFileInputStream reader(stream, io::ZipFileInputStream::FILEFORMAT_7ZIP);
            benchmark::DoNotOptimize(reader.getEntryCount());
        }
    }

    // The time includes opening the archive; BM_Open7z shows that share for the LZMA2 bytes.
    void openAndRead(benchmark::State& state, const std::string& archive)
    {
        io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
        for (auto _ : state)
        {
            stream.seek(0, io::InputStream::SEEKMODE_BEGIN);
            io::ZipFileInputStream reader(stream, io::ZipFileInputStream::FILEFORMAT_7ZIP);
            lang::Ptr<io::ZipEntryInputStream> entry = reader.getEntryStream(0);
            benchmark::DoNotOptimize(entry->available());
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)s_entrySize);
    }
}

static void BM_Open7z(benchmark::State& state)
{
    openOnly(state, lzma2Archive());
}
BENCHMARK(BM_Open7z);

static void BM_OpenAndRead1MiBLzma2(benchmark::State& state)
{
    // The archive is built while the argument is evaluated, before the timed loop starts.
    openAndRead(state, lzma2Archive());
}
BENCHMARK(BM_OpenAndRead1MiBLzma2)->Unit(benchmark::kMillisecond);

static void BM_OpenAndRead1MiBLzma(benchmark::State& state)
{
    openAndRead(state, lzmaArchive());
}
BENCHMARK(BM_OpenAndRead1MiBLzma)->Unit(benchmark::kMillisecond);

// All 16 entries of one solid block of 1 MiB: decoded once, then served
// from the decoded-block cache.
static void BM_ReadSolidBlockOf16Entries(benchmark::State& state)
{
    const std::string& archive = solidArchive();
    io::ByteArrayInputStream stream(archive.data(), (int)archive.size());
    for (auto _ : state)
    {
        stream.seek(0, io::InputStream::SEEKMODE_BEGIN);
        io::ZipFileInputStream reader(stream, io::ZipFileInputStream::FILEFORMAT_7ZIP);
        for (int i = 0; i < reader.getEntryCount(); ++i)
        {
            lang::Ptr<io::ZipEntryInputStream> entry = reader.getEntryStream(i);
            benchmark::DoNotOptimize(entry->available());
        }
    }
    // The 16 entries of 65536 bytes add up to s_entrySize, so the rate compares with the
    // single-entry benchmarks.
    state.SetBytesProcessed(state.iterations() * (int64_t)s_entrySize);
}
BENCHMARK(BM_ReadSolidBlockOf16Entries)->Unit(benchmark::kMillisecond);
