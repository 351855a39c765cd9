/*
 * The sprung body: pitch and roll within their limits, the pit-stop
 * jacks' timetable and the turn toward the pit box, and the layout and
 * drive kinds the game keeps its own routines for.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/car/car_test.h"

namespace {

const Twin<void (*)(uint32_t)> kAttitude[] = {{"exact", sim_body_attitude_stage}, {"native-float", sim_body_attitude_stage_nf}};
const Twin<int (*)(uint32_t, float)> kJackLift[] = {{"exact", sim_car_jack_lift}, {"native-float", sim_car_jack_lift_nf}};
const Twin<int (*)(uint32_t)> kJackStage[] = {{"exact", sim_car_jack_stage}, {"native-float", sim_car_jack_stage_nf}};

/* A level body at rest on a plane at height 0 with a 2.5 m wheelbase. */
void level_body(const FrameCar &t)
{
    guest_set(t.car, CAR_STEP, float_of(0x3C888888));
    guest_set(t.car, CAR_INV_STEP, 60.0f);
    guest_set(t.car, CAR_SPRUNG_MASS, 1000.0f);
    guest_set(t.spec, SPEC_AXLE_DISTANCE, 0, 1.2f);
    guest_set(t.spec, SPEC_AXLE_DISTANCE, 1, 1.3f);
    guest_set(t.spec, SPEC_WHEELBASE, 2.5f);
    guest_set(t.spec, SPEC_FRONT_WEIGHT, 0.52f);
    guest_set(t.spec, SPEC_REAR_WEIGHT, 0.48f);
    sim_math_matrix_from_angles(guest_at(t.car, CAR_BODY_AXIS_0, 0), guest_at(t.car, CAR_BODY_AXIS_1, 0),
                                guest_at(t.car, CAR_BODY_AXIS_2, 0), 0.0f, 0.0f, 0.0f);
}

struct LineCall {
    uint32_t line = 0;
    int32_t point = 0;
    uint32_t offset = 0;
    int calls = 0;
    float answer = 0.0f;
};

float line_field(void *user, uint32_t line, int32_t point, uint32_t offset)
{
    auto *c = static_cast<LineCall *>(user);
    c->line = line;
    c->point = point;
    c->offset = offset;
    c->calls++;
    return c->answer;
}

} // namespace

TEST(CarBody, AnglesStopAtAnEighthTurn)
{
    HostRoundToZero rz;
    struct Case {
        float angle, rate;     /* pitch and roll alike */
        uint32_t angle_after;  /* bits */
        float rate_after;
    };
    const Case cases[] = {
        {0.78f, 1.5f, 0x3F490FD9, 0.0f},        /* past the limit: held there, the turn stops */
        {-0.78f, -1.5f, 0xBF490FD9, 0.0f},
        {0.7f, 0.5f, 0, 0.5f},                  /* within: the rate is kept */
    };
    for (const auto &b : kAttitude) {
        for (const Case &k : cases) {
            FrameCar t;
            level_body(t);
            guest_set(t.car, CAR_PITCH, k.angle);
            guest_set(t.car, CAR_PITCH_RATE, k.rate);
            guest_set(t.car, CAR_ROLL, k.angle);
            guest_set(t.car, CAR_ROLL_RATE, k.rate);
            b.fn(t.car);
            EXPECT_EQ(guest_read_f32(t.car + 1668), k.rate_after) << b.name << " " << k.angle;
            EXPECT_EQ(guest_read_f32(t.car + 1672), k.rate_after) << b.name << " " << k.angle;
            if (k.angle_after) {
                EXPECT_EQ(guest_read_u32(t.car + 1644), k.angle_after) << b.name;
                EXPECT_EQ(guest_read_u32(t.car + 1648), k.angle_after) << b.name;
            } else {
                EXPECT_NEAR(guest_read_f32(t.car + 1644), k.angle + k.rate / 60.0f, 1e-6f) << b.name;
            }
        }
        /* rates are limited before they turn the body: pitch to a quarter
         * turn a second, roll to two turns a second */
        FrameCar t;
        level_body(t);
        guest_set(t.car, CAR_PITCH_RATE, 40.0f);
        guest_set(t.car, CAR_ROLL_RATE, -40.0f);
        b.fn(t.car);
        EXPECT_EQ(guest_read_u32(t.car + 1668), 0x3FC90FDAu) << b.name;
        EXPECT_EQ(guest_read_u32(t.car + 1672), 0xC1490FDAu) << b.name;
        /* a body with nothing under it falls at g: 9.799999 / 60 in a frame */
        EXPECT_NEAR(guest_get(t.car, CAR_VELOCITY, 2), -9.799999f / 60.0f, 1e-6f) << b.name;
    }
}

TEST(CarBody, JacksFollowTheirTimetable)
{
    HostRoundToZero rz;
    const float lift = 0.4f;
    struct Case {
        int16_t timer;
        float front, rear; /* the jack heights above the ground, 0 when down */
        int held;
    };
    const Case cases[] = {
        {721, 0.0f, 0.0f, 0},                                  /* just stopped: nothing raised */
        {719, lift * 1.0f / 60.0f, 0.0f, 1},
        {690, lift * 30.0f / 60.0f, lift * 15.0f / 60.0f, 1},
        {300, lift, lift, 1},
        {50, 0.0f, lift, 1},                                   /* the front is down, the rear still holds */
        {30, 0.0f, 0.0f, 0},
        {-1, 0.0f, 0.0f, 0},                                   /* 65535 as the unsigned timer */
    };
    for (const auto &b : kJackLift) {
        for (const Case &k : cases) {
            FrameCar t;
            level_body(t);
            guest_set(t.car, CAR_PIT_COUNTDOWN, k.timer);
            guest_set(t.car, CAR_ROLL, 0.1f);
            auto before = t.snapshot();
            int held = b.fn(t.car, lift);
            EXPECT_EQ(held, k.held) << b.name << " timer " << k.timer;
            if (!held) {
                EXPECT_EQ(t.snapshot(), before) << b.name << " timer " << k.timer;
                continue;
            }
            float height = k.front * 0.52f + k.rear * 0.48f;
            EXPECT_NEAR(guest_get(t.car, CAR_POSITION, 2), height, 1e-6f) << b.name << " timer " << k.timer;
            EXPECT_NEAR(guest_get(t.car, CAR_PITCH), std::atan2(k.front - k.rear, 2.5), 1e-6) << b.name;
            EXPECT_NEAR(guest_get(t.car, CAR_VERTICAL_ACCEL), height * 60.0f, 1e-4f) << b.name;
            EXPECT_EQ(guest_get(t.car, CAR_ROLL), 0.0f) << b.name;
        }
        /* a body already above both jacks is left to its own dynamics */
        FrameCar t;
        level_body(t);
        guest_set(t.car, CAR_PIT_COUNTDOWN, int16_t(300));
        guest_set(t.car, CAR_POSITION, 2, 0.5f);
        auto before = t.snapshot();
        EXPECT_EQ(b.fn(t.car, lift), 0) << b.name;
        EXPECT_EQ(t.snapshot(), before) << b.name;
    }
}

TEST(CarBody, JackedCarTurnsTowardItsPitBox)
{
    HostRoundToZero rz;
    for (const auto &b : kJackStage) {
        FrameCar t;
        level_body(t);
        LineCall line;
        line.answer = 0.3f;
        SimCarHooks hooks = {};
        hooks.user = &line;
        hooks.course_line_point_field = line_field;
        sim_car_set_hooks(&hooks);
        guest_set(t.car, CAR_PIT_COUNTDOWN, int16_t(300));
        guest_set(t.car, CAR_PIT_BOX_POINT, int8_t(-3));
        /* the lift: 0.45999995 less the front axle's rest offset over its jack limit */
        guest_set(t.axle(0), AXLE_REST_OFFSET, 0.1f);
        guest_set(t.axle(0), AXLE_PIT_EXTENSION_LIMIT, 0.05f);
        const float step = 0.5235987f / 60.0f;
        int frames = 0;
        while (guest_get(t.car, CAR_HEADING) != 0.3f && frames < 100) {
            float before = guest_get(t.car, CAR_HEADING);
            EXPECT_EQ(b.fn(t.car), 1) << b.name;
            float moved = guest_get(t.car, CAR_HEADING) - before;
            EXPECT_LE(moved, step * 1.0001f) << b.name;
            EXPECT_GT(moved, 0.0f) << b.name;
            frames++;
        }
        EXPECT_EQ(frames, 35) << b.name; /* 0.3 / (0.5235987 / 60) = 34.4 */
        EXPECT_EQ(line.line, t.world.race + 55888u) << b.name;
        EXPECT_EQ(line.point, -3) << b.name;
        EXPECT_EQ(line.offset, 36u) << b.name;
        EXPECT_NEAR(guest_get(t.car, CAR_POSITION, 2), 0.40999995f, 1e-6f) << b.name;
        /* the body axes follow the new heading */
        EXPECT_NEAR(guest_get(t.car, CAR_BODY_AXIS_0, 0), -std::sin(0.3), 1e-5) << b.name;
        EXPECT_NEAR(guest_get(t.car, CAR_BODY_AXIS_0, 1), std::cos(0.3), 1e-5) << b.name;
        sim_car_set_hooks(nullptr);

        /* no stop: nothing held, nothing asked */
        FrameCar idle;
        level_body(idle);
        auto before = idle.snapshot();
        EXPECT_EQ(b.fn(idle.car), 0) << b.name;
        EXPECT_EQ(idle.snapshot(), before) << b.name;
    }
}

/* Layout kind 1 and drive layouts above 10 go to the game's own routines:
 * each stage calls its routine with the car and nothing more, and writes
 * nothing itself. */
TEST(CarBody, GameRoutinesGetTheCarAndNothingElse)
{
    HostRoundToZero rz;
    struct Case {
        const char *name;
        void (*fn)(uint32_t);
        uint32_t routine;
        bool drive;
    };
    const Case cases[] = {
        {"attitude", sim_body_attitude_stage, 0x36B0C8, false},
        {"attitude nf", sim_body_attitude_stage_nf, 0x36B0C8, false},
        {"ground frame", sim_body_update_ground_frame, 0x35D350, false},
        {"ground frame nf", sim_body_update_ground_frame_nf, 0x35D350, false},
        {"motion", sim_car_update_motion_state, 0x35DE20, false},
        {"motion nf", sim_car_update_motion_state_nf, 0x35DE20, false},
        {"outputs", sim_car_refresh_outputs, 0x344040, false},
        {"outputs nf", sim_car_refresh_outputs_nf, 0x344040, false},
        {"driveline", sim_drive_update_driveline, 0x36D818, true},
        {"driveline nf", sim_drive_update_driveline_nf, 0x36D818, true},
    };
    for (const Case &k : cases) {
        for (uint8_t drive_kind : {uint8_t(11), uint8_t(200), uint8_t(255)}) {
            if (!k.drive && drive_kind != 11)
                continue;
            FrameCar t;
            level_body(t);
            t.world.record_hooks();
            if (k.drive)
                guest_set(t.spec, SPEC_DRIVE_KIND, drive_kind);
            else
                guest_write_u8(t.layout, 1);
            guest_set(t.car, CAR_CLUTCH_STATE, uint8_t(1));
            guest_set(t.car, CAR_PITCH_RATE, 0.5f);
            guest_set(t.car, CAR_VELOCITY, 0, 12.0f);
            auto before = t.snapshot();
            k.fn(t.car);
            ASSERT_EQ(t.world.unlifted_calls.size(), 1u) << k.name;
            const auto &call = t.world.unlifted_calls[0];
            EXPECT_EQ(call.fn, k.routine) << k.name;
            EXPECT_EQ(call.a0, t.car) << k.name;
            EXPECT_EQ(call.a1, 0u) << k.name;
            EXPECT_EQ(call.f0, 0.0f) << k.name;
            EXPECT_EQ(call.f1, 0.0f) << k.name;
            EXPECT_EQ(t.snapshot(), before) << k.name;
        }
    }
}
