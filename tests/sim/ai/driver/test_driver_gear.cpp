/*
 * The gear for a road speed and the gear limit ahead of a slower segment,
 * in both builds.
 */
#include "driver_test.h"
#include "sim/car/car.h"

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// Each entry pairs a build's functions with a helper that computes a shift speed in that build's
// own arithmetic. The cases sit exactly on a threshold or one float below it, so a difference in
// the last bit would change the expected gear.
struct GearBuild {
    const char *name;
    decltype(&sim_engine_gear_for_speed) gear_for_speed;
    decltype(&sim_ai_update_gear_limit) update_gear_limit;
    /* the shift point (lim x 0.10471974) / ratio, as the build works it */
    float (*shift_point)(int32_t lim, float ratio);
};

// Works on bit patterns through the guest's multiply and divide. The product is rounded first and
// then divided; folding the constant into the ratio could change the last bit and move the
// threshold.
float exact_shift_point(int32_t lim, float ratio)
{
    uint32_t w = (uint32_t)guest_fmul(std::bit_cast<uint32_t>((float)lim), std::bit_cast<uint32_t>(0.10471974f));
    return std::bit_cast<float>((uint32_t)guest_fdiv(w, std::bit_cast<uint32_t>(ratio)));
}
// Evaluates left to right, so it too multiplies before it divides.
float native_shift_point(int32_t lim, float ratio) { return (float)lim * 0.10471974f / ratio; }

const GearBuild kGearBuilds[2] = {
    {"exact", sim_engine_gear_for_speed, sim_ai_update_gear_limit, exact_shift_point},
    {"native-float", sim_engine_gear_for_speed_nf, sim_ai_update_gear_limit_nf, native_shift_point},
};

/* Four gears, rev limit 7000: first shifts at 5000 rpm, the others at
 * 6500; ratios per radius 20, 12, 8 (top gear's is never read). */
struct GearWorld : DriverWorld {
    GearWorld() : DriverWorld(1000.0f)
    {
        uint32_t spec = world.spec(0);
        guest_set(spec, SPEC_GEAR_COUNT, (uint8_t)4);
        guest_set(spec, SPEC_TRANSMISSION, (uint8_t)0);
        guest_set(spec, SPEC_REV_LIMIT, (uint16_t)7000);
        // Slot 0 is reverse, hence the negative ratio. Slots 1 to 3 belong to the gears that can
        // still shift up, so the index is the gear number.
        const float ratios[] = {-30, 20, 12, 8};
        for (uint32_t i = 0; i < 4; i++)
            guest_set(spec, SPEC_RATIO_PER_RADIUS, i, ratios[i]);
    }
};

TEST(DriverGear, GearForSpeed)
{
    HostRoundToZero rz;
    for (const GearBuild &b : kGearBuilds) {
        // About 26.18, 56.72 and 85.08: 5000 x 0.10471974 is 523.6, and over ratio 20 that gives
        // 26.18.
        const float w1 = b.shift_point(5000, 20), w2 = b.shift_point(6500, 12), w3 = b.shift_point(6500, 8);
        // Scale 64 brings the limit to 3500, and 1500 lies 2000 below it just as 5000 lies 2000
        // below 7000. The result is therefore about 7.85, not half of w1.
        const float half_w1 = b.shift_point(1500, 20);
        // A speed equal to a shift point counts as past it. NaN must end in top gear, so turning a
        // comparison round would change that row. The scale applies with control 1 and mode 0
        // together; the last two rows break one of these conditions each.
        struct Case {
            const char *what;
            float speed;
            uint8_t transmission, count, control, mode, scale;
            int32_t gear;
        } cases[] = {
            {"reversing", -0.5f, 0, 4, 0, 0, 0, 0},
            {"standing", 0.0f, 0, 4, 0, 0, 0, 1},
            {"just under the first shift", std::nextafter(w1, 0.0f), 0, 4, 0, 0, 0, 1},
            {"exactly at the first shift takes the next gear", w1, 0, 4, 0, 0, 0, 2},
            {"exactly at the second shift", w2, 0, 4, 0, 0, 0, 3},
            {"under the third shift", std::nextafter(w3, 0.0f), 0, 4, 0, 0, 0, 3},
            {"beyond every shift: top gear", 200.0f, 0, 4, 0, 0, 0, 4},
            {"NaN speed: top gear", NAN, 0, 4, 0, 0, 0, 4},
            {"transmission 1: one gear", 200.0f, 1, 4, 0, 0, 0, 1},
            {"transmission 3: one gear", 200.0f, 3, 4, 0, 0, 0, 1},
            {"transmission 3 reversing", -1.0f, 3, 4, 0, 0, 0, 0},
            {"one gear", 200.0f, 0, 1, 0, 0, 0, 1},
            {"no gear", 200.0f, 0, 0, 0, 0, 0, 0},
            {"scale 64 halves the assisting driver's limit", half_w1, 0, 4, 1, 0, 64, 2},
            {"scale 64 off in an AI mode", half_w1, 0, 4, 1, 1, 64, 1},
            {"scale 64 off for a computer opponent", half_w1, 0, 4, 2, 0, 64, 1},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            // A new world per case, because the writes below replace the four gears and
            // transmission 0 set by the constructor.
            GearWorld w;
            uint32_t car = w.car(0), spec = w.world.spec(0);
            guest_set(spec, SPEC_TRANSMISSION, c.transmission);
            guest_set(spec, SPEC_GEAR_COUNT, c.count);
            guest_set(car, CAR_CONTROL_KIND, c.control);
            guest_set(car, CAR_AI_MODE, c.mode);
            guest_set(guest_car_ai_driver(car), DRIVER_REV_SCALE, c.scale);
            EXPECT_EQ(b.gear_for_speed(car, c.speed), c.gear);
        }
    }
}

TEST(DriverGear, GearLimitAhead)
{
    HostRoundToZero rz;
    // The limit is the gear for the next target speed, unless that speed is above the car's own.
    // Next target 20 is under 26.18 and gives gear 1. With targets 30 and 70, class 4 uses 30 and
    // gets gear 2, while class 3 uses 70, between 56.72 and 85.08, and gets gear 3.
    struct Case {
        const char *what;
        float speed, target, next_target;
        uint8_t cls;
        uint8_t limit, braking;
    } cases[] = {
        {"slowing for a corner", 40.0f, 35.0f, 20.0f, 0, 1, 0},
        {"slowing on a braking segment", 40.0f, 35.0f, 20.0f, 3, 1, 1},
        {"class 4 takes the lower target", 80.0f, 30.0f, 70.0f, 4, 2, 1},
        {"class 3 does not", 80.0f, 30.0f, 70.0f, 3, 3, 1},
        {"faster ahead: no limit even braking", 40.0f, 35.0f, 45.0f, 3, DRIVER_NO_GEAR_LIMIT, 0},
        {"at the target speed still limits", 40.0f, 35.0f, 40.0f, 0, 2, 0},
        {"a negative target: gear 0", 10.0f, 35.0f, -1.0f, 0, 0, 0},
    };
    for (const GearBuild &b : kGearBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            GearWorld w;
            uint32_t d = w.driver(0);
            guest_set(w.car(0), CAR_FORWARD_SPEED, c.speed);
            guest_set(d, DRIVER_TARGET_SPEED, c.target);
            guest_set(d, DRIVER_NEXT_TARGET_SPEED, c.next_target);
            guest_set(d, DRIVER_CLASS, c.cls);
            // 77 is no expected result, so both fields must be written by the call, even where the
            // answer is 0.
            guest_set(d, DRIVER_GEAR_LIMIT, (uint8_t)77);
            guest_set(d, DRIVER_BRAKING_SEGMENT, (uint8_t)77);
            b.update_gear_limit(d);
            EXPECT_EQ(guest_get(d, DRIVER_GEAR_LIMIT), c.limit);
            EXPECT_EQ(guest_get(d, DRIVER_BRAKING_SEGMENT), c.braking);
        }
}

/* What the race manager registers with the car simulation, which calls
 * the gear and rev limit through its hook table. */
TEST(DriverGear, ThroughTheCarHooks)
{
    HostRoundToZero rz;
    GearWorld w;
    uint32_t car = w.car(0);
    SimCarHooks hooks{};
    hooks.engine_rev_limit = [](void *, uint32_t c) { return sim_engine_rev_limit(c); };
    hooks.engine_gear_for_speed = [](void *, uint32_t c, float v) { return sim_engine_gear_for_speed(c, v); };
    hooks.engine_gear_for_speed_nf = [](void *, uint32_t c, float v) { return sim_engine_gear_for_speed_nf(c, v); };
    sim_car_set_hooks(&hooks);
    guest_set(car, CAR_CONTROL_KIND, (uint8_t)1);
    guest_set(guest_car_ai_driver(car), DRIVER_REV_SCALE, (uint8_t)64);
    EXPECT_EQ(sim_car_hook_engine_rev_limit(car), 3500);
    // At the full limit 60 lies between 56.72 and 85.08, which is gear 3. Getting 4 shows that the
    // halved limit reaches the gear choice through the hook.
    EXPECT_EQ(sim_car_hook_engine_gear_for_speed(car, 60.0f), 4);
    EXPECT_EQ(sim_car_hook_engine_gear_for_speed_nf(car, -1.0f), 0);
    // Unhooked before the local table goes out of scope, and so that later tests do not run with
    // these hooks. Without a hook the same speed gives gear 1.
    sim_car_set_hooks(nullptr);
    EXPECT_EQ(sim_car_hook_engine_gear_for_speed(car, 60.0f), 1);
}

}
