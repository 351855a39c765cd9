/*
 * showroom_local.h: the showroom record and what the showroom's files
 * share. The record is one zero-filled heap block; the software frame,
 * its snapshot and the shadow buffers are arrays inside it, sized for the
 * widest screen, so that no frame allocates.
 */
#ifndef KIVO_MODELS_SHOWROOM_SHOWROOM_LOCAL_H
#define KIVO_MODELS_SHOWROOM_SHOWROOM_LOCAL_H

#include "models/car/car.h"
#include "models/showroom/showroom.h"
#include "platform/video.h"

#include <SDL.h>

#include <stdint.h>

enum {
    SHOWROOM_MAX_WIDTH = 1024,
    SHOWROOM_MIN_WIDTH = 320,
    SHOWROOM_HEIGHT = 448,
    SHOWROOM_PIXELS = SHOWROOM_MAX_WIDTH * SHOWROOM_HEIGHT,
    SHOWROOM_SHADOW_WIDTH = SHOWROOM_MAX_WIDTH / 2,
    SHOWROOM_SHADOW_HEIGHT = SHOWROOM_HEIGHT / 2,
    SHOWROOM_SHADOW_PIXELS = SHOWROOM_SHADOW_WIDTH * SHOWROOM_SHADOW_HEIGHT,
    SHOWROOM_CODE_SIZE = 96,
    SHOWROOM_LEVELS = 4,
    SHOWROOM_ROOT_SIZE = 32,
    SHOWROOM_LABEL_SIZE = 256,
};

/* Pass modes of the rasteriser. */
enum { SHOWROOM_PASS_BODY = 0, SHOWROOM_PASS_SHADOW = 1, SHOWROOM_PASS_ROOM = 2 };

/* shop_state */
enum { SHOWROOM_SHOP_IDLE = 0, SHOWROOM_SHOP_ARMED = 1, SHOWROOM_SHOP_FADING = 2 };

/* The default studio camera's focal: a 25-degree view of 448 rows. */
#define SHOWROOM_DEFAULT_FOCAL 1010.48f
#define SHOWROOM_PI 3.14159265358979f

/* A studio camera as a motion or a setter gives it. */
typedef struct ShowroomCamera {
    float eye[3], right[3], up[3], forward[3];
    float yaw_offset;
    float focal;
} ShowroomCamera;

/* The loader's car builder; the tests put in one that they can hold. */
typedef struct ShowroomBuildHooks {
    void *user;
    CarModel *(*build)(void *user, DiscVolume *disc, const CarSpecTables *tables, const char *code, int32_t colour,
                       const char *wheel, const char *wing);
} ShowroomBuildHooks;

/* A figure model uploaded for a CarFace, kept while its bytes and key
 * stay the same. */
typedef struct ShowroomFaceGpu {
    const uint8_t *source;
    uint64_t key;
    GpuModel *gpu;
    int32_t skinned;
} ShowroomFaceGpu;

struct Showroom {
    /* loader and request (under lock) */
    char *disc_path;
    SDL_Thread *loader_thread;
    SDL_mutex *lock;
    SDL_cond *wake;
    uint32_t stop;
    int32_t request_colour;
    int32_t request_gen;
    int32_t finished_gen;
    int32_t shown_gen;
    char load_code[SHOWROOM_CODE_SIZE];
    char car_code[SHOWROOM_CODE_SIZE];
    char wheel_code[SHOWROOM_CODE_SIZE];
    char wing_code[SHOWROOM_CODE_SIZE];
    CarModel *next_car;
    CarModel *shown_car;
    CarModel *retired_car;
    AssetTexture *env_textures;
    int32_t env_texture_count;
    /* set by the loader once its studio assets are in place, on every
     * path; -1 when the disc could not be opened (under lock) */
    int32_t assets_phase;
    /* the camera the loader's asset phase settled on: 1 the motion's,
     * 2 the default; the main thread puts it in (under lock) */
    int32_t camera_pending;
    ShowroomCamera loaded_camera;
    /* the main thread has seen the asset phase end: from then on the
     * studio fields above are its own to read (main thread only) */
    int32_t assets_seen;

    /* software frame */
    uint8_t frame_rgba[SHOWROOM_PIXELS * 4];
    float frame_depth[SHOWROOM_PIXELS];
    float frame_alpha[SHOWROOM_PIXELS];
    VideoTexture *frame_texture;
    int32_t screen_width;

    /* presentation */
    float turntable_angle;
    float car_fade;
    char colour_label[SHOWROOM_LABEL_SIZE];
    char noted_code[SHOWROOM_CODE_SIZE];
    float drop;
    float turntable_speed;
    const ShowroomFaceView *face;
    VideoTexture *face_grab;
    VideoTexture *shop_grab, *shop_grab_prev;
    float shop_rect[4];
    float shop_time;
    char shop_root[SHOWROOM_ROOT_SIZE];
    int32_t shop_grab_valid;
    int32_t shop_state;
    int32_t car_shown;
    uint8_t snapshot_rgba[SHOWROOM_PIXELS * 4];
    uint64_t frames, total_ns, max_ns;
    int32_t last_drawn;

    /* studio scene */
    float focal;
    int32_t gpu;
    /* the shown generation the GPU copies below were made from (0 none):
     * a freed car's address may come back for the next one */
    int32_t uploaded_gen;
    GpuModel *car_gpu_body, *car_gpu_shadow, *car_gpu_extra;
    VideoTexture *floor_textures[2];
    ShowroomFaceGpu face_figure;
    ShowroomFaceGpu face_scene_models[SHOWROOM_FACE_MODELS_MAX];
    int32_t face_scene_count;
    int32_t lift_gen; /* the shown generation the lift models were split from */
    GpuModel *lift_body_gpu;
    GpuModel *lift_wheel_gpu[CAR_WHEELS];
    GpuModel *lift_own_wheel_gpu[CAR_WHEELS];
    AssetModel *room_models[SHOWROOM_LEVELS];
    int32_t room_count;
    AssetMotion *light_motion;
    uint8_t *room_images[SHOWROOM_LEVELS];
    int32_t room_images_state;
    uint8_t *backdrop_image;
    VideoTexture *backdrop_texture;
    EnvTarget *env_atlas;
    int32_t reflection_size;
    int32_t env_atlas_active;
    int32_t env_basis_saved;
    float env_basis[9];
    float light_clock;
    int32_t light_restart;
    int32_t plain_backdrop;
    int32_t plain_image_valid;
    int32_t solid_backdrop;
    uint8_t solid_rgb[3];
    int32_t backdrop_dark;
    float backdrop_tint[3];
    float eye[3], right[3], up[3], forward[3];
    float yaw_offset;
    int32_t camera_set;
    float pivot[3];
    float camera_car_yaw;
    float saved_focal;
    SceneLights studio_lights;
    float shadow_cover[SHOWROOM_SHADOW_PIXELS];
    float shadow_temp[SHOWROOM_SHADOW_PIXELS];
    uint8_t shadow_rgba[SHOWROOM_SHADOW_PIXELS * 4];
    VideoTexture *shadow_texture;
    int32_t shadow_ready;
    AssetModel *env_models[SHOWROOM_LEVELS];
    int32_t env_count;
    uint8_t *env_maps[SHOWROOM_LEVELS];
    int32_t env_maps_state;
    AssetTexture env_composite;
    const AssetTexture *env_source;
};

/* ---- showroom_context.cpp ---- */

/* Levels 0 to 3 of a model file, stopping at the first that fails; 1
 * when all four loaded (none is kept otherwise). */
int showroom_read_levels(DiscVolume *disc, const char *path, AssetModel *out[SHOWROOM_LEVELS]);
AssetMotion *showroom_read_motion(DiscVolume *disc, const char *path);
/* NULL restores the assembly's menu build. */
void showroom_set_build_hooks(const ShowroomBuildHooks *hooks);

void showroom_lock(Showroom *s);
void showroom_unlock(Showroom *s);
/* Under the lock: a new request for another car code (colour as given). */
void showroom_request_code(Showroom *s, const char *code, int32_t colour);
/* Under the lock: the finished car moved in when it may be; 1 when it was. */
int showroom_swap_cars(Showroom *s);

/* ---- showroom_studio.cpp ---- */

void showroom_reset_camera(Showroom *s);
/* The camera of a motion at time 0; 0 when it is not usable. */
int showroom_eval_camera_motion(const AssetMotion *motion, ShowroomCamera *out);
void showroom_install_camera(Showroom *s, const ShowroomCamera *camera);
int showroom_camera_from_motion(Showroom *s, const AssetMotion *motion);
/* Under the lock: the asset phase's results taken over by the main
 * thread once the loader has published them. */
void showroom_take_assets(Showroom *s);
/* The studio as the main thread may see it: the room and the light
 * motion usable. */
int showroom_studio_ready(const Showroom *s);
const AssetMotion *showroom_light_motion(const Showroom *s);
float showroom_car_heading(const Showroom *s);
void showroom_eval_lights(Showroom *s, float time);
/* Lights 0 to count - 1 from a motion's light tracks at time: colours
 * where a track gives three values or more, the direction where exactly
 * three; the rest as they were. */
void showroom_motion_lights(const AssetMotion *motion, float time, int count, SceneLights *l);
void showroom_log_camera(const char *name, const float eye[3], const float forward[3], float focal);
/* The named scalar of the light motion at lt, or fallback. */
float showroom_light_named(const AssetMotion *motion, const char *name, float lt, float fallback);
/* "Alpha0" to "Alpha3" at lt; missing or negative give 0. */
void showroom_light_weights(const AssetMotion *motion, float lt, float w[4]);

/* ---- showroom_frame.cpp ---- */

void showroom_note_shown_car(Showroom *s);
void showroom_arm_shop_fade(Showroom *s);

/* ---- showroom_backdrop.cpp ---- */

void showroom_plain_gradient(uint8_t *pixels, int width, int dark, const float tint[3]);
const uint8_t *showroom_compose_backdrop(Showroom *s);
float showroom_bottom_shadow(const Showroom *s);
/* The generated floor of row y, column x; with the soft spot centred on
 * column centre. */
uint8_t showroom_floor_value(int x, int y, int spot, float centre);
int showroom_needs_spot(const Showroom *s);
/* The light time of this frame (0 without a light motion). */
float showroom_light_time(const Showroom *s);

/* ---- showroom_gpu.cpp ---- */

void showroom_sync_car_gpu(Showroom *s);
void showroom_free_lift_models(Showroom *s);
void showroom_draw_studio_gpu(Showroom *s);
/* The draw record of the studio: the car turned by h at the pivot, the
 * studio camera; a mode-2 record (no pivot) when room is set. */
void showroom_studio_draw_record(const Showroom *s, float h, ModelDraw *out);
void showroom_camera_draw_record(ModelDraw *d, const float eye[3], const float right[3], const float up[3],
                                 const float forward[3], float focal_x, float focal_y);
/* The studio lights, or NULL when their count is 0. */
const SceneLights *showroom_lights_or_none(const SceneLights *lights);
/* The floor texture this frame needs, made when missing. */
VideoTexture *showroom_floor_texture(Showroom *s);
/* Frees the textures made at the screen width. */
void showroom_free_size_textures(Showroom *s);
/* Frees every texture and GPU model of the record. */
void showroom_free_gpu_objects(Showroom *s);

/* ---- showroom_face.cpp ---- */

void showroom_draw_face(Showroom *s);
void showroom_free_face_models(Showroom *s);

/* ---- showroom_raster.cpp ---- */

/* One screen vertex: x, y, 1/z, then u, v, colour, specular, camera
 * normal and alpha each multiplied by 1/z (15 floats). */
typedef struct ShowroomScreenVertex {
    float v[15];
} ShowroomScreenVertex;

void showroom_clear_frame(Showroom *s);
void showroom_raster_model(Showroom *s, const AssetModel *model, float heading, int mode);
void showroom_raster_triangle(Showroom *s, const ShowroomScreenVertex *a, const ShowroomScreenVertex *b,
                              const ShowroomScreenVertex *c, const AssetTexture *texture,
                              const AssetTriangle *batch);
void showroom_lerp_clip_vertex(float out[15], const float a[15], const float b[15], float t);

/* ---- showroom_images.cpp ---- */

void showroom_render_room(Showroom *s);
void showroom_build_env_maps(Showroom *s);
const AssetTexture *showroom_compose_env(Showroom *s, float lt);
void showroom_software_frame(Showroom *s, float w);
void showroom_free_env_maps(Showroom *s);
void showroom_free_room_images(Showroom *s);

/* ---- showroom_shadow.cpp ---- */

void showroom_cpu_shadow(Showroom *s, const AssetModel *body, float heading, float lt);
void showroom_box_blur(const float *source, int source_stride, float *target, int target_stride, int count,
                       int radius);

#endif
