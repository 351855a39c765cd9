/*
 * A race on the test disc through the real program: the hub's Quick Race
 * page asks for the harness's car on the oval, the quick menu's Start
 * races it on the test drive's controls with the headless race view, the
 * race is replayed from its recording after two seconds, the replay's end
 * brings the quick menu back, and Escape returns to the hub. The race and
 * its replay run in real time, which is why the case takes about half a
 * minute under the sanitizers.
 */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

/* One key of a scripted run: after the text comes out, the key again and
 * again until the next step's text comes (a key can be lost on a busy
 * display, or come before the page takes it); a null key waits. */
struct KeyStep {
    const char *after, *key;
};

void press_keys_after(FixtureProgramOptions &o, std::vector<KeyStep> steps)
{
    struct State {
        std::vector<KeyStep> steps;
        size_t step = 0, seen = 0;
        const char *key = nullptr;
        std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
    };
    auto st = std::make_shared<State>();
    st->steps = std::move(steps);
    o.while_running = [st](FixtureRunning *program, const std::string &out, const std::string &) {
        if (st->step < st->steps.size()) {
            size_t at = out.find(st->steps[st->step].after, st->seen);
            if (at != std::string::npos) {
                st->seen = at + strlen(st->steps[st->step].after);
                st->key = st->steps[st->step++].key;
            }
        }
        auto now = std::chrono::steady_clock::now();
        if (st->key && now >= st->next) {
            fixture_press_key_program(program, st->key);
            st->next = now + std::chrono::milliseconds(500);
        }
    };
}

} // namespace

TEST(ProgramRace, QuickRaceOnTheOvalFromTheMenusAndBack)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_TEST_DRIVE", "1"}, {"KIVO_RACE_REPLAY_AFTER", "2"}};
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    /* the menus by scripted input, then the race's keys */
    press_keys_after(o, {{"KIVO ENGINE - quick-arcade / ArcadeRoot", "Return"},
                         {"quick menu: COMMAND_START", nullptr},
                         {"KIVO ENGINE - quick-arcade / ArcadeRoot", "Escape"},
                         {"KIVO ENGINE - arcade / TopRoot", "F10"}});
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--input",
                                                      "down,down,down,down,accept,accept", "--input-interval", "0.5"}, o);
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    size_t at = 0;
    for (const char *wanted : {"input accept -> arcade/QuickRaceRoot", "race: kivo_race_car on test_oval against",
                               "quick menu: COMMAND_START",
                               "KIVO ENGINE - quick-arcade / ArcadeRoot", "KIVO ENGINE - arcade / TopRoot"}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
    }
    EXPECT_EQ(r.err.find("cannot load course"), std::string::npos) << r.err;
}

/* The same quick race with phantoms beside the player (the test disc's
 * menus name no opponents): six guest phantoms in the phantom race copy,
 * keeping the copied car (the disc car, the first label, has no rows a
 * race builds), and 94 native phantoms, the most; one lap at eight times
 * the speed on the computer driver, to the finish. F10 then ends the
 * program: a finished race is left through its result screens, and
 * replays, the other way back, hold the official cars only. */
TEST(ProgramRace, PhantomFieldsRunToTheFinish)
{
    for (const char *field : {"7", "95"}) {
        SCOPED_TRACE(field);
        FixtureTempDir dir;
        FixtureProgramOptions o;
        o.root = dir.file("run/");
        o.timeout_seconds = 240;
        o.env = {{"KIVO_RACE_FIELD_SIZE", field}, {"KIVO_RACE_LAPS", "1"}, {"KIVO_RACE_SPEED", "8"},
                 {"KIVO_RACE_AUTOPILOT", "1"}, {"KIVO_PHANTOM_KEEP_OFFICIAL_CAR", "1"}};
        std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\nrace.phantoms=1\n"));
        press_keys_after(o, {{"KIVO ENGINE - quick-arcade / ArcadeRoot", "Return"},
                             {"quick menu: COMMAND_START", nullptr},
                             {"race: the player finished", "F10"}});
        FixtureProgramRun r =
            fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--input",
                                               "down,down,down,down,accept,accept", "--input-interval", "0.5"}, o);
        EXPECT_FALSE(r.timed_out);
        for (const char *bad : {"Sanitizer", "runtime error:", "phantom car setup failed"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        std::string wanted_field = std::string("race: field_size=") + field + " official=1";
        EXPECT_NE(r.err.find(wanted_field), std::string::npos) << r.err;
        size_t at = 0;
        for (const char *wanted : {"race: kivo_race_car on test_oval against", "quick menu: COMMAND_START",
                                   "race: the player finished"}) {
            at = r.out.find(wanted, at);
            ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
        }
    }
}
