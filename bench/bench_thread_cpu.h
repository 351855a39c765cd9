/*
 * bench_thread_cpu.h: CPU time of the calling thread, for the benchmarks
 * that measure what the submitting thread spends on a frame.
 */
#ifndef KIVO_BENCH_THREAD_CPU_H
#define KIVO_BENCH_THREAD_CPU_H

#include <stdint.h>
#include <time.h>

#ifdef _WIN32
#include <windows.h>
#endif

static inline uint64_t thread_cpu_ns(void)
{
#ifdef _WIN32
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    uint64_t k = ((uint64_t)kernel.dwHighDateTime << 32) | kernel.dwLowDateTime;
    uint64_t u = ((uint64_t)user.dwHighDateTime << 32) | user.dwLowDateTime;
    return (k + u) * 100;
#else
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (uint64_t)t.tv_sec * 1000000000ull + (uint64_t)t.tv_nsec;
#endif
}

#endif
