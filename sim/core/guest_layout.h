/*
 * guest_layout.h: the game's race records in guest memory, by byte offset.
 *
 * The records are the game's own. It gathers the maps every library of
 * the lifted race reads, one header a record:
 *   GuestRace           the race work area (guest_race_layout.h);
 *   GuestCar            a car's race entry (guest_car_layout.h), with its
 *                       wheels and contacts (guest_car_wheel_layout.h) and
 *                       the computer driver's record (guest_driver_layout.h);
 *   GuestCarSpec        a car's runtime spec (guest_car_spec_layout.h);
 *   GuestDriverParams   a port's driver parameters
 *                       (guest_driver_params_layout.h);
 * and lays out here the race core's own: the race context the race points
 * to (GuestRaceContext) with the car list, the race-mode object and the
 * event queue, and one car entry (GuestCarEntry) per official car. Their
 * offsets are decimal where the game's layout is usually read in decimal
 * and hex where it is hex-shaped.
 */
#ifndef KIVO_SIM_GUEST_LAYOUT_H
#define KIVO_SIM_GUEST_LAYOUT_H

#include <stdint.h>

#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_car_spec_layout.h"
#include "sim/core/guest_driver_params_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_field.h"

/* Record sizes */
#define GUEST_CAR_ENTRY_SIZE 13792u
#define GUEST_CAR_SETUP_SIZE 376u
#define GUEST_ENGINE_CONDITION_SIZE 32u
#define RACE_EVENT_LIST_SIZE 2088u
#define DRIVER_CONTROLS_SIZE 32u
#define DRIVER_MAILBOX_SIZE 32u
#define GUEST_WHEEL_LAYOUT_SIZE 84u

/* ------------------------------------------------------------------ */
/* GuestRaceContext                                                     */

#define GUEST_CONTEXT_LAPS 0x0u            /* i32: laps to run, 0 = no limit */
#define GUEST_CONTEXT_SPLIT_BOOST 0x14u    /* i32: the split battle's boost level */
#define GUEST_CONTEXT_SPLIT_HANDICAP 0x18u /* i32: its handicap */
#define GUEST_CONTEXT_SPLIT_TYRE_DAMAGE 0x1Cu /* i32: its tyre damage */
#define GUEST_CONTEXT_SKILL_BLOCK 0x20u    /* the DriverSkillBlock the race session hands in */
#define GUEST_CONTEXT_CAR_LIST 0x60u       /* u32: car-list holder */
#define GUEST_CONTEXT_SETTINGS 0x70u       /* u32: the race-settings record (a raw RACE row) */
#define GUEST_CONTEXT_COURSE_ID 0x78u      /* u32: the course's database id */
#define GUEST_CONTEXT_COURSE 0x80u         /* u32: GuestCourse */
#define GUEST_CONTEXT_MODE_OBJECT 0x84u    /* u32: race-mode object, the player object of the controls */
#define GUEST_CONTEXT_EXAM 0x88u           /* i32: an examination's state, -2 at its start; with the best lap
                                            * the licence tests' progress */
#define GUEST_CONTEXT_BEST_LAP 0x8Cu       /* u32 ms */
#define GUEST_CONTEXT_COUNTDOWN 0xB8u      /* u32: 1 while the start timer runs */
#define GUEST_CONTEXT_START_TIMER 0xBCu    /* u32 frames; the drivers read it as an i32 */
#define GUEST_CONTEXT_MUSIC_FADE 0xD4u     /* f32 x 2 */
#define GUEST_CONTEXT_GHOST_OFF 0xE0u      /* i32: nonzero, no ghost; the car sound's control class reads it */
#define GUEST_CONTEXT_IMPORTED 0xF0u       /* i32: 1 when the context came from a console replay */
#define GUEST_CONTEXT_IMPORTED_SIZE 96u    /* the head a console replay stores */
#define GUEST_CONTEXT_EVENTS 0xF4u         /* RaceEventList */

/* Car-list holder */
#define GUEST_CAR_LIST_COUNT 0u            /* i32 */
#define GUEST_CAR_LIST_ENTRIES 8u          /* u32: array of entry addresses */
#define GUEST_CAR_LIST_HEAD 20u            /* u32: first entry of the linked list */

/* Race-mode object */
#define GUEST_MODE_VTABLE 0x64u
#define GUEST_MODE_RACE 0x70u
#define GUEST_MODE_SPECTATOR 0xCC0u        /* i32 x 4 */
#define GUEST_MODE_NUMBER 0xD68u           /* i32: the race mode's number */
#define GUEST_MODE_ORDINARY_RACE 0xE408u
#define GUEST_MODE_WORD_F050 0xF050u       /* i32 the car sound's control class reads */

/* ------------------------------------------------------------------ */
/* GuestCarEntry                                                        */

#define GUEST_ENTRY_NEXT 16u               /* u32: next entry, 0 = last */
#define GUEST_ENTRY_CAR 24u                /* u32: GuestCar */
#define GUEST_ENTRY_SETUP 32u              /* CarSetupSlot */
#define GUEST_ENTRY_DRIVER_WORD 408u       /* u32: 0x100 + car in licence tests */
#define GUEST_ENTRY_LAP_RECORD 4572u       /* u32 ms */
#define GUEST_ENTRY_POP_FLAG 10484u
#define GUEST_ENTRY_DRIVER 13372u          /* u32: driver object */
#define GUEST_ENTRY_FOLLOW_INDEX 13380u    /* grid slot */
#define GUEST_ENTRY_MANUAL 13384u          /* u32: manual gearbox */
#define GUEST_ENTRY_OPTION_A 13388u        /* i32: an option carried from a console replay */
#define GUEST_ENTRY_ASM 13392u             /* u32: the ASM aid (aid level 2) */
#define GUEST_ENTRY_TCS 13396u             /* u32: the TCS aid (aid level 1 or 2) */
#define GUEST_ENTRY_OPTION_FLAG 13400u     /* u32: the other cars of six-car licence tests and missions */
#define GUEST_ENTRY_OPTION_B 13404u        /* i32: an option carried from a console replay */
#define GUEST_ENTRY_ENGINE_CONDITION 13416u /* 32 bytes, all zero = none */
#define GUEST_ENTRY_OFFICIAL 13436u        /* u32: 1 for an official car */

/* ------------------------------------------------------------------ */
/* RaceEventList                                                        */

#define RACE_EVENTS_ENTRIES 8u             /* {i16 id, i16 frames left, i32 value} x 256 */
#define RACE_EVENTS_PENDING 2056u          /* u8 pending count per id below RACE_EVENTS_PENDING_IDS */
#define RACE_EVENTS_COUNT 2084u            /* i32 */
#define RACE_EVENTS_MAX 256
#define RACE_EVENTS_PENDING_IDS 28
#define RACE_EVENT_SIZE 8u

/* ------------------------------------------------------------------ */
/* Fixed addresses of the game image                                   */

#define GUEST_WHEEL_LAYOUTS 0x620478u      /* 84-byte rows; byte +1 is the wheel count */
#define GUEST_RULE_BLOCK 0x620CD8u         /* 384 rule bytes */
#define GUEST_RULE_BLOCK_SIZE 384u
#define GUEST_RIDE_ADJUST_ROWS 0x622240u   /* five 8-byte rows {k, b1 ... b7} */
#define GUEST_RIDE_ADJUST_TABLE 0x622268u  /* five 32-byte rows built from them */
#define GUEST_RIDE_ADJUST_COUNT 5
#define GUEST_COMPUTER_DRIVER 0x622B60u  /* the computer driver object */
#define GUEST_AI_SETTINGS 0x623E50u
#define GUEST_AI_TUNING 0x623FB8u
#define GUEST_DRIVER_CLASS 0x686618u
#define GUEST_SOUND_FACTORS 0x843694u      /* f32 x 4 */
#define GUEST_BRAKE_HEAT_CONSTANTS 0x845A00u /* f32 x 4 */
#define GUEST_STEER_COMPLIANCE 0x845BF0u   /* i32 x 2, f32 x 6 */

/* Game routines the race core recognises by address */
#define GUEST_FN_NOOP_A 0x389DF0u          /* known to do nothing */
#define GUEST_FN_NOOP_B 0x389DF8u
#define GUEST_FN_NOOP_C 0x38A3B0u
#define GUEST_FN_PLAYER_SLOT_32 0x426CE0u  /* the player controller's slots 32, 40 and 48 */
#define GUEST_FN_PLAYER_SLOT_40 0x426D50u
#define GUEST_FN_PLAYER_SLOT_48 0x426EA0u

/* Rule bytes, by guest address */
#define GUEST_RULE_SOUND 0x620CF4u         /* bytes 28 ... 31 of the rule block */
#define GUEST_RULE_BRAKE_HEAT 0x620D84u    /* four bytes */
#define GUEST_RULE_STEER 0x620DC5u         /* eight bytes */

/* Work areas and stack of a race session */
#define GUEST_RACE_WORK_AREA 0x1EE0000u
#define GUEST_EVALUATOR_WORK_AREA 0x1E10000u
#define GUEST_RACE_STACK 0x1EEFFC0u

#endif
