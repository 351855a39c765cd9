/*
 * The race flow against a registered race view (a fake that records what
 * it is asked): the field it is given, its loader polled until it has
 * loaded, a failed load that ends the race, and a view that cannot be
 * created, which gives no context.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/ai/driver/driver.h"
#include "sim/core/guest_car_layout.h"
#include "tests/race/context/race_context_test.h"

namespace {

// The hooks below receive this record's address both as their user pointer and as the RaceView
// handle, so a test steers the view and reads it back through one object. The first three fields
// are answers a test sets before the call under test; the rest start out empty or neutral and are
// filled in by the hooks.
struct FakeView {
    int create_fails = 0;
    int polls_left = 1;   /* answers 0 this often, then the result */
    int poll_result = 1;
    std::string course, car;
    int32_t colour = -1;
    std::vector<std::string> field;
    int unloads = 0, destroyed = 0;
    std::vector<RaceDriverFigure> figures; /* by slot, the last posed */
};
FakeView fake;

struct FakeViewHooks {
    FakeViewHooks()
    {
        // The record is global and outlives a test, so each test starts from defaults here. A
        // test's own settings, such as polls_left, therefore have to come after the hooks are
        // constructed or they are lost.
        fake = FakeView{};
        RaceViewHooks h = {};
        h.user = &fake;
        h.view_create = [](void *u, const char *) {
            return ((FakeView *)u)->create_fails ? nullptr : (RaceView *)u;
        };
        h.view_destroy = [](void *u, RaceView *) { ((FakeView *)u)->destroyed++; };
        h.view_start_load = [](void *u, RaceView *, const char *course, const char *car, int32_t colour) {
            ((FakeView *)u)->course = course;
            ((FakeView *)u)->car = car;
            ((FakeView *)u)->colour = colour;
            return 1;
        };
        h.view_poll_loader = [](void *u, RaceView *, int) {
            FakeView *f = (FakeView *)u;
            // The count is tested before it drops: with polls_left 1 the first poll answers 0, and
            // the second and later ones answer poll_result.
            return f->polls_left-- > 0 ? 0 : f->poll_result;
        };
        h.view_unload = [](void *u, RaceView *) { ((FakeView *)u)->unloads++; };
        h.view_set_field_cars = [](void *u, RaceView *, const char *const *cars, const int32_t *, int32_t n) {
            FakeView *f = (FakeView *)u;
            // Assigning to strings copies the names, so the test can compare them after the
            // caller's array is gone.
            f->field.assign(cars, cars + n);
        };
        h.view_set_driver_controls = [](void *u, RaceView *, int32_t slot, const uint32_t *,
                                        const RaceDriverFigure *f) {
            FakeView *v = (FakeView *)u;
            // The vector grows to the highest slot posed plus one, which is why a size of 2 shows
            // that slot 1 was reached.
            if ((size_t)slot >= v->figures.size())
                v->figures.resize((size_t)slot + 1);
            v->figures[(size_t)slot] = *f;
            return 1;
        };
        race_set_view_hooks(&h);
    }
    // The tests declare the hooks before the context, so the context is destroyed first, while the
    // view hooks are still registered.
    ~FakeViewHooks() { race_set_view_hooks(nullptr); }
};

TEST(RaceView, TheFieldGoesToTheViewAndTheSceneWaitsForItsLoader)
{
    RaceFlowDisc disc;
    FakeViewHooks hooks;
    {
        // The context has a scope of its own so that the destroy count can be read once it is
        // gone.
        RaceContextPtr c(disc.path);
        ASSERT_NE(c.c, nullptr);
        std::string msg;
        ASSERT_EQ(start_arcade(c.c, 2, &msg), 1) << msg;
        EXPECT_EQ(fake.course, RACE_TEST_COURSE);
        EXPECT_EQ(fake.car, RACE_TEST_CAR);
        EXPECT_EQ(fake.field, (std::vector<std::string>{RACE_TEST_CAR, RACE_TEST_CAR}));
        EXPECT_EQ(race_load_scene(c.c), 0) << "still loading";
        // A whole second is offered while the load is pending, far more than one 1/60 step, so a
        // count of 0 shows that the time was ignored.
        race_step(c.c, 1.0);
        EXPECT_EQ(race_step_count(c.c), 0u) << "no step before the scene is ready";
        EXPECT_EQ(race_load_scene(c.c), 1);
        race_step(c.c, 1.0 / 60.0);
        EXPECT_EQ(race_step_count(c.c), 1u);
        // Only the difference across race_end is checked, so unloads made earlier, during the
        // start, don't matter.
        int unloads = fake.unloads;
        race_end(c.c);
        EXPECT_EQ(fake.unloads, unloads + 1);
    }
    EXPECT_EQ(fake.destroyed, 1);
}

TEST(RaceView, EachStepPosesTheSeatedDriversWithTheirShiftCues)
{
    RaceFlowDisc disc;
    FakeViewHooks hooks;
    // With no pending polls, the first race_load_scene already succeeds.
    fake.polls_left = 0;
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    race_step(c.c, 1.0 / 60.0);
    ASSERT_EQ(fake.figures.size(), 2u) << "both official cars";

    uint32_t car = race_session_car_address(race_session_of(c.c), 0);
    guest_set(car, CAR_GEAR, (uint8_t)1);
    int32_t limit = sim_engine_rev_limit(car);
    const struct {
        int32_t below_limit;
        float accelerator;
        int32_t cue;
    } cases[] = {{999, 0.2f, 1}, {999, 0.19999999f, 0}, {1000, 0.9f, 0}, {0, 1.0f, 1}};
    for (const auto &k : cases) {
        guest_set(car, CAR_RPM_FOLLOWER, (float)(limit - k.below_limit));
        guest_set(car, CAR_THROTTLE_PEDAL, k.accelerator);
        // The figures are updated without a race step, so the simulation cannot move the revs and
        // pedal just written.
        race_update_driver_figures(c.c);
        EXPECT_EQ(fake.figures[0].gear, 1);
        EXPECT_EQ(fake.figures[0].upshift_cue, k.cue) << k.below_limit << " below, accelerator " << k.accelerator;
    }
}

TEST(RaceView, APlayersOwnCarIsShownInThePaintTheRaceGaveIt)
{
    RaceFlowDisc disc;
    FakeViewHooks hooks;
    /* the harness's car as a garage record: its setup slot as the set-up
     * builder writes it */
    FullCarRecord record = {};
    {
        // Building the record borrows the global guest runtime: its base points at a local image
        // while the fixture writes the car and the slot is copied out. The saved runtime has to be
        // back before the block ends, because the image is freed there.
        GuestRuntime saved = *guest_runtime();
        std::vector<uint8_t> image(GUEST_IMAGE_SIZE);
        guest_runtime()->base = image.data();
        FixtureCarRows rows;
        fixture_car_plausible(rows, 1, 0x100000u);
        guest_copy_out(record.setups[0].bytes, 0x100000u, CAR_SETUP_SLOT_SIZE);
        *guest_runtime() = saved;
    }
    RaceContextPtr c(disc.path);
    // The record is given before the start, since the start is where the car's colour is settled
    // and passed to the view.
    race_set_player_car(c.c, &record);
    std::string msg;
    const char *names[] = {RACE_TEST_CAR};
    char buffer[256];
    ASSERT_EQ(race_start_arcade(c.c, RACE_TEST_COURSE, RACE_TEST_CAR, 9, names, nullptr, 1, buffer, sizeof buffer),
              1)
        << buffer;
    int32_t paint = race_session_entry_colour(race_session_of(c.c), 0);
    ASSERT_GE(paint, 0);
    // Without this check, a race that simply kept the requested 9 would pass the comparison below.
    EXPECT_NE(paint, 9);
    EXPECT_EQ(fake.colour, paint) << "the race's paint, not the 9 asked for";
    EXPECT_EQ(race_session_entry_colour(race_session_of(c.c), 1), 0) << "the opponent without a record";
}

TEST(RaceView, ALoneTimeTrialShowsThePlayersCarAsTheGhostsAndTakesOnePhantom)
{
    RaceFlowDisc disc;
    FakeViewHooks hooks;
    RaceContextPtr c(disc.path);
    race_set_time_trial(c.c, 1);
    std::string msg;
    testing::internal::CaptureStderr();
    // The result is kept and checked only after the capture has ended, because a failing ASSERT
    // returns at once and would leave stderr captured.
    int ok = start_arcade(c.c, 0, &msg);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, 1) << msg;
    EXPECT_EQ(fake.field, std::vector<std::string>{RACE_TEST_CAR});
    // The view was given one name, yet the session holds two entries: the player's car and the
    // phantom.
    EXPECT_EQ(race_session_field_size(race_session_of(c.c)), 2);
}

TEST(RaceView, AFailedLoadEndsTheRaceAndAViewThatCannotBeMadeGivesNoContext)
{
    RaceFlowDisc disc;
    FakeViewHooks hooks;
    {
        RaceContextPtr c(disc.path);
        // One poll is still pending by default, so the first load call answers 0 and the second
        // meets the failure.
        fake.poll_result = -1;
        std::string msg;
        ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
        EXPECT_EQ(race_load_scene(c.c), 0);
        EXPECT_EQ(race_load_scene(c.c), -1);
        EXPECT_EQ(race_session_of(c.c), nullptr);
        // The failure persists: with the session already gone, asking again still answers -1
        // instead of starting over.
        EXPECT_EQ(race_load_scene(c.c), -1);
    }
    fake.create_fails = 1;
    EXPECT_EQ(race_context_create(disc.path.c_str()), nullptr);
}

} // namespace
