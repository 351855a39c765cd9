/*
 * adhoc_load.cpp: the reader of compiled scripts (ADCH005). A whole file
 * image becomes a tree of code units; every length is checked against the
 * bytes that remain and any failed check rejects the file, naming the
 * offset where reading stopped.
 */
#include "adhoc/adhoc_local.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns a script image into a tree of code units, and builds empty units and frees trees.
// adhoc_load_script checks the header and sets up a cursor; adhoc_read_unit then reads a unit's
// fields and instructions, with adhoc_read_operands following each opcode's layout string and
// calling back into adhoc_read_unit for nested units. The first failure sets a flag that stops
// further reads, and each level frees its partial unit while returning. This works because counts
// are updated along with the data they cover, so adhoc_free_script can walk a half-read tree.
enum {
    // Limits the recursion of adhoc_read_unit. The outermost unit counts as level 1, so a 65th
    // level is rejected.
    ADHOC_MAX_NESTING = 64,
    ADHOC_MAX_LIST = 4096,
    // Four bytes of line number and one opcode byte; operands only add to this.
    ADHOC_MIN_INSTRUCTION_BYTES = 5,
    /* a frame never gets more slots than an instruction can address */
    ADHOC_MAX_SLOTS = 65536,
};

typedef struct AdhocReader {
    const uint8_t *image;
    size_t size;
    // Moves only past data that was read successfully, so after a failure it is the offset given
    // in the error message.
    size_t pos;
    int failed;
    int depth;
} AdhocReader;

// The readers share one contract: return 1 and advance, or set `failed`, leave `pos` alone and
// return 0. Once `failed` is set no later read succeeds, and the range check comes before the
// image is touched.
static int adhoc_read_u8(AdhocReader *r, uint32_t *out)
{
    if (r->failed || !plat_range_ok(r->size, r->pos, 1))
        return r->failed = 1, 0;
    *out = r->image[r->pos++];
    return 1;
}

static int adhoc_read_u16(AdhocReader *r, uint32_t *out)
{
    if (r->failed || !plat_range_ok(r->size, r->pos, 2))
        return r->failed = 1, 0;
    *out = plat_read_u16le(r->image + r->pos);
    r->pos += 2;
    return 1;
}

static int adhoc_read_u32(AdhocReader *r, uint32_t *out)
{
    if (r->failed || !plat_range_ok(r->size, r->pos, 4))
        return r->failed = 1, 0;
    *out = plat_read_u32le(r->image + r->pos);
    r->pos += 4;
    return 1;
}

/* two 4-byte halves, so a short field stops after the first */
static int adhoc_read_u64(AdhocReader *r, uint64_t *out)
{
    uint32_t lo, hi;
    if (!adhoc_read_u32(r, &lo) || !adhoc_read_u32(r, &hi))
        return 0;
    *out = (uint64_t)lo | ((uint64_t)hi << 32);
    return 1;
}

// Reads a 16-bit length and that many bytes into a new NUL-terminated block owned by the caller.
// An empty string is still an allocated block, so null means failure.
static char *adhoc_read_string(AdhocReader *r)
{
    uint32_t n;
    if (!adhoc_read_u16(r, &n))
        return nullptr;
    // A set top bit is refused, which makes 32767 bytes the longest string.
    if ((n & 0x8000u) || !plat_range_ok(r->size, r->pos, n)) {
        r->failed = 1;
        return nullptr;
    }
    char *text = (char *)malloc(n + 1);
    if (!text) {
        r->failed = 1;
        return nullptr;
    }
    memcpy(text, r->image + r->pos, n);
    text[n] = 0;
    r->pos += n;
    return text;
}

static void adhoc_free_list(char **list, int32_t count)
{
    if (!list)
        return;
    for (int32_t i = 0; i < count; i++)
        free(list[i]);
    free(list);
}

static int adhoc_read_list(AdhocReader *r, char ***out, int32_t *out_count)
{
    uint32_t n;
    *out = nullptr;
    *out_count = 0;
    if (!adhoc_read_u32(r, &n))
        return 0;
    if (n > ADHOC_MAX_LIST)
        return r->failed = 1, 0;
    // An empty list is a success with a null array, and adhoc_free_list accepts that.
    if (n == 0)
        return 1;
    char **list = (char **)calloc(n, sizeof(char *));
    if (!list)
        return r->failed = 1, 0;
    *out = list;
    // The caller already holds the array, and the count rises only after a string is stored. If
    // the third string fails, the count is 2 and those two can be freed.
    for (uint32_t i = 0; i < n; i++) {
        list[i] = adhoc_read_string(r);
        if (!list[i])
            return 0;
        *out_count = (int32_t)i + 1;
    }
    return 1;
}

// Declared ahead because units and operands read each other recursively.
static AdhocCodeUnit *adhoc_read_unit(AdhocReader *r);

// Each layout letter selects the width to read and the field to fill. Case matters: the bytes FF
// FF FF FF become -1 under 'i' but 4294967295 under 'I'. Pointers go straight into the
// instruction, so freeing the unit releases them after a later failure.
static int adhoc_read_operands(AdhocReader *r, AdhocInstruction *ins, const char *layout)
{
    uint32_t w;
    uint64_t q;
    for (const char *letter = layout; *letter; letter++) {
        switch (*letter) {
        case 's':
            if (!(ins->text = adhoc_read_string(r)))
                return 0;
            break;
        case 'S':
            if (!adhoc_read_list(r, &ins->names, &ins->name_count))
                return 0;
            break;
        case 'i':
            if (!adhoc_read_u32(r, &w))
                return 0;
            ins->operand = (int32_t)w;
            break;
        case 'I':
            if (!adhoc_read_u32(r, &w))
                return 0;
            ins->operand = w;
            break;
        case 'v':
            if (!adhoc_read_u32(r, &w))
                return 0;
            ins->slot = (int32_t)w;
            break;
        case 'b':
            if (!adhoc_read_u8(r, &w))
                return 0;
            ins->operand = w;
            break;
        case 'q':
        case 'Q':
            if (!adhoc_read_u64(r, &q))
                return 0;
            ins->operand = (int64_t)q;
            break;
        case 'd':
            if (!adhoc_read_u64(r, &q))
                return 0;
            // Copies the bit pattern; an assignment would convert the integer's value instead.
            memcpy(&ins->number, &q, 8);
            break;
        case 'f':
            if (!adhoc_read_u32(r, &w))
                return 0;
            ins->number = plat_read_f32le(&w);
            break;
        case 'F':
            if (!(ins->nested = adhoc_read_unit(r)))
                return 0;
            break;
        }
    }
    return 1;
}

// Starts from the larger of the parameter and local counts and widens for single-name variable
// instructions. With 2 parameters, 3 locals and a reference to slot 7, the unit gets 8 slots.
// Slots at or above the limit do not widen it.
static void adhoc_count_slots(AdhocCodeUnit *unit)
{
    // Compared in 64 bits because the local count comes from the file as an unsigned 32-bit number
    // and could turn negative in an int32_t.
    int64_t slots = unit->param_count > (int64_t)unit->local_count ? unit->param_count : (int64_t)unit->local_count;
    if (slots > ADHOC_MAX_SLOTS)
        slots = ADHOC_MAX_SLOTS;
    for (int32_t i = 0; i < unit->instruction_count; i++) {
        const AdhocInstruction *ins = &unit->instructions[i];
        int variable = ins->opcode == ADHOC_OP_VARIABLE_PUSH || ins->opcode == ADHOC_OP_VARIABLE_EVAL;
        if (variable && ins->name_count == 1 && ins->slot >= slots && ins->slot < ADHOC_MAX_SLOTS)
            slots = (int64_t)ins->slot + 1;
    }
    unit->slot_count = (int32_t)slots;
}

static AdhocCodeUnit *adhoc_read_unit(AdhocReader *r)
{
    if (++r->depth > ADHOC_MAX_NESTING) {
        r->failed = 1;
        return nullptr;
    }
    AdhocCodeUnit *unit = (AdhocCodeUnit *)calloc(1, sizeof(AdhocCodeUnit));
    if (!unit) {
        r->failed = 1;
        return nullptr;
    }
    uint32_t locals, count;
    if (!(unit->name = adhoc_read_string(r)) || !adhoc_read_list(r, &unit->param_names, &unit->param_count) ||
        !adhoc_read_u32(r, &unit->reserved) || !adhoc_read_u32(r, &locals) || !adhoc_read_u32(r, &count))
        goto fail;
    unit->local_count = locals;
    // Refuses a count the remaining bytes cannot hold before anything is allocated for it: 100
    // bytes left allow at most 20 instructions.
    if (count > (r->size - r->pos) / ADHOC_MIN_INSTRUCTION_BYTES) {
        r->failed = 1;
        goto fail;
    }
    if (count) {
        unit->instructions = (AdhocInstruction *)calloc(count, sizeof(AdhocInstruction));
        if (!unit->instructions) {
            r->failed = 1;
            goto fail;
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        AdhocInstruction *ins = &unit->instructions[i];
        uint32_t line, opcode;
        // Counted before its fields are read, so a failure halfway through still frees what this
        // instruction holds; calloc left its unread pointers null.
        unit->instruction_count = (int32_t)i + 1;
        if (!adhoc_read_u32(r, &line) || !adhoc_read_u8(r, &opcode))
            goto fail;
        ins->line = line;
        ins->opcode = (uint8_t)opcode;
        // Must come before the layout lookup, which is then asked only about opcodes below the
        // count.
        if (opcode >= ADHOC_OPCODE_COUNT) {
            r->failed = 1;
            goto fail;
        }
        if (!adhoc_read_operands(r, ins, adhoc_opcode_layout((int)opcode)))
            goto fail;
    }
    adhoc_count_slots(unit);
    // Restored only on success, since a failure ends the whole load.
    r->depth--;
    return unit;
fail:
    adhoc_free_script(unit);
    return nullptr;
}

static void adhoc_load_message(char *error, size_t error_size, const char *text)
{
    if (error && error_size)
        snprintf(error, error_size, "%s", text);
}

AdhocCodeUnit *adhoc_load_script(const void *bytes, size_t size, char *error, size_t error_size)
{
    const uint8_t *image = (const uint8_t *)bytes;
    // The header is text ended by a NUL within the first 16 bytes. Finding that NUL first keeps
    // the number parsing inside the image, and requiring four bytes before it keeps memcmp in
    // range.
    size_t scan = size < 16 ? size : 16;
    const uint8_t *nul = image ? (const uint8_t *)memchr(image, 0, scan) : nullptr;
    if (!nul || nul - image < 4 || memcmp(image, "ADCH", 4) != 0 ||
        adhoc_leading_integer((const char *)image + 4) != 5) {
        adhoc_load_message(error, error_size, "not an ADCH005 script");
        return nullptr;
    }
    // Reading starts just after the header's NUL, at offset 8 for a seven-character header.
    AdhocReader r = {image, size, (size_t)(nul - image) + 1, 0, 0};
    AdhocCodeUnit *unit = adhoc_read_unit(&r);
    if (!unit) {
        /* "%#zx", written out so that every C library prints it alike */
        char text[64];
        if (r.pos)
            snprintf(text, sizeof text, "broken script near offset 0x%llx", (unsigned long long)r.pos);
        else
            snprintf(text, sizeof text, "broken script near offset 0");
        adhoc_load_message(error, error_size, text);
    }
    return unit;
}

// Makes an empty unit with room for `capacity` instructions. The capacity is not recorded and
// instruction_count stays 0, so the caller has to track both while filling it.
AdhocCodeUnit *adhoc_new_unit(const char *name, int32_t capacity)
{
    if (!name || capacity < 0)
        return nullptr;
    AdhocCodeUnit *unit = (AdhocCodeUnit *)calloc(1, sizeof *unit);
    if (!unit)
        return nullptr;
    unit->name = strdup(name);
    // At least one element is requested because calloc may return null for a zero size, which
    // would look like a failure.
    unit->instructions = (AdhocInstruction *)calloc(capacity ? (size_t)capacity : 1, sizeof *unit->instructions);
    if (!unit->name || !unit->instructions) {
        adhoc_free_script(unit);
        return nullptr;
    }
    return unit;
}

// Frees a unit and, through `nested`, everything below it. Null is accepted, as are units that
// were only partly filled.
void adhoc_free_script(AdhocCodeUnit *unit)
{
    if (!unit)
        return;
    free(unit->name);
    adhoc_free_list(unit->param_names, unit->param_count);
    for (int32_t i = 0; i < unit->instruction_count; i++) {
        AdhocInstruction *ins = &unit->instructions[i];
        free(ins->text);
        adhoc_free_list(ins->names, ins->name_count);
        // Only the array is released, not its entries, in contrast to `names` above.
        free(ins->inames);
        adhoc_free_script(ins->nested);
    }
    free(unit->instructions);
    adhoc_compiled_free(unit->compiled);
    free(unit);
}
