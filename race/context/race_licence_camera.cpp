/*
 * race_licence_camera.cpp: the cameras of a licence test: the start
 * camera that circles the car on the grid before the start (the course
 * file's camera motion, run for the RACE row's time and the count-down's
 * last second), and the licence scene's authored camera once the result
 * is known. Both are motion cameras placed from a reference pose.
 */
#include "race/context/race_context_local.h"

#include "platform/host/host.h"

#include <math.h>

namespace {

const float kStep = 1.0f / 60.0f;
const char kStartSequence[] = "replay_start_camera1";
/* the course file's word naming its camera motion block */
const size_t kCourseMotionWord = 212;
const float kNear = 0.1f;

int is_licence(const RaceContext *c)
{
    return c->prepared && (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2);
}

} // namespace

/* RACE row byte 64 picks the time; 0 there or above 3 takes byte 65. */
int32_t race_start_camera_seconds(const uint8_t *row)
{
    switch (row[64]) {
    case 1:
        return 8;
    case 2:
        return 10;
    case 3:
        return 0;
    default:
        return row[65];
    }
}

RaceMotion *race_open_course_motion(RaceContext *c)
{
    const RaceModelHooks *m = race_model_hooks();
    const uint8_t *bytes = NULL;
    size_t size = 0;
    if (!m->motion_open_camera || !race_view_get_course_bytes(c->view, &bytes, &size) || size <= 215)
        return NULL;
    uint32_t at = plat_read_u32le(bytes + kCourseMotionWord);
    if (at == 0 || at >= size)
        return NULL;
    return m->motion_open_camera(m->user, bytes + at, size - at);
}

int race_apply_motion_camera(RaceContext *c, const float camera[9], float fov, const float place[3], float heading)
{
    RaceRoundTowardZero rz;
    float eye[3], basis[9];
    if (!race_motion_camera_frame(camera, place, heading, eye, basis))
        return 0;
    float t = tanf(fov * 0.5f);
    if (t == 0.0f)
        return 0;
    race_show_camera(c, eye, basis, 0.70020753f / t, 1.0f / t, kNear);
    race_show_car(c, 1);
    return 1;
}

void race_step_licence_start_camera(RaceContext *c)
{
    if (!c || !c->session || !is_licence(c) || c->replay_playing)
        return;
    const RaceModelHooks *m = race_model_hooks();
    if (!c->start_camera_started) {
        c->start_camera_started = 1;
        c->start_motion = race_open_course_motion(c);
        if (!c->start_motion)
            return;
        if (!m->motion_start || !m->motion_start(m->user, c->start_motion, 3, kStartSequence)) {
            race_licence_camera_end(c);
            c->start_camera_started = 1;
            return;
        }
        race_session_car_position(c->session, 0, c->start_camera_place, &c->start_camera_heading);
        c->start_camera_frames = race_start_camera_seconds(c->prepared_race_row) * 60 + 60;
    }
    if (!c->start_motion)
        return;
    if (--c->start_camera_frames >= 0 && m->motion_advance)
        m->motion_advance(m->user, c->start_motion, 3, kStep, race_pregrid_cue(c->start_camera_frames));
}

int race_show_licence_start_camera(RaceContext *c)
{
    const RaceModelHooks *m = race_model_hooks();
    RaceCarStatus status;
    float camera[9], fov;
    if (!c->start_motion || c->start_camera_frames <= 0 || !race_session_car_status(c->session, 0, &status) ||
        status.countdown_base <= 0 || !m->motion_camera || !m->motion_camera(m->user, c->start_motion, camera, &fov))
        return 0;
    return race_apply_motion_camera(c, camera, fov, c->start_camera_place, c->start_camera_heading);
}

int race_show_licence_scene_camera(RaceContext *c)
{
    const RaceModelHooks *m = race_model_hooks();
    float camera[9], fov;
    if (!c->scene_motion || !race_licence_camera_on(&c->scene_state) || !m->licence_scene_camera ||
        !m->licence_scene_camera(m->user, c->scene_motion, camera, &fov))
        return 0;
    return race_apply_motion_camera(c, camera, fov, c->authored_place, c->authored_place[3]);
}

void race_licence_camera_end(RaceContext *c)
{
    const RaceModelHooks *m = race_model_hooks();
    if (c->start_motion && m->motion_destroy)
        m->motion_destroy(m->user, c->start_motion);
    c->start_motion = NULL;
    c->start_camera_started = 0;
    c->start_camera_frames = 0;
}
