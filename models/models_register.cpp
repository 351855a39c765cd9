/*
 * models_register.cpp: what the process entry calls once for the models
 * subsystem.
 */
#include "models/models.h"

#include "models/car/car.h"

#include <stdlib.h>

/* The front wheels' turn in the program's picture mode. */
#define MODELS_PICTURE_STEER -18.0f

void models_register_hooks(void)
{
    const char *picture = getenv("KIVO_PICTURE");
    const char *steer = getenv("KIVO_PICTURE_STEER");
    if (picture && picture[0])
        model_set_picture_steer(MODELS_PICTURE_STEER);
    else if (steer)
        model_set_picture_steer(strtof(steer, NULL));
}
