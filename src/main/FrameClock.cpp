/*
 * Supplies the time from a replaceable source that is never null, and turns two readings into a
 * bounded step.
 */
#include "main/FrameClock.h"
#include "lang/System.h"

namespace entry
{

namespace
{

std::uint64_t wallClock()
{
    return static_cast<std::uint64_t>(lang::System::currentTimeMicros());
}

FrameClock::Source s_source = &wallClock;

} // namespace

std::uint64_t FrameClock::now()
{
    return s_source();
}

void FrameClock::setSource(Source source)
{
    s_source = source != nullptr ? source : &wallClock;
}

float FrameClock::step(std::uint64_t previous, std::uint64_t now)
{
    // With previous 150 and now 100 the unsigned difference wraps, and the cast makes it -50,
    // which gives 0; 250000 gives 0.25, cut to 0.1.
    const std::int64_t micros = static_cast<std::int64_t>(now - previous);
    const float seconds = static_cast<float>(static_cast<float>(micros) * 0.000001);
    if (seconds < 0.0f)
        return 0.0f;
    if (seconds > MAX_STEP)
        return MAX_STEP;
    return seconds;
}

} // entry
