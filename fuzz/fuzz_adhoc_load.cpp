/*
 * fuzz_adhoc_load: arbitrary bytes as a compiled script. Loads them, runs
 * the top level under the instruction budget, then calls every callable
 * the script left in the root module with a few arguments (which reaches
 * the built-in methods through scripts), and collects.
 */
#include "adhoc/adhoc.h"
#include "fuzz_adhoc_frames.h"

#include <stddef.h>
#include <stdint.h>

static void fuzz_sink(void *, const char *) {}

static int32_t fuzz_print(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    adhoc_make_nil(out);
    return 0;
}

/* Modules and maps are linear lists, so a loop that adds members runs in
 * quadratic time within the million-instruction budget. The pump (every
 * 1024th instruction) ends each entry after 16 calls: enough to reach every
 * path, short enough for the fuzzer's time limit. */
static int fuzz_pumps;

static void fuzz_pump(void *user)
{
    if (++fuzz_pumps >= 16)
        adhoc_set_budget(static_cast<AdhocContext *>(user), 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char error[128];
    AdhocCodeUnit *unit = adhoc_load_script(data, size, error, sizeof error);
    if (!unit)
        return 0;
    if (!fuzz_frames_small(unit, 0)) {
        adhoc_free_script(unit);
        return 0;
    }
    AdhocContext *ctx = adhoc_create();
    adhoc_set_error_sink(ctx, fuzz_sink, nullptr);
    adhoc_set_pump(ctx, fuzz_pump, ctx);
    fuzz_pumps = 0;
    AdhocObject *root = adhoc_root_module(ctx);
    AdhocValue print;
    adhoc_make_native_byref(&print, ctx, "print", fuzz_print, nullptr, 2);
    adhoc_set_member(ctx, root, "print", &print);
    adhoc_run_script(ctx, unit);

    AdhocValue args[3];
    adhoc_make_int(&args[0], 3);
    adhoc_make_string(&args[1], ctx, "%d{0}x");
    adhoc_make_double(&args[2], -1.5);
    /* every call from here is an outermost entry with a whole budget of
     * its own, so only a few are made */
    for (int32_t i = 0; i < adhoc_count(root) && i < 8; i++) {
        AdhocValue member, out;
        adhoc_item_at(&member, root, i);
        fuzz_pumps = 0;
        adhoc_call(ctx, &member, 0, args, &out);
        fuzz_pumps = 0;
        adhoc_call(ctx, &member, 3, args, &out);
    }
    adhoc_set_budget(ctx, 0);
    adhoc_collect_garbage(ctx);
    adhoc_destroy(ctx);
    return 0;
}
