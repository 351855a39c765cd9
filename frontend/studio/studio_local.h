/*
 * studio_local.h: the studio loop's record, shared by its start, frame,
 * input and header files.
 */
#ifndef KIVO_FRONTEND_STUDIO_STUDIO_LOCAL_H
#define KIVO_FRONTEND_STUDIO_STUDIO_LOCAL_H

#include "frontend/studio/studio.h"

#include "audio/launcher/launcher.h"

#include <SDL2/SDL.h>

enum {
    STUDIO_FRONT_SHOT_FRAMES = 120,
    STUDIO_START_FADE_FRAMES = 30,
    STUDIO_EXIT_FADE_FRAMES = 36,
    STUDIO_SHOT_HOLD_MAX = 1499,
    STUDIO_CAR_BYTES = 48
};

/* The header's lines as start-up and the studio's own drops set them. */
typedef struct StudioStatus {
    int32_t disc_ready;
    char disc[160];
    char save[160];
    char car[160];
    char mods[80];
    char wheel[96], wing[96]; /* the car's previews, "" none */
} StudioStatus;

/* A room width that waits until the window has kept its size for 150 ms,
 * so that dragging a window larger does not rebuild the scene every
 * frame; the first width applies at once. */
typedef struct StudioRaster {
    int32_t applied, pending;
    uint64_t since;
} StudioRaster;
/* 1 when `wanted` is to be applied now (it is then `applied`). */
int studio_raster_wait(StudioRaster *raster, int wanted, uint64_t now_ms);

enum { STUDIO_MODS_MAX = 32 };

/* The MODS page's list, rebuilt at every scan. */
typedef struct StudioModList {
    int32_t count;
    char folder[1400]; /* the user root's "mods", "" without one */
    char names[STUDIO_MODS_MAX][128];
    char display[STUDIO_MODS_MAX][96];
    char lines[STUDIO_MODS_MAX][200];
    int32_t enabled[STUDIO_MODS_MAX];
} StudioModList;

/* The studio camera: the rig the user flies and its file, the locked
 * dock camera and the idle showcase. */
typedef struct StudioCamera {
    StudioRig rig;
    char rig_path[1200];          /* "" without a user folder */
    float eye[3], target[3], fov; /* the locked camera, eased */
    float final_eye[3], final_target[3], final_fov;
    int32_t slot_camera;          /* the dock selection has moved */
    double idle;                  /* seconds without input */
    int32_t showcase_on, cine;
    float blend;
    double showcase_time, orbit_time;
    float orbit_phase;
    int32_t dragging;
    float last_x, last_y;
    int32_t rig_changed, saved_once;
    uint64_t last_save_ms;
} StudioCamera;

typedef struct Studio {
    StudioUi ui;
    Showroom *showroom;
    DiscVolume *disc;
    char car[STUDIO_CAR_BYTES];
    const char *shot;       /* a front shot's picture, null none */
    int32_t front_end;      /* launcher mode */
    int32_t colour;
    int32_t selection, hover_slot;
    int32_t seen_selection; /* the selection the slot camera last saw */
    int32_t options_open;
    float options_fade;
    int32_t mods_open;
    float mods_fade;
    int32_t mods_cursor, mods_value_side;
    int32_t guide_request, guide_intro;
    int32_t start_running, start_frames, exit_running, exit_frames;
    int32_t frame;
    int32_t shot_holds;     /* frames a front shot was held back */
    int32_t keyboard_mode, mouse_used;
    float first_x, first_y;
    int32_t first_seen, moved;
    int32_t dark, light;
    StudioRaster raster;
    LauncherAudio *audio;
    LauncherVolumes volumes;
    uint64_t volume_event_ms;
    int32_t applied_music, applied_effects;
    int32_t audio_ready_said;
    int32_t pad_state[9], pad_polled; /* left, right, A, B, START, up, down, LB, RB */
    int32_t restart;
    int32_t activate;       /* a key, click or pad asked for the selection */
    int32_t done, result;   /* the loop ends with `result` */
    int32_t start_shot_mid; /* the mid picture was written */
    const char *start_shot;
    int32_t start_auto;     /* KIVOSTUDIO_START_SHOT or _LAUNCH */
    int32_t muted_by_test;  /* KIVOSTUDIO_MUTE */
    int32_t hover_test;     /* KIVOSTUDIO_HOVER_TEST */
    int32_t arrow_test;     /* KIVOSTUDIO_ARROW_TEST */
    int32_t slot_test, slot_value; /* KIVOSTUDIO_SLOT */
    int32_t options_close_at; /* KIVOSTUDIO_OPTIONS_CLOSE_AT's frame, -1 none */
    int32_t face_retry;     /* the face failed; a key or pad move tries again */
    StudioCamera camera;
    StudioShowroomView view; /* what the camera last gave the showroom */
    char scene_row[32];     /* launcher.ini's scene code the backdrop follows */
} Studio;

const StudioPagesHooks *studio_pages_hooks(void);
/* The header's lines; start-up sets them before the run. */
StudioStatus *studio_status(void);
/* The studio car's wheel and wing codes, null for none. */
const char *studio_car_wheel(void);
const char *studio_car_wing(void);
/* launcher.ini's record and whether the setup wizard ran before the
 * studio in this run (null / 0 outside launcher mode). */
int studio_wizard_ran(void);
/* The run the pages' requests go to (null between runs). */
void studio_set_current(Studio *st);

/* The window's size and its drawable's (the window's when the drawable
 * reports none); 0 without a window. */
int studio_window_sizes(int *window_width, int *window_height, int *drawable_width, int *drawable_height);
float studio_smoothstep(float t);
void studio_play(Studio *st, const char *effect);
void studio_handle_event(Studio *st, SDL_Event *e);
void studio_poll_pad(Studio *st);
void studio_activate(Studio *st);

void studio_camera_start(Studio *st);
void studio_camera_print_help(const Studio *st);
void studio_camera_input(Studio *st); /* any input ends the showcase */
void studio_camera_toggle_lock(Studio *st);
void studio_camera_free_event(Studio *st, const SDL_Event *e);
void studio_camera_frame(Studio *st);
void studio_camera_restore_fov(Studio *st); /* the showroom's own field of view */
void studio_camera_shutdown(Studio *st);     /* the rig written once more */
/* The default dock view of the car at `car` turned by `angle`. */
void studio_camera_dock_view(const float car[3], float angle, float eye[3], float target[3]);
/* Framings of the studio car: 1 from high above, 2 closer in, 3 low and
 * turned around the car; any other kind copies eye and target. */
void studio_frame_camera(int kind, const float eye[3], const float target[3], const float car[3], float out_eye[3],
                         float out_target[3]);

StudioModList *studio_mods(void);
/* Unpacks new zip mods, lists the mod folders with their lines and reads
 * mods.ini; the header's mods line follows. */
void studio_mods_scan(void);
/* mods.ini from the switches, in one step; the overlay reads it again. */
void studio_mods_write(void);
void studio_mods_update_status(void);
void studio_mods_open_folder(void);
/* A mod's line for the hint: name, version, description, author. */
void studio_mods_describe(const char *display, const char *description, const char *author, const char *version,
                          const char *car, const char *course, char *out, size_t size);
/* Switches on the listed mods that mods.ini's lines name. */
void studio_mods_apply_ini(StudioModList *list, const char *text, size_t length);
const char *studio_mods_hint(int cursor);
/* The open page's input: 1 when it took the event (every key). */
int studio_mods_event(Studio *st, const SDL_Event *e);
void studio_mods_pad(Studio *st, int presses, int up, int down);
void studio_draw_mods_page(const StudioUi *ui, int cursor, float fade, int value_side);

/* The clock's texts for a time: "07", "05", "SUN 03 MAR"; 0 when the
 * time has no local date. */
int studio_clock_texts(int64_t seconds, char hours[4], char minutes[4], char date[16]);
void studio_draw_clock(const StudioUi *ui, float fade, double seconds);

/* The prints' child environment: the parent's block without the window,
 * sound, overlay and studio switches, then a hidden window, no sound and
 * the overlay `no_mods`; free(). Null when it cannot be made. */
char *studio_prints_environment(const char *parent, const char *no_mods);
/* A shot cropped to the fractions and reduced to at most 640 pixels of
 * width by box means; free(). Null when it cannot be decoded or nothing
 * is left. */
uint8_t *studio_prints_reduce(const uint8_t *rgba, int width, int height, const double crop[4], int *out_width,
                              int *out_height);
uint8_t *studio_prints_load(const char *path, const double crop[4], int *out_width, int *out_height);

/* The header in the top corners and the audio chip under it. */
void studio_draw_header(const StudioUi *ui, int light_on_dark);
void studio_draw_audio_chip(const StudioUi *ui, const LauncherVolumes *volumes, float alpha, int light_on_dark);

#endif
