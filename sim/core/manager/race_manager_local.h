/*
 * race_manager_local.h: what the race manager's files share among
 * themselves.
 */
#ifndef KIVO_SIM_CORE_MANAGER_LOCAL_H
#define KIVO_SIM_CORE_MANAGER_LOCAL_H

#include <stdint.h>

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

#endif
