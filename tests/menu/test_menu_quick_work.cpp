/* The quick-race block and the MQuickWork object of the quick-race pages:
 * what a page reads before and after a race, the prizes shown once per
 * result, target times as text, and the quick tune handed back. */
#include "menu_cars_support.h"

#include <cmath>
#include <cstddef>

namespace {

// The tests hand the quick-race block and race results to the menu_set_* functions, then call
// MQuickWork in the script host and compare its members and natives as text. Several of these
// setters take no host, so the state they fill outlives a host and the fixture resets it on both
// sides of a test. A later work() call brings the object up to date with a block, result or specs
// set since the last one. The object keeps some members a page has written, so a test of seeding
// must set a new block first.
class MenuQuickWorkTest : public MenuCarsTest {
  protected:
    void SetUp() override
    {
        MenuCarsTest::SetUp();
        // The block can be set before a career is open, so it must be empty here, after the base
        // set-up and before the test body runs.
        menu_reset_quick_race();
    }

    void TearDown() override
    {
        MenuCarsTest::TearDown();
        // Cleared after the host is gone, so the next fixture does not start with this test's
        // block, prize or best times.
        menu_reset_quick_race();
    }

    /* two cars on the grid, the player last */
    static QuickRaceInfo grid()
    {
        // Zeroing matters to the tests: race_label stays empty, and alternative_values,
        // target_times, can_load_ghost and can_replay stay off until a test turns them on.
        QuickRaceInfo info = {};
        strcpy(info.course_label, "course_a");
        info.entry_count = 2;
        info.player_grid = 1;
        // The values are car code, colour index, power, weight and grid time. Entry 0 therefore
        // answers getPower with 300, getWeight with 1200 and getGridTime with 1500.
        info.entries[0] = {"car_b", 1, 300, 1200, 1500};
        info.entries[1] = {"car_a", 7, 280, 1300, 0};
        info.tire_type = 3;
        info.gear_top_speed = 250;
        info.gear_top_speed_min = 180;
        info.gear_top_speed_max = 320;
        info.laps = 5;
        info.course_length = 4100;
        info.prize = 1000;
        info.grand_prize = 9000;
        info.session_number = 2;
        // The figures differ from entry 0's 300 and 1200, so a getter that reads the wrong table
        // shows at once. They stay unread while alternative_values is 0.
        info.alternative_power[0] = 999;
        info.alternative_weight[0] = 888;
        return info;
    }

    // Calls MQuickWork as a script would. The same object comes back from a repeated call, so a
    // test may keep the pointer and call work() again just to refresh the members.
    AdhocObject *work()
    {
        AdhocValue out;
        EXPECT_EQ(call(path({"main", "menu"}), "MQuickWork", {}, &out), 0);
        return adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    }


    // Writes a member the way a page's script would, which lets a test check whether the next
    // refresh keeps or replaces it.
    void set(AdhocObject *object, const char *name, const AdhocValue &v) { adhoc_set_member(host->vm, object, name, &v); }
};

// Pins byte offsets and sizes, so a field added or widened in the middle of the block fails here.
// The numbers also fix the entry count: entries start at 40 and 40 + 6 * 48 = 328, where tire_type
// begins.
TEST_F(MenuQuickWorkTest, TheBlockKeepsItsFieldsInOrder)
{
    const struct {
        size_t at, expected;
    } fields[] = {
        {offsetof(QuickRaceInfo, entry_count), 32},   {offsetof(QuickRaceInfo, entries), 40},
        {offsetof(QuickRaceInfo, tire_type), 328},    {offsetof(QuickRaceInfo, race_label), 360},
        {offsetof(QuickRaceInfo, prize), 400},        {offsetof(QuickRaceInfo, alternative_power), 424},
        {offsetof(QuickRaceInfo, target_times), 472}, {offsetof(QuickRaceInfo, gold_ms), 484},
        {sizeof(QuickRaceEntry), 48},                 {sizeof(QuickRaceInfo), 496},
    };
    for (const auto &f : fields)
        EXPECT_EQ(f.at, f.expected);
}

TEST_F(MenuQuickWorkTest, PagesReadTheGridAndTheCourse)
{
    QuickRaceInfo info = grid();
    // Set before open_career on purpose: the block must be held apart from the script host that
    // later reads it.
    menu_set_quick_race_info(&info);
    menu_set_quick_best_time(61234);
    menu_set_quick_best_speed(287);
    // Any value other than 0 or 1 would do here; 5 must reach the page as the flag "1".
    menu_set_quick_can_save_ghost(5);
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *w = work();
    ASSERT_NE(w, nullptr);
    // A second call must refresh the existing object instead of making another, or pages holding
    // the first one would read stale members.
    EXPECT_EQ(work(), w);
    const struct {
        const char *member, *value;
    } members[] = {
        {"courseLabel", "course_a"}, {"numberOfEntries", "2"}, {"playerGridNumber", "1"}, {"Laps", "5"},
        {"CourseLength", "4100"},    {"raceLabel", ""},        {"SessionNumber", "2"},    {"prize", "1000"},
        {"GrandPrize", "9000"},      {"BestTime", "61234"},    {"BestMaxSpeed", "287"},   {"canSaveGhost", "1"},
        {"QuickTuneGearMaxSpeedMin", "180"}, {"QuickTuneGearMaxSpeedMax", "320"}, {"selectedCommand", ""},
        {"cursorPosition", "0"},     {"IsAUvid", "0"},         {"CanLogger", "0"},
        /* the player's car_a: category 101 % 100, the row's year */
        {"carCategory", "1"},        {"carYear", "1999"},      {"goldTime", "(none)"},
    };
    // goldTime reads "(none)" because grid() leaves target_times at 0; TargetTimesAsText covers
    // the case where it is set.
    for (const auto &m : members)
        EXPECT_EQ(member_text(w, m.member), m.value) << m.member;
    // Checks that the member exists without pinning its value.
    EXPECT_NE(member_text(w, "driveTrainType"), "(none)");
    // The block's course also has to appear on the game object as course_code, not just on
    // MQuickWork.
    EXPECT_EQ(as_text(member(game(), "course_code")), "course_a");

    // Indices are converted before the lookup: 1.7 is cut to 1 and gives 280, and NaN becomes 0
    // and gives 300. Text is not converted, so "1" answers 0 like the out-of-range indices -1 and
    // 6. Index 2 lies inside the array but past entry_count, and its zeroed entry answers 0 as
    // well.
    const struct {
        const char *native;
        AdhocValue index;
        const char *answer;
    } getters[] = {
        {"getPower", integer(1), "280"},         {"getPower", num(1.7), "280"},
        {"getPower", integer(6), "0"},           {"getPower", integer(2), "0"},
        {"getPower", integer(-1), "0"},          {"getPower", text("1"), "0"},
        {"getWeight", integer(0), "1200"},       {"getTireType", integer(1), "3"},
        {"getTireType", integer(4), "0"},        {"getGridTime", integer(0), "1500"},
        {"getGridCarName", integer(1), "Full A"}, {"getGridCarName", integer(3), ""},
        {"getPower", num(std::nan("")), "300"},
    };
    for (const auto &g : getters)
        EXPECT_EQ(answer_of(w, g.native, {g.index}), g.answer) << g.native << " " << as_text(g.index);
    // A missing argument is not taken as index 0, which would have answered 300.
    EXPECT_EQ(answer_of(w, "getPower", {}), "0");

    /* the alternative tables */
    info.alternative_values = 1;
    // With alternative_values set, index 0 must answer 999 in place of 300 and 888 in place of
    // 1200.
    menu_set_quick_race_info(&info);
    work();
    EXPECT_EQ(answer_of(w, "getPower", {integer(0)}), "999");
    EXPECT_EQ(answer_of(w, "getWeight", {integer(0)}), "888");

    /* no block: empty labels, no entries */
    menu_set_quick_race_info(nullptr);
    // The null block needs this refresh to reach the members. The object itself stays, so w is
    // still the right pointer for the checks below.
    work();
    EXPECT_EQ(member_text(w, "courseLabel"), "");
    EXPECT_EQ(member_text(w, "raceLabel"), "");
    EXPECT_EQ(member_text(w, "numberOfEntries"), "0");
    EXPECT_EQ(answer_of(w, "getGridCarName", {integer(0)}), "");
}

TEST_F(MenuQuickWorkTest, TargetTimesAsText)
{
    ASSERT_NE(open_career(), nullptr);
    // 3723456 ms is 1 h + 2 min + 3 s + 456 ms, giving 1:02'03.456. The hour part appears from
    // 3600000 ms on, and minutes are padded to two digits only when it does. The last row would be
    // 99:59'59.999; its digits are replaced by the byte 0x7F and the hour part is dropped.
    const struct {
        int32_t ms;
        const char *text;
    } cases[] = {
        {3723456, "1:02'03.456"},
        {59999, "0'59.999"},
        {0, "0'00.000"},
        {3600000, "1:00'00.000"},
        {359999999, "\x7F\x7F'\x7F\x7F.\x7F\x7F\x7F"},
    };
    for (const auto &c : cases) {
        QuickRaceInfo info = grid();
        // Without this flag the time members are not filled in, as the "(none)" for goldTime in
        // PagesReadTheGridAndTheCourse shows.
        info.target_times = 1;
        info.can_load_ghost = 1;
        info.gold_ms = c.ms;
        // Silver stays fixed while gold and bronze take the case's time, so a mix-up between the
        // three fields would be noticed. 61000 ms is 1'01.000.
        info.silver_ms = 61000;
        info.bronze_ms = c.ms;
        menu_set_quick_race_info(&info);
        AdhocObject *w = work();
        EXPECT_EQ(member_text(w, "goldTime"), c.text) << c.ms;
        EXPECT_EQ(member_text(w, "silverTime"), "1'01.000");
        EXPECT_EQ(member_text(w, "bronzeTime"), c.text);
        EXPECT_EQ(member_text(w, "canLoadGhost"), "1");
    }
}

TEST_F(MenuQuickWorkTest, PrizesAreShownOncePerResult)
{
    QuickRaceInfo info = grid();
    menu_set_quick_race_info(&info);
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *w = work();
    EXPECT_EQ(member_text(w, "prize"), "1000");
    set(w, "prize", integer(5));
    // No new result has arrived, so the refresh must leave the page's 5 alone; writing the block's
    // 1000 again would show the prize twice.
    work();
    EXPECT_EQ(member_text(w, "prize"), "5");

    // A result carries its own prize. It replaces both the page's 5 and the 1000 of the block, and
    // marks the session as finished.
    menu_set_quick_session_result(host, 3, 777);
    work();
    EXPECT_EQ(member_text(w, "prize"), "777");
    EXPECT_EQ(member_text(w, "IsSessionFinished"), "1");
    set(w, "prize", integer(5));
    // New specs for the player make the next refresh write the prize again, so 777 returns over
    // the 5. The figures land in entry 1 because grid() has player_grid 1, replacing 280 and 1300.
    menu_set_player_entry_specs(310, 1250);
    work();
    EXPECT_EQ(member_text(w, "prize"), "777");
    EXPECT_EQ(answer_of(w, "getPower", {integer(1)}), "310");
    EXPECT_EQ(answer_of(w, "getWeight", {integer(1)}), "1250");
}

TEST_F(MenuQuickWorkTest, QuickTuneSeedsFromTheOptionsOncePerBlock)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *option = path({"main", "game", "option"});
    ASSERT_NE(option, nullptr);
    AdhocValue kept;
    // Keeps a value naming the option object, since the member is removed further down and then
    // put back from here.
    adhoc_make_object_value(&kept, option);
    // Automatic gear 1 or missing gives transmission 0, and 0 gives 1. For the assist, TCS off
    // gives 0 whatever ASM says; with TCS on, ASM decides between 2 and 1. A missing TCS counts as
    // on and a missing ASM as off, so {1, -1, -1} ends at assist 1.
    const struct {
        int automatic_gear, tcs, asm_on; /* -1: missing */
        int32_t transmission, assist;
    } cases[] = {
        {1, 1, 1, 0, 2}, {0, 1, 1, 1, 2}, {1, 1, 0, 0, 1}, {1, 0, 1, 0, 0},
        {1, -1, 1, 0, 2}, {1, -1, -1, 0, 1}, {-1, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const struct {
            const char *name;
            int value;
        } options[] = {{"automatic_gear", c.automatic_gear}, {"assist_tcs", c.tcs}, {"assist_asm", c.asm_on}};
        for (const auto &o : options) {
            // Absent and 0 are different cases: a missing assist_tcs counts as on while a stored 0
            // turns it off, so the member really has to go.
            if (o.value < 0)
                adhoc_remove_member(host->vm, option, o.name);
            else
                set(option, o.name, integer(o.value));
        }
        QuickRaceInfo info = grid();
        // The options are read once per block. Without a fresh block the second round would still
        // show the first round's transmission and assist.
        menu_set_quick_race_info(&info);
        AdhocObject *w = work();
        EXPECT_EQ(member_text(w, "QuickTuneTransmission"), std::to_string(c.transmission)) << c.automatic_gear;
        EXPECT_EQ(member_text(w, "QuickTuneDrivingAssist"), std::to_string(c.assist)) << c.tcs << c.asm_on;
    }
    /* without an option object: transmission 0, TCS on */
    adhoc_remove_member(host->vm, game(), "option");
    QuickRaceInfo info = grid();
    // Needed again, so that the seeding runs a second time now that the option object is gone.
    menu_set_quick_race_info(&info);
    AdhocObject *w = work();
    EXPECT_EQ(member_text(w, "QuickTuneTransmission"), "0");
    EXPECT_EQ(member_text(w, "QuickTuneDrivingAssist"), "1");
    set(game(), "option", kept);

    /* the page's choices survive a refresh without a new block */
    set(w, "IsQuickTuned", integer(1));
    set(w, "QuickTunePowerLevel", integer(-10));
    set(w, "QuickTuneDrivingAssist", num(2.9));
    set(w, "QuickTuneWeightLevel", text("5"));
    // No block was set since the page wrote its choices, so this refresh must not seed over them.
    work();
    MenuQuickTune tune = {};
    ASSERT_EQ(menu_get_quick_tune(host, &tune), 1);
    // In order: the tuned flag, power -10, weight 0 because the text "5" is not taken as a number,
    // two tyre values from tire_type 3, gear speed 250, transmission 0 and assist 2, cut from 2.9.
    // The memcmp needs MenuQuickTune to start with eight packed 32-bit values in this order.
    const int32_t expected[8] = {1, -10, 0, 3, 3, 250, 0, 2};
    EXPECT_EQ(memcmp(&tune, expected, sizeof expected), 0)
        << tune.is_tuned << " " << tune.power_level << " " << tune.weight_level << " " << tune.front_tire << " "
        << tune.gear_top_speed << " " << tune.driving_assist;
    // The first read consumed the tuned flag, so one tune is reported once; the levels themselves
    // stay readable.
    ASSERT_EQ(menu_get_quick_tune(host, &tune), 1);
    EXPECT_EQ(tune.is_tuned, 0);
    EXPECT_EQ(tune.power_level, -10);
}

TEST_F(MenuQuickWorkTest, WithoutTheObjectThereIsNoQuickTune)
{
    // work() is left out here, so no MQuickWork object exists when the tune is asked for. That and
    // a null host both give 0 instead of a tune of zeros.
    ASSERT_NE(open_career(), nullptr);
    MenuQuickTune tune = {};
    EXPECT_EQ(menu_get_quick_tune(host, &tune), 0);
    EXPECT_EQ(menu_get_quick_tune(nullptr, &tune), 0);
}

TEST_F(MenuQuickWorkTest, LoggerNeedsDataAReplayAndNoTargetRefusal)
{
    ASSERT_NE(open_career(), nullptr);
    // Logger data and can_replay are both required. logger_disabled counts only together with
    // target_times: {1, 1, 0, 1} still allows the logger, while {1, 1, 1, 1} refuses it.
    const struct {
        int logger, replay, targets, disabled;
        const char *can;
    } cases[] = {
        {1, 1, 0, 1, "1"}, {1, 1, 1, 1, "0"}, {1, 1, 1, 0, "1"}, {0, 1, 0, 0, "0"}, {1, 0, 0, 0, "0"},
    };
    for (const auto &c : cases) {
        QuickRaceInfo info = grid();
        info.can_replay = c.replay;
        info.target_times = c.targets;
        info.logger_disabled = c.disabled;
        menu_set_quick_race_info(&info);
        LoggerTrace trace = {};
        // A trace with samples in it, so that the logger cases differ just in whether sources are
        // handed over.
        trace.sample_count = 10;
        MenuLoggerSources sources = {};
        sources.trace_a = &trace;
        menu_set_logger_data(c.logger ? &sources : nullptr);
        EXPECT_EQ(member_text(work(), "CanLogger"), c.can) << c.logger << c.replay << c.targets << c.disabled;
    }
    // The traces were locals of the loop, so the logger data is unset before the test ends.
    menu_set_logger_data(nullptr);
}

TEST_F(MenuQuickWorkTest, ColourChipsOfAnEntry)
{
    const std::string root = "/specdb/VX8_US2560/";
    // Row 100 is car_a and points at variation row 5. Rows 5 and 6 below are its two colours,
    // which colour indices 0 and 1 select.
    volume.add_path(root + "CAR_VARIATION_american.dbt", fixture_vxdb(8, {{100, RowBytes(8).u32(0, 5).b}}), false);
    RowBytes red(52), blue(52);
    // Chips are groups of four bytes from offset 36, returned divided by 255: 255, 51, 0, 0
    // becomes 1.0, 0.2, 0, 0, and the next group 0, 0, 255, 1 ends with 1/255.
    red.u32(0, 0).u32(4, 1).u8(36, 255).u8(37, 51).u8(38, 0).u8(39, 0).u8(40, 0).u8(41, 0).u8(42, 255).u8(43, 1);
    blue.u32(0, 0).u32(4, 2).u8(36, 0).u8(37, 0).u8(38, 255).u8(39, 2);
    volume.add_path(root + "VARIATIONamerican.dbt", fixture_vxdb(52, {{5, red.b}, {6, blue.b}}), false);
    QuickRaceInfo info = grid();
    menu_set_quick_race_info(&info);
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *w = work();
    const struct {
        int32_t color_index, entry;
        float first[4], second[4];
    } cases[] = {
        /* car_a's colour 7 is past its two colours: the first one */
        {7, 1, {1.0f, 0.2f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1 / 255.0f}},
        {1, 1, {0.0f, 0.0f, 1.0f, 2 / 255.0f}, {0, 0, 0, 0}},
        /* car_b has no variations; index 4 is no entry */
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 4, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        info.entries[1].color_index = c.color_index;
        // There is no work() call after this one: getColorChipInfo has to read the current block
        // itself, not a copy taken at the last refresh.
        menu_set_quick_race_info(&info);
        AdhocValue out, color;
        ASSERT_EQ(call(w, "getColorChipInfo", {integer(c.entry)}, &out), 0);
        AdhocObject *chips = adhoc_as_object(&out, ADHOC_KIND_ARRAY);
        ASSERT_NE(chips, nullptr);
        // The array has four chips even for an entry without colours, so a page can index it
        // without checking; the first two are compared.
        ASSERT_EQ(adhoc_array_length(chips), 4);
        for (int k = 0; k < 2; k++) {
            adhoc_array_get(&color, chips, k);
            AdhocObject *object = adhoc_as_object(&color, ADHOC_KIND_OBJECT);
            ASSERT_NE(object, nullptr);
            const float *want = k == 0 ? c.first : c.second;
            const char *channels[4] = {"r", "g", "b", "a"};
            for (int i = 0; i < 4; i++) {
                AdhocValue channel = member(object, channels[i]);
                EXPECT_NEAR(adhoc_to_double(&channel), want[i], 1e-6)
                    << c.color_index << " chip " << k << " " << channels[i];
            }
        }
    }
}

TEST_F(MenuQuickWorkTest, CatalogueFiguresOfThePlayersCar)
{
    QuickRaceInfo info = grid();
    menu_set_quick_race_info(&info);
    ASSERT_NE(open_career(), nullptr);
    // Chosen before the call because the unit is part of the answer: the format takes the power,
    // its unit, the engine speed and its unit.
    set_option("unit_power", "PS");
    AdhocObject *w = work();
    /* car_a's catalogue engine: 280 at "6800" rpm */
    EXPECT_EQ(answer_of(w, "getCatPs", {text("%d%s/%s%s")}), "280PS/6800rpm");
    /* no player: before, after and past the entries */
    for (int32_t grid : {-1, 2, 6}) {
        // entry_count is 2, so 2 is the first grid place without a car though still inside the
        // array, while 6 is past the array itself. The loop variable hides the fixture's grid()
        // here.
        info.player_grid = grid;
        menu_set_quick_race_info(&info);
        EXPECT_NE(answer_of(w, "getCatPs", {text("%d%s/%s%s")}).find("quick player unavailable"), std::string::npos)
            << grid;
    }
}

TEST_F(MenuQuickWorkTest, ResultsClearTheEnteredFlagsOfTheirProjects)
{
    // finished_pages is the flag left on both pages after a session result, replay_page the flag
    // left on the first page after the replay setter. A result clears RaceEventProject alone, the
    // replay setter clears the first page of QuickArcadeProject alone, and VXmodeProject keeps its
    // flags through both.
    const struct {
        const char *layout;
        int32_t finished_pages, replay_page;
    } cases[] = {
        {"RaceEventProject", 0, 1},
        {"QuickArcadeProject", 1, 0},
        {"VXmodeProject", 1, 1},
    };
    for (const auto &c : cases)
        add_pages(c.layout, c.layout, {"First", "Second"}, "unit main [] { NOP }");
    for (const auto &c : cases) {
        ASSERT_NE(open(c.layout), nullptr);
        ASSERT_EQ(host->page_count, 2);
        // Marks both pages as entered by hand, so a flag found at 0 afterwards was cleared by the
        // setter under test.
        memset(host->page_entered, 1, 2);
        menu_set_quick_session_result(host, 1, 10);
        EXPECT_EQ(host->page_entered[0] + host->page_entered[1], 2 * c.finished_pages) << c.layout;
        // Set again, because the result may just have cleared the flags and the replay check needs
        // both at 1.
        memset(host->page_entered, 1, 2);
        menu_set_quick_can_replay(host, 1);
        EXPECT_EQ(host->page_entered[0], c.replay_page) << c.layout;
        EXPECT_EQ(host->page_entered[1], 1) << c.layout;
    }
}

} // namespace
