/*
 * guest_car_spec_layout.h: GuestCarSpec, a car's 4352-byte runtime spec
 * in guest memory, field by field (decimal offsets, the game's own).
 *
 * The race holds one per car slot (GuestRace +152 + 4352 i); the car
 * information and ratings work areas hold one each. The spec build
 * (sim/car) writes it from the car's parameter block at race start; the
 * car simulation, the computer drivers, the collision and the race core
 * read it. Embedded records, each with its own prefix:
 *   the engine record at +308 (ENGINE_, 256 bytes);
 *   the gearbox block at +564 (GEARBOX_, 212 bytes);
 *   two suspension axle records at +776 (AXLE_, 88 bytes each);
 *   six tyre records at +1040 (TYRE_, 492 bytes each: front kinds 0 ... 2,
 *   rear kinds 3 ... 5);
 *   the driver-aid settings at +4248 (AID_, 52 bytes), a record a computer
 *   driver's parameters hold too.
 * The engine's and the gearbox's fields have spec views of the same name
 * for the code that holds the spec rather than the embedded record
 * (SPEC_TOP_RPM is ENGINE_TOP_RPM seen from the spec, made by
 * guest_inner): one definition each.
 */
#ifndef KIVO_SIM_GUEST_CAR_SPEC_LAYOUT_H
#define KIVO_SIM_GUEST_CAR_SPEC_LAYOUT_H

#include <stdint.h>

#include "sim/core/guest_field.h"

#define GUEST_CAR_SPEC_SIZE 4352u
#define GUEST_ENGINE_RECORD_SIZE 256u
#define GUEST_AXLE_RECORD_SIZE 88u
#define GUEST_TYRE_SIZE 492u
#define GUEST_DRIVER_AIDS_SIZE 52u
#define GUEST_SPEC_TYRES 6
#define GUEST_SPEC_SURFACES 24

/* ================================================================== */
/* GuestCarSpec: engine record (at spec +308)                           */

inline constexpr uint32_t SPEC_ENGINE_AT = 308;
inline constexpr GuestField<int16_t> ENGINE_TORQUE_COUNT{0};  /* torque table: count, keys, values */
inline constexpr GuestField<uint32_t> ENGINE_TORQUE_KEYS_ADDR{4};
inline constexpr GuestField<uint32_t> ENGINE_TORQUE_VALUES_ADDR{8};
inline constexpr GuestArray<float> ENGINE_TORQUE_KEYS{12, 24};   /* engine speed, rad/s */
inline constexpr GuestArray<float> ENGINE_TORQUE_VALUES{108, 24}; /* full-throttle torque, N m */
inline constexpr GuestField<uint16_t> ENGINE_TOP_RPM{204};      /* rev limiter; the figure scans stop here */
inline constexpr GuestField<int16_t> ENGINE_IDLE_RPM{206};      /* the drive and the controls read it unsigned */
inline constexpr GuestField<float> ENGINE_DRAG{208};            /* drag coefficient */
inline constexpr GuestArray<int16_t> ENGINE_BOOST_RPM{212, 2};  /* stage reference rpm, 0 = no stage */
inline constexpr GuestArray<uint8_t> ENGINE_BOOST_SHAPE{216, 2}; /* 0, 1, 2 */
inline constexpr GuestField<uint8_t> ENGINE_POWER_CAP_ON{219};
inline constexpr GuestField<float> ENGINE_POWER_CAP{220};       /* torque x rad/s */
inline constexpr GuestField<float> ENGINE_POWER_CAP_KNEE{224};  /* fraction of the cap */
inline constexpr GuestArray<float> ENGINE_BOOST_PEAK{228, 2};   /* 0 = stage absent */
inline constexpr GuestArray<float> ENGINE_SPOOL_RATE{236, 2};
inline constexpr GuestArray<float> ENGINE_BOOST_CURVE{244, 2};  /* peak / (rpm x rpm) */
inline constexpr GuestField<float> ENGINE_BOOST_MAX{252};       /* 0 = naturally aspirated */

/* ================================================================== */
/* GuestCarSpec: gearbox block (at spec +564)                           */

inline constexpr uint32_t SPEC_GEARBOX_AT = 564;
inline constexpr GuestField<uint8_t> GEARBOX_DRIVE_KIND{0};      /* drive layout 0 ... 10; 7 electric axle */
inline constexpr GuestField<uint8_t> GEARBOX_SEPARATE_GEARING{1};
inline constexpr GuestField<uint8_t> GEARBOX_GEAR_COUNT{2};      /* at most 9 */
inline constexpr GuestField<uint8_t> GEARBOX_DRIVEN_AXLE{3};     /* main drive slot: 0 front, 1 rear */
inline constexpr GuestField<float> GEARBOX_COUPLING{4};            /* coupling coefficient */
inline constexpr GuestField<float> GEARBOX_COUPLING_TORQUE{8};     /* maximum coupling torque */
inline constexpr GuestField<float> GEARBOX_ENGINE_INERTIA{12};
inline constexpr GuestArray<uint8_t> GEARBOX_DIFF_KIND{16, 2};    /* 0: the axle has no drive shaft of its own */
inline constexpr GuestField<uint8_t> GEARBOX_TRANSMISSION{18};   /* 0 manual, 1 and 2 couplings, 3 hybrid, 4 no idle */
inline constexpr GuestField<uint8_t> GEARBOX_ENGINE_BAND{19};    /* 1 ... 4 */
inline constexpr GuestArray<float> GEARBOX_DIFF_A{20, 2};
inline constexpr GuestArray<float> GEARBOX_DIFF_B{28, 2};
inline constexpr GuestArray<float> GEARBOX_DIFF_C{36, 2};
inline constexpr GuestField<uint16_t> GEARBOX_BASE_SHIFT_RPM{44};
inline constexpr GuestField<uint16_t> GEARBOX_REV_LIMIT{46};
/* shift rpm of gear k at +46 + 2k (k = 1 ... count - 1), so gear g's
 * downshift rpm at +44 + 2g; shift rpm 1 is also the coupling stall speed
 * of transmission kind 1, read unsigned */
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
inline constexpr GuestArray<float> SPEC_AXLE_DISTANCE{16, 2};   /* centre of mass to the front, rear axle; the front
                                                                 * one is the steering's lever arm */
inline constexpr GuestField<float> SPEC_WHEELBASE{24};
inline constexpr GuestField<float> SPEC_MEAN_TRACK{28};
inline constexpr GuestField<float> SPEC_REAR_WEIGHT{32};        /* 1 - front weight fraction */
inline constexpr GuestField<float> SPEC_FRONT_WEIGHT{36};
inline constexpr GuestArray<float> SPEC_HALF_TRACK{40, 2};
inline constexpr GuestField<uint8_t> SPEC_LAYOUT_ROW{48};       /* row of the wheel-layout table */
inline constexpr GuestField<uint8_t> SPEC_DRIVE_CLASS{49};      /* 0 ... 3 */
inline constexpr GuestField<uint8_t> SPEC_CATEGORY{50};         /* vehicle category, SPEC_CATEGORY_* */
inline constexpr GuestField<uint8_t> SPEC_SPECIAL_ROW{51};      /* special-chassis row 0 ... 2 */
/* Vehicle categories (SPEC_CATEGORY, the parameter block's too) with
 * rules of their own */
#define SPEC_CATEGORY_REACTION 1      /* the driver reaction, the springs' collapse at a standstill, the
                                       * handbrake hold */
#define SPEC_CATEGORY_AID_FLAGS 2     /* per-wheel aid flags, the gear selection of the couplings, the
                                       * dirt offsets on dirt and snow */
#define SPEC_CATEGORY_NO_TYRE_WEAR 4  /* tyres neither wear nor heat; never reverses, and the drive
                                       * cuts at clutch state 3 */
#define SPEC_CATEGORY_ENGINE_BAND_4 5 /* engine band 4 whatever the rev limit */
#define SPEC_CATEGORY_AXLE_EFFECTS 6  /* a special chassis: per-axle wheel effects, the raised
                                       * reference point, the smoothed steer angle */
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
/* The speed tables are the steering locks: pads and keys, wheels, and the
 * game's second wheel kind (or rough race kinds) */
#define SPEC_LOCK_PADS 0
#define SPEC_LOCK_WHEELS 1
#define SPEC_LOCK_SECOND 2
inline constexpr GuestArray<float> SPEC_STEER_RATIO{268, 2};    /* positive, negative steer */
inline constexpr GuestField<float> SPEC_PITCH_INERTIA{276};     /* kg m^2; the collision takes it as the yaw inertia */
inline constexpr GuestField<float> SPEC_INV_PITCH_INERTIA{280};
inline constexpr GuestArray<float> SPEC_PITCH_GAIN{284, 2};
inline constexpr GuestArray<float> SPEC_ROLL_GAIN{292, 2};
inline constexpr GuestArray<float> SPEC_DRIVE_PITCH_GAIN{300, 2};
inline constexpr uint32_t SPEC_TORQUE_TABLE = SPEC_ENGINE_AT;   /* the engine record starts with its table */
inline constexpr GuestField<uint16_t> SPEC_TOP_RPM = guest_inner(SPEC_ENGINE_AT, ENGINE_TOP_RPM);
inline constexpr GuestField<int16_t> SPEC_IDLE_RPM = guest_inner(SPEC_ENGINE_AT, ENGINE_IDLE_RPM);
inline constexpr GuestField<float> SPEC_ENGINE_DRAG = guest_inner(SPEC_ENGINE_AT, ENGINE_DRAG);
inline constexpr GuestArray<int16_t> SPEC_BOOST_RPM = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_RPM);
inline constexpr GuestArray<uint8_t> SPEC_BOOST_SHAPE = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_SHAPE);
inline constexpr GuestField<uint8_t> SPEC_POWER_CAP_ON = guest_inner(SPEC_ENGINE_AT, ENGINE_POWER_CAP_ON);
inline constexpr GuestField<float> SPEC_POWER_CAP = guest_inner(SPEC_ENGINE_AT, ENGINE_POWER_CAP);
inline constexpr GuestField<float> SPEC_POWER_CAP_KNEE = guest_inner(SPEC_ENGINE_AT, ENGINE_POWER_CAP_KNEE);
inline constexpr GuestArray<float> SPEC_BOOST_PEAK = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_PEAK);
inline constexpr GuestArray<float> SPEC_SPOOL_RATE = guest_inner(SPEC_ENGINE_AT, ENGINE_SPOOL_RATE);
inline constexpr GuestArray<float> SPEC_BOOST_CURVE = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_CURVE);
inline constexpr GuestField<float> SPEC_BOOST_MAX = guest_inner(SPEC_ENGINE_AT, ENGINE_BOOST_MAX);
inline constexpr GuestField<uint8_t> SPEC_DRIVE_KIND = guest_inner(SPEC_GEARBOX_AT, GEARBOX_DRIVE_KIND);
inline constexpr GuestField<uint8_t> SPEC_SEPARATE_GEARING = guest_inner(SPEC_GEARBOX_AT, GEARBOX_SEPARATE_GEARING);
inline constexpr GuestField<uint8_t> SPEC_GEAR_COUNT = guest_inner(SPEC_GEARBOX_AT, GEARBOX_GEAR_COUNT);
inline constexpr GuestField<uint8_t> SPEC_DRIVEN_AXLE = guest_inner(SPEC_GEARBOX_AT, GEARBOX_DRIVEN_AXLE);
inline constexpr GuestField<float> SPEC_COUPLING = guest_inner(SPEC_GEARBOX_AT, GEARBOX_COUPLING);
inline constexpr GuestField<float> SPEC_COUPLING_TORQUE = guest_inner(SPEC_GEARBOX_AT, GEARBOX_COUPLING_TORQUE);
inline constexpr GuestField<float> SPEC_ENGINE_INERTIA = guest_inner(SPEC_GEARBOX_AT, GEARBOX_ENGINE_INERTIA);
inline constexpr GuestArray<uint8_t> SPEC_DIFF_KIND = guest_inner(SPEC_GEARBOX_AT, GEARBOX_DIFF_KIND);
inline constexpr GuestField<uint8_t> SPEC_TRANSMISSION = guest_inner(SPEC_GEARBOX_AT, GEARBOX_TRANSMISSION);
inline constexpr GuestField<uint8_t> SPEC_ENGINE_BAND = guest_inner(SPEC_GEARBOX_AT, GEARBOX_ENGINE_BAND);
inline constexpr GuestArray<float> SPEC_DIFF_A = guest_inner(SPEC_GEARBOX_AT, GEARBOX_DIFF_A);
inline constexpr GuestArray<float> SPEC_DIFF_B = guest_inner(SPEC_GEARBOX_AT, GEARBOX_DIFF_B);
inline constexpr GuestArray<float> SPEC_DIFF_C = guest_inner(SPEC_GEARBOX_AT, GEARBOX_DIFF_C);
inline constexpr GuestField<uint16_t> SPEC_BASE_SHIFT_RPM = guest_inner(SPEC_GEARBOX_AT, GEARBOX_BASE_SHIFT_RPM);
inline constexpr GuestField<uint16_t> SPEC_REV_LIMIT = guest_inner(SPEC_GEARBOX_AT, GEARBOX_REV_LIMIT);
inline constexpr GuestArray<int16_t> SPEC_SHIFT_RPM = guest_inner(SPEC_GEARBOX_AT, GEARBOX_SHIFT_RPM);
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
inline constexpr GuestArray<float> SPEC_SPRUNG_AXLE_WEIGHT{4160, 2}; /* front, rear, N; the force feedback's
                                                                     * scale is the front one */
inline constexpr GuestField<int16_t> SPEC_MASS_KG{4168};
inline constexpr GuestField<uint8_t> SPEC_TYRES_DIFFER{4170};   /* front and rear first surface factors differ */
inline constexpr GuestField<uint8_t> SPEC_FUEL_TANK{4171};      /* litres */
inline constexpr GuestField<float> SPEC_FUEL_CONSUMPTION{4172};
inline constexpr GuestArray<float> SPEC_COMPLIANCE{4176, 2};
inline constexpr GuestArray<float> SPEC_WHEELS_PER_LOAD{4184, 2};
inline constexpr GuestField<float> SPEC_CG_HEIGHT{4192};
inline constexpr GuestField<float> SPEC_DRAG_COEFFICIENT{4196};
inline constexpr GuestField<float> SPEC_DRAG{4200};             /* N per (m/s)^2 */
inline constexpr GuestArray<float> SPEC_LIFT{4204, 2};          /* front, rear lift force per (m/s)^2 */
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
inline constexpr GuestField<uint8_t> SPEC_TYRE_CLASS{4307};     /* 1: the first tyre block's grip percent is above
                                                                 * 149; picks the second-wheel control settings */
inline constexpr GuestField<float> SPEC_POWER_BOOST{4308};
inline constexpr GuestField<float> SPEC_POWER_BOOST_STORE{4312};
inline constexpr GuestField<float> SPEC_POWER_BAND{4316};

static_assert(SPEC_TOP_RPM.offset == 512 && SPEC_BOOST_MAX.offset == 560 && SPEC_ENGINE_AT + GUEST_ENGINE_RECORD_SIZE == SPEC_GEARBOX_AT,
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

#endif
