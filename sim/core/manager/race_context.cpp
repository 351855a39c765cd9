/*
 * race_context.cpp: the race context's start: its event list, count-down
 * and lap records, and the links from its car entries to the race's cars.
 * No float arithmetic, so both builds share it.
 */
#include "sim/car/car.h"
#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager.h"
#include "sim/core/manager/race_manager_local.h"

int32_t race_car_count(uint32_t race)
{
    int32_t n = guest_read_i32(race + GUEST_RACE_CAR_COUNT);
    return n < 0 ? 0 : n > GUEST_RACE_CARS_MAX ? GUEST_RACE_CARS_MAX : n;
}

void sim_car_copy_state(uint32_t car) { sim_car_save_previous_state(car); }

void sim_race_reset_context(uint32_t context)
{
    guest_fill(context + GUEST_CONTEXT_EVENTS, 0, RACE_EVENT_LIST_SIZE);
    guest_write_u32(context + GUEST_CONTEXT_START_TIMER, SIM_RACE_START_FRAMES);
    guest_write_u32(context + GUEST_CONTEXT_COUNTDOWN, 1);
    guest_write_f32(context + GUEST_CONTEXT_MUSIC_FADE, 0.0f);
    guest_write_f32(context + GUEST_CONTEXT_MUSIC_FADE + 4, 0.0f);
    guest_write_u32(context + GUEST_CONTEXT_BEST_LAP, SIM_RACE_NO_LAP);
}

/* The context's entries in list order (at most `max`); their count. */
static int race_entries(uint32_t context, uint32_t *out, int max)
{
    uint32_t list = guest_read_u32(context + GUEST_CONTEXT_CAR_LIST);
    if (list == 0)
        return 0;
    int32_t n = guest_read_i32(list + GUEST_CAR_LIST_COUNT);
    uint32_t entries = guest_read_u32(list + GUEST_CAR_LIST_ENTRIES);
    if (n < 0 || entries == 0)
        return 0;
    if (n > max)
        n = max;
    for (int32_t i = 0; i < n; i++)
        out[i] = guest_read_u32(entries + 4u * (uint32_t)i);
    return n;
}

void sim_race_reset_lap_records(uint32_t context)
{
    guest_write_u32(context + GUEST_CONTEXT_BEST_LAP, SIM_RACE_NO_LAP);
    uint32_t entries[GUEST_RACE_CARS_MAX];
    int n = race_entries(context, entries, GUEST_RACE_CARS_MAX);
    for (int i = 0; i < n; i++)
        if (entries[i])
            guest_write_u32(entries[i] + GUEST_ENTRY_LAP_RECORD, SIM_RACE_NO_LAP);
}

void sim_race_attach_cars(uint32_t context, uint32_t race)
{
    uint32_t entries[GUEST_RACE_CARS_MAX];
    int n = race_entries(context, entries, GUEST_RACE_CARS_MAX);
    uint32_t list = guest_read_u32(context + GUEST_CONTEXT_CAR_LIST);
    int linked = 0;
    for (int i = 0; i < n; i++) {
        if (entries[i] == 0)
            break;
        guest_write_u32(entries[i] + GUEST_ENTRY_CAR, guest_race_car(race, i));
        guest_write_u8(entries[i] + GUEST_ENTRY_POP_FLAG, 0);
        guest_write_u32(entries[i] + GUEST_ENTRY_NEXT, 0);
        if (linked)
            guest_write_u32(entries[i - 1] + GUEST_ENTRY_NEXT, entries[i]);
        linked++;
    }
    if (list)
        guest_write_u32(list + GUEST_CAR_LIST_HEAD, linked ? entries[0] : 0);
}
