/*
 * car_layout.h: the car simulation's own records in guest memory, field
 * by field (typed fields, sim/core/guest_field.h), and the record maps
 * the car code reads.
 *
 * The records here are the game's own, at the game's offsets (decimal):
 *   GuestWheelLayout    the game's 84-byte wheel-layout rows (LAYOUT_);
 *   EngineConditionRecord  the 32-byte engine-condition record
 *                       (CONDITION_; the car's copy at car +1756);
 *   EnginePeakFigures   the 256-byte peak-figure record (PEAK_);
 *   the 24-byte ratio work area of the spec build (RATIO_WORK_);
 *   the regulation block (REGULATION_).
 * The car's race entry, its spec, the driver records and the race are
 * the race core's (sim/core/guest_layout.h gathers them); the car's
 * parameter block (GuestCarParams) and the setup slot are
 * car_params_layout.h's.
 */
#ifndef KIVO_SIM_CAR_LAYOUT_H
#define KIVO_SIM_CAR_LAYOUT_H

#include <stdint.h>

#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"

#define GUEST_CAR_PARAMS_SIZE 1536u
#define GUEST_TYRE_BLOCK_SIZE 168u
#define GUEST_PEAK_FIGURES_SIZE 256u
#define GUEST_RATIO_WORK_SIZE 24u
#define GUEST_LAYOUT_AXLES_MAX 4

/* The 24-byte ratio work area of the gear-ratio routine. */
inline constexpr GuestField<float> RATIO_WORK_RADIUS{0};
inline constexpr GuestField<float> RATIO_WORK_WIDTH{4};
inline constexpr GuestField<float> RATIO_WORK_SIDEWALL{8};
inline constexpr GuestField<uint8_t> RATIO_WORK_DRIVE_KIND{12};
inline constexpr GuestField<uint8_t> RATIO_WORK_DRIVEN_AXLE{13};
inline constexpr GuestField<float> RATIO_WORK_DRIVE_A{16};
inline constexpr GuestField<float> RATIO_WORK_DRIVE_B{20};

/* ================================================================== */
/* GuestWheelLayout: rows of 84 bytes at guest 0x620478, chosen by spec +48.
 * Per-wheel arrays have 8 entries, per-axle arrays 4. */

inline constexpr GuestField<uint8_t> LAYOUT_KIND{0};       /* 0 four wheels, 2 one front, 3 one rear; 1 the game's routines */
inline constexpr GuestField<uint8_t> LAYOUT_WHEEL_COUNT{1};
inline constexpr GuestField<uint8_t> LAYOUT_AXLE_COUNT{2};
inline constexpr GuestArray<uint8_t> LAYOUT_AXLE_WHEELS{4, 2};  /* wheels on the front, rear axle */
inline constexpr GuestArray<uint8_t> LAYOUT_GROUP_WHEELS{8, 4}; /* wheels of steering group g; the gearbox reads entry kinds here */
inline constexpr GuestArray<uint8_t> LAYOUT_AXLE_FIRST{12, 4};  /* first wheel of axle k */
inline constexpr GuestArray<uint8_t> LAYOUT_AXLE_ID{16, 4};     /* axle record index of axle k */
inline constexpr GuestArray<uint8_t> LAYOUT_WHEEL_AXLE{20, 8};  /* 0 front, 1 rear */
inline constexpr GuestArray<uint8_t> LAYOUT_WHEEL_SIDE{28, 8};  /* 0 left, 1 right, else the centre line */
inline constexpr GuestArray<uint8_t> LAYOUT_PARTNER{36, 8};     /* the other wheel of the axle; 127 none */
inline constexpr GuestArray<uint8_t> LAYOUT_GEOMETRY_AXLE{44, 8};
inline constexpr GuestArray<int8_t> LAYOUT_WHEEL_END{60, 8};    /* positive front (steered), negative rear, 0 centre */
inline constexpr GuestArray<uint8_t> LAYOUT_CAMBER_MODE{68, 8};

#define LAYOUT_KIND_GAME_ROUTINES 1
#define LAYOUT_NO_PARTNER 127

static_assert(LAYOUT_CAMBER_MODE.end() <= GUEST_WHEEL_LAYOUT_SIZE, "inside a layout row");

static inline uint32_t guest_layout_row(int row) { return GUEST_WHEEL_LAYOUTS + GUEST_WHEEL_LAYOUT_SIZE * (uint32_t)row; }
static inline uint32_t guest_spec_layout(uint32_t spec) { return guest_layout_row(guest_get(spec, SPEC_LAYOUT_ROW)); }

/* The bound of every per-wheel loop: the row's wheel count, at most the
 * four wheel records a car has. */
static inline int guest_layout_wheel_count(uint32_t layout)
{
    int n = guest_get(layout, LAYOUT_WHEEL_COUNT);
    return n < GUEST_CAR_WHEELS_MAX ? n : GUEST_CAR_WHEELS_MAX;
}
/* The bound of every per-axle loop: the row's axle count, at most the
 * four entries of its per-axle arrays. */
static inline int guest_layout_axle_count(uint32_t layout)
{
    int n = guest_get(layout, LAYOUT_AXLE_COUNT);
    return n < GUEST_LAYOUT_AXLES_MAX ? n : GUEST_LAYOUT_AXLES_MAX;
}
/* The axle of wheel i, 0 at or beyond the row's own wheel count. */
static inline int guest_layout_wheel_axle(uint32_t layout, int i)
{
    return i < guest_get(layout, LAYOUT_WHEEL_COUNT) ? guest_get(layout, LAYOUT_WHEEL_AXLE, (uint32_t)i) : 0;
}

static inline uint32_t guest_car_layout(uint32_t car) { return guest_spec_layout(guest_car_spec(car)); }
/* The per-wheel loop bound of a car (at most 4). */
static inline int sim_car_wheel_count(uint32_t car) { return guest_layout_wheel_count(guest_car_layout(car)); }

/* ================================================================== */
/* EngineConditionRecord (32 bytes; the car's copy at car +1756)        */

inline constexpr GuestField<int32_t> CONDITION_METRES{0};       /* whole metres, saturating */
inline constexpr GuestField<float> CONDITION_WEAR_1{4};
inline constexpr GuestField<float> CONDITION_WEAR_2{8};
inline constexpr GuestField<float> CONDITION_DIRT{12};
inline constexpr GuestField<float> CONDITION_WEAR_3{16};
inline constexpr GuestField<uint8_t> CONDITION_HOLD{20};        /* nonzero: factor 1, nothing advances */

static_assert(CAR_CONDITION_AT + GUEST_ENGINE_CONDITION_SIZE == CAR_STABILITY_INDICATOR.offset, "the car's condition record");

/* EnginePeakFigures (256 bytes, zeroed by the caller) */
inline constexpr GuestField<float> PEAK_POWER{0};               /* PS */
inline constexpr GuestField<float> PEAK_TORQUE{4};              /* kgf m */
inline constexpr GuestField<int16_t> PEAK_POWER_RPM{8};
inline constexpr GuestField<int16_t> PEAK_TORQUE_RPM{10};
inline constexpr GuestField<int16_t> PEAK_TOP_RPM{12};
inline constexpr GuestField<int16_t> PEAK_COUNT{14};            /* listed rpms, at most 24 */
inline constexpr GuestArray<int16_t> PEAK_RPM{16, 24};
inline constexpr GuestArray<float> PEAK_POWER_AT{64, 24};
inline constexpr GuestArray<float> PEAK_TORQUE_AT{160, 24};

static_assert(PEAK_RPM.end() == PEAK_POWER_AT.offset && PEAK_TORQUE_AT.end() == GUEST_PEAK_FIGURES_SIZE,
              "the peak-figure record");

/* Regulation block (the race's at +63512; car information's at 0x6203C8) */
inline constexpr GuestField<uint8_t> REGULATION_POWER_CAP{3};   /* units of 10 PS, 0 = none */
inline constexpr GuestArray<uint8_t> REGULATION_FRONT_GRIP{4, 4}; /* percent by drive class, control kind 2 */
inline constexpr GuestArray<uint8_t> REGULATION_REAR_GRIP{8, 4};

#endif
