/*
 * What the race frame hands the view before it draws: the first six
 * official cars' exhaust puffs from the race sound, burning only while
 * the sound says a puff is live; and the driving line, on once the race
 * clock runs with the option on, from the player car's AI line.
 */
#include <string.h>

#include <map>

#include <gtest/gtest.h>

#include "platform/app/app_loop.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_driver_layout.h"
#include "sim/core/guest_race_layout.h"
#include "tests/race/context/race_context_test.h"

namespace {

// One slot's puffs as the view was given them. The first index picks the quantity (burn, scale,
// roll) and the second the puff, the same layout the sound hook fills.
struct Flames {
    float rows[3][4];
    int on;
};

struct AssistCall {
    std::string course; /* "-" for none */
    int on;
    float speed;
};

// View and sound hooks share this one record, so a test can compare what the sound reported with
// what the view received.
struct Fakes {
    std::map<int32_t, Flames> flames; /* by slot, the last given */
    uint32_t assist_table = 0;
    int32_t assist_line = -99;
    std::vector<AssistCall> assist;
    std::vector<std::string> best_lines;
    int draws = 0;
    // Taken inside the draw hook, this count shows the order of calls: puffs handed over after the
    // draw would leave it at 0.
    size_t flames_at_draw = 0;
    // Only the address of this field is used, as the RaceSound handle.
    int sound = 0;
};
Fakes fakes;

struct FlameHooks {
    FlameHooks()
    {
        fakes = Fakes{};
        RaceViewHooks v = {};
        v.user = &fakes;
        v.view_create = [](void *u, const char *) { return (RaceView *)u; };
        v.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
        // The loader reports success on its first poll, so a single race_load_scene is enough in
        // these tests.
        v.view_poll_loader = [](void *, RaceView *, int) { return 1; };
        v.view_draw = [](void *u, RaceView *) {
            ((Fakes *)u)->draws++;
            ((Fakes *)u)->flames_at_draw = ((Fakes *)u)->flames.size();
            return 1;
        };
        v.view_set_slot_afterfire = [](void *u, RaceView *, int32_t slot, const float rows[3][4], int on) {
            Flames f;
            // The size comes from the member because the rows parameter is really a pointer, whose
            // sizeof would not cover the twelve floats.
            memcpy(f.rows, rows, sizeof f.rows);
            f.on = on;
            ((Fakes *)u)->flames[slot] = f;
        };
        v.view_set_assist_source = [](void *u, RaceView *, uint32_t table, int32_t line) {
            ((Fakes *)u)->assist_table = table;
            ((Fakes *)u)->assist_line = line;
        };
        // A null course is recorded as "-", since a std::string cannot be built from a null
        // pointer.
        v.view_update_assist_line = [](void *u, RaceView *, const char *course, int on, float speed) {
            ((Fakes *)u)->assist.push_back({course ? course : "-", on, speed});
            return on;
        };
        v.view_load_best_line = [](void *u, RaceView *, const char *course, int on) {
            ((Fakes *)u)->best_lines.push_back(std::string(course ? course : "-") + (on ? " on" : " off"));
            return 0;
        };
        race_set_view_hooks(&v);
        RaceSoundHooks s = {};
        s.user = &fakes;
        s.sound_race_create = [](void *u, const char *, RaceSession *, const void *, int) {
            return (RaceSound *)&((Fakes *)u)->sound;
        };
        /* car k's puff 0 burns at 0.25 k with scale 2 and roll 30; car 1 is quiet */
        s.sound_race_get_car_fx = [](void *, RaceSound *, int32_t car, float out[3][4]) {
            memset(out, 0, 3 * 4 * sizeof(float));
            out[0][0] = 0.25f * (float)car;
            out[1][0] = 2.0f;
            out[2][0] = 30.0f;
            // Car 1 answers 0 but its rows are filled all the same, so the test can tell the on
            // flag apart from the values.
            return car == 1 ? 0 : 1;
        };
        race_set_sound_hooks(&s);
    }
    ~FlameHooks()
    {
        race_set_view_hooks(nullptr);
        race_set_sound_hooks(nullptr);
    }
};

} // namespace

TEST(RaceAfterFire, TheSoundsPuffsReachTheViewBeforeItDraws)
{
    RaceFlowDisc disc;
    FlameHooks hooks;
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 2, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    MainLoopState loop = {};
    race_run_frame(c.c, &loop, 1.0f / 60.0f, nullptr);
    ASSERT_EQ(fakes.draws, 1);
    // Two opponents and the player make three slots, all of which must be filled by the time the
    // draw hook runs.
    ASSERT_EQ(fakes.flames_at_draw, 3u) << "the three official cars, before the draw";
    for (int32_t car = 0; car < 3; car++) {
        const Flames &f = fakes.flames[car];
        EXPECT_EQ(f.on, car == 1 ? 0 : 1) << car;
        // Car 2 gives 0.5, and car 1 still hands over its 0.25 although it is off. These values
        // are exact in binary, so plain equality holds.
        EXPECT_EQ(f.rows[0][0], 0.25f * (float)car);
        EXPECT_EQ(f.rows[1][0], 2.0f);
        EXPECT_EQ(f.rows[2][0], 30.0f);
    }
}

// The option hook is a plain function pointer, and a lambda converted to one cannot capture, so
// the value it returns lives at file scope.
int assist_option;

TEST(RaceAssistLine, TheLineFollowsThePlayersAiLineOnceTheClockRuns)
{
    RaceFlowDisc disc;
    FlameHooks hooks;
    AppFrontendHooks front = {};
    front.options_assist_line = [](void *) { return assist_option; };
    app_set_frontend_hooks(&front);
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    RaceSession *session = race_session_of(c.c);
    uint32_t race = race_session_guest_race(session), car = race_session_car_address(session, 0);
    uint32_t driver = guest_car_ai_driver(car);
    EnvSwitch dump("KIVO_ASSIST_DUMP", "1");
    testing::internal::CaptureStdout();

    struct Case {
        int option;
        uint32_t clock;
        // The clock at 0 hides the line even with the option on, and the option off hides it even
        // at clock 100; only the last row meets both conditions.
        bool shown;
    } cases[] = {{1, 0, false}, {0, 100, false}, {1, 100, true}};
    for (const Case &k : cases) {
        assist_option = k.option;
        // The clock is written straight into the guest race, so each case starts from its own
        // value whatever the previous frame did to it.
        guest_set(race, RACE_CLOCK, k.clock);
        // Clearing both lists makes the last entry belong to this case's frame and not to an
        // earlier one.
        fakes.assist.clear();
        fakes.best_lines.clear();
        MainLoopState loop = {};
        race_run_frame(c.c, &loop, 1.0f / 60.0f, nullptr);
        ASSERT_FALSE(fakes.assist.empty()) << k.option << " " << k.clock;
        const AssistCall &a = fakes.assist.back();
        EXPECT_EQ(a.on, k.shown ? 1 : 0) << k.option << " " << k.clock;
        EXPECT_EQ(a.course, k.shown ? std::string(RACE_TEST_COURSE) : "-");
        EXPECT_EQ(fakes.best_lines.back(), "- off") << "no authored line outside a licence test";
        if (k.shown) {
            // The recorded table starts at 0, so the equality below alone would also pass if
            // nothing was handed over and the driver's holder were 0.
            EXPECT_NE(fakes.assist_table, 0u);
            EXPECT_EQ(fakes.assist_table, guest_get(driver, DRIVER_HOLDER));
            EXPECT_EQ(fakes.assist_line, (int32_t)guest_get(driver, DRIVER_LINE_KIND));
        }
    }
    std::string out = testing::internal::GetCapturedStdout();
    /* the dump of the line, once a run, with its first and last points */
    const std::string head = std::string("assist dump: course=") + RACE_TEST_COURSE + " active_line=";
    size_t at = out.find(head);
    ASSERT_NE(at, std::string::npos) << out;
    // Searching from one character past the first match finds only a second dump, so npos means
    // that the three frames printed exactly one.
    EXPECT_EQ(out.find("assist dump:", at + 1), std::string::npos) << out;
    // The search starts at the heading, so the first point has to come after it.
    EXPECT_NE(out.find("  first[0] x=", at), std::string::npos) << out;
    app_set_frontend_hooks(nullptr);
}
