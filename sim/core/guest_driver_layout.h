/*
 * guest_driver_layout.h: GuestDriver, the computer driver's 240-byte record
 * inside a car's race entry (GuestCar +20 ... +259, guest_car_ai_driver),
 * field by field (decimal offsets from the record; a car offset is 20
 * more).
 *
 * The computer drivers (sim/ai/driver) keep it; the pace signal writes its
 * pace level and scales, and the car simulation reads the braking-segment
 * flag, the pace level and the rev-limit scale. Its last three words are
 * the car's links to its race, itself and the race's line holder, set at
 * race start for every car.
 */
#ifndef KIVO_SIM_GUEST_DRIVER_LAYOUT_H
#define KIVO_SIM_GUEST_DRIVER_LAYOUT_H

#include <stdint.h>

#include "sim/core/guest_field.h"

/* The rate controller's memories of the last frame */
inline constexpr GuestField<float> DRIVER_LAST_STEER_ERROR{0};
inline constexpr GuestField<float> DRIVER_LAST_YAW_ERROR{4};
inline constexpr GuestField<float> DRIVER_LAST_TRACK_ANGLE{8};  /* line against velocity */
inline constexpr GuestField<float> DRIVER_LAST_LINE_ERROR{12};  /* sideways, clamped */
inline constexpr GuestField<float> DRIVER_LAST_HEADING_ANGLE{16}; /* line against heading */

/* Line following */
inline constexpr GuestField<float> DRIVER_THROTTLE_VELOCITY{20}; /* the throttle response's velocity */
inline constexpr GuestField<int16_t> DRIVER_HOLD_FRAMES{24};    /* no line change while above 0 */
inline constexpr GuestField<uint8_t> DRIVER_START_KIND{26};     /* 0 standing, else rolling */
inline constexpr GuestField<uint8_t> DRIVER_MANOEUVRE{27};      /* 0 forward, 1 reversing out, 2 turning */
inline constexpr GuestField<uint8_t> DRIVER_LINE_KIND{28};      /* the current line; DRIVER_LINE_KIND_APART has no
                                                                 * car-to-car contact */
#define DRIVER_LINE_KIND_APART 4                                /* the pit lane */
inline constexpr GuestField<uint8_t> DRIVER_SEGMENT{29};        /* the point the driver heads for */
inline constexpr GuestField<uint8_t> DRIVER_CLASS{30};          /* turn byte behind the car; 3 and 4 braking */
inline constexpr GuestField<uint8_t> DRIVER_NEXT_CLASS{31};     /* turn byte ahead */
inline constexpr GuestField<uint8_t> DRIVER_SPEED_LIMITED{32};  /* a fixed line speed or the pit limit applies */
inline constexpr GuestField<uint8_t> DRIVER_PREVIOUS_KIND{33};  /* the line being blended out */
inline constexpr GuestField<uint16_t> DRIVER_SPEED_MODE_FRAMES{34}; /* at most 6000 */
inline constexpr GuestField<float> DRIVER_TARGET_SPEED{36};     /* m/s */
inline constexpr GuestField<float> DRIVER_NEXT_TARGET_SPEED{40};
inline constexpr GuestField<float> DRIVER_BLEND{44};            /* 1: all previous line */

/* The outputs, rebuilt every frame, and the gearbox */
inline constexpr GuestField<float> DRIVER_STEER{48};
inline constexpr GuestField<float> DRIVER_THROTTLE{52};
inline constexpr GuestField<float> DRIVER_BRAKE{56};
inline constexpr GuestField<int16_t> DRIVER_GEAR_HOLD{60};      /* 12 on partial throttle */
inline constexpr GuestField<uint8_t> DRIVER_GEAR_REQUEST{62};   /* 1 reverse */
inline constexpr GuestField<uint8_t> DRIVER_GRID_PHASE{63};     /* the grid revs: 1 rising, 0 falling */
inline constexpr GuestField<uint8_t> DRIVER_GEAR_LIMIT{64};     /* for the next segment, DRIVER_NO_GEAR_LIMIT none */
#define DRIVER_NO_GEAR_LIMIT 255
inline constexpr GuestField<uint8_t> DRIVER_BRAKING_SEGMENT{65}; /* 1 while braking for a slower next segment; the
                                                                 * car's stability aid scales its yaw thresholds */
inline constexpr GuestField<uint8_t> DRIVER_BRAKING_STATE{67};  /* 0 free, 1 2 braking, 3 4 5 sliding */

/* Traffic */
inline constexpr GuestField<float> DRIVER_URGE{68};             /* closing urge 0 ... 1 of this frame */
inline constexpr uint32_t DRIVER_NEIGHBOUR_FLAGS = 72;          /* eight int8 flags 0, 1, 2, by NEIGHBOUR_* */
inline constexpr GuestField<uint8_t> DRIVER_BYTE_80{80};       /* cleared at the start; nothing lifted reads it */
inline constexpr GuestField<int8_t> DRIVER_FOLLOWED{81};        /* port closed on within 5 m, -1 none */
inline constexpr GuestField<uint8_t> DRIVER_MODE_TIMER{82};     /* frames left after an AI mode change */
#define DRIVER_MODE_TIMER_START 120
inline constexpr GuestField<uint8_t> DRIVER_NEAREST_AHEAD{83};  /* port, 255 none */
inline constexpr GuestField<float> DRIVER_LATERAL_OFFSET{84};   /* from the line, m; cleared by an immediate line switch */
inline constexpr GuestField<float> DRIVER_ROOM_NEGATIVE{88};    /* to the nearest car alongside */
inline constexpr GuestField<float> DRIVER_ROOM_POSITIVE{92};
inline constexpr GuestField<float> DRIVER_GAP_AHEAD{96};
inline constexpr GuestField<float> DRIVER_CLOSING_SPEED{100};
inline constexpr GuestField<uint16_t> DRIVER_RANDOM{104};       /* 15-bit value */
inline constexpr GuestField<uint8_t> DRIVER_CHAIN{106};         /* cars in the follow chain ahead */
inline constexpr GuestField<uint8_t> DRIVER_MANOEUVRE_HOLD{107}; /* frames before the next change */

/* The neighbour flags, by where the other car is */
#define NEIGHBOUR_AHEAD 0
#define NEIGHBOUR_AHEAD_NEGATIVE 1
#define NEIGHBOUR_AHEAD_POSITIVE 2
#define NEIGHBOUR_ALONGSIDE_NEGATIVE 3
#define NEIGHBOUR_ALONGSIDE_POSITIVE 4
#define NEIGHBOUR_BEHIND_NEGATIVE 5
#define NEIGHBOUR_BEHIND_POSITIVE 6
#define NEIGHBOUR_BEHIND 7

/* The pace signal (the player's orders to the assisting driver) */
inline constexpr GuestField<uint8_t> DRIVER_PACE_LEVEL{109};    /* 0 ... 4; the traction aid's table index */
inline constexpr GuestField<uint8_t> DRIVER_OVERTAKE_ORDER{110}; /* nonzero: overtake */
inline constexpr GuestField<uint8_t> DRIVER_REV_SCALE{111};     /* rev limit x / 128 of the pace level */
inline constexpr GuestField<float> DRIVER_PACE_BRAKING_SCALE{112}; /* the pace level's braking scale */
inline constexpr GuestField<float> DRIVER_PACE_CORNER_SCALE{116};  /* and its corner-speed scale */

/* Experience: the DriverSkillBlock, four groups of eight saturating
 * uint16 counters, and the skill factors made from it (1.0 at race start) */
inline constexpr uint32_t DRIVER_SKILL_BLOCK = 120;
#define SKILL_BLOCK_SIZE 64u
#define SKILL_A 0u
#define SKILL_B 16u
#define SKILL_C 32u
#define SKILL_D 48u
inline constexpr GuestField<float> DRIVER_PACE{184};            /* scales every corner speed */
inline constexpr GuestField<float> DRIVER_BRAKING{188};         /* scales the braking capability */
inline constexpr GuestField<float> DRIVER_TRAFFIC{192};         /* scales the slow-down in traffic */

/* The car's links */
inline constexpr GuestField<uint32_t> DRIVER_RACE{228};
inline constexpr GuestField<uint32_t> DRIVER_CAR{232};
inline constexpr GuestField<uint32_t> DRIVER_HOLDER{236};       /* the race's GuestLineHolder */

static_assert(DRIVER_SKILL_BLOCK + SKILL_BLOCK_SIZE == DRIVER_PACE.offset, "the skill block, then its factors");
#define GUEST_DRIVER_SIZE 240u

static_assert(DRIVER_HOLDER.offset + 4 == GUEST_DRIVER_SIZE, "the links end the record");

#endif
