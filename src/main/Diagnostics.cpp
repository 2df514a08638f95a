/*
 * Each line is formatted once, and the same text goes to the debug output and then to the sink, if
 * one is set.
 */
#include "main/Diagnostics.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include <cstdarg>
#include <cstdio>

namespace entry
{

namespace
{

Diagnostics::Sink s_sink = nullptr;

} // namespace

void Diagnostics::printf(const char* format, ...)
{
    // Longer text is cut to 511 characters plus the NUL.
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // Goes through "%s" because a percent sign in the finished text must not be formatted again.
    lang::Debug::printf("%s", line);
    if (s_sink != nullptr)
        s_sink(line);
}

void Diagnostics::setSink(Sink sink)
{
    s_sink = sink;
}

void Diagnostics::reportThrowable(const char* line, const lang::Throwable& error)
{
    printf("%s", line);
    try
    {
        error.showExceptionDialog();
    }
    catch (...)
    {
        // The message could not be formatted: the line above stands alone.
    }
    fflush(stdout);
}

} // entry
