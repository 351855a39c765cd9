/*
 * adhoc_local.h: what the files of the script machine share: the object
 * and context records, the call frame, and the internal steps (lookup,
 * references, operators, the instruction loop, collection).
 */
#ifndef KIVO_ADHOC_LOCAL_H
#define KIVO_ADHOC_LOCAL_H

#include "adhoc/adhoc.h"

#include <stdint.h>

/* --- heap objects --- */

typedef struct AdhocString {
    char *bytes;               /* owned, NUL-terminated */
    uint64_t length;
} AdhocString;

/* arrays (keys null) and maps (keys parallel to items) */
typedef struct AdhocList {
    AdhocValue *items;
    AdhocValue *keys;
    int32_t count;
    int32_t capacity;
    /* maps: hash index of key positions (position + 1, 0 empty), made by
     * the first lookup in a map of many keys; covers index_count keys */
    int32_t *index;
    int32_t index_capacity;
    int32_t index_count;
} AdhocList;

typedef struct AdhocScope {
    const char *name;
    AdhocObject *parent;
    AdhocObject *class_link;
    const char **member_names;
    AdhocValue *member_values;
    int32_t member_count;
    int32_t member_capacity;
    const char **attribute_names;
    int32_t attribute_count;
    int32_t attribute_capacity;
    const AdhocNativeType *type;
    void *user_data;
} AdhocScope;

typedef struct AdhocFunction {
    AdhocCodeUnit *unit;
    AdhocObject *scope;
} AdhocFunction;

typedef struct AdhocBound {
    AdhocObject *self;
    AdhocValue function;
} AdhocBound;

typedef struct AdhocNative {
    AdhocNativeFn callback;
    void *callback_data;
    uint32_t byref_mask;
    const char *name;
} AdhocNative;

struct AdhocObject {
    uint8_t kind;
    uint8_t marked;
    uint8_t sub_kind;
    uint8_t is_method;
    AdhocObject *next;
    union {
        AdhocString str;
        AdhocList list;
        AdhocScope scope;
        AdhocFunction fn;
        AdhocBound bound;
        AdhocNative native;
    };
};

/* --- name tables --- */

typedef struct AdhocNameTable {
    char **slots;
    uint64_t count;
    uint64_t capacity;
} AdhocNameTable;

/* The interned copy of text, or null when the table cannot grow; *added
 * (when given) tells whether the text was new. */
const char *adhoc_intern_table_get(AdhocNameTable *table, const char *text, int *added);
void adhoc_intern_table_free(AdhocNameTable *table);

/* --- context --- */

enum {
    ADHOC_BUDGET = 1000000,
    ADHOC_MAX_DEPTH = 200,
    ADHOC_PUMP_PERIOD = 1024,
    ADHOC_MAX_IMPORTS = 16,
    ADHOC_MIN_THRESHOLD = 20000,
    ADHOC_MAX_ARRAY_INDEX = 1000000,
    /* distinct warning texts kept before the table starts over */
    ADHOC_REPORTED_LIMIT = 4096,
    /* superclass links followed before a chain counts as a loop */
    ADHOC_MAX_CLASS_CHAIN = 1000,
    /* string and item storage one context may hold; the collector only
     * runs between entries, so one entry could otherwise grow without end */
    ADHOC_HEAP_LIMIT = 256 * 1024 * 1024,
};

struct AdhocContext {
    AdhocObject *objects;
    uint64_t object_count;
    uint64_t gc_threshold;
    AdhocObject *root;
    AdhocNameTable names;
    AdhocNameTable reported;
    AdhocValue *stack;
    int32_t stack_count;
    int32_t stack_capacity;
    AdhocObject **scopes;
    int32_t scope_count;
    int32_t scope_capacity;
    AdhocValue *pinned;
    int32_t pinned_count;
    int32_t pinned_capacity;
    AdhocCodeUnit **units;
    int32_t unit_count;
    int32_t depth;
    uint32_t budget;
    uint32_t pump_counter;
    AdhocPumpFn pump;
    void *pump_user;
    const char *source_name;
    uint32_t line;
    AdhocSinkFn sink;
    void *sink_user;
    void *host;
    AdhocValue last_eval;
    int32_t last_eval_index;
    /* the frame whose EVAL set last_eval; cleared when that frame ends */
    struct AdhocFrame *last_eval_frame;
    int32_t unit_capacity;
    uint64_t heap_bytes;
    /* natives and constructors in progress: they call each other without
     * a script frame in between (a class that is its own __init__, a sort
     * whose comparator is that sort), so they get a depth limit of their own */
    int32_t native_depth;
    struct AdhocSlab *slabs;      /* blocks the object records are cut from */
    int32_t slab_used;            /* records taken from the newest block */
    AdhocObject *free_records;    /* released records, linked through next */
    /* frequently used names, interned once */
    const char *name_empty;
    const char *name_value;
    const char *name_init;
    const char *name_index;   /* "[]" */
    const char *name_to_int;
    const char *name_to_float;
    const char *name_to_string;
};

/* --- frames --- */

enum { ADHOC_INLINE_SLOTS = 8 };

typedef struct AdhocFrame {
    AdhocCodeUnit *unit;
    AdhocObject *scope;
    AdhocObject *self;
    AdhocValue *locals;
    AdhocValue result;
    int32_t scope_base;
    int32_t top_level;
    const char *import_names[ADHOC_MAX_IMPORTS];
    AdhocValue import_values[ADHOC_MAX_IMPORTS];
    int32_t import_count;
    AdhocValue inline_locals[ADHOC_INLINE_SLOTS];
} AdhocFrame;

/* --- allocation (every failure is fatal) --- */
void *adhoc_alloc(size_t size);
void *adhoc_realloc(void *p, size_t size);
[[noreturn]] void adhoc_out_of_memory(void);
AdhocObject *adhoc_new_object_record(AdhocContext *ctx, int kind);
void adhoc_release_record(AdhocContext *ctx, AdhocObject *object);
void adhoc_free_records(AdhocContext *ctx);
/* counts storage of strings and lists; past the limit the running script
 * is stopped with an error at its next instruction */
void adhoc_heap_account(AdhocContext *ctx, int64_t delta);
/* 8, 16, 32, ... the first that holds `needed` */
int32_t adhoc_list_capacity(int32_t needed);

/* --- values --- */
static inline void adhoc_value_zero(AdhocValue *v)
{
    v->tag = ADHOC_NIL;
    v->key_tag = 0;
    v->payload.i = 0;
    v->container = nullptr;
    v->member = nullptr;
}
static inline int adhoc_tag_is_number(int tag) { return tag >= ADHOC_BOOL && tag <= ADHOC_DOUBLE; }
static inline int adhoc_tag_is_integer(int tag) { return tag >= ADHOC_BOOL && tag <= ADHOC_LONG; }
static inline int adhoc_tag_is_ref(int tag) { return tag >= ADHOC_VARIABLE_REF; }
static inline double adhoc_number_of(const AdhocValue *v)
{
    if (adhoc_tag_is_integer(v->tag))
        return (double)v->payload.i;
    if (v->tag == ADHOC_FLOAT || v->tag == ADHOC_DOUBLE)
        return v->payload.d;
    return 0.0;
}
static inline AdhocObject *adhoc_obj(const AdhocValue *v)
{
    return v->tag == ADHOC_OBJECT ? v->payload.object : nullptr;
}
AdhocObject *adhoc_new_string_object(AdhocContext *ctx, const void *bytes, size_t length);
/* a new string of `length` bytes to be filled by the caller, NUL-ended */
AdhocObject *adhoc_new_string_buffer(AdhocContext *ctx, size_t length);
/* leading decimal integer (blanks and a sign allowed, 0 without digits),
 * read as 64 bits clamped to the 64-bit range */
int64_t adhoc_leading_integer(const char *text);
/* double truncated toward zero into [lo, hi]; 0 when not finite or out of range */
int adhoc_double_to_int64(double x, int64_t *out);
/* interned text of a key: a string's bytes, else its text */
const char *adhoc_key_name(AdhocContext *ctx, const AdhocValue *key);

/* --- objects and members --- */
int32_t adhoc_find_member(const AdhocObject *object, const char *name);
void adhoc_define_member(AdhocObject *object, const char *name, const AdhocValue *value);
void adhoc_remove_member_unordered(AdhocObject *object, const char *name);
int adhoc_lookup_member(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out);
void adhoc_store_member(AdhocContext *ctx, AdhocObject *object, const char *name, const AdhocValue *value);
void adhoc_list_append(AdhocContext *ctx, AdhocList *list, const AdhocValue *value, int with_key,
                       const AdhocValue *key);
void adhoc_list_reserve(AdhocContext *ctx, AdhocList *list, int32_t needed, int with_keys);
AdhocObject *adhoc_new_scope(AdhocContext *ctx, const char *interned_name, AdhocObject *parent, int sub_kind);
AdhocObject *adhoc_new_bound(AdhocContext *ctx, AdhocObject *self, const AdhocValue *function);
AdhocObject *adhoc_new_native_object(AdhocContext *ctx, const char *name, AdhocNativeFn callback, void *data,
                                     uint32_t mask, int is_method);
/* the same for a name already interned, as built-in members are looked up by */
AdhocObject *adhoc_new_native_named(AdhocContext *ctx, const char *interned_name, AdhocNativeFn callback, void *data,
                                    uint32_t mask, int is_method);
int32_t adhoc_map_find(AdhocObject *map, const AdhocValue *key);
/* position of the first key equal to `key`, -1 when none, -2 when the map
 * is too small to be indexed */
int32_t adhoc_map_index_find(AdhocList *list, const AdhocValue *key);
/* the list has just had a key appended */
void adhoc_map_index_added(AdhocList *list);
void adhoc_map_index_free(AdhocList *list);

/* --- built-in methods --- */
int adhoc_builtin_method(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out);
int adhoc_scope_builtin(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out);
/* bound conversion of a number ("toInt", "toFloat", "toString"); 0 for other names */
int adhoc_number_method(AdhocContext *ctx, const AdhocValue *number, const char *name, AdhocValue *out);
int32_t adhoc_native_array(AdhocContext *ctx, AdhocObject *receiver, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out);

/* --- operators --- */
/* operators the instruction loop computes directly for two integers */
enum {
    ADHOC_OPERATOR_OTHER = 0,
    ADHOC_OPERATOR_ADD,
    ADHOC_OPERATOR_SUB,
    ADHOC_OPERATOR_MUL,
    ADHOC_OPERATOR_LT,
    ADHOC_OPERATOR_LE,
    ADHOC_OPERATOR_GT,
    ADHOC_OPERATOR_GE,
    ADHOC_OPERATOR_EQ,
    ADHOC_OPERATOR_NE,
};
int32_t adhoc_operator_code(const char *op);
void adhoc_binary_op(AdhocValue *out, AdhocContext *ctx, const char *op, const AdhocValue *left,
                     const AdhocValue *right);
void adhoc_unary_op(AdhocValue *out, AdhocContext *ctx, const char *op, const AdhocValue *operand);
void adhoc_concat_text(AdhocValue *out, AdhocContext *ctx, const AdhocValue *left, const AdhocValue *right);

/* --- references and calls --- */
void adhoc_deref(AdhocContext *ctx, const AdhocValue *ref, AdhocValue *out);
void adhoc_assign(AdhocContext *ctx, const AdhocValue *ref, const AdhocValue *value);
void adhoc_make_element_ref(AdhocContext *ctx, const AdhocValue *container, const AdhocValue *key, AdhocValue *out);
void adhoc_variable_ref(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins, AdhocValue *out);
void adhoc_import(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins);
AdhocObject *adhoc_innermost_scope(AdhocContext *ctx, const AdhocFrame *frame);
/* 0 not found, 1 member of *scope_out, 2 import slot (*slot_out) */
int adhoc_resolve_name(AdhocContext *ctx, AdhocFrame *frame, const char *name, AdhocObject **scope_out,
                       AdhocValue **slot_out, AdhocValue *value_out);
int adhoc_invoke(AdhocContext *ctx, const AdhocValue *callee, int32_t argc, const AdhocValue *argv, AdhocValue *out);
int adhoc_execute(AdhocContext *ctx, AdhocFrame *frame, AdhocValue *out);
void adhoc_frame_init(AdhocFrame *frame, AdhocCodeUnit *unit, AdhocObject *scope, int32_t slot_count);
void adhoc_frame_release(AdhocContext *ctx, AdhocFrame *frame);

/* --- stacks --- */
void adhoc_stack_grow(AdhocContext *ctx);
static inline void adhoc_push(AdhocContext *ctx, const AdhocValue *v)
{
    if (ctx->stack_count == ctx->stack_capacity)
        adhoc_stack_grow(ctx);
    ctx->stack[ctx->stack_count++] = *v;
}
void adhoc_push_scope(AdhocContext *ctx, AdhocObject *scope);

/* --- collection --- */
void adhoc_free_object(AdhocContext *ctx, AdhocObject *object);
void adhoc_prepare_unit(AdhocContext *ctx, AdhocCodeUnit *unit);

#endif
