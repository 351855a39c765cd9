/*
 * menu_app_hooks.cpp: the menu host's place in start-up. It registers its
 * table with the platform layer below it (opening the table's projects,
 * their pages and ticks, game options, dialogs and the loading fade) and
 * keeps what start-up lends the menus: the main loop's front-end state
 * and the loading pump.
 */
#include "menu/menu_local.h"

#include "platform/app/app.h"

#include <stdio.h>
#include <string.h>

// Start-up calls menu_register_app_hooks() once its own state can be lent out; from then on the
// platform layer drives the menus through the table of small functions built there. Simple entries
// forward to one menu call, while longer ones convert between the menus' data and the App records
// or supply an answer when no project is open. The static helpers above the registration hold the
// conversions too long to sit inside the table. Two pointers are shared with the rest of the
// menus, the front-end state and the loading pump, and both have a harmless setting for when
// nothing has been lent.
static MainMenuFrontState g_own_front_state;
// Starts at the zeroed local record, and menu_set_front_state() falls back to it, so readers of
// menu_front_state() get a valid pointer even before registration.
static MainMenuFrontState *g_front_state = &g_own_front_state;
static MenuPumpFn g_loading_pump;
static void *g_loading_pump_user;

// Keeps the pointer, not a copy: later writes by the owner of state show up in menu_front_state(),
// and the record must outlive its use here. Null returns the menus to the local record.
void menu_set_front_state(MainMenuFrontState *state)
{
    // The local record is emptied on each call, so falling back with null gives a blank state and
    // not values written into it earlier. Passing the local record itself would clear it too.
    g_own_front_state = MainMenuFrontState{};
    g_front_state = state ? state : &g_own_front_state;
}

MainMenuFrontState *menu_front_state(void)
{
    return g_front_state;
}

// Null switches the pump off.
void menu_set_loading_pump(MenuPumpFn pump, void *user)
{
    g_loading_pump = pump;
    // Without a pump the user pointer is dropped as well, so no pointer to something already gone
    // stays behind.
    g_loading_pump_user = pump ? user : nullptr;
}

// Has the shape of a progress callback, so it can be handed to a slow load directly. The argument
// is ignored because the pump gets the user pointer stored with it. With no pump set the call does
// nothing.
void menu_loading_pump(void *ignored)
{
    if (g_loading_pump)
        g_loading_pump(g_loading_pump_user);
}

/* A routed-to project enters the page of that name, or its start page
 * for "". */
static int menu_enter_named_page(MenuHost *host, const char *page)
{
    // page must point to a string, since its first character is read without a null test.
    if (!page[0])
        return menu_enter_start_page(host);
    UiProject *ui = menu_get_ui_project(host);
    // A null project ends the loop before ui_page_count() is called, and the function then answers
    // 0. Pages are compared in index order with exact case, so the first of two pages with the
    // same name is entered.
    for (int32_t i = 0; ui && i < ui_page_count(ui); i++) {
        const char *name = ui_page_name(ui, i);
        if (name && strcmp(name, page) == 0) {
            menu_start_page(host, i);
            return 1;
        }
    }
    // No page matched: nothing was started and the host stays on the page it had.
    return 0;
}

/* What the next sequence the scripts asked for is. The host reads no
 * garage or riding car for the loop yet: a quick race outside "vxmode"
 * takes the car and course its pages chose ("CarRoot", "CourseRoot"), and
 * without one the loop says it cannot read the car. */
static int menu_app_take_sequence(MenuHost *host, AppSequence *seq)
{
    // With no sequence waiting, seq is left untouched. Past this point the function returns 1 even
    // if a code or event cannot be read, so the caller must look at the contents of seq as well as
    // the result.
    if (!menu_take_sequence_start(host))
        return 0;
    // The licence, mission and event branches apply inside "VXmodeProject" alone, and their order
    // decides: licence first, then mission, then event for whatever is not a drive sequence. A
    // drive sequence in that project, and anything from another project, ends in the quick race
    // branch.
    int vxmode = menu_project_module_is(host, "VXmodeProject");
    int drive = menu_is_drive_sequence(host);
    if (vxmode && menu_is_license_sequence(host)) {
        seq->kind = APP_SEQUENCE_LICENCE;
        // A failed request still reports a licence sequence, but with an empty code and not
        // leftover text from the caller's buffer.
        if (!menu_get_license_request(host, seq->code))
            seq->code[0] = 0;
    } else if (vxmode && menu_is_mission_sequence(host)) {
        seq->kind = APP_SEQUENCE_MISSION;
        if (!menu_get_mission_request(host, seq->code))
            seq->code[0] = 0;
    } else if (vxmode && !drive) {
        seq->kind = APP_SEQUENCE_EVENT;
        MenuCareerEvent event;
        char error[160];
        // The event's label becomes the code, cut to the size of seq->code. On failure the message
        // goes to stderr, the kind stays APP_SEQUENCE_EVENT, and code and championship are not
        // written.
        if (menu_read_career_event(host, &event, error, sizeof error)) {
            snprintf(seq->code, sizeof seq->code, "%s", event.label);
            seq->championship = event.championship;
        } else {
            fprintf(stderr, "%s\n", error);
        }
    } else {
        seq->kind = APP_SEQUENCE_QUICK;
        // Inside "VXmodeProject" kind carries the drive value itself while drive_sequence is
        // reduced to 0 or 1. A drive value of 2 there gives kind 2 and drive_sequence 1; the same
        // value in another project gives 0 for both.
        seq->race.kind = vxmode ? drive : 0;
        seq->race.drive_sequence = vxmode && drive;
        seq->race.battle = menu_is_split_battle_sequence(host);
        seq->race.time_trial = menu_is_time_trial_sequence(host);
        const char *car = menu_get_current_car(host), *course = menu_get_current_course(host);
        // Car and course are filled in as a pair or not at all, and the colour goes with them. If
        // either pointer is null, the three fields keep what the caller put there.
        if (!vxmode && car && course) {
            snprintf(seq->race.car, sizeof seq->race.car, "%s", car);
            snprintf(seq->race.course, sizeof seq->race.course, "%s", course);
            seq->race.colour = menu_get_car_face_color(host);
        }
    }
    return 1;
}

/* The Photo Outing destination cut to the loop's buffers. */
static int menu_copy_photo_destination(MenuHost *host, char *course, char *car, size_t size, int32_t *colour)
{
    // The one size limits both copies, so course and car must each have room for size bytes. With
    // size 16, a name of 20 characters arrives as its first 15 plus the terminator. The colour
    // does not pass through a local: the menu call gets the caller's pointer.
    char where[32], what[96];
    if (!menu_get_photo_course(host, where, what, colour))
        return 0;
    snprintf(course, size, "%s", where);
    snprintf(car, size, "%s", what);
    return 1;
}

/* A captured race becomes the replay natives' pending race replay; it
 * shows the car's display name the loop read for it. */
static void menu_hand_replay(void *record, const char *car_name)
{
    ReplayRecord *replay = (ReplayRecord *)record;
    // An empty car_name keeps the display name already in the record. A null record skips this
    // step and is still passed on below, so car_name is not read in that case.
    if (replay && car_name[0])
        snprintf(replay->car_display_name, sizeof replay->car_display_name, "%s", car_name);
    // The record itself is handed over; it is neither copied nor freed here.
    menu_set_last_replay(replay);
}

// Builds the whole table first, hands it to the platform layer, then connects the state that
// start-up lends.
void menu_register_app_hooks(void)
{
    // The empty braces set all members to null, so an entry not assigned below reads as null and
    // not as garbage.
    AppMenuHooks hooks = {};
    // The functions in this table capture nothing, which is what lets them convert to plain
    // function pointers. Their first parameter is the table's user pointer, left unnamed because
    // the menus keep their state in the host or in statics.
    hooks.open_project = [](void *, DiscVolume *disc, int32_t index) { return menu_open_project_by_index(disc, index); };
    hooks.close = [](void *, MenuHost *host) { menu_close(host); };
    hooks.ui_project = [](void *, MenuHost *host) { return menu_get_ui_project(host); };
    hooks.enter_start_page = [](void *, MenuHost *host) { return menu_enter_start_page(host); };
    hooks.start_page = [](void *, MenuHost *host, int32_t page) { menu_start_page(host, page); };
    hooks.tick = [](void *, MenuHost *host) { menu_tick(host); };
    hooks.logger_levels = [](void *, MenuHost *host, const float levels[4]) {
        menu_set_logger_levels(host, levels);
    };
    hooks.option_number = [](void *, MenuHost *host, const char *key, double fallback) {
        return menu_get_option_number(host, key, fallback);
    };
    hooks.show_dialog = [](void *, MenuHost *host, const char *title, const char *message, int32_t kind,
                           const char *label1, const char *label2) {
        return menu_show_dialog(host, title, message, kind, label1, label2);
    };
    hooks.set_options_layout_flag = [](void *, int flag) { menu_set_options_layout_flag(flag); };
    hooks.loading_fade_load_pictures = [](void *, DiscVolume *disc, const char *image_path) {
        loading_fade_load_pictures(disc, image_path);
    };
    hooks.loading_fade_begin = [](void *) { loading_fade_begin(); };
    hooks.loading_fade_end = [](void *) { loading_fade_end(); };
    hooks.loading_fade_state = [](void *) { return loading_fade_state(); };
    hooks.loading_fade_draw = [](void *) { loading_fade_draw(); };
    hooks.loading_fade_free = [](void *) { loading_fade_free(); };
    hooks.sync_options = [](void *, MenuHost *host) { menu_sync_options(host); };
    hooks.load_game_options = [](void *, const char *path) { menu_load_game_options(path); };
    hooks.open_profile_load_screen = [](void *, DiscVolume *disc, int32_t slot) {
        return menu_open_profile_load_screen(disc, slot);
    };
    /* The race description, course names, the custom race and logger
     * slots join as the parts of the host that serve them land. */
    hooks.current_page = [](void *, MenuHost *host) { return menu_get_current_page(host); };
    // A host without a project counts as having no pages, so a loop over the count does not run.
    hooks.page_count = [](void *, MenuHost *host) {
        UiProject *ui = menu_get_ui_project(host);
        return ui ? ui_page_count(ui) : 0;
    };
    hooks.page_name = [](void *, MenuHost *host, int32_t page) {
        UiProject *ui = menu_get_ui_project(host);
        // The empty string stands in for a missing project. With a project, the result of
        // ui_page_name() is passed on as it is, and menu_enter_named_page() allows for that being
        // null.
        return ui ? ui_page_name(ui, page) : "";
    };
    hooks.advance = [](void *, MenuHost *host, float seconds) { menu_advance(host, seconds); };
    hooks.set_held_directions = [](void *, MenuHost *host, uint32_t bits) { menu_set_held_directions(host, bits); };
    hooks.input = [](void *, MenuHost *host, int32_t code) { menu_input(host, code); };
    hooks.key_event = [](void *, MenuHost *host, int32_t key, int32_t release) { menu_key_event(host, key, release); };
    hooks.activate_widget = [](void *, MenuHost *host, const char *name) { return menu_activate_widget(host, name); };
    hooks.take_route = [](void *, MenuHost *host, char *route, size_t size) { return menu_take_route(host, route, size); };
    /* the movie page's movie ended: its face's onMovieFinish */
    hooks.activate_focused = [](void *, MenuHost *host) { return menu_activate_focus(host); };
    hooks.enter_route_page = [](void *, MenuHost *host, const char *page) { return menu_enter_named_page(host, page); };
    hooks.route_project = [](void *, DiscVolume *disc, MenuHost **hosts, MenuHost **current, int32_t *index,
                             char *route) { return menu_route_project(disc, hosts, current, index, route); };
    hooks.take_command = [](void *, MenuHost *host, char *command, size_t size) {
        return menu_take_command(host, command, size);
    };
    hooks.post_command = [](void *, MenuHost *host, const char *command) { menu_post_command(host, command); };
    hooks.take_custom_race = [](void *, MenuHost *host, AppCustomRace *race) {
        char course[32], car[32];
        // Colour, field and thunder are written straight into race, while course and car go
        // through local buffers and are then cut to the sizes of race's own arrays. On 0 the
        // course and car in race are not touched.
        if (!menu_race_take_custom_race(host, course, car, &race->colour, &race->field, &race->thunder))
            return 0;
        snprintf(race->course, sizeof race->course, "%s", course);
        snprintf(race->car, sizeof race->car, "%s", car);
        return 1;
    };
    hooks.add_custom_modes_tile = [](void *, MenuHost *host) { menu_race_attach_custom_tile(host); };
    /* the movie page's next demonstration replay first, then the next
     * entry of the theater's play queue (or its single pending replay) */
    hooks.take_replay = [](void *, MenuHost *, int32_t *kind, char *name, size_t size) {
        // The second call is not made when the first one succeeds, so a waiting theater entry is
        // left for a later call. When both answer 0, kind is not written.
        if (menu_take_demo_replay(name, size))
            *kind = APP_REPLAY_ATTRACT;
        else if (menu_take_bestlap_entry(name, size))
            *kind = APP_REPLAY_THEATER;
        else
            return 0;
        return 1;
    };
    hooks.replay_theater_return = [](void *, MenuHost *host) { return menu_is_replay_theater_return(host); };
    // The host and the trailing string are ignored; the display name comes from the capture
    // itself.
    hooks.hand_replay = [](void *, MenuHost *, const AppReplayCapture *capture, const char *) {
        menu_hand_replay(capture->record, capture->car_name);
    };
    hooks.end_movie = [](void *, MenuHost *host, int abort) { menu_end_movie(host, abort); };
    hooks.quit_confirmed = [](void *, MenuHost *host) { return menu_take_quit_request(host); };
    hooks.take_sequence = [](void *, MenuHost *host, AppSequence *seq) { return menu_app_take_sequence(host, seq); };
    hooks.bind_career = [](void *, MenuHost *host) { menu_bind_career_natives(host); };
    hooks.return_to_menu = [](void *, MenuHost *host, const char *code) { menu_return_to_menu(host, code); };
    hooks.set_return_page = [](void *, MenuHost *host, const char *name) { return menu_set_return_page(host, name); };
    hooks.set_labo_return_project = [](void *, const char *project) { menu_set_labo_return_project(project); };
    hooks.take_bestlap_request = [](void *, MenuHost *, char *name, size_t size) {
        return menu_take_bestlap_request(name, size);
    };
    hooks.take_film = [](void *, MenuHost *host, char *path, size_t size) {
        return menu_take_film_request(host, path, size);
    };
    hooks.has_command = [](void *, MenuHost *host) { return menu_has_command(host); };
    /* the car of "CarRoot" and the colour last given to a CarFace */
    hooks.current_car = [](void *, MenuHost *host, char *car, size_t size, int32_t *colour) {
        const char *code = menu_get_current_car(host);
        // A null code and an empty one both mean no car, and then neither car nor colour is
        // written.
        if (!code || !code[0])
            return 0;
        snprintf(car, size, "%s", code);
        *colour = menu_get_car_face_color(host);
        return 1;
    };
    hooks.random_page_delay = [](void *, MenuHost *host) { return menu_random_page_delay(host); };
    hooks.update_top_models = [](void *, MenuHost *host, int pointer_allowed, float dt) {
        menu_update_top_models(host, pointer_allowed, dt);
    };
    hooks.draw = [](void *, MenuHost *host, int32_t *drawn, int32_t *not_drawn) { menu_draw(host, drawn, not_drawn); };
    /* what the automation switches reach */
    hooks.enter_settings = [](void *, MenuHost *host) { return menu_enter_settings(host); };
    hooks.push_menu_text = [](void *, MenuHost *host, const char *text) { menu_push_menu_text(host, text); };
    hooks.add_garage_car = [](void *, MenuHost *host, const char *car) { menu_add_garage_car(host, car); };
    hooks.request_mission = [](void *, MenuHost *host, const char *code) { menu_request_mission(host, code); };
    /* Photo Outing's destination: the automation's course and car take
     * colour 0 */
    hooks.set_photo_destination = [](void *, MenuHost *host, const char *course, const char *car) {
        menu_set_course_car(host, course, car, 0);
    };
    hooks.photo_destination = [](void *, MenuHost *host, char *course, char *car, size_t size, int32_t *colour) {
        return menu_copy_photo_destination(host, course, car, size, colour);
    };
    hooks.dump_page = [](void *, MenuHost *host, int whole_tree) {
        UiProject *ui = menu_get_ui_project(host);
        // Without a project the root is null and the dump ends quietly. The widget trace is made
        // for any page with a root; the tree trace is added to it when whole_tree is set.
        UiWidget *root = ui ? ui_page_root(ui, menu_get_current_page(host)) : nullptr;
        if (!root)
            return;
        menu_trace_widgets(root);
        if (whole_tree)
            menu_trace_tree(root, 0);
    };
    /* the menus' music and movies, started and stopped by start-up and
     * the shutdown, stepped by the main loop */
    hooks.start_menu_audio = [](void *, const char *image_path, double tempo, MusicPlayer *player,
                                DiscVolume *layer1) -> void * {
        menu_start_menu_audio(image_path, tempo, player, layer1);
        // The result is the movie state as an opaque pointer. The movie entries below do not need
        // it back, as they fetch the same state through menu_movie_state().
        return menu_movie_state();
    };
    hooks.stop_menu_audio = [](void *) { menu_stop_menu_audio(); };
    hooks.set_music_output_allowed = [](void *, int allowed) { menu_music_set_output_allowed(allowed); };
    hooks.music_pass = [](void *, MenuHost *host, const AppMusicPass *pass) {
        // The order matters: owner, cleared request and enabled flag are set before
        // menu_update_loop_audio(), so that the update works with this pass's values and not those
        // of the pass before.
        menu_music_set_owner(host);
        if (pass->forget_music)
            menu_music_clear_request();
        menu_music_set_enabled(pass->enabled);
        menu_update_loop_audio(host, pass->stream_allowed);
    };
    hooks.movies_begin_frame = [](void *) { menu_movies_begin_frame(menu_movie_state()); };
    hooks.movies_end_frame = [](void *) { menu_movies_end_frame(menu_movie_state()); };
    hooks.movies_clear_request = [](void *) { menu_movies_clear_request(menu_movie_state()); };
    hooks.movies_music_off = [](void *) { menu_movies_music_off(menu_movie_state()); };
    hooks.movies_status = [](void *, AppMovieStatus *out) {
        MenuMovieStatus s;
        // The values are matched to AppMovieStatus by position, so their order must follow its
        // declaration. The three generation numbers could be swapped without the compiler
        // noticing.
        menu_movies_status(menu_movie_state(), &s);
        *out = AppMovieStatus{s.drawn, s.visible, s.poster_only, s.load_failed,
                              s.request_generation, s.loaded_generation, s.shown_generation};
    };
    hooks.loading_fade_covered = [](void *) { return loading_fade_is_covered(); };
    hooks.loading_fade_set_picture = [](void *, int32_t picture) { loading_fade_set_picture(picture); };
    app_set_menu_hooks(&hooks);
    menu_set_logger_hooks(nullptr, menu_logger_begin, menu_logger_step, menu_logger_finish);
    // From here menu_front_state() returns start-up's record and no longer the local one.
    menu_set_front_state(app_front_state());
    menu_set_career_race_state(app_career_race());
    // The pump needs no user pointer, so menu_loading_pump() will call app_loading_frame() with
    // null.
    menu_set_loading_pump(app_loading_frame, nullptr);
}
