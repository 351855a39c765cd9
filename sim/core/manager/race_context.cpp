/*
 * race_context.cpp: the race context's start: its event list, count-down
 * and lap records, and the links from its car entries to the race's cars.
 * No float arithmetic, so both builds share it.
 */
#include "sim/car/car.h"
#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager.h"
#include "sim/core/manager/race_manager_local.h"

// Sets up the records a race context keeps and ties its car entries to the race's cars.
// race_entries copies the entry addresses out of the context's car list into a local array, from
// which the lap reset, the attach and the ordering work. Attaching links the entries in list
// order; ordering relinks them by place, and does nothing until the context's mode object leads to
// a race. Car and entry counts are cut to GUEST_RACE_CARS_MAX, the size of the local arrays.
int32_t race_car_count(uint32_t race)
{
    int32_t n = guest_get(race, RACE_CAR_COUNT);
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
    // The callers pass arrays of exactly max elements, so a longer guest list is cut here rather
    // than written past their end.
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
    // An empty entry is skipped and the rest are still reset, whereas sim_race_attach_cars stops
    // at the first one.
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
        // Stopping here keeps entries[i - 1] non-zero whenever linked is set. With entries A, B,
        // 0, D the list becomes A, B, and D is not touched.
        if (entries[i] == 0)
            break;
        guest_write_u32(entries[i] + GUEST_ENTRY_CAR, guest_race_car(race, i));
        guest_write_u8(entries[i] + GUEST_ENTRY_POP_FLAG, 0);
        // Each entry starts as the end of the list; the next pass overwrites this link if another
        // entry follows.
        guest_write_u32(entries[i] + GUEST_ENTRY_NEXT, 0);
        if (linked)
            guest_write_u32(entries[i - 1] + GUEST_ENTRY_NEXT, entries[i]);
        linked++;
    }
    if (list)
        guest_write_u32(list + GUEST_CAR_LIST_HEAD, linked ? entries[0] : 0);
}

void sim_race_order_cars(uint32_t context)
{
    uint32_t mode = guest_read_u32(context + GUEST_CONTEXT_MODE_OBJECT);
    uint32_t race = mode ? guest_read_u32(mode + GUEST_MODE_RACE) : 0;
    if (race == 0)
        return;
    int32_t n = race_car_count(race);
    /* ranked by place, equal places by index: a stable insertion sort */
    int32_t order[GUEST_RACE_CARS_MAX];
    for (int32_t i = 0; i < n; i++) {
        uint8_t place = guest_get(guest_race_car(race, i), CAR_PLACE);
        int32_t j = i;
        // The strict comparison leaves equal places in index order. Places 2, 1, 2 for cars 0, 1,
        // 2 give the order 1, 0, 2.
        while (j > 0 && guest_get(guest_race_car(race, order[j - 1]), CAR_PLACE) > place) {
            order[j] = order[j - 1];
            j--;
        }
        order[j] = i;
    }
    // The order holds car indices and includes cars without an entry, which only the linked list
    // below leaves out.
    for (int32_t k = 0; k < n; k++)
        guest_set(race, RACE_CAR_ORDER, (uint32_t)k, (uint32_t)order[k]);

    uint32_t entries[GUEST_RACE_CARS_MAX];
    int m = race_entries(context, entries, GUEST_RACE_CARS_MAX);
    uint32_t list = guest_read_u32(context + GUEST_CONTEXT_CAR_LIST);
    uint32_t prev = 0;
    for (int32_t k = 0; k < n; k++) {
        if (order[k] >= m || entries[order[k]] == 0)
            continue; /* a car without an entry stays out of the list */
        uint32_t e = entries[order[k]];
        guest_write_u32(e + GUEST_ENTRY_NEXT, 0);
        if (prev)
            guest_write_u32(prev + GUEST_ENTRY_NEXT, e);
        else if (list)
            guest_write_u32(list + GUEST_CAR_LIST_HEAD, e);
        prev = e;
    }
    // No ranked car had an entry, so the head is cleared instead of keeping an earlier list.
    if (prev == 0 && list)
        guest_write_u32(list + GUEST_CAR_LIST_HEAD, 0);
}

/* Stand-ins: the race's music follows the count-down and the finish
 * itself, and pit requests are taken but never served. */
void sim_race_set_music_mode(uint32_t context, int32_t type)
{
    (void)context;
    (void)type;
}

void sim_race_update_music_cue(uint32_t context) { (void)context; }

void sim_race_update_pit_lane(uint32_t race, uint32_t car)
{
    (void)race;
    (void)car;
}
