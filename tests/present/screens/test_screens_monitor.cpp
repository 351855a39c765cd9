/* The race monitor: markers spaced by distance gaps, the standings rows
 * and totals pushed into the movie, the display modes and their fade,
 * and the player's pace, speed, selection and camera input. */
#include "present/screens/screens_testing.h"
#include "tests/present/screens/screens_support.h"
#include "tools/fixture/fixture_strb_screens.h"
#include "tests/present/screens/screens_picture.h"

#include <math.h>
#include <stb/stb_image_write.h>

#include <array>

namespace {

/* The monitor movie of the tests: markers A..D, three gaps, three bars. */
std::vector<uint8_t> monitor_movie() { return fixture_strb_monitor_movie(4, 3, 3); }

// Starts from all zero bytes, so laps, laps_behind and the pit stop arrays stay 0 until a test
// sets them. The lap times get RACEUI_NO_TIME and the gap gets -1, because 0 is a real value for
// the gap: a test below shows it as 0'00.000.
MonitorEntry entry(int32_t car, int32_t marker, const char *name, int32_t lap_counter, float distance)
{
    MonitorEntry e;
    memset(&e, 0, sizeof(e));
    e.car = car;
    e.marker = marker;
    // snprintf cuts a name that is longer than the array and still ends it with a zero byte.
    snprintf(e.name, sizeof(e.name), "%s", name);
    e.lap_counter = lap_counter;
    e.lap_distance = distance;
    e.best_lap_ms = (int32_t)RACEUI_NO_TIME;
    e.last_lap_ms = (int32_t)RACEUI_NO_TIME;
    e.gap_ms = -1;
    return e;
}

// Standings built by chained add calls. It has no data of its own, so a reference to it can be
// handed to raceui_monitor_update as plain MonitorStandings.
struct Snapshot : MonitorStandings {
    Snapshot()
    {
        // The cast and the size both name the base, so exactly the standings are cleared,
        // including count, which add relies on starting at 0.
        memset(static_cast<MonitorStandings *>(this), 0, sizeof(MonitorStandings));
        // Gaps of at least this length are shown in laps: 6500 gives "2 Laps" and 3000 gives "1
        // Lap".
        lap_length = 3000.0f;
    }
    // Appends at count and returns the snapshot itself for chaining. Nothing here checks the
    // array's size, so the caller keeps count within it.
    Snapshot &add(const MonitorEntry &e)
    {
        entries[count++] = e;
        return *this;
    }
};

// Receives what the monitor reports through its callbacks, in call order: commands as (code,
// value) pairs and sounds as codes. Entries pile up over updates, so a test that compares whole
// lists clears them first.
struct Owner {
    std::vector<std::pair<int32_t, int32_t>> commands;
    std::vector<int32_t> sounds;
};

class MonitorTest : public ::testing::Test {
  protected:
    ScreenVolume disc;
    RaceMonitor *monitor = nullptr;
    Owner owner;

    void SetUp() override
    {
        // The expected strings in the tests come from these entries. The two lap formats serve
        // races with and without a lap total, giving "0/10" and "Lap 0", and DistanceFormat wraps
        // the unit into "(m)".
        disc.add_race_text({{"WordOfLap", "Lap"},
                            {"WordOfLaps", "Laps"},
                            {"key_pace3", "Normal"},
                            {"key_overtake", "Attack"},
                            {"RaceMonitorLapFormat1", "%d/%d"},
                            {"RaceMonitorLapFormat2", "Lap %d"},
                            {"DistanceFormat", "(%s)"},
                            {"TireShort_02", "SM"},
                            {"TireShort_07", "H"}});
        disc.add("/menu/common/racemonitor.strb", monitor_movie());
        // The files have to be added before this call, since the monitor reads its movie and texts
        // from the opened volume.
        ASSERT_NE(disc.open(), nullptr);
        RaceMonitorCallbacks callbacks = {};
        // The lambdas capture nothing, so they convert to plain function pointers. The Owner
        // reaches them through the void pointer set in callbacks.owner.
        callbacks.command = [](void *o, int32_t code, int32_t value) {
            ((Owner *)o)->commands.push_back({code, value});
        };
        callbacks.sound = [](void *o, int32_t code) { ((Owner *)o)->sounds.push_back(code); };
        callbacks.owner = &owner;
        // Car 3 is the followed car: it is selected at the start, it is the one that takes pace
        // commands, and the selection falls back to it.
        monitor = raceui_monitor_create(disc.volume, &callbacks, 3);
        ASSERT_NE(monitor, nullptr);
    }
    // GoogleTest runs TearDown even when an assertion in SetUp failed. The monitor is null then,
    // which raceui_monitor_destroy accepts.
    void TearDown() override { raceui_monitor_destroy(monitor); }

    // Resolves the path anew on each call, so no value is kept across a restart of the movie. The
    // empty path names the movie's root, whose frame follows the display mode.
    StrbValue at(const char *path) { return strb_resolve_path(monitor->player, path); }
    // The result is built from the member's C string, so the path has to lead to something whose
    // text is not null.
    std::string text(const char *path)
    {
        StrbValue v = at(path);
        return strb_get_member(monitor->player, &v, "text").string;
    }
    // Gives null unless the path leads to a clip object. The three helpers below turn that into a
    // value no correct clip would give.
    StrbClip *clip(const char *path)
    {
        StrbValue v = at(path);
        return v.kind == STRB_OBJECT && v.object_id == STRB_ID_CLIP ? (StrbClip *)v.object : nullptr;
    }
    // -1 stands for a missing clip, so a test that expects 0 (hidden) fails when the name is wrong
    // instead of passing by chance.
    int visible(const char *path) { return clip(path) ? (int)clip(path)->visible : -1; }
    // NAN means that there is no clip or that its x was never set. NAN compares unequal to
    // everything, so a marker that was not placed fails any equality check.
    float x_of(const char *path) { return clip(path) && clip(path)->x_override_set ? clip(path)->x_override : NAN; }
    int frame_of(const char *path) { return clip(path) ? clip(path)->frame : -1; }
    void update(const MonitorStandings &s, uint32_t pressed = 0, uint32_t held = 0, double seconds = 1.0 / 60.0)
    {
        raceui_monitor_update(monitor, &s, pressed, held, seconds);
    }
    /* Runs frames until the mode stops changing. */
    void settle(const MonitorStandings &s)
    {
        // Thirty steps of 0.1 s are ample: one such step moves the fade by 0.5, so fading out and
        // in again takes four.
        for (int i = 0; i < 30; i++)
            update(s, 0, 0, 0.1);
    }
};

// Each argument is the distance to the car just ahead, so the gaps add up: four_cars(10, 60, 200)
// puts the cars at 500, 490, 430 and 230. Car numbers 3, 7, 1, 0 differ from markers 0 to 3, so
// mixing up the two would show.
Snapshot four_cars(float b, float c, float d)
{
    Snapshot s;
    s.add(entry(3, 0, "Alpha", 1, 500.0f))
        .add(entry(7, 1, "Bravo", 1, 500.0f - b))
        .add(entry(1, 2, "Charlie", 1, 500.0f - b - c))
        .add(entry(0, 3, "Delta", 1, 500.0f - b - c - d));
    return s;
}

} // namespace

TEST_F(MonitorTest, MarkersAreSpacedByTheirDistanceGaps)
{
    Snapshot s = four_cars(10.0f, 60.0f, 200.0f);
    update(s);
    // The spacings 62, 81 and 100 add up to 243, so with A at 218.5 the middle of the whole group
    // lies at x 340.
    EXPECT_FLOAT_EQ(x_of("CARPOS_A"), 218.5f);
    EXPECT_FLOAT_EQ(x_of("CARPOS_B") - x_of("CARPOS_A"), 62.0f);
    EXPECT_FLOAT_EQ(x_of("CARPOS_C") - x_of("CARPOS_B"), 81.0f);
    EXPECT_FLOAT_EQ(x_of("CARPOS_D") - x_of("CARPOS_C"), 100.0f);
    // A gap label sits halfway between its two markers, here at 249.5.
    EXPECT_FLOAT_EQ(x_of("GAP1"), (218.5f + 280.5f) / 2.0f);
    EXPECT_EQ(text("GAP1.TEXT"), "10");
    EXPECT_EQ(text("GAP2.TEXT"), "60");
    EXPECT_EQ(text("GAP3.TEXT"), "200");
    EXPECT_EQ(text("DISTUNIT"), "(m)");
    EXPECT_EQ(visible("GAP3"), 1);

    /* gaps of whole laps, feet, and cars without a lap yet */
    const struct {
        // With a lap of 3000, a gap of 6500 counts as two whole laps. 10 m are 32.8 feet and show
        // as 33 while 0.4 shows as 0, so distances are rounded to the nearest unit. A negative
        // gap, or cars whose lap_counter is 0, leave the text empty.
        float gap;
        int32_t imperial, lap_counter;
        const char *text;
    } cases[] = {
        {6500.0f, 0, 5, "2 Laps"}, {3000.0f, 0, 5, "1 Lap"}, {10.0f, 1, 1, "33"},
        {0.4f, 0, 1, "0"},         {-5.0f, 0, 1, ""},        {300.0f, 0, 0, ""},
    };
    for (const auto &c : cases) {
        Snapshot g;
        g.imperial = c.imperial;
        // Just the difference of the two distances matters: the first case puts Bravo at -4500.
        // With two cars, the third marker and the second gap that were shown before the loop must
        // be hidden again.
        g.add(entry(3, 0, "Alpha", c.lap_counter, 2000.0f)).add(entry(7, 1, "Bravo", c.lap_counter, 2000.0f - c.gap));
        update(g);
        EXPECT_EQ(text("GAP1.TEXT"), c.text) << c.gap;
        EXPECT_EQ(visible("CARPOS_C"), 0);
        EXPECT_EQ(visible("GAP2"), 0);
    }
    // The third case switched the unit to feet, and the metric cases after it must bring the
    // metres back.
    EXPECT_EQ(text("DISTUNIT"), "(m)");
}

TEST_F(MonitorTest, RowsTotalsAndThePanels)
{
    Snapshot s;
    MonitorEntry a = entry(3, 0, "A very long driver name that cannot fit", 4, 0.0f);
    a.last_lap_ms = 83456;
    a.best_lap_ms = 82000;
    // Replaces the -1 from entry, so the leader's row shows a zero time in DIFF.
    a.gap_ms = 0;
    a.stop_laps[0] = 5;
    a.stop_laps[1] = 12;
    // The compounds lie in front and rear pairs, one pair for each stop: 2 and 7 belong to the
    // stop on lap 5, 13 and 2 to the stop on lap 12.
    a.stop_compounds[0] = 2;
    a.stop_compounds[1] = 7;
    a.stop_compounds[2] = 13;
    a.stop_compounds[3] = 2;
    MonitorEntry b = entry(7, 1, "Bravo", 4, 0.0f);
    b.laps_behind = -2;
    s.add(a).add(b);
    s.total_laps = 10;
    // 40000000 ms are 11 h 6 min 40 s, more than the single hour digit can hold, so TOTAL stops at
    // 9:59'59.
    s.race_time_ms = 40000000;
    s.pace = 2;
    update(s);
    EXPECT_EQ(text("BAR1.TIME"), "1'23.456");
    EXPECT_EQ(text("BAR1.BEST"), "1'22.000");
    EXPECT_EQ(text("BAR1.DIFF"), "0'00.000");
    EXPECT_EQ(text("BAR2.DIFF"), "2 Laps");
    // The row shows the size of laps_behind without its sign. The size of INT32_MIN does not fit
    // in an int32_t, so the expected 2147483648 needs a wider or unsigned type.
    s.entries[1].laps_behind = INT32_MIN;
    update(s);
    EXPECT_EQ(text("BAR2.DIFF"), "2147483648 Laps");
    s.entries[1].laps_behind = -2;
    update(s);
    EXPECT_EQ(visible("BAR3"), 0);
    EXPECT_EQ(frame_of("BAR1"), 1) << "the selected car's row";
    EXPECT_EQ(frame_of("BAR2"), 0);
    EXPECT_EQ(text("TOTAL"), "9:59'59");
    // The current lap is 0 although lap_counter is 4: entry leaves laps at 0, and LAP does not
    // follow lap_counter.
    EXPECT_EQ(text("LAP"), "0/10");
    // All 39 characters arrive, so the name was cut neither in the entry nor on its way into the
    // movie.
    EXPECT_EQ(text("CURRENTCAR"), "A very long driver name that cannot fit");
    // Pace counts from 0 while the text keys and the movie's clips count from 1, so pace 2 shows
    // key_pace3 and lights PACE3.
    EXPECT_EQ(text("PACEPANEL.PACETEXT"), "Normal");
    EXPECT_EQ(frame_of("PACEPANEL.PACE3"), 1);
    EXPECT_EQ(frame_of("PACEPANEL.PACE1"), 0);
    EXPECT_EQ(text("SPEED"), "x 1");
    /* the last stop on the first row */
    EXPECT_EQ(text("PITPANEL.PIT1LAP"), "12");
    // Compound 13 has no TireShort text on this disc and shows as a dash, as does the lap of a
    // stop that did not take place.
    EXPECT_EQ(text("PITPANEL.PIT1F"), "-");
    EXPECT_EQ(text("PITPANEL.PIT1R"), "SM");
    EXPECT_EQ(text("PITPANEL.PIT2LAP"), "5");
    EXPECT_EQ(text("PITPANEL.PIT2R"), "H");
    EXPECT_EQ(text("PITPANEL.PIT3LAP"), "-");
    EXPECT_EQ(raceui_monitor_bar_car(monitor, 1), 7);
    // A row without an entry answers -1, since 0 is a valid car number.
    EXPECT_EQ(raceui_monitor_bar_car(monitor, 2), -1);

    // 3723000 ms are 1 h, 2 min and 3 s. Zero is a time, but -1 and 359999998 show the placeholder
    // character 0x7f in place of each digit. A hex escape takes in all hex digits after it, so
    // what follows each \x7f here must not be one.
    const struct {
        int32_t ms;
        const char *text;
    } totals[] = {{359999998, "\x7f:\x7f\x7f'\x7f\x7f"}, {3723000, "1:02'03"}, {-1, "\x7f:\x7f\x7f'\x7f\x7f"},
                  {0, "0:00'00"}};
    for (const auto &c : totals) {
        s.race_time_ms = c.ms;
        update(s);
        EXPECT_EQ(text("TOTAL"), c.text) << c.ms;
    }
    // Overtake wins over the pace in the panel: pace is still 2, yet the text is "Attack" and
    // PACE6 is lit.
    s.overtake = 1;
    // Without a lap total the second lap format is used, which has no total in it.
    s.total_laps = 0;
    update(s);
    EXPECT_EQ(text("PACEPANEL.PACETEXT"), "Attack");
    EXPECT_EQ(frame_of("PACEPANEL.PACE6"), 1);
    EXPECT_EQ(text("LAP"), "Lap 0");
}

TEST_F(MonitorTest, BestLapMarkFollowsANewLap)
{
    Snapshot s;
    MonitorEntry a = entry(3, 0, "Alpha", 1, 0.0f);
    // The mark is judged when laps changes, by comparing the best lap with the one held at the
    // previous change: 85000 beats 90000 at lap 2, an equal 85000 at lap 3 does not, and 84000 at
    // lap 4 does.
    a.laps = 1;
    a.best_lap_ms = 90000;
    s.add(a);
    update(s);
    EXPECT_EQ(visible("BAR1.BESTMARK"), 1);
    /* a better lap counts when the next lap begins */
    s.entries[0].best_lap_ms = 85000;
    update(s);
    s.entries[0].laps = 2;
    update(s);
    EXPECT_EQ(visible("BAR1.BESTMARK"), 1);
    s.entries[0].laps = 3;
    update(s);
    EXPECT_EQ(visible("BAR1.BESTMARK"), 0) << "no better than at the lap before";
    s.entries[0].laps = 4;
    s.entries[0].best_lap_ms = 84000;
    update(s);
    EXPECT_EQ(visible("BAR1.BESTMARK"), 1);
}

// Follows one monitor through its modes: 0 is hidden, 1 the full monitor, 2 the overlay. A press
// sets the target at once, but the mode changes when the strength reaches zero, so captions and
// movie frame change while nothing is visible.
TEST_F(MonitorTest, ModesFadeAndSwitchAtZero)
{
    Snapshot s = four_cars(10, 10, 10);
    EXPECT_EQ(raceui_monitor_mode(monitor), 2);
    EXPECT_STREQ(raceui_monitor_caption_key(monitor), "Tool Tip1");
    EXPECT_EQ(raceui_monitor_alpha(monitor), 1.0f);
    update(s, MONITOR_PANEL, 0, 0.1);
    EXPECT_EQ(monitor->target, 1);
    // 0.1 s takes off half the strength. The next step reaches zero and switches the mode, and two
    // more bring it back to 1.
    EXPECT_FLOAT_EQ(raceui_monitor_alpha(monitor), 0.5f);
    update(s, MONITOR_HIDE, 0, 0.1);
    EXPECT_EQ(monitor->target, 1) << "no input while fading";
    EXPECT_EQ(raceui_monitor_mode(monitor), 1);
    // The full monitor is frame 0 of the movie and the overlay is frame 1.
    EXPECT_EQ(frame_of(""), 0);
    EXPECT_STREQ(raceui_monitor_caption_key(monitor), "RaceMonitorToolTip1");
    update(s, 0, 0, 0.1);
    EXPECT_FLOAT_EQ(raceui_monitor_alpha(monitor), 0.5f);
    settle(s);
    EXPECT_EQ(raceui_monitor_alpha(monitor), 1.0f);
    /* back to the overlay it came from, then hidden */
    update(s, MONITOR_PANEL);
    settle(s);
    EXPECT_EQ(raceui_monitor_mode(monitor), 2);
    EXPECT_EQ(frame_of(""), 1);
    update(s, MONITOR_HIDE);
    settle(s);
    EXPECT_EQ(raceui_monitor_mode(monitor), 0);
    EXPECT_EQ(raceui_monitor_alpha(monitor), 0.0f);
    EXPECT_STREQ(raceui_monitor_caption_key(monitor), "");
    /* the first pace press in the hidden mode only shows the overlay */
    update(s, MONITOR_PACE_UP);
    EXPECT_EQ(monitor->target, 2);
    EXPECT_TRUE(owner.commands.empty());
    settle(s);
    /* hidden, the panel button opens the full monitor, which then goes back to hidden */
    update(s, MONITOR_HIDE);
    settle(s);
    update(s, MONITOR_PANEL);
    settle(s);
    EXPECT_EQ(raceui_monitor_mode(monitor), 1);
    update(s, MONITOR_PANEL);
    settle(s);
    EXPECT_EQ(raceui_monitor_mode(monitor), 0);

    /* a stop of the selected car forces the overlay and holds input */
    s.pit_phase = 2;
    // Zero seconds leave the fade where it is, so this shows the target alone. From the hidden
    // mode the panel button would otherwise choose mode 1, as it did above.
    update(s, MONITOR_PANEL, 0, 0.0);
    EXPECT_EQ(monitor->target, 2);
    settle(s);
    update(s, MONITOR_PANEL);
    EXPECT_EQ(monitor->target, 2);
    EXPECT_EQ(raceui_monitor_mode(monitor), 2);
}

// In the expected lists, command 4 carries the new pace, 5 the new overtake state and 6 the new
// pit-in state. Sound 2 goes with a changed pace, 3 with a refused press and 6 with a toggle.
TEST_F(MonitorTest, PaceCommandsAndSounds)
{
    const struct {
        // Pace runs from 0 to 4 and a press beyond either end is refused. Two toggles in one
        // update send two commands but one sound. With car 7 selected the pace cannot be changed
        // and its panel is hidden.
        int32_t pace, overtake, pit_in;
        uint32_t pressed;
        int32_t selected;
        std::vector<std::pair<int32_t, int32_t>> commands;
        std::vector<int32_t> sounds;
    } cases[] = {
        {4, 0, 0, MONITOR_PACE_UP, 3, {}, {3}},
        {2, 0, 0, MONITOR_PACE_DOWN, 3, {{4, 1}}, {2}},
        {2, 0, 0, MONITOR_PACE_UP, 3, {{4, 3}}, {2}},
        {0, 0, 0, MONITOR_PACE_DOWN, 3, {}, {3}},
        {2, 0, 0, MONITOR_OVERTAKE, 3, {{5, 1}}, {6}},
        {2, 1, 1, MONITOR_OVERTAKE | MONITOR_PIT_IN, 3, {{5, 0}, {6, 0}}, {6}},
        {2, 0, 0, MONITOR_PACE_UP, 7, {}, {3}},
    };
    for (const auto &c : cases) {
        // The monitor reports the wanted pace as a command and takes the standings as const, so
        // each case sets up its own starting values.
        Snapshot s = four_cars(10, 10, 10);
        s.pace = c.pace;
        s.overtake = c.overtake;
        s.pit_in = c.pit_in;
        // Set directly instead of walking there with button presses. Both cars used are in the
        // snapshot, so the update keeps the selection.
        monitor->selected = c.selected;
        owner.commands.clear();
        owner.sounds.clear();
        update(s, c.pressed);
        EXPECT_EQ(owner.commands, c.commands) << c.pressed;
        EXPECT_EQ(owner.sounds, c.sounds) << c.pressed;
        EXPECT_EQ(visible("PACEPANEL"), c.selected == 3);
    }
}

TEST_F(MonitorTest, RaceSpeedAndItsBlink)
{
    Snapshot s = four_cars(10, 10, 10);
    update(s, MONITOR_PANEL);
    settle(s);
    ASSERT_EQ(raceui_monitor_mode(monitor), 1);
    // Forgets what opening the full monitor may have reported, so the list below holds the speed
    // presses alone.
    owner.sounds.clear();
    for (int i = 0; i < 3; i++)
        update(s, MONITOR_SPEED_UP, MONITOR_MODIFIER);
    // The first two presses go from 1 to 2 to 3. The third is refused with sound 3, because 3 is
    // the highest factor.
    EXPECT_EQ(raceui_monitor_speed_factor(monitor), 3);
    EXPECT_EQ(owner.sounds, std::vector<int32_t>({2, 2, 3}));
    for (int i = 0; i < 3; i++)
        update(s, MONITOR_SPEED_DOWN, MONITOR_MODIFIER);
    EXPECT_EQ(raceui_monitor_speed_factor(monitor), 1);
    /* without the modifier the buttons do nothing */
    update(s, MONITOR_SPEED_UP, 0);
    EXPECT_EQ(raceui_monitor_speed_factor(monitor), 1);
    /* the modifier restarts the blink: 16 frames shown, 16 empty */
    update(s, MONITOR_MODIFIER, MONITOR_MODIFIER);
    // The loop covers one whole blink of 32 frames, so both counts are 16 whichever half comes
    // first.
    int shown = 0, empty = 0;
    for (int i = 0; i < 32; i++) {
        update(s, 0, MONITOR_MODIFIER);
        (text("SPEED").empty() ? empty : shown)++;
    }
    EXPECT_EQ(shown, 16);
    EXPECT_EQ(empty, 16);
    update(s, 0, 0);
    EXPECT_EQ(text("SPEED"), "x 1");
    /* the map panel toggles in the full monitor only */
    update(s, MONITOR_MAP);
    EXPECT_EQ(visible("MAP_PANEL"), 0);
}

TEST_F(MonitorTest, SelectionAndCamera)
{
    Snapshot s = four_cars(10, 10, 10);
    update(s, MONITOR_NEXT);
    EXPECT_EQ(raceui_monitor_selected_car(monitor), 7);
    update(s, MONITOR_PREVIOUS);
    update(s, MONITOR_PREVIOUS);
    // The second press goes from the first entry to the last, car 0, so the number 0 here is a
    // real selection and not a missing one.
    EXPECT_EQ(raceui_monitor_selected_car(monitor), 0) << "wraps to the last entry";
    // The movie has three rows, so the fourth entry can be selected without a row to mark.
    EXPECT_EQ(frame_of("BAR4"), -1);
    update(s, MONITOR_NEXT);
    EXPECT_EQ(raceui_monitor_selected_car(monitor), 3);
    /* a snapshot without the selected car returns to the followed one */
    monitor->selected = 1;
    Snapshot other;
    other.add(entry(3, 0, "Alpha", 1, 0)).add(entry(9, 1, "Nine", 1, 0));
    update(other);
    EXPECT_EQ(raceui_monitor_selected_car(monitor), 3);
    // The camera starts at 2 and wraps at both ends: down gives 1, 0 and then 2 again, and up from
    // 2 gives 0.
    const int32_t cameras[] = {1, 0, 2, 0};
    const uint32_t presses[] = {MONITOR_CAMERA_DOWN, MONITOR_CAMERA_DOWN, MONITOR_CAMERA_DOWN, MONITOR_CAMERA_UP};
    for (int i = 0; i < 4; i++) {
        update(s, presses[i]);
        EXPECT_EQ(raceui_monitor_camera_mode(monitor), cameras[i]) << i;
    }
}

TEST_F(MonitorTest, ANewTreeGetsEveryFieldAgain)
{
    Snapshot s = four_cars(10, 60, 200);
    s.entries[0].last_lap_ms = 83456;
    s.entries[1].gap_ms = 1500;
    update(s);
    update(s);
    ASSERT_EQ(text("BAR1.TIME"), "1'23.456");
    // These values are kept to compare the rebuilt movie with what the same snapshot showed
    // before.
    const std::string gap = text("GAP2.TEXT"), diff = text("BAR2.DIFF");
    const float x = x_of("CARPOS_C");
    ASSERT_EQ(frame_of("BAR1"), 1);
    /* the movie built anew forgets what the monitor set; the same
     * snapshot sets all of it again */
    ASSERT_EQ(strb_restart(monitor->player), 1);
    // The restart leaves the overlay's frame, so the test goes back to frame 1 itself. A null path
    // means the movie's root.
    ASSERT_EQ(strb_goto_and_stop(monitor->player, nullptr, 1), 1);
    // Makes sure the restart really dropped the texts and positions. Without this the checks after
    // the next update would prove nothing.
    EXPECT_NE(text("BAR1.TIME"), "1'23.456");
    EXPECT_TRUE(isnan(x_of("CARPOS_C")));
    update(s);
    EXPECT_EQ(text("BAR1.TIME"), "1'23.456");
    EXPECT_EQ(text("GAP2.TEXT"), gap);
    EXPECT_EQ(text("BAR2.DIFF"), diff);
    EXPECT_EQ(x_of("CARPOS_C"), x);
    EXPECT_EQ(frame_of("BAR1"), 1);
    /* a row sent to another frame is put back on the next update */
    ASSERT_EQ(strb_goto_and_stop(monitor->player, "BAR1", 0), 1);
    update(s);
    EXPECT_EQ(frame_of("BAR1"), 1);
    EXPECT_EQ(text("BAR1.TIME"), "1'23.456");
    /* a changed entry changes only what it shows */
    s.entries[0].last_lap_ms = 60000;
    update(s);
    EXPECT_EQ(text("BAR1.TIME"), "1'00.000");
    EXPECT_EQ(text("BAR2.DIFF"), diff);
}

TEST_F(MonitorTest, SnapshotsOfAnySize)
{
    Snapshot empty;
    // With no entries there is nothing to step to, so both buttons leave the selection on the
    // followed car.
    update(empty, MONITOR_NEXT | MONITOR_PREVIOUS);
    EXPECT_EQ(visible("BAR1"), 0);
    EXPECT_EQ(visible("CARPOS_A"), 0);
    EXPECT_EQ(visible("GAP1"), 0);
    EXPECT_EQ(raceui_monitor_selected_car(monitor), 3);
    Snapshot full;
    // Car numbers run from -50 to 643 and miss the followed car 3. Markers run from -20 to 277, of
    // which 1 alone names one of the movie's four markers.
    for (int i = 0; i < 100; i++)
        full.add(entry(i * 7 - 50, i * 3 - 20, "X", i % 3, (float)(1000 - i * 5)));
    full.entries[5].lap_distance = NAN;
    full.pace = 99;
    update(full, MONITOR_NEXT);
    // A count beyond the entries is cut to 100 in the monitor's own copy, and a negative one
    // further down is treated as no entries at all.
    full.count = 5000;
    update(full);
    EXPECT_EQ(monitor->snapshot.count, 100);
    full.count = -4;
    update(full);
    EXPECT_EQ(raceui_monitor_bar_car(monitor, 0), -1);
    raceui_monitor_draw(monitor);
}

TEST(MonitorMissing, NoMovieOrNoTexts)
{
    ScreenVolume empty;
    ASSERT_NE(empty.open(), nullptr);
    // Capturing has to start before the call under test, since the message is written while the
    // monitor is being created.
    testing::internal::CaptureStderr();
    EXPECT_EQ(raceui_monitor_create(empty.volume, nullptr, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "strb: cannot read /menu/common/racemonitor.strb\n");

    ScreenVolume bare;
    bare.add("/menu/common/racemonitor.strb", monitor_movie());
    ASSERT_NE(bare.open(), nullptr);
    RaceMonitor *m = raceui_monitor_create(bare.volume, nullptr, 0);
    ASSERT_NE(m, nullptr);
    Snapshot s;
    s.total_laps = 3;
    s.add(entry(0, 0, "Only", 1, 0));
    s.entries[0].laps_behind = 1;
    // The presses come with no callbacks registered, so the monitor must not try to report them.
    raceui_monitor_update(m, &s, MONITOR_PACE_UP | MONITOR_NEXT, 0, 0.1);
    StrbValue lap = strb_resolve_path(m->player, "LAP");
    EXPECT_STREQ(strb_get_member(m->player, &lap, "text").string, "");
    StrbValue unit = strb_resolve_path(m->player, "DISTUNIT");
    EXPECT_STREQ(strb_get_member(m->player, &unit, "text").string, "");
    StrbValue diff = strb_resolve_path(m->player, "BAR1.DIFF");
    // The number is still written when the word for laps is missing, which leaves "1" and the
    // space after it.
    EXPECT_STREQ(strb_get_member(m->player, &diff, "text").string, "1 ");
    raceui_monitor_destroy(m);

    /* null monitors answer the defaults */
    raceui_monitor_update(nullptr, &s, 0, 0, 0.1);
    raceui_monitor_draw(nullptr);
    // These match a new monitor for speed factor 1 and camera 2, but not for strength and mode,
    // which are 0 as when hidden.
    EXPECT_EQ(raceui_monitor_alpha(nullptr), 0.0f);
    EXPECT_EQ(raceui_monitor_mode(nullptr), 0);
    EXPECT_STREQ(raceui_monitor_caption_key(nullptr), "");
    EXPECT_EQ(raceui_monitor_selected_car(nullptr), 0);
    EXPECT_EQ(raceui_monitor_speed_factor(nullptr), 1);
    EXPECT_EQ(raceui_monitor_camera_mode(nullptr), 2);
    EXPECT_EQ(raceui_monitor_bar_car(nullptr, 0), -1);
    raceui_monitor_destroy(nullptr);
}

namespace {

class MonitorPicture : public ScreenPictureTest {
  protected:
    /* The frame's pixel at (x, y) after one monitor draw over black. */
    std::array<int, 3> drawn_at(RaceMonitor *m, int x, int y)
    {
        // The caller owns the returned buffer of 640 x 480 RGBA pixels and frees it. When it is
        // null the colour stays at -1, which is far enough from any expected channel to fail.
        uint8_t *pixels = frame([&] { raceui_monitor_draw(m); });
        std::array<int, 3> rgb = {-1, -1, -1};
        if (pixels) {
            const uint8_t *p = pixels + ((size_t)y * 640 + x) * 4;
            rgb = {p[0], p[1], p[2]};
        }
        // HasFailure covers the whole test up to now, so the picture is written on a draw that
        // follows a failed check.
        if (pixels && HasFailure())
            stbi_write_png("screens_monitor_fade.png", 640, 480, 4, pixels, 640 * 4);
        free(pixels);
        return rgb;
    }
};

} // namespace

TEST_F(MonitorPicture, TheMovieIsDrawnAtTheFadeStrength)
{
    ScreenVolume disc;
    disc.add("/menu/common/racemonitor.strb", monitor_movie());
    ASSERT_NE(disc.open(), nullptr);
    RaceMonitor *m = raceui_monitor_create(disc.volume, nullptr, 0);
    ASSERT_NE(m, nullptr);
    /* nothing before the first snapshot */
    EXPECT_EQ(drawn_at(m, 100, 5), (std::array<int, 3>{0, 0, 0}));
    Snapshot s;
    s.add(entry(0, 0, "Alpha", 1, 0.0f));
    raceui_monitor_update(m, &s, 0, 0, 0.0);
    /* the bar of row 1 (40, 80, 160 at (20, 4), 300 x 4) at full strength,
     * then at min(|fade|, 1) = 0.5 while fading out */
    const struct {
        uint32_t pressed;
        double seconds;
        std::array<int, 3> rgb;
    } cases[] = {{0, 0.0, {40, 80, 160}}, {MONITOR_PANEL, 0.1, {20, 40, 80}}};
    for (const auto &c : cases) {
        // The cases build on each other: the second starts from the full strength left by the
        // first, and its 0.1 s halves 40, 80, 160 to 20, 40, 80.
        raceui_monitor_update(m, &s, c.pressed, 0, c.seconds);
        std::array<int, 3> rgb = drawn_at(m, 100, 5);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(rgb[i], c.rgb[i], 2) << c.pressed;
    }
    raceui_monitor_destroy(m);
}
