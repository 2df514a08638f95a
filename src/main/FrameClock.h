#ifndef MAIN_FRAMECLOCK_H
#define MAIN_FRAMECLOCK_H

#include <cstdint>

namespace entry
{

/**
 * The microsecond clock of the frame driver and the time step taken from
 * it. The clock is the wall clock unless a test build installs its own
 * source.
 */
class FrameClock
{
public:
    /** A clock: microseconds, unsigned. */
    typedef std::uint64_t (*Source)();

    /** The longest step, in seconds: a longer gap (a pause, a stall) advances this much. */
    static constexpr float MAX_STEP = 0.1f;

    /** The current time of the installed source. */
    static std::uint64_t now();

    /** Installs a source; null restores the wall clock. */
    static void setSource(Source source);

    /**
     * The step from previous to now in seconds, within 0 to MAX_STEP. The
     * difference is taken signed, so a clock that went backwards (or was
     * set back) gives 0 rather than a wrapped-around huge value.
     */
    static float step(std::uint64_t previous, std::uint64_t now);

    FrameClock() = delete;
};

} // entry

#endif // MAIN_FRAMECLOCK_H
