/*
 * Reads the wall clock through gettimeofday and folds seconds and microseconds into one 64-bit
 * count, widening before multiplying so that it cannot overflow.
 */
#include "lang/System.h"
#include <sys/time.h>

namespace lang
{

std::int64_t System::currentTimeMillis()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<std::int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

std::int64_t System::currentTimeMicros()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<std::int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

} // lang
