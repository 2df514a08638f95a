#ifndef LANG_SYSTEM_H
#define LANG_SYSTEM_H

#include <cstdint>

namespace lang
{

/** The wall clock (time of day since the epoch). */
class System
{
public:
    /** Seconds * 1000 + microseconds / 1000 of the time of day. */
    static std::int64_t currentTimeMillis();

    /** Seconds * 1000000 + microseconds of the time of day. */
    static std::int64_t currentTimeMicros();

    System() = delete;
};

} // lang

#endif // LANG_SYSTEM_H
