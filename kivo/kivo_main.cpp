/*
 * kivo_main.cpp: the process entry of the program "kivo". It is the one
 * place that names every subsystem: each one present registers its
 * tables with the layers below it, then the program runs. A subsystem
 * that lands adds its registration here.
 */
#include "audio/audio.h"
#include "disc/data/disc_data.h"
#include "frontend/frontend.h"
#include "game/profile/profile.h"
#include "menu/menu.h"
#include "models/models.h"
#include "platform/app/app.h"
#include "platform/host/host.h"
#include "present/present.h"
#include "race/race.h"
#include "render/view/view.h"
#include "sim/core/manager/race_manager.h"
#include "ui/ui.h"
#include "vulkan/vulkan_backend.h"

int main(int argc, char *argv[])
{
    plat_utf8_arguments(&argc, &argv);
    db_install_table_merge();
    profile_register_app_hooks();
    profile_register_menu_hooks();
    menu_register_app_hooks();
    sim_race_install_hooks();
    race_register_hooks();
    present_register_hooks();
    view_register_hooks();
    models_register_hooks();
    audio_register_hooks();
    frontend_register_hooks();
    vulkan_register_hooks();
    ui_use_strb_video();
    return app_main(argc, argv);
}
