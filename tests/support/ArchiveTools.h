#ifndef TESTS_SUPPORT_ARCHIVETOOLS_H
#define TESTS_SUPPORT_ARCHIVETOOLS_H

// Test archives made at test time with Debian's 7-Zip and zip tools inside
// a temporary folder.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace archivetools
{
    typedef std::map<std::string, std::string> Files;

    inline std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    inline void writeFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), (std::streamsize)bytes.size());
    }

    // Text that compresses, but not to nothing: words drawn from a small
    // vocabulary by a fixed generator.
    inline std::string sampleText(int bytes, unsigned seed)
    {
        static const char* const words[] = {"block", "joint", "star", "level", "--", "=", "1.5", "\n",
                                            "physics", "sprite", "theme", "x", "y", "angle"};
        std::mt19937 rng(seed);
        std::string out;
        while ((int)out.size() < bytes)
        {
            out += words[rng() % (sizeof(words) / sizeof(words[0]))];
            out += ' ';
        }
        out.resize(bytes);
        return out;
    }

    inline std::string randomBytes(int bytes, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::string out((size_t)bytes, '\0');
        for (char& c : out)
            c = (char)(unsigned char)rng();
        return out;
    }

    // The 7-Zip command line tool: "7z" where installed under that name,
    // else Debian's "7zz".
    inline std::string sevenZipTool()
    {
        for (const char* name : {"7z", "7zz", "7za"})
        {
            const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0)
                return name;
        }
        return "";
    }

    inline bool run(const std::string& command)
    {
        return std::system(command.c_str()) == 0;
    }

    // Writes the files (and the folders, named with a trailing '/') into a
    // folder of dir and archives all of it with 7-Zip and the given switches;
    // returns the archive's bytes.
    inline std::string make7z(const testsupport::TempDir& dir, const Files& files, const std::string& switches,
                              const std::string& archiveName = "out.7z")
    {
        const std::string tool = sevenZipTool();
        if (tool.empty())
        {
            ADD_FAILURE() << "The 7-Zip tool (Debian package 7zip) is not installed";
            return "";
        }
        const std::string src = dir.file("src-" + archiveName);
        std::filesystem::create_directories(src);
        for (const auto& f : files)
        {
            if (!f.first.empty() && f.first.back() == '/')
                std::filesystem::create_directories(src + "/" + f.first);
            else
                writeFile(src + "/" + f.first, f.second);
        }
        // 7-Zip's own wildcard: everything in the folder, recursively.
        const std::string archive = dir.file(archiveName);
        const std::string cmd = "cd '" + src + "' && " + tool + " a -t7z -bso0 -bsp0 -bse0 -y " + switches +
                                " '" + archive + "' '*'";
        EXPECT_TRUE(run(cmd)) << cmd;
        return readFile(archive);
    }

    // The same with zip, which gets every name listed (a folder name adds
    // the folder's own entry only); switches such as -0 or -9.
    inline std::string makeZip(const testsupport::TempDir& dir, const Files& files, const std::string& switches,
                               const std::string& archiveName = "out.zip")
    {
        const std::string src = dir.file("src-" + archiveName);
        std::filesystem::create_directories(src);
        std::string names;
        for (const auto& f : files)
        {
            if (!f.first.empty() && f.first.back() == '/')
                std::filesystem::create_directories(src + "/" + f.first);
            else
                writeFile(src + "/" + f.first, f.second);
            names += " '" + f.first + "'";
        }
        const std::string archive = dir.file(archiveName);
        const std::string cmd = "cd '" + src + "' && zip -q -X " + switches + " '" + archive + "'" + names;
        EXPECT_TRUE(run(cmd)) << cmd;
        return readFile(archive);
    }
}

#endif // TESTS_SUPPORT_ARCHIVETOOLS_H
