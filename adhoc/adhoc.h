/*
 * adhoc.h: the script machine that runs the game's compiled adhoc scripts.
 *
 * One AdhocContext is a complete machine: its own heap, interned names,
 * root module, value and scope stacks, instruction budget and hooks.
 * Everything a script and its host exchange is an AdhocValue (a 32-byte
 * tagged value that never owns anything); every heap object belongs to
 * its context and dies in a collection or with the context.
 *
 * Results: 1/0 for queries and stores, 0 or negative (after a reported
 * script error) for runs and calls; `out` values are always written.
 * Single-threaded: a context belongs to the thread that created it.
 */
#ifndef KIVO_ADHOC_ADHOC_H
#define KIVO_ADHOC_ADHOC_H

#include <stddef.h>
#include <stdint.h>

typedef struct AdhocContext AdhocContext;
typedef struct AdhocObject AdhocObject;

enum {
    ADHOC_NIL = 0,
    ADHOC_VOID = 1,
    ADHOC_BOOL = 2,
    ADHOC_INT = 3,
    ADHOC_LONG = 4,
    ADHOC_FLOAT = 5,
    ADHOC_DOUBLE = 6,
    ADHOC_OBJECT = 7,
    ADHOC_VARIABLE_REF = 8,
    ADHOC_MEMBER_REF = 9,
    ADHOC_ELEMENT_REF = 10,
};

enum {
    ADHOC_KIND_STRING = 0,
    ADHOC_KIND_ARRAY = 1,
    ADHOC_KIND_MAP = 2,
    ADHOC_KIND_OBJECT = 3,
    ADHOC_KIND_FUNCTION = 4,
    ADHOC_KIND_BOUND_METHOD = 5,
    ADHOC_KIND_NATIVE = 6,
};

/* sub-kinds of ADHOC_KIND_OBJECT */
enum {
    ADHOC_SUB_MODULE = 0,
    ADHOC_SUB_CLASS = 1,
    ADHOC_SUB_INSTANCE = 2,
};

typedef union AdhocPayload {
    int64_t i;                 /* bool, int, long; element reference: the key's bits */
    double d;                  /* float (rounded to single), double */
    AdhocObject *object;       /* object reference */
    struct AdhocValue *slot;   /* variable reference */
} AdhocPayload;

typedef struct AdhocValue {
    uint8_t tag;
    uint8_t key_tag;           /* element reference: tag of the key */
    AdhocPayload payload;
    AdhocObject *container;    /* member and element references */
    const char *member;        /* member references: interned name */
} AdhocValue;

/* --- compiled code (ADCH005) --- */

/* The opcodes of the compiled format, by the byte value the file carries.
 * The names ending _OLD are the older encodings of the same operations. */
typedef enum AdhocOpcode {
    ADHOC_OP_ARRAY_CONST_OLD = 0,
    ADHOC_OP_ASSIGN_OLD = 1,
    ADHOC_OP_ATTRIBUTE_DEFINE = 2,
    ADHOC_OP_ATTRIBUTE_PUSH = 3,
    ADHOC_OP_BINARY_ASSIGN_OPERATOR = 4,
    ADHOC_OP_BINARY_OPERATOR = 5,
    ADHOC_OP_CALL = 6,
    ADHOC_OP_CLASS_DEFINE = 7,
    ADHOC_OP_EVAL = 8,
    ADHOC_OP_FLOAT_CONST = 9,
    ADHOC_OP_FUNCTION_DEFINE = 10,
    ADHOC_OP_IMPORT = 11,
    ADHOC_OP_INT_CONST = 12,
    ADHOC_OP_JUMP = 13,
    ADHOC_OP_JUMP_IF_TRUE = 14,
    ADHOC_OP_JUMP_IF_FALSE = 15,
    ADHOC_OP_LIST_ASSIGN_OLD = 16,
    ADHOC_OP_LOCAL_DEFINE = 17,
    ADHOC_OP_LOGICAL_AND_OLD = 18,
    ADHOC_OP_LOGICAL_OR_OLD = 19,
    ADHOC_OP_METHOD_DEFINE = 20,
    ADHOC_OP_MODULE_DEFINE = 21,
    ADHOC_OP_NIL_CONST = 22,
    ADHOC_OP_NOP = 23,
    ADHOC_OP_POP_OLD = 24,
    ADHOC_OP_PRINT = 25,
    ADHOC_OP_REQUIRE = 26,
    ADHOC_OP_SET_STATE_OLD = 27,
    ADHOC_OP_STATIC_DEFINE = 28,
    ADHOC_OP_STRING_CONST = 29,
    ADHOC_OP_STRING_PUSH = 30,
    ADHOC_OP_THROW = 31,
    ADHOC_OP_TRY_CATCH = 32,
    ADHOC_OP_UNARY_ASSIGN_OPERATOR = 33,
    ADHOC_OP_UNARY_OPERATOR = 34,
    ADHOC_OP_UNDEF = 35,
    ADHOC_OP_VARIABLE_PUSH = 36,
    ADHOC_OP_ATTRIBUTE_EVAL = 37,
    ADHOC_OP_VARIABLE_EVAL = 38,
    ADHOC_OP_SOURCE_FILE = 39,
    ADHOC_OP_FUNCTION_CONST = 40,
    ADHOC_OP_METHOD_CONST = 41,
    ADHOC_OP_MAP_CONST_OLD = 42,
    ADHOC_OP_LONG_CONST = 43,
    ADHOC_OP_ASSIGN = 44,
    ADHOC_OP_LIST_ASSIGN = 45,
    ADHOC_OP_CALL_OLD = 46,
    ADHOC_OP_OBJECT_SELECTOR = 47,
    ADHOC_OP_SYMBOL_CONST = 48,
    ADHOC_OP_LEAVE = 49,
    ADHOC_OP_ARRAY_CONST = 50,
    ADHOC_OP_ARRAY_PUSH = 51,
    ADHOC_OP_MAP_CONST = 52,
    ADHOC_OP_MAP_INSERT = 53,
    ADHOC_OP_POP = 54,
    ADHOC_OP_SET_STATE = 55,
    ADHOC_OP_VOID_CONST = 56,
    ADHOC_OP_ASSIGN_POP = 57,
    ADHOC_OP_U_INT_CONST = 58,
    ADHOC_OP_U_LONG_CONST = 59,
    ADHOC_OP_DOUBLE_CONST = 60,
    ADHOC_OP_ELEMENT_PUSH = 61,
    ADHOC_OP_ELEMENT_EVAL = 62,
    ADHOC_OP_LOGICAL_AND = 63,
    ADHOC_OP_LOGICAL_OR = 64,
    ADHOC_OP_BOOL_CONST = 65,
    ADHOC_OP_MODULE_CONSTRUCTOR = 66,
    ADHOC_OPCODE_COUNT = 67
} AdhocOpcode;

typedef struct AdhocCodeUnit AdhocCodeUnit;

typedef struct AdhocInstruction {
    uint32_t line;
    uint8_t opcode;
    int64_t operand;           /* i sign-extended; I and b zero-extended; q, Q as read */
    int32_t slot;              /* v */
    double number;             /* d, f */
    char *text;                /* s */
    char **names;              /* S */
    int32_t name_count;
    AdhocCodeUnit *nested;     /* F */
    /* the machine's own: interned copies of text and names, made when the
     * unit is handed to a context */
    const char *itext;
    const char **inames;
    int32_t iop; /* operator code of an operator instruction */
} AdhocInstruction;

struct AdhocCodeUnit {
    char *name;
    char **param_names;
    int32_t param_count;
    uint32_t reserved;
    uint32_t local_count;
    int32_t slot_count;
    AdhocInstruction *instructions;
    int32_t instruction_count;
    /* the machine's own: the executable form, made when the unit first runs */
    struct AdhocCompiled *compiled;
};

/* The code unit tree of one compiled file, or null with one of the two
 * reader messages in `error`. The caller owns the tree until it is run. */
AdhocCodeUnit *adhoc_load_script(const void *bytes, size_t size, char *error, size_t error_size);
void adhoc_free_script(AdhocCodeUnit *unit);
/* An empty unit named `name` (no parameters, no instructions yet) with
 * room for `capacity` instructions, for a host that assembles a unit of
 * its own; every pointer an instruction holds then belongs to the unit
 * (an instruction taken from another unit is cleared there). Freed by
 * adhoc_free_script, or owned by the context that runs it; null when
 * memory is short. */
AdhocCodeUnit *adhoc_new_unit(const char *name, int32_t capacity);
/* "?" above 66 */
const char *adhoc_opcode_name(int opcode);
/* operand letters of an opcode in file order ("" for none), null above 66:
 * s string, S string list, i I q Q b integers, v local slot, d f numbers,
 * F nested unit */
const char *adhoc_opcode_layout(int opcode);

/* --- natives and native types --- */

typedef int32_t (*AdhocNativeFn)(AdhocContext *ctx, AdhocObject *receiver, void *data, int32_t argc,
                                 AdhocValue *argv, AdhocValue *out);

typedef struct AdhocNativeType {
    const char *type_name;
    int32_t (*get)(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out);
    int32_t (*set)(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *value);
    void (*mark)(AdhocContext *ctx, AdhocObject *object);
    void (*finalize)(AdhocObject *object);
    void *reserved;
    int32_t (*read)(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out);
} AdhocNativeType;

/* --- context --- */
AdhocContext *adhoc_create(void);
void adhoc_destroy(AdhocContext *ctx);
AdhocObject *adhoc_root_module(AdhocContext *ctx);

/* --- values --- */
void adhoc_make_nil(AdhocValue *out);
void adhoc_make_bool(AdhocValue *out, int flag);
void adhoc_make_int(AdhocValue *out, int64_t value);
void adhoc_make_float(AdhocValue *out, double value);
void adhoc_make_double(AdhocValue *out, double value);
void adhoc_make_object_value(AdhocValue *out, AdhocObject *object);
void adhoc_make_string(AdhocValue *out, AdhocContext *ctx, const char *text);
void adhoc_new_string_n(AdhocValue *out, AdhocContext *ctx, const void *bytes, size_t length);
int adhoc_value_type(const AdhocValue *value);
AdhocObject *adhoc_as_object(const AdhocValue *value, int kind);
const char *adhoc_string_chars(const AdhocValue *value);
/* byte length of a string value, 0 for anything else */
uint64_t adhoc_string_length(const AdhocValue *value);
double adhoc_to_double(const AdhocValue *value);
int adhoc_is_number(const AdhocValue *value);
int adhoc_is_true(const AdhocValue *value);
/* the text of a value; a string's own bytes are returned directly */
const char *adhoc_value_to_text(const AdhocValue *value, char *buffer, size_t size);
/* the machine's equality */
int adhoc_compare(const AdhocValue *a, const AdhocValue *b);
const char *adhoc_intern(AdhocContext *ctx, const char *text);

/* --- arrays and maps --- */
AdhocObject *adhoc_new_array(AdhocContext *ctx);
AdhocObject *adhoc_new_map(AdhocContext *ctx);
void adhoc_array_push(AdhocContext *ctx, AdhocObject *array, const AdhocValue *value);
void adhoc_array_get(AdhocValue *out, AdhocObject *array, int32_t index);
int adhoc_array_set(AdhocObject *array, int32_t index, const AdhocValue *value);
int32_t adhoc_array_length(AdhocObject *object);
int adhoc_map_insert(AdhocContext *ctx, AdhocObject *map, const AdhocValue *key, const AdhocValue *value);
void adhoc_map_key_at(AdhocValue *out, AdhocObject *map, int32_t index);

/* --- objects --- */
AdhocObject *adhoc_new_object(AdhocContext *ctx, const char *name, AdhocObject *parent,
                              const AdhocNativeType *type, void *user_data);
int adhoc_object_kind(const AdhocObject *object);
int adhoc_object_sub_kind(const AdhocObject *object);
const char *adhoc_object_name(const AdhocObject *object);
const AdhocNativeType *adhoc_object_type(const AdhocObject *object);
void *adhoc_object_user_data(const AdhocObject *object);
int adhoc_set_object_type(AdhocObject *object, const AdhocNativeType *type);
int32_t adhoc_count(const AdhocObject *object);
const char *adhoc_member_name_at(const AdhocObject *object, int32_t index);
void adhoc_item_at(AdhocValue *out, const AdhocObject *object, int32_t index);
int adhoc_get_member(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out);
int adhoc_get_own_member(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out);
void adhoc_set_member(AdhocContext *ctx, AdhocObject *object, const char *name, const AdhocValue *value);
void adhoc_remove_member(AdhocContext *ctx, AdhocObject *object, const char *name);
void adhoc_copy_members(AdhocContext *ctx, AdhocObject *target, AdhocObject *source);

/* --- running and calling --- */
/* The context owns `unit` from here on, also on failure. */
int adhoc_run_script(AdhocContext *ctx, AdhocCodeUnit *unit);
int adhoc_run_script_in(AdhocContext *ctx, AdhocCodeUnit *unit, AdhocObject *module);
int adhoc_call(AdhocContext *ctx, const AdhocValue *callee, int32_t argc, const AdhocValue *argv, AdhocValue *out);
/* 0 not found, 1 called, -1 the call failed */
int adhoc_call_method(AdhocContext *ctx, AdhocObject *object, const char *name, int32_t argc,
                      const AdhocValue *argv, AdhocValue *out);
int adhoc_assign_ref(AdhocContext *ctx, const AdhocValue *reference, const AdhocValue *value);

/* --- natives --- */
void adhoc_make_native(AdhocValue *out, AdhocContext *ctx, const char *name, AdhocNativeFn callback, void *data);
void adhoc_make_native_byref(AdhocValue *out, AdhocContext *ctx, const char *name, AdhocNativeFn callback,
                             void *data, uint32_t mask);
AdhocObject *adhoc_new_native_class(AdhocContext *ctx, const char *name, AdhocNativeFn callback, void *data);
void adhoc_bind_method(AdhocValue *out, AdhocContext *ctx, AdhocObject *receiver, const AdhocValue *function);

/* --- host hooks --- */
typedef void (*AdhocSinkFn)(void *user, const char *text);
typedef void (*AdhocPumpFn)(void *user);
void adhoc_set_error_sink(AdhocContext *ctx, AdhocSinkFn sink, void *user);
void adhoc_set_pump(AdhocContext *ctx, AdhocPumpFn pump, void *user);
uint32_t adhoc_set_budget(AdhocContext *ctx, uint32_t instructions);
void adhoc_set_host(AdhocContext *ctx, void *host);
void *adhoc_host(AdhocContext *ctx);

/* --- diagnostics --- */
#if defined(__GNUC__)
#define ADHOC_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ADHOC_PRINTF(f, a)
#endif
void adhoc_report(AdhocContext *ctx, const char *format, ...) ADHOC_PRINTF(2, 3);
/* reports "file:line: error: text" and returns -1 */
int adhoc_error(AdhocContext *ctx, const char *format, ...) ADHOC_PRINTF(2, 3);
/* reports "file:line: text" once per distinct composed text */
void adhoc_warn(AdhocContext *ctx, const char *format, ...) ADHOC_PRINTF(2, 3);

/* --- collection --- */
void adhoc_collect_garbage(AdhocContext *ctx);
void adhoc_mark_value(AdhocContext *ctx, const AdhocValue *value);
void adhoc_pin(AdhocContext *ctx, const AdhocValue *value);
void adhoc_unpin(AdhocContext *ctx, const AdhocValue *value);
uint64_t adhoc_object_count(const AdhocContext *ctx);
uint64_t adhoc_gc_threshold(const AdhocContext *ctx);

#endif
