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
#define GUEST_TYRE_SIZE 492u
#define GUEST_AXLE_RECORD_SIZE 88u
#define GUEST_ENGINE_RECORD_SIZE 256u
#define GUEST_DRIVER_AIDS_SIZE 52u
#define GUEST_CAR_PARAMS_SIZE 1536u
#define GUEST_TYRE_BLOCK_SIZE 168u
#define GUEST_PEAK_FIGURES_SIZE 256u
#define GUEST_RATIO_WORK_SIZE 24u
#define GUEST_SPEC_TYRES 6
#define GUEST_SPEC_SURFACES 24
#define GUEST_LAYOUT_AXLES_MAX 4

/* ================================================================== */
/* GuestCarSpec: engine record (at spec +308)                           */

inline constexpr uint32_t SPEC_ENGINE_AT = 308;
inline constexpr GuestField<int16_t> ENGINE_TORQUE_COUNT{0};  /* torque table: count, keys, values */
inline constexpr GuestField<uint32_t> ENGINE_TORQUE_KEYS_ADDR{4};
inline constexpr GuestField<uint32_t> ENGINE_TORQUE_VALUES_ADDR{8};
inline constexpr GuestArray<float> ENGINE_TORQUE_KEYS{12, 24};   /* engine speed, rad/s */
inline constexpr GuestArray<float> ENGINE_TORQUE_VALUES{108, 24}; /* full-throttle torque, N m */
inline constexpr GuestField<uint16_t> ENGINE_TOP_RPM{204};      /* rev limiter; the figure scans stop here */
inline constexpr GuestField<int16_t> ENGINE_IDLE_RPM{206};
inline constexpr GuestField<float> ENGINE_DRAG{208};            /* drag coefficient */
inline constexpr GuestArray<int16_t> ENGINE_BOOST_RPM{212, 2};  /* stage reference rpm, 0 = no stage */
inline constexpr GuestArray<uint8_t> ENGINE_BOOST_SHAPE{216, 2}; /* 0, 1, 2 */
inline constexpr GuestField<uint8_t> ENGINE_POWER_CAP_ON{219};
inline constexpr GuestField<float> ENGINE_POWER_CAP{220};       /* torque x rad/s */
inline constexpr GuestField<float> ENGINE_POWER_CAP_KNEE{224};  /* fraction of the cap */
inline constexpr GuestArray<float> ENGINE_BOOST_PEAK{228, 2};   /* 0 = stage absent */
inline constexpr GuestArray<float> ENGINE_BOOST_SECOND{236, 2}; /* spool rate */
inline constexpr GuestArray<float> ENGINE_BOOST_CURVE{244, 2};  /* peak / (rpm x rpm) */
inline constexpr GuestField<float> ENGINE_BOOST_MAX{252};       /* 0 = naturally aspirated */

/* ================================================================== */
/* GuestCarSpec: gearbox block (at spec +564)                           */

inline constexpr uint32_t SPEC_GEARBOX_AT = 564;
inline constexpr GuestField<uint8_t> GEARBOX_DRIVE_KIND{0};      /* drive layout 0 ... 10; 7 electric axle */
inline constexpr GuestField<uint8_t> GEARBOX_SEPARATE_GEARING{1};
inline constexpr GuestField<uint8_t> GEARBOX_GEAR_COUNT{2};      /* at most 9 */
inline constexpr GuestField<uint8_t> GEARBOX_DRIVEN_AXLE{3};     /* main drive slot: 0 front, 1 rear */
inline constexpr GuestField<float> GEARBOX_DRIVE_A{4};           /* coupling coefficient */
inline constexpr GuestField<float> GEARBOX_DRIVE_B{8};           /* maximum coupling torque */
inline constexpr GuestField<float> GEARBOX_ENGINE_INERTIA{12};
inline constexpr GuestArray<uint8_t> GEARBOX_LSD_KIND{16, 2};    /* 0: the axle has no drive shaft of its own */
inline constexpr GuestField<uint8_t> GEARBOX_TRANSMISSION{18};   /* 0 manual, 1 and 2 couplings, 3 hybrid, 4 no idle */
inline constexpr GuestField<uint8_t> GEARBOX_ENGINE_BAND{19};    /* 1 ... 4 */
inline constexpr GuestArray<float> GEARBOX_LSD_A{20, 2};
inline constexpr GuestArray<float> GEARBOX_LSD_B{28, 2};
inline constexpr GuestArray<float> GEARBOX_LSD_C{36, 2};
inline constexpr GuestField<uint16_t> GEARBOX_BASE_SHIFT_RPM{44};
inline constexpr GuestField<uint16_t> GEARBOX_REV_LIMIT{46};
/* shift rpm of gear k at +46 + 2k (k = 1 ... count - 1); +48 is also the
 * coupling stall speed of transmission kind 1 */
inline constexpr GuestArray<int16_t> GEARBOX_SHIFT_RPM{46, 9};
inline constexpr GuestArray<float> GEARBOX_RATIO{64, 10};        /* 0 reverse (negative), 1 ... count */
inline constexpr GuestArray<float> GEARBOX_RATIO_PER_RADIUS{104, 10};
inline constexpr GuestArray<float> GEARBOX_TYRE_RADIUS{144, 2};
inline constexpr GuestArray<float> GEARBOX_INV_TYRE_RADIUS{152, 2};
inline constexpr GuestArray<float> GEARBOX_TYRE_WIDTH{160, 2};
inline constexpr GuestArray<float> GEARBOX_TYRE_SIDEWALL{168, 2};
inline constexpr GuestField<float> GEARBOX_CLUTCH_TORQUE{176};
inline constexpr GuestArray<float> GEARBOX_RADIUS_OVER_INERTIA{180, 2};
inline constexpr GuestArray<float> GEARBOX_SLOT_INERTIA{188, 2};
inline constexpr GuestField<float> GEARBOX_CENTRE_COUPLING{196};
inline constexpr GuestField<float> GEARBOX_INV_ENGINE_INERTIA{200};
inline constexpr GuestArray<float> GEARBOX_WHEEL_MASS{204, 2};   /* wheel inertia / radius^2 */

/* The 24-byte ratio work area of the gear-ratio routine. */
inline constexpr GuestField<float> RATIO_WORK_RADIUS{0};
inline constexpr GuestField<float> RATIO_WORK_WIDTH{4};
inline constexpr GuestField<float> RATIO_WORK_SIDEWALL{8};
inline constexpr GuestField<uint8_t> RATIO_WORK_DRIVE_KIND{12};
inline constexpr GuestField<uint8_t> RATIO_WORK_DRIVEN_AXLE{13};
inline constexpr GuestField<float> RATIO_WORK_DRIVE_A{16};
inline constexpr GuestField<float> RATIO_WORK_DRIVE_B{20};

/* ================================================================== */
/* GuestCarSpec: suspension axle record (front +776, rear +864)         */

inline constexpr GuestField<float> AXLE_BUMP_STOP{0};
inline constexpr GuestField<float> AXLE_COMPRESSION_LIMIT{4};
inline constexpr GuestField<float> AXLE_EXTENSION_LIMIT{8};
inline constexpr GuestField<float> AXLE_REST_OFFSET{12};
inline constexpr GuestField<float> AXLE_STATIC_DEFLECTION{16};  /* negative */
inline constexpr GuestField<float> AXLE_SPRING_RATE{20};        /* N/m */
inline constexpr GuestArray<float> AXLE_COMPRESSION_DAMPER{24, 3}; /* fitted p, r, s; or raw x1, f1, x2 */
inline constexpr GuestArray<float> AXLE_REBOUND_DAMPER{36, 3};
inline constexpr GuestField<float> AXLE_ANTI_ROLL{48};
inline constexpr GuestField<float> AXLE_BUMP_RATE{52};
inline constexpr GuestField<float> AXLE_WHEEL_MASS{56};
inline constexpr GuestField<float> AXLE_WHEEL_WEIGHT{60};
inline constexpr GuestField<float> AXLE_BUMP_DAMPING{64};
inline constexpr GuestField<float> AXLE_PIT_EXTENSION_LIMIT{68};
inline constexpr GuestField<float> AXLE_COMPRESSION_F2{72};     /* raw mode only */
inline constexpr GuestField<float> AXLE_REBOUND_F2{76};

/* ================================================================== */
/* GuestTyre (six at spec +1040 + 492 k: 0 ... 2 front kinds, 3 ... 5 rear) */

inline constexpr GuestField<float> TYRE_BASE_GRIP{0};
inline constexpr GuestField<float> TYRE_WEAR_RATE{4};
inline constexpr GuestArray<float> TYRE_SURFACE_GRIP{8, 24};
inline constexpr GuestField<float> TYRE_LOWEST_CONDITION{104};
inline constexpr uint32_t TYRE_ANGLE_TABLE = 108;               /* table record: keys +120, values +152 */
inline constexpr GuestArray<float> TYRE_ANGLE_KEYS{120, 8};
inline constexpr GuestArray<float> TYRE_ANGLE_VALUES{152, 8};
inline constexpr GuestField<float> TYRE_PEAK_ANGLE{184};
inline constexpr uint32_t TYRE_DRAG_TABLE = 188;                /* keys +200, values +224 */
inline constexpr GuestArray<float> TYRE_DRAG_KEYS{200, 6};
inline constexpr GuestArray<float> TYRE_DRAG_VALUES{224, 6};
inline constexpr uint32_t TYRE_SLIP_TABLE_A = 248;              /* keys +260, values +308 */
inline constexpr GuestArray<float> TYRE_SLIP_KEYS{260, 12};     /* shared by tables A and B */
inline constexpr GuestArray<float> TYRE_SLIP_A{308, 12};
inline constexpr GuestField<float> TYRE_DRIVE_TARGET_SLIP{356};
inline constexpr GuestField<float> TYRE_BRAKE_TARGET_SLIP{360};
inline constexpr GuestField<float> TYRE_SLIP_A_PEAK{364};
inline constexpr uint32_t TYRE_SLIP_TABLE_B = 368;              /* keys +260, values +380 */
inline constexpr GuestArray<float> TYRE_SLIP_B{380, 12};
inline constexpr uint32_t TYRE_LOAD_TABLE = 428;                /* keys +440, values +456 */
inline constexpr GuestArray<float> TYRE_LOAD_KEYS{440, 4};
inline constexpr GuestArray<float> TYRE_LOAD_VALUES{456, 4};
inline constexpr GuestField<uint8_t> TYRE_SIMPLE_MODEL{472};
inline constexpr GuestField<uint8_t> TYRE_SPEED_MODEL{473};
inline constexpr GuestField<uint8_t> TYRE_MODE{474};            /* copied to the wheels that use the record */

/* ================================================================== */
/* DriverAidSettings (the car's own at spec +4248; a computer driver's at
 * +36 of its driver object). f: 1 when the yaw rate is positive. */

inline constexpr GuestField<float> AID_OVERSTEER_GAIN{0};
inline constexpr GuestField<float> AID_OVERSTEER_THRESHOLD{4};
inline constexpr GuestField<float> AID_OVERSTEER_BRAKING_GAIN{8};
inline constexpr GuestArray<uint8_t> AID_OVERSTEER_ADD{12, 2};  /* side f of axle 0, 1 */
inline constexpr GuestArray<uint8_t> AID_OVERSTEER_CUT{14, 2};  /* side 1 - f */
inline constexpr GuestField<float> AID_UNDERSTEER_GAIN{16};
inline constexpr GuestField<float> AID_UNDERSTEER_THRESHOLD{20};
inline constexpr GuestField<float> AID_UNDERSTEER_BRAKING_GAIN{24};
inline constexpr GuestArray<uint8_t> AID_UNDERSTEER_ADD{28, 2}; /* side 1 - f */
inline constexpr GuestArray<uint8_t> AID_UNDERSTEER_CUT{30, 2}; /* side f */
inline constexpr GuestField<float> AID_TRACTION_GAIN{32};       /* 0: traction control off */
inline constexpr GuestField<float> AID_TRACTION_REDUCTION{36};
inline constexpr GuestField<float> AID_TRACTION_GRIP_USE{40};
inline constexpr GuestField<float> AID_TRACTION_TARGET_SCALE{44};
inline constexpr GuestArray<uint8_t> AID_ON{48, 4};             /* oversteer, oversteer braking, understeer, understeer braking */

/* ================================================================== */
/* GuestCarSpec                                                         */

inline constexpr GuestField<float> SPEC_FRONT_EXTENT{0};
inline constexpr GuestField<float> SPEC_REAR_EXTENT{4};
inline constexpr GuestField<float> SPEC_BODY_WIDTH{8};
inline constexpr GuestField<float> SPEC_BODY_HEIGHT{12};
inline constexpr GuestArray<float> SPEC_AXLE_DISTANCE{16, 2};   /* centre of mass to the front, rear axle */
inline constexpr GuestField<float> SPEC_WHEELBASE{24};
inline constexpr GuestField<float> SPEC_MEAN_TRACK{28};
inline constexpr GuestField<float> SPEC_REAR_WEIGHT{32};        /* 1 - front weight fraction */
inline constexpr GuestField<float> SPEC_FRONT_WEIGHT{36};
inline constexpr GuestArray<float> SPEC_HALF_TRACK{40, 2};
inline constexpr GuestField<uint8_t> SPEC_LAYOUT_ROW{48};       /* row of the wheel-layout table */
inline constexpr GuestField<uint8_t> SPEC_DRIVE_CLASS{49};      /* 0 ... 3 */
inline constexpr GuestField<uint8_t> SPEC_CATEGORY{50};         /* vehicle category */
inline constexpr GuestField<uint8_t> SPEC_SPECIAL_ROW{51};      /* special-chassis row 0 ... 2 */
inline constexpr GuestField<float> SPEC_ROLL_TRANSFER{52};
inline constexpr GuestField<float> SPEC_PITCH_TRANSFER{56};
inline constexpr GuestField<float> SPEC_MEAN_RIDE_HEIGHT{60};
inline constexpr GuestArray<float> SPEC_RIDE_HEIGHT{64, 2};
inline constexpr GuestField<float> SPEC_MASS{72};               /* kg, ballast and regulation included */
inline constexpr GuestField<float> SPEC_SPRUNG_MASS{76};
inline constexpr GuestField<float> SPEC_MASS_CENTRE_OFFSET{80};
inline constexpr GuestField<float> SPEC_MAX_STEER{84};          /* rad at full lock */
/* speed-to-angle tables: record t at +88 + 60 t, keys at +12, values at
 * +36 of it, at most 6 points */
inline constexpr uint32_t SPEC_SPEED_TABLES = 88;
inline constexpr uint32_t SPEC_SPEED_TABLE_STRIDE = 60;
inline constexpr uint32_t SPEC_SPEED_TABLE_KEYS = 12;
inline constexpr uint32_t SPEC_SPEED_TABLE_VALUES = 36;
inline constexpr GuestArray<float> SPEC_STEER_RATIO{268, 2};    /* positive, negative steer */
inline constexpr GuestField<float> SPEC_PITCH_INERTIA{276};
inline constexpr GuestField<float> SPEC_INV_PITCH_INERTIA{280};
inline constexpr GuestArray<float> SPEC_PITCH_GAIN{284, 2};
inline constexpr GuestArray<float> SPEC_ROLL_GAIN{292, 2};
inline constexpr GuestArray<float> SPEC_DRIVE_PITCH_GAIN{300, 2};
inline constexpr uint32_t SPEC_TORQUE_TABLE = SPEC_ENGINE_AT;   /* the engine record starts with its table */
inline constexpr GuestField<uint16_t> SPEC_TOP_ENGINE_RPM = guest_inner(SPEC_ENGINE_AT, ENGINE_TOP_RPM);
inline constexpr GuestField<int16_t> SPEC_IDLE_RPM = guest_inner(SPEC_ENGINE_AT, ENGINE_IDLE_RPM);
inline constexpr GuestField<uint16_t> SPEC_IDLE_SPEED_RPM{514};  /* the same idle rpm as the hybrid drive reads it */
inline constexpr GuestField<float> SPEC_ENGINE_DRAG = guest_inner(SPEC_ENGINE_AT, ENGINE_DRAG);
inline constexpr GuestArray<int16_t> SPEC_BOOST_RPM = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_RPM);
inline constexpr GuestArray<uint8_t> SPEC_BOOST_SHAPE = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_SHAPE);
inline constexpr GuestField<uint8_t> SPEC_POWER_CAP_ON = guest_inner(SPEC_ENGINE_AT, ENGINE_POWER_CAP_ON);
inline constexpr GuestField<float> SPEC_POWER_CAP = guest_inner(SPEC_ENGINE_AT, ENGINE_POWER_CAP);
inline constexpr GuestField<float> SPEC_POWER_CAP_KNEE = guest_inner(SPEC_ENGINE_AT, ENGINE_POWER_CAP_KNEE);
inline constexpr GuestArray<float> SPEC_BOOST_PEAK = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_PEAK);
inline constexpr GuestArray<float> SPEC_SPOOL_RATE = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_SECOND);
inline constexpr GuestArray<float> SPEC_BOOST_CURVE = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_CURVE);
inline constexpr GuestField<float> SPEC_BOOST_MAX = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_MAX);
inline constexpr GuestField<uint8_t> SPEC_DRIVE_KIND = guest_inner(SPEC_GEARBOX_AT, GEARBOX_DRIVE_KIND);
inline constexpr GuestField<uint8_t> SPEC_SEPARATE_GEARING = guest_inner(SPEC_GEARBOX_AT, GEARBOX_SEPARATE_GEARING);
inline constexpr GuestField<uint8_t> SPEC_GEAR_COUNT = guest_inner(SPEC_GEARBOX_AT, GEARBOX_GEAR_COUNT);
inline constexpr GuestField<uint8_t> SPEC_DRIVEN_AXLE = guest_inner(SPEC_GEARBOX_AT, GEARBOX_DRIVEN_AXLE);
inline constexpr GuestField<float> SPEC_COUPLING = guest_inner(SPEC_GEARBOX_AT, GEARBOX_DRIVE_A);
inline constexpr GuestField<float> SPEC_COUPLING_TORQUE = guest_inner(SPEC_GEARBOX_AT, GEARBOX_DRIVE_B);
inline constexpr GuestField<float> SPEC_ENGINE_INERTIA = guest_inner(SPEC_GEARBOX_AT, GEARBOX_ENGINE_INERTIA);
inline constexpr GuestArray<uint8_t> SPEC_DIFF_KIND = guest_inner(SPEC_GEARBOX_AT, GEARBOX_LSD_KIND);
inline constexpr GuestField<uint8_t> SPEC_TRANSMISSION = guest_inner(SPEC_GEARBOX_AT, GEARBOX_TRANSMISSION);
inline constexpr GuestField<uint8_t> SPEC_ENGINE_BAND = guest_inner(SPEC_GEARBOX_AT, GEARBOX_ENGINE_BAND);
inline constexpr GuestArray<float> SPEC_DIFF_A = guest_inner(SPEC_GEARBOX_AT, GEARBOX_LSD_A);
inline constexpr GuestArray<float> SPEC_DIFF_B = guest_inner(SPEC_GEARBOX_AT, GEARBOX_LSD_B);
inline constexpr GuestArray<float> SPEC_DIFF_C = guest_inner(SPEC_GEARBOX_AT, GEARBOX_LSD_C);
inline constexpr GuestField<uint16_t> SPEC_BASE_SHIFT_RPM = guest_inner(SPEC_GEARBOX_AT, GEARBOX_BASE_SHIFT_RPM);
inline constexpr GuestField<uint16_t> SPEC_REV_LIMIT = guest_inner(SPEC_GEARBOX_AT, GEARBOX_REV_LIMIT);
inline constexpr GuestArray<int16_t> SPEC_SHIFT_RPM = guest_inner(SPEC_GEARBOX_AT, GEARBOX_SHIFT_RPM);
inline constexpr GuestField<uint16_t> SPEC_COUPLING_STALL_RPM{612}; /* transmission kind 1: shift rpm 1 read as its stall speed */
inline constexpr GuestArray<float> SPEC_RATIO = guest_inner(SPEC_GEARBOX_AT, GEARBOX_RATIO);
inline constexpr GuestArray<float> SPEC_RATIO_PER_RADIUS = guest_inner(SPEC_GEARBOX_AT, GEARBOX_RATIO_PER_RADIUS);
inline constexpr GuestArray<float> SPEC_TYRE_RADIUS = guest_inner(SPEC_GEARBOX_AT, GEARBOX_TYRE_RADIUS);
inline constexpr GuestArray<float> SPEC_INV_TYRE_RADIUS = guest_inner(SPEC_GEARBOX_AT, GEARBOX_INV_TYRE_RADIUS);
inline constexpr GuestArray<float> SPEC_TYRE_WIDTH = guest_inner(SPEC_GEARBOX_AT, GEARBOX_TYRE_WIDTH);
inline constexpr GuestArray<float> SPEC_TYRE_SIDEWALL = guest_inner(SPEC_GEARBOX_AT, GEARBOX_TYRE_SIDEWALL);
inline constexpr GuestField<float> SPEC_CLUTCH_TORQUE = guest_inner(SPEC_GEARBOX_AT, GEARBOX_CLUTCH_TORQUE);
inline constexpr GuestArray<float> SPEC_RADIUS_OVER_INERTIA = guest_inner(SPEC_GEARBOX_AT, GEARBOX_RADIUS_OVER_INERTIA);
inline constexpr GuestArray<float> SPEC_SLOT_INERTIA = guest_inner(SPEC_GEARBOX_AT, GEARBOX_SLOT_INERTIA);
inline constexpr GuestField<float> SPEC_CENTRE_COUPLING = guest_inner(SPEC_GEARBOX_AT, GEARBOX_CENTRE_COUPLING);
inline constexpr GuestField<float> SPEC_INV_ENGINE_INERTIA = guest_inner(SPEC_GEARBOX_AT, GEARBOX_INV_ENGINE_INERTIA);
inline constexpr GuestArray<float> SPEC_WHEEL_MASS = guest_inner(SPEC_GEARBOX_AT, GEARBOX_WHEEL_MASS);
inline constexpr uint32_t SPEC_AXLES = 776;                     /* axle records, front then rear */
inline constexpr uint32_t SPEC_GRIP_ANGLE_TABLES = 952;         /* table records front +952, rear +964 */
inline constexpr GuestArray<float> SPEC_GRIP_ANGLE_KEYS{976, 8};   /* front 4, rear 4 */
inline constexpr GuestArray<float> SPEC_GRIP_ANGLE_VALUES{1008, 8};
inline constexpr uint32_t SPEC_TYRES = 1040;
inline constexpr GuestArray<uint8_t> SPEC_TYRE_MAP{3992, 48};   /* per tyre axle a and surface s: +24 a + s */
inline constexpr GuestField<float> SPEC_SIMPLE_SLIP_GAIN{4040};
inline constexpr GuestField<float> SPEC_ANGLE_PER_SPEED{4044};
inline constexpr GuestArray<float> SPEC_GRIP_SCALE{4048, 2};
inline constexpr GuestField<float> SPEC_TOP_SPEED{4056};        /* m/s */
inline constexpr GuestField<float> SPEC_RATING{4064};           /* in (0, 1] */
inline constexpr GuestArray<float> SPEC_STATIC_CAMBER{4068, 2};
inline constexpr GuestArray<float> SPEC_CAMBER_PER_TRAVEL{4076, 2};
inline constexpr GuestArray<float> SPEC_STATIC_CAMBER_GRIP{4084, 2};
inline constexpr GuestArray<float> SPEC_ARM_LENGTH{4092, 2};
inline constexpr GuestField<float> SPEC_CASTER_SINE{4100};
inline constexpr GuestArray<float> SPEC_STATIC_TOE{4104, 2};
inline constexpr GuestArray<float> SPEC_BRAKE_TORQUE{4112, 3};  /* front, rear, handbrake */
inline constexpr GuestField<float> SPEC_BRAKE_MASS_RATIO{4124};
inline constexpr GuestField<float> SPEC_FRONT_BRAKE_FORCE{4128};
inline constexpr GuestArray<float> SPEC_ANTI_LOCK_GAIN{4132, 2};
inline constexpr GuestArray<float> SPEC_AID_TARGET_SCALE{4140, 2};
inline constexpr GuestArray<float> SPEC_RADIUS_PER_BRAKE{4148, 2};
inline constexpr GuestField<float> SPEC_WEIGHT{4156};           /* N */
inline constexpr GuestArray<float> SPEC_SPRUNG_AXLE_WEIGHT{4160, 2};
inline constexpr GuestField<int16_t> SPEC_MASS_KG{4168};
inline constexpr GuestField<uint8_t> SPEC_TYRES_DIFFER{4170};   /* front and rear first surface factors differ */
inline constexpr GuestField<uint8_t> SPEC_FUEL_TANK{4171};      /* litres */
inline constexpr GuestField<float> SPEC_FUEL_CONSUMPTION{4172};
inline constexpr GuestArray<float> SPEC_COMPLIANCE{4176, 2};
inline constexpr GuestArray<float> SPEC_WHEELS_PER_LOAD{4184, 2};
inline constexpr GuestField<float> SPEC_CG_HEIGHT{4192};
inline constexpr GuestField<float> SPEC_DRAG_COEFFICIENT{4196};
inline constexpr GuestField<float> SPEC_DRAG{4200};             /* N per (m/s)^2 */
inline constexpr GuestArray<float> SPEC_LIFT{4204, 2};
inline constexpr GuestField<uint8_t> SPEC_RPM_HUNDREDS{4212};
inline constexpr GuestField<uint8_t> SPEC_RPM_THOUSANDS{4213};
inline constexpr GuestField<uint8_t> SPEC_RIDE_ADJUST_ROW{4214};
inline constexpr GuestField<uint8_t> SPEC_AERO_KIND{4215};      /* 7: ground effect */
inline constexpr GuestArray<float> SPEC_AERO_SPEED{4216, 2};
inline constexpr GuestField<float> SPEC_AERO_RATE{4224};
inline constexpr GuestField<float> SPEC_AERO_FORCE{4228};
inline constexpr GuestArray<float> SPEC_TYRE_LOAD_BASE{4232, 2};
inline constexpr GuestArray<float> SPEC_TYRE_LOAD_SLOPE{4240, 2};
inline constexpr uint32_t SPEC_AIDS_AT = 4248;                  /* DriverAidSettings */
inline constexpr GuestField<float> SPEC_COUNTER_STEER{4300};
inline constexpr GuestField<uint8_t> SPEC_COUNTER_STEER_ON{4304};
inline constexpr GuestField<uint8_t> SPEC_ENGINE_POSITION{4306};
inline constexpr GuestField<uint8_t> SPEC_TYRE_CLASS{4307};
inline constexpr GuestField<float> SPEC_POWER_BOOST{4308};
inline constexpr GuestField<float> SPEC_POWER_BOOST_STORE{4312};
inline constexpr GuestField<float> SPEC_POWER_BAND{4316};

static_assert(SPEC_LAYOUT_ROW.offset == GUEST_SPEC_LAYOUT_ROW && SPEC_CATEGORY.offset == GUEST_SPEC_CATEGORY &&
                  SPEC_RATING.offset == GUEST_SPEC_RATING,
              "the race core's view of the spec");
static_assert(SPEC_TOP_ENGINE_RPM.offset == 512 && SPEC_BOOST_MAX.offset == 560 && SPEC_ENGINE_AT + GUEST_ENGINE_RECORD_SIZE == SPEC_GEARBOX_AT,
              "the engine record fills +308 ... +563");
static_assert(SPEC_REV_LIMIT.offset == 610 && SPEC_RATIO.offset == 628 && SPEC_RATIO_PER_RADIUS.offset == 668 &&
                  SPEC_TYRE_RADIUS.offset == 708 && SPEC_WHEEL_MASS.end() == SPEC_AXLES,
              "the gearbox block fills +564 ... +775");
static_assert(SPEC_AXLES + 2 * GUEST_AXLE_RECORD_SIZE == SPEC_GRIP_ANGLE_TABLES, "two axle records");
static_assert(SPEC_GRIP_ANGLE_VALUES.end() == SPEC_TYRES, "the grip-angle tables");
static_assert(SPEC_TYRES + GUEST_SPEC_TYRES * GUEST_TYRE_SIZE == SPEC_TYRE_MAP.offset &&
                  SPEC_TYRE_MAP.end() == SPEC_SIMPLE_SLIP_GAIN.offset,
              "six tyre records, then the tyre map");
static_assert(SPEC_AIDS_AT + GUEST_DRIVER_AIDS_SIZE == SPEC_COUNTER_STEER.offset, "the aid settings");
static_assert(SPEC_POWER_BAND.offset + 4 <= GUEST_CAR_SPEC_SIZE, "inside the spec");
static_assert(ENGINE_BOOST_MAX.offset + 4 == GUEST_ENGINE_RECORD_SIZE, "inside the engine record");
static_assert(AXLE_REBOUND_F2.offset + 4 <= GUEST_AXLE_RECORD_SIZE, "inside an axle record");
static_assert(TYRE_MODE.offset < GUEST_TYRE_SIZE && TYRE_SLIP_B.end() == TYRE_LOAD_TABLE &&
                  TYRE_SLIP_KEYS.end() == TYRE_SLIP_A.offset,
              "inside a tyre record");
static_assert(AID_ON.end() == GUEST_DRIVER_AIDS_SIZE, "the aid settings");

static inline uint32_t guest_spec_engine(uint32_t spec) { return spec + SPEC_ENGINE_AT; }
static inline uint32_t guest_spec_gearbox(uint32_t spec) { return spec + SPEC_GEARBOX_AT; }
static inline uint32_t guest_spec_axle(uint32_t spec, int axle) { return spec + SPEC_AXLES + GUEST_AXLE_RECORD_SIZE * (uint32_t)axle; }
static inline uint32_t guest_spec_tyre(uint32_t spec, int k) { return spec + SPEC_TYRES + GUEST_TYRE_SIZE * (uint32_t)k; }
static inline uint32_t guest_spec_aids(uint32_t spec) { return spec + SPEC_AIDS_AT; }
static inline uint32_t guest_spec_speed_table(uint32_t spec, int t)
{
    return spec + SPEC_SPEED_TABLES + SPEC_SPEED_TABLE_STRIDE * (uint32_t)t;
}
static inline uint32_t guest_spec_grip_angle_table(uint32_t spec, int axle)
{
    return spec + SPEC_GRIP_ANGLE_TABLES + GUEST_TABLE_SIZE * (uint32_t)axle;
}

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
