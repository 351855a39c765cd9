/*
 * photo_shot.h: Photo Outing's work on the shot record (PhotoShot, declared
 * with the menu host that keeps it) that needs no drawing: the placement
 * block a photo scene carries in its course file with the default shot and
 * the area queries that keep the camera inside the scene; the camera rig
 * that moves the camera by the player's inputs within the scene's limits,
 * with the settings keys and the replay presets; the numeric functions of
 * the photograph (filter, lens passes, shutter, blends) that the race view
 * and the race drawing share; the camera tables of the game image; the
 * photo files in the save folder.
 *
 * Everything here runs on the caller's thread and keeps no state of its
 * own; a scene's block pointer is valid while its course file stays loaded.
 */
#ifndef KIVO_MODELS_PHOTO_SHOT_PHOTO_SHOT_H
#define KIVO_MODELS_PHOTO_SHOT_PHOTO_SHOT_H

#include "disc/asset/disc_asset.h"
#include "disc/fs/disc_fs.h"
#include "game/game.h" /* PhotoFilterParams, shared with the films */
#include "menu/menu.h"

#include <stdint.h>

#include <random>

/* ---- scene placement ---- */

/* Where a course file keeps the offset of its placement block. */
#define PHOTO_PLACEMENT_OFFSET 204u
#define PHOTO_BLOCK_MIN_BYTES 192u
#define PHOTO_AREA_BYTES 64u
#define PHOTO_POLYGON_BYTES 16u

/* (0) 1 with the placement block of a course file read into *out; *out is
 * cleared on 0. */
int photo_read_placement(const uint8_t *bytes, uint64_t size, PhotoScene *out);
/* (0) 1 with the scene's default shot in *out; *out untouched on 0. */
int photo_place_car(PhotoShot *out, const RunwayView *course);
/* The first area that holds (x, z) of point, or -1. A round area matches
 * within `radius` of its centre and moves the point there; the point's y
 * becomes 0. */
int photo_find_area(const PhotoShot *shot, float point[3], float radius);
/* One contour of a polygon: its point count and the block offset of its
 * first point (x, z floats). */
typedef struct PhotoContour {
    const uint8_t *points;
    uint32_t count;
} PhotoContour;
/* (0) 1 with the bounds-checked contour in *out. */
int photo_polygon_contour(const PhotoShot *shot, uint32_t polygon, uint32_t contour, PhotoContour *out);
/* The polygon's contour count, 0 when it is out of bounds. */
uint32_t photo_polygon_contour_count(const PhotoShot *shot, uint32_t polygon);
/* Crossing parity of (x, z) against one contour. */
int photo_point_in_contour(const PhotoContour *contour, float x, float z);
/* Even-odd over every contour of the polygon. */
int photo_point_in_polygon(const PhotoShot *shot, uint32_t polygon, float x, float z);
/* A contour's point i (x, z). */
void photo_contour_point(const PhotoContour *contour, uint32_t i, float out[2]);

/* ---- camera rig ---- */

/* The vertical field of view (degrees) of a 24 mm high frame at `focal` mm,
 * to 0.1 mm; 0 when focal is not finite or outside 0.1..10000. */
float photo_focal_to_fov(float focal);
/* The focal length of a vertical field of view. */
float photo_fov_to_focal(float fov);
/* One 1/60 s step of the rig by the axes x (right), y (down), z, in the
 * shot's operate mode. Nothing without an active shot or a course. */
void photo_rig_step(PhotoShot *shot, const RunwayView *course, float x, float y, float z);
/* The cosine of the angle between origin->a and origin->b (x, z); 0 when a
 * length is 0. */
float photo_cos_angle(const float origin[2], const float a[2], const float b[2]);
/* Slides the rail along the edge a-b (vertex indices ia, ib) by the move
 * start->target projected with cosine c; the part of the move left over at
 * a corner. */
float photo_rail_advance(PhotoRail *rail, const float a[2], const float b[2], int32_t ia, int32_t ib,
                         const float start[2], const float target[2], float c);
/* The pan rail inside polygon `polygon`: the move start->target (x, z) kept
 * on the polygon's outline; the fraction of the move left over. */
float photo_slide_on_rail(const PhotoShot *shot, uint32_t polygon, const float start[2], float target[2],
                          PhotoRail *rail);
/* Keeps yaw (and the field of view) inside the angle range of an area as
 * seen from camera; *narrowed is 1 when fov had to shrink. 0 when the area
 * is out of bounds or no view is left. */
int photo_clamp_yaw_to_area(const PhotoShot *shot, int32_t area, const float camera[3], float *yaw, float *fov,
                            int *narrowed);
/* Replay shots: 1 when the camera p (in the car's frame) is outside the car
 * box of extents e (length behind, ahead, width, height) and fov frames at
 * least 0.7 m at distance dist. */
int photo_outside_car_box(const float p[3], const float e[4], float fov, float near_plane, float dist);
/* A zoom step (u > 0 wider, u < 0 narrower; 0 resets *ramp): the new field
 * of view within the shot's limits. */
float photo_zoom_fov(const PhotoShot *shot, int u, int32_t *ramp);

/* The race view's camera for a shot: eye, row-major basis, the focal
 * values (fractions of the half screen) at `aspect`, and the near plane.
 * 0 with nothing written when the focal length or aspect is unusable. */
int photo_shot_camera(const PhotoShot *shot, float aspect, float eye[3], float basis[9], float *focal_x,
                       float *focal_y, float *near_plane);
/* A scene shot's car pose (position, row-major basis turned by car_angle)
 * and its twelve body values (the front wheels' steering in radians). */
void photo_shot_car_pose(const PhotoShot *shot, float position[3], float basis[9], float body[12]);
/* Replay shots: 1 when the camera clears the car at `pose` (position and
 * row-major basis) with extents e and field of view fov; near_plane and
 * the shot's car distance fall back to 0.2 and 0.1 when not above 0. */
int photo_car_clearance(const PhotoShot *shot, const float position[3], const float basis[9], const float e[4],
                        float fov, float near_plane);

/* The settings keys of replay photos, as bits of one input word. */
enum {
    PHOTO_KEY_APERTURE_UP = 0x001,
    PHOTO_KEY_APERTURE_DOWN = 0x002,
    PHOTO_KEY_EXPOSURE_DOWN = 0x004,
    PHOTO_KEY_EXPOSURE_UP = 0x008,
    PHOTO_KEY_BALANCE_DOWN = 0x010,
    PHOTO_KEY_BALANCE_UP = 0x020,
    PHOTO_KEY_FILTER = 0x040,
    PHOTO_KEY_PORTRAIT = 0x080,
    PHOTO_KEY_AUTOFOCUS = 0x100,
    PHOTO_KEY_PREVIOUS_PRESET = 0x200,
    PHOTO_KEY_NEXT_PRESET = 0x400,
    PHOTO_KEY_MANUAL_FOCUS = 0x800,
};

/* The camera tables of the game image. */
typedef struct PhotoCameraTables {
    float apertures[17];           /* F-numbers; entries 1..16 are used */
    int32_t shutter_codes[19];
    float exposure_values[21];
    float colour_temperatures[11]; /* kelvin */
} PhotoCameraTables;

enum { PHOTO_PRESET_MAX = 64 };

/* Applies the keys newly pressed (`presses`) to the shot. With presets, a
 * preset key stores the shot into its preset and loads the next (Page Down
 * wins over Page Up) or previous one, wrapping: 1 then, else 0. */
int photo_apply_presses(PhotoShot *shot, uint32_t presses, const PhotoCameraTables *tables, PhotoShot *presets);
/* The control call's clock: the time since *last_ns (at most a quarter
 * of a second of it) joins *step_time; the number of whole 1/60 s rig
 * steps due is taken out of it and returned. */
int32_t photo_take_steps(double *step_time, uint64_t *last_ns, uint64_t now_ns);
/* The shutter keys' direction d (-1, 0, 1): a held key steps once. */
void photo_step_shutter(PhotoShot *shot, int d, int *last_d);
/* The F-number table index of an aperture: truncated (NaN 0, saturated),
 * then kept to 1..16. */
int32_t photo_aperture_index(float aperture);

/* The preset generator: the next value in [0, 1) of state *s. */
float photo_preset_random(uint32_t *s);
/* The generator's seed: the low 32 bits of clock() (the host's nanosecond
 * clock when null). */
uint32_t photo_preset_seed(uint64_t (*clock)(void));

/* ---- photograph numbers ---- */

/* A lens sample: x, y in the unit disc, z, w in [0, 1). */
typedef struct PhotoLensSample {
    float x, y, z, w;
} PhotoLensSample;

enum { PHOTO_LENS_SAMPLES = 32, PHOTO_MAX_LENS_SAMPLES = 127 };
#define PHOTO_LENS_SEED 0x12345678u

void photo_filter_params(const PhotoShot *shot, PhotoFilterParams *out);
/* The lens position (offset, in the camera's right and up axes) and the
 * frustum shift of one pass. 0 with both zeroed when the focal length or
 * F-number is not finite and above 0, or the aspect is not. */
int photo_lens_offset(float focal, float f_number, float focus, float aspect, float focal_y,
                      const PhotoLensSample *sample, float offset[2], float shift[2]);
/* `count` samples (1..127) from a freshly seeded generator: the same
 * pattern every time. 0 for another count. */
int photo_fill_lens_samples(PhotoLensSample *out, int32_t count);
/* The generator's next value in [0, 1). */
float photo_mt_random01(std::mt19937 *generator);
float photo_shutter_seconds(int32_t code);
/* The open time as a fraction of one 1/60 s frame, at most 1. */
float photo_shutter_fraction(float seconds);
float photo_pass_time(float fraction, int32_t pass, int32_t count);
/* out[i] = (1 - t) a[i] + t b[i]; out may be a. */
void photo_lerp_floats(float *out, const float *a, const float *b, int32_t count, float t);
/* The blend of two angles (degrees) the short way round, not reduced. */
float photo_lerp_angle(float a, float b, float t);
/* a, but not above b - c when b is not 0. */
float photo_clamp_below(float a, float b, float c);
/* The distance (m) of the depth value d of the live view (near 0.2, far
 * 20000), and of a photograph's view with planes n and f. */
float photo_focus_from_depth(float d, int reversed_depth);
float photo_focus_from_planes(float d, float n, float f, int reversed_depth);
/* The face rectangle (x, y, w, h) fitted to a film's photo of w x h pixels
 * (turned when portrait). 0 with the rectangle untouched unless both sides
 * are 1..16384. */
int photo_fit_film_rect(int32_t width, int32_t height, int portrait, float rect[4]);
/* Where the photo is drawn on the preview face (x, y, w, h): magnified by
 * image_scale (1..16, 1 when not finite) about the centre and moved by
 * ofs_x, ofs_y in 1/960 of the face height. */
void photo_display_rect(const PhotoShot *shot, const float face[4], float out[4]);
/* The map's car icon (x, y) and camera icon (x, y) within a map widget of
 * width x height for icons of the given sizes. 0 with nothing written when
 * the map extent is not finite and above 0. */
int photo_map_icons(const PhotoShot *shot, float width, float height, const float car_size[2],
                    const float camera_size[2], float car_at[2], float camera_at[2]);

/* ---- camera tables of the game image ---- */

/* From a CORE.VX8 file image: the F-numbers (cut to hundredths) and the
 * shutter codes, or the exposure values and colour temperatures. 1 when
 * at least one record holds the whole range; the outputs are untouched
 * on 0. */
int photo_parse_camera_tables(const uint8_t *file, uint64_t size, float apertures[17], int32_t shutter_codes[19]);
int photo_parse_exposure_tables(const uint8_t *file, uint64_t size, float exposure_values[21],
                                float colour_temperatures[11]);
/* The game image of a disc image: tables_ok, 1 when both pairs of tables
 * were read (the exposure pair is only tried after the camera pair). */
int photo_read_game_tables(const char *disc_path, PhotoCameraTables *out);
/* The F-numbers alone, from the game image of the volume's disc. */
int photo_read_apertures(DiscVolume *disc, float out[17]);

/* ---- photo files ---- */

enum { PHOTO_MAX_SIDE = 16384, PHOTO_PATH_SIZE = 1200, PHOTO_FOLDER_SIZE = 1100 };
#define PHOTO_NAME_LIMIT 1000000u

/* "YYYYMMDD-HHMMSS" of local time `seconds`; 0 when it cannot be told. */
int photo_name_stamp(int64_t seconds, char out[16]);
/* Writes `bytes` to a temporary file in "<save folder>/photos" and moves it
 * onto "photo-<stamp>-<NNN>.png" with the first number after *counter
 * whose name is free, never replacing a file. *counter keeps the number
 * used. 1 with the path in `path`; 0 with "" there when saving is off (an
 * empty folder), the folder is too long or cannot be made, the file
 * cannot be written, or numbers run out at 1,000,000: nothing is left
 * behind then. */
int photo_save_file(const char *save_folder, int64_t seconds, uint32_t *counter, const void *bytes, size_t length,
                    char *path, size_t path_size);
/* A photo read back bottom row first as an RGBA PNG file image from
 * malloc (rows put top-down); null unless both sides are 1..16384. */
uint8_t *photo_encode_png(const uint8_t *rgba_bottom_up, int32_t width, int32_t height, int *out_length);

#endif
