/*
 * guest_race_layout.h: GuestRace, the game's 65,860-byte race work area in
 * guest memory, field by field (decimal offsets, the game's own).
 *
 * It holds the six cars' specs and race entries, their vibration and
 * view-follower records, the pair matrices, the driving-line holder, the
 * collision manager, the regulation block with the race's rules, the
 * race clock, the mailboxes and pit records, and the drivers' parameter
 * blocks. The race session sets it up; the race core, the car simulation,
 * the drivers and the collision read and write it. Embedded records with
 * maps of their own: GuestCarSpec (guest_car_spec_layout.h), GuestCar
 * (guest_car_layout.h), GuestDriverParams (guest_driver_params_layout.h),
 * the line holder (sim/ai/course/course_layout.h), the collision manager
 * (sim/ai/collide/collide_layout.h) and the regulation block's car rules
 * (sim/car/car_layout.h).
 */
#ifndef KIVO_SIM_GUEST_RACE_LAYOUT_H
#define KIVO_SIM_GUEST_RACE_LAYOUT_H

#include <stdint.h>

#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_car_spec_layout.h"
#include "sim/core/guest_driver_params_layout.h"
#include "sim/core/guest_field.h"

#define GUEST_RACE_SIZE 65860u
#define GUEST_RACE_CARS_MAX 6
#define GUEST_VIBRATION_SIZE 16u
#define GUEST_VIEW_FOLLOWER_SIZE 48u

inline constexpr GuestField<uint32_t> RACE_CONTEXT{0};          /* GuestRaceContext */

/* ------------------------------------------------------------------ */
/* Tyre model: wear curve (W0 < 0, W1, W2, W3 with their grip losses),
 * the model's constants and the temperature curve (T0 < 0, T1, T2 with
 * theirs). Floats but the two stage switches. */

inline constexpr GuestArray<float> RACE_WEAR_CURVE{4, 8};       /* W0, L0, W1, L1, W2, L2, W3, L3 */
inline constexpr GuestField<float> RACE_TYRE_WEAR_FORCE_CAP{40};
inline constexpr GuestField<float> RACE_TYRE_WEAR_BOOST{44};
inline constexpr GuestField<float> RACE_TYRE_WEAR_SLIP_LIMIT{48};
inline constexpr GuestField<float> RACE_TYRE_TEMP_RATE{52};
inline constexpr GuestField<float> RACE_TYRE_TEMP_DRIVE_WEIGHT{56};
inline constexpr GuestField<float> RACE_TYRE_TEMP_BRAKE_WEIGHT{60};
inline constexpr GuestField<float> RACE_TYRE_TEMP_SIDE_WEIGHT{64};
inline constexpr GuestField<float> RACE_TYRE_TEMP_SURFACE_WEIGHT{68};
inline constexpr GuestField<float> RACE_TYRE_TEMP_COOLING_TOP{72};
inline constexpr GuestField<float> RACE_TYRE_TEMP_COOLING_BOTTOM{76};
inline constexpr GuestField<float> RACE_TYRE_TEMP_HEATING{80};
inline constexpr GuestArray<float> RACE_TEMP_CURVE{84, 6};      /* T0, L0, T1, L1, T2, L2 */
/* The two stages are on in races with tyre condition; the drivers weigh
 * their corner grip by wheel while either is */
inline constexpr GuestField<uint8_t> RACE_WEAR_STAGE{108};
inline constexpr GuestField<uint8_t> RACE_TEMP_STAGE{109};

/* ------------------------------------------------------------------ */
/* The cars */

inline constexpr uint32_t RACE_SPECS_AT = 152;                  /* GuestCarSpec i at + GUEST_CAR_SPEC_SIZE i */
inline constexpr uint32_t RACE_CARS_AT = 26264;                 /* GuestCar i at + GUEST_CAR_SIZE i */
inline constexpr uint32_t RACE_VIBRATION_AT = 51800;            /* VibrationRecord per port */
inline constexpr uint32_t RACE_FOLLOWERS_AT = 51896;            /* view follower per car */
inline constexpr uint32_t RACE_FOLLOWERS_END = 52184;

/* VibrationRecord (16 bytes per port): the pad's motors and the steering
 * force the rumble hook hands to the device */
inline constexpr GuestField<uint8_t> VIB_SWITCH{0};             /* the small motor */
inline constexpr GuestField<uint8_t> VIB_STRENGTH{1};           /* the large motor, 0 ... 127 */
inline constexpr GuestField<uint8_t> VIB_FORCE{2};              /* steering force, 128 - trunc(127 F), 128 none */
inline constexpr GuestField<uint16_t> VIB_WORD_8{8};
inline constexpr GuestArray<uint8_t> VIB_BYTES_10{10, 2};       /* cleared by the force feedback every frame */
inline constexpr GuestArray<uint8_t> VIB_DEVICE_BYTES{13, 3};

/* The view follower (48 bytes per car): the chase view's damped heading
 * and pitch, its two sway springs and the collision's kick */
inline constexpr GuestField<float> FOLLOWER_HEADING{0};
inline constexpr GuestField<float> FOLLOWER_HEADING_RATE{4};
inline constexpr GuestField<float> FOLLOWER_HEADING_ACCEL{8};
inline constexpr GuestField<float> FOLLOWER_PITCH{12};
inline constexpr GuestField<float> FOLLOWER_PITCH_RATE{16};
inline constexpr GuestArray<float> FOLLOWER_PITCH_SWAY{20, 2};  /* rate, then value */
inline constexpr GuestArray<float> FOLLOWER_KICK{28, 2};        /* along and across the car, this frame */
inline constexpr GuestField<int32_t> FOLLOWER_KICK_FLAG{36};    /* 1 in a frame with a kick */
inline constexpr GuestArray<float> FOLLOWER_ROLL_SWAY{40, 2};   /* rate, then value */

/* ------------------------------------------------------------------ */
/* Course, kind and the start */

inline constexpr GuestField<uint32_t> RACE_COURSE{52184};       /* GuestCourse, from the context at race start */
inline constexpr GuestField<uint8_t> RACE_START_MODE{52188};
inline constexpr GuestField<uint8_t> RACE_KIND{52189};          /* 255 reads as 0; 2 and 3 dirt and snow */
inline constexpr GuestField<uint8_t> RACE_TYPE{52190};          /* 1: event kind 0 counts as 1; 2: the start
                                                                 * line from the car's position, no line assist */
inline constexpr GuestField<uint8_t> RACE_PIT_ALLOWED{52192};   /* 1: pit requests allowed */
inline constexpr GuestField<uint8_t> RACE_KEEPS_SPECIAL_LINE{52193}; /* nonzero: no line changes, no leaving of
                                                                 * line kind 7 */
inline constexpr GuestField<uint8_t> RACE_ROLLING_START{52196};
inline constexpr GuestField<uint8_t> RACE_SKILL_SWITCH{52199};
inline constexpr GuestArray<int32_t> RACE_START_OFFSETS{52220, 6}; /* by port */

/* The pair matrices (6 x 6, car m about car k at 6 m + k) and the pair
 * block; all cleared at race start */
inline constexpr uint32_t RACE_PAIRS_AT = 52244;
inline constexpr GuestArray<float> RACE_PAIR_SHARES{52244, 36}; /* slipstream share of m from k */
inline constexpr GuestArray<uint8_t> RACE_PAIR_CODES{52388, 36}; /* sector code of m about k, low nibble */
inline constexpr GuestArray<int8_t> RACE_PAIR_LAP_DIFF{52424, 36}; /* laps begun, m less k */
inline constexpr GuestArray<float> RACE_PAIR_DIST_DIFF{52460, 36}; /* course distance, m less k */
inline constexpr uint32_t RACE_CAR_PAIR_BLOCK_AT = 52604;       /* CarPairBlock: its +0 holds the race */
inline constexpr uint32_t RACE_PAIRS_END = 52716;

inline constexpr uint32_t RACE_PIT_CHOICE_IN_USE_AT = 55840;    /* + 8 c: the front and rear tyre in use */
inline constexpr uint32_t RACE_LINE_HOLDER_AT = 55888;          /* GuestLineHolder */
inline constexpr uint32_t RACE_COLLISION_AT = 55916;            /* the collision manager and its contacts */

/* ------------------------------------------------------------------ */
/* The regulation block and the race's rules in it */

inline constexpr uint32_t RACE_REGULATION_AT = 63512;
inline constexpr GuestField<uint8_t> RACE_LINK_MODE{63514};     /* 6: no car-ahead links */
inline constexpr GuestField<uint8_t> RACE_SETUP_MARK{63545};    /* 0xFF from every race's set-up; the game's own */
inline constexpr GuestArray<uint8_t> RACE_CLASS_PARAM_PERCENT{63524, 4}; /* by drive class; 0 counts as 100 */
inline constexpr GuestArray<uint8_t> RACE_CLASS_BRAKING_PERCENT{63528, 4};
inline constexpr GuestArray<uint8_t> RACE_CLASS_PACE_PERCENT{63532, 4};
inline constexpr GuestArray<uint8_t> RACE_CLASS_GRIP_PERCENT{63536, 4}; /* computer drivers' grip bonus */
inline constexpr GuestArray<uint8_t> RACE_SPEED_LIMITS{63578, 2}; /* km/h: other control kinds, kind 2;
                                                                 * 0 or above 80 none */
inline constexpr GuestField<uint8_t> RACE_LICENCE_LIMIT{63580}; /* licence time limit, s */
inline constexpr GuestField<uint8_t> RACE_GADGET_SOUND{63582};  /* nonzero: gadget hits reach the sound */
inline constexpr GuestField<uint8_t> RACE_LIMIT_COUNTDOWN{63587}; /* speed limit while the car's countdown runs */
inline constexpr GuestField<uint8_t> RACE_LIMIT_EMPTY_TANK{63588};
inline constexpr GuestArray<uint8_t> RACE_START_LIMITS{63590, 6}; /* by car; car 0 shares the first */
inline constexpr GuestArray<int16_t> RACE_START_VALUES{63608, 6}; /* s, by port */
inline constexpr GuestField<uint8_t> RACE_START_LIMIT_SET{63622}; /* 0: ask the race manager */

/* ------------------------------------------------------------------ */
/* Clock, field and mailboxes */

inline constexpr GuestField<uint32_t> RACE_CLOCK{63640};        /* 1/3000 s, 50 per racing step */
inline constexpr GuestField<uint32_t> RACE_TIME_COUNTER{63644}; /* 1/3000 s, 50 per step from race start */
inline constexpr GuestField<int32_t> RACE_CAR_COUNT{63648};     /* the race step takes at most 6 */
inline constexpr GuestArray<uint32_t> RACE_CAR_ORDER{63652, 6}; /* car indices by place */
/* four bytes per port: the race signals (type, value), then the pit
 * answers (made, three choice bytes); cleared at race start */
inline constexpr uint32_t RACE_SIGNALS_AT = 63736;
inline constexpr uint32_t RACE_ANSWERS_AT = 63760;
inline constexpr uint32_t RACE_MAILBOXES_END = 63784;
inline constexpr uint32_t RACE_PIT_RANGES_AT = 63784;           /* + 4 c: front lowest, highest, rear lowest,
                                                                 * highest */
inline constexpr uint32_t RACE_PIT_PART_IDS_AT = 63808;         /* + 80 c + 8 j: five front ids, five rear at + 40 */
inline constexpr GuestArray<uint8_t> RACE_PIT_SAVED_CHOICE{64288, 12}; /* + 2 c: front, rear */

/* ------------------------------------------------------------------ */
/* The drivers' parameters and the licence */

inline constexpr uint32_t RACE_DRIVER_PARAMS_AT = 64300;        /* GuestDriverParams by port */
inline constexpr GuestArray<uint32_t> RACE_DRIVER_PARAMS_ADDR{65572, 6}; /* by port: the address of its block */
inline constexpr GuestField<int16_t> RACE_LICENCE_FRAMES{65598};
inline constexpr GuestField<uint32_t> RACE_MODE_CLASS{65856};   /* race-mode class word */

static_assert(RACE_SPECS_AT + GUEST_RACE_CARS_MAX * GUEST_CAR_SPEC_SIZE == RACE_CARS_AT, "six specs, then the cars");
static_assert(RACE_VIBRATION_AT + GUEST_RACE_CARS_MAX * GUEST_VIBRATION_SIZE == RACE_FOLLOWERS_AT &&
                  RACE_FOLLOWERS_AT + GUEST_RACE_CARS_MAX * GUEST_VIEW_FOLLOWER_SIZE == RACE_FOLLOWERS_END,
              "the vibration records, then the followers");
static_assert(RACE_PAIR_DIST_DIFF.end() == RACE_CAR_PAIR_BLOCK_AT, "the pair matrices, then the pair block");
static_assert(RACE_PIT_PART_IDS_AT + 80 * GUEST_RACE_CARS_MAX == RACE_PIT_SAVED_CHOICE.offset &&
                  RACE_PIT_SAVED_CHOICE.end() == RACE_DRIVER_PARAMS_AT,
              "the pit records, then the drivers' parameters");
static_assert(RACE_DRIVER_PARAMS_AT + GUEST_RACE_CARS_MAX * GUEST_DRIVER_PARAMS_SIZE <= RACE_DRIVER_PARAMS_ADDR.offset &&
                  RACE_MODE_CLASS.offset + 4 == GUEST_RACE_SIZE,
              "inside the race");

static inline uint32_t guest_race_spec(uint32_t race, int i) { return race + RACE_SPECS_AT + GUEST_CAR_SPEC_SIZE * (uint32_t)i; }
static inline uint32_t guest_race_car(uint32_t race, int i) { return race + RACE_CARS_AT + GUEST_CAR_SIZE * (uint32_t)i; }
static inline uint32_t guest_race_vibration(uint32_t race, int port)
{
    return race + RACE_VIBRATION_AT + GUEST_VIBRATION_SIZE * (uint32_t)port;
}
static inline uint32_t guest_race_view_follower(uint32_t race, int i)
{
    return race + RACE_FOLLOWERS_AT + GUEST_VIEW_FOLLOWER_SIZE * (uint32_t)i;
}
static inline uint32_t guest_race_line_holder(uint32_t race) { return race + RACE_LINE_HOLDER_AT; }
static inline uint32_t guest_race_driver_params(uint32_t race, int port)
{
    return race + RACE_DRIVER_PARAMS_AT + GUEST_DRIVER_PARAMS_SIZE * (uint32_t)port;
}
static inline uint32_t guest_race_signal_box(uint32_t race, uint32_t port) { return race + RACE_SIGNALS_AT + 4u * port; }
static inline uint32_t guest_race_answer_box(uint32_t race, uint32_t port) { return race + RACE_ANSWERS_AT + 4u * port; }

#endif
