/*
 * adhoc_code.cpp: translation of a code unit into the executable form the
 * instruction loop runs (adhoc_local.h describes it), and the fill of the
 * global read caches.
 *
 * Every instruction keeps its position, so jump targets and error
 * positions stay as they are. A group form is only placed where no jump
 * lands inside the group, so the loop can always enter the group at its
 * head or run its instructions one by one.
 */
#include "adhoc/adhoc_local.h"

#include <stdlib.h>
#include <string.h>

enum {
    /* arguments a grouped call may take */
    ADHOC_GROUP_CALL_ARGS = 8,
};

static int adhoc_is_jump(int opcode)
{
    switch (opcode) {
    case ADHOC_OP_JUMP:
    case ADHOC_OP_JUMP_IF_TRUE:
    case ADHOC_OP_JUMP_IF_FALSE:
    case ADHOC_OP_LOGICAL_AND:
    case ADHOC_OP_LOGICAL_AND_OLD:
    case ADHOC_OP_LOGICAL_OR:
    case ADHOC_OP_LOGICAL_OR_OLD:
        return 1;
    default:
        return 0;
    }
}

static int adhoc_binary_form(int32_t operator_code)
{
    switch (operator_code) {
    case ADHOC_OPERATOR_ADD: return ADHOC_X_ADD;
    case ADHOC_OPERATOR_SUB: return ADHOC_X_SUB;
    case ADHOC_OPERATOR_MUL: return ADHOC_X_MUL;
    case ADHOC_OPERATOR_LT: return ADHOC_X_LT;
    case ADHOC_OPERATOR_LE: return ADHOC_X_LE;
    case ADHOC_OPERATOR_GT: return ADHOC_X_GT;
    case ADHOC_OPERATOR_GE: return ADHOC_X_GE;
    case ADHOC_OPERATOR_EQ: return ADHOC_X_EQ;
    case ADHOC_OPERATOR_NE: return ADHOC_X_NE;
    default: return ADHOC_X_STEP;
    }
}

static int adhoc_jumps_out(const AdhocInstruction *ins, int32_t count)
{
    return adhoc_is_jump(ins->opcode) && (ins->operand < 0 || ins->operand >= count);
}

/* The form of one instruction alone. A jump out of the unit goes to an
 * exit record of its own, which ends the frame on the jump's line. */
static void adhoc_translate_one(AdhocContext *ctx, AdhocCompiled *c, const AdhocCodeUnit *unit, int32_t pos,
                                int32_t *caches, int32_t *texts, int32_t *exits)
{
    const AdhocInstruction *ins = &unit->instructions[pos];
    AdhocOp *op = &c->code[pos];
    int local = ins->name_count == 1 && ins->slot >= 0 && ins->slot < unit->slot_count;
    int x = ADHOC_X_STEP;
    switch (ins->opcode) {
    case ADHOC_OP_NOP:
    case ADHOC_OP_LOCAL_DEFINE:
    case ADHOC_OP_SOURCE_FILE:
    case ADHOC_OP_LEAVE:
        x = ADHOC_X_NOP;
        break;
    case ADHOC_OP_INT_CONST:
        x = ADHOC_X_INT;
        op->a = (int32_t)ins->operand;
        break;
    case ADHOC_OP_LONG_CONST:
    case ADHOC_OP_U_INT_CONST:
    case ADHOC_OP_U_LONG_CONST:
        x = ADHOC_X_LONG;
        op->b.i = ins->operand;
        break;
    case ADHOC_OP_FLOAT_CONST:
        x = ADHOC_X_REAL;
        op->a = ADHOC_FLOAT;
        op->b.d = (double)(float)ins->number;
        break;
    case ADHOC_OP_DOUBLE_CONST:
        x = ADHOC_X_REAL;
        op->a = ADHOC_DOUBLE;
        op->b.d = ins->number;
        break;
    case ADHOC_OP_BOOL_CONST:
        x = ADHOC_X_BOOL;
        op->a = ins->operand != 0;
        break;
    case ADHOC_OP_NIL_CONST:
        x = ADHOC_X_NIL;
        break;
    case ADHOC_OP_VOID_CONST:
        x = ADHOC_X_VOID;
        break;
    case ADHOC_OP_STRING_CONST:
    case ADHOC_OP_SYMBOL_CONST: {
        AdhocConstText *t = &c->texts[(*texts)++];
        t->bytes = ins->text ? ins->text : "";
        t->length = strlen(t->bytes);
        x = ADHOC_X_STRING;
        op->b.text = t;
        break;
    }
    case ADHOC_OP_VARIABLE_PUSH:
    case ADHOC_OP_VARIABLE_EVAL: {
        int eval = ins->opcode == ADHOC_OP_VARIABLE_EVAL;
        if (local) {
            x = eval ? ADHOC_X_LOCAL_EVAL : ADHOC_X_LOCAL_REF;
            op->a = ins->slot;
        } else if (ins->name_count == 1) {
            AdhocNameCache *cache = &c->caches[(*caches)++];
            cache->name = ins->inames[0];
            x = eval ? ADHOC_X_GLOBAL_EVAL : ADHOC_X_GLOBAL_REF;
            op->b.cache = cache;
        }
        break;
    }
    case ADHOC_OP_ATTRIBUTE_PUSH:
        x = ADHOC_X_ATTRIBUTE_PUSH;
        op->b.name = ins->itext ? ins->itext : ctx->name_empty;
        break;
    case ADHOC_OP_ATTRIBUTE_EVAL:
        x = ADHOC_X_ATTRIBUTE_EVAL;
        op->b.name = ins->name_count ? ins->inames[0] : ctx->name_empty;
        break;
    case ADHOC_OP_ASSIGN:
    case ADHOC_OP_ASSIGN_OLD:
        x = ADHOC_X_ASSIGN;
        break;
    case ADHOC_OP_ASSIGN_POP:
        x = ADHOC_X_ASSIGN_POP;
        break;
    case ADHOC_OP_ELEMENT_PUSH:
        x = ADHOC_X_ELEMENT_PUSH;
        break;
    case ADHOC_OP_ELEMENT_EVAL:
        x = ADHOC_X_ELEMENT_EVAL;
        break;
    case ADHOC_OP_BINARY_OPERATOR:
        x = ins->text ? adhoc_binary_form(ins->iop) : ADHOC_X_STEP;
        break;
    case ADHOC_OP_JUMP:
    case ADHOC_OP_JUMP_IF_TRUE:
    case ADHOC_OP_JUMP_IF_FALSE:
    case ADHOC_OP_LOGICAL_AND:
    case ADHOC_OP_LOGICAL_AND_OLD:
    case ADHOC_OP_LOGICAL_OR:
    case ADHOC_OP_LOGICAL_OR_OLD: {
        static const int forms[] = {ADHOC_X_JUMP, ADHOC_X_JUMP_IF_TRUE, ADHOC_X_JUMP_IF_FALSE};
        if (ins->opcode == ADHOC_OP_JUMP || ins->opcode == ADHOC_OP_JUMP_IF_TRUE || ins->opcode == ADHOC_OP_JUMP_IF_FALSE)
            x = forms[ins->opcode - ADHOC_OP_JUMP];
        else if (ins->opcode == ADHOC_OP_LOGICAL_OR || ins->opcode == ADHOC_OP_LOGICAL_OR_OLD)
            x = ADHOC_X_LOGICAL_OR;
        else
            x = ADHOC_X_LOGICAL_AND;
        if (adhoc_jumps_out(ins, unit->instruction_count)) {
            AdhocOp *exit = &c->code[c->count + 1 + *exits];
            exit->op = exit->plain = ADHOC_X_EXIT;
            exit->a = pos;
            op->a = c->count + 1 + (*exits)++;
        } else {
            op->a = (int32_t)ins->operand;
        }
        break;
    }
    case ADHOC_OP_CALL:
    case ADHOC_OP_CALL_OLD:
        x = ADHOC_X_CALL;
        op->a = (int32_t)ins->operand;
        break;
    case ADHOC_OP_SET_STATE:
    case ADHOC_OP_SET_STATE_OLD:
        x = ADHOC_X_SET_STATE;
        op->a = ins->operand != 0;
        break;
    case ADHOC_OP_POP_OLD:
        x = ADHOC_X_POP_OLD;
        break;
    case ADHOC_OP_POP:
        x = ADHOC_X_POP;
        break;
    default:
        break;
    }
    /* the plain path runs every instruction in its general form */
    if (ctx->plain_code)
        x = ADHOC_X_STEP;
    op->op = op->plain = (uint16_t)x;
}

/* --- groups --- */

static int adhoc_is_add_k(const AdhocCompiled *c, int32_t pos)
{
    return c->code[pos].plain == ADHOC_X_LOCAL_EVAL && c->code[pos + 1].plain == ADHOC_X_INT &&
           (c->code[pos + 2].plain == ADHOC_X_ADD || c->code[pos + 2].plain == ADHOC_X_SUB);
}

/* the constant a local +- constant group adds */
static int64_t adhoc_add_k(const AdhocCompiled *c, int32_t pos)
{
    int64_t k = c->code[pos + 1].a;
    return c->code[pos + 2].plain == ADHOC_X_SUB ? -k : k;
}

static int adhoc_relation_form(int plain, int jump_if_true)
{
    /* a jump taken when the comparison is true is one taken when its
     * opposite is false */
    switch (plain) {
    case ADHOC_X_LT: return jump_if_true ? ADHOC_X_LOCAL_K_JUMP_GE : ADHOC_X_LOCAL_K_JUMP_LT;
    case ADHOC_X_LE: return jump_if_true ? ADHOC_X_LOCAL_K_JUMP_GT : ADHOC_X_LOCAL_K_JUMP_LE;
    case ADHOC_X_GT: return jump_if_true ? ADHOC_X_LOCAL_K_JUMP_LE : ADHOC_X_LOCAL_K_JUMP_GT;
    case ADHOC_X_GE: return jump_if_true ? ADHOC_X_LOCAL_K_JUMP_LT : ADHOC_X_LOCAL_K_JUMP_GE;
    case ADHOC_X_EQ: return jump_if_true ? ADHOC_X_LOCAL_K_JUMP_NE : ADHOC_X_LOCAL_K_JUMP_EQ;
    case ADHOC_X_NE: return jump_if_true ? ADHOC_X_LOCAL_K_JUMP_EQ : ADHOC_X_LOCAL_K_JUMP_NE;
    default: return -1;
    }
}

/* instructions of a simple call argument at pos (a local, an integer, or
 * local +- constant), 0 for anything else */
static int32_t adhoc_simple_argument(const AdhocCompiled *c, int32_t pos, int32_t end)
{
    if (pos + 3 <= end && adhoc_is_add_k(c, pos))
        return 3;
    if (pos < end && (c->code[pos].plain == ADHOC_X_LOCAL_EVAL || c->code[pos].plain == ADHOC_X_INT))
        return 1;
    return 0;
}

/* The length of a grouped call at pos (a global read, simple arguments,
 * CALL with their number), 0 when there is none. */
static int32_t adhoc_call_group(const AdhocCompiled *c, int32_t pos, const uint8_t *target)
{
    /* the callee: a global, or a member of a local */
    int32_t at;
    if (c->code[pos].plain == ADHOC_X_GLOBAL_EVAL)
        at = pos + 1;
    else if (c->code[pos].plain == ADHOC_X_LOCAL_EVAL && pos + 1 < c->count &&
             c->code[pos + 1].plain == ADHOC_X_ATTRIBUTE_EVAL && !target[pos + 1])
        at = pos + 2;
    else
        return 0;
    int32_t args = 0;
    for (;;) {
        if (at < c->count && c->code[at].plain == ADHOC_X_CALL && c->code[at].a == args && !target[at])
            return at + 1 - pos;
        int32_t n = adhoc_simple_argument(c, at, c->count);
        if (n == 0 || args == ADHOC_GROUP_CALL_ARGS)
            return 0;
        for (int32_t k = 0; k < n; k++)
            if (target[at + k])
                return 0;
        at += n;
        args++;
    }
}

/* The grouped call reads its arguments back from their own records: a
 * local +- constant argument carries its group form. */
static void adhoc_mark_call_arguments(AdhocCompiled *c, int32_t pos, int32_t length)
{
    int32_t end = pos + length - 1;
    for (int32_t at = c->code[pos].op == ADHOC_X_METHOD_CALL ? pos + 2 : pos + 1; at < end;) {
        int32_t n = adhoc_simple_argument(c, at, end);
        if (n == 3) {
            c->code[at].op = ADHOC_X_LOCAL_ADD_K;
            c->code[at].b.i = adhoc_add_k(c, at);
        }
        at += n;
    }
}

static void adhoc_group(AdhocCompiled *c, const uint8_t *target)
{
    for (int32_t pos = 0; pos < c->count; pos++) {
        AdhocOp *op = &c->code[pos];
        int32_t left = c->count - pos;
        /* a jump into positions pos + 1 .. pos + n - 1 rules out a group of n */
        int32_t free_run = 1;
        while (free_run < left && !target[pos + free_run])
            free_run++;
        int32_t call = adhoc_call_group(c, pos, target);
        if (call) {
            if (op->plain == ADHOC_X_GLOBAL_EVAL) {
                op->op = ADHOC_X_GLOBAL_CALL;
                op->a = call;
            } else {
                /* the head keeps its slot; the length goes where the member's record keeps no operand */
                op->op = ADHOC_X_METHOD_CALL;
                op->b.i = call;
            }
            adhoc_mark_call_arguments(c, pos, call);
            continue;
        }
        if (free_run >= 3 && op->plain == ADHOC_X_LOCAL_EVAL && c->code[pos + 1].plain == ADHOC_X_POP_OLD &&
            c->code[pos + 2].plain == ADHOC_X_SET_STATE && c->code[pos + 2].a != 0) {
            op->op = ADHOC_X_LOCAL_RETURN;
            continue;
        }
        if (op->plain == ADHOC_X_POP_OLD && pos == c->count - 1) {
            op->op = ADHOC_X_POP_OLD_END;
            continue;
        }
        if (free_run >= 5 && op->plain == ADHOC_X_LOCAL_REF && adhoc_is_add_k(c, pos + 1) &&
            c->code[pos + 4].plain == ADHOC_X_ASSIGN_POP) {
            op->op = ADHOC_X_LOCAL_SET_ADD_K;
            op->b.i = adhoc_add_k(c, pos + 1);
            continue;
        }
        if (free_run >= 4 && op->plain == ADHOC_X_LOCAL_EVAL && c->code[pos + 1].plain == ADHOC_X_INT &&
            (c->code[pos + 3].plain == ADHOC_X_JUMP_IF_FALSE || c->code[pos + 3].plain == ADHOC_X_JUMP_IF_TRUE)) {
            int form = adhoc_relation_form(c->code[pos + 2].plain, c->code[pos + 3].plain == ADHOC_X_JUMP_IF_TRUE);
            if (form >= 0) {
                op->op = (uint16_t)form;
                /* the constant in the low half, the jump target in the high */
                op->b.i = (int64_t)(((uint64_t)(uint32_t)c->code[pos + 3].a << 32) | (uint32_t)c->code[pos + 1].a);
                continue;
            }
        }
        if (free_run >= 3 && op->plain == ADHOC_X_LOCAL_EVAL && c->code[pos + 1].plain == ADHOC_X_LOCAL_EVAL &&
            (c->code[pos + 2].plain == ADHOC_X_ELEMENT_EVAL || c->code[pos + 2].plain == ADHOC_X_ELEMENT_PUSH)) {
            op->op = c->code[pos + 2].plain == ADHOC_X_ELEMENT_EVAL ? ADHOC_X_LOCAL_ELEMENT_EVAL : ADHOC_X_LOCAL_ELEMENT_PUSH;
            continue;
        }
        if (free_run >= 2 && op->plain == ADHOC_X_LOCAL_EVAL &&
            (c->code[pos + 1].plain == ADHOC_X_ATTRIBUTE_EVAL || c->code[pos + 1].plain == ADHOC_X_ATTRIBUTE_PUSH)) {
            op->op = c->code[pos + 1].plain == ADHOC_X_ATTRIBUTE_EVAL ? ADHOC_X_LOCAL_ATTRIBUTE_EVAL
                                                                       : ADHOC_X_LOCAL_ATTRIBUTE_PUSH;
            continue;
        }
        if (free_run >= 3 && adhoc_is_add_k(c, pos)) {
            op->op = ADHOC_X_LOCAL_ADD_K;
            op->b.i = adhoc_add_k(c, pos);
            continue;
        }
        if (free_run >= 3 && op->plain == ADHOC_X_LOCAL_REF && c->code[pos + 2].plain == ADHOC_X_ASSIGN_POP) {
            if (c->code[pos + 1].plain == ADHOC_X_INT) {
                op->op = ADHOC_X_LOCAL_SET_K;
                op->b.i = c->code[pos + 1].a;
            } else if (c->code[pos + 1].plain == ADHOC_X_LOCAL_EVAL) {
                op->op = ADHOC_X_LOCAL_SET_LOCAL;
                op->b.i = c->code[pos + 1].a;
            }
        }
    }
}

AdhocCompiled *adhoc_compile(AdhocContext *ctx, AdhocCodeUnit *unit)
{
    adhoc_compiled_free(unit->compiled);
    unit->compiled = nullptr;
    adhoc_prepare_unit(ctx, unit);
    int32_t n = unit->instruction_count;
    int32_t caches = 0, texts = 0, exits = 0;
    for (int32_t i = 0; i < n; i++) {
        const AdhocInstruction *ins = &unit->instructions[i];
        caches += ins->opcode == ADHOC_OP_VARIABLE_EVAL || ins->opcode == ADHOC_OP_VARIABLE_PUSH;
        texts += ins->opcode == ADHOC_OP_STRING_CONST || ins->opcode == ADHOC_OP_SYMBOL_CONST;
        exits += adhoc_jumps_out(ins, n);
    }
    AdhocCompiled *c = (AdhocCompiled *)adhoc_alloc(sizeof *c);
    c->ctx = ctx;
    c->count = n;
    c->code = (AdhocOp *)adhoc_alloc((size_t)(n + 1 + exits) * sizeof(AdhocOp));
    c->lines = (uint32_t *)adhoc_alloc((size_t)(n ? n : 1) * sizeof(uint32_t));
    c->caches = (AdhocNameCache *)adhoc_alloc((size_t)(caches ? caches : 1) * sizeof(AdhocNameCache));
    c->texts = (AdhocConstText *)adhoc_alloc((size_t)(texts ? texts : 1) * sizeof(AdhocConstText));
    uint8_t *target = (uint8_t *)adhoc_alloc((size_t)n + 1);
    caches = texts = exits = 0;
    for (int32_t i = 0; i < n; i++) {
        const AdhocInstruction *ins = &unit->instructions[i];
        c->lines[i] = ins->line;
        if (adhoc_is_jump(ins->opcode) && ins->operand >= 0 && ins->operand < n)
            target[ins->operand] = 1;
        adhoc_translate_one(ctx, c, unit, i, &caches, &texts, &exits);
    }
    c->code[n].op = c->code[n].plain = ADHOC_X_END;
    /* the line the frame ends on, of the last instruction (none for an empty unit) */
    c->code[n].a = n - 1;
    if (!ctx->plain_code)
        adhoc_group(c, target);
    free(target);
    unit->compiled = c;
    return c;
}

void adhoc_compiled_free(AdhocCompiled *c)
{
    if (!c)
        return;
    free(c->code);
    free(c->lines);
    free(c->caches);
    free(c->texts);
    free(c);
}

/* --- global read caches --- */

/* Whether looking the name up in scope s can only find an own member:
 * no type hooks on s or along its class chain, and no class having the
 * name. *at is the member's position in s, -1 when s lacks it. */
static int adhoc_scope_plain(const AdhocObject *s, const char *name, int32_t *at)
{
    if (s->kind != ADHOC_KIND_OBJECT || s->scope.type)
        return 0;
    *at = adhoc_find_member(s, name);
    if (*at >= 0)
        return 1;
    int steps = 0;
    for (const AdhocObject *k = s->scope.class_link; k; k = k->scope.class_link, steps++) {
        if (k->kind != ADHOC_KIND_OBJECT || k->scope.type || steps >= ADHOC_MAX_CLASS_CHAIN ||
            adhoc_find_member(k, name) >= 0)
            return 0;
    }
    return 1;
}

void adhoc_name_cache_fill(AdhocContext *ctx, AdhocFrame *frame, AdhocNameCache *cache)
{
    const char *name = cache->name;
    cache->scope0 = nullptr;
    /* the members every scope answers are made anew on each lookup */
    if (frame->import_count || frame->self || name == ctx->name_define_static || name == ctx->name_clear_static ||
        name == ctx->name_defined)
        return;
    AdhocObject *s0 = adhoc_innermost_scope(ctx, frame);
    int32_t depth = 0;
    for (AdhocObject *s = s0; s && depth < ADHOC_MAX_CLASS_CHAIN; s = s->scope.parent, depth++) {
        int32_t at;
        if (!adhoc_scope_plain(s, name, &at))
            return;
        if (at >= 0) {
            cache->scope0 = s0;
            cache->found = s;
            cache->index = at;
            cache->depth = depth;
            cache->epoch = adhoc_scope_epoch.load(std::memory_order_relaxed);
            return;
        }
    }
}
