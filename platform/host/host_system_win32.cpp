/*
 * host_system_win32.cpp: the system's processor times and memory (Win32
 * back end).
 */
#include "platform/host/host.h"

#include <windows.h>

// Reads processor times and physical memory from Windows; outputs start at zero, so a failed call
// returns 0 with zeros.
static uint64_t file_time(const FILETIME &t)
{
    return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime;
}

int plat_system_times(uint64_t *idle, uint64_t *kernel, uint64_t *user)
{
    *idle = *kernel = *user = 0;
    FILETIME i, k, u;
    // Windows counts idle time inside the kernel time.
    if (!GetSystemTimes(&i, &k, &u))
        return 0;
    *idle = file_time(i);
    *kernel = file_time(k);
    *user = file_time(u);
    return 1;
}

int plat_memory_status(uint64_t *total, uint64_t *available)
{
    *total = *available = 0;
    MEMORYSTATUSEX status;
    // GlobalMemoryStatusEx fails unless the structure's size is set before the call.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    *total = status.ullTotalPhys;
    *available = status.ullAvailPhys;
    return 1;
}
