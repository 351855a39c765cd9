/*
 * Tyre records and grip capacity: the record a wheel uses, angle folding,
 * the wear and temperature factors with their indicator bytes, and each
 * wheel's grip capacity (load, surface, roll, camber, computer drivers).
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"

namespace {

struct GripBuild {
    const char *name;
    float (*fold)(float, float *);
    int (*condition)(uint32_t, uint32_t);
    void (*update)(uint32_t);
};
const GripBuild kBuilds[] = {
    {"exact", sim_tyre_fold_angle, sim_tyre_condition_grip, sim_tyre_update_grip},
    {"native-float", sim_tyre_fold_angle_nf, sim_tyre_condition_grip_nf, sim_tyre_update_grip_nf},
};

/* The race's wear curve (W0 -0.2 with loss 0.1, W1 0.2, W2 0.5, W3 1.0
 * with losses 0.1, 0.3, 0.6) and temperature curve (T0 -20 with 0.2, T1
 * 80 with 0.1, T2 120 with 0.5). */
void race_curves(const GuestWorld &w, int wear, int temperature)
{
    const float wear_curve[8] = {-0.2f, 0.1f, 0.2f, 0.1f, 0.5f, 0.3f, 1.0f, 0.6f};
    const float temp_curve[6] = {-20.0f, 0.2f, 80.0f, 0.1f, 120.0f, 0.5f};
    for (uint32_t k = 0; k < 8; k++)
        guest_set(w.race, RACE_WEAR_CURVE, k, wear_curve[k]);
    for (uint32_t k = 0; k < 6; k++)
        guest_set(w.race, RACE_TEMP_CURVE, k, temp_curve[k]);
    guest_set(w.race, RACE_WEAR_STAGE, uint8_t(wear));
    guest_set(w.race, RACE_TEMP_STAGE, uint8_t(temperature));
}

} // namespace

TEST(CarTyreGrip, FoldAngle)
{
    HostRoundToZero rz;
    const float quarter = float_of(0x3FC90FDA), half = float_of(0x40490FDA);
    const struct {
        float angle, expect, sign;
    } cases[] = {
        {-3.0f, -3.0f + half, 1.0f}, {-quarter, quarter, -1.0f}, {-0.5f, 0.5f, -1.0f}, {0.0f, 0.0f, 1.0f},
        {0.5f, 0.5f, 1.0f},          {quarter, half - quarter, -1.0f}, {3.0f, half - 3.0f, -1.0f},
    };
    for (const GripBuild &b : kBuilds)
        for (const auto &c : cases) {
            float sign = 0.0f;
            EXPECT_EQ(b.fold(c.angle, &sign), c.expect) << b.name << " " << c.angle;
            EXPECT_EQ(sign, c.sign) << b.name << " " << c.angle;
        }
}

TEST(CarTyreGrip, TheRecordAWheelUses)
{
    GuestWorld world(1);
    uint32_t spec = world.spec(0), row = 0x620478;
    world.set_wheel_layout(0, 3);
    guest_write_u8(row + 20 + 2, 1); /* wheel 2 on the rear axle */
    guest_write_u8(row + 20 + 3, 1); /* wheel 3 too, but the row has three wheels */
    guest_set(spec, SPEC_TYRE_MAP, 5, 2);
    guest_set(spec, SPEC_TYRE_MAP, 24 + 5, 4);
    EXPECT_EQ(sim_car_tyre_record(spec, 0, 5), guest_spec_tyre(spec, 2));
    EXPECT_EQ(sim_car_tyre_record(spec, 2, 5), guest_spec_tyre(spec, 4));
    EXPECT_EQ(sim_car_tyre_record(spec, 3, 5), guest_spec_tyre(spec, 2)); /* beyond the count: the front row */
    EXPECT_EQ(sim_wheel_axle_of(row, 2), 1);
    EXPECT_EQ(sim_wheel_axle_of(row, 3), 0);
}

TEST(CarTyreGrip, WearFactors)
{
    GuestWorld world(1);
    HostRoundToZero rz;
    uint32_t car = world.car(0);
    race_curves(world, 1, 0);
    const struct {
        float wear;
        double factor;
        int indicator;
        float written; /* the wear left in the wheel */
    } cases[] = {
        {0.0f, 1.0, 0, 0.0f},
        {0.1f, 0.95, 15, 0.1f},             /* t 0.5: trunc(0.5 x 31.9) */
        {0.2f, 0.9, 32, 0.2f},              /* exactly W1: the next segment at t = 0 */
        {0.35f, 0.8, 47, 0.35f},            /* 32 + trunc(0.5 x 31.9) */
        {0.75f, 0.55, 95, 0.75f},           /* 64 + trunc(0.5 x 63.9) */
        {1.0f, 0.4, 127, 1.0f},
        {3.0f, 0.4, 127, 1.0f},             /* beyond W3: written back as W3 */
        {-0.1f, 0.95, uint8_t(-31), -0.1f}, /* the negative side */
        {-0.2f, 0.9, 193, -0.2f},           /* t reaches 1 */
        {-0.5f, 1.0, 128, -0.5f},           /* below the curve */
        {std::nanf(""), 1.0, 128, std::nanf("")},
    };
    for (const GripBuild &b : kBuilds) {
        for (const auto &c : cases) {
            uint32_t wheel = guest_car_wheel(car, 0);
            guest_set(wheel, WHEEL_TYRE_WEAR, c.wear);
            EXPECT_EQ(b.condition(car, world.race + 4), 1);
            EXPECT_NEAR(guest_get(wheel, WHEEL_CONDITION), c.factor, 1e-6) << b.name << " " << c.wear;
            EXPECT_EQ(guest_get(wheel, WHEEL_CONDITION_INDICATOR), c.indicator) << b.name << " " << c.wear;
            if (std::isnan(c.written)) {
                EXPECT_TRUE(std::isnan(guest_get(wheel, WHEEL_TYRE_WEAR)));
            } else {
                EXPECT_EQ(guest_get(wheel, WHEEL_TYRE_WEAR), c.written);
            }
        }
    }
}

/* A curve's last point that is no number (a race record of garbage):
 * the native-float build's segment fraction is then no number, which
 * converts to the largest integer, and the indicator is the console's
 * wrapped sum (0x7FFFFFFF + 64, its low byte 63); the exact build's
 * float unit reads the pattern as a huge number, so the fraction is 0. */
TEST(CarTyreGrip, CurvePointsThatAreNoNumber)
{
    GuestWorld world(1);
    HostRoundToZero rz;
    uint32_t car = world.car(0), wheel = guest_car_wheel(car, 0);
    const struct {
        const char *what;
        int wear, temperature;
        uint32_t point; /* the curve float made no number */
        float value;
    } cases[] = {{"wear W3", 1, 0, 6, 0.75f}, {"temperature T2", 0, 1, 4, 100.0f}};
    for (const auto &c : cases)
        for (const GripBuild &b : kBuilds) {
            SCOPED_TRACE(testing::Message() << c.what << " " << b.name);
            race_curves(world, c.wear, c.temperature);
            if (c.wear)
                guest_set(world.race, RACE_WEAR_CURVE, c.point, std::nanf(""));
            else
                guest_set(world.race, RACE_TEMP_CURVE, c.point, std::nanf(""));
            guest_set(wheel, WHEEL_TYRE_WEAR, c.value);
            guest_set(wheel, WHEEL_TYRE_TEMP, c.value);
            EXPECT_EQ(b.condition(car, world.race + 4), 1);
            EXPECT_EQ(guest_get(wheel, WHEEL_CONDITION_INDICATOR), b.condition == sim_tyre_condition_grip ? 64 : 63);
        }
}

TEST(CarTyreGrip, TemperatureFactorsAndBoth)
{
    GuestWorld world(1);
    HostRoundToZero rz;
    uint32_t car = world.car(0), wheel = guest_car_wheel(car, 0);
    const struct {
        float temp;
        double factor;
        int indicator;
    } cases[] = {
        {0.0f, 1.0, 0},   {40.0f, 0.95, 31},  {80.0f, 0.9, 63},  {100.0f, 0.7, 95},
        {500.0f, 0.5, 127}, {-10.0f, 0.9, uint8_t(-31)}, {-40.0f, 1.0, 128},
    };
    for (const GripBuild &b : kBuilds) {
        race_curves(world, 0, 1);
        for (const auto &c : cases) {
            guest_set(wheel, WHEEL_TYRE_TEMP, c.temp);
            guest_set(wheel, WHEEL_CONDITION, 0.25f); /* replaced, not scaled, without the wear stage */
            EXPECT_EQ(b.condition(car, world.race + 4), 1);
            EXPECT_NEAR(guest_get(wheel, WHEEL_CONDITION), c.factor, 1e-6) << b.name << " " << c.temp;
            EXPECT_EQ(guest_get(wheel, WHEEL_CONDITION_INDICATOR), c.indicator) << b.name << " " << c.temp;
        }
        /* both: the product, the temperature's indicator, the negative wear range neutral */
        race_curves(world, 1, 1);
        guest_set(wheel, WHEEL_TYRE_WEAR, 0.35f);
        guest_set(wheel, WHEEL_TYRE_TEMP, 100.0f);
        b.condition(car, world.race + 4);
        EXPECT_NEAR(guest_get(wheel, WHEEL_CONDITION), 0.8 * 0.7, 1e-6);
        EXPECT_EQ(guest_get(wheel, WHEEL_CONDITION_INDICATOR), 95);
        guest_set(wheel, WHEEL_TYRE_WEAR, -0.1f);
        guest_set(wheel, WHEEL_TYRE_TEMP, 0.0f);
        b.condition(car, world.race + 4);
        EXPECT_NEAR(guest_get(wheel, WHEEL_CONDITION), 1.0, 1e-6);
        /* raised to the tyre's lowest factor */
        guest_set(guest_spec_tyre(world.spec(0), 0), TYRE_LOWEST_CONDITION, 0.6f);
        guest_set(wheel, WHEEL_TYRE_WEAR, 0.75f);
        guest_set(wheel, WHEEL_TYRE_TEMP, 500.0f);
        b.condition(car, world.race + 4);
        EXPECT_EQ(guest_get(wheel, WHEEL_CONDITION), 0.6f);
        guest_set(guest_spec_tyre(world.spec(0), 0), TYRE_LOWEST_CONDITION, 0.0f);

        /* held by the car's flag, or nothing on: untouched, 0 */
        guest_set(wheel, WHEEL_CONDITION, 0.33f);
        guest_set(car, CAR_RACE_FLAGS, 0x10);
        EXPECT_EQ(b.condition(car, world.race + 4), 0);
        guest_set(car, CAR_RACE_FLAGS, 0);
        race_curves(world, 0, 0);
        EXPECT_EQ(b.condition(car, world.race + 4), 0);
        EXPECT_EQ(guest_get(wheel, WHEEL_CONDITION), 0.33f);
    }
}

TEST(CarTyreGrip, GripCapacity)
{
    GuestWorld world(1);
    HostRoundToZero rz;
    uint32_t car = world.car(0), spec = world.spec(0), row = 0x620478;
    world.set_wheel_layout(0, 4);
    const uint8_t axle[4] = {0, 0, 1, 1}, side[4] = {0, 1, 0, 2};
    for (uint32_t i = 0; i < 4; i++) {
        guest_write_u8(row + 20 + i, axle[i]);
        guest_write_u8(row + 28 + i, side[i]);
    }
    /* front tyre 0 and rear tyre 3 on surface 2, with their load tables */
    guest_set(spec, SPEC_TYRE_MAP, 2, 0);
    guest_set(spec, SPEC_TYRE_MAP, 24 + 2, 3);
    for (int k : {0, 3}) {
        uint32_t tyre = guest_spec_tyre(spec, k);
        world.put_table(tyre + TYRE_LOAD_TABLE, {0.0f, 40000.0f}, {1.4f, 1.0f});
        guest_set(tyre, TYRE_SURFACE_GRIP, 2, k == 0 ? 1.0f : 0.9f);
        guest_set(tyre, TYRE_MODE, uint8_t(k + 1));
    }
    guest_set(spec, SPEC_TYRE_WIDTH, 0, 0.2f);
    guest_set(spec, SPEC_TYRE_WIDTH, 1, 0.25f);
    guest_set(spec, SPEC_GRIP_SCALE, 0, 1.0f);
    guest_set(spec, SPEC_GRIP_SCALE, 1, 1.1f);
    /* grip over wheel angle: 1 upright, 0.8 at 0.1 rad either way */
    for (int a = 0; a < 2; a++) {
        uint32_t t = guest_spec_grip_angle_table(spec, a);
        uint32_t keys = spec + 976 + 16 * uint32_t(a), values = spec + 1008 + 16 * uint32_t(a);
        const float k[3] = {-0.1f, 0.0f, 0.1f}, v[3] = {0.8f, 1.0f, 0.8f};
        for (uint32_t i = 0; i < 3; i++) {
            guest_write_f32(keys + 4 * i, k[i]);
            guest_write_f32(values + 4 * i, v[i]);
        }
        guest_write_i16(t, 3);
        guest_write_u32(t + 4, keys);
        guest_write_u32(t + 8, values);
    }
    guest_set(car, CAR_ROLL, 0.05f);
    guest_set(car, CAR_GROUND_ROLL, 0.0f);
    for (int i = 0; i < 4; i++) {
        uint32_t wheel = guest_car_wheel(car, i);
        guest_set(wheel, WHEEL_SURFACE, 2);
        guest_set(wheel, WHEEL_LOAD, 4000.0f);
        guest_set(wheel, WHEEL_CAMBER, 0.0f);
    }
    for (const GripBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        b.update(car);
        /* load per width 20000 (front) or 16000 (rear) N/m on the load table */
        double front = 4000 * (1.4 - 0.4 * 0.5), rear = 4000 * (1.4 - 0.4 * 0.4) * 1.1 * 0.9;
        /* roll 0.05: the left wheel sees -0.05, the right +0.05, the centre 0 */
        EXPECT_NEAR(guest_get(guest_car_wheel(car, 0), WHEEL_GRIP), front * 0.9, 1e-2);
        EXPECT_NEAR(guest_get(guest_car_wheel(car, 1), WHEEL_GRIP), front * 0.9, 1e-2);
        EXPECT_NEAR(guest_get(guest_car_wheel(car, 2), WHEEL_GRIP), rear * 0.9, 1e-2);
        EXPECT_NEAR(guest_get(guest_car_wheel(car, 3), WHEEL_GRIP), rear, 1e-2);
        EXPECT_EQ(guest_get(guest_car_wheel(car, 0), WHEEL_TYRE_MODE), 1);
        EXPECT_EQ(guest_get(guest_car_wheel(car, 3), WHEEL_TYRE_MODE), 4);

        /* layout kind 1: no wheel angle */
        guest_write_u8(row, 1);
        b.update(car);
        EXPECT_NEAR(guest_get(guest_car_wheel(car, 0), WHEEL_GRIP), front, 1e-2);
        guest_write_u8(row, 0);

        /* a computer driver's factor, by the surface's front tyre kind, on
         * every axle */
        guest_set(car, CAR_CONTROL_KIND, 2);
        uint32_t driver = world.driver(0);
        guest_set(world.race, RACE_DRIVER_PARAMS_ADDR, 0, driver);
        guest_set(driver, DRIVER_PARAMS_GRIP_FACTOR, 0, 1.5f);
        guest_set(driver, DRIVER_PARAMS_GRIP_FACTOR, 3, 9.0f);
        b.update(car);
        EXPECT_NEAR(guest_get(guest_car_wheel(car, 3), WHEEL_GRIP), rear * 1.5, 2e-2);
        EXPECT_EQ(sim_ai_grip_factor(car, 2), 1.5f);
        guest_set(car, CAR_CONTROL_KIND, 0);
        EXPECT_EQ(sim_ai_grip_factor(car, 2), 1.0f);
        guest_set(car, CAR_AI_MODE, 3);
        EXPECT_EQ(sim_ai_grip_factor(car, 2), 1.5f);
        guest_set(car, CAR_AI_MODE, 0);

        /* the condition factor counts when a stage is on */
        race_curves(world, 1, 0);
        for (int i = 0; i < 4; i++)
            guest_set(guest_car_wheel(car, i), WHEEL_TYRE_WEAR, 0.35f); /* factor 0.8 */
        b.update(car);
        EXPECT_NEAR(guest_get(guest_car_wheel(car, 3), WHEEL_GRIP), rear * 0.8, 1e-2);
        race_curves(world, 0, 0);
    }
}
