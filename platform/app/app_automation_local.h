/*
 * app_automation_local.h: where the self-driving switches act in
 * start-up and in the main loop's pass: the start-up fixtures, the
 * scripted inputs, the timed inputs, the screenshot wait and completion,
 * the benchmarks, the test injections and the loading, reveal and strike
 * shots.
 */
#ifndef KIVO_PLATFORM_APP_APP_AUTOMATION_LOCAL_H
#define KIVO_PLATFORM_APP_APP_AUTOMATION_LOCAL_H

#include "platform/app/app_loop_local.h"

/* Start-up, after the first page was chosen: the fixtures before the
 * start page (0 ends the run with run->result) and whether the start
 * page is to be entered. */
int app_automation_fixtures_before_page(AppRun *run);
int app_automation_enters_start_page(const AppRun *run);
/* The fixtures after the start page, before start-up's host tick. */
void app_automation_fixtures_after_page(AppRun *run);

/* The loop's start, before the direct race: the player name, "--select",
 * the scripted inputs and the settling of "--shot". 0 ends the run with
 * loop->result. */
int app_automation_start(AppRun *run, MainLoopState *loop);
/* The timed inputs, the shot's wait and the switches read afresh. */
void app_automation_begin_loop(AppRun *run);
/* The loop's end: what the measurements hold is released. */
void app_automation_finish(void);

/* The focused widget's name of the host's UI project, "" none. */
const char *app_automation_focus_name(MenuHost *host);
/* Pending events of the window system are kept; 1 when one asks to quit. */
int app_automation_quit_asked(void);

/* The steps of a pass. */
void app_automation_timed_inputs(AppRun *run, MainLoopState *loop);     /* 7 */
void app_automation_bench_start(AppRun *run, MainLoopState *loop);      /* 15 */
void app_automation_frame_start(void);                                  /* before 16 */
void app_automation_injections(AppRun *run, MainLoopState *loop);       /* 22 */
void app_automation_loading_shots(void);                                /* 25 */
void app_automation_shot_wait(AppRun *run, MainLoopState *loop, int race_drawn); /* 26 */
void app_automation_strike_shots(MainLoopState *loop);                  /* 27 */
void app_automation_shot_complete(AppRun *run, MainLoopState *loop);    /* 28 */
/* 29: the frame ends (measured while a benchmark runs); 0 when the shot
 * or a benchmark ended the loop. */
int app_automation_end_frame(MainLoopState *loop);

/* The direct race's replay and elimination switches, after it was
 * prepared; 0 when it cannot go on (the line printed). */
int app_automation_direct_race(void);

#endif
