/*
 * The driver figure services the models subsystem registers with the race
 * view: the view's raw pose states and seat records go through them to
 * the figure code and back, all-or-nothing.
 */
#include "models/models.h"
#include "render/view/view_testing.h"
#include "tests/models/driver/driver_support.h"
#include "tools/fixture/fixture_figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Registration runs again on each call, so either test can run alone or in any order and still
// read a filled table.
const ViewModelHooks *registered(void)
{
    models_register_hooks();
    return view_model_hooks();
}

// The record is an array of 32-bit words, some holding floats; copying the bytes keeps the exact
// bit pattern and avoids reading a word through a float pointer. The index counts words and is not
// checked.
float seat_float(const uint32_t *seat, int i)
{
    float f;
    std::memcpy(&f, &seat[i], sizeof f);
    return f;
}

} // namespace

// Each hook runs beside the figure code's own function on equal input and the results are compared
// byte for byte, so a layout or argument mix-up shows even where the numbers are close.
TEST(ModelsFigure, FigureCountsPoseAndSolveMatchTheFigureCode)
{
    const ViewModelHooks *h = registered();
    // The hooks are plain function pointers; a missing one stops the test here instead of crashing
    // at its call.
    ASSERT_TRUE(h->figure_parse_mdls && h->figure_free && h->figure_read_counts && h->figure_init_pose &&
                h->figure_seat_from_car && h->figure_solve_seated_pose && h->figure_compose_palette &&
                h->figure_pose_to_matrices && h->figure_blend_pose);
    const float suit[3] = {0.8f, 0.1f, 0.1f}, head[3] = {0.9f, 0.9f, 0.2f};
    std::vector<uint8_t> mdls = fixture_figure_mdls(fixture_figure_driver_drawn(suit, head));
    // The buffer is whole but only 64 bytes are declared, so the parser has to refuse by the
    // length it is given.
    EXPECT_EQ(h->figure_parse_mdls(h->user, mdls.data(), 64), nullptr);
    DriverFigure *figure = h->figure_parse_mdls(h->user, mdls.data(), mdls.size());
    ASSERT_NE(figure, nullptr);
    ViewFigureCounts c;
    ASSERT_TRUE(h->figure_read_counts(h->user, figure, &c));
    EXPECT_EQ(c.palette_slots, 20u);
    EXPECT_EQ(c.whole_first, 20);
    EXPECT_EQ(c.whole_count, 1);
    for (int b = 0; b < VIEW_FIGURE_BONES; b++) {
        EXPECT_EQ(c.bone_part[b], b);
        EXPECT_EQ(c.bone_kind[b], 1);
    }

    uint8_t pose[VIEW_POSE_BYTES];
    SeatedPose rest = rest_pose();
    ASSERT_TRUE(h->figure_init_pose(h->user, figure, pose));
    EXPECT_EQ(std::memcmp(pose, &rest, sizeof pose), 0);

    Car4Header seat = test_seat();
    uint32_t record[VIEW_SEAT_WORDS];
    // The fill makes unwritten words visible: the last word can only read 0 below if the hook
    // itself stores it.
    std::memset(record, 0xAB, sizeof record);
    ASSERT_TRUE(h->figure_seat_from_car(h->user, &seat, record));
    PoseControls controls;
    ASSERT_TRUE(figure_make_pose_controls(&seat, &controls));
    // The controls lie at the front of the record, which is why the solve hook below takes the
    // record where the figure code takes the controls.
    EXPECT_EQ(std::memcmp(record, &controls, sizeof controls), 0);
    EXPECT_EQ(record[VIEW_SEAT_WORDS - 1], 0u) << "the seat is valid only once the animation starts";

    // Both solves update a pose in place, so this one starts from the rest pose just as the hook's
    // buffer does.
    SeatedPose want = rest;
    float want_m[FIGURE_BONES][16], got_m[VIEW_FIGURE_BONES][16];
    ASSERT_TRUE(figure_solve_seated_pose(&seat, &controls, &want, want_m));
    ASSERT_TRUE(h->figure_solve_seated_pose(h->user, &seat, record, pose, got_m));
    EXPECT_EQ(std::memcmp(pose, &want, sizeof pose), 0);
    EXPECT_EQ(std::memcmp(got_m, want_m, sizeof got_m), 0);
    float palette[VIEW_FIGURE_BONES][16], want_p[FIGURE_BONES][16];
    ASSERT_TRUE(figure_compose_palette(figure, want_m, want_p));
    ASSERT_TRUE(h->figure_compose_palette(h->user, figure, got_m, palette));
    EXPECT_EQ(std::memcmp(palette, want_p, sizeof palette), 0);
    /* the solver makes its matrices under round toward zero, these in the
     * caller's mode */
    ASSERT_TRUE(figure_pose_to_matrices(&want, want_m));
    ASSERT_TRUE(h->figure_pose_to_matrices(h->user, pose, got_m));
    EXPECT_EQ(std::memcmp(got_m, want_m, sizeof got_m), 0);

    /* halfway from the rest pose to the seated one, as the figure code blends */
    uint8_t half[VIEW_POSE_BYTES];
    SeatedPose want_half;
    ASSERT_TRUE(figure_blend_poses(&want_half, &rest, &want, 0.5f));
    ASSERT_TRUE(h->figure_blend_pose(h->user, half, &rest, pose, 0.5f));
    EXPECT_EQ(std::memcmp(half, &want_half, sizeof half), 0);

    /* refused seats write nothing */
    struct Bad {
        const char *what;
        void (*spoil)(Car4Header &);
    } bad[] = {
        {"driver type 10", [](Car4Header &s) { s.car_tag[2] = 10; }},
        {"driver type 15", [](Car4Header &s) { s.car_tag[2] = 15; }},
        {"no seat block", [](Car4Header &s) { s.figure_block = 0; }},
        {"NaN hip point", [](Car4Header &s) { s.figures[13] = NAN; }},
    };
    for (const Bad &b : bad) {
        // Spoiling a fresh copy keeps the cases apart; each car differs from the good seat in one
        // field.
        Car4Header s = seat;
        b.spoil(s);
        uint32_t kept[VIEW_SEAT_WORDS];
        std::memcpy(kept, record, sizeof kept);
        EXPECT_FALSE(h->figure_seat_from_car(h->user, &s, kept)) << b.what;
        EXPECT_EQ(std::memcmp(kept, record, sizeof kept), 0) << b.what;
        uint8_t before[VIEW_POSE_BYTES];
        std::memcpy(before, pose, sizeof before);
        // The record passed here is still the good one, so the refusal has to come from the spoilt
        // car data. The pose carries over to the next case, which relies on it staying unchanged.
        EXPECT_FALSE(h->figure_solve_seated_pose(h->user, &s, record, pose, got_m)) << b.what;
        EXPECT_EQ(std::memcmp(before, pose, sizeof before), 0) << b.what;
    }
    h->figure_free(h->user, figure);
}

TEST(ModelsFigure, SeatAnimatesFromTheRaceDriverInput)
{
    const ViewModelHooks *h = registered();
    ASSERT_TRUE(h->figure_make_seat && h->figure_advance_seat && h->figure_seat_blocked);
    Car4Header seat = test_seat();
    const uint32_t gearbox[4] = {1, 0, 0, 5}; /* H gate, five gears */
    RaceDriverFigure driver = {};
    driver.gear = 3;
    uint32_t record[VIEW_SEAT_WORDS] = {};
    ASSERT_TRUE(h->figure_make_seat(h->user, record, &seat, gearbox, &driver));
    EXPECT_EQ(record[VIEW_SEAT_WORDS - 1], 1u);
    DriverAnimation want;
    GearboxLayout layout = {1, 0, 0, 5};
    ASSERT_TRUE(figure_anim_init(&want, &seat, &layout, 3));
    EXPECT_EQ(std::memcmp(record, &want, sizeof want), 0);

    /* the wheel angle turns the hands; pedals and cues as the race gives them */
    driver.steering = 0.9f;
    // Wheel and front steering get different sizes and signs: -0.25 must arrive as the steering
    // and 0.9 as the bar steer, so swapping them breaks the comparison.
    driver.wheel = -0.25f;
    driver.accelerator = 0.7f;
    driver.brake = 0.1f;
    driver.upshift_cue = 1;
    DriverInputs in = {};
    // The advance hook takes no time step, so matching this reference means it advances 1/60 s per
    // call; 30 frames make half a second.
    in.dt = 1.0f / 60.0f;
    in.steering = -0.25f;
    in.bar_steer = 0.9f;
    in.throttle = 0.7f;
    in.brake = 0.1f;
    in.gear = 3;
    in.shift_up_wanted = 1;
    for (int frame = 0; frame < 30; frame++) {
        ASSERT_TRUE(figure_anim_step(&want, &seat, &in));
        ASSERT_TRUE(h->figure_advance_seat(h->user, record, &seat, &driver));
    }
    EXPECT_EQ(std::memcmp(record, &want, sizeof want), 0);
    // Equal bytes would also pass if both sides held the same NaN, hence the separate check.
    EXPECT_TRUE(std::isfinite(seat_float(record, VIEW_SEAT_STEER)));

    /* failures leave the record as it was */
    struct Bad {
        const char *what;
        void (*spoil)(RaceDriverFigure &);
    } bad[] = {
        {"NaN wheel", [](RaceDriverFigure &d) { d.wheel = NAN; }},
        {"infinite front steering", [](RaceDriverFigure &d) { d.steering = INFINITY; }},
        {"gear 17", [](RaceDriverFigure &d) { d.gear = 17; }},
        {"negative gear", [](RaceDriverFigure &d) { d.gear = -1; }},
    };
    for (const Bad &b : bad) {
        RaceDriverFigure d = driver;
        b.spoil(d);
        uint32_t kept[VIEW_SEAT_WORDS];
        // The copy starts from the running animation, so even a partly done step would show.
        std::memcpy(kept, record, sizeof kept);
        EXPECT_FALSE(h->figure_advance_seat(h->user, kept, &seat, &d)) << b.what;
        EXPECT_EQ(std::memcmp(kept, record, sizeof kept), 0) << b.what;
    }
    const uint32_t wild_box[4] = {5, 0, 0, 5};
    uint32_t fresh[VIEW_SEAT_WORDS] = {};
    EXPECT_FALSE(h->figure_make_seat(h->user, fresh, &seat, wild_box, &driver)) << "gearbox kind 5";
    // The gearbox is good again here, leaving the gear as the only wrong input; the driver is not
    // used after this.
    driver.gear = -1;
    EXPECT_FALSE(h->figure_make_seat(h->user, fresh, &seat, gearbox, &driver)) << "negative gear";
    EXPECT_EQ(fresh[VIEW_SEAT_WORDS - 1], 0u);

    /* a steering wheel seats a figure; a seat without hand animation blocks it */
    EXPECT_EQ(h->figure_seat_blocked(h->user, &seat), 0);
    Car4Header no_hands = seat;
    // Type 15 is also one of the driver types whose seat the first test expects to be refused.
    no_hands.car_tag[2] = 15;
    EXPECT_NE(h->figure_seat_blocked(h->user, &no_hands), 0);
}
