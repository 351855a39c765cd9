/*
 * app_loop_labo.cpp: what the quick menus hand to the lab and the data
 * logger: a race saved as a replay, the kept ghost lap saved or a saved
 * one loaded, the logger's two recordings, and the best-lap files the
 * replay natives choose for the ghost or for a logger slot.
 */
#include "platform/app/app_loop_local.h"

#include "ui/ui.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The lab opens on `page`, coming back to the project the visit began
 * in. */
static void app_visit_labo(AppRun *run, MainLoopState *loop, const char *page, const char *failure)
{
    app_menu_set_labo_return_project(app_project_name(loop->project));
    if (!app_loop_route(run, loop, "labomode"))
        return;
    if (!app_menu_set_return_page(loop->host, page))
        fprintf(stderr, "%s\n", failure);
}

/* A captured race goes to the replay natives with the course's display
 * name ("" when the page has none of its own). */
static void app_hand_capture(MainLoopState *loop, const AppReplayCapture *capture)
{
    char course[APP_REQUEST_NAME_BYTES];
    app_menu_course_name(loop->host, capture->course, course, sizeof course);
    if (strcmp(course, capture->course) == 0)
        course[0] = 0;
    app_menu_hand_replay(loop->host, capture, course);
}

void app_loop_command_save_replay(AppRun *run, MainLoopState *loop)
{
    if (!app_race_has_recorded_commands())
        return;
    AppReplayCapture capture;
    char message[256];
    if (!app_race_capture_replay(&capture, message, sizeof message)) {
        if (!message[0])
            snprintf(message, sizeof message, "%s", "The replay could not be saved.");
        fprintf(stderr, "replay: %s\n", message);
        app_loop_dialog(loop, "Save Replay", message);
        return;
    }
    app_hand_capture(loop, &capture);
    app_visit_labo(run, loop, "MODE_SAVE_FULL_REPLAY", "labomode: save screen failed");
}

void app_loop_command_ghost(AppRun *run, MainLoopState *loop, int save)
{
    if (!run->race)
        return;
    if (save) {
        AppReplayCapture capture;
        if (!app_race_export_ghost(&capture)) {
            app_loop_dialog(loop, "Save Ghost", "There is no lap to save.");
            return;
        }
        app_hand_capture(loop, &capture);
    }
    app_visit_labo(run, loop, save ? "MODE_SAVE_BESTLAP_REPLAY" : "MODE_LOAD_BESTLAP_REPLAY",
                   "labomode: ghost screen failed");
}

/* A licence's logger compares with its best time when the recording
 * holds none. */
static int32_t app_logger_best(void)
{
    const CareerRaceRecord *c = app_career_race();
    return c->licence ? c->licence_best_ms : 0;
}

void app_loop_command_logger(AppRun *run, MainLoopState *loop)
{
    if (!run->race)
        return;
    if (getenv("KIVO_LOGGER_ANALYZE")) {
        char message[256];
        if (!app_race_logger_analyze(message, sizeof message))
            fprintf(stderr, "logger: %s\n", message);
    }
    app_race_logger_prepare(app_logger_best());
    app_loop_route(run, loop, "logger:LoggerRoot");
}

/* A best-lap file the replay natives chose: into the stored logger slot
 * once the page is quiet, else offered to the race as its ghost. */
static void app_bestlap(AppRun *run, MainLoopState *loop, UiProject *ui)
{
    if (loop->logger_slot >= 0) {
        int quiet = !app_menu_has_command(loop->host) && (!ui || ui->fade_done) &&
                    app_menu_current_page(loop->host) >= 0 && app_loading_fade_state() == 0;
        char name[APP_REQUEST_NAME_BYTES];
        if (!quiet || !app_menu_take_bestlap_request(loop->host, name, sizeof name))
            return;
        int32_t slot = loop->logger_slot;
        loop->logger_slot = -1;
        app_loading_fade_begin();
        char message[256];
        int ok = app_race_logger_load_slot(slot, name, message, sizeof message);
        if (ok)
            app_race_logger_prepare(app_logger_best());
        app_loading_fade_end();
        if (!ok)
            app_loop_dialog(loop, "Logger", "Cannot load this recording. Choose a best lap from the same course.");
        app_loop_route(run, loop, "logger:LoggerRoot");
        return;
    }
    char name[APP_REQUEST_NAME_BYTES];
    if (!app_menu_take_bestlap_request(loop->host, name, sizeof name))
        return;
    int32_t lap_ms = 0;
    size_t steps = 0;
    if (!app_race_load_ghost(name, &lap_ms, &steps)) {
        app_loop_dialog(loop, "Load Ghost", "This ghost was driven on another course or with another car.");
        return;
    }
    app_menu_ghost_loaded(loop->host, lap_ms);
    printf("ghost: %s loaded (%zu steps)\n", name, steps);
    fflush(stdout);
}

void app_loop_race_menus(AppRun *run, MainLoopState *loop)
{
    if (!run->race || !app_is_race_menu_project(loop->project))
        return;
    /* the logger's recording is loaded through the ghost-load screen once
     * the page has faded in */
    UiProject *ui = app_menu_ui_project(loop->host);
    if (loop->logger_slot >= 0 && loop->ghost_command_due && (!ui || ui->fade_done)) {
        app_menu_post_command(loop->host, "COMMAND_LOAD_GHOST");
        loop->ghost_command_due = 0;
    }
    app_bestlap(run, loop, ui);
}
