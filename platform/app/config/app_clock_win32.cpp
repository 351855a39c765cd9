/* app_clock_win32.cpp: the benchmark clocks on Windows. */
#include "platform/app/config/app_config.h"

#include <windows.h>

// Supplies process CPU time and a wall clock in seconds, with 0.0 for a failed query; this helper
// joins the two 32-bit halves of a FILETIME before scaling.
static double clock_filetime_seconds(const FILETIME *time)
{
    ULARGE_INTEGER ticks;
    ticks.LowPart = time->dwLowDateTime;
    ticks.HighPart = time->dwHighDateTime;
    return (double)ticks.QuadPart / 1e7; /* 100 ns units */
}

double app_process_cpu_seconds(void)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0.0;
    return clock_filetime_seconds(&kernel) + clock_filetime_seconds(&user);
}

double app_bench_clock_seconds(void)
{
    // The counter's start is arbitrary, so only the difference of two readings is a duration.
    LARGE_INTEGER frequency, counter;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0 || !QueryPerformanceCounter(&counter))
        return 0.0;
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}
