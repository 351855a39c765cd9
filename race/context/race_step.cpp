/*
 * race_step.cpp: the race frame. It reads the players' input into the
 * pending controls that the driver-input hook hands to the lifted race,
 * adds the frame's time and runs as many fixed 1/60 s steps of the
 * session as the time allows. Controls enter the race only through
 * the hook, at the race's own read, so the same commands from the same
 * start give the same race.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platform/app/config/app_hooks.h"
#include "platform/video.h"
#include "race/context/race_context_local.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

namespace {

/* The game context's race event list: {int16 id, int16 frames left,
 * int32 value} entries. */
#define RACE_EVENTS_AT 252u
#define RACE_EVENTS_COUNT_AT 2328u
#define RACE_EVENTS_MAX 256
#define RACE_EVENT_BOARD 5
#define RACE_EVENT_RETURN 10

#define RACE_STEP_SLACK 1e-9

/* The mission presentation from the race's events: "board" at the
 * board event, "return" at the return event, once each. */
void follow_mission(RaceContext *c)
{
    if (c->mission_state >= 2)
        return;
    uint32_t context = guest_get(race_session_guest_race(c->session), RACE_CONTEXT);
    int32_t count = guest_read_i32(context + RACE_EVENTS_COUNT_AT);
    if (count > RACE_EVENTS_MAX)
        count = RACE_EVENTS_MAX;
    int32_t state = c->mission_state;
    for (int32_t i = 0; i < count && state < 2; i++) {
        uint32_t e = context + RACE_EVENTS_AT + 8u * (uint32_t)i;
        int16_t id = (int16_t)guest_read_u16(e), frames = (int16_t)guest_read_u16(e + 2);
        if (frames == 0)
            continue;
        if (id == RACE_EVENT_RETURN)
            state = 2;
        else if (id == RACE_EVENT_BOARD && guest_read_i32(e + 4) == 0)
            state = 1;
    }
    if (state != 0 && c->finish_time < 0) {
        c->finish_steps = 0;
        c->finish_time = 0;
    }
    if (state != c->mission_state) {
        c->mission_state = state;
        fprintf(stderr, "mission presentation: %s frame %u\n", state == 2 ? "return" : "board", c->step_count);
    }
}

/* An elimination seen for the first time: its thunder, and the strike
 * when it took the player. */
void follow_elimination(RaceContext *c)
{
    uint32_t serial = race_session_elim_serial(c->session);
    if (serial == 0 || serial == c->strike_serial_seen)
        return;
    int32_t kind = race_session_thunder_on(c->session);
    c->strike_serial_seen = serial;
    if (kind)
        race_play_thunder(c, serial);
    if (race_session_player_eliminated(c->session)) {
        c->strike_pending = 1;
        c->strike_kind = kind;
        c->strike_serial = serial;
        if (kind)
            race_set_strike_audio(c, 1);
    }
}

/* The custom race's failure, taken once: kept, and its screen opened. */
void follow_failure(RaceContext *c)
{
    if (!race_session_take_player_failed(c->session))
        return;
    c->fail_failed = 1;
    c->fail_running = race_session_player_failed_running(c->session);
    c->fail_lap = race_session_player_failed_lap(c->session);
    c->fail_time = (int32_t)race_session_player_failed_ms(c->session);
    if (c->fail_screen)
        return;
    if (race_open_fail_screen(c, (uint32_t)c->fail_time))
        fprintf(stderr, "custom modes: fail screen open state=0 time=%u\n", (uint32_t)c->fail_time);
    else
        fprintf(stderr, "custom modes: fail screen unavailable\n");
}

/* Race time per second of the frame: the race monitor's speed, the
 * KIVO_RACE_SPEED switch, and twice as fast in a replay's fast play. */
double race_time_factor(const RaceContext *c)
{
    double factor = race_env_number("KIVO_RACE_SPEED", 1.0);
    const RacePresentHooks *h = race_present_hooks();
    if (c->race_monitor && h->raceui_monitor_time_factor)
        factor *= h->raceui_monitor_time_factor(h->user, c->race_monitor);
    if (c->replay_playing && c->replay_fast)
        factor *= 2.0;
    return factor;
}

} // namespace

void race_step(RaceContext *c, double dt)
{
    if (!c || !c->scene_ready || !c->session)
        return;
    if (c->paused) {
        race_sound_idle(c, dt);
        return;
    }
    if (c->fail_screen)
        race_fail_screen_pad(c);
    else
        race_poll_pads(c);
    race_step_scripted_pause(c, dt);
    race_step_replay_caption(c, dt);
    if (c->pause_screen || c->race_held) {
        race_sound_idle(c, dt);
        /* the cinema flies on over a race it holds */
        if (!c->pause_screen)
            race_update_cinema_camera(c, dt);
        return;
    }

    RaceCarStatus st;
    float kmh = race_session_car_status(c->session, 0, &st) ? st.speed * 3.6f : 0.0f;
    if (!c->shown_speed_valid) {
        c->shown_speed = kmh;
        c->shown_speed_valid = 1;
    } else {
        c->shown_speed += (float)(1.0 - exp(-4.0 * dt)) * (kmh - c->shown_speed);
    }
    app_options_update_speed_level(kmh, (float)dt);
    video_render_set_overlay_race(kmh, app_options_assist_line(), (int)lroundf(app_options_speed_level() * 100.0f));

    race_read_input(c);
    double t = dt * race_time_factor(c);
    c->step_time = fmin(c->step_time + t, t + 0.1);
    if (getenv("KIVO_RACE_SNAPSHOT"))
        c->step_time = 0;

    int stepped = 0;
    int mission = c->prepared && c->prepared_request.exam_kind == 3 && !c->replay_playing;
    const char *replay_log = getenv("KIVO_RACE_REPLAY_LOG");
    /* a frame of whole steps runs all of them: the sums of 1/60 drift
     * below a multiple by a few units in the last place */
    while (c->step_time >= RACE_STEP_SECONDS - RACE_STEP_SLACK) {
        if (c->mission_state == 2)
            c->mission_state = 3;
        if (c->mission_state == 3) {
            fprintf(stderr, "mission stop: frame %u\n", c->step_count);
            c->step_time -= RACE_STEP_SECONDS;
            break;
        }
        if (c->replay_playing)
            race_restore_due_keyframes(c);
        if (getenv("KIVO_LICENSE_TEST_BRAKE_AT"))
            race_read_input(c);
        if (!race_session_step(c->session)) {
            fprintf(stderr, "race: the step failed\n");
            race_end(c);
            return;
        }
        stepped = 1;
        follow_elimination(c);
        if (!c->fail_elimination_test && race_env_number("KIVO_ELIM_TEST", 0) == 3 &&
            race_session_request_fail(c->session))
            c->fail_elimination_test = 1;
        follow_failure(c);
        c->step_count++;
        race_step_licence_start_camera(c);
        race_step_licence_scene(c);
        race_step_pit_scene(c);
        if (c->telemetry_on)
            race_sample_logger(c);
        if (mission)
            follow_mission(c);
        race_sound_replay_end_cue(c);
        race_update_driver_figures(c);
        race_post_hud_events(c);
        race_step_particles(c);
        race_update_cameras(c, RACE_STEP_SECONDS);
        race_update_view_poses(c);
        race_view_snapshot_frame(c->view);
        race_sound_step(c);
        if (replay_log) {
            size_t n = (size_t)(c->replay_playing ? c->commands.cursor : c->commands.count);
            float pos[3] = {0, 0, 0};
            race_session_car_position(c->session, 0, pos, NULL);
            if (n && n % 300 == 0)
                fprintf(stderr, "replay-log %s %zu %.6f %.6f %.6f\n", c->replay_playing ? "play" : "live", n,
                        (double)pos[0], (double)pos[1], (double)pos[2]);
        }
        c->step_time -= RACE_STEP_SECONDS;
        race_step_replay_buttons(c);
        /* both clocks count whole steps: 180 of them are 3 s exactly */
        if (c->replay_playing && c->commands.cursor >= c->commands.count &&
            (!c->split_battle || c->commands_2p.cursor >= c->commands_2p.count)) {
            c->replay_end_steps = c->replay_end_time < 0 ? 0 : c->replay_end_steps + 1;
            c->replay_end_time = c->replay_end_steps / 60.0;
        }
        if (c->finish_time >= 0) {
            c->finish_steps++;
            c->finish_time = c->finish_steps / 60.0;
        } else if (race_session_player_finished(c->session)) {
            c->finish_steps = 0;
            c->finish_time = 0;
        }
    }
    race_update_vuvid_monitor(c, (float)dt);
    race_update_pit_menu(c, (float)dt);
    race_step_fail_screen(c);
    if (stepped)
        return;
    race_update_view_poses(c);
    /* a flying cinema camera moves every frame, stepped or not */
    if (!c->race_sound || getenv("KIVO_RACE_SNAPSHOT") || (c->cinema_on && !c->cinema_hold))
        race_update_cameras(c, dt);
}

uint32_t race_step_count(const RaceContext *c) { return c ? c->step_count : 0; }
