/*
 * view_local.h: the race view record as the view's own files share it.
 */
#ifndef KIVO_RENDER_VIEW_VIEW_LOCAL_H
#define KIVO_RENDER_VIEW_VIEW_LOCAL_H

#include "platform/video.h"
#include "render/view/view.h"
#include "sim/ai/driver/driver.h"

/* One car slot's pose. Slot 0 (the player car) has no opacity of its own. */
typedef struct CarSlotPose {
    int32_t shown;
    int32_t has_body;
    int32_t has_wheels;
    float wheels[4][8];
    float spin[4]; /* degrees swept per step, for the tyres' motion blur */
    float wheel_overlay[4];
    float position[3];
    float basis[9];
    float body[12];
    float opacity; /* above 0: drawn see-through, without shadows and lamps */
} CarSlotPose;

typedef struct SlotFx {
    int32_t shown;
    float position[3];
    float basis[9];
    float shade_a;
    float shade_b;
} SlotFx;

/* The environment block ("Env0"): offsets from its start. */
enum {
    ENV_FLAGS = 16, /* bits 0-3 light records present, 11 shadow direction, 15 night, 19 second night mode */
    ENV_REFLECTION_B = 40,
    ENV_CAR_LIGHT_K1 = 48,
    ENV_CAR_LIGHT_K2 = 52,
    ENV_LEVEL_L = 56, /* the light level */
    ENV_LEVEL_M = 60,
    ENV_REFLECTION_A = 72,
    ENV_OVERLAY = 76,
    ENV_CAR_LIGHT_LEVEL = 88,
    ENV_FOG_COLOUR = 96,
    ENV_FOG_START = 112,
    ENV_FOG_FLOOR = 116,
    ENV_LIGHT_RECORDS = 208,
    ENV_SUN_COLOUR = 2656,
    ENV_SUN_ALPHA = 2668,
    ENV_SUN_ANGLE_A = 2672,
    ENV_SUN_ANGLE_B = 2676,
    ENV_SUN_INTENSITY = 2680, /* also the length of local lights' shadow offsets */
    ENV_SHADE_PAIR_A = 2736,
    ENV_DIFFUSE_A = 2740,
    ENV_SHADE_PAIR_B = 2744,
    ENV_DIFFUSE_K = 2748,
    ENV_SPECULAR_A = 2752,
    ENV_SPECULAR_K = 2756,
    ENV_AMBIENT_A = 2760,
    ENV_AMBIENT_K = 2764,
    ENV_SHADOW_DIR = 2768,
    ENV_SHEEN_COLOUR = 3088,
    ENV_SHEEN_MARKER = 3104,
    ENV_SHEEN_FACE = 3108,
    ENV_SHEEN_FACE_COPY = 3112,
    ENV_SHEEN_MODE = 3116,
    ENV_SHEEN_LEVELS = 3136,
    ENV_SHEEN_WORDS = 3152,
    ENV_WHEEL_SPIN = 3744,
    ENV_GLOBAL_AMBIENT = 3824,
    ENV_TAIL = 6068,
};

/* A light record of the block (128 bytes apart from ENV_LIGHT_RECORDS):
 * four 16-byte colour components of which three floats count, then the
 * local lights' spot, attenuation and shadow values. */
enum {
    LIGHT_DIRECTION = 0,
    LIGHT_AMBIENT = 16,
    LIGHT_DIFFUSE = 32,
    LIGHT_SPECULAR = 48,
    LIGHT_COMPONENT_SIZE = 16,
    LIGHT_SPOT_EXPONENT = 76,
    LIGHT_CONE = 80,
    LIGHT_C0 = 84,
    LIGHT_C1 = 88,
    LIGHT_C2 = 92,
    LIGHT_SHADOW_COLOUR = 96,
    LIGHT_SHADOW_STRENGTH = 108,
    LIGHT_RECORD_SIZE = 128,
};

/* The course image's environment block ("Env0", its file offset at
 * header offset 128) when it has at least min_size bytes to the end of the
 * image: 1 with *block and *block_size from its start. */
int view_env_find(const uint8_t *image, size_t size, size_t min_size, const uint8_t **block, size_t *block_size);

/* One slot's GPU copies of its car (each null when the car has none). */
typedef struct CarGpuSet {
    GpuModel *body, *body_second, *shadow, *ambient_shadow, *extra, *body_without_wheels;
    GpuModel *tyres[4], *wheels[4], *wheel_overlays[4];
    GpuModel *variants[CAR_PARTS]; /* body parts that turn with the steering */
    float bounds_min[3], bounds_max[3];
    float shadow_strength;
} CarGpuSet;

enum { VIEW_FIGURE_SOURCE = 128, VIEW_FIGURE_CACHE = 100 };

/* A driver figure parsed for a scene, shared by the slots of one source. */
struct FigureCacheEntry {
    char source[VIEW_FIGURE_SOURCE]; /* the driver model path or the car's name */
    DriverFigure *driver_figure;
    ViewFigureCounts counts;
    AssetModel *whole_model;
    AssetModel *part_models[VIEW_FIGURE_BONES];
    GpuModel *whole_gpu;
    GpuModel *part_gpu[VIEW_FIGURE_BONES];
};

/* A slot's seated driver. */
struct DriverSlot {
    FigureCacheEntry *figure;
    uint8_t pose[VIEW_POSE_BYTES];
    float bone_matrices[VIEW_FIGURE_BONES][16];
    float palette[VIEW_FIGURE_BONES][16];
    int32_t posed;
    int32_t pending; /* the seat is applied by the next frame draw */
    uint32_t seat[VIEW_SEAT_WORDS]; /* the last word: seat valid */
    float steer_angle;
    float seat_pair[2];
    int32_t brake_lamps;
};

/* Everything one drawn frame is made of. */
typedef struct FrameState {
    CarSlotPose poses[VIEW_SLOT_COUNT];
    SlotFx fx[VIEW_SLOT_COUNT];
    DriverSlot drivers[VIEW_SLOT_COUNT];
    float eye[3];
    float basis[9];
    float focal_x, focal_y, near_plane, far_plane;
    int32_t camera_set;
    int32_t hidden;
} FrameState;

/* The model and present services as registered (null defaults). */
const ViewModelHooks *view_model_hooks(void);
const ViewPresentHooks *view_present_hooks(void);
float view_clamp_wheel_height(float y, float limit, float radius);

/* Loading and installing (view_scene.cpp, view_install.cpp). */
void view_install_scene(RaceView *view, CourseScene *scene);
void view_release_scene_gpu(RaceView *view);
void view_release_slot_gpu(CarGpuSet *set);
void view_upload_car(CarGpuSet *set, const CarModel *car);
void figure_load_driver(DiscVolume *disc, CourseScene *scene, const CarModel *car, int slot);
CourseGadgets *view_load_gadgets(const RunwayView *runway);

/* The car drawing (view_car.cpp). */
void view_draw_car(RaceView *view, CourseScene *scene, CarGpuSet *set, const CarModel *car, const RunwayGrid *grid,
                   const ModelDraw *draw, const SlotFx *fx, int detailed, const float wheel_states[12],
                   const float (*wheel_placements)[8], const float spin[4], const float wheel_overlay[4], int detail,
                   float steer, const PitCrew *pit_crew, const DriverSlot *figure);
ModelDraw *view_car_body_pose(ModelDraw *out, const CarModel *car, const ModelDraw *draw, const PitCrew *crew,
                              int body_frame);
ModelDraw *view_apply_body_offset(ModelDraw *out, const CarModel *car, const ModelDraw *draw);
void view_wheel_transform(const CarModel *car, const float state[3], const float placement[8], int wheel,
                          const ModelDraw *car_draw, ModelDraw *out);
/* The shadows under one car (view_shadow.cpp): ambient shadow, contact
 * blobs, then the cast shadow or the sheared copies along the course
 * lights, and the ground shadow model. */
void view_draw_car_shadows(RaceView *view, const CourseScene *scene, const CarGpuSet *set, const RunwayGrid *grid,
                           const ModelDraw *car_draw, const SlotFx *fx, const CarModel *car, int detailed,
                           const float wheel_states[12], const float (*wheel_placements)[8], const PitCrew *pit_crew,
                           int max_lights);
void view_draw_contact_shadows(RaceView *view, const CarGpuSet *set, const CarModel *car, const ModelDraw *car_draw,
                               const ModelDraw *ground_draw, int use_states, const float wheel_states[12],
                               const float (*wheel_placements)[8]);
int view_draw_cast_shadow(RaceView *view, const CourseScene *scene, const CarGpuSet *set, const CarModel *car,
                          const ModelDraw *car_draw, const ModelDraw *ground_draw, float shade_a, float shade_b,
                          int detailed, const float wheel_states[12], const float (*wheel_placements)[8],
                          const PitCrew *pit_crew);
/* The crew's position of a wheel during a pit stop: 1 with out filled. */
int view_crew_wheel_position(const PitCrew *crew, int wheel, float out[3]);

/* The reflections (view_reflections.cpp): the six faces around the
 * focus folded into the sphere map the course and car passes read. */
void view_draw_reflections(RaceView *view, const float focus[3], const ModelDraw *base_draw);
/* The sphere map of six faces (face_size square, rows top first) for a
 * camera basis, as the GPU fold makes it (view_reflection_fold.cpp). */
void view_fold_reflection(const uint8_t *faces, int face_size, const float right[3], const float up[3],
                          const float forward[3], uint8_t *map);
void view_free_reflections(RaceView *view);

/* The car lamps (view_car_lamps.cpp): the headlight and rear-lamp spots
 * of a body (at most four: each side of each end), and the list of the
 * visible cars' lamps handed to the renderer once a frame. */
int view_find_car_lamps(const AssetModel *body, CarLampSpot out[VIEW_CAR_LAMP_SPOTS]);
void view_set_car_lamp_lights(RaceView *view, const float focus_pos[3], const float focus_basis[9], int scenery_only);

/* The after-fire (view_after_fire.cpp): a car's exhaust flames and their
 * ground glow; afterfire holds the rows of four intensities, scales and
 * rolls in degrees, pipe j using entry j & 3 of each row. */
enum { VIEW_AFTERFIRE_FRAMES = 6 };
void view_draw_afterfire(RaceView *view, const CarModel *car, const ModelDraw *car_draw, const float afterfire[12],
                         const SlotFx *fx);
/* The frame an intensity shows and its blend toward the next one. */
int view_afterfire_frame(float intensity, float *weight);
void view_free_afterfire(RaceView *view);

/* The assist ribbon (view_assist_line.cpp): two triangles per segment of
 * the computer drivers' line and each vertex's target speed (m/s). */
typedef struct AssistMesh {
    AssetModel *model;
    int32_t sample_count;
    int32_t triangle_count;
    float *vertex_targets; /* three per triangle */
    double build_ms;
} AssistMesh;
int view_build_assist_mesh(const RunwayView *runway, const LineSample *samples, int count, AssistMesh *out);
/* The middle of the nearest stretch of road across the line at (x, z),
 * searched 15 m to each side; 0 when the point is already on the road. */
int view_search_road_sideways(const RunwayGrid *grid, float x, float z, float y, float dir_x, float dir_z,
                              float *out_x, float *out_z, float *out_y);
void view_colour_assist_mesh(AssistMesh *mesh, float speed);
void view_free_assist_mesh(AssistMesh *mesh);
/* view_update_assist_line at a given process time. */
int view_update_assist_line_at(RaceView *view, const char *course, int on, float speed_kmh, uint64_t now_ns);
/* Frees the ribbon and the authored best line. */
void view_free_driving_lines(RaceView *view);

/* The sun shadow pass and the post view (view_shadow_pass.cpp). */
void view_draw_shadow_pass(RaceView *view, const ModelDraw *base_draw, int focus_slot);
void view_draw_car_shadow_caster(RaceView *view, const CarGpuSet *gpu, const CarModel *car, const ModelDraw *draw,
                                 const SlotFx *fx, int detailed, const float body[12],
                                 const float (*wheel_placements)[8], const PitCrew *car_state);
/* The camera, the sun and the active receiver for the post effects; a
 * null or night draw gives an all-zero record. */
VideoWorldView *view_fill_post_view(const ModelDraw *draw, VideoWorldView *out);
void render_set_post_view(const ModelDraw *draw);

/* The frame's car statistics and current car lights (view_frame.cpp). */
void view_count_car_draw(void);
void view_set_current_car_lights(const SceneLights *lights);
const SceneLights *view_current_car_lights(void);

/* The strike effect (view_strike.cpp): a lightning bolt onto the focus
 * car's roof with side branches and sparks, each a tube drawn as a pale
 * halo and an additive core. */
enum {
    VIEW_STRIKE_MESHES = 18, /* bolt halo, core; branch halos 0..4, cores 0..4; spark halos 0..2, cores 0..2 */
    VIEW_STRIKE_BOLT_POINTS = 17,
    VIEW_STRIKE_TUBE_POINTS = 12,
    VIEW_STRIKE_BRANCHES = 5,
    VIEW_STRIKE_SPARKS = 3,
    VIEW_STRIKE_BRANCH_POINTS = 4
};
typedef struct StrikeMesh {
    GpuModel *gpu;
    AssetModel *model; /* the triangle list the GPU model was made from */
} StrikeMesh;
int view_prepare_strike_meshes(RaceView *view);
void view_free_strike_meshes(RaceView *view);
void view_draw_strike(RaceView *view, const ModelDraw *camera_draw, const float car_pos[3], const float car_basis[9]);
void view_draw_strike_tube(RaceView *view, const ModelDraw *strike_draw, StrikeMesh *mesh, const float points[][3],
                           int count, float start_width, float end_width, float alpha);
int view_build_strike_mesh(StrikeMesh *mesh, int segments, int blend_byte, int depth_write, const float colour[3]);
/* The generator's next value. */
uint32_t view_strike_next(uint32_t *state);
/* The 17 bolt points from the top point down to the base; the branches
 * (count returned) of four points each, H the bolt's height. */
void view_strike_bolt(uint32_t *state, const float top[3], const float base[3],
                      float out[VIEW_STRIKE_BOLT_POINTS][3]);
int view_strike_branches(uint32_t *state, const float bolt[VIEW_STRIKE_BOLT_POINTS][3], float height,
                         float out[VIEW_STRIKE_BRANCHES][VIEW_STRIKE_BRANCH_POINTS][3]);
/* Four ring vertices a point, 24 triangle corners a segment into out;
 * returns the corner count. */
int view_strike_tube_geometry(const float points[][3], int count, float start_width, float end_width,
                              float (*out)[3]);
/* The fade times the flicker at a strike time. */
float view_strike_brightness(double t);

/* A course gadget's flat shadow (view_gadget_shadow.cpp): its draw
 * projected along the scene's shadow direction onto the plane under it,
 * as a black shadow draw; 1 when there is one to draw. */
int view_gadget_shadow(const CourseScene *scene, const CourseGadget *placement, const ModelDraw *gadget_draw,
                       ModelDraw *out);

/* The car lamps' shadow pass (view_lamp_shadow.cpp): per lamp of the
 * frame's list the course, the solid cars and the shown gadgets cast into
 * the lamp's tile of the view's atlas; and one car cast into the current
 * tile (wheel states as the car drawing takes them, a pit crew's wheel
 * positions in place of the car's own). */
void view_draw_lamp_shadows(RaceView *view, const ModelDraw *world);
void view_draw_car_lamp_shadow(RaceView *view, const CarGpuSet *set, const CarModel *car, const ModelDraw *car_draw,
                               int detailed, const float spin_steer[12], const float (*wheel_poses)[8],
                               const PitCrew *crew);

/* The single-car views' environment picture (view_single_car.cpp):
 * 128 x 128, grey steps over the upper half, black below; made once. */
const AssetTexture *view_icon_environment(void);

/* The photo film's gadget backup (view_film.cpp). */
void view_free_film_gadgets(RaceView *view);

struct RaceView {
    char *disc_path; /* each loader opens its own volume from it */
    double clock;
    SunLight sky_state;
    SDL_Thread *loader; /* non-null while a load is under way or not yet polled */
    SDL_atomic_t loader_done;
    CourseScene *loaded_scene; /* written by the loader before loader_done */
    char course_name[96];
    char car_code[96];
    int32_t colour;
    char wheel_code[VIEW_CODE_SIZE];
    char wing_code[VIEW_CODE_SIZE];
    int32_t load_mode; /* 0 race, 1 photo scene, 2 photo film */
    GpuModel *map_model;
    float wheel_geometry[VIEW_SLOT_COUNT][4][3];
    uint8_t wheel_geometry_set[VIEW_SLOT_COUNT];
    char model_codes[VIEW_SLOT_COUNT][VIEW_CODE_SIZE];
    char field_codes[VIEW_FIELD_COUNT][VIEW_CODE_SIZE];
    char field_wheels[VIEW_FIELD_COUNT][VIEW_CODE_SIZE];
    char field_wings[VIEW_FIELD_COUNT][VIEW_CODE_SIZE];
    int32_t field_colours[VIEW_FIELD_COUNT];
    int32_t field_count;
    CourseScene *scene; /* the installed scene, or null */
    float orbit_focal;
    float orbit_yaw;
    float orbit_distance;
    float orbit_height;
    CarSlotPose player;
    SlotFx slot_fx[VIEW_SLOT_COUNT];
    void *car_states[VIEW_SLOT_COUNT]; /* the race code's, not owned */
    GpuModel *course_models[7]; /* world, sky, caster, scenery, sheen course, sheen extra, sheen sky */
    CarGpuSet car_gpu[VIEW_SLOT_COUNT];
    CarSlotPose field_slots[VIEW_FIELD_COUNT];
    VideoTexture *backdrop;
    GpuModel *reflection_model;
    int32_t gpu_warnings;
    int32_t hidden;
    int32_t gadget_set;
    GpuModel **gadget_models;
    GpuModel **gadget_shadow_models;
    uint32_t gadget_model_count;
    int32_t colour_grade_on;
    ViewColourGrade colour_grade;
    float projection_jitter[2];
    int32_t mirror;
    FrameState snapshot_current, snapshot_previous, saved_state;
    int32_t snapshots_valid;
    int32_t state_saved;
    int32_t camera_set;
    float camera_eye[3];
    float camera_basis[9];
    float camera_focal_x;
    float camera_focal_y;
    float camera_near;
    float camera_far;
    uint32_t *particle_texture;
    void *env_particles;     /* the race presentation's, not owned */
    uint32_t *emitter_textures[8];
    void *emitter_particles; /* the race presentation's, not owned */
    float afterfire[VIEW_SLOT_COUNT][3][4];
    int32_t afterfire_on[VIEW_SLOT_COUNT];
    GpuModel *spare_model;          /* the soft contact blob, made on first use */
    PlanarShadow *cast_shadow_cache; /* the cars' cast shadows */
    ShadowMap *shadow_map;          /* the sun's, around the focus */
    LampShadowAtlas *lamp_shadow_atlas; /* the car lamps' shadow tiles */
    int32_t shadow_ready;           /* the last sun shadow pass completed */
    int32_t reflection_face;        /* face size of the reflection buffers, 0 before the first */
    EnvTarget *reflection_atlas;    /* the GPU fold, or null */
    uint8_t *reflection_faces;      /* the CPU fold's six faces, rows top first */
    uint8_t *reflection_map;        /* the CPU fold's sphere map */
    AssetTexture reflection_image;  /* over reflection_map */
    int32_t reflection_ready;       /* a map was made since the buffers were reset */
    GpuModel *afterfire_flames[VIEW_AFTERFIRE_FRAMES];
    GpuModel *afterfire_glows[VIEW_AFTERFIRE_FRAMES];
    int32_t afterfire_loaded;       /* tried once per view, even when it failed */
    uint32_t assist_table;          /* the race's guest AI-line table, 0 none */
    int32_t assist_line;
    AssistMesh assist_mesh;
    GpuModel *assist_model;
    char assist_course[64];
    int32_t assist_built;
    float assist_speed;             /* m/s the ribbon is coloured for */
    uint64_t assist_time;           /* of the last colouring, ns */
    GpuModel *best_line_model;
    AssetModel *best_line_decoded;
    char best_line_course[32];
    int32_t best_line_missing;      /* tried in every region for best_line_course */
    int32_t strike_active;
    double strike_time;             /* drawn while 0 <= t < 1 */
    uint32_t strike_seed;           /* never 0 */
    int32_t strike_meshes_ready;
    int32_t strike_mesh_logged;     /* the mesh-size line was printed */
    StrikeMesh strike_meshes[VIEW_STRIKE_MESHES];
    CourseGadget *gadget_backup;    /* the course's placements before the first film frame */
    int32_t gadget_backup_count;
};

#endif
