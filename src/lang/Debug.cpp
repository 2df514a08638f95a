#include "lang/Debug.h"
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace lang
{

namespace
{

std::atomic<Debug::Sink> s_sink{nullptr};

} // namespace

void Debug::printf(const char* fmt, ...)
{
    // Diagnostics are switched off in this configuration; a test's sink
    // still sees them.
    const Sink sink = s_sink.load();
    if (sink == nullptr)
        return;
    char line[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(line, sizeof(line), fmt, args);
    va_end(args);
    sink(line);
}

void Debug::setSink(Sink sink)
{
    s_sink.store(sink);
}

const char* Debug::stripSourceFilename(const char* path)
{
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
