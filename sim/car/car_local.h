/*
 * car_local.h: what the car simulation's own files share: the integer
 * conversions of lifted code, the game's unit factors and the game-image
 * bytes the set-up road reads, and the parameter block's row routines.
 */
#ifndef KIVO_SIM_CAR_LOCAL_H
#define KIVO_SIM_CAR_LOCAL_H

#include <stdint.h>
#include <string.h>

#include <bit>

#include "disc/data/disc_data.h"
#include "sim/core/guest_fpu.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"

/* int(x), truncating toward zero, by the float unit's rule in both builds:
 * NaN patterns and magnitudes from 2^31 on saturate instead of being the
 * undefined host conversion. */
static inline int32_t sim_car_int(float x) { return guest_float_to_int(std::bit_cast<uint32_t>(x)); }
/* float(v). The float unit's conversion is the host's under round toward
 * zero, so both builds use it and the exact build never depends on the
 * host's rounding mode. */
static inline float sim_car_float(int32_t v) { return std::bit_cast<float>(guest_int_to_float(v)); }

/* The game's unit factors, several one unit in the last place below the
 * nearest single of their decimal value; the game computes with exactly
 * these. */
#define SIM_CAR_PER_MILLE 0x3A83126Eu   /* 0.0009999999: millimetres, per mille */
#define SIM_CAR_PERCENT 0x3C23D70Au     /* 0.01 */
#define SIM_CAR_TENTHS 0x3DCCCCCCu      /* 0.099999994 */
#define SIM_CAR_GRAVITY 0x411CCCCCu     /* 9.799999: kgf to N */
#define SIM_CAR_GRAVITY_10 0x42C3FFFFu  /* 97.99999 */
#define SIM_CAR_GRAVITY_100 0x4474FFFEu /* 979.99988 */
#define SIM_CAR_GRAVITY_1000 0x46191FFFu /* 9799.999 */
#define SIM_CAR_KMH 0x3E8E38E3u         /* 0.27777776: km/h to m/s */
#define SIM_CAR_RPM 0x3DD6774Eu         /* 0.10471974: rpm to rad/s */
#define SIM_CAR_DEGREE 0x3C8EFA34u      /* 0.01745329: degrees to radians */
#define SIM_CAR_TURN 0x40C90FDAu        /* 6.283185 */
#define SIM_CAR_PS 0x44330CCCu          /* 716.19995: PS from kgf m x rpm */
#define SIM_CAR_QUARTER_TURN 0x3FC90FDAu /* 1.5707963 */
#define SIM_CAR_HALF_TURN 0x40490FDAu   /* 3.1415925 */
#define SIM_CAR_EIGHTH_TURN 0x3F490FD9u /* 0.78539807 */

/* ------------------------------------------------------------------ */
/* Game-image bytes the set-up road reads in place                      */

#define SIM_CAR_CONDITION_TABLE 0x620320u  /* nine floats, made from the rule bytes below on first use */
#define SIM_CAR_CONDITION_FILLED 0x620DA4u /* nonzero once the table is filled */
#define SIM_CAR_CONDITION_BYTES 0x620DA8u  /* nine bytes */
#define SIM_CAR_DRAG_MODEL_RULE 0x620E14u  /* engine drag model: 0 linear */
#define SIM_CAR_FUEL_TANK_RULE 0x620E22u
#define SIM_CAR_FUEL_RULE 0x620E23u
#define SIM_CAR_INERTIA_RULES 0x620E15u    /* two percentages of the pitch inertia byte */
#define SIM_CAR_DIRT_OFFSETS 0x6224A0u     /* six bytes added for category 2 on dirt and snow */
#define SIM_CAR_ASCC_MASK_RULE 0x6224A8u
#define SIM_CAR_STEER_TABLE_DEFAULT 0x6A4028u /* six keys, then six values at +8 */
#define SIM_CAR_DRAG_TABLE_DEFAULT 0x622420u  /* six keys, then six values at +8 */
#define SIM_CAR_LSD_CODES 0x620300u         /* eight differential codes; a code's position is its kind */
#define SIM_CAR_SPLIT_BLOCK 0x620308u       /* the torque-split drive's bytes and two floats */
#define SIM_CAR_GEAR_SPACING 0x62042Au      /* 6-byte rows of gear-spacing bytes, rows 5 ... 7 used */
#define SIM_CAR_ASSIST_BYTES 0x62045Au      /* 27 bytes of the electric axle drive */
#define SIM_CAR_ASSIST_BLOCK 0x8438C0u      /* its 25 floats */
#define SIM_CAR_SHIFT_RULE 0x620DEAu        /* nonzero: the first shift speed is averaged with the base */
#define SIM_CAR_SPECIAL_ROWS 0x6205C8u      /* special-chassis rows of 120 bytes */

#define SIM_CAR_DAMPER_RAW_RULE 0x620DD9u   /* nonzero: dampers keep their raw points */
#define SIM_CAR_SPEED_TABLE_POINTS 6
#define SIM_CAR_POWER_KNEE_RULE 0x620CE0u   /* the power cap's knee, percent */
#define SIM_CAR_ROLLING_TABLE 0x620938u     /* rolling resistance over speed */
#define SIM_CAR_ROLLING_FACTOR 0x620984u    /* its factor (float) */
#define SIM_CAR_POWER_BANDS 0x622320u       /* four rows of four bytes */

/* Row 0 ... 2 of the special-chassis table; other numbers use row 0. */
static inline uint32_t sim_car_special_row(uint32_t row) { return SIM_CAR_SPECIAL_ROWS + 120u * (row < 3 ? row : 0); }

/* Writes a table record (count, two zero bytes, the addresses of its
 * keys and values). */
static inline void sim_car_write_table(uint32_t header, int32_t count, uint32_t keys, uint32_t values)
{
    guest_set(header, TABLE_COUNT, (int16_t)count);
    guest_set(header, TABLE_ZERO, 0);
    guest_set(header, TABLE_KEYS, keys);
    guest_set(header, TABLE_VALUES, values);
}

/* ------------------------------------------------------------------ */
/* Spec-database rows                                                   */

#define SIM_CAR_ROW_CAPACITY 256u

static inline uint32_t sim_car_row_u16(const uint8_t *row, uint32_t at) { return (uint32_t)row[at] | (uint32_t)row[at + 1] << 8; }
static inline uint32_t sim_car_row_u32(const uint8_t *row, uint32_t at)
{
    uint32_t v;
    memcpy(&v, row + at, sizeof(v));
    return v;
}
static inline uint64_t sim_car_row_u64(const uint8_t *row, uint32_t at)
{
    uint64_t v;
    memcpy(&v, row + at, sizeof(v));
    return v;
}
static inline float sim_car_row_f32(const uint8_t *row, uint32_t at)
{
    float v;
    memcpy(&v, row + at, sizeof(v));
    return v;
}

/* The n-th row of a SpecCode into out (or whether it exists, out NULL):
 * the row width, or 0 leaving out untouched. No ops reads nothing. */
int32_t sim_car_read_row_n(const SpecDbOps *ops, uint64_t code, uint32_t n, uint8_t *out, uint32_t capacity);
/* The row of the part code at slot + code_offset, capacity 256. */
int32_t sim_car_read_slot_row(const SpecDbOps *ops, uint32_t slot, uint32_t code_offset, uint8_t *out);
int sim_car_part_fitted(uint32_t slot, uint32_t code_offset);
/* One of `count` evenly spaced levels from lo to hi; the guarded form
 * reads level 0 as 1, the unguarded one gives a step below lo. */
uint8_t sim_car_level_value(uint8_t count, uint8_t lo, uint8_t hi, uint8_t level, int guarded);

/* Percent scaling of a block field (offset `at`): unsigned for bytes and
 * uint16, signed for int16 (whose divisor is 100, or 1000 per mille). */
void sim_car_scale_u8(uint32_t params, uint32_t at, uint32_t percent);
void sim_car_scale_u16(uint32_t params, uint32_t at, uint32_t percent);
void sim_car_scale_i16(uint32_t params, uint32_t at, uint32_t percent, int32_t divisor);
/* The power pair (+266, +268) scaled by the row's words a and b. */
void sim_car_power_scale(uint32_t params, const uint8_t *row, uint32_t a, uint32_t b);
void sim_car_scale_inertias(uint32_t params, const uint8_t *row);

/* One part's row into the parameter block. */
void sim_car_apply_chassis_row(const SpecDbOps *ops, uint32_t slot, uint32_t params, const uint8_t *row);
void sim_car_apply_engine_row(uint32_t params, const uint8_t *row);
void sim_car_apply_steer_row(uint32_t params, const uint8_t *row);
void sim_car_apply_suspension_row(uint32_t params, uint32_t slot, const uint8_t *row);
void sim_car_apply_ascc_row(uint32_t params, uint32_t slot, const uint8_t *row);
void sim_car_apply_clutch_row(uint32_t params, const uint8_t *row);
/* Adds row[rpm_byte] to the first 16 curve keys and row[top_byte] to the
 * top rpm, then power-scales by the words a and b. */
void sim_car_apply_tune_row(uint32_t params, const uint8_t *row, uint32_t rpm_byte, uint32_t top_byte, uint32_t a,
                            uint32_t b);
/* The three tyre blocks and the tyre size of one axle from its tyre row. */
void sim_tyre_apply_axle_rows(const SpecDbOps *ops, uint32_t params, const uint8_t *tyre_row, int axle);
void sim_tyre_fill_block(uint32_t block, const uint8_t *a, const uint8_t *b);

/* ------------------------------------------------------------------ */
/* The frame road                                                       */

/* A small table the game keeps on its stack and indexes with a byte of
 * the game image (a wheel's axle or drive slot, an axle of the layout)
 * without a check. Here an index outside the table is ignored: it reads
 * as zero, and writing it does nothing. */
template <typename T, uint32_t N> struct SimSmallTable {
    T v[N] = {};
    static constexpr bool has(uint32_t i) { return i < N; }
    T get(uint32_t i) const { return i < N ? v[i] : T{}; }
    void set(uint32_t i, T x)
    {
        if (i < N)
            v[i] = x;
    }
};

/* Game routines the frame road hands to the unlifted-call hook: the ones
 * the game keeps for layout kind 1 and drive layouts above 10. */
#define SIM_CAR_FN_KIND1_OUTPUTS 0x344040u
#define SIM_CAR_FN_KIND1_ATTITUDE 0x36B0C8u
#define SIM_CAR_FN_KIND1_GROUND_FRAME 0x35D350u
#define SIM_CAR_FN_KIND1_MOTION 0x35DE20u
#define SIM_CAR_FN_DRIVELINE_OTHER 0x36D818u

#define SIM_CAR_FRAME_STEP 0x3C888888u /* 0.0166666657: the fixed 1/60 s of followers and springs */

/* A sound or vibration level byte from a float: truncation toward zero
 * inside (-2^31, 2^31), 0x7FFFFFFF from 2^31 up and for NaN, 0x80000000
 * from -2^31 down; then anything not below 128 is 127. Not the float
 * unit's conversion: NaN patterns saturate upward here whatever their
 * sign. */
static inline int32_t sim_car_level_byte(float v)
{
    int32_t q;
    if (v > -2147483648.0f && v < 2147483648.0f)
        q = (int32_t)v;
    else if (v <= -2147483648.0f)
        q = INT32_MIN;
    else
        q = INT32_MAX;
    return q < 128 ? q : 127;
}

/* The course length, at the end of the race's course chain: course (+52184
 * of the race), its data (+4), the collision record (+220), length (+20). */
static inline float sim_car_course_length(uint32_t race)
{
    uint32_t course = guest_get(race, RACE_COURSE);
    uint32_t surface = guest_read_u32(guest_read_u32(course + 4) + 220);
    return guest_read_f32(surface + 20);
}

/* The surfaces the game treats as rough ground (grass, gravel, sand and
 * the like) for surface factors and vibration. */
static inline int sim_car_rough_surface(uint32_t kind) { return kind == 1 || kind == 10 || kind == 11 || kind == 21; }

/* A reaction state entered by the rule every entry follows: the previous
 * state kept in the high nibble, the timer set, the blend countdown
 * started when the two states' blend classes differ. */
void sim_car_enter_reaction_state(uint32_t car, uint8_t state, uint8_t timer);
/* The class 0 ... 2 of a mapped surface kind, by the game's table. */
int sim_surface_class(uint32_t kind);

#endif
