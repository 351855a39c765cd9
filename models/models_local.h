/*
 * models_local.h: the pieces of the models subsystem's registration.
 */
#ifndef KIVO_MODELS_MODELS_LOCAL_H
#define KIVO_MODELS_MODELS_LOCAL_H

#include "render/view/view.h"

/* The driver figure services of the race view: parsing, the seated pose
 * and the driver animation, whose 424-byte record is the view's seat. */
void models_fill_figure_hooks(ViewModelHooks *hooks);
/* The photograph's lens samples and offsets for the race's cinema. */
struct RaceModelHooks;
void models_fill_race_lens_hooks(struct RaceModelHooks *out);

#endif
