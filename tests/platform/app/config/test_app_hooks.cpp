/* The tables to the subsystems above: every wrapper's nothing-answer with
 * nothing registered, a registered member being called with its user
 * pointer, and null restoring the defaults. Also the settings record's
 * values before any file is read. */
#include "platform/app/config/app_config.h"

#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <string>

namespace {

// The registered tables are state shared by the tests in this program, so a test that depends on
// the defaults clears them first, and one that registers its own clears them before it returns.
void clear_all()
{
    app_set_menu_hooks(nullptr);
    app_set_game_hooks(nullptr);
    app_set_race_hooks(nullptr);
    app_set_models_hooks(nullptr);
    app_set_audio_hooks(nullptr);
    app_set_frontend_hooks(nullptr);
}

} // namespace

TEST(AppHooks, NothingAnswers)
{
    clear_all();
    // Made-up addresses that point at no object. With nothing registered a wrapper must not look
    // behind them, and one that did would most likely crash here.
    MenuHost *host = (MenuHost *)0x10;
    DiscVolume *disc = (DiscVolume *)0x20;
    /* menu host: no host, nothing pending, fade idle, dialogs answer 0 */
    EXPECT_EQ(app_menu_open_project(disc, 0), nullptr);
    EXPECT_EQ(app_menu_ui_project(host), nullptr);
    EXPECT_EQ(app_menu_enter_start_page(host), 0);
    EXPECT_EQ(app_menu_open_profile_load_screen(disc, 1), 0);
    EXPECT_EQ(app_menu_show_dialog(nullptr, "t", "m", 0, nullptr, nullptr), 0);
    // Option readers hand back the caller's fallback, here 1, instead of a fixed 0.
    EXPECT_EQ(app_menu_option_number(nullptr, "opening_after_autoload", 1), 1);
    EXPECT_EQ(app_loading_fade_state(), 0);
    // Calls without a result are simply made: the check is that they return with no table behind
    // them.
    app_menu_close(host);
    app_menu_start_page(host, 1);
    app_menu_tick(host);
    app_menu_sync_options(host);
    app_menu_set_options_layout_flag(1);
    app_menu_load_game_options("x");
    app_loading_fade_load_pictures(disc, "i");
    app_loading_fade_begin();
    app_loading_fade_end();
    app_loading_fade_draw();
    /* no menu music or movies: nothing starts, the status is all zeros */
    EXPECT_EQ(app_menu_start_menu_audio("i", 1.0, (MusicPlayer *)0x30, disc), nullptr);
    AppMusicPass pass = {1, 1, 1};
    app_menu_music_pass(host, &pass);
    app_menu_set_music_output_allowed(1);
    app_menu_movies_begin_frame();
    app_menu_movies_end_frame();
    app_menu_movies_clear_request();
    app_menu_movies_music_off();
    AppMovieStatus status;
    // Filled with nonzero bytes first, so the zeros below prove that the wrapper writes the status
    // itself and does not leave the caller's memory as it was.
    memset(&status, 0x55, sizeof status);
    app_menu_movies_status(&status);
    EXPECT_EQ(status.poster_only, 0);
    EXPECT_EQ(status.request_generation, 0u);
    app_menu_stop_menu_audio();
    app_loading_fade_free();
    /* game state: no save folder, active slot or profile */
    EXPECT_EQ(app_save_is_open(), 0);
    // The text answers are empty strings and not null, so a caller can print or compare them
    // without a check.
    EXPECT_STREQ(app_save_folder(), "");
    EXPECT_EQ(app_save_active_slot(), 0);
    EXPECT_EQ(app_save_current_slot(), 0);
    EXPECT_STREQ(app_save_status_text(), "");
    EXPECT_EQ(app_save_has_unsaved_changes(), 0);
    EXPECT_EQ(app_save_auto_save_enabled(), 0);
    EXPECT_EQ(app_save_option_number("k", 2.5), 2.5);
    // The array keeps its 7 while the call answers 0: with no value to give, the wrapper does not
    // touch the caller's defaults.
    int32_t ints[2] = {7, 7};
    EXPECT_EQ(app_save_option_ints("k", ints, 2), 0);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(app_save_pull_game(nullptr, nullptr, 0), 0);
    EXPECT_EQ(app_save_write_now(), 0);
    // -1 means no page. 0 could not say that, because it is the number of a project's first page.
    EXPECT_EQ(app_profile_start_page(host), -1);
    app_save_open_folder("f");
    app_save_startup("f");
    app_save_reset();
    app_game_remove_eval_hooks();
    app_game_remove_make_car_hooks();
    app_profile_show_welcome(host);
    /* race session: no context, rating or evaluator; a field of six */
    EXPECT_EQ(app_race_context_create("i"), nullptr);
    EXPECT_EQ(app_race_rating_create("i"), nullptr);
    EXPECT_EQ(app_race_eval_create("i"), nullptr);
    // With a field of six, app_plan_direct_race gives the player five opponents.
    EXPECT_EQ(app_race_read_field_size(), 6);
    app_race_context_destroy((RaceContext *)0x30);
    app_race_rating_destroy((void *)0x30);
    app_race_eval_install((void *)0x30);
    app_race_eval_destroy((void *)0x30);
    /* models: no showroom or Photo Outing; picture and photograph runs fail */
    EXPECT_EQ(app_showroom_create("i", 1), nullptr);
    EXPECT_EQ(app_photo_create("i"), nullptr);
    // Failure is 1 for these two runs, while app_save_write_now reports that nothing was written
    // with 0. The two conventions must not be mixed up when a wrapper is added.
    EXPECT_EQ(app_studio_picture_mode(nullptr, "car", "p", 0), 1);
    EXPECT_EQ(app_photo_launcher_photograph("i", "o"), 1);
    app_showroom_clear_camera((Showroom *)0x30);
    app_showroom_reset_car((Showroom *)0x30);
    app_showroom_load_room((Showroom *)0x30);
    app_showroom_clear_previews((Showroom *)0x30);
    app_showroom_set_screen_width((Showroom *)0x30, 640);
    // Real arrays are passed here, unlike the made-up handles, but nothing is expected to come
    // back in them.
    const float eye[3] = {1, 2, 3}, target[3] = {0, 0, 0}, car[3] = {0, 0, 0};
    app_showroom_set_view((Showroom *)0x30, eye, target, car, 0.5f, 32.0f);
    app_showroom_destroy((Showroom *)0x30);
    app_photo_destroy((PhotoOuting *)0x30);
    /* audio: no player, library, folder or finished movie */
    char folder[16] = "junk";
    // The buffer starts as junk, so the empty string shows that it is terminated even when the
    // answer is 0. A caller that ignores the result still reads a valid string.
    EXPECT_EQ(app_music_create_folder("/x/options.ini", folder, sizeof folder), 0);
    EXPECT_STREQ(folder, "");
    EXPECT_EQ(app_music_player_create("i"), nullptr);
    app_music_player_destroy((MusicPlayer *)0x30);
    app_jukebox_detach();
    app_music_library_close();
    char movie[8] = "junk";
    // Starts at 9 so that the 0 expected below has to be written by the call.
    uint64_t frames = 9;
    EXPECT_EQ(app_movie_take_finished(movie, sizeof movie, &frames), 0);
    EXPECT_STREQ(movie, "");
    EXPECT_EQ(frames, 0u);
    /* front end: the game, arguments and paths unchanged, parity holds */
    int argc = 2;
    char arg0[] = "kivo", arg1[] = "d.iso";
    char *args[] = {arg0, arg1, nullptr};
    char **argv = args;
    // The answer 1 goes with an unchanged argc and argv. The array is compared by address, so a
    // rebuilt copy with the same strings would fail.
    EXPECT_EQ(app_launcher_prepare(&argc, &argv, nullptr), 1);
    EXPECT_EQ(argc, 2);
    EXPECT_EQ(argv, args);
    const char *path = "/cfg/options.ini";
    // EXPECT_EQ on two char pointers compares addresses: the very pointer passed in comes back,
    // and null stays null. EXPECT_STREQ, used for the option text below, compares the characters.
    EXPECT_EQ(app_options_config_path(path, ""), path);
    EXPECT_EQ(app_options_config_path(nullptr, ""), nullptr);
    EXPECT_STREQ(app_options_get("k", "fallback"), "fallback");
    EXPECT_EQ(app_options_set("k", "v"), 0);
    EXPECT_EQ(app_options_save(), 0);
    EXPECT_EQ(app_options_modified(), 0);
    EXPECT_EQ(app_studio_settings_parity(), 1);
    // The fallback 7 comes back as it is although the last two arguments are 0 and 1, so nothing
    // clamps it on this path.
    EXPECT_EQ(app_options_get_int("race.phantoms", 7, 0, 1), 7);
    EXPECT_EQ(app_options_assist_line() + app_options_speed_fov() + app_options_speed_fov_degrees() +
                  app_options_speed_cam_lag() + app_options_speed_shake() + app_options_speed_wind() +
                  app_options_speed_road_roar(),
              0);
    // Even after an update with a speed of 240 the level has to read 0, since there is no front
    // end to keep it.
    app_options_update_speed_level(240, 1);
    EXPECT_EQ(app_options_speed_level(), 0.0f);
    EXPECT_EQ(app_wizard_run(nullptr), 0);
    AppStudioSummary summary = {};
    EXPECT_EQ(app_studio_save_summary("s", disc, &summary), 0);
    EXPECT_EQ(app_studio_run(nullptr, disc, "car", nullptr, 0, 1), 1);
    // Zeroed and not preloaded, so width 0 afterwards shows that loading filled in nothing. The
    // starting values, such as width 1280, come from app_settings_preload.
    AppSettings settings = {};
    app_options_load_settings(&settings, 1, nullptr);
    EXPECT_EQ(settings.live.width, 0) << "loading without a front end leaves the record alone";
    app_options_apply_at_start(&settings);
    app_options_set_modified(1);
    app_presence_set_log_hook();
    app_presence_configure(1, "id");
    app_presence_shutdown();
    app_update_start(1);
    app_studio_set_status(nullptr, "");
}

// Each callback appends a word to the record behind its user pointer, so the final string shows
// which members ran, in what order, and that the pointer arrived intact.
TEST(AppHooks, RegisteredMembersGetTheirUser)
{
    struct Seen {
        std::string calls;
    } seen;
    // Empty braces leave the other members null, so a table may register just the calls it cares
    // about.
    AppRaceHooks race = {};
    race.user = &seen;
    // A lambda without captures converts to a plain function pointer, which is why the record has
    // to travel through user.
    race.read_field_size = [](void *user) {
        ((Seen *)user)->calls += "field ";
        return 12;
    };
    app_set_race_hooks(&race);
    AppMenuHooks menu = {};
    menu.user = &seen;
    menu.loading_fade_state = [](void *user) {
        ((Seen *)user)->calls += "fade ";
        return 2;
    };
    menu.close = [](void *user, MenuHost *) { ((Seen *)user)->calls += "close "; };
    app_set_menu_hooks(&menu);
    EXPECT_EQ(app_race_read_field_size(), 12);
    EXPECT_EQ(app_loading_fade_state(), 2);
    // Of the two close calls only the one with a host reaches the callback, so the string holds a
    // single "close ".
    app_menu_close(nullptr);
    app_menu_close((MenuHost *)0x10);
    EXPECT_EQ(seen.calls, "field fade close ") << "a null host is never handed on";
    /* the table was copied: changing the caller's copy changes nothing */
    race.read_field_size = nullptr;
    EXPECT_EQ(app_race_read_field_size(), 12);
    // The registered tables still hold the address of seen, a local variable, so they must be
    // cleared before this function returns.
    clear_all();
    EXPECT_EQ(app_race_read_field_size(), 6);
    EXPECT_EQ(app_loading_fade_state(), 0);
}

TEST(AppSettingsRecord, ValuesBeforeAnyFileIsRead)
{
    AppSettings settings;
    // A field that the preload missed would keep the pattern 0x5A5A5A5A, which is 1515870810 and
    // matches none of the expected values.
    memset(&settings, 0x5A, sizeof settings);
    int frontend_part;
    // Set after the memset, which would otherwise overwrite it. The preload has to leave this
    // pointer alone while it fills in the rest.
    settings.frontend = &frontend_part;
    app_settings_preload(&settings);
    const AppOptionFields &f = settings.live;
    EXPECT_EQ(settings.frontend, &frontend_part) << "the front end's own part is kept";
    // The key is just the label of a failure message; nothing is looked up by it. The value is
    // copied from the record when the table is built, so the preload has to come first.
    struct Field {
        const char *key;
        int32_t value, expected;
    } fields[] = {
        {"graphics.width", f.width, 1280},
        {"graphics.height", f.height, 960},
        {"graphics.fullscreen", f.fullscreen, 0},
        {"graphics.vsync", f.vsync, 1},
        {"graphics.upscaling", f.upscaling, 0},
        {"graphics.renderer", f.renderer, 0},
        {"graphics.fps_limit", f.fps_limit, 0},
        {"controls.desktop_menu", f.desktop_menu, 1},
        {"interface.save_transfer_tools", f.save_transfer_tools, 1},
        {"interface.controller_tiles", f.controller_tiles, 1},
        {"graphics.antialiasing", f.antialiasing, 4},
        {"graphics.render_scale", f.render_scale, 2},
        {"graphics.texture_smoothing", f.texture_smoothing, 0},
        {"graphics.texture_filtering", f.texture_filtering, 3},
        {"graphics.reflection_quality", f.reflection_quality, 1},
        {"graphics.shadow_maps", f.shadow_maps, 2},
        {"graphics.modern_lighting", f.modern_lighting, 1},
        {"graphics.solar_hour", f.solar_hour, 24},
        {"graphics.solar_cycle", f.solar_cycle, 1},
        {"graphics.sun_rays", f.sun_rays, 0},
        {"graphics.shadow_filter", f.shadow_filter, 0},
        {"tweaks.speed_fov_degrees", f.speed_fov_degrees, 0},
        {"tweaks.speed_blur_amount", f.speed_blur_amount, 0},
        {"tweaks.skip_intro", f.skip_intro, 0},
        {"race.phantoms", f.phantoms, 1},
        {"race.field_size", f.field_size, 0},
        {"integrations.discord_presence", f.discord_presence, 0},
        {"interface.preview_mode", f.benchmark, 0},
        {"graphics.scene_scale", f.scene_scale, 100},
    };
    for (const Field &field : fields)
        EXPECT_EQ(field.value, field.expected) << field.key;
    EXPECT_EQ(settings.window.width, 0) << "the window request is filled when the window opens";

    /* the options screen's working copy shares the layout: 58 fields from
     * graphics.width to graphics.scene_scale */
    EXPECT_EQ(sizeof(AppOptionFields), 58 * sizeof(int32_t));
    // The three offsets catch a move that leaves the size alone: renderer is at byte 32,
    // field_size at 216 and scene_scale at 228, the last field of the record.
    EXPECT_EQ(offsetof(AppOptionFields, renderer), 8 * sizeof(int32_t));
    EXPECT_EQ(offsetof(AppOptionFields, field_size), 54 * sizeof(int32_t));
    EXPECT_EQ(offsetof(AppOptionFields, scene_scale), 57 * sizeof(int32_t));

    EXPECT_EQ(app_settings(), nullptr);
    // The address is kept, not a copy, as the comparison with &settings shows. The caller must
    // therefore keep the record alive for as long as it is published.
    app_publish_settings(&settings);
    EXPECT_EQ(app_settings(), &settings);
    // Withdraws the record before this function ends, because settings is a local variable and the
    // published pointer would outlive it.
    app_publish_settings(nullptr);
    EXPECT_EQ(app_settings(), nullptr);
}
