/*
 * race_dive_camera.cpp: the replay's dive camera. The course's camera
 * points (its REP4 block's second part) choose, frame by frame, a course
 * camera looking at the followed car or one of the car's own camera
 * mounts, cutting on the race music's cue marks; they ask the course and
 * the car through the six services here, each of which only forwards to
 * the race session or the race view. While they show the race, their
 * colour grade lies over the picture.
 */
#include "race/context/race_context_local.h"
#include "disc/asset/disc_asset.h"
#include "sim/core/guest_runtime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const float kNear = 0.1f;

/* KIVO_DIVE_LOG: the cue marks and on-car points on the output */
int dive_log()
{
    const char *v = getenv("KIVO_DIVE_LOG");
    return v && v[0];
}

/* The highest course surface under (x, z) that is not above y. */
int dive_ground_height(void *user, float x, float y, float z, float *height)
{
    RaceContext *c = (RaceContext *)user;
    const uint8_t *bytes = nullptr;
    size_t size = 0;
    RunwayView course;
    if (!race_view_get_course_bytes(c->view, &bytes, &size) || !asset_open_runway(&course, bytes, size))
        return 0;
    return asset_runway_height(&course, x, z, y, height);
}

int dive_line_point(void *user, float distance, float point[3])
{
    return race_session_line_point(((RaceContext *)user)->session, distance, point);
}

int dive_camera_mount(void *user, int32_t index)
{
    RaceContext *c = (RaceContext *)user;
    uint8_t mount[32];
    return race_view_get_car_mount(c->view, race_followed_car(c), index, mount);
}

int32_t dive_surface_below(void *user, const float point[3])
{
    return race_session_surface_below(((RaceContext *)user)->session, point);
}

int dive_ray_test(void *user, float margin, const float from[3], const float to[3], float out[3], int32_t *word)
{
    uint32_t hint = word ? (uint32_t)*word : 0xFFFFFFFFu;
    int hit = race_session_course_sweep(((RaceContext *)user)->session, margin, from, to, out, &hint);
    if (word)
        *word = (int32_t)hint;
    return hit;
}

float dive_line_distance(void *user, const float point[3])
{
    return race_session_line_distance(((RaceContext *)user)->session, point);
}

/* The followed car as the camera points see it; 0 without its record or
 * pose. */
int dive_input(RaceContext *c, int32_t car, DiveInput *in)
{
    memset(in, 0, sizeof *in);
    uint32_t guest = race_session_car_address(c->session, car);
    if (!guest || !race_session_car_pose(c->session, car, in->position, in->basis, nullptr))
        return 0;
    if (!c->dive_prev_valid) {
        memcpy(c->dive_prev_position, in->position, sizeof c->dive_prev_position);
        c->dive_prev_valid = 1;
    }
    memcpy(in->previous_position, c->dive_prev_position, sizeof in->previous_position);
    memcpy(c->dive_prev_position, in->position, sizeof c->dive_prev_position);
    in->lap_distance = guest_read_f32(guest + 1448);
    in->speed = guest_read_f32(guest + 1736);
    in->cue_time = c->music_cue_wait;
    in->cue_passed = c->music_cue_passed;
    if (dive_log() && c->music_cue_passed) {
        printf("dive cue: a mark went by, the next in %.2f s\n", (double)c->music_cue_wait);
        fflush(stdout);
    }
    if (!race_session_car_position(c->session, car, in->reference, &in->heading)) {
        memcpy(in->reference, in->position, sizeof in->reference);
        in->heading = 0.0f;
    }
    uint32_t spec = guest_read_u32(guest + 16);
    float half = guest_read_f32(spec + 80);
    in->length_a = guest_read_f32(spec) + half;
    in->length_b = guest_read_f32(spec + 4) - half;
    in->half_width = guest_read_f32(spec + 8);
    in->height = guest_read_f32(spec + 12);
    in->ground_height = dive_ground_height;
    in->line_point = dive_line_point;
    in->mount_exists = dive_camera_mount;
    in->surface_below = dive_surface_below;
    in->wall = dive_ray_test;
    in->line_distance = dive_line_distance;
    in->user = c;
    return 1;
}

/* The car's own camera mount k, turned by the shot's three angles. */
int show_mount_point(RaceContext *c, int32_t car, const DiveShot *shot)
{
    int32_t k = shot->index;
    RaceCameraMount mount;
    float eye[3], mount_basis[9], basis[9];
    if (!race_view_get_car_mount(c->view, car, k, (uint8_t *)&mount) ||
        !race_session_car_transform(c->session, car, k, mount.offset, mount.angles, eye, mount_basis))
        return 0;
    if (dive_log() && k != c->dive_logged_point) {
        c->dive_logged_point = k;
        printf("dive car point %d fov %.1f pt %.2f %.2f %.2f turns %.1f %.1f %.1f w %.2f\n", k, (double)shot->fov,
               (double)mount.offset[0], (double)mount.offset[1], (double)mount.offset[2], (double)shot->heading,
               (double)shot->pitch, (double)shot->roll, (double)mount.lens);
        fflush(stdout);
    }
    race_camera_basis_from_mount(mount_basis, basis);
    float focal;
    if (shot->fov > 0.0f)
        focal = 1.0f / tanf(shot->fov / 2.0f * 3.14159265f / 180.0f);
    else
        focal = k == 1 ? 1.73205f : race_lens_focal(mount.lens);
    focal *= race_speed_fov_scale(k);
    /* about up (right and back), about right (up and back), about back
     * (right and up) */
    if (shot->heading != 0.0f)
        race_turn_rows(basis, 0, 2, shot->heading);
    if (shot->pitch != 0.0f)
        race_turn_rows(basis, 1, 2, shot->pitch);
    if (shot->roll != 0.0f)
        race_turn_rows(basis, 0, 1, shot->roll);
    race_show_camera(c, eye, basis, focal, focal * RACE_FOCAL_ASPECT, kNear);
    race_show_car(c, k != 0);
    return 1;
}

} // namespace

int race_update_dive_camera(RaceContext *c)
{
    const RacePresentHooks *p = race_present_hooks();
    if (!c->dive_points_opened) {
        c->dive_points_opened = 1;
        c->dive_logged_point = -1;
        const uint8_t *bytes = nullptr;
        size_t size = 0;
        if (p->cam_dive_points_open && race_view_get_course_bytes(c->view, &bytes, &size))
            c->dive_points = p->cam_dive_points_open(p->user, bytes, size);
        if (!c->dive_points) {
            printf("race: no camera points (REP4 +0xB0 +0x30) on this course\n");
            fflush(stdout);
        }
    }
    if (!c->dive_points || !p->cam_dive_points_step)
        return 0;
    int32_t car = c->replay_car;
    DiveInput in;
    if (!dive_input(c, car, &in))
        return 0;
    DiveShot shot;
    memset(&shot, 0, sizeof shot);
    int r = p->cam_dive_points_step(p->user, c->dive_points, &in, &shot);
    if (r != 0 && shot.cut)
        race_sound_note_camera_cut(c);
    if (r == 2)
        return show_mount_point(c, car, &shot);
    if (r != 0) {
        if (!race_apply_look_at_camera(c, shot.eye, shot.target, shot.roll, shot.focal_x, shot.focal_y))
            return 0;
        race_show_car(c, 1);
        return 1;
    }
    return 0;
}

void race_show_dive_grade(RaceContext *c)
{
    const RacePresentHooks *p = race_present_hooks();
    float grade[6];
    if (c->dive_active && c->dive_points && p->cam_dive_points_grade) {
        p->cam_dive_points_grade(p->user, c->dive_points, grade);
        race_view_set_color_grade(c->view, grade);
    } else {
        race_view_set_color_grade(c->view, nullptr);
    }
}

void race_end_dive_camera(RaceContext *c)
{
    free(c->dive_points);
    c->dive_points = nullptr;
    c->dive_points_opened = 0;
    c->dive_prev_valid = 0;
    c->music_cue_passed = 0;
}
