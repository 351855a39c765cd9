/*
 * models_register.cpp: what the process entry calls once for the models
 * subsystem.
 */
#include "models/models.h"
#include "models/models_local.h"

#include "menu/menu.h"
#include "models/car/car.h"
#include "models/photo/outing/photo_outing.h"
#include "models/showroom/showroom.h"
#include "platform/app/app.h"
#include "race/race.h"
#include "render/view/view.h"

#include <stdlib.h>

/* The front wheels' turn in the program's picture mode. */
#define MODELS_PICTURE_STEER -18.0f

/* The car services the race view's scene loader calls on its thread. */
namespace {

// These wrappers exist to fit the hook signatures: each takes an unnamed first argument that it
// ignores and passes the rest on unchanged, returning what the model call returns.
CarSpecTables *open_specdb(void *, DiscVolume *disc) { return model_open_specdb(disc); }
void close_specdb(void *, CarSpecTables *tables) { model_close_specdb(tables); }
void set_light_variant(void *, CarSpecTables *tables, int32_t variant) { model_set_variant(tables, variant); }

// The fullest of the three builders: besides the field size and slot it takes wheel geometry as
// four rows of three floats, and a model name.
CarModel *build_fitted(void *, DiscVolume *disc, CarSpecTables *tables, const char *car, int32_t colour,
                       int32_t field_size, int32_t slot, const char *wheel, const char *wing,
                       const float geometry[4][3], const char *model)
{
    return model_build_car_fitted(disc, tables, car, colour, field_size, slot, wheel, wing, geometry, model);
}

CarModel *build_in_field(void *, DiscVolume *disc, CarSpecTables *tables, const char *car, int32_t colour,
                         int32_t field_size, int32_t slot, const char *wheel, const char *wing)
{
    return model_build_car_race(disc, tables, car, colour, field_size, slot, wheel, wing);
}

CarModel *build_single(void *, DiscVolume *disc, CarSpecTables *tables, const char *car, int32_t colour,
                       const char *wheel, const char *wing)
{
    return model_build_car_menu(disc, tables, car, colour, wheel, wing);
}

void free_car(void *, CarModel *car) { model_free_car(car); }
float clamp_wheel_height(void *, float y, float limit, float radius) { return model_clamp_wheel_height(y, limit, radius); }

} // namespace


void models_register_hooks(void)
{
    const char *picture = getenv("KIVO_PICTURE");
    const char *steer = getenv("KIVO_PICTURE_STEER");
    // KIVO_PICTURE wins whenever it holds any text, even "0". With it empty and KIVO_PICTURE_STEER
    // at "12.5" the angle is 12.5; with neither variable present the setter is not called at all.
    if (picture && picture[0])
        model_set_picture_steer(MODELS_PICTURE_STEER);
    else if (steer)
        model_set_picture_steer(strtof(steer, NULL));

    // The showroom and Photo Outing both write into this one pair of tables, so the pair is
    // registered only after both have filled it.
    AppModelsHooks app = {};
    MenuShowroomHooks menu = {};
    showroom_fill_hooks(&app, &menu);
    photo_fill_hooks(&app, &menu);
    app_set_models_hooks(&app);
    menu_set_showroom_hooks(&menu);

    // Starts clear, so an entry that neither the lines below nor the two fill helpers set stays
    // null. The figure helper assigns single entries and does not reset the table, which keeps the
    // car services set before it.
    ViewModelHooks view = {};
    view.model_open_specdb = open_specdb;
    view.model_close_specdb = close_specdb;
    view.model_set_light_variant = set_light_variant;
    view.model_build_car_fitted = build_fitted;
    view.model_build_car_in_field = build_in_field;
    view.model_build_car_single = build_single;
    view.model_free_car = free_car;
    view.model_clamp_wheel_height = clamp_wheel_height;
    models_fill_figure_hooks(&view);
    models_fill_view_photo_hooks(&view);
    view_set_model_hooks(&view);

    RaceModelHooks race = {};
    // This call resets the whole table before filling it, so an entry set on race ahead of it
    // would be lost; additions belong after it and before the registration.
    models_fill_race_hooks(&race);
    race_set_model_hooks(&race);
}
