/*
 * race_pit_menu.cpp: the race session's side of the pit menu. The menu
 * is made on the race's first frame and kept to its end; it opens for
 * every stop the lifted race asks the followed car's menu for, with the
 * options the race offers, and its answer goes back to the race.
 * KIVO_RACE_PIT drives it for tests: two pit orders to the monitor after
 * 8 s, then the listed key codes into the open menu.
 */
#include "race/context/race_context_local.h"

#include "sim/ai/driver/control_layout.h"
#include "sim/ai/driver/driver_control.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

#include <stdlib.h>
#include <string.h>

namespace {

/* guest race: the current front and rear compound of each car (bytes) */
const uint32_t kRaceCompounds = 64288u;
/* the player object's record of the driver option and its word */
const uint32_t kPlayerDriverRecord = 108u, kDriverOptionWord = 2416u;
/* the prepared car record's owned-tyre bits: 13 a side from bit 64 */
const uint32_t kOwnedTyreBits = 1164u, kOwnedTyreFirst = 64u, kOwnedTyreSide = 13u;

/* KIVO_RACE_PIT's clocks and counts run for the whole program */
double g_order_clock, g_key_clock;
int32_t g_orders_sent, g_keys_sent;

const RacePresentHooks *hooks() { return race_present_hooks(); }

void pit_sound(void *owner, const char *name)
{
    RaceContext *c = (RaceContext *)owner;
    if (c && name)
        race_sound_menu_se(c, name);
}

/* The front (side 0) or rear (side 1) tyres a car record owns, bit c for
 * compound c. */
uint32_t owned_tyres(const FullCarRecord *car, uint32_t side)
{
    const uint8_t *bits = (const uint8_t *)car + kOwnedTyreBits;
    uint32_t mask = 0;
    for (uint32_t i = 0; i < kOwnedTyreSide; i++) {
        uint32_t bit = kOwnedTyreFirst + kOwnedTyreSide * side + i;
        mask |= (uint32_t)((bits[bit >> 3] >> (bit & 7)) & 1) << i;
    }
    return mask;
}

/* The i-th key code of KIVO_RACE_PIT (after its ':' and then each ','),
 * 0 when it has fewer. */
int key_code(const char *keys, int32_t index, int *code)
{
    const char *p = strchr(keys, ':');
    for (int32_t i = 0; p && i < index; i++)
        p = strchr(p + 1, ',');
    if (!p)
        return 0;
    *code = (int)strtol(p + 1, NULL, 10);
    return 1;
}

void drive_test_switch(RaceContext *c, float dt, const char *keys)
{
    const RacePresentHooks *h = hooks();
    if (c->race_monitor && g_orders_sent < 2) {
        g_order_clock += dt;
        if (g_order_clock > 8.0) {
            race_vuvid_order(c, SIGNAL_PIT, 1);
            g_orders_sent++;
        }
    }
    if (!c->pit_menu || !h->raceui_pitmenu_is_open || !h->raceui_pitmenu_is_open(h->user, c->pit_menu))
        return;
    if (c->pit_menu_touched == 0)
        c->pit_menu_touched = 1;
    g_key_clock += dt;
    int code;
    if (g_key_clock > 1.0 + 0.4 * g_keys_sent && key_code(keys, g_keys_sent, &code)) {
        if (h->raceui_pitmenu_key)
            h->raceui_pitmenu_key(h->user, c->pit_menu, code);
        g_keys_sent++;
    }
}

void fill_params(const RaceContext *c, int32_t car_index, int32_t request, PitMenuParams *p)
{
    memset(p, 0, sizeof *p);
    uint32_t race = race_session_guest_race(c->session);
    p->tyre_change_allowed = (request >> 1) & 1;
    p->refuel_allowed = (request >> 3) & 1;
    p->mode_shown = c->licence_held;
    uint32_t context = guest_get(race, RACE_CONTEXT);
    uint32_t player = context ? guest_read_u32(context + GUEST_CONTEXT_MODE_OBJECT) : 0;
    uint32_t record = player ? guest_read_u32(player + kPlayerDriverRecord) : 0;
    if (record && record < GUEST_IMAGE_SIZE - (kDriverOptionWord + 4u))
        p->mode_shown = guest_read_u32(record + kDriverOptionWord) != 0;
    p->front_compound = guest_read_u8(race + kRaceCompounds + 2u * (uint32_t)car_index);
    p->rear_compound = guest_read_u8(race + kRaceCompounds + 1u + 2u * (uint32_t)car_index);
    const FullCarRecord *owned = c->prepared ? c->prepared_request.owned_car[0] : NULL;
    if (car_index == 0 && owned && c->prepared_request.race_row) {
        p->front_allowed = (int32_t)owned_tyres(owned, 0);
        p->rear_allowed = (int32_t)owned_tyres(owned, 1);
        p->restrict_compounds = 1;
    }
    int32_t mode = race_vuvid_mode(c);
    p->mode_choice = mode == 1 || mode == 3;
}

} // namespace

void race_update_pit_menu(RaceContext *c, float dt)
{
    if (!c || !c->session || c->replay_playing)
        return;
    const RacePresentHooks *h = hooks();
    const char *keys = getenv("KIVO_RACE_PIT");
    if (keys)
        drive_test_switch(c, dt, keys);
    if (!c->pit_menu && !c->pit_menu_tried && h->raceui_pitmenu_create) {
        c->pit_menu_tried = 1;
        c->pit_menu = h->raceui_pitmenu_create(h->user, c->disc, pit_sound, c);
    }
    if (!c->pit_menu)
        return;

    int32_t a = race_followed_car(c);
    uint32_t car = race_session_car_address(c->session, a);
    int32_t request = car ? sim_ai_take_pit_menu_request(car) : 0;
    if (request & 1) {
        PitMenuParams params;
        fill_params(c, a, request, &params);
        race_prepare_pit_crews(c, params.tyre_change_allowed, params.refuel_allowed);
        if (h->raceui_pitmenu_open)
            h->raceui_pitmenu_open(h->user, c->pit_menu, &params);
        c->pit_menu_car = a;
        c->pit_menu_touched = 0;
    }
    if (!h->raceui_pitmenu_is_open || !h->raceui_pitmenu_is_open(h->user, c->pit_menu))
        return;
    uint32_t menu_car = race_session_car_address(c->session, c->pit_menu_car);
    if (!menu_car)
        return;
    if (sim_ai_pit_menu_done(menu_car)) {
        if (h->raceui_pitmenu_close)
            h->raceui_pitmenu_close(h->user, c->pit_menu);
        return;
    }
    if (c->pit_menu_touched == 1) {
        sim_ai_stop_pit_menu_timeout(menu_car);
        c->pit_menu_touched = 2;
    }
    if (h->raceui_pitmenu_advance)
        h->raceui_pitmenu_advance(h->user, c->pit_menu, dt);
    int32_t front, rear, refuel, choice;
    if (h->raceui_pitmenu_take_answer && h->raceui_pitmenu_take_answer(h->user, c->pit_menu, &front, &rear, &refuel, &choice))
        sim_ai_post_pit_answer(menu_car, front, rear, refuel, choice);
}
