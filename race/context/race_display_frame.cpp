/*
 * race_display_frame.cpp: the race display's frame of one shown car, read
 * from the running race each frame: its status, the guest values of its
 * car that the status does not carry, the course map's dots of the field
 * and, in a licence test, the test's counters and target times. A split
 * battle's half shows its own car among two and leaves the single
 * player's extras (steering, pit window, licence) at zero.
 */
#include "race/context/race_context_local.h"

#include "menu/menu.h"
#include "sim/core/guest_runtime.h"
#include "sim/core/manager/race_manager.h"

#include <math.h>
#include <string.h>

namespace {

const uint32_t kNoTime = 359999999u;

/* the race display's sign threshold: a float switched on by a byte, else
 * a byte in units of 100,000 */
const uint32_t kThresholdFloat = 0x620340u;
const uint32_t kThresholdFloatOn = 0x620DA4u;
const uint32_t kThresholdUnits = 0x620DB0u;
const uint32_t kCarSignValue = 1764u;
const uint32_t kCarLimitFrames = 1810u;
const uint32_t kRaceLicenceWord = 65596u;

float bits_float(int32_t bits)
{
    float v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

uint32_t time_or_none(int32_t ms) { return ms > 0 ? (uint32_t)ms : kNoTime; }

/* The pit crew's board is out: its flag with the stop's timer in the
 * window the board shows. */
int pit_board_shown(uint16_t flags, uint16_t timer) { return (flags & 0x100) && timer >= 90 && timer <= 645; }

int32_t sign_threshold_flag(uint32_t car)
{
    float threshold = guest_read_u8(kThresholdFloatOn) ? guest_read_f32(kThresholdFloat)
                                                       : (float)guest_read_u8(kThresholdUnits) * 100000.0f;
    return threshold <= guest_read_f32(car + kCarSignValue) ? 2 : 0;
}

/* Whole seconds left of the licence test's limit, -1 without one. */
int32_t licence_seconds_left(const RaceContext *c, uint32_t race)
{
    float left = c->native_float ? sim_licence_time_left_nf(race, 0) : sim_licence_time_left(race, 0);
    if (!(left > -2147483648.0f && left < 2147483648.0f))
        return -1;
    return (int32_t)left;
}

int licence_test(const RaceContext *c)
{
    return c->prepared && (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2);
}

} // namespace

int race_fill_hud_frame(RaceContext *c, int32_t shown, int split, HudFrame *f)
{
    memset(f, 0, sizeof *f);
    RaceCarStatus s;
    if (!c || !c->session || !race_session_car_status(c->session, shown, &s))
        return 0;
    const RaceSession *session = c->session;
    uint32_t car = race_session_car_address(session, shown), race = race_session_guest_race(session);
    f->display_flags = ~(uint32_t)menu_get_race_display_flags(c->host_project);
    f->position = s.place;
    f->official_cars = split ? 2 : race_session_official_count(session);
    int32_t field = split ? 2 : race_session_field_size(session);
    f->map_cars = field < 0 ? 0 : field > HUD_MAP_CARS ? HUD_MAP_CARS : field;
    f->split_screen = split != 0;
    f->own_car = split ? shown : 0;
    f->lap = s.lap;
    f->total_laps = s.laps_total;
    f->lap_time = (uint32_t)s.lap_time;
    f->best_time = time_or_none(s.best_lap);
    f->last_time = time_or_none(s.entry_value);
    f->speed = s.speed;
    f->engine_speed = s.engine_speed;
    f->gear = s.gear;
    f->hint_digit = s.value_84;
    f->hint_blink = s.flag_85;
    f->throttle = s.throttle;
    f->brake = s.brake;
    f->lateral_g = s.g_force;
    if (!split) {
        f->steering = guest_get(car, CAR_WHEEL_DISPLAY);
        f->controller_kind = guest_get(car, CAR_STEER_PATH);
    }
    f->shift_lamp = s.over_rev;
    f->fuel = bits_float(s.value_1492);
    f->fuel_capacity = bits_float(s.value_1488);
    if (!split)
        f->refuelling = pit_board_shown(guest_read_u16(car + CAR_PIT_FLAGS.offset),
                                        guest_read_u16(car + CAR_PIT_COUNTDOWN.offset));
    f->turbo = s.spec_560_set;
    f->boost = s.value_1548;
    f->rev_limit = s.spec_4212_x100;
    f->sign0_code = sign_threshold_flag(car);
    f->sign1_flag = s.value_1788;
    f->sign2_level = s.aux_control_on;
    f->extras = s.driven;
    /* the course map's dots: each car of the field where it is between
     * its last two steps, with its control class */
    for (int32_t i = 0; i < f->map_cars; i++)
        f->car_state[i] = race_session_map_dot(session, i, &f->car_x[i], &f->car_z[i]);
    f->prestart_frames = s.countdown_base;
    f->countdown_frames = s.countdown;
    f->auvid = s.rolling;
    f->start_length = s.context_value;
    f->start_clock = s.elapsed;
    f->auvid_points = s.race_rating;
    f->speed_dial_max = (c->speed_mph ? 50.0f : 80.0f) * (float)s.meter_range;
    f->rev_dial_max = (int32_t)s.spec_4213_x1000;
    f->odometer = (uint32_t)s.value_1756;
    f->finished = s.finished;
    /* the view from outside the car lays the meters out apart; no race
     * monitor is shown over the race, which would clear it */
    if (!split && !c->replay_playing)
        f->meter_style = c->view_1p != 1 || c->start_camera_active || c->dive_active;
    for (int i = 0; i < 4; i++) {
        f->tyre_colours[3 * i] = s.tyre_colour[i].r;
        f->tyre_colours[3 * i + 1] = s.tyre_colour[i].g;
        f->tyre_colours[3 * i + 2] = s.tyre_colour[i].b;
    }
    f->units = c->speed_mph;
    f->state_code = s.value_1790;
    if (!split) {
        uint32_t car0 = race_session_car_address(session, 0);
        if (car0 && !guest_get(car0, CAR_FINISHED))
            f->penalty_frames = guest_read_u16(car0 + kCarLimitFrames);
    }
    f->replay = c->replay_playing;
    if (split || !licence_test(c))
        return 1;
    f->licence = 1;
    int32_t official = race_session_official_count(session), inactive = 0;
    for (int32_t i = 0; i < official && i < 6 && i < f->map_cars; i++)
        inactive += f->car_state[i] == 3;
    f->several_cars = inactive > 1;
    f->pylon_count = guest_read_i16(race + kRaceLicenceWord);
    f->pylon_total = guest_get(race, RACE_GADGET_SOUND);
    f->keep_leader = licence_seconds_left(c, race);
    for (int k = 0; k < 3; k++)
        f->target_times[k] = (uint32_t)race_target_time(c->prepared_race_row, k);
    return 1;
}
