/* Start-up and shutdown in this process (Xvfb, SDL's dummy audio), with
 * recording tables standing in for the subsystems above: the calls each
 * run makes, in order, the lines it prints and its exit code. Every run
 * has a HOME and XDG_DATA_HOME of its own. */
#include "platform/app/app.h"

#include "ui/ui.h"
#include "tools/fixture/fixture.h"
#include "tests/platform/app/app_test_run.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

/* The stand-in subsystems: what they answer, and every call that matters
 * to the order of start-up and shutdown. */
struct Recorder {
    // Every hook table notes into this one list, so the order holds across subsystems. An entry is
    // the hook's name, often with the argument a test cares about, as in "showroom_create 1". A
    // run only appends, so a test with several runs clears the list in between.
    std::vector<std::string> calls;
    // Returned by launcher_prepare. In the tests below 1 goes on to the game, 2 opens the studio
    // front-end, 0 ends the run with exit code 0 and -1 ends it with 1.
    int launch_mode = 1;
    std::string launcher_disc; /* the launcher's disc in the studio front-end */
    // With 0 the studio front-end is never reached and the run ends with 0; with 1 the run goes on
    // to the studio.
    int wizard_answer = 1;
    // Normally this becomes the exit code, as 5 and 9 do below. From the front-end, 2 is
    // different: it starts the game in the same run.
    int studio_answer = 0;
    int picture_answer = 0;
    int parity = 1;
    int active_slot = 0, current_slot = 0;
    // Answers both uses of the profile screen: loading the active slot at start-up, and the save
    // on the way out, which arrives as slot 0. With 0 both of them fail.
    int profile_loads = 1;
    std::string status;
    // Left false, open_project returns null, so tests that need a menu host must set it.
    bool host_opens = false;
    int profile_page = -1;
    bool unsaved = false, auto_save = false;
    bool record_fails = false; /* the loop's first check fails to record a race's outcome */
    AppStudioStatus studio_status = {};

    void note(const std::string &call) { calls.push_back(call); }
    // The lambdas below capture nothing, so the user pointer is their only way back to the
    // recorder. Each table has to carry it in its user field.
    static Recorder *of(void *user) { return (Recorder *)user; }

    // Registers all six tables with this recorder as their user. Each table starts zeroed, so a
    // hook not assigned here stays null. The tables keep the recorder's address, so it must stay
    // alive and in place until they are replaced, which clear_tables does.
    void install()
    {
        AppFrontendHooks front = {};
        front.user = this;
        front.launcher_prepare = [](void *u, int *, char ***, LauncherConfig *config) {
            Recorder *r = of(u);
            r->note("launcher_prepare");
            // Only a test that names a disc has the config filled in. The "opengl" written with it
            // is what the studio status later shows as "Renderer: OpenGL".
            if (!r->launcher_disc.empty()) {
                snprintf(config->disc, sizeof config->disc, "%s", r->launcher_disc.c_str());
                snprintf(config->api, sizeof config->api, "%s", "opengl");
            }
            return r->launch_mode;
        };
        front.load_settings = [](void *u, AppSettings *, int use_files, const char *) {
            of(u)->note("load_settings " + std::to_string(use_files));
        };
        front.apply_at_start = [](void *u, AppSettings *) { of(u)->note("apply_at_start"); };
        // Not noted, like the other plain queries: only calls that do something go into the list,
        // so the number of times a state is asked for does not matter to the tests.
        front.settings_parity = [](void *u) { return of(u)->parity; };
        front.presence_set_log_hook = [](void *u) { of(u)->note("presence_set_log_hook"); };
        front.presence_configure = [](void *u, int, const char *) { of(u)->note("presence_configure"); };
        front.presence_shutdown = [](void *u) { of(u)->note("presence_shutdown"); };
        front.update_start = [](void *u, int auto_check) { of(u)->note("update_start " + std::to_string(auto_check)); };
        front.wizard_run = [](void *u, LauncherConfig *) {
            of(u)->note("wizard_run");
            return of(u)->wizard_answer;
        };
        front.studio_save_summary = [](void *u, const char *, DiscVolume *, AppStudioSummary *) {
            of(u)->note("studio_save_summary");
            return 0;
        };
        front.studio_set_status = [](void *u, const AppStudioStatus *status, const char *) {
            of(u)->note("studio_set_status");
            // The structure is copied because the tests read it after the run has returned, when
            // the caller's own one need no longer exist.
            of(u)->studio_status = *status;
        };
        front.studio_picture_mode = [](void *u, Showroom *, const char *car, const char *prefix, int32_t colour) {
            // A null prefix is noted as "-", since building a string from a null pointer is
            // undefined. A full entry reads "picture car_a pic_ 3".
            of(u)->note(std::string("picture ") + car + " " + (prefix ? prefix : "-") + " " + std::to_string(colour));
            return of(u)->picture_answer;
        };
        front.studio_run = [](void *u, Showroom *, DiscVolume *, const char *car, const char *, int32_t,
                              int front_end) {
            of(u)->note(std::string("studio_run ") + car + " " + std::to_string(front_end));
            return of(u)->studio_answer;
        };
        app_set_frontend_hooks(&front);

        AppGameHooks game = {};
        game.user = this;
        game.open_folder = [](void *u, const char *) { of(u)->note("open_folder"); };
        game.active_slot = [](void *u) { return of(u)->active_slot; };
        game.current_slot = [](void *u) { return of(u)->current_slot; };
        // Points into the recorder's own string, so the text is valid only until a test assigns a
        // new status.
        game.status_text = [](void *u) { return of(u)->status.c_str(); };
        game.has_unsaved_changes = [](void *u) { return of(u)->unsaved ? 1 : 0; };
        game.auto_save_enabled = [](void *u) { return of(u)->auto_save ? 1 : 0; };
        game.reset = [](void *u) { of(u)->note("save_reset"); };
        game.remove_eval_hooks = [](void *u) { of(u)->note("remove_eval_hooks"); };
        game.remove_make_car_hooks = [](void *u) { of(u)->note("remove_make_car_hooks"); };
        game.profile_start_page = [](void *u, MenuHost *) { return of(u)->profile_page; };
        game.profile_show_welcome = [](void *u, MenuHost *) { of(u)->note("profile_show_welcome"); };
        app_set_game_hooks(&game);

        AppMenuHooks menu = {};
        menu.user = this;
        menu.open_project = [](void *u, DiscVolume *, int32_t index) -> MenuHost * {
            of(u)->note("open_project " + std::to_string(index));
            // The host is just the recorder's address under another type. It serves as a non-null
            // token to be handed back to hooks and must never be dereferenced as a MenuHost. The
            // showroom, race context, photo outing and music player below are made the same way.
            return of(u)->host_opens ? (MenuHost *)of(u) : nullptr;
        };
        menu.close = [](void *u, MenuHost *) { of(u)->note("close"); };
        menu.enter_start_page = [](void *u, MenuHost *) {
            of(u)->note("enter_start_page");
            return 1;
        };
        menu.start_page = [](void *u, MenuHost *, int32_t page) { of(u)->note("start_page " + std::to_string(page)); };
        menu.tick = [](void *u, MenuHost *) { of(u)->note("tick"); };
        menu.start_menu_audio = [](void *u, const char *, double, MusicPlayer *player, DiscVolume *) -> void * {
            // music_player_create also hands out the recorder's address, so equality shows that
            // the player made earlier is the one passed on. A null or different player gives the
            // shorter entry, and the exact list in CallsInOrderFromStartToShutdown then fails.
            of(u)->note(player == (MusicPlayer *)of(u) ? "start_menu_audio with the player" : "start_menu_audio");
            return nullptr;
        };
        menu.stop_menu_audio = [](void *u) { of(u)->note("stop_menu_audio"); };
        // Shutdown uses this hook for the automatic save too, with slot 0, so "profile_load_screen
        // 0" in a list means a save and not a load.
        menu.open_profile_load_screen = [](void *u, DiscVolume *, int32_t slot) {
            of(u)->note("profile_load_screen " + std::to_string(slot));
            return of(u)->profile_loads;
        };
        menu.show_dialog = [](void *u, MenuHost *, const char *title, const char *message, int32_t, const char *,
                              const char *) {
            of(u)->note(std::string("dialog ") + title + ": " + message);
            return 1;
        };
        menu.sync_options = [](void *u, MenuHost *) { of(u)->note("sync_options"); };
        menu.set_options_layout_flag = [](void *u, int flag) { of(u)->note("layout_flag " + std::to_string(flag)); };
        menu.load_game_options = [](void *u, const char *path) {
            // Notes just whether a path came, not which one: the path lies in the run's own
            // directory and differs from run to run.
            of(u)->note(std::string("load_game_options ") + (path ? "file" : "defaults"));
        };
        menu.loading_fade_load_pictures = [](void *u, DiscVolume *, const char *) { of(u)->note("fade_pictures"); };
        menu.loading_fade_free = [](void *u) { of(u)->note("fade_free"); };
        app_set_menu_hooks(&menu);

        AppRaceHooks race = {};
        race.user = this;
        race.context_create = [](void *u, const char *) {
            of(u)->note("race_context_create");
            return (RaceContext *)of(u);
        };
        race.context_destroy = [](void *u, RaceContext *) { of(u)->note("race_context_destroy"); };
        race.rating_create = [](void *u, const char *) -> void * {
            of(u)->note("rating_create");
            return of(u);
        };
        race.rating_destroy = [](void *u, void *) { of(u)->note("rating_destroy"); };
        race.eval_create = [](void *u, const char *) -> void * {
            of(u)->note("eval_create");
            return of(u);
        };
        race.eval_destroy = [](void *u, void *) { of(u)->note("eval_destroy"); };
        race.eval_install = [](void *u, void *) { of(u)->note("eval_install"); };
        // Returns 0, which ends the main loop at its first check. When recording is to fail, it
        // first sets the result that becomes exit code 1 and the flag that keeps shutdown from
        // saving the profile. Nothing is noted, so the check does not show up in the expected
        // lists.
        race.exit_check = [](void *u, MainLoopState *loop) {
            if (of(u)->record_fails) {
                loop->result = 1;
                loop->keep_saved_profile = 1;
            }
            return 0;
        };
        app_set_race_hooks(&race);

        AppModelsHooks models = {};
        models.user = this;
        models.showroom_create = [](void *u, const char *, int plain) {
            of(u)->note("showroom_create " + std::to_string(plain));
            return (Showroom *)of(u);
        };
        models.showroom_destroy = [](void *u, Showroom *) { of(u)->note("showroom_destroy"); };
        models.showroom_clear_camera = [](void *u, Showroom *) { of(u)->note("showroom_clear_camera"); };
        models.showroom_load_room = [](void *u, Showroom *) { of(u)->note("showroom_load_room"); };
        models.showroom_clear_previews = [](void *u, Showroom *) { of(u)->note("showroom_clear_previews"); };
        models.showroom_set_screen_width = [](void *u, Showroom *, int32_t width) {
            of(u)->note("showroom_width " + std::to_string(width));
        };
        models.photo_create = [](void *u, const char *) {
            of(u)->note("photo_create");
            return (PhotoOuting *)of(u);
        };
        models.photo_destroy = [](void *u, PhotoOuting *) { of(u)->note("photo_destroy"); };
        models.launcher_photograph = [](void *u, const char *image, const char *output) {
            of(u)->note(std::string("photograph ") + image + " " + output);
            // An arbitrary non-zero value, so that EndsBeforeIntegrations can recognise it as the
            // exit code of the gallery run.
            return 4;
        };
        app_set_models_hooks(&models);

        AppAudioHooks audio = {};
        audio.user = this;
        audio.music_player_create = [](void *u, const char *) {
            of(u)->note("music_player_create");
            return (MusicPlayer *)of(u);
        };
        audio.music_player_destroy = [](void *u, MusicPlayer *) { of(u)->note("music_player_destroy"); };
        audio.jukebox_detach = [](void *u) { of(u)->note("jukebox_detach"); };
        audio.music_library_close = [](void *u) { of(u)->note("music_library_close"); };
        app_set_audio_hooks(&audio);
    }
};

/* Only the main loop's end is registered: start-up and the shutdown are
 * what these runs look at, so the loop ends before its first pass (the
 * loop has tests of its own). */
void clear_tables()
{
    app_set_frontend_hooks(nullptr);
    app_set_game_hooks(nullptr);
    app_set_menu_hooks(nullptr);
    // The race table cannot simply be null like the others: without an exit_check that returns 0
    // nothing here would end the main loop.
    AppRaceHooks race = {};
    race.exit_check = [](void *, MainLoopState *) { return 0; };
    app_set_race_hooks(&race);
    app_set_models_hooks(nullptr);
    app_set_audio_hooks(nullptr);
}

// True if some line begins with the given text. compare clamps its range to the line's length, so
// a line shorter than the text is just unequal and needs no length check of its own.
bool has_line_starting(const std::vector<std::string> &lines, const std::string &start)
{
    for (const std::string &l : lines)
        if (l.compare(0, start.size(), start) == 0)
            return true;
    return false;
}

class AppMain : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The helper returns the reason why no window can be opened, or an empty string.
        // GTEST_SKIP returns from SetUp at once, so the test body does not run, but TearDown still
        // does.
        std::string no_display = app_test_prepare_run(dir, &image);
        if (!no_display.empty())
            GTEST_SKIP() << "start-up needs a display: " << no_display;
        clear_tables();
    }
    void TearDown() override
    {
        // The tables may still point at the fixture's recorder, so they are withdrawn here, before
        // the fixture is destroyed. clear_tables leaves its own exit_check registered, hence the
        // extra call that removes the race table as well.
        clear_tables();
        app_set_race_hooks(nullptr);
        // The environment belongs to the whole process, so a variable set by one test would
        // otherwise reach the tests after it.
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
        fixture_set_env("KIVO_SETTINGS_PARITY", nullptr);
        fixture_set_env("KIVO_UI_HD", nullptr);
        fixture_set_env("APPDATA", nullptr);
    }
    /* app_main on "kivo" and the arguments; stderr and stdout kept */
    int run(std::vector<std::string> args)
    {
        return app_test_run_main(args, &out, &err);
    }
    // The user directory as app_main prints it, ending in a separator so that a file name can be
    // appended directly. The expected lines are compared as text, so the separators have to be the
    // platform's own.
    std::string root() const
    {
#ifdef _WIN32
        return dir.file("data") + "\\KivoEngine\\KivoEngine\\";
#else
        return dir.file("data/KivoEngine/KivoEngine/");
#endif
    }
    FixtureTempDir dir;
    std::string image;
    Recorder rec;
    std::vector<std::string> err, out;
};

} // namespace

// Start-up and shutdown have to manage with no subsystem registered. Only the exit_check from
// clear_tables is in place, to end the loop. The argument count is 2 because the program name
// counts along with the image.
TEST_F(AppMain, NothingRegisteredRunsEveryStep)
{
    EXPECT_EQ(run({image}), 0);
    EXPECT_TRUE(fixture_lines_in_order(err, {"launcher: game (arguments 2)",
                               "kivoengine: user root=" + root() + " | launcher.ini=" + root() +
                                   "launcher.ini | video.ini=" + root() + "video.ini | options.ini=" + root() +
                                   "options.ini | saves=" + root() + "saves | studio-rig.txt=" + root() +
                                   "studio-rig.txt | mods.ini=" + root() + "mods.ini | mods=" + root() +
                                   "mods | log=- | mirror=-",
                               "settings: applied at startup renderer=opengl speed_post=0:0:0",
                               "career: original calendar, price or oil constants unavailable for this disc"}))
        << testing::PrintToString(err);
    EXPECT_TRUE(has_line_starting(err, "dialog: ")) << "the disc has no dialog project";
    // The log is compared as a whole, so a further line in it, or a leftover from another run,
    // fails the test. The run's own HOME makes sure that it starts out without one.
    std::vector<uint8_t> log = fixture_read_file(root() + "startup.log");
    std::string text(log.begin(), log.end());
    EXPECT_EQ(text, "launcher: prepared=1 front_end=0 argc=2 args=" + image +
                        "\nstartup: skip_intro=0 intro_override=-1 startup_intro=0 show_opening=1 proj=save argc=2\n");
    EXPECT_EQ(app_settings(), nullptr) << "the shutdown withdrew the settings";
    EXPECT_EQ(app_game_volume(), nullptr);
}

// The one test that compares the complete list: a missing, additional or moved call fails it. The
// other tests mostly name a few calls and let others come between them, so a new start-up or
// shutdown step has to be entered here.
TEST_F(AppMain, CallsInOrderFromStartToShutdown)
{
    rec.install();
    rec.host_opens = true;
    // The slot reappears as "profile_load_screen 2". Nothing is unsaved in this run, so no
    // "profile_load_screen 0" stands between sync_options and save_reset.
    rec.active_slot = 2;
    EXPECT_EQ(run({image}), 0);
    std::vector<std::string> expected = {
        "launcher_prepare", "load_settings 1", "layout_flag 1", "load_game_options file", "open_folder",
        "presence_set_log_hook", "presence_configure", "update_start 1", "rating_create", "eval_create",
        "eval_install", "profile_load_screen 2", "fade_pictures", "showroom_create 0", "photo_create",
        "race_context_create", "music_player_create", "start_menu_audio with the player", "open_project 2",
        "enter_start_page", "tick",
        /* shutdown */
        "presence_shutdown", "photo_destroy", "race_context_destroy", "sync_options", "save_reset",
        "remove_eval_hooks", "showroom_destroy", "rating_destroy", "remove_make_car_hooks", "eval_destroy",
        "stop_menu_audio", "jukebox_detach", "music_player_destroy", "music_library_close", "close",
        "fade_free"};
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(AppMain, LauncherDecidesFirst)
{
    rec.install();
    rec.launch_mode = -1;
    EXPECT_EQ(run({image}), 1);
    // The whole list is compared, so this also shows that a refused launch loads no settings and
    // needs no shutdown calls.
    EXPECT_EQ(rec.calls, std::vector<std::string>{"launcher_prepare"});
    EXPECT_FALSE(has_line_starting(err, "settings: applied")) << "no window opens";
    rec.calls.clear();
    rec.launch_mode = 0;
    EXPECT_EQ(run({image}), 0);
    EXPECT_EQ(rec.calls, std::vector<std::string>{"launcher_prepare"});
}

// Launch mode 2 leads through the wizard to the studio. The showroom is created plain (1), the
// studio is told that it is the front-end (1), and its answer 5 comes out as the exit code without
// the game starting.
TEST_F(AppMain, StudioFrontEnd)
{
    rec.install();
    rec.launch_mode = 2;
    rec.launcher_disc = image;
    rec.studio_answer = 5;
    EXPECT_EQ(run({image}), 5);
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"wizard_run", "showroom_create 1", "studio_save_summary", "studio_set_status",
                                     std::string("studio_run ") + app_default_car + " 1", "music_library_close",
                                     "presence_shutdown", "showroom_destroy"}))
        << testing::PrintToString(rec.calls);
    EXPECT_TRUE(fixture_lines_in_order(err, {"launcher: studio front-end (arguments 2)"}));
    EXPECT_EQ(std::string(rec.studio_status.disc), "This file is not a KZ7 disc image, or it could not be read.");
    EXPECT_EQ(std::string(rec.studio_status.save), "VX Mode: no saved game yet");
    EXPECT_EQ(std::string(rec.studio_status.car), std::string(app_default_car) + "   (no car in the save)");
    EXPECT_EQ(std::string(rec.studio_status.mods), "Mods: none active");
    EXPECT_EQ(std::string(rec.studio_status.renderer), "Renderer: OpenGL");
    EXPECT_TRUE(fixture_lines_in_order(out, {std::string("studio: room car ") + app_default_car + " (wheel -, wing -)"}));

    /* the wizard left without continuing ends the run with 0 */
    rec.calls.clear();
    rec.wizard_answer = 0;
    EXPECT_EQ(run({image}), 0);
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"wizard_run", "presence_shutdown"}));
    // An in-order check can only prove that calls are present, so the absence of one needs a loop
    // over the list. The tests below do the same.
    for (const std::string &call : rec.calls)
        EXPECT_NE(call, "studio_save_summary");
}

// Answer 2 from the studio goes on into the game instead of becoming the exit code. Before the
// race context is created, the showroom gets its camera cleared, its room loaded, its previews
// dropped and its width set to 640. Project 7 opens here, where the plain start opens 2.
TEST_F(AppMain, StudioStartContinuesIntoTheGame)
{
    rec.install();
    rec.launch_mode = 2;
    rec.launcher_disc = image;
    rec.studio_answer = 2;
    rec.host_opens = true;
    EXPECT_EQ(run({image}), 0);
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"studio_run " + std::string(app_default_car) + " 1", "showroom_clear_camera",
                                     "showroom_load_room", "showroom_clear_previews", "showroom_width 640",
                                     "apply_at_start", "race_context_create", "open_project 7"}))
        << testing::PrintToString(rec.calls);
    EXPECT_TRUE(fixture_lines_in_order(err, {"launcher: START, save slot 0 active"}));
}

TEST_F(AppMain, FailingProfileLoadTurnsTheIntroIntoTheProfileScreen)
{
    rec.install();
    rec.host_opens = true;
    rec.active_slot = 3;
    rec.profile_loads = 0;
    rec.status = "slot 3 is damaged";
    // Page 4 is a page that the host would have to possess, so this run takes the path for a page
    // out of range: enter_start_page is expected and no "start_page 4".
    rec.profile_page = 4;
    EXPECT_EQ(run({image}), 0);
    /* the stand-in host has no pages, so the screen's page is out of range */
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"profile_load_screen 3", "dialog Load Game: slot 3 is damaged", "open_project 7",
                                     "enter_start_page", "profile_show_welcome", "tick"}))
        << testing::PrintToString(rec.calls);

    rec.calls.clear();
    rec.status = "";
    // Naming a project leaves out the intro, so the failed load still shows its dialog but does
    // not redirect the run: project 1 opens, not 7.
    EXPECT_EQ(run({image, "vxmode"}), 0);
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"dialog Load Game: The profile could not be loaded.", "open_project 1",
                                     "enter_start_page"}))
        << "without the intro the named project stays";
}

// Sets up what the save on the way out looks at: a slot that is both active and current, unsaved
// changes and auto save switched on. The save must come after sync_options, so that the options
// are up to date, and before save_reset, which discards the state. It fails here, yet the exit
// code stays 0 and the status goes to stderr.
TEST_F(AppMain, AutoSaveOnTheWayOut)
{
    rec.install();
    rec.host_opens = true;
    rec.active_slot = 1;
    rec.current_slot = 1;
    rec.unsaved = true;
    rec.auto_save = true;
    rec.status = "disk full";
    rec.profile_loads = 0;
    EXPECT_EQ(run({image, "arcade"}), 0);
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"sync_options", "profile_load_screen 0", "save_reset"}))
        << testing::PrintToString(rec.calls);
    EXPECT_TRUE(fixture_lines_in_order(err, {"Auto Save: disk full"}));
}

/* A race whose outcome could not be recorded ends the run with 1 and
 * the shutdown leaves the profile as it was last saved. */
TEST_F(AppMain, NoAutoSaveAfterARaceThatCouldNotBeRecorded)
{
    rec.install();
    rec.host_opens = true;
    rec.active_slot = 1;
    rec.current_slot = 1;
    rec.unsaved = true;
    rec.auto_save = true;
    // The only setting that differs from AutoSaveOnTheWayOut apart from the status text, so the
    // missing save can be put down to the loop's keep_saved_profile.
    rec.record_fails = true;
    rec.profile_loads = 0;
    EXPECT_EQ(run({image, "arcade"}), 1);
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"race_context_destroy", "save_reset"}))
        << testing::PrintToString(rec.calls);
    for (const std::string &call : rec.calls)
        EXPECT_NE(call, "profile_load_screen 0") << "no save on the way out";
}

TEST_F(AppMain, EarlyEndsAfterIntegrationsLeaveThroughTheShutdown)
{
    rec.install();
    // A null line means that only the exit code and the calls are checked, not the message. Code 2
    // stands for a refused command line, code 1 for a volume that could not be opened.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char *line;
    } cases[] = {
        {{}, 2, "usage: kivo <disc.iso|VX8.VOL> [project] [screen]"},
        {{image, "--color", "128"}, 2, nullptr},
        {{"missing.iso"}, 1, "cannot open the game volume: missing.iso: No such file or directory"},
    };
    fixture_set_env("KIVO_UI_HD", "/replacement/images");
    for (const Case &c : cases) {
        rec.calls.clear();
        // The override folder is global state of the ui code, so it is reset before each run.
        // Otherwise the null check below could be looking at a value from an earlier run.
        ui_set_image_override_folder(nullptr);
        EXPECT_EQ(run(c.args), c.code);
        /* a missing volume ends the run before the window opens, so
         * before the replacement images are chosen */
        EXPECT_EQ(ui_image_override_folder(), nullptr);
        if (c.line) {
            EXPECT_TRUE(fixture_lines_in_order(err, {c.line})) << testing::PrintToString(err);
        }
        EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"presence_configure", "presence_shutdown", "save_reset"}))
            << testing::PrintToString(rec.calls);
        bool update = false;
        // rfind with position 0 tests for a prefix, so the entry matches whatever auto-check
        // argument follows the name. Of the three cases only missing.iso gets as far as the update
        // check.
        for (const std::string &call : rec.calls)
            update = update || call.rfind("update_start", 0) == 0;
        EXPECT_EQ(update, c.code == 1) << "the update check starts only once the command line is accepted";
    }
}

TEST_F(AppMain, EndsBeforeIntegrations)
{
    rec.install();
    EXPECT_EQ(run({image, "--renderer"}), 1);
    EXPECT_TRUE(fixture_lines_in_order(err, {"--renderer expects opengl or vulkan"}));
    // The bad option is reported after the settings have been loaded but before
    // presence_configure, so no presence_shutdown or save_reset appears either.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"launcher_prepare", "load_settings 1", "layout_flag 1"}))
        << "the settings were loaded; nothing else started";

    rec.calls.clear();
    // The parity check needs both halves: the environment variable asks for it and the hook's 0
    // makes it fail, which gives exit code 3.
    rec.parity = 0;
    fixture_set_env("KIVO_SETTINGS_PARITY", "x");
    EXPECT_EQ(run({image}), 3);
    EXPECT_TRUE(fixture_lines_in_order(err, {"settings parity: the two Tweaks pages differ"}));
    for (const std::string &call : rec.calls)
        EXPECT_NE(call, "presence_configure");

    rec.calls.clear();
    EXPECT_EQ(run({"--vulkan-check"}), 1) << "no Vulkan back end: the probe fails";
    // The hooks are still installed, so an empty list shows that the probe runs before even the
    // launcher is asked.
    EXPECT_TRUE(rec.calls.empty());

    EXPECT_EQ(run({image, "--launcher-gallery", "out.png"}), 4);
    EXPECT_EQ(rec.calls.back(), "photograph " + image + " out.png");
}

// The launcher answers 1 in both runs, so it is the options that choose the studio. The picture
// run ends with 6 and the studio run with 9, each the hook's own answer.
TEST_F(AppMain, StudioRunsEndWithTheirResult)
{
    rec.install();
    rec.picture_answer = 6;
    EXPECT_EQ(run({image, "--preview", "car_a", "--shot", "pic_", "--color", "3"}), 6);
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"showroom_create 1", "picture car_a pic_ 3", "presence_shutdown"}));
    rec.calls.clear();
    rec.studio_answer = 9;
    EXPECT_EQ(run({image, "--studio", "car_b"}), 9);
    // The trailing 0 says that the studio was opened from the command line and not as the
    // front-end, which StudioFrontEnd sees as 1.
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"showroom_create 1", "studio_run car_b 0", "presence_shutdown"}));
    for (const std::string &call : rec.calls)
        EXPECT_NE(call, "race_context_create");
}

// Three runs show who decides about the settings files: --no-config turns them off, --shot alone
// does so too, and --config-file turns them on again even with --shot. The digit after
// load_settings is the use_files argument.
TEST_F(AppMain, SettingsFilesFollowTheCommandLine)
{
    rec.install();
    EXPECT_EQ(run({image, "--no-config", "arcade"}), 0);
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"load_settings 0", "load_game_options defaults"}));
    EXPECT_TRUE(has_line_starting(err, "kivoengine: user root="));
    bool saves_none = false;
    // The separators on both sides make sure that the whole field is "-", and not a path that
    // merely begins with it.
    for (const std::string &l : err)
        saves_none = saves_none || l.find(" | saves=- | ") != std::string::npos;
    EXPECT_TRUE(saves_none) << testing::PrintToString(err);

    rec.calls.clear();
    EXPECT_EQ(run({image, "--shot", "x.png", "arcade"}), 0);
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"load_settings 0", "load_game_options defaults"}));

    rec.calls.clear();
    std::string config = dir.file("my.ini");
    EXPECT_EQ(run({image, "--shot", "x.png", "--config-file", config, "--shot-delay", "1"}), 0);
    EXPECT_TRUE(fixture_lines_in_order(rec.calls, {"load_settings 1", "load_game_options file"}));
}
