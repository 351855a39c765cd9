/*
 * A car against the ground: the ground frame from the contact heights,
 * the suspension geometry queries, the ground positions with the
 * bottomed wheels, and the correction that lifts a bottomed body.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/car/car_test.h"

namespace {

const Twin<void (*)(uint32_t)> kFrame[] = {{"exact", sim_body_update_ground_frame}, {"native-float", sim_body_update_ground_frame_nf}};
const Twin<void (*)(uint32_t)> kGroundStage[] = {{"exact", sim_susp_ground_stage}, {"native-float", sim_susp_ground_stage_nf}};
const Twin<void (*)(uint32_t)> kCorrect[] = {{"exact", sim_body_ground_correct}, {"native-float", sim_body_ground_correct_nf}};
const Twin<float (*)(uint32_t, int, float, float)> kCamber[] = {{"exact", sim_car_wheel_camber}, {"native-float", sim_car_wheel_camber_nf}};
const Twin<float (*)(uint32_t, int, float, float)> kLateral[] = {{"exact", sim_car_wheel_angle}, {"native-float", sim_car_wheel_angle_nf}};

void heights(const FrameCar &t, float h0, float h1, float h2, float h3)
{
    const float h[4] = {h0, h1, h2, h3};
    for (int i = 0; i < 4; i++)
        guest_set(t.wheel(i), WHEEL_CONTACT_HEIGHT, h[i]);
}

void level_axes(const FrameCar &t)
{
    for (uint32_t c = 0; c < 3; c++) {
        guest_set(t.car, CAR_BODY_AXIS_2, c, c == 2 ? 1.0f : 0.0f);
        guest_set(t.car, CAR_GROUND_AXIS_2, c, c == 2 ? 1.0f : 0.0f);
        guest_set(t.car, CAR_GROUND_AXIS_0, c, c == 1 ? 1.0f : 0.0f);
        guest_set(t.car, CAR_GROUND_AXIS_1, c, c == 0 ? 1.0f : 0.0f);
    }
}

} // namespace

TEST(CarGroundFrame, PlaneThroughTheContacts)
{
    HostRoundToZero rz;
    for (const auto &b : kFrame) {
        FrameCar t;
        guest_set(t.spec, SPEC_WHEELBASE, 2.5f);
        guest_set(t.spec, SPEC_MEAN_TRACK, 1.5f);
        guest_set(t.spec, SPEC_REAR_WEIGHT, 0.5f);
        guest_set(t.spec, SPEC_HALF_TRACK, 0, 0.75f);
        guest_set(t.car, CAR_POSITION, 0, 3.0f);
        guest_set(t.car, CAR_POSITION, 1, 4.0f);
        heights(t, 0.3f, 0.3f, 0.3f, 0.3f);
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_PITCH), 0.0f) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_ROLL), 0.0f) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_POINT, 2), 0.3f) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_POINT, 0), 3.0f) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_POINT, 1), 4.0f) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_AXIS_2, 2), 1.0f) << b.name;

        /* front pair 0.1 higher: pitch atan2(0.1, 2.5), no roll */
        heights(t, 0.1f, 0.1f, 0.0f, 0.0f);
        b.fn(t.car);
        float pitch = b.fn == sim_body_update_ground_frame ? sim_math_atan2(0.1f, 2.5f) : sim_math_atan2_nf(0.1f, 2.5f);
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_PITCH), pitch) << b.name;
        EXPECT_NEAR(guest_get(t.car, CAR_GROUND_PITCH), std::atan2(0.1, 2.5), 1e-6) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_ROLL), 0.0f) << b.name;

        /* kind 3: roll atan2(h0 - h1, 2 x front half track), whatever the body roll */
        guest_set(t.layout, LAYOUT_KIND, 3);
        t.world.set_wheel_layout(0, 3);
        guest_set(t.car, CAR_ROLL, 0.4f);
        heights(t, 0.2f, 0.0f, 0.0f, 9.0f); /* a fourth height is ignored */
        b.fn(t.car);
        float roll = b.fn == sim_body_update_ground_frame ? sim_math_atan2(0.2f, 1.5f) : sim_math_atan2_nf(0.2f, 1.5f);
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_ROLL), roll) << b.name;
        EXPECT_NEAR(guest_get(t.car, CAR_GROUND_POINT, 2), 0.05, 1e-6) << b.name;
    }
}

TEST(CarGroundFrame, KindOneLeavesTheCarToTheGame)
{
    FrameCar t;
    t.world.record_hooks();
    guest_set(t.layout, LAYOUT_KIND, 1);
    heights(t, 0.3f, 0.2f, 0.1f, 0.0f);
    auto before = t.snapshot();
    sim_body_update_ground_frame(t.car);
    EXPECT_EQ(t.snapshot(), before);
    ASSERT_EQ(t.world.unlifted_calls.size(), 1u);
    EXPECT_EQ(t.world.unlifted_calls[0].fn, 0x35D350u);
}

TEST(CarSuspensionGeometry, CamberSinglesOutWheelZero)
{
    HostRoundToZero rz;
    for (const auto &b : kCamber) {
        FrameCar t;
        guest_set(t.spec, SPEC_STATIC_CAMBER, 0, -0.25f);
        guest_set(t.spec, SPEC_STATIC_CAMBER, 1, -0.125f);
        guest_set(t.spec, SPEC_CAMBER_PER_TRAVEL, 0, 0.5f);
        guest_set(t.spec, SPEC_CASTER_SINE, 0.5f);
        guest_set(t.spec, SPEC_STEER_RATIO, 0, 2.0f); /* inner */
        guest_set(t.spec, SPEC_STEER_RATIO, 1, 4.0f); /* outer */
        const float base = -0.25f + 0.5f * 0.125f;
        /* wheel 0 takes the factors unnegated by its index; every other
         * steered wheel with a partner takes them swapped and negated */
        EXPECT_EQ(b.fn(t.spec, 0, 0.25f, 0.125f), base + 0.125f * 2.0f) << b.name;
        EXPECT_EQ(b.fn(t.spec, 1, 0.25f, 0.125f), base - 4.0f * 0.125f) << b.name;
        EXPECT_EQ(b.fn(t.spec, 0, -0.25f, 0.125f), base - 0.125f * 4.0f) << b.name;
        EXPECT_EQ(b.fn(t.spec, 1, -0.25f, 0.125f), base + 2.0f * 0.125f) << b.name;
        /* the side byte does not decide: wheel 0 on the right keeps its rule */
        guest_set(t.layout, LAYOUT_WHEEL_SIDE, 0, 1);
        guest_set(t.layout, LAYOUT_WHEEL_SIDE, 1, 0);
        EXPECT_EQ(b.fn(t.spec, 0, 0.25f, 0.125f), base + 0.125f * 2.0f) << b.name;
        EXPECT_EQ(b.fn(t.spec, 1, 0.25f, 0.125f), base - 4.0f * 0.125f) << b.name;
        /* a rear wheel, or no caster: the base alone */
        EXPECT_EQ(b.fn(t.spec, 2, 0.25f, 0.0f), -0.125f) << b.name;
        /* a single steered wheel takes steer x caster unscaled */
        guest_set(t.layout, LAYOUT_PARTNER, 0, 127);
        EXPECT_EQ(b.fn(t.spec, 0, 0.25f, 0.0f), -0.25f + 0.125f) << b.name;
        guest_set(t.spec, SPEC_CASTER_SINE, 0.0f);
        EXPECT_EQ(b.fn(t.spec, 1, 0.25f, 0.125f), base) << b.name;
        /* an index at or beyond the count reads axle record 0, without steering */
        guest_set(t.spec, SPEC_CASTER_SINE, 0.5f);
        EXPECT_EQ(b.fn(t.spec, 5, 0.25f, 0.0f), -0.25f) << b.name;
    }
}

TEST(CarSuspensionGeometry, LateralOffsetAndLimitMask)
{
    HostRoundToZero rz;
    for (const auto &b : kLateral) {
        FrameCar t;
        guest_set(t.spec, SPEC_HALF_TRACK, 0, 0.75f);
        EXPECT_EQ(b.fn(t.spec, 0, 9.0f, 0.3f), -0.75f) << b.name;
        EXPECT_EQ(b.fn(t.spec, 1, 9.0f, 0.3f), 0.75f) << b.name;
        guest_set(t.spec, SPEC_ARM_LENGTH, 0, 0.3f);
        EXPECT_NEAR(b.fn(t.spec, 1, 0.0f, 0.3f), 0.75 - 0.3 * (1 - std::cos(kPi / 4)), 1e-6) << b.name;
        guest_set(t.layout, LAYOUT_WHEEL_SIDE, 1, 2);
        EXPECT_EQ(b.fn(t.spec, 1, 0.0f, 0.3f), 0.0f) << b.name;
    }
    FrameCar t;
    guest_set(t.axle(0), AXLE_COMPRESSION_LIMIT, -0.1f);
    guest_set(t.axle(1), AXLE_COMPRESSION_LIMIT, -0.2f);
    const float ground[4] = {0.0f, -0.1f, -0.2f, -0.3f};
    for (uint32_t i = 0; i < 4; i++)
        guest_set(t.car, CAR_GROUND_POSITION, i, ground[i] + 0.5f);
    EXPECT_EQ(sim_susp_limit_mask(t.car, 0xF0), 0xF0);
    for (uint32_t i = 0; i < 4; i++)
        guest_set(t.car, CAR_GROUND_POSITION, i, ground[i]);
    /* equal to the limit is not bottomed */
    EXPECT_EQ(sim_susp_limit_mask(t.car, 0x00), 0x08);
}

TEST(CarGroundStage, LevelCarOnLevelGround)
{
    HostRoundToZero rz;
    for (const auto &b : kGroundStage) {
        FrameCar t;
        level_axes(t);
        guest_set(t.spec, SPEC_TYRE_RADIUS, 0, 0.3f);
        guest_set(t.spec, SPEC_TYRE_RADIUS, 1, 0.3f);
        guest_set(t.spec, SPEC_TYRE_SIDEWALL, 0, 0.1f);
        guest_set(t.spec, SPEC_TYRE_SIDEWALL, 1, 0.1f);
        for (int r = 0; r < 2; r++) {
            guest_set(t.axle(r), AXLE_STATIC_DEFLECTION, -0.05f);
            guest_set(t.axle(r), AXLE_REST_OFFSET, 0.1f);
            guest_set(t.axle(r), AXLE_COMPRESSION_LIMIT, -0.25f);
        }
        for (int i = 0; i < 4; i++) {
            guest_set(t.contact(i), CONTACT_NORMAL, 1, 1.0f);
            guest_set(t.wheel(i), WHEEL_CONTACT_HEIGHT, 0.0f);
        }
        guest_set(t.car, CAR_POSITION, 2, 0.5f);
        guest_set(t.wheel(3), WHEEL_BUMP, 0.25f);
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_TILT), 1.0f) << b.name;
        /* contact offset d = (0.05 - 0.2) + 0.1 = -0.05; ground position (h - r + rest) - d */
        double d = -0.05, h = 0.5 + d;
        for (uint32_t i = 0; i < 4; i++) {
            EXPECT_EQ(guest_get(t.wheel(int(i)), WHEEL_NORMAL_COSINE), 1.0f) << b.name;
            double above = i == 3 ? h - 0.25 : h;
            EXPECT_NEAR(guest_get(t.car, CAR_GROUND_POSITION, i), (above - 0.3 + 0.1) - d, 1e-6) << b.name << " " << i;
        }
        EXPECT_EQ(guest_get(t.car, CAR_BOTTOMED), 0) << b.name;
        guest_set(t.car, CAR_POSITION, 2, -0.2f); /* 0.7 lower: every ground position below -0.25 */
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_BOTTOMED), 0x0F) << b.name;
        /* no wheels: the tilt is still written and the mask is 0 */
        t.world.set_wheel_layout(0, 0);
        guest_set(t.car, CAR_GROUND_TILT, 5.0f);
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_TILT), 1.0f) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_BOTTOMED), 0) << b.name;
    }
}

namespace {

/* A level car on the ground at height 0 whose ground positions come out
 * as d_i below the compression limit -0.1 (both axle records). */
void bottomed_car(const FrameCar &t, const float depth[4])
{
    level_axes(t);
    guest_set(t.spec, SPEC_WHEELBASE, 2.5f);
    guest_set(t.spec, SPEC_MEAN_TRACK, 1.5f);
    guest_set(t.spec, SPEC_REAR_WEIGHT, 0.5f);
    guest_set(t.spec, SPEC_FRONT_WEIGHT, 0.5f);
    for (int r = 0; r < 2; r++)
        guest_set(t.axle(r), AXLE_COMPRESSION_LIMIT, -0.1f);
    for (int i = 0; i < 4; i++) {
        guest_set(t.wheel(i), WHEEL_NORMAL_COSINE, 1.0f);
        /* ground position = (height + mount) - 0 with radius, rest and offsets 0 */
        guest_set(t.wheel(i), WHEEL_CONTACT_HEIGHT, 0.1f + depth[i]);
    }
}

} // namespace

TEST(CarGroundCorrect, LiftsAndTiltsABottomedBody)
{
    HostRoundToZero rz;
    for (const auto &b : kCorrect) {
        {
            FrameCar t;
            const float depth[4] = {0.03f, 0.03f, 0.03f, 0.03f};
            bottomed_car(t, depth);
            guest_set(t.car, CAR_BOTTOMED, 0x0F);
            b.fn(t.car);
            EXPECT_EQ(guest_get(t.car, CAR_BOTTOMED), 0xFF) << b.name;
            EXPECT_EQ(guest_get(t.car, CAR_PITCH), 0.0f) << b.name;
            EXPECT_EQ(guest_get(t.car, CAR_ROLL), 0.0f) << b.name;
            EXPECT_NEAR(guest_get(t.car, CAR_POSITION, 2), 0.03, 1e-6) << b.name;
        }
        {
            FrameCar t;
            const float depth[4] = {0.02f, -0.05f, -0.05f, -0.05f};
            bottomed_car(t, depth);
            guest_set(t.car, CAR_BOTTOMED, 0x01);
            b.fn(t.car);
            EXPECT_NEAR(guest_get(t.car, CAR_ROLL), std::atan2(0.01, 1.5), 1e-6) << b.name;   /* le = 0.02 (1 - 0.5) */
            EXPECT_NEAR(guest_get(t.car, CAR_PITCH), std::atan2(0.01, 2.5), 1e-6) << b.name;  /* fr = 0.01 */
            EXPECT_EQ(guest_get(t.car, CAR_POSITION, 2), 0.0f) << b.name;                     /* the smaller depths are 0 */
        }
        {
            /* 0x03 on entry, 0x01 after the recomputation */
            FrameCar t;
            const float depth[4] = {0.02f, -0.05f, -0.05f, -0.05f};
            bottomed_car(t, depth);
            guest_set(t.car, CAR_BOTTOMED, 0x03);
            b.fn(t.car);
            EXPECT_EQ(guest_get(t.car, CAR_BOTTOMED), 0x31) << b.name;
        }
        {
            /* no bottomed wheel on entry: nothing changes, not even the mask */
            FrameCar t;
            const float depth[4] = {0.02f, 0.02f, 0.02f, 0.02f};
            bottomed_car(t, depth);
            guest_set(t.car, CAR_VELOCITY, 2, -9.0f);
            auto before = t.snapshot();
            b.fn(t.car);
            EXPECT_EQ(t.snapshot(), before) << b.name;
        }
        {
            /* a body falling faster than the ground plane moves is held to the plane */
            FrameCar t;
            const float depth[4] = {-0.05f, -0.05f, -0.05f, -0.05f};
            bottomed_car(t, depth);
            guest_set(t.car, CAR_BOTTOMED, 0x01);
            guest_set(t.car, CAR_VELOCITY, 2, -3.0f);
            b.fn(t.car);
            EXPECT_EQ(guest_get(t.car, CAR_BOTTOMED), 0x10) << b.name;
            EXPECT_EQ(guest_get(t.car, CAR_VELOCITY, 2), 0.0f) << b.name;
            EXPECT_EQ(guest_get(t.car, CAR_BODY_AXIS_2, 2), 1.0f) << b.name; /* the axes are rebuilt anyway */
        }
    }
}
