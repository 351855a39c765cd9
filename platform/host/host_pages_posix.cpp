/*
 * host_pages_posix.cpp: memory straight from the system, by mmap; large
 * pages are asked for with madvise where the system has that advice.
 */
#include "platform/host/host.h"

#include <stdint.h>
#include <sys/mman.h>

void *plat_pages_alloc(size_t bytes, int large)
{
    if (bytes == 0 || bytes % PLAT_PAGES_ALIGN != 0 || bytes > SIZE_MAX - PLAT_PAGES_ALIGN)
        return nullptr;
    /* a span one alignment longer holds an aligned block; the rest goes back */
    size_t span = bytes + PLAT_PAGES_ALIGN;
    void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    uintptr_t start = ((uintptr_t)raw + PLAT_PAGES_ALIGN - 1) & ~(uintptr_t)(PLAT_PAGES_ALIGN - 1);
    size_t head = start - (uintptr_t)raw, tail = span - head - bytes;
    if (head)
        munmap(raw, head);
    if (tail)
        munmap((char *)start + bytes, tail);
#ifdef MADV_HUGEPAGE
    if (large)
        madvise((void *)start, bytes, MADV_HUGEPAGE);
#else
    (void)large;
#endif
    return (void *)start;
}

void plat_pages_free(void *pages, size_t bytes)
{
    if (pages)
        munmap(pages, bytes);
}
