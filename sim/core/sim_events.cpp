/*
 * sim_events.cpp: the race event queue in guest memory.
 *
 * The queue is the game's RaceEventList: entries kept compact and in
 * posting order, a count, and a pending-count byte per id for the ids
 * below 28 that the game watches without walking the list. The byte for
 * an id is raised by every post of that id and lowered by every removal,
 * so it follows the number of its entries (saturating at 255). Higher or
 * negative ids have no byte; "+2056 + id" would run into the entry count
 * at +2084 or below into the entries, so they post and take without one.
 */
#include <stdio.h>

#include "sim/core/guest_layout.h"
#include "sim/core/race_core.h"

static uint32_t sim_event_at(uint32_t list, int i) { return list + RACE_EVENTS_ENTRIES + RACE_EVENT_SIZE * (uint32_t)i; }

static int sim_events_count(uint32_t list)
{
    int32_t n = guest_read_i32(list + RACE_EVENTS_COUNT);
    return n < 0 || n > RACE_EVENTS_MAX ? 0 : n;
}

static void sim_events_pending_add(uint32_t list, int16_t id, int delta)
{
    if (id < 0 || id >= RACE_EVENTS_PENDING_IDS)
        return;
    uint32_t at = list + RACE_EVENTS_PENDING + (uint32_t)id;
    int v = guest_read_u8(at) + delta;
    guest_write_u8(at, (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v));
}

/* Removes entry i of n, moving the later ones down. */
static void sim_events_remove(uint32_t list, int i, int n)
{
    sim_events_pending_add(list, guest_read_i16(sim_event_at(list, i)), -1);
    for (int k = i + 1; k < n; k++)
        guest_write_u64(sim_event_at(list, k - 1), guest_read_u64(sim_event_at(list, k)));
    guest_write_i32(list + RACE_EVENTS_COUNT, n - 1);
}

int sim_race_post_event(uint32_t list, int32_t id, int32_t value, int32_t frames)
{
    static int reported;
    if (!guest_runtime()->base)
        return 0;
    int n = sim_events_count(list);
    if (n >= RACE_EVENTS_MAX) {
        if (!reported) {
            reported = 1;
            fprintf(stderr, "sim: race event list full; event %d dropped\n", (int)id);
        }
        return 0;
    }
    uint32_t e = sim_event_at(list, n);
    guest_write_i16(e + 0, (int16_t)id);
    guest_write_i16(e + 2, (int16_t)frames);
    guest_write_i32(e + 4, value);
    guest_write_i32(list + RACE_EVENTS_COUNT, n + 1);
    sim_events_pending_add(list, (int16_t)id, 1);
    return 1;
}

int sim_race_take_event(uint32_t list, int32_t id, int32_t *value, int32_t consume)
{
    int n = sim_events_count(list);
    for (int i = 0; i < n; i++) {
        uint32_t e = sim_event_at(list, i);
        if (guest_read_i16(e) != (int16_t)id)
            continue;
        if (value)
            *value = guest_read_i32(e + 4);
        if (consume)
            sim_events_remove(list, i, n);
        return 1;
    }
    return 0;
}

void sim_race_age_events(uint32_t list)
{
    int n = sim_events_count(list);
    for (int i = 0; i < n;) {
        uint32_t e = sim_event_at(list, i);
        int16_t frames = guest_read_i16(e + 2);
        if (frames <= 0) { /* stays until taken */
            i++;
            continue;
        }
        if (--frames > 0) {
            guest_write_i16(e + 2, frames);
            i++;
            continue;
        }
        sim_events_remove(list, i, n);
        n--;
    }
}
