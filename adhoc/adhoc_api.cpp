/*
 * adhoc_api.cpp: the host interface. Context creation and destruction,
 * native functions and classes, host hooks, and the diagnostic channel.
 */
#include "adhoc/adhoc_local.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Sets up and tears down a script machine and gives the host its side of it: callbacks wrapped as
// script values, hooks, and the way error text gets out. adhoc_create interns its fixed names
// before making the root module, which is named with one of them. Natives made here are run later
// by adhoc_invoke. Errors and warnings get the context's current source name and line in front and
// pass through adhoc_report to the host's sink or, without one, to stderr.
AdhocContext *adhoc_create(void)
{
    AdhocContext *ctx = (AdhocContext *)calloc(1, sizeof(AdhocContext));
    if (!ctx)
        return nullptr;
    ctx->gc_threshold = ADHOC_MIN_THRESHOLD;
    ctx->last_eval_index = -1;
    ctx->name_empty = adhoc_intern(ctx, "");
    ctx->name_value = adhoc_intern(ctx, "value");
    ctx->name_init = adhoc_intern(ctx, "__init__");
    ctx->name_index = adhoc_intern(ctx, "[]");
    ctx->name_to_int = adhoc_intern(ctx, "toInt");
    ctx->name_to_float = adhoc_intern(ctx, "toFloat");
    ctx->name_to_string = adhoc_intern(ctx, "toString");
    ctx->name_define_static = adhoc_intern(ctx, "defineStatic");
    ctx->name_clear_static = adhoc_intern(ctx, "clearStatic");
    ctx->name_defined = adhoc_intern(ctx, "defined");
    ctx->root = adhoc_new_scope(ctx, ctx->name_empty, nullptr, ADHOC_SUB_MODULE);
    AdhocValue array;
    adhoc_make_native(&array, ctx, "Array", adhoc_native_array, nullptr);
    adhoc_define_member(ctx->root, adhoc_intern(ctx, "Array"), &array);
    return ctx;
}

void adhoc_destroy(AdhocContext *ctx)
{
    if (!ctx)
        return;
    // Objects go first, while the units, stacks and interned names they may refer to still exist.
    adhoc_free_all_objects(ctx);
    for (int32_t i = 0; i < ctx->unit_count; i++)
        adhoc_free_script(ctx->units[i]);
    free(ctx->units);
    free(ctx->stack);
    free(ctx->scopes);
    free(ctx->pinned);
    adhoc_heap_release(ctx);
    adhoc_frame_stack_free(ctx);
    adhoc_intern_table_free(&ctx->names);
    adhoc_intern_table_free(&ctx->reported);
    free(ctx);
}

AdhocObject *adhoc_root_module(AdhocContext *ctx)
{
    return ctx ? ctx->root : nullptr;
}

/* --- natives --- */

void adhoc_make_native(AdhocValue *out, AdhocContext *ctx, const char *name, AdhocNativeFn callback, void *data)
{
    adhoc_make_object_value(out, adhoc_new_native_object(ctx, name, callback, data, 0, 0));
}

void adhoc_make_native_byref(AdhocValue *out, AdhocContext *ctx, const char *name, AdhocNativeFn callback,
                             void *data, uint32_t mask)
{
    adhoc_make_object_value(out, adhoc_new_native_object(ctx, name, callback, data, mask, 0));
}

// The callback is stored as the class's __init__, so adhoc_instantiate finds it like a scripted
// constructor: its out value is dropped and a negative result fails the construction. The class is
// entered in no scope here; the host has to define it where scripts should find it.
AdhocObject *adhoc_new_native_class(AdhocContext *ctx, const char *name, AdhocNativeFn callback, void *data)
{
    AdhocObject *cls = adhoc_new_scope(ctx, adhoc_intern(ctx, name), nullptr, ADHOC_SUB_CLASS);
    AdhocValue init;
    adhoc_make_object_value(&init, adhoc_new_native_object(ctx, "__init__", callback, data, 0, 1));
    adhoc_define_member(cls, ctx->name_init, &init);
    return cls;
}

void adhoc_bind_method(AdhocValue *out, AdhocContext *ctx, AdhocObject *receiver, const AdhocValue *function)
{
    adhoc_make_object_value(out, adhoc_new_bound(ctx, receiver, function));
}

/* --- host hooks --- */

void adhoc_set_error_sink(AdhocContext *ctx, AdhocSinkFn sink, void *user)
{
    ctx->sink = sink;
    ctx->sink_user = user;
}

void adhoc_set_pump(AdhocContext *ctx, AdhocPumpFn pump, void *user)
{
    ctx->pump = pump;
    ctx->pump_user = user;
    ctx->pump_counter = 0;
}

// Returns the previous value so that a host can put it back. A run or function call entered at
// depth 0 resets the budget to ADHOC_BUDGET, so a value set here counts only while a script is
// running, for instance when set from a native.
uint32_t adhoc_set_budget(AdhocContext *ctx, uint32_t instructions)
{
    uint32_t old = ctx->budget;
    ctx->budget = instructions;
    return old;
}

void adhoc_set_host(AdhocContext *ctx, void *host)
{
    ctx->host = host;
}

void *adhoc_host(AdhocContext *ctx)
{
    return ctx ? ctx->host : nullptr;
}

/* --- diagnostics --- */

static void adhoc_deliver(AdhocContext *ctx, const char *text)
{
    if (ctx && ctx->sink)
        ctx->sink(ctx->sink_user, text);
    else
        fprintf(stderr, "adhoc: %s\n", text);
}

void adhoc_report(AdhocContext *ctx, const char *format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    adhoc_deliver(ctx, text);
}

static const char *adhoc_source(const AdhocContext *ctx)
{
    return ctx->source_name ? ctx->source_name : "?";
}

// The message is cut at 399 characters, which leaves 112 of the 511 that adhoc_report can hold for
// the position prefix. The constant -1 lets a caller report and fail in one return statement.
int adhoc_error(AdhocContext *ctx, const char *format, ...)
{
    char message[400];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    adhoc_report(ctx, "%s:%u: error: %s", adhoc_source(ctx), (unsigned)ctx->line, message);
    return -1;
}

void adhoc_warn(AdhocContext *ctx, const char *format, ...)
{
    char message[400], text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    snprintf(text, sizeof text, "%s:%u: %s", adhoc_source(ctx), (unsigned)ctx->line, message);
    /* a long-lived context whose warning text varies (an index, a
     * counter) would grow this table without end: past the limit it
     * starts over, so a text may be reported once more */
    if (ctx->reported.count >= ADHOC_REPORTED_LIMIT)
        adhoc_intern_table_free(&ctx->reported);
    int added = 0;
    adhoc_intern_table_get(&ctx->reported, text, &added);
    // The line is part of the compared text, so one message from two lines is reported twice. It
    // is passed through "%s" because a percent sign in it must not be read as a format.
    if (added)
        adhoc_report(ctx, "%s", text);
}
