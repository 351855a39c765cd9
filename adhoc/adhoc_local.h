/*
 * adhoc_local.h: what the files of the script machine share: the object
 * and context records, the call frame, and the internal steps (lookup,
 * references, operators, the instruction loop, collection).
 */
#ifndef KIVO_ADHOC_LOCAL_H
#define KIVO_ADHOC_LOCAL_H

#include "adhoc/adhoc.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>

/* --- heap objects --- */

/* Every object is one 64-byte record, a cache line: the collector reads
 * one line per object it reaches or frees. Records live in slabs
 * (adhoc_heap.cpp) whose side bitmaps hold the collector's marks. */

enum {
    /* bytes (with the NUL) a string keeps inside its own record */
    ADHOC_SMALL_STRING = 40,
};

typedef struct AdhocString {
    char *bytes;               /* NUL-terminated: `small`, or a storage block of its own */
    uint64_t length;
    char small[ADHOC_SMALL_STRING];
} AdhocString;

/* arrays (keys null) and maps (keys parallel to items, see `sparse`) */
typedef struct AdhocList {
    AdhocValue *items;
    AdhocValue *keys;
    int32_t count;
    int32_t capacity;
    /* maps: hash index of key positions (adhoc_map_index.cpp), made by
     * the first lookup in a map of many keys; covers index_count keys */
    uint64_t *index;
    int32_t index_capacity;
    int32_t index_count;
    /* maps: 0 while the key at every position is that position as an int
     * (0, 1, 2, ...): a number key is then found by its value, and `keys`
     * is not made (the keys are counted in the heap bytes all the same) */
    uint8_t sparse;
} AdhocList;

/* what few kind-3 objects have, made when first needed */
typedef struct AdhocScopeExtra {
    void *user_data;
    const char **attribute_names; /* classes */
    int32_t attribute_count;
    int32_t attribute_capacity;
} AdhocScopeExtra;

typedef struct AdhocScope {
    const char *name;
    AdhocObject *parent;
    AdhocObject *class_link;
    /* one block: member_capacity values, then as many names (adhoc_member_names) */
    AdhocValue *member_values;
    const AdhocNativeType *type;
    AdhocScopeExtra *extra;
    int32_t member_count;
    int32_t member_capacity;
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
    uint8_t sub_kind;
    uint8_t is_method;
    union {
        AdhocString str;
        AdhocList list;
        AdhocScope scope;
        AdhocFunction fn;
        AdhocBound bound;
        AdhocNative native;
    };
};
static_assert(sizeof(AdhocObject) == 64, "an object record is one cache line");

static inline const char **adhoc_member_names(const AdhocObject *o)
{
    return (const char **)(o->scope.member_values + o->scope.member_capacity);
}
static inline size_t adhoc_members_bytes(int32_t capacity)
{
    return (size_t)capacity * (sizeof(AdhocValue) + sizeof(char *));
}

/* --- record slabs --- */

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADHOC_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ADHOC_ASAN 1
#endif
#ifdef ADHOC_ASAN
#include <sanitizer/asan_interface.h>
/* released records and storage stay poisoned, so a use after a collection is caught */
#define ADHOC_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ADHOC_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ADHOC_POISON(p, n) ((void)(p), (void)(n))
#define ADHOC_UNPOISON(p, n) ((void)(p), (void)(n))
#endif


enum {
    /* a slab is one block of records at an address that is a multiple of
     * its size, so a record finds its slab by masking its address; the
     * first record holds the slab's address */
    ADHOC_SLAB_BYTES = 256 * 1024,
    ADHOC_SLAB_RECORDS = ADHOC_SLAB_BYTES / 64,
    ADHOC_SLAB_WORDS = ADHOC_SLAB_RECORDS / 64,
};

/* A slab's bookkeeping, one bit per record in each map. */
typedef struct AdhocSlab {
    struct AdhocSlab *next;
    AdhocObject *records;
    AdhocContext *ctx;
    uint64_t used[ADHOC_SLAB_WORDS];
    uint64_t marks[ADHOC_SLAB_WORDS];
    uint64_t leaf[ADHOC_SLAB_WORDS]; /* reaches no other object: marked without a visit */
    uint64_t bare[ADHOC_SLAB_WORDS]; /* owns nothing and has no finalizer: freed without a visit */
    uint64_t serial[ADHOC_SLAB_RECORDS]; /* creation order of kind-3 records, for their finalizers */
} AdhocSlab;

static inline AdhocSlab *adhoc_slab_of(const AdhocObject *o)
{
    return *(AdhocSlab *const *)((uintptr_t)o & ~(uintptr_t)(ADHOC_SLAB_BYTES - 1));
}
static inline uint32_t adhoc_record_index(const AdhocObject *o)
{
    return (uint32_t)(((uintptr_t)o & (ADHOC_SLAB_BYTES - 1)) / sizeof(AdhocObject));
}
/* the record has come to own storage or a type with hooks */
static inline void adhoc_record_owns(const AdhocObject *o)
{
    uint32_t i = adhoc_record_index(o);
    adhoc_slab_of(o)->bare[i >> 6] &= ~(1ull << (i & 63));
}
/* the record has come to hold values that reach other objects */
static inline void adhoc_record_reaches(const AdhocObject *o)
{
    uint32_t i = adhoc_record_index(o);
    adhoc_slab_of(o)->leaf[i >> 6] &= ~(1ull << (i & 63));
}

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

typedef struct AdhocStorageFree {
    void **blocks;
    size_t count;
    size_t capacity;
} AdhocStorageFree;

enum {
    /* the storage of a string or list up to this size comes from the
     * context's own size classes (16, 24, 32, ... bytes) and goes back there:
     * a script that builds and drops strings in a loop reuses the same
     * memory instead of handing it to the C library and faulting it back */
    ADHOC_STORAGE_SMALL = 64 * 1024,
    ADHOC_STORAGE_CLASSES = 25,
    ADHOC_STORAGE_CHUNK = 256 * 1024,
};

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
    struct AdhocSlab *slabs;      /* the record slabs, oldest first */
    struct AdhocSlab *last_slab;
    struct AdhocSlab *alloc_slab; /* where the next record is looked for */
    int32_t alloc_word;
    uint64_t serial;              /* records made so far: the creation order */
    /* storage of strings, lists and members up to ADHOC_STORAGE_SMALL
     * bytes: free blocks by size class, and the chunk they are cut from */
    AdhocStorageFree storage_free[ADHOC_STORAGE_CLASSES];
    char *storage_cursor;
    char *storage_end;
    /* the system memory the slabs and the storage chunks are cut from */
    void **regions;
    int32_t region_count;
    int32_t region_capacity;
    char *region_cursor;
    char *region_end;
    /* frequently used names, interned once */
    const char *name_empty;
    const char *name_value;
    const char *name_init;
    const char *name_index;   /* "[]" */
    const char *name_to_int;
    const char *name_to_float;
    const char *name_to_string;
    const char *name_define_static;
    const char *name_clear_static;
    const char *name_defined;
    struct AdhocFrameBlock *frames; /* the frame stack's newest block in use */
    /* units translated from here on run every instruction in its general
     * form (adhoc_step), calls through the host entry and the line set at
     * each instruction: the plain path, which the fast one is tested
     * against */
    int plain_code;
};

/* --- frames --- */

/* One running call. Frames live on the context's frame stack (blocks that
 * never move, so that variable references into locals stay valid), made
 * and dropped in strict nesting order. */
typedef struct AdhocFrame {
    AdhocCodeUnit *unit;
    AdhocObject *scope;
    AdhocObject *self;
    AdhocValue *locals;
    AdhocValue result;
    int32_t scope_base;
    int32_t top_level;
    /* ADHOC_MAX_IMPORTS entries each, made by the first import */
    const char **import_names;
    AdhocValue *import_values;
    int32_t import_count;
    /* the machine's own */
    const struct AdhocOp *code;   /* the unit's executable form and line table */
    const uint32_t *lines;
    int32_t base;                 /* stack count when the frame started */
    struct AdhocFrame *caller;    /* the frame whose CALL made this one in the same loop */
    const struct AdhocOp *resume; /* where that caller goes on */
    int32_t callee_at;            /* the caller's stack index of the callee */
    uint32_t saved_line;          /* the line of that CALL */
    struct AdhocFrameBlock *block; /* where the frame begins on the frame stack */
    size_t block_used;
} AdhocFrame;

enum {
    /* a block holds some hundred ordinary frames */
    ADHOC_FRAME_BLOCK_BYTES = 64 * 1024,
};

typedef struct AdhocFrameBlock {
    struct AdhocFrameBlock *prev;
    struct AdhocFrameBlock *next;
    size_t size;
    size_t used;
    alignas(16) unsigned char bytes[];
} AdhocFrameBlock;

/* the frame stack's next block, with room for n bytes */
AdhocFrameBlock *adhoc_frame_block(AdhocContext *ctx, size_t n);

void adhoc_frame_stack_free(AdhocContext *ctx);

/* --- the executable form of a code unit --- */

/* Each unit is translated once, when it first runs, into a dense form of
 * one 16-byte record per instruction (same positions, so jump targets stay)
 * plus end records, operands decoded, and the lines in a table of their
 * own. Frequent instructions get specialised forms; frequent runs of
 * instructions get a group form at their first position that does the
 * whole run at once (the records after it keep their own forms, for when
 * the group cannot be taken). */
#define ADHOC_X_OPS(X)                                                                                          \
    /* any instruction in its general form (adhoc_step) */                                                    \
    X(STEP)                                                                                                    \
    X(NOP) X(INT) X(LONG) X(REAL) X(BOOL) X(NIL) X(VOID) X(STRING)                                             \
    X(LOCAL_REF) X(LOCAL_EVAL) X(GLOBAL_EVAL) X(GLOBAL_REF) X(ATTRIBUTE_PUSH) X(ATTRIBUTE_EVAL)                \
    X(ASSIGN) X(ASSIGN_POP) X(ELEMENT_PUSH) X(ELEMENT_EVAL)                                                    \
    X(ADD) X(SUB) X(MUL) X(LT) X(LE) X(GT) X(GE) X(EQ) X(NE)                                                   \
    X(JUMP) X(JUMP_IF_TRUE) X(JUMP_IF_FALSE) X(LOGICAL_AND) X(LOGICAL_OR)                                      \
    X(CALL) X(SET_STATE) X(POP_OLD) X(POP)                                                                     \
    /* the end record: the frame ends after its last instruction; exit records: one per jump that leaves   \
     * the unit, which goes there to end the frame on its own line */                                         \
    X(END) X(EXIT)                                                                                             \
    /* groups: local +- constant; local = local +- constant; local = constant; local = local */              \
    X(LOCAL_ADD_K) X(LOCAL_SET_ADD_K) X(LOCAL_SET_K) X(LOCAL_SET_LOCAL)                                        \
    /* local compared with a constant, then a conditional jump (taken when the comparison is false) */       \
    X(LOCAL_K_JUMP_LT) X(LOCAL_K_JUMP_LE) X(LOCAL_K_JUMP_GT) X(LOCAL_K_JUMP_GE) X(LOCAL_K_JUMP_EQ)             \
    X(LOCAL_K_JUMP_NE)                                                                                         \
    /* a global, or a member of a local, then simple arguments, the call */                                \
    X(GLOBAL_CALL) X(METHOD_CALL)                                                                              \
    /* a member of a local: its value, or its reference for a store */                                        \
    X(LOCAL_ATTRIBUTE_EVAL) X(LOCAL_ATTRIBUTE_PUSH)                                                          \
    /* an element of a local by a local: its value, or its reference for a store */                           \
    X(LOCAL_ELEMENT_EVAL) X(LOCAL_ELEMENT_PUSH)                                                               \
    /* a local made the result and the frame ended; the last instruction taking the result, then the end */ \
    X(LOCAL_RETURN) X(POP_OLD_END)

enum {
#define ADHOC_X_ENUM(name) ADHOC_X_##name,
    ADHOC_X_OPS(ADHOC_X_ENUM)
#undef ADHOC_X_ENUM
        ADHOC_X_COUNT
};

/* A global read's cache: where the last lookup found the name. It holds
 * while the lookup starts at the same scope and the name is still at that
 * position of the scope that had it; a scope further out also needs the
 * scope epoch unchanged, since a nearer scope could have gained the name. */
typedef struct AdhocNameCache {
    const char *name;
    AdhocObject *scope0; /* the innermost scope the lookup started at */
    AdhocObject *found;  /* the scope that had the name as its own member */
    int32_t index;
    int32_t depth;       /* parent steps from scope0 to found */
    uint64_t epoch;
    int32_t self_hint;   /* where the name was last found among the receiver's members */
} AdhocNameCache;

typedef struct AdhocConstText {
    const char *bytes;
    size_t length;
} AdhocConstText;

typedef struct AdhocOp {
    uint16_t op;    /* ADHOC_X_* */
    uint16_t plain; /* the form of this instruction alone (differs from op at a group's head) */
    int32_t a;      /* local slot, jump target (an exit record for a jump out), count, int */
    union {
        int64_t i;
        double d;
        const AdhocConstText *text;
        AdhocNameCache *cache;
        const char *name; /* interned */
    } b;
} AdhocOp;

typedef struct AdhocCompiled {
    AdhocContext *ctx;
    int32_t count;  /* instructions; code[count] is the end record, exit records follow */
    AdhocOp *code;
    uint32_t *lines;
    AdhocNameCache *caches;
    AdhocConstText *texts;
} AdhocCompiled;

/* the unit's executable form in this context, made on first use */
AdhocCompiled *adhoc_compile(AdhocContext *ctx, AdhocCodeUnit *unit);
static inline AdhocCompiled *adhoc_unit_code(AdhocContext *ctx, AdhocCodeUnit *unit)
{
    AdhocCompiled *c = unit->compiled;
    return c && c->ctx == ctx ? c : adhoc_compile(ctx, unit);
}
void adhoc_compiled_free(AdhocCompiled *compiled);
/* fills a global read's cache after the general lookup, when the path to
 * the name passes no hooks */
void adhoc_name_cache_fill(AdhocContext *ctx, AdhocFrame *frame, AdhocNameCache *cache);

/* One instruction in its general form, on the context's stacks: the
 * instruction loop runs it when no faster form applies. *next is the
 * position after it on entry and may become a jump target; a return sets
 * it to the instruction count. 0, or -1 after a reported error. */
int adhoc_step(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins, int64_t *next);

/* --- allocation (every failure is fatal) --- */

void *adhoc_storage_alloc(AdhocContext *ctx, size_t bytes);
void adhoc_storage_free(AdhocContext *ctx, void *p, size_t bytes);
/* the block grown or shrunk from old_bytes to new_bytes, contents kept */
void *adhoc_storage_resize(AdhocContext *ctx, void *p, size_t old_bytes, size_t new_bytes);
void *adhoc_alloc(size_t size);
void *adhoc_realloc(void *p, size_t size);
[[noreturn]] void adhoc_out_of_memory(void);
/* a new record of that kind, its fields zero */
AdhocObject *adhoc_new_object_record(AdhocContext *ctx, int kind);
/* the slabs, the storage and their memory: the context ends */
void adhoc_heap_release(AdhocContext *ctx);
/* counts storage of strings and lists; past the limit the running script
 * is stopped with an error at its next instruction */
void adhoc_heap_account(AdhocContext *ctx, int64_t delta);
/* 8, 16, 32, ... the first that holds `needed` */
int32_t adhoc_list_capacity(int32_t needed);

/* --- values --- */

/* A value is written whole, in two 16-byte halves where the processor has
 * them: values are mostly copied whole right after they are made, and a
 * wide load that overlaps several narrower stores still in flight has to
 * wait for them to reach the cache. */
static inline void adhoc_value_set(AdhocValue *v, int tag, int key_tag, int64_t payload, const AdhocObject *container,
                                   const char *member)
{
#if defined(__SSE2__)
    static_assert(offsetof(AdhocValue, payload) == 8 && offsetof(AdhocValue, container) == 16 &&
                      offsetof(AdhocValue, member) == 24 && sizeof(AdhocValue) == 32,
                  "value layout");
    _mm_storeu_si128((__m128i *)v, _mm_set_epi64x(payload, (long long)(tag | key_tag << 8)));
    _mm_storeu_si128((__m128i *)v + 1, _mm_set_epi64x((long long)(intptr_t)member, (long long)(intptr_t)container));
#else
    v->tag = (uint8_t)tag;
    v->key_tag = (uint8_t)key_tag;
    v->payload.i = payload;
    v->container = (AdhocObject *)container;
    v->member = member;
#endif
}
static inline void adhoc_value_zero(AdhocValue *v)
{
    adhoc_value_set(v, ADHOC_NIL, 0, 0, nullptr, nullptr);
}
static inline int64_t adhoc_double_bits(double d)
{
    int64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return bits;
}
static inline int adhoc_tag_is_number(int tag) { return tag >= ADHOC_BOOL && tag <= ADHOC_DOUBLE; }
static inline int adhoc_tag_is_integer(int tag) { return tag >= ADHOC_BOOL && tag <= ADHOC_LONG; }
static inline int adhoc_tag_is_ref(int tag) { return tag >= ADHOC_VARIABLE_REF; }
static inline int adhoc_truth(const AdhocValue *v)
{
    switch (v->tag) {
    case ADHOC_BOOL:
    case ADHOC_INT:
    case ADHOC_LONG:
        return v->payload.i != 0;
    case ADHOC_FLOAT:
    case ADHOC_DOUBLE:
        return !(v->payload.d == 0.0);
    case ADHOC_OBJECT:
        return 1;
    default:
        return 0;
    }
}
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

/* Raised whenever an object may have gained a member, a superclass or a
 * type, and by every collection (a freed scope's record may come back as
 * another): a global read cache that looked past its first scope holds
 * only while it is unchanged. Process-wide, since a member is defined
 * without its context at hand; relaxed, since it only has to change. */
extern std::atomic<uint64_t> adhoc_scope_epoch;
static inline void adhoc_scopes_changed(void)
{
    adhoc_scope_epoch.fetch_add(1, std::memory_order_relaxed);
}

int32_t adhoc_find_member(const AdhocObject *object, const char *name);
AdhocScopeExtra *adhoc_scope_extra(AdhocObject *object);
void adhoc_define_member(AdhocObject *object, const char *name, const AdhocValue *value);
void adhoc_remove_member_unordered(AdhocObject *object, const char *name);
int adhoc_lookup_member(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out);
/* the same lookup with a method found answered as it is stored, not bound */
int adhoc_lookup_member_unbound(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out);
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
AdhocObject *adhoc_concat_object(AdhocContext *ctx, const AdhocValue *left, const AdhocValue *right);

/* --- references and calls --- */

/* arguments a call copies into a local array before it needs the heap */
enum { ADHOC_LOCAL_ARGS = 16 };
void adhoc_deref(AdhocContext *ctx, const AdhocValue *ref, AdhocValue *out);
void adhoc_assign(AdhocContext *ctx, const AdhocValue *ref, const AdhocValue *value);
void adhoc_make_element_ref(AdhocContext *ctx, const AdhocValue *container, const AdhocValue *key, AdhocValue *out);
void adhoc_variable_ref(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins, AdhocValue *out);
void adhoc_import(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins);
AdhocObject *adhoc_innermost_scope(AdhocContext *ctx, const AdhocFrame *frame);
/* 0 not found, 1 member of *scope_out, 2 import slot (*slot_out); a
 * method found comes back in *value_out bound when bind is set, as stored
 * when only the place is wanted */
int adhoc_resolve_name(AdhocContext *ctx, AdhocFrame *frame, const char *name, AdhocObject **scope_out,
                       AdhocValue **slot_out, AdhocValue *value_out, int bind);
int adhoc_invoke(AdhocContext *ctx, const AdhocValue *callee, int32_t argc, const AdhocValue *argv, AdhocValue *out);
/* runs the frame and every script call it makes in one loop */
int adhoc_execute(AdhocContext *ctx, AdhocFrame *frame, AdhocValue *out);

/* --- stacks --- */
void adhoc_stack_grow(AdhocContext *ctx);
/* room for n more values */
void adhoc_stack_reserve(AdhocContext *ctx, int32_t n);
static inline void adhoc_push(AdhocContext *ctx, const AdhocValue *v)
{
    if (ctx->stack_count == ctx->stack_capacity)
        adhoc_stack_grow(ctx);
    ctx->stack[ctx->stack_count++] = *v;
}
void adhoc_push_scope(AdhocContext *ctx, AdhocObject *scope);

/* --- collection --- */
/* releases what the object owns (finalizing it first); the record itself
 * is the slab's */
void adhoc_free_object(AdhocContext *ctx, AdhocObject *object);
/* finalizes (newest first) and releases every object: the context ends */
void adhoc_free_all_objects(AdhocContext *ctx);
void adhoc_prepare_unit(AdhocContext *ctx, AdhocCodeUnit *unit);

/* --- frames on the frame stack --- */

/* a new frame for the unit with nil locals (at least one); the caller sets
 * the fields of its kind of call */
static inline AdhocFrame *adhoc_frame_push(AdhocContext *ctx, AdhocCodeUnit *unit, AdhocObject *scope)
{
    int32_t slots = unit->slot_count < 1 ? 1 : unit->slot_count;
    const size_t head = (sizeof(AdhocFrame) + 15) & ~(size_t)15;
    size_t n = head + (size_t)slots * sizeof(AdhocValue);
    AdhocFrameBlock *b = ctx->frames;
    if (__builtin_expect(!b || b->size - b->used < n, 0))
        b = adhoc_frame_block(ctx, n);
    AdhocFrame *frame = (AdhocFrame *)(b->bytes + b->used);
    frame->block = b;
    frame->block_used = b->used;
    b->used += n;
    frame->unit = unit;
    frame->scope = scope;
    frame->self = nullptr;
    frame->locals = (AdhocValue *)((unsigned char *)frame + head);
    adhoc_value_zero(&frame->result);
    frame->scope_base = 0;
    frame->top_level = 0;
    frame->import_names = nullptr;
    frame->import_values = nullptr;
    frame->import_count = 0;
    frame->caller = nullptr;
    /* nil is the all-zero value: one clear, not a store per slot, since a
     * unit may hold thousands of slots */
    static_assert(ADHOC_NIL == 0, "nil clears to zero");
    memset(frame->locals, 0, (size_t)slots * sizeof(AdhocValue));
    return frame;
}

/* a new frame for a call of the script function fn with its receiver (or
 * null) and argc arguments, of which the parameters take their own */
static inline AdhocFrame *adhoc_frame_for_call(AdhocContext *ctx, AdhocObject *fn, AdhocObject *self, int32_t argc,
                                               const AdhocValue *argv)
{
    AdhocCodeUnit *unit = fn->fn.unit;
    AdhocFrame *frame = adhoc_frame_push(ctx, unit, fn->fn.scope);
    frame->self = self;
    frame->scope_base = ctx->scope_count;
    int32_t slots = unit->slot_count < 1 ? 1 : unit->slot_count;
    int32_t n = argc < unit->param_count ? argc : unit->param_count;
    if (n > slots)
        n = slots;
    for (int32_t i = 0; i < n; i++)
        frame->locals[i] = argv[i];
    return frame;
}

/* drops the newest frame */
static inline void adhoc_frame_pop(AdhocContext *ctx, AdhocFrame *frame)
{
    if (ctx->last_eval_frame == frame) {
        adhoc_value_zero(&ctx->last_eval);
        ctx->last_eval_frame = nullptr;
        ctx->last_eval_index = -1;
    }
    if (__builtin_expect(frame->import_names != nullptr, 0)) {
        free(frame->import_names);
        free(frame->import_values);
    }
    frame->block->used = frame->block_used;
    ctx->frames = frame->block;
}
#endif
