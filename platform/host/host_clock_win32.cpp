/* host_clock_win32.cpp: the monotonic nanosecond clock and sleep (Win32). */
#include "platform/host/host.h"

#include <windows.h>

#include <time.h>

// Scales the performance counter to nanoseconds, sleeps, and splits Unix seconds into local
// calendar fields, returning 0 with zeros in the outputs when the conversion fails.
uint64_t plat_now_ns(void)
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    // Ticks per second: at 10,000,000 a count of 25,000,000 becomes 2,500,000,000 ns.
    QueryPerformanceFrequency(&frequency);
    /* Computed in double precision as the frame timing expects. */
    return uint64_t(double(counter.QuadPart) * 1000000000.0 / double(frequency.QuadPart));
}

void plat_sleep_ms(uint32_t milliseconds) { Sleep(milliseconds); }

int plat_local_date(int64_t seconds, int32_t *year, int32_t *month, int32_t *day)
{
    struct tm tm;
    __time64_t t = seconds;
    int ok = _localtime64_s(&tm, &t) == 0;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    if (year)
        *year = ok ? tm.tm_year + 1900 : 0;
    if (month)
        *month = ok ? tm.tm_mon + 1 : 0;
    if (day)
        *day = ok ? tm.tm_mday : 0;
    return ok;
}

int plat_local_clock(int64_t seconds, int32_t *hour, int32_t *minute)
{
    struct tm tm;
    __time64_t t = seconds;
    int ok = _localtime64_s(&tm, &t) == 0;
    if (hour)
        *hour = ok ? tm.tm_hour : 0;
    if (minute)
        *minute = ok ? tm.tm_min : 0;
    return ok;
}
