/*
 * race_hooks_local.h: what the race's registration files share: the main
 * loop's replay and ghost members (race_replay_hooks.cpp), each on the
 * program's one race context.
 */
#ifndef KIVO_RACE_RACE_HOOKS_LOCAL_H
#define KIVO_RACE_RACE_HOOKS_LOCAL_H

#include "menu/menu.h"
#include "platform/app/config/app_hooks.h"
#include "race/race.h"

/* The race just run (or the kept ghost) handed to the menus as a record
 * of its own: 1, or 0 with the reason (the ghost: none kept). */
int race_hook_capture_replay(RaceContext *context, AppReplayCapture *capture, char *message, size_t size);
int race_hook_export_ghost(RaceContext *context, AppReplayCapture *capture);
/* A best-lap file of the replays folder taken as the kept ghost: 1 with
 * its lap time and steps, 0 unreadable or of another course or car. */
int race_hook_load_ghost(RaceContext *context, const char *name, int32_t *lap_ms, size_t *steps);
/* A replay by name installed for playback with its course and car
 * labels: 1, 0 unreadable or refused (the reader's reason on stderr). */
int race_hook_open_replay(RaceContext *context, const char *name, char *course, char *car, size_t size);
/* A split-screen battle with recorded commands saved as a replay file
 * (its name into `name`): 1, or 0 none to save or not written (the
 * reason on stderr). */
int race_hook_save_battle_replay(RaceContext *context, char *name, size_t size);
/* The data logger (race_logger_hooks.cpp): the race's summary as the
 * menus take it (powers 0), described for the menus; the summary given
 * to the menus with a licence's best time where the race has none and
 * the menus' analysis on this context; a slot rebuilt from a replay
 * file by name (1, or 0 with the reason). */
void race_logger_menu_sources(const RaceLoggerSources *in, MenuLoggerSources *out);
int race_hook_describe_logger(RaceContext *context, MenuLoggerSources *out);
void race_hook_logger_prepare(RaceContext *context, int32_t licence_best_ms);
int race_hook_logger_load_slot(RaceContext *context, int32_t slot, const char *name, char *message, size_t size);
/* The record handed last released (with the context). */
void race_hook_release_handed(void);

#endif
