/*
 * race_grid.cpp: the small pure functions a field's set-up shares: the
 * current setup of a car record, the event random state and the opponent
 * slots it picks, the event paints chosen so that the cars of a grid
 * look apart, a RACE row as the game's race-settings record, its target
 * times, and the console's float to unsigned conversion.
 *
 * The float work is host single precision in the caller's rounding mode
 * (the race session's creation runs it toward zero), the generator is
 * the game's.
 */
#include <math.h>
#include <string.h>

#include <bit>

#include "platform/host/host.h"
#include "race/lifted/race_session.h"
#include "sim/core/guest_fpu.h"
#include "sim/core/race_core.h"

/* The event random state's start value. */
#define RACE_DEFAULT_RNG 0x12345678
/* A paint that a rival already wears fixed weighs this much against it. */
#define PAINT_FIXED_PENALTY 10000.0f
/* Each further candidate's prior weight, relative to the one before. */
#define PAINT_PRIOR_STEP 0.984375f
#define PAINT_SQRT3 1.7320508f

// Copies the active setup, or returns 0 and leaves out untouched when the index is not 0 to 2 or
// the slot is empty.
int race_copy_current_setup(const FullCarRecord *car, CarSetupSlot *out)
{
    if (!car || !out)
        return 0;
    uint32_t active = plat_read_u32le((const uint8_t *)car + FULL_CAR_ACTIVE_SETUP);
    if (active >= 3)
        return 0;
    static const uint8_t empty[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Eight leading 0xFF bytes mark a slot that holds no setup.
    if (memcmp(car->setups[active].bytes, empty, sizeof empty) == 0)
        return 0;
    *out = car->setups[active];
    return 1;
}

void race_set_default_rng(int32_t *state)
{
    if (state)
        *state = RACE_DEFAULT_RNG;
}

// Draws one random number per pick and moves on from a taken slot to the next free one, wrapping
// at n. With n = 8 and a draw of 0.5 the slot is 4; if 4 and 5 are taken, it becomes 6. The
// caller's occupancy is not changed, and k of 0 or less succeeds with nothing written.
int race_pick_opponent_slots(const uint8_t *occupancy, int32_t n, int32_t k, int32_t *state, int32_t *out)
{
    if (!occupancy || !state || !out || n < 1 || n > 256 || k > 5)
        return 0;
    uint8_t taken[256];
    int32_t free_slots = 0;
    for (int32_t i = 0; i < n; i++) {
        taken[i] = occupancy[i] != 0;
        free_slots += !taken[i];
    }
    for (int32_t p = 0; p < k; p++) {
        float r = guest_random_float(state);
        int32_t slot = (int32_t)(r * (float)n);
        // A draw of 1.0 would index one past the last slot.
        if (slot >= n)
            return 0;
        // With no free slot left the search below would never end, so the drawn slot is then used
        // as it is and slots can repeat.
        if (free_slots > 0) {
            while (taken[slot])
                slot = (slot + 1) % n;
            taken[slot] = 1;
            free_slots--;
        }
        out[p] = slot;
    }
    return 1;
}

// Entries count paints from 1: with 5 paints, 3 gives index 2 and 9 gives default_index. Zero and
// all ones both mean no paint and give -1.
int32_t race_paint_from_entry(uint64_t value, int32_t count, int32_t default_index)
{
    if (value == 0 || value == UINT64_MAX)
        return -1;
    return value - 1 < (uint64_t)(count > 0 ? count : 0) ? (int32_t)(value - 1) : default_index;
}

namespace {

/* s^64, as six squarings. */
float pow64(float s)
{
    for (int i = 0; i < 6; i++)
        s = s * s;
    return s;
}

float similarity(const PaintCandidate &a, const PaintCandidate &m)
{
    // Equal colours return exactly 1, which the rounded arithmetic below might miss. It also makes
    // two blacks match, although their unit vectors are zero.
    if (a.unit[0] == m.unit[0] && a.unit[1] == m.unit[1] && a.unit[2] == m.unit[2] && a.length == m.length)
        return 1.0f;
    float e[3];
    for (int k = 0; k < 3; k++)
        e[k] = a.length * a.unit[k] - m.length * m.unit[k];
    float d = sqrtf((e[1] * e[1] + e[0] * e[0]) + e[2] * e[2]);
    float dot = (a.unit[1] * m.unit[1] + a.unit[0] * m.unit[0]) + a.unit[2] * m.unit[2];
    // Closeness times the cosine between the colours. The square root of 3 is the distance from
    // black to white, the largest there is. Pure red against pure green has cosine 0 and so
    // similarity 0.
    float s = ((PAINT_SQRT3 - d) / PAINT_SQRT3) * dot;
    return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
}

} // namespace

int race_weigh_paint_choices(const PaintTable *table, int32_t count, PaintWeights *out)
{
    if (!table || !out || count < 1 || count > 6)
        return 0;
    // Every table is checked before anything is written to out. v[0] is the number of paints, the
    // packed colours follow from v[1], and v[33] is the chosen index, or -1 while open.
    for (int32_t c = 0; c < count; c++) {
        int32_t n = table[c].v[0], fixed = table[c].v[33];
        if (n < 1 || n > RACE_PAINTS_MAX || fixed < -1 || fixed >= n)
            return 0;
    }
    for (int32_t c = 0; c < count; c++) {
        const int32_t *t = table[c].v;
        PaintWeights &w = out[c];
        // A decided table offers only its chosen paint. The later test for a count of 1 relies on
        // this, and it treats a table with a single paint the same way.
        w.count = t[33] == -1 ? t[0] : 1;
        float prior = 1.0f, sum = 0.0f;
        for (int32_t k = 0; k < w.count; k++) {
            PaintCandidate &p = w.candidates[k];
            p.index = t[33] == -1 ? k : t[33];
            uint32_t word = (uint32_t)t[1 + p.index];
            float c0 = (float)(word & 0xFF) / 255.0f, c1 = (float)((word >> 8) & 0xFF) / 255.0f,
                  c2 = (float)((word >> 16) & 0xFF) / 255.0f;
            float length = sqrtf((c1 * c1 + c0 * c0) + c2 * c2);
            // Black has no direction; a length of 1 avoids dividing by zero and leaves the unit
            // vector at zero.
            if (length == 0.0f)
                length = 1.0f;
            p.unit[0] = c0 / length;
            p.unit[1] = c1 / length;
            p.unit[2] = c2 / length;
            p.length = length;
            p.weight = prior;
            sum = sum + prior;
            prior = prior * PAINT_PRIOR_STEP;
        }
        for (int32_t k = 0; k < w.count; k++)
            w.candidates[k].weight = w.candidates[k].weight / sum;
    }
    // Needs the candidates of all tables, so it cannot be merged into the loop above. It reads
    // only the rivals' colours, not their weights, so tables already reweighted do not distort the
    // later ones.
    for (int32_t a = 0; a < count; a++) {
        PaintWeights &wa = out[a];
        for (int32_t i = 0; i < wa.count; i++) {
            PaintCandidate &pa = wa.candidates[i];
            float b = 1.0f;
            for (int32_t other = 0; other < count; other++)
                for (int32_t j = 0; j < out[other].count; j++) {
                    if (other == a && j == i)
                        continue;
                    float s = similarity(pa, out[other].candidates[j]);
                    // Against a decided paint the 64th power punishes only near matches:
                    // similarity 1 adds 10000, while 0.9 adds about 12. Open rivals add their
                    // plain similarity.
                    b = b + (out[other].count == 1 ? PAINT_FIXED_PENALTY * pow64(s) : s);
                }
            pa.weight = (1.0f / b) * pa.weight;
        }
        // Sorts by rising weight, because race_pick_event_paints tries the lightest first and
        // falls back on the last. It must follow the loop above, which skips a candidate by its
        // position.
        for (int32_t i = 1; i < wa.count; i++) {
            PaintCandidate key = wa.candidates[i];
            int32_t j = i - 1;
            for (; j >= 0 && wa.candidates[j].weight > key.weight; j--)
                wa.candidates[j + 1] = wa.candidates[j];
            wa.candidates[j + 1] = key;
        }
        float sum = 0.0f;
        for (int32_t i = 0; i < wa.count; i++)
            sum = sum + wa.candidates[i].weight;
        for (int32_t i = 0; i < wa.count; i++)
            wa.candidates[i].weight = wa.candidates[i].weight / sum;
    }
    return 1;
}

// Decides the open tables in order and leaves already chosen paints as they are. A bad table is
// refused before any random number is drawn.
int race_pick_event_paints(PaintTable *table, int32_t count, int32_t *state)
{
    PaintWeights weights[6];
    if (!state || !race_weigh_paint_choices(table, count, weights))
        return 0;
    for (int32_t c = 0; c < count; c++) {
        if (table[c].v[33] != -1)
            continue;
        // Weighed again for each open table, because every pick made so far is now fixed and
        // pushes similar paints down.
        if (!race_weigh_paint_choices(table, count, weights))
            return 0;
        const PaintWeights &w = weights[c];
        int32_t pick = w.count - 1;
        // Each candidate is tested against a fresh random number, so the number of draws varies
        // and with it the state left for later users. The last and heaviest candidate wins when no
        // test succeeds; a single candidate draws nothing.
        for (int32_t j = 0; j < w.count - 1; j++)
            if (w.candidates[j].weight > guest_random_float(state)) {
                pick = j;
                break;
            }
        // Sorting has moved the candidates, so the stored index is the paint's own and not its
        // position.
        table[c].v[33] = w.candidates[pick].index;
    }
    return 1;
}

namespace {

/* The race-settings record: record offset, row offset, width (1 byte,
 * 2 or 4), in the record's order. */
struct SettingsField {
    uint8_t at, row, width;
};
const SettingsField kSettingsFields[] = {
    {0x00, 133, 1}, {0x01, 67, 1},  {0x02, 68, 1},  {0x04, 75, 4},  {0x08, 79, 4},  {0x0C, 95, 4},
    {0x10, 91, 4},  {0x14, 87, 4},  {0x18, 83, 4},  {0x20, 99, 1},  {0x22, 100, 1}, {0x24, 101, 1},
    {0x25, 102, 1}, {0x26, 103, 1}, {0x28, 104, 1}, {0x29, 105, 1}, {0x2A, 106, 1}, {0x2C, 107, 1},
    {0x2D, 108, 1}, {0x2E, 109, 1}, {0x2F, 110, 1}, {0x30, 111, 1}, {0x32, 115, 1}, {0x33, 112, 1},
    {0x34, 113, 1}, {0x38, 24, 2},  {0x41, 134, 1}, {0x44, 135, 1}, {0x46, 117, 1}, {0x48, 139, 1},
    {0x49, 138, 1}, {0x4A, 136, 1}, {0x4E, 66, 1},  {0x4F, 128, 1}, {0x50, 129, 1}, {0x51, 130, 1},
    {0x52, 131, 1}, {0x53, 132, 1}, {0x54, 20, 2},  {0x56, 46, 2},  {0x58, 48, 2},  {0x5A, 50, 2},
    {0x5C, 52, 2},  {0x5E, 54, 2},  {0x60, 145, 1}, {0x62, 140, 1}, {0x64, 141, 1}, {0x66, 142, 1},
    {0x68, 143, 1}, {0x6A, 144, 1},
};

} // namespace

void race_row_to_guest_settings(const uint8_t row[RACE_ROW_SIZE], uint8_t out[RACE_SETTINGS_SIZE])
{
    // The field table leaves gaps in the record; clearing first makes them zero.
    memset(out, 0, RACE_SETTINGS_SIZE);
    for (const SettingsField &f : kSettingsFields)
        memcpy(out + f.at, row + f.row, f.width);
    // Read as a signed byte, anything below -1 becomes -1: 0xFE is stored as 0xFF, while 5 stays
    // 5.
    out[0x21] = (int8_t)row[137] < -1 ? 0xFF : row[137];
    out[0x31] = row[107] != 0 && row[114] == 0 ? 4 : row[114];
    // Stored one lower than in the row; a 0 there wraps to 0xFF.
    out[0x40] = (uint8_t)(row[62] - 1);
    out[0x4B] = 50;
    out[0x4C] = 80;
}

// Minutes and seconds are byte pairs from row byte 118, and the milliseconds are 16-bit words from
// byte 26. 1, 23 and 456 give 83456. An all-zero time counts as no target.
int32_t race_target_time(const uint8_t row[RACE_ROW_SIZE], int32_t index)
{
    if (!row || index < 0 || index > 2)
        return RACE_NO_TIME;
    int32_t t = ((int32_t)row[118 + 2 * index] * 60 + row[119 + 2 * index]) * 1000 +
                (int32_t)plat_read_u16le(row + 26 + 2 * index);
    return t == 0 ? RACE_NO_TIME : t;
}

int32_t race_time_or_none(int32_t flag, int32_t time) { return flag ? time : RACE_NO_TIME; }

uint32_t race_float_to_unsigned(float x)
{
    uint32_t top = 0;
    // The upper half of the unsigned range does not fit a signed conversion, so 2^31 is taken off
    // here and put back as the top bit: 3000000000 converts as 852516352.
    if (x >= 2147483648.0f) {
        x = std::bit_cast<float>((uint32_t)guest_fsub(std::bit_cast<uint32_t>(x), 0x4F000000u));
        top = 0x80000000u;
    }
    uint32_t bits = std::bit_cast<uint32_t>(x);
    uint32_t v;
    // An exponent field of 158 or more means a magnitude of at least 2^31, an infinity or NaN, so
    // the value saturates instead of being cast. Inputs from 2^32 up end as 0xFFFFFFFF once the
    // top bit is added.
    if (((bits >> 23) & 0xFF) >= 158)
        v = (bits & 0x80000000u) ? 0x80000000u : 0x7FFFFFFFu;
    else
        v = (uint32_t)(int32_t)x;
    return v | top;
}

uint32_t race_float_diff_to_unsigned(float a, float b)
{
    // The difference goes through guest_fsub and not the host's subtraction, like the one in
    // race_float_to_unsigned. A small negative difference wraps: -1.5 gives 0xFFFFFFFF.
    return race_float_to_unsigned(
        std::bit_cast<float>((uint32_t)guest_fsub(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b))));
}
