/*
 * car_layout.h: the car simulation's records in guest memory, field by
 * field, with typed accessors.
 *
 * The records are the game's own, at the game's offsets (decimal):
 *   GuestCarSpec        a car's 4352-byte runtime spec (SPEC_), with its
 *                       engine record at +308 (ENGINE_), gearbox block at
 *                       +564 (GEARBOX_), two 88-byte suspension axle
 *                       records at +776 (AXLE_), six 492-byte tyre records
 *                       at +1040 (TYRE_) and its 52-byte driver-aid
 *                       settings at +4248 (AID_);
 *   GuestWheelLayout    the game's 84-byte wheel-layout rows (LAYOUT_);
 *   GuestCar            the car-simulation state inside a car's 4256-byte
 *                       race entry (CAR_), with four 236-byte wheel records
 *                       at +356 (WHEEL_) and four 52-byte contact records
 *                       at +1976 (CONTACT_);
 *   GuestCarParams      a car's 1536-byte parameter block (PARAMS_), with
 *                       six 168-byte tyre blocks at +528 (TYREBLOCK_);
 *   CarSetupSlot        the game's 376-byte setup slot (SLOT_);
 *   EnginePeakFigures   the 256-byte peak-figure record (PEAK_);
 *   EngineConditionRecord  the 32-byte engine-condition record (CONDITION_);
 *   the race's fields the car code reads (RACE_).
 *
 * A field is a GuestField<T> (one value) or a GuestArray<T> (count values
 * of T one after another) with its offset in the record; guest_get and
 * guest_set read and write it through the runtime's accessors, so a
 * field's type travels with its name (an int16 is never read as a uint16).
 * Nothing is range-checked: every address stays inside the guest image,
 * and the game itself indexes some arrays with unchecked bytes.
 *
 * Fields that the race core lays out (sim/core/guest_layout.h) keep their
 * GUEST_ names there; the car code's own view of them is here.
 */
#ifndef KIVO_SIM_CAR_LAYOUT_H
#define KIVO_SIM_CAR_LAYOUT_H

#include <stdint.h>

#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"

/* Record sizes (the race core's too) */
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

/* ================================================================== */
/* GuestCar: the race core's fields that the car code reads             */

inline constexpr GuestField<uint32_t> CAR_CONTEXT{0};
inline constexpr GuestField<uint32_t> CAR_RACE{4};
inline constexpr GuestField<uint32_t> CAR_EFFECT_WORD{8};       /* passed to the game's effect routines */
inline constexpr GuestField<uint32_t> CAR_SPEC{16};
inline constexpr GuestField<uint8_t> CAR_YAW_SCALE_FLAG{85};
inline constexpr GuestField<uint8_t> CAR_AID_TABLE_INDEX{129};
inline constexpr GuestField<uint8_t> CAR_REV_SCALE{131};
inline constexpr GuestField<uint32_t> CAR_LINK_RACE{248};       /* the driver object: (+248) + 65572 + 4 (slot at +1348 of (+252)) */
inline constexpr GuestField<uint32_t> CAR_LINK_SELF{252};
inline constexpr GuestField<uint8_t> CAR_SLOT{1348};            /* car index and controller slot */
inline constexpr GuestField<uint8_t> CAR_CLASS_BYTE{1349};
inline constexpr GuestField<uint8_t> CAR_TRANSMISSION_MODE{1350}; /* 0 automatic */
inline constexpr GuestField<float> CAR_TIME_FACTOR{1352};
inline constexpr GuestField<float> CAR_STEP{1356};              /* seconds per step */
inline constexpr GuestField<float> CAR_INV_STEP{1360};
inline constexpr GuestField<float> CAR_BLEND_WEIGHT{1364};
inline constexpr GuestField<uint16_t> CAR_REQUEST{1380};
inline constexpr GuestField<uint8_t> CAR_REVERSE_REQUEST{1382};
inline constexpr GuestField<int8_t> CAR_SHIFT_REQUEST{1383};
inline constexpr GuestField<uint32_t> CAR_AID_TABLE_KEY{1384};
inline constexpr GuestField<uint8_t> CAR_CONTROL_KIND{1386};
inline constexpr GuestField<uint8_t> CAR_AI_MODE{1387};         /* 0 none */
inline constexpr GuestField<float> CAR_STEER_INPUT{1388};
inline constexpr GuestField<float> CAR_THROTTLE_PEDAL{1420};
inline constexpr GuestField<float> CAR_BRAKE_PEDAL{1424};
inline constexpr GuestField<float> CAR_HANDBRAKE{1428};
inline constexpr GuestField<float> CAR_THROTTLE{1432};          /* effective throttle after the aids */
inline constexpr GuestField<float> CAR_DISTANCE{1448};
inline constexpr GuestField<int16_t> CAR_LAPS{1456};
inline constexpr GuestField<uint8_t> CAR_PLACE{1459};
inline constexpr GuestField<uint8_t> CAR_FINISHED{1462};
inline constexpr GuestField<int8_t> CAR_PIT_BOX_POINT{1467};
inline constexpr GuestField<uint8_t> CAR_DRIVE_CUT{1472};
inline constexpr GuestField<float> CAR_TANK_CAPACITY{1488};
inline constexpr GuestField<uint8_t> CAR_CONTROL_FLAGS{1513};
inline constexpr GuestField<float> CAR_SLIPSTREAM_SUM{1696};
inline constexpr GuestField<uint8_t> CAR_SPEED_LIMIT_FLAG{1735};
inline constexpr GuestField<uint8_t> CAR_RACE_FLAGS_1790{1790};
inline constexpr GuestField<float> CAR_VIBRATION_INPUT{1812};

/* ================================================================== */
/* GuestCar: the car simulation's state                                 */

inline constexpr GuestArray<float> CAR_POSITION{260, 3};        /* two horizontal, height */
inline constexpr GuestArray<float> CAR_BODY_AXIS_0{272, 3};     /* forward */
inline constexpr GuestArray<float> CAR_BODY_AXIS_1{284, 3};     /* lateral */
inline constexpr GuestArray<float> CAR_BODY_AXIS_2{296, 3};     /* upward */
inline constexpr GuestArray<float> CAR_GROUND_POINT{308, 3};
inline constexpr GuestArray<float> CAR_GROUND_AXIS_0{320, 3};
inline constexpr GuestArray<float> CAR_GROUND_AXIS_1{332, 3};
inline constexpr GuestArray<float> CAR_GROUND_AXIS_2{344, 3};
inline constexpr uint32_t CAR_WHEELS_AT = 356;
inline constexpr GuestArray<float> CAR_GROUND_POSITION{1300, 4};
inline constexpr GuestArray<float> CAR_WHEEL_BODY_FORCE{1316, 4};
inline constexpr GuestArray<float> CAR_INCLINATION_THRUST{1332, 4};
inline constexpr GuestField<float> CAR_FRONT_SLIP_MEAN{1392};
inline constexpr GuestField<float> CAR_UNDERSTEER{1396};
inline constexpr GuestField<float> CAR_UNDERSTEER_RATE{1400};
inline constexpr GuestField<float> CAR_OVERSTEER{1404};
inline constexpr GuestField<float> CAR_OVERSTEER_RATE{1408};
inline constexpr GuestField<float> CAR_CONTACT_0_VALUE{1452};
inline constexpr GuestField<uint8_t> CAR_FLAGS{1461};           /* 0x10: pit contact answered */
inline constexpr GuestField<uint8_t> CAR_BOTTOMED{1465};
inline constexpr GuestField<uint16_t> CAR_PIT_FLAGS{1468};
inline constexpr GuestField<int16_t> CAR_PIT_COUNTDOWN{1470};
inline constexpr GuestField<int8_t> CAR_ECONOMY_COUNTER{1473};
inline constexpr GuestField<int16_t> CAR_ECONOMY{1474};
inline constexpr GuestField<float> CAR_FUEL_BURNED{1476};
inline constexpr GuestField<float> CAR_FUEL_AT_SAMPLE{1480};
inline constexpr GuestField<float> CAR_DISTANCE_AT_SAMPLE{1484};
inline constexpr GuestField<float> CAR_FUEL{1492};
inline constexpr GuestField<float> CAR_MASS{1496};
inline constexpr GuestField<float> CAR_SPRUNG_MASS{1500};
inline constexpr GuestField<float> CAR_BOOST_POWER{1504};
inline constexpr GuestField<float> CAR_BOOST_STORE{1508};
inline constexpr GuestField<uint8_t> CAR_BOOST_FRAMES{1512};
inline constexpr GuestField<float> CAR_FULL_TORQUE{1516};
inline constexpr GuestField<float> CAR_FRICTION_TORQUE{1520};
inline constexpr GuestField<float> CAR_BOOSTED_THROTTLE{1524};
inline constexpr GuestArray<int16_t> CAR_SPOOL_RPM{1528, 2};
inline constexpr GuestField<int16_t> CAR_SPOOL_MAX{1532};
inline constexpr GuestField<int16_t> CAR_ENGINE_RPM{1534};
inline constexpr GuestField<float> CAR_ENGINE_SPEED{1536};      /* rad/s */
inline constexpr GuestField<float> CAR_BOOST_LAST{1540};
inline constexpr GuestField<float> CAR_BLOW_OFF{1544};
inline constexpr GuestField<float> CAR_BOOST_GAUGE{1548};
inline constexpr GuestField<float> CAR_CLUTCH_ENGINE_SPEED{1552};
inline constexpr GuestField<float> CAR_CLUTCH_DRIVE_SPEED{1556};
inline constexpr GuestField<float> CAR_CLUTCH_REQUEST{1560};
inline constexpr GuestField<float> CAR_COUPLING_RATIO{1564};
inline constexpr GuestField<float> CAR_DRIVE_TORQUE{1568};
inline constexpr GuestField<uint8_t> CAR_GEAR{1572};            /* 0 reverse */
inline constexpr GuestField<uint8_t> CAR_LIMITER_LATCH{1573};
inline constexpr GuestField<uint8_t> CAR_CLUTCH_STATE{1574};    /* 0 open, 1 closed, 2 and 3 slipping */
inline constexpr GuestField<uint8_t> CAR_LOCK_LATCH{1575};
inline constexpr GuestArray<uint8_t> CAR_DIFF_LOCK{1576, 2};
inline constexpr GuestField<uint8_t> CAR_SHIFT_DELAY{1578};
inline constexpr GuestField<uint8_t> CAR_GEAR_OFFSET{1579};
inline constexpr GuestField<uint8_t> CAR_OFFSET_TIMER{1580};
inline constexpr GuestField<uint8_t> CAR_OFFSET_COUNTER{1581};
inline constexpr GuestField<int16_t> CAR_OVERRIDE_HOLD{1582};
inline constexpr GuestArray<float> CAR_SLOT_SPEED{1584, 2};
inline constexpr GuestArray<float> CAR_SLOT_TORQUE{1592, 2};
inline constexpr GuestField<float> CAR_FORWARD_SPEED{1600};
inline constexpr GuestField<float> CAR_LATERAL_SPEED{1604};
inline constexpr GuestArray<float> CAR_VELOCITY{1608, 3};
inline constexpr GuestField<float> CAR_FORWARD_ACCEL{1620};
inline constexpr GuestField<float> CAR_LATERAL_ACCEL{1624};
inline constexpr GuestField<float> CAR_VERTICAL_ACCEL{1628};
inline constexpr GuestField<float> CAR_FOLLOWER_RATE{1632};
inline constexpr GuestField<float> CAR_FOLLOWER_VALUE{1636};
inline constexpr GuestField<float> CAR_LONGITUDINAL_FORCE{1640};
inline constexpr GuestField<float> CAR_PITCH{1644};             /* body angle 1 */
inline constexpr GuestField<float> CAR_ROLL{1648};              /* body angle 2 */
inline constexpr GuestField<float> CAR_HEADING{1652};           /* body angle 3 */
inline constexpr GuestField<float> CAR_GROUND_PITCH{1656};
inline constexpr GuestField<float> CAR_GROUND_ROLL{1660};
inline constexpr GuestField<float> CAR_YAW_RATE{1664};
inline constexpr GuestField<float> CAR_PITCH_RATE{1668};
inline constexpr GuestField<float> CAR_ROLL_RATE{1672};
inline constexpr GuestField<float> CAR_YAW_ACCEL{1676};
inline constexpr GuestField<float> CAR_GRIP_USE{1680};
inline constexpr GuestField<uint8_t> CAR_AERO_STATE{1686};
inline constexpr GuestField<uint8_t> CAR_AERO_SIDE_STATE{1687};
inline constexpr GuestArray<float> CAR_AERO_POSITION{1688, 2};
inline constexpr GuestField<float> CAR_SLIPSTREAM{1700};
inline constexpr GuestField<float> CAR_AIR_DRAG{1704};
inline constexpr GuestArray<float> CAR_LIFT_FORCE{1708, 2};
inline constexpr GuestField<float> CAR_ROLLING_RESISTANCE{1716};
inline constexpr GuestField<float> CAR_GROUND_TILT{1720};
inline constexpr GuestField<float> CAR_LEAN_FORCE{1724};
inline constexpr GuestField<float> CAR_RESISTANCE{1728};
inline constexpr GuestField<float> CAR_SPEED{1736};
inline constexpr GuestField<float> CAR_TOP_SPEED{1740};
inline constexpr GuestField<float> CAR_SHOWN_SPEED{1744};
inline constexpr GuestField<float> CAR_TRAVELLED{1748};
inline constexpr GuestField<float> CAR_DISTANCE_FRACTION{1752};
inline constexpr uint32_t CAR_CONDITION_AT = 1756;              /* EngineConditionRecord */
inline constexpr GuestField<uint8_t> CAR_STABILITY_INDICATOR{1788};
inline constexpr GuestField<uint8_t> CAR_TRACTION_INDICATOR{1789};
inline constexpr GuestField<uint8_t> CAR_COUNTDOWN_1791{1791};
inline constexpr GuestField<float> CAR_HEADING_LAG{1792};
inline constexpr GuestField<float> CAR_PITCH_LAG{1796};
inline constexpr GuestField<uint8_t> CAR_LOAD_SOUND{1800};
inline constexpr GuestField<uint8_t> CAR_DRIVE_SOUND{1801};
inline constexpr GuestField<uint8_t> CAR_BOOST_SOUND{1802};
inline constexpr GuestField<uint8_t> CAR_BLOW_OFF_LATCH{1803};
inline constexpr GuestField<int16_t> CAR_LIMIT_COUNTDOWN{1810};
inline constexpr GuestField<uint8_t> CAR_FLAGGED_WHEELS{1840};
inline constexpr GuestField<uint8_t> CAR_MARKED_CONTACTS{1841};
inline constexpr GuestField<uint8_t> CAR_EXCURSIONS{1843};
inline constexpr GuestField<uint8_t> CAR_EXCURSION_LATCH{1844};
inline constexpr GuestField<float> CAR_RPM_FOLLOWER{1848};
inline constexpr GuestField<float> CAR_RPM_FOLLOWER_RATE{1852};
inline constexpr GuestField<float> CAR_YAW_ACCEL_FOLLOWER{1856};
inline constexpr GuestField<float> CAR_YAW_ACCEL_FOLLOWER_RATE{1860};
inline constexpr GuestField<float> CAR_TRACTION_THROTTLE{1864};
inline constexpr GuestField<float> CAR_TRACTION_RATE{1868};
inline constexpr GuestField<int16_t> CAR_PIT_CHOICE_TIMER{1872};
inline constexpr GuestArray<uint8_t> CAR_PIT_TYRE_CHOICE{1874, 2}; /* 255 none, 254 keep */
inline constexpr GuestField<float> CAR_STEERING_WHEEL{1896};
inline constexpr GuestField<float> CAR_STEERING_WHEEL_RATE{1900};
inline constexpr GuestField<float> CAR_STEERING_WHEEL_ACCEL{1904};
inline constexpr GuestField<uint8_t> CAR_SHIFT_INDICATOR{1908};
inline constexpr GuestField<float> CAR_SMOOTHED_THROTTLE{1920};
inline constexpr GuestField<float> CAR_SMOOTHED_BRAKE{1924};
/* +1928 ... +1937 serve one of three uses (electric axle drive, hybrid
 * drive, vehicle category 1); a car uses one set only */
inline constexpr GuestField<float> CAR_BATTERY{1928};           /* kind 7 energy; kind 3 generator speed */
inline constexpr GuestField<uint8_t> CAR_STANDSTILL{1928};      /* category 1: handbrake standstill counter */
inline constexpr GuestField<uint8_t> CAR_REACTION_STATE{1929};
inline constexpr GuestField<uint8_t> CAR_REACTION_TIMER{1930};
inline constexpr GuestField<int8_t> CAR_REACTION_BLEND{1931};
inline constexpr GuestField<float> CAR_BATTERY_CHARGE{1932};    /* kind 3 */
inline constexpr GuestField<uint8_t> CAR_LOOK_PHASE{1932};      /* category 1 */
inline constexpr GuestField<int8_t> CAR_CHARGE_FLOW{1933};      /* kind 7 */
inline constexpr GuestField<int8_t> CAR_REACTION_LEAN{1933};    /* category 1: -30 ... 30 */
inline constexpr GuestField<uint8_t> CAR_REACTION_ENTERED{1934};
inline constexpr GuestField<uint8_t> CAR_ENERGY_DISPLAY{1936};
inline constexpr GuestField<uint8_t> CAR_CHARGE_MODE{1937};
inline constexpr GuestField<float> CAR_KIND1_DISTANCE{1968};
inline constexpr uint32_t CAR_CONTACTS_AT = 1976;
inline constexpr GuestArray<float> CAR_BODY_REFERENCE{2184, 3}; /* course axes */
inline constexpr GuestArray<float> CAR_GROUND_REFERENCE{2196, 3};
inline constexpr GuestField<float> CAR_STEERING_DISPLAY{2208};
inline constexpr GuestArray<float> CAR_PREV_BODY_REFERENCE{2212, 3};
inline constexpr GuestArray<float> CAR_PREV_GROUND_REFERENCE{2224, 3};
inline constexpr GuestArray<float> CAR_PREV_ANGLES{2236, 5};    /* body 1 ... 3, ground 1, 2 */
inline constexpr GuestArray<float> CAR_PREV_SUSPENSION{2256, 4};
inline constexpr GuestArray<float> CAR_PREV_STEER{2272, 4};
inline constexpr GuestArray<float> CAR_PREV_CAMBER{2288, 4};
inline constexpr GuestArray<float> CAR_PREV_LATERAL_OFFSET{2304, 4};
inline constexpr GuestArray<float> CAR_PREV_SPIN{2320, 4};
inline constexpr GuestArray<float> CAR_PREV_BRAKE_HEAT{2336, 4};
inline constexpr GuestArray<float> CAR_PREV_CONTACT_20{2352, 4};
inline constexpr GuestArray<float> CAR_PREV_CONTACT_24{2368, 4};
inline constexpr GuestArray<float> CAR_PREV_CONTACT_POINT{2384, 12}; /* 3 per wheel */
inline constexpr GuestArray<float> CAR_PREV_SHAKE{2432, 4};
inline constexpr GuestField<float> CAR_PREV_STEERING_DISPLAY{2448};
inline constexpr GuestArray<float> CAR_PREV_LAGS{2452, 2};
inline constexpr GuestField<float> CAR_PREV_DISTANCE{2460};

static_assert(CAR_WHEELS_AT == GUEST_CAR_WHEELS && CAR_CONTACTS_AT == GUEST_CAR_CONTACTS &&
                  CAR_SPEC.offset == GUEST_CAR_SPEC && CAR_RACE.offset == GUEST_CAR_RACE &&
                  CAR_STEP.offset == GUEST_CAR_STEP && CAR_SLOT.offset == GUEST_CAR_PORT &&
                  CAR_PREV_DISTANCE.offset == GUEST_CAR_PREV_DISTANCE,
              "the race core's view of the car");
static_assert(CAR_WHEELS_AT + GUEST_CAR_WHEELS_MAX * GUEST_WHEEL_SIZE == CAR_GROUND_POSITION.offset,
              "four wheel records, then the per-wheel arrays");
static_assert(CAR_INCLINATION_THRUST.end() == CAR_SLOT.offset, "per-wheel arrays, then the controls");
static_assert(CAR_CONTACTS_AT + GUEST_CAR_WHEELS_MAX * GUEST_WHEEL_CONTACT_SIZE == CAR_BODY_REFERENCE.offset,
              "four contact records, then the reference points");
static_assert(CAR_PREV_DISTANCE.offset + 4 == GUEST_CAR_DISTANCE_HINT, "the car simulation ends at +2463");

/* ================================================================== */
/* GuestWheel (236 bytes, wheel i at car +356 + 236 i)                  */

inline constexpr GuestField<float> WHEEL_STEER{0};
inline constexpr GuestField<float> WHEEL_CAMBER{4};
inline constexpr GuestField<float> WHEEL_LATERAL_OFFSET{8};
inline constexpr GuestArray<float> WHEEL_MOUNT{12, 3};
inline constexpr GuestField<float> WHEEL_COMPLIANCE_RATE{24};
inline constexpr GuestField<float> WHEEL_COMPLIANCE{28};
inline constexpr GuestField<float> WHEEL_RIM_SPEED{32};
inline constexpr GuestField<float> WHEEL_SPIN{36};
inline constexpr GuestField<float> WHEEL_HUB_X{40};
inline constexpr GuestField<float> WHEEL_HUB_Y{44};
inline constexpr GuestField<float> WHEEL_GROUND_HEADING{48};
inline constexpr GuestField<float> WHEEL_SLIP_ANGLE{52};
inline constexpr GuestField<float> WHEEL_SLIP_RATIO{56};
inline constexpr GuestField<float> WHEEL_SLIP_GAIN{60};
inline constexpr GuestField<float> WHEEL_HUB_FRACTION{64};
inline constexpr GuestField<int8_t> WHEEL_SLIP_SIDE{68};
inline constexpr GuestField<int8_t> WHEEL_SLIP_DIRECTION{69};
inline constexpr GuestField<uint8_t> WHEEL_STATE{70};           /* 0x01 no load, 0x02 braking, 0x04 coupled, 0x08 driven */
inline constexpr GuestField<float> WHEEL_LOAD{72};
inline constexpr GuestField<float> WHEEL_GRIP{76};              /* grip capacity, N */
inline constexpr GuestField<float> WHEEL_CONDITION{80};
inline constexpr GuestField<float> WHEEL_LONGITUDINAL_COEFF{84};
inline constexpr GuestField<float> WHEEL_LIMIT_COEFF{88};
inline constexpr GuestField<float> WHEEL_LATERAL_COEFF{92};
inline constexpr GuestField<float> WHEEL_SPEED_FADE{96};
inline constexpr GuestField<float> WHEEL_BRAKE_INPUT{100};
inline constexpr GuestField<float> WHEEL_LATERAL_FORCE{104};
inline constexpr GuestField<float> WHEEL_SLIP_DRAG{108};
inline constexpr GuestField<float> WHEEL_DRIVE_FORCE{112};
inline constexpr GuestField<float> WHEEL_BRAKE_FORCE{116};
inline constexpr GuestField<float> WHEEL_BRAKE_TORQUE{120};
inline constexpr GuestField<float> WHEEL_DRIVE_SHARE{124};
inline constexpr GuestField<float> WHEEL_BRAKE_SHARE{128};
inline constexpr GuestField<float> WHEEL_NET_TORQUE{132};
inline constexpr GuestField<uint8_t> WHEEL_AID_ACTIVE{136};
inline constexpr GuestField<uint8_t> WHEEL_SURFACE{137};        /* mapped surface kind 0 ... 23 */
inline constexpr GuestField<uint8_t> WHEEL_CONTACT_BYTE{138};
inline constexpr GuestField<uint8_t> WHEEL_CONTACT_FLAGS{139};
inline constexpr GuestField<float> WHEEL_CONTACT_HEIGHT{140};
inline constexpr GuestField<float> WHEEL_BUMP{144};
inline constexpr GuestField<float> WHEEL_SUSPENSION{148};
inline constexpr GuestField<float> WHEEL_SUSPENSION_SPEED{152};
inline constexpr GuestField<float> WHEEL_SPRING_FORCE{156};
inline constexpr GuestField<float> WHEEL_DAMPER_FORCE{160};
inline constexpr GuestField<float> WHEEL_BRAKE_HEAT{164};
inline constexpr GuestField<float> WHEEL_TYRE_TEMP{168};
inline constexpr GuestField<float> WHEEL_TYRE_WEAR{172};
inline constexpr GuestField<uint8_t> WHEEL_WEAR_INTENSITY{176};
inline constexpr GuestField<uint8_t> WHEEL_CONDITION_INDICATOR{177};
inline constexpr GuestField<uint8_t> WHEEL_SURFACE_HOLD{179};
inline constexpr GuestField<float> WHEEL_SURFACE_A{180};
inline constexpr GuestField<float> WHEEL_SURFACE_B{184};
inline constexpr GuestField<float> WHEEL_SURFACE_C{188};
inline constexpr GuestField<float> WHEEL_SHAKE{192};
inline constexpr GuestField<float> WHEEL_SHAKE_RATE{196};
inline constexpr GuestField<float> WHEEL_NORMAL_COSINE{200};
inline constexpr GuestField<float> WHEEL_KICKBACK{204};
inline constexpr GuestField<float> WHEEL_KICKBACK_RATE{208};
inline constexpr GuestField<float> WHEEL_CAR_LATERAL_FORCE{212};
inline constexpr GuestField<float> WHEEL_NORMAL_VELOCITY{216};
inline constexpr GuestField<uint8_t> WHEEL_CONTACT_CHANGE{220}; /* 0 air, 1 ground, 2 touched down, 3 lifted off */
inline constexpr GuestField<uint8_t> WHEEL_TYRE_MODE{221};

static_assert(WHEEL_CONDITION.offset == GUEST_WHEEL_CONDITION && WHEEL_BRAKE_HEAT.offset == GUEST_WHEEL_BRAKE_HEAT &&
                  WHEEL_TYRE_WEAR.offset == GUEST_WHEEL_TYRE_WEAR &&
                  WHEEL_CONDITION_INDICATOR.offset == GUEST_WHEEL_CONDITION_INDICATOR,
              "the race core's view of a wheel");
static_assert(WHEEL_TYRE_MODE.offset < GUEST_WHEEL_SIZE, "inside a wheel record");

/* GuestWheelContact (52 bytes, contact i at car +1976 + 52 i), in course
 * order: first horizontal, height, negated second horizontal */
inline constexpr GuestArray<float> CONTACT_POINT{0, 3};
inline constexpr GuestField<float> CONTACT_VALUE_12{12};
inline constexpr GuestField<float> CONTACT_GROUND_HEIGHT{16};
inline constexpr GuestField<float> CONTACT_VALUE_20{20};
inline constexpr GuestField<float> CONTACT_VALUE_24{24};
inline constexpr GuestArray<float> CONTACT_NORMAL{28, 3};
inline constexpr GuestField<uint8_t> CONTACT_NONE{48};          /* nonzero: in the air */
inline constexpr GuestField<uint8_t> CONTACT_RAW_SURFACE{49};
inline constexpr GuestField<uint8_t> CONTACT_BYTE_50{50};
inline constexpr GuestField<uint8_t> CONTACT_FLAGS{51};

static_assert(CONTACT_FLAGS.offset < GUEST_WHEEL_CONTACT_SIZE, "inside a contact record");

static inline uint32_t guest_car_spec(uint32_t car) { return guest_get(car, CAR_SPEC); }
static inline uint32_t guest_car_race(uint32_t car) { return guest_get(car, CAR_RACE); }
static inline uint32_t guest_car_layout(uint32_t car) { return guest_spec_layout(guest_car_spec(car)); }
static inline uint32_t guest_car_condition(uint32_t car) { return car + CAR_CONDITION_AT; }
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

/* ================================================================== */
/* The race's fields the car code reads                                 */

/* tyre condition: wear curve (points W0 < 0, W1, W2, W3 with their
 * losses) and temperature curve (T0 < 0, T1, T2 with theirs) */
inline constexpr GuestArray<float> RACE_WEAR_CURVE{4, 8};       /* W0, L0, W1, L1, W2, L2, W3, L3 */
inline constexpr GuestArray<float> RACE_TEMP_CURVE{84, 6};      /* T0, L0, T1, L1, T2, L2 */
inline constexpr GuestField<uint8_t> RACE_WEAR_STAGE{108};
inline constexpr GuestField<uint8_t> RACE_TEMP_STAGE{109};
inline constexpr GuestField<uint8_t> RACE_KIND{52189};
inline constexpr uint32_t RACE_REGULATION_AT = 63512;
inline constexpr GuestField<int32_t> RACE_CAR_COUNT{63648};
inline constexpr GuestArray<uint32_t> RACE_DRIVER_OBJECT{65572, 6};

static_assert(RACE_WEAR_CURVE.offset == GUEST_RACE_WEAR_START && RACE_TEMP_CURVE.offset == GUEST_RACE_TEMP_START &&
                  RACE_WEAR_STAGE.offset == GUEST_RACE_WEAR_STAGE && RACE_KIND.offset == GUEST_RACE_KIND &&
                  RACE_REGULATION_AT == GUEST_RACE_REGULATION && RACE_CAR_COUNT.offset == GUEST_RACE_CAR_COUNT,
              "the race core's view of the race");

/* Regulation block (the race's at +63512; car information's at 0x6203C8) */
inline constexpr GuestField<uint8_t> REGULATION_POWER_CAP{3};   /* units of 10 PS, 0 = none */
inline constexpr GuestArray<uint8_t> REGULATION_FRONT_GRIP{4, 4}; /* percent by drive class, control kind 2 */
inline constexpr GuestArray<uint8_t> REGULATION_REAR_GRIP{8, 4};

/* A computer driver's object: aid settings at +36, grip factor per tyre
 * kind at +168 + 4 k */
inline constexpr uint32_t DRIVER_AIDS_AT = 36;
inline constexpr GuestArray<float> DRIVER_GRIP_FACTOR{168, 6};

#endif
