/*
 * The course particles of a race: the scene load makes the smoke and
 * flake sets from the course file's particle block (its word at +128),
 * attaches them to the race view and installs the lifted car code's
 * effect hooks with the context as their user; the race's own wheel
 * posts then reach the smoke, the sets step once a race step, and the
 * race's end unhooks (only its own hooks), detaches and frees them. The
 * hooks hand the wheel records on word for word, and a best-lap ghost
 * makes nothing. The race view's wheel feed puts each wheel in the slot
 * its place on the car gives it. The presentation is a recording table,
 * the race view a fake.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_replay.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"
#include "tests/race/context/race_context_test.h"

namespace {

// What the fake hooks saw. It is a global because the hooks are lambdas without captures, which
// can reach only globals. Every ParticleHooks built starts it afresh, so a test sets smoke_fails
// or flakes_fails after its ParticleRace exists and before start().
struct Particles {
    bool smoke_fails = false, flakes_fails = false;
    int smoke_made = 0, flakes_made = 0;
    const uint8_t *block = nullptr;
    size_t size = 0;
    // The last sets handed to the race, kept to compare addresses. The race owns the memory, so
    // after race_end these pointers must not be read through or freed.
    void *smoke = nullptr, *flakes = nullptr;
    int smoke_steps = 0, flake_steps = 0;
    float dt = 0;
    std::vector<std::vector<uint32_t>> contacts, throws;
    void *view_smoke = nullptr, *view_flakes = nullptr;
    int attaches = 0;
    /* the wheel feed: per slot its overlay amounts, spins, previous spins
     * and blend */
    struct Wheels {
        int32_t slot = -1;
        float overlay[4] = {}, spin[4] = {}, previous[4] = {}, blend = 0;
    };
    // One entry per overlay call; the spin call that follows completes the newest entry.
    std::vector<Wheels> wheels;
};
Particles fx;
// The bytes the fake view serves as the course. A test expects the particle block to point
// straight into this vector, so its contents must not be replaced while a race made from them is
// still running.
std::vector<uint8_t> course_file;

struct ParticleHooks {
    ParticleHooks()
    {
        fx = Particles{};
        RacePresentHooks p = {};
        /* the race frees the sets with free */
        p.envfx_create_particle_set = [](void *, const uint8_t *block, size_t size) {
            // Counted before the failure flag is looked at, so a refused set still counts as asked
            // for: with smoke_fails set, one load leaves smoke_made at 1 and smoke null.
            fx.smoke_made++;
            fx.block = block;
            fx.size = size;
            return fx.smoke_fails ? nullptr : (EnvParticleSet *)(fx.smoke = malloc(16));
        };
        p.envfx_create_emitter_set = [](void *, const uint8_t *, size_t) {
            fx.flakes_made++;
            return fx.flakes_fails ? nullptr : (EnvEmitterSet *)(fx.flakes = malloc(16));
        };
        p.envfx_step_particles = [](void *, EnvParticleSet *set, float dt) {
            EXPECT_EQ((void *)set, fx.smoke);
            fx.smoke_steps++;
            fx.dt = dt;
        };
        p.envfx_step_emitters = [](void *, EnvEmitterSet *set, float) {
            EXPECT_EQ((void *)set, fx.flakes);
            fx.flake_steps++;
        };
        p.envfx_surface_contact = [](void *, EnvParticleSet *, const uint32_t record[11]) {
            fx.contacts.emplace_back(record, record + 11);
        };
        p.envfx_spawn = [](void *, EnvEmitterSet *, const uint32_t event[14]) {
            fx.throws.emplace_back(event, event + 14);
        };
        race_set_present_hooks(&p);
        RaceViewHooks v = {};
        race_test_drawing_view(&v, &course_file);
        v.view_set_env_particles = [](void *, RaceView *, void *system) {
            fx.view_smoke = system;
            fx.attaches++;
        };
        v.view_set_emitter_particles = [](void *, RaceView *, void *system) { fx.view_flakes = system; };
        // The overlay call opens an entry and the spin call below fills in its rest, so the feed
        // has to send the overlay first for each car.
        v.view_set_wheel_overlay = [](void *, RaceView *, int32_t slot, const float amount[4]) {
            Particles::Wheels w;
            w.slot = slot;
            memcpy(w.overlay, amount, sizeof w.overlay);
            fx.wheels.push_back(w);
        };
        v.view_set_wheel_spin_blend = [](void *, RaceView *, int32_t slot, const float a[4], const float b[4],
                                         float t) {
            // Calling back() on an empty vector is undefined, so a spin call without an overlay
            // before it fails here. The assertion leaves only this lambda, not the test.
            ASSERT_FALSE(fx.wheels.empty());
            Particles::Wheels &w = fx.wheels.back();
            EXPECT_EQ(w.slot, slot) << "the overlay and the spin of one car";
            memcpy(w.spin, a, sizeof w.spin);
            memcpy(w.previous, b, sizeof w.previous);
            w.blend = t;
        };
        race_set_view_hooks(&v);
    }
    // The effect hooks are cleared as well, since a test may finish with its race still running or
    // with hooks whose user is one of its own locals; neither may reach the next test.
    ~ParticleHooks()
    {
        race_set_present_hooks(nullptr);
        race_set_view_hooks(nullptr);
        sim_set_effect_hooks(nullptr);
    }
};

/* A course file of `size` bytes whose word +128 is `offset`. */
std::vector<uint8_t> course_of(size_t size, uint32_t offset)
{
    std::vector<uint8_t> file(size, 0);
    // The word takes bytes 128 to 131, so a file needs 132 bytes to hold it. A shorter one stays
    // all zero and the offset is dropped.
    if (size >= 132)
        memcpy(&file[128], &offset, 4);
    return file;
}

// The member order matters: the hook tables are installed before the context is made, the context
// needs the disc's path, and destruction runs the other way, so the context goes while the tables
// still stand. The course bytes are set last, in time for start().
struct ParticleRace {
    ParticleHooks hooks;
    RaceFlowDisc disc;
    RaceContextPtr c{disc.path};
    explicit ParticleRace(std::vector<uint8_t> course) { course_file = std::move(course); }
    // Kept apart from the constructor so that a test can set failure flags in between. The scene
    // is loaded only if the race started. The stderr capture is closed before the assertion, which
    // would otherwise return with it open.
    void start(int opponents = 1)
    {
        std::string msg;
        testing::internal::CaptureStderr();
        int ok = start_arcade(c.c, opponents, &msg) && race_load_scene(c.c) == 1;
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(ok, 1) << msg;
    }
    void steps(int n)
    {
        testing::internal::CaptureStderr();
        for (int i = 0; i < n; i++)
            race_step(c.c, 1.0 / 60.0);
        testing::internal::GetCapturedStderr();
    }
};

} // namespace

TEST(RaceParticles, TheCourseBlockMakesBothSetsAndTheRacesWheelsReachTheSmoke)
{
    ParticleRace t(course_of(600, 400));
    t.start();
    EXPECT_EQ(fx.smoke_made, 1);
    EXPECT_EQ(fx.flakes_made, 1);
    EXPECT_EQ(fx.block, course_file.data() + 400) << "the rest of the course file from the block";
    EXPECT_EQ(fx.size, 200u);
    EXPECT_EQ(fx.view_smoke, fx.smoke);
    EXPECT_EQ(fx.view_flakes, fx.flakes);
    // The checks after race_end read through this same pointer, so they rely on it showing the
    // live table and not a snapshot.
    const SimEffectHooks *h = sim_effect_hooks();
    EXPECT_EQ(h->user, (void *)t.c.c);
    EXPECT_NE(h->wheel_effect, nullptr);
    EXPECT_NE(h->surface_effect, nullptr);

    t.steps(10);
    EXPECT_EQ(fx.smoke_steps, 10) << "once a race step";
    EXPECT_EQ(fx.flake_steps, 10);
    EXPECT_FLOAT_EQ(fx.dt, 1.0f / 60.0f);
    /* the lifted cars post every wheel every step, wheel 0 first */
    ASSERT_GE(fx.contacts.size(), 10u * 2 * 4);
    // The assertion above covers 10 steps x 2 cars x 4 wheels = 80 records and also guards these
    // two reads. Word 0 of a record is the wheel's number.
    EXPECT_EQ(fx.contacts[0][0], 0u);
    EXPECT_EQ(fx.contacts[1][0], 1u);
    EXPECT_TRUE(fx.throws.empty()) << "the test course's ground throws up nothing";
    EXPECT_EQ(race_load_scene(t.c.c), 1);
    EXPECT_EQ(fx.smoke_made, 1) << "made once";

    race_end(t.c.c);
    EXPECT_EQ(h->user, nullptr);
    EXPECT_EQ(h->wheel_effect, nullptr);
    EXPECT_EQ(h->surface_effect, nullptr);
    EXPECT_EQ(fx.view_smoke, nullptr);
    EXPECT_EQ(fx.view_flakes, nullptr);
    // Ending an ended race has no expectation of its own; it must simply not free the sets a
    // second time.
    race_end(t.c.c);

    /* the next race makes its own */
    t.start();
    // The counters run on across races within one test, hence 2.
    EXPECT_EQ(fx.smoke_made, 2);
    EXPECT_EQ(sim_effect_hooks()->user, (void *)t.c.c);
}

TEST(RaceParticles, ACourseWithoutABlockInsideItHasNoSetsAndNoHooks)
{
    // Each case misses a usable block differently: 131 bytes is one short of the whole word, 0
    // means no block, 600 would leave a block of no bytes, and 0xFFFFFFF0 wraps to 0 in 32 bits
    // once 16 is added, so a careless bounds sum could accept it.
    const struct {
        size_t size;
        uint32_t offset;
        const char *what;
    } cases[] = {{131, 100, "131 bytes"}, {600, 0, "offset 0"}, {600, 600, "the offset at the end"},
                 {600, 0xFFFFFFF0u, "the offset far outside"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // A new race per case also resets the counters, so no case sees the one before.
        ParticleRace t(course_of(k.size, k.offset));
        t.start();
        EXPECT_EQ(fx.smoke_made, 0);
        EXPECT_EQ(fx.flakes_made, 0);
        // The attach count is checked because view_smoke would be null even if the race had
        // attached a null set.
        EXPECT_EQ(fx.attaches, 0);
        EXPECT_EQ(sim_effect_hooks()->wheel_effect, nullptr);
        EXPECT_EQ(sim_effect_hooks()->surface_effect, nullptr);
        t.steps(3);
        EXPECT_EQ(fx.smoke_steps, 0);
        EXPECT_TRUE(fx.contacts.empty());
    }
}

TEST(RaceParticles, WithoutAFlakeSetOnlyTheSmokeIsHooked)
{
    ParticleRace t(course_of(600, 400));
    fx.flakes_fails = true;
    t.start();
    EXPECT_EQ(fx.view_smoke, fx.smoke);
    EXPECT_EQ(fx.view_flakes, nullptr);
    EXPECT_NE(sim_effect_hooks()->wheel_effect, nullptr);
    EXPECT_EQ(sim_effect_hooks()->surface_effect, nullptr);
    t.steps(2);
    EXPECT_EQ(fx.smoke_steps, 2);
    EXPECT_EQ(fx.flake_steps, 0);

    // The first race ends before the second ParticleRace is built, because building that one
    // replaces the record, the hook tables and the course bytes this race uses.
    race_end(t.c.c);

    /* nor without a smoke set: neither is made further */
    ParticleRace u(course_of(600, 400));
    fx.smoke_fails = true;
    u.start();
    EXPECT_EQ(fx.smoke_made, 1);
    // The smoke set is asked for first, and its failure stops the load before the flakes, which
    // would have succeeded here.
    EXPECT_EQ(fx.flakes_made, 0);
    EXPECT_EQ(sim_effect_hooks()->wheel_effect, nullptr);
}

TEST(RaceParticles, TheRacesEndLeavesAnotherOwnersHooksAlone)
{
    ParticleRace t(course_of(600, 400));
    t.start();
    int other = 0;
    SimEffectHooks theirs = {};
    // Any address other than the context's marks the table as someone else's.
    theirs.user = &other;
    theirs.wheel_effect = [](void *, uint32_t, uint32_t) {};
    sim_set_effect_hooks(&theirs);
    race_end(t.c.c);
    EXPECT_EQ(sim_effect_hooks()->user, &other);
    EXPECT_NE(sim_effect_hooks()->wheel_effect, nullptr);
    EXPECT_EQ(fx.view_smoke, nullptr) << "its own sets still go";
}

TEST(RaceParticles, TheHooksHandTheWheelRecordsOnWordForWord)
{
    ParticleRace t(course_of(600, 400));
    t.start();
    // Drops whatever was posted so far, so the counts below belong to the direct calls alone.
    fx.contacts.clear();
    uint32_t car = race_session_car_address(race_session_of(t.c.c), 0);
    ASSERT_NE(car, 0u);
    /* a record and a velocity record of distinct words in the work area */
    const uint32_t record = guest_runtime()->work_area + 1952, velocity = guest_runtime()->work_area + 2016;
    // Word k holds 100 + k, so each value received names its source: 106 came from +24. The 16
    // words fill 64 bytes, from 1952 up to 2016 where the velocity starts, so the two do not
    // overlap.
    for (uint32_t k = 0; k < 16; k++)
        guest_write_u32(record + 4 * k, 100 + k);
    for (uint32_t k = 0; k < 3; k++)
        guest_write_u32(velocity + 4 * k, 200 + k);
    race_wheel_contact_hook(t.c.c, car, record);
    ASSERT_EQ(fx.contacts.size(), 1u);
    // Word 5, the 105 at +20, is left out: 5 + 6 words make the 11 of a contact.
    EXPECT_EQ(fx.contacts[0], (std::vector<uint32_t>{100, 101, 102, 103, 104, 106, 107, 108, 109, 110, 111}))
        << "words 0-4, then +24 to +44";
    race_wheel_effect_hook(t.c.c, car, record, velocity);
    ASSERT_EQ(fx.throws.size(), 1u);
    // Words 2 to 10 give nine, words 13 and 14 two and the velocity three, the 14 of an event.
    // Words 0, 1, 11, 12 and 15 are not passed on.
    EXPECT_EQ(fx.throws[0],
              (std::vector<uint32_t>{102, 103, 104, 105, 106, 107, 108, 109, 110, 113, 114, 200, 201, 202}))
        << "the point to the ground plane, +52, +56, the velocity";
    /* no context: nothing */
    race_wheel_contact_hook(nullptr, car, record);
    race_wheel_effect_hook(nullptr, car, record, velocity);
    EXPECT_EQ(fx.contacts.size(), 1u);
    EXPECT_EQ(fx.throws.size(), 1u);
    race_end(t.c.c);
    // Called directly and not through the effect table, so this tests the context's own lack of a
    // set, not the unhooking.
    race_wheel_contact_hook(t.c.c, car, record);
    EXPECT_EQ(fx.contacts.size(), 1u) << "no set after the race";
}

TEST(RaceParticles, TheBestLapGhostMakesNoParticles)
{
    ParticleRace t(course_of(600, 400));
    std::vector<uint8_t> commands(40 * REPLAY_COMMAND_BYTES, 0), state(REPLAY_GHOST_STATE_BYTES, 0);
    ReplayRecord ghost = {};
    ghost.kind = 1;
    snprintf(ghost.course, sizeof ghost.course, "%s", RACE_TEST_COURSE);
    snprintf(ghost.car, sizeof ghost.car, "%s", RACE_TEST_CAR);
    // The record only points into the two vectors, so they have to live at least until the import.
    ghost.commands = commands.data();
    ghost.command_count = 40;
    ghost.ghost_state = state.data();
    ghost.time_ms = 41234;
    race_set_time_trial(t.c.c, 1);
    std::string msg;
    testing::internal::CaptureStderr();
    // There are no opponents, so car 1 can only be the ghost. The import falls between two starts,
    // and the cars are looked up in the race of the second.
    ASSERT_EQ(start_arcade(t.c.c, 0, &msg), 1) << msg;
    ASSERT_EQ(race_import_ghost(t.c.c, &ghost), 1);
    ASSERT_EQ(start_arcade(t.c.c, 0, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(t.c.c), 1);
    testing::internal::GetCapturedStderr();
    RaceSession *s = race_session_of(t.c.c);
    uint32_t player = race_session_car_address(s, 0), ghost_car = race_session_car_address(s, 1);
    ASSERT_NE(ghost_car, 0u);
    const uint32_t record = guest_runtime()->work_area + 1952, velocity = guest_runtime()->work_area + 2016;
    fx.contacts.clear();
    fx.throws.clear();
    race_wheel_contact_hook(t.c.c, ghost_car, record);
    race_wheel_effect_hook(t.c.c, ghost_car, record, velocity);
    EXPECT_TRUE(fx.contacts.empty());
    EXPECT_TRUE(fx.throws.empty());
    // The same record from the player's car does get through, so the silence above is due to the
    // car and not to the record.
    race_wheel_contact_hook(t.c.c, player, record);
    race_wheel_effect_hook(t.c.c, player, record, velocity);
    EXPECT_EQ(fx.contacts.size(), 1u);
    EXPECT_EQ(fx.throws.size(), 1u);
}

TEST(RaceParticles, EachWheelFeedsTheSlotOfItsPlaceOnTheCar)
{
    ParticleRace t(course_of(600, 400));
    t.start();
    uint32_t car = race_session_car_address(race_session_of(t.c.c), 0);
    ASSERT_NE(car, 0u);
    uint32_t layout = GUEST_WHEEL_LAYOUTS + 84u * guest_get(guest_car_spec(car), SPEC_LAYOUT_ROW);
    // The wheel count is byte 1 of the car's 84-byte layout row. The row is shared by any car that
    // uses it, so the count is kept here and written back after the cases.
    uint8_t count = guest_read_u8(layout + 1);
    /* wheels in car order: rear left, front right, rear right, front
     * left; (x, v) on the plane, the course's z being -v */
    const float place[4][2] = {{-1, -1.3f}, {1, 1.3f}, {1, -1.3f}, {-1, 1.3f}};
    // Each value tells its wheel: wheel i spins at 10 + i, spun at 20 + i before and has heat 0.1
    // x (i + 1). Wheel 1 at (1, 1.3) is the front right, so slot 0 must show 11, 21 and 0.2.
    for (int i = 0; i < 4; i++) {
        uint32_t w = guest_car_wheel(car, i);
        guest_set(w, WHEEL_MOUNT, 0, place[i][0]);
        guest_set(w, WHEEL_MOUNT, 1, place[i][1]);
        guest_set(w, WHEEL_MOUNT, 2, 0.3f);
        guest_set(w, WHEEL_SPIN, 10.0f + (float)i);
        guest_set(w, WHEEL_BRAKE_HEAT, 0.1f * (float)(i + 1));
        // The previous spin is kept on the car by wheel number, not in the wheel's own record, so
        // it needs the same reordering into slots.
        guest_set(car, CAR_PREV_SPIN, (uint32_t)i, 20.0f + (float)i);
    }
    guest_set(car, CAR_BLEND_WEIGHT, 0.25f);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const struct {
        uint8_t wheels;
        float spin[4], previous[4], overlay[4];
    } cases[] = {
        /* wheel 1 lands in slot 0, wheel 3 in 1, 2 in 2 and 0 in 3 */
        {4, {11, 13, 12, 10}, {21, 23, 22, 20}, {0.2f, 0.4f, 0.3f, 0.1f}},
        {2, {11, 0, 0, 10}, {21, 0, 0, 20}, {0.2f, 0, 0, 0.1f}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.wheels);
        // With a count of 2 only wheels 0 and 1 are fed. Wheels 2 and 3 still hold their values in
        // guest memory, yet their slots 2 and 1 must read 0.
        guest_write_u8(layout + 1, k.wheels);
        fx.wheels.clear();
        race_update_car_wheels(t.c.c, 0, identity);
        ASSERT_EQ(fx.wheels.size(), 1u);
        const Particles::Wheels &w = fx.wheels[0];
        EXPECT_EQ(w.slot, 0);
        for (int s = 0; s < 4; s++) {
            EXPECT_FLOAT_EQ(w.spin[s], k.spin[s]) << "slot " << s;
            EXPECT_FLOAT_EQ(w.previous[s], k.previous[s]) << "slot " << s;
            EXPECT_FLOAT_EQ(w.overlay[s], k.overlay[s]) << "slot " << s;
        }
        EXPECT_FLOAT_EQ(w.blend, 0.25f);
    }
    guest_write_u8(layout + 1, count);
    /* a car the session does not have, or no basis: nothing */
    fx.wheels.clear();
    // The session has two cars, the player and one opponent, so index 5 names none.
    race_update_car_wheels(t.c.c, 5, identity);
    race_update_car_wheels(t.c.c, 0, nullptr);
    EXPECT_TRUE(fx.wheels.empty());
    /* the race's own poses feed the player's and the opponent's wheels */
    t.steps(1);
    bool player = false, opponent = false;
    // Only the presence of both slots is checked, so the order of the cars and the number of feeds
    // in a step are left open.
    for (const Particles::Wheels &w : fx.wheels) {
        player = player || w.slot == 0;
        opponent = opponent || w.slot == 1;
    }
    EXPECT_TRUE(player && opponent);
}
