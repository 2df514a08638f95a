/*
 * Formats printf-style diagnostics for one process-wide sink, which must copy any text it keeps,
 * because the pointer it gets leads into a buffer that ends with the printf call.
 */
#include "lang/Debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace lang
{

namespace
{

std::atomic<Debug::Sink> s_sink{nullptr};

} // namespace

void Debug::printf(const char* fmt, ...)
{
    // Diagnostics are switched off in this configuration unless a sink
    // listens.
    const Sink sink = s_sink.load(std::memory_order_acquire);
    if (sink == nullptr)
        return;
    char small[512];
    va_list args;
    va_start(args, fmt);
    const int needed = std::vsnprintf(small, sizeof(small), fmt, args);
    va_end(args);
    if (needed < 0)
        return;
    if (needed < static_cast<int>(sizeof(small)))
    {
        sink(small);
        return;
    }
    std::vector<char> large(static_cast<std::size_t>(needed) + 1);
    // The first pass used up the argument list, so it is started anew.
    va_start(args, fmt);
    std::vsnprintf(large.data(), large.size(), fmt, args);
    va_end(args);
    sink(large.data());
}

void Debug::setSink(Sink sink)
{
    s_sink.store(sink, std::memory_order_release);
}

const char* Debug::stripSourceFilename(const char* path)
{
    // For "a/b/c.cpp" the slashes end up at 3 and 1, giving "b/c.cpp" inside the caller's string.
    const char* last = nullptr;
    const char* secondLast = nullptr;
    for (const char* p = path; *p != 0; ++p)
    {
        if (*p == '/')
        {
            secondLast = last;
            last = p;
        }
    }
    return secondLast != nullptr ? secondLast + 1 : path;
}

} // namespace lang
