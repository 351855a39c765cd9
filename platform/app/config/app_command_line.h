/*
 * app_command_line.h: the command line, read in passes at fixed points of
 * start-up (the settings file and the graphics back end are known before
 * the rest), the front-end project table with its sets, and the choices
 * start-up makes from them: the first menu project and page and the plan
 * of a direct race. All pure functions over their inputs.
 *
 * Texts in CommandLineOptions point into the argument vector (which stays
 * alive for the run); nothing is copied.
 *
 * SDL-free.
 */
#ifndef KIVO_PLATFORM_APP_APP_COMMAND_LINE_H
#define KIVO_PLATFORM_APP_APP_COMMAND_LINE_H

#include <stddef.h>
#include <stdint.h>

enum {
    /* "--config-file" takes paths shorter than this */
    APP_CONFIG_PATH_MAX = 1024,
    /* car and course labels of the direct-race options */
    APP_LABEL_MAX = 80,
    APP_DIRECT_OPPONENTS_MAX = 5,
    /* exit codes */
    APP_EXIT_OK = 0,
    APP_EXIT_FAILURE = 1,
    APP_EXIT_USAGE = 2,
    APP_EXIT_PARITY = 3
};

typedef struct CommandLineOptions {
    /* files and settings */
    const char *config_file; /* null: the default files */
    int32_t use_files;       /* the settings files are loaded */
    const char *save_dir;
    const char *player_name;
    int32_t renderer;        /* -1 the setting's, 0 OpenGL, 1 Vulkan */
    /* video, over the loaded settings for this run (-1 or 0 keep them) */
    int32_t width, height;   /* 0: keep */
    int32_t fullscreen;      /* -1 keep, 1 on */
    int32_t vsync;           /* -1 keep, 0 off, 1 on */
    int32_t upscaling;       /* -1 keep, 0..4 */
    int32_t ui_filter;       /* -1 keep, 0..2 */
    int32_t text_sharpness;  /* -1 keep, 0..100 */
    /* start of the menus */
    int32_t intro;           /* -1 none, 0 "--skip-intro", 1 "--intro" */
    int32_t first_run;
    int32_t video_settings;
    int32_t preview_courses;
    double music_tempo;      /* 0.5..1.5, 1.0 */
    int32_t loading_logo;    /* -1 automatic, 0 or 1 */
    /* direct races: any of them sets `direct` */
    int32_t direct;
    int32_t race_preview, drive, split_screen, time_trial, pre_race;
    const char *race_course, *race_car, *race_car_2p; /* null: none given */
    int32_t color;           /* -1 none, 0..127 */
    /* studio */
    const char *studio_car;  /* "--studio" */
    const char *preview_car; /* "--preview" */
    /* automation and screenshots */
    const char *shot;
    double shot_delay;       /* seconds */
    int32_t with_music;
    const char *loading_shot;
    int32_t loading_preview;
    const char *dialog_shot;
    int32_t dialog_shot_scripted;
    const char *input;
    double input_interval;   /* seconds, 0 none */
    int32_t select;          /* "down" steps, -1 none */
    const char *quick_input;
    int32_t dialog_answer;   /* -1 none, 0 no, 1 yes */
    /* measurement */
    int32_t bench_frames;    /* -1 none */
    double bench_throughput; /* seconds, 0 none */
    /* the positional arguments left at the front of argv after the
     * option loop, the program name included */
    int32_t positional;
} CommandLineOptions;

/* Every field at its "not given" value; settings files are loaded. */
void app_command_line_init(CommandLineOptions *options);

/* --- early passes --- */

/* 1 when the command line is exactly "--vulkan-check". */
int app_is_vulkan_check(int argc, char **argv);
/* 1 when it is exactly three arguments with "--launcher-gallery" second
 * (image, option, output path). */
int app_is_launcher_gallery(int argc, char **argv);
/* "--shot" or "--no-config" anywhere turns the settings files off;
 * "--config-file" with a path (the last one wins) names the file and
 * turns them on again. A value the option loop will refuse is not used. */
void app_scan_settings_options(int argc, char **argv, CommandLineOptions *options);
/* "--renderer": 1 with options->renderer set (or left at -1 when the
 * option is not given); 0 when a value is missing or unknown (the caller
 * prints APP_RENDERER_MESSAGE and exits with 1). */
int app_scan_renderer(int argc, char **argv, CommandLineOptions *options);
#define APP_RENDERER_MESSAGE "--renderer expects opengl or vulkan"
/* "--save-dir" and "--player-name". */
void app_scan_save_options(int argc, char **argv, CommandLineOptions *options);

/* --- the option loop --- */

/* Reads every argument in order into `options` and moves the positional
 * ones, in their order, to the front of argv after the program name
 * (options->positional counts them with the name). 0 when the command
 * line is accepted; otherwise the exit code (2) with the line to print
 * in `message` ("" for the silent refusals). A missing disc image is
 * refused with the usage line. The scripted dialog answer is not
 * installed here. */
int app_parse_command_line(int argc, char **argv, CommandLineOptions *options, char *message, size_t size);

/* --- values --- */

/* A whole decimal number in min..max, compared unsigned (so "-1" is out
 * of range); 0 for anything else. */
int app_parse_uint(const char *text, uint32_t min, uint32_t max, uint32_t *out);
/* A decimal number (digits with an optional fraction, nothing else) in
 * min..max, or above min when `above` is set; 0 for anything else. */
int app_parse_decimal(const char *text, double min, double max, int above, double *out);
/* "<width>x<height>" with both inside the window limits (320..7680 by
 * 240..4320); 0 for anything else. */
int app_parse_window_size(const char *text, int32_t *width, int32_t *height);

/* The arguments after the program name joined by single blanks into
 * `out` (at most size - 1 characters): an argument that does not fit is
 * cut there and none after it is added. */
void app_join_arguments(int argc, char **argv, char *out, size_t size);

/* ------------------------------------------------------------------ */
/* Front-end projects                                                   */

enum {
    APP_PROJECT_COUNT = 22,
    APP_PROJECT_ARCADE = 0,
    APP_PROJECT_VXMODE = 1,
    APP_PROJECT_BOOT = 2,
    APP_PROJECT_OPTION = 3,
    APP_PROJECT_SAVE = 7
};

/* The project of an index, "?" outside 0..21. */
const char *app_project_name(int32_t index);
/* The index of a project name, -1 when it is not in the table. */
int32_t app_project_index(const char *name);
/* The quick menus that follow a race (8, 9, 10, 11, 13, 15, 18, 19, 20). */
int app_is_quick_project(int32_t index);
/* The quick menus with "labomode" and "logger". */
int app_is_race_menu_project(int32_t index);

/* What the first project depends on. */
typedef struct AppFirstProjectInput {
    const CommandLineOptions *options; /* after the option loop */
    const char *project_argument;      /* the second positional, null when none */
    int32_t launcher_has_disc;         /* launcher.ini named the disc image */
    int32_t skip_intro;                /* tweaks.skip_intro */
    int32_t opening_after_autoload;    /* the game option, default 1 */
    int32_t profile_loaded;            /* a profile slot is loaded */
    int32_t active_slot;               /* the slot the save folder records, 0 none */
} AppFirstProjectInput;

typedef struct AppFirstProject {
    int32_t project;        /* table index */
    int32_t intro;          /* the intro plays */
    int32_t show_opening;   /* the opening movie shows */
    int32_t welcome;        /* the profile screen shows its first-run welcome */
    int32_t video_settings; /* open at "ScreenRoot" */
} AppFirstProject;

void app_choose_first_project(const AppFirstProjectInput *input, AppFirstProject *out);

/* What the first page depends on: the project's page names and what was
 * chosen for it. */
typedef struct AppFirstPageInput {
    const AppFirstProject *first;
    int32_t page_count;
    const char *(*page_name)(void *user, int32_t page);
    void *user;
    const char *page_argument;    /* the third positional, null when none */
    int32_t profile_page;         /* the page the profile screen chose, -1 none */
} AppFirstPageInput;

/* The page to start at, -1 for the project's own start page. */
int32_t app_choose_first_page(const AppFirstPageInput *input);

/* ------------------------------------------------------------------ */
/* Direct races                                                         */

/* The car and the opponents of a direct race when neither the command
 * line nor the menus name them (labels of the game's car list). */
extern const char *const app_default_car;
extern const char *const app_default_opponents[APP_DIRECT_OPPONENTS_MAX];
extern const char *const app_default_course;

typedef struct AppDirectRace {
    int32_t preview;        /* a course preview, no race */
    int32_t split_screen;
    int32_t time_trial;
    int32_t straight_on;    /* the race starts at once; else it stops on the quick menu */
    const char *course, *car, *car_2p;
    int32_t colour;         /* 0..127 */
    const char *opponents[APP_DIRECT_OPPONENTS_MAX];
    int32_t opponent_count;
    const char *route;      /* the quick menu to route to before the race, null none */
    int32_t post_entry_list; /* the entry list goes to the quick menu */
} AppDirectRace;

/* 0 when the options ask for no direct race. Otherwise 1 with the plan:
 * `host_car` and `host_course` are the menu's current ones (null or ""
 * when none), `field_size` the race session's field for the next race,
 * `snapshot` whether KIVO_RACE_SNAPSHOT is set. */
int app_plan_direct_race(const CommandLineOptions *options, const char *host_car, const char *host_course,
                         int32_t field_size, int snapshot, AppDirectRace *out);

#endif
