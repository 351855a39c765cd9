/*
 * adhoc_step.cpp: every instruction in its general form, on the context's
 * stacks, with every resolution, hook and warning the instruction set
 * asks for. The instruction loop (adhoc_vm.cpp) runs the frequent cases
 * itself and hands everything else to adhoc_step.
 */
#include "adhoc/adhoc_local.h"

#include <stdlib.h>
#include <string.h>

// Executes one instruction against the value stack that all frames share, each frame working only
// above its own base. Operands are popped either raw, keeping a reference as a place to store to,
// or resolved to a plain value, and the result is pushed back. Reading through a reference can run
// host hooks that move the stack, so values still on it are addressed by index. Scopes opened by
// module and class definitions go on a second stack, which new functions and members attach to.
// Jumps write the next instruction index, and failures come back as adhoc_error's answer.
static void adhoc_underflow(AdhocContext *ctx, AdhocValue *out)
{
    adhoc_warn(ctx, "stack underflow");
    adhoc_value_zero(out);
}

/* Pops below the frame's own base are underflows: the values there belong
 * to the calling frames. */
static inline void adhoc_pop_raw(AdhocContext *ctx, int32_t base, AdhocValue *out)
{
    // An underflow is not an error: the caller gets nil after a warning and carries on, so the
    // opcodes need not test each pop.
    if (__builtin_expect(ctx->stack_count <= base, 0)) {
        adhoc_underflow(ctx, out);
        return;
    }
    *out = ctx->stack[--ctx->stack_count];
}

// Meant for values held in locals; for a value still on the stack use adhoc_resolve_at. The
// reference is copied because adhoc_deref may clear its output before it has finished reading its
// input.
static inline void adhoc_resolve_in_place(AdhocContext *ctx, AdhocValue *v)
{
    if (v->tag == ADHOC_VARIABLE_REF) {
        *v = *v->payload.slot;
    } else if (adhoc_tag_is_ref(v->tag)) {
        AdhocValue ref = *v;
        adhoc_deref(ctx, &ref, v);
    }
}

/* Resolves a stack slot by index: resolving may run host hooks that call
 * back into the machine and move the stack. */
static inline void adhoc_resolve_at(AdhocContext *ctx, int32_t index)
{
    AdhocValue *v = &ctx->stack[index];
    if (v->tag == ADHOC_VARIABLE_REF) {
        *v = *v->payload.slot;
    } else if (adhoc_tag_is_ref(v->tag)) {
        // The reference and the result both live in locals during the call. Afterwards v may point
        // into the old stack, so the store indexes the stack again.
        AdhocValue ref = *v, value;
        adhoc_deref(ctx, &ref, &value);
        ctx->stack[index] = value;
    }
}

static inline void adhoc_pop(AdhocContext *ctx, int32_t base, AdhocValue *out)
{
    adhoc_pop_raw(ctx, base, out);
    adhoc_resolve_in_place(ctx, out);
}

static void adhoc_push_function(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins, int is_method,
                                AdhocValue *out)
{
    AdhocObject *fn = adhoc_new_object_record(ctx, ADHOC_KIND_FUNCTION);
    fn->is_method = (uint8_t)is_method;
    fn->fn.unit = ins->nested;
    // The function keeps the scope that is innermost when the instruction runs, so running the
    // same instruction in another scope gives a function tied to that one.
    fn->fn.scope = adhoc_innermost_scope(ctx, frame);
    adhoc_make_object_value(out, fn);
}

/* Opens (or creates) each component of a module path below the innermost
 * scope and answers the last one. */
static AdhocObject *adhoc_open_module_path(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins)
{
    AdhocObject *current = adhoc_innermost_scope(ctx, frame);
    // With two or more names, the last is not a component: three names open the first, then the
    // second inside it. With a single name, that name is the component. With none, the innermost
    // scope itself is the answer.
    int32_t components = ins->name_count > 1 ? ins->name_count - 1 : ins->name_count;
    for (int32_t k = 0; k < components; k++) {
        const char *name = ins->inames[k];
        AdhocValue value;
        adhoc_value_zero(&value);
        int32_t at = adhoc_find_member(current, name);
        if (at >= 0) {
            value = current->scope.member_values[at];
        } else if (k == 0 && ins->name_count >= 2) {
            // Only the first component may be found in an enclosing scope, and only if the path
            // has at least two names. Later components must sit directly in the module opened
            // before them, or they are created there.
            int steps = 0;
            for (AdhocObject *p = current->scope.parent; p && p->kind == ADHOC_KIND_OBJECT && steps < ADHOC_MAX_CLASS_CHAIN;
                 p = p->scope.parent, steps++) {
                at = adhoc_find_member(p, name);
                if (at >= 0) {
                    value = p->scope.member_values[at];
                    break;
                }
            }
        }
        AdhocObject *o = adhoc_obj(&value);
        if (o && o->kind == ADHOC_KIND_OBJECT) {
            current = o;
            continue;
        }
        // Reached if the name is unknown or holds something other than a scope object; either way
        // a new module is defined under it and the path continues inside.
        AdhocObject *module = adhoc_new_scope(ctx, name, current, ADHOC_SUB_MODULE);
        AdhocValue mv;
        adhoc_make_object_value(&mv, module);
        adhoc_define_member(current, name, &mv);
        current = module;
    }
    return current;
}

static void adhoc_class_define(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins)
{
    AdhocObject *scope = adhoc_innermost_scope(ctx, frame);
    const char *name = ins->itext ? ins->itext : ctx->name_empty;
    AdhocObject *cls = nullptr;
    int32_t at = adhoc_find_member(scope, name);
    // A class that already exists under this name in this scope is reopened, so its body adds to
    // it rather than starting a new one.
    if (at >= 0) {
        AdhocObject *o = adhoc_obj(&scope->scope.member_values[at]);
        if (o && o->kind == ADHOC_KIND_OBJECT)
            cls = o;
    }
    if (!cls) {
        cls = adhoc_new_scope(ctx, name, scope, ADHOC_SUB_CLASS);
        AdhocValue cv;
        adhoc_make_object_value(&cv, cls);
        adhoc_define_member(scope, name, &cv);
    }
    if (ins->name_count > 0) {
        AdhocObject *found = nullptr;
        AdhocValue *slot = nullptr;
        AdhocValue super;
        adhoc_resolve_name(ctx, frame, ins->inames[0], &found, &slot, &super, 1);
        AdhocObject *s = adhoc_obj(&super);
        // The class is already defined at this point, so a superclass of the same name can resolve
        // to the class itself; linking it would make the class chain a loop. An unresolved name
        // leaves nil in super, and the link stays as it was.
        if (s && s->kind == ADHOC_KIND_OBJECT && s != cls) {
            cls->scope.class_link = s;
            adhoc_scopes_changed();
        }
    }
    // The scope stays open for the instructions of the class body until a SET_STATE with operand 0
    // closes it.
    adhoc_push_scope(ctx, cls);
}

static void adhoc_attribute_define(AdhocContext *ctx, AdhocFrame *frame, const char *name)
{
    AdhocObject *scope = adhoc_innermost_scope(ctx, frame);
    // In a class only the name is recorded and no member is created. In any other scope the
    // attribute becomes a nil member, unless one of that name exists, whose value is then kept.
    if (scope->sub_kind == ADHOC_SUB_CLASS) {
        AdhocScopeExtra *s = adhoc_scope_extra(scope);
        /* a class body may define attributes in a loop, so the list grows
         * by doubling although every definition adds one entry */
        if (s->attribute_count == s->attribute_capacity) {
            // Capacity runs 8, 16, 32 and so on; the test stops before doubling could overflow the
            // 32-bit count.
            if (s->attribute_capacity > INT32_MAX / 2)
                adhoc_out_of_memory();
            int32_t capacity = s->attribute_capacity ? s->attribute_capacity * 2 : 8;
            s->attribute_names = (const char **)adhoc_realloc(s->attribute_names, (size_t)capacity * sizeof(char *));
            s->attribute_capacity = capacity;
        }
        s->attribute_names[s->attribute_count++] = name;
        return;
    }
    if (adhoc_find_member(scope, name) < 0) {
        AdhocValue nil;
        adhoc_value_zero(&nil);
        adhoc_define_member(scope, name, &nil);
    }
}

/* The attribute reference of ATTRIBUTE_PUSH / ATTRIBUTE_EVAL. */
static void adhoc_attribute_ref(AdhocContext *ctx, int32_t base, const char *name, AdhocValue *out)
{
    AdhocValue v;
    adhoc_pop(ctx, base, &v);
    // Asking for name_value on something that is not an object gives back the reference that EVAL
    // just resolved, so the result can be assigned to. EVAL notes the depth after its own pop: if
    // it popped from depth 5 it noted 4 and pushed back to 5, and the pop above returns to 4.
    if (v.tag != ADHOC_OBJECT && name == ctx->name_value && ctx->stack_count == ctx->last_eval_index &&
        ctx->last_eval_frame && adhoc_tag_is_ref(ctx->last_eval.tag)) {
        *out = ctx->last_eval;
        return;
    }
    // Numbers have no members; if a number method matches, its result is already in out and no
    // reference is made.
    if (adhoc_tag_is_number(v.tag) && adhoc_number_method(ctx, &v, name, out))
        return;
    AdhocObject *container = v.tag == ADHOC_OBJECT ? v.payload.object : nullptr;
    // The reference is made even without a container, so the caller has something to push; reading
    // it gives nil.
    adhoc_value_set(out, ADHOC_MEMBER_REF, 0, 0, container, name);
    if (!container)
        adhoc_warn(ctx, "'%s' of nil", name);
}

/* The texts of the n topmost values, resolved, deepest first, as one
 * string; the values are popped. */
static void adhoc_string_of_top(AdhocContext *ctx, int32_t n, AdhocValue *out)
{
    size_t length = 0;
    int32_t first = ctx->stack_count - n;
    // The first pass resolves each value in its stack slot and adds up the lengths. The second
    // pass then copies the resolved values without running any hook again, so the lengths still
    // fit.
    for (int32_t i = first; i < ctx->stack_count; i++) {
        adhoc_resolve_at(ctx, i);
        const AdhocValue *v = &ctx->stack[i];
        char buffer[64];
        // Strings are measured by their stored length, so a zero byte inside one does not cut it
        // short; other values are measured by their text.
        size_t part = adhoc_string_chars(v) ? (size_t)adhoc_string_length(v) : strlen(adhoc_value_to_text(v, buffer, sizeof buffer));
        // Keeps the sum from wrapping and leaves room for one more byte.
        if (part > SIZE_MAX - length - 1)
            adhoc_out_of_memory();
        length += part;
    }
    AdhocObject *s = adhoc_new_string_buffer(ctx, length);
    size_t at = 0;
    for (int32_t i = first; i < ctx->stack_count; i++) {
        const AdhocValue *v = &ctx->stack[i];
        char buffer[64];
        const char *text = adhoc_value_to_text(v, buffer, sizeof buffer);
        size_t part = adhoc_string_chars(v) ? (size_t)adhoc_string_length(v) : strlen(text);
        memcpy(s->str.bytes + at, text, part);
        at += part;
    }
    // The values are dropped only after their texts have been copied. With n 0 nothing is popped
    // and the string is empty.
    ctx->stack_count = first;
    adhoc_make_object_value(out, s);
}

static int adhoc_do_call(AdhocContext *ctx, AdhocFrame *frame, int32_t base, int64_t n)
{
    // The callee lies below its n arguments, so n + 1 values must belong to this frame.
    if (n < 0 || (int64_t)ctx->stack_count - base < n + 1)
        return adhoc_error(ctx, "bad call argument count");
    // With 7 values on the stack and 2 arguments, the callee is at 4 and the arguments are at 5
    // and 6.
    int32_t at = ctx->stack_count - (int32_t)n - 1;
    AdhocValue callee = ctx->stack[at];
    adhoc_resolve_in_place(ctx, &callee);
    uint32_t mask = 0;
    AdhocObject *f = adhoc_obj(&callee);
    // A bound method is unwrapped only to reach the native's mask; the call itself still gets the
    // bound callee.
    if (f && f->kind == ADHOC_KIND_BOUND_METHOD)
        f = adhoc_obj(&f->bound.function);
    if (f && f->kind == ADHOC_KIND_NATIVE)
        mask = f->native.byref_mask;
    // A set bit leaves that argument as a reference, which the native can store through. With mask
    // 2, argument 0 is resolved and argument 1 is not. Arguments from 32 on have no bit and are
    // resolved; testing k first also keeps the shift within the mask's width.
    for (int32_t k = 0; k < (int32_t)n; k++)
        if (!(k < 32 && (mask >> k) & 1))
            adhoc_resolve_at(ctx, at + 1 + k);
    int32_t scope_count = ctx->scope_count;
    AdhocValue result;
    // The argument pointer is taken only now, because resolving the arguments may have moved the
    // stack.
    int rc = adhoc_invoke(ctx, &callee, (int32_t)n, &ctx->stack[at + 1], &result);
    // Drops the callee, the arguments and anything the call left above them, after success and
    // failure alike.
    ctx->stack_count = at;
    ctx->source_name = frame->unit->name;
    if (rc < 0) {
        // A call that fails midway can leave its scopes open, so the count goes back to what it
        // was before the call.
        ctx->scope_count = scope_count;
        return -1;
    }
    adhoc_push(ctx, &result);
    return 0;
}

// Writes *next only to jump or to end the unit, so the caller must set it to the following
// instruction beforehand.
int adhoc_step(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins, int64_t *next)
{
    const int32_t base = frame->base;
    AdhocValue a, b, c;
    switch (ins->opcode) {
    /* --- constants --- */
    case ADHOC_OP_INT_CONST:
        // Only the low 32 bits of the operand are used, unlike the constants below, which keep all
        // 64 and share the tag ADHOC_LONG.
        adhoc_make_int(&a, (int32_t)ins->operand);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_LONG_CONST:
    case ADHOC_OP_U_INT_CONST:
    case ADHOC_OP_U_LONG_CONST:
        adhoc_value_set(&a, ADHOC_LONG, 0, ins->operand, nullptr, nullptr);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_FLOAT_CONST:
        adhoc_make_float(&a, ins->number);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_DOUBLE_CONST:
        adhoc_make_double(&a, ins->number);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_BOOL_CONST:
        adhoc_make_bool(&a, ins->operand != 0);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_NIL_CONST:
        adhoc_value_zero(&a);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_VOID_CONST:
        adhoc_value_set(&a, ADHOC_VOID, 0, 0, nullptr, nullptr);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_STRING_CONST:
    case ADHOC_OP_SYMBOL_CONST:
        adhoc_make_string(&a, ctx, ins->text);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_FUNCTION_CONST:
    case ADHOC_OP_METHOD_CONST:
        adhoc_push_function(ctx, frame, ins, ins->opcode == ADHOC_OP_METHOD_CONST, &a);
        adhoc_push(ctx, &a);
        break;

    /* --- variables, members, elements --- */
    case ADHOC_OP_VARIABLE_PUSH:
        adhoc_variable_ref(ctx, frame, ins, &a);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_VARIABLE_EVAL:
        adhoc_variable_ref(ctx, frame, ins, &a);
        adhoc_deref(ctx, &a, &b);
        adhoc_push(ctx, &b);
        break;
    case ADHOC_OP_EVAL:
        adhoc_pop_raw(ctx, base, &a);
        // The unresolved operand is saved together with the depth after the pop;
        // adhoc_attribute_ref uses both to find its way back from the value to its place.
        ctx->last_eval = a;
        ctx->last_eval_index = ctx->stack_count;
        ctx->last_eval_frame = frame;
        adhoc_resolve_in_place(ctx, &a);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_ATTRIBUTE_PUSH:
        adhoc_attribute_ref(ctx, base, ins->itext ? ins->itext : ctx->name_empty, &a);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_ATTRIBUTE_EVAL:
        // The name comes from the name list here, but from itext in ATTRIBUTE_PUSH.
        adhoc_attribute_ref(ctx, base, ins->name_count ? ins->inames[0] : ctx->name_empty, &a);
        adhoc_resolve_in_place(ctx, &a);
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_ELEMENT_PUSH:
    case ADHOC_OP_ELEMENT_EVAL:
        // The key is on top with the container below it. ELEMENT_PUSH leaves a reference that can
        // be assigned to, ELEMENT_EVAL the value.
        adhoc_pop(ctx, base, &b);
        adhoc_pop(ctx, base, &a);
        adhoc_make_element_ref(ctx, &a, &b, &c);
        if (ins->opcode == ADHOC_OP_ELEMENT_EVAL)
            adhoc_resolve_in_place(ctx, &c);
        adhoc_push(ctx, &c);
        break;

    /* --- assignment and operators --- */
    case ADHOC_OP_ASSIGN:
    case ADHOC_OP_ASSIGN_OLD:
    case ADHOC_OP_ASSIGN_POP:
        // The value is on top and gets resolved; the target below it is popped raw, since
        // resolving it would lose the place to store to.
        adhoc_pop(ctx, base, &a);
        adhoc_pop_raw(ctx, base, &b);
        if (b.tag == ADHOC_VARIABLE_REF)
            *b.payload.slot = a;
        else
            adhoc_assign(ctx, &b, &a);
        // ASSIGN_POP leaves nothing behind; the other two push the assigned value as their result.
        if (ins->opcode != ADHOC_OP_ASSIGN_POP)
            adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_LIST_ASSIGN:
    case ADHOC_OP_LIST_ASSIGN_OLD: {
        adhoc_pop(ctx, base, &a);
        int64_t n = ins->operand;
        if (n < 0 || n > (int64_t)ctx->stack_count - base)
            return adhoc_error(ctx, "bad list assignment");
        int32_t first = ctx->stack_count - (int32_t)n;
        AdhocObject *source = adhoc_as_object(&a, ADHOC_KIND_ARRAY);
        // The targets lie in order below the source, the deepest taking element 0. With n 2 and x
        // below y, x gets element 0 and y element 1.
        for (int32_t k = 0; k < (int32_t)n; k++) {
            adhoc_array_get(&b, source, k);
            c = ctx->stack[first + k];
            adhoc_assign(ctx, &c, &b);
        }
        // The targets are dropped and the source value itself becomes the result.
        ctx->stack_count = first;
        adhoc_push(ctx, &a);
        break;
    }
    case ADHOC_OP_BINARY_OPERATOR: {
        adhoc_pop(ctx, base, &b);
        adhoc_pop(ctx, base, &a);
        const char *op = ins->itext ? ins->itext : ctx->name_empty;
        // Indexing is recognised by the shared name's address and gives an element reference
        // instead of a value, so its result can also be assigned to.
        if (op == ctx->name_index)
            adhoc_make_element_ref(ctx, &a, &b, &c);
        else
            adhoc_binary_op(&c, ctx, op, &a, &b);
        adhoc_push(ctx, &c);
        break;
    }
    case ADHOC_OP_BINARY_ASSIGN_OPERATOR: {
        adhoc_pop(ctx, base, &b);
        // The target is popped raw and used twice, for reading the old value and for storing the
        // new one, so the code that produced it runs once.
        adhoc_pop_raw(ctx, base, &a);
        AdhocValue old;
        adhoc_deref(ctx, &a, &old);
        adhoc_binary_op(&c, ctx, ins->itext ? ins->itext : ctx->name_empty, &old, &b);
        adhoc_assign(ctx, &a, &c);
        adhoc_push(ctx, &c);
        break;
    }
    case ADHOC_OP_UNARY_OPERATOR:
        adhoc_pop(ctx, base, &a);
        adhoc_unary_op(&b, ctx, ins->itext ? ins->itext : ctx->name_empty, &a);
        adhoc_push(ctx, &b);
        break;
    case ADHOC_OP_UNARY_ASSIGN_OPERATOR: {
        const char *op = ins->itext ? ins->itext : ctx->name_empty;
        adhoc_pop_raw(ctx, base, &a);
        AdhocValue old, one;
        adhoc_deref(ctx, &a, &old);
        adhoc_make_int(&one, 1);
        // An operator containing "++" adds 1 and any other subtracts 1.
        adhoc_binary_op(&b, ctx, strstr(op, "++") ? "+" : "-", &old, &one);
        adhoc_assign(ctx, &a, &b);
        // A leading '@' makes the old value the result. With 5 in the variable and "++" in the
        // operator, 6 is stored either way; 5 is pushed with '@' and 6 without it.
        adhoc_push(ctx, op[0] == '@' ? &old : &b);
        break;
    }

    /* --- collections --- */
    case ADHOC_OP_ARRAY_CONST:
        adhoc_make_object_value(&a, adhoc_new_array(ctx));
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_ARRAY_CONST_OLD: {
        int64_t n = ins->operand;
        if (n < 0 || n > (int64_t)ctx->stack_count - base)
            return adhoc_error(ctx, "bad array size");
        AdhocObject *array = adhoc_new_array(ctx);
        int32_t first = ctx->stack_count - (int32_t)n;
        // The deepest value becomes element 0, so the array keeps the order in which the values
        // were pushed.
        for (int32_t i = first; i < ctx->stack_count; i++) {
            adhoc_resolve_at(ctx, i);
            adhoc_list_append(ctx, &array->list, &ctx->stack[i], 0, nullptr);
        }
        ctx->stack_count = first;
        adhoc_make_object_value(&a, array);
        adhoc_push(ctx, &a);
        break;
    }
    case ADHOC_OP_ARRAY_PUSH:
        // The array stays on the stack for the next ARRAY_PUSH. If the value below is no array,
        // the popped one is dropped without a warning.
        adhoc_pop(ctx, base, &a);
        if (ctx->stack_count > base) {
            AdhocObject *array = adhoc_as_object(&ctx->stack[ctx->stack_count - 1], ADHOC_KIND_ARRAY);
            if (array)
                adhoc_list_append(ctx, &array->list, &a, 0, nullptr);
        }
        break;
    case ADHOC_OP_MAP_CONST:
        adhoc_make_object_value(&a, adhoc_new_map(ctx));
        adhoc_push(ctx, &a);
        break;
    case ADHOC_OP_MAP_CONST_OLD: {
        int64_t n = ins->operand;
        if (n < 0 || 2 * n > (int64_t)ctx->stack_count - base)
            return adhoc_error(ctx, "bad map size");
        AdhocValue map;
        adhoc_make_object_value(&map, adhoc_new_map(ctx));
        int32_t first = ctx->stack_count - 2 * (int32_t)n;
        // Keys and values alternate, the key deeper: n 2 takes four slots, key, value, key, value.
        // Both of a pair are resolved before either is copied. If a key repeats, the later value
        // replaces the earlier one.
        for (int32_t i = first; i < ctx->stack_count; i += 2) {
            adhoc_resolve_at(ctx, i);
            adhoc_resolve_at(ctx, i + 1);
            a = ctx->stack[i];
            b = ctx->stack[i + 1];
            adhoc_make_element_ref(ctx, &map, &a, &c);
            adhoc_assign(ctx, &c, &b);
        }
        ctx->stack_count = first;
        adhoc_push(ctx, &map);
        break;
    }
    case ADHOC_OP_MAP_INSERT:
        // The value is on top, then the key, then the map, which stays on the stack for further
        // inserts.
        adhoc_pop(ctx, base, &b);
        adhoc_pop(ctx, base, &a);
        if (ctx->stack_count > base) {
            AdhocValue top = ctx->stack[ctx->stack_count - 1];
            if (adhoc_as_object(&top, ADHOC_KIND_MAP)) {
                adhoc_make_element_ref(ctx, &top, &a, &c);
                adhoc_assign(ctx, &c, &b);
            }
        }
        break;
    case ADHOC_OP_STRING_PUSH:
    case ADHOC_OP_PRINT: {
        int64_t n = ins->operand;
        if (n < 0 || n > (int64_t)ctx->stack_count - base)
            return adhoc_error(ctx, "bad string count");
        adhoc_string_of_top(ctx, (int32_t)n, &a);
        // PRINT swaps the string for nil, so both opcodes replace their n operands with exactly
        // one value.
        if (ins->opcode == ADHOC_OP_PRINT) {
            adhoc_report(ctx, "print: %s", adhoc_string_chars(&a));
            adhoc_value_zero(&a);
        }
        adhoc_push(ctx, &a);
        break;
    }

    /* --- control flow --- */
    case ADHOC_OP_JUMP:
        *next = ins->operand;
        break;
    case ADHOC_OP_JUMP_IF_TRUE:
        adhoc_pop(ctx, base, &a);
        if (adhoc_is_true(&a))
            *next = ins->operand;
        break;
    case ADHOC_OP_JUMP_IF_FALSE:
        adhoc_pop(ctx, base, &a);
        if (!adhoc_is_true(&a))
            *next = ins->operand;
        break;
    case ADHOC_OP_LOGICAL_AND:
    case ADHOC_OP_LOGICAL_AND_OLD:
    case ADHOC_OP_LOGICAL_OR:
    case ADHOC_OP_LOGICAL_OR_OLD: {
        if (ctx->stack_count <= base)
            return adhoc_error(ctx, "logical operator on an empty stack");
        // The operand is resolved in place and never popped here, so it is still on the stack
        // whether or not the jump is taken.
        adhoc_resolve_at(ctx, ctx->stack_count - 1);
        int is_or = ins->opcode == ADHOC_OP_LOGICAL_OR || ins->opcode == ADHOC_OP_LOGICAL_OR_OLD;
        // OR jumps on a true operand and AND on a false one. The comparison relies on
        // adhoc_is_true answering exactly 0 or 1.
        if (adhoc_is_true(&ctx->stack[ctx->stack_count - 1]) == is_or)
            *next = ins->operand;
        break;
    }
    case ADHOC_OP_CALL:
    case ADHOC_OP_CALL_OLD:
        if (adhoc_do_call(ctx, frame, base, ins->operand) < 0)
            return -1;
        break;
    case ADHOC_OP_SET_STATE:
    case ADHOC_OP_SET_STATE_OLD:
        // Operand 0 closes the scope this frame opened last, such as a finished class or module
        // body. If the frame has none open, or the operand is not 0, the unit ends by jumping past
        // its last instruction. The scope_base test keeps a frame from closing its callers'
        // scopes.
        if (ins->operand == 0 && ctx->scope_count > frame->scope_base) {
            ctx->scope_count--;
            break;
        }
        *next = frame->unit->instruction_count;
        break;
    case ADHOC_OP_POP_OLD:
        // The popped value is resolved and kept as the frame's result, replacing the one before
        // it. POP discards its value unresolved, so no hook runs and no undefined name is
        // reported.
        adhoc_pop(ctx, base, &frame->result);
        break;
    case ADHOC_OP_POP:
        adhoc_pop_raw(ctx, base, &a);
        break;
    case ADHOC_OP_THROW: {
        adhoc_pop(ctx, base, &a);
        char buffer[64];
        return adhoc_error(ctx, "script throw: %s", adhoc_value_to_text(&a, buffer, sizeof buffer));
    }
    case ADHOC_OP_TRY_CATCH:
        adhoc_warn(ctx, "try/catch not implemented; errors end the call");
        break;

    /* --- definitions --- */
    case ADHOC_OP_MODULE_DEFINE:
        // The opened module stays the innermost scope, and takes the definitions that follow,
        // until SET_STATE closes it.
        adhoc_push_scope(ctx, adhoc_open_module_path(ctx, frame, ins));
        break;
    case ADHOC_OP_CLASS_DEFINE:
        adhoc_class_define(ctx, frame, ins);
        break;
    case ADHOC_OP_FUNCTION_DEFINE:
    case ADHOC_OP_METHOD_DEFINE:
        adhoc_push_function(ctx, frame, ins, ins->opcode == ADHOC_OP_METHOD_DEFINE, &a);
        adhoc_define_member(adhoc_innermost_scope(ctx, frame), ins->itext ? ins->itext : ctx->name_empty, &a);
        break;
    case ADHOC_OP_ATTRIBUTE_DEFINE:
        adhoc_attribute_define(ctx, frame, ins->itext ? ins->itext : ctx->name_empty);
        break;
    case ADHOC_OP_STATIC_DEFINE: {
        AdhocObject *scope = adhoc_innermost_scope(ctx, frame);
        const char *name = ins->itext ? ins->itext : ctx->name_empty;
        // An existing member keeps its value, so running the definition again does not reset it to
        // nil.
        if (adhoc_find_member(scope, name) < 0) {
            adhoc_value_zero(&a);
            adhoc_define_member(scope, name, &a);
        }
        break;
    }
    case ADHOC_OP_UNDEF:
        // Only the innermost scope is affected; a member of the same name in an enclosing scope
        // stays and becomes visible again.
        if (ins->name_count > 0)
            adhoc_remove_member_unordered(adhoc_innermost_scope(ctx, frame), ins->inames[0]);
        break;
    case ADHOC_OP_IMPORT:
        adhoc_import(ctx, frame, ins);
        break;

    /* --- no effect, or only a warning --- */
    case ADHOC_OP_NOP:
    case ADHOC_OP_LOCAL_DEFINE:
    case ADHOC_OP_SOURCE_FILE:
    case ADHOC_OP_LEAVE:
        break;
    case ADHOC_OP_REQUIRE:
        adhoc_pop(ctx, base, &a);
        adhoc_warn(ctx, "require not implemented");
        break;
    case ADHOC_OP_OBJECT_SELECTOR:
        adhoc_pop(ctx, base, &a);
        adhoc_pop(ctx, base, &a);
        adhoc_value_zero(&a);
        adhoc_push(ctx, &a);
        adhoc_warn(ctx, "OBJECT_SELECTOR not implemented");
        break;
    case ADHOC_OP_MODULE_CONSTRUCTOR:
        adhoc_warn(ctx, "MODULE_CONSTRUCTOR not implemented");
        break;
    default:
        // An opcode without a case fails the step, whereas the warnings above let execution
        // continue.
        return adhoc_error(ctx, "opcode %s not implemented", adhoc_opcode_name(ins->opcode));
    }
    return 0;
}
