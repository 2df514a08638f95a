#include "lang/Debug.h"

namespace lang
{

void Debug::printf(const char*, ...)
{
    // Diagnostics are switched off in this configuration.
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
