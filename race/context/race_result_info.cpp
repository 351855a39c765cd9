/*
 * race_result_info.cpp: the quick-race block the menus show before and
 * after a race: the entry list of the race about to start, and the
 * race's outcome by entry or by place. Entries are listed by the cars'
 * finishing index (their start slot, the player's car last), which the
 * block keeps through the race.
 */
#include <bit>
#include <stdio.h>
#include <string.h>

#include "menu/menu.h"
#include "race/context/race_context_local.h"
#include "race/lifted/race_career.h"
#include "sim/car/car.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_car_spec_layout.h"
#include "sim/core/guest_fpu.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

namespace {

#define RACE_COURSE_LENGTH_AT 20u
#define RACE_ROW_LICENCE_FLAG 117
#define RACE_WEIGHT_OFFSET 70

// The float's raw bits go to the guest's own conversion, so rounding follows that function and not
// a C cast.
int32_t float_to_int(float v) { return guest_float_to_int(std::bit_cast<uint32_t>(v)); }

// A null name becomes an empty string; a longer one is cut to 31 characters, always terminated.
void copy_name(char out[32], const char *name) { snprintf(out, 32, "%s", name ? name : ""); }

/* The peak power (PS) and the weight minus 70 kg of official car i's
 * spec in the running race. */
void car_figures(const RaceContext *c, int32_t i, QuickRaceEntry *e)
{
    uint32_t car = race_session_car_address(c->session, i);
    // Without a car, power and weight keep the zeros both callers cleared them to.
    if (!car)
        return;
    uint32_t spec = guest_car_spec(car);
    e->power = float_to_int(c->native_float ? sim_engine_peak_power_nf(spec, 0) : sim_engine_peak_power(spec, 0));
    e->weight = float_to_int(guest_get(spec, SPEC_MASS)) - RACE_WEIGHT_OFFSET;
}

int licence_race(const RaceContext *c)
{
    return c->prepared && (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2);
}

} // namespace

// Opponents fill the first entries and the player takes the one after them. With count 3 there are
// four entries: entries 0 to 2 are official cars 1 to 3, and entry 3, also player_grid, is
// official car 0.
void race_post_entry_list(RaceContext *c, const char *course, const char *car, int32_t colour,
                          const char *const *opponents, const int32_t *colours, int32_t count, int32_t tyre)
{
    if (!c)
        return;
    QuickRaceInfo info;
    memset(&info, 0, sizeof info);
    race_reset_shown_best();
    if (count < 0)
        count = 0;
    // One entry must stay free for the player, whose index is count itself.
    if (count > MENU_QUICK_ENTRIES - 1)
        count = MENU_QUICK_ENTRIES - 1;
    copy_name(info.course_label, course);
    info.entry_count = count + 1;
    info.player_grid = count;
    info.dry_course = 1;
    info.tire_type = tyre;
    race_player_car_values(c, &info.gear_top_speed, &info.gear_top_speed_min, &info.gear_top_speed_max);
    for (int32_t i = 0; i <= count; i++) {
        QuickRaceEntry *e = &info.entries[i];
        int player = i == count;
        copy_name(e->car, player ? car : opponents ? opponents[i] : NULL);
        e->color_index = player ? colour : colours ? colours[i] : 0;
        /* the prepared race's cars: the player is official car 0 */
        int32_t official = player ? 0 : i + 1;
        // Names and colours come from the arguments, but the figures need a session that has this
        // car with a nonzero id; otherwise they stay 0.
        if (c->session && official < race_session_official_count(c->session) && c->car_ids[official] != 0)
            car_figures(c, official, e);
    }
    menu_set_quick_race_info(&info);
}

void race_post_prepared_entry_list(RaceContext *c)
{
    if (!c)
        return;
    const char *names[MENU_QUICK_ENTRIES];
    // This bound protects the local names array. A negative count skips the loop and is raised to
    // 0 by the callee.
    int32_t count = c->opponent_count < MENU_QUICK_ENTRIES - 1 ? c->opponent_count : MENU_QUICK_ENTRIES - 1;
    for (int32_t i = 0; i < count; i++)
        names[i] = c->opponent_names[i];
    race_post_entry_list(c, c->course_code, c->car_code, c->car_colour, names,
                         c->has_opponent_colours ? c->opponent_colours : NULL, count, c->tyre);
}

// Fills info by start slot. A 0 returned from inside the car loop leaves info partly filled, so
// callers must check the result before reading it.
int race_get_result(const RaceContext *c, QuickRaceInfo *info)
{
    if (!c || !c->session || !info)
        return 0;
    memset(info, 0, sizeof *info);
    int32_t count = race_session_official_count(c->session);
    info->entry_count = count;
    copy_name(info->course_label, c->course_code);
    info->dry_course = 1;
    uint32_t context = guest_get(race_session_guest_race(c->session), RACE_CONTEXT);
    info->laps = guest_read_i32(context);
    uint32_t course = guest_read_u32(context + GUEST_CONTEXT_COURSE);
    info->course_length = course ? float_to_int(guest_read_f32(course + RACE_COURSE_LENGTH_AT)) : 0;
    int licence = licence_race(c);
    if (licence) {
        info->target_times = 1;
        // Cutting count to 1 also limits the loop below to the player's car.
        info->entry_count = count = 1;
        info->gold_ms = race_target_time(c->prepared_race_row, 0);
        info->silver_ms = race_target_time(c->prepared_race_row, 1);
        info->bronze_ms = race_target_time(c->prepared_race_row, 2);
        int index = race_licence_index(c->prepared_request.exam_label);
        info->logger_disabled = index == 37 || index == 38;
        info->can_load_ghost = c->prepared_race_row[RACE_ROW_LICENCE_FLAG] == 0;
    }
    for (int32_t i = 0; i < count; i++) {
        RaceCarStatus st;
        if (!race_session_car_status(c->session, i, &st))
            return 0;
        // A licence test has one entry, so the car's own order index is not used there.
        int32_t slot = licence ? 0 : st.order_index;
        // The slot is an array index, so it is checked before anything is written through it.
        if (slot < 0 || slot >= count || slot >= MENU_QUICK_ENTRIES)
            return 0;
        QuickRaceEntry *e = &info->entries[slot];
        if (i == 0)
            info->player_grid = slot;
        // The opponent arrays leave out the player, so official car 1 is at index 0.
        copy_name(e->car, i == 0 ? c->car_code : c->opponent_names[i - 1]);
        e->color_index = i == 0 ? c->car_colour : c->has_opponent_colours ? c->opponent_colours[i - 1] : 0;
        e->grid_time = st.finished ? st.lap_start : RACE_NO_TIME;
        car_figures(c, i, e);
    }
    return 1;
}

// Reorders the start-slot list by place. If the finishing order is cars 2, 0, 1 and their order
// indices are 1, 2, 0, the places take listed entries 1, 2, 0 and player_grid becomes 1.
int race_get_result_by_position(const RaceContext *c, QuickRaceInfo *info)
{
    QuickRaceInfo listed;
    uint8_t order[RACE_OFFICIAL_MAX];
    // race_get_result must succeed before listed is read. The counts must match too, as order is
    // walked up to entry_count.
    if (!info || !race_get_result(c, &listed) || race_finishing_order(c, order) != listed.entry_count)
        return 0;
    *info = listed;
    for (int32_t place = 0; place < listed.entry_count; place++) {
        RaceCarStatus st;
        if (!race_session_car_status(c->session, order[place], &st) || st.order_index < 0 ||
            st.order_index >= listed.entry_count)
            return 0;
        // Read from the local copy: info's entries are being overwritten and may already hold
        // another car.
        info->entries[place] = listed.entries[st.order_index];
        if (order[place] == 0)
            info->player_grid = place;
    }
    return 1;
}

// values is indexed by official car and stored by order index, matching the entries as
// race_get_result lists them. Other fields of info are left alone.
int race_order_by_place(const RaceContext *c, QuickRaceInfo *info, const int32_t values[RACE_OFFICIAL_MAX])
{
    if (!c || !c->session || !info || !values)
        return 0;
    for (int32_t i = 0; i < race_session_official_count(c->session); i++) {
        RaceCarStatus st;
        if (!race_session_car_status(c->session, i, &st))
            return 0;
        // A car with an index outside the table is skipped without failing the call.
        if (st.order_index >= 0 && st.order_index < MENU_QUICK_ENTRIES)
            info->alternative_power[st.order_index] = values[i];
    }
    return 1;
}

int32_t race_field_order(const RaceContext *c, uint8_t *out, int32_t max)
{
    // A race without phantoms gives 0 and leaves out untouched.
    if (!c || !c->session || !out || max <= 0 || race_session_phantom_count(c->session) <= 0)
        return 0;
    return race_session_rank_ids(c->session, out, max);
}
