/*
 * bench_heap.h: heap calls and page faults of a stretch of a benchmark
 * (one steady frame), for benchmarks that must show that a frame neither
 * allocates nor faults memory back in.
 *
 * The header replaces malloc, calloc, realloc, free and the plain forms of
 * operator new and delete for the whole program (include it from exactly
 * one file of a benchmark); they forward to the C library's allocator and,
 * while a count is open, count each call. A call is "ours" when it comes
 * straight from code linked into the executable (our libraries and the
 * benchmark) rather than from a shared library such as the GL driver, so
 * the driver's own habits show separately. Page faults come from
 * getrusage, for the process and for the calling thread.
 *
 * On Windows the four C functions are reached through the linker's
 * --wrap (bench/CMakeLists.txt links every benchmark that includes this
 * header so). Everything there is linked statically, SDL included, so
 * "ours" is every call from the program's image; the GL driver is the
 * host's under wine and is not seen at all. Windows counts page faults
 * for the process only: the thread's figure repeats the process's; wine
 * keeps no count, so both stay 0 there.
 * bench_heap_hold_trimming keeps the C library from handing freed heap
 * back to the system, where it does (glibc).
 */
#ifndef KIVO_BENCH_HEAP_H
#define KIVO_BENCH_HEAP_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#ifdef _WIN32
#define PSAPI_VERSION 2 /* the kernel32 entry, no extra library */
#include <windows.h>

#include <psapi.h>

extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);
void *__real_realloc(void *p, size_t size);
void __real_free(void *p);
extern IMAGE_DOS_HEADER __ImageBase;
}
#define bench_heap_real_malloc __real_malloc
#define bench_heap_real_calloc __real_calloc
#define bench_heap_real_realloc __real_realloc
#define bench_heap_real_free __real_free
#define bench_heap_malloc __wrap_malloc
#define bench_heap_calloc __wrap_calloc
#define bench_heap_realloc __wrap_realloc
#define bench_heap_free __wrap_free
#else
#include <malloc.h>
#include <sys/resource.h>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void __libc_free(void *p);
extern char __executable_start;
extern char etext;
}
#define bench_heap_real_malloc __libc_malloc
#define bench_heap_real_calloc __libc_calloc
#define bench_heap_real_realloc __libc_realloc
#define bench_heap_real_free __libc_free
#define bench_heap_malloc malloc
#define bench_heap_calloc calloc
#define bench_heap_realloc realloc
#define bench_heap_free free
#endif

struct BenchHeapCounts {
    uint64_t ours;          /* allocations made straight from our code */
    uint64_t all;           /* every allocation of the process */
    uint64_t all_bytes;     /* bytes asked for by all of them */
    uint64_t faults;        /* minor and major page faults of the process */
    uint64_t thread_faults; /* of the thread that counts */
};

static std::atomic<int> bench_heap_open;
static std::atomic<uint64_t> bench_heap_ours, bench_heap_all, bench_heap_bytes;

/* whether a call comes from the program's own code */
static inline int bench_heap_ours_at(const char *at)
{
#ifdef _WIN32
    const char *base = (const char *)&__ImageBase;
    const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)(base + __ImageBase.e_lfanew);
    return at >= base && at < base + nt->OptionalHeader.SizeOfImage;
#else
    return at >= &__executable_start && at < &etext;
#endif
}

static inline void bench_heap_note(void *caller, size_t size)
{
    if (!bench_heap_open.load(std::memory_order_relaxed))
        return;
    bench_heap_all.fetch_add(1, std::memory_order_relaxed);
    bench_heap_bytes.fetch_add(size, std::memory_order_relaxed);
    if (bench_heap_ours_at((const char *)caller))
        bench_heap_ours.fetch_add(1, std::memory_order_relaxed);
}

extern "C" {
void *bench_heap_malloc(size_t size) noexcept
{
    bench_heap_note(__builtin_return_address(0), size);
    return bench_heap_real_malloc(size);
}

void *bench_heap_calloc(size_t count, size_t size) noexcept
{
    bench_heap_note(__builtin_return_address(0), count * size);
    return bench_heap_real_calloc(count, size);
}

void *bench_heap_realloc(void *p, size_t size) noexcept
{
    bench_heap_note(__builtin_return_address(0), size);
    return bench_heap_real_realloc(p, size);
}

void bench_heap_free(void *p) noexcept
{
    bench_heap_real_free(p);
}
}

static inline void *bench_heap_new(void *caller, size_t size)
{
    bench_heap_note(caller, size);
    void *p = bench_heap_real_malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void *operator new(size_t size) { return bench_heap_new(__builtin_return_address(0), size); }
void *operator new[](size_t size) { return bench_heap_new(__builtin_return_address(0), size); }
void operator delete(void *p) noexcept { bench_heap_real_free(p); }
void operator delete[](void *p) noexcept { bench_heap_real_free(p); }
void operator delete(void *p, size_t) noexcept { bench_heap_real_free(p); }
void operator delete[](void *p, size_t) noexcept { bench_heap_real_free(p); }

static inline void bench_heap_faults(uint64_t *process, uint64_t *thread)
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    *process = *thread = counters.PageFaultCount;
#else
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    *process = (uint64_t)u.ru_minflt + (uint64_t)u.ru_majflt;
    getrusage(RUSAGE_THREAD, &u);
    *thread = (uint64_t)u.ru_minflt + (uint64_t)u.ru_majflt;
#endif
}

/* Freed heap stays with the process from now on. */
static inline void bench_heap_hold_trimming(void)
{
#ifndef _WIN32
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

/* Opens a count: `start` receives the counters at this moment. */
static inline void bench_heap_begin(BenchHeapCounts *start)
{
    bench_heap_faults(&start->faults, &start->thread_faults);
    start->ours = bench_heap_ours.load();
    start->all = bench_heap_all.load();
    start->all_bytes = bench_heap_bytes.load();
    bench_heap_open.store(1);
}

/* Closes the count opened with `start` and adds what happened since to
 * `sum`. */
static inline void bench_heap_end(const BenchHeapCounts *start, BenchHeapCounts *sum)
{
    bench_heap_open.store(0);
    uint64_t faults, thread_faults;
    bench_heap_faults(&faults, &thread_faults);
    sum->ours += bench_heap_ours.load() - start->ours;
    sum->all += bench_heap_all.load() - start->all;
    sum->all_bytes += bench_heap_bytes.load() - start->all_bytes;
    sum->faults += faults - start->faults;
    sum->thread_faults += thread_faults - start->thread_faults;
}

#endif
