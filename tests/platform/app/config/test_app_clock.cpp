/* The benchmark clocks advance with time and work. */
#include "platform/app/config/app_config.h"

#include "platform/host/host.h"

#include <gtest/gtest.h>

// Reads the wall clock around a sleep and the process clock around a busy loop, and expects both
// to have advanced.
TEST(AppClocks, AdvanceWithTimeAndWork)
{
    double wall0 = app_bench_clock_seconds(), cpu0 = app_process_cpu_seconds();
    ASSERT_GT(wall0, 0.0);
    plat_sleep_ms(30);
    double wall1 = app_bench_clock_seconds();
    // Leaves 5 ms for a sleep that ends early.
    EXPECT_GE(wall1 - wall0, 0.025);
    EXPECT_LT(wall1 - wall0, 30.0);

    // Being volatile keeps the compiler from dropping the loop.
    volatile uint64_t sum = 0;
    double cpu1 = cpu0;
    for (uint64_t i = 0; cpu1 - cpu0 < 0.02 && i < 20000000000ull; i++) {
        sum = sum + i * i;
        // Reads the clock once in 2^20 rounds.
        if ((i & 0xFFFFF) == 0)
            cpu1 = app_process_cpu_seconds();
    }
    EXPECT_GE(cpu1 - cpu0, 0.02) << "busy work shows as process time";
}
