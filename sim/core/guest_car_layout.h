/*
 * guest_car_layout.h: GuestCar, a car's 4256-byte race entry in guest
 * memory, field by field (decimal offsets, the game's own).
 *
 * The race holds six (GuestRace +26264 + 4256 i). The race core links and
 * times the car, the car simulation keeps its body, engine and wheels,
 * the drivers and controls write its inputs, the collision its hits.
 * Embedded records:
 *   the computer driver's GuestDriver at +20 (guest_driver_layout.h);
 *   four GuestWheel records at +356 and four GuestWheelContact records at
 *   +1976 (guest_car_wheel_layout.h);
 *   the engine-condition record at +1756 (sim/car/car_layout.h).
 * Where the game uses a field for different things by car kind or state,
 * the field has one name and its comment names the uses.
 */
#ifndef KIVO_SIM_GUEST_CAR_LAYOUT_H
#define KIVO_SIM_GUEST_CAR_LAYOUT_H

#include <stdint.h>

#include "sim/core/guest_car_wheel_layout.h"
#include "sim/core/guest_driver_layout.h"
#include "sim/core/guest_field.h"

#define GUEST_CAR_SIZE 4256u
#define GUEST_CAR_WHEELS_MAX 4

/* ------------------------------------------------------------------ */
/* Links, set at race start                                             */

inline constexpr GuestField<uint32_t> CAR_CONTEXT{0};
inline constexpr GuestField<uint32_t> CAR_RACE{4};
inline constexpr GuestField<uint32_t> CAR_COURSE{8};            /* GuestCourse; also the word passed to the game's
                                                                 * effect routines */
inline constexpr GuestField<uint32_t> CAR_DRIVER_OBJECT{12};    /* the entry's driver object */
inline constexpr GuestField<uint32_t> CAR_SPEC{16};
/* +20 ... +259: the computer driver's GuestDriver record
 * (guest_driver_layout.h); its last three words are the car's links to
 * its race, itself and the race's line holder */
inline constexpr uint32_t CAR_AI_DRIVER_AT = 20;

/* ------------------------------------------------------------------ */
/* Body: position, axes, wheels                                         */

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

/* ------------------------------------------------------------------ */
/* Controls: the driver's inputs and the aids' measures                 */

inline constexpr GuestField<uint8_t> CAR_SLOT{1348};            /* the car's index: its pad port, controller slot
                                                                 * and the index of its mailboxes and records */
inline constexpr GuestField<uint8_t> CAR_TAKES_NO_PART{1349};   /* nonzero: ranked last; no skill, pair awareness,
                                                                 * contacts or gadgets; 0 is the sound's control
                                                                 * class 3 */
inline constexpr GuestField<uint8_t> CAR_TRANSMISSION_MODE{1350}; /* the player's choice, 0 automatic; the human
                                                                   * pedals' mode */
inline constexpr GuestField<uint8_t> CAR_STEER_LIMIT_MODE{1351}; /* a human driver's steering-limit mode */
inline constexpr GuestField<float> CAR_TIME_FACTOR{1352};
inline constexpr GuestField<float> CAR_STEP{1356};              /* seconds per step */
inline constexpr GuestField<float> CAR_INV_STEP{1360};
inline constexpr GuestField<float> CAR_BLEND_WEIGHT{1364};
inline constexpr GuestField<int16_t> CAR_STEER_NOW{1368};       /* steering request, -4096 ... 4096 */
inline constexpr GuestField<int16_t> CAR_STEER_BEFORE{1370};    /* the previous frame's */
inline constexpr GuestField<int16_t> CAR_STEER_NOW_COPY{1372};  /* the pedal processing's copies of the two */
inline constexpr GuestField<int16_t> CAR_STEER_BEFORE_COPY{1374};
inline constexpr GuestField<float> CAR_WHEEL_DISPLAY{1376};     /* steering-wheel display, -0.6667 ... 0.6667; turns
                                                                 * a car at rest in contact */
inline constexpr GuestField<int8_t> CAR_STEER_PERCENT{1380};    /* -100 ... 100 */
inline constexpr GuestField<uint8_t> CAR_FULL_THROTTLE{1381};
inline constexpr GuestField<uint8_t> CAR_REVERSE_REQUEST{1382};
inline constexpr GuestField<int8_t> CAR_SHIFT_REQUEST{1383};
inline constexpr GuestField<uint8_t> CAR_DIGITAL_THROTTLE{1384}; /* 0 released, 1 throttle held, 2 reverse held */
inline constexpr GuestField<uint8_t> CAR_STEER_PATH{1385};      /* 0 wheel, 1 keys, 2 pad, 3 the second wheel kind */
#define CAR_PATH_SECOND_WHEEL 3
inline constexpr GuestField<uint8_t> CAR_CONTROL_KIND{1386};     /* 0 human player, 1 the player's computer driver,
                                                                 * 2 computer opponent, 3 and up not driven */
inline constexpr GuestField<uint8_t> CAR_AI_MODE{1387};         /* 0 none, 1 line driving, 2 ... 4 pit and special
                                                                 * lines, 5 autopilot, 6 ... 8 stopping, stopped */
inline constexpr GuestField<float> CAR_STEER_INPUT{1388};
inline constexpr GuestField<float> CAR_FRONT_SLIP_MEAN{1392};
inline constexpr GuestField<float> CAR_UNDERSTEER{1396};
inline constexpr GuestField<float> CAR_UNDERSTEER_RATE{1400};
inline constexpr GuestField<float> CAR_OVERSTEER{1404};
inline constexpr GuestField<float> CAR_OVERSTEER_RATE{1408};
inline constexpr GuestField<float> CAR_STEER_RATE{1416};        /* rad/s of the steering actuator */
inline constexpr GuestField<float> CAR_THROTTLE_PEDAL{1420};
inline constexpr GuestField<float> CAR_BRAKE_PEDAL{1424};
inline constexpr GuestField<float> CAR_HANDBRAKE{1428};
inline constexpr GuestField<float> CAR_THROTTLE{1432};          /* effective throttle after the aids */
inline constexpr GuestField<float> CAR_LIMIT_NEGATIVE{1436};    /* steering limits, right and left */
inline constexpr GuestField<float> CAR_LIMIT_POSITIVE{1440};
inline constexpr GuestField<float> CAR_ASSIST_ERROR{1444};      /* the line assist's heading error of the last frame */

/* ------------------------------------------------------------------ */
/* Race state, fuel and the engine                                      */

inline constexpr GuestField<float> CAR_DISTANCE{1448};          /* along the course, m */
inline constexpr GuestField<uint32_t> CAR_GROUND_WORD{1452};    /* wheel 0's guest_contact_ground_word: the
                                                                 * collision finds its walls by it */
inline constexpr GuestField<int16_t> CAR_LAPS{1456};            /* laps begun, 0 on the grid */
inline constexpr GuestField<uint8_t> CAR_PLACE{1459};           /* 1 = leader */
/* race flags: CAR_FLAG_* */
inline constexpr GuestField<uint8_t> CAR_RACE_FLAGS{1461};
#define CAR_FLAG_NO_ASSIST 0x01u    /* no line assist */
#define CAR_FLAG_PIT_WITHDRAW 0x04u
#define CAR_FLAG_PIT_REQUEST 0x08u  /* a pit stop is asked for */
#define CAR_FLAG_PIT_BOX 0x10u      /* in its pit box: a wheel's counted contact that race message 384
                                     * answers; the tyres neither wear nor heat while set */
/* 0 until the AI's first mode event, which the race manager sends at the
 * finish: nonzero is finished (the car goes on autopilot) */
inline constexpr GuestField<uint8_t> CAR_FINISHED{1462};
inline constexpr GuestField<uint8_t> CAR_BOTTOMED{1465};
inline constexpr GuestField<int8_t> CAR_PIT_BOX_POINT{1467};
inline constexpr GuestField<uint16_t> CAR_PIT_FLAGS{1468};     /* PIT_* */
#define PIT_MENU_WANTED 0x01u
#define PIT_TYRES_OFFERED 0x04u
#define PIT_FUEL_OFFERED 0x08u
#define PIT_MENU_OPEN 0x10u   /* the pit work waits for the choice */
#define PIT_FRONT_TYRES 0x40u
#define PIT_REAR_TYRES 0x80u
#define PIT_REFUEL 0x100u     /* the pit work holds the car at PIT_REFUEL_FRAMES */
#define PIT_SERVICED 0x200u
inline constexpr GuestField<int16_t> CAR_PIT_COUNTDOWN{1470};   /* pit work frames left, 0 none */
#define PIT_REFUEL_FRAMES 90  /* the countdown of refuelling alone */
inline constexpr GuestField<uint8_t> CAR_DRIVE_CUT{1472};       /* nonzero: no drive torque; 1 while the car is
                                                                 * held at the start */
inline constexpr GuestField<int8_t> CAR_ECONOMY_COUNTER{1473};
inline constexpr GuestField<int16_t> CAR_ECONOMY{1474};
inline constexpr GuestField<float> CAR_FUEL_BURNED{1476};
inline constexpr GuestField<float> CAR_FUEL_AT_SAMPLE{1480};
inline constexpr GuestField<float> CAR_DISTANCE_AT_SAMPLE{1484};
inline constexpr GuestField<float> CAR_TANK_CAPACITY{1488};
inline constexpr GuestField<float> CAR_FUEL{1492};
inline constexpr GuestField<float> CAR_MASS{1496};
inline constexpr GuestField<float> CAR_SPRUNG_MASS{1500};
inline constexpr GuestField<float> CAR_BOOST_POWER{1504};
inline constexpr GuestField<float> CAR_BOOST_STORE{1508};
inline constexpr GuestField<uint8_t> CAR_BOOST_FRAMES{1512};
inline constexpr GuestField<uint8_t> CAR_CONTROL_FLAGS{1513};   /* steering-assist bits */
#define CAR_STEER_ASSIST_WHEELS 0x08u /* counter-steer on wheel devices */
#define CAR_STEER_ASSIST_PADS 0x10u   /* counter-steer on pads and keys */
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

/* ------------------------------------------------------------------ */
/* Motion                                                               */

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
inline constexpr GuestField<float> CAR_YAW_RATE{1664};          /* rad/s, within +-2 pi; the heading rate */
inline constexpr GuestField<float> CAR_PITCH_RATE{1668};
inline constexpr GuestField<float> CAR_ROLL_RATE{1672};
inline constexpr GuestField<float> CAR_YAW_ACCEL{1676};
inline constexpr GuestField<float> CAR_GRIP_USE{1680};
inline constexpr GuestField<uint8_t> CAR_AERO_STATE{1686};
inline constexpr GuestField<uint8_t> CAR_AERO_SIDE_STATE{1687};
inline constexpr GuestArray<float> CAR_AERO_POSITION{1688, 2};
inline constexpr GuestField<float> CAR_SLIPSTREAM_SUM{1696};
inline constexpr GuestField<float> CAR_SLIPSTREAM{1700};
inline constexpr GuestField<float> CAR_AIR_DRAG{1704};
inline constexpr GuestArray<float> CAR_LIFT_FORCE{1708, 2};
inline constexpr GuestField<float> CAR_ROLLING_RESISTANCE{1716};
inline constexpr GuestField<float> CAR_GROUND_TILT{1720};
inline constexpr GuestField<float> CAR_LEAN_FORCE{1724};
inline constexpr GuestField<float> CAR_RESISTANCE{1728};
inline constexpr GuestField<uint8_t> CAR_PIT_WITHDRAWN{1733};   /* 0 at a pit request, 1 when it is withdrawn */
inline constexpr GuestField<uint8_t> CAR_HALF_FRONT_SHARE{1734}; /* grip-loss flag; cleared at race start */
inline constexpr GuestField<uint8_t> CAR_SPEED_LIMIT_FLAG{1735};
inline constexpr GuestField<float> CAR_SPEED{1736};
inline constexpr GuestField<float> CAR_TOP_SPEED{1740};
inline constexpr GuestField<float> CAR_SHOWN_SPEED{1744};
inline constexpr GuestField<float> CAR_TRAVELLED{1748};
inline constexpr GuestField<float> CAR_DISTANCE_FRACTION{1752};

/* ------------------------------------------------------------------ */
/* Condition, indicators, sound, timing and the drivers' fields         */

inline constexpr uint32_t CAR_CONDITION_AT = 1756;              /* EngineConditionRecord */
inline constexpr GuestField<uint8_t> CAR_STABILITY_INDICATOR{1788};
inline constexpr GuestField<uint8_t> CAR_TRACTION_INDICATOR{1789};
inline constexpr GuestField<uint8_t> CAR_RACE_FLAGS_1790{1790};
inline constexpr GuestField<uint8_t> CAR_COUNTDOWN_1791{1791};
inline constexpr GuestField<float> CAR_HEADING_LAG{1792};
inline constexpr GuestField<float> CAR_PITCH_LAG{1796};
inline constexpr GuestField<uint8_t> CAR_LOAD_SOUND{1800};
inline constexpr GuestField<uint8_t> CAR_DRIVE_SOUND{1801};
inline constexpr GuestField<uint8_t> CAR_BOOST_SOUND{1802};
inline constexpr GuestField<uint8_t> CAR_BLOW_OFF_LATCH{1803};
inline constexpr GuestField<float> CAR_SOUND_HIT{1804};         /* strongest hit kept for the sound, 0 ... 1 */
inline constexpr GuestField<uint8_t> CAR_SOUND_HIT_KIND{1808};
inline constexpr GuestField<uint8_t> CAR_SOUND_HIT_PART{1809};
inline constexpr GuestField<int16_t> CAR_LIMIT_COUNTDOWN{1810};
inline constexpr GuestField<float> CAR_HIT_STRENGTH{1812};      /* the collision's strongest recent hit, held 23
                                                                 * steps; the vibration's input */
inline constexpr GuestField<uint32_t> CAR_TIMING_BASE{1816};    /* ms: the running time is clock / 3 - this; after
                                                                 * the finish the total race time */
inline constexpr GuestField<uint32_t> CAR_BEST_LAP{1820};       /* ms, 0 none */
inline constexpr GuestArray<float> CAR_TARGET_POINT{1824, 2};  /* the driver's target point (x, v), where the
                                                                 * driver update probes the ground */
inline constexpr GuestField<float> CAR_TARGET_HEIGHT{1832};     /* the ground there */
inline constexpr GuestField<uint32_t> CAR_TARGET_GROUND{1836};  /* its triangle/leaf word */
inline constexpr GuestField<uint8_t> CAR_FLAGGED_WHEELS{1840};  /* wheels on surfaces marked at guest 0x622430;
                                                                 * the line assist is off while any is */
inline constexpr GuestField<uint8_t> CAR_MARKED_CONTACTS{1841};
inline constexpr GuestField<uint8_t> CAR_EXCURSIONS{1843};
inline constexpr GuestField<uint8_t> CAR_EXCURSION_LATCH{1844};
inline constexpr GuestField<uint8_t> CAR_FEEDBACK_FADE{1847};   /* force-feedback fade-in frames left */
inline constexpr GuestField<float> CAR_RPM_FOLLOWER{1848};
inline constexpr GuestField<float> CAR_RPM_FOLLOWER_RATE{1852};
inline constexpr GuestField<float> CAR_YAW_ACCEL_FOLLOWER{1856};
inline constexpr GuestField<float> CAR_YAW_ACCEL_FOLLOWER_RATE{1860};
inline constexpr GuestField<float> CAR_TRACTION_THROTTLE{1864};
inline constexpr GuestField<float> CAR_TRACTION_RATE{1868};
inline constexpr GuestField<int16_t> CAR_PIT_CHOICE_TIMER{1872};
inline constexpr GuestArray<uint8_t> CAR_PIT_TYRE_CHOICE{1874, 2}; /* front, rear: a tyre kind or PIT_CHOICE_* */
#define PIT_CHOICE_KEEP 254   /* keep the tyres; also the answer of a menu that timed out */
#define PIT_CHOICE_NONE 255
inline constexpr GuestField<float> CAR_COURSE_SPEED{1876};      /* course distance per second, m/s */
inline constexpr GuestField<float> CAR_STEERING_WHEEL{1896};
inline constexpr GuestField<float> CAR_STEERING_WHEEL_RATE{1900};
inline constexpr GuestField<float> CAR_STEERING_WHEEL_ACCEL{1904};
inline constexpr GuestField<uint8_t> CAR_SHIFT_INDICATOR{1908};
inline constexpr GuestField<float> CAR_SMOOTHED_STEER{1916};    /* vehicle category 6 */
inline constexpr GuestField<float> CAR_SMOOTHED_THROTTLE{1920};
inline constexpr GuestField<float> CAR_SMOOTHED_BRAKE{1924};

/* ------------------------------------------------------------------ */
/* +1928 ... +1937 serve one of three uses, a car one set only: the
 * electric axle drive (drive layout kind 7), the hybrid drive
 * (transmission kind 3) or vehicle category 1's reaction; a float and a
 * byte field at one offset are the two uses' views of those bytes */

inline constexpr GuestField<float> CAR_BATTERY{1928};           /* kind 7 energy; kind 3 generator speed */
inline constexpr GuestField<uint8_t> CAR_STANDSTILL{1928};      /* category 1: handbrake standstill counter */
inline constexpr GuestField<uint8_t> CAR_REACTION_STATE{1929};  /* low nibble the state 0 ... 10, high the one before */
inline constexpr GuestField<uint8_t> CAR_REACTION_TIMER{1930};  /* frames left in the state, 255 holds it */
inline constexpr GuestField<int8_t> CAR_REACTION_BLEND{1931};   /* blend countdown, 36 or 24 */
inline constexpr GuestField<float> CAR_BATTERY_CHARGE{1932};    /* kind 3 */
inline constexpr GuestField<uint8_t> CAR_LOOK_PHASE{1932};      /* category 1 */
inline constexpr GuestField<int8_t> CAR_CHARGE_FLOW{1933};      /* kind 7: charge-flow indicator -100 ... 100;
                                                                 * category 1: the reaction's lean -30 ... 30 */
inline constexpr GuestField<uint8_t> CAR_REACTION_ENTERED{1934}; /* the state entered this step, else 0 */
inline constexpr GuestField<uint8_t> CAR_ENERGY_DISPLAY{1936};
inline constexpr GuestField<uint8_t> CAR_CHARGE_MODE{1937};
inline constexpr GuestField<float> CAR_KIND1_DISTANCE{1968};

/* ------------------------------------------------------------------ */
/* Contacts, reference points and the previous step                     */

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
inline constexpr GuestArray<float> CAR_PREV_SHADE_A{2352, 4};
inline constexpr GuestArray<float> CAR_PREV_SHADE_B{2368, 4};
inline constexpr GuestArray<float> CAR_PREV_CONTACT_POINT{2384, 12}; /* 3 per wheel */
inline constexpr GuestArray<float> CAR_PREV_SHAKE{2432, 4};
inline constexpr GuestField<float> CAR_PREV_STEERING_DISPLAY{2448};
inline constexpr GuestArray<float> CAR_PREV_LAGS{2452, 2};
inline constexpr GuestField<float> CAR_PREV_DISTANCE{2460};
inline constexpr GuestField<uint32_t> CAR_DISTANCE_HINT{2464};  /* the course-distance search's hint, -1 none */
inline constexpr GuestField<int32_t> CAR_LINE_DEBT{2468};       /* backward crossings of the line not yet undone */
inline constexpr GuestField<uint8_t> CAR_FINISH_LATCH{2472};    /* 1 from the finish until the car is half a lap on */

static_assert(CAR_AI_DRIVER_AT + GUEST_DRIVER_SIZE == CAR_POSITION.offset, "the driver record, then the body");
static_assert(CAR_WHEELS_AT + GUEST_CAR_WHEELS_MAX * GUEST_WHEEL_SIZE == CAR_GROUND_POSITION.offset,
              "four wheel records, then the per-wheel arrays");
static_assert(CAR_INCLINATION_THRUST.end() == CAR_SLOT.offset, "per-wheel arrays, then the controls");
static_assert(CAR_CONTACTS_AT + GUEST_CAR_WHEELS_MAX * GUEST_WHEEL_CONTACT_SIZE == CAR_BODY_REFERENCE.offset,
              "four contact records, then the reference points");
static_assert(CAR_PREV_DISTANCE.offset + 4 == CAR_DISTANCE_HINT.offset && CAR_FINISH_LATCH.offset < GUEST_CAR_SIZE,
              "the previous step, then the race core's words");

static inline uint32_t guest_car_spec(uint32_t car) { return guest_get(car, CAR_SPEC); }
static inline uint32_t guest_car_race(uint32_t car) { return guest_get(car, CAR_RACE); }
static inline uint32_t guest_car_ai_driver(uint32_t car) { return car + CAR_AI_DRIVER_AT; }
static inline uint32_t guest_car_wheel(uint32_t car, int w) { return car + CAR_WHEELS_AT + GUEST_WHEEL_SIZE * (uint32_t)w; }
static inline uint32_t guest_car_contact(uint32_t car, int w)
{
    return car + CAR_CONTACTS_AT + GUEST_WHEEL_CONTACT_SIZE * (uint32_t)w;
}
static inline uint32_t guest_car_condition(uint32_t car) { return car + CAR_CONDITION_AT; }
/* The player's computer driver in control: control kind 1 in AI mode 0
 * (the game tests the word at +1384 for 0x0001xxxx). */
static inline int guest_car_vuvid_in_control(uint32_t car)
{
    return guest_get(car, CAR_CONTROL_KIND) == 1 && guest_get(car, CAR_AI_MODE) == 0;
}

#endif
