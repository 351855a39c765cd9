/*
 * host_system_posix.cpp: the system's processor times and memory (POSIX
 * back end, from the Linux kernel's /proc files and sysinfo). The files
 * are read into stack buffers: a caller samples them every frame or so
 * and must not allocate.
 */
#include "platform/host/host.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/sysinfo.h>
#include <unistd.h>

/* The start of a /proc file, NUL-terminated; the length read or -1. */
static long read_head(const char *path, char *buffer, size_t size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t have = 0;
    while (have + 1 < size) {
        ssize_t n = read(fd, buffer + have, size - 1 - have);
        if (n <= 0)
            break;
        have += (size_t)n;
    }
    close(fd);
    buffer[have] = 0;
    return (long)have;
}

int plat_system_times(uint64_t *idle, uint64_t *kernel, uint64_t *user)
{
    *idle = *kernel = *user = 0;
    char text[512];
    if (read_head("/proc/stat", text, sizeof text) < 5 || memcmp(text, "cpu ", 4) != 0)
        return 0;
    /* user nice system idle iowait irq softirq steal, in clock ticks */
    uint64_t v[8] = {0};
    const char *p = text + 4;
    int fields = 0;
    for (; fields < 8; fields++) {
        char *end = nullptr;
        unsigned long long value = strtoull(p, &end, 10);
        if (end == p)
            break;
        v[fields] = value;
        p = end;
    }
    if (fields < 4)
        return 0;
    *idle = v[3] + v[4];
    *kernel = v[2] + v[5] + v[6] + *idle;
    *user = v[0] + v[1] + v[7];
    return 1;
}

/* MemAvailable of /proc/meminfo in bytes (the kernel's estimate of what
 * programs can have without swapping, as Windows reports it), 0 when the
 * kernel is too old to give it. */
static uint64_t meminfo_available(void)
{
    char text[1024];
    if (read_head("/proc/meminfo", text, sizeof text) <= 0)
        return 0;
    const char *at = strstr(text, "\nMemAvailable:");
    if (!at)
        return 0;
    char *end = nullptr;
    unsigned long long kib = strtoull(at + 14, &end, 10);
    return end == at + 14 ? 0 : (uint64_t)kib * 1024u;
}

int plat_memory_status(uint64_t *total, uint64_t *available)
{
    *total = *available = 0;
    struct sysinfo info;
    if (sysinfo(&info) != 0 || info.totalram == 0)
        return 0;
    uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    *total = (uint64_t)info.totalram * unit;
    uint64_t estimate = meminfo_available();
    *available = estimate ? estimate : ((uint64_t)info.freeram + (uint64_t)info.bufferram) * unit;
    if (*available > *total)
        *available = *total;
    return 1;
}
