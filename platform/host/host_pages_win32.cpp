/*
 * host_pages_win32.cpp: memory straight from the system, by VirtualAlloc.
 * Large pages need a privilege ordinary users lack, so they are not asked
 * for.
 */
#include "platform/host/host.h"

#include <stdint.h>
#include <windows.h>

void *plat_pages_alloc(size_t bytes, int large)
{
    (void)large;
    if (bytes == 0 || bytes % PLAT_PAGES_ALIGN != 0 || bytes > SIZE_MAX - PLAT_PAGES_ALIGN)
        return nullptr;
    /* An aligned address is found by reserving a span one alignment longer
     * and giving it back; another thread may take the address in between,
     * so a few tries are made. */
    for (int attempt = 0; attempt < 8; attempt++) {
        void *raw = VirtualAlloc(nullptr, bytes + PLAT_PAGES_ALIGN, MEM_RESERVE, PAGE_NOACCESS);
        if (!raw)
            return nullptr;
        uintptr_t start = ((uintptr_t)raw + PLAT_PAGES_ALIGN - 1) & ~(uintptr_t)(PLAT_PAGES_ALIGN - 1);
        VirtualFree(raw, 0, MEM_RELEASE);
        void *pages = VirtualAlloc((void *)start, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (pages)
            return pages;
    }
    return nullptr;
}

void plat_pages_free(void *pages, size_t bytes)
{
    (void)bytes;
    if (pages)
        VirtualFree(pages, 0, MEM_RELEASE);
}
