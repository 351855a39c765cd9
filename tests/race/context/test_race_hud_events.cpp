/*
 * The race's event list to the race display: which of the step's events
 * become which messages, for the player only or, for the lap gap, for the
 * car behind a leading player; the "no time" values; the start banner and
 * its sound as the count-down events come, for the followed car only and
 * never after the start.
 */
#include "tests/race/context/race_context_start.h"

#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls are kept as text in the order they arrive, so one vector comparison checks content, order
// and the absence of extra messages.
struct Posted {
    std::vector<std::string> calls;
    // A running total: the tests empty calls between steps but leave this count alone.
    int countdowns = 0;
    int mph = -1; /* the speed trap's unit, as last posted */
    int sound = 0; /* the race sound's storage */
};
// At file scope because the hooks are plain function pointers, so their lambdas cannot capture a
// local object.
Posted posted;

/* A race display and a race sound that note what reaches them. */
struct EventHooks {
    EventHooks()
    {
        // Starts each fixture from empty, so nothing noted by an earlier test is left.
        posted = Posted();
        RacePresentHooks h = {};
        // The address only serves as a non-null handle; the fakes ignore the handle they are given
        // and write to posted directly.
        h.hud_create = [](void *, DiscVolume *) { return (RaceHud *)&posted; };
        h.hud_show_race_start = [](void *, RaceHud *) { posted.calls.push_back("start"); };
        h.hud_post_gap = [](void *, RaceHud *, int32_t ms, int32_t kind, int32_t car) {
            posted.calls.push_back("gap " + std::to_string(ms) + " kind " + std::to_string(kind) + " car " +
                                   std::to_string(car));
        };
        h.hud_post_lap_time = [](void *, RaceHud *, uint32_t ms) {
            posted.calls.push_back("lap " + std::to_string(ms));
        };
        h.hud_post_lap_gap = [](void *, RaceHud *, int32_t laps, int32_t car) {
            posted.calls.push_back("lap gap " + std::to_string(laps) + " car " + std::to_string(car));
        };
        h.hud_post_section_time = [](void *, RaceHud *, int32_t section, uint32_t ms) {
            posted.calls.push_back("section " + std::to_string(section) + " " + std::to_string(ms));
        };
        h.hud_post_speed = [](void *, RaceHud *, float speed, int mph) {
            char text[64];
            // One decimal place turns the float into stable text, so 123.4 compares exactly as a
            // string.
            snprintf(text, sizeof text, "speed %.1f", (double)speed);
            posted.calls.push_back(text);
            posted.mph = mph;
        };
        race_set_present_hooks(&h);
        RaceSoundHooks s = {};
        s.sound_race_create = [](void *, const char *, RaceSession *, const void *, int) {
            return (RaceSound *)&posted.sound;
        };
        s.sound_race_play_countdown = [](void *, RaceSound *) { posted.countdowns++; };
        race_set_sound_hooks(&s);
    }
    ~EventHooks()
    {
        race_set_present_hooks(nullptr);
        race_set_sound_hooks(nullptr);
    }
};

// Eight bytes in the guest list: id at 0, frames at 2, value at 4.
struct Event {
    int16_t id, frames;
    int32_t value;
};

/* The game context's event list as the race would have left it. */
void write_events(RaceContext *c, const std::vector<Event> &events)
{
    uint32_t context = guest_get(race_session_guest_race(race_session_of(c)), RACE_CONTEXT);
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_NE(context, 0u);
    for (size_t i = 0; i < events.size(); i++) {
        // The list starts 252 bytes into the context with 8 bytes an entry, so the third event
        // lies at 252 + 16 = 268.
        uint32_t e = context + 252u + 8u * (uint32_t)i;
        guest_write_i16(e, events[i].id);
        guest_write_i16(e + 2, events[i].frames);
        guest_write_i32(e + 4, events[i].value);
    }
    // Each call overwrites from the first entry and sets the count anew, so entries left from a
    // longer list lie beyond the count.
    guest_write_i32(context + 2328u, (int32_t)events.size());
}

/* Car 0 (the player) and car 1 at these places. */
void set_places(RaceContext *c, uint8_t player, uint8_t other)
{
    guest_write_u8(race_session_car_address(race_session_of(c), 0) + 1459, player);
    guest_write_u8(race_session_car_address(race_session_of(c), 1) + 1459, other);
}

/* A race of the player and one opponent with its display made. */
struct EventRace {
    // The member order matters: the context needs the disc's path, and since members are destroyed
    // in reverse, the hooks are still installed while the context goes away.
    RaceFlowDisc disc;
    EventHooks hooks;
    RaceContextPtr c{disc.path};
    EventRace()
    {
        start_race(c);
        testing::internal::CaptureStdout();
        // Drawing the overlay once gets the display made through hud_create before any event is
        // posted; the capture keeps its output out of the test log.
        race_draw_overlay(c.c);
        testing::internal::GetCapturedStdout();
    }
};

// Packs the car into bits 0 to 3, a small field into bits 4 and 5 and a signed number above them:
// v(5, 0, 1) is 320 + 1 = 321. Shifting as unsigned keeps a negative number such as -1500 well
// defined.
int32_t v(int32_t high, int32_t middle, int32_t car) { return (int32_t)((uint32_t)high << 6) | middle << 4 | car; }

} // namespace

TEST(RaceHudEvents, TheStepsEventsBecomeThePlayersMessages)
{
    // Apart from the time event 16, which counts with frames 0 too, an event here gives a message
    // only with frames 2. A section is the middle field plus one, so v(0, 3, 0) gives section 4.
    // The speed trap packs tenths above the four car bits: 1234 becomes 123.4. A time field of
    // 0x7FFFFFC0 gives 359999999 ms, which is 99:59:59.999, while a gap holding it is dropped.
    const struct {
        const char *what;
        uint8_t place;
        std::vector<Event> events;
        std::vector<std::string> calls;
    } cases[] = {
        {"the gap to the leader", 2, {{18, 2, v(5, 0, 0)}, {18, 2, v(5, 0, 1)}}, {"lap gap 5 car 1"}},
        {"a leader's lead over the second", 1, {{18, 2, v(2, 0, 1)}, {18, 2, v(2, 0, 0)}}, {"lap gap -2 car 1"}},
        {"the speed trap", 2, {{19, 2, 1234 << 4}, {19, 2, (1234 << 4) | 1}}, {"speed 123.4"}},
        {"lap and section times from the step's time",
         2,
         {{16, 1, v(83456, 0, 1)}, {16, 0, v(83456, 0, 0)}, {13, 2, 0}, {14, 2, v(0, 3, 0)}, {13, 2, 1}},
         {"lap 83456", "section 4 83456"}},
        {"no time for the player", 2, {{13, 2, 0}, {16, 0, 0x7FFFFFC0}, {14, 2, 0}}, {"lap 359999999", "section 1 359999999"}},
        {"no time event at all", 2, {{13, 2, 0}}, {"lap 359999999"}},
        {"gaps ahead and behind",
         2,
         {{17, 2, v(1500, 1, 0)}, {17, 2, v(-1500, 2, 0)}, {17, 2, 0x7FFFFFC0}, {17, 2, (int32_t)0x80000070}},
         {"gap 1500 kind 1 car 1", "gap -1500 kind 2 car 0"}},
        {"only events posted this step", 2, {{19, 1, 1234 << 4}, {13, 3, 0}, {18, 0, v(5, 0, 0)}}, {}},
    };
    EventRace race;
    for (const auto &k : cases) {
        // The other car takes whichever of places 1 and 2 the player does not have, so the two
        // never share a place.
        set_places(race.c.c, k.place, k.place == 1 ? 2 : 1);
        write_events(race.c.c, k.events);
        posted.calls.clear();
        race_post_hud_events(race.c.c);
        EXPECT_EQ(posted.calls, k.calls) << k.what;
    }
    // Only the speed trap case posts a speed, so its unit is still here after the later cases;
    // without a post it would be -1.
    EXPECT_EQ(posted.mph, race_speed_in_mph(race.c.c)) << "the speed in the race's own unit";
    EXPECT_EQ(posted.countdowns, 0);
}

TEST(RaceHudEvents, TheStartBannerAndSoundComeWithEachCountdownEventBeforeTheStart)
{
    EventRace race;
    // The steps below mean something only while the count-down is still running.
    ASSERT_GT(race_session_start_countdown(race_session_of(race.c.c), 0), 0);
    // The steps share one race and build on each other: only entries added since the last call
    // count. Value -1 addresses every car, 0 the followed one and 1 another, so lists of 1, 1, 2
    // and 3 entries show 1, 0, 0 and 1 banners.
    const struct {
        const char *what;
        std::vector<Event> events;
        int shown;
    } steps[] = {
        {"the first count-down event", {{4, 0, -1}}, 1},
        {"the same list a step later", {{4, 0, -1}}, 0},
        {"one for another car", {{4, 0, -1}, {4, 0, 1}}, 0},
        {"one for the followed car", {{4, 0, -1}, {4, 0, 1}, {4, 0, 0}}, 1},
    };
    int countdowns = 0;
    for (const auto &k : steps) {
        write_events(race.c.c, k.events);
        posted.calls.clear();
        race_post_hud_events(race.c.c);
        // Raised before the comparison, so the expected totals run 1, 1, 1, 2.
        countdowns += k.shown;
        EXPECT_EQ(posted.calls, k.shown ? std::vector<std::string>{"start"} : std::vector<std::string>{}) << k.what;
        EXPECT_EQ(posted.countdowns, countdowns) << k.what;
    }
    /* the race started: a further count-down event shows and plays nothing */
    uint32_t context = guest_get(race_session_guest_race(race_session_of(race.c.c)), RACE_CONTEXT);
    int32_t left = race_session_start_countdown(race_session_of(race.c.c), 0);
    // Taking the time left off the start timer brings the count-down to exactly zero without
    // stepping the race.
    guest_write_i32(context + GUEST_CONTEXT_START_TIMER, guest_read_i32(context + GUEST_CONTEXT_START_TIMER) - left);
    ASSERT_EQ(race_session_start_countdown(race_session_of(race.c.c), 0), 0);
    // The fourth entry is new and addresses every car, so before the start it would have shown the
    // banner; an unchanged list would prove nothing.
    write_events(race.c.c, {{4, 0, -1}, {4, 0, 1}, {4, 0, 0}, {4, 0, -1}});
    posted.calls.clear();
    race_post_hud_events(race.c.c);
    EXPECT_TRUE(posted.calls.empty());
    EXPECT_EQ(posted.countdowns, countdowns);
}
