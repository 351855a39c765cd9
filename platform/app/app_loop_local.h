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
/* The F7 swap switched back outside racing (step 21); racing, its time
 * is cleared once the banner is gone. */
void app_loop_graphics_swap_revert(MainLoopState *loop);

/* Menu requests; each returns 0 when it ends the loop. */
int app_loop_direct_race(AppRun *run, MainLoopState *loop);         /* before the first pass */
int app_loop_menu_requests(AppRun *run, MainLoopState *loop);       /* step 7 */
int app_loop_leave_race_menus(AppRun *run, MainLoopState *loop);    /* step 8 */
int app_loop_custom_race(AppRun *run, MainLoopState *loop);         /* step 12 */
void app_loop_race_menus(AppRun *run, MainLoopState *loop);         /* step 1 */
void app_loop_menu_replays(AppRun *run, MainLoopState *loop);       /* step 2 */
int app_loop_post_race(AppRun *run, MainLoopState *loop);           /* step 31 */
/* The next sequence the scripts asked for (step 7): a licence, mission
 * or career event in "vxmode", else a quick race. 0 ends the loop. */
int app_loop_sequence_start(AppRun *run, MainLoopState *loop);
void app_loop_start_quick_race(AppRun *run, MainLoopState *loop, AppQuickRace *race);
/* Commands of the quick menus; 0 when the failure ends the loop. */
int app_loop_command_next_race(AppRun *run, MainLoopState *loop);
void app_loop_command_demonstration(MainLoopState *loop);
void app_loop_command_save_replay(AppRun *run, MainLoopState *loop);
void app_loop_command_ghost(AppRun *run, MainLoopState *loop, int save);
void app_loop_command_logger(AppRun *run, MainLoopState *loop);
/* The pending career mileage through the career host; 0 failed (the
 * loop ends with 1). */
int app_loop_commit_mileage(MainLoopState *loop);
/* Photo Outing: a film the lab asked to develop (step 13); a photo
 * taken from the race and the keys and routes of the photo projects
 * over it (1 taken); what step 23 draws and runs for it. */
void app_loop_film(AppRun *run, MainLoopState *loop);
int app_loop_is_photo_trigger(const InputEvent *event);
int app_loop_photo_from_race(MainLoopState *loop);
int app_loop_photo_key(MainLoopState *loop, const InputEvent *event);
void app_loop_photo_route(AppRun *run, MainLoopState *loop);
int app_loop_photo_draws_page(const MainLoopState *loop);
void app_loop_photo_status(AppRun *run, const MainLoopState *loop);
/* Takes the host's pending route, if any (step 13). */
void app_loop_take_route(AppRun *run, MainLoopState *loop);
/* Carries out a route text: "project" or "project:Page". 0 refused. */
int app_loop_route(AppRun *run, MainLoopState *loop, const char *route);

/* What is drawn over the pass: the showroom on "CarRoot" (step 17), the
 * strike (steps 19 and 27) and the graphics-swap banner (step 22). */
void app_loop_showroom(AppRun *run, MainLoopState *loop);
void app_loop_preview_frame(MainLoopState *loop);      /* step 17, a preview shown */
/* The menus' music (step 14) and movies (step 24). */
void app_loop_music(AppRun *run, MainLoopState *loop);
void app_loop_movies(AppRun *run, MainLoopState *loop);
void app_loop_race_follow_up(MainLoopState *loop);     /* step 20 */
void app_loop_strike_step(MainLoopState *loop);
/* Step 27: the performance overlay (its race values cleared outside a
 * race), then the strike's black-out. */
void app_loop_performance_overlay(MainLoopState *loop);
void app_loop_strike_overlay(MainLoopState *loop);
void app_loop_swap_banner(MainLoopState *loop);

#endif
