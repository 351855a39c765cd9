/* host_clock_win32.cpp: the monotonic nanosecond clock and sleep (Win32). */
#include "platform/host/host.h"

#include <windows.h>

uint64_t plat_now_ns(void)
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    /* Computed in double precision as the frame timing expects. */
    return uint64_t(double(counter.QuadPart) * 1000000000.0 / double(frequency.QuadPart));
}

void plat_sleep_ms(uint32_t milliseconds) { Sleep(milliseconds); }
