/*
 * race_licence_backdrop.cpp: the race drawn behind the menus. Behind a
 * licence test's menu a second session of the examination plays the
 * player's last attempt, or the test's demonstration, over and over:
 * the start camera round the car on the grid, then the course's dive
 * camera following it, and at the end a freeze, a fade to black, a
 * restart and a fade back in. Behind any other race's menu the course's
 * pre-grid shots play. The backdrop's commands reach the race through
 * the players' input hook while it runs.
 */
#include "race/context/race_context_local.h"

#include "platform/video.h"
#include "race/lifted/race_replay.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

const double kStep = 1.0 / 60.0;
const char kStartSequence[] = "replay_start_camera1";
const float kNear = 0.1f;
/* the race context record's word the lifted finish reads: no result for
 * the player */
const uint32_t kContextNoResult = 220;
/* guest car: distance along the lap and laps done; guest race: the
 * signed lap offset of the timeline */
const uint32_t kCarDistance = 1448, kCarLaps = 1456, kRaceLapOffset = 52197;
/* the view's opponent slots the backdrop hides */
const int32_t kOpponentSlots = 7;

int is_examination(const RaceContext *c)
{
    return c->prepared && (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2);
}

/* The backdrop's request: the examination's with its own copy of the
 * event's random state, so the loop never moves the career's on. */
void take_request(RaceContext *c, const ReplayRecord *demonstration)
{
    c->backdrop_request = c->prepared_request;
    if (c->prepared_request.rng_state) {
        c->backdrop_seed = *c->prepared_request.rng_state;
        c->backdrop_request.rng_state = &c->backdrop_seed;
    }
    if (demonstration) {
        c->backdrop_request.manual = (int32_t)demonstration->manual;
        c->backdrop_request.assist_asm = (int32_t)demonstration->assist_asm;
        c->backdrop_request.assist_tcs = (int32_t)demonstration->assist_tcs;
    }
}

void restart_cycle(RaceContext *c)
{
    memset(&c->backdrop_cycle, 0, sizeof c->backdrop_cycle);
}

void free_commands(RaceContext *c)
{
    free(c->backdrop_commands);
    c->backdrop_commands = NULL;
    c->backdrop_command_count = 0;
    c->backdrop_step = 0;
}

/* Car 0 as the session has it now: pose and body to the view (and kept,
 * so that frames without a step and the frozen picture show it where it
 * is), its ground frame to slot 0's effects, its distance kept for the
 * dive camera. */
void show_car(RaceContext *c)
{
    float position[3], basis[9], a, b;
    if (race_car_view_pose(c->session, 0, c->backdrop_position, c->backdrop_basis, c->backdrop_body)) {
        c->backdrop_posed = 1;
        race_view_set_player_pose(c->view, c->backdrop_position, c->backdrop_basis, c->backdrop_body);
    }
    if (race_session_car_frame(c->session, 0, position, basis, &a, &b))
        race_view_set_slot_fx(c->view, 0, position, basis, a, b);
    else
        race_view_set_slot_fx(c->view, 0, NULL, NULL, 0.0f, 0.0f);
    uint32_t car = race_session_car_address(c->session, 0);
    if (car)
        c->backdrop_distance = guest_read_f32(car + kCarDistance);
}

/* The course's dive camera on car 0, opened once. */
void dive_camera(RaceContext *c)
{
    const RacePresentHooks *p = race_present_hooks();
    if (!c->dive_bank_tried) {
        c->dive_bank_tried = 1;
        const uint8_t *bytes = NULL;
        size_t size = 0;
        if (p->cam_dive_open && race_view_get_course_bytes(c->view, &bytes, &size))
            c->dive_bank = p->cam_dive_open(p->user, bytes, size);
    }
    float car[4], heading;
    uint32_t guest = race_session_car_address(c->session, 0), race = race_session_guest_race(c->session);
    if (!c->dive_bank || !guest || !race || !race_session_car_position(c->session, 0, car, &heading))
        return;
    int32_t lap = (int32_t)(int8_t)guest_read_u8(race + kRaceLapOffset) + (int32_t)guest_read_u16(guest + kCarLaps);
    car[3] = p->cam_dive_unwrap_distance ? p->cam_dive_unwrap_distance(p->user, c->dive_bank, c->backdrop_distance, lap)
                                         : c->backdrop_distance;
    DiveShot shot;
    memset(&shot, 0, sizeof shot);
    if (p->cam_dive_eval && p->cam_dive_eval(p->user, c->dive_bank, car, &shot) &&
        race_apply_look_at_camera(c, shot.eye, shot.target, shot.roll, shot.focal_x, shot.focal_y))
        race_show_car(c, 1);
}

/* The camera of the backdrop's step: the start camera for the row's time
 * and one second more, then the dive camera. 0 stops the call. */
int backdrop_camera(RaceContext *c)
{
    c->backdrop_frames++;
    int32_t left = race_start_camera_seconds(c->prepared_race_row) * 60 - c->backdrop_frames;
    if (left < -60) {
        dive_camera(c);
        return 1;
    }
    const RaceModelHooks *m = race_model_hooks();
    float camera[9], fov;
    if (!m->motion_advance || !m->motion_advance(m->user, c->backdrop_motion, 3, (float)kStep, race_pregrid_cue(left + 59)) ||
        !m->motion_camera || !m->motion_camera(m->user, c->backdrop_motion, camera, &fov))
        return 0;
    return race_apply_motion_camera(c, camera, fov, c->backdrop_place, c->backdrop_heading);
}

/* One 1/60 s step of the licence backdrop: 0 stops the call. */
int licence_step(RaceContext *c)
{
    DemoCycle *cycle = &c->backdrop_cycle;
    const char *label = c->prepared_request.exam_label;
    if (race_demo_cycle_step(cycle)) {
        char msg[256];
        if (!race_restart_backdrop_session(c, msg, sizeof msg)) {
            fprintf(stderr, "license menu cycle: %s\n", msg);
            return 0;
        }
        c->backdrop_running = 1;
        if (!race_session_step(c->session))
            return 0;
        c->backdrop_restarts++;
        cycle->restarted = 1;
        fprintf(stderr, "license menu cycle: %s restarted %u\n", label, c->backdrop_restarts);
    }
    int finished = 0;
    if (!cycle->countdown && !cycle->restart_pending) {
        if (c->backdrop_step < c->backdrop_command_count && !race_session_step(c->session))
            return 0;
        show_car(c);
        if (!backdrop_camera(c))
            return 0;
        finished = c->backdrop_step == c->backdrop_command_count;
    }
    race_demo_cycle_end(cycle, finished);
    return 1;
}

void licence_backdrop(RaceContext *c, double dt)
{
    if (!c->backdrop_running) {
        /* a backdrop that could not start (no demonstration on the disc)
         * is not asked for again every frame */
        if (c->backdrop_refused || !race_start_backdrop_replay(c)) {
            c->backdrop_refused = !c->backdrop_running;
            return;
        }
    }
    const RaceModelHooks *m = race_model_hooks();
    if (!c->backdrop_motion) {
        c->backdrop_motion = race_open_course_motion(c);
        if (!c->backdrop_motion)
            return;
        if (!m->motion_start || !m->motion_start(m->user, c->backdrop_motion, 3, kStartSequence)) {
            if (m->motion_destroy)
                m->motion_destroy(m->user, c->backdrop_motion);
            c->backdrop_motion = NULL;
            return;
        }
    }
    if (c->backdrop_posed)
        race_view_set_player_pose(c->view, c->backdrop_position, c->backdrop_basis, c->backdrop_body);
    for (int32_t i = 0; i < kOpponentSlots; i++)
        race_view_set_opponent_pose(c->view, i, NULL, NULL, NULL);
    c->backdrop_time += dt;
    while (c->backdrop_time >= kStep) {
        c->backdrop_time -= kStep;
        if (!licence_step(c))
            return;
    }
}

/* The camera of a pre-grid shot: the eye looking at the target, rolled
 * about the line of sight; 0 when the two meet or the line is vertical. */
int grid_camera(const DiveShot *shot, float basis[9])
{
    float z[3] = {shot->eye[0] - shot->target[0], shot->eye[1] - shot->target[1], shot->eye[2] - shot->target[2]};
    float n = sqrtf(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (!(n > 0.0f))
        return 0;
    for (float &v : z)
        v /= n;
    float h[3] = {z[2], 0.0f, -z[0]};
    n = sqrtf(h[0] * h[0] + h[2] * h[2]);
    if (!(n > 0.0f))
        return 0;
    h[0] /= n;
    h[2] /= n;
    float u[3] = {z[1] * h[2] - z[2] * h[1], z[2] * h[0] - z[0] * h[2], z[0] * h[1] - z[1] * h[0]};
    float r = shot->roll * 3.14159265f / 180.0f, cr = cosf(r), sr = sinf(r);
    for (int k = 0; k < 3; k++) {
        basis[k] = cr * h[k] - sr * u[k];
        basis[3 + k] = sr * h[k] + cr * u[k];
        basis[6 + k] = z[k];
    }
    return 1;
}

void pregrid_backdrop(RaceContext *c, double dt)
{
    const RacePresentHooks *p = race_present_hooks();
    if (!c->grid_bank_tried) {
        c->grid_bank_tried = 1;
        const uint8_t *bytes = NULL;
        size_t size = 0;
        if (p->cam_grid_open && race_view_get_course_bytes(c->view, &bytes, &size))
            c->grid_bank = p->cam_grid_open(p->user, bytes, size);
        if (!c->grid_bank)
            fprintf(stderr, "pregrid: unsupported or missing REP4 camera bank\n");
    }
    if (!c->grid_bank || !p->cam_grid_step)
        return;
    c->backdrop_time += dt;
    while (c->backdrop_time >= kStep) {
        c->backdrop_time -= kStep;
        DiveShot shot;
        memset(&shot, 0, sizeof shot);
        float basis[9];
        if (!p->cam_grid_step(p->user, c->grid_bank, &shot) || !grid_camera(&shot, basis))
            return;
        race_show_camera(c, shot.eye, basis, shot.focal_x, shot.focal_y, kNear);
    }
}

} // namespace

int race_restart_backdrop_session(RaceContext *c, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c)
        return 0;
    race_session_destroy(c->session);
    c->session = race_session_create(c->disc_path, &c->backdrop_request, msg, size);
    if (!c->session) {
        c->scene_ready = 0;
        c->backdrop_running = 0;
        race_remove_input_hooks(c);
        race_human_car[0] = race_human_car[1] = 0;
        return 0;
    }
    race_human_car[0] = race_session_car_address(c->session, 0);
    race_human_car[1] = 0;
    memset(race_pending, 0, sizeof race_pending);
    race_install_input_hooks(c);
    race_hook_context = c;
    uint32_t context = guest_get(race_session_guest_race(c->session), RACE_CONTEXT);
    guest_write_u32(context + kContextNoResult, 1);
    c->backdrop_step = 0;
    c->backdrop_frames = 0;
    c->backdrop_posed = race_car_view_pose(c->session, 0, c->backdrop_position, c->backdrop_basis, c->backdrop_body);
    race_session_car_position(c->session, 0, c->backdrop_place, &c->backdrop_heading);
    const RaceModelHooks *m = race_model_hooks();
    if (c->backdrop_motion && (!m->motion_start || !m->motion_start(m->user, c->backdrop_motion, 3, kStartSequence))) {
        race_message(msg, size, "the course's start camera cannot be started");
        return 0;
    }
    const RacePresentHooks *p = race_present_hooks();
    if (c->dive_bank && p->cam_dive_reset)
        p->cam_dive_reset(p->user, c->dive_bank);
    return 1;
}

int race_start_backdrop_replay(RaceContext *c)
{
    if (!c)
        return 0;
    char msg[256];
    const char *label = c->prepared_request.exam_label;
    free_commands(c);
    if (c->commands.count > 0) {
        size_t bytes = (size_t)c->commands.count * DRIVER_CONTROLS_SIZE;
        uint8_t *copy = (uint8_t *)malloc(bytes);
        if (!copy) {
            fprintf(stderr, "license menu replay: no memory for %d player commands\n", c->commands.count);
            return 0;
        }
        memcpy(copy, c->commands.data, bytes);
        take_request(c, NULL);
        if (!race_restart_backdrop_session(c, msg, sizeof msg)) {
            free(copy);
            fprintf(stderr, "license menu replay: %s\n", msg);
            return 0;
        }
        c->backdrop_commands = copy;
        c->backdrop_command_count = (uint64_t)c->commands.count;
        restart_cycle(c);
        fprintf(stderr, "license menu replay: %s, %zu player commands\n", label, (size_t)c->backdrop_command_count);
    } else {
        ReplayRecord record;
        if (!label[0]) {
            fprintf(stderr, "license menu demo: examination has no demonstration label\n");
            return 0;
        }
        if (!race_read_demonstration(c, label, &record, msg, sizeof msg)) {
            fprintf(stderr, "license menu demo: %s\n", msg);
            return 0;
        }
        take_request(c, &record);
        if (!race_restart_backdrop_session(c, msg, sizeof msg)) {
            replay_record_free(&record);
            fprintf(stderr, "license menu demo: %s\n", msg);
            return 0;
        }
        c->backdrop_commands = record.commands;
        c->backdrop_command_count = record.command_count;
        record.commands = NULL;
        restart_cycle(c);
        fprintf(stderr, "license menu demo: %s, %zu original commands\n", label, (size_t)c->backdrop_command_count);
        replay_record_free(&record);
    }
    c->backdrop_running = 1;
    return race_session_step(c->session);
}

void race_run_menu_backdrop(RaceContext *c, double dt)
{
    if (!c || !c->scene_ready || !(dt >= 0.0))
        return;
    if (c->session && is_examination(c))
        licence_backdrop(c, dt);
    else
        pregrid_backdrop(c, dt);
}

int race_backdrop_ready(RaceContext *c)
{
    if (!c || !c->scene_ready)
        return 0;
    if (!is_examination(c))
        return c->grid_bank && race_view_draw_preview(c->view);
    if (!c->backdrop_motion || !race_view_draw_backdrop(c->view))
        return 0;
    float level = c->backdrop_cycle.fade_level;
    if (level > 0.0f && video_get_window()) {
        static const uint8_t black[4] = {0, 0, 0, 255};
        video_draw_quad_alpha(NULL, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, black, fminf(level, 1.0f));
        video_flush_quads();
    }
    return 1;
}

void race_backdrop_reset(RaceContext *c)
{
    const RacePresentHooks *p = race_present_hooks();
    if (c->grid_bank && p->cam_grid_reset)
        p->cam_grid_reset(p->user, c->grid_bank);
    c->backdrop_time = 0.0;
    /* a start camera that cannot begin again shows where it stopped */
    const RaceModelHooks *m = race_model_hooks();
    if (c->backdrop_motion && m->motion_start)
        m->motion_start(m->user, c->backdrop_motion, 3, kStartSequence);
    c->backdrop_frames = 0;
    c->backdrop_running = 0;
}

void race_backdrop_end(RaceContext *c)
{
    free_commands(c);
    const RaceModelHooks *m = race_model_hooks();
    if (c->backdrop_motion && m->motion_destroy)
        m->motion_destroy(m->user, c->backdrop_motion);
    c->backdrop_motion = NULL;
    free(c->grid_bank);
    c->grid_bank = NULL;
    c->grid_bank_tried = 0;
    c->backdrop_running = c->backdrop_refused = 0;
    c->backdrop_time = 0.0;
    c->backdrop_frames = 0;
    c->backdrop_posed = 0;
    restart_cycle(c);
    c->backdrop_restarts = 0;
}
