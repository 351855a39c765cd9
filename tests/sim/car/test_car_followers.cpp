/*
 * The view followers and the wheel effect records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "car_test.h"

namespace {

using Stage = void (*)(uint32_t);
// Each table pairs the two builds of one stage under a label. A test that loops over it applies
// the same expectations to both, and streams b.name into each check so that a failure tells which
// build broke.
const Twin<Stage> follow_builds[] = {{"exact", sim_body_follow_heading_pitch}, {"native", sim_body_follow_heading_pitch_nf}};
const Twin<Stage> pitch_builds[] = {{"exact", sim_body_sway_pitch}, {"native", sim_body_sway_pitch_nf}};
const Twin<Stage> roll_builds[] = {{"exact", sim_body_sway_roll}, {"native", sim_body_sway_roll_nf}};
const Twin<Stage> effect_builds[] = {{"exact", sim_wheel_emit_effects}, {"native", sim_wheel_emit_effects_nf}};

// The slot stored in the car and the slot passed to guest_race_view_follower must both be 1;
// otherwise record would point at a follower other than the one the stage updates. With stiffness
// 30 and damping 11, 11 squared is 121, just above 4 x 30 = 120, so a unit spring with these
// values returns without oscillating.
struct FollowCar : FrameCar {
    uint32_t record;
    FollowCar()
    {
        guest_set(car, CAR_RACE, world.race);
        guest_set(car, CAR_SLOT, 1);
        record = guest_race_view_follower(world.race, 1);
        guest_write_f32(0x69F4C8, 30.0f); /* heading stiffness, damping */
        guest_write_f32(0x69F4D0, 11.0f);
    }
    // The argument is a byte offset into the follower record: 0 is the followed heading and 12 the
    // followed pitch, while the sway springs keep rate and value at 20 and 24 for pitch, 40 and 44
    // for roll.
    float field(uint32_t at) const { return guest_read_f32(record + at); }
};

TEST(CarFollowers, HeadingFollowerAtRestAndAcrossTheHalfTurn)
{
    HostRoundToZero rz;
    for (const auto &b : follow_builds) {
        FollowCar f;
        // Car and follower start on the same angles, so the error is exactly zero and the stage
        // has nothing to integrate. That is why these checks use equality rather than a tolerance.
        guest_set(f.car, CAR_HEADING, 1.25f);
        guest_write_f32(f.record + 0, 1.25f);
        guest_set(f.car, CAR_PITCH, -0.05f);
        guest_write_f32(f.record + 12, -0.05f);
        b.fn(f.car);
        EXPECT_EQ(f.field(0), 1.25f) << b.name;
        EXPECT_EQ(f.field(4), 0.0f) << b.name;
        EXPECT_EQ(guest_get(f.car, CAR_HEADING_LAG), 0.0f) << b.name;
        EXPECT_EQ(guest_get(f.car, CAR_PITCH_LAG), 0.0f) << b.name;

        FollowCar w;
        // The plain difference is 6.28, but across the half turn the two headings are only 2 pi -
        // 6.28 = 0.0032 apart. A follower that missed the wrap would show a lag near 6.28 on the
        // first frame, far over the 0.01 bound.
        guest_set(w.car, CAR_HEADING, -3.14f);
        guest_write_f32(w.record + 0, 3.14f);
        for (int k = 0; k < 120; k++) {
            b.fn(w.car);
            float lag = guest_get(w.car, CAR_HEADING_LAG);
            ASSERT_LT(std::fabs(lag), 0.01f) << b.name << " frame " << k << ": the short way round";
            ASSERT_LE(std::fabs(w.field(0)), 3.1416f) << b.name << ": followed heading wrapped";
        }
    }
}

TEST(CarFollowers, PitchFollowerApproachesAStepWithoutPassingIt)
{
    HostRoundToZero rz;
    for (const auto &b : follow_builds) {
        FollowCar f;
        guest_set(f.car, CAR_PITCH, 0.1f);
        // The first bound is the whole step, which relies on the followed pitch starting at 0, as
        // the fixture does not write it. After that each lag becomes the bound for the next frame,
        // so the lag may stall but may not grow.
        float last_lag = 0.1f;
        for (int k = 0; k < 600; k++) {
            b.fn(f.car);
            float followed = f.field(12), lag = guest_get(f.car, CAR_PITCH_LAG);
            ASSERT_LE(followed, 0.1f) << b.name << " frame " << k;
            ASSERT_GE(lag, 0.0f) << b.name << " frame " << k;
            ASSERT_LE(lag, last_lag) << b.name << " frame " << k;
            last_lag = lag;
        }
        EXPECT_LT(last_lag, 1e-4f) << b.name;
    }
}

// Switches on both sway springs and gives each four floats in the order limit, gain, stiffness,
// damping. The blocks are 16 bytes each and adjacent, so pitch ends where roll begins. The
// differing numbers make a mix-up of the two visible.
struct SwayCar : FollowCar {
    SwayCar()
    {
        guest_write_u8(0x6202B0, 1);
        guest_write_u8(0x6202B5, 1);
        const float pitch[4] = {0.01f, 2.0f, 100.0f, 0.0f}, roll[4] = {0.02f, 1.0f, 50.0f, 4.0f};
        for (uint32_t k = 0; k < 4; k++) {
            guest_write_f32(0x6202C8 + 4 * k, pitch[k]);
            guest_write_f32(0x6202D8 + 4 * k, roll[k]);
        }
    }
};

TEST(CarFollowers, SwaySpringsClampTheirInputAndFollowTheirSwitch)
{
    HostRoundToZero rz;
    // This is 1/60 rounded toward zero, one bit pattern below the nearest float. The expected
    // values below are built from it.
    const float step = float_of(0x3C888888);
    for (int nf = 0; nf < 2; nf++) {
        SwayCar f;
        guest_set(f.car, CAR_PITCH, 0.5f); /* beyond the limit 0.01 */
        guest_set(f.car, CAR_GROUND_PITCH, 0.1f);
        guest_set(f.car, CAR_ROLL, -0.3f);
        guest_set(f.car, CAR_GROUND_ROLL, 0.0f);
        guest_set(f.car, CAR_PREV_ANGLES, 0, 7.0f); /* blend weight 0: last frame's angles unused */
        // The 7 matters most for roll: if last frame's angle leaked in, the roll input would turn
        // positive and clamp to +0.02 instead of -0.02, reversing the sign of the expected rate.
        guest_set(f.car, CAR_PREV_ANGLES, 1, 7.0f);
        (nf ? sim_body_sway_pitch_nf : sim_body_sway_pitch)(f.car);
        (nf ? sim_body_sway_roll_nf : sim_body_sway_roll)(f.car);
        /* driven by exactly +limit and -limit */
        EXPECT_NEAR(f.field(20), 100.0f * (0.01f * 2.0f) * step, 1e-6f) << nf;
        // The value advances with the rate just computed, not with the old one. For pitch the rate
        // becomes 100 x 0.02 / 60 = 0.0333 and the value 0.0333 / 60 = 0.00056. Damping adds
        // nothing on this first step because the rate was still 0.
        EXPECT_NEAR(f.field(24), f.field(20) * step, 1e-8f) << nf;
        EXPECT_NEAR(f.field(40), 50.0f * (-0.02f * 1.0f) * step, 1e-6f) << nf;
        EXPECT_NEAR(f.field(44), f.field(40) * step, 1e-8f) << nf;

        // The current pitch stays at 0.5, so the two sources give clearly different results: last
        // frame's zeros let the spring pull the rate down to about 0.0324, while the current angle
        // would drive it up to about 0.066.
        guest_set(f.car, CAR_BLEND_WEIGHT, 1.0f); /* last frame's angles only */
        guest_set(f.car, CAR_PREV_ANGLES, 0, 0.0f);
        guest_set(f.car, CAR_PREV_ANGLES, 3, 0.0f);
        // Both must be read before the call, which overwrites them; the expected step starts from
        // the old pair.
        float rate = f.field(20), value = f.field(24);
        (nf ? sim_body_sway_pitch_nf : sim_body_sway_pitch)(f.car);
        float e = 100.0f * (0.0f - value) - 0.0f * rate;
        EXPECT_NEAR(f.field(20), rate + e * step, 1e-6f) << nf << ": input 0 from last frame's angles";

        guest_write_u8(0x6202B0, 0);
        guest_write_u8(0x6202B5, 0);
        // The snapshot comes after the switch bytes are cleared, so those writes do not count as
        // differences and the comparison covers the two stages alone.
        auto before = f.world.image;
        (nf ? sim_body_sway_pitch_nf : sim_body_sway_pitch)(f.car);
        (nf ? sim_body_sway_roll_nf : sim_body_sway_roll)(f.car);
        EXPECT_EQ(before, f.world.image) << nf << ": switches off";
    }
    SwayCar f;
    guest_set(f.car, CAR_BLEND_WEIGHT, 0.25f);
    guest_set(f.car, CAR_PITCH, 0.4f);
    guest_set(f.car, CAR_PREV_ANGLES, 0, 0.8f);
    // The weight belongs to last frame's angle: 0.25 x 0.8 + 0.75 x 0.4 = 0.5. Swapped weights
    // would give 0.7.
    EXPECT_NEAR(sim_body_blend_previous(f.car, CAR_PREV_ANGLES.offset, CAR_PITCH.offset), 0.5f, 1e-7f);
    const uint32_t state = 0x1D40000, params = 0x1D40010;
    const float p[4] = {1.0f, 1.0f, 10.0f, 2.0f};
    for (uint32_t k = 0; k < 4; k++)
        guest_write_f32(params + 4 * k, p[k]);
    guest_write_f32(state, 1.0f);
    guest_write_f32(state + 4, 0.5f);
    // Starting with a nonzero rate brings the damping term in. The input -5 clamps to -1, so the
    // acceleration is 10 x (-1.5) - 2 = -17; the rate goes from 1 to about 0.717 and the value
    // from 0.5 to about 0.512.
    sim_body_spring_step(state, params, -5.0f);
    float e = 10.0f * (-1.0f - 0.5f) - 2.0f * 1.0f;
    EXPECT_NEAR(guest_read_f32(state), 1.0f + e * step, 1e-6f);
    EXPECT_NEAR(guest_read_f32(state + 4), 0.5f + (1.0f + e * step) * step, 1e-6f);
}

// Fills the inputs of the effect stage with values that differ by wheel or by field, so that a
// record built from the wrong wheel, or with two fields exchanged, fails a check. The hooks are
// set to record first, and their posts are what the tests read.
struct EffectCar : FrameCar {
    EffectCar()
    {
        world.record_hooks();
        guest_set(car, CAR_SLOT, 3);
        guest_set(car, CAR_COURSE, 0xABCD0123u);
        guest_set(car, CAR_POSITION, 0, 100.0f);
        guest_set(car, CAR_POSITION, 1, 200.0f);
        guest_set(car, CAR_HEADING, 0.5f);
        for (uint32_t k = 0; k < 3; k++)
            guest_set(car, CAR_VELOCITY, k, float(k + 1));
        for (int i = 0; i < 4; i++) {
            uint32_t w = wheel(i), c = contact(i);
            // Wheels 0 and 1 form the front axle and 2 and 3 the rear; even wheels sit at +0.8 and
            // odd ones at -0.8, so the two lateral offsets of an axle cancel in a mean.
            guest_set(w, WHEEL_MOUNT, 0, i < 2 ? 1.2f : -1.4f);
            guest_set(w, WHEEL_MOUNT, 1, i % 2 ? -0.8f : 0.8f);
            guest_set(w, WHEEL_CONTACT_HEIGHT, 0.5f + 0.25f * float(i));
            guest_set(w, WHEEL_STEER, 0.125f * float(i));
            guest_set(w, WHEEL_SURFACE, uint8_t(10 + i));
            guest_set(w, WHEEL_SURFACE_C, 0.5f);
            guest_set(w, WHEEL_SLIP_RATIO, 0.25f);
            guest_set(w, WHEEL_HUB_X, 7.0f);
            guest_set(w, WHEEL_RIM_SPEED, 8.0f);
            guest_set(c, CONTACT_SHADE_A, float(i));
            guest_set(c, CONTACT_NORMAL, 1, 1.0f);
            guest_write_f32(c + 40, 3.0f);
            // Wheel 2 alone carries 0x20 on top of the 0x01 that the four share, which is what
            // earns it the extra post.
            guest_set(c, CONTACT_FLAGS, i == 2 ? 0x21 : 0x01);
        }
    }
    // The record is raw bytes, so the value is copied out with memcpy, which avoids alignment and
    // aliasing trouble. The offset must be at most 60 for the four bytes to stay inside the array.
    static int32_t i32(const std::array<uint8_t, 64> &r, int at)
    {
        int32_t v;
        std::memcpy(&v, r.data() + at, 4);
        return v;
    }
    static float f32(const std::array<uint8_t, 64> &r, int at)
    {
        float v;
        std::memcpy(&v, r.data() + at, 4);
        return v;
    }
};

TEST(CarEffects, FourRecordsWheelZeroFirstAndTheSecondHookForFlag20)
{
    HostRoundToZero rz;
    for (const auto &b : effect_builds) {
        EffectCar f;
        b.fn(f.car);
        const auto &posts = f.world.effect_posts;
        // This has to be an assertion that stops the test, because the loop and the later checks
        // index the posts up to 4.
        ASSERT_EQ(posts.size(), 5u) << b.name;
        const int order[5][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 0}}; /* wheel, hook */
        for (int k = 0; k < 5; k++) {
            EXPECT_EQ(EffectCar::i32(posts[k].record, 0), order[k][0]) << b.name;
            EXPECT_EQ(posts[k].surface, order[k][1]) << b.name;
            EXPECT_EQ(posts[k].car, f.car) << b.name;
        }
        // Index 3 is wheel 2's second post, so these checks also show that the second hook
        // receives the wheel's complete record.
        const auto &r = posts[3].record; /* wheel 2 */
        EXPECT_EQ(EffectCar::i32(r, 4), 12) << b.name;
        EXPECT_NEAR(EffectCar::f32(r, 8), 100.0f - 1.4f, 1e-5f) << b.name;
        EXPECT_EQ(EffectCar::f32(r, 12), 1.0f) << b.name;
        // The second ground coordinate is stored negated: -(200 + 0.8) = -200.8. The mount is
        // added without being turned by the heading of 0.5, which would otherwise move both
        // coordinates.
        EXPECT_NEAR(EffectCar::f32(r, 16), -(200.0f + 0.8f), 1e-4f) << b.name;
        EXPECT_EQ(EffectCar::f32(r, 20), 0.75f) << b.name << ": heading + steer";
        EXPECT_EQ(EffectCar::f32(r, 24), 2.0f) << b.name;
        EXPECT_EQ(EffectCar::f32(r, 32), 1.0f) << b.name;
        EXPECT_NEAR(EffectCar::f32(r, 40), 3.0f - 0.05f, 1e-6f) << b.name;
        EXPECT_EQ(EffectCar::f32(r, 44), 0.5f) << b.name;
        EXPECT_EQ(EffectCar::f32(r, 48), 0.25f) << b.name;
        EXPECT_EQ(EffectCar::f32(r, 52), 7.0f) << b.name;
        EXPECT_EQ(EffectCar::f32(r, 56), 8.0f) << b.name;
        float v[3];
        std::memcpy(v, posts[3].velocity.data(), 12);
        EXPECT_EQ(v[0], 1.0f) << b.name;
        // The input velocity (1, 2, 3) arrives as (1, 3, -2): the last two components trade places
        // and the former second one changes sign, in line with the negated position above.
        EXPECT_EQ(v[1], 3.0f) << b.name;
        EXPECT_EQ(v[2], -2.0f) << b.name;
        EXPECT_TRUE(f.world.unlifted_calls.empty()) << b.name << ": a port image calls no game routine";
    }
}

TEST(CarEffects, GameRoutinesWithoutAPortImageAndWithoutAWorkArea)
{
    HostRoundToZero rz;
    for (const auto &b : effect_builds) {
        EffectCar f;
        // Cleared after the fixture is built, so that the stage takes its other route and calls
        // the game's own routines in addition to posting to the hooks.
        guest_runtime()->native_race = 0;
        b.fn(f.car);
        const auto &calls = f.world.unlifted_calls;
        ASSERT_EQ(calls.size(), 5u) << b.name;
        // Every call gets the same record address, so the contents there belong to one call only
        // until the next record is written over them.
        const uint32_t record = GUEST_RACE_WORK_AREA + SIM_EFFECT_RECORD, velocity = GUEST_RACE_WORK_AREA + SIM_EFFECT_VELOCITY;
        for (int k = 0; k < 5; k++) {
            const auto &c = calls[size_t(k)];
            bool second = k == 3;
            // Call 3 is the additional one for wheel 2, so later calls lag by one: calls 0 to 4
            // map to wheels 0, 1, 2, 2, 3.
            int wheel = k < 3 ? k : k - 1;
            EXPECT_EQ(c.fn, second ? SIM_CAR_FN_SURFACE_EFFECT : SIM_CAR_FN_WHEEL_EFFECT) << b.name << " call " << k;
            EXPECT_EQ(c.a0, 0xABCD0123u) << b.name;
            EXPECT_EQ(c.a1, record) << b.name;
            // The third argument depends on the routine: the wheel routine gets the car's slot, 3,
            // and the surface routine the address of the velocity.
            EXPECT_EQ(c.a2, second ? velocity : 3u) << b.name;
            EXPECT_EQ(c.a3, f.contact(wheel) + 12) << b.name;
            EXPECT_EQ(c.f0, 0.0f) << b.name;
        }
        EXPECT_EQ(f.world.effect_posts.size(), 5u) << b.name << ": the native hooks as well";

        EffectCar none;
        // Without a work area there is nowhere to build a record, so the stage hands the whole car
        // over in a single call and posts nothing itself.
        guest_runtime()->work_area = 0;
        auto before = none.world.image;
        b.fn(none.car);
        ASSERT_EQ(none.world.unlifted_calls.size(), 1u) << b.name;
        EXPECT_EQ(none.world.unlifted_calls[0].fn, SIM_CAR_FN_EFFECTS) << b.name;
        EXPECT_EQ(none.world.unlifted_calls[0].a0, none.car) << b.name;
        EXPECT_EQ(none.world.unlifted_calls[0].a1, 0u) << b.name;
        EXPECT_TRUE(none.world.effect_posts.empty()) << b.name;
        EXPECT_EQ(before, none.world.image) << b.name << ": nothing written";
    }
}

TEST(CarEffects, CategorySixPostsOneRecordPerAxle)
{
    HostRoundToZero rz;
    for (const auto &b : effect_builds) {
        EffectCar f;
        guest_set(f.spec, SPEC_CATEGORY, 6);
        // Before this change wheel 3 would win the rear axle with 3 against 2.
        guest_set(f.contact(2), CONTACT_SHADE_A, 3.0f); /* a tie with wheel 3: the axle's first wheel */
        b.fn(f.car);
        // The pointers refer to elements of effect_posts, so they hold only while no further post
        // is added. Filtering on the first hook keeps an extra post for flag 0x20 out of the
        // count.
        std::vector<const GuestWorld::EffectPost *> wheel_posts;
        for (const auto &p : f.world.effect_posts)
            if (p.surface == 0)
                wheel_posts.push_back(&p);
        ASSERT_EQ(wheel_posts.size(), 2u) << b.name;
        EXPECT_EQ(EffectCar::i32(wheel_posts[0]->record, 0), 1) << b.name << ": the larger contact value";
        EXPECT_EQ(EffectCar::i32(wheel_posts[1]->record, 0), 2) << b.name;
        EXPECT_NEAR(EffectCar::f32(wheel_posts[0]->record, 8), 101.2f, 1e-4f) << b.name;
        // Wheel 1 supplies the index, but the height is the mean of both front wheels, (0.5 +
        // 0.75) / 2 = 0.625. The lateral offsets cancel likewise and leave the car's own 200,
        // negated.
        EXPECT_NEAR(EffectCar::f32(wheel_posts[0]->record, 12), 0.625f, 1e-6f) << b.name << ": the pair's mean";
        EXPECT_NEAR(EffectCar::f32(wheel_posts[0]->record, 16), -200.0f, 1e-4f) << b.name;
        EXPECT_NEAR(EffectCar::f32(wheel_posts[1]->record, 12), 1.125f, 1e-6f) << b.name;
    }
}

} // namespace
