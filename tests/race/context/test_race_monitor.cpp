/* Tests of the V-Uvid race monitor's and the pit menu's glue on a loaded
 * race, with the monitor and the menu faked: when the monitor lives, the
 * standings it is handed, the orders it gives, and the pit menu's
 * parameters, answer and closing. */
#include "tests/race/context/race_context_start.h"

#include "sim/ai/driver/control_layout.h"
#include "sim/ai/driver/driver_control.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_car_wheel_layout.h"
#include "sim/core/guest_driver_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

#include <gtest/gtest.h>

#include <string.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Stands in for the monitor, the pit menu and the race display. It counts the calls and keeps what
// was handed over, and its plain fields are the answers the hooks give back, so a test steers the
// race by setting them before a frame.
struct ScreensFake {
    // The followed car starts at -1, so a monitor that was never made cannot be taken for one that
    // follows car 0.
    int created = 0, updates = 0, destroyed = 0, followed = -1;
    int missing = 0; /* the disc has no monitor movie */
    int32_t selected = 0;
    MonitorSnapshot snapshot = {};
    uint32_t pressed = 0;
    // The two callbacks and their owner are kept from the monitor's creation. A test calls them to
    // act as the monitor would when the player gives an order.
    void (*order)(void *, int32_t, int32_t) = nullptr;
    void (*sound)(void *, int32_t) = nullptr;
    void *owner = nullptr;
    int menus = 0, opened = 0, closed = 0, advanced = 0, menu_open = 0;
    PitMenuParams params = {};
    std::vector<int> keys;
    // Each answer must hold four values, front and rear compound, refuel and mode, because the
    // hook reads all four without checking the length.
    std::deque<std::vector<int32_t>> answers;
    // Only the addresses matter: element 0 is the monitor's handle, element 1 the pit menu's and
    // element 2 the race display's.
    int storage[3] = {};
    /* what the race frame's overlay drew, in order */
    int32_t state = 2;
    std::vector<std::string> drawn;
};

// Installs the fake for as long as the object lives and removes the hooks when it goes. The hooks
// are plain functions that find the fake through the user pointer, so the object must stay where
// it was constructed.
struct ScreensHooks {
    ScreensFake fake;
    ScreensHooks()
    {
        RacePresentHooks h = {};
        h.user = &fake;
        h.raceui_monitor_create = [](void *u, DiscVolume *, void (*order)(void *, int32_t, int32_t),
                                     void (*sound)(void *, int32_t),
                                     void (*)(void *, const char *, float, float, float, float, const uint8_t *),
                                     void *owner, int32_t followed) {
            ScreensFake *f = (ScreensFake *)u;
            f->created++;
            f->order = order, f->sound = sound, f->owner = owner, f->followed = followed;
            // The creation is counted even when no monitor is returned, which lets a test count
            // how often the race asked for a missing one.
            return f->missing ? nullptr : (RaceMonitor *)&f->storage[0];
        };
        h.raceui_monitor_update = [](void *u, RaceMonitor *, const MonitorSnapshot *s, uint32_t pressed, uint32_t,
                                     float) {
            ScreensFake *f = (ScreensFake *)u;
            f->updates++;
            // Copied whole, so the test can read the standings after the frame has returned.
            f->snapshot = *s;
            f->pressed = pressed;
        };
        h.raceui_monitor_destroy = [](void *u, RaceMonitor *) { ((ScreensFake *)u)->destroyed++; };
        h.raceui_monitor_draw = [](void *u, RaceMonitor *) { ((ScreensFake *)u)->drawn.push_back("monitor"); };
        h.raceui_monitor_state = [](void *u, RaceMonitor *) { return ((ScreensFake *)u)->state; };
        h.raceui_monitor_strength = [](void *, RaceMonitor *) { return 0.75f; };
        h.raceui_monitor_caption = [](void *u, RaceMonitor *) {
            return ((ScreensFake *)u)->state == 1 ? "RaceMonitorToolTip1" : "Tool Tip1";
        };
        h.hud_create = [](void *u, DiscVolume *) { return (RaceHud *)&((ScreensFake *)u)->storage[2]; };
        h.hud_draw = [](void *u, RaceHud *, const HudFrame *, float) { ((ScreensFake *)u)->drawn.push_back("hud"); };
        h.hud_draw_caption_strip = [](void *u, RaceHud *hud, const char *key, float alpha) {
            ScreensFake *f = (ScreensFake *)u;
            char line[128];
            // A strip drawn on any handle other than the one hud_create gave gets an extra suffix,
            // so the comparison of the drawn list fails on it.
            snprintf(line, sizeof line, "caption %s %.2f%s", key, alpha,
                     hud == (RaceHud *)&f->storage[2] ? "" : " (another display)");
            f->drawn.push_back(line);
        };
        h.raceui_monitor_selected_car = [](void *u, RaceMonitor *) { return ((ScreensFake *)u)->selected; };
        h.raceui_pitmenu_create = [](void *u, DiscVolume *, void (*)(void *, const char *), void *) {
            ((ScreensFake *)u)->menus++;
            return (PitMenu *)&((ScreensFake *)u)->storage[1];
        };
        h.raceui_pitmenu_open = [](void *u, PitMenu *, const PitMenuParams *p) {
            ScreensFake *f = (ScreensFake *)u;
            f->opened++;
            f->menu_open = 1;
            f->params = *p;
        };
        h.raceui_pitmenu_is_open = [](void *u, PitMenu *) { return ((ScreensFake *)u)->menu_open; };
        h.raceui_pitmenu_key = [](void *u, PitMenu *, int key) { ((ScreensFake *)u)->keys.push_back(key); };
        h.raceui_pitmenu_advance = [](void *u, PitMenu *, float) { ((ScreensFake *)u)->advanced++; };
        h.raceui_pitmenu_take_answer = [](void *u, PitMenu *, int32_t *front, int32_t *rear, int32_t *refuel,
                                          int32_t *mode) {
            ScreensFake *f = (ScreensFake *)u;
            // Without a queued answer the outputs stay untouched and 0 tells the race that the
            // player has not decided yet.
            if (f->answers.empty())
                return 0;
            std::vector<int32_t> a = f->answers.front();
            f->answers.pop_front();
            *front = a[0], *rear = a[1], *refuel = a[2], *mode = a[3];
            return 1;
        };
        h.raceui_pitmenu_close = [](void *u, PitMenu *) {
            ((ScreensFake *)u)->closed++;
            ((ScreensFake *)u)->menu_open = 0;
        };
        // The phase is read from the car's choice timer, so a test sets the phase the snapshot
        // should show by writing that guest field.
        h.pit_get_stop_phase = [](void *, uint32_t car) { return (int32_t)guest_get(car, CAR_PIT_CHOICE_TIMER); };
        race_set_present_hooks(&h);
    }
    ~ScreensHooks() { race_set_present_hooks(nullptr); }
};

// Returns an address in guest memory, not a pointer, and needs a running session.
uint32_t car_of(RaceContext *c, int32_t i) { return race_session_car_address(race_session_of(c), i); }
uint32_t race_of(RaceContext *c) { return race_session_guest_race(race_session_of(c)); }

/* Hands car 0 to the player's computer driver (1) or back (0) through
 * the race's own signal, carried out by the next step. */
void hand_over(RaceContext *c, int32_t on)
{
    // The request has to be accepted first; the step after it both carries the order out and runs
    // the frame in which the monitor appears or goes. A failed assertion leaves only this helper,
    // not the test that called it.
    ASSERT_EQ(sim_ai_request_race_signal(race_of(c), guest_get(car_of(c, 0), CAR_SLOT), SIGNAL_HAND_OVER, on), 1);
    race_step(c, 1.0 / 60.0);
}

/* One frame without race steps: what the frame hands on reads the guest
 * values a case wrote. */
void frame_only(RaceContext *c)
{
    // Set for this one frame only. With race steps the simulation could change the guest values a
    // case has just written before the frame reads them.
    EnvSwitch still("KIVO_RACE_SNAPSHOT", "1");
    race_step(c, 1.0 / 60.0);
}

// The entry is looked up by car because its index depends on the places. The pointer leads into
// the given snapshot, so the next frame changes what it shows; null means the car is not listed.
const MonitorSnapshotEntry *entry_of(const MonitorSnapshot &s, int32_t car)
{
    for (int32_t i = 0; i < s.count; i++)
        if (s.entries[i].car == car)
            return &s.entries[i];
    return nullptr;
}

/* Split k's records: (car, time) pairs. */
void write_split(uint32_t race, int32_t k, const std::vector<std::pair<int32_t, int32_t>> &records)
{
    // A split has one count byte, six car bytes and six 4-byte times, so a list may hold at most
    // six records. For split 1 and record 1 the car goes to 54412 + 6 + 1 = 54419 and the time to
    // 52716 + 24 + 4 = 52744. An empty list only sets the count to 0.
    guest_write_u8(race + 54284u + (uint32_t)k, (uint8_t)records.size());
    for (size_t j = 0; j < records.size(); j++) {
        guest_write_u8(race + 54412u + 6u * (uint32_t)k + (uint32_t)j, (uint8_t)records[j].first);
        guest_write_i32(race + 52716u + 24u * (uint32_t)k + 4u * (uint32_t)j, records[j].second);
    }
}

// The hooks are declared before the context, so they are installed before it is created and are
// still there while it is destroyed, when a monitor or menu may yet have to be freed.
struct MonitorRace {
    RaceFlowDisc disc;
    ScreensHooks hooks;
    RaceContextPtr c{disc.path};
    MonitorRace()
    {
        start_race(c);
        // Half a second of racing with the player at the wheel, so the work of the first frame is
        // done before a test begins.
        for (int i = 0; i < 30; i++)
            race_step(c.c, 1.0 / 60.0);
    }
};

} // namespace

TEST(RaceMonitor, LivesWhileTheComputerDriverDrives)
{
    MonitorRace r;
    ScreensFake &f = r.hooks.fake;
    EXPECT_EQ(f.created, 0) << "the player drives: no monitor";
    EXPECT_EQ(f.menus, 1) << "the pit menu is made on the first frame and kept";

    {
        // The switch covers only the step that creates the monitor. It is off again for the next
        // step, where pressed must be back at 0.
        EnvSwitch press("KIVO_RACE_VUVID_MONITOR", "1");
        hand_over(r.c.c, 1);
    }
    ASSERT_EQ(f.created, 1) << "the frame after the signal shows the monitor";
    EXPECT_EQ(f.pressed & 1u, 1u) << "the test switch presses the first button at creation";
    EXPECT_EQ(f.owner, (void *)r.c.c);
    EXPECT_EQ(f.followed, 0);
    EXPECT_EQ(f.updates, 1);
    EXPECT_EQ(f.snapshot.count, 2);
    race_step(r.c.c, 1.0 / 60.0);
    EXPECT_EQ(f.created, 1) << "kept, not made again";
    EXPECT_EQ(f.updates, 2);
    EXPECT_EQ(f.pressed, 0u) << "a press is handed over once";

    hand_over(r.c.c, 0);
    EXPECT_EQ(f.destroyed, 1) << "the player drives again: gone";
    hand_over(r.c.c, 1);
    EXPECT_EQ(f.created, 2);
    // The computer still drives at this point, so the second destruction can only come from the
    // end of the race.
    race_end(r.c.c);
    EXPECT_EQ(f.destroyed, 2) << "freed with the race";
}

/* The frame's overlay with the monitor: the display, then the monitor
 * and its caption strip; shown full screen the monitor hides the display. */
TEST(RaceMonitor, DrawnWithItsCaptionOverTheRaceDisplayOrAlone)
{
    MonitorRace r;
    ScreensFake &f = r.hooks.fake;
    // Draws one frame's overlay and screens and returns the names in the order they were drawn.
    // The list is cleared first, so each call stands alone, and what the drawing prints is
    // captured and dropped to keep it out of the test's output.
    auto overlay = [&] {
        f.drawn.clear();
        testing::internal::CaptureStdout();
        race_draw_overlay(r.c.c);
        race_draw_screens(r.c.c);
        testing::internal::GetCapturedStdout();
        return f.drawn;
    };
    EXPECT_EQ(overlay(), std::vector<std::string>{"hud"}) << "no monitor while the player drives";
    {
        EnvSwitch press("KIVO_RACE_VUVID_MONITOR", "1");
        hand_over(r.c.c, 1);
    }
    ASSERT_EQ(f.created, 1);
    const struct {
        int32_t state;
        std::vector<std::string> drawn;
    } cases[] = {
        {2, {"hud", "monitor", "caption Tool Tip1 0.75"}},
        {1, {"monitor", "caption RaceMonitorToolTip1 0.75"}},
    };
    for (const auto &k : cases) {
        f.state = k.state;
        EXPECT_EQ(overlay(), k.drawn) << k.state;
    }
}

TEST(RaceMonitor, AMissingMonitorIsAskedForOnceWhileTheComputerDrives)
{
    MonitorRace r;
    ScreensFake &f = r.hooks.fake;
    // Must be set before the driver is handed over, because the step inside hand_over already asks
    // for the monitor.
    f.missing = 1;
    hand_over(r.c.c, 1);
    for (int i = 0; i < 10; i++)
        race_step(r.c.c, 1.0 / 60.0);
    EXPECT_EQ(f.created, 1);
    EXPECT_EQ(f.updates, 0) << "nothing to hand the standings to";
    hand_over(r.c.c, 0);
    // The failed attempt is forgotten only when the player takes over, so the disc gets its movie
    // between the two orders.
    f.missing = 0;
    hand_over(r.c.c, 1);
    EXPECT_EQ(f.created, 2) << "asked for again once the computer drives again";
    EXPECT_EQ(f.updates, 1);
}

TEST(RaceMonitor, StandingsAreSortedAndCopiedFromTheRace)
{
    MonitorRace r;
    ScreensFake &f = r.hooks.fake;
    hand_over(r.c.c, 1);
    uint32_t race = race_of(r.c.c), car0 = car_of(r.c.c, 0), car1 = car_of(r.c.c, 1);

    /* the order: by place, an entry moves only for a strictly smaller one */
    struct {
        // The last row is a tie right after a frame that had car 1 in front. Car 0 must lead
        // again, which shows that each frame sorts from the cars' own order and not from the
        // previous result.
        uint8_t place0, place1;
        int32_t first;
    } orders[] = {{1, 2, 0}, {2, 1, 1}, {1, 1, 0}};
    for (auto &o : orders) {
        guest_set(car0, CAR_PLACE, o.place0);
        guest_set(car1, CAR_PLACE, o.place1);
        frame_only(r.c.c);
        EXPECT_EQ(f.snapshot.entries[0].car, o.first) << int(o.place0) << " " << int(o.place1);
    }

    /* car 1's drawn state */
    struct {
        // The pit box needs the computer mode and the flag 0x10 together. An empty tank counts
        // only when the car has a tank at all, and a countdown of 0 means stopped; the surface
        // flag then decides between 0 and 5.
        uint8_t ai_mode, flags;
        float tank, fuel;
        int16_t countdown;
        int32_t flagged_surface;
        int32_t state;
    } states[] = {
        {1, 0x10, 50, 10, 5, 0, 3}, /* in its pit box */
        {0, 0x10, 50, 10, 5, 0, 4}, /* the box flag alone does not count */
        {0, 0, 50, 0, 5, 0, 2},     /* out of fuel */
        {0, 0, 0, 0, 5, 0, 4},      /* no tank: running */
        {0, 0, 50, 10, 0, 0, 0},    /* stopped on the road */
        {0, 0, 50, 10, 0, 1, 5},    /* stopped, every wheel on a flagged surface */
    };
    // The surface flags are 4-byte words indexed by surface kind, so kind 7 has its word at
    // 0x622430 + 28 = 0x62244C. Every wheel gets this kind, and one word switches the flag for all
    // four.
    const uint32_t kSurfaceFlags = 0x622430u, kKind = 7u;
    for (auto &s : states) {
        guest_set(car1, CAR_AI_MODE, s.ai_mode);
        guest_set(car1, CAR_RACE_FLAGS, s.flags);
        guest_set(car1, CAR_TANK_CAPACITY, s.tank);
        guest_set(car1, CAR_FUEL, s.fuel);
        guest_set(car1, CAR_LIMIT_COUNTDOWN, s.countdown);
        // Cleared for each row so that a finished car cannot change the state under test.
        guest_set(car1, CAR_FINISHED, (uint8_t)0);
        for (uint32_t w = 0; w < 4; w++)
            guest_set(car1 + CAR_CONTACTS_AT + 52u * w, CONTACT_RAW_SURFACE, (uint8_t)kKind);
        guest_write_i32(kSurfaceFlags + 4u * kKind, s.flagged_surface);
        frame_only(r.c.c);
        const MonitorSnapshotEntry *e = entry_of(f.snapshot, 1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->icon, s.state) << int(s.ai_mode) << " " << s.fuel << " " << s.countdown;
        EXPECT_EQ(e->in_pit, s.state == 3);
    }

    /* copied values */
    guest_set(race, RACE_CLOCK, (uint32_t)30003);
    guest_set(guest_car_ai_driver(car0), DRIVER_PACE_LEVEL, (uint8_t)3);
    guest_set(car0, CAR_RACE_FLAGS, (uint8_t)0x08);
    guest_set(car1, CAR_LAPS, (int16_t)2);
    guest_set(car1, CAR_DISTANCE, 123.5f);
    // The three values are car 1's elements in per-car tables: 2 bytes a car for the stops, and 8
    // bytes a car for the stop laps and for the compounds. 55792 + 8 + 2 is thus its second lap,
    // and 55840 + 8 + 5 its sixth compound. The negative lap shows that the value is read as
    // signed.
    guest_write_u16(race + 55780u + 2u, 7);
    guest_write_i16(race + 55792u + 8u + 2u, -4);
    guest_write_u8(race + 55840u + 8u + 5u, 9);
    guest_set(car0, CAR_PIT_CHOICE_TIMER, (int16_t)4);
    frame_only(r.c.c);
    // The race clock counts thirds of a millisecond: 30003 / 3 = 10001.
    EXPECT_EQ(f.snapshot.race_time_ms, 10001);
    EXPECT_EQ(f.snapshot.pace, 3);
    EXPECT_EQ(f.snapshot.pit_in, 1);
    EXPECT_EQ(f.snapshot.pit_phase, 4) << "of the followed car, car 0";
    EXPECT_EQ(f.snapshot.reserved, 0);
    const MonitorSnapshotEntry *e = entry_of(f.snapshot, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lap_counter, 2);
    EXPECT_FLOAT_EQ(e->lap_distance, 123.5f);
    EXPECT_EQ(e->pit_stops, 7);
    EXPECT_EQ(e->stop_laps[1], -4);
    EXPECT_EQ(e->stop_compounds[5], 9);

}

TEST(RaceMonitor, ClosingFlagComparesTheLastTwoSplits)
{
    MonitorRace r;
    ScreensFake &f = r.hooks.fake;
    hand_over(r.c.c, 1);
    uint32_t race = race_of(r.c.c), car0 = car_of(r.c.c, 0), car1 = car_of(r.c.c, 1);
    // The answer is the number of splits. It gives the index that comes before split 0 when the
    // walk wraps.
    int32_t v = sim_race_message(race, 336, car1, 0, 0, 0, 0, 0, nullptr);
    /* the native race may answer no split count: the walk then stops
     * where it would wrap */
    int32_t wrap = v > 0 ? v - 1 : 0;
    guest_set(car0, CAR_PLACE, (uint8_t)1);
    guest_set(car1, CAR_PLACE, (uint8_t)2);
    // A car closes in when its gap to the car ahead is smaller at the last split than at the one
    // before. In the first row the gap goes from 900 - 500 = 400 to 1300 - 1000 = 300, so the flag
    // is set. With 700 at the earlier split it grew from 200, and with 800 it stayed at 300;
    // neither sets it.
    struct Case {
        const char *what;
        int16_t laps;
        uint8_t split; /* byte +1458: the current split + 1 */
        std::vector<std::pair<int32_t, int32_t>> last, before;
        int32_t at_last, at_before; /* split indices written */
        int32_t closing;
    } cases[] = {
        {"gaining", 2, 2, {{0, 1000}, {1, 1300}}, {{0, 500}, {1, 900}}, 1, 0, 1},
        {"losing", 2, 2, {{0, 1000}, {1, 1300}}, {{0, 500}, {1, 700}}, 1, 0, 0},
        {"level", 2, 2, {{0, 1000}, {1, 1300}}, {{0, 500}, {1, 800}}, 1, 0, 0},
        {"no time at the split before", 2, 2, {{0, 1000}, {1, 1300}}, {{0, 500}}, 1, 0, 0},
        {"ahead at the last split", 2, 2, {{0, 1000}, {1, 1000}}, {{0, 500}, {1, 900}}, 1, 0, 0},
        {"the walk wraps to the last split", 2, 1, {{0, 1000}, {1, 1300}}, {{0, 500}, {1, 900}}, 0, wrap, v > 0},
        {"on the grid", 0, 2, {{0, 1000}, {1, 1300}}, {{0, 500}, {1, 900}}, 1, 0, 0},
        {"first lap before its first split", 1, 0, {{0, 1000}, {1, 1300}}, {{0, 500}, {1, 900}}, 1, 0, 0},
    };
    for (auto &k : cases) {
        // Empties the splits first, so that times from the race or from the previous case cannot
        // stand in for records a case leaves out.
        for (int32_t s = 0; s < v && s < 64; s++)
            write_split(race, s, {});
        write_split(race, k.at_last, k.last);
        write_split(race, k.at_before, k.before);
        guest_set(car1, CAR_LAPS, k.laps);
        guest_write_u8(car1 + 1458u, k.split);
        frame_only(r.c.c);
        // The places set above put car 1 second. The checks below read entries by index, so this
        // has to hold before they mean anything.
        ASSERT_EQ(f.snapshot.entries[1].car, 1);
        EXPECT_EQ(f.snapshot.entries[1].pace_up, k.closing) << k.what;
        EXPECT_EQ(f.snapshot.entries[0].pace_up, 0) << "the leader has no car ahead";
    }
}

TEST(RaceMonitor, OrdersAndSoundsGoToTheRace)
{
    MonitorRace r;
    ScreensFake &f = r.hooks.fake;
    hand_over(r.c.c, 1);
    ASSERT_NE(f.order, nullptr);
    uint32_t race = race_of(r.c.c), driver = guest_car_ai_driver(car_of(r.c.c, 0));
    // The order is only placed here; the race carries it out in the step that follows, so the
    // level is read after it.
    f.order(f.owner, SIGNAL_PACE, 4);
    race_step(r.c.c, 1.0 / 60.0);
    EXPECT_EQ(guest_get(driver, DRIVER_PACE_LEVEL), 4) << "the race carried the order out";
    EXPECT_EQ(sim_ai_request_race_signal(race, 0, SIGNAL_ASK_PACE, 0), 4);
    ASSERT_NE(f.sound, nullptr);
    for (int32_t kind : {2, 3, 6})
        f.sound(f.owner, kind); /* without the race sound: nothing to play, no fault */
}

TEST(RacePitMenu, OpensForTheRequestedStopAndPassesTheAnswer)
{
    MonitorRace r;
    ScreensFake &f = r.hooks.fake;
    uint32_t race = race_of(r.c.c), car0 = car_of(r.c.c, 0);
    // Car 0's front and rear compounds, which the menu must show as its starting choice. The
    // values differ so that a mix-up of the two would be noticed.
    guest_write_u8(race + 64288u, 3);
    guest_write_u8(race + 64289u, 5);
    // The menu opens for a car that stands in its box and has the wanted flag; the two offered
    // flags become the menu's permissions to change tyres and to refuel.
    guest_set(car0, CAR_RACE_FLAGS, (uint8_t)CAR_FLAG_PIT_BOX);
    guest_set(car0, CAR_PIT_CHOICE_TIMER, (int16_t)300);
    guest_set(car0, CAR_PIT_FLAGS, (uint16_t)(PIT_MENU_WANTED | PIT_TYRES_OFFERED | PIT_FUEL_OFFERED));
    frame_only(r.c.c);
    ASSERT_EQ(f.opened, 1);
    EXPECT_EQ(f.params.tyre_change_allowed, 1);
    EXPECT_EQ(f.params.refuel_allowed, 1);
    EXPECT_EQ(f.params.front_compound, 3);
    EXPECT_EQ(f.params.rear_compound, 5);
    EXPECT_EQ(f.params.restrict_compounds, 0) << "an arcade race has no RACE row";
    EXPECT_EQ(f.params.mode_choice, 0) << "the player drives";
    EXPECT_EQ(f.advanced, 1);
    // The open state is also written to the car's own flags, where the race can see it.
    EXPECT_EQ(guest_get(car0, CAR_PIT_FLAGS) & PIT_MENU_OPEN, PIT_MENU_OPEN);

    /* one request, one opening */
    frame_only(r.c.c);
    EXPECT_EQ(f.opened, 1);
    // Front compound 2, rear compound 4, refuelling and mode 0. Taking the answer posts it to the
    // slot's box and stops the timer, but the menu stays open.
    f.answers.push_back({2, 4, 1, 0});
    frame_only(r.c.c);
    EXPECT_EQ(guest_read_u8(guest_race_answer_box(race, guest_get(car0, CAR_SLOT))), 1) << "the answer is posted";
    EXPECT_EQ(guest_get(car0, CAR_PIT_CHOICE_TIMER), 0);
    EXPECT_EQ(f.closed, 0);

    /* the race's timeout ran out: closed natively on the next frame */
    guest_set(car0, CAR_PIT_CHOICE_TIMER, (int16_t)1);
    frame_only(r.c.c);
    EXPECT_EQ(f.closed, 1);
    int advanced = f.advanced;
    frame_only(r.c.c);
    EXPECT_EQ(f.advanced, advanced) << "a closed menu is not advanced";
    race_end(r.c.c);
}

TEST(RacePitMenu, FollowsTheMonitorsChosenCar)
{
    MonitorRace r;
    ScreensFake &f = r.hooks.fake;
    hand_over(r.c.c, 1);
    uint32_t race = race_of(r.c.c), car1 = car_of(r.c.c, 1);
    // Car 0 has no request of its own, so the menu can only open if the race asks the monitor
    // which car it shows.
    f.selected = 1;
    // The compounds take two bytes a car, so car 1's pair starts at offset 2.
    guest_write_u8(race + 64288u + 2u, 6);
    guest_set(car1, CAR_RACE_FLAGS, (uint8_t)CAR_FLAG_PIT_BOX);
    guest_set(car1, CAR_PIT_FLAGS, (uint16_t)(PIT_MENU_WANTED | PIT_FUEL_OFFERED));
    frame_only(r.c.c);
    ASSERT_EQ(f.opened, 1) << "the request of the car the monitor shows";
    EXPECT_EQ(f.params.front_compound, 6);
    EXPECT_EQ(f.params.tyre_change_allowed, 0);
    EXPECT_EQ(f.params.refuel_allowed, 1);
    EXPECT_EQ(f.params.mode_choice, 1) << "the computer driver drives";
}

TEST(RacePitMenu, RaceRowGivesTheOwnedTyresAndTheDriverRecordTheOption)
{
    RaceFlowDisc disc;
    ScreensHooks hooks;
    ScreensFake &f = hooks.fake;
    RaceContextPtr c(disc.path);
    uint8_t row[RACE_ROW_SIZE];
    RaceRequest request = licence_request(disc, row, "l0b0001");
    /* the test car's own setup, taken from a race of it */
    FullCarRecord owned;
    memset(&owned, 0, sizeof owned);
    // This race is run only to obtain a valid setup for the owned car, and it is ended before the
    // real one starts.
    start_race(c);
    ASSERT_EQ(race_session_copy_car_setup(race_session_of(c.c), 0, &owned.setups[0]), 1);
    owned.setups[1] = owned.setups[2] = owned.setups[0];
    race_end(c.c);
    // Front compound n is bit 64 + n and rear compound n is bit 77 + n, each for n from 0 to 12.
    // The front bits 64, 66, 71 and 76 give the mask 1 + 4 + 128 + 4096 = 0x1085, and the rear
    // bits 78 and 89 give 2 + 4096 = 0x1002. Bit 90 lies past the last rear compound and must not
    // appear.
    uint8_t *bits = (uint8_t *)&owned + 1164;
    bits[8] = 0x85;  /* front compounds 0, 2 and 7 (bits 64, 66, 71) */
    bits[9] = 0x50;  /* front compound 12 (bit 76), rear compound 1 (bit 78) */
    bits[11] = 0x06; /* rear compound 12 (bit 89); bit 90 is no tyre's */
    request.owned_car[0] = &owned;
    char msg[256];
    ASSERT_EQ(race_start_prepared(c.c, &request, msg, sizeof msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    // Sets the value the option falls back on to 0, so the 1 expected from the record can only
    // come from the record's word.
    race_set_licence_held(c.c, 0);
    race_step(c.c, 1.0 / 60.0);

    uint32_t race = race_of(c.c), car0 = car_of(c.c, 0);
    uint32_t context = guest_get(race, RACE_CONTEXT);
    uint32_t player = guest_read_u32(context + GUEST_CONTEXT_MODE_OBJECT);
    ASSERT_NE(player, 0u);
    const uint32_t kRecord = 0x1F00000u;
    // The option is the word at offset 2416 of the driver record, so a record needs 2420 bytes
    // before the image's end. The last row below leaves exactly that much and still has to give 0.
    guest_write_u32(kRecord + 2416u, 1);
    struct {
        uint32_t record;
        int32_t shown;
    } options[] = {
        {0, 0},                          /* none: the licence held (0 here) */
        {kRecord, 1},                    /* the record's word */
        {GUEST_IMAGE_SIZE - 2420u, 0},   /* its word would end at the image's end */
    };
    for (auto &o : options) {
        guest_write_u32(player + 108u, o.record);
        // The flags are written anew for each row, because an opened menu has used up the request,
        // and the counter is reset so that each row proves its own opening.
        guest_set(car0, CAR_RACE_FLAGS, (uint8_t)CAR_FLAG_PIT_BOX);
        guest_set(car0, CAR_PIT_FLAGS, (uint16_t)(PIT_MENU_WANTED | PIT_TYRES_OFFERED));
        f.opened = 0;
        frame_only(c.c);
        ASSERT_EQ(f.opened, 1) << o.record;
        EXPECT_EQ(f.params.mode_shown, o.shown) << o.record;
        EXPECT_EQ(f.params.restrict_compounds, 1);
        EXPECT_EQ(f.params.front_allowed, 0x1085);
        EXPECT_EQ(f.params.rear_allowed, 0x1002);
    }
    // The record address was made up for this test, so it is taken out again before the context
    // goes away.
    guest_write_u32(player + 108u, 0);
}

/* KIVO_RACE_PIT's clocks are the program's: this is its one case. */
TEST(RacePitMenu, TestSwitchOrdersAStopAndKeysTheMenu)
{
    MonitorRace r;
    ScreensFake &f = r.hooks.fake;
    hand_over(r.c.c, 1);
    uint32_t race = race_of(r.c.c), car0 = car_of(r.c.c, 0);
    uint32_t box = guest_race_signal_box(race, guest_get(car0, CAR_SLOT));
    // Turned on only after the hand-over, so the steps before it do not count towards the 8 s. The
    // part after "keys:" lists the keys the menu should receive, in order.
    EnvSwitch pit("KIVO_RACE_PIT", "keys:13,40");
    guest_set(race, RACE_PIT_ALLOWED, (uint8_t)1);
    // Emptied first so that an earlier signal is not taken for the pit order. No race step runs in
    // the loop, so the order stays in the box to be read.
    guest_write_u8(box, 0);
    int frames = 0;
    while (guest_read_u8(box) != SIGNAL_PIT && frames < 600) {
        frame_only(r.c.c);
        frames++;
    }
    EXPECT_EQ(guest_read_u8(box), SIGNAL_PIT) << "a pit order after 8 s";
    // 8 s at 60 frames a second is 480 frames; the two extra frames leave room for rounding in the
    // summed time. The limit of 600 ends the loop if no order comes.
    EXPECT_GE(frames, 480);
    EXPECT_LE(frames, 482);

    guest_set(car0, CAR_RACE_FLAGS, (uint8_t)CAR_FLAG_PIT_BOX);
    guest_set(car0, CAR_PIT_CHOICE_TIMER, (int16_t)300);
    guest_set(car0, CAR_PIT_FLAGS, (uint16_t)(PIT_MENU_WANTED | PIT_TYRES_OFFERED));
    // The keys are handled before the menu opens, so this frame leaves the timer at 300 and the
    // next one, which sends the first key, stops it.
    frame_only(r.c.c);
    ASSERT_EQ(f.opened, 1);
    EXPECT_EQ(guest_get(car0, CAR_PIT_CHOICE_TIMER), 300) << "opened after this frame's keys";
    frame_only(r.c.c);
    EXPECT_EQ(guest_get(car0, CAR_PIT_CHOICE_TIMER), 0) << "a touched menu stops the race's timeout";
    // Two more seconds of frames give the second key time to follow, and comparing the whole list
    // also shows that neither key is sent twice.
    for (int i = 0; i < 120; i++)
        frame_only(r.c.c);
    EXPECT_EQ(f.keys, (std::vector<int>{13, 40}));
}
