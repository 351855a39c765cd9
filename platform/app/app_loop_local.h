/*
 * app_loop_local.h: what the files of the main loop share: the pass's
 * input dispatch, the menu requests it carries out, and small helpers
 * over the loop's state.
 */
#ifndef KIVO_PLATFORM_APP_APP_LOOP_LOCAL_H
#define KIVO_PLATFORM_APP_APP_LOOP_LOCAL_H

#include "platform/app/app_local.h"
#include "platform/app/app_loop.h"
#include "platform/input.h"

/* Runs the loop from the first pass to its end. */
void app_run_loop(AppRun *run);

/* The name of the host's current page in its UI project, "" none. */
const char *app_loop_page_name(const MainLoopState *loop);
int app_loop_on_page(const MainLoopState *loop, const char *page);
int app_loop_boot_done(const MainLoopState *loop);
/* A state change that leaves the race: the race ends and the menus come
 * back at 640 x 480. */
void app_loop_end_race(MainLoopState *loop);
/* Starting a race: the loading fade begins, the state becomes 1. */
void app_loop_start_race(MainLoopState *loop, int straight_on);
/* The dialog of the in-game dialog service (OK). */
void app_loop_dialog(const MainLoopState *loop, const char *title, const char *message);

/* Input: the held keys of step 4, then every pending event of step 6.
 * 0 when F10 ended the loop. */
void app_loop_held_keys(AppRun *run, MainLoopState *loop);
int app_loop_dispatch_input(AppRun *run, MainLoopState *loop);
/* One event (kind 0); 0 when it ends the loop. */
int app_loop_dispatch_event(AppRun *run, MainLoopState *loop, const InputEvent *event);
/* The F7 swap switched back outside racing, and the banner of step 22. */
void app_loop_graphics_swap_revert(MainLoopState *loop);

/* Menu requests; each returns 0 when it ends the loop. */
int app_loop_direct_race(AppRun *run, MainLoopState *loop);         /* before the first pass */
int app_loop_menu_requests(AppRun *run, MainLoopState *loop);       /* step 7 */
int app_loop_leave_race_menus(AppRun *run, MainLoopState *loop);    /* step 8 */
int app_loop_custom_race(AppRun *run, MainLoopState *loop);         /* step 12 */
void app_loop_race_menus(AppRun *run, MainLoopState *loop);         /* step 1 */
void app_loop_menu_replays(AppRun *run, MainLoopState *loop);       /* step 2 */
int app_loop_post_race(AppRun *run, MainLoopState *loop);           /* step 31 */
/* A film the photo lab asked to develop (step 13). */
void app_loop_film(MainLoopState *loop);
/* Takes the host's pending route, if any (step 13). */
void app_loop_take_route(AppRun *run, MainLoopState *loop);
/* Carries out a route text: "project" or "project:Page". 0 refused. */
int app_loop_route(AppRun *run, MainLoopState *loop, const char *route);

#endif
