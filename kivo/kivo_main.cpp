/*
 * kivo_main.cpp: the process entry of the program "kivo". It is the one
 * place that names every subsystem: each one present registers its
 * tables with the layers below it, then the program runs. A subsystem
 * that lands adds its registration here.
 */
#include "disc/data/disc_data.h"
#include "frontend/frontend.h"
#include "game/profile/profile.h"
#include "menu/menu.h"
#include "platform/app/app.h"
#include "sim/core/manager/race_manager.h"
#include "vulkan/vulkan_backend.h"

/* SDL's entry gives main the arguments as UTF-8 on every host. */
#include <SDL2/SDL_main.h>

int main(int argc, char *argv[])
{
    db_install_table_merge();
    profile_register_app_hooks();
    profile_register_menu_hooks();
    menu_register_app_hooks();
    sim_race_install_hooks();
    frontend_register_hooks();
    vulkan_register_hooks();
    return app_main(argc, argv);
}
