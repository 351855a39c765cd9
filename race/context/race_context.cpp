/*
 * race_context.cpp: the race context's creation and destruction, the
 * setters through which the main loop states the next race, and the small
 * queries it asks between frames.
 */
#include <fenv.h>
#include <stdlib.h>
#include <string.h>

#include "platform/input.h"
#include "race/context/race_context_local.h"
#include "sim/car/car_layout.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_fpu.h"

// Carries state between the main loop and the running race through one RaceContext, which owns its
// path, views, disc and recorded buffers from creation to destruction. Most setters only store a
// choice in the context, while a few also edit prepared_request, the stored request of the race,
// and return 1 when something changed. Events such as a strike or a retry wait as flags until a
// take function hands them out once. The queries about the player's car ask the session for car
// 0's guest address and read guest memory there, with address 0 meaning no car. Functions that
// take a context accept null.
RaceContext *race_hook_context;

// Text that is set but not numeric gives 0 through atof, not the fallback, which covers only an
// unset or empty variable.
double race_env_number(const char *name, double fallback)
{
    const char *text = getenv(name);
    return text && text[0] ? atof(text) : fallback;
}

RaceContext *race_context_create(const char *image_path)
{
    RaceContext *c = (RaceContext *)calloc(1, sizeof(RaceContext));
    if (!c)
        return NULL;
    // The path is duplicated, so the caller's string need not outlive the context.
    c->disc_path = image_path ? strdup(image_path) : NULL;
    c->view = c->disc_path ? race_view_create(c->disc_path) : NULL;
    // Only the path and the view decide whether creation succeeds. The half-built context can go
    // through the normal destroy because calloc left its other pointers null.
    if (!c->disc_path || !c->view) {
        race_context_destroy(c);
        return NULL;
    }
    input_get_pad(0); /* starts the game-controller subsystem */
    const char *why = NULL;
    c->disc = disc_open_volume(c->disc_path, &why);
    c->speed_mph = 1;
    c->power_unit = 1;
    c->view_1p = 1;
    c->bgm_on = 1;
    c->licence_held = 1;
    c->se_volume = 120;
    c->bgm_volume = 120;
    // Zero would count as a finish time, since the tests elsewhere are finish_time >= 0. The
    // calloc default must therefore be replaced with a negative value.
    c->finish_time = -1.0;
    c->replay_end_time = -1.0;
    return c;
}

void race_context_destroy(RaceContext *c)
{
    if (!c)
        return;
    race_commands_free(&c->commands);
    race_commands_free(&c->commands_2p);
    race_end(c);
    free(c->ghost_commands);
    race_logger_free(c);
    free(c->licence_poses);
    free(c->kept_poses);
    free(c->saved_commands);
    free(c->replay_decoder);
    // The global is cleared only when it refers to this context, so destroying one context leaves
    // another's hooks pointed at their owner.
    if (race_hook_context == c)
        race_hook_context = NULL;
    race_view_destroy(c->view);
    race_view_destroy(c->preview_view);
    disc_close_volume(c->disc);
    c->pad_1p = NULL;
    c->pad_1p_id = -1;
    free(c->disc_path);
    free(c);
}

/* ------------------------------------------------------------------ */
/* The next race                                                        */

void race_set_player_car(RaceContext *c, const FullCarRecord *car)
{
    if (!c)
        return;
    if (car)
        c->player_car_record = *car;
    // A null car drops the flag but leaves the old record in place, so player_car_record means
    // something only while this flag is set.
    c->has_player_car_record = car != NULL;
}

void race_set_bgm(RaceContext *c, int32_t volume, int32_t on, int32_t se_volume)
{
    if (!c)
        return;
    c->bgm_volume = volume;
    c->bgm_on = on != 0;
    c->se_volume = se_volume;
}

// Stores the choice for later races and also edits the prepared request. Returns 1 only when that
// request's flag really flipped, and 0 when there is neither a prepared race nor a course code to
// apply it to.
int race_set_spectator(RaceContext *c, int32_t on)
{
    if (!c)
        return 0;
    c->spectator = on;
    if (!c->prepared && !c->course_code[0])
        return 0;
    int32_t flag = on != 0;
    if (c->prepared_request.spectator == flag)
        return 0;
    c->prepared_request.spectator = flag;
    return 1;
}

void race_set_host_project(RaceContext *c, MenuHost *host)
{
    if (c)
        c->host_project = host;
}

void race_set_options(RaceContext *c, int32_t tyre, int32_t manual, int32_t asm_aid, int32_t tcs)
{
    if (!c)
        return;
    // Stored one higher so that 0 can mean no choice: -1 becomes 0, tyre 0 becomes 1 and tyre 2
    // becomes 3.
    c->tyre = tyre < 0 ? 0 : tyre + 1;
    c->manual = manual;
    c->asm_aid = asm_aid;
    c->tcs = tcs;
}

// Needs a live session. Strike and failure state left from an earlier attempt is wiped before the
// modes are armed, which also lets race_take_retry_request answer again.
void race_arm_custom_mode(RaceContext *c, int32_t elimination, int32_t thunder)
{
    if (!c || !c->session)
        return;
    c->strike_serial_seen = 0;
    c->strike_pending = c->strike_kind = 0;
    c->strike_serial = 0;
    c->strike_active = 0;
    c->strike_thunder = thunder != 0;
    c->fail_failed = c->fail_retry_taken = 0;
    c->fail_running = c->fail_lap = c->fail_time = 0;
    c->fail_elimination_test = 0;
    custom_arm_elimination(c->session, elimination);
    race_session_set_thunder(c->session, c->strike_thunder);
}

void race_set_laps(RaceContext *c, int32_t laps)
{
    if (c)
        c->laps = laps;
}

void race_set_licence_held(RaceContext *c, int32_t held)
{
    if (c)
        c->licence_held = held != 0;
}

void race_set_replay_view(RaceContext *c, int32_t display, int32_t dive)
{
    // Display wins when both are asked for.
    if (c)
        c->replay_view = display ? 2 : dive ? 1 : 0;
}

// Keeps a private copy of the request, and null turns the split battle off. Turning it on also
// switches off spectating, the time trial and the inspection camera.
void race_set_split_battle(RaceContext *c, const RaceRequest *request)
{
    if (!c)
        return;
    c->split_battle = request != NULL;
    if (request) {
        c->request_2p = *request;
        // The struct copy above brought over the caller's car pointers. Each car given is copied
        // into the context and its pointer re-aimed there, so the caller's records may go away
        // afterwards.
        if (request->owned_car[0]) {
            c->split_car_records[0] = *request->owned_car[0];
            c->request_2p.owned_car[0] = &c->split_car_records[0];
        }
        if (request->owned_car[1]) {
            c->split_car_records[1] = *request->owned_car[1];
            c->request_2p.owned_car[1] = &c->split_car_records[1];
        }
    } else {
        memset(&c->request_2p, 0, sizeof c->request_2p);
    }
    if (c->split_battle) {
        c->spectator = 0;
        c->time_trial = 0;
        c->inspection_camera = 0;
    }
}

void race_set_strike_effect(RaceContext *c, float t, int32_t variant)
{
    if (!c)
        return;
    race_view_set_strike(c->view, t, variant ? variant : 1);
}

// Shrinks a tightly packed RGBA frame to the RGB thumbnail by averaging the block of source pixels
// under each output pixel; alpha is dropped. Frames smaller than the thumbnail are refused, so a
// block has at least one pixel in each direction.
void race_set_thumbnail(RaceContext *c, const uint8_t *rgba, int32_t width, int32_t height)
{
    if (!c || !rgba || width < RACE_THUMB_W || height < RACE_THUMB_H)
        return;
    for (int32_t y = 0; y < RACE_THUMB_H; y++) {
        // Block edges come from the scaled index, so neighbouring blocks meet without gaps or
        // overlap even when the division is uneven. With a height of 448, row 0 covers source rows
        // 0 to 3 and row 1 covers rows 4 to 8.
        int64_t y0 = (int64_t)y * height / RACE_THUMB_H, y1 = (int64_t)(y + 1) * height / RACE_THUMB_H;
        for (int32_t x = 0; x < RACE_THUMB_W; x++) {
            int64_t x0 = (int64_t)x * width / RACE_THUMB_W, x1 = (int64_t)(x + 1) * width / RACE_THUMB_W;
            uint64_t sum[3] = {0, 0, 0};
            for (int64_t sy = y0; sy < y1; sy++)
                for (int64_t sx = x0; sx < x1; sx++) {
                    const uint8_t *p = rgba + ((size_t)sy * (size_t)width + (size_t)sx) * 4;
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            uint64_t n = (uint64_t)((y1 - y0) * (x1 - x0));
            uint8_t *out = c->thumbnail + ((size_t)y * RACE_THUMB_W + (size_t)x) * 3;
            for (int k = 0; k < 3; k++)
                out[k] = n ? (uint8_t)(sum[k] / n) : 0;
        }
    }
    // Kind 1 is a picture taken before the finish and kind 2 one taken after it. race_end_ready
    // uses this to decide whether another is wanted.
    c->thumbnail_kind = c->finish_time >= 0 ? 2 : 1;
}

const uint8_t *race_thumbnail(const RaceContext *c, int32_t *kind)
{
    if (kind)
        *kind = c ? c->thumbnail_kind : 0;
    return c && c->thumbnail_kind ? c->thumbnail : NULL;
}

void race_set_time_trial(RaceContext *c, int32_t on)
{
    if (c)
        c->time_trial = on != 0;
}

int race_set_manual(RaceContext *c, int32_t manual)
{
    if (!c)
        return 0;
    // The comparison is against the prepared race's own setting when there is one, as it may
    // differ from the context's.
    int32_t before = c->prepared ? c->prepared_request.manual : c->manual;
    c->manual = manual;
    if (c->prepared)
        c->prepared_request.manual = manual;
    return before != manual;
}

void race_set_mode(RaceContext *c, int32_t code)
{
    if (c)
        c->race_mode = code;
}

// Swaps player 1's car in a prepared race, but not in an examination. The checks come before the
// copy, so a refused record leaves the present car as it was.
int race_set_prepared_car(RaceContext *c, const FullCarRecord *car)
{
    if (!c || !car || !c->prepared || c->prepared_request.exam_kind != 0)
        return 0;
    uint32_t active;
    memcpy(&active, (const uint8_t *)car + FULL_CAR_ACTIVE_SETUP, sizeof active);
    if (active >= 3)
        return 0;
    c->prepared_cars[0] = *car;
    c->prepared_request.owned_car[0] = &c->prepared_cars[0];
    // The owned car replaces any imported entry in this slot.
    c->prepared_request.imported_entry[0] = NULL;
    return 1;
}

int race_set_driving_aids(RaceContext *c, int32_t pending, int32_t power, int32_t weight, int32_t front,
                          int32_t rear, int32_t gear, int32_t manual, int32_t level)
{
    if (!c)
        return 0;
    // Level 0 turns both aids off, 1 gives tcs alone and 2 gives tcs and asm_aid.
    int32_t m = manual != 0, a = level == 2, t = level > 0;
    int changed = m != c->manual || a != c->asm_aid || t != c->tcs;
    c->manual = m;
    c->asm_aid = a;
    c->tcs = t;
    if (!pending)
        return changed;
    // The leading 1 marks the tuning as pending. race_clear_pending_aids resets that element only,
    // leaving the other five values in place. With a pending tune the answer is 1 even if no aid
    // changed.
    const int32_t tune[6] = {1, power, weight, front, rear, gear};
    memcpy(c->quick_tune, tune, sizeof tune);
    return 1;
}

void race_clear_pending_aids(RaceContext *c)
{
    if (c)
        c->quick_tune[0] = 0;
}

void race_set_paused(RaceContext *c, int32_t paused)
{
    if (!c)
        return;
    c->paused = paused != 0;
    race_sound_pause(c, c->paused);
    if (c->paused)
        race_stop_rumble();
}

/* ------------------------------------------------------------------ */
/* Queries                                                              */

int race_is_split_battle(const RaceContext *c) { return c ? c->split_battle : 0; }

int race_is_over(const RaceContext *c)
{
    if (!c || !c->scene_ready)
        return 0;
    // A replay ends by its own clock or a quit request and never consults the mission state or
    // result screen. The clock starts at -1, so it cannot pass 3.0 until it has been set.
    if (c->replay_playing)
        return c->replay_end_time >= 3.0 || c->quit_requested;
    return c->mission_state == 3 || race_result_screen_done(c);
}

int race_quit_requested(const RaceContext *c) { return c ? c->quit_requested : 0; }

int race_take_retry(RaceContext *c)
{
    if (!c)
        return 0;
    int taken = c->retry_requested != 0;
    c->retry_requested = 0;
    return taken;
}

// Answers 1 once per failure. fail_failed stays set, and fail_retry_taken blocks repeats.
int race_take_retry_request(RaceContext *c)
{
    if (!c || !c->fail_failed || c->fail_retry_taken)
        return 0;
    c->fail_retry_taken = 1;
    return 1;
}

uint32_t race_take_strike(RaceContext *c, int32_t *kind)
{
    if (!c || !c->strike_pending)
        return 0;
    // The serial is saved before the fields are cleared. When no strike is pending, the caller's
    // kind is left untouched.
    uint32_t serial = c->strike_serial;
    if (kind)
        *kind = c->strike_kind;
    c->strike_pending = 0;
    c->strike_kind = 0;
    c->strike_serial = 0;
    return serial;
}

int race_end_ready(const RaceContext *c)
{
    if (!c || !c->scene_ready || c->replay_playing)
        return 0;
    // After the finish, a missing or earlier picture still needs replacing; once kind 2 is stored
    // this stops holding.
    if (c->finish_time >= 0 && (c->thumbnail_kind == 0 || c->thumbnail_kind == 1))
        return 1;
    // Before the finish, one early picture is allowed after 600 recorded steps, which is 10
    // seconds at 60 steps a second.
    return c->thumbnail_kind == 0 && c->commands.count >= 600;
}

int race_player_status(const RaceContext *c, RaceCarStatus *out)
{
    return c && out && race_session_car_status(c->session, 0, out);
}

int race_player_mileage(const RaceContext *c, uint32_t *a_uvid, uint32_t *v_uvid)
{
    if (!c || !c->session || !a_uvid || !v_uvid)
        return 0;
    uint32_t car = race_session_car_address(c->session, 0);
    if (!car)
        return 0;
    // The conversions run with the guest's round-to-zero mode. The host's floating-point
    // environment must be put back before returning, or later host arithmetic would round
    // differently.
    fenv_t saved;
    fegetenv(&saved);
    guest_fpu_round_to_zero();
    float v = guest_get(car, CAR_KIND1_DISTANCE);
    *v_uvid = race_float_to_unsigned(v);
    *a_uvid = race_float_diff_to_unsigned(guest_get(car, CAR_TRAVELLED), v);
    fesetenv(&saved);
    return 1;
}

int race_copy_oil_state(const RaceContext *c, uint8_t out[32])
{
    if (!c || !c->session || !out)
        return 0;
    uint32_t car = race_session_car_address(c->session, 0);
    if (!car)
        return 0;
    // The car is a guest address, not a host pointer, so its 32 bytes have to go through the guest
    // copy call.
    guest_copy_out(out, car + CAR_CONDITION_AT, 32);
    return 1;
}

RaceSession *race_session_of(const RaceContext *c) { return c ? c->session : NULL; }

RaceView *race_photo_view(const RaceContext *c)
{
    if (!c || !c->scene_ready || c->split_battle)
        return NULL;
    if (c->replay_playing)
        return c->view;
    const RaceRequest *r = &c->prepared_request;
    // Outside a replay, the view is given only for a prepared race that is no examination, has a
    // single official car and has zero in byte 67 of its row.
    if (c->prepared && r->exam_kind == 0 && r->official_count == 1 && r->race_row && r->race_row[67] == 0)
        return c->view;
    return NULL;
}

int race_photo_trigger(const RaceContext *c, uint32_t code, int32_t flag)
{
    return c && c->replay_playing && c->scene_ready && !c->split_battle && c->view && code == 0xFFFFu && flag == 0;
}

int race_photo_camera_pose(const RaceContext *c, float out[4], float *value)
{
    if (!c || !c->session || !out || !value)
        return 0;
    /* the followed car: the player's until the race cameras choose */
    uint32_t car = race_session_car_address(c->session, 0);
    if (!car)
        return 0;
    // The word at car + 16 is itself a guest address, and the floats are read from the record it
    // leads to. The value at offset 80 is added to the first and subtracted from the second: 10, 5
    // and 2 give 12 and 3.
    uint32_t record = guest_read_u32(car + 16);
    out[0] = guest_read_f32(record) + guest_read_f32(record + 80);
    out[1] = guest_read_f32(record + 4) - guest_read_f32(record + 80);
    // These two words are moved as raw bits, so no float conversion can alter them.
    uint32_t w8 = guest_read_u32(record + 8), w12 = guest_read_u32(record + 12);
    memcpy(&out[2], &w8, 4);
    memcpy(&out[3], &w12, 4);
    *value = guest_get(car, CAR_DISTANCE);
    return 1;
}

int32_t race_photo_surface(void *user, const float position[3])
{
    const RaceContext *c = (const RaceContext *)user;
    return c ? race_session_surface_below(c->session, position) : -1;
}

void race_photo_sweep(void *user, float radius, const float from[3], const float to[3], float out[3],
                      int32_t *attribute)
{
    const RaceContext *c = (const RaceContext *)user;
    if (!out || !to)
        return;
    if (!c || !from) {
        // Without a context or a start point the sweep reports the full move as unobstructed, and
        // the attribute keeps its value.
        memcpy(out, to, 3 * sizeof(float));
        return;
    }
    // The attribute works both ways: its old value goes in as the hint and the updated hint comes
    // back. All bits set, the same as -1, stands in when the caller passes none.
    uint32_t hint = attribute ? (uint32_t)*attribute : 0xFFFFFFFFu;
    race_session_course_sweep(c->session, radius, from, to, out, &hint);
    if (attribute)
        *attribute = (int32_t)hint;
}
