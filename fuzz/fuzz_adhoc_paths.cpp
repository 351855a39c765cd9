/*
 * fuzz_adhoc_paths: arbitrary bytes as a compiled script, run twice: once
 * on the fast path (instruction groups, cached global reads, calls in the
 * instruction loop) and once on the plain path (every instruction in its
 * general form). Both runs must leave the same trace: every diagnostic,
 * the state at every pump, the results, the budget left, the location and
 * the texts of what the script left in the root module. A difference
 * aborts.
 */
#include "adhoc/adhoc_testing.h"
#include "fuzz_adhoc_frames.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

struct FuzzRun {
    AdhocContext *ctx;
    std::string trace;
    int pumps;
};

static void fuzz_sink(void *user, const char *text)
{
    static_cast<FuzzRun *>(user)->trace.append(text).append("\n");
}

static void fuzz_state(FuzzRun *run, const char *what)
{
    AdhocContext *ctx = run->ctx;
    char line[256];
    snprintf(line, sizeof line, "%s: budget %u at %s:%u stack %d scopes %d depth %d objects %llu\n", what,
             (unsigned)ctx->budget, ctx->source_name ? ctx->source_name : "?", (unsigned)ctx->line,
             (int)ctx->stack_count, (int)ctx->scope_count, (int)ctx->depth,
             (unsigned long long)adhoc_object_count(ctx));
    run->trace += line;
}

/* ends each entry after 16 pumps, so loops that grow lists stay short */
static void fuzz_pump(void *user)
{
    FuzzRun *run = static_cast<FuzzRun *>(user);
    fuzz_state(run, "pump");
    if (++run->pumps >= 16)
        adhoc_set_budget(run->ctx, 0);
}

/* stores its second argument (passed unresolved) through its first */
static int32_t fuzz_keep(AdhocContext *ctx, AdhocObject *, void *, int32_t argc, AdhocValue *argv, AdhocValue *out)
{
    if (argc >= 2)
        adhoc_assign_ref(ctx, &argv[0], &argv[1]);
    adhoc_make_int(out, argc);
    return 0;
}

static int32_t fuzz_fail(AdhocContext *ctx, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *)
{
    return adhoc_error(ctx, "refused");
}

static void fuzz_root(FuzzRun *run)
{
    AdhocObject *root = adhoc_root_module(run->ctx);
    for (int32_t i = 0; i < adhoc_count(root); i++) {
        AdhocValue v;
        adhoc_item_at(&v, root, i);
        char buffer[64];
        const char *text = v.tag == ADHOC_OBJECT && !adhoc_string_chars(&v) ? "object"
                                                                             : adhoc_value_to_text(&v, buffer, sizeof buffer);
        run->trace.append(adhoc_member_name_at(root, i)).append("=").append(std::to_string(v.tag)).append(":");
        run->trace.append(text, adhoc_string_chars(&v) ? (size_t)adhoc_string_length(&v) : strlen(text)).append("\n");
    }
}

static std::string fuzz_trace(const uint8_t *data, size_t size, int plain)
{
    AdhocCodeUnit *unit = adhoc_load_script(data, size, nullptr, 0);
    FuzzRun run = {adhoc_create(), std::string(), 0};
    run.ctx->plain_code = plain;
    adhoc_set_error_sink(run.ctx, fuzz_sink, &run);
    adhoc_set_pump(run.ctx, fuzz_pump, &run);
    AdhocObject *root = adhoc_root_module(run.ctx);
    AdhocValue v;
    adhoc_make_native_byref(&v, run.ctx, "keep", fuzz_keep, nullptr, 3);
    adhoc_set_member(run.ctx, root, "keep", &v);
    adhoc_make_native(&v, run.ctx, "fail", fuzz_fail, nullptr);
    adhoc_set_member(run.ctx, root, "fail", &v);
    run.trace += "run " + std::to_string(adhoc_run_script(run.ctx, unit)) + "\n";
    fuzz_state(&run, "after");

    AdhocValue args[3];
    adhoc_make_int(&args[0], 3);
    adhoc_make_string(&args[1], run.ctx, "%d{0}x");
    adhoc_make_double(&args[2], -1.5);
    for (int32_t i = 0; i < adhoc_count(root) && i < 8; i++) {
        AdhocValue member, out;
        adhoc_item_at(&member, root, i);
        for (int32_t argc : {0, 3}) {
            run.pumps = 0;
            run.trace += "call " + std::to_string(adhoc_call(run.ctx, &member, argc, args, &out)) + "\n";
            fuzz_state(&run, "after call");
        }
    }
    fuzz_root(&run);
    adhoc_set_budget(run.ctx, 0);
    adhoc_collect_garbage(run.ctx);
    fuzz_state(&run, "collected");
    adhoc_destroy(run.ctx);
    return run.trace;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AdhocCodeUnit *unit = adhoc_load_script(data, size, nullptr, 0);
    if (!unit)
        return 0;
    int small = fuzz_frames_small(unit, 0);
    adhoc_free_script(unit);
    if (!small)
        return 0;
    std::string fast = fuzz_trace(data, size, 0), plain = fuzz_trace(data, size, 1);
    if (fast != plain) {
        fprintf(stderr, "fast path:\n%s\nplain path:\n%s\n", fast.c_str(), plain.c_str());
        abort();
    }
    return 0;
}
