/*
 * game_rows.cpp: pure helpers over the game's own records: career record
 * words, fields of RACE and part rows, the per-car parts list, money text
 * and the sorted availability list, and two lookups in the game image's
 * start-up tables.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

/* --- record words --- */

enum { RECORD_KIND_MASK = 0xF, RECORD_NO_CODE = 15 };

// The word packs three nibbles: the kind in bits 0-3, the lowest code so far in bits 4-7 and the
// latest code in bits 8-11; bits 12 and up are kept. On an empty word, kind 1 with code 5 gives
// 0x551; a later code 3 gives 0x331, and then code 7 gives 0x731, because the lowest stays at 3.
int game_record_note_result(uint32_t *word, int kind, int code)
{
    if (!word || kind < 1 || kind > 3 || code < 0 || code > 15)
        return 0;
    uint32_t w = *word;
    uint32_t c = (uint32_t)code;
    if ((w & RECORD_KIND_MASK) == 0) {
        *word = (w & ~0xFFFu) | (uint32_t)kind | c << 4 | c << 8;
        return 1;
    }
    // A word keeps the kind it was first given: a result of another kind returns 0 and leaves it
    // unchanged.
    if ((w & RECORD_KIND_MASK) != (uint32_t)kind)
        return 0;
    w = (w & ~0xF00u) | c << 8;
    if (c < ((w >> 4) & 0xF))
        w = (w & ~0xF0u) | c << 4;
    *word = w;
    return 1;
}

int game_note_record_result(uint32_t *word, int kind, int code)
{
    return game_record_note_result(word, kind, code);
}

// Lower codes are better: a stored 2 answers yes for code 3 and no for code 1. A stored 15 answers
// no even when asked for 15.
int game_record_has_best(uint32_t word, int code)
{
    int best = (int)((word >> 4) & 0xF);
    return best != RECORD_NO_CODE && best <= code;
}

/* --- RACE rows --- */

int64_t game_race_prize(const uint8_t *race_row, int place)
{
    if (!race_row || place < 0 || place > 5)
        return 0;
    // Six 16-bit prizes start at byte 32, stored in hundreds: a stored 150 pays 15000.
    return (int64_t)plat_read_u16le(race_row + 32 + 2 * place) * 100;
}

// A null row and an unknown field both give 0, so a caller cannot tell them from a stored zero.
// Several bytes are scaled to fit: 25 in byte 147 means 250000. Fields 12 to 14 are read as
// signed, so 0xFFFF gives -1, or -100 for field 12 after scaling.
int32_t game_race_row_value(const uint8_t *race_row, int field)
{
    if (!race_row)
        return 0;
    switch (field) {
    case 0: return race_row[69];           /* licence */
    case 1: return race_row[70];           /* drive train */
    case 2: return race_row[72];           /* aspiration */
    case 3: return race_row[73];           /* car type */
    case 4: return race_row[74];           /* tyre */
    case 5: return race_row[146] * 10;     /* power */
    case 6: return race_row[147] * 10000;  /* price */
    case 7: return race_row[148] * 10;     /* weight */
    case 8: return race_row[149] * 100;    /* length */
    case 9: return race_row[150];          /* country */
    case 10: return race_row[67];          /* laps */
    case 11: return (int32_t)plat_read_u16le(race_row + 24);            /* time limit */
    case 12: return (int16_t)plat_read_u16le(race_row + 44) * 100;      /* grand prize */
    case 13: return (int16_t)plat_read_u16le(race_row + 56);            /* first year */
    case 14: return (int16_t)plat_read_u16le(race_row + 58);            /* last year */
    case 15: return race_row[62];          /* official entries */
    default: return 0;
    }
}

/* --- parts --- */

int64_t game_part_price(uint32_t rule, const uint8_t *row, size_t row_size)
{
    /* the game's price rules are routines at these addresses, each
     * reading one field of the part row */
    size_t at;
    switch (rule) {
    case 0x44A338:
    case 0x44A3D8: at = 0; break;
    case 0x44A358:
    case 0x44A378: at = 12; break;
    case 0x44A398: at = 32; break;
    case 0x44A3F8: at = 56; break;
    case 0x44A418: at = 2; break;
    case 0x44A438: at = 4; break;
    // This rule reads four bytes where the others read two, so it has its own size test.
    case 0x44A3B8:
        return row && row_size > 3 ? (int64_t)plat_read_u32le(row) : -1;
    // A fixed price, so it is returned even without a row.
    case 0x44A458:
        return 30000;
    default:
        return -1;
    }
    // -1 stands for an unknown rule, a missing row or one too short for the field, which keeps it
    // apart from a real price of 0.
    return row && plat_range_ok(row_size, at, 2) ? (int64_t)plat_read_u16le(row + at) : -1;
}

enum { PART_KIND_ALWAYS = 31, PARTS_HEAD = 8, PARTS_ENTRY = 16 };

// The list is a count, then 16-byte entries from byte 8 holding the part code at +0, the kind at
// +4 and the stage at +8. The first entry matching kind and stage wins. The result carries the
// kind in its upper 32 bits and the part code in the lower 32.
uint64_t game_car_part_code(const uint8_t *file, size_t size, int32_t kind, int32_t stage)
{
    // Tested before the file, because this kind has a code even when the car has no parts list.
    if (kind == PART_KIND_ALWAYS)
        return (uint64_t)PART_KIND_ALWAYS << 32;
    if (!file || size < PARTS_HEAD || kind < 0)
        return SPEC_CODE_NONE;
    uint32_t count = plat_read_u32le(file);
    // The product is taken in 64 bits so that a huge count cannot wrap past the test, and the
    // subtraction cannot underflow because size is at least 8 here. A 40-byte file may hold two
    // entries at most.
    if (count >= 0x80000000u || (uint64_t)count * PARTS_ENTRY > size - PARTS_HEAD)
        return SPEC_CODE_NONE;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *e = file + PARTS_HEAD + (size_t)i * PARTS_ENTRY;
        if (plat_read_u32le(e + 4) == (uint32_t)kind && plat_read_u32le(e + 8) == (uint32_t)stage)
            return (uint64_t)(uint32_t)kind << 32 | plat_read_u32le(e);
    }
    return SPEC_CODE_NONE;
}

int32_t game_car_model_year(const uint8_t *car_row)
{
    return car_row ? (int16_t)plat_read_u16le(car_row + 12) : 0;
}

/* --- money text and the availability list --- */

int game_format_thousands(double value, char *out, size_t size)
{
    if (!out || size == 0 || !isfinite(value) || value >= 9223372036854775808.0)
        return 0;
    // Zero and negative amounts print as "--", while a fraction such as 0.5 is truncated and
    // prints as "0".
    if (value <= 0) {
        if (size < 3)
            return 0;
        memcpy(out, "--", 3);
        return 1;
    }
    char digits[24];
    int n = snprintf(digits, sizeof digits, "%llu", (unsigned long long)value);
    // One comma per full group of three after the first digit: 1234567 has 7 digits and 2 commas,
    // so it needs 9 characters plus the terminator.
    size_t length = (size_t)n + (size_t)(n - 1) / 3;
    if (length + 1 > size)
        return 0;
    size_t at = 0;
    for (int i = 0; i < n; i++) {
        // A comma goes where the digits left are a multiple of three: for 1234567 that is before
        // index 1 (6 left) and index 4 (3 left).
        if (i > 0 && (n - i) % 3 == 0)
            out[at++] = ',';
        out[at++] = digits[i];
    }
    out[at] = 0;
    return 1;
}

// The list must be ascending, and its unused tail must hold values above any code to insert, since
// a code goes in only before a larger value. A duplicate changes nothing. The list does not grow:
// each insertion pushes the last entry out.
void game_insert_sorted_code(uint64_t list[128], uint64_t code)
{
    if (!list)
        return;
    for (int i = 0; i < 128; i++) {
        if (list[i] == code)
            return;
        if (list[i] > code) {
            memmove(list + i + 1, list + i, (size_t)(127 - i) * sizeof(uint64_t));
            list[i] = code;
            return;
        }
    }
}

/* --- start-up tables --- */

int32_t core_additional_driver_points(const CoreRaceTables *tables, int place)
{
    if (!tables || place < 0 || place > 5)
        return 0;
    return (int8_t)tables->bytes[CORE_RACE_DRIVER_POINTS + place];
}

const uint8_t *game_diary_names(void)
{
    const CoreEventTables *events = core_event_tables();
    /* the 27 names of 24 bytes follow an 8-byte head */
    return events ? events->bytes + 8 : nullptr;
}
