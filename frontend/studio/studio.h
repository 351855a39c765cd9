/*
 * studio.h: the studio front-end, the launcher screen that shows the
 * player's car in the showroom's room before the game, with a dock of
 * four actions, a header of status lines and pages over it.
 *
 * The UI kit here is what every studio screen shares: the 640 x 448
 * canvas laid onto the window, pointer positions in drawable pixels,
 * text in the disc's face "hm_16", pictures out of the disc's page
 * packages, the common page rectangle and the dock with its arrow.
 *
 * Main thread only.
 */
#ifndef KIVO_FRONTEND_STUDIO_STUDIO_H
#define KIVO_FRONTEND_STUDIO_STUDIO_H

#include <stddef.h>
#include <stdint.h>

#include "disc/fs/disc_fs.h"
#include "platform/app/config/app_config.h"
#include "platform/app/config/app_hooks.h"
#include "platform/video.h"
#include "ui/data/ui_data.h"

enum { STUDIO_DOCK_SLOTS = 4 };
enum { STUDIO_SLOT_START = 0, STUDIO_SLOT_OPTIONS = 1, STUDIO_SLOT_MODS = 2, STUDIO_SLOT_EXIT = 3 };

/* One per studio run, zeroed at the start. */
typedef struct StudioUi {
    UiFont face;
    const AssetTexture *atlas;   /* the face's atlas image, for texture coordinates */
    VideoTexture *atlas_texture; /* its distance field */
    int32_t face_loaded;         /* text is drawn only while 1 */
    float cursor_x, cursor_y, cursor_angle; /* the dock arrow, canvas units and degrees */
    float target_x, target_y, target_angle;
    double tick_accumulator;     /* 1/60 s ticks not yet applied */
    float offset_x, offset_y;    /* pixel position of the canvas origin */
    float scale;                 /* pixels per canvas unit; not above 0 reads as 1.5 */
    float slot_weights[STUDIO_DOCK_SLOTS];
    float width, height;         /* drawable pixels, 0 before the first layout */
    int32_t pointer_mode;        /* 1 while the pointer drives the arrow */
    float pointer_x, pointer_y;  /* drawable pixels */
    int16_t *pairs;              /* the face's kerning and advance of printable pairs, or null */
} StudioUi;

/* The common page rectangle, in pixels. */
typedef struct StudioPanelRect {
    float x, y, width, height;
    float first_row, row_height, tab_line, value_edge;
} StudioPanelRect;

/* A picture of the disc with its alpha bounds in texture coordinates. */
typedef struct StudioImage {
    VideoTexture *texture;
    int32_t width, height;
    float left, top, right, bottom;
} StudioImage;

/* The dock's slot names, hints and arrow angles. */
const char *studio_dock_name(int slot);
const char *studio_dock_hint(int slot);
float studio_dock_angle(int slot);
float studio_dock_slot_x(int slot);

float studio_ui_scale(const StudioUi *ui); /* the scale, 1.5 when not above 0 */
void studio_layout(StudioUi *ui, float width, float height);
void studio_window_to_pixels(float x, float y, float *out_px, float *out_py);

/* The face from the disc's "/font/system.fnt"; 1 when text can be drawn.
 * Prints its line; a failed face may be tried again. */
int studio_load_face(StudioUi *ui, DiscVolume *disc);
void studio_free_ui(StudioUi *ui);

float studio_text_width(const StudioUi *ui, const char *text);
float studio_text_fit(const StudioUi *ui, const char *text, float size, float width);
void studio_draw_text(const StudioUi *ui, const char *text, float centre_x, float y, float offset_x, float offset_y,
                      const uint8_t colour[4], float size);
void studio_draw_dock_hint(const StudioUi *ui, const char *text, float centre_x, float y, const uint8_t colour[4]);

/* The page opacity cap: -1 none, else 0..255 caps every ink's alpha. The
 * ink audit makes a page text that outlives its cap end the program. */
void studio_set_panel_cap(int32_t cap);
int32_t studio_panel_cap(void);
void studio_set_ink_audit(int32_t flag);

/* Entry `entry` of the page package at `package` as a texture; null when
 * any step fails. */
VideoTexture *studio_load_disc_image(DiscVolume *disc, const char *package, const char *entry, int32_t *out_width,
                                     int32_t *out_height, float out_bounds[4]);

void studio_panel_rect(StudioPanelRect *out, const StudioUi *ui);
/* -1 over the left arrow of a right-aligned value, 1 over the right, 0 neither. */
int studio_value_side(const StudioUi *ui, const StudioPanelRect *rect, const char *value, float x);

/* The dock's pictures: the four icons, the arrow and the band's wall
 * (kept for the process once loaded). Each is printed as it loads. */
void studio_dock_load_images(DiscVolume *disc);
void studio_dock_free_images(void);
/* A pointer event at window (x, y): 1 when it hit the dock; a new slot
 * becomes *slot with the arrow sent there. */
int studio_dock_hit(StudioUi *ui, int *slot, float window_x, float window_y);
void studio_dock_set_target(StudioUi *ui, int slot);
void studio_dock_cursor_step(StudioUi *ui, double seconds);
/* `hint` null: the selected slot's own. */
void studio_draw_dock(const StudioUi *ui, int selected, int draw_arrow, const char *hint);
/* The dock's arrow picture, 32 scale square, hanging from its point at
 * pixel (x, y) and turned about it by `angle` degrees; nothing while the
 * picture is not loaded. Other screens draw their pointer with it. */
void studio_draw_arrow(const StudioUi *ui, float x, float y, float angle);

/* ------------------------------------------------------------------ */
/* The studio rig: where the user put the camera and the car            */

enum { STUDIO_RIG_CODE_BYTES = 48 };

typedef struct StudioRig {
    float camera[3], target[3]; /* look-at pair, scene units */
    float car[3];               /* the car's offset on the floor */
    float car_angle;            /* radians */
    char car_code[STUDIO_RIG_CODE_BYTES];
    int32_t camera_lock;
} StudioRig;

void studio_rig_default(StudioRig *rig);
/* studio-rig.txt's tokens over `rig`: every value read is stored at once
 * (numbers that are not finite are not read); 1 when camera, target, car,
 * car_angle and car_code were all read. */
int studio_rig_parse(const char *text, size_t length, StudioRig *rig);
/* The same from the file; 0 with `rig` untouched when it cannot be read. */
int studio_rig_read(const char *path, StudioRig *rig);
/* The file replaced in one step; 0 when it cannot be written. */
int studio_rig_write(const char *path, const StudioRig *rig);
/* Turns the camera about the target by a yaw and a pitch step, keeping
 * its distance; the pitch stays within -0.02..1.55. */
void studio_rig_orbit(float camera[3], const float target[3], float yaw_step, float pitch_step);

/* ------------------------------------------------------------------ */
/* Launcher prints: the game's own option menu photographed by child   */
/* runs of the program, two pictures for each of six option rows        */

enum { PRINTS_ENTRIES = 6, PRINTS_SLOTS = 12 };

typedef struct PrintEntry {
    const char *label;       /* the option row's label */
    const char *caption[2];  /* of image 0 ("A") and 1 ("B") */
    int32_t choice[2];       /* the row's choice index each image shows */
    const char *settings[2]; /* options.ini line(s) of each image */
    const char *input;       /* "--input" script, "" none */
    const char *interval;    /* "--input-interval" seconds, "" none */
    const char *delay;       /* "--shot-delay" seconds */
    double crop[4];          /* left, top, right, bottom: fractions of the shot */
} PrintEntry;

/* One picture: 0 not made, 1 pixels ready, 2 texture ready, -1 failed. */
typedef struct PrintSlot {
    int32_t state;
    uint8_t *pixels; /* RGBA8 until the main thread takes it */
    int32_t width, height;
    VideoTexture *texture;
} PrintSlot;

const PrintEntry *prints_entry(int entry); /* null outside 0..5 */
/* The print entry of an option row (by label), -1 for none. */
int prints_slot_for_row(int32_t row);
/* Every frame the studio shows an option row: that row's prints are made
 * first; the first call starts the "launcher prints" thread; pictures
 * that arrived become textures. */
void prints_request(int32_t row);
/* Image 0 or 1 of an entry. Readers on the main thread look at the two
 * states without a lock: a texture in state 2 stays until prints_stop. */
const PrintSlot *prints_slot(int entry, int image);
/* The studio's shutdown: ends a running child and the thread, frees
 * every picture and clears the state so that a later run starts afresh. */
void prints_stop(void);

/* ------------------------------------------------------------------ */
/* Backdrop scenes: a Photo Outing place or a course of the disc behind */
/* the studio car instead of the room (scene 0)                         */

enum { SCENE_COUNT = 36 };

/* The scene's code ("" for the Room) and display name; the index is taken
 * modulo 36. */
const char *scene_code(int index);
const char *scene_name(int index);
/* Scenes 1..35 by code; 0 for none or an unknown code. */
int scene_index_by_code(const char *code);
/* Chooses the scene and drops the current scene's view at once. */
void scene_select(Showroom *showroom, int index);
int scene_selected(void);
/* Once a studio frame: starts, polls and restarts the scene's load. */
void scene_update(Showroom *showroom, const char *car);
/* 1 when the chosen scene is drawn instead of the room (not the Room, a
 * view that is loaded and available). */
int scene_is_live(void);
/* Inside the studio's scene pass: the scene with the studio camera
 * carried into it; 1 when it was drawn. */
int scene_draw(const float eye[3], const float target[3], const float car[3], float turntable, float fov_degrees,
               float virtual_width);
/* What the Scene row shows: 1 with the scene's thumbnail once it was
 * drawn three times, -1 when it is not on this disc, 0 while it is still
 * being drawn (and for the Room). */
int scene_picture(VideoTexture **thumbnail);
/* 1 while a chosen scene is not yet live and was drawn fewer than four
 * times (a front shot waits for it). */
int scene_preparing(void);
/* 1 on a frame the scene was drawn; the header reads it for its colours
 * and gradient. */
float scene_live_value(void);
/* The studio's shutdown: the view and the thumbnail freed, the state
 * cleared. */
void scene_release(void);

/* ------------------------------------------------------------------ */
/* The studio front-end                                                 */

/* What the loop calls of the option pages, the comparisons and the
 * guide, registered by them. Null members: OPTIONS plays its sound and
 * opens nothing, F7 opens nothing, comparisons stay idle. */
typedef struct StudioPagesHooks {
    void *user;
    /* 1 when the options page opened on the category and row */
    int (*options_open)(void *user, StudioUi *ui, int32_t category, int32_t row);
    /* an event for the open page; every key is the page's; 1 consumed */
    int (*options_event)(void *user, StudioUi *ui, const SDL_Event *event);
    void (*options_pad)(void *user, StudioUi *ui, int32_t presses); /* bits 1 left, 2 right, 4 A, 8 B, 16 START,
                                                                     32 up, 64 down, 128 LB, 256 RB */
    /* every frame: comparisons, prints and tiles while the page is open
     * (the fade given); once it has closed its sound and pad changes are
     * saved, and the comparisons stopped once the fade is below 0.01 */
    void (*frame)(void *user, StudioUi *ui, int32_t open, float fade, int32_t raster_width, int32_t width,
                  int32_t height);
    int (*preparing)(void *user); /* a front shot waits while 1 */
    void (*draw)(void *user, StudioUi *ui, float fade);
    const char *(*hint)(void *user); /* the hint line while the page is open */
    void (*shutdown)(void *user);
    /* 0 leaves the studio, 2 opens the options page */
    int (*guide_run)(void *user, Showroom *showroom, DiscVolume *disc, const char *car, int32_t raster_width,
                     StudioUi *ui, int32_t intro);
    /* the first frame of a front shot, before the interface is drawn */
    void (*front_shot_start)(void *user, StudioUi *ui);
    /* 1 while a comparison is being prepared: chat presence says
     * "Settings" then */
    int (*comparison_preparing)(void *user);
    /* while the page is open: the benchmark preview's course drawn at
     * 640 x 448 instead of the room; 1 when it drew */
    int (*backdrop_draw)(void *user);
    /* the open page's cursor row: the middles of its value's "<" and ">"
     * in drawable pixels; 0 when there is no such row (page closed, no
     * rows, a row out of view or one without arrows) */
    int (*options_row_arrows)(void *user, const StudioUi *ui, float left[2], float right[2]);
} StudioPagesHooks;

void studio_set_pages_hooks(const StudioPagesHooks *hooks);

/* What the pages ask of the running studio (nothing outside a run). */
void studio_close_options(void);
/* A click outside the page: 1 when the dock took it. */
int studio_dock_click(float window_x, float window_y);
void studio_play_effect(const char *effect);
/* The room's look: dark flag and light colour 0..9. */
void studio_room_look(int32_t *dark, int32_t *light);
void studio_set_room_look(int32_t dark, int32_t light);
/* The light colours by index (modulo 10): name and red, green, blue 0..1. */
const char *studio_light_name(int light);
void studio_light_rgb(int light, float rgb[3]);
/* The running studio's showroom takes the room's look as its backdrop
 * (nothing outside a run). */
void studio_apply_room_backdrop(void);
/* The running studio's showroom and car, and the view the studio last
 * gave the showroom: camera, the car's place and turn, field of view (0
 * or less: the showroom's own). */
typedef struct StudioShowroomView {
    Showroom *showroom;
    const char *car;
    float eye[3], target[3], car_pivot[3], car_angle, fov;
} StudioShowroomView;
/* 0 outside a run. */
int studio_showroom_view(StudioShowroomView *out);
/* The dock's START framing of a car at `car` turned by `angle` radians:
 * from the front left, a little above. */
void studio_camera_start_framing(const float car[3], float angle, float eye[3], float target[3]);
/* launcher.ini's record (null outside launcher mode) and video.ini's
 * path ("" unknown). */
LauncherConfig *studio_launcher_config(void);
const char *studio_video_ini_path(void);
/* Text from its left edge at the pen (studio_draw_text centres). */
void studio_draw_text_left(const StudioUi *ui, const char *text, float left, float y, float offset_x, float offset_y,
                           const uint8_t colour[4], float size);

/* The header's status lines for the next run; `options_path` is the
 * saved game's options file without its suffix. */
void studio_set_status(const AppStudioStatus *status, const char *options_path);
/* launcher.ini's record of this run, and that the setup wizard ran. */
void studio_set_launcher_config(LauncherConfig *config);
void studio_note_wizard_ran(void);

/* 2: START into the game in this window; 0: the program ends (EXIT, a
 * closed window, a finished test run); 1: the car never arrived. */
int studio_run(Showroom *showroom, DiscVolume *disc, const char *car, const char *shot, int32_t colour,
               int front_end);
/* The car preview: 0 when it ends or its window closes, 1 when the car
 * never arrived. */
int studio_picture_mode(Showroom *showroom, const char *car, const char *shot, int32_t colour);

#endif
