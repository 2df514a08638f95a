/*
 * Makes a new directory for a test and deletes it with its contents when the object is destroyed.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport
{
    TempDir::TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/orbalune-test-XXXXXX";
        // mkdtemp replaces the X's inside pattern itself, so pattern then holds the real name.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed for " + pattern);
        m_path = pattern;
    }

    TempDir::~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

    std::string TempDir::file(const std::string& name) const
    {
        return m_path + "/" + name;
    }
}
