/* The result screen: rows from the standings, the movie's row queries and
 * their trace, the licence result with its title and trophy, and the
 * mission presentation state. */
#include "present/screens/screens_testing.h"
#include "tests/present/screens/screens_support.h"

#include <math.h>

#include <array>

namespace {

/* The cars' standings: order keys, finished flags, times and laps. */
struct Standings : ResultStandings {
    // Owns the text that the base's name pointers refer to. A copied Standings would still point
    // at the source's strings, so each test builds one and passes its address.
    std::vector<std::string> names;
    // Fills the base for n cars, with car 0 named "Car A", car 1 "Car B" and so on. There is no
    // bounds check: n has to fit the base's fixed arrays, and the largest used here is 100.
    Standings(int n)
    {
        // The cast limits the clearing to the plain base part. Clearing the whole object would
        // overwrite the vector, which is already constructed at this point.
        memset(static_cast<ResultStandings *>(this), 0, sizeof(ResultStandings));
        count = n;
        // All the strings are made before any pointer is taken. A growing vector moves its
        // elements, and a short string may keep its characters inside the object, so pointers
        // taken during this loop could dangle.
        for (int i = 0; i < n; i++)
            names.push_back(std::string("Car ") + char('A' + i));
        for (int i = 0; i < n; i++)
            name[i] = names[i].c_str();
    }
    // Sets what the ordering and time text depend on. Lower keys come first, and done = 0 marks a
    // car still driving. The count is untouched, and c is not checked.
    void car(int c, int key, int done, int ms, int lap_count)
    {
        order_key[c] = key;
        finished[c] = done;
        time_ms[c] = ms;
        laps[c] = lap_count;
    }
};

// Sends one movie command by name to the race, mission or licence screen. Pass handled to learn
// whether the screen knew the name, since an unknown name and a command with no answer both give
// STRB_UNDEFINED.
StrbValue command(ResultScreen *s, const char *name, const std::vector<ScreenArg> &args, int *handled = nullptr)
{
    return screen_call(raceui_result_command, s, name, args, handled);
}

// Copies the answer into a std::string, so EXPECT_EQ compares characters rather than pointers. The
// command must answer with a string, as a null pointer can't be converted.
std::string row_time(ResultScreen *s, int row) { return command(s, "cb_gettime", {arg_number(row)}).string; }

// Gives each test its own volume with a race, a mission and a licence movie, and starts it with
// both environment switches cleared.
class ResultTest : public ::testing::Test {
  protected:
    ScreenVolume disc;
    void SetUp() override
    {
        // A switch inherited from the shell would add lines to stderr and break the exact
        // comparisons of captured output.
        fixture_set_env("KIVO_RESULT_TRACE", nullptr);
        fixture_set_env("KIVO_RESULT_STYLE", nullptr);
        // A title is this text followed directly by the number, so the trailing space and hyphen
        // matter: "B Licence " and 5 give "B Licence 5". Only these two keys exist, which lets
        // other licences show the fallback to the bare key.
        disc.add_race_text({{"VXMODE_LICENSE_B", "B Licence "}, {"VXMODE_LICENSE_IA", "IA-"}});
        disc.add("/menu/common/result.strb", movie_with_actions(StrbActions()));
        disc.add("/menu/US/result.strb", movie_with_actions(StrbActions()));
        // Ten frames leave room for the stepping test to see the current frame advance from 1 to
        // 4.
        disc.add("/menu/US/result_license.strb", movie_with_actions(StrbActions(), StrbActions(), 10));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a volume
        // that didn't open.
        ASSERT_NE(disc.open(), nullptr);
    }
    // Runs even when an ASSERT ends the test early, so a switch set by one test can't leak into
    // the next.
    void TearDown() override
    {
        fixture_set_env("KIVO_RESULT_TRACE", nullptr);
        fixture_set_env("KIVO_RESULT_STYLE", nullptr);
    }
};

// One call of the row hook. The car is an index into the standings, not the row's position on the
// screen.
struct RowHit {
    int32_t car;
    float x, y, w, h;
};

// The owner must be the vector of RowHit that was given to the create call. The colour is ignored.
void record_row(void *owner, int32_t car, float x, float y, float w, float h, const uint8_t *)
{
    ((std::vector<RowHit> *)owner)->push_back({car, x, y, w, h});
}

} // namespace

// Keys 4, 0, 1, 0, 3 sort the cars as 1, 3, 2, 4, 0. The first row shows its full time, later
// finishers on the same lap a gap to the leader, and finishers with fewer laps the number of laps
// they are down.
TEST_F(ResultTest, RowsShowFinishersInOrderWithTimesOrLapsDown)
{
    ResultScreen *s = raceui_result_create_race(disc.volume, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    Standings st(5);
    /* cars 1 and 3 share a key and keep car-index order */
    st.car(0, 4, 1, 90000, 3);
    // This is the leader: 83456 ms reads 1'23.456. Car 2 is 1000 ms behind on the same 5 laps,
    // while cars 4 and 0 have 4 and 3 laps and so show +1LAP and +2LAPS.
    st.car(1, 0, 1, 83456, 5);
    st.car(2, 1, 1, 84456, 5);
    // Still driving, yet placed second by its key: the order comes from the key alone, and the
    // finished flag only changes the row's text.
    st.car(3, 0, 0, 0, 4);
    st.car(4, 3, 1, 99000, 4);
    st.player_car = 2;
    raceui_result_update(s, &st, 1.0 / 60.0);
    const char *names[5] = {"Car B", "Car D", "Car C", "Car E", "Car A"};
    const char *times[5] = {" 1'23.456", "Running...", "+0'01.000", "+1LAP", "+2LAPS"};
    for (int i = 0; i < 5; i++) {
        EXPECT_STREQ(command(s, "cb_getname", {arg_number(i)}).string, names[i]) << i;
        EXPECT_EQ(row_time(s, i), times[i]) << i;
    }
    EXPECT_EQ(command(s, "cb_playerrank", {}).number, 2.0);
    EXPECT_EQ(command(s, "cb_EnableExit", {}).number, 0.0);

    /* the last car in: its gap is to the leader's time, exit opens */
    st.car(3, 0, 1, 85000, 5);
    // Car 3 now has the leader's 5 laps, so its gap is a time: 85000 - 83456 = 1544 ms.
    raceui_result_update(s, &st, 1.0 / 60.0);
    EXPECT_EQ(row_time(s, 1), "+0'01.544");
    StrbValue exit = command(s, "cb_EnableExit", {});
    EXPECT_EQ(exit.kind, STRB_BOOLEAN);
    EXPECT_EQ(exit.number, 1.0);
    raceui_result_destroy(s);
}

// Exit opens only when all counted cars have finished, and cb_stable reports a newly finished row
// once. Allowing the exit and requesting it are separate: the request appears only after
// cb_raceexit.
TEST_F(ResultTest, ExitWaitsForEveryCarAndStableAnswersOnce)
{
    ResultScreen *s = raceui_result_create_race(disc.volume, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    Standings st(3);
    st.car(0, 0, 1, 60000, 2);
    st.car(1, 1, 1, 61000, 2);
    st.car(2, 2, 0, 0, 1);
    raceui_result_update(s, &st, 0.0);
    EXPECT_EQ(command(s, "cb_EnableExit", {}).number, 0.0);
    // The first question about a finished row gets true and uses the answer up, so the same
    // question straight after gets false.
    StrbValue stable = command(s, "cb_stable", {arg_number(1)});
    EXPECT_EQ(stable.kind, STRB_BOOLEAN);
    EXPECT_EQ(stable.number, 1.0);
    EXPECT_EQ(command(s, "cb_stable", {arg_number(1)}).number, 0.0);
    /* nothing changes on the next frame */
    raceui_result_update(s, &st, 0.0);
    // Another update with the same standings must not make the row answer true again.
    EXPECT_EQ(command(s, "cb_stable", {arg_number(1)}).number, 0.0);
    st.car(2, 2, 1, 70000, 2);
    raceui_result_update(s, &st, 0.0);
    EXPECT_EQ(command(s, "cb_EnableExit", {}).number, 1.0);
    // Row 2 has only just finished, so its single true answer is still waiting.
    EXPECT_EQ(command(s, "cb_stable", {arg_number(2)}).number, 1.0);
    EXPECT_EQ(raceui_result_exit_requested(s), 0);
    command(s, "cb_raceexit", {});
    EXPECT_EQ(raceui_result_exit_requested(s), 1);
    EXPECT_EQ(raceui_result_retry_chosen(s), 0);
    raceui_result_destroy(s);

    /* the mission result allows leaving from the start */
    ResultScreen *mission = raceui_result_create_mission(disc.volume, nullptr, nullptr);
    ASSERT_NE(mission, nullptr);
    // No update has been made, so the answer can't depend on any standings.
    EXPECT_EQ(command(mission, "cb_EnableExit", {}).number, 1.0);
    raceui_result_destroy(mission);
}

// Checks how odd row arguments are read and which names the race screen knows. Names are matched
// with their case here: CB_GETTIME and PLAY_SOUND are not handled, while cb_gettime and play_sound
// are.
TEST_F(ResultTest, RaceCommandsAndRowsOutOfRange)
{
    ResultScreen *s = raceui_result_create_race(disc.volume, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    Standings st(2);
    // Car 1 stays all zero, so both keys are 0 and car 0 leads by its lower index. Its 1000 ms is
    // the " 0'01.000" expected below.
    st.car(0, 0, 1, 1000, 1);
    raceui_result_update(s, &st, 0.0);
    // NaN, a missing argument and the text "0 " all read as row 0. Rows too low or too high give
    // empty text, but cb_isvisible only asks whether the row is below the count: with 2 cars, 1
    // and -5 are visible and 2 is not.
    const struct {
        const char *name;
        std::vector<ScreenArg> args;
        int handled;
        int kind;
        double number;
        const char *text;
    } cases[] = {
        {"cb_gettime", {arg_number(-1)}, 1, STRB_STRING, 0, ""},
        {"cb_gettime", {arg_number(100)}, 1, STRB_STRING, 0, ""},
        {"cb_gettime", {arg_number(NAN)}, 1, STRB_STRING, 0, " 0'01.000"},
        {"cb_gettime", {arg_text("0 ")}, 1, STRB_STRING, 0, " 0'01.000"},
        {"cb_gettime", {}, 1, STRB_STRING, 0, " 0'01.000"},
        {"cb_getname", {arg_number(1e300)}, 1, STRB_STRING, 0, ""},
        {"cb_stable", {arg_number(500)}, 1, STRB_BOOLEAN, 0, ""},
        {"cb_isvisible", {arg_number(1)}, 1, STRB_BOOLEAN, 1, ""},
        {"cb_isvisible", {arg_number(2)}, 1, STRB_BOOLEAN, 0, ""},
        {"cb_isvisible", {arg_number(-5)}, 1, STRB_BOOLEAN, 1, ""},
        {"isChampionship", {}, 1, STRB_BOOLEAN, 0, ""},
        {"cb_getrank", {arg_number(0)}, 0, STRB_UNDEFINED, 0, ""},
        {"CB_GETTIME", {arg_number(0)}, 0, STRB_UNDEFINED, 0, ""},
        {"PLAY_SOUND", {arg_text("x")}, 0, STRB_UNDEFINED, 0, ""},
        {"play_sound", {}, 1, STRB_UNDEFINED, 0, ""},
    };
    for (const auto &c : cases) {
        // Starting from -1, which no case expects, exposes a call that never writes the flag.
        int handled = -1;
        StrbValue v = command(s, c.name, c.args, &handled);
        EXPECT_EQ(handled, c.handled) << c.name;
        EXPECT_EQ(v.kind, c.kind) << c.name;
        if (c.kind == STRB_STRING)
            EXPECT_STREQ(v.string, c.text) << c.name;
        else
            EXPECT_EQ(v.number, c.number) << c.name;
    }
    raceui_result_destroy(s);
}

TEST_F(ResultTest, SpeedResultsInKilometresOrMiles)
{
    for (int mph = 0; mph < 2; mph++) {
        ResultScreen *s = raceui_result_create_race(disc.volume, nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        Standings st(1);
        // Mode 4 makes the row show the speed instead of a time, so the car's time and laps can
        // stay 0.
        st.mode = 4;
        st.mph = mph;
        st.speed[0] = 30.123f;
        st.car(0, 0, 1, 0, 0);
        raceui_result_update(s, &st, 0.0);
        EXPECT_EQ(row_time(s, 0), mph ? "67.39mph" : "108.45km/h");
        raceui_result_destroy(s);
    }
}

// Follows queries made by the movie's own actions rather than by the test, and checks that the
// trace counts them by command and by row.
TEST_F(ResultTest, MovieQueriesTheRowsAndTheTraceCountsThem)
{
    /* frame 0 asks once; every later frame asks for rows 0 and 1 */
    StrbActions first, later;
    movie_call(first, "visible", "cb_isvisible", {arg_number(0)});
    movie_call(later, "name", "cb_getname", {arg_number(0)});
    movie_call(later, "time", "cb_gettime", {arg_text("1")});
    movie_call(later, "upper", "CB_GETTIME", {arg_number(0)});
    movie_call(later, "rank", "cb_getrank", {arg_number(7)});
    ScreenVolume other;
    other.add("/menu/common/result.strb", movie_with_actions(first, later, 3));
    ASSERT_NE(other.open(), nullptr);

    // Has to be set before the create call, because frame 0 already asks its question there and
    // that query belongs in the totals.
    fixture_set_env("KIVO_RESULT_TRACE", "1");
    ResultScreen *s = raceui_result_create_race(other.volume, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(movie_variable(s->player, "visible").kind, STRB_BOOLEAN);
    // Frame 0 ran before any standings arrived, so there are no rows and even row 0 is hidden.
    EXPECT_EQ(movie_variable(s->player, "visible").number, 0.0);
    Standings st(2);
    st.car(0, 0, 1, 83456, 3);
    st.car(1, 1, 1, 84000, 2);
    raceui_result_update(s, &st, 1.0 / 60.0);
    EXPECT_STREQ(movie_variable(s->player, "name").string, "Car A");
    EXPECT_STREQ(movie_variable(s->player, "time").string, "+1LAP");
    // The upper-case name gets no answer and is also left out of the trace below.
    EXPECT_EQ(movie_variable(s->player, "upper").kind, STRB_UNDEFINED);
    raceui_result_update(s, &st, 1.0 / 60.0);
    // The trace is written by destroy, so capturing starts just before it. Frame 0 makes 1 counted
    // query and each of the two updates 3, giving 7. Row 0 has 1 + 2 = 3 of them. cb_getrank is
    // counted although the screen doesn't handle it.
    testing::internal::CaptureStderr();
    raceui_result_destroy(s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "result trace: total=7 highest=7 getname=2 gettime=2 getrank=2 isvisible=1\n"
              "result trace: row=0 calls=3\n"
              "result trace: row=1 calls=2\n"
              "result trace: row=7 calls=2\n");

    /* a fresh screen starts the counters again */
    s = raceui_result_create_race(disc.volume, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    testing::internal::CaptureStderr();
    raceui_result_destroy(s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "result trace: total=0 highest=-1 getname=0 gettime=0 getrank=0 isvisible=0\n");
}

// Placeholder names count from 1, so "car1" is row 0. Keys 1, 0, 2 put car 1 in that row and car 0
// in the next, which is why the hook receives 1 and then 0.
TEST_F(ResultTest, PlaceholdersReachTheRowHookAndTheStyleLine)
{
    std::vector<RowHit> hits;
    ResultScreen *s = raceui_result_create_race(disc.volume, record_row, &hits);
    ASSERT_NE(s, nullptr);
    Standings st(3);
    st.car(0, 1, 1, 1000, 1);
    st.car(1, 0, 1, 900, 1);
    st.car(2, 2, 1, 1100, 1);
    raceui_result_update(s, &st, 0.0);
    // The switch is set after the screen was made and still takes effect, so it must not be read
    // only at creation.
    fixture_set_env("KIVO_RESULT_STYLE", "1");
    testing::internal::CaptureStderr();
    const uint8_t colour[4] = {1, 2, 3, 4};
    for (const char *name : {"car1", "car2", "car4", "", "car0"})
        raceui_result_place(s, name, 10.5f, 20.0f, 30.25f, 8.0f, colour);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "style ext: name=car1 at=0 x=10.50 y=20.00 w=30.25 h=8.00\n"
              "style ext: name=car2 at=1 x=10.50 y=20.00 w=30.25 h=8.00\n"
              "style ext: name=car4 at=3 x=10.50 y=20.00 w=30.25 h=8.00\n"
              "style ext: name= at=-1 x=10.50 y=20.00 w=30.25 h=8.00\n"
              "style ext: name=car0 at=-1 x=10.50 y=20.00 w=30.25 h=8.00\n");
    // Five style lines but two hook calls: "car4" is row 3 of a 3-car result, and "" and "car0"
    // name no row at all (-1).
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].car, 1);
    EXPECT_EQ(hits[1].car, 0);
    EXPECT_EQ(hits[1].w, 30.25f);
    raceui_result_destroy(s);
}

// Runs the licence code through to the title and the level through to the prize. Unlike the race
// commands, these names are matched without regard to case, as the mixed spellings of the calls
// show.
TEST_F(ResultTest, LicenceTitleTimeDifferenceAndPrize)
{
    // The code may have other text around it: "xxlia03x" gives IA and 3. Leading zeros are
    // dropped, no digits count as 0, and an unknown or null code gives an empty title. Only the
    // level 0 case shows a difference, 65000 - 60000 = 5000 ms; level 1 has a reference too but
    // shows none.
    const struct {
        int32_t level;
        uint32_t time, reference;
        const char *code;
        const char *title, *time_text, *difference;
        double prize;
    } cases[] = {
        {1, 83456, 80000, "l0b05", "B Licence 5\n", "1'23.456", "", 0},
        {0, 65000, 60000, "xxlia03x", "IA-3\n", "1'05.000", "+0'05.000", 3},
        {3, 1000, 0, "l0a12", "VXMODE_LICENSE_A12\n", "0'01.000", "", 1},
        {5, 1000, 0, "lib", "VXMODE_LICENSE_IB0\n", "0'01.000", "", 2},
        {-1, RACEUI_NO_TIME, 0, "l0sabcdefgh", "", "\x7f\x7f'\x7f\x7f.\x7f\x7f\x7f", "", 3},
        {6, 0, 0, nullptr, "", "0'00.000", "", 3},
        {2, 0, 0, "zzz01", "", "0'00.000", "", 0},
        {4, 0, 0, "l0s", "VXMODE_LICENSE_S0\n", "0'00.000", "", 2},
    };
    for (const auto &c : cases) {
        ResultScreen *s = raceui_result_create_licence(disc.volume, c.level, c.time, c.code, c.reference, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(command(s, "getTitle", {}).string, c.title) << c.code;
        EXPECT_STREQ(command(s, "GETTIME", {}).string, c.time_text) << c.code;
        EXPECT_STREQ(command(s, "gettimedif", {}).string, c.difference) << c.code;
        StrbValue prize = command(s, "PrizeLevel", {});
        EXPECT_EQ(prize.kind, STRB_NUMBER);
        EXPECT_EQ(prize.number, c.prize) << c.level;
        raceui_result_destroy(s);
    }
}

// Any exit_menu call requests the exit, whatever its argument. Retry is chosen only by the exact
// lower-case text "retry".
TEST_F(ResultTest, LicenceCommandsAndExit)
{
    const struct {
        std::vector<ScreenArg> args;
        int retry;
    } cases[] = {
        {{arg_text("retry")}, 1},
        {{arg_text("RETRY")}, 0},
        {{arg_number(1)}, 0},
        {{}, 0},
    };
    for (const auto &c : cases) {
        ResultScreen *s = raceui_result_create_licence(disc.volume, 1, 1000, "l0b01", 0, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(raceui_result_retry_chosen(s), 0);
        int handled = 0;
        StrbValue v = command(s, "exit_menu", c.args, &handled);
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(v.kind, STRB_UNDEFINED);
        EXPECT_EQ(raceui_result_exit_requested(s), 1);
        EXPECT_EQ(raceui_result_retry_chosen(s), c.retry);
        /* every other name counts as handled */
        command(s, "NoSuchCommand", {}, &handled);
        EXPECT_EQ(handled, 1);
        // EXPECT_STREQ tells a null pointer from empty text, so the answer has to be a real, empty
        // string.
        EXPECT_STREQ(command(s, "GETLECTURE", {}).string, "");
        raceui_result_destroy(s);
    }
}

// The movie ignores the frame time it is given. The first update leaves it on frame 1, and each
// later one moves it a single frame, whether 5, 0 or 0.5 seconds are passed.
TEST_F(ResultTest, LicenceMovieHoldsItsFirstUpdateThenStepsAtSixtieths)
{
    ResultScreen *s = raceui_result_create_licence(disc.volume, 2, 1000, "l0b01", 0, nullptr);
    ASSERT_NE(s, nullptr);
    Standings st(0);
    const double frame_times[] = {5.0, 5.0, 0.0, 0.5};
    const int frames[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; i++) {
        raceui_result_update(s, &st, frame_times[i]);
        EXPECT_EQ(movie_variable(s->player, "_currentframe").number, frames[i]) << i;
    }
    raceui_result_destroy(s);
}

namespace {

// Shared by both hooks, because the screen has one owner pointer for them. It must outlive the
// screen.
struct TrophyLog {
    std::vector<TrophyPose> poses;
    std::vector<std::array<float, 4>> screens;
};

// Stores a copy of the pose, so the first can still be compared after the second placeholder has
// moved the trophy on.
void record_trophy(void *owner, const TrophyPose *pose) { ((TrophyLog *)owner)->poses.push_back(*pose); }
void record_screen(void *owner, float x, float y, float w, float h)
{
    ((TrophyLog *)owner)->screens.push_back({x, y, w, h});
}

} // namespace

// The motion is driven by drawing the placeholder, not by the update. The first pose holds the
// untouched start values, and the second shows two steps of 1/120 s.
TEST_F(ResultTest, LicenceTrophyMovesTwoHalfStepsPerPlaceholder)
{
    TrophyLog log;
    ResultScreen *s = raceui_result_create_licence(disc.volume, 3, 1000, "l0a01", 0, &log);
    ASSERT_NE(s, nullptr);
    raceui_result_set_trophy_hook(s, record_trophy);
    raceui_result_set_screen_hook(s, record_screen);
    Standings st(0);
    raceui_result_update(s, &st, 0.0);
    raceui_result_place(s, "screen", 1, 2, 3, 4, nullptr);
    raceui_result_place(s, "trophy", 0, 0, 0, 0, nullptr);
    raceui_result_place(s, "trophy", 0, 0, 0, 0, nullptr);
    ASSERT_EQ(log.screens.size(), 1u);
    EXPECT_EQ(log.screens[0][2], 3.0f);
    ASSERT_EQ(log.poses.size(), 2u);
    EXPECT_EQ(log.poses[0].kind, 1);
    EXPECT_FLOAT_EQ(log.poses[0].z, -0.5f);
    EXPECT_FLOAT_EQ(log.poses[0].angles[1], 180.0f);
    EXPECT_FLOAT_EQ(log.poses[0].opacity, 0.0f);
    /* opacity eases to 1 at rate 1: 1/120, then 1/120 + (1 - 1/120)/120 */
    EXPECT_NEAR(log.poses[1].opacity, 1.0f / 120 + (1.0f - 1.0f / 120) / 120, 1e-6);
    /* channel 7 (1000 toward 60 at rate 1.2) becomes channel 4's bias
     * before channel 4 moves: 180 + 990.6 / 120 = 188.255, then again */
    float c7 = 1000.0f + (60.0f - 1000.0f) * 1.1999999f / 120.0f;
    float c4 = 180.0f + c7 / 120.0f;
    // The second half step repeats the same order. Channel 7 falls from 990.6 to 990.6 - 930.6 *
    // 0.01 = 981.294, and adding 981.294 / 120 brings the angle to about 196.432. Moving channel 4
    // first would use the old bias and miss the tolerance.
    c7 += (60.0f - c7) * 1.1999999f / 120.0f;
    c4 += c7 / 120.0f;
    EXPECT_NEAR(log.poses[1].angles[1], c4, 1e-3);
    // Depth eases from -0.5 toward -2.5 at rate 0.5. The first half step adds -2 * 0.5 / 120,
    // about -0.00833, and the second slightly less because the remaining distance has shrunk,
    // ending near -0.51663.
    EXPECT_NEAR(log.poses[1].z, -0.5f + (-2.0f * 0.5f / 120) + (-2.5f - (-0.5f - 1.0f / 120)) * 0.5f / 120, 1e-6);
    raceui_result_destroy(s);

    /* a failed attempt shows no trophy */
    TrophyLog none;
    // Level 0 is the failed attempt: the hook isn't called at all, rather than called with an
    // invisible pose.
    s = raceui_result_create_licence(disc.volume, 0, 1000, "l0a01", 0, &none);
    ASSERT_NE(s, nullptr);
    raceui_result_set_trophy_hook(s, record_trophy);
    raceui_result_place(s, "trophy", 0, 0, 0, 0, nullptr);
    EXPECT_TRUE(none.poses.empty());
    raceui_result_destroy(s);
}

TEST(ResultTrophy, StartValuesByLevel)
{
    // Levels 1 and 2 share one set of start values, and levels 0 and 4 another. Level 3 alone
    // starts channel 7 at 1000, the fast spin that the trophy test traces.
    const struct {
        int32_t level;
        float c4, c3, c3_rate, c7, c7_rate, c2_rate;
    } cases[] = {
        {1, -22.5f, 0, 0, 0, 0.5f, 0.35f},
        {2, -22.5f, 0, 0, 0, 0.5f, 0.35f},
        {3, 180.0f, 0, 0, 1000.0f, 1.1999999f, 0.5f},
        {4, 270.0f, -180.0f, 1.5f, 0, 3.0f, 0.5f},
        {0, 270.0f, -180.0f, 1.5f, 0, 3.0f, 0.5f},
    };
    for (const auto &c : cases) {
        TrophyMotion m;
        // Fills the memory with a non-zero pattern first, so a field that init forgets can't pass
        // as the expected 0.
        memset(&m, 0x55, sizeof(m));
        raceui_trophy_motion_init(&m, c.level);
        EXPECT_EQ(m.channel[4].value, c.c4) << c.level;
        EXPECT_EQ(m.channel[3].value, c.c3) << c.level;
        EXPECT_EQ(m.channel[3].rate, c.c3_rate) << c.level;
        EXPECT_EQ(m.channel[7].value, c.c7) << c.level;
        EXPECT_EQ(m.channel[7].rate, c.c7_rate) << c.level;
        EXPECT_EQ(m.channel[2].rate, c.c2_rate) << c.level;
        EXPECT_EQ(m.channel[2].target, -2.5f);
        EXPECT_EQ(m.channel[9].target, 1.0f);
        EXPECT_EQ(m.channel[5].bias, 0.0f);
    }
}

// A screen whose movie can't be loaded is returned as null. The half-made screen still goes
// through its normal end, which is why each failure also prints an empty trace when the trace is
// on.
TEST_F(ResultTest, MissingMoviesAndTexts)
{
    ScreenVolume empty;
    ASSERT_NE(empty.open(), nullptr);
    fixture_set_env("KIVO_RESULT_TRACE", "1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(raceui_result_create_race(empty.volume, nullptr, nullptr), nullptr);
    EXPECT_EQ(raceui_result_create_mission(empty.volume, nullptr, nullptr), nullptr);
    EXPECT_EQ(raceui_result_create_licence(empty.volume, 1, 0, "l0b01", 0, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "strb: cannot read /menu/common/result.strb\n"
              "result trace: total=0 highest=-1 getname=0 gettime=0 getrank=0 isvisible=0\n"
              "strb: cannot read /menu/US/result.strb\n"
              "result trace: total=0 highest=-1 getname=0 gettime=0 getrank=0 isvisible=0\n"
              "strb: cannot read /menu/US/result_license.strb\n"
              "result trace: total=0 highest=-1 getname=0 gettime=0 getrank=0 isvisible=0\n");
    fixture_set_env("KIVO_RESULT_TRACE", nullptr);

    /* a broken movie is refused the same way; no text table gives bare keys */
    ScreenVolume broken;
    std::vector<uint8_t> cut = movie_with_actions(StrbActions());
    // The file is present but too short to be a whole movie. It gives the same message as an
    // absent one.
    cut.resize(100);
    broken.add("/menu/common/result.strb", cut);
    broken.add("/menu/US/result_license.strb", movie_with_actions(StrbActions()));
    ASSERT_NE(broken.open(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(raceui_result_create_race(broken.volume, nullptr, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "strb: cannot read /menu/common/result.strb\n");
    // This volume has no text table, and that isn't an error: the screen is made and the title
    // falls back to the key plus 7.
    ResultScreen *s = raceui_result_create_licence(broken.volume, 1, 0, "l0b07", 0, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(command(s, "GETTITLE", {}).string, "VXMODE_LICENSE_B7\n");
    raceui_result_destroy(s);

    /* null screens and standings */
    raceui_result_update(nullptr, nullptr, 1.0);
    raceui_result_draw(nullptr);
    raceui_result_key(nullptr, 13);
    raceui_result_confirm(nullptr);
    raceui_result_destroy(nullptr);
    // With no screen, both questions answer 0, so a caller may ask without checking first.
    EXPECT_EQ(raceui_result_exit_requested(nullptr), 0);
    EXPECT_EQ(raceui_result_retry_chosen(nullptr), 0);
}

TEST(ResultStandingsLimits, CountsOutsideTheRowsAreClamped)
{
    ScreenVolume disc;
    disc.add("/menu/common/result.strb", movie_with_actions(StrbActions()));
    ASSERT_NE(disc.open(), nullptr);
    ResultScreen *s = raceui_result_create_race(disc.volume, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    Standings st(100);
    for (int i = 0; i < 100; i++)
        st.car(i, 99 - i, 1, 1000 + i, 1);
    // Far more than the arrays hold. The screen must stop at 100 rows and not read past the end of
    // the standings.
    st.count = 5000;
    raceui_result_update(s, &st, 0.0);
    EXPECT_EQ(s->row_count, 100);
    EXPECT_EQ(command(s, "cb_getname", {arg_number(0)}).string, st.names[99]);
    EXPECT_EQ(command(s, "cb_isvisible", {arg_number(99)}).number, 1.0);
    EXPECT_EQ(command(s, "cb_EnableExit", {}).number, 1.0);
    // A negative count is treated as no cars, so even row 0 is hidden.
    st.count = -3;
    raceui_result_update(s, &st, 0.0);
    EXPECT_EQ(command(s, "cb_isvisible", {arg_number(0)}).number, 0.0);
    raceui_result_destroy(s);
}

TEST(MissionState, StepAndEvents)
{
    EXPECT_EQ(raceui_mission_state_step(2), 3);
    // Only state 2 moves on by itself. Others, including the out-of-range -1, come back unchanged.
    for (int32_t s : {0, 1, 3, -1})
        EXPECT_EQ(raceui_mission_state_step(s), s);

    struct Event {
        int16_t id;
        int32_t value;
    };
    // Event 5 with value 0 gives state 1 and event 10 gives state 2, but only if the id's pending
    // byte is set. Entries apply in order, so with both the later one wins. A count of 0 or 257
    // leaves the state alone.
    const struct {
        std::vector<Event> events;
        uint8_t pending5, pending10;
        int32_t count_override; /* -1: the entries' count */
        int32_t state, result;
    } cases[] = {
        {{{5, 0}}, 1, 0, -1, 0, 1},
        {{{5, 0}}, 0, 0, -1, 0, 0},
        {{{5, 3}}, 1, 0, -1, 0, 0},
        {{{5, 0}, {10, 0}}, 1, 1, -1, 0, 2},
        {{{10, 0}}, 0, 0, -1, 1, 1},
        {{{10, 0}}, 0, 1, -1, 2, 2},
        {{{10, 0}}, 0, 1, 0, 0, 0},
        {{{10, 0}}, 0, 1, 257, 0, 0},
    };
    for (const auto &c : cases) {
        // Builds the list as raw bytes: 8-byte entries from offset 8, one pending byte per id from
        // 2056, and the count at 2084. 256 entries end exactly at 8 + 256 * 8 = 2056, so 257 would
        // run into the pending bytes.
        std::vector<uint8_t> list(2088, 0);
        for (size_t i = 0; i < c.events.size(); i++) {
            // Each entry has a 2-byte id at its start and a 4-byte value at offset 4. The two
            // bytes between stay 0.
            memcpy(&list[8 + i * 8], &c.events[i].id, 2);
            memcpy(&list[8 + i * 8 + 4], &c.events[i].value, 4);
        }
        list[2056 + 5] = c.pending5;
        list[2056 + 10] = c.pending10;
        int32_t count = c.count_override >= 0 ? c.count_override : (int32_t)c.events.size();
        memcpy(&list[2084], &count, 4);
        EXPECT_EQ(raceui_mission_state_from_events(list.data(), c.state), c.result);
    }
    // Without a list there are no events, so the given state is returned.
    EXPECT_EQ(raceui_mission_state_from_events(nullptr, 1), 1);
}
