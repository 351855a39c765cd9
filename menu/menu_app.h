/*
 * menu_app.h: what start-up publishes for the menus, as the menus see it
 * until the start-up library exists: the settings record, the main loop's
 * front-end state and the loading pump. Start-up's own declarations
 * replace this file; until then nothing is published (no settings, an
 * empty front-end state) and the pump draws nothing.
 */
#ifndef KIVO_MENU_APP_H
#define KIVO_MENU_APP_H

#include <stdint.h>

#include "ui/ui.h"

/* The settings the menus read. */
struct AppSettings {
    int32_t save_transfer_tools; /* interface.save_transfer_tools: the Save Games screen shows "Export" */
};

/* The main loop's state read by the menu front end. */
typedef struct MainMenuFrontState {
    const char *automation_inputs; /* comma-separated words, null: none */
    double automation_step_seconds;
    const char *dialog_shot_path;  /* taken once */
    int32_t dialog_shot_scripted;
    const char *loading_shot_path;
    void *race_context;
    int32_t backdrop_allowed;
    double licence_run_seconds;
    int32_t licence_run_flags[2];
    void *showroom;
    UiProject *dialog_project; /* "cursor", opened at start-up */
    float music_tempo;         /* 0.5 to 1.5 */
    int32_t music_output_allowed;
} MainMenuFrontState;

/* Null until start-up has loaded the settings. */
const AppSettings *app_settings(void);
MainMenuFrontState *app_front_state(void);
/* The progress callback of slow loads: one loading-screen frame at most
 * every 16 ms while the loading fade covers the screen. */
void app_loading_frame(void *user);

#endif
