/*
 * photo_outing.h: Photo Outing, the game's photography mode. The main
 * loop creates one context after the disc is open and keeps it for the
 * whole run. It owns a race view in which photo scenes load, or borrows
 * the race's view for photos of a race or replay; the photo projects'
 * scripts drive it through their host's shot record, and the context
 * installs the photo widgets' drawing and the picture save on that host.
 *
 * Every entry point runs on the main thread and accepts a null context,
 * then doing nothing (or returning 0).
 */
#ifndef KIVO_MODELS_PHOTO_OUTING_PHOTO_OUTING_H
#define KIVO_MODELS_PHOTO_OUTING_PHOTO_OUTING_H

#include "game/game.h"
#include "menu/menu.h"
#include "models/photo/presets/photo_presets.h"
#include "render/view/view.h"
#include "ui/ui.h"

#include <stdint.h>

typedef struct PhotoOuting PhotoOuting;

/* ---- the context ---- */

/* Null when the context or its race view cannot be made; a disc without
 * the game image's camera tables still loads scenes (no photograph). */
PhotoOuting *photo_create(const char *disc_path);
void photo_destroy(PhotoOuting *ctx);
/* A photo scene with a car, loaded into the own view and placed on the
 * host's shot record (the garage host names the riding car's parts). */
int photo_load_scene(PhotoOuting *ctx, MenuHost *host, const char *scene, const char *car, int32_t colour,
                     void (*progress)(void *), void *user);
int photo_load_scene_ex(PhotoOuting *ctx, MenuHost *host, MenuHost *garage_host, const char *scene, const char *car,
                        int32_t colour, void (*progress)(void *), void *user);
/* Replay photos: back from the preview to shooting; the preview on its
 * host (0 without a page "PreviewRoot"). */
void photo_enter_shoot(PhotoOuting *ctx);
int photo_enter_preview(PhotoOuting *ctx, MenuHost *preview_host);
/* A borrowed race view gets its camera and visibility back. */
void photo_leave(PhotoOuting *ctx);
/* The shutter: activates "Panel"/"Shoot" on a current "ShootRoot". */
void photo_press_shoot(PhotoOuting *ctx);
/* Once a drawn frame: the preview page's saved or failed line. */
void photo_update_status(PhotoOuting *ctx);
/* ("") the photo saved last */
const char *photo_saved_path(const PhotoOuting *ctx);
/* The shot record in use (null when idle) and tables_ok. */
PhotoShot *photo_current_shot(PhotoOuting *ctx);
int photo_tables_ok(const PhotoOuting *ctx);

/* ---- photos of a race or replay ---- */

/* The race's surface and sweep callbacks (PhotoSurfaceFn, PhotoSweepFn
 * of the presets), and the car box (length behind, ahead, width, height)
 * with its course distance. */
void photo_set_callbacks(PhotoOuting *ctx, void *user, PhotoSurfaceFn surface, PhotoSweepFn sweep);
void photo_set_car_bounds(PhotoOuting *ctx, const float extents[4], float course_position);
/* Takes over the race view's camera with a shot made from it on the photo
 * host: 1 entered; 0 without a camera override or page "ShootRoot". */
int photo_update_shoot(PhotoOuting *ctx, MenuHost *host, RaceView *view);
/* The viewfinder over the whole 640 x 480 screen. */
void photo_draw_view(PhotoOuting *ctx);

/* ---- photo films ---- */

/* A saved film developed on the host's "PreviewRoot" page: the recorded
 * course and cars loaded into the own view (progress called after every
 * poll), every frame put on it in order, the film's particles attached
 * and the host's shot set from the last frame. 0 for a missing, damaged
 * or unusable film, a scene that does not load, a degenerate frame
 * camera, a quit request or a project without "PreviewRoot". */
int photo_open_film(PhotoOuting *ctx, MenuHost *host, const char *path, void (*progress)(void *), void *user);
/* One frame's cars, wheels, drivers and camera on the view: 0 when its
 * camera cannot be set or a driver pose is refused. */
int photo_apply_film_frame(PhotoOuting *ctx, const FilmFrame *frame);

/* ---- drawing and saving ---- */

/* The photo widgets' drawing hook (PhotoMapWindow, PhotoViewFace,
 * PhotoRenderFace), x, y, w, h in virtual-screen units. */
int photo_face_hook(void *ctx, UiWidget *widget, float x, float y, float w, float h, float opacity);
/* The photograph read back at its texture's own size, saved as
 * "<save>/photos/photo-<stamp>-<NNN>.png": 1, or 0 (see saved_path). */
int photo_save_png(PhotoOuting *ctx);
int photo_save_hook(void *ctx);

/* ---- registration ---- */

/* The launcher's gallery photographs of a disc image into
 * "<output>/photos" (the "--launcher-gallery" run): 0 when all four
 * were saved, else 1. */
int photo_launcher_photograph(const char *image_path, const char *output);

/* The Photo Outing members of the application's and the menu host's
 * model tables (the showroom's members are left as they are). */
struct AppModelsHooks;
void photo_fill_hooks(struct AppModelsHooks *app, MenuShowroomHooks *menu);

#endif
