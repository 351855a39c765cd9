/*
 * race_grid.cpp: where the grid slots of a race are: the course layout's
 * grid table and the slot each car's entry names. No float arithmetic, so
 * both builds share it.
 */
#include <stdio.h>

#include "sim/ai/course/course_layout.h"
#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager_local.h"

// Finds grid data by following guest addresses, from the course through its data to the surface
// record, and from a car through its context to its entry. race_message_grid_slot joins the two
// paths: the entry names the slot, the table supplies its 16 bytes. A missing course, data or
// surface gives 0, which callers take as no table or no length.
uint32_t race_grid_table(uint32_t course)
{
    if (course == 0)
        return 0;
    uint32_t data = guest_get(course, COURSE_DATA);
    if (data == 0)
        return 0;
    uint32_t surface = guest_get(data, COURSE_DATA_SURFACE);
    if (surface == 0)
        return 0;
    int32_t variant = guest_get(course, COURSE_VARIANT);
    // A negative variant selects the surface's own grid; from 0 up it indexes the variant array,
    // so with a count of 3 only 0 to 2 are accepted.
    if (variant < 0)
        return guest_get(surface, SURFACE_GRID);
    uint32_t variants = guest_get(surface, SURFACE_VARIANTS);
    if (variants == 0 || (uint32_t)variant >= guest_get(surface, SURFACE_VARIANT_COUNT))
        return 0;
    return guest_get(variants + SURFACE_VARIANT_SIZE * (uint32_t)variant, VARIANT_GRID);
}

uint32_t race_car_entry(uint32_t car)
{
    uint32_t context = guest_get(car, CAR_CONTEXT);
    uint32_t list = guest_read_u32(context + GUEST_CONTEXT_CAR_LIST);
    uint32_t port = guest_get(car, CAR_SLOT);
    if (list == 0 || (int32_t)port >= guest_read_i32(list + GUEST_CAR_LIST_COUNT))
        return 0;
    uint32_t entries = guest_read_u32(list + GUEST_CAR_LIST_ENTRIES);
    return entries ? guest_read_u32(entries + 4u * port) : 0;
}

int32_t race_message_grid_slot(uint32_t race, uint32_t car, uint32_t cell)
{
    uint32_t entry = car ? race_car_entry(car) : 0;
    // A car without an entry, or a call without a car, falls back to slot 0.
    int32_t slot = entry ? guest_read_i32(entry + GUEST_ENTRY_FOLLOW_INDEX) : 0;
    uint32_t grid = race_grid_table(guest_get(race, RACE_COURSE));
    if (grid == 0) {
        fprintf(stderr, "sim: no grid table; car %d placed at the course origin\n",
                car ? (int)guest_get(car, CAR_SLOT) : 0);
        guest_fill(cell, 0, 16);
    } else {
        // Copied as raw 32-bit words, so the float bits stay unchanged; slot 2 is read from bytes
        // 32 to 47 of the table.
        for (uint32_t k = 0; k < 16; k += 4)
            guest_write_u32(cell + k, guest_read_u32(grid + 16u * (uint32_t)slot + k));
    }
    return slot;
}

float race_course_length(uint32_t race)
{
    uint32_t course = guest_get(race, RACE_COURSE);
    uint32_t data = course ? guest_get(course, COURSE_DATA) : 0;
    uint32_t surface = data ? guest_get(data, COURSE_DATA_SURFACE) : 0;
    return surface ? guest_get(surface, SURFACE_LENGTH) : 0.0f;
}
