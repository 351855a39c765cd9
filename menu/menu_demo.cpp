/*
 * menu_demo.cpp: the attract demo's cycle. Four demos a cycle, each a
 * demonstration replay the main loop plays or the boot project's movie
 * page, then back to where the cycle was asked for.
 */
#include "menu/menu_local.h"

#include <string.h>

static MenuDemoState g_demo;

MenuDemoState *menu_demo_state(void)
{
    return &g_demo;
}

void menu_clear_demo_state(void)
{
    memset(&g_demo, 0, sizeof g_demo);
}
