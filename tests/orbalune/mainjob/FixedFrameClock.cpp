// The clock of the game library's fixed-step build: each reading is one
// frame of 1/30 s (33334 microseconds, a hair over, so that every frame
// takes exactly one physics step) after the previous one, whatever the
// wall clock says. Installed when the library is loaded.
#include "main/FrameClock.h"

#include <cstdint>

namespace
{

std::uint64_t s_now = 0;

std::uint64_t nextFrame()
{
    s_now += 33334;
    return s_now;
}

struct Install
{
    Install()
    {
        entry::FrameClock::setSource(&nextFrame);
    }
} s_install;

} // namespace
