/*
 * race_monitor.cpp: the race session's side of the V-Uvid race monitor.
 * While the player's computer driver drives and no replay plays, the
 * monitor lives over the race: each frame it gets the standings read
 * from the running race and the pad, and its orders go to the race as
 * race signals of the player's port. The values copied into the
 * standings are the monitor's to read; they are taken as they stand.
 */
#include "race/context/race_context_local.h"

#include "sim/ai/driver/control_layout.h"
#include "sim/ai/driver/driver_control.h"
#include "sim/car/car.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_driver_layout.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"
#include "sim/core/manager/race_manager.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* guest race: the split times (int32, 24 bytes a split), the split's
 * record count, the car of each record (6 bytes a split) */
const uint32_t kSplitTimes = 52716u;
const uint32_t kSplitCounts = 54284u;
const uint32_t kSplitCars = 54412u;
const int32_t kSplitsMax = 64;   /* the time table ends at the count bytes */
const int32_t kSplitRecords = 6; /* records of a split */
/* guest race: per-car values copied for the monitor */
const uint32_t kRaceCarValue = 55780u;
const uint32_t kRaceSplitValues = 55792u;
const uint32_t kRaceSplitBytes = 55840u;
/* race-mode entry words the monitor shows */
const uint32_t kEntryModeValues = 4584u;
/* the course record's chain from the race's course: +4, +220, then the float at +20 */
const uint32_t kCourseLink = 4u, kCourseRecord = 220u, kCourseValue = 20u;
const uint32_t kContactStride = 52u;
const uint8_t kFlagPitRequest = 0x08u, kFlagInPitBox = 0x10u;

const RacePresentHooks *hooks() { return race_present_hooks(); }

int32_t race_message_of(const RaceContext *c, uint32_t race, int32_t id, uint32_t car)
{
    return c->native_float ? sim_race_message_nf(race, id, car, 0, 0, 0, 0, 0, NULL)
                           : sim_race_message(race, id, car, 0, 0, 0, 0, 0, NULL);
}

/* A car's drawn state on the monitor: 3 in its pit box, 2 out of fuel,
 * 5 stopped off the road (every wheel on a flagged surface), 0 stopped,
 * 4 running. */
int32_t car_state(uint32_t car, int finished)
{
    uint8_t flags = guest_get(car, CAR_RACE_FLAGS);
    if (guest_get(car, CAR_AI_MODE) != 0 && (flags & kFlagInPitBox))
        return 3;
    if (guest_get(car, CAR_TANK_CAPACITY) > 0.0f && guest_get(car, CAR_FUEL) <= 0.0f)
        return 2;
    if (finished || guest_get(car, CAR_LIMIT_COUNTDOWN) == 0) {
        for (uint32_t w = 0; w < 4; w++)
            if (!sim_course_surface_flag(car + CAR_CONTACTS_AT + kContactStride * w))
                return 0;
        return 5;
    }
    return 4;
}

/* The time of official car `index` at split k, 0 when it has none. */
int split_time(uint32_t race, int32_t k, int32_t index, int32_t *time)
{
    int32_t n = guest_read_u8(race + kSplitCounts + (uint32_t)k);
    if (n > kSplitRecords)
        n = kSplitRecords;
    for (int32_t j = 0; j < n; j++)
        if (guest_read_u8(race + kSplitCars + 6u * (uint32_t)k + (uint32_t)j) == (uint32_t)index) {
            *time = guest_read_i32(race + kSplitTimes + 24u * (uint32_t)k + 4u * (uint32_t)j);
            return 1;
        }
    return 0;
}

/* The car gains on the car ahead: its gap at the last split is smaller
 * than at the split before, both gaps at least 1 ms. */
int32_t closing_flag(const RaceContext *c, uint32_t race, const MonitorSnapshotEntry *e,
                     const MonitorSnapshotEntry *ahead)
{
    uint32_t car = race_session_car_address(c->session, e->car);
    if (!car || guest_get(car, CAR_LAPS) == 0)
        return 0;
    int32_t low = (int32_t)(guest_read_u32(car + CAR_LAPS.offset) << 8) >> 8;
    if (low == 1)
        return 0;
    int32_t v = race_message_of(c, race, SIM_MSG_SPLITS, car);
    int32_t k = (int32_t)guest_read_u8(car + CAR_LAPS.offset + 2u) - 1;
    int32_t first = 0;
    for (int gap_index = 0; gap_index < 2; gap_index++, k--) {
        if (k < 0)
            k = v - 1;
        if (k < 0 || k >= kSplitsMax || guest_read_u8(race + kSplitCounts + (uint32_t)k) < 1)
            return 0;
        int32_t mine, theirs;
        if (!split_time(race, k, e->car, &mine) || !split_time(race, k, ahead->car, &theirs))
            return 0;
        int32_t gap = (int32_t)((uint32_t)mine - (uint32_t)theirs);
        if (gap_index == 0) {
            if (gap < 1)
                return 0;
            first = gap;
        } else {
            return gap >= 1 && first < gap;
        }
    }
    return 0;
}

void fill_entry(const RaceContext *c, uint32_t race, int32_t i, const RaceCarStatus *s, MonitorSnapshotEntry *e)
{
    uint32_t car = race_session_car_address(c->session, i), entry = race_session_entry_address(c->session, i);
    e->car = i;
    e->marker = guest_read_i32(entry + GUEST_ENTRY_FOLLOW_INDEX);
    memcpy(e->name, c->car_names[i], strnlen(c->car_names[i], sizeof e->name - 1));
    e->laps = s->lap;
    e->last_lap_ms = s->entry_value;
    e->best_lap_ms = s->best_lap;
    e->gap_ms = guest_read_i32(entry + kEntryModeValues);
    e->laps_behind = guest_read_i32(entry + kEntryModeValues + 4u);
    e->pit_stops = guest_read_u16(race + kRaceCarValue + 2u * (uint32_t)i);
    e->icon = car_state(car, s->finished);
    e->in_pit = e->icon == 3;
    e->lap_counter = guest_get(car, CAR_LAPS);
    e->lap_distance = guest_get(car, CAR_DISTANCE);
    for (uint32_t k = 0; k < 3; k++)
        e->stop_laps[k] = guest_read_i16(race + kRaceSplitValues + 2u * k + 8u * (uint32_t)i);
    for (uint32_t k = 0; k < 6; k++)
        e->stop_compounds[k] = guest_read_u8(race + kRaceSplitBytes + k + 8u * (uint32_t)i);
}

float course_value(uint32_t race)
{
    uint32_t course = guest_get(race, RACE_COURSE);
    uint32_t link = course ? guest_read_u32(course + kCourseLink) : 0;
    uint32_t record = link ? guest_read_u32(link + kCourseRecord) : 0;
    return record ? guest_read_f32(record + kCourseValue) : 0.0f;
}

void build_snapshot(RaceContext *c, MonitorSnapshot *snap)
{
    memset(snap, 0, sizeof *snap);
    uint32_t race = race_session_guest_race(c->session);
    int32_t count = race_session_official_count(c->session);
    if (count > RACE_MONITOR_CARS)
        count = RACE_MONITOR_CARS;
    int32_t place[RACE_MONITOR_CARS];
    for (int32_t i = 0; i < count; i++) {
        RaceCarStatus s;
        if (!race_session_car_status(c->session, i, &s))
            continue;
        place[snap->count] = s.place;
        fill_entry(c, race, i, &s, &snap->entries[snap->count++]);
    }
    /* best first; equal places keep their order */
    for (int32_t i = 0; i + 1 < snap->count; i++) {
        int32_t best = i;
        for (int32_t j = i + 1; j < snap->count; j++)
            if (place[j] < place[best])
                best = j;
        if (best != i) {
            MonitorSnapshotEntry e = snap->entries[i];
            snap->entries[i] = snap->entries[best];
            snap->entries[best] = e;
            int32_t p = place[i];
            place[i] = place[best];
            place[best] = p;
        }
    }
    for (int32_t i = 1; i < snap->count; i++)
        snap->entries[i].pace_up = closing_flag(c, race, &snap->entries[i], &snap->entries[i - 1]);

    uint32_t car0 = race_session_car_address(c->session, 0);
    RaceCarStatus s0;
    snap->race_time_ms = (int32_t)(guest_get(race, RACE_CLOCK) / 3);
    snap->total_laps = race_session_car_status(c->session, 0, &s0) ? s0.laps_total : 0;
    if (car0) {
        snap->pace = guest_get(guest_car_ai_driver(car0), DRIVER_PACE_LEVEL);
        snap->overtake = guest_get(guest_car_ai_driver(car0), DRIVER_OVERTAKE_ORDER);
        snap->pit_in = (guest_get(car0, CAR_RACE_FLAGS) & kFlagPitRequest) != 0;
    }
    snap->lap_length = course_value(race);
    snap->imperial = c->speed_mph == 1;
    const RacePresentHooks *h = hooks();
    uint32_t followed = race_session_car_address(c->session, race_followed_car(c));
    snap->pit_phase = followed && h->pit_get_stop_phase ? h->pit_get_stop_phase(h->user, followed) : 0;
}

void destroy_monitor(RaceContext *c)
{
    const RacePresentHooks *h = hooks();
    if (c->race_monitor && h->raceui_monitor_destroy)
        h->raceui_monitor_destroy(h->user, c->race_monitor);
    c->race_monitor = NULL;
    c->race_monitor_tried = 0;
}

} // namespace

int32_t race_vuvid_mode(const RaceContext *c)
{
    if (!c || !c->session)
        return 0;
    uint32_t context = guest_get(race_session_guest_race(c->session), RACE_CONTEXT);
    uint32_t player = context ? guest_read_u32(context + GUEST_CONTEXT_MODE_OBJECT) : 0;
    return player ? guest_read_i32(player + PLAYER_VUVID_SHOWN) : 0;
}

void race_vuvid_order(void *owner, int32_t type, int32_t value)
{
    RaceContext *c = (RaceContext *)owner;
    uint32_t car = c && c->session ? race_session_car_address(c->session, 0) : 0;
    if (car)
        sim_ai_request_race_signal(race_session_guest_race(c->session), guest_get(car, CAR_SLOT), type, value);
}

void race_monitor_sound(void *owner, int32_t kind)
{
    RaceContext *c = (RaceContext *)owner;
    if (c)
        race_sound_menu_se(c, kind == 2 ? "cursor" : kind == 6 ? "ok" : "disable");
}

void race_update_vuvid_monitor(RaceContext *c, float dt)
{
    if (!c)
        return;
    if (c->session) {
        int32_t mode = race_vuvid_mode(c);
        c->spectator_race = mode == 1 || mode == 3;
    }
    if (!c->session || !c->spectator_race || c->replay_playing) {
        destroy_monitor(c);
        return;
    }
    const RacePresentHooks *h = hooks();
    if (!c->race_monitor && !c->race_monitor_tried && h->raceui_monitor_create) {
        c->race_monitor_tried = 1;
        c->race_monitor =
            h->raceui_monitor_create(h->user, c->disc, race_vuvid_order, race_monitor_sound,
                                     race_monitor_draw_widget, c, 0);
        if (c->race_monitor && getenv("KIVO_RACE_VUVID_MONITOR"))
            c->buttons_pressed |= 1u;
    }
    if (!c->race_monitor)
        return;
    MonitorSnapshot snapshot;
    build_snapshot(c, &snapshot);
    if (h->raceui_monitor_update)
        h->raceui_monitor_update(h->user, c->race_monitor, &snapshot, c->buttons_pressed, c->buttons_held, dt);
    c->buttons_pressed = 0;
}

void race_draw_vuvid_screens(RaceContext *c)
{
    const RacePresentHooks *h = hooks();
    if (c->race_monitor && h->raceui_monitor_draw) {
        h->raceui_monitor_draw(h->user, c->race_monitor);
        /* the monitor's caption along the foot of the screen */
        if (c->hud && h->hud_draw_caption_strip && h->raceui_monitor_caption)
            h->hud_draw_caption_strip(h->user, (RaceHud *)c->hud, h->raceui_monitor_caption(h->user, c->race_monitor),
                                      h->raceui_monitor_strength ? h->raceui_monitor_strength(h->user, c->race_monitor)
                                                                 : 0.0f);
    }
    if (c->pit_menu && h->raceui_pitmenu_draw)
        h->raceui_pitmenu_draw(h->user, c->pit_menu);
}

void race_free_vuvid_screens(RaceContext *c)
{
    const RacePresentHooks *h = hooks();
    destroy_monitor(c);
    if (c->pit_menu && h->raceui_pitmenu_destroy)
        h->raceui_pitmenu_destroy(h->user, c->pit_menu);
    c->pit_menu = NULL;
    c->pit_menu_tried = 0;
    c->pit_menu_car = 0;
    c->pit_menu_touched = 0;
}
