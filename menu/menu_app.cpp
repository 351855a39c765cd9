/*
 * menu_app.cpp: start-up's published state as the menus see it before
 * the start-up library exists (see menu_app.h).
 */
#include "menu/menu_app.h"

static MainMenuFrontState g_front_state;

const AppSettings *app_settings(void)
{
    return nullptr;
}

MainMenuFrontState *app_front_state(void)
{
    return &g_front_state;
}

void app_loading_frame(void *user)
{
}
