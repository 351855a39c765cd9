/*
 * view.h: the race view, the object through which every 3D scene of the
 * game is shown (a race, a replay, a course preview, the photo scenes).
 * Callers create a view, hand it poses and a camera every frame and query
 * it; the course environment readers fill a scene's lighting, fog, sheen
 * and sun values from the course file's "Env0" block, and the lighting
 * functions give the sun of an hour and the lights of a point on the
 * course. The view's functions run on the main thread; every one accepts
 * a null view and then does nothing and returns 0 (or the stated
 * default). The readers and the lighting functions only read their inputs
 * and fill their outputs, so a scene loader may call them on its thread.
 */
#ifndef KIVO_RENDER_VIEW_VIEW_H
#define KIVO_RENDER_VIEW_VIEW_H

#include <stddef.h>
#include <stdint.h>

#include "render/render.h"

typedef struct RaceView RaceView;

enum {
    VIEW_SLOT_COUNT = 100, /* slot 0 is the player car, 1..99 the field */
    VIEW_FIELD_COUNT = 99,
    VIEW_CODE_SIZE = 32,   /* car, wheel, wing and model codes: at most 31 characters */
};

/* ---- the scene's environment ---- */

/* What a scene keeps of its course's environment block, derived and
 * quantised when the scene loads (and again when a photo film replaces
 * the environment). All zero when not read. */
typedef struct CourseScene {
    SceneLights course_lights;
    float shade_factors[6];
    uint32_t reflection_words[2]; /* block words at 72 and 40, unchanged */
    float car_light_lit[2];
    float car_light[2];
    int32_t fog_on;
    float fog_start;
    float fog_floor;
    float fog_colour[3];
    /* the sheen pass: course, extra and sky models (owned), face size,
     * mode, colour, the pass's fog start and floor words and its fog
     * colour levels */
    AssetModel *sheen_models[3];
    uint32_t sheen_face_size;
    uint32_t sheen_mode;
    int32_t sheen_on;
    float sheen_colour[3];
    uint32_t sheen_words[2];
    float sheen_levels[3];
    int32_t sun_on;
    int32_t night_mode; /* 0 day, 1 night, 2 the second night mode */
    float sun_colour[3];
    float sun_alpha;
    float sun_vector[3];
    float shade_pair[2];
    int32_t shadow_dir_on;
    float shadow_dir[3];
    uint8_t tail[24]; /* the block's tail record, unchanged */
    float car_light_level;
    float wheel_spin_scale;
    float overlay_scale;
} CourseScene;

/* Each reader takes the whole course file image; a reader whose checks
 * fail (no block, a short block, a wrong magic) leaves its members as
 * they were. Values the block gives as floats and the scene keeps as
 * levels saturate; NaN gives 0. */
void view_env_read_lights(const uint8_t *image, size_t size, CourseScene *scene);
void view_env_read_fog(const uint8_t *image, size_t size, CourseScene *scene);
void view_env_read_car_light(const uint8_t *image, size_t size, CourseScene *scene);
void view_env_read_sun(const uint8_t *image, size_t size, CourseScene *scene);
/* The sheen pass's models (course-file header offsets 52, 36 and 200) and
 * values; models the scene held before are freed when new ones come. */
void view_env_read_sheen(const uint8_t *image, size_t size, CourseScene *scene);
/* The values read once when a scene loads and kept when a film replaces
 * the environment: wheel spin and overlay scales, night mode, the
 * reflection words. */
void view_env_read_load_values(const uint8_t *image, size_t size, CourseScene *scene);

/* The MDLS model whose file offset is at header_offset of the course
 * image, decoded as course models are; NULL when absent or damaged. */
AssetModel *view_read_course_model(const uint8_t *image, size_t size, size_t header_offset);

/* ---- lighting ---- */

/* The sun as the frame draw feeds it into every draw: direction (from the
 * scene toward the sun), sun, sky and haze colours, the hour and the
 * reverse direction. */
typedef struct SunLight {
    float direction[3];
    float sun_colour[3];
    float sky_colour[3];
    float haze_colour[3];
    float hour;
    float reverse[3];
} SunLight;

/* The sun along a course's direction (night: the direction reversed, no
 * sun light); a zero direction gives a black sun. */
SunLight *view_sun_light(SunLight *out, const float direction[3], int night);
/* The sun of an hour of the day, any hour taken modulo 24, with its
 * dusk; NaN and infinities give noon. */
SunLight *view_sun_light_at_hour(SunLight *out, float hour);
/* The daytime sun, the hour held to 7..17. */
SunLight *view_sun_light_base(SunLight *out, float hour);
/* A scene's stored lights scaled by a car's or gadget's two shade values
 * (shade: the scene's six stored shade factors). */
void view_scale_lights(const SceneLights *stored, const float shade[6], float shade_a, float shade_b,
                       SceneLights *out);
float view_shadow_alpha(float t, float scale, float lit, float shaded);
/* Projects points along light onto plane (a, b, c, d); row vectors,
 * divided by the last component. */
void view_planar_shadow_matrix(const float plane[4], const float light[3], float out[16]);

/* The shadows a car's local lights cast: per light an offset vector, a
 * colour and a strength. */
typedef struct ShadowLights {
    int32_t light_count;
    struct {
        float offset[3];
        float colour[3];
        float strength;
    } lights[RENDER_MAX_LIGHTS];
} ShadowLights;

/* The light set of a point on the course: the four strongest local lights
 * of its triangle's light group, else the course's directional lights
 * scaled by the shade values. env_override (override_size bytes) replaces
 * the course's environment block when not null. 1 when filled; 0 for a
 * course, block or light table that does not hold, with out zeroed. */
int view_course_lights_ex(const RunwayView *course, int triangle, const float pos[3], float shade_a, float shade_b,
                          const void *env_override, size_t override_size, SceneLights *out,
                          ShadowLights *shadow_out);
int view_course_lights(const RunwayView *course, int triangle, const float pos[3], float shade_a, float shade_b,
                       const void *env_override, size_t override_size, SceneLights *out);
int view_course_shadow_lights(const RunwayView *course, int triangle, const float pos[3], const void *env_override,
                              size_t override_size, ShadowLights *out);

/* ---- lifecycle ---- */

/* A zero-filled view with its own copy of the disc image path; NULL when
 * memory or the copy fails. */
RaceView *view_create(const char *disc_path);
void view_destroy(RaceView *view);

/* ---- the load request ---- */

/* Each code stored, or an empty code when null or not a valid code. */
int view_set_player_parts(RaceView *view, const char *wheel, const char *wing);
int view_set_slot_parts(RaceView *view, int slot, const char *wheel, const char *wing);
int view_set_slot_model(RaceView *view, int slot, const char *code);
/* Four (a, b, c) triples, each finite with a > 0, c > 0 and b >= c; null
 * clears the slot's geometry. */
int view_set_slot_wheel_geometry(RaceView *view, int slot, const float wheels[4][3]);
/* codes[0..count-1] (null: an empty code), colours or null; empties every
 * field wheel and wing code. */
int view_set_field_cars(RaceView *view, const char *const *codes, const int32_t *colours, int count);

/* ---- per-frame state (an out-of-range slot or index is ignored) ---- */

void view_set_player_pose(RaceView *view, const float position[3], const float basis[9]);
/* index 0..98 is slot index + 1; body: four wheel states of (steer, spin,
 * height) */
void view_set_opponent_pose(RaceView *view, int index, const float position[3], const float basis[9],
                            const float body[12]);
void view_set_player_body(RaceView *view, const float body[12]);
/* per wheel x, y, z, spin, steer, camber, spin rate per step, radius */
void view_set_slot_wheels(RaceView *view, int slot, const float wheels[4][8]);
void view_set_wheel_spin(RaceView *view, int index, float degrees);
/* Needs a scene: each wheel's angle swept per step from two spin samples
 * a and b blended at t (either null: no spin). */
void view_set_wheel_spin_blend(RaceView *view, int slot, const float a[4], const float b[4], float t);
/* Needs a scene: the wheels' overlay intensities, amount squared times the
 * scene's overlay scale (null: none). */
void view_set_wheel_overlay(RaceView *view, int slot, const float amount[4]);
void view_set_slot_opacity(RaceView *view, int index, float alpha);
void view_set_slot_fx(RaceView *view, int slot, const float position[3], const float basis[9], float shade_a,
                      float shade_b);
void view_set_slot_car_state(RaceView *view, int slot, void *state);
void view_set_slot_afterfire(RaceView *view, int slot, const float rows[3][4], int on);
void view_set_env_particles(RaceView *view, void *system);
void view_set_emitter_particles(RaceView *view, void *system);
/* The colour-grade override handed to the frame draw. */
typedef struct ViewColourGrade {
    float values[4];
    int32_t words[2];
} ViewColourGrade;
/* null: no override */
void view_set_color_grade(RaceView *view, const ViewColourGrade *grade);
void view_set_clock(RaceView *view, double seconds);
/* off hides the focus car */
void view_set_visible(RaceView *view, int on);
/* the distance stays within 3 to 15 metres */
void view_orbit_camera(RaceView *view, float yaw_delta, float distance_delta);

/* ---- the camera ---- */

/* eye null: no override; else the far plane returns to 20000 */
void view_set_camera(RaceView *view, const float eye[3], const float basis[9], float focal_x, float focal_y,
                     float near_plane);
void view_set_far(RaceView *view, float far_plane);
float view_get_far(const RaceView *view);
/* params_out: focal_x, focal_y, near */
int view_get_camera(const RaceView *view, float eye_out[3], float basis_out[9], float params_out[3]);
void view_set_camera_extra(RaceView *view, const float jitter[2]);

/* ---- queries ---- */

int view_get_player_pose(const RaceView *view, float position_out[3], float basis_out[9]);
int view_is_visible(const RaceView *view);

#endif
