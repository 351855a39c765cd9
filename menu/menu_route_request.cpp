/*
 * menu_route_request.cpp: the route a script or native leaves in its
 * host, taken by the main loop after the frame. Routing itself (opening
 * the target and carrying the career across) lives with the main loop's
 * project switch.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <string.h>

void menu_request_route(MenuHost *host, const char *text)
{
    if (!host || !text || strlen(text) >= sizeof host->route)
        return;
    snprintf(host->route, sizeof host->route, "%s", text);
}

int menu_take_route(MenuHost *host, char *buffer, size_t size)
{
    if (!host || !host->route[0] || !buffer || size == 0)
        return 0;
    snprintf(buffer, size, "%s", host->route);
    host->route[0] = 0;
    return 1;
}
