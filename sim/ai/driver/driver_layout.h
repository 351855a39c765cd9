/*
 * driver_layout.h: the computer driver's record (GuestDriver, at GuestCar
 * +20) and the game data the drivers read in place.
 */
#ifndef KIVO_SIM_AI_DRIVER_LAYOUT_H
#define KIVO_SIM_AI_DRIVER_LAYOUT_H

#include <stdint.h>

#include "sim/ai/collide/collide_layout.h"
#include "sim/car/car_layout.h"

/* The computer driver's record lies inside its car (guest_car_ai_driver,
 * with its current line kind DRIVER_LINE_KIND, in the collision layout);
 * its +228, +232 and +236 are the car's links to the race, itself and
 * the line holder. */

/* GuestDriver: the rate controller's memories of the last frame */
inline constexpr GuestField<float> DRIVER_LAST_STEER_ERROR{0};
inline constexpr GuestField<float> DRIVER_LAST_YAW_ERROR{4};
inline constexpr GuestField<float> DRIVER_LAST_TRACK_ANGLE{8};  /* line against velocity */
inline constexpr GuestField<float> DRIVER_LAST_LINE_ERROR{12};  /* sideways, clamped */
inline constexpr GuestField<float> DRIVER_LAST_HEADING_ANGLE{16}; /* line against heading */
/* GuestDriver */
inline constexpr GuestField<int16_t> DRIVER_HOLD_FRAMES{24};    /* no line change while above 0 */
inline constexpr GuestField<uint8_t> DRIVER_START_KIND{26};     /* 0 standing, else rolling */
inline constexpr GuestField<uint8_t> DRIVER_MANOEUVRE{27};      /* 0 forward, 1 reversing out, 2 turning */
inline constexpr GuestField<uint8_t> DRIVER_SEGMENT{29};        /* the point the driver heads for */
inline constexpr GuestField<uint8_t> DRIVER_CLASS{30};          /* turn byte behind the car; 3 and 4 braking */
inline constexpr GuestField<uint8_t> DRIVER_NEXT_CLASS{31};     /* turn byte ahead */
inline constexpr GuestField<uint8_t> DRIVER_SPEED_LIMITED{32};  /* a fixed line speed or the pit limit applies */
inline constexpr GuestField<uint8_t> DRIVER_PREVIOUS_KIND{33};
inline constexpr GuestField<uint16_t> DRIVER_SPEED_MODE_FRAMES{34}; /* at most 6000 */  /* the line being blended out */
inline constexpr GuestField<float> DRIVER_TARGET_SPEED{36};     /* m/s */
inline constexpr GuestField<float> DRIVER_NEXT_TARGET_SPEED{40};
inline constexpr GuestField<float> DRIVER_BLEND{44};            /* 1: all previous line */
inline constexpr GuestField<float> DRIVER_STEER{48};            /* the outputs, rebuilt every frame */
inline constexpr GuestField<float> DRIVER_THROTTLE{52};
inline constexpr GuestField<float> DRIVER_BRAKE{56};
inline constexpr GuestField<int16_t> DRIVER_GEAR_HOLD{60};      /* 12 on partial throttle */
inline constexpr GuestField<uint8_t> DRIVER_GEAR_REQUEST{62};   /* 1 reverse */
inline constexpr GuestField<uint8_t> DRIVER_GEAR_LIMIT{64};     /* for the next segment */
inline constexpr GuestField<uint8_t> DRIVER_BRAKING_SEGMENT{65};
#define DRIVER_NO_GEAR_LIMIT 255
inline constexpr GuestField<uint8_t> DRIVER_BRAKING_STATE{67};  /* 0 free, 1 2 braking, 3 4 5 sliding */
inline constexpr GuestField<uint8_t> DRIVER_MODE_TIMER{82};     /* frames */
inline constexpr GuestField<float> DRIVER_URGE{68};             /* closing urge 0 ... 1 of this frame */
#define DRIVER_NEIGHBOUR_FLAGS 72u                                /* eight int8, see below */
inline constexpr GuestField<int8_t> DRIVER_FOLLOWED{81};        /* port closed on within 5 m, -1 none */
inline constexpr GuestField<uint8_t> DRIVER_NEAREST_AHEAD{83};  /* port, 255 none */
inline constexpr GuestField<float> DRIVER_LATERAL_OFFSET{84};   /* from the line, m; cleared by an immediate line switch */
inline constexpr GuestField<float> DRIVER_ROOM_NEGATIVE{88};    /* to the nearest car alongside */
inline constexpr GuestField<float> DRIVER_ROOM_POSITIVE{92};
inline constexpr GuestField<float> DRIVER_GAP_AHEAD{96};
inline constexpr GuestField<float> DRIVER_CLOSING_SPEED{100};
inline constexpr GuestField<uint16_t> DRIVER_RANDOM{104};       /* 15-bit value */
inline constexpr GuestField<uint8_t> DRIVER_CHAIN{106};
inline constexpr GuestField<uint8_t> DRIVER_MANOEUVRE_HOLD{107}; /* frames before the next change */         /* cars in the follow chain ahead */
inline constexpr GuestField<uint8_t> DRIVER_OVERTAKE_ORDER{110}; /* the player's order to the assisting driver */
inline constexpr GuestField<float> DRIVER_VUVID_BRAKING{112};   /* the assisting driver's braking level */
inline constexpr GuestField<float> DRIVER_VUVID_PACE{116};      /* the assisting driver's pace level */
#define DRIVER_SKILL_BLOCK 120u                                  /* the car's DriverSkillBlock */
inline constexpr GuestField<float> DRIVER_PACE{184};            /* scales every corner speed */
inline constexpr GuestField<float> DRIVER_BRAKING{188};         /* scales the braking capability */
inline constexpr GuestField<float> DRIVER_TRAFFIC{192};         /* scales the slow-down in traffic */
inline constexpr GuestField<uint32_t> DRIVER_RACE{228};
inline constexpr GuestField<uint32_t> DRIVER_CAR{232};
inline constexpr GuestField<uint32_t> DRIVER_HOLDER{236};

/* GuestCar: the driver's experience (DriverSkillBlock) and its factors */
#define CAR_SKILL_BLOCK 140u               /* 64 bytes: A, B, C, D, eight uint16 each */
#define SKILL_BLOCK_SIZE 64u
#define SKILL_A 0u
#define SKILL_B 16u
#define SKILL_C 32u
#define SKILL_D 48u
inline constexpr GuestField<float> CAR_PACE{204};
inline constexpr GuestField<float> CAR_BRAKING{208};
inline constexpr GuestField<float> CAR_TRAFFIC{212};

/* GuestRace */
#define RACE_PAIR_SHARES 52244u   /* 6 x 6 float: share of car i from car j */
#define RACE_PAIR_CODES 52388u    /* 6 x 6 byte: sector code of car i about car j */
inline constexpr GuestField<uint8_t> RACE_LINK_MODE{63514}; /* 6: no car-ahead links */
inline constexpr GuestField<uint8_t> RACE_WEIGH_FRONT{108};     /* both 0: grips add, else by wheel */
inline constexpr GuestField<uint8_t> RACE_WEIGH_REAR{109};
#define RACE_SKILL_CONTEXT_BLOCK 32u       /* in the race context */
inline constexpr GuestField<uint8_t> RACE_SKILL_SWITCH{52199};
inline constexpr GuestField<uint8_t> RACE_KEEPS_SPECIAL_LINE{52193}; /* also: no line changes */
#define RACE_SPEED_LIMITS 63578u            /* km/h, + 1 for control kind 2; 0 or above 80 none */
#define RACE_START_VALUES 63608u            /* int16 s per port */
#define DRIVER_MODE_TIMER_START 120
#define RACE_CLASS_PARAM_PERCENT 63524u    /* uint8 per class */
#define RACE_CLASS_BRAKING_PERCENT 63528u
#define RACE_CLASS_PACE_PERCENT 63532u

/* GuestDriverParams (race +65572 + 4 port: its address) */
inline constexpr GuestField<float> PARAMS_BRAKING_BASE{0};      /* braking capability */
inline constexpr GuestField<float> PARAMS_THROTTLE_CUT{16};     /* per unit of grip excess */
inline constexpr GuestField<float> PARAMS_BRAKE_GAIN{20};
inline constexpr GuestField<float> PARAMS_LOOK_SPEED{24};       /* 1 / the speed of full look-ahead */
inline constexpr GuestField<float> PARAMS_LOOK_SHORT{28};       /* m */
inline constexpr GuestField<float> PARAMS_LOOK_LONG{32};
inline constexpr GuestField<float> PARAMS_SPEED_BONUS{92};      /* after a while in speed modes 1 and 2 */
inline constexpr GuestField<float> PARAMS_PIT_SPEED{100};       /* m/s */
inline constexpr GuestField<int32_t> PARAMS_BONUS_FRAMES{104};
inline constexpr GuestField<int32_t> PARAMS_CORNER_BONUS_ON{120};
inline constexpr GuestField<float> PARAMS_CORNER_BONUS_ANGLE{124};
inline constexpr GuestField<float> PARAMS_CORNER_BONUS{128};
inline constexpr GuestField<float> PARAMS_PACE_BASE{4};         /* corner speed per unit of pace */
inline constexpr GuestField<float> PARAMS_SPEED_OFFSET{8};      /* m/s */
inline constexpr GuestField<float> PARAMS_MULTIPLIER{12};        /* also the yaw-rate gain */
inline constexpr GuestField<float> PARAMS_FRONT_SHARE{88};      /* of the grip, 0 ... 1 */
inline constexpr GuestField<float> PARAMS_STEER_RATE{96};       /* radians per second */
inline constexpr GuestField<float> PARAMS_AERO_GRIP{112};
inline constexpr GuestField<float> PARAMS_EXTRA_GRIP{116};
#define PARAMS_GRIP_FACTORS 168u                                  /* float per tyre slot */
inline constexpr GuestField<float> PARAMS_CLASS_FACTOR{108};

/* The neighbour flags (0, 1, 2) at driver +72 + n */
#define NEIGHBOUR_AHEAD 0
#define NEIGHBOUR_AHEAD_NEGATIVE 1
#define NEIGHBOUR_AHEAD_POSITIVE 2
#define NEIGHBOUR_ALONGSIDE_NEGATIVE 3
#define NEIGHBOUR_ALONGSIDE_POSITIVE 4
#define NEIGHBOUR_BEHIND_NEGATIVE 5
#define NEIGHBOUR_BEHIND_POSITIVE 6
#define NEIGHBOUR_BEHIND 7

#define DRIVER_CONTROL_REFUSED 4   /* control kind that keeps its line */

/* The speed-offset byte of a point the segment tracking skips. */
#define DRIVER_MARKER_OFFSET (-128)

/* Line kinds */
#define DRIVER_KIND_NORMAL 6
#define DRIVER_KIND_SPECIAL 7

/* Game data read in place */
#define GUEST_SKILL_WEIGHTS 0x623E40u      /* eight uint8 bin weights */
#define GUEST_SKILL_ENABLED 0x623E48u
#define GUEST_SKILL_PACE 0x623E4Au         /* uint8 base, int8 slope */
#define GUEST_SKILL_BRAKING 0x623E4Cu
#define GUEST_SKILL_TRAFFIC 0x623E4Eu
#define GUEST_OPPONENT_SPREAD 0x620DE9u
#define GUEST_NO_PACE_SPREAD 0x623E5Au
#define GUEST_NO_BRAKING_SPREAD 0x623E5Bu
/* The AI settings block (from 0x623E50) as the driving reads it */
#define GUEST_LINE_BLEND_MODE 0x623E54u     /* 0 by time, 1 by distance */
#define GUEST_TRAFFIC_SLOWDOWN_ON 0x623E59u
#define GUEST_BLEND_SPEED 0x623EC4u         /* m/s sideways */
#define GUEST_TRAFFIC_SLOWDOWN 0x623EE0u    /* share */
#define GUEST_PACE_SPREAD_LOW 0x623EFCu     /* tables over the pace factor */
#define GUEST_PACE_SPREAD_HIGH 0x623F08u
#define GUEST_PACE_FOR_GRIP 0x623FA8u       /* table over the tyre grip value */
#define GUEST_BRAKING_SPREAD_LOW 0x623F2Cu  /* tables over the braking factor */
#define GUEST_BRAKING_SPREAD_HIGH 0x623F38u
/* The settings block's fields the line following reads (+ GUEST_AI_SETTINGS) */
#define SETTINGS_STEER_LEVEL 2u             /* byte: 2 and up the rate controller */
#define SETTINGS_OFFSET_FLAGS 5u            /* byte: 1 line, 2 neighbours, 4 marked surfaces */
#define SETTINGS_OFFSET_BY_SLIDE 8u         /* byte */
#define SETTINGS_RATE_GAINS 16u             /* five floats, then the damping at +44 */
#define SETTINGS_RATE_DAMPING 44u
#define SETTINGS_RATE_DERIVATIVES 48u       /* five floats */
#define SETTINGS_LINE_ERROR_CLAMP 92u
#define SETTINGS_OFFSET_GAIN 120u
#define SETTINGS_OFFSET_GAIN_SIDE 124u      /* on line kinds 3 and 4 */
#define SETTINGS_OFFSET_RATE 128u
#define SETTINGS_OFFSET_LIMIT 132u
#define SETTINGS_SLIDE_LOW 136u
#define SETTINGS_SLIDE_HIGH 140u
#define GUEST_STEER_AWAY_SURFACES 0x622430u /* int per surface kind */
#define GUEST_GRIP_EXCESS_FROM_CAR 0x620DE7u
/* the course AI records of a course without its own (64 bytes each) */
#define GUEST_COURSE_AI_DEFAULT 0x623DC0u
#define GUEST_COURSE_AI_DEFAULT_ROUGH 0x623E00u /* race kinds 2 and 3 */
#define GUEST_START_LINE_KINDS 0x624020u   /* three int32 line kinds */
#define GUEST_LINE_ALTERNATIVES 0x624030u  /* rows of six int8 kinds, -1 ends a row */
#define LINE_ALTERNATIVES_ROW 6u
#define LINE_ALTERNATIVES_ROWS 8           /* kinds from 8 on use row 6 */

#endif
