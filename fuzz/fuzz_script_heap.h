/*
 * fuzz_script_heap.h: for targets that keep one script machine (one menu
 * host) for every input instead of making a new one for each.
 *
 * The machine cuts its objects from pages of its own, which the leak
 * checker does not search, so what those objects hold (member blocks,
 * names, native data) looks lost to it while the machine lives; the pages
 * become search roots as the machine takes them. And what an input leaves
 * behind is collected at its end, so that an input frees what it made:
 * the fuzzer looks for a leak only after an input that did not.
 */
#ifndef KIVO_FUZZ_SCRIPT_HEAP_H
#define KIVO_FUZZ_SCRIPT_HEAP_H

#include "adhoc/adhoc_testing.h"
#include "platform/host/host.h"

#include <sanitizer/lsan_interface.h>

/* Pages of the machine made search roots so far. */
static int32_t fuzz_heap_roots;

/* After an input: its garbage collected, the machine's new pages shown to
 * the leak checker (each is one region of PLAT_PAGES_ALIGN bytes). */
static void fuzz_script_heap_settle(AdhocContext *ctx)
{
    ctx->gc_threshold = 0;
    adhoc_collect_garbage(ctx);
    for (; fuzz_heap_roots < ctx->region_count; fuzz_heap_roots++)
        __lsan_register_root_region(ctx->regions[fuzz_heap_roots], PLAT_PAGES_ALIGN);
}

#endif
