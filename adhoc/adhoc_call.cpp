/*
 * adhoc_call.cpp: entries into the machine and the calling convention:
 * top-level runs, calls of functions, classes, bound methods and natives,
 * frames, and the stacks that every entry puts back.
 */
#include "adhoc/adhoc_local.h"

#include <stdlib.h>
#include <string.h>

// Runs scripts and calls values, keeping the machine's stacks balanced around each entry. Hosts
// enter by adhoc_run_script_in, adhoc_call or adhoc_call_method; both kinds of call end in
// adhoc_invoke, which picks by the callee's kind between a script function in a new frame, a
// native callback, and a class, whose __init__ goes through adhoc_invoke again. Stack and scope
// counts are saved on entry and put back later, since a failed run can leave entries behind. The
// value stack doubles from 256 and may move when it grows, so no pointer into it may be held
// across a push.
void adhoc_stack_grow(AdhocContext *ctx)
{
    if (ctx->stack_capacity > INT32_MAX / 2)
        adhoc_out_of_memory();
    int32_t capacity = ctx->stack_capacity ? ctx->stack_capacity * 2 : 256;
    ctx->stack = (AdhocValue *)adhoc_realloc(ctx->stack, (size_t)capacity * sizeof(AdhocValue));
    ctx->stack_capacity = capacity;
}

void adhoc_push_scope(AdhocContext *ctx, AdhocObject *scope)
{
    if (ctx->scope_count == ctx->scope_capacity) {
        // Doubling must stay within int32_t: from 16 the capacity reaches 1073741824, which is
        // above INT32_MAX / 2 and would double to 2147483648.
        if (ctx->scope_capacity > INT32_MAX / 2)
            adhoc_out_of_memory();
        int32_t capacity = ctx->scope_capacity ? ctx->scope_capacity * 2 : 16;
        ctx->scopes = (AdhocObject **)adhoc_realloc(ctx->scopes, (size_t)capacity * sizeof(AdhocObject *));
        ctx->scope_capacity = capacity;
    }
    ctx->scopes[ctx->scope_count++] = scope;
}

// One doubling may not be enough: an empty stack asked for 600 goes through 256 and 512 to 1024.
// Afterwards n values can be pushed without the stack moving.
void adhoc_stack_reserve(AdhocContext *ctx, int32_t n)
{
    while (ctx->stack_capacity - ctx->stack_count < n)
        adhoc_stack_grow(ctx);
}

/* --- the frame stack --- */

static void adhoc_free_blocks_from(AdhocFrameBlock *b)
{
    while (b) {
        AdhocFrameBlock *next = b->next;
        free(b);
        b = next;
    }
}

/* The frame stack's next block with room for n bytes. Blocks past the
 * newest in use are empty and kept, so calls in a loop reuse the same
 * memory. */
AdhocFrameBlock *adhoc_frame_block(AdhocContext *ctx, size_t n)
{
    AdhocFrameBlock *b = ctx->frames;
    AdhocFrameBlock *next = b ? b->next : nullptr;
    // A kept block that is too small is dropped with all blocks after it. They are past the newest
    // in use and so hold no frames.
    if (!next || next->size < n) {
        adhoc_free_blocks_from(next);
        size_t size = n > (size_t)ADHOC_FRAME_BLOCK_BYTES ? n : (size_t)ADHOC_FRAME_BLOCK_BYTES;
        next = (AdhocFrameBlock *)adhoc_alloc(sizeof(AdhocFrameBlock) + size);
        next->size = size;
        // The next link is not set here, and the walks along the chain stop only at null, so
        // adhoc_alloc has to hand out zeroed memory.
        next->prev = b;
        if (b)
            b->next = next;
    }
    next->used = 0;
    ctx->frames = next;
    return next;
}

void adhoc_frame_stack_free(AdhocContext *ctx)
{
    AdhocFrameBlock *b = ctx->frames;
    if (!b)
        return;
    // ctx->frames is the newest block in use, not the first. Going back to the start lets one
    // forward walk free the used blocks and the kept empty ones.
    while (b->prev)
        b = b->prev;
    adhoc_free_blocks_from(b);
    ctx->frames = nullptr;
}

/* Interns every text and name of a unit tree once, so that instructions
 * compare names by pointer. */
void adhoc_prepare_unit(AdhocContext *ctx, AdhocCodeUnit *unit)
{
    for (int32_t i = 0; i < unit->instruction_count; i++) {
        AdhocInstruction *ins = &unit->instructions[i];
        // Texts already interned are skipped, so the unit can be prepared again, as adhoc_compile
        // does, without replacing pointers in use.
        if (ins->text && !ins->itext) {
            ins->itext = adhoc_intern(ctx, ins->text);
            ins->iop = adhoc_operator_code(ins->text);
        }
        if (ins->name_count > 0 && !ins->inames) {
            ins->inames = (const char **)adhoc_alloc((size_t)ins->name_count * sizeof(char *));
            for (int32_t k = 0; k < ins->name_count; k++)
                ins->inames[k] = adhoc_intern(ctx, ins->names[k]);
        }
        if (ins->nested)
            adhoc_prepare_unit(ctx, ins->nested);
    }
}

// A unit may be run many times but is listed once, because adhoc_destroy frees each entry of the
// list.
static int adhoc_own_unit(AdhocContext *ctx, AdhocCodeUnit *unit)
{
    for (int32_t i = 0; i < ctx->unit_count; i++)
        if (ctx->units[i] == unit)
            return 1;
    if (ctx->unit_count == ctx->unit_capacity) {
        if (ctx->unit_capacity > INT32_MAX / 2)
            adhoc_out_of_memory();
        int32_t capacity = ctx->unit_capacity ? ctx->unit_capacity * 2 : 8;
        ctx->units = (AdhocCodeUnit **)adhoc_realloc(ctx->units, (size_t)capacity * sizeof(AdhocCodeUnit *));
        ctx->unit_capacity = capacity;
    }
    ctx->units[ctx->unit_count++] = unit;
    adhoc_prepare_unit(ctx, unit);
    return 1;
}

int adhoc_run_script_in(AdhocContext *ctx, AdhocCodeUnit *unit, AdhocObject *module)
{
    if (!ctx || !unit)
        return -1;
    adhoc_own_unit(ctx, unit);
    if (!module || module->kind != ADHOC_KIND_OBJECT)
        module = ctx->root;
    AdhocFrame *frame = adhoc_frame_push(ctx, unit, module);
    frame->top_level = 1;
    frame->scope_base = ctx->scope_count;
    int32_t stack_count = ctx->stack_count;
    // Only the outermost run refills the budget. A run started from a native inside a script
    // spends what is left of the outer one.
    if (ctx->depth == 0)
        ctx->budget = ADHOC_BUDGET;
    ctx->depth++;
    AdhocValue result;
    int rc = adhoc_execute(ctx, frame, &result);
    ctx->depth--;
    ctx->scope_count = frame->scope_base;
    ctx->stack_count = stack_count;
    adhoc_frame_pop(ctx, frame);
    return rc;
}

int adhoc_run_script(AdhocContext *ctx, AdhocCodeUnit *unit)
{
    return adhoc_run_script_in(ctx, unit, ctx ? ctx->root : nullptr);
}

/* a private copy of call arguments: in `local` when they fit, else on the heap */
static AdhocValue *adhoc_copy_args(AdhocValue *local, int32_t argc, const AdhocValue *argv)
{
    AdhocValue *copy = argc <= ADHOC_LOCAL_ARGS ? local : (AdhocValue *)adhoc_alloc((size_t)argc * sizeof(AdhocValue));
    if (argc > 0)
        memcpy(copy, argv, (size_t)argc * sizeof(AdhocValue));
    return copy;
}

static int adhoc_instantiate(AdhocContext *ctx, AdhocObject *cls, int32_t argc, const AdhocValue *argv,
                             AdhocValue *out)
{
    AdhocObject *instance = adhoc_new_scope(ctx, cls->scope.name, cls->scope.parent, ADHOC_SUB_INSTANCE);
    instance->scope.class_link = cls;
    AdhocValue nil;
    adhoc_value_zero(&nil);
    int steps = 0;
    // Goes from the class up through its bases, giving the instance a nil member for each declared
    // attribute. A name declared by both a class and its base is defined once. The step limit ends
    // the walk even if the links form a cycle.
    for (AdhocObject *c = cls; c && c->kind == ADHOC_KIND_OBJECT && steps < ADHOC_MAX_CLASS_CHAIN;
         c = c->scope.class_link, steps++) {
        const AdhocScopeExtra *extra = c->scope.extra;
        for (int32_t i = 0; extra && i < extra->attribute_count; i++)
            if (adhoc_find_member(instance, extra->attribute_names[i]) < 0)
                adhoc_define_member(instance, extra->attribute_names[i], &nil);
    }
    adhoc_make_object_value(out, instance);
    /* the arguments may live on the value stack, which the lookup's hooks
     * could move; the call gets its own copy, taken first */
    AdhocValue local[ADHOC_LOCAL_ARGS];
    AdhocValue *copy = adhoc_copy_args(local, argc, argv);
    AdhocValue init;
    // A class without __init__ is still a successful construction; the arguments are ignored.
    if (!adhoc_lookup_member(ctx, instance, ctx->name_init, &init)) {
        if (copy != local)
            free(copy);
        return 0;
    }
    int32_t stack_count = ctx->stack_count, scope_count = ctx->scope_count;
    AdhocValue ignored;
    int rc = adhoc_invoke(ctx, &init, argc, copy, &ignored);
    if (copy != local)
        free(copy);
    if (rc < 0) {
        ctx->stack_count = stack_count;
        ctx->scope_count = scope_count;
        return -1;
    }
    return 0;
}

static int adhoc_call_function(AdhocContext *ctx, AdhocObject *fn, AdhocObject *self, int32_t argc,
                               const AdhocValue *argv, AdhocValue *out)
{
    if (ctx->depth > ADHOC_MAX_DEPTH)
        return adhoc_error(ctx, "call depth exceeded");
    AdhocFrame *frame = adhoc_frame_for_call(ctx, fn, self, argc, argv);
    // Running the callee changes the source name and line that adhoc_error and adhoc_warn print.
    // Without putting them back, later messages from the caller would carry the callee's position.
    const char *source_name = ctx->source_name;
    uint32_t line = ctx->line;
    int32_t stack_count = ctx->stack_count;
    if (ctx->depth == 0)
        ctx->budget = ADHOC_BUDGET;
    ctx->depth++;
    int rc = adhoc_execute(ctx, frame, out);
    ctx->depth--;
    // scope_base is read from the frame, so this has to come before adhoc_frame_pop.
    ctx->scope_count = frame->scope_base;
    ctx->stack_count = stack_count;
    ctx->source_name = source_name;
    ctx->line = line;
    adhoc_frame_pop(ctx, frame);
    return rc;
}

// The callback gets its own writable copy of the arguments, since argv may point into the value
// stack, which moves if the callback runs script code that grows it.
static int adhoc_call_native(AdhocContext *ctx, AdhocObject *fn, AdhocObject *self, int32_t argc,
                             const AdhocValue *argv, AdhocValue *out)
{
    AdhocValue local[ADHOC_LOCAL_ARGS];
    AdhocValue *copy = adhoc_copy_args(local, argc, argv);
    int rc = fn->native.callback(ctx, self, fn->native.callback_data, argc, copy, out);
    if (copy != local)
        free(copy);
    return rc;
}

int adhoc_invoke(AdhocContext *ctx, const AdhocValue *callee, int32_t argc, const AdhocValue *argv, AdhocValue *out)
{
    adhoc_value_zero(out);
    if (argc < 0)
        argc = 0;
    AdhocObject *f = adhoc_obj(callee);
    if (!f) {
        adhoc_warn(ctx, "call of nil (engine function not provided?)");
        return 0;
    }
    AdhocObject *self = nullptr;
    // Only one level is unwrapped: a bound method whose function is itself a bound method ends in
    // the default case with a warning.
    if (f->kind == ADHOC_KIND_BOUND_METHOD) {
        self = f->bound.self;
        f = adhoc_obj(&f->bound.function);
        if (!f)
            return 0;
    }
    int rc;
    switch (f->kind) {
    case ADHOC_KIND_OBJECT:
        if (f->sub_kind != ADHOC_SUB_CLASS) {
            adhoc_warn(ctx, "call of module '%s'", f->scope.name ? f->scope.name : "");
            return 0;
        }
        // native_depth is counted apart from depth, which covers script frames. Constructing a
        // class with a native __init__ takes two levels, one here and one for the callback.
        if (ctx->native_depth >= ADHOC_MAX_DEPTH)
            return adhoc_error(ctx, "call depth exceeded");
        ctx->native_depth++;
        rc = adhoc_instantiate(ctx, f, argc, argv, out);
        ctx->native_depth--;
        return rc;
    case ADHOC_KIND_FUNCTION:
        return adhoc_call_function(ctx, f, self, argc, argv, out);
    case ADHOC_KIND_NATIVE:
        if (ctx->native_depth >= ADHOC_MAX_DEPTH)
            return adhoc_error(ctx, "call depth exceeded");
        ctx->native_depth++;
        rc = adhoc_call_native(ctx, f, self, argc, argv, out);
        ctx->native_depth--;
        return rc;
    default:
        adhoc_warn(ctx, "call of a value that is not a function");
        return 0;
    }
}

int adhoc_call(AdhocContext *ctx, const AdhocValue *callee, int32_t argc, const AdhocValue *argv, AdhocValue *out)
{
    int32_t stack_count = ctx->stack_count, scope_count = ctx->scope_count;
    AdhocValue local[ADHOC_LOCAL_ARGS];
    if (argc < 0)
        argc = 0;
    // adhoc_invoke clears out before it reads anything, so with both the arguments and the callee
    // copied first, out may be the same value as either.
    AdhocValue *copy = adhoc_copy_args(local, argc, argv);
    AdhocValue callee_copy = *callee;
    int rc = adhoc_invoke(ctx, &callee_copy, argc, argc ? copy : nullptr, out);
    if (copy != local)
        free(copy);
    if (rc < 0) {
        ctx->stack_count = stack_count;
        ctx->scope_count = scope_count;
    }
    return rc;
}

// The result 1 means the member was found and did not fail. A member that cannot be called also
// gives 1, with a warning and nil in out, because adhoc_invoke returns 0 for it.
int adhoc_call_method(AdhocContext *ctx, AdhocObject *object, const char *name, int32_t argc,
                      const AdhocValue *argv, AdhocValue *out)
{
    adhoc_value_zero(out);
    AdhocValue method;
    if (!object || !adhoc_get_member(ctx, object, name, &method))
        return 0;
    int32_t stack_count = ctx->stack_count, scope_count = ctx->scope_count;
    int rc = adhoc_call(ctx, &method, argc, argv, out);
    // Unlike adhoc_call, which restores the counts only on failure, this puts them back after
    // success too.
    ctx->stack_count = stack_count;
    ctx->scope_count = scope_count;
    return rc < 0 ? -1 : 1;
}
