/*
 * strb_action.cpp: the action machine: runs the movie's SWF action records
 * (the subset the movies use) on a fixed stack of fixed-size values.
 *
 * Limits keep hostile records harmless: 64 stack values, 17 nested runs,
 * and an instruction budget per player operation (every run inside one
 * advance, key, pointer or setter call draws from the same budget), after
 * which runs end with undefined.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ui/strb/strb_local.h"

// Interprets action bytecode from the movie image with a stack machine. strb_run_action finds a
// clip's record list and strb_call_function a function's body; both prepare an activation (self,
// registers, locals) and hand a byte range to strb_run_actions, whose loop decodes one record at a
// time, pops its operands and pushes its result. Calls and frame changes can lead back into
// strb_run_actions, so the nested levels share state through the player: the run depth, the
// remaining budget and one Machine for each depth.
#define RUN_COST 64u

// The working state of one run. Registers and locals are not here but in the activation, so a
// function call starts with its own set of them.
typedef struct StrbMachine {
    StrbPlayer *player;
    StrbActivation *activation;
    StrbValue stack[STRB_STACK_SIZE];
    int count;
    // Pointers to the pool's strings, not copies; a push copies the text into a value.
    const char *pool[STRB_POOL_SIZE];
    int pool_count;
    // File offset of the ConstantPool record in force, 0 for none. Functions defined during the
    // run remember it, because their bodies index the same pool when called later.
    uint64_t pool_offset;
} Machine;

// A push onto a full stack is dropped without a sign, so the run goes on with the older values in
// place.
static void push(Machine *m, const StrbValue *value)
{
    if (m->count < STRB_STACK_SIZE)
        m->stack[m->count++] = *value;
}

// An empty stack yields undefined instead of failing, so the instructions below pop their operands
// without checking the count first.
static StrbValue pop(Machine *m)
{
    StrbValue value;
    if (m->count > 0)
        return m->stack[--m->count];
    strb_value_undefined(&value);
    return value;
}

static void push_number(Machine *m, double number)
{
    StrbValue v;
    strb_value_number(&v, number);
    push(m, &v);
}

static void push_boolean(Machine *m, int flag)
{
    StrbValue v;
    strb_value_boolean(&v, flag);
    push(m, &v);
}

static void push_string(Machine *m, const char *text)
{
    StrbValue v;
    strb_value_string(&v, text);
    push(m, &v);
}

static void push_undefined(Machine *m)
{
    StrbValue v;
    strb_value_undefined(&v);
    push(m, &v);
}

/* The string field of a name operand: "" for values that are not strings. */
static const char *name_of(const StrbValue *value)
{
    // The text returned lies inside the value itself, so it lasts only as long as that value does.
    return value->kind == STRB_STRING ? value->string : "";
}

/* A string inside [p, limit): its text, and p moved past its NUL. */
static const char *record_string(const StrbPlayer *player, uint64_t *p, uint64_t limit)
{
    // At the limit p stays where it is. A string can also carry p beyond the limit, which is why
    // the loops that call this test p < limit before each string.
    if (*p >= limit)
        return "";
    const char *text = strb_string(player, *p);
    *p += strlen(text) + 1;
    return text;
}

// Replaces the whole pool. A record is a code byte, a 16-bit length, a 16-bit count, then the
// strings: for a record at 100 with length 20, data is 103, the strings start at 105 and the limit
// is 123.
static void load_pool(Machine *m, uint64_t record)
{
    const StrbPlayer *player = m->player;
    uint64_t data = record + 3;
    uint64_t limit = data + strb_read_u16(player, record + 1);
    uint32_t count = strb_read_u16(player, data);
    uint64_t p = data + 2;
    m->pool_count = 0;
    for (uint32_t i = 0; i < count && p < limit; i++) {
        const char *text = record_string(player, &p, limit);
        // Strings past the table's size are still read over but not kept; pushing one by its index
        // later gives an empty string.
        if (m->pool_count < STRB_POOL_SIZE)
            m->pool[m->pool_count++] = text;
    }
    m->pool_offset = record;
}

/* Equals2: strings by bytes, references by identity, else numbers with
 * strict string conversion. */
static double strict_number(const StrbValue *value)
{
    if (value->kind == STRB_NUMBER || value->kind == STRB_BOOLEAN)
        return value->number;
    if (value->kind != STRB_STRING)
        return 0.0;
    // NAN compares unequal to everything, itself included, so an empty string does not equal the
    // number 0 here.
    if (!value->string[0])
        return NAN;
    char *end = NULL;
    double number = strtod(value->string, &end);
    // Trailing spaces are allowed and other leftovers are not: "12 " converts to 12, while "12x"
    // becomes NAN and so equals no number.
    while (*end == ' ')
        end++;
    return *end ? NAN : number;
}

static int loose_equal(const StrbValue *a, const StrbValue *b)
{
    if (a->kind == STRB_STRING && b->kind == STRB_STRING)
        return strcmp(a->string, b->string) == 0;
    if (a->kind == STRB_OBJECT || b->kind == STRB_OBJECT)
        return a->kind == b->kind && a->object == b->object && a->object_id == b->object_id;
    // Undefined equals only undefined. This has to come before the numeric comparison, where
    // strict_number would turn undefined into 0 and make it equal to the number 0.
    if ((a->kind == STRB_UNDEFINED) != (b->kind == STRB_UNDEFINED))
        return 0;
    if (a->kind == STRB_UNDEFINED)
        return 1;
    return strict_number(a) == strict_number(b);
}

// No conversion takes place: the string "1" and the number 1 differ by kind, although loose_equal
// finds them equal.
static int strict_equal(const StrbValue *a, const StrbValue *b)
{
    if (a->kind != b->kind)
        return 0;
    switch (a->kind) {
    case STRB_STRING:
        return strcmp(a->string, b->string) == 0;
    case STRB_OBJECT:
    case STRB_FUNCTION:
        return a->object == b->object && a->object_id == b->object_id && a->function_record == b->function_record;
    case STRB_UNDEFINED:
        return 1;
    default:
        return a->number == b->number;
    }
}

// The parameters come as (b, a) because b was pushed first and forms the left part. The joint
// buffer has 192 bytes, enough for two full strings of 95 bytes and the terminator.
static void concat(const StrbValue *b, const StrbValue *a, StrbValue *out)
{
    char left[STRB_STRING_SIZE], right[STRB_STRING_SIZE], both[2 * STRB_STRING_SIZE];
    strb_value_to_string(b, left);
    strb_value_to_string(a, right);
    snprintf(both, sizeof(both), "%s%s", left, right);
    strb_value_string(out, both);
}

/* Pops an argument count and that many arguments (the first popped is
 * argument 0); only the first STRB_MAX_ARGS are kept. */
static int pop_arguments(Machine *m, StrbValue *args)
{
    StrbValue count_value = pop(m);
    double n = strb_value_to_number(&count_value);
    // Clamped before the conversion to int, so a huge count cannot overflow it: 1e12 becomes the
    // stack size. Zero, negative and NaN counts fail n > 0.0 and give no arguments.
    int count = n > 0.0 ? (n > STRB_STACK_SIZE ? STRB_STACK_SIZE : (int)n) : 0;
    int kept = 0;
    for (int i = 0; i < count; i++) {
        // Arguments beyond the kept ones are still popped, otherwise they would stay behind as
        // operands of the caller's next instructions.
        StrbValue v = pop(m);
        if (kept < STRB_MAX_ARGS)
            args[kept++] = v;
    }
    return kept;
}

static void goto_frame(StrbPlayer *player, StrbClip *clip, int32_t frame, int play)
{
    if (clip)
        strb_clip_goto(player, clip, frame, play);
}

// Pushes one value on every path, undefined for a dead clip, a target that is no clip or an
// unknown index, so the stack depth after the instruction does not depend on the target.
static void push_property(Machine *m, const StrbValue *target, int index)
{
    StrbPlayer *player = m->player;
    StrbClip *clip = target->kind == STRB_OBJECT && target->object_id == STRB_ID_CLIP &&
                             strb_clip_alive(player, target->object)
                         ? (StrbClip *)target->object
                         : NULL;
    if (!clip) {
        push_undefined(m);
        return;
    }
    switch (index) {
    case STRB_PROPERTY_CURRENT_FRAME:
        // Frames count from 0 inside the player and from 1 in actions: a clip on frame 0 reports
        // 1. GotoFrame2 undoes this by subtracting 1.
        push_number(m, clip->frame + 1);
        break;
    case STRB_PROPERTY_TOTAL_FRAMES:
        push_number(m, strb_sprite_frame_count(player, clip->sprite));
        break;
    case STRB_PROPERTY_VISIBLE:
        push_boolean(m, clip->visible != 0);
        break;
    case STRB_PROPERTY_NAME: {
        StrbValue name = strb_get_member(player, target, "_name");
        push(m, &name);
        break;
    }
    default:
        push_undefined(m);
        break;
    }
}

// Decodes the typed values packed into one Push record, from p up to limit. Each starts with a
// type byte that decides how many bytes follow it.
static void push_values(Machine *m, uint64_t p, uint64_t limit)
{
    StrbPlayer *player = m->player;
    /* One record can push thousands of values: each is charged like an
     * instruction, so a looping movie cannot multiply its work through them. */
    while (p < limit && strb_charge(player, 1)) {
        uint32_t type = strb_read_u8(player, p++);
        StrbValue v;
        strb_value_undefined(&v);
        switch (type) {
        case STRB_PUSH_STRING:
            strb_value_string(&v, record_string(player, &p, limit));
            break;
        case STRB_PUSH_FLOAT:
            strb_value_number(&v, strb_read_f32(player, p));
            p += 4;
            break;
        case STRB_PUSH_NULL:
        case STRB_PUSH_UNDEFINED:
            break;
        case STRB_PUSH_REGISTER: {
            uint32_t r = strb_read_u8(player, p++);
            // A register number out of range leaves v undefined, but its byte has been consumed,
            // so the values after it still decode in step.
            if (r < STRB_REGISTERS)
                v = m->activation->registers[r];
            break;
        }
        case STRB_PUSH_BOOLEAN:
            strb_value_boolean(&v, strb_read_u8(player, p++) != 0);
            break;
        case STRB_PUSH_DOUBLE: {
            // The high 32-bit word comes first, though each word is little-endian: 1.0 is the word
            // 0x3FF00000 followed by 0. Reading all eight bytes as one little-endian number would
            // swap the halves.
            uint64_t bits = ((uint64_t)strb_read_u32(player, p) << 32) | strb_read_u32(player, p + 4);
            double d;
            memcpy(&d, &bits, sizeof(d));
            strb_value_number(&v, d);
            p += 8;
            break;
        }
        case STRB_PUSH_INTEGER:
            // The cast to int32_t keeps the sign: 0xFFFFFFFF is pushed as -1, not as 4294967295.
            strb_value_number(&v, (int32_t)strb_read_u32(player, p));
            p += 4;
            break;
        case STRB_PUSH_CONSTANT8:
        case STRB_PUSH_CONSTANT16: {
            // The two forms differ only in the width of the index. It refers to the pool loaded
            // last in this run, or to the one a called function brought with it.
            uint32_t index = type == STRB_PUSH_CONSTANT8 ? strb_read_u8(player, p) : strb_read_u16(player, p);
            p += type == STRB_PUSH_CONSTANT8 ? 1 : 2;
            strb_value_string(&v, (int)index < m->pool_count ? m->pool[index] : "");
            break;
        }
        // An unknown type consumes only its type byte and pushes undefined.
        default:
            break;
        }
        push(m, &v);
    }
}

// A function the movie can see under this name wins over the host, which is asked only when there
// is none. One result is pushed in each case, undefined when nobody handles the call.
static void call_by_name(Machine *m, const char *name, const StrbValue *args, int count)
{
    StrbPlayer *player = m->player;
    StrbValue function = strb_get_variable(player, m->activation, name);
    if (function.kind == STRB_FUNCTION) {
        StrbValue result = strb_call_function(player, &function, NULL, args, count);
        push(m, &result);
        return;
    }
    StrbValue result;
    strb_value_undefined(&result);
    if (player->host.call && player->host.call(player->host.user, name, args, count, &result)) {
        push(m, &result);
        return;
    }
    push_undefined(m);
}

// Creates a function value that refers to the record by file offset; no code is copied. It also
// keeps the current clip and constant pool, which strb_call_function needs to run the body later.
static void define_function(Machine *m, uint64_t record, uint64_t data, uint64_t limit)
{
    StrbPlayer *player = m->player;
    uint64_t p = data;
    const char *name = record_string(player, &p, limit);
    uint32_t params = strb_read_u16(player, p);
    p += 2;
    // The parameter names are only stepped over here; strb_call_function reads them again to bind
    // the arguments.
    for (uint32_t i = 0; i < params && p < limit; i++)
        record_string(player, &p, limit);
    StrbValue function;
    strb_value_undefined(&function);
    function.kind = STRB_FUNCTION;
    function.object = m->activation->self;
    function.function_record = record;
    function.constant_pool = m->pool_offset;
    // A named function becomes a variable and leaves the stack alone. An unnamed one is pushed, so
    // that a following instruction can store or call it.
    if (name[0])
        strb_set_variable(player, m->activation, name, &function);
    else
        push(m, &function);
}

/* End of a DefineFunction record's body. */
static uint64_t function_body_length(const StrbPlayer *player, uint64_t data, uint64_t limit)
{
    // Steps over the name and the parameter names to the 16-bit field behind them. The result is a
    // length in bytes, counted from the end of the record, not a file offset.
    uint64_t p = data;
    record_string(player, &p, limit);
    uint32_t params = strb_read_u16(player, p);
    p += 2;
    for (uint32_t i = 0; i < params && p < limit; i++)
        record_string(player, &p, limit);
    return strb_read_u16(player, p);
}

static void report_budget(StrbPlayer *player)
{
    // The flag limits the message to one, as a looping movie could otherwise print it on every
    // step.
    if (!player->budget_reported) {
        player->budget_reported = 1;
        fprintf(stderr, "strb: action budget exceeded (movie loop); the run ends\n");
    }
}

StrbValue strb_run_actions(StrbPlayer *player, StrbActivation *activation, uint64_t start, uint64_t end,
                           uint64_t pool)
{
    StrbValue result;
    strb_value_undefined(&result);
    // A depth equal to STRB_MAX_RUN_DEPTH is still allowed, so player->machines needs one slot
    // more than that number.
    if (!player || end > player->length || player->run_depth > STRB_MAX_RUN_DEPTH)
        return result;
    // Counted before the checks for an empty list and a spent budget, so those runs count too.
    player->action_runs++;
    // Only an outermost run outside a walk refills the budget. Refilling in nested runs would let
    // a movie that keeps calling itself run without end.
    if (player->run_depth == 0 && player->walk_depth == 0)
        player->budget = player->limits.run_budget;
    /* A run costs more than its instructions, so that gotos that start
     * runs of a few instructions each cannot multiply without end. */
    if (player->run_depth > 0 && !strb_charge(player, RUN_COST))
        return result;
    /* An empty list, or a run of an operation that has spent its budget,
     * ends before its first instruction: no machine for it. Clips that
     * run their frame actions on every step make many of these. */
    if (start >= end || player->budget == 0) {
        if (start < end)
            report_budget(player);
        return result;
    }

    /* Runs nest strictly, so each depth has one machine at a time; it is
     * kept for the next run at that depth. The stack is not cleared: only
     * the values below `count` are read. */
    Machine *m = player->machines[player->run_depth];
    if (!m) {
        m = (Machine *)malloc(sizeof(Machine));
        if (!m)
            return result;
        player->machines[player->run_depth] = m;
    }
    // Raised only once the machine exists, so every early return above leaves the depth untouched
    // and the decrement at the end matches this line.
    player->run_depth++;
    m->player = player;
    m->activation = activation;
    m->count = 0;
    m->pool_count = 0;
    m->pool_offset = 0;
    // A function body uses the pool that was in force at its definition, not the caller's. The
    // code byte is checked first, so an offset that names no ConstantPool record leaves the pool
    // empty.
    if (pool && strb_read_u8(player, pool) == STRB_ACTION_CONSTANT_POOL)
        load_pool(m, pool);

    StrbClip *self = activation->self;
    uint64_t pos = start;
    int running = 1;
    while (running && pos < end) {
        // Nested runs draw on the same count, so when one of them uses it up, the runs around it
        // end here as well, each at its next instruction.
        if (player->budget == 0) {
            report_budget(player);
            strb_value_undefined(&result);
            break;
        }
        player->budget--;
        uint32_t code = strb_read_u8(player, pos);
        // Codes below STRB_ACTION_WITH_DATA are a single byte. The others carry a 16-bit length:
        // at position 100 with length 5, data is 103 and next is 108.
        uint64_t data = pos + 1, next = pos + 1;
        if (code >= STRB_ACTION_WITH_DATA) {
            data = pos + 3;
            next = data + strb_read_u16(player, pos + 1);
        }
        // Operands come off in reverse order of pushing: a is the top of the stack, b the one
        // below it and c the third.
        StrbValue a, b, c;
        switch (code) {
        case STRB_ACTION_END:
            running = 0;
            break;
        case STRB_ACTION_NEXT_FRAME:
            if (self)
                goto_frame(player, self, self->frame + 1, 0);
            break;
        case STRB_ACTION_PREVIOUS_FRAME:
            if (self)
                goto_frame(player, self, self->frame - 1, 0);
            break;
        case STRB_ACTION_PLAY:
            if (self)
                self->playing = 1;
            break;
        case STRB_ACTION_STOP:
            if (self)
                self->playing = 0;
            break;
        case STRB_ACTION_ADD:
        case STRB_ACTION_SUBTRACT:
        case STRB_ACTION_MULTIPLY:
        case STRB_ACTION_DIVIDE:
        case STRB_ACTION_MODULO: {
            a = pop(m);
            b = pop(m);
            // The operand pushed first is the left one: after pushing 7 and then 2, a is 2 and b
            // is 7, so Subtract gives 5.
            double x = strb_value_to_number(&b), y = strb_value_to_number(&a), r = 0.0;
            if (code == STRB_ACTION_ADD)
                r = x + y;
            else if (code == STRB_ACTION_SUBTRACT)
                r = x - y;
            else if (code == STRB_ACTION_MULTIPLY)
                r = x * y;
            else if (code == STRB_ACTION_DIVIDE)
                r = y == 0.0 ? 0.0 : x / y;
            else
                r = y == 0.0 ? 0.0 : fmod(x, y);
            push_number(m, r);
            break;
        }
        case STRB_ACTION_EQUALS:
            a = pop(m);
            b = pop(m);
            push_boolean(m, strb_value_to_number(&b) == strb_value_to_number(&a));
            break;
        case STRB_ACTION_LESS:
        case STRB_ACTION_LESS2:
            a = pop(m);
            b = pop(m);
            push_boolean(m, strb_value_to_number(&b) < strb_value_to_number(&a));
            break;
        case STRB_ACTION_GREATER:
            a = pop(m);
            b = pop(m);
            push_boolean(m, strb_value_to_number(&b) > strb_value_to_number(&a));
            break;
        // Both operands are already on the stack and both are popped, so nothing is
        // short-circuited; the result is a plain boolean, not one of the operands.
        case STRB_ACTION_AND:
            a = pop(m);
            b = pop(m);
            push_boolean(m, strb_value_truthy(&b) && strb_value_truthy(&a));
            break;
        case STRB_ACTION_OR:
            a = pop(m);
            b = pop(m);
            push_boolean(m, strb_value_truthy(&b) || strb_value_truthy(&a));
            break;
        case STRB_ACTION_NOT:
            a = pop(m);
            push_boolean(m, !strb_value_truthy(&a));
            break;
        case STRB_ACTION_POP:
            pop(m);
            break;
        case STRB_ACTION_GET_VARIABLE: {
            char name[STRB_STRING_SIZE];
            a = pop(m);
            strb_value_to_string(&a, name);
            StrbValue v = strb_get_variable(player, activation, name);
            push(m, &v);
            break;
        }
        case STRB_ACTION_SET_VARIABLE: {
            char name[STRB_STRING_SIZE];
            a = pop(m);
            b = pop(m);
            strb_value_to_string(&b, name);
            strb_set_variable(player, activation, name, &a);
            break;
        }
        case STRB_ACTION_STRING_ADD:
        case STRB_ACTION_ADD2:
            a = pop(m);
            b = pop(m);
            // One string operand is enough to make Add2 join text: "1" and "2" give "12", while
            // the numbers 1 and 2 give 3. StringAdd joins whatever the kinds are.
            if (code == STRB_ACTION_STRING_ADD || a.kind == STRB_STRING || b.kind == STRB_STRING) {
                StrbValue v;
                concat(&b, &a, &v);
                push(m, &v);
            } else {
                push_number(m, strb_value_to_number(&b) + strb_value_to_number(&a));
            }
            break;
        case STRB_ACTION_GET_PROPERTY: {
            a = pop(m);
            b = pop(m);
            StrbValue target = strb_value_target(player, activation, &b);
            push_property(m, &target, (int)strb_value_to_number(&a));
            break;
        }
        case STRB_ACTION_SET_PROPERTY: {
            a = pop(m);
            b = pop(m);
            c = pop(m);
            StrbValue target = strb_value_target(player, activation, &c);
            // Visibility is the only property that can be set. For other properties, or a target
            // that is no live clip, the three operands are popped and nothing else happens.
            if ((int)strb_value_to_number(&b) == STRB_PROPERTY_VISIBLE && target.kind == STRB_OBJECT &&
                target.object_id == STRB_ID_CLIP && strb_clip_alive(player, target.object))
                ((StrbClip *)target.object)->visible = strb_value_truthy(&a) ? 1u : 0u;
            break;
        }
        case STRB_ACTION_DEFINE_LOCAL:
            a = pop(m);
            b = pop(m);
            strb_define_local(activation, name_of(&b), &a);
            break;
        case STRB_ACTION_DEFINE_LOCAL2: {
            StrbValue v;
            a = pop(m);
            strb_value_undefined(&v);
            strb_define_local(activation, name_of(&a), &v);
            break;
        }
        case STRB_ACTION_CALL_FUNCTION: {
            char name[STRB_STRING_SIZE];
            StrbValue args[STRB_MAX_ARGS];
            a = pop(m);
            snprintf(name, sizeof(name), "%s", name_of(&a));
            int count = pop_arguments(m, args);
            call_by_name(m, name, args, count);
            break;
        }
        case STRB_ACTION_CALL_METHOD: {
            StrbValue args[STRB_MAX_ARGS];
            a = pop(m);
            b = pop(m);
            int count = pop_arguments(m, args);
            StrbValue r;
            // With a method name the call goes to the object in b. Without one, b itself may be
            // the function, which then runs on the clip it was defined in, as no self is passed.
            if (a.kind == STRB_STRING && a.string[0])
                r = strb_call_method(player, &b, a.string, args, count);
            else if (b.kind == STRB_FUNCTION)
                r = strb_call_function(player, &b, NULL, args, count);
            else
                strb_value_undefined(&r);
            push(m, &r);
            break;
        }
        case STRB_ACTION_RETURN:
            // The one place where a run gets a value to return; a run that ends in any other way
            // answers undefined.
            result = pop(m);
            running = 0;
            break;
        case STRB_ACTION_INIT_ARRAY: {
            a = pop(m);
            double n = strb_value_to_number(&a);
            int count = n > 0.0 ? (n > STRB_STACK_SIZE ? STRB_STACK_SIZE : (int)n) : 0;
            StrbArray *array = player->array_count < STRB_MAX_ARRAYS ? (StrbArray *)calloc(1, sizeof(StrbArray)) : NULL;
            for (int i = 0; i < count; i++) {
                // The values are popped even when the array could not be made or is full, to keep
                // the stack balanced. The first popped becomes element 0.
                StrbValue v = pop(m);
                if (array && array->count < STRB_ARRAY_SIZE)
                    array->elements[array->count++] = v;
            }
            if (!array) {
                push_undefined(m);
                break;
            }
            // The array is linked into the player's list, and the value pushed only points at it,
            // so copies of that value share the same elements.
            array->next = player->arrays;
            player->arrays = array;
            player->array_count++;
            StrbValue ref;
            strb_value_object(&ref, array, STRB_ID_ARRAY);
            push(m, &ref);
            break;
        }
        case STRB_ACTION_TYPE_OF: {
            // Indexed by kind, so the order must follow the StrbValue kinds: 3, a boolean, gives
            // "boolean". A new kind needs a name here and a wider range check below.
            static const char *const names[] = {"undefined", "number", "string", "boolean", "movieclip", "function"};
            a = pop(m);
            push_string(m, a.kind >= 0 && a.kind <= 5 ? names[a.kind] : "undefined");
            break;
        }
        case STRB_ACTION_EQUALS2:
            a = pop(m);
            b = pop(m);
            push_boolean(m, loose_equal(&b, &a));
            break;
        case STRB_ACTION_STRICT_EQUALS:
            a = pop(m);
            b = pop(m);
            push_boolean(m, strict_equal(&b, &a));
            break;
        case STRB_ACTION_TO_NUMBER:
            a = pop(m);
            push_number(m, strb_value_to_number(&a));
            break;
        case STRB_ACTION_TO_STRING: {
            char text[STRB_STRING_SIZE];
            a = pop(m);
            strb_value_to_string(&a, text);
            push_string(m, text);
            break;
        }
        case STRB_ACTION_PUSH_DUPLICATE:
            if (m->count > 0) {
                StrbValue top = m->stack[m->count - 1];
                push(m, &top);
            } else {
                push_undefined(m);
            }
            break;
        case STRB_ACTION_STACK_SWAP:
            a = pop(m);
            b = pop(m);
            // a was on top and goes back first, which leaves b on top.
            push(m, &a);
            push(m, &b);
            break;
        case STRB_ACTION_GET_MEMBER: {
            char name[STRB_STRING_SIZE];
            a = pop(m);
            b = pop(m);
            strb_value_to_string(&a, name);
            StrbValue v = strb_get_member(player, &b, name);
            push(m, &v);
            break;
        }
        case STRB_ACTION_SET_MEMBER: {
            char name[STRB_STRING_SIZE];
            a = pop(m);
            b = pop(m);
            c = pop(m);
            strb_value_to_string(&b, name);
            strb_set_member(player, &c, name, &a);
            break;
        }
        case STRB_ACTION_INCREMENT:
            a = pop(m);
            push_number(m, strb_value_to_number(&a) + 1.0);
            break;
        case STRB_ACTION_DECREMENT:
            a = pop(m);
            push_number(m, strb_value_to_number(&a) - 1.0);
            break;
        case STRB_ACTION_GOTO_FRAME: {
            uint32_t frame = strb_read_u16(player, data);
            // The operand is a frame index from 0, unlike the numbers GotoFrame2 takes. With the
            // top bit set, the movie goes to frame 0.
            goto_frame(player, self, (frame & 0x8000u) ? 0 : (int32_t)frame, 0);
            break;
        }
        case STRB_ACTION_STORE_REGISTER: {
            uint32_t r = strb_read_u8(player, data);
            // The value is copied and stays on the stack, so the following instructions can still
            // use it.
            if (r < STRB_REGISTERS && m->count > 0)
                activation->registers[r] = m->stack[m->count - 1];
            break;
        }
        case STRB_ACTION_CONSTANT_POOL:
            load_pool(m, pos);
            break;
        case STRB_ACTION_GOTO_LABEL: {
            uint64_t p = data;
            const char *label = record_string(player, &p, next);
            // Without a clip the label counts as not found, and a negative frame leaves the movie
            // where it is.
            int32_t frame = self ? strb_find_label(player, self, label) : -1;
            if (frame >= 0)
                goto_frame(player, self, frame, 0);
            break;
        }
        case STRB_ACTION_PUSH:
            push_values(m, data, next);
            break;
        case STRB_ACTION_JUMP:
            // The offset is signed and counts from the end of this record: with next at 105, an
            // offset of -25 continues at 80. A target before the start of the image wraps to a
            // huge position, which ends the loop.
            next = next + (uint64_t)(int64_t)strb_read_i16(player, data);
            break;
        case STRB_ACTION_DEFINE_FUNCTION:
            define_function(m, pos, data, next);
            // Skips the body, which lies right behind the record; without this, defining a
            // function would also run it.
            next = next + function_body_length(player, data, next);
            break;
        case STRB_ACTION_IF:
            a = pop(m);
            if (strb_value_truthy(&a))
                next = next + (uint64_t)(int64_t)strb_read_i16(player, data);
            break;
        case STRB_ACTION_GOTO_FRAME2: {
            a = pop(m);
            int32_t frame = -1;
            if (!self)
                break;
            if (a.kind == STRB_STRING) {
                frame = strb_find_label(player, self, a.string);
            } else if (a.kind == STRB_NUMBER || a.kind == STRB_BOOLEAN) {
                // Numbers are frames counted from 1: 5 goes to frame 4, while 0 gives -1 and no
                // goto. Large values are clamped before the conversion to int32_t.
                double n = a.number - 1.0;
                frame = n >= 0.0 ? (n > 2147483647.0 ? 2147483647 : (int32_t)n) : -1;
            }
            if (frame >= 0)
                goto_frame(player, self, frame, (int)(strb_read_u8(player, data) & 1u));
            break;
        }
        default:
            break;
        }
        pos = next;
    }
    // Deferred frees wait for the outermost run, because until then the runs around this one may
    // still hold pointers in their self and on their stacks.
    if (--player->run_depth == 0)
        strb_free_deferred(player);
    return result;
}

// Covers index STRB_MAX_RUN_DEPTH too, since runs are allowed at that depth. It must not be called
// during a run, which would still be using its machine; afterwards the null slots let a later run
// allocate again.
void strb_free_machines(StrbPlayer *player)
{
    for (int i = 0; i <= STRB_MAX_RUN_DEPTH; i++) {
        free(player->machines[i]);
        player->machines[i] = NULL;
    }
}

// The locals themselves are not cleared, as only those below local_count are looked at. The
// registers are, because a Push record can read any of them before it is stored.
static void fresh_activation(StrbActivation *activation, StrbClip *self)
{
    activation->self = self;
    activation->local_count = 0;
    for (int r = 0; r < STRB_REGISTERS; r++)
        strb_value_undefined(&activation->registers[r]);
}

void strb_run_action(StrbPlayer *player, StrbClip *clip, uint32_t action)
{
    if (!player || !clip || player->length < 176 || action >= strb_table_count(player, STRB_H_ACTIONS))
        return;
    uint64_t row = strb_table_row(player, STRB_H_ACTIONS, action, STRB_ACTION_ROW);
    uint64_t start = strb_read_u32(player, row);
    // The row holds a file offset and a byte length: 1000 and 24 give the range 1000 to 1024. The
    // sum is made in 64 bits and cannot wrap, so strb_run_actions can compare it with the image
    // length.
    uint64_t end = start + strb_read_u32(player, row + 4);
    StrbActivation activation;
    fresh_activation(&activation, clip);
    strb_run_actions(player, &activation, start, end, 0);
}

// Binds the arguments to the parameter names as locals and runs the body in a new activation.
// Missing arguments become undefined and surplus ones are ignored.
StrbValue strb_call_function(StrbPlayer *player, const StrbValue *function, StrbClip *self, const StrbValue *args,
                             int count)
{
    StrbValue result;
    strb_value_undefined(&result);
    if (!player || function->kind != STRB_FUNCTION)
        return result;
    // A function value can outlive the clip it was defined in, so that clip is checked before use;
    // if it is gone, the call answers undefined.
    StrbClip *clip = self ? self : strb_clip_alive(player, function->object) ? (StrbClip *)function->object : NULL;
    uint64_t record = function->function_record;
    if (!clip || strb_read_u8(player, record) != STRB_ACTION_DEFINE_FUNCTION || record + 3 > player->length)
        return result;
    uint64_t data = record + 3;
    uint64_t limit = data + strb_read_u16(player, record + 1);
    StrbActivation activation;
    fresh_activation(&activation, clip);
    uint64_t p = data;
    record_string(player, &p, limit);
    uint32_t params = strb_read_u16(player, p);
    p += 2;
    for (uint32_t i = 0; i < params && p < limit; i++) {
        const char *name = record_string(player, &p, limit);
        StrbValue v;
        if ((int)i < count)
            v = args[i];
        else
            strb_value_undefined(&v);
        strb_define_local(&activation, name, &v);
    }
    // The body starts where the record ends, and its length stands behind the parameter names: a
    // record at 200 with length 12 ends at 215, and a length of 40 makes the body 215 to 255.
    uint64_t body = limit;
    uint64_t body_end = body + strb_read_u16(player, p);
    return strb_run_actions(player, &activation, body, body_end, function->constant_pool);
}

void strb_define_local(StrbActivation *activation, const char *name, const StrbValue *value)
{
    // An existing name is overwritten in place, so names stay unique, and of two parameters with
    // the same name the later one wins.
    for (int i = 0; i < activation->local_count; i++) {
        if (strb_name_equal(activation->locals[i].name, name)) {
            activation->locals[i].value = *value;
            return;
        }
    }
    // When the table is full a new name is dropped silently. Names already in it can still be
    // changed, because the search above comes first.
    if (activation->local_count >= STRB_MAX_LOCALS)
        return;
    StrbVariable *local = &activation->locals[activation->local_count++];
    strb_copy_name(local->name, name);
    local->value = *value;
}
