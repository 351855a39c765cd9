/*
 * race_hooks.cpp: the race subsystem's one registration: what the menu
 * host asks of the race (its MenuRaceHooks, set whole) and what the main
 * loop already asks of the race flow (the field size of the next race).
 */
#include "race/race.h"

#include "menu/menu.h"
#include "platform/app/config/app_hooks.h"
#include "race/lifted/race_session.h"
#include "sim/car/car_params_layout.h"

namespace {

/* The car's active setup and the paint it holds (-1 none). */
int copy_current_setup(void *user, const FullCarRecord *car, CarSetupSlot *out, int32_t *color_index)
{
    if (!race_copy_current_setup(car, out))
        return 0;
    if (color_index)
        *color_index = (int8_t)out->bytes[SLOT_COLOUR.offset];
    return 1;
}

int32_t read_field_size(void *) { return race_read_field_size(); }

} // namespace

void race_register_hooks(void)
{
    MenuRaceHooks hooks = {};
    hooks.copy_current_setup = copy_current_setup;
    menu_set_race_hooks(&hooks);
    AppRaceHooks app = {};
    app.read_field_size = read_field_size;
    app_set_race_hooks(&app);
}
