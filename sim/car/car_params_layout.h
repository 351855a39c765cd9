/*
 * car_params_layout.h: a car's parameter block and setup slot in guest
 * memory, field by field (typed fields as in car_layout.h).
 *
 * GuestCarParams (1536 bytes, PARAMS_) condenses a car with its fitted
 * parts and settings into bytes and 16-bit words; the spec build turns it
 * into the runtime spec. Most fields are copies of spec-database row
 * bytes; their names say what the spec build makes of them. Field types
 * are the ones the spec build reads them with (several row words are
 * stored unsigned and read signed). Its six 168-byte tyre blocks
 * (TYREBLOCK_) hold the tyre tables in bytes. CarSetupSlot (376 bytes,
 * SLOT_) is the game's record of a car's part codes and settings.
 */
#ifndef KIVO_SIM_CAR_PARAMS_LAYOUT_H
#define KIVO_SIM_CAR_PARAMS_LAYOUT_H

#include "sim/car/car_layout.h"

/* ================================================================== */
/* CarSetupSlot                                                         */

inline constexpr GuestField<uint64_t> SLOT_CAR_CODE{0};
inline constexpr GuestField<uint64_t> SLOT_TUNED_CODE{8};     /* -1 for a stock car */
inline constexpr GuestField<uint64_t> SLOT_VARIATION_CODE{16};  /* its rows are the colour variations */
inline constexpr GuestField<uint8_t> SLOT_COLOUR{24};           /* 255 none, written back as 0 */
/* part codes, one 64-bit SpecCode each; -1 none */
enum SimCarPart {
    SLOT_PART_BRAKE = 32, SLOT_PART_BRAKECONTROLLER = 40, SLOT_PART_CHASSIS = 48, SLOT_PART_ENGINE = 56,
    SLOT_PART_DRIVETRAIN = 64, SLOT_PART_GEAR = 72, SLOT_PART_SUSPENSION = 80, SLOT_PART_LSD = 88,
    SLOT_PART_FRONTTIRE = 96, SLOT_PART_REARTIRE = 104, SLOT_PART_STEER = 112, SLOT_PART_LIGHTWEIGHT = 120,
    SLOT_PART_RACINGMODIFY = 128, SLOT_PART_PORTPOLISH = 136, SLOT_PART_ENGINEBALANCE = 144,
    SLOT_PART_DISPLACEMENT = 152, SLOT_PART_COMPUTER = 160, SLOT_PART_NATUNE = 168, SLOT_PART_TURBINEKIT = 176,
    SLOT_PART_FLYWHEEL = 184, SLOT_PART_CLUTCH = 192, SLOT_PART_PROPELLERSHAFT = 200, SLOT_PART_MUFFLER = 208,
    SLOT_PART_INTERCOOLER = 216, SLOT_PART_ASCC = 224, SLOT_PART_TCSC = 232, SLOT_PART_WHEEL = 240,
    SLOT_PART_NOS = 248, SLOT_PART_WING = 256, SLOT_PART_SUPERCHARGER = 264,
};
inline constexpr GuestArray<uint16_t> SLOT_GEAR_RATIOS{272, 13}; /* 12 gears and the final drive, x 1000 */
inline constexpr GuestField<uint8_t> SLOT_TOP_SPEED{298};       /* units of 10 km/h */
inline constexpr GuestArray<uint8_t> SLOT_BRAKE_LEVEL{303, 2};
inline constexpr GuestArray<uint8_t> SLOT_LIFT{305, 2};
inline constexpr GuestArray<uint8_t> SLOT_TURBO{307, 6};
inline constexpr GuestArray<uint8_t> SLOT_CAMBER{313, 2};
inline constexpr GuestArray<uint16_t> SLOT_RIDE_HEIGHT{316, 2};
inline constexpr GuestArray<uint8_t> SLOT_TOE{320, 2};
inline constexpr GuestArray<uint8_t> SLOT_SPRING{322, 2};
inline constexpr GuestArray<uint8_t> SLOT_RATE_PERCENT{324, 2};
inline constexpr GuestArray<uint8_t> SLOT_SUSPENSION_LEVEL{326, 10};
inline constexpr GuestArray<uint8_t> SLOT_LSD{336, 6};
inline constexpr GuestField<uint8_t> SLOT_TCSC_LEVEL{342};
inline constexpr GuestArray<uint8_t> SLOT_ASCC_LEVEL{343, 4};
inline constexpr GuestField<uint8_t> SLOT_BALLAST{347};
inline constexpr GuestField<int8_t> SLOT_BALLAST_POSITION{348};
inline constexpr GuestField<int16_t> SLOT_ENGINE_OVERRIDE{350}; /* 0 none */
inline constexpr GuestField<uint8_t> SLOT_MASS_PERCENT{354};    /* default 100 */
inline constexpr GuestField<uint8_t> SLOT_TORQUE_PERCENT{355};  /* default 100 */
inline constexpr GuestArray<uint8_t> SLOT_SAVED_TYRE_KIND{352, 2}; /* front, rear; 255 none */
inline constexpr GuestField<uint8_t> SLOT_TYRE_RESTORE{357};    /* 1: put the saved kinds back; the race set-up's
                                                                 * quick tune sets it with its tyre kinds */
inline constexpr GuestField<uint8_t> SLOT_PAINT_CHOSEN{358};    /* 1: the event chose the colour */
inline constexpr GuestField<uint8_t> SLOT_NOS{359};
inline constexpr GuestField<uint8_t> SLOT_CHASSIS_OFFSET{360};

static_assert(SLOT_PART_WING == CAR_SETUP_WING_CODE, "the slot as the catalogue reads it");
static_assert(SLOT_CHASSIS_OFFSET.offset < GUEST_CAR_SETUP_SIZE, "inside a setup slot");

/* ================================================================== */
/* GuestCarParams                                                       */

inline constexpr GuestField<uint8_t> PARAMS_MARKER{0};          /* 2 once built */
inline constexpr GuestField<uint8_t> PARAMS_CATEGORY{1};        /* vehicle category; 5 engine band 4, 6 special chassis */
inline constexpr GuestField<uint8_t> PARAMS_LAYOUT_ROW{2};      /* wheel layout; 1 special chassis */
inline constexpr GuestField<uint8_t> PARAMS_ENGINE_POSITION{3};
inline constexpr GuestField<uint8_t> PARAMS_CAR_ROW_20{4};
inline constexpr GuestField<uint8_t> PARAMS_BALLAST{5};         /* kg */
inline constexpr GuestField<int8_t> PARAMS_BALLAST_POSITION{6}; /* percent from the front, 50 centre */
inline constexpr GuestField<uint8_t> PARAMS_TORQUE_PERCENT{7};
inline constexpr GuestField<uint8_t> PARAMS_MASS_PERCENT{8};
inline constexpr GuestField<int16_t> PARAMS_LENGTH{16};         /* mm */
inline constexpr GuestField<int16_t> PARAMS_FRONT_EXTENT{18};
inline constexpr GuestField<int16_t> PARAMS_REAR_EXTENT{20};
inline constexpr GuestField<int16_t> PARAMS_WIDTH{22};
inline constexpr GuestField<int16_t> PARAMS_HEIGHT{24};
inline constexpr GuestField<int16_t> PARAMS_WHEELBASE{26};
inline constexpr GuestArray<int16_t> PARAMS_TRACK{28, 2};
inline constexpr GuestField<int16_t> PARAMS_MASS{32};           /* kg, 0 = 1200 */
inline constexpr GuestField<uint8_t> PARAMS_FRONT_WEIGHT{34};   /* percent */
inline constexpr GuestField<uint8_t> PARAMS_SPECIAL_ROW{35};
inline constexpr GuestArray<uint8_t> PARAMS_INERTIA{36, 3};     /* pitch, and the two gain bases, x 100 */
inline constexpr GuestField<uint8_t> PARAMS_CG_HEIGHT{39};      /* mm */
inline constexpr GuestField<uint8_t> PARAMS_MAX_STEER{40};      /* degrees */
inline constexpr GuestField<uint8_t> PARAMS_CASTER{41};         /* degrees */
inline constexpr GuestArray<uint8_t> PARAMS_GRIP{42, 2};        /* grip scale - 900, per mille */
inline constexpr GuestField<uint8_t> PARAMS_COUNTER_STEER_ON{44};
inline constexpr GuestField<uint8_t> PARAMS_COUNTER_STEER{45};
inline constexpr GuestArray<int16_t> PARAMS_TRACK_LIMIT{48, 4}; /* front, rear outer track, mm, and two words */
inline constexpr GuestArray<uint8_t> PARAMS_COMPLIANCE{56, 2};
inline constexpr GuestField<int16_t> PARAMS_LOAD_MASS{58};      /* kg for the axle loads, 0 = the sprung weights */
inline constexpr GuestField<int16_t> PARAMS_DRAG_AREA{64};      /* x 10000, 0 = width x height */
inline constexpr GuestField<uint8_t> PARAMS_DRAG_PERCENT{66};
inline constexpr GuestArray<uint8_t> PARAMS_LIFT_PERCENT{67, 2};
inline constexpr GuestField<uint8_t> PARAMS_AERO_KIND{76};
inline constexpr GuestArray<uint8_t> PARAMS_AERO_SPEED{77, 2};  /* km/h */
inline constexpr GuestField<uint8_t> PARAMS_AERO_RATE{79};
inline constexpr GuestField<uint8_t> PARAMS_AERO_FORCE{80};
inline constexpr uint32_t PARAMS_AXLE_BLOCKS = 88;              /* 24 bytes each, front then rear */
inline constexpr uint32_t PARAMS_AXLE_BLOCK_SIZE = 24;
inline constexpr GuestArray<uint8_t> PARAMS_CAMBER{136, 2};     /* tenths of a degree */
inline constexpr GuestArray<uint8_t> PARAMS_RIDE_HEIGHT_DEFAULT{138, 2};
inline constexpr GuestArray<uint8_t> PARAMS_RATE_PERCENT{140, 2};
inline constexpr GuestArray<uint8_t> PARAMS_TOE{142, 2};        /* half mm, 128 = none */
inline constexpr GuestArray<int8_t> PARAMS_CAMBER_PER_TRAVEL{144, 2};
inline constexpr GuestArray<uint8_t> PARAMS_COMPRESSION_TRAVEL{146, 2}; /* mm */
inline constexpr GuestArray<uint8_t> PARAMS_EXTENSION_TRAVEL{148, 2};
inline constexpr GuestArray<int8_t> PARAMS_TRACK_OFFSET{150, 2};
inline constexpr GuestArray<uint8_t> PARAMS_ARM_LENGTH{152, 2}; /* cm */
inline constexpr GuestArray<int16_t> PARAMS_RIDE_HEIGHT{154, 2}; /* mm, 0 = the defaults */
inline constexpr GuestField<uint8_t> PARAMS_RIDE_ADJUST_ROW{168};
inline constexpr GuestField<uint16_t> PARAMS_ENGINE_INERTIA{184};
inline constexpr GuestField<uint16_t> PARAMS_ENGINE_DRAG{186};
inline constexpr GuestField<uint8_t> PARAMS_IDLE_RPM{188};      /* x 10 */
inline constexpr GuestField<uint8_t> PARAMS_TOP_RPM{189};       /* x 100, 0 = the last curve key */
inline constexpr GuestField<uint8_t> PARAMS_REV_LIMIT{190};     /* x 100 */
inline constexpr GuestField<uint8_t> PARAMS_CURVE_COUNT{191};   /* engine-curve points in use */
inline constexpr GuestArray<uint8_t> PARAMS_CURVE_RPM{192, 24}; /* x 100 */
inline constexpr GuestArray<int16_t> PARAMS_CURVE_TORQUE{216, 24};
inline constexpr GuestField<uint16_t> PARAMS_TORQUE_SCALE{264}; /* per mille */
inline constexpr GuestField<uint16_t> PARAMS_POWER_SCALE{266};  /* per mille, from 1000 */
inline constexpr GuestField<uint8_t> PARAMS_POWER_PERCENT{268}; /* from 100 */
inline constexpr GuestArray<uint8_t> PARAMS_RPM_DISPLAY{272, 2};
inline constexpr GuestField<uint8_t> PARAMS_FUEL_CONSUMPTION{274};
inline constexpr GuestField<uint8_t> PARAMS_BOOST_MAX{275};     /* tenths */
inline constexpr GuestArray<uint8_t> PARAMS_BOOST_SHAPE{276, 2};
inline constexpr GuestArray<uint8_t> PARAMS_BOOST_RPM{278, 2};  /* x 100 */
inline constexpr GuestArray<uint8_t> PARAMS_BOOST_PEAK{280, 2}; /* tenths */
inline constexpr GuestArray<uint8_t> PARAMS_BOOST_SECOND{282, 2};
inline constexpr GuestField<uint8_t> PARAMS_FUEL_TANK{284};
inline constexpr GuestField<uint8_t> PARAMS_POWER_BOOST{285};   /* percent */
inline constexpr GuestField<int16_t> PARAMS_POWER_BOOST_STORE{286};
inline constexpr GuestField<uint8_t> PARAMS_DRIVE_KIND{288};    /* power-band row */
inline constexpr GuestField<uint8_t> PARAMS_DRIVE_LAYOUT{296};
inline constexpr GuestField<uint8_t> PARAMS_DRIVE_VARIANT{297};
inline constexpr GuestField<uint8_t> PARAMS_DRIVE_VALUE{298};
inline constexpr GuestField<uint8_t> PARAMS_DRIVE_FORCE{299};
inline constexpr GuestArray<int16_t> PARAMS_GEAR_RATIO{312, 13}; /* x 1000: 0 reverse, 1 ... 11, the final drive */
inline constexpr GuestField<int16_t> PARAMS_FINAL_DRIVE{336};
inline constexpr GuestField<int16_t> PARAMS_RATIO_OPTION_VALUE{338};
inline constexpr GuestField<uint8_t> PARAMS_RATIO_OPTION{340};
inline constexpr GuestField<uint8_t> PARAMS_GEAR_COUNT{341};
inline constexpr GuestField<uint8_t> PARAMS_AUTO_RATIOS{342};
inline constexpr GuestField<uint8_t> PARAMS_TOP_SPEED{343};     /* units of 10 km/h, 255 = 255 km/h */
inline constexpr GuestField<uint8_t> PARAMS_TRANSMISSION{344};
inline constexpr GuestField<uint8_t> PARAMS_SHIFT_RPM{352};     /* x 10 */
inline constexpr GuestField<uint8_t> PARAMS_CLUTCH{353};
inline constexpr GuestField<uint8_t> PARAMS_CLUTCH_TORQUE{354};
inline constexpr GuestArray<int16_t> PARAMS_SLOT_INERTIA{356, 2};
inline constexpr GuestArray<uint8_t> PARAMS_LSD_CODE{360, 2};
inline constexpr GuestArray<uint8_t> PARAMS_LSD_SETTING{362, 6}; /* A front, A rear, B ..., C ... */
inline constexpr GuestArray<int16_t> PARAMS_WHEEL_INERTIA{372, 2};
inline constexpr GuestArray<uint8_t> PARAMS_BRAKE{376, 3};      /* front, rear, handbrake */
inline constexpr GuestArray<uint8_t> PARAMS_STEER_COUNT{384, 3};
inline constexpr GuestArray<uint8_t> PARAMS_STEER_TABLES{388, 36};
inline constexpr GuestArray<uint8_t> PARAMS_ANTI_LOCK{424, 2};
inline constexpr GuestArray<uint8_t> PARAMS_AID_TARGET{426, 2};
inline constexpr GuestField<uint8_t> PARAMS_ASCC_BITS{440};
inline constexpr GuestArray<uint8_t> PARAMS_ASCC{442, 6};
inline constexpr GuestArray<uint8_t> PARAMS_TCSC{448, 4};
inline constexpr GuestArray<uint8_t> PARAMS_TYRE_WIDTH{456, 2}; /* x 5 mm */
inline constexpr GuestArray<uint8_t> PARAMS_RIM{458, 2};        /* inches */
inline constexpr GuestArray<uint8_t> PARAMS_ASPECT{460, 2};
inline constexpr GuestArray<uint8_t> PARAMS_GRIP_TABLE_COUNT{462, 2};
inline constexpr GuestArray<uint8_t> PARAMS_GRIP_TABLE_KEYS{464, 8};   /* front 4, rear 4 */
inline constexpr GuestArray<uint8_t> PARAMS_GRIP_TABLE_VALUES{472, 8};
inline constexpr GuestField<uint8_t> PARAMS_REAR_TYRE_BLOCKS{480};     /* 0: the rear uses the front blocks */
inline constexpr GuestArray<int8_t> PARAMS_INCH_UP{482, 2};
inline constexpr GuestArray<uint8_t> PARAMS_WIDTH_PERCENT{484, 2};
inline constexpr GuestArray<uint8_t> PARAMS_SURFACE_TYRE{496, 24};     /* tyre kind per surface */
inline constexpr uint32_t PARAMS_TYRE_BLOCKS = 528;

static_assert(PARAMS_TYRE_BLOCKS + GUEST_SPEC_TYRES * GUEST_TYRE_BLOCK_SIZE == GUEST_CAR_PARAMS_SIZE,
              "six tyre blocks fill the block");
static_assert(PARAMS_SURFACE_TYRE.end() <= PARAMS_TYRE_BLOCKS && PARAMS_STEER_TABLES.end() == PARAMS_ANTI_LOCK.offset &&
                  PARAMS_CURVE_TORQUE.end() == PARAMS_TORQUE_SCALE.offset,
              "params fields in order");

/* The 24-byte suspension block of an axle (params +88 front, +112 rear) */
inline constexpr GuestField<uint8_t> AXLEBLOCK_SPRING{0};       /* x 100 kgf/m */
inline constexpr GuestField<uint8_t> AXLEBLOCK_ANTI_ROLL{1};    /* x 10 kgf */
inline constexpr GuestField<uint8_t> AXLEBLOCK_BUMP_RATE{2};    /* x 10000 kgf */
inline constexpr GuestField<uint8_t> AXLEBLOCK_WHEEL_MASS{3};   /* quarter kg */
inline constexpr GuestArray<uint8_t> AXLEBLOCK_COMPRESSION{4, 4}; /* speed, force of two points */
inline constexpr GuestArray<uint8_t> AXLEBLOCK_REBOUND{8, 4};
inline constexpr GuestField<uint8_t> AXLEBLOCK_BUMP_DAMPING{13};
inline constexpr GuestField<int16_t> AXLEBLOCK_TRAVEL{14};      /* mm */

static inline uint32_t guest_params_axle_block(uint32_t params, int axle)
{
    return params + PARAMS_AXLE_BLOCKS + PARAMS_AXLE_BLOCK_SIZE * (uint32_t)axle;
}

/* The 168-byte tyre block (params +528 + 168 k) */
inline constexpr GuestField<uint8_t> TYREBLOCK_GRIP_PERCENT{0}; /* 0 = 100 */
inline constexpr GuestField<uint8_t> TYREBLOCK_WEAR_PERCENT{1};
inline constexpr GuestField<uint8_t> TYREBLOCK_MAX_ANGLE{2};    /* degrees, 0 = 90 */
inline constexpr GuestArray<uint8_t> TYREBLOCK_MODEL{3, 3};     /* simple model, speed model, mode */
inline constexpr GuestField<uint8_t> TYREBLOCK_ANGLE_COUNT{8};
inline constexpr GuestField<uint8_t> TYREBLOCK_NEGATIVE_COUNT{9};
inline constexpr GuestField<uint8_t> TYREBLOCK_POSITIVE_COUNT{10};
inline constexpr GuestField<uint8_t> TYREBLOCK_LOAD_COUNT{11};
inline constexpr GuestField<uint8_t> TYREBLOCK_DRAG_COUNT{12};
inline constexpr GuestArray<uint8_t> TYREBLOCK_ANGLE_KEYS{16, 8};
inline constexpr GuestArray<uint8_t> TYREBLOCK_ANGLE_VALUES{24, 8};
inline constexpr GuestArray<uint8_t> TYREBLOCK_NEGATIVE_KEYS{32, 8};
inline constexpr GuestArray<uint8_t> TYREBLOCK_POSITIVE_KEYS{40, 8};
inline constexpr GuestArray<uint8_t> TYREBLOCK_A_NEGATIVE{48, 8};
inline constexpr GuestArray<uint8_t> TYREBLOCK_A_POSITIVE{56, 8};
inline constexpr GuestArray<uint8_t> TYREBLOCK_B_NEGATIVE{64, 8};
inline constexpr GuestArray<uint8_t> TYREBLOCK_B_POSITIVE{72, 8};
inline constexpr GuestArray<uint8_t> TYREBLOCK_DRAG_KEYS{80, 6};
inline constexpr GuestArray<uint8_t> TYREBLOCK_DRAG_VALUES{86, 6};
inline constexpr GuestArray<uint8_t> TYREBLOCK_LOAD_KEYS{92, 4};
inline constexpr GuestArray<uint8_t> TYREBLOCK_LOAD_VALUES{96, 4};
inline constexpr GuestArray<uint8_t> TYREBLOCK_SURFACE_GRIP{100, 24}; /* percent, 0 = the base */
/* +100 ... +131 are defaulted from block 0 where they are 0 */
inline constexpr GuestArray<uint8_t> TYREBLOCK_DEFAULTED{100, 32};

static_assert(TYREBLOCK_DEFAULTED.end() <= GUEST_TYRE_BLOCK_SIZE, "inside a tyre block");

static inline uint32_t guest_params_tyre_block(uint32_t params, int k)
{
    return params + PARAMS_TYRE_BLOCKS + GUEST_TYRE_BLOCK_SIZE * (uint32_t)k;
}

#endif
