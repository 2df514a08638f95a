#ifndef NET_TRANSFERBOUNDS_H
#define NET_TRANSFERBOUNDS_H

#include <chrono>
#include <functional>

namespace net
{

/**
 * Limits of one whole transfer, beyond the time-out of each step: a
 * deadline for all of it, and a question, asked before every step and
 * while one waits, whether the transfer is still wanted. A socket with
 * bounds waits for the network in slices of at most TRANSFER_CHECK_MS, so
 * that a transfer ends soon after either is reached, however slowly (or
 * not at all) the server answers.
 */
struct TransferBounds
{
    typedef std::chrono::steady_clock Clock;

    /** When the whole transfer must have ended; Clock::time_point::max() for never. */
    Clock::time_point deadline = Clock::time_point::max();

    /** Answers true once the transfer is no longer wanted; empty: always wanted. */
    std::function<bool()> cancelled;

    /** Whether there is a deadline or a question at all. */
    bool bounded() const
    {
        return deadline != Clock::time_point::max() || static_cast<bool>(cancelled);
    }

    /**
     * Throws lang::Exception "Transfer cancelled" once the transfer is no
     * longer wanted, and "Transfer passed its deadline" once the deadline
     * has come.
     */
    void check() const;

    /**
     * How long to wait for the network at most before looking again: the
     * milliseconds until stepEnd, cut to the check slice and the deadline
     * when there are bounds (at least 1 while the deadline is ahead).
     * 0 or less once stepEnd has come.
     */
    long long waitMilliseconds(Clock::time_point stepEnd) const;
};

} // net

#endif // NET_TRANSFERBOUNDS_H
