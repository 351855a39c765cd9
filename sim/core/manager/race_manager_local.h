/*
 * race_manager_local.h: what the race manager's files share among
 * themselves.
 */
#ifndef KIVO_SIM_CORE_MANAGER_LOCAL_H
#define KIVO_SIM_CORE_MANAGER_LOCAL_H

#include <stdint.h>

#include "sim/core/manager/race_manager_testing.h"

/* The grid table of the course's layout: the surface's own, or the layout
 * variant's when the course names one; 0 when there is none. */
uint32_t race_grid_table(uint32_t course);
/* The car's entry in its context's car list, by its port; 0 when the list
 * has none there. */
uint32_t race_car_entry(uint32_t car);
/* Message 232: the car's grid slot {x, height, z, heading} into the
 * 16-byte cell (zeros, with a diagnostic, without a grid table); answers
 * the slot index. */
int32_t race_message_grid_slot(uint32_t race, uint32_t car, uint32_t cell);

/* The race's car count, read as 0 ... 6. */
int32_t race_car_count(uint32_t race);

#define RACE_KG_TO_N 0x411CCCCCu        /* 9.799999 */
#define RACE_FRAME_STEP 0x3C888888u     /* 0.0166666657 */
#define RACE_PI 0x40490FDBu             /* added to a grid slot's heading */
#define RACE_BATTERY_START 0x8438DCu    /* f32: drive kind 7's starting charge */
/* Work area of a car start: the parameter block, the ratio work area the
 * spec build uses, and the message cells */
#define RACE_WORK_RATIOS 1536u
#define RACE_WORK_SLOT_CELL 1664u
#define RACE_WORK_START_CELLS 1680u
/* Driver parameters from the spec: the lift factors' sum / weight, and the
 * ground-effect share of the aero force / weight */
#define RACE_GROUND_EFFECT_SHARE 0x3F4CCCCCu /* 0.79999995 */

#endif
