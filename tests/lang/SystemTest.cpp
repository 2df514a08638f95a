/*
 * Checks that the two time functions of lang::System read one clock, by placing a microsecond
 * reading between two millisecond readings, and that this clock agrees with the system clock to
 * within a second.
 */
#include "lang/System.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdint>

TEST(SystemTest, MillisAndMicrosReadOneClock)
{
    const std::int64_t before = lang::System::currentTimeMillis();
    const std::int64_t micros = lang::System::currentTimeMicros();
    const std::int64_t after = lang::System::currentTimeMillis();
    EXPECT_LE(before, micros / 1000);
    EXPECT_LE(micros / 1000, after);

    // The clock is the time of day since the epoch.
    const std::int64_t wall = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LT(std::llabs(wall - after), 1000);
}
