/*
 * photo_outing_local.h: the Photo Outing context and what its files share.
 */
#ifndef KIVO_MODELS_PHOTO_OUTING_PHOTO_OUTING_LOCAL_H
#define KIVO_MODELS_PHOTO_OUTING_PHOTO_OUTING_LOCAL_H

#include "game/game.h"
#include "models/photo/outing/photo_outing.h"
#include "models/photo/shot/photo_shot.h"
#include "platform/video.h"
#include "present/particles/particles.h"
#include "present/screens/screens.h"

struct PhotoOuting {
    DiscVolume *disc;
    MenuHost *replay_host; /* the photo project's host over a race; null otherwise */
    uint64_t status_tick;
    RacePhotoScreen *race_photo; /* the camera read-out over a replay photo; null otherwise */
    uint32_t prev_inputs;
    RaceView *view;     /* own_view, or the race's while borrowed */
    RaceView *own_view;
    MenuHost *host;     /* whose shot is in use and carries the hooks; null when idle */
    VideoTexture *photo_texture; /* the photograph (the running mean while made) */
    VideoTexture *pass_texture;  /* the latest pass or the live view */
    int rendered;
    float saved_eye[3], saved_basis[9], saved_params[3];
    int saved_visible;
    PhotoCameraTables tables;
    int tables_ok;
    PhotoLensSample lens_samples[PHOTO_LENS_SAMPLES];
    uint64_t last_step_ns;
    double step_time;
    uint32_t photo_counter;
    char saved_path[PHOTO_PATH_SIZE];
    int save_failed;
    PhotoShot presets[PHOTO_PRESET_MAX];
    float car_extents[4];
    float course_position;
    int bounds_set;
    void *callback_user;
    PhotoSurfaceFn surface_fn;
    PhotoSweepFn sweep_fn;
    uint32_t preset_rng;
    int32_t zoom_ramp;
    int shutter_key; /* the shutter keys' direction of the previous call */
    FilmRecord film;  /* the film developed (a copy of the parsed file) */
    int film_active;
    EnvParticleSet *film_particles; /* the course's smoke and flakes as the film has them */
    EnvEmitterSet *film_emitters;
    PhotoLensSample film_lens_samples[PHOTO_MAX_LENS_SAMPLES]; /* the film's own count of them */
};

/* One control call of the drawing hook: inputs into the shot, rig steps. */
void photo_step_controls(PhotoOuting *ctx, PhotoShot *shot);
/* The shot into the view's camera (and car pose for scene shots). */
void photo_apply_shot(PhotoOuting *ctx, PhotoShot *shot, float aspect);
/* The page of that name on the host, or -1. */
int32_t photo_find_page(MenuHost *host, const char *name);
/* 1 when the host's current page has that name. */
int photo_on_page(MenuHost *host, const char *name);
/* The colour lookup of a shot's filter (a film's when given): the tone
 * curve and saturation matrix the filtered pictures are redrawn through. */
void photo_filter_tables(const PhotoShot *shot, const FilmRecord *film, uint8_t curve[256 * 3], uint8_t matrix[9]);
/* The read-out's wide flag: the screen is narrower than 4:3. */
int photo_wide_screen(void);
/* The hooks on a host that becomes the active one. */
void photo_install_host(PhotoOuting *ctx, MenuHost *host);
/* Film state given up: the view's frame state back, its particles gone. */
void photo_leave_film(PhotoOuting *ctx);

#endif
