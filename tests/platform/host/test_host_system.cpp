/* The system's processor times and memory: readings that only grow, idle
 * inside the kernel's share as Windows counts it, and the memory the
 * kernel reports in /proc/meminfo (where the host has that file). */
#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <stdio.h>

namespace {

/* MemTotal in bytes, 0 when the file is not there. */
uint64_t meminfo_total(void)
{
    FILE *f = fopen("/proc/meminfo", "r");
    if (!f)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (fgets(line, sizeof line, f) && sscanf(line, "MemTotal: %llu", &kib) != 1) {
    }
    fclose(f);
    return (uint64_t)kib * 1024u;
}

TEST(HostSystem, ProcessorTimesAndMemory)
{
    uint64_t idle[2], kernel[2], user[2];
    ASSERT_TRUE(plat_system_times(&idle[0], &kernel[0], &user[0]));
    volatile double spin = 0;
    for (int i = 0; i < 20000000; i++)
        spin = spin + 1e-9 * i;
    ASSERT_TRUE(plat_system_times(&idle[1], &kernel[1], &user[1]));
    EXPECT_GT(kernel[0] + user[0], 0u);
    EXPECT_GE(kernel[0], idle[0]) << "the kernel's time holds the idle time";
    EXPECT_GE(idle[1], idle[0]);
    EXPECT_GE(kernel[1], kernel[0]);
    EXPECT_GE(user[1], user[0]);
    EXPECT_GT(kernel[1] + user[1], kernel[0] + user[0]) << "time went by on the processors";

    uint64_t total = 0, available = 0;
    ASSERT_TRUE(plat_memory_status(&total, &available));
    EXPECT_GT(total, 64ull << 20);
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, total);
    uint64_t proc = meminfo_total();
    if (proc) {
        EXPECT_NEAR((double)total, (double)proc, 0.1 * 1073741824.0);
    }
}

} // namespace
