/*
 * showroom_studio.cpp: the studio camera and its setters, the car's
 * heading on the turntable, the studio lights from the light motion, the
 * screen width and backdrop settings, and the late loading of the room
 * after the launcher.
 *
 * Camera convention: a point p relative to the eye lands on column
 * screen_width / 2 + (p . right) / (p . forward) x focal and row
 * 224 - (p . up) / (p . forward) x focal of the 448-row screen.
 */
#include "models/showroom/showroom_local.h"

#include "disc/fs/disc_fs.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The default camera looks 3 degrees down from (0, 0.98, 9). */
static const float kDefaultPitch = 0.05236f;
/* The turntable's start heading without the studio room. */
static const float kPlainHeading = 2.42f;

static float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The result is worked out in locals first, so out may be the same array as a or b.
static void cross3(const float a[3], const float b[3], float out[3])
{
    float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

/* v normalised; 0 (v unchanged) when it is shorter than min. */
static int normalise3(float v[3], float min)
{
    float length = sqrtf(dot3(v, v));
    // The negated test also refuses a NaN length.
    if (!(length >= min))
        return 0;
    for (int k = 0; k < 3; k++)
        v[k] /= length;
    return 1;
}

// Replaces the view and focal length only. The pivot, the car's yaw and camera_set stay as they
// are, and no lock is taken here.
void showroom_install_camera(Showroom *s, const ShowroomCamera *c)
{
    memcpy(s->eye, c->eye, sizeof s->eye);
    memcpy(s->right, c->right, sizeof s->right);
    memcpy(s->up, c->up, sizeof s->up);
    memcpy(s->forward, c->forward, sizeof s->forward);
    s->yaw_offset = c->yaw_offset;
    s->focal = c->focal;
}

void showroom_reset_camera(Showroom *s)
{
    // Up and forward are built from one sine and cosine, so the three axes stay perpendicular and
    // of unit length.
    const float c = cosf(kDefaultPitch), n = sinf(kDefaultPitch);
    const ShowroomCamera camera = {{0, 0.98f, 9.0f}, {1, 0, 0}, {0, c, -n}, {0, -n, -c}, 0, SHOWROOM_DEFAULT_FOCAL};
    showroom_install_camera(s, &camera);
}

// Evaluates the motion at time 0. The result is written only when every check has passed, so on 0
// the caller's camera is untouched.
int showroom_eval_camera_motion(const AssetMotion *motion, ShowroomCamera *out)
{
    float nine[9], fov = 0;
    // The nine values are eye, target and up vector. The angle is in radians, and staying below 3
    // keeps half of it short of a right angle, where the tangent has no bound.
    if (!motion || !asset_motion_eval_all(motion, 0, nine, &fov) || !(fov > 0 && fov < 3))
        return 0;
    ShowroomCamera c;
    memcpy(c.eye, nine, sizeof c.eye);
    for (int k = 0; k < 3; k++)
        c.forward[k] = nine[3 + k] - nine[k];
    if (!normalise3(c.forward, 1e-6f))
        return 0;
    // The motion's up vector need not be perpendicular to the view: right is taken from it, then
    // up is rebuilt from right and forward. An up vector along the view leaves no right axis, and
    // the motion is refused.
    cross3(c.forward, nine + 6, c.right);
    if (!normalise3(c.right, 1e-6f))
        return 0;
    cross3(c.right, c.forward, c.up);
    // Zero when looking along -z; looking along -x gives a quarter turn.
    c.yaw_offset = atan2f(-c.forward[0], -c.forward[2]);
    // Half of the 448 rows over the tangent of half the angle; a right angle gives 224.
    c.focal = 224.0f / tanf(fov / 2);
    if (!isfinite(c.focal) || !isfinite(c.yaw_offset))
        return 0;
    *out = c;
    return 1;
}

int showroom_camera_from_motion(Showroom *s, const AssetMotion *motion)
{
    ShowroomCamera c;
    if (!showroom_eval_camera_motion(motion, &c))
        return 0;
    // A camera set through showroom_set_camera wins, yet the result is still 1. It tells whether
    // the motion is usable, which is how showroom_load_room reads it.
    if (!s->camera_set)
        showroom_install_camera(s, &c);
    return 1;
}

void showroom_take_assets(Showroom *s)
{
    // Does nothing while the loader's asset phase is still running, and nothing once the assets
    // have been taken.
    if (s->assets_phase == 0 || s->assets_seen)
        return;
    // From here on showroom_light_motion and showroom_studio_ready may report what was loaded.
    s->assets_seen = 1;
    // 1 means the loader left a camera to install, 2 that the default camera is wanted.
    if (s->camera_pending == 1) {
        if (!s->camera_set)
            showroom_install_camera(s, &s->loaded_camera);
    } else if (s->camera_pending == 2 && !s->camera_set) {
        /* a camera the studio front-end set meanwhile stays */
        showroom_reset_camera(s);
    }
    s->camera_pending = 0;
}

// All room levels and the light motion must be there; a partly loaded room does not count.
int showroom_studio_ready(const Showroom *s)
{
    return s->assets_seen && s->room_count == SHOWROOM_LEVELS && s->light_motion;
}

const AssetMotion *showroom_light_motion(const Showroom *s)
{
    return s->assets_seen ? s->light_motion : nullptr;
}

void showroom_set_camera(Showroom *s, const float eye[3], const float target[3], const float pivot[3], float heading)
{
    if (!s || !eye || !target || !pivot)
        return;
    float forward[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    // Without a direction to look in, the old camera stays entirely in force.
    if (!normalise3(forward, 1e-6f))
        return;
    const float world_up[3] = {0, 1, 0};
    float right[3], up[3];
    cross3(forward, world_up, right);
    // The length of right is the sine of the angle to the vertical, so a view straight up or down
    // has none. World x then takes its place; looking straight down, up becomes -z.
    if (!normalise3(right, 1e-4f)) {
        right[0] = 1;
        right[1] = right[2] = 0;
    }
    cross3(right, forward, up);
    // The axes are worked out before locking, so only the copying is done under the lock.
    showroom_lock(s);
    memcpy(s->eye, eye, sizeof s->eye);
    memcpy(s->forward, forward, sizeof forward);
    memcpy(s->right, right, sizeof right);
    memcpy(s->up, up, sizeof up);
    memcpy(s->pivot, pivot, sizeof s->pivot);
    // showroom_car_heading returns this for as long as camera_set holds.
    s->camera_car_yaw = heading;
    s->camera_set = 1;
    showroom_unlock(s);
}

void showroom_clear_camera(Showroom *s)
{
    if (!s)
        return;
    showroom_lock(s);
    s->camera_set = 0;
    memset(s->pivot, 0, sizeof s->pivot);
    s->camera_car_yaw = 0;
    // Forgetting the saved focal length makes the next showroom_set_fov save the default one
    // installed below.
    s->saved_focal = 0;
    showroom_reset_camera(s);
    showroom_unlock(s);
}

void showroom_set_fov(Showroom *s, float degrees)
{
    if (!s)
        return;
    showroom_lock(s);
    // Only the first call saves, so a run of changes still returns to the focal length from before
    // them. An angle of 90 gives 224, and a later 0 restores the saved value.
    if (s->saved_focal <= 0)
        s->saved_focal = s->focal;
    if (degrees > 0) {
        /* clamped in float before the tangent, so that a huge or tiny
         * angle gives a finite focal */
        float d = degrees < 0.01f ? 0.01f : (degrees > 179.0f ? 179.0f : degrees);
        s->focal = 224.0f / tanf(d * SHOWROOM_PI / 360.0f);
    } else if (s->saved_focal > 0) {
        s->focal = s->saved_focal;
    }
    showroom_unlock(s);
}

void showroom_get_car_position(Showroom *s, float out[3])
{
    if (!out)
        return;
    if (!s) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    // The car stands on the floor at the pivot, moved back along z by the drop, as
    // showroom_cpu_shadow also places it.
    out[0] = s->pivot[0];
    out[1] = 0;
    out[2] = s->pivot[2] - s->drop;
}

void showroom_set_backdrop(Showroom *s, int dark, const float rgb[3])
{
    if (!s)
        return;
    showroom_lock(s);
    s->backdrop_dark = dark != 0;
    // No colour means a tint of 1, which leaves the lights unchanged.
    for (int c = 0; c < 3; c++)
        s->backdrop_tint[c] = rgb ? rgb[c] : 1.0f;
    // The plain picture was made with the old tint.
    s->plain_image_valid = 0;
    showroom_unlock(s);
}

void showroom_set_screen_width(Showroom *s, int width)
{
    if (!s)
        return;
    width = width < SHOWROOM_MIN_WIDTH ? SHOWROOM_MIN_WIDTH : (width > SHOWROOM_MAX_WIDTH ? SHOWROOM_MAX_WIDTH : width);
    // An unchanged width, compared after clamping, keeps the pictures already made.
    if (width == s->screen_width)
        return;
    // Everything whose size or content depends on the width is dropped or marked stale below;
    // leaving one out would mix pictures of two widths.
    s->screen_width = width;
    showroom_free_size_textures(s);
    free(s->backdrop_image);
    s->backdrop_image = nullptr;
    s->plain_image_valid = 0;
    s->room_images_state = 0;
    showroom_free_env_maps(s);
}

// A camera set explicitly decides first, then a face that poses its car, then the turntable.
float showroom_car_heading(const Showroom *s)
{
    int room = showroom_studio_ready(s);
    if (s->camera_set)
        return s->camera_car_yaw;
    if (s->face && s->face->car_pose)
        return s->face->car_heading;
    // Without the studio room the start angle is taken off and the camera's yaw added, so at angle
    // 2.42 the heading is exactly the yaw offset.
    if (!s->face)
        return room ? s->turntable_angle : s->turntable_angle - kPlainHeading + s->yaw_offset;
    return room ? s->turntable_angle : s->turntable_angle + SHOWROOM_PI;
}

// A track that is absent or too short leaves the light's old value, so the caller must fill the
// lights beforehand. The count must not exceed the arrays in SceneLights.
void showroom_motion_lights(const AssetMotion *motion, float time, int count, SceneLights *l)
{
    for (int i = 0; i < count; i++) {
        float v[ASSET_MOTION_MAX_COMPONENTS];
        float *targets[3] = {l->diffuses[i], l->ambients[i], l->speculars[i]};
        // Tracks 12, 13 and 14 go to diffuse, ambient and specular in that order. A colour may
        // have more than three components, of which the first three are used; the direction must
        // have exactly three.
        for (int k = 0; k < 3; k++)
            if (asset_motion_eval_track(motion, 12 + k, i, time, v) >= 3)
                memcpy(targets[k], v, 3 * sizeof(float));
        if (asset_motion_eval_track(motion, 15, i, time, v) == 3)
            memcpy(l->directions[i], v, 3 * sizeof(float));
    }
}

void showroom_eval_lights(Showroom *s, float time)
{
    SceneLights *l = &s->studio_lights;
    // Without a light motion the studio is left with no lights at all.
    memset(l, 0, sizeof *l);
    const AssetMotion *motion = showroom_light_motion(s);
    if (!motion)
        return;
    showroom_motion_lights(motion, time, 4, l);
    l->light_count = 4;
    l->spec_scale = 0.18f;
    // The tint below applies only in front of the plain backdrop.
    if (!s->plain_backdrop)
        return;
    for (int i = 0; i < 4; i++)
        for (int c = 0; c < 3; c++) {
            // A tint of 0 or less counts as 1. Diffuse takes the full tint, specular half and
            // ambient 0.4 of it: tint 0.5 gives factors 0.5, 0.75 and 0.8, the last falling to
            // 0.44 on a dark backdrop.
            float t = s->backdrop_tint[c] > 0 ? s->backdrop_tint[c] : 1.0f;
            l->diffuses[i][c] *= t;
            l->speculars[i][c] *= 0.5f * t + 0.5f;
            l->ambients[i][c] *= (0.4f * t + 0.6f) * (s->backdrop_dark ? 0.55f : 1.0f);
        }
}

float showroom_light_named(const AssetMotion *motion, const char *name, float lt, float fallback)
{
    float v;
    return motion && asset_motion_eval_named(motion, name, lt, &v) ? v : fallback;
}

void showroom_light_weights(const AssetMotion *motion, float lt, float w[4])
{
    static const char *const names[4] = {"Alpha0", "Alpha1", "Alpha2", "Alpha3"};
    for (int i = 0; i < 4; i++) {
        float v = showroom_light_named(motion, names[i], lt, 0);
        // An absent, negative or NaN weight becomes 0.
        w[i] = v > 0 ? v : 0;
    }
}

void showroom_log_camera(const char *name, const float eye[3], const float forward[3], float focal)
{
    static char last[48];
    // Prints only when the name differs from the last one printed. The memory is shared by all
    // showrooms and compares the first 47 characters.
    if (!name || strncmp(name, last, sizeof last - 1) == 0)
        return;
    snprintf(last, sizeof last, "%s", name);
    // The target shown is one unit along the view, not the point the camera was given.
    fprintf(stderr, "camera %s: eye=%.4f,%.4f,%.4f target=%.4f,%.4f,%.4f focal=%.2f\n", name, eye[0], eye[1], eye[2],
            eye[0] + forward[0], eye[1] + forward[1], eye[2] + forward[2], focal);
}

void showroom_load_room(Showroom *s)
{
    if (!s)
        return;
    showroom_lock(s);
    /* the loader's asset phase reads plain_backdrop and installs the
     * room: it must be over before the room changes under it */
    while (s->assets_phase == 0)
        SDL_CondWait(s->wake, s->lock);
    // The loaded camera and lights are settled here, before the room is exchanged.
    showroom_take_assets(s);
    int plain = s->plain_backdrop;
    showroom_unlock(s);
    // With plain mode already off there is nothing to replace, so a second call ends here.
    if (!plain)
        return;
    AssetModel *room[SHOWROOM_LEVELS] = {};
    int loaded = 0;
    AssetMotion *camera = nullptr;
    // The disc is read without the lock, so others who need the lock do not wait for it. If it
    // cannot be opened, the empty results lead to the fallback below.
    DiscVolume *disc = disc_open_volume(s->disc_path, nullptr);
    if (disc) {
        loaded = showroom_read_levels(disc, "/menu/select/bg.mdl", room);
        camera = showroom_read_motion(disc, "/menu/select/camera.mot");
        disc_close_volume(disc);
    }
    showroom_lock(s);
    for (AssetModel *&m : s->room_models) {
        asset_free_model(m);
        m = nullptr;
    }
    // The room is taken only together with a usable camera motion. The showroom then owns the
    // models; otherwise they are freed here.
    if (loaded && showroom_camera_from_motion(s, camera)) {
        memcpy(s->room_models, room, sizeof room);
    } else {
        for (AssetModel *m : room)
            asset_free_model(m);
        s->room_count = 0;
        fprintf(stderr, "showroom: studio room unavailable after the launcher\n");
    }
    // Plain mode ends even when the room could not be loaded, and the pictures made for it are
    // marked stale.
    s->plain_backdrop = 0;
    s->plain_image_valid = 0;
    s->room_images_state = 0;
    s->light_restart = 1;
    showroom_unlock(s);
    // The motion was only evaluated, not kept, so it is released on either outcome.
    asset_free_motion(camera);
}
