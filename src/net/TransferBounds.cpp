/*
 * Decides when a transfer must stop and how long one poll may last; the socket's wait loop
 * alternates check() with waitMilliseconds().
 */
#include "net/TransferBounds.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "net/NetLimits.h"

namespace net
{

namespace
{

// Milliseconds from now until a time, rounded up so that a wait of that
// length never ends before it.
long long millisecondsUntil(TransferBounds::Clock::time_point end, TransferBounds::Clock::time_point now)
{
    if (end <= now)
        return 0;
    // 0.3 ms becomes 1; rounded down to 0, it would read as the step's end.
    return std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
}

} // namespace

void TransferBounds::check() const
{
    if (cancelled && cancelled())
        lang::throwError(lang::Exception(lang::Format("Transfer cancelled")));
    if (deadline != Clock::time_point::max() && Clock::now() >= deadline)
        lang::throwError(lang::Exception(lang::Format("Transfer passed its deadline")));
}

long long TransferBounds::waitMilliseconds(Clock::time_point stepEnd) const
{
    const Clock::time_point now = Clock::now();
    long long wait = millisecondsUntil(stepEnd, now);
    if (wait <= 0 || !bounded())
        return wait;
    if (wait > TRANSFER_CHECK_MS)
        wait = TRANSFER_CHECK_MS;
    if (deadline != Clock::time_point::max())
    {
        // With 10000 ms to stepEnd and 20 to the deadline, the wait goes from 10000 to 50 to 20. A
        // deadline reached just now gives 1, not 0, so that the caller loops back to check() and
        // reports the deadline instead of a time-out.
        const long long left = millisecondsUntil(deadline, now);
        if (left < wait)
            wait = left > 0 ? left : 1;
    }
    return wait;
}

} // net
