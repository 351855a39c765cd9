/*
 * app_hooks_menu.cpp: the table through which start-up and the shutdown
 * reach the menu host and its loading fade, and one wrapper per member
 * that gives the nothing-answer while a member is unset.
 */
#include "platform/app/config/app_config.h"

// Routes menu, movie, music and loading-fade calls through one static table, with the table's user
// pointer ahead of the caller's arguments. The table starts zeroed, so wrappers are callable
// before app_set_menu_hooks and then do nothing or give a fixed answer. Most calls that take a
// host drop out on a null one, so callers may use them before a menu is open. Wrappers that fill a
// text buffer empty it first, ask the hook, then force a terminator. Requests named take are
// polled: 0 or -1 means there was nothing to collect.
static AppMenuHooks app_menu;

void app_set_menu_hooks(const AppMenuHooks *hooks)
{
    // Swaps the whole table, never single members. A null argument returns it to the zeroed start
    // state, which is how later calls are cut off from the menu code.
    app_menu = hooks ? *hooks : AppMenuHooks{};
}

MenuHost *app_menu_open_project(DiscVolume *disc, int32_t index)
{
    // Null when no hook is set; the other wrappers mostly accept that null host, so the result can
    // be passed on without a test.
    return app_menu.open_project ? app_menu.open_project(app_menu.user, disc, index) : nullptr;
}

void app_menu_close(MenuHost *host)
{
    // A null host is ignored, so closing is allowed after a failed open.
    if (host && app_menu.close)
        app_menu.close(app_menu.user, host);
}

UiProject *app_menu_ui_project(MenuHost *host)
{
    // The test groups as (host && hook) ? call : null, the same shape as the other host wrappers
    // here.
    return host && app_menu.ui_project ? app_menu.ui_project(app_menu.user, host) : nullptr;
}

int app_menu_enter_start_page(MenuHost *host)
{
    return host && app_menu.enter_start_page ? app_menu.enter_start_page(app_menu.user, host) : 0;
}

void app_menu_start_page(MenuHost *host, int32_t page)
{
    if (host && app_menu.start_page)
        app_menu.start_page(app_menu.user, host, page);
}

void app_menu_tick(MenuHost *host)
{
    if (host && app_menu.tick)
        app_menu.tick(app_menu.user, host);
}

int app_menu_open_profile_load_screen(DiscVolume *disc, int32_t slot)
{
    return app_menu.open_profile_load_screen ? app_menu.open_profile_load_screen(app_menu.user, disc, slot) : 0;
}

int app_menu_show_dialog(MenuHost *host, const char *title, const char *message, int32_t kind, const char *label1,
                         const char *label2)
{
    // host is not tested here, unlike in most of the wrappers, so the hook receives a null host as
    // given. 0 is returned without showing anything when no hook is set.
    return app_menu.show_dialog ? app_menu.show_dialog(app_menu.user, host, title, message, kind, label1, label2)
                                : 0;
}

void app_menu_sync_options(MenuHost *host)
{
    if (host && app_menu.sync_options)
        app_menu.sync_options(app_menu.user, host);
}

double app_menu_option_number(MenuHost *host, const char *key, double fallback)
{
    // A null host still reaches the hook; only an unset hook makes this wrapper choose the
    // fallback itself.
    return app_menu.option_number ? app_menu.option_number(app_menu.user, host, key, fallback) : fallback;
}

void app_menu_set_options_layout_flag(int flag)
{
    if (app_menu.set_options_layout_flag)
        app_menu.set_options_layout_flag(app_menu.user, flag);
}

void app_menu_load_game_options(const char *path)
{
    if (app_menu.load_game_options)
        app_menu.load_game_options(app_menu.user, path);
}

void app_loading_fade_load_pictures(DiscVolume *disc, const char *image_path)
{
    if (app_menu.loading_fade_load_pictures)
        app_menu.loading_fade_load_pictures(app_menu.user, disc, image_path);
}

void app_loading_fade_begin(void)
{
    if (app_menu.loading_fade_begin)
        app_menu.loading_fade_begin(app_menu.user);
}

void app_loading_fade_end(void)
{
    if (app_menu.loading_fade_end)
        app_menu.loading_fade_end(app_menu.user);
}

int app_loading_fade_state(void)
{
    // State 0 is also the answer when no hook is set.
    return app_menu.loading_fade_state ? app_menu.loading_fade_state(app_menu.user) : 0;
}

void app_loading_fade_draw(void)
{
    if (app_menu.loading_fade_draw)
        app_menu.loading_fade_draw(app_menu.user);
}

void app_loading_fade_free(void)
{
    if (app_menu.loading_fade_free)
        app_menu.loading_fade_free(app_menu.user);
}

int32_t app_menu_current_page(MenuHost *host)
{
    // Pages count from 0 in this interface's answers, so -1 marks no page at all; compare
    // app_menu_page_count, which gives 0 in the same case.
    return host && app_menu.current_page ? app_menu.current_page(app_menu.user, host) : -1;
}

int32_t app_menu_page_count(MenuHost *host)
{
    return host && app_menu.page_count ? app_menu.page_count(app_menu.user, host) : 0;
}

const char *app_menu_page_name(MenuHost *host, int32_t page)
{
    // page is not checked against app_menu_page_count here; a bad index is left to the hook.
    const char *name = host && app_menu.page_name ? app_menu.page_name(app_menu.user, host, page) : nullptr;
    // Covers three cases with one empty string: no host, no hook, or a null name from the hook.
    return name ? name : "";
}

void app_menu_advance(MenuHost *host, float seconds)
{
    if (host && app_menu.advance)
        app_menu.advance(app_menu.user, host, seconds);
}

void app_menu_set_held_directions(MenuHost *host, uint32_t bits)
{
    if (host && app_menu.set_held_directions)
        app_menu.set_held_directions(app_menu.user, host, bits);
}

void app_menu_input(MenuHost *host, int32_t code)
{
    if (host && app_menu.input)
        app_menu.input(app_menu.user, host, code);
}

void app_menu_key_event(MenuHost *host, int32_t game_key, int32_t release)
{
    if (host && app_menu.key_event)
        app_menu.key_event(app_menu.user, host, game_key, release);
}

int app_menu_activate_widget(MenuHost *host, const char *name)
{
    // Null host or name gives 0 before the hook is reached, so the hook may rely on both.
    return host && name && app_menu.activate_widget ? app_menu.activate_widget(app_menu.user, host, name) : 0;
}

int app_menu_take_route(MenuHost *host, char *route, size_t size)
{
    // These tests come before the buffer is touched: on this early 0 route keeps its old contents,
    // so only the return value tells the caller whether a route was taken.
    if (!host || !route || !size || !app_menu.take_route)
        return 0;
    // Emptied first so that a hook which reports a route but writes no text leaves an empty
    // string, not the text of an earlier call.
    route[0] = 0;
    if (!app_menu.take_route(app_menu.user, host, route, size))
        return 0;
    // Cuts a text that filled the buffer: with size 8 the last byte, route[7], becomes 0 and at
    // most 7 characters remain.
    route[size - 1] = 0;
    // The hook's non-zero answer is reduced to 1.
    return 1;
}

int app_menu_enter_route_page(MenuHost *host, const char *page)
{
    if (!host)
        return 0;
    // A null page becomes an empty string, so the hook has one way to see that no page was named.
    if (app_menu.enter_route_page)
        return app_menu.enter_route_page(app_menu.user, host, page ? page : "");
    // Without a route hook the start page is entered instead and page is ignored. That call has
    // its own unset answer, so the result is 0 if neither hook is set.
    return app_menu_enter_start_page(host);
}

int app_menu_route_project(DiscVolume *disc, MenuHost **hosts, MenuHost **current, int32_t *current_index,
                           char *route)
{
    // Tested before the arguments, so an unset hook gives -1 even when pointers are null. This is
    // the only way to get -1, which lets the caller tell a missing router from a refused route.
    if (!app_menu.route_project)
        return -1;
    // disc is left out of this test and may reach the hook as null.
    if (!hosts || !current || !current_index || !route)
        return 0;
    // Folds the hook's answer to 0 or 1. A hook that returned -1 would give 1 here, so it can't be
    // mistaken for the unset answer above.
    return app_menu.route_project(app_menu.user, disc, hosts, current, current_index, route) ? 1 : 0;
}

int app_menu_quit_confirmed(MenuHost *host)
{
    return host && app_menu.quit_confirmed ? app_menu.quit_confirmed(app_menu.user, host) : 0;
}

int app_menu_take_sequence(MenuHost *host, AppSequence *sequence)
{
    // On this path sequence is not reset; the caller must look at the return value before reading
    // it.
    if (!host || !sequence || !app_menu.take_sequence)
        return 0;
    *sequence = AppSequence{};
    // The struct was reset just above, so fields that the hook leaves alone are zero and don't
    // carry over from an earlier sequence.
    if (!app_menu.take_sequence(app_menu.user, host, sequence))
        return 0;
    // Uses the size of the array inside the struct, as no size is passed in; the hook may fill
    // code to its last byte and it still ends properly.
    sequence->code[sizeof sequence->code - 1] = 0;
    return 1;
}

void app_menu_set_race_info(MenuHost *host, const AppRaceInfo *info)
{
    // info is required as well, so this call can't be used to clear the race info by passing null.
    if (host && info && app_menu.set_race_info)
        app_menu.set_race_info(app_menu.user, host, info);
}

void app_menu_bind_career(MenuHost *host)
{
    if (host && app_menu.bind_career)
        app_menu.bind_career(app_menu.user, host);
}

int app_menu_commit_mileage(MenuHost *host, double a_distance, double v_distance)
{
    // Unlike most of the menu calls, a null host or an unset hook gives 1. The distances are not
    // stored in that case.
    return host && app_menu.commit_mileage ? app_menu.commit_mileage(app_menu.user, host, a_distance, v_distance)
                                           : 1;
}

void app_menu_return_to_menu(MenuHost *host, const char *code)
{
    if (host && code && app_menu.return_to_menu)
        app_menu.return_to_menu(app_menu.user, host, code);
}

int app_menu_set_return_page(MenuHost *host, const char *name)
{
    // 0 means the page was not set, be it for a null argument, an unset hook or the hook's own
    // refusal.
    return host && name && app_menu.set_return_page ? app_menu.set_return_page(app_menu.user, host, name) : 0;
}

void app_menu_set_labo_return_project(const char *project)
{
    if (project && app_menu.set_labo_return_project)
        app_menu.set_labo_return_project(app_menu.user, project);
}

void app_menu_hand_replay(MenuHost *host, const AppReplayCapture *capture, const char *course_name)
{
    // A missing course name is passed as an empty string, but a missing capture stops the call,
    // since there would be nothing to hand over.
    if (host && capture && app_menu.hand_replay)
        app_menu.hand_replay(app_menu.user, host, capture, course_name ? course_name : "");
}

void app_menu_course_name(MenuHost *host, const char *label, char *out, size_t size)
{
    if (!out || !size)
        return;
    // Written before the host and label are tested, so out holds an empty string on each path
    // where the hook isn't called.
    out[0] = 0;
    if (host && label && app_menu.course_name)
        app_menu.course_name(app_menu.user, host, label, out, size);
    // Runs whether or not the hook was called. After a skipped call it changes nothing that a
    // reader of the string would see.
    out[size - 1] = 0;
}

int app_menu_take_bestlap_request(MenuHost *host, char *name, size_t size)
{
    // Same order as app_menu_take_route: check, empty, ask, terminate. A failed check leaves name
    // as it was.
    if (!host || !name || !size || !app_menu.take_bestlap_request)
        return 0;
    name[0] = 0;
    if (!app_menu.take_bestlap_request(app_menu.user, host, name, size))
        return 0;
    name[size - 1] = 0;
    return 1;
}

int app_menu_has_command(MenuHost *host)
{
    return host && app_menu.has_command ? app_menu.has_command(app_menu.user, host) : 0;
}

void app_menu_ghost_loaded(MenuHost *host, int32_t lap_ms)
{
    if (host && app_menu.ghost_loaded)
        app_menu.ghost_loaded(app_menu.user, host, lap_ms);
}

int app_menu_current_car(MenuHost *host, char *car, size_t size, int32_t *colour)
{
    // Only missing outputs stop the call before the clearing; a null host is tested later, so that
    // the outputs are still reset for it.
    if (!car || !size || !colour)
        return 0;
    car[0] = 0;
    *colour = 0;
    // The parts are tested left to right, so the hook is called only with a host and a set member.
    // For a null host the caller gets 0, an empty car and colour 0.
    if (!host || !app_menu.current_car || !app_menu.current_car(app_menu.user, host, car, size, colour))
        return 0;
    car[size - 1] = 0;
    // An empty name counts as no car even when the hook reported success. With size 1 the
    // terminator takes the only byte, so the answer is 0.
    return car[0] != 0;
}

int app_menu_take_command(MenuHost *host, char *command, size_t size)
{
    // Nothing is asked of the hook unless there is room for the text, so a call with a size of 0
    // can't use up a waiting command.
    if (!host || !command || !size || !app_menu.take_command)
        return 0;
    command[0] = 0;
    if (!app_menu.take_command(app_menu.user, host, command, size))
        return 0;
    // A command longer than size - 1 characters is cut here, not rejected, and the call still
    // returns 1.
    command[size - 1] = 0;
    return 1;
}

void app_menu_post_command(MenuHost *host, const char *command)
{
    if (host && command && app_menu.post_command)
        app_menu.post_command(app_menu.user, host, command);
}

int app_menu_take_custom_race(MenuHost *host, AppCustomRace *race)
{
    // race is not reset first, unlike sequence in app_menu_take_sequence, so read it only after a
    // non-zero answer.
    return host && race && app_menu.take_custom_race ? app_menu.take_custom_race(app_menu.user, host, race) : 0;
}

int app_menu_take_replay(MenuHost *host, int32_t *kind, char *name, size_t size)
{
    // kind must be given too, though it isn't cleared: it has a defined value only if the caller
    // or the hook sets it.
    if (!host || !kind || !name || !size || !app_menu.take_replay)
        return 0;
    name[0] = 0;
    if (!app_menu.take_replay(app_menu.user, host, kind, name, size))
        return 0;
    name[size - 1] = 0;
    return 1;
}

int app_menu_replay_theater_return(MenuHost *host)
{
    return host && app_menu.replay_theater_return ? app_menu.replay_theater_return(app_menu.user, host) : 0;
}

int app_menu_take_film(MenuHost *host, char *path, size_t size)
{
    if (!host || !path || !size || !app_menu.take_film)
        return 0;
    path[0] = 0;
    // A 0 from the hook ends the call before the terminator is placed, so path must not be used
    // after a 0.
    if (!app_menu.take_film(app_menu.user, host, path, size))
        return 0;
    path[size - 1] = 0;
    return 1;
}

int32_t app_menu_take_logger_slot(MenuHost *host)
{
    // -1 means no request, which leaves slot 0 free as a real answer.
    return host && app_menu.take_logger_slot ? app_menu.take_logger_slot(app_menu.user, host) : -1;
}

// Both counters must be non-null, as they are zeroed before the host is tested. With no host or no
// hook the caller then reads 0 drawn and 0 not drawn.
void app_menu_draw(MenuHost *host, int32_t *drawn, int32_t *not_drawn)
{
    *drawn = *not_drawn = 0;
    if (host && app_menu.draw)
        app_menu.draw(app_menu.user, host, drawn, not_drawn);
}

void app_menu_update_top_models(MenuHost *host, int pointer_allowed, float dt)
{
    if (host && app_menu.update_top_models)
        app_menu.update_top_models(app_menu.user, host, pointer_allowed, dt);
}

float app_menu_random_page_delay(MenuHost *host)
{
    // A delay of 0 is also the answer when there is no host or no hook.
    return host && app_menu.random_page_delay ? app_menu.random_page_delay(app_menu.user, host) : 0.0f;
}

void app_menu_end_movie(MenuHost *host, int abort)
{
    if (host && app_menu.end_movie)
        app_menu.end_movie(app_menu.user, host, abort);
}

int app_menu_current_course(MenuHost *host, char *course, size_t size)
{
    if (!course || !size)
        return 0;
    course[0] = 0;
    // The buffer is already empty at this point, so a null host, an unset hook and a hook that
    // writes nothing all leave an empty course name.
    if (!host || !app_menu.current_course || !app_menu.current_course(app_menu.user, host, course, size))
        return 0;
    course[size - 1] = 0;
    // Success depends on the text, not only on the hook: a reported course with an empty name
    // gives 0, as in app_menu_current_car.
    return course[0] != 0;
}

void *app_menu_start_menu_audio(const char *image_path, double tempo, MusicPlayer *pcm_player, DiscVolume *layer1)
{
    if (!app_menu.start_menu_audio)
        return nullptr;
    // pcm_player and layer1 are passed on unchecked and may be null. The returned pointer is
    // untyped here and this file keeps no copy of it.
    return app_menu.start_menu_audio(app_menu.user, image_path, tempo, pcm_player, layer1);
}

void app_menu_stop_menu_audio(void)
{
    if (app_menu.stop_menu_audio)
        app_menu.stop_menu_audio(app_menu.user);
}

void app_menu_set_music_output_allowed(int allowed)
{
    if (app_menu.set_music_output_allowed)
        app_menu.set_music_output_allowed(app_menu.user, allowed);
}

void app_menu_music_pass(MenuHost *host, const AppMusicPass *pass)
{
    // Both host and pass are forwarded as given, so music can be handled on a frame with no menu
    // open; the hook must test host itself.
    if (app_menu.music_pass)
        app_menu.music_pass(app_menu.user, host, pass);
}

void app_menu_movies_begin_frame(void)
{
    if (app_menu.movies_begin_frame)
        app_menu.movies_begin_frame(app_menu.user);
}

void app_menu_movies_end_frame(void)
{
    if (app_menu.movies_end_frame)
        app_menu.movies_end_frame(app_menu.user);
}

void app_menu_movies_clear_request(void)
{
    if (app_menu.movies_clear_request)
        app_menu.movies_clear_request(app_menu.user);
}

void app_menu_movies_music_off(void)
{
    if (app_menu.movies_music_off)
        app_menu.movies_music_off(app_menu.user);
}

// status must not be null. It is reset before the hook is looked up, so with no hook the caller
// reads an all-default status, not that of the last frame.
void app_menu_movies_status(AppMovieStatus *status)
{
    *status = AppMovieStatus{};
    if (app_menu.movies_status)
        app_menu.movies_status(app_menu.user, status);
}

int app_menu_activate_focused(MenuHost *host)
{
    return host && app_menu.activate_focused ? app_menu.activate_focused(app_menu.user, host) : 0;
}

void app_menu_logger_levels(MenuHost *host, const float levels[4])
{
    // levels is really a pointer, hence the null test; it must point to four floats.
    if (host && levels && app_menu.logger_levels)
        app_menu.logger_levels(app_menu.user, host, levels);
}

// tune must not be null and is reset even when host is null, so an answer of 0 from this wrapper
// alone comes with a default struct.
int app_menu_quick_tune(MenuHost *host, AppQuickTune *tune)
{
    *tune = AppQuickTune{};
    return host && app_menu.quick_tune ? app_menu.quick_tune(app_menu.user, host, tune) : 0;
}

void app_menu_set_catalog_preview(MenuHost *host, int flag)
{
    if (host && app_menu.set_catalog_preview)
        app_menu.set_catalog_preview(app_menu.user, host, flag);
}

int app_menu_enter_settings(MenuHost *host)
{
    return host && app_menu.enter_settings ? app_menu.enter_settings(app_menu.user, host) : 0;
}

void app_menu_set_photo_destination(MenuHost *host, const char *course, const char *car)
{
    // course and car are not tested, so null values reach the hook.
    if (host && app_menu.set_photo_destination)
        app_menu.set_photo_destination(app_menu.user, host, course, car);
}

// course, car and colour must be non-null and size at least 1, since all are written without a
// test. The one size applies to both buffers, so each must hold that many bytes.
int app_menu_photo_destination(MenuHost *host, char *course, char *car, size_t size, int32_t *colour)
{
    course[0] = car[0] = 0;
    *colour = 0;
    // By now both texts are empty and colour is 0, which is what the caller finds if there is no
    // host or no hook.
    if (!host || !app_menu.photo_destination || !app_menu.photo_destination(app_menu.user, host, course, car, size, colour))
        return 0;
    // Both texts are cut at the same place, size - 1.
    course[size - 1] = car[size - 1] = 0;
    // A destination needs both halves: a course with an empty car, or a car with an empty course,
    // gives 0 although the texts stay in the buffers.
    return course[0] && car[0];
}

void app_menu_add_garage_car(MenuHost *host, const char *car)
{
    if (host && app_menu.add_garage_car)
        app_menu.add_garage_car(app_menu.user, host, car);
}

void app_menu_push_menu_text(MenuHost *host, const char *text)
{
    if (host && app_menu.push_menu_text)
        app_menu.push_menu_text(app_menu.user, host, text);
}

void app_menu_add_custom_modes_tile(MenuHost *host)
{
    if (host && app_menu.add_custom_modes_tile)
        app_menu.add_custom_modes_tile(app_menu.user, host);
}

void app_menu_add_money(MenuHost *host, int32_t amount)
{
    if (host && app_menu.add_money)
        app_menu.add_money(app_menu.user, host, amount);
}

void app_menu_set_pending_replay(MenuHost *host, const uint8_t *bytes, size_t size)
{
    // bytes and size are passed as they are, including a null or a size of 0. Whether the hook
    // copies the data isn't fixed here.
    if (host && app_menu.set_pending_replay)
        app_menu.set_pending_replay(app_menu.user, host, bytes, size);
}

void app_menu_request_mission(MenuHost *host, const char *race_code)
{
    if (host && app_menu.request_mission)
        app_menu.request_mission(app_menu.user, host, race_code);
}

void app_menu_run_profile_chooser(MenuHost *host)
{
    if (host && app_menu.run_profile_chooser)
        app_menu.run_profile_chooser(app_menu.user, host);
}

void app_menu_connect_movie_faces(MenuHost *host)
{
    if (host && app_menu.connect_movie_faces)
        app_menu.connect_movie_faces(app_menu.user, host);
}

void app_menu_dump_page(MenuHost *host, int whole_tree)
{
    if (host && app_menu.dump_page)
        app_menu.dump_page(app_menu.user, host, whole_tree);
}

int app_loading_fade_covered(void)
{
    // 0 is given while unset, so code that waits for a non-zero answer needs another way out when
    // no fade is installed.
    return app_menu.loading_fade_covered ? app_menu.loading_fade_covered(app_menu.user) : 0;
}

void app_loading_fade_set_picture(int32_t picture)
{
    // The picture number is not checked here, and it is dropped when no hook is set.
    if (app_menu.loading_fade_set_picture)
        app_menu.loading_fade_set_picture(app_menu.user, picture);
}
