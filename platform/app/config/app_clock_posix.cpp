/* app_clock_posix.cpp: the benchmark clocks on POSIX hosts. */
#include "platform/app/config/app_config.h"

#include <sys/resource.h>
#include <time.h>

// Reads CPU time, user and system summed over all threads of the process, and a monotonic wall
// clock, both in seconds; a failed call gives 0.0.
double app_process_cpu_seconds(void)
{
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0.0;
    return (double)usage.ru_utime.tv_sec + (double)usage.ru_stime.tv_sec +
           ((double)usage.ru_utime.tv_usec + (double)usage.ru_stime.tv_usec) / 1e6;
}

double app_bench_clock_seconds(void)
{
    // Monotonic time has an arbitrary start, so only differences mean anything.
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0.0;
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}
