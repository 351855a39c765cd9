/* The automation switches in the main loop of this process (Xvfb, SDL's
 * dummy audio), with a stand-in menu host and race session: the frame
 * benchmark over a frozen race that keeps rendering, the screenshot of a
 * race that never loads (the one slow case: the 30 s time-out), the quick
 * command posted once, the timed quick inputs and widget activations, and
 * the direct race's replay switch without a replay service. */
#include "platform/app/app.h"

#include "tools/fixture/fixture.h"
#include "tests/platform/app/app_test_run.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Stage {
    /* menu host: one host per project, pages by name */
    int32_t page = 0;
    std::vector<std::string> pages = {"QuickRoot", "ArcadeRoot"};
    std::string command;               /* posted, taken by the loop */
    std::vector<std::string> calls;
    /* race session */
    bool loads = true;
    bool frozen = false;
    bool striking = false;
    bool settings_ok = true;
    int racing_frames = 0, advanced = 0;
    int passes = 0, last_pass = 100000;
    double stop_after_seconds = 0;     /* the run ends after this long, 0 never */
    uint64_t start_ns = 0;
    std::function<void(Stage &, MainLoopState *)> each_pass;
    char host_slot;                    /* the address of the one fake host */

    static Stage *of(void *u) { return (Stage *)u; }

    void install()
    {
        AppMenuHooks m = {};
        m.user = this;
        m.open_project = [](void *u, DiscVolume *, int32_t) { return (MenuHost *)&of(u)->host_slot; };
        m.enter_start_page = [](void *u, MenuHost *) {
            of(u)->page = 0;
            of(u)->calls.push_back("start page");
            return 1;
        };
        m.tick = [](void *u, MenuHost *) { of(u)->calls.push_back("tick"); };
        m.enter_settings = [](void *u, MenuHost *) { return of(u)->settings_ok ? 1 : 0; };
        m.set_catalog_preview = [](void *u, MenuHost *, int flag) {
            if (flag)
                of(u)->calls.push_back("catalog preview");
        };
        m.add_garage_car = [](void *u, MenuHost *, const char *car) { of(u)->calls.push_back(std::string("car ") + car); };
        m.push_menu_text = [](void *u, MenuHost *, const char *text) {
            of(u)->calls.push_back(std::string("push ") + text);
        };
        m.add_custom_modes_tile = [](void *u, MenuHost *) { of(u)->calls.push_back("custom modes tile"); };
        m.add_money = [](void *u, MenuHost *, int32_t amount) {
            of(u)->calls.push_back("money " + std::to_string(amount));
        };
        m.sync_options = [](void *u, MenuHost *) { of(u)->calls.push_back("sync options"); };
        m.set_return_page = [](void *u, MenuHost *, const char *page) {
            of(u)->calls.push_back(std::string("return page ") + page);
            return 1;
        };
        m.request_mission = [](void *u, MenuHost *, const char *code) {
            of(u)->calls.push_back(std::string("mission ") + code);
        };
        m.current_page = [](void *u, MenuHost *) { return of(u)->page; };
        m.page_count = [](void *u, MenuHost *) { return (int32_t)of(u)->pages.size(); };
        m.page_name = [](void *u, MenuHost *, int32_t page) { return of(u)->pages.at((size_t)page).c_str(); };
        m.input = [](void *u, MenuHost *, int32_t code) { of(u)->calls.push_back("input " + std::to_string(code)); };
        m.key_event = [](void *u, MenuHost *, int32_t key, int32_t release) {
            of(u)->calls.push_back("key " + std::to_string(key) + (release ? " up" : " down"));
        };
        m.set_held_directions = [](void *u, MenuHost *, uint32_t bits) {
            of(u)->calls.push_back("held " + std::to_string(bits));
        };
        m.activate_widget = [](void *u, MenuHost *, const char *name) {
            of(u)->calls.push_back(std::string("activate ") + name);
            return strcmp(name, "StartButton") == 0 ? 1 : 0;
        };
        m.post_command = [](void *u, MenuHost *, const char *command) {
            of(u)->calls.push_back(std::string("post ") + command);
            of(u)->command = command;
        };
        m.take_command = [](void *u, MenuHost *, char *command, size_t size) {
            std::string &c = of(u)->command;
            if (c.empty())
                return 0;
            snprintf(command, size, "%s", c.c_str());
            c.clear();
            return 1;
        };
        app_set_menu_hooks(&m);

        AppRaceHooks r = {};
        r.user = this;
        r.context_create = [](void *u, const char *) { return (RaceContext *)u; };
        r.exit_check = [](void *u, MainLoopState *loop) {
            Stage *s = of(u);
            if (!s->start_ns)
                s->start_ns = plat_now_ns();
            if (++s->passes > s->last_pass)
                return 0;
            if (s->stop_after_seconds > 0 && (double)(plat_now_ns() - s->start_ns) / 1e9 > s->stop_after_seconds)
                return 0;
            if (s->each_pass)
                s->each_pass(*s, loop);
            return 1;
        };
        r.load_poll = [](void *u, MainLoopState *loop) {
            if (loop->state == APP_LOOP_LOADING && of(u)->loads) {
                loop->state = loop->straight_on ? APP_LOOP_RACING : APP_LOOP_LOADED;
                app_loading_fade_end();
            }
            return 1;
        };
        /* the view keeps rendering; the race moves only when not frozen */
        r.race_frame = [](void *u, MainLoopState *, float, int *drawn) {
            Stage *s = of(u);
            s->racing_frames++;
            if (!s->frozen)
                s->advanced++;
            video_set_virtual_screen(640.0f, 448.0f);
            video_draw_quad(nullptr, 0.0f, 0.0f, 640.0f, 448.0f, 0.0f, 0.0f, 1.0f, 1.0f, (const uint8_t[4]){40, 80, 120, 255});
            *drawn = 1;
            return 1;
        };
        r.freeze_step = [](void *u, int frozen) { of(u)->frozen = frozen != 0; };
        if (striking)
            r.strike_seconds = [](void *u) {
                int f = of(u)->racing_frames;
                return f < 90 ? (float)f * 0.05f : -1.0f;
            };
        r.draw_count = [](void *) { return 42u; };
        r.start_quick_race = [](void *u, const AppQuickRace *, char *, size_t) {
            of(u)->calls.push_back("start quick");
            return 1;
        };
        r.restart = [](void *u, char *, size_t) {
            of(u)->calls.push_back("restart");
            return 1;
        };
        app_set_race_hooks(&r);
    }
};


class AppAutomationLoop : public ::testing::Test {
  public:
    void SetUp() override
    {
        std::string no_display = app_test_prepare_run(dir, &image);
        if (!no_display.empty())
            GTEST_SKIP() << "the loop needs a display: " << no_display;
    }
    void TearDown() override
    {
        app_set_menu_hooks(nullptr);
        app_set_race_hooks(nullptr);
        for (const char *name : {"KIVO_WINDOW_HIDDEN", "APPDATA", "KIVO_QUICK_COMMAND", "KIVO_ACTIVATE",
                                 "KIVO_REPLAY_PLAY", "KIVO_TEST_MONEY", "KIVO_MISSION", "KIVO_TEST_CAR",
                                 "KIVO_MENU_PUSH", "KIVO_LABO_ARG"})
            fixture_set_env(name, nullptr);
    }
    int run(const std::string &project, const std::vector<std::string> &more)
    {
        stage.install();
        std::vector<std::string> args = {image, project};
        args.insert(args.end(), more.begin(), more.end());
        return app_test_run_main(args, &out, &err);
    }
    FixtureTempDir dir;
    std::string image;
    Stage stage;
    std::vector<std::string> out, err;
};

double field(const std::string &line, const std::string &name)
{
    size_t at = line.find(" " + name + "=");
    EXPECT_NE(at, std::string::npos) << name << " in " << line;
    return at == std::string::npos ? 0.0 : atof(line.c_str() + at + name.size() + 2);
}

} // namespace

/* N frames are measured after 30 warm-up frames of the frozen race. */
TEST_F(AppAutomationLoop, BenchFramesReportAfterTheWarmUpOverAFrozenRace)
{
    ASSERT_EQ(run("arcade", {"--drive", "--no-config", "--bench-frames", "60"}), 0) << testing::PrintToString(err);
    std::vector<std::string> start = fixture_lines_starting(out, "bench: start");
    ASSERT_EQ(start, std::vector<std::string>{"bench: start frames=60"}) << testing::PrintToString(out);
    std::vector<std::string> report = fixture_lines_starting(out, "bench: frames=");
    ASSERT_EQ(report.size(), 1u) << testing::PrintToString(out);
    EXPECT_EQ(stage.racing_frames, 90);
    EXPECT_EQ(stage.advanced, 0) << "the race does not advance while measured";
    const std::string &line = report[0];
    double p10 = field(line, "p10"), median = field(line, "median"), p90 = field(line, "p90");
    double lo = field(line, "min"), hi = field(line, "max");
    EXPECT_LE(lo, p10);
    EXPECT_LE(p10, median);
    EXPECT_LE(median, p90);
    EXPECT_LE(p90, hi);
    EXPECT_GT(median, 0.0);
    EXPECT_EQ(field(line, "draws"), 42.0);
    for (const char *name : {"gpu_finish", "gpu_first", "gpu_last"})
        EXPECT_GE(field(line, name), 0.0) << name;
    /* the printed values are rounded to 1 us: only a clear case counts */
    double spread = (p90 - p10) / median;
    std::vector<std::string> note = fixture_lines_starting(out, "bench: spread=");
    if (spread > 0.051) {
        ASSERT_EQ(note.size(), 1u) << line;
        EXPECT_NE(note[0].find("% note=clock/swapchain/caches still vary"), std::string::npos) << note[0];
    } else if (spread < 0.049) {
        EXPECT_TRUE(note.empty()) << line;
    }
}

/* A direct race that never finishes loading: the shot is taken after
 * 30 s anyway and the run ends with 1. */
TEST_F(AppAutomationLoop, ShotOfARaceThatNeverLoadsTimesOut)
{
    stage.loads = false;
    std::string shot = dir.file("late.png");
    uint64_t start = plat_now_ns();
    EXPECT_EQ(run("arcade", {"--drive", "--shot", shot}), 1) << testing::PrintToString(err);
    double seconds = (double)(plat_now_ns() - start) / 1e9;
    EXPECT_GE(seconds, 30.0);
    std::vector<std::string> timed_out = fixture_lines_starting(out, "presentation: timed out waiting for requested asset");
    EXPECT_EQ(timed_out.size(), 1u) << testing::PrintToString(out);
    EXPECT_EQ(fixture_lines_starting(out, "saved " + shot).size(), 1u) << testing::PrintToString(out);
    EXPECT_GT(fixture_read_file(shot).size(), 8u);
    EXPECT_EQ(stage.racing_frames, 0);
}

/* KIVO_QUICK_COMMAND is posted once, on the quick set in state 4 once
 * the loading fade is idle, although the state comes back to 4. */
TEST_F(AppAutomationLoop, QuickCommandIsPostedOnce)
{
    fixture_set_env("KIVO_QUICK_COMMAND", "COMMAND_START");
    stage.last_pass = 40;
    stage.each_pass = [](Stage &s, MainLoopState *loop) {
        if (s.passes == 3 || s.passes == 20) {
            loop->project = app_project_index("quick-arcade");
            loop->state = APP_LOOP_AFTER_RACE;
        }
    };
    ASSERT_EQ(run("arcade", {"--no-config"}), 0);
    EXPECT_EQ(fixture_lines_starting(out, "quick menu: COMMAND_START").size(), 1u) << testing::PrintToString(out);
    int posts = 0;
    for (const std::string &c : stage.calls)
        posts += c == "post COMMAND_START";
    EXPECT_EQ(posts, 1);
}

/* Quick inputs: the first 1.5 s after the first frame on the quick set,
 * then one a second; a token cut to 15 characters no longer matches.
 * Widget activation: one name every 4 s. */
TEST_F(AppAutomationLoop, TimedInputsKeepTheirDelays)
{
    fixture_set_env("KIVO_ACTIVATE", "BACK,StartButton,NoSuchButton");
    stage.stop_after_seconds = 13.0;
    ASSERT_EQ(run("quick-arcade", {"--no-config", "--quick-input", "down,bogus,acceptacceptacceptaccept,up"}), 0)
        << testing::PrintToString(err);
    EXPECT_EQ(fixture_lines_starting(out, "quick input "), (std::vector<std::string>{"quick input down -> ", "quick input up -> "}))
        << testing::PrintToString(out);
    EXPECT_EQ(fixture_lines_starting(out, "activate "), (std::vector<std::string>{"activate BACK: ok", "activate StartButton: ok",
                                                                  "activate NoSuchButton: not found"}))
        << testing::PrintToString(out);
    std::vector<std::string> inputs;
    for (const std::string &c : stage.calls)
        if (c.rfind("input ", 0) == 0 || c.rfind("activate ", 0) == 0)
            inputs.push_back(c);
    /* down at 1.5 s, BACK at 4 s, up at 4.5 s, then the widgets at 8 and 12 s */
    EXPECT_EQ(inputs, (std::vector<std::string>{"input 1", "input 5", "input 0", "activate StartButton",
                                                "activate NoSuchButton"}));
}

/* Without a replay service the replay switch of a direct race prints its
 * failure and the run ends with 1. */
TEST_F(AppAutomationLoop, ReplaySwitchWithoutAReplayServiceFails)
{
    fixture_set_env("KIVO_REPLAY_PLAY", "missing.rpl");
    EXPECT_EQ(run("arcade", {"--drive", "--no-config"}), 1);
    EXPECT_EQ(fixture_lines_starting(err, "replay: cannot read missing.rpl").size(), 1u) << testing::PrintToString(err);
    EXPECT_EQ(stage.racing_frames, 0);
}

/* Scripted inputs before the first pass: a shoulder token is released,
 * then pressed; an input name goes with its held flags, its code and its
 * key pressed; "wait" with no interval waits 1 s. */
TEST_F(AppAutomationLoop, ScriptedInputsReachTheHost)
{
    stage.last_pass = 0;
    uint64_t start = plat_now_ns();
    ASSERT_EQ(run("arcade", {"--no-config", "--input", "r1,,l1r1+down,wait,east"}), 0) << testing::PrintToString(err);
    double seconds = (double)(plat_now_ns() - start) / 1e9;
    EXPECT_GE(seconds, 1.0);
    std::vector<std::string> sent;
    for (const std::string &c : stage.calls)
        if (c.rfind("key ", 0) == 0 || c.rfind("input ", 0) == 0 || c.rfind("held ", 0) == 0)
            sent.push_back(c);
    EXPECT_EQ(sent, (std::vector<std::string>{"key 65490 up", "key 65490 down", "held 2304", "input 1",
                                              "key 65364 down", "held 0", "held 0", "input 7", "key 65307 down",
                                              "held 0"}))
        << testing::PrintToString(stage.calls);
    EXPECT_EQ(fixture_lines_starting(out, "input "), (std::vector<std::string>{"input r1 -> arcade/QuickRoot focus=",
                                                                "input l1r1+down -> arcade/QuickRoot focus=",
                                                                "input east -> arcade/QuickRoot focus="}));
}

/* KIVO_STRIKE_SHOT: each of the five pictures once, at its time of the
 * strike (0.05 s a racing frame for the first 90 frames here), the last
 * on the first frame after it. */
TEST_F(AppAutomationLoop, StrikeShotsAtTheirTimes)
{
    std::string prefix = dir.file("strike");
    fixture_set_env("KIVO_STRIKE_SHOT", prefix.c_str());
    stage.striking = true;
    stage.each_pass = [](Stage &s, MainLoopState *) {
        if (s.racing_frames > 100)
            s.last_pass = s.passes;
    };
    int code = run("arcade", {"--drive", "--no-config"});
    fixture_set_env("KIVO_STRIKE_SHOT", nullptr);
    ASSERT_EQ(code, 0) << testing::PrintToString(err);
    EXPECT_EQ(fixture_lines_starting(out, "strike shot: "),
              (std::vector<std::string>{"strike shot: thunder", "strike shot: peak", "strike shot: black",
                                        "strike shot: fade", "strike shot: menu"}))
        << testing::PrintToString(out);
    for (const char *name : {"thunder", "peak", "black", "fade", "menu"})
        EXPECT_GT(fixture_read_file(prefix + "-" + name + ".png").size(), 8u) << name;
}

/* The start-up fixtures, in their order before start-up's host tick, and
 * the two that cannot be set up ending the run with 1 before any pass
 * (the shutdown synchronises the options last). */
TEST_F(AppAutomationLoop, StartUpFixturesInTheirOrder)
{
    const char *names[] = {"KIVO_TEST_MONEY", "KIVO_MISSION", "KIVO_TEST_CAR", "KIVO_MENU_PUSH", "KIVO_LABO_ARG"};
    const struct {
        std::string project;
        std::vector<std::string> args;
        std::vector<const char *> env; /* values of `names`, null unset */
        bool settings_ok;
        int exit_code;
        std::vector<std::string> calls;
        std::string line; /* on standard output or error, "" none */
    } rows[] = {
        {"vxmode", {}, {"5000", "m01", "car_a", "a,b", nullptr}, true, 0,
         {"car car_a", "push a,b", "start page", "custom modes tile", "money 5000", "sync options", "mission m01",
          "tick", "sync options"}, ""},
        {"labomode", {}, {"lots", nullptr, nullptr, nullptr, "LaboTop"}, true, 0,
         {"return page LaboTop", "tick", "sync options"}, ""},
        {"arcade", {"--preview-courses"}, {"99999999999", nullptr, nullptr, nullptr, nullptr}, true, 0,
         {"catalog preview", "start page", "tick", "sync options"},
         "Catalog preview: disc catalog, save unlocks not loaded."},
        {"setting", {}, {}, false, 1, {"sync options"}, "Setting: no valid garage car"},
        {"photo_shoot", {}, {}, true, 1, {"sync options"}, "Photo Outing: no valid destination/garage car"},
    };
    for (const auto &r : rows) {
        for (size_t i = 0; i < 5; i++)
            fixture_set_env(names[i], i < r.env.size() ? r.env[i] : nullptr);
        stage = Stage{};
        stage.last_pass = 0;
        stage.settings_ok = r.settings_ok;
        std::vector<std::string> args = {"--no-config"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        EXPECT_EQ(run(r.project, args), r.exit_code) << r.project;
        std::vector<std::string> calls;
        for (const std::string &c : stage.calls)
            if (c.rfind("input", 0) != 0)
                calls.push_back(c);
        EXPECT_EQ(calls, r.calls) << r.project;
        if (!r.line.empty()) {
            std::vector<std::string> both = out;
            both.insert(both.end(), err.begin(), err.end());
            EXPECT_EQ(fixture_lines_starting(both, r.line).size(), 1u) << r.project << testing::PrintToString(both);
        }
        EXPECT_EQ(stage.passes, r.exit_code ? 0 : 1) << r.project;
    }
}
