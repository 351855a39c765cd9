/*
 * models.h: the models subsystem's registration with the layers below it
 * (car assembly, figures, showroom and Photo Outing), made once by the
 * process entry before start-up runs.
 */
#ifndef KIVO_MODELS_MODELS_H
#define KIVO_MODELS_MODELS_H

/* Registers what the models subsystem serves and takes the picture steer
 * angle from the environment: -18 degrees when KIVO_PICTURE is set and
 * not empty, else KIVO_PICTURE_STEER read as a decimal number when that
 * variable exists (text that is no number gives 0). */
void models_register_hooks(void);

/* The licence staff scene and the course camera motions as the race
 * reaches them (registered by models_register_hooks). */
struct RaceModelHooks;
void models_fill_race_hooks(struct RaceModelHooks *out);

#endif
