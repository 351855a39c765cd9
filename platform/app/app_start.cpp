/*
 * app_start.cpp: the first steps of start-up, from the user folder to the
 * full command line and the choice of the first menu project. The
 * settings are loaded before the command line is read, so that what is
 * read from the files and what the command line says are both known when
 * the window opens.
 */
#include "platform/app/app_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* An options-store switch of 0 or 1; anything else gives the default. */
static int app_store_flag(const char *key, int fallback)
{
    // value is read only when app_parse_uint reports success, so a text it refuses never lets the
    // uninitialised variable through.
    uint32_t value;
    return app_parse_uint(app_options_get(key, nullptr), 0, 1, &value) ? (int)value : fallback;
}

// Records the exit result and returns 0, which the steps here use to tell their caller to stop.
// The 0 is not the result itself: a normal end also returns 0, with APP_EXIT_OK in run->result.
static int app_end(AppRun *run, int result)
{
    run->result = result;
    return 0;
}

// Joins two texts into out, whole or not at all. The format must take exactly two strings, so
// callers with one part pass "" as b. A cut path is emptied and 0 returned, because a shortened
// path could name another file. size must be at least 1, since out[0] is written on failure.
static int app_form(char *out, size_t size, const char *format, const char *a, const char *b)
{
    int n = snprintf(out, size, format, a, b);
    // snprintf returns the length without the terminator, so n equal to size is already cut: 8
    // characters do not fit in 8 bytes.
    if (n < 0 || (size_t)n >= size) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

/* The launcher decides once what this run is. */
static int app_decide_launch_mode(AppRun *run)
{
    memset(&run->launcher, 0, sizeof run->launcher);
    // argc and argv go in by address and may be replaced here, so later steps read them from run
    // and not from copies taken earlier.
    run->launch_mode = app_launcher_prepare(&run->argc, &run->argv, &run->launcher);
    // A negative mode ends the run as a failure and 0 ends it normally. Of the positive modes, 2
    // is the studio front-end and the others are the game.
    if (run->launch_mode < 0)
        return app_end(run, APP_EXIT_FAILURE);
    if (run->launch_mode == 0)
        return app_end(run, APP_EXIT_OK);
    int front_end = run->launch_mode == 2;
    fprintf(stderr, "launcher: %s (arguments %d)\n", front_end ? "studio front-end" : "game", run->argc);
    char args[APP_ARGUMENTS_LOGGED + 1];
    app_join_arguments(run->argc, run->argv, args, sizeof args);
    app_log_startup("launcher: prepared=%d front_end=%d argc=%d args=%s", run->launch_mode, front_end, run->argc,
                    args);
    return 1;
}

/* The settings, or their pre-load values without files. */
static void app_load_settings(AppRun *run)
{
    CommandLineOptions *o = &run->options;
    // This scan must come first: use_files and config_file decide below where the settings are
    // read from.
    app_scan_settings_options(run->argc, run->argv, o);
    // A config path wins over the user folder. The parts are joined without a separator, so the
    // root must end in one: "/u/" gives "/u/options.ini".
    run->config_path = o->use_files ? app_options_config_path(o->config_file, run->launcher.path) : nullptr;
    if (run->config_path)
        app_form(run->settings_path, sizeof run->settings_path, "%s%s", run->config_path, "");
    else if (run->root[0])
        app_form(run->settings_path, sizeof run->settings_path, "%s%s", run->root, "options.ini");
    // The pre-load values go in before the files are read. Publishing and the layout flag come
    // last because they use the loaded result.
    app_settings_preload(&run->settings);
    app_options_load_settings(&run->settings, o->use_files, run->config_path);
    app_publish_settings(&run->settings);
    app_menu_set_options_layout_flag(run->settings.live.controller_tiles);
}

/* The graphics back end: the command line's, else the settings'. */
static int app_choose_backend(AppRun *run)
{
    if (!app_scan_renderer(run->argc, run->argv, &run->options)) {
        fprintf(stderr, "%s\n", APP_RENDERER_MESSAGE);
        return app_end(run, APP_EXIT_FAILURE);
    }
    // A negative renderer means none was given. The choice is written into the live settings,
    // where the window's configuration later takes it from.
    if (run->options.renderer >= 0)
        run->settings.live.renderer = run->options.renderer;
    // The check runs on the merged value, so an unusable renderer from the settings file stops the
    // run just as one from the command line does.
    const char *error = video_backend_error(run->settings.live.renderer);
    if (error) {
        fprintf(stderr, "%s\n", error);
        return app_end(run, APP_EXIT_FAILURE);
    }
    return 1;
}

/* The game options file and the save folder. */
static void app_open_saves(AppRun *run)
{
    const CommandLineOptions *o = &run->options;
    // With a config path of "a.ini" the file is "a.ini.game_options"; with only the root "/u/" it
    // is "/u/video.ini.game_options". app_start_studio_front strips this suffix again, so the two
    // must stay the same.
    if (o->use_files) {
        if (run->config_path)
            app_form(run->game_options_path, sizeof run->game_options_path, "%s%s", run->config_path,
                     ".game_options");
        else if (run->root[0])
            app_form(run->game_options_path, sizeof run->game_options_path, "%s%s", run->root,
                     "video.ini.game_options");
    }
    app_menu_load_game_options(run->game_options_path[0] ? run->game_options_path : nullptr);

    // o points at the same options this scan fills, so save_dir is valid only from here on.
    app_scan_save_options(run->argc, run->argv, &run->options);
    // A folder named on the command line is used even when files are off; the default "saves"
    // needs both files and a user root.
    if (o->save_dir)
        app_form(run->save_folder, sizeof run->save_folder, "%s%s", o->save_dir, "");
    else if (o->use_files && run->root[0])
        app_form(run->save_folder, sizeof run->save_folder, "%s%s", run->root, "saves");
    if (run->root[0]) {
        const char *r = run->root;
        fprintf(stderr,
                "kivoengine: user root=%s | launcher.ini=%slauncher.ini | video.ini=%svideo.ini | "
                "options.ini=%soptions.ini | saves=%s | studio-rig.txt=%sstudio-rig.txt | mods.ini=%smods.ini | "
                "mods=%smods | log=%s | mirror=%s\n",
                r, r, r, r, run->save_folder[0] ? run->save_folder : "-", r, r, r, "-", "-");
    }
    app_save_open_folder(run->save_folder[0] ? run->save_folder : nullptr);
}

// Returns 1 when start-up may go on, or 0 with run->result holding the exit code. The order
// matters: the launcher may change the arguments, the settings need the scanned options, and the
// save folder needs the root and config path.
int app_start_settings(AppRun *run)
{
    app_prepare_user_root(run->root, sizeof run->root);
    // A negative probe means this is no Vulkan check run; 0 or more is that run's exit code.
    int probe = video_vulkan_check_run(run->argc, run->argv);
    if (probe >= 0)
        return app_end(run, probe);
    // This comes before app_open_saves opens the save folder under the same root.
    if (run->root[0])
        app_adopt_earlier_saves(run->root);
    if (!app_decide_launch_mode(run))
        return 0;

    // The first three keep the environment's own pointers, not copies. start_launch tests only
    // presence, so an empty value also turns it on.
    run->studio.front_shot = getenv("KIVOSTUDIO_FRONT_SHOT");
    run->studio.setup_shot = getenv("KIVOSTUDIO_SETUP_SHOT");
    run->studio.start_shot = getenv("KIVOSTUDIO_START_SHOT");
    run->studio.start_launch = getenv("KIVOSTUDIO_START_LAUNCH") != nullptr;

    if (app_is_launcher_gallery(run->argc, run->argv))
        return app_end(run, app_photo_launcher_photograph(run->argv[1], run->argv[3]));

    // The scans in the next three steps all write into run->options, so initialising any later
    // would wipe what they found.
    app_command_line_init(&run->options);
    app_load_settings(run);
    if (!app_choose_backend(run))
        return 0;
    app_open_saves(run);
    if (getenv("KIVO_SETTINGS_PARITY") && !app_studio_settings_parity()) {
        fprintf(stderr, "settings parity: the two Tweaks pages differ\n");
        return app_end(run, APP_EXIT_PARITY);
    }
    return 1;
}

/* The command line's video options overwrite the loaded settings for
 * this run. */
static void app_apply_video_options(AppRun *run)
{
    const CommandLineOptions *o = &run->options;
    AppOptionFields *f = &run->settings.live;
    // The width decides for both sizes; the height is taken along with it and not tested by
    // itself.
    if (o->width > 0) {
        f->width = o->width;
        f->height = o->height;
    }
    // From here a negative value means not given, while 0 is a real choice: fullscreen 0 gives a
    // window even when the settings say 1.
    if (o->fullscreen >= 0)
        f->fullscreen = o->fullscreen;
    if (o->vsync >= 0)
        f->vsync = o->vsync;
    if (o->upscaling >= 0)
        f->upscaling = o->upscaling;
    if (o->ui_filter >= 0)
        f->ui_filter = o->ui_filter;
    if (o->text_sharpness >= 0)
        f->text_sharpness = o->text_sharpness;
}

/* The first project, logged with what decided it. */
static void app_decide_first_project(AppRun *run)
{
    const CommandLineOptions *o = &run->options;
    AppFirstProjectInput in = {};
    in.options = o;
    // positional counts argv[0] too, so argv[2] is a project name only from a count of 3 upwards.
    in.project_argument = o->positional > 2 ? run->argv[2] : nullptr;
    in.launcher_has_disc = run->launcher.disc[0] != 0;
    in.skip_intro = run->settings.live.skip_intro;
    in.opening_after_autoload = app_menu_option_number(nullptr, "opening_after_autoload", 1) != 0;
    in.profile_loaded = app_save_current_slot() != 0;
    in.active_slot = app_save_active_slot();
    // The answer is not final: app_load_profile and app_start_world may still change run->first.
    app_choose_first_project(&in, &run->first);
    app_log_startup("startup: skip_intro=%d intro_override=%d startup_intro=%d show_opening=%d proj=%s argc=%d",
                    run->settings.live.skip_intro, o->intro, run->first.intro, run->first.show_opening,
                    app_project_name(run->first.project), o->positional);
}

/* Runs once the process ends normally: an update staged during the run
 * is installed then. */
static void app_install_update(void)
{
    app_update_install_at_exit();
}

int app_start_options(AppRun *run)
{
    /* Chat presence now; the update check waits until the command line
     * is accepted, so that a mistyped option never reaches the network. */
    app_presence_set_log_hook();
    app_presence_configure(app_store_flag("integrations.discord_presence", 0),
                           app_options_get("integrations.discord_app_id", ""));
    // Set before the command line is parsed, so it stays 1 even when that is refused.
    run->integrations_started = 1;

    char music[APP_PATH_BYTES];
    if (app_music_create_folder(run->settings_path[0] ? run->settings_path : nullptr, music, sizeof music))
        fprintf(stderr, "music: folder=%s\n", music);

    char message[256];
    // A non-zero return is both the refusal and the exit code. The message may be empty, and then
    // nothing is printed.
    int refused = app_parse_command_line(run->argc, run->argv, &run->options, message, sizeof message);
    if (refused) {
        if (message[0])
            fprintf(stderr, "%s\n", message);
        return app_end(run, refused);
    }
    const CommandLineOptions *o = &run->options;
    app_update_start(app_store_flag("updates.auto", 1));
    // Keeps a second call from registering the handler twice. If atexit fails the flag stays 0,
    // and a later call tries again.
    static int install_registered;
    if (!install_registered)
        install_registered = atexit(app_install_update) == 0;
    // The pointer is borrowed from argv. In the studio front-end app_check_studio_disc later
    // replaces both with the launcher's disc.
    run->image_path = run->argv[1];
    if (o->dialog_answer >= 0)
        plat_set_dialog_answer(o->dialog_answer);
    // Presence stays off for any run that takes one of these pictures, even when the store
    // switches it on.
    run->presence_allowed = app_store_flag("integrations.discord_presence", 0) && !o->shot &&
                            !run->studio.front_shot && !run->studio.setup_shot && !run->studio.start_shot;
    app_apply_video_options(run);
    app_decide_first_project(run);
    return 1;
}
