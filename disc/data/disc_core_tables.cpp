/*
 * disc_core_tables.cpp: the six tables copied out of the game image at
 * start-up (calendar, event names, oil constants, used-car prices, race
 * tables, name tables) and their process-wide slots.
 *
 * The tables sit at fixed guest addresses of one build of the game, so
 * each extractor first proves the build by a few words of its code.
 */
#include "disc/data/disc_data_local.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

// Copies fixed sets of bytes, words and names out of an unpacked game image into plain byte
// blocks, all or nothing per block. Each extractor wraps the image in a view, checks that it looks
// as expected, gathers the pieces by guest address, and writes the caller's block only after every
// piece was found. The read functions unpack the image for one extractor, while the start-up
// loader unpacks once, runs all six and stores each result in its slot. A table that fails is
// marked absent and does not stop the others. Setters copy into one shared static block, and
// getters hand out pointers into it.
#define NAME_FIELD 24u
// Both widths include the terminating NUL, so the longest names are 23 and 15 characters. They
// also fix the output layout, because name j starts at width times j.
#define SHORT_NAME_FIELD 16u

/* An unpacked image being read. */
typedef struct CoreView {
    // Borrowed from the caller. Pointers returned by core_bytes point into this buffer and die
    // with it.
    const uint8_t *b;
    uint64_t size;
} CoreView;

/* 1 when the records run back to back to exactly the image end. */
static int core_chain_ok(const CoreView *v)
{
    // An image shorter than this start skips the loop and fails the final comparison. One that
    // ends exactly here has no records and passes.
    uint64_t pos = CORE_RECORDS_START;
    while (pos < v->size) {
        if (!plat_range_ok(v->size, pos, 8))
            return 0;
        // The length is widened to 64 bits, so pos + 8 + n cannot wrap even for a length near 4
        // GiB. A zero length is accepted, and the walk still moves on by the 8-byte header.
        uint64_t n = plat_read_u32le(v->b + pos + 4);
        if (!plat_range_ok(v->size, pos + 8, n))
            return 0;
        pos += 8 + n;
    }
    return pos == v->size;
}

static const uint8_t *core_bytes(const CoreView *v, uint32_t address, uint32_t length)
{
    return core_find_guest_bytes(v->b, v->size, address, length);
}

// Copies a range only when one record holds all of it; a range split over two records fails and
// leaves out untouched.
static int core_copy(const CoreView *v, uint32_t address, uint32_t length, uint8_t *out)
{
    const uint8_t *p = core_bytes(v, address, length);
    if (!p)
        return 0;
    memcpy(out, p, length);
    return 1;
}

static int core_word(const CoreView *v, uint32_t address, uint32_t *out)
{
    const uint8_t *p = core_bytes(v, address, 4);
    if (!p)
        return 0;
    *out = plat_read_u32le(p);
    return 1;
}

typedef struct CoreCheck {
    // A guest address and the little-endian word expected there.
    uint32_t address, value;
} CoreCheck;

/* The check words, all inside one record that holds [start, end). */
static int core_build_check(const CoreView *v, uint32_t start, uint32_t end, const CoreCheck *checks, int count)
{
    const uint8_t *p = core_bytes(v, start, end - start);
    if (!p)
        return 0;
    // The addresses are not range-checked here: each one must be at least start and at most end -
    // 4. For example, start 0x5797A8 and check 0x579870 read the word at offset 200 of the range.
    for (int i = 0; i < count; i++)
        if (plat_read_u32le(p + (checks[i].address - start)) != checks[i].value)
            return 0;
    return 1;
}

/* Copies the NUL-terminated name at a guest address into a zeroed field;
 * the name and its NUL must fit the field and the record. */
static int core_name_in(const uint8_t *record, uint64_t available, uint32_t field, uint8_t *out)
{
    // The search for the NUL stops at whichever ends first, the field or the record. With 10 bytes
    // left in the record and a 24-byte field, the NUL must be among those 10.
    uint64_t limit = available < field ? available : field;
    const uint8_t *nul = (const uint8_t *)memchr(record, 0, limit);
    if (!nul)
        return 0;
    // Clearing the whole field first makes the bytes after the NUL zero, so equal names give equal
    // fields whatever the buffer held before.
    memset(out, 0, field);
    memcpy(out, record, size_t(nul - record) + 1);
    return 1;
}

/* The name at a guest address, within the record that holds it. */
static int core_name_in_record(const CoreRecord *r, uint32_t address, uint32_t field, uint8_t *out)
{
    // The lower bound is tested first so that the unsigned subtraction cannot wrap. Requiring the
    // offset to be below the length leaves at least one byte to search.
    if (address < r->address || address - r->address >= r->length)
        return 0;
    uint64_t offset = address - r->address;
    return core_name_in(r->data + offset, r->length - offset, field, out);
}

static int core_name(const CoreView *v, uint32_t address, uint32_t field, uint8_t *out)
{
    CoreRecord r;
    // Looking up a single byte finds the record without knowing the name's length; the second call
    // then requires the name to end inside that record.
    return core_find_record(v->b, v->size, address, 1, &r) && core_name_in_record(&r, address, field, out);
}

/* Names through `count` guest pointers at `address`. */
static int core_names_by_pointer(const CoreView *v, uint32_t address, int count, uint32_t field, uint8_t *out)
{
    for (int i = 0; i < count; i++) {
        uint32_t pointer;
        // Entry i is the 4-byte pointer at address + 4 * i, and its name goes to out + field * i.
        // A failure part way leaves earlier names written, so callers pass a scratch block and
        // discard it.
        if (!core_word(v, address + 4 * uint32_t(i), &pointer) || !core_name(v, pointer, field, out + field * i))
            return 0;
    }
    return 1;
}

/* ------------------------------------------------------------ calendar */

int core_extract_calendar(const uint8_t *image, uint64_t size, CoreCalendar *out)
{
    CoreView v = {image, size};
    static const CoreCheck first[] = {{0x5797A8, 0x24A5FFFF}, {0x579870, 0x3C03006D}, {0x579878, 0x9463C728}};
    static const CoreCheck second[] = {{0x579898, 0x3C02FFE5}, {0x579910, 0x3C11006D}, {0x579918, 0x2631C718}};
    CoreCalendar t;
    // The null tests must come first, since the later calls read the image. Everything lands in
    // the local t, so out changes only when all checks pass.
    if (!out || !image || !core_chain_ok(&v) || !core_build_check(&v, 0x5797A8, 0x579894, first, 3) ||
        !core_build_check(&v, 0x579898, 0x579A44, second, 3) || !core_copy(&v, 0x6CC718, sizeof(t.bytes), t.bytes))
        return 0;
    *out = t;
    return 1;
}

/* -------------------------------------------------------------- events */

/* `count` pairs {index, pointer} whose j-th index must be j. */
static int core_indexed_names(const CoreView *v, uint32_t address, int count, uint8_t *out)
{
    // Position and index must agree, so the output can be indexed directly: the third pair, at
    // address + 16, must hold index 2 and fills bytes 48 to 71.
    for (int j = 0; j < count; j++) {
        uint32_t index, pointer;
        if (!core_word(v, address + 8 * uint32_t(j), &index) || !core_word(v, address + 8 * uint32_t(j) + 4, &pointer) ||
            index != uint32_t(j) || !core_name(v, pointer, NAME_FIELD, out + NAME_FIELD * j))
            return 0;
    }
    return 1;
}

int core_extract_event_tables(const uint8_t *image, uint64_t size, CoreEventTables *out)
{
    CoreView v = {image, size};
    CoreEventTables t;
    // Offsets follow from the 24-byte fields: 8 raw bytes, 9 names up to 224, 5 up to 344, 8 up to
    // 536 and 5 up to 656, which fills the block exactly. Changing a count or the field width
    // moves everything after it.
    if (!out || !image || !core_chain_ok(&v) || !core_copy(&v, 0x623E40, 8, t.bytes) ||
        !core_names_by_pointer(&v, 0x622D58, 9, NAME_FIELD, t.bytes + 8) ||
        !core_indexed_names(&v, 0x6A5138, 5, t.bytes + 224) || !core_indexed_names(&v, 0x6A51F8, 8, t.bytes + 344) ||
        !core_indexed_names(&v, 0x6A5180, 5, t.bytes + 536))
        return 0;
    *out = t;
    return 1;
}

/* ----------------------------------------------------------------- oil */

/* The console's int-to-float times 1000.0: exact conversion, then the
 * product's mantissa truncated toward zero. */
static float core_times_thousand(int16_t value)
{
    // The largest magnitude is 32768 * 1000 = 32,768,000, which fits an int32_t and stays below
    // 2^25.
    int32_t product = int32_t(value) * 1000;
    uint32_t magnitude = uint32_t(product < 0 ? -product : product);
    int shift = 0;
    // A float holds 24 significant bits, so larger products drop low bits until they fit. For
    // 20000 the product 20,000,000 exceeds 16,777,215 and shift becomes 1; it never needs to
    // exceed 1. The conversion below is then exact and does not depend on the host's rounding
    // mode.
    while ((magnitude >> shift) >= (1u << 24))
        shift++;
    magnitude = (magnitude >> shift) << shift;
    float f = float(magnitude);
    return product < 0 ? -f : f;
}

int core_extract_oil_table(const uint8_t *image, uint64_t size, CoreOilTable *out)
{
    CoreView v = {image, size};
    static const CoreCheck checks[] = {{0x343928, 0x27BDFFF0}, {0x34392C, 0xFFB00000}};
    CoreOilTable t;
    const uint8_t *held = NULL;
    // The block is 36 bytes, 217 bytes up to 253, a computed float at 253, then 12 bytes from 257
    // to 269. The halfword at 0x620AF6 feeds the float and also lies inside those last 12 bytes,
    // at their offset 6.
    if (!out || !image || !core_chain_ok(&v) || !core_build_check(&v, 0x343928, 0x343974, checks, 2) ||
        !core_copy(&v, 0x620320, 36, t.bytes) || !core_copy(&v, 0x620CD8, 217, t.bytes + 36) ||
        !(held = core_bytes(&v, 0x620AF6, 2)) || !core_copy(&v, 0x620AF0, 12, t.bytes + 257))
        return 0;
    // The halfword is signed: 0xFFFF reads as -1 and gives -1000.0.
    float f = core_times_thousand(int16_t(plat_read_u16le(held)));
    uint32_t bits;
    // The float's bits are moved with memcpy and written as a little-endian word, because offset
    // 253 is not 4-byte aligned and the block's byte order must not depend on the host.
    memcpy(&bits, &f, 4);
    plat_write_u32le(t.bytes + 253, bits);
    *out = t;
    return 1;
}

/* --------------------------------------------------------- used prices */

int core_extract_used_prices(const uint8_t *image, uint64_t size, CoreUsedPrices *out)
{
    CoreView v = {image, size};
    static const CoreCheck checks[] = {
        {0x441128, 0x27BDFFD0}, {0x441140, 0x3C04006A}, {0x441148, 0x8D0304A0}, {0x44114C, 0x2484698C}};
    CoreUsedPrices t;
    // The last check word ends exactly at 0x441150, the end of the checked range, so that end
    // cannot be lowered without dropping the check.
    if (!out || !image || !core_chain_ok(&v) || !core_build_check(&v, 0x441128, 0x441150, checks, 4) ||
        !core_copy(&v, 0x6A6988, sizeof(t.bytes), t.bytes))
        return 0;
    *out = t;
    return 1;
}

/* --------------------------------------------------------- race tables */

/* Pairs {index <= 255, pointer} into codes and 16-byte names; with a
 * record given, every name must lie in it. */
static int core_coded_names(const CoreView *v, uint32_t address, int count, uint8_t *codes, uint8_t *names,
                            const CoreRecord *within)
{
    for (int j = 0; j < count; j++) {
        uint32_t index, pointer;
        if (!core_word(v, address + 8 * uint32_t(j), &index) || !core_word(v, address + 8 * uint32_t(j) + 4, &pointer) ||
            index > 255)
            return 0;
        // The bound on index above makes this cast lossless. Codes need not be sequential, so
        // codes[j] and name j belong together by position; look up a code first, then use its
        // position for the name.
        codes[j] = uint8_t(index);
        uint8_t *name = names + SHORT_NAME_FIELD * j;
        if (within ? !core_name_in_record(within, pointer, SHORT_NAME_FIELD, name)
                   : !core_name(v, pointer, SHORT_NAME_FIELD, name))
            return 0;
    }
    return 1;
}

int core_extract_race_tables(const uint8_t *image, uint64_t size, CoreRaceTables *out)
{
    CoreView v = {image, size};
    static const CoreCheck checks[] = {{0x430E58, 0x27BDFFA0}, {0x430E84, 0x3C050069}, {0x430E94, 0x24A5BB20}};
    CoreRaceTables t;
    memset(&t, 0, sizeof(t));
    if (!out || !image || !core_chain_ok(&v) || !core_build_check(&v, 0x430E58, 0x430E98, checks, 3))
        return 0;
    // The third byte of each prefix must be 0, so both can be used as C strings of at most two
    // characters, 3 bytes apart.
    if (!core_copy(&v, 0x68BB20, 3, t.bytes + CORE_RACE_PREFIX_1) || t.bytes[CORE_RACE_PREFIX_1 + 2] != 0 ||
        !core_copy(&v, 0x692800, 3, t.bytes + CORE_RACE_PREFIX_2) || t.bytes[CORE_RACE_PREFIX_2 + 2] != 0)
        return 0;
    CoreRecord results;
    // The record must hold all 256 bytes from 0x6A5548. The 16 pairs fill the last 128 of them,
    // and their names are accepted only from this same record. The method names further down pass
    // NULL and may lie in any record.
    if (!core_find_record(v.b, v.size, 0x6A5548, 0x6A5648 - 0x6A5548, &results) ||
        !core_coded_names(&v, 0x6A55C8, 16, t.bytes + CORE_RACE_RESULT_CODES, t.bytes + CORE_RACE_RESULT_NAMES,
                          &results) ||
        !core_copy(&v, 0x6A6EF0, 6, t.bytes + CORE_RACE_DRIVER_POINTS) ||
        !core_names_by_pointer(&v, 0x622D80, 4, SHORT_NAME_FIELD, t.bytes + CORE_RACE_RECORD_NAMES) ||
        !core_coded_names(&v, 0x6A56A8, 15, t.bytes + CORE_RACE_METHOD_CODES, t.bytes + CORE_RACE_METHOD_NAMES, NULL))
        return 0;
    *out = t;
    return 1;
}

/* --------------------------------------------------------- name tables */

#define NAMES_PRICE_RULES 0
// Each offset is the previous one plus its section's size: 31 words end at 124, 31 bytes at 155,
// two 32-byte tables at 187 and 219, and 39 names at 1155. The sections of 100, 1, 256, 256 and 4
// names follow and end at 15963, one byte short of the block.
#define NAMES_OWNED_BITS 124
#define NAMES_BYTE_TABLE 155
#define NAMES_STAGES 187
#define NAMES_KINDS 219
#define NAMES_CATEGORIES 1155
#define NAMES_DEFAULT_CATEGORY 3555
#define NAMES_COUNTRIES 3579
#define NAMES_TUNERS 9723
#define NAMES_WHEELS 15867

/* Pairs from `start` while below `end` until a zero pointer; indices above
 * `max_index` are skipped and the first name of an index stays. */
static int core_pair_list(const CoreView *v, uint32_t start, uint32_t end, uint32_t max_index, uint8_t *names)
{
    // One flag for each possible index, so max_index must not exceed 255. The range test below
    // runs before the lookup and keeps it in bounds.
    uint8_t filled[256] = {0};
    for (uint32_t at = start; at < end; at += 8) {
        uint32_t index, pointer;
        if (!core_word(v, at, &index) || !core_word(v, at + 4, &pointer))
            return 0;
        // A zero pointer is the only successful end, whatever its index says. Reaching the end
        // address without one fails the list.
        if (pointer == 0)
            return 1;
        // Skipped pairs never have their pointer followed, so a bad pointer there does no harm.
        // Indices that never appear keep whatever the caller put in the field, which is zero here.
        if (index > max_index || filled[index])
            continue;
        if (!core_name(v, pointer, NAME_FIELD, names + NAME_FIELD * index))
            return 0;
        filled[index] = 1;
    }
    return 0;
}

/* The owned-parts bit offset that a case target of the game's switch sets. */
static int core_owned_bits(const CoreView *v, uint32_t target, uint8_t *out)
{
    // Two targets have fixed results, 0 and 255. For the others the value is read from the code at
    // the target.
    if (target == 0x43F298) {
        *out = 0;
        return 1;
    }
    if (target == 0x43F35C) {
        *out = 255;
        return 1;
    }
    uint32_t word;
    // The word is taken from target + 4, except that 0x43F358 holds it at the target itself. Its
    // upper half must be 0x2404, and only its low byte is kept: 0x24040005 would give 5.
    if (!core_word(v, target == 0x43F358 ? target : target + 4, &word) || (word >> 16) != 0x2404)
        return 0;
    *out = uint8_t(word);
    return 1;
}

int core_extract_name_tables(const uint8_t *image, uint64_t size, CoreNameTables *out)
{
    CoreView v = {image, size};
    if (!out || !image)
        return 0;
    // The zero fill matters: gaps in the pair lists and the spare last byte stay zero. The heap
    // keeps this block of nearly 16 KB off the stack.
    CoreNameTables *t = (CoreNameTables *)calloc(1, sizeof(CoreNameTables));
    if (!t)
        return 0;
    uint8_t *b = t->bytes;
    int ok = 0;
    // Runs once; each break leaves with ok still 0 and passes through the single free below.
    do {
        const uint8_t *code = core_bytes(&v, 0x44A2E0, 64);
        if (!code || plat_read_u32le(code) != 0x27BDFF50 || plat_read_u32le(code + 20) != 0x0C112812 ||
            plat_read_u32le(code + 48) != 0x2C62001F)
            break;
        int good = 1;
        for (uint32_t i = 0; i < 31 && good; i++) {
            uint32_t rule;
            // Each word must be a guest address from 0x44A338 to 0x44A45C, both included. It is
            // stored unchanged as an address, so readers of the block compare against guest
            // addresses.
            good = core_word(&v, 0x6A7B60 + 4 * i, &rule) && rule >= 0x44A338 && rule <= 0x44A45C;
            if (good)
                plat_write_u32le(b + NAMES_PRICE_RULES + 4 * i, rule);
        }
        for (uint32_t i = 0; i < 31 && good; i++) {
            uint32_t target;
            good = core_word(&v, 0x6A6790 + 4 * i, &target) && core_owned_bits(&v, target, b + NAMES_OWNED_BITS + i);
        }
        // Kinds and wheels have fixed counts, but the pair lists end at a zero pointer. Their end
        // addresses only bound the scan: the tuner range, 256 pairs from 0x6A7658, runs past
        // 0x6A79C0, where the country list starts.
        if (!good || !core_names_by_pointer(&v, 0x6234B0, 39, NAME_FIELD, b + NAMES_KINDS) ||
            !core_pair_list(&v, 0x6A6FE0, 0x6A71E0, 99, b + NAMES_CATEGORIES) ||
            !core_name(&v, 0x68E838, NAME_FIELD, b + NAMES_DEFAULT_CATEGORY) ||
            !core_copy(&v, 0x6A7C08, 32, b + NAMES_BYTE_TABLE) || !core_copy(&v, 0x6A7C28, 32, b + NAMES_STAGES))
            break;
        for (uint32_t j = 0; j < 4 && good; j++) {
            uint32_t index, pointer;
            // index < 4 is tested before it places the name, which keeps the write inside the four
            // fields. Unlike in core_pair_list, a repeated index overwrites the earlier name.
            good = core_word(&v, 0x68FB80 + 8 * j, &index) && core_word(&v, 0x68FB84 + 8 * j, &pointer) && index < 4 &&
                   core_name(&v, pointer, NAME_FIELD, b + NAMES_WHEELS + NAME_FIELD * index);
        }
        if (!good || !core_pair_list(&v, 0x6A7658, 0x6A7E58, 255, b + NAMES_TUNERS) ||
            !core_pair_list(&v, 0x6A79C0, 0x6A81C0, 255, b + NAMES_COUNTRIES))
            break;
        ok = 1;
    } while (0);
    if (ok)
        *out = *t;
    free(t);
    return ok;
}

/* ------------------------------------------------------ from the disc */

/* Reads and unpacks the image for one extractor and frees it after. */
#define CORE_READ_WITH(extract, image_path, out)                                                                   \
    do {                                                                                                             \
        uint64_t size = 0;                                                                                           \
        uint8_t *image = core_read_image(image_path, &size);                                                         \
        int ok = image && extract(image, size, out);                                                                 \
        free(image);                                                                                                 \
        return ok;                                                                                                   \
    } while (0)

// The macro supplies the whole body, including the return, and declares size, image and ok, so its
// arguments must not use those names. If no image could be read, the extractor is not called and
// out stays untouched.
int core_read_calendar(const char *image_path, CoreCalendar *out) { CORE_READ_WITH(core_extract_calendar, image_path, out); }
int core_read_event_tables(const char *image_path, CoreEventTables *out)
{
    CORE_READ_WITH(core_extract_event_tables, image_path, out);
}
int core_read_oil_table(const char *image_path, CoreOilTable *out) { CORE_READ_WITH(core_extract_oil_table, image_path, out); }
int core_read_used_prices(const char *image_path, CoreUsedPrices *out)
{
    CORE_READ_WITH(core_extract_used_prices, image_path, out);
}
int core_read_race_tables(const char *image_path, CoreRaceTables *out)
{
    CORE_READ_WITH(core_extract_race_tables, image_path, out);
}
int core_read_name_tables(const char *image_path, CoreNameTables *out)
{
    CORE_READ_WITH(core_extract_name_tables, image_path, out);
}

/* ------------------------------------------------------------- slots */

/* Filled once at start-up on the main thread, read-only afterwards. */
static struct {
    CoreCalendar calendar;
    CoreEventTables events;
    CoreOilTable oil;
    CoreUsedPrices prices;
    CoreRaceTables race;
    CoreNameTables names;
    // Static storage starts at zero, so every table counts as absent until its setter runs.
    int has_calendar, has_events, has_oil, has_prices, has_race, has_names;
} g_core;

// Generates one setter and getter pair. Setting NULL only clears the flag; the old bytes remain
// but the getter hides them. The getter returns the slot itself, so a later set would change the
// data under pointers already handed out.
#define CORE_SLOT(set, get, Type, field, flag)                                                                     \
    void set(const Type *table)                                                                                      \
    {                                                                                                                \
        g_core.flag = table != NULL;                                                                                 \
        if (table)                                                                                                   \
            g_core.field = *table;                                                                                   \
    }                                                                                                                \
    const Type *get(void) { return g_core.flag ? &g_core.field : NULL; }

CORE_SLOT(core_set_calendar, core_calendar, CoreCalendar, calendar, has_calendar)
CORE_SLOT(core_set_event_tables, core_event_tables, CoreEventTables, events, has_events)
CORE_SLOT(core_set_oil_table, core_oil_table, CoreOilTable, oil, has_oil)
CORE_SLOT(core_set_used_prices, core_used_prices, CoreUsedPrices, prices, has_prices)
CORE_SLOT(core_set_race_tables, core_race_tables, CoreRaceTables, race, has_race)
CORE_SLOT(core_set_name_tables, core_name_tables, CoreNameTables, names, has_names)

int core_load_start_tables(const char *image_path)
{
    /* One unpack serves all six: each extractor only reads the image. */
    uint64_t size = 0;
    // A null image needs no separate test: each extractor then returns 0, and every slot is marked
    // absent.
    uint8_t *image = core_read_image(image_path, &size);
    // The largest table gets a heap block; the other five are small enough for locals. If this
    // allocation fails, only the name tables are lost.
    CoreNameTables *names = (CoreNameTables *)malloc(sizeof(CoreNameTables));
    CoreEventTables events;
    CoreCalendar calendar;
    CoreOilTable oil;
    CoreUsedPrices prices;
    CoreRaceTables race;
    int ok_events = core_extract_event_tables(image, size, &events);
    // Passing NULL on failure also clears a table left by an earlier call, so the slots always
    // reflect this load.
    core_set_event_tables(ok_events ? &events : NULL);
    int ok_calendar = core_extract_calendar(image, size, &calendar);
    core_set_calendar(ok_calendar ? &calendar : NULL);
    int ok_oil = core_extract_oil_table(image, size, &oil);
    core_set_oil_table(ok_oil ? &oil : NULL);
    int ok_prices = core_extract_used_prices(image, size, &prices);
    core_set_used_prices(ok_prices ? &prices : NULL);
    int ok_race = core_extract_race_tables(image, size, &race);
    core_set_race_tables(ok_race ? &race : NULL);
    int ok_names = names && core_extract_name_tables(image, size, names);
    core_set_name_tables(ok_names ? names : NULL);
    // The setters copied the tables and the extractors kept no pointers into the image, so both
    // buffers can go now. free accepts NULL if either was not obtained.
    free(names);
    free(image);
    // 0 means at least one table is missing, not that all are; the ones that succeeded remain
    // available through their getters.
    return ok_events && ok_calendar && ok_oil && ok_prices && ok_race && ok_names;
}
