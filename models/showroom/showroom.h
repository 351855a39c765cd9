/*
 * showroom.h: the showroom, which shows one car of the game in the studio
 * room: on the menus' car pages, in the wheel and wing shop previews
 * (CarFace widgets), in the studio front-end's 3D room and its picture
 * mode. A worker thread, the "3D asset loader", reads the studio's files
 * once and then builds each requested car while the main thread keeps
 * drawing; requests and finished cars pass under one mutex by request
 * generation. The studio is drawn by the GPU renderer or, without it, by
 * the showroom's own software rasteriser, which also makes the room's
 * lighting variants and the studio's environment maps.
 *
 * Every function runs on the main thread and accepts NULL for the
 * showroom (doing nothing; getters answer 0, -1 or ""). Diagnostics are
 * "showroom: " lines on standard error.
 */
#ifndef KIVO_MODELS_SHOWROOM_SHOWROOM_H
#define KIVO_MODELS_SHOWROOM_SHOWROOM_H

#include "disc/asset/disc_asset.h"
#include "render/render.h"

#include <stdint.h>

typedef struct Showroom Showroom;

enum { SHOWROOM_FACE_MODELS_MAX = 32, SHOWROOM_FACE_ITEMS_MAX = 32 };

/* One figure model of a CarFace scene: the model file and a key that
 * changes when the model does. */
typedef struct ShowroomFaceModel {
    const uint8_t *bytes;
    uint64_t size;
    uint64_t key;
} ShowroomFaceModel;

/* One figure instance of a scene. */
typedef struct ShowroomFaceItem {
    const AssetMotion *motion;
    float time;
    float heading;          /* degrees */
    int32_t model;          /* index into the scene's models; outside them: no model */
    int32_t placement_code; /* 0 none, 1..8 around the car, 9 and 10 beside it */
    int32_t placement_flag; /* left out of the mirrored reflection */
    int32_t loop;
} ShowroomFaceItem;

/* The settings of one CarFace widget, filled by the menu host each frame. */
typedef struct ShowroomFaceView {
    int32_t has_motion_camera;
    float motion_eye[3], motion_target[3], motion_up[3];
    float rect[4];          /* x, y, w, h on the virtual screen */
    float camera_trans[3];  /* default 0, 0.98, 9 */
    float camera_rotate[3]; /* pitch, yaw, roll in degrees; default -3, 0, 0 */
    float view_angle;       /* degrees; 1 or less means 25 */
    SceneLights lights;
    int32_t car_pose;
    float car_heading; /* radians */
    float car_position[3];
    const char *root_name;
    const uint8_t *figure_bytes;
    uint64_t figure_size, figure_key;
    const AssetMotion *figure_motion;
    float figure_time;
    int32_t figure_loop;
    const ShowroomFaceModel *scene_models;
    int32_t scene_model_count;
    const ShowroomFaceItem *scene_items;
    int32_t scene_item_count;
    float car_extent[12]; /* 0..7 the extent for placements; 8..11 the wheels' lift limits */
    float placement_distance;
    int32_t placement_enabled;
    int32_t motion_driven;
    float opacity;
    float fade;
    float shadow_opacity;
    float lift;
} ShowroomFaceView;

/* ---- context and car loader ---- */

Showroom *showroom_create(const char *disc_path);
/* The plain backdrop, for runs where the studio front-end comes first. */
Showroom *showroom_create_plain(const char *disc_path);
Showroom *showroom_create_mode(const char *disc_path, int plain);
/* Stops the loader, logs the render statistics, frees everything. */
void showroom_destroy(Showroom *showroom);
/* A new request when the code or the colour changes; a negative colour
 * keeps the current car's colour (0 for another car). */
void showroom_set_car(Showroom *showroom, const char *car_code, int32_t colour);
void showroom_set_color(Showroom *showroom, int32_t colour);
void showroom_step_color(Showroom *showroom, int32_t delta);
void showroom_set_wheel(Showroom *showroom, const char *wheel_code);
void showroom_set_wing(Showroom *showroom, const char *wing_code);
/* 1 shown, 0 loading, -1 failed (or without a disc). */
int showroom_poll_car(Showroom *showroom, const char *car_code);
/* "colour  (n/count)" of the shown car; never NULL. */
const char *showroom_get_color_name(Showroom *showroom);
int32_t showroom_get_car_colour(Showroom *showroom);
/* The next frame fades the car in again and restarts the drop-in and the
 * light animation. */
void showroom_reset_presentation(Showroom *showroom);
void showroom_set_solid_backdrop(Showroom *showroom, int on, const uint8_t rgb[3]);

/* ---- studio camera, lights and room ---- */

void showroom_load_room(Showroom *showroom);
void showroom_clear_camera(Showroom *showroom);
/* A look-at camera with world up; heading in radians. */
void showroom_set_camera(Showroom *showroom, const float eye[3], const float target[3], const float pivot[3],
                         float heading);
/* Degrees above 0 set the field of view; 0 or less puts back the one in
 * force before the first call. */
void showroom_set_fov(Showroom *showroom, float degrees);
void showroom_get_car_position(Showroom *showroom, float out[3]);
void showroom_set_backdrop(Showroom *showroom, int dark, const float rgb[3]);
/* 320..1024; the height is always 448. */
void showroom_set_screen_width(Showroom *showroom, int width);

/* ---- frames ---- */

/* One frame of the studio on the showroom's screen; 1 when the car is
 * fully shown. Between the video layer's scene begin and end. */
int showroom_draw(Showroom *showroom, const char *car_code, float dt);
/* The same for a CarFace, with the shops' cross-fade. */
int showroom_draw_shop(Showroom *showroom, const char *car_code, float dt, const ShowroomFaceView *face);
/* What showroom_draw answered last (0 before the first frame). */
int showroom_last_drawn(Showroom *showroom);
/* A face motion's "fade", "lift", "shadowOpacity" and light tracks. */
void showroom_face_eval_motion(ShowroomFaceView *face, const AssetMotion *motion, float time);

/* The showroom's members of the program loop's and the menu host's
 * tables; the models subsystem's registration sets the tables. */
struct AppModelsHooks;
struct MenuShowroomHooks;
void showroom_fill_hooks(struct AppModelsHooks *app, struct MenuShowroomHooks *menu);

#endif
