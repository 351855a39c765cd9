/*
 * kivo_main.cpp: the process entry of the program "kivo". It is the one
 * place that names every subsystem: each one present registers its
 * tables with the layers below it, then the program runs. A subsystem
 * that lands adds its registration here.
 */
#include "disc/data/disc_data.h"
#include "game/profile/profile.h"
#include "menu/menu.h"
#include "platform/app/app.h"

/* SDL's entry gives main the arguments as UTF-8 on every host. */
#include <SDL2/SDL_main.h>

int main(int argc, char *argv[])
{
    db_install_table_merge();
    profile_register_app_hooks();
    /* The game state's table in the menu host waits for the menus' career
     * natives: without them an auto-save in the career pulls an empty
     * garage into the profile. */
    menu_register_app_hooks();
    return app_main(argc, argv);
}
