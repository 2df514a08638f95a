#include "pf/Report.h"
#include "lang/Debug.h"
#include <cstdarg>
#include <cstdio>

namespace pf
{

namespace
{

Report::Sink s_sink = nullptr;

} // namespace

void Report::printf(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    lang::Debug::printf("%s", line);
    if (s_sink != nullptr)
        s_sink(line);
}

void Report::setSink(Sink sink)
{
    s_sink = sink;
}

void Report::printMessage(const char* prefix, const lang::Throwable& error)
{
    try
    {
        printf("%s: %s\n", prefix, error.getMessage().format().c_str());
    }
    catch (...)
    {
        printf("%s: (no message)\n", prefix);
    }
}

} // pf
