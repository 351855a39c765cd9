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

#include "disc/fs/disc_fs.h"
#include "race/race.h"
#include "render/render.h"

typedef struct RaceView RaceView;

enum {
    VIEW_SLOT_COUNT = 100, /* slot 0 is the player car, 1..99 the field */
    VIEW_FIELD_COUNT = 99,
    VIEW_CODE_SIZE = 32,   /* car, wheel, wing and model codes: at most 31 characters */
};

/* ---- what the view draws of a car, and the services that build it ---- */

/* The header of a car file, as the race code reads it. */
typedef Car4Header CarInfo;

#define CAR_COLOURS_MAX 128
#define CAR_COLOUR_NAME_SIZE 128
#define CAR_LABEL_SIZE 96
#define CAR_MODEL_NAME_SIZE 32
#define CAR_WHEELS 4
#define CAR_PARTS 8
#define CAR_CAMERA_MOUNTS_MAX 32
#define CAR_EXHAUSTS_MAX 8

typedef struct CarColour {
    uint32_t number; /* paint variant + 1 */
    char name[CAR_COLOUR_NAME_SIZE];
} CarColour;

/* One camera mount record as the car file holds it; the view hands these
 * 32-byte records out as the car's paint records. */
typedef struct CarCameraMount {
    float position[3]; /* car frame */
    float rotation[3]; /* about x, y, z, degrees */
    uint32_t words[2];
} CarCameraMount;

/* An assembled car. Wheel numbering: 0 front at +x, 1 front at -x, 2 rear
 * at +x, 3 rear at -x; y up, ground at y = 0, the front axle at negative
 * z. Lengths in metres. The models subsystem builds and frees it; the
 * view draws detail1 as the second body, detail3 as the ambient shadow,
 * wheel_models as the tyres, own_wheels as the wheels and
 * own_wheels_marked as the wheel overlays. */
typedef struct CarModel {
    AssetModel *body;     /* model 0 with posture and wheels; part tags 0 body, 1..4 own wheels, 5..12 parts */
    AssetModel *shadow;   /* model 2, or null */
    AssetModel *extra;    /* left empty by the assembly; tilted like the body when present */
    AssetModel *detail1;  /* model 1, or null */
    AssetModel *detail3;  /* model 3, or null */
    char label[CAR_LABEL_SIZE];
    char model_name[CAR_MODEL_NAME_SIZE];
    CarColour colours[CAR_COLOURS_MAX]; /* by number ascending */
    uint32_t colour_count;
    int32_t colour_index;
    AssetModel *wheel_models[CAR_WHEELS]; /* fitted tyre and rim in the wheel's frame, or null */
    float wheel_centres[CAR_WHEELS][3];
    float axle_values[2];                 /* front and rear wheel-height caps, 0 none */
    float wheel_sizes[CAR_WHEELS][3];     /* tyre width, tyre radius, rim radius */
    int32_t body_triangle_count;          /* body triangles before the tyre and rim copies */
    AssetModel *own_wheels[CAR_WHEELS];   /* the body's own wheel triangles, wheel frame, or null */
    AssetModel *own_wheels_marked[CAR_WHEELS]; /* those with the render flag set, or null */
    AssetModel *parts[CAR_PARTS];         /* attached parts in their node frames (race detail), or null */
    CarCameraMount camera_mounts[CAR_CAMERA_MOUNTS_MAX];
    uint32_t camera_mount_count;
    CarInfo info;                         /* race detail only, else zero */
    uint8_t *driver_data;                 /* the embedded driver model's copy, or null */
    uint64_t driver_size;
    const char *driver_path;              /* the chosen driver model file, or null */
    float pitch_sine, pitch_cosine, lift; /* 0, 1, 0 when no posture */
    int32_t open_model;                   /* 1: the model came from the "open" folder */
    int32_t exhaust_total;                /* exhaust records of the car file */
    float exhausts[CAR_EXHAUSTS_MAX][6];  /* outlet x, y, z; direction x, y, z */
    int32_t exhaust_count;                /* 0 when a copied value is not finite */
} CarModel;

typedef struct CarSpecTables CarSpecTables; /* the models subsystem's */
typedef struct DriverFigure DriverFigure;   /* a parsed driver model, the models subsystem's */
typedef struct PitCrew PitCrew;             /* a car's pit crew, the race presentation's */

enum {
    VIEW_FIGURE_BONES = 20,
    VIEW_POSE_BYTES = 1440,  /* a seated-pose state */
    VIEW_SEAT_WORDS = 106,   /* a seat record: 64 floats, further words, the seat-valid flag last */
    VIEW_SEAT_STEER = 13,    /* seat float: the steering angle */
    VIEW_SEAT_PAIR = 32,     /* seat floats 32 and 33: the seat pair */
};

/* What the view reads of a parsed driver figure. */
typedef struct ViewFigureCounts {
    uint32_t palette_slots;
    int32_t whole_first, whole_count; /* the whole-body skinned part */
    int32_t bone_part[VIEW_FIGURE_BONES];
    int32_t bone_kind[VIEW_FIGURE_BONES]; /* kind 1: the bone has a part model of its own */
} ViewFigureCounts;

/* The car, figure and photo services of the models subsystem. The scene
 * loader calls them on its own thread, so their owner keeps them
 * thread-safe. A null member gives no car, figure or scene block; the
 * wheel clamp keeps y and the angle blend its first angle. Pose states
 * are VIEW_POSE_BYTES, seat records VIEW_SEAT_WORDS words, bone matrices
 * and palettes 20 column-major 4 x 4 matrices. */
typedef struct ViewModelHooks {
    void *user;
    CarSpecTables *(*model_open_specdb)(void *user, DiscVolume *disc);
    void (*model_close_specdb)(void *user, CarSpecTables *tables);
    void (*model_set_light_variant)(void *user, CarSpecTables *tables, int32_t variant);
    CarModel *(*model_build_car_fitted)(void *user, DiscVolume *disc, CarSpecTables *tables, const char *car,
                                        int32_t colour, int32_t field_size, int32_t slot, const char *wheel,
                                        const char *wing, const float geometry[4][3], const char *model);
    CarModel *(*model_build_car_in_field)(void *user, DiscVolume *disc, CarSpecTables *tables, const char *car,
                                          int32_t colour, int32_t field_size, int32_t slot, const char *wheel,
                                          const char *wing);
    CarModel *(*model_build_car_single)(void *user, DiscVolume *disc, CarSpecTables *tables, const char *car,
                                        int32_t colour, const char *wheel, const char *wing);
    void (*model_free_car)(void *user, CarModel *car);
    float (*model_clamp_wheel_height)(void *user, float y, float limit, float radius);
    /* a heap figure, or null when the bytes do not parse */
    DriverFigure *(*figure_parse_mdls)(void *user, const uint8_t *bytes, uint64_t size);
    void (*figure_free)(void *user, DriverFigure *figure);
    int (*figure_read_counts)(void *user, const DriverFigure *figure, ViewFigureCounts *out);
    int (*figure_init_pose)(void *user, const DriverFigure *figure, void *pose_out);
    int (*figure_seat_from_car)(void *user, const CarInfo *info, uint32_t seat_out[VIEW_SEAT_WORDS]);
    int (*figure_solve_seated_pose)(void *user, const CarInfo *info, const uint32_t seat[VIEW_SEAT_WORDS],
                                    void *pose, float matrices_out[VIEW_FIGURE_BONES][16]);
    int (*figure_compose_palette)(void *user, const DriverFigure *figure,
                                  const float matrices[VIEW_FIGURE_BONES][16], float palette_out[VIEW_FIGURE_BONES][16]);
    int (*figure_pose_to_matrices)(void *user, const void *pose, float matrices_out[VIEW_FIGURE_BONES][16]);
    int (*figure_blend_pose)(void *user, void *pose_out, const void *from, const void *to, float t);
    /* the seat from the car's state and the race's driver input; sets the
     * seat-valid word */
    int (*figure_make_seat)(void *user, uint32_t seat_out[VIEW_SEAT_WORDS], const CarInfo *info,
                            const uint32_t car_input[4], const RaceDriverFigure *driver);
    int (*figure_advance_seat)(void *user, uint32_t seat[VIEW_SEAT_WORDS], const CarInfo *info,
                               const RaceDriverFigure *driver);
    int (*figure_seat_blocked)(void *user, const CarInfo *info);
    float (*photo_lerp_angle)(void *user, float a, float b, float t);
    /* the photo scene block of a course file: 1 with its map model's offset
     * from the block's start (0 none) and the block's size */
    int (*photo_read_scene_block)(void *user, const uint8_t *course, uint64_t size, uint64_t *model_offset,
                                  uint64_t *block_offset, uint64_t *block_size);
} ViewModelHooks;

/* Copies the table; null restores the defaults. */
void view_set_model_hooks(const ViewModelHooks *hooks);

/* What the car drawing asks of the race presentation's pit scene. Poses
 * are 4 x 4 matrices in rows for row vectors (translation in row 3; the
 * same sixteen floats as a column-major matrix for column vectors). A
 * null member: phase 0, no pose, nothing visible. */
typedef struct ViewPresentHooks {
    void *user;
    int (*pit_crew_phase)(void *user, const PitCrew *crew);
    /* the car's pose on the jack */
    int (*pit_get_car_matrix)(void *user, const PitCrew *crew, float out[16]);
    int (*pit_get_wheel_pose)(void *user, const PitCrew *crew, int wheel, float out[16]);
    /* the crew's motion is bound and the tyre man's two tyre nodes
     * ("tire0", "tire1") evaluated at his time: 1 with both matrices */
    int (*cam_motion_eval_tracks)(void *user, const PitCrew *crew, int wheel, float out[2][16]);
    int (*pit_get_crew_lod)(void *user, const PitCrew *crew, int wheel);
    /* a carried tyre's world pose from its node matrix, as the tyre draw
     * reads it: the rotation R column by column (R(r, c) at out[4 c + r]),
     * the translation in out[3], out[7] and out[11] */
    int (*pit_get_tyre_pose)(void *user, const PitCrew *crew, int wheel, int tyre, int lod, const float node[16],
                             float out[16]);
    int (*pit_tyre_visible)(void *user, int phase, int tyre);
    /* The course particle systems' camera-space quads (96-byte records,
     * see the frame draw) for a camera position and its rows right, up and
     * back; the count written, at most max. */
    int (*envfx_emitter_quads)(void *user, void *system, const float cam[3], const float rows[9], uint8_t *out,
                               int max);
    int (*envfx_particle_quads)(void *user, void *system, const float cam[3], const float rows[9], uint8_t *out,
                                int max);
    int (*envfx_particle_kind)(void *user, void *system);
} ViewPresentHooks;

/* Copies the table; null restores the defaults. */
void view_set_present_hooks(const ViewPresentHooks *hooks);

/* ---- the scene's environment ---- */

/* What a scene keeps of its course's environment block, derived and
 * quantised when the scene loads (and again when a photo film replaces
 * the environment). All zero when not read. */
typedef struct DriverSlot DriverSlot;
typedef struct FigureCacheEntry FigureCacheEntry;

/* A lamp found on a car body, in the car's frame. */
typedef struct CarLampSpot {
    float position[3];
    float direction[3];
    float colour[3];
    int32_t kind; /* 0 headlight, 1 rear lamp */
} CarLampSpot;

enum { VIEW_CAR_LAMP_SPOTS = 4 };

typedef struct CourseScene {
    uint8_t *course_file; /* the whole course file, owned */
    uint64_t course_size;
    RunwayView runway;    /* over course_file */
    VisionList vision_lists[3]; /* ordinary view, mirror, split screen; unused when bytes is null */
    RunwayGrid *runway_grid;
    AssetModel *world_model; /* the CPU models are freed once uploaded */
    AssetModel *sky_model, *caster_model, *scenery_model;
    CarModel *cars[VIEW_SLOT_COUNT];
    AssetTexture *car_env_textures;
    int32_t car_env_texture_count;
    SceneLights course_lights;
    float shade_factors[6];
    AssetModel *reflection_model;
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
    FigureCacheEntry *figures; /* VIEW_SLOT_COUNT entries, figure_count of them used */
    int32_t figure_count;
    DriverSlot *drivers;       /* VIEW_SLOT_COUNT */
    float wheel_spin_scale;
    float overlay_scale;
    CourseGadgets *gadgets;    /* not in photo scenes */
    AssetModel *map_model;     /* photo scenes */
    uint8_t env_override[6132]; /* a replacement environment block */
    int32_t env_override_on;
    AssetTexture *particle_textures;
    int32_t particle_texture_count;
    AssetTexture *emitter_textures_src;
    int32_t emitter_texture_count;
    CarLampSpot car_lamps[VIEW_SLOT_COUNT][VIEW_CAR_LAMP_SPOTS]; /* of each slot's car body */
    int32_t car_lamp_counts[VIEW_SLOT_COUNT];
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
/* The same choice for a point whose local lights are already found (a
 * figure's, from the lifted game's light table): with locals, the four
 * strongest of the first nine of n 32-byte local light records, each
 * naming a light record that view_env_light_fits; with locals NULL, the
 * block's directional lights scaled by the shade values. env holds at
 * least 3840 bytes. local_lights is left 0. */
#define VIEW_LOCAL_LIGHT_SIZE 32
void view_env_point_lights(const uint8_t *env, const uint8_t (*locals)[VIEW_LOCAL_LIGHT_SIZE], int n,
                           const float pos[3], float shade_a, float shade_b, SceneLights *out,
                           ShadowLights *shadow_out);
/* 1 when light record `record` lies wholly inside a block of env_size. */
int view_env_light_fits(uint32_t record, size_t env_size);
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
/* The strike's progress: active while 0 <= t < 1.05; seed 0 is taken
 * as 1. */
void view_set_strike(RaceView *view, double t, int32_t seed);
/* A photo film: a frame's gadget states (version byte 0, u16 count equal
 * to the course's placements, then per placement a present byte, a moved
 * byte and a 16-byte state: blink, three angles of pi / 128, x, y, z),
 * each frame from the course's own placements; and the film's 6132-byte
 * "Env0" block in place of the course's. 1 applied, 0 refused with
 * nothing changed. */
int view_apply_film_gadgets(RaceView *view, const uint8_t *states, size_t size);
int view_set_environment(RaceView *view, const void *block, size_t size);
/* The driving line on the road: the race's guest AI-line table (0 none)
 * and the line to sample (negative or 4: the sampler's choice); the
 * ribbon for a course, built once and recoloured for the player's speed
 * (1 while shown); the course's authored best line, tried once per name
 * (1 when loaded). */
void view_set_assist_source(RaceView *view, uint32_t table, int32_t line);
int view_update_assist_line(RaceView *view, const char *course, int on, float speed_kmh);
int view_load_best_line(RaceView *view, const char *course, int on);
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

/* ---- loading a scene ---- */

/* Each starts a loader thread of the view's own: mode 0 a race (course
 * of at most 80 characters, car at most 95 or null), mode 2 a photo film
 * (course and car each 1..95 characters), mode 1 a photo scene (scene
 * "ss_..." of at most 95 characters, car 1..95). Codes hold no folder
 * separator. 0 while another loader exists or when refused. */
int view_start_load(RaceView *view, const char *course, const char *car, int32_t colour);
int view_start_film_load(RaceView *view, const char *course, const char *car, int32_t colour);
int view_start_photo_load(RaceView *view, const char *scene, const char *car, int32_t colour);
/* 0 while loading; 1 installed (or, with discard, dropped); -1 without a
 * loader, for a failed load (the old scene stays) or when the GPU could
 * not take the scene's geometry (it stays installed). */
int view_poll_loader(RaceView *view, int discard);
/* Back to the empty view; a running loader is left alone. */
void view_unload(RaceView *view);

/* The scene a loader builds, in system memory (any thread; no GL). */
typedef struct ViewLoadRequest {
    const char *disc_path;
    const char *course;
    const char *car; /* "" none */
    int32_t colour;
    const char *wheel, *wing;
    const char (*field_codes)[VIEW_CODE_SIZE];
    const char (*field_wheels)[VIEW_CODE_SIZE];
    const char (*field_wings)[VIEW_CODE_SIZE];
    const int32_t *field_colours;
    int32_t field_count;
    int32_t mode;
    const float (*wheel_geometry)[4][3];
    const uint8_t *geometry_set;
    const char (*model_codes)[VIEW_CODE_SIZE];
} ViewLoadRequest;
CourseScene *view_load_scene(const ViewLoadRequest *request);
/* The same from a course file already read (owned from here on; freed on
 * failure); without a disc the cars' files and the car environment
 * picture are not read. */
CourseScene *view_build_scene(DiscVolume *disc, uint8_t *course_file, uint64_t course_size,
                              const ViewLoadRequest *request);
void view_free_scene(CourseScene *scene);

/* ---- queries on the installed scene ---- */

const RunwayView *view_get_course(const RaceView *view);
const CarInfo *view_get_car_info(const RaceView *view, int slot);
int view_get_player_paint(const RaceView *view, int index, uint8_t out[32]);
int view_get_car_paint(const RaceView *view, int slot, int index, uint8_t out[32]);
int32_t view_get_car_flag(const RaceView *view, int slot);
/* needs a scene: the gadget set the track pass draws */
CourseGadgets *view_set_gadget_set(RaceView *view, int index);

/* ---- drawing ---- */

/* One frame of the view into a rectangle of the 640-wide virtual screen:
 * 1 when the scene has a player car, 0 otherwise and when nothing could
 * be drawn. */
int view_draw_ex(RaceView *view, int scenery_only, int full_frame, int clipped, float x, float y, float w, float h);
int view_draw(RaceView *view);
int view_draw_full(RaceView *view);
int view_draw_scenery(RaceView *view);
int view_draw_clipped(RaceView *view, float x, float y, float w, float h);
int view_draw_mirror(RaceView *view, int slot, float x, float y, float w, float h);
int view_draw_split(RaceView *view, int slot, int show_car, float y, float h);
/* One loaded car alone in a rectangle (slot 0..99; nothing without the
 * slot's car and body, or for an empty or non-finite rectangle): its side
 * view, and its three-quarter portrait composed at an opacity over what
 * was drawn before (0 or NaN: nothing; 1 and above: opaque). */
void view_draw_car_icon(RaceView *view, int slot, float x, float y, float w, float h);
void view_draw_car_portrait(RaceView *view, int slot, float x, float y, float w, float h, float opacity);
void view_draw_car_portrait_opaque(RaceView *view, int slot, float x, float y, float w, float h);
/* A photo scene's map camera values: the picture's extent and its
 * centre on the ground. */
typedef struct ViewPhotoMap {
    float extent;
    float centre_x, centre_z;
} ViewPhotoMap;
/* The photo scene's map seen from above, centred on the map record's
 * centre: 1 when drawn; 0 without a map model, for an extent that is not
 * above 0 or values or a rectangle that do not hold. */
int view_draw_photo_map(RaceView *view, const ViewPhotoMap *map, float x, float y, float w, float h);
/* The view's own camera: focus point and basis, eye and target. */
void view_default_camera(const RaceView *view, float focus[3], float basis[9], float eye[3], float target[3]);
/* An environment switch, read once per frame. */
int view_env_switch(const char *name);
/* 1 when a course gadget shows in this frame of its blinking. */
int view_blink_on(const CourseGadget *gadget);
/* The last frame's car slots, car draws and draws of cars in slots 6..99. */
int view_stat_slots(void);
int view_stat_cars_drawn(void);
int view_stat_extra_cars_drawn(void);

/* ---- the driver figures and frame states ---- */

/* The race's per-frame driver update of a slot: 1 when posed or steered. */
int view_update_driver(RaceView *view, int slot, const uint32_t car_input[4], const RaceDriverFigure *driver);
int view_apply_driver_pose(RaceView *view, int slot, const uint32_t seat[VIEW_SEAT_WORDS]);
/* pose: a seated-pose state, or null to hide the slot's figure */
int view_set_driver_pose(RaceView *view, int slot, const void *pose);
void view_set_driver_extra(RaceView *view, int slot, const float pair[2]);
void view_snapshot_frame(RaceView *view);
void view_save_frame_state(RaceView *view);
void view_restore_frame_state(RaceView *view);
/* Installs the saved frame moved back toward the previous race step by t
 * and reports its camera; needs a saved frame. */
void view_blend_saved_frame(RaceView *view, float t, float eye_out[3], float basis_out[9]);

/* ---- registration ---- */

/* The 3D renderer's and the race view's tables for the layers below:
 * what the process entry calls once. */
void view_register_hooks(void);

#endif
