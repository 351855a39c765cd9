/*
 * race_hud_events.cpp: the race's own event list turned into the race
 * display's messages once a step: the start banner and its sound when the
 * count-down reaches the followed car, the lap and section times, the
 * speed trap, and the gaps to the car ahead or behind. An event is taken
 * on the step it was posted (its frames-left count is then 2).
 */
#include "race/context/race_context_local.h"

#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

namespace {

/* The game context's race event list: {int16 id, int16 frames left,
 * int32 value} entries. */
#define HUD_EVENTS_AT 252u
#define HUD_EVENTS_COUNT_AT 2328u
#define HUD_EVENTS_MAX 256
#define HUD_EVENT_POSTED 2

enum {
    EVENT_COUNTDOWN = 4,
    EVENT_LAP_TIME = 13,
    EVENT_SECTION_TIME = 14,
    EVENT_TIME = 16,
    EVENT_GAP = 17,
    EVENT_LAP_GAP = 18,
    EVENT_SPEED = 19
};

/* What the race writes for "no time": a value just around the sign flip */
int no_value(int32_t v) { return (uint32_t)v >= 0x7FFFFFC0u && (uint32_t)v <= 0x8000007Fu; }

#define HUD_NO_TIME 359999999u

struct HudEvent {
    int16_t id, frames;
    int32_t value;
};

int32_t read_events(const RaceContext *c, HudEvent *events)
{
    uint32_t context = guest_get(race_session_guest_race(c->session), RACE_CONTEXT);
    if (!context)
        return 0;
    int32_t count = guest_read_i32(context + HUD_EVENTS_COUNT_AT);
    count = count < 0 ? 0 : count > HUD_EVENTS_MAX ? HUD_EVENTS_MAX : count;
    for (int32_t i = 0; i < count; i++) {
        uint32_t e = context + HUD_EVENTS_AT + 8u * (uint32_t)i;
        events[i].id = (int16_t)guest_read_u16(e);
        events[i].frames = (int16_t)guest_read_u16(e + 2);
        events[i].value = guest_read_i32(e + 4);
    }
    return count;
}

/* The time the step's car-0 time event carries, for the lap and section
 * messages. */
uint32_t player_time(const HudEvent *events, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (events[i].id == EVENT_TIME && (events[i].value & 15) == 0)
            return no_value(events[i].value) ? HUD_NO_TIME : (uint32_t)(events[i].value >> 6);
    return HUD_NO_TIME;
}

void follow_countdown(RaceContext *c, const HudEvent *events, int32_t count)
{
    int32_t followed = race_followed_car(c), n = 0;
    for (int32_t i = 0; i < count; i++)
        n += events[i].id == EVENT_COUNTDOWN && (events[i].value < 0 || events[i].value == followed);
    if (n > c->countdown_seen && race_session_start_countdown(c->session, followed) > 0) {
        const RacePresentHooks *h = race_present_hooks();
        if (!c->replay_playing && h->hud_show_race_start)
            h->hud_show_race_start(h->user, (RaceHud *)c->hud);
        race_sound_countdown(c);
    }
    c->countdown_seen = n;
}

} // namespace

void race_post_hud_events(RaceContext *c)
{
    if (!c || !c->hud || !c->session)
        return;
    HudEvent events[HUD_EVENTS_MAX];
    int32_t count = read_events(c, events);
    follow_countdown(c, events, count);
    const RacePresentHooks *h = race_present_hooks();
    RaceHud *hud = (RaceHud *)c->hud;
    uint32_t player = race_session_car_address(c->session, 0);
    for (int32_t i = 0; i < count; i++) {
        if (events[i].frames != HUD_EVENT_POSTED)
            continue;
        int32_t v = events[i].value, car = v & 15, m = v >> 6;
        if (events[i].id == EVENT_LAP_GAP) {
            /* the leader sees its lead over the second; the others their
             * gap to the leader */
            if (player && guest_get(player, CAR_PLACE) == 1) {
                int32_t second = race_entry_for_position(c, 2);
                if (car == second && h->hud_post_lap_gap)
                    h->hud_post_lap_gap(h->user, hud, -m, second);
            } else if (car == 0 && h->hud_post_lap_gap) {
                h->hud_post_lap_gap(h->user, hud, m, race_entry_for_position(c, 1));
            }
            continue;
        }
        if (car != 0)
            continue;
        switch (events[i].id) {
        case EVENT_SPEED:
            if (h->hud_post_speed)
                h->hud_post_speed(h->user, hud, (float)((v >> 4) & 0x3FFF) * 0.1f, c->speed_mph);
            break;
        case EVENT_LAP_TIME:
            if (h->hud_post_lap_time)
                h->hud_post_lap_time(h->user, hud, player_time(events, count));
            break;
        case EVENT_SECTION_TIME:
            if (h->hud_post_section_time)
                h->hud_post_section_time(h->user, hud, ((v >> 4) & 15) + 1, player_time(events, count));
            break;
        case EVENT_GAP:
            if (!no_value(v) && h->hud_post_gap)
                h->hud_post_gap(h->user, hud, m, (v >> 4) & 3, race_entry_for_position(c, v < 0 ? 2 : 1));
            break;
        default:
            break;
        }
    }
}
