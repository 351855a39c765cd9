/*
 * models_licence_scene.cpp: the licence staff scene as the race reaches
 * it: the package's motion and the staff figures made from it (both or
 * neither), their channels, and their draw after the race view's frame
 * with a figure camera made from the view's; and the course's camera
 * motion of the licence start camera.
 */
#include "models/models.h"
#include "models/models_local.h"

#include "models/crew/crew.h"
#include "race/race.h"

#include <stdlib.h>
#include <string.h>

/* the Windows headers' `near` would hide the draw record's field */
#undef near

/* The package's bytes stay with the motion that reads them. */
struct RaceLicenceScene {
    uint8_t *package;
    MotionSet *motion;
    CrewScene *figures;
};

// The block is this record's own copy, kept for as long as the motion opened on it; motion_destroy
// releases both.
struct RaceMotion {
    uint8_t *block;
    MotionSet *motion;
};

namespace {

// Teardown runs against the order of creation: the figures were made from the motion, and the
// motion reads the package bytes, so the bytes go last. scene_open also comes here when a load
// fails, with figures still null and perhaps motion too.
void scene_free(void *, RaceLicenceScene *s)
{
    if (!s)
        return;
    figure_free_scene(s->figures);
    cam_motion_destroy(s->motion);
    free(s->package);
    free(s);
}

RaceLicenceScene *scene_open(void *, const uint8_t *package, uint64_t size)
{
    RaceLicenceScene *s = (RaceLicenceScene *)calloc(1, sizeof *s);
    // The tests run left to right, so the copy is allocated only once the record exists and the
    // input is non-empty. On failure nothing but the record can be held, and free accepts null.
    if (!s || !package || size == 0 || !(s->package = (uint8_t *)malloc(size))) {
        free(s);
        return NULL;
    }
    memcpy(s->package, package, size);
    // The motion is opened on the copy, not on the caller's bytes, so the caller's buffer need not
    // outlive this call.
    s->motion = cam_motion_open_package(s->package, size);
    s->figures = s->motion ? figure_load_licence_staff(s->motion) : NULL;
    // One test covers both failures, because figures is also null when the motion did not open.
    if (!s->figures) {
        scene_free(NULL, s);
        return NULL;
    }
    return s;
}

int scene_start(void *, RaceLicenceScene *s, int32_t channel, const char *sequence)
{
    return s && cam_motion_start(s->motion, channel, sequence);
}

int scene_advance(void *, RaceLicenceScene *s, int32_t channel, float dt)
{
    return s && cam_motion_advance_free(s->motion, channel, dt);
}

void scene_draw(void *, const RaceLicenceScene *s, const float eye[3], const float basis[9], const float lens[3],
                const LicenceStaffPlace staff[3], uint32_t event, const uint8_t *course, size_t course_size,
                const CourseHit ground[3])
{
    if (!s)
        return;
    ModelDraw camera = models_figure_camera(eye, basis, lens);
    PitStand stands[3];
    for (int k = 0; k < 3; k++)
        stands[k] = {staff[k].x, staff[k].y, staff[k].z, staff[k].heading};
    figure_draw_licence_staff(s->figures, &camera, stands, event, course, course_size, ground);
}

// Shared by the staff scene and the course motion. The two frame values have to be received but
// are dropped here; the caller gets just the camera and its field of view.
int camera_of(const MotionSet *motion, float camera[9], float *fov)
{
    float eye_frame, target_frame;
    return cam_motion_get_camera(motion, camera, fov, &eye_frame, &target_frame);
}

int scene_camera(void *, const RaceLicenceScene *s, float camera[9], float *fov)
{
    return s && camera_of(s->motion, camera, fov);
}

void motion_destroy(void *, RaceMotion *m)
{
    if (!m)
        return;
    cam_motion_destroy(m->motion);
    free(m->block);
    free(m);
}

RaceMotion *motion_open(void *, const uint8_t *block, uint64_t size)
{
    RaceMotion *m = (RaceMotion *)calloc(1, sizeof *m);
    if (!m || !block || size == 0 || !(m->block = (uint8_t *)malloc(size))) {
        free(m);
        return NULL;
    }
    memcpy(m->block, block, size);
    // If the block does not open as a motion, motion_destroy frees the copy and the record while
    // the motion is still null.
    if (!(m->motion = cam_motion_open(m->block, size))) {
        motion_destroy(NULL, m);
        return NULL;
    }
    return m;
}

int motion_start(void *, RaceMotion *m, int32_t channel, const char *sequence)
{
    return m && cam_motion_start(m->motion, channel, sequence);
}

// Unlike scene_advance, which uses the free-running advance, this one hands a level on to the
// motion along with the time step.
int motion_advance(void *, RaceMotion *m, int32_t channel, float dt, int32_t level)
{
    return m && cam_motion_advance(m->motion, channel, dt, level);
}

int motion_camera(void *, const RaceMotion *m, float camera[9], float *fov)
{
    return m && camera_of(m->motion, camera, fov);
}

} // namespace

ModelDraw models_figure_camera(const float eye[3], const float basis[9], const float lens[3])
{
    // Clearing the record first leaves every field not set below at zero.
    ModelDraw camera = {};
    memcpy(camera.cam, eye, sizeof camera.cam);
    memcpy(camera.right, basis, sizeof camera.right);
    memcpy(camera.up, basis + 3, sizeof camera.up);
    // The third basis row points backwards, so it is negated: a back row of (0, 0, 1) gives a
    // forward of (0, 0, -1).
    for (int k = 0; k < 3; k++)
        camera.forward[k] = -basis[6 + k];
    // The horizontal factor is 4/3 of the vertical one, so equal lens values give unequal focal
    // lengths: 1.5 in both gives about 448 across and 336 down.
    camera.focal_x = lens[0] * 298.6667f;
    camera.focal_y = lens[1] * 224.0f;
    camera.near = lens[2];
    return camera;
}

void models_fill_race_hooks(RaceModelHooks *out)
{
    *out = RaceModelHooks{};
    out->licence_scene_open = scene_open;
    out->licence_scene_free = scene_free;
    out->licence_scene_start = scene_start;
    out->licence_scene_advance = scene_advance;
    out->licence_scene_draw = scene_draw;
    out->licence_scene_camera = scene_camera;
    out->motion_open_camera = motion_open;
    out->motion_destroy = motion_destroy;
    out->motion_start = motion_start;
    out->motion_advance = motion_advance;
    out->motion_camera = motion_camera;
    // These two add their own entries to the same table, so they must come after the clearing at
    // the top, which would wipe them.
    models_fill_race_lens_hooks(out);
    models_fill_pit_scene_hooks(out);
}
