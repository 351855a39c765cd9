/*
 * models_local.h: the pieces of the models subsystem's registration.
 */
#ifndef KIVO_MODELS_MODELS_LOCAL_H
#define KIVO_MODELS_MODELS_LOCAL_H

#include "render/view/view.h"

/* The driver figure services of the race view: parsing, the seated pose
 * and the driver animation, whose 424-byte record is the view's seat. */
void models_fill_figure_hooks(ViewModelHooks *hooks);
/* The race view's photo scene block and angle blend. */
void models_fill_view_photo_hooks(ViewModelHooks *hooks);
/* The photograph's lens samples and offsets for the race's cinema. */
struct RaceModelHooks;
void models_fill_race_lens_hooks(struct RaceModelHooks *out);

/* The figure camera from the race view's: its eye and basis rows (right,
 * up, back) with the viewing direction ahead, its focal values in pixels
 * of the 640 x 448 screen and its near plane. */
ModelDraw models_figure_camera(const float eye[3], const float basis[9], const float lens[3]);

/* The race's pit crew members of its model table. */
void models_fill_pit_scene_hooks(struct RaceModelHooks *out);

#endif
