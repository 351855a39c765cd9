/*
 * driver_layout.h: the constants and the game data the computer drivers
 * read in place. Their own record, GuestDriver inside the car's race
 * entry, and the race's fields they use are the race core's records
 * (sim/core/guest_layout.h).
 */
#ifndef KIVO_SIM_AI_DRIVER_LAYOUT_H
#define KIVO_SIM_AI_DRIVER_LAYOUT_H

#include <stdint.h>

#include "sim/ai/collide/collide_layout.h"
#include "sim/car/car_layout.h"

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
