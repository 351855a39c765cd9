/*
 * The driver animation: its record's layout, initialisation and step
 * failures (all-or-nothing), the steering clamp, a gear change on an H
 * gate through the whole shift, the gear gate positions, the rim grips'
 * re-grip rule and the lever's motion; and 600 frames of animation and
 * solve hashed to the same bits on every host.
 */
#include "driver_support.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <vector>

static_assert(offsetof(DriverAnimation, controls) == 0, "the record starts with the controls");

static const GearboxLayout H_GATE = {1, 1, 0, 6};

static DriverInputs inputs_at(float dt, uint32_t gear)
{
    DriverInputs in;
    std::memset(&in, 0, sizeof in);
    in.dt = dt;
    in.gear = gear;
    return in;
}

static DriverAnimation started(const Car4Header &seat, uint32_t gear, GearboxLayout box = H_GATE)
{
    DriverAnimation a;
    EXPECT_EQ(figure_anim_init(&a, &seat, &box, gear), 1);
    return a;
}

TEST(FigureAnim, InitialRecord)
{
    Car4Header seat = test_seat();
    DriverAnimation a = started(seat, 3);
    PoseControls defaults;
    ASSERT_EQ(figure_make_pose_controls(&seat, &defaults), 1);
    EXPECT_EQ(a.initialised, 1);
    EXPECT_EQ(a.lever_gear, 3);
    EXPECT_EQ(a.shift_state, 0);
    /* gear 3 with the first slot offset 1 sits at (0, 1) */
    EXPECT_EQ(a.lever.x, 0.0f);
    EXPECT_EQ(a.lever.y, 1.0f);
    EXPECT_EQ(a.controls.slot[8], 0.0f);
    EXPECT_EQ(a.controls.slot[9], 1.0f);
    EXPECT_EQ(a.left_grip.current, defaults.slot[18]);
    EXPECT_EQ(a.right_grip.working, defaults.slot[19]);
    EXPECT_EQ(a.right_grip.release, 1.0f);
    EXPECT_EQ(a.rest_right_angle, defaults.slot[19]);

    struct Case {
        const char *name;
        uint32_t gear;
        int32_t box_kind;
        uint8_t driver_type;
        uint32_t figure_block;
    } bad[] = {
        {"gear 17", 17, 1, 0, 400}, {"gearbox kind 5", 3, 5, 0, 400}, {"driver type 10", 3, 1, 10, 400},
        {"driver type 15", 3, 1, 15, 400}, {"no seat block", 3, 1, 0, 0},
    };
    for (const Case &c : bad) {
        SCOPED_TRACE(c.name);
        Car4Header s = seat;
        s.car_tag[2] = c.driver_type;
        s.figure_block = c.figure_block;
        GearboxLayout box = H_GATE;
        box.kind = c.box_kind;
        DriverAnimation out, pattern;
        std::memset(&pattern, 0x44, sizeof pattern);
        out = pattern;
        EXPECT_EQ(figure_anim_init(&out, &s, &box, c.gear), 0);
        EXPECT_EQ(std::memcmp(&out, &pattern, sizeof out), 0);
    }
    EXPECT_EQ(figure_anim_init(&a, nullptr, &H_GATE, 3), 0);
    EXPECT_EQ(figure_anim_init(&a, &seat, nullptr, 3), 0);

    EXPECT_EQ(figure_anim_kind(nullptr), 0);
    Car4Header k = seat;
    for (int16_t posture : {0, 1, 2, 3, 4, 5, 6}) {
        k.figure_code = (uint16_t)posture;
        EXPECT_EQ(figure_anim_kind(&k), posture >= 3 && posture <= 5 ? posture : 0) << posture;
    }
    k.car_tag[2] = 15;
    EXPECT_EQ(figure_anim_kind(&k), 2);
}

TEST(FigureAnim, StepFailuresKeepTheRecord)
{
    Car4Header seat = test_seat();
    DriverAnimation a = started(seat, 3);
    struct Case {
        const char *name;
        void (*spoil)(DriverInputs &);
        int ok;
    } cases[] = {
        {"dt 0.1", [](DriverInputs &in) { in.dt = 0.1f; }, 1},
        {"dt 0", [](DriverInputs &in) { in.dt = 0.0f; }, 0},
        {"dt 0.11", [](DriverInputs &in) { in.dt = 0.11f; }, 0},
        {"dt negative", [](DriverInputs &in) { in.dt = -0.01f; }, 0},
        {"dt NaN", [](DriverInputs &in) { in.dt = NAN; }, 0},
        {"steering NaN", [](DriverInputs &in) { in.steering = NAN; }, 0},
        {"bar steer infinite", [](DriverInputs &in) { in.bar_steer = INFINITY; }, 0},
        {"throttle NaN", [](DriverInputs &in) { in.throttle = NAN; }, 0},
        {"clutch infinite", [](DriverInputs &in) { in.clutch = -INFINITY; }, 0},
        {"gear 17", [](DriverInputs &in) { in.gear = 17; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DriverInputs in = inputs_at(1.0f / 60.0f, 3);
        c.spoil(in);
        DriverAnimation b = a;
        EXPECT_EQ(figure_anim_step(&b, &seat, &in), c.ok);
        if (!c.ok) {
            EXPECT_EQ(std::memcmp(&b, &a, sizeof a), 0);
        }
    }
    DriverInputs in = inputs_at(0.05f, 3);
    DriverAnimation fresh;
    std::memset(&fresh, 0, sizeof fresh);
    EXPECT_EQ(figure_anim_step(&fresh, &seat, &in), 0);
    EXPECT_EQ(figure_anim_step(&a, nullptr, &in), 0);
    EXPECT_EQ(figure_anim_step(&a, &seat, nullptr), 0);

    /* the caller's rounding mode comes back */
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(figure_anim_step(&a, &seat, &in), 1);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    std::fesetround(FE_UPWARD);
    in.dt = 0.0f;
    EXPECT_EQ(figure_anim_step(&a, &seat, &in), 0);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    std::fesetround(FE_TONEAREST);
}

TEST(FigureAnim, SteeringClamp)
{
    struct Case {
        int16_t posture;
        float steering, want;
    } cases[] = {
        {0, 10.0f, 8.3775797f}, {0, -10.0f, -8.3775797f}, {1, 10.0f, 1.5707963f}, {1, -10.0f, -1.5707963f},
        {0, 0.5f, 0.5f},
    };
    for (const Case &c : cases) {
        Car4Header seat = test_seat();
        seat.figure_code = (uint16_t)c.posture;
        DriverAnimation a = started(seat, 3);
        DriverInputs in = inputs_at(0.05f, 3);
        in.steering = c.steering;
        ASSERT_EQ(figure_anim_step(&a, &seat, &in), 1);
        EXPECT_EQ(a.controls.slot[13], c.want) << c.posture << " " << c.steering;
        /* the rate of that turn heads the history */
        EXPECT_NEAR(a.rate_history[0], c.want / 0.05f, 1e-3);
    }
}

TEST(FigureAnim, GearChangeOnAnHGate)
{
    Car4Header seat = test_seat(); /* the knob lies right of the wheel */
    ASSERT_GT(seat.figures[19], seat.figures[0]);
    DriverAnimation a = started(seat, 3);
    const float dt = 1.0f / 60.0f;
    std::vector<int> states;
    float most_clutch = 0.0f, least_right_weight = 1.0f;
    int frames = 0;
    for (; frames < 600; frames++) {
        DriverInputs in = inputs_at(dt, 4);
        ASSERT_EQ(figure_anim_step(&a, &seat, &in), 1) << frames;
        const float *c = a.controls.slot;
        if (states.empty() || states.back() != a.shift_state)
            states.push_back(a.shift_state);
        float p = c[7];
        most_clutch = std::fmax(most_clutch, c[12]);
        least_right_weight = std::fmin(least_right_weight, c[33]);
        /* the clutch is down only while the hand is off toward the lever */
        if (c[12] > 0.0f) {
            EXPECT_GT(p, 0.0f) << frames;
        }
        if (a.shift_state == 6) {
            EXPECT_EQ(p, 0.5f);
        }
        if ((a.shift_state == 6 || a.shift_state == 7) && p <= 0.79f) {
            EXPECT_EQ(c[12], 1.0f) << frames;
        }
        EXPECT_EQ(c[32], 1.0f) << frames; /* the left hand stays on */
        if (a.shift_state == 0 && frames > 0)
            break;
    }
    /* the reach decided in the first frame (state 2) goes straight to the
     * travel toward the lever */
    EXPECT_EQ(states, (std::vector<int>{4, 6, 7, 8, 9, 0}));
    EXPECT_LT(frames, 600);
    EXPECT_EQ(most_clutch, 1.0f);
    EXPECT_LT(least_right_weight, 0.5f);
    EXPECT_EQ(a.lever_gear, 4);
    /* gear 4 with the first slot offset 1 sits at (0, -1) */
    EXPECT_EQ(a.controls.slot[8], 0.0f);
    EXPECT_EQ(a.controls.slot[9], -1.0f);
    EXPECT_EQ(a.controls.slot[7], 0.0f);
    for (int i = 0; i < 30; i++) {
        DriverInputs in = inputs_at(dt, 4);
        ASSERT_EQ(figure_anim_step(&a, &seat, &in), 1);
    }
    EXPECT_EQ(a.controls.slot[12], 0.0f);
    EXPECT_EQ(a.controls.slot[33], 1.0f);
    EXPECT_EQ(a.shift_state, 0);
}

/* The first frame from start with a shift state other than 0, or -1. */
static int first_reach(DriverAnimation a, const Car4Header &seat, const DriverInputs &in, int frames)
{
    for (int i = 0; i < frames; i++) {
        DriverInputs step = in;
        if (!figure_anim_step(&a, &seat, &step))
            return -2;
        if (a.shift_state != 0)
            return i;
    }
    return -1;
}

TEST(FigureAnim, WhenTheHandReachesForTheLever)
{
    Car4Header seat = test_seat();
    const float dt = 0.1f;
    DriverInputs wanted = inputs_at(dt, 3);
    wanted.shift_up_wanted = 1;

    /* an H gate: a wanted shift reaches at once */
    EXPECT_EQ(first_reach(started(seat, 3), seat, wanted, 10), 0);
    /* unless the lever is blocked */
    DriverInputs blocked = wanted;
    blocked.shift_block = 1;
    EXPECT_EQ(first_reach(started(seat, 3), seat, blocked, 10), -1);

    /* a hard turn holds the reach back until it has decayed, 4 seconds */
    DriverAnimation a = started(seat, 3);
    DriverInputs turn = inputs_at(dt, 3);
    turn.steering = 0.5f;
    ASSERT_EQ(figure_anim_step(&a, &seat, &turn), 1);
    turn.steering = 0.0f;
    ASSERT_EQ(figure_anim_step(&a, &seat, &turn), 1); /* the previous angle counts */
    EXPECT_EQ(a.steer_recent, 1.0f);
    int reach = first_reach(a, seat, wanted, 60);
    EXPECT_GE(reach, 38);
    EXPECT_LE(reach, 41);

    /* a sequential box: wanted never reaches, a change of gate does */
    GearboxLayout sequential = {4, 0, 0, 6};
    EXPECT_EQ(first_reach(started(seat, 3, sequential), seat, wanted, 20), -1);
    EXPECT_EQ(first_reach(started(seat, 3, sequential), seat, inputs_at(dt, 4), 20), -1); /* same gate */
    EXPECT_EQ(first_reach(started(seat, 1, sequential), seat, inputs_at(dt, 0), 20), 0);
}

TEST(FigureAnim, GearGates)
{
    struct Case {
        GearboxLayout box;
        int32_t gear;
        float x, y;
    } cases[] = {
        {{1, 1, 0, 6}, 1, -0.5f, 1.0f},  {{1, 1, 0, 6}, 2, -0.5f, -1.0f}, {{1, 1, 0, 6}, 3, 0.0f, 1.0f},
        {{1, 1, 0, 6}, 5, 0.5f, 1.0f},   {{1, 1, 0, 6}, 0, -1.0f, -1.0f}, {{1, 1, 0, 4}, 6, 0.0f, -1.0f},
        {{1, 0, -1, 6}, 0, -1.0f, 1.0f}, {{4, 0, 0, 6}, 3, 0.0f, -1.0f},  {{4, 0, 0, 6}, 0, 0.0f, 1.0f},
        {{2, 1, 0, 6}, 3, 0.0f, 0.0f},   {{1, 0x7fffffff, 0, 0x7fffffff}, 16, 0x3fffffff * 0.5f, -1.0f},
    };
    for (const Case &c : cases) {
        float out[2];
        figure_gear_gate(&c.box, c.gear, out);
        EXPECT_EQ(out[0], c.x) << c.box.kind << " " << c.gear;
        EXPECT_EQ(out[1], c.y) << c.box.kind << " " << c.gear;
    }
}

TEST(FigureAnim, RimGripRegrips)
{
    /* the right hand at the edge of its reach decides where to re-grip */
    struct Case {
        float current, rate, other;
        float target;
        uint32_t state;
    } cases[] = {
        {2.9f, 10.0f, -1.0995573f, 0.4945909f, 3},  /* 1.6057025 - 1.1111116 */
        {2.9f, 2.0f, -1.0995573f, 1.3834802f, 3},   /* 1.6057025 - 0.22222232 */
        {-2.9f, 10.0f, -1.0995573f, -0.4945909f, 3},
        {2.9f, 10.0f, 1.0f, 0.4945909f, 2},         /* past the other hand */
        {0.5f, 10.0f, -1.0995573f, 0.5f, 0},        /* too short a move: it holds on */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        HandGrip g;
        std::memset(&g, 0, sizeof g);
        g.current = g.target = g.working = c.current;
        g.state = 1;
        const float left[3] = {c.other, c.other, 0.0f};
        uint32_t other = 0;
        ASSERT_EQ(figure_grip_wheel_step(&g, 1, 1, left, &other, 0.0f, 0.0f, 1.0f / 60.0f, c.rate), 1);
        EXPECT_NEAR(g.target, c.target, 1e-6);
        EXPECT_EQ(g.state, c.state);
    }

    /* with the other hand sliding, a hand about to re-grip holds on */
    HandGrip g;
    std::memset(&g, 0, sizeof g);
    g.current = g.target = g.working = 2.9f;
    g.state = 1;
    const float left[3] = {-1.0f, -1.0f, 0.0f};
    uint32_t sliding = 2;
    ASSERT_EQ(figure_grip_wheel_step(&g, 1, 1, left, &sliding, 0.0f, 0.0f, 0.05f, 1.0f), 1);
    EXPECT_EQ(g.state, 0u);

    /* refused steps write nothing */
    HandGrip before = g;
    uint32_t bad_state = 9;
    EXPECT_EQ(figure_grip_wheel_step(&g, 2, 1, left, &sliding, 0.0f, 0.0f, 0.05f, 1.0f), 0);
    EXPECT_EQ(figure_grip_wheel_step(&g, 1, 1, left, &bad_state, 0.0f, 0.0f, 0.05f, 1.0f), 0);
    EXPECT_EQ(figure_grip_wheel_step(&g, 1, 1, left, &sliding, 0.0f, NAN, 0.05f, 1.0f), 0);
    EXPECT_EQ(figure_grip_wheel_step(&g, 1, 1, left, &sliding, 0.0f, 0.0f, 0.0f, 1.0f), 0);
    g.state = 3; /* a move without a span */
    g.span = 0.0f;
    EXPECT_EQ(figure_grip_wheel_step(&g, 1, 1, left, &sliding, 0.0f, 0.0f, 0.05f, 1.0f), 0);
    g.state = before.state;
    EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0);
}

TEST(FigureAnim, HandsRegripOneAtATime)
{
    /* a jump of the wheel takes both hands past their reach in one frame */
    Car4Header seat = test_seat();
    DriverAnimation a = started(seat, 3);
    DriverInputs in = inputs_at(0.1f, 3);
    in.steering = 4.0f;
    ASSERT_EQ(figure_anim_step(&a, &seat, &in), 1);
    EXPECT_EQ(a.left_grip.state, 1u);
    EXPECT_EQ(a.right_grip.state, 1u);
    /* the left decides first and lets go; the right, seeing it move, holds */
    ASSERT_EQ(figure_anim_step(&a, &seat, &in), 1);
    EXPECT_EQ(a.left_grip.state, 3u);
    EXPECT_NEAR(a.left_grip.target, 0.4945909, 1e-6); /* the mean rate is 10 */
    EXPECT_EQ(a.right_grip.state, 0u);
    EXPECT_EQ(a.controls.slot[16], a.left_grip.target);
    EXPECT_GT(a.controls.slot[20], 0.0f); /* off the rim */
    /* the left lands and tells the right to make room: it is already
     * far enough round, and holds on */
    int frames = 0;
    while (a.left_grip.state != 0 && frames++ < 20)
        ASSERT_EQ(figure_anim_step(&a, &seat, &in), 1);
    EXPECT_EQ(a.left_grip.state, 0u);
    EXPECT_EQ(a.left_grip.current, a.left_grip.target);
    EXPECT_EQ(a.right_grip.state, 0u);
    EXPECT_EQ(a.controls.slot[20], 0.0f);
}

TEST(FigureAnim, LeverThroughTheGate)
{
    GearboxLayout box = H_GATE;
    ShiftLever lever;
    std::memset(&lever, 0, sizeof lever);
    lever.x = 0.0f, lever.y = 1.0f, lever.wait = 0.7f; /* gear 3 */
    ShiftLever at = lever;
    EXPECT_EQ(figure_lever_step(&at, &box, 3, 0.05f), 1);
    EXPECT_EQ(at.wait, 0.0f);

    /* from 3 to 2: down to the cross lane, across, down */
    const float dt = 1.0f / 60.0f;
    int frames = 0, result = 0;
    float least_y = 1.0f, most_x = 0.0f;
    while (frames < 600 && (result = figure_lever_step(&lever, &box, 2, dt)) == 0) {
        frames++;
        least_y = std::fmin(least_y, lever.y);
        most_x = std::fmax(most_x, lever.x);
        EXPECT_GE(lever.x, -2.0f);
        EXPECT_LE(lever.y, 1.0f);
        EXPECT_GE(lever.y, -1.0f);
    }
    ASSERT_EQ(result, 1);
    EXPECT_GE(frames, 10); /* the hand waits a sixth of a second first */
    EXPECT_EQ(lever.x, -0.5f);
    EXPECT_EQ(lever.y, -1.0f);
    EXPECT_EQ(lever.vx, 0.0f);
    EXPECT_EQ(lever.vy, 0.0f);
    EXPECT_EQ(most_x, 0.0f);

    ShiftLever before = lever;
    EXPECT_EQ(figure_lever_step(&lever, &box, 17, dt), -1);
    EXPECT_EQ(figure_lever_step(&lever, &box, 2, 0.11f), -1);
    GearboxLayout wild = {5, 0, 0, 0};
    EXPECT_EQ(figure_lever_step(&lever, &wild, 2, dt), -1);
    EXPECT_EQ(std::memcmp(&lever, &before, sizeof lever), 0);
}

/* A scripted drive: weaving, throttle and brake, and gear changes. */
static uint64_t drive_hash(int frames)
{
    Car4Header seat = test_seat();
    DriverAnimation a = started(seat, 1);
    SeatedPose pose = rest_pose();
    float matrices[FIGURE_BONES][16];
    uint64_t h = 1469598103934665603ull;
    int solved = 0;
    for (int i = 0; i < frames; i++) {
        DriverInputs in = inputs_at(1.0f / 60.0f, 1 + (uint32_t)(i / 120) % 5);
        float t = (float)i / 60.0f;
        in.steering = 3.0f * pose_sin(t * 1.3f) * (i % 240 < 120 ? 1.0f : 0.2f);
        in.throttle = i % 90 < 60 ? 1.0f : 0.0f;
        in.brake = i % 90 >= 70 ? 0.8f : 0.0f;
        in.shift_up_wanted = i % 120 > 100;
        if (!figure_anim_step(&a, &seat, &in))
            return 0;
        if (figure_solve_seated_pose(&seat, &a.controls, &pose, matrices))
            solved++;
        h = hash_bytes(h, &a, sizeof a);
        h = hash_bytes(h, matrices, sizeof matrices);
    }
    return solved == frames ? h : 0;
}

TEST(FigureAnim, SixHundredFramesHashAlikeEverywhere)
{
    uint64_t h = drive_hash(600);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(h, drive_hash(600));
    /* pinned: the same bits natively and under wine */
    EXPECT_EQ(h, 0xb17c7cced7d6208bull) << std::hex << h;
}
