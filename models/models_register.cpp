/*
 * models_register.cpp: what the process entry calls once for the models
 * subsystem.
 */
#include "models/models.h"

#include "menu/menu.h"
#include "models/car/car.h"
#include "models/showroom/showroom.h"
#include "platform/app/app.h"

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

    AppModelsHooks app = {};
    MenuShowroomHooks menu = {};
    showroom_fill_hooks(&app, &menu);
    app_set_models_hooks(&app);
    menu_set_showroom_hooks(&menu);
}
