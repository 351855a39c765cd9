/*
 * app_loop.h: the main loop's shared records. The race session's loop
 * hooks (exit check, course-load poll, finish poll, race frame) are
 * handed the loop's state by address and change the fields marked
 * "shared"; the career race record is one per program, read by the race
 * session's post-race handling and by the menus' routing.
 *
 * Main thread only.
 */
#ifndef KIVO_PLATFORM_APP_APP_LOOP_H
#define KIVO_PLATFORM_APP_APP_LOOP_H

#include <stdint.h>

#include "platform/app/config/app_config.h"

/* The states of the main loop. */
enum {
    APP_LOOP_MENU = 0,
    APP_LOOP_LOADING = 1,
    APP_LOOP_RACING = 2,
    APP_LOOP_LOADED = 3,      /* prepared; the quick menu waits for START */
    APP_LOOP_AFTER_RACE = 4,  /* the quick menu shows the result */
    APP_LOOP_PHOTO_RACE = 5,  /* the photo project over the paused race */
    APP_LOOP_PHOTO_FILM = 6   /* a saved film in the photo-save project */
};

enum { APP_LABEL_BYTES = 96 };

/* Kinds of a replay played from the menus. */
enum { APP_REPLAY_NONE = 0, APP_REPLAY_THEATER = 1, APP_REPLAY_ATTRACT = 2 };

typedef struct MainLoopState {
    /* shared */
    MenuHost *host;
    int32_t project;
    MenuHost *hosts[APP_PROJECT_COUNT];
    int32_t state;
    int32_t straight_on;
    int32_t titled_page, titled_project; /* -1 forces a new title line */
    int32_t preview_pending;             /* 1 loading, -1 Esc asked to drop it, 0 none */
    int32_t preview_shown;
    int32_t post_race_pending;
    int32_t replay_kind;
    double attract_seconds;
    int32_t attract_abort;
    char course[APP_LABEL_BYTES];
    char car[APP_LABEL_BYTES];
    int32_t time_trial;                  /* the current or last race is a time trial */
    const char *shot_path;
    int32_t result;
    /* the course preview the command line asked for: a failed load ends
     * the run */
    int32_t automated_preview;
    /* a race's outcome could not be recorded: the shutdown saves no
     * profile, so the game state stays as last saved */
    int32_t keep_saved_profile;

    /* the loop's own */
    int32_t previous_project;            /* kept under a photo project, -1 none */
    int32_t boot_stage;                  /* 0 first notice, 1 second, 2 and more done */
    double boot_stage_seconds;           /* frame time since the stage began */
    int32_t boot_stage_logged;           /* the stage whose line was logged, -1 none */
    float dt;                            /* seconds of this frame */
    int32_t classic_graphics;
    uint64_t swap_ns;                    /* the last graphics swap, 0 none */
    int32_t logger_slot;                 /* -1 none */
    int32_t ghost_command_due;
    int32_t settings_return;             /* the project to return to, -1 none */
    int32_t settings_kind;               /* 1 option, 2 setting */
    int32_t settings_due;
    int32_t car_root_last;
    int32_t colour_sent;                 /* "--color" moved the showroom's colour on */
    int32_t scene_drawn;                 /* this frame's race or showroom drew */
    int32_t page_music_project;          /* the project whose page music the menus follow */
    int32_t movie_root_last;             /* "MovieRoot" showed last frame */
    uint32_t movie_skipped;              /* the request generation of the last movie that could not play */
    int32_t last_page, last_project;     /* the page and project of the previous pass */
    int32_t quit;                        /* F10 or the quit request ended the loop */
    int32_t drawn, not_drawn;            /* widget counts of the last menu drawing */
} MainLoopState;

/* The race the career started. */
typedef struct CareerRaceRecord {
    int32_t career_race, licence, mission;
    char licence_code[APP_CODE_BYTES];
    int32_t licence_best_ms;             /* 359,999,999 none */
    int32_t championship;
    char event_label[APP_CODE_BYTES];
    int32_t round, round_count, retired, last_round;
    int32_t field[6];                    /* the entrants' accumulated points */
    int32_t standings[6];                /* the last round's order */
    int32_t result_recorded;
    /* the best time and top speed the quick menus show for the race */
    int32_t shown_best_ms, shown_best_speed;
    int32_t mileage_pending;
    double mileage_a, mileage_v;         /* A-uvid and V-uvid distances to commit */
    int32_t event_rng_read;
    uint32_t event_rng[4];
    /* what the menus' routing reads */
    char return_route[APP_CODE_BYTES];
    int32_t licence_visit;
    char licence_visit_code[APP_CODE_BYTES];
} CareerRaceRecord;

enum { APP_NO_BEST_MS = 359999999 };

/* The program's career race record (never null). */
CareerRaceRecord *app_career_race(void);

/* The loop's state while the loop runs, else null. */
MainLoopState *app_loop_state(void);

/* Every way back to the menus: the loading fade is told to end, the
 * virtual screen becomes 640 x 480 and the frame clock is stamped, so
 * that the first menu frame does not count the load as frame time. */
void app_return_to_menus(MainLoopState *loop);

/* One menu update of the host with dt capped at 1/30 s while the focus
 * cursor of its UI project is held still. */
void app_menu_step_frozen(MenuHost *host, float dt);

/* The loop's handling of one input event, as each pass dispatches the
 * queue; 0 when the event ends the loop (F10). */
typedef struct InputEvent InputEvent;
int app_loop_handle_event(MainLoopState *loop, const InputEvent *event);

#endif
