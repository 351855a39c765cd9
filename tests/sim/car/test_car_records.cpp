/*
 * The car records' typed fields against the race core's layout, the loop
 * bounds of a layout row, the seam to the layers above with its null
 * answers, and the car step's own work (the body axes) and its driver
 * input stage in each build.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_car_harness.h"
#include "tools/fixture/fixture_guest_world.h"

TEST(CarRecords, TypedFieldsReadTheirOwnWidthAndSign)
{
    GuestWorld world(1);
    uint32_t spec = world.spec(0), car = world.car(0);
    guest_write_u16(spec + 514, 0xFFFF);
    guest_write_u16(spec + 512, 0xFFFF);
    EXPECT_EQ(guest_get(spec, SPEC_IDLE_RPM), -1);
    EXPECT_EQ(guest_get(spec, SPEC_TOP_RPM), 0xFFFF);
    guest_set(spec, SPEC_HALF_TRACK, 1, 0.75f);
    EXPECT_EQ(guest_read_f32(spec + 44), 0.75f);
    EXPECT_EQ(guest_read_u32(spec + 40), 0u);
    guest_set(car, CAR_SHIFT_REQUEST, -1);
    EXPECT_EQ(guest_read_u8(car + 1383), 0xFF);
    EXPECT_EQ(guest_read_u8(car + 1384), 0);
    /* the engine and gearbox blocks' own offsets name the same bytes */
    guest_set(guest_spec_gearbox(spec), GEARBOX_TYRE_RADIUS, 1, 0.3f);
    EXPECT_EQ(guest_get(spec, SPEC_TYRE_RADIUS, 1), 0.3f);
    EXPECT_EQ(guest_read_f32(spec + 712), 0.3f);
    /* records inside records, as the race core places them */
    EXPECT_EQ(guest_car_spec(car), world.spec(0));
    EXPECT_EQ(guest_car_wheel(car, 3), car + 356 + 3 * 236);
    EXPECT_EQ(guest_spec_tyre(spec, 5), spec + 1040 + 5 * 492);
    EXPECT_EQ(guest_spec_axle(spec, 1), spec + 864);
    EXPECT_EQ(guest_spec_aids(spec) + 52, spec + 4300);
}

TEST(CarRecords, LayoutLoopBounds)
{
    GuestWorld world(1);
    uint32_t car = world.car(0);
    world.set_car_layout(0, 2);
    uint32_t row = guest_car_layout(car);
    EXPECT_EQ(row, 0x620478u + 2 * 84);
    const struct {
        uint8_t wheels, axles;
        int wheel_bound, axle_bound;
    } cases[] = {
        {0, 0, 0, 0}, {3, 2, 3, 2}, {4, 4, 4, 4}, {5, 5, 4, 4}, {255, 255, 4, 4},
    };
    for (const auto &c : cases) {
        guest_write_u8(row + 1, c.wheels);
        guest_write_u8(row + 2, c.axles);
        EXPECT_EQ(sim_car_wheel_count(car), c.wheel_bound) << int(c.wheels);
        EXPECT_EQ(guest_layout_axle_count(row), c.axle_bound) << int(c.axles);
    }
    guest_write_u8(row + 1, 3);
    for (int i = 0; i < 8; i++)
        guest_write_u8(row + 20 + uint32_t(i), 1);
    EXPECT_EQ(guest_layout_wheel_axle(row, 2), 1);
    EXPECT_EQ(guest_layout_wheel_axle(row, 3), 0); /* at or beyond the row's own count: the front row */
}

namespace {
struct HookLog {
    std::vector<int> calls; /* 1 exact driver input, 2 native-float driver input */
    uint32_t car = 0;
};

void log_input(void *user, uint32_t car)
{
    static_cast<HookLog *>(user)->calls.push_back(1);
    static_cast<HookLog *>(user)->car = car;
}
void log_input_nf(void *user, uint32_t car)
{
    static_cast<HookLog *>(user)->calls.push_back(2);
    static_cast<HookLog *>(user)->car = car;
}
int32_t rev_limit(void *, uint32_t) { return 7000; }
int32_t gear(void *, uint32_t, float speed) { return speed > 10.0f ? 3 : 2; }
float field(void *, uint32_t line, int32_t point, uint32_t offset) { return float(line + uint32_t(point) + offset); }
int32_t message(void *, uint32_t, int32_t id, uint32_t, int32_t i0, int32_t, int32_t, int32_t, int32_t, float *out)
{
    if (out)
        *out = 2.5f;
    return id + i0;
}

struct HooksCleared {
    ~HooksCleared() { sim_car_set_hooks(nullptr); }
};
} // namespace

TEST(CarRecords, HooksAndTheirNullAnswers)
{
    GuestWorld world(1);
    HooksCleared cleared;
    uint32_t car = world.car(0);
    guest_write_u16(world.spec(0) + 610, 6500);
    std::vector<uint8_t> before(world.image);
    float out = 9.0f;
    sim_car_hook_apply_driver_input(car);
    sim_car_hook_apply_driver_input_nf(car);
    EXPECT_EQ(world.image, before); /* the controls stay */
    EXPECT_EQ(sim_car_hook_engine_rev_limit(car), 6500);
    EXPECT_EQ(sim_car_hook_engine_gear_for_speed(car, 50.0f), 1);
    EXPECT_EQ(sim_car_hook_engine_gear_for_speed_nf(car, 50.0f), 1);
    EXPECT_EQ(sim_car_hook_course_line_point_field(0x1C00000, 3, 36), 0.0f);
    EXPECT_EQ(sim_car_hook_race_message(world.race, 384, world.race, 0, 0, 0, 0, 0, &out), 0);
    EXPECT_EQ(sim_car_hook_race_message_nf(world.race, 392, car, 4, 0, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 9.0f);

    HookLog log;
    SimCarHooks h = {};
    h.user = &log;
    h.apply_driver_input = log_input;
    h.apply_driver_input_nf = log_input_nf;
    h.engine_rev_limit = rev_limit;
    h.engine_gear_for_speed = gear;
    h.course_line_point_field = field;
    h.race_message = message;
    sim_car_set_hooks(&h);
    h.engine_rev_limit = nullptr; /* the table was copied */
    EXPECT_EQ(sim_car_hook_engine_rev_limit(car), 7000);
    EXPECT_EQ(sim_car_hook_engine_gear_for_speed(car, 50.0f), 3);
    EXPECT_EQ(sim_car_hook_engine_gear_for_speed_nf(car, 50.0f), 1); /* its own member is still null */
    EXPECT_EQ(sim_car_hook_course_line_point_field(100, 3, 36), 139.0f);
    EXPECT_EQ(sim_car_hook_race_message(world.race, 48, world.race, 1, 0, 0, 0, 0, &out), 49);
    EXPECT_EQ(out, 2.5f);
    EXPECT_EQ(sim_car_hook_race_message_nf(world.race, 48, world.race, 1, 0, 0, 0, 0, nullptr), 0);

    /* the car step's stage 6 calls its own build's member */
    sim_car_step(car);
    sim_car_step_nf(car);
    EXPECT_EQ(log.calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.car, car);

    sim_car_set_hooks(nullptr);
    EXPECT_EQ(sim_car_hook_engine_rev_limit(car), 6500);
    EXPECT_EQ(sim_car_hook_course_line_point_field(100, 3, 36), 0.0f);
}

TEST(CarRecords, CarStepRebuildsTheBodyAxesFromTheAngles)
{
    const uint32_t rows = 0x700000;
    /* The stages before the rebuild move the attitude; the axes follow
     * the angles the car holds when the step ends. */
    for (int nf = 0; nf < 2; nf++) {
        CarHarness h(1, nf);
        h.place(0, 0.0f, 0.0f, 0.0f);
        HostRoundToZero rz;
        uint32_t car = h.car(0);
        guest_set(car, CAR_PITCH, 0.1f);
        guest_set(car, CAR_ROLL, -0.05f);
        guest_set(car, CAR_HEADING, 2.0f);
        guest_fill(car + 272, 0, 36);
        (nf ? sim_car_step_nf : sim_car_step)(car);
        sim_math_matrix_from_angles(rows, rows + 12, rows + 24, guest_get(car, CAR_PITCH), guest_get(car, CAR_ROLL),
                                    guest_get(car, CAR_HEADING));
        EXPECT_NEAR(guest_get(car, CAR_HEADING), 2.0f, 1e-6f);
        for (uint32_t k = 0; k < 9; k++) {
            if (nf)
                EXPECT_NEAR(guest_read_f32(car + 272 + 4 * k), guest_read_f32(rows + 4 * k), 1e-6f) << k;
            else
                EXPECT_EQ(guest_read_u32(car + 272 + 4 * k), guest_read_u32(rows + 4 * k)) << k;
        }
    }
}
