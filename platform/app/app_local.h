/*
 * app_local.h: the record of one run of the program, filled by the steps
 * of start-up and emptied by the shutdown, and the steps themselves,
 * which the files of start-up share.
 */
#ifndef KIVO_PLATFORM_APP_APP_LOCAL_H
#define KIVO_PLATFORM_APP_APP_LOCAL_H

#include "platform/app/app.h"

#include "disc/boot/disc_boot.h"

enum {
    APP_PATH_BYTES = 4200,
    /* the arguments of the launcher's log line */
    APP_ARGUMENTS_LOGGED = 511
};

typedef struct AppRun {
    int argc;
    char **argv;
    char root[APP_PATH_BYTES]; /* the user root, "" without one */
    CommandLineOptions options;
    LauncherConfig launcher;
    int32_t launch_mode;
    AppStudioSwitches studio;
    AppSettings settings;
    const char *config_path;                  /* the settings file named, null: the default files */
    char settings_path[APP_PATH_BYTES];       /* options.ini or the named file, "" unknown */
    char game_options_path[APP_PATH_BYTES];   /* "" without settings files */
    char save_folder[APP_PATH_BYTES];         /* "" none */
    int32_t presence_allowed;
    AppFirstProject first;
    VideoConfig video;
    const char *image_path;
    char disc_message[256];                   /* the studio front-end's disc check */
    int32_t disc_ready;

    /* what start-up made, released by the shutdown */
    int32_t integrations_started;
    int32_t audio_opened;
    void *rating;
    void *evaluator;
    DiscVolume *volume;
    Showroom *showroom;
    RaceView *view;
    PhotoOuting *photo;
    RaceContext *race;
    DiscVolume *layer1;                       /* the second-layer game volume, may be absent */
    BootNotices notices;
    VideoTexture *notice_textures[2];
    int32_t boot_stage;                       /* 0 first notice, 1 second, 2 done */
    MusicPlayer *music;
    UiProject *dialog;
    MenuHost *hosts[APP_PROJECT_COUNT];       /* one slot per project index */
    MenuHost *host;                           /* the current host */
    int32_t project;                          /* the current project index */
    int32_t loop_state;                       /* 0 menu */
    MainMenuFrontState front;
    int32_t result;                           /* the exit code */
    int32_t keep_saved_profile;               /* no auto-save on the way out */
} AppRun;

/* The run in progress (one per process). */
AppRun *app_run(void);

/* Steps of start-up, in order. Each returns 1 to go on; 0 when the
 * program ends, with run->result its exit code. The first group returns
 * at once; after integrations start every end goes through the
 * shutdown. */
int app_start_settings(AppRun *run);  /* user folder to the settings parity test */
int app_start_options(AppRun *run);   /* integrations, music folder, command line, first project */
int app_start_window(AppRun *run);    /* window, settings applied, audio, studio disc check */
int app_start_disc(AppRun *run);      /* car services, game volume, profile, loading pictures */
int app_start_world(AppRun *run);     /* renderers, studio runs, race context, threads, menus */
int app_start_studio_front(AppRun *run); /* the studio front-end's own run */

/* Releases what the run made, in the shutdown order, and returns its
 * result. */
int app_shutdown(AppRun *run);

/* Lets the window system see the program is alive during slow steps. */
void app_pump_window(void);

#endif
