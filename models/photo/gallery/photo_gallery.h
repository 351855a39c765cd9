/*
 * photo_gallery.h: the launcher's gallery photographs, made by a run of
 * the program of their own ("--launcher-gallery"): a hidden window, the
 * game's "photo_shoot" project driven through four scenes as a player
 * would (load the scene, show the shoot page, press Shoot, confirm), the
 * pictures written by Photo Outing's own save path into the "photos"
 * folder of the output folder.
 *
 * The run drives Photo Outing through the entry points in
 * PhotoGalleryOuting, so that it needs nothing of the context but what a
 * player's run uses.
 */
#ifndef KIVO_MODELS_PHOTO_GALLERY_PHOTO_GALLERY_H
#define KIVO_MODELS_PHOTO_GALLERY_PHOTO_GALLERY_H

#include "menu/menu.h"
#include "platform/app/config/app_settings.h"

#include <stdint.h>

/* Photo Outing's entry points as the run calls them; all must be set. */
typedef struct PhotoGalleryOuting {
    PhotoOuting *(*create)(const char *disc_path); /* null: no run */
    void (*destroy)(PhotoOuting *photo);
    /* the scene with the car on the host; 1 loaded and placed */
    int (*load_scene)(PhotoOuting *photo, MenuHost *host, const char *scene, const char *car, int32_t colour,
                      void (*progress)(void *), void *progress_user);
    void (*press_shoot)(PhotoOuting *photo); /* Shoot on the "ShootRoot" page */
    const char *(*saved_path)(PhotoOuting *photo); /* the last saved photo, "" none */
} PhotoGalleryOuting;

enum { PHOTO_GALLERY_SHOTS = 4 };

/* One photograph of the run: the scene and which default car, 0 for car A
 * and 1 for car B. */
typedef struct PhotoGalleryShot {
    const char *scene;
    int32_t car;
} PhotoGalleryShot;

extern const PhotoGalleryShot photo_gallery_shots[PHOTO_GALLERY_SHOTS];

/* The car labels of default cars A (0) and B (1). */
const char *photo_gallery_car(int32_t which);

/* The four photographs of the disc image into "<output>/photos"; prints
 * "launcher photograph: <path>" on standard output for each one saved.
 * 0 when all four were saved, 1 otherwise (those saved before a failure
 * stay). */
int photo_gallery_run(const PhotoGalleryOuting *outing, const char *disc_path, const char *output);

#endif
