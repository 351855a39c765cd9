/*
 * The end of a race on the oval: a race the computer driver finishes is
 * over three seconds of race time past the finish, and in a quick project
 * the race frame then records it; the quick menus' block lists the cars
 * by entry and by place with their times and figures; the career's
 * results are recorded only for the race the career prepared, and a
 * recording whose game state cannot be written fails.
 */
#include <string.h>

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu/menu.h"
#include "platform/app/app_loop.h"
#include "sim/core/guest_car_layout.h"
#include "tests/race/context/race_context_start.h"

namespace {

constexpr int32_t kQuickArcade = 8;

/* One lap on the computer driver, eight steps a frame. */
struct FinishSwitches {
    EnvSwitch autopilot{"KIVO_RACE_AUTOPILOT", "1"};
    EnvSwitch speed{"KIVO_RACE_SPEED", "8"};
};

/* The career record put back for the next case. */
struct CareerReset {
    CareerReset() { reset(); }
    ~CareerReset() { reset(); }
    static void reset()
    {
        *app_career_race() = CareerRaceRecord{};
        app_career_race()->licence_best_ms = APP_NO_BEST_MS;
    }
};

/* A started race of the test car against one of itself, loaded and
 * racing in the quick arcade. */
MainLoopState racing(RaceContext *c)
{
    std::string msg;
    race_set_laps(c, 1);
    EXPECT_TRUE(start_arcade(c, 1, &msg)) << msg;
    MainLoopState loop = {};
    loop.state = APP_LOOP_LOADING;
    loop.straight_on = 1;
    loop.project = kQuickArcade;
    snprintf(loop.course, sizeof loop.course, "%s", RACE_TEST_COURSE);
    EXPECT_EQ(race_poll_course_load(c, &loop, nullptr), 1);
    EXPECT_EQ(loop.state, APP_LOOP_RACING);
    return loop;
}

/* A racing quick arcade race on the oval on the computer driver. */
struct OvalRace {
    FinishSwitches switches;
    CareerReset career;
    RaceFlowDisc disc;
    RaceContextPtr c{disc.path};
    MainLoopState loop = racing(c.c);
};

/* Frames until the race frame asks for the post-race step; the seconds
 * past the player's finish just before that frame come back. */
int frames_to_post_race(RaceContext *c, MainLoopState *loop, double *before)
{
    int frames = 0;
    *before = -1;
    for (; frames < 20000 && !loop->post_race_pending; frames++) {
        *before = race_time_since_finish(c);
        EXPECT_FALSE(race_is_over(c));
        if (race_run_frame(c, loop, 1.0f / 60.0f, nullptr) != 1)
            break;
    }
    return frames;
}

} // namespace

TEST(RaceEnding, AFinishedRaceIsOverThreeSecondsPastTheFinishAndListsItsCars)
{
    OvalRace race;
    RaceContext *c = race.c.c;
    MainLoopState &loop = race.loop;
    double before = 0;
    int frames = frames_to_post_race(c, &loop, &before);
    ASSERT_TRUE(loop.post_race_pending) << frames << " frames";
    EXPECT_EQ(loop.result, 0);
    EXPECT_TRUE(race_is_over(c));
    /* eight steps a frame: the frame that reaches 3 s (180 steps) */
    EXPECT_GE(race_time_since_finish(c), 3.0);
    EXPECT_LT(before, 3.0);
    EXPECT_GE(before, 3.0 - 8.0 / 60.0 - 1e-9);

    QuickRaceInfo listed, placed;
    ASSERT_EQ(race_get_result(c, &listed), 1);
    EXPECT_EQ(listed.entry_count, 2);
    EXPECT_STREQ(listed.course_label, RACE_TEST_COURSE);
    EXPECT_EQ(listed.dry_course, 1);
    EXPECT_EQ(listed.target_times, 0) << "no licence test";
    ASSERT_GE(listed.player_grid, 0);
    ASSERT_LT(listed.player_grid, 2);
    const QuickRaceEntry &me = listed.entries[listed.player_grid];
    EXPECT_STREQ(me.car, RACE_TEST_CAR);
    RaceCarStatus st;
    ASSERT_EQ(race_player_status(c, &st), 1);
    ASSERT_EQ(st.finished, 1);
    EXPECT_EQ(me.grid_time, st.lap_start) << "the total time once finished";
    EXPECT_GT(me.power, 0);
    EXPECT_GT(me.weight, 0);
    const QuickRaceEntry &other = listed.entries[1 - listed.player_grid];
    EXPECT_STREQ(other.car, RACE_TEST_CAR);
    EXPECT_EQ(other.power, me.power) << "the same car";
    EXPECT_EQ(other.weight, me.weight);

    ASSERT_EQ(race_get_result_by_position(c, &placed), 1);
    int32_t position = race_player_position(c);
    ASSERT_GE(position, 0);
    EXPECT_EQ(placed.player_grid, position);
    EXPECT_EQ(placed.entries[position].grid_time, me.grid_time);
    EXPECT_EQ(placed.entries[1 - position].grid_time, other.grid_time);

    const int32_t values[RACE_OFFICIAL_MAX] = {11, 22, 0, 0, 0, 0};
    ASSERT_EQ(race_order_by_place(c, &listed, values), 1);
    EXPECT_EQ(listed.alternative_power[listed.player_grid], 11);
    EXPECT_EQ(listed.alternative_power[1 - listed.player_grid], 22);

    /* the best lap becomes the shown best time only when strictly
     * better; a new entry list sets it back */
    CareerRaceRecord *record = app_career_race();
    ASSERT_GT(st.best_lap, 0);
    for (int32_t shown : {RACE_NO_TIME, st.best_lap + 1, st.best_lap, st.best_lap - 1}) {
        record->shown_best_ms = shown;
        race_record_best_time(c, nullptr, RACE_TEST_COURSE, nullptr);
        EXPECT_EQ(record->shown_best_ms, shown > st.best_lap ? st.best_lap : shown) << shown;
    }
    race_post_prepared_entry_list(c);
    EXPECT_EQ(record->shown_best_ms, RACE_NO_TIME);
    EXPECT_EQ(record->shown_best_speed, 0);

    uint8_t field[RACE_FIELD_MAX];
    EXPECT_EQ(race_field_order(c, field, RACE_FIELD_MAX), 0) << "no phantoms";

    /* a quick race has nothing for the career: recorded at once */
    EXPECT_EQ(race_record_result(c, nullptr, nullptr), 1);
    race_reset_presentation(c);
    EXPECT_FALSE(race_quit_requested(c));
    race_end(c);
    race_end(c);
    EXPECT_EQ(race_get_result(c, &listed), 0) << "no session";
    EXPECT_EQ(race_get_result_by_position(c, &listed), 0);
    EXPECT_EQ(race_order_by_place(c, &listed, values), 0);
}

/* The career's bookkeeping names the last race it started; the recording
 * follows it only for a race prepared as such, and a game state that
 * cannot be written (here: no menu host) fails the recording before
 * anything is kept. */
TEST(RaceEnding, OnlyThePreparedCareerRaceIsRecordedAndAFailedRecordingKeepsNothing)
{
    OvalRace race;
    RaceContext *c = race.c.c;
    MainLoopState &loop = race.loop;
    CareerRaceRecord *record = app_career_race();
    const struct {
        int32_t career_race, licence, mission, championship;
    } stale[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}};
    for (const auto &k : stale) {
        CareerReset::reset();
        record->career_race = k.career_race;
        record->licence = k.licence;
        record->mission = k.mission;
        record->championship = k.championship;
        EXPECT_EQ(race_record_result(c, nullptr, nullptr), 1) << "an arcade race after a career one";
        EXPECT_EQ(record->result_recorded, 0);
    }

    /* the same race prepared as a licence test */
    CareerReset::reset();
    uint8_t row[RACE_ROW_SIZE];
    RaceRequest request = licence_request(race.disc, row, "l0a01");
    std::string msg(256, '\0');
    ASSERT_EQ(race_start_prepared(c, &request, msg.data(), msg.size()), 1) << msg.c_str();
    loop.state = APP_LOOP_LOADING;
    loop.straight_on = 1;
    ASSERT_EQ(race_poll_course_load(c, &loop, nullptr), 1);
    record->licence = 1;
    snprintf(record->licence_code, sizeof record->licence_code, "%s", "l0a01");
    double before = 0;
    testing::internal::CaptureStderr();
    frames_to_post_race(c, &loop, &before);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loop.result, 1);
    EXPECT_NE(err.find("career result could not be recorded\n"), std::string::npos) << err;
    EXPECT_EQ(loop.keep_saved_profile, 1) << "the profile stays as it was saved";
    EXPECT_EQ(record->result_recorded, 0);
    EXPECT_EQ(record->mileage_pending, 0);
    EXPECT_EQ(loop.post_race_pending, 0);

    /* once recorded, or in a replay, there is nothing more to write */
    record->result_recorded = 1;
    EXPECT_EQ(race_record_result(c, nullptr, nullptr), 1);
}

/* A machine test's result by its kind (its laps): kinds 1 and 2 are
 * timed and keep the lower time, the others are speed tests and keep the
 * higher value of the top speed in m/s x
 * 360 rounded down; the same value does not replace the shown one, and
 * a speed of 0 raises nothing. */
TEST(RaceEnding, AMachineTestShowsTheBetterTimeOrTopSpeed)
{
    CareerReset career;
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    const struct {
        int32_t laps;
        uint32_t time;
        float speed;
        int32_t shown_ms, shown_speed, want_ms, want_speed;
    } cases[] = {
        {1, 61234, 50.0f, 70000, 0, 61234, 0},          /* timed */
        {2, 61234, 50.0f, 61234, 0, 61234, 0},          /* timed: equal */
        {5, 61234, 50.0f, RACE_NO_TIME, 0, RACE_NO_TIME, 18000}, /* kind 0: speed */
        {3, 61234, 50.0f, 70000, 17000, 70000, 18000},  /* speed: (180000 + 5) / 10 */
        {3, 61234, 50.0f, 70000, 18000, 70000, 18000},  /* speed: equal */
        {3, 61234, 0.0f, 70000, 0, 70000, 0},           /* speed 0 */
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.laps);
        race_set_mode(c.c, 15);
        race_set_laps(c.c, k.laps);
        std::string msg;
        ASSERT_EQ(start_arcade(c.c, 0, &msg), 1) << msg;
        ASSERT_EQ(race_load_scene(c.c), 1);
        CareerRaceRecord *record = app_career_race();
        record->shown_best_ms = k.shown_ms;
        record->shown_best_speed = k.shown_speed;
        race_record_best_time(c.c, nullptr, RACE_TEST_COURSE, nullptr);
        EXPECT_EQ(record->shown_best_ms, k.shown_ms) << "nothing before the finish";
        uint32_t car = race_session_car_address(race_session_of(c.c), 0);
        guest_set(car, CAR_FINISHED, (uint8_t)1);
        guest_set(car, CAR_BEST_LAP, k.time);
        guest_set(car, CAR_TOP_SPEED, k.speed);
        race_record_best_time(c.c, nullptr, RACE_TEST_COURSE, nullptr);
        EXPECT_EQ(record->shown_best_ms, k.want_ms);
        EXPECT_EQ(record->shown_best_speed, k.want_speed);
    }
}

/* A championship round's points by finishing place; the player scores
 * only when finished, an opponent whether or not it finished, and with
 * phantoms in the field only the official cars score, by their places
 * in the whole field. */
TEST(RaceEnding, ChampionshipPointsGoByPlaceToTheOfficialCars)
{
    const int8_t points[RACE_OFFICIAL_MAX] = {10, 6, 4, 3, 2, -1};
    const struct {
        std::vector<uint8_t> order;
        int finished;
        std::array<int32_t, RACE_OFFICIAL_MAX> totals;
    } cases[] = {
        {{0, 2, 1, 5, 4, 3}, 1, {110, 104, 106, 99, 102, 103}},
        {{0, 2, 1, 5, 4, 3}, 0, {100, 104, 106, 99, 102, 103}},
        {{1, 0, 2, 3, 4, 5}, 1, {106, 110, 104, 103, 102, 99}},
        /* phantoms 6 and 40 take places 0 and 3; places from 6 score nothing */
        {{6, 1, 0, 40, 2, 3, 4, 5}, 1, {104, 106, 102, 99, 100, 100}},
    };
    for (const auto &k : cases) {
        std::array<int32_t, RACE_OFFICIAL_MAX> totals;
        totals.fill(100);
        race_add_round_points(totals.data(), k.order.data(), (int32_t)k.order.size(), k.finished, points);
        EXPECT_EQ(totals, k.totals) << int(k.order[0]) << " finished " << k.finished;
    }
}
