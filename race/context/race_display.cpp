/*
 * race_display.cpp: the race display as the race flow drives it, through
 * the race presentation's table (without it nothing is made or drawn):
 * made and its fonts preloaded while the scene loads, fed a HudFrame of
 * the shown car and drawn over the race each frame, freed with the race.
 */
#include "race/context/race_context_local.h"

#include "menu/menu.h"
#include "platform/video.h"

#include <string.h>

namespace {

const uint32_t RACE_HUD_NO_TIME = 359999999u;

RaceHud *display_of(RaceContext *c) { return (RaceHud *)c->hud; }

/* The display made when missing, with its pending course map loaded. */
RaceHud *display_ready(RaceContext *c)
{
    if (!c->hud && race_present_hooks()->hud_create)
        c->hud = race_present_hooks()->hud_create(race_present_hooks()->user, c->disc);
    if (c->hud && c->course_map_name[0]) {
        if (race_present_hooks()->hud_load_course_map)
            race_present_hooks()->hud_load_course_map(race_present_hooks()->user, display_of(c), c->course_map_name);
        c->course_map_name[0] = 0;
    }
    return display_of(c);
}

float bits_float(int32_t bits)
{
    float v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

/* The frame of the shown car (official car 0) from its status. */
int fill_frame(RaceContext *c, HudFrame *f)
{
    RaceCarStatus s;
    memset(f, 0, sizeof *f);
    if (!race_session_car_status(c->session, 0, &s))
        return 0;
    f->display_flags = ~(uint32_t)menu_get_race_display_flags(c->host_project);
    f->position = s.place;
    f->official_cars = race_session_official_count(c->session);
    /* the course map's dots: each car of the field where it is between its
     * last two steps, with its control class */
    int32_t field = race_session_field_size(c->session);
    f->map_cars = field < 0 ? 0 : field > HUD_MAP_CARS ? HUD_MAP_CARS : field;
    for (int32_t i = 0; i < f->map_cars; i++)
        f->car_state[i] = race_session_map_dot(c->session, i, &f->car_x[i], &f->car_z[i]);
    f->lap = s.lap;
    f->total_laps = s.laps_total;
    f->lap_time = (uint32_t)s.lap_time;
    f->best_time = s.best_lap > 0 ? (uint32_t)s.best_lap : RACE_HUD_NO_TIME;
    f->last_time = RACE_HUD_NO_TIME;
    f->speed = s.speed;
    f->engine_speed = s.engine_speed;
    f->gear = s.gear;
    f->hint_digit = s.value_84;
    f->hint_blink = s.flag_85;
    f->throttle = s.throttle;
    f->brake = s.brake;
    f->lateral_g = s.g_force;
    f->shift_lamp = s.over_rev;
    f->fuel = bits_float(s.value_1492);
    f->fuel_capacity = bits_float(s.value_1488);
    f->turbo = s.spec_560_set;
    f->boost = s.value_1548;
    f->rev_limit = s.spec_4212_x100;
    f->sign1_flag = s.value_1788;
    f->sign2_level = s.aux_control_on;
    f->extras = s.driven;
    f->prestart_frames = s.countdown_base;
    f->countdown_frames = s.countdown;
    f->auvid = s.rolling;
    f->start_clock = s.elapsed;
    f->auvid_points = s.race_rating;
    f->speed_dial_max = (c->speed_mph ? 50.0f : 80.0f) * (float)s.meter_range;
    f->rev_dial_max = (int32_t)s.spec_4213_x1000;
    f->odometer = (uint32_t)s.value_1756;
    f->finished = s.finished;
    f->meter_style = c->view_1p != 1;
    for (int i = 0; i < 4; i++) {
        f->tyre_colours[3 * i] = s.tyre_colour[i].r;
        f->tyre_colours[3 * i + 1] = s.tyre_colour[i].g;
        f->tyre_colours[3 * i + 2] = s.tyre_colour[i].b;
    }
    f->units = c->speed_mph;
    f->state_code = s.value_1790;
    f->replay = c->replay_playing;
    f->target_times[0] = f->target_times[1] = f->target_times[2] = RACE_HUD_NO_TIME;
    return 1;
}

} // namespace

int race_display_prepare(RaceContext *c)
{
    if (!c || c->split_battle || !video_get_window())
        return 1;
    RaceHud *hud = display_ready(c);
    if (!hud || !race_present_hooks()->hud_preload_font)
        return 1;
    return race_present_hooks()->hud_preload_font(race_present_hooks()->user, hud);
}

void race_draw_overlay(RaceContext *c)
{
    if (!c || !c->scene_ready || !c->session || !c->disc || c->split_battle)
        return;
    RaceHud *hud = display_ready(c);
    HudFrame frame;
    if (!hud || !race_present_hooks()->hud_draw || !fill_frame(c, &frame))
        return;
    if (race_session_frame(c->session) % 60 == 0) {
        int32_t dots = 0;
        for (int32_t i = 0; i < frame.map_cars && i < HUD_MAP_CARS; i++)
            dots += frame.car_state[i] == 2 || frame.car_state[i] == 3;
        printf("hud map: field=%d dots=%d\n", race_session_field_size(c->session), dots);
        fflush(stdout);
    }
    float dt = c->pause_screen || c->race_held || c->paused ? 0.0f : c->overlay_dt;
    race_present_hooks()->hud_draw(race_present_hooks()->user, hud, &frame, dt);
}

void race_display_free(RaceContext *c)
{
    if (!c || !c->hud)
        return;
    if (race_present_hooks()->hud_destroy)
        race_present_hooks()->hud_destroy(race_present_hooks()->user, display_of(c));
    c->hud = NULL;
}
