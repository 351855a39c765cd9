/*
 * adhoc_vm.cpp: the instruction loop. It runs the executable form of the
 * units (adhoc_code.cpp), dispatching with computed gotos where the
 * compiler has them and with a switch elsewhere, and runs script calls in
 * the same loop on the context's frame stack.
 *
 * The stack pointer and one countdown live in locals: the countdown is the
 * smaller of the budget left and the instructions before the next pump,
 * so an instruction costs one test of it. The budget, the pump counter,
 * the stack count and the line go back to the context only where
 * something outside the loop can see them: before any general step (which
 * may warn, fail, or call hooks and natives), at pumps, at the end of the
 * entry. The line is the one of the last instruction that ran, so an
 * instruction that the countdown stops sets it on its way.
 */
#include "adhoc/adhoc_local.h"

#include <string.h>

/* computed gotos where the compiler has them; a build may ask for the
 * switch with -DADHOC_THREADED=0 */
#ifndef ADHOC_THREADED
#if defined(__GNUC__)
#define ADHOC_THREADED 1
#else
// The handlers then become cases of one switch, and every dispatch goes back through it.
#define ADHOC_THREADED 0
#endif
#endif

// Runs one entry frame and the script calls made from it until the entry frame ends or an error
// comes up. Handlers charge the countdown, test for the simple case and finish it on the local
// stack pointer; otherwise they leave ip in place and go to step, which runs the same position
// through adhoc_step. Grouped handlers do several instructions at once and fall back to the plain
// form of the first. Calls pass through enter_call, returns through frame_done and errors through
// failed, which unwinds the frames this loop opened.
enum {
    /* the countdown stays below this, so one more cannot wrap it */
    ADHOC_COUNTDOWN_MAX = 1 << 30,
};

// Gives how many instructions may run before budget_step must look at the context. With budget 10
// and the pump counter at ADHOC_PUMP_PERIOD - 4, before_pump is 3 and so is the result; the fourth
// instruction reaches budget_step, which runs the pump ahead of it.
static inline uint32_t adhoc_countdown(const AdhocContext *ctx)
{
    uint32_t c = ctx->budget;
    if (ctx->pump) {
        /* the pump runs before the instruction that takes the counter to the period */
        uint32_t before_pump =
            ctx->pump_counter < ADHOC_PUMP_PERIOD - 1 ? ADHOC_PUMP_PERIOD - 1 - ctx->pump_counter : 0;
        if (before_pump < c)
            c = before_pump;
    }
    // The cap only makes the loop come back to budget_step sooner. Nothing is lost by it, because
    // the budget left stays in the context and a new countdown is taken from there.
    return c < (uint32_t)ADHOC_COUNTDOWN_MAX ? c : (uint32_t)ADHOC_COUNTDOWN_MAX;
}

// Clears the key tag, container and member along with setting the payload, so a slot that held a
// reference before keeps nothing of it.
static inline void adhoc_put(AdhocValue *v, int tag, int64_t payload)
{
    adhoc_value_set(v, tag, 0, payload, nullptr, nullptr);
}

// Keeps the rule that ADHOC_INT means a 32-bit value: 2147483647 + 1 comes out as ADHOC_LONG
// 2147483648 instead of wrapping.
static inline void adhoc_put_int(AdhocValue *v, int64_t n)
{
    adhoc_put(v, n >= INT32_MIN && n <= INT32_MAX ? ADHOC_INT : ADHOC_LONG, n);
}

/* A local that a group sets is mostly read back by its tag and payload
 * alone, which field-sized stores serve best. */
static inline void adhoc_put_local(AdhocValue *v, int tag, int64_t payload)
{
    v->tag = (uint8_t)tag;
    v->key_tag = 0;
    v->payload.i = payload;
    v->container = nullptr;
    v->member = nullptr;
}

/* The item an element read finds when no warning, hook or new string
 * can come of it; null sends the read to the general form. */
static inline const AdhocValue *adhoc_plain_element(AdhocObject *c, const AdhocValue *key, const AdhocValue *nil)
{
    if (c->kind == ADHOC_KIND_ARRAY) {
        if (!adhoc_tag_is_integer(key->tag) || key->payload.i < 0 || key->payload.i >= c->list.count)
            return nullptr;
        // The key is between 0 and count - 1 here, so an empty array always goes to the general
        // form. The pointer leads into the list's storage and must be copied from before the list
        // can grow.
        return &c->list.items[key->payload.i];
    }
    if (c->kind == ADHOC_KIND_MAP) {
        int32_t at = adhoc_map_find(c, key);
        // A missing key reads as the caller's nil, which has to live as long as the returned
        // pointer is used.
        return at >= 0 ? &c->list.items[at] : nil;
    }
    return nullptr;
}

// Method values must be bound to their receiver when they are read, so callers use this test to
// keep them off the paths that copy a value as it is.
static inline int adhoc_is_method_value(const AdhocValue *v)
{
    if (v->tag != ADHOC_OBJECT)
        return 0;
    const AdhocObject *o = v->payload.object;
    return o && o->is_method && (o->kind == ADHOC_KIND_FUNCTION || o->kind == ADHOC_KIND_NATIVE);
}

/* The frame's result from v as POP_OLD takes it: a variable's value, or
 * the value itself; 0 for another reference (the general form's case). */
static inline int adhoc_take_result(AdhocFrame *frame, const AdhocValue *v)
{
    if (v->tag == ADHOC_VARIABLE_REF)
        frame->result = *v->payload.slot;
    else if (!adhoc_tag_is_ref(v->tag))
        frame->result = *v;
    else
        return 0;
    return 1;
}

/* The member a global read or reference finds, when its cache still holds. */
static inline const AdhocValue *adhoc_cached_member(const AdhocContext *ctx, const AdhocFrame *frame,
                                                    const AdhocNameCache *c)
{
    // The innermost scope is the last one this frame pushed, or the frame's own scope when it has
    // pushed none. Entries below scope_base were there before the frame and are not looked at.
    const AdhocObject *s0 = ctx->scope_count > frame->scope_base ? ctx->scopes[ctx->scope_count - 1] : frame->scope;
    const AdhocObject *f = c->found;
    // The cache answers only for the innermost scope it was filled for, and never in a frame with
    // imports or a receiver, where the name could be found elsewhere first. With a nonzero depth
    // the global epoch must match as well.
    if (c->scope0 != s0 || !f || frame->import_count || frame->self ||
        (c->depth && c->epoch != adhoc_scope_epoch.load(std::memory_order_relaxed)))
        return nullptr;
    // The members of the found object may have changed since the fill, so the position must still
    // be in range and still carry the same name. Names are interned, so comparing pointers is
    // enough.
    if (f->scope.type || c->index >= f->scope.member_count || adhoc_member_names(f)[c->index] != c->name)
        return nullptr;
    // Points into the object's member array: copy the value before anything can add a member.
    return &f->scope.member_values[c->index];
}

/* The value a global read finds through its cache, when that is no method
 * (those come back bound, a new object each time). */
static inline const AdhocValue *adhoc_cached_global(const AdhocContext *ctx, const AdhocFrame *frame,
                                                    const AdhocNameCache *c)
{
    const AdhocValue *v = adhoc_cached_member(ctx, frame, c);
    return v && !adhoc_is_method_value(v) ? v : nullptr;
}

/* The position of the member `name` in a kind-3 object, -1 when absent.
 * `hint` is where the same instruction found a member last time: an
 * instruction in a loop mostly meets objects of one shape. */
static inline int32_t adhoc_member_at(const AdhocObject *o, const char *name, int32_t hint)
{
    const char **names = adhoc_member_names(o);
    int32_t n = o->scope.member_count;
    // The unsigned comparison rejects a negative hint along with one past the end: -1 becomes
    // 4294967295. A stale hint costs only the scan below, because the name is checked before the
    // position is used.
    if ((uint32_t)hint < (uint32_t)n && names[hint] == name)
        return hint;
    for (int32_t i = 0; i < n; i++)
        if (names[i] == name)
            return i;
    return -1;
}

/* The member `name` of a kind-3 object as the full lookup finds it: its
 * own, else its classes' along the class chain. Null when a type
 * descriptor on the way could answer, or the name is not there (the
 * members every object answers, or a warning, are the general lookup's). */
static inline const AdhocValue *adhoc_plain_member(const AdhocObject *o, const char *name, int32_t *hint)
{
    // Counts classes only, not the object itself, so a class chain that loops back on itself still
    // ends after ADHOC_MAX_CLASS_CHAIN steps.
    int steps = 0;
    for (const AdhocObject *c = o; c && c->kind == ADHOC_KIND_OBJECT && !c->scope.type; c = c->scope.class_link) {
        int32_t at = adhoc_member_at(c, name, *hint);
        if (at >= 0) {
            *hint = at;
            // The hint may now be a position in a class and not in the object. The next lookup
            // tries it at each level of the chain, again checked by name.
            return &c->scope.member_values[at];
        }
        if (c != o && ++steps >= ADHOC_MAX_CLASS_CHAIN)
            break;
    }
    return nullptr;
}

// Walks the class chain without looking for the member, since a type descriptor anywhere on it may
// want to see the store, whichever object holds the name.
static inline int adhoc_plain_store_target(const AdhocObject *o)
{
    if (o->scope.type)
        return 0;
    int steps = 0;
    for (const AdhocObject *c = o->scope.class_link; c && c->kind == ADHOC_KIND_OBJECT && steps < ADHOC_MAX_CLASS_CHAIN;
         c = c->scope.class_link, steps++)
        if (c->scope.type)
            return 0;
    return 1;
}

/* Stores into the object's own member (overwritten or appended) when no
 * set hook can take the store: no type descriptor on the object or along
 * its class chain; 0 otherwise. */
static inline int adhoc_plain_store(AdhocObject *o, const char *name, const AdhocValue *value, int32_t *hint)
{
    if (!adhoc_plain_store_target(o))
        return 0;
    // Only the object's own members are searched. A name that exists just in a class is therefore
    // added to the object and hides the class's member from then on, leaving the class unchanged.
    int32_t at = adhoc_member_at(o, name, *hint);
    if (at < 0) {
        adhoc_define_member(o, name, value);
        return 1;
    }
    *hint = at;
    o->scope.member_values[at] = *value;
    return 1;
}


/* The simple arguments of a grouped call, read from their own records up
 * to the call and written from v on; 0 when one would have to be resolved
 * or computed by the general rules. */
static inline int adhoc_group_arguments(const AdhocOp *q, const AdhocOp *call, const AdhocValue *locals, AdhocValue *v)
{
    // Writes above the caller's stack pointer, which does not move until the whole group has
    // succeeded. On a 0 result the values written so far are simply ignored and the plain
    // instructions start over.
    while (q < call) {
        const AdhocValue *l = &locals[q->a];
        if (q->op == ADHOC_X_LOCAL_ADD_K) {
            if (l->tag != ADHOC_INT)
                return 0;
            // The group covers three records, hence the step of 3, and yields one argument. For
            // f(i + 1) with i at 4 this writes 5.
            adhoc_put_int(v++, l->payload.i + q->b.i);
            q += 3;
        } else if (q->plain == ADHOC_X_LOCAL_EVAL) {
            /* a local holding a reference would be resolved by the call */
            if (adhoc_tag_is_ref(l->tag))
                return 0;
            *v++ = *l;
            q++;
        } else {
            // What remains is an integer constant, whose value is the record's own operand.
            adhoc_put(v++, ADHOC_INT, q->a);
            q++;
        }
    }
    return 1;
}

#if ADHOC_THREADED
// Each handler is a label, and the table in adhoc_execute is indexed by opcode without a range
// check, so every opcode in the records must come from the ADHOC_X_OPS list.
#define HANDLER(name) x_##name:
#define DISPATCH_OP(o) goto *labels[o]
#else
// The case form uses the same handler bodies; DISPATCH_OP stores the opcode in xop and jumps back
// to the switch.
#define HANDLER(name) case ADHOC_X_##name:
#define DISPATCH_OP(o)                                                                                         \
    do {                                                                                                       \
        xop = (o);                                                                                             \
        goto dispatch;                                                                                         \
    } while (0)
#endif
// Takes the record's op, which may be a group. DISPATCH_OP(ip->plain) is used instead where the
// first instruction has to run alone.
#define DISPATCH() DISPATCH_OP(ip->op)
// The distance is in records, so a group of n passes n to skip the ones it has already done.
#define NEXT(n)                                                                                                \
    do {                                                                                                       \
        ip += (n);                                                                                             \
        DISPATCH();                                                                                            \
    } while (0)

// Records and the unit's instructions share their positions, which is why this index also serves
// for the line table and for adhoc_step.
#define POS() ((int32_t)(ip - code))
/* the running unit's line table: read only where a line is written out */
#define LINES (frame->lines)
/* the member position an instruction found last time (its otherwise unused operand) */
#define HINT() (&((AdhocOp *)ip)->a)
// Needed after anything that may have moved the stack: the four pointers are local copies and
// would keep pointing into the old storage. The frame's base is kept as an index for the same
// reason.
#define LOAD_STACK()                                                                                           \
    do {                                                                                                       \
        stack = ctx->stack;                                                                                    \
        sp = stack + ctx->stack_count;                                                                         \
        base = stack + frame->base;                                                                            \
        limit = stack + ctx->stack_capacity;                                                                   \
    } while (0)
// cd0 remembers where the countdown started, so cd0 - cd is the number of instructions not yet
// written back.
#define LOAD_BUDGET() (cd = cd0 = adhoc_countdown(ctx))
// Moving cd0 down to cd makes a second call in a row charge nothing. With cd0 at 100 and cd at 93,
// seven instructions are taken from the budget, and the next use starts from 93.
#define SAVE_BUDGET()                                                                                          \
    do {                                                                                                       \
        uint32_t used_ = cd0 - cd;                                                                             \
        ctx->budget -= used_;                                                                                  \
        if (ctx->pump)                                                                                         \
            ctx->pump_counter += used_;                                                                        \
        cd0 = cd;                                                                                              \
    } while (0)
// The context sees the stack only as far as stack_count, so the local pointer must be written back
// before other code pushes, reads or measures it.
#define SAVE()                                                                                                 \
    do {                                                                                                       \
        ctx->stack_count = (int32_t)(sp - stack);                                                              \
        SAVE_BUDGET();                                                                                         \
    } while (0)
// SAVE plus the line of the current instruction, for steps that may report a warning or an error.
// It reads the line through ip and must come before ip moves.
#define SYNC()                                                                                                 \
    do {                                                                                                       \
        SAVE();                                                                                                \
        ctx->line = LINES[POS()];                                                                              \
    } while (0)
// The counterpart of SYNC: takes up again what the called code changed, including a budget or pump
// counter it used itself. Loading without saving first would lose the uncharged instructions.
#define RELOAD()                                                                                               \
    do {                                                                                                       \
        LOAD_STACK();                                                                                          \
        LOAD_BUDGET();                                                                                         \
    } while (0)
// Makes room for n more values and may move the stack, so pointers into it taken earlier, other
// than those LOAD_STACK sets again, are stale afterwards. Handlers pushing from locals can keep
// their pointers, as these do not lead into the stack.
#define NEED(n)                                                                                                \
    do {                                                                                                       \
        if (__builtin_expect(limit - sp < (n), 0)) {                                                           \
            ctx->stack_count = (int32_t)(sp - stack);                                                          \
            adhoc_stack_reserve(ctx, (n));                                                                     \
            LOAD_STACK();                                                                                      \
        }                                                                                                      \
    } while (0)
/* one instruction; the last one the countdown allows leaves its line */
#define CHARGE()                                                                                               \
    do {                                                                                                       \
        if (__builtin_expect(cd <= 1, 0)) {                                                                    \
            if (cd == 0)                                                                                       \
                goto budget_step;                                                                              \
            ctx->line = LINES[POS()];                                                                          \
        }                                                                                                      \
        cd--;                                                                                                  \
    } while (0)
/* a group of n; it runs only when more than n are left, so the budget and
 * the pump always stop on an instruction of its own */
#define CHARGE_GROUP(n)                                                                                        \
    do {                                                                                                       \
        if (__builtin_expect(cd <= (uint32_t)(n), 0))                                                          \
            DISPATCH_OP(ip->plain);                                                                            \
        cd -= (uint32_t)(n);                                                                                   \
    } while (0)
// Returns the group's charge before running the first instruction alone, which charges itself.
// Only valid while sp and ip are where the group found them; otherwise the plain instructions
// would start from a half-done state.
#define UNGROUP(n)                                                                                             \
    do {                                                                                                       \
        cd += (uint32_t)(n);                                                                                   \
        DISPATCH_OP(ip->plain);                                                                                \
    } while (0)

// Checks the depth against base too, so an instruction short of operands cannot reach down into
// the caller's values.
#define INT_PAIR() (sp - base >= 2 && sp[-2].tag == ADHOC_INT && sp[-1].tag == ADHOC_INT)
// Any mix of number tags. Used after INT_PAIR has failed, so it is the slower of the two
// arithmetic paths.
#define NUMBER_PAIR() (sp - base >= 2 && adhoc_tag_is_number(sp[-2].tag) && adhoc_tag_is_number(sp[-1].tag))
/* arithmetic: two ints here; other numbers by the general rules, which
 * for them neither warn nor allocate */
#define ARITHMETIC(expr, text)                                                                                 \
    do {                                                                                                       \
        CHARGE();                                                                                              \
        if (INT_PAIR()) {                                                                                      \
            int64_t l_ = sp[-2].payload.i, r_ = sp[-1].payload.i;                                              \
            sp--;                                                                                              \
            adhoc_put_int(sp - 1, expr);                                                                       \
            NEXT(1);                                                                                           \
        }                                                                                                      \
        if (!NUMBER_PAIR())                                                                                    \
            goto arithmetic_other;                                                                             \
        AdhocValue r_;                                                                                         \
        adhoc_binary_op(&r_, ctx, text, sp - 2, sp - 1);                                                       \
        sp--;                                                                                                  \
        adhoc_put(sp - 1, r_.tag, r_.payload.i);                                                               \
        NEXT(1);                                                                                               \
    } while (0)
// sp[-2] is the left operand and sp[-1] the right one. Mixed numbers compare as doubles, where a
// NaN on either side makes all four relations false. The result replaces the left operand.
#define RELATION(rel)                                                                                          \
    do {                                                                                                       \
        CHARGE();                                                                                              \
        if (INT_PAIR()) {                                                                                      \
            int64_t l_ = sp[-2].payload.i, r_ = sp[-1].payload.i;                                              \
            sp--;                                                                                              \
            adhoc_put(sp - 1, ADHOC_BOOL, l_ rel r_);                                                          \
            NEXT(1);                                                                                           \
        }                                                                                                      \
        if (!NUMBER_PAIR())                                                                                    \
            goto step;                                                                                         \
        double l_ = adhoc_number_of(sp - 2), r_ = adhoc_number_of(sp - 1);                                     \
        sp--;                                                                                                  \
        adhoc_put(sp - 1, ADHOC_BOOL, l_ rel r_);                                                              \
        NEXT(1);                                                                                               \
    } while (0)
/* equality of any two plain values */
#define EQUALITY(want)                                                                                         \
    do {                                                                                                       \
        CHARGE();                                                                                              \
        if (INT_PAIR()) {                                                                                      \
            int l_ = sp[-2].payload.i == sp[-1].payload.i;                                                     \
            sp--;                                                                                              \
            adhoc_put(sp - 1, ADHOC_BOOL, l_ == (want));                                                       \
            NEXT(1);                                                                                           \
        }                                                                                                      \
        if (sp - base < 2 || adhoc_tag_is_ref(sp[-2].tag) || adhoc_tag_is_ref(sp[-1].tag))                     \
            goto step;                                                                                         \
        int l_ = adhoc_compare(sp - 2, sp - 1);                                                                \
        sp--;                                                                                                  \
        adhoc_put(sp - 1, ADHOC_BOOL, l_ == (want));                                                           \
        NEXT(1);                                                                                               \
    } while (0)
/* pops the value and jumps when its truth is `when` */
#define CONDITIONAL_JUMP(when)                                                                                 \
    do {                                                                                                       \
        CHARGE();                                                                                              \
        if (sp <= base)                                                                                        \
            goto step;                                                                                         \
        const AdhocValue *v_ = sp - 1;                                                                         \
        if (v_->tag == ADHOC_VARIABLE_REF)                                                                     \
            v_ = v_->payload.slot;                                                                             \
        else if (adhoc_tag_is_ref(v_->tag))                                                                    \
            goto step;                                                                                         \
        sp--;                                                                                                  \
        ip = adhoc_truth(v_) == (when) ? code + ip->a : ip + 1;                                                \
        DISPATCH();                                                                                            \
    } while (0)
/* resolves the value in place, keeps it, and jumps when its truth is `when` */
#define LOGICAL_JUMP(when)                                                                                     \
    do {                                                                                                       \
        CHARGE();                                                                                              \
        if (sp <= base || (adhoc_tag_is_ref(sp[-1].tag) && sp[-1].tag != ADHOC_VARIABLE_REF))                  \
            goto step;                                                                                         \
        if (sp[-1].tag == ADHOC_VARIABLE_REF)                                                                  \
            sp[-1] = *sp[-1].payload.slot;                                                                     \
        ip = adhoc_truth(sp - 1) == (when) ? code + ip->a : ip + 1;                                            \
        DISPATCH();                                                                                            \
    } while (0)
// Compares a local with a constant and jumps when the relation fails; when it holds, ip passes
// over the four records. b.i packs two values: the low 32 bits are the constant and the high 32
// the target. For constant -1 and target 7 the low half is 0xFFFFFFFF, which the cast turns back
// into -1, and the shift gives 7.
#define LOCAL_K_JUMP(rel)                                                                                      \
    do {                                                                                                       \
        CHARGE_GROUP(4);                                                                                       \
        const AdhocValue *l_ = &locals[ip->a];                                                                 \
        if (l_->tag != ADHOC_INT)                                                                              \
            UNGROUP(4);                                                                                        \
        int64_t k_ = (int32_t)ip->b.i;                                                                         \
        ip = l_->payload.i rel k_ ? ip + 4 : code + (int32_t)(ip->b.i >> 32);                                  \
        DISPATCH();                                                                                            \
    } while (0)

int adhoc_execute(AdhocContext *ctx, AdhocFrame *entry, AdhocValue *out)
{
#if ADHOC_THREADED
    // Filled from the same list that names the handlers, so adding an opcode to the list without a
    // handler fails to compile.
    static void *const labels[ADHOC_X_COUNT] = {
#define ADHOC_X_LABEL(name) &&x_##name,
        ADHOC_X_OPS(ADHOC_X_LABEL)
#undef ADHOC_X_LABEL
    };
#else
    int xop;
#endif
    AdhocFrame *frame = entry;
    const AdhocCompiled *cu;
    const AdhocOp *code, *ip;
    AdhocValue *stack, *sp, *base, *limit, *locals;
    uint32_t cd, cd0;
    int rc;
    /* a script call about to start: callee, receiver, argument count, where
     * the caller goes on, and the position of the CALL */
    AdhocObject *call_fn, *call_self;
    int32_t call_argc, call_pos;
    const AdhocOp *call_resume;

    // Both results start cleared, so an entry that fails before producing anything, or ends
    // without a result, leaves a defined value in out.
    adhoc_value_zero(out);
    adhoc_value_zero(&frame->result);
    // Done before LOAD_STACK, since reserving may move the stack and the local pointers are taken
    // from wherever it ends up.
    adhoc_stack_reserve(ctx, 1);
    // The entry starts above whatever is on the stack already, and frame_done cuts the stack back
    // to this count.
    frame->base = ctx->stack_count;
    ctx->source_name = frame->unit->name;
    cu = adhoc_unit_code(ctx, frame->unit);
    code = frame->code = cu->code;
    frame->lines = cu->lines;
    locals = frame->locals;
    ip = code;
    LOAD_STACK();
    LOAD_BUDGET();
    DISPATCH();

#if !ADHOC_THREADED
dispatch:
    switch (xop) {
#endif
    HANDLER(STEP)
    {
        CHARGE();
        goto step;
    }
    HANDLER(NOP)
    {
        CHARGE();
        NEXT(1);
    }
    HANDLER(INT)
    {
        CHARGE();
        NEED(1);
        // The constant sits in the small operand, while LONG takes its value from the 64-bit one.
        adhoc_put(sp++, ADHOC_INT, ip->a);
        NEXT(1);
    }
    HANDLER(LONG)
    {
        CHARGE();
        NEED(1);
        adhoc_put(sp++, ADHOC_LONG, ip->b.i);
        NEXT(1);
    }
    HANDLER(REAL)
    {
        CHARGE();
        NEED(1);
        // The operand a is the tag, so float and double constants share this handler; b.i already
        // holds the bits of the double.
        adhoc_put(sp++, ip->a, ip->b.i);
        NEXT(1);
    }
    HANDLER(BOOL)
    {
        CHARGE();
        NEED(1);
        adhoc_put(sp++, ADHOC_BOOL, ip->a);
        NEXT(1);
    }
    HANDLER(NIL)
    {
        CHARGE();
        NEED(1);
        adhoc_put(sp++, ADHOC_NIL, 0);
        NEXT(1);
    }
    HANDLER(VOID)
    {
        CHARGE();
        NEED(1);
        adhoc_put(sp++, ADHOC_VOID, 0);
        NEXT(1);
    }
    HANDLER(STRING)
    {
        CHARGE();
        // Creating the string may reach the memory limit or otherwise need the context's state, so
        // stack, budget and line are written back first and read again after it. Each run makes a
        // new string object.
        SYNC();
        AdhocObject *s = adhoc_new_string_object(ctx, ip->b.text->bytes, ip->b.text->length);
        RELOAD();
        NEED(1);
        adhoc_put(sp++, ADHOC_OBJECT, (int64_t)(intptr_t)s);
        NEXT(1);
    }
    HANDLER(LOCAL_REF)
    {
        CHARGE();
        NEED(1);
        adhoc_put(sp, ADHOC_VARIABLE_REF, 0);
        // Set after adhoc_put, which would otherwise clear it, since the payload fields share
        // storage. The reference points straight at the local, so later readers see what the local
        // holds then and not now.
        sp->payload.slot = &locals[ip->a];
        sp++;
        NEXT(1);
    }
    HANDLER(LOCAL_EVAL)
    {
        CHARGE();
        NEED(1);
        *sp++ = locals[ip->a];
        NEXT(1);
    }
    HANDLER(GLOBAL_EVAL)
    {
        CHARGE();
        const AdhocValue *v;
        // In a method, the receiver's members come first and have their own hint, since the scope
        // cache refuses frames with a receiver. A name the receiver lacks, or one that is a
        // method, goes to global_fill.
        if (frame->self) {
            /* a member of the receiver, found before any scope */
            AdhocObject *self = frame->self;
            if (frame->import_count || self->kind != ADHOC_KIND_OBJECT)
                goto global_fill;
            v = adhoc_plain_member(self, ip->b.cache->name, &ip->b.cache->self_hint);
            if (!v || adhoc_is_method_value(v))
                goto global_fill;
        } else {
            v = adhoc_cached_global(ctx, frame, ip->b.cache);
            if (!v)
                goto global_fill;
        }
        NEED(1);
        *sp++ = *v;
        NEXT(1);
    }
    HANDLER(GLOBAL_REF)
    {
        CHARGE();
        AdhocNameCache *c = ip->b.cache;
        AdhocObject *scope;
        if (frame->self) {
            // The receiver itself becomes the container even when the name was found in one of its
            // classes, so an assignment through the reference writes to the receiver and not to
            // the class.
            scope = frame->self;
            if (frame->import_count || scope->kind != ADHOC_KIND_OBJECT || !adhoc_plain_member(scope, c->name, &c->self_hint))
                goto global_fill;
        } else {
            if (!adhoc_cached_member(ctx, frame, c))
                goto global_fill;
            scope = c->found;
        }
        NEED(1);
        // Refers to the member by object and name, not by address, so the reference stays good
        // when the object's member array grows. Methods need no special case here, because nothing
        // is read yet.
        adhoc_value_set(sp++, ADHOC_MEMBER_REF, 0, 0, scope, c->name);
        NEXT(1);
    }
    HANDLER(ATTRIBUTE_PUSH)
    {
        CHARGE();
        if (sp <= base)
            goto step;
        const AdhocValue *v = sp[-1].tag == ADHOC_VARIABLE_REF ? sp[-1].payload.slot : sp - 1;
        if (v->tag != ADHOC_OBJECT || !v->payload.object)
            goto step;
        // No lookup is done: the member may not exist yet, as when an assignment is about to
        // create it. The object is replaced by the reference in its own slot.
        adhoc_value_set(sp - 1, ADHOC_MEMBER_REF, 0, 0, v->payload.object, ip->b.name);
        NEXT(1);
    }
    HANDLER(ATTRIBUTE_EVAL)
    {
        CHARGE();
        if (sp <= base)
            goto step;
        const AdhocValue *v = sp[-1].tag == ADHOC_VARIABLE_REF ? sp[-1].payload.slot : sp - 1;
        AdhocObject *o = v->tag == ADHOC_OBJECT ? v->payload.object : nullptr;
        if (o && o->kind != ADHOC_KIND_OBJECT) {
            /* the members strings, arrays and the like answer themselves;
             * making one allocates records, nothing more */
            AdhocValue m;
            if (!adhoc_builtin_method(ctx, o, ip->b.name, &m))
                goto step;
            sp[-1] = m;
            NEXT(1);
        }
        const AdhocValue *m = o ? adhoc_plain_member(o, ip->b.name, HINT()) : nullptr;
        if (!m)
            goto step;
        // A method is wrapped together with the object it was read from, so that a later CALL
        // knows its receiver. The object stays in its stack slot until the bound method replaces
        // it.
        if (adhoc_is_method_value(m))
            adhoc_put(sp - 1, ADHOC_OBJECT, (int64_t)(intptr_t)adhoc_new_bound(ctx, o, m));
        else
            sp[-1] = *m;
        NEXT(1);
    }
    HANDLER(ASSIGN)
    {
        CHARGE();
        if (sp - base < 2 || adhoc_tag_is_ref(sp[-1].tag))
            goto step;
        const AdhocValue *target = sp - 2;
        if (target->tag == ADHOC_VARIABLE_REF) {
            *target->payload.slot = sp[-1];
        } else {
            // Container is read before the tag is known and used only after the tag test. Stores
            // that a hook might take, and elements, go to the general form.
            AdhocObject *c = target->container;
            if (target->tag != ADHOC_MEMBER_REF || !c || c->kind != ADHOC_KIND_OBJECT ||
                !adhoc_plain_store(c, target->member, sp - 1, HINT()))
                goto step;
        }
        // An assignment is also an expression: the stored value takes the target's place, and one
        // slot is dropped.
        sp[-2] = sp[-1];
        sp--;
        NEXT(1);
    }
    HANDLER(ASSIGN_POP)
    {
        CHARGE();
        if (sp - base < 2 || adhoc_tag_is_ref(sp[-1].tag))
            goto step;
        const AdhocValue *target = sp - 2;
        if (target->tag == ADHOC_VARIABLE_REF) {
            *target->payload.slot = sp[-1];
            sp -= 2;
            NEXT(1);
        }
        if (target->tag == ADHOC_MEMBER_REF) {
            AdhocObject *c = target->container;
            if (!c || c->kind != ADHOC_KIND_OBJECT || !adhoc_plain_store(c, target->member, sp - 1, HINT()))
                goto step;
            sp -= 2;
            NEXT(1);
        }
        /* an element that exists already is overwritten in place */
        if (target->tag != ADHOC_ELEMENT_REF)
            goto step;
        AdhocObject *c = target->container;
        AdhocValue key;
        // An element reference carries its key in key_tag and the payload; this turns the two back
        // into an ordinary value for the lookup.
        adhoc_put(&key, target->key_tag, target->payload.i);
        AdhocValue *item = nullptr;
        if (c->kind == ADHOC_KIND_ARRAY && adhoc_tag_is_integer(key.tag) && key.payload.i >= 0 &&
            key.payload.i < c->list.count) {
            item = &c->list.items[key.payload.i];
        } else if (c->kind == ADHOC_KIND_MAP) {
            int32_t at = adhoc_map_find(c, &key);
            if (at < 0) {
                /* a new key: the pair is appended, which may reach the memory limit */
                SYNC();
                // The value is passed by its place on the context's stack, which SYNC has just
                // brought up to date. The two operands stay counted until the append has returned
                // and are dropped only then.
                adhoc_list_append(ctx, &c->list, ctx->stack + ctx->stack_count - 1, 1, &key);
                ctx->stack_count -= 2;
                RELOAD();
                NEXT(1);
            }
            item = &c->list.items[at];
        }
        // Reached for an array index out of range, a key that is no integer, or another kind of
        // container; the operands are untouched, so the general form can start afresh.
        if (!item)
            goto step;
        *item = sp[-1];
        sp -= 2;
        NEXT(1);
    }
    HANDLER(ELEMENT_PUSH)
    {
        CHARGE();
        if (sp - base < 2 || adhoc_tag_is_ref(sp[-2].tag) || adhoc_tag_is_ref(sp[-1].tag) ||
            sp[-2].tag != ADHOC_OBJECT || !sp[-2].payload.object || sp[-2].payload.object->kind == ADHOC_KIND_OBJECT)
            goto step;
        AdhocObject *c = sp[-2].payload.object;
        // The container's slot becomes the reference, with the key folded into it: tag in key_tag,
        // value in the payload. Kinds whose elements are members by name were sent to step above.
        adhoc_value_set(sp - 2, ADHOC_ELEMENT_REF, sp[-1].tag, sp[-1].payload.i, c, nullptr);
        sp--;
        NEXT(1);
    }
    HANDLER(ELEMENT_EVAL)
    {
        CHARGE();
        if (sp - base < 2 || adhoc_tag_is_ref(sp[-1].tag) || sp[-2].tag != ADHOC_OBJECT || !sp[-2].payload.object)
            goto step;
        AdhocValue key;
        // Copies tag and payload only, so the key handed to the lookup has no container or member
        // left over from the stack slot.
        adhoc_put(&key, sp[-1].tag, sp[-1].payload.i);
        AdhocValue nil;
        adhoc_put(&nil, ADHOC_NIL, 0);
        const AdhocValue *v = adhoc_plain_element(sp[-2].payload.object, &key, &nil);
        if (!v)
            goto step;
        sp--;
        // v may point at the local nil or into the container's list, never at the key, so writing
        // over the container's slot after the copy is in order.
        sp[-1] = *v;
        NEXT(1);
    }
    HANDLER(ADD) ARITHMETIC(l_ + r_, "+");
    HANDLER(SUB) ARITHMETIC(l_ - r_, "-");
    // Two 32-bit factors give at most 2^62 in size, so the 64-bit product is exact; adhoc_put_int
    // then chooses the tag. 65536 * 65536 becomes the long 4294967296.
    HANDLER(MUL) ARITHMETIC(l_ * r_, "*");
    HANDLER(LT) RELATION(<);
    HANDLER(LE) RELATION(<=);
    HANDLER(GT) RELATION(>);
    HANDLER(GE) RELATION(>=);
    HANDLER(EQ) EQUALITY(1);
    HANDLER(NE) EQUALITY(0);
    HANDLER(JUMP)
    {
        CHARGE();
        ip = code + ip->a;
        DISPATCH();
    }
    HANDLER(JUMP_IF_TRUE) CONDITIONAL_JUMP(1);
    HANDLER(JUMP_IF_FALSE) CONDITIONAL_JUMP(0);
    // Skips the right side when the left one is false, leaving that left value on the stack as the
    // result. LOGICAL_OR does the same for a true one.
    HANDLER(LOGICAL_AND) LOGICAL_JUMP(0);
    HANDLER(LOGICAL_OR) LOGICAL_JUMP(1);
    HANDLER(CALL)
    {
        CHARGE();
        int32_t n = ip->a;
        if (n < 0 || sp - base < (ptrdiff_t)n + 1)
            goto step;
        // The callee lies below its arguments: with n = 2 it is at sp - 3 and the arguments at sp
        // - 2 and sp - 1.
        AdhocValue *callee = sp - n - 1;
        const AdhocValue *cv = callee->tag == ADHOC_VARIABLE_REF ? callee->payload.slot : callee;
        AdhocObject *f = cv->tag == ADHOC_OBJECT ? cv->payload.object : nullptr;
        AdhocObject *self = nullptr;
        // A bound method supplies the receiver and the function behind it; for a plain function
        // self stays null.
        if (f && f->kind == ADHOC_KIND_BOUND_METHOD) {
            self = f->bound.self;
            f = f->bound.function.tag == ADHOC_OBJECT ? f->bound.function.payload.object : nullptr;
        }
        if (f && f->kind == ADHOC_KIND_NATIVE)
            goto native_call;
        // Calls of other things and calls nested too deep are left to the general form, with the
        // stack as it was.
        if (!f || f->kind != ADHOC_KIND_FUNCTION || ctx->depth > ADHOC_MAX_DEPTH)
            goto step;
        /* arguments are resolved in place; any but a variable may run hooks */
        for (AdhocValue *a = callee + 1; a < sp; a++) {
            if (!adhoc_tag_is_ref(a->tag))
                continue;
            if (a->tag != ADHOC_VARIABLE_REF)
                goto step;
            *a = *a->payload.slot;
        }
        call_fn = f;
        call_self = self;
        call_argc = n;
        call_resume = ip + 1;
        // The position belongs to the caller's code, so it is taken before enter_call switches to
        // the callee's.
        call_pos = POS();
        goto enter_call;
    }
    native_call:
    {
        /* a native, called as the general form calls it: arguments resolved
         * in place except those its mask passes as references, a private
         * copy of them, the native depth counted */
        int32_t n = ip->a;
        // Worked out again from the stack, because CALL jumps here with only ip and sp carrying
        // its state.
        AdhocValue *callee = sp - n - 1;
        const AdhocValue *cv = callee->tag == ADHOC_VARIABLE_REF ? callee->payload.slot : callee;
        AdhocObject *f = cv->payload.object, *self = nullptr;
        if (f->kind == ADHOC_KIND_BOUND_METHOD) {
            self = f->bound.self;
            f = f->bound.function.payload.object;
        }
        uint32_t mask = f->native.byref_mask;
        if (n > ADHOC_LOCAL_ARGS || ctx->native_depth >= ADHOC_MAX_DEPTH)
            goto step;
        for (int32_t k = 0; k < n; k++) {
            AdhocValue *a = callee + 1 + k;
            // Bit k of the mask stands for argument k, so mask 5 passes arguments 0 and 2 as
            // references. The k < 32 test keeps the shift within the mask's width; later arguments
            // are always resolved.
            if (!adhoc_tag_is_ref(a->tag) || (k < 32 && (mask >> k) & 1))
                continue;
            if (a->tag != ADHOC_VARIABLE_REF)
                goto step;
            *a = *a->payload.slot;
        }
        SYNC();
        AdhocValue args[ADHOC_LOCAL_ARGS], result;
        for (int32_t k = 0; k < n; k++)
            args[k] = callee[1 + k];
        adhoc_value_zero(&result);
        // The callee's place is kept as an index, since the callback may push values and move the
        // stack, after which the callee pointer is stale.
        int32_t scope_count = ctx->scope_count, at = (int32_t)(callee - stack);
        ctx->native_depth++;
        rc = f->native.callback(ctx, self, f->native.callback_data, n, args, &result);
        ctx->native_depth--;
        // Drops the callee, the arguments and whatever the callback left behind, so the result
        // pushed below lands in the callee's slot.
        ctx->stack_count = at;
        // The callback may have run other script units, which set their own source name.
        ctx->source_name = frame->unit->name;
        if (rc < 0) {
            // A failing native may leave scopes pushed; on success the scope count is left as the
            // callback made it.
            ctx->scope_count = scope_count;
            RELOAD();
            goto failed;
        }
        adhoc_push(ctx, &result);
        RELOAD();
        NEXT(1);
    }
    HANDLER(SET_STATE)
    {
        CHARGE();
        // With operand 0 this closes the innermost scope the frame opened. The comparison with
        // scope_base keeps it from taking a scope of the caller; in any other case the frame ends.
        if (ip->a == 0 && ctx->scope_count > frame->scope_base) {
            ctx->scope_count--;
            NEXT(1);
        }
        ctx->line = LINES[POS()];
        goto frame_done;
    }
    HANDLER(POP_OLD)
    {
        CHARGE();
        if (sp <= base || !adhoc_take_result(frame, sp - 1))
            goto step;
        sp--;
        NEXT(1);
    }
    HANDLER(POP_OLD_END)
    {
        CHARGE();
        // POP_OLD and the frame's end in one record: it is charged as one instruction and sets the
        // line itself, because no later instruction of this frame will.
        if (sp <= base || !adhoc_take_result(frame, sp - 1))
            goto step;
        sp--;
        ctx->line = LINES[POS()];
        goto frame_done;
    }
    HANDLER(LOCAL_RETURN)
    {
        CHARGE_GROUP(3);
        if (!adhoc_take_result(frame, &locals[ip->a]))
            UNGROUP(3);
        // The group stands for three instructions, and the line must be that of the last one, two
        // records on.
        ctx->line = LINES[POS() + 2];
        goto frame_done;
    }
    HANDLER(POP)
    {
        CHARGE();
        if (sp <= base)
            goto step;
        sp--;
        NEXT(1);
    }
    HANDLER(END)
    {
        /* the frame ran past its last instruction, which leaves the line */
        if (ip->a >= 0)
            ctx->line = LINES[ip->a];
        goto frame_done;
    }
    HANDLER(EXIT)
    {
        // Like END, this charges nothing, since it stands for leaving the code and not for an
        // instruction; the operand names the position whose line is kept.
        ctx->line = LINES[ip->a];
        goto frame_done;
    }
    HANDLER(LOCAL_ADD_K)
    {
        CHARGE_GROUP(3);
        const AdhocValue *l = &locals[ip->a];
        if (l->tag != ADHOC_INT)
            UNGROUP(3);
        NEED(1);
        // The constant is added in 64 bits, and the tag follows the result, so a local at
        // 2147483647 plus 1 pushes a long.
        adhoc_put_int(sp++, l->payload.i + ip->b.i);
        NEXT(3);
    }
    HANDLER(LOCAL_SET_ADD_K)
    {
        CHARGE_GROUP(5);
        // The source local is named by the second record and the target by the first, so i = j + 1
        // works as well as i = i + 1. Once a local has grown to ADHOC_LONG, this group steps aside
        // and the plain instructions do the sum.
        const AdhocValue *l = &locals[ip[1].a];
        if (l->tag != ADHOC_INT)
            UNGROUP(5);
        int64_t n = l->payload.i + ip->b.i;
        adhoc_put_local(&locals[ip->a], n >= INT32_MIN && n <= INT32_MAX ? ADHOC_INT : ADHOC_LONG, n);
        NEXT(5);
    }
    HANDLER(LOCAL_SET_K)
    {
        CHARGE_GROUP(3);
        adhoc_put_local(&locals[ip->a], ADHOC_INT, ip->b.i);
        NEXT(3);
    }
    HANDLER(LOCAL_SET_LOCAL)
    {
        CHARGE_GROUP(3);
        const AdhocValue *l = &locals[ip->b.i];
        // A reference in the source has to be resolved by the general rules, not copied into
        // another local.
        if (adhoc_tag_is_ref(l->tag))
            UNGROUP(3);
        locals[ip->a] = *l;
        NEXT(3);
    }
    HANDLER(LOCAL_K_JUMP_LT) LOCAL_K_JUMP(<);
    HANDLER(LOCAL_K_JUMP_LE) LOCAL_K_JUMP(<=);
    HANDLER(LOCAL_K_JUMP_GT) LOCAL_K_JUMP(>);
    HANDLER(LOCAL_K_JUMP_GE) LOCAL_K_JUMP(>=);
    HANDLER(LOCAL_K_JUMP_EQ) LOCAL_K_JUMP(==);
    HANDLER(LOCAL_K_JUMP_NE) LOCAL_K_JUMP(!=);
    HANDLER(LOCAL_ATTRIBUTE_EVAL)
    {
        CHARGE_GROUP(2);
        const AdhocValue *l = &locals[ip->a];
        AdhocObject *o = l->tag == ADHOC_OBJECT ? l->payload.object : nullptr;
        if (!o)
            UNGROUP(2);
        if (o->kind != ADHOC_KIND_OBJECT) {
            AdhocValue m;
            if (!adhoc_builtin_method(ctx, o, ip[1].b.name, &m))
                UNGROUP(2);
            NEED(1);
            *sp++ = m;
            NEXT(2);
        }
        // The hint is stored in the second record, the one for the member read itself, so the
        // grouped and the plain form share it.
        const AdhocValue *m = adhoc_plain_member(o, ip[1].b.name, &((AdhocOp *)ip)[1].a);
        if (!m)
            UNGROUP(2);
        NEED(1);
        if (adhoc_is_method_value(m))
            adhoc_put(sp++, ADHOC_OBJECT, (int64_t)(intptr_t)adhoc_new_bound(ctx, o, m));
        else
            *sp++ = *m;
        NEXT(2);
    }
    HANDLER(LOCAL_ATTRIBUTE_PUSH)
    {
        CHARGE_GROUP(2);
        const AdhocValue *l = &locals[ip->a];
        if (l->tag != ADHOC_OBJECT || !l->payload.object)
            UNGROUP(2);
        NEED(1);
        // Like ATTRIBUTE_PUSH, only names the member without looking it up.
        adhoc_value_set(sp++, ADHOC_MEMBER_REF, 0, 0, l->payload.object, ip[1].b.name);
        NEXT(2);
    }
    HANDLER(LOCAL_ELEMENT_EVAL)
    {
        CHARGE_GROUP(3);
        const AdhocValue *c = &locals[ip->a], *k = &locals[ip[1].a];
        // A key that is a reference would have to be resolved first, and the failing cases leave
        // before anything is pushed.
        if (c->tag != ADHOC_OBJECT || !c->payload.object || adhoc_tag_is_ref(k->tag))
            UNGROUP(3);
        AdhocValue key, nil;
        adhoc_put(&key, k->tag, k->payload.i);
        adhoc_put(&nil, ADHOC_NIL, 0);
        const AdhocValue *v = adhoc_plain_element(c->payload.object, &key, &nil);
        if (!v)
            UNGROUP(3);
        NEED(1);
        *sp++ = *v;
        NEXT(3);
    }
    HANDLER(LOCAL_ELEMENT_PUSH)
    {
        CHARGE_GROUP(3);
        const AdhocValue *c = &locals[ip->a], *k = &locals[ip[1].a];
        if (c->tag != ADHOC_OBJECT || !c->payload.object || c->payload.object->kind == ADHOC_KIND_OBJECT ||
            adhoc_tag_is_ref(k->tag))
            UNGROUP(3);
        NEED(1);
        // Takes container and key from the locals as they are now; changing the key local
        // afterwards does not change which element the reference means.
        adhoc_value_set(sp++, ADHOC_ELEMENT_REF, k->tag, k->payload.i, c->payload.object, nullptr);
        NEXT(3);
    }
    HANDLER(GLOBAL_CALL)
    {
        int32_t length = ip->a;
        CHARGE_GROUP(length);
        // Gives null in a frame with a receiver or imports, so calls from there take the plain
        // instructions. Those also fill the cache that this group needs.
        const AdhocValue *g = adhoc_cached_global(ctx, frame, ip->b.cache);
        AdhocObject *f = g && g->tag == ADHOC_OBJECT ? g->payload.object : nullptr;
        if (!f || f->kind != ADHOC_KIND_FUNCTION || ctx->depth > ADHOC_MAX_DEPTH)
            UNGROUP(length);
        const AdhocOp *call = ip + length - 1;
        // Room for the callee and its arguments is made before any is written. They go above sp,
        // which moves only after all arguments are in place, so UNGROUP stays possible until then.
        NEED(call->a + 1);
        *sp = *g;
        if (!adhoc_group_arguments(ip + 1, call, locals, sp + 1))
            UNGROUP(length);
        sp += call->a + 1;
        call_fn = f;
        call_self = nullptr;
        call_argc = call->a;
        call_resume = call + 1;
        // The CALL is the last record of the group; its position, not that of ip, gives the line
        // restored on return.
        call_pos = POS() + length - 1;
        goto enter_call;
    }
    HANDLER(METHOD_CALL)
    {
        int32_t length = (int32_t)ip->b.i;
        CHARGE_GROUP(length);
        const AdhocValue *l = &locals[ip->a];
        AdhocObject *o = l->tag == ADHOC_OBJECT ? l->payload.object : nullptr;
        if (!o || o->kind != ADHOC_KIND_OBJECT) {
            /* a member of something else: the member group does it */
            cd += (uint32_t)length;
            // The member group reads the local from the same operand and the name from the
            // following record, so it can run on this record unchanged; the charge was returned
            // just above because that group takes its own.
            DISPATCH_OP(ADHOC_X_LOCAL_ATTRIBUTE_EVAL);
        }
        const AdhocValue *m = adhoc_plain_member(o, ip[1].b.name, &((AdhocOp *)ip)[1].a);
        // Only a method may take this path, as the receiver is passed along with it. A member
        // holding an ordinary function is called without one, so it is left to the plain
        // instructions.
        AdhocObject *f = m && adhoc_is_method_value(m) ? m->payload.object : nullptr;
        if (!f || f->kind != ADHOC_KIND_FUNCTION || ctx->depth > ADHOC_MAX_DEPTH)
            UNGROUP(length);
        const AdhocOp *call = ip + length - 1;
        NEED(call->a + 1);
        // Arguments start at the third record here, after the local and the member name, where
        // GLOBAL_CALL has them from the second.
        if (!adhoc_group_arguments(ip + 2, call, locals, sp + 1))
            UNGROUP(length);
        /* The method runs with its receiver without the bound method the
         * member read would make: nothing could see that object, and it
         * is counted as made, so collections come when they would. */
        ctx->object_count++;
        *sp = *m;
        sp += call->a + 1;
        call_fn = f;
        call_self = o;
        call_argc = call->a;
        call_resume = call + 1;
        call_pos = POS() + length - 1;
        goto enter_call;
    }
#if !ADHOC_THREADED
    default:
        goto step;
    }
#endif

step:
{
    // The instruction has been charged by its handler already, so nothing is charged here. State
    // must be written back first because adhoc_step works on the context and knows nothing of the
    // local pointers.
    SYNC();
    int32_t pos = POS();
    int64_t next = pos + 1;
    // Runs the unit's own instruction at the same position. next starts as the following position
    // and is changed through the pointer when control goes elsewhere.
    rc = adhoc_step(ctx, frame, &frame->unit->instructions[pos], &next);
    RELOAD();
    if (rc < 0)
        goto failed;
    // A position outside the unit ends the frame, so ip never leaves the records that belong to
    // instructions by this way.
    if (next >= 0 && next < frame->unit->instruction_count) {
        ip = code + next;
        DISPATCH();
    }
    goto frame_done;
}

arithmetic_other:
    /* "+" with a string on either side joins the texts */
    if (ip->op == ADHOC_X_ADD && sp - base >= 2 && !adhoc_tag_is_ref(sp[-2].tag) && !adhoc_tag_is_ref(sp[-1].tag) &&
        (adhoc_string_chars(sp - 2) || adhoc_string_chars(sp - 1))) {
        // Both operands stay on the stack, and counted there, while the joined string is made; the
        // result then replaces them. "a" + 1 leaves one string.
        SYNC();
        AdhocObject *s = adhoc_concat_object(ctx, sp - 2, sp - 1);
        RELOAD();
        sp--;
        adhoc_put(sp - 1, ADHOC_OBJECT, (int64_t)(intptr_t)s);
        NEXT(1);
    }
    // Whatever has no simple form is done by the general instruction, with both operands still in
    // place.
    goto step;

global_fill:
{
    SYNC();
    int32_t pos = POS();
    int64_t next = pos + 1;
    rc = adhoc_step(ctx, frame, &frame->unit->instructions[pos], &next);
    // Filled after the general step has done the read or made the reference, so the next run of
    // this instruction can use the cache. ip still points at the same record.
    adhoc_name_cache_fill(ctx, frame, ip->b.cache);
    RELOAD();
    if (rc < 0)
        goto failed;
    NEXT(1);
}

budget_step:
    /* the countdown ran out: this instruction is charged the general way */
    SAVE();
    if (ctx->budget == 0) {
        adhoc_error(ctx, "instruction budget exceeded (unsupported wait or script loop)");
        goto failed;
    }
    // This one instruction is charged straight to the context, because the countdown had nothing
    // left for it.
    ctx->budget--;
    if (ctx->pump && ++ctx->pump_counter >= ADHOC_PUMP_PERIOD) {
        ctx->pump_counter = 0;
        ctx->pump(ctx->pump_user);
        // The pump is outside code and may have moved the stack; the countdown is taken afresh
        // below, after the counter was set back.
        LOAD_STACK();
    }
    /* the instruction, charged already, gets one count to take */
    cd0 = adhoc_countdown(ctx);
    // One more than cd0: the instruction runs its own CHARGE again, which brings cd down to cd0,
    // so SAVE_BUDGET counts nothing for it twice. With cd0 at 0, cd is 1 and exactly this
    // instruction can run. ADHOC_COUNTDOWN_MAX leaves room for the addition.
    cd = cd0 + 1;
    DISPATCH();

enter_call:
{
    AdhocCodeUnit *unit = call_fn->fn.unit;
    // The arguments are the top call_argc values of the stack; they and the callee below them stay
    // there until the call returns.
    AdhocFrame *callee = adhoc_frame_for_call(ctx, call_fn, call_self, call_argc, sp - call_argc);
    // LINES still means the caller's table here, so this must come before frame changes.
    callee->saved_line = LINES[call_pos];
    callee->caller = frame;
    callee->resume = call_resume;
    callee->base = (int32_t)(sp - stack);
    // With 10 values on the stack and 2 arguments, base is 10 and callee_at is 7: the callee at 7,
    // the arguments at 8 and 9. Return and failure both cut back to callee_at.
    callee->callee_at = callee->base - call_argc - 1;
    ctx->depth++;
    ctx->source_name = unit->name;
    frame = callee;
    cu = adhoc_unit_code(ctx, unit);
    code = frame->code = cu->code;
    frame->lines = cu->lines;
    locals = frame->locals;
    // The callee starts with an empty operand stack of its own. The countdown simply goes on,
    // since budget and pump belong to the context and not to a frame.
    base = sp;
    ip = code;
    DISPATCH();
}

frame_done:
{
    // Only the entry leaves the C function; other frames were opened by enter_call and return
    // within the loop.
    if (frame == entry) {
        SAVE();
        *out = frame->result;
        ctx->stack_count = frame->base;
        return 0;
    }
    /* a call made in this loop returns: the callee and its arguments give
     * way to the result */
    AdhocFrame *done = frame;
    // The result goes into the callee's old slot, so no room has to be reserved for it.
    sp = stack + done->callee_at;
    *sp++ = done->result;
    ctx->depth--;
    // Drops scopes the callee pushed and did not close, so the caller finds the scope stack as it
    // was at the call.
    ctx->scope_count = done->scope_base;
    ctx->line = done->saved_line;
    frame = done->caller;
    // resume and caller are read before adhoc_frame_pop, after which the finished frame must not
    // be used.
    ip = done->resume;
    adhoc_frame_pop(ctx, done);
    ctx->source_name = frame->unit->name;
    code = frame->code;
    locals = frame->locals;
    // Worked out from the index, as the stack may have moved while the callee ran.
    base = stack + frame->base;
    DISPATCH();
}

failed:
    /* an error ends every frame of this loop; each CALL puts back the
     * stacks as far as its callee, and the entry's caller does the rest */
    SAVE_BUDGET();
    while (frame != entry) {
        AdhocFrame *done = frame;
        ctx->depth--;
        ctx->scope_count = done->scope_base;
        ctx->line = done->saved_line;
        // Each frame cuts the stack down to its callee, ending with the outermost call made here.
        // The local sp is not written back, as what lies above no longer matters.
        ctx->stack_count = done->callee_at;
        frame = done->caller;
        adhoc_frame_pop(ctx, done);
        ctx->source_name = frame->unit->name;
    }
    // out keeps the cleared value from the start, since the entry frame's result is copied only on
    // success.
    return -1;
}
