/*
 * menu_host.cpp: the table of the game's 22 menu projects, opening a
 * project into a host (UI project, script machine, environment, widget
 * objects, the project script), the per-host hooks and their setters,
 * the accessors, and closing.
 */
#include "menu/menu_local.h"

#include "platform/platform.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns a project name or table index into a live MenuHost and takes it down again.
// menu_open_project_by_index resolves the index, calls menu_open_project with the loading pump and
// then installs the front end's hooks; a host opened by name alone gets none of those. Opening
// runs in a fixed order: UI project, page arrays, script machine, environment, project module,
// widget objects and last the project script, because later stages read what earlier ones stored
// in the host. A missing or failing script does not fail the opening. menu_close releases the host
// and what it owns, the machine before the UI project.
static const char *const g_menu_projects[MENU_PROJECT_COUNT] = {
    "arcade",         "vxmode",      "boot",           "option",       "setting",        "event",
    "quick",          "save",        "quick-arcade",   "quick-tt",     "quick-event",    "quick-championship",
    "labomode",       "quick-license", "photo_shoot",  "quick-mission", "logger",        "slide",
    "quick-freerun",  "quick-practice", "quick-mt",    "photo_save",
};

/* Bit n set: project index n is a quick-race selector. */
#define MENU_QUICK_SELECTORS 0x1CAF00u

/* The script path "/projects/%s/%s.adc" fits this buffer. */
#define MENU_SCRIPT_PATH_MAX 256
#define MENU_LOADER_MESSAGE_MAX 256

const char *menu_project_name(int32_t index)
{
    // An index outside the table gives null, which menu_open_project_by_index takes as "no such
    // project".
    return index >= 0 && index < MENU_PROJECT_COUNT ? g_menu_projects[index] : nullptr;
}

int menu_is_quick_selector(int32_t index)
{
    // The range test comes first because shifting by a negative count or by 32 and more is
    // undefined. The set bits of 0x1CAF00 are 8 to 11, 13, 15 and 18 to 20, so "quick-arcade" (8)
    // and "quick-mt" (20) answer 1, while plain "quick" (6) and "photo_save" (21) answer 0.
    // Inserting a project in the middle of the table moves the later indices and needs a new mask.
    return index >= 0 && index < MENU_PROJECT_COUNT && ((MENU_QUICK_SELECTORS >> index) & 1u);
}

/* ------------------------------------------------------------------ */
/* Shared routines                                                      */

int menu_project_module_is(const MenuHost *host, const char *layout_name)
{
    // The module carries the name given in the UI layout, which can differ from host->name; see
    // menu_create_project_module. Without a host, a module or a name the answer is 0.
    const char *name = host && host->project_module ? adhoc_object_name(host->project_module) : nullptr;
    return name && strcmp(name, layout_name) == 0;
}

UiWidget *menu_page_root(MenuHost *host, int32_t page)
{
    return host ? ui_page_root(host->ui, page) : nullptr;
}

const char *menu_widget_label(const UiWidget *widget)
{
    // For messages only: a widget without a name shows as "?", so the result can go straight to a
    // %s.
    return widget && widget->name ? widget->name : "?";
}

// Calls a handler with the host's context module as its one argument and drops the returned value.
// A null object gives 0, so a caller that tests for a negative result treats "nothing to call" as
// success. A negative result has already been printed here with the label; the host itself is not
// tested and must be valid when the object is.
int menu_call_page_handler(MenuHost *host, AdhocObject *object, const char *label, const char *handler)
{
    if (!object)
        return 0;
    AdhocValue arg, out;
    adhoc_make_object_value(&arg, host->context_module);
    int rc = adhoc_call_method(host->vm, object, handler, 1, &arg, &out);
    if (rc < 0)
        fprintf(stderr, "menu: %s.%s stopped with an error\n", label, handler);
    return rc;
}

int menu_call_widget_handler(MenuHost *host, UiWidget *widget, const char *handler)
{
    if (!widget)
        return 0;
    // The widget's script object is looked up at call time; if there is none,
    // menu_call_page_handler returns 0 for it.
    return menu_call_page_handler(host, menu_widget_object(host, widget), menu_widget_label(widget), handler);
}

/* ------------------------------------------------------------------ */
/* Opening                                                              */

static void menu_script_sink(void *user, const char *text)
{
    // Receives the machine's error text once menu_open_project has registered it; the host passed
    // as user is not needed.
    fprintf(stderr, "script: %s\n", text);
}

// Needs host->name and host->disc, so menu_open_project calls it after setting both. Every project
// gets the default shot, but only "photo_shoot" goes on to read the parameter table from the disc.
static void menu_set_photo_defaults(MenuHost *host)
{
    /* the shot's settings until Photo Outing places one */
    PhotoShot *p = &host->photo_shot;
    p->focal = 70.0f;
    p->aperture = 7.0f;
    p->lightness = 10.0f;
    p->image_scale = 1.0f;
    snprintf(p->operate_mode, sizeof p->operate_mode, "none");
    snprintf(p->colour_filter, sizeof p->colour_filter, "none");
    if (strcmp(host->name, "photo_shoot") != 0)
        return;
    /* the reader hands the table as the game keeps it, to two decimals:
     * cutting it again would take 2.83 to 2.82 */
    memset(host->photo_params, 0, sizeof host->photo_params);
    host->photo_params_loaded = menu_showroom_read_photo_params(host->disc, host->photo_params);
}

// Allocates the zeroed arrays indexed by page number: entered and loaded flags, the focused widget
// and a 64-byte label. Returns 0 if any allocation failed and leaves the others in the host, where
// menu_close frees them.
static int menu_allocate_pages(MenuHost *host)
{
    int32_t n = ui_page_count(host->ui);
    host->page_count = n;
    // calloc of zero elements may return null, which the test at the end would take for a failure.
    // A project without pages therefore gets one slot, while page_count stays 0 and the page loops
    // do not run.
    size_t slots = n > 0 ? (size_t)n : 1;
    host->page_entered = (uint8_t *)calloc(slots, 1);
    host->page_loaded = (uint8_t *)calloc(slots, 1);
    host->page_focus = (UiWidget **)calloc(slots, sizeof(UiWidget *));
    host->page_labels = (char(*)[64])calloc(slots, 64);
    return host->page_entered && host->page_loaded && host->page_focus && host->page_labels;
}

static void menu_create_project_module(MenuHost *host)
{
    // The layout's own "name" wins; the project name stands in when the layout has none.
    // menu_project_module_is later compares against whichever was used.
    const char *name = ui_node_string(ui_project_layout(host->ui), "name");
    if (!name)
        name = host->name;
    AdhocObject *root = adhoc_root_module(host->vm);
    host->project_module = menu_new_member_object(host->vm, root, name);
    // "load" is in place before the project script is loaded and run, so the script can call it
    // from its first statement.
    menu_store_bound_native(host->vm, host->project_module, "load", menu_native_load, host);
}

/* Reads and loads a compiled script of the disc: 1 with the unit, 0 when
 * the file is missing, -1 with the loader's message. */
static int menu_load_disc_script(MenuHost *host, const char *path, AdhocCodeUnit **out, char *message,
                                 size_t message_size)
{
    *out = nullptr;
    uint64_t size = 0;
    // The buffer belongs to this function and is freed right after loading, whether or not a unit
    // came out of it. The message is only meaningful when the result is -1.
    void *bytes = disc_read_file(host->disc, path, &size);
    if (!bytes)
        return 0;
    *out = adhoc_load_script(bytes, (size_t)size, message, message_size);
    free(bytes);
    return *out ? 1 : -1;
}

// Accepts a null object, so lookups can be nested: if "UsedCarRoot" is missing, the lookup of
// "UsedCarModule" inside it also gives null, and one test at the end covers the whole chain.
static AdhocObject *menu_object_member(MenuHost *host, AdhocObject *object, const char *name)
{
    AdhocValue v;
    if (!object || !adhoc_get_member(host->vm, object, name, &v))
        return nullptr;
    return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
}

static int32_t menu_native_int_answer(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                    AdhocValue *out)
{
    // The data pointer is the answer itself and not an address: nullptr answers 0 and (void
    // *)(intptr_t)1 answers 1. One native thus serves several placeholders.
    adhoc_make_int(out, (int64_t)(intptr_t)data);
    return 0;
}

static int32_t menu_native_is_need_save(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out)
{
    // Asks the game state at each call, so scripts see changes marked after the project was
    // opened.
    adhoc_make_bool(out, menu_game_has_unsaved_changes());
    return 0;
}

static void menu_set_string(AdhocContext *ctx, AdhocObject *object, const char *name, const char *text)
{
    AdhocValue v;
    adhoc_make_string(&v, ctx, text);
    adhoc_set_member(ctx, object, name, &v);
}

/* The career defaults of "vxmode" before its onLoad; the career natives
 * replace the placeholders that answer 0. */
static void menu_open_vxmode(MenuHost *host)
{
    AdhocContext *vm = host->vm;
    AdhocObject *used_car = menu_object_member(host, menu_object_member(host, host->project_module, "UsedCarRoot"),
                                               "UsedCarModule");
    // Retyping has to happen before onLoad runs below, so that the handler already finds the
    // object with its loader type.
    if (used_car)
        adhoc_set_object_type(used_car, &menu_project_loader_type);

    // Without a game object the defaults are skipped, but the rest, onLoad included, still runs.
    AdhocObject *game = menu_game_object(host);
    if (game) {
        menu_set_string(vm, game, "major_menu_widget", "");
        menu_set_string(vm, game, "major_menu_page", "");
        menu_set_string(vm, game, "username", "Player");
        AdhocValue v;
        adhoc_make_int(&v, 10000);
        adhoc_set_member(vm, game, "money", &v);
        menu_store_native(vm, game, "isNeedSave", menu_native_is_need_save, host);
        menu_store_native(vm, menu_new_member_object(vm, game, "garage"), "hasRidingCar", menu_native_int_answer,
                          nullptr);
        AdhocObject *calendar = menu_new_member_object(vm, game, "calendar");
        menu_store_native(vm, calendar, "getElapsedDate", menu_native_int_answer, nullptr);
        menu_store_native(vm, menu_new_member_object(vm, game, "race_record"), "isLicensePassed",
                          menu_native_int_answer, nullptr);
        // "today" is a script array of three integers, pushed in the order 2005, 4, 2. The array
        // is filled first and stored in the calendar afterwards.
        AdhocObject *today = adhoc_new_array(vm);
        const int64_t date[3] = {2005, 4, 2};
        for (int64_t part : date) {
            adhoc_make_int(&v, part);
            adhoc_array_push(vm, today, &v);
        }
        adhoc_make_object_value(&v, today);
        adhoc_set_member(vm, calendar, "today", &v);
    }
    AdhocObject *root = adhoc_root_module(vm);
    // Walks main.menu.MUnit from the root module; a missing step anywhere leaves unit null and the
    // native is not stored.
    AdhocObject *unit = menu_object_member(host, menu_object_member(host, menu_object_member(host, root, "main"),
                                                                    "menu"),
                                           "MUnit");
    if (unit)
        menu_store_native(vm, unit, "IsCalendarTypeDayFirst", menu_native_int_answer, (void *)(intptr_t)1);
    // Has to stay below the placeholders, or they would overwrite the real natives, and above
    // onLoad, which may call them.
    menu_bind_career_natives(host);
    if (menu_call_page_handler(host, host->project_module, "vxmode", "onLoad") < 0)
        fprintf(stderr, "menu: vxmode project onLoad failed\n");
    // Runs even when onLoad failed. "arcade" gets the same call from menu_run_project_script,
    // right after its script.
    menu_add_mod_cars(host);
}

/* Steps 10 to 18 of opening: what follows a loaded project script. */
static void menu_run_project_script(MenuHost *host, AdhocCodeUnit *unit, const char *path, MenuPumpFn pump,
                                    void *pump_user)
{
    // Shared by this function's catalog load; the unit passed in has already been loaded by the
    // caller.
    char message[MENU_LOADER_MESSAGE_MAX];
    if (strcmp(host->name, "vxmode") == 0) {
        AdhocCodeUnit *catalog = nullptr;
        // The catalog runs inside the project module, before the project script, so its
        // definitions are there when the script starts. A catalog missing from the disc (0) is
        // passed over without a message; one that does not load (-1) is reported, and the project
        // script runs either way.
        int found = menu_load_disc_script(host, "/projects/vxmode/US_carlist.adc", &catalog, message, sizeof message);
        if (found > 0)
            adhoc_run_script_in(host->vm, catalog, host->project_module);
        else if (found < 0)
            fprintf(stderr, "menu: VX Mode catalog: %s\n", message);
    }
    if (pump)
        pump(pump_user);
    // An error here is printed but does not end the opening: the natives, handlers and buttons
    // below are still set up with whatever the script defined before it stopped.
    if (adhoc_run_script(host->vm, unit) < 0)
        fprintf(stderr, "menu: %s stopped with an error\n", path);
    /* the script's "checkGameData" asks the memory card; profiles answer */
    AdhocValue own;
    // Replaces the function only where the script defined one in its own module, so this must
    // follow the script run; projects without "checkGameData" do not gain one.
    if (adhoc_get_own_member(host->vm, host->project_module, "checkGameData", &own))
        menu_store_native(host->vm, host->project_module, "checkGameData", menu_native_check_game_data, host);
    if (strcmp(host->name, "arcade") == 0)
        menu_add_mod_cars(host);
    if (strcmp(host->name, "photo_shoot") == 0 &&
        menu_call_page_handler(host, host->project_module, "photo_shoot", "onLoad") < 0)
        fprintf(stderr, "menu: photo_shoot project onLoad failed\n");
    if (strcmp(host->name, "vxmode") == 0)
        menu_open_vxmode(host);
    if (strcmp(host->name, "labomode") == 0)
        menu_load_slide_playlist(host);
    if (strcmp(host->name, "slide") == 0) {
        menu_load_slide_playlist(host);
        menu_load_bgm_playlist(host);
    }
    // Comes after the script and the onLoad calls above, so buttons are bound against handlers and
    // members that already exist.
    for (int32_t page = 0; page < host->page_count; page++)
        menu_bind_page_buttons(host, menu_page_root(host, page));
    /* "autoSave" is the host's service that the scripts call; vxmode's
     * "autoSaveImpl" writes the native profile. */
    menu_store_native(host->vm, host->project_module, "autoSave", menu_auto_save_native, host);
    // Stored after the script has run, so a function of the same name defined by the script is
    // replaced by the native.
    if (strcmp(host->name, "vxmode") == 0)
        menu_store_native(host->vm, host->project_module, "autoSaveImpl", menu_native_auto_save_impl, host);
}

// Returns a host that the caller ends with menu_close, or null when the host, the UI project or
// the page arrays could not be made. The error text is emptied first and then filled by the UI
// loader, so it can still be empty on a null return. Script trouble goes to stderr and the host is
// returned all the same. pump may be null; otherwise it is called between the longer stages.
MenuHost *menu_open_project(DiscVolume *disc, const char *name, char *error, size_t error_size, MenuPumpFn pump,
                            void *pump_user)
{
    if (error && error_size)
        error[0] = 0;
    MenuHost *host = (MenuHost *)calloc(1, sizeof(MenuHost));
    if (!host)
        return nullptr;
    host->disc = disc;
    snprintf(host->name, sizeof host->name, "%s", name ? name : "");
    // The rest of the host starts as zero from calloc; this field needs -1 as its start value
    // because 0 would read as a different one.
    host->car_face_color = -1;
    menu_set_photo_defaults(host);

    host->ui = ui_load_project(disc, host->name, error, error_size);
    if (!host->ui || !menu_allocate_pages(host)) {
        // menu_close also takes a half-built host: here vm is still null, ui may be null, and any
        // page arrays that were allocated are freed.
        menu_close(host);
        return nullptr;
    }

    ui_set_logger_hook(host->ui, menu_logger_face_hook, host);
    if (strcmp(host->name, "labomode") == 0)
        ui_set_slideshow_hook(host->ui, menu_album_face_hook, host);
    host->vm = adhoc_create();
    // The UI project and the machine both get the pump, so it can also run inside their own long
    // work and not just at the calls made here.
    if (pump) {
        ui_set_pump_hook(host->ui, pump, pump_user);
        adhoc_set_pump(host->vm, pump, pump_user);
        pump(pump_user);
    }
    // The host and the error sink are attached before any script object is built, so natives can
    // reach the host and errors have somewhere to go from the start.
    adhoc_set_host(host->vm, host);
    adhoc_set_error_sink(host->vm, menu_script_sink, host);

    menu_build_environment(host);
    AdhocObject *game = menu_game_object(host);
    // With a profile slot in use, its state is copied into the game object; slot 0 means there is
    // none, and the game's options are applied instead.
    if (menu_game_current_slot() != 0)
        menu_game_push_to_vm(host->vm, game);
    else
        menu_apply_game_options(host);
    menu_bind_favorites(host);
    menu_create_project_module(host);
    // Each page's widgets get their script objects before the project script is loaded, since the
    // script and its handlers work on those objects. The pump runs once per page to spread the
    // wait.
    for (int32_t page = 0; page < host->page_count; page++) {
        menu_build_widget_objects(host, menu_page_root(host, page));
        if (pump)
            pump(pump_user);
    }

    char path[MENU_SCRIPT_PATH_MAX];
    // The name appears twice: "arcade" gives /projects/arcade/arcade.adc.
    snprintf(path, sizeof path, "/projects/%s/%s.adc", host->name, host->name);
    char message[MENU_LOADER_MESSAGE_MAX];
    AdhocCodeUnit *unit = nullptr;
    int found = menu_load_disc_script(host, path, &unit, message, sizeof message);
    if (found == 0)
        fprintf(stderr, "menu: no script %s, screens only\n", path);
    else if (found < 0)
        fprintf(stderr, "menu: %s: %s\n", path, message);
    else
        menu_run_project_script(host, unit, path, pump, pump_user);
    return host;
}

MenuHost *menu_open_project_plain(DiscVolume *disc, const char *name, char *error, size_t error_size)
{
    return menu_open_project(disc, name, error, error_size, nullptr, nullptr);
}

static void menu_install_front_hooks(MenuHost *host);

// Opens a project for the front end, with the loading pump running and the hooks installed.
// Returns null for an index outside the table or when the project does not open; the reason is
// printed here, so the caller gets no text.
MenuHost *menu_open_project_by_index(DiscVolume *disc, int32_t index)
{
    const char *table_name = menu_project_name(index);
    if (!table_name)
        return nullptr;
    // The save entry has no project of its own here: it opens "boot", and the profile screen is
    // built on top of it below. Messages still use the table's name, so a failure is reported as
    // "save".
    const char *name = index == MENU_PROJECT_SAVE ? "boot" : table_name;
    char error[256] = "";
    MenuHost *host = menu_open_project(disc, name, error, sizeof error, menu_loading_pump, nullptr);
    if (!host) {
        fprintf(stderr, "project %s: %s\n", table_name, error);
        return nullptr;
    }
    const AppSettings *settings = app_settings();
    if (index == MENU_PROJECT_SAVE) {
        ProfileScreen *screen = menu_game_build_profile_screen(host);
        // Buttons are compact when the save transfer tools are switched off; without settings the
        // screen keeps its own default.
        if (screen && settings)
            menu_game_set_compact_buttons(screen, !settings->live.save_transfer_tools);
    }
    ui_set_capture_hook(host->ui, video_grab_region);
    if (index == MENU_PROJECT_SLIDE)
        menu_audio_jukebox_attach(host);
    // The hooks go in before the options screen is built and the dialogs are preloaded, so both
    // work on a fully connected host.
    menu_install_front_hooks(host);
    if (index == MENU_PROJECT_OPTION && settings)
        menu_frontend_options_build_screen(settings, host);
    ui_preload_dialogs(host->ui, menu_loading_pump, nullptr);
    return host;
}

/* The front end's services of every host opened from the table, and the
 * drawing hooks of its project. */
static void menu_install_front_hooks(MenuHost *host)
{
    menu_set_wait_hook(host, menu_wait, nullptr);
    menu_set_music_request_hook(host, menu_prepare_page_music, nullptr);
    menu_set_music_volume_hook(host, menu_fade_music_hook);
    // The movie state doubles as the hook's user pointer, so no hook is set while there is none.
    if (menu_movie_state())
        ui_set_movie_hook(host->ui, menu_draw_movie_face, menu_movie_state());
    menu_set_dialog_hook(host, menu_show_dialog);
    menu_set_profile_load_hook(host, menu_profile_load_hook);
    menu_set_save_hook(host, menu_profile_save_hook);
    menu_set_profile_operation_hook(host, menu_profile_operation_hook);
    menu_set_choose_profile_hook(host, menu_choose_profile);
    menu_set_progress_hook(host, menu_progress_dialog);
    menu_set_event_loop_hook(host, menu_event_loop_step, nullptr);
    // Without an evaluator the rating hook stays null, as calloc left it.
    void *evaluator = menu_front_state()->car_evaluator;
    if (evaluator)
        menu_set_car_rating_hook(host, menu_rate_cars, evaluator);
    // These three functions are a set: what menu_icon_load returns is what menu_icon_draw receives
    // and menu_icon_free releases.
    const UiModelHooks icons = {menu_icon_load, menu_icon_draw, menu_icon_free};
    ui_set_model_hooks(host->ui, &icons);
    // Both projects draw cars through a split preview, each with its own function; other projects
    // get no car hook here.
    if (strcmp(host->name, "vxmode") == 0) {
        ui_set_car_hook(host->ui, menu_draw_split_preview, host);
        menu_set_showroom_wait_hook(host, menu_wait_showroom_car, 0);
    } else if (strcmp(host->name, "arcade") == 0) {
        ui_set_car_hook(host->ui, menu_draw_arcade_split_preview, host);
    }
}

/* ------------------------------------------------------------------ */
/* Closing                                                              */

void menu_close(MenuHost *host)
{
    // Null is accepted, so a caller need not test before closing.
    if (!host)
        return;
    // Other modules that remember this host drop it first, while the host and its contents are
    // still valid.
    menu_forget_logger_host(host);
    menu_forget_playlist_host(host);
    menu_release_option_rows(host);
    menu_audio_sound_destroy(host->menu_sound);
    free(host->replay_decoder);
    // Slots that were never filled are null, which free ignores; the same holds for the other
    // loops here.
    for (uint8_t *table : host->race_tables)
        free(table);
    for (uint8_t *table : host->car_tables.image)
        free(table);
    free(host->unistr);
    db_catalog_close(host->car_catalog);
    for (char *car : host->entry_cars)
        free(car);
    for (uint8_t *table : host->course_tables)
        free(table);
    /* The machine goes first: its widget objects are finalized against the
     * project's widgets, and names written by scripts point at its texts. */
    adhoc_destroy(host->vm);
    menu_release_actors(host); /* after the machine: finalized actors unlink themselves */
    ui_destroy_project(host->ui);
    // Plain memory goes last, after the machine, the actors and the UI project, whose teardown may
    // still look at the host.
    free(host->method_cache);
    free(host->watchers);
    free(host->page_entered);
    free(host->page_loaded);
    free(host->page_focus);
    free(host->page_labels);
    free(host);
}

/* ------------------------------------------------------------------ */
/* Accessors                                                            */

UiProject *menu_get_ui_project(MenuHost *host)
{
    return host ? host->ui : nullptr;
}

AdhocContext *menu_get_script_machine(MenuHost *host)
{
    return host ? host->vm : nullptr;
}

const char *menu_get_project_name(const MenuHost *host)
{
    return host ? host->name : "";
}

int32_t menu_get_current_page(const MenuHost *host)
{
    // The top of the page stack is the current page: with page_depth 3 it is page_stack[2]. An
    // empty stack or a null host gives -1.
    return host && host->page_depth > 0 ? host->page_stack[host->page_depth - 1] : -1;
}

int32_t menu_get_page_at(const MenuHost *host, int32_t position)
{
    // Position 0 is the bottom of the stack, the page entered first; page_depth - 1 is the current
    // one.
    return host && position >= 0 && position < host->page_depth ? host->page_stack[position] : -1;
}

int32_t menu_get_page_depth(const MenuHost *host)
{
    return host ? host->page_depth : 0;
}

const char *menu_get_current_page_name(const MenuHost *host)
{
    int32_t page = menu_get_current_page(host);
    if (page < 0 || page >= host->page_count)
        return "";
    // The text is the name of the widget recorded in page_focus for the current page, and it stays
    // owned by that widget. No page, no focus or no name all give an empty string, never null.
    const UiWidget *focus = host->page_focus[page];
    return focus && focus->name ? focus->name : "";
}

/* ------------------------------------------------------------------ */
/* Per-host hooks                                                       */

void menu_set_wait_hook(MenuHost *host, MenuWaitHook hook, void *user)
{
    // As in the other setters, a null host is ignored and a later call replaces the earlier hook.
    // The user pointer is stored as given and menu_close does not free it, so it must outlive the
    // host.
    if (host) {
        host->wait_hook = hook;
        host->wait_user = user;
    }
}

void menu_set_music_request_hook(MenuHost *host, MenuMusicRequestHook hook, void *user)
{
    if (host) {
        host->music_request_hook = hook;
        host->music_request_user = user;
    }
}

void menu_set_music_volume_hook(MenuHost *host, MenuMusicVolumeHook hook)
{
    if (host)
        host->music_volume_hook = hook;
}

void menu_set_dialog_hook(MenuHost *host, MenuDialogHook hook)
{
    if (host)
        host->dialog_hook = hook;
}

void menu_set_progress_hook(MenuHost *host, MenuProgressHook hook)
{
    if (host)
        host->progress_hook = hook;
}

void menu_set_save_hook(MenuHost *host, MenuSaveHook hook)
{
    if (host)
        host->save_hook = hook;
}

void menu_set_profile_load_hook(MenuHost *host, MenuProfileLoadHook hook)
{
    if (host)
        host->profile_load_hook = hook;
}

void menu_set_profile_operation_hook(MenuHost *host, MenuProfileOperationHook hook)
{
    if (host)
        host->profile_operation_hook = hook;
}

void menu_set_event_loop_hook(MenuHost *host, MenuEventLoopHook hook, void *user)
{
    if (host) {
        host->event_loop_hook = hook;
        host->event_loop_user = user;
    }
}

void menu_set_showroom_wait_hook(MenuHost *host, MenuShowroomWaitHook hook, uint64_t value)
{
    // The value is a plain number kept beside the hook, not a pointer.
    if (host) {
        host->showroom_wait_hook = hook;
        host->showroom_wait_value = value;
    }
}

void menu_set_car_rating_hook(MenuHost *host, MenuCarRatingHook hook, void *evaluator)
{
    // Hook and evaluator are set together so that the hook is not paired with another evaluator's
    // data. The evaluator stays with its owner.
    if (host) {
        host->car_rating_hook = hook;
        host->car_evaluator = evaluator;
    }
}

void menu_set_choose_profile_hook(MenuHost *host, MenuChooseProfileHook hook)
{
    if (host)
        host->choose_profile_hook = hook;
}

void menu_mark_profile_changed(void)
{
    // With slot 0 there is no profile to save, so nothing is marked. Otherwise the mark is what
    // "isNeedSave" reports to the scripts.
    if (menu_game_current_slot() != 0)
        menu_game_mark_unsaved_changes();
}
