/* host_clock_posix.cpp: the monotonic nanosecond clock and sleep (POSIX). */
#include "platform/host/host.h"

#include <errno.h>
#include <time.h>

// Reads the monotonic clock, sleeps, and splits Unix seconds into local calendar fields; the
// functions share no state, and the two calendar calls report failure by returning 0 with zeros in
// the outputs.
uint64_t plat_now_ns(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

void plat_sleep_ms(uint32_t milliseconds)
{
    struct timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = long(milliseconds % 1000) * 1000000L;
    // An interrupted nanosleep writes the unslept time back into ts, so the next round sleeps only
    // the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int plat_local_date(int64_t seconds, int32_t *year, int32_t *month, int32_t *day)
{
    struct tm tm;
    time_t t = time_t(seconds);
    // The cast back catches seconds that a narrower time_t cannot hold.
    int ok = int64_t(t) == seconds && localtime_r(&t, &tm) != nullptr;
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
    time_t t = time_t(seconds);
    int ok = int64_t(t) == seconds && localtime_r(&t, &tm) != nullptr;
    if (hour)
        *hour = ok ? tm.tm_hour : 0;
    if (minute)
        *minute = ok ? tm.tm_min : 0;
    return ok;
}
