/*
 * app_studio_front.cpp: the studio front-end's turn in start-up: its front
 * door's status lines, the studio run, and on START the window made ready
 * for the game that follows in it.
 */
#include "platform/app/app_local.h"

#include "disc/data/disc_data.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A CAR_NAME row: its first field is the name's index in the strings. */
enum { APP_CAR_NAME_ROW = 16 };

static const char app_disc_ready_line[] = "Velar Xenith 8 disc ready (TVKU-48106)";

/* The car's display name from the spec database's name tables, or the
 * label itself. */
static void app_car_display_name(DiscVolume *volume, const char *label, char *out, size_t size)
{
    // The label goes in first, so that every failed lookup below leaves a usable text.
    snprintf(out, size, "%s", label);
    uint64_t ids_size = 0, names_size = 0, strings_size = 0;
    // The lookup is a chain: the first file turns the label into an id, the second the id into a
    // row, the third the row's index into text.
    void *ids = disc_read_file(volume, "/specdb/VX8_US2560/GENERIC_CAR.idi", &ids_size);
    void *names = disc_read_file(volume, "/specdb/VX8_US2560/CAR_NAME_american.dbt", &names_size);
    void *strings = disc_read_file(volume, "/specdb/VX8_US2560/american_StrDB.sdb", &strings_size);
    uint32_t id;
    uint8_t row[APP_CAR_NAME_ROW];
    // A missing file, an unknown label or a row that is not exactly 16 bytes ends the chain and
    // keeps the label.
    if (ids && names && strings && db_label_to_id(ids, ids_size, label, &id) &&
        db_row_by_id(names, names_size, id, row, sizeof row) == APP_CAR_NAME_ROW) {
        // The index is the row's first four bytes, lowest first: 05 01 00 00 gives 261. The name
        // is copied out before the tables are freed.
        const char *name = db_string_by_index(strings, strings_size, plat_read_u32le(row));
        if (name && name[0])
            snprintf(out, size, "%s", name);
    }
    free(ids);
    free(names);
    free(strings);
}

// Counts the non-empty entries of a list split by semicolons: "a;;b;" gives 2.
static int app_count_overlay_roots(void)
{
    const char *roots = mods_overlay_roots();
    int count = 0;
    for (const char *p = roots; *p;) {
        const char *end = strchr(p, ';');
        size_t length = end ? (size_t)(end - p) : strlen(p);
        if (length > 0)
            count++;
        // The separator is skipped only when there is one, so that after the last entry p stops on
        // the terminator and not past it.
        p += length + (end ? 1 : 0);
    }
    return count;
}

/* The front door's lines; the room car is the save's riding car, else the
 * launcher's, else the program's default. */
static const char *app_prepare_status(AppRun *run, AppStudioStatus *status, AppStudioSummary *summary)
{
    memset(status, 0, sizeof *status);
    memset(summary, 0, sizeof *summary);
    // The launcher's colour must follow the memset, which would clear it, and precede the save
    // summary, which receives the same struct.
    summary->colour = run->launcher.color;
    int has_car = app_studio_save_summary(run->save_folder, run->volume, summary);
    status->disc_ready = run->disc_ready;
    snprintf(status->disc, sizeof status->disc, "%s", run->disc_ready ? app_disc_ready_line : run->disc_message);
    snprintf(status->save, sizeof status->save, "%s", summary->line[0] ? summary->line : "VX Mode: no saved game yet");
    // A save that has a car but no label for it still falls back to the launcher's. The pointer
    // returned may refer to text held in summary or run->launcher, so both must outlive its use.
    const char *car = has_car && summary->car[0] ? summary->car
                      : run->launcher.car[0]     ? run->launcher.car
                                                 : app_default_car;
    char name[160];
    // Only the status line gets the display name; car stays the label, which app_studio_run is
    // given.
    app_car_display_name(run->volume, car, name, sizeof name);
    snprintf(status->car, sizeof status->car, "%s%s", name, has_car ? "" : "   (no car in the save)");
    int mods = app_count_overlay_roots();
    if (mods > 0)
        snprintf(status->mods, sizeof status->mods, "Mods: %d active", mods);
    else
        snprintf(status->mods, sizeof status->mods, "%s", "Mods: none active");
    snprintf(status->renderer, sizeof status->renderer, "Renderer: %s", video_vulkan_active() ? "Vulkan" : "OpenGL");
    if (has_car) {
        snprintf(status->wheel, sizeof status->wheel, "%s", summary->wheel);
        snprintf(status->wing, sizeof status->wing, "%s", summary->wing);
    }
    printf("studio: room car %s (wheel %s, wing %s)\n", car, has_car && summary->wheel[0] ? summary->wheel : "-",
           has_car && summary->wing[0] ? summary->wing : "-");
    fflush(stdout);
    return car;
}

/* START: the studio's window becomes the game's. */
static void app_enter_game_window(AppRun *run)
{
    app_showroom_clear_camera(run->showroom);
    app_showroom_load_room(run->showroom);
    app_showroom_clear_previews(run->showroom);
    fprintf(stderr, "launcher: START, save slot %d active\n", app_save_current_slot());
    app_showroom_set_screen_width(run->showroom, 640);
    video_set_fit_width(0);
    // The live fields are read below only after this call has had the settings.
    app_options_apply_at_start(&run->settings);
    const AppOptionFields *f = &run->settings.live;
    video_set_widescreen(f->aspect_ratio);
    app_present_set_widescreen(f->aspect_ratio);
    SDL_Window *window = video_get_window();
    if (window) {
        if (f->fullscreen) {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            // Full screen is left first, so that size and position apply to an ordinary window.
            // Centring follows sizing because the centre depends on the new size.
            SDL_SetWindowFullscreen(window, 0);
            SDL_SetWindowSize(window, f->width, f->height);
            SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    video_set_virtual_screen(640.0f, 480.0f);
    const char *shot = getenv("KIVOSTUDIO_LAUNCH_SHOT");
    // The environment's path replaces any shot from the command line. The delay changes only when
    // its text parses within 0 to 300; otherwise the earlier one stands.
    if (shot) {
        run->options.shot = shot;
        double delay;
        if (app_parse_decimal(getenv("KIVOSTUDIO_LAUNCH_DELAY"), 0, 300, 0, &delay))
            run->options.shot_delay = delay;
    }
}

// Runs the studio and returns 1 only when it ends with 2, which is START. Any other result becomes
// the program's exit code, and the music library is closed on that way out. summary lives here
// because car may refer to its text during the run.
int app_start_studio_front(AppRun *run)
{
    AppStudioStatus status;
    AppStudioSummary summary;
    const char *car = app_prepare_status(run, &status, &summary);
    char options_path[APP_PATH_BYTES];
    snprintf(options_path, sizeof options_path, "%s", run->game_options_path);
    // Turns "a.ini.game_options" back into "a.ini". The length test comes first because the sizes
    // are unsigned: a path of 3 characters minus the suffix's 13 would wrap round.
    size_t length = strlen(options_path), suffix = strlen(".game_options");
    if (length >= suffix && strcmp(options_path + length - suffix, ".game_options") == 0)
        options_path[length - suffix] = 0;
    app_studio_set_status(&status, options_path);
    int result = app_studio_run(run->showroom, run->volume, car, run->options.shot, summary.colour, 1);
    if (result != 2) {
        app_music_library_close();
        run->result = result;
        return 0;
    }
    app_enter_game_window(run);
    return 1;
}
