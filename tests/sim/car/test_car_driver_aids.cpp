/*
 * The driver-aid stage: which aid settings a car runs, the speed limits
 * (countdown, empty tank, byte +1735, the start limit with its race
 * message), the hold-speed throttle and its floor, and the under- and
 * oversteer measures with their filters.
 */
#include "sim/car/car.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/sim/car/car_test.h"

namespace {

const Twin<void (*)(uint32_t)> kAids[] = {{"exact", sim_car_update_driver_aids},
                                          {"native-float", sim_car_update_driver_aids_nf}};
// The yaw measures have their own entry point, so their values can be checked without the limits
// and brakes of the full stage acting on them.
const Twin<void (*)(uint32_t)> kYaw[] = {{"exact", sim_car_assess_yaw}, {"native-float", sim_car_assess_yaw_nf}};
const Twin<float (*)(uint32_t, float)> kHold[] = {{"exact", sim_car_hold_speed_throttle},
                                                  {"native-float", sim_car_hold_speed_throttle_nf}};

// One km/h in m/s. The limits are stored in km/h and the car's speed in m/s, so 20 km/h is about
// 5.56.
constexpr float kKmh = 0.27777776f;

/* A car in gear 1 (ratio 1 per radius, no road load, no friction) at
 * 20 km/h on full throttle: holding L km/h takes (L - 20) / 5 + 0.1 of
 * the throttle. The game's rule bytes the stage reads are off. */
struct AidCar : FrameCar {
    HostRoundToZero rz;
    // The driver's address is fixed, but the race's address is looked up from the car and can be
    // filled in only once the base class has built it.
    uint32_t race, driver = GUEST_WORLD_DRIVERS;
    AidCar()
    {
        race = guest_car_race(car);
        guest_set(race, RACE_DRIVER_PARAMS_ADDR, 0, driver);
        guest_set(car, CAR_GEAR, uint8_t(1));
        // The ratios are four bytes apart by gear, so + 4 is gear 1, the gear engaged just above.
        guest_write_f32(spec + SPEC_GEARBOX_AT + GEARBOX_RATIO_PER_RADIUS.offset + 4u, 1.0f);
        guest_set(car, CAR_FULL_TORQUE, 100.0f);
        guest_set(car, CAR_FORWARD_SPEED, 20.0f * kKmh);
        // Throttle and pedal start fully open. A limit can then show itself only by lowering the
        // throttle, and 1 means that no limit acted.
        guest_set(car, CAR_THROTTLE, 1.0f);
        guest_set(car, CAR_THROTTLE_PEDAL, 1.0f);
        guest_set(car, CAR_STEP, float_of(0x3C888888));
        // Turned off here so that each test starts from the same rules. A test that needs one of
        // these bytes writes it after the car is built.
        for (uint32_t at : {0x620DB5u, 0x620DB6u, 0x620DB7u, 0x620DB8u, 0x620E0Cu, 0x620E0Du, 0x620E0Eu, 0x620E0Fu,
                            0x6224A6u, 0x6224A7u, 0x6224A8u, 0x620E10u, 0x620DBDu, 0x620DEDu, 0x620DEEu})
            guest_write_u8(at, 0);
    }
    void limit_byte(uint32_t at, uint8_t v) { guest_write_u8(race + at, v); }
    float throttle() const { return guest_get(car, CAR_THROTTLE); }
};

// What the hook was asked and what it will answer. They are file-wide because the hook is a plain
// function, and each case resets them before its call.
int32_t g_message_id, g_message_answer;
// Holds the hook's fourth argument. The start limit test expects the race's address in it, not the
// car's.
uint32_t g_message_car;
int32_t record_message(void *, uint32_t, int32_t id, uint32_t car, int32_t, int32_t, int32_t, int32_t, int32_t,
                       float *)
{
    g_message_id = id;
    g_message_car = car;
    return g_message_answer;
}

} // namespace

// Several sources can each impose a limit, and the lowest one in force wins. A source set to 0
// imposes nothing. The result is seen through the throttle that would hold that speed.
TEST(CarDriverAids, SpeedLimits)
{
    struct Case {
        const char *what;
        uint8_t kind;
        // Limits in km/h. From 20 km/h, a limit of 20 gives a throttle of 0.1. A limit of 30 gives
        // 2.1, which is cut to full throttle, and one of 10 gives -1.9, which is cut to 0.
        uint8_t limit, limit2, countdown_limit, empty_limit, flag;
        // The countdown's limit applies while this is above 0 on entry, and the count drops
        // afterwards. A count of 1 therefore still limits this frame and reads 0 after it.
        int16_t countdown;
        // The empty tank limit needs a capacity above 0 as well as no fuel. With capacity 0 the
        // fuel is not simulated, and an empty tank means nothing.
        float capacity, fuel;
        float throttle;
        int16_t countdown_after;
    } cases[] = {
        {"no limit", 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 1.0f, 0},
        {"the race's limit", 0, 20, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.1f, 0},
        {"a higher limit leaves the throttle", 0, 30, 0, 0, 0, 0, 0, 0.0f, 0.0f, 1.0f, 0},
        {"control kind 2 takes the second byte", 2, 10, 20, 0, 0, 0, 0, 0.0f, 0.0f, 0.1f, 0},
        {"kind 3: no aids, limits still", 3, 20, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.1f, 0},
        {"countdown 1 applies its limit and reads 0 after", 0, 0, 0, 20, 0, 0, 1, 0.0f, 0.0f, 0.1f, 0},
        {"countdown limit higher than the race's: the race's", 0, 10, 0, 20, 0, 0, 5, 0.0f, 0.0f, 0.0f, 4},
        {"countdown limit 0 never lowers", 0, 20, 0, 0, 0, 0, 5, 0.0f, 0.0f, 0.1f, 4},
        {"no countdown: its limit waits", 0, 0, 0, 20, 0, 0, 0, 0.0f, 0.0f, 1.0f, 0},
        {"empty tank", 0, 0, 0, 0, 20, 0, 0, 50.0f, 0.0f, 0.1f, 0},
        {"fuel left", 0, 0, 0, 0, 20, 0, 0, 50.0f, 1.0f, 1.0f, 0},
        {"fuel not simulated", 0, 0, 0, 0, 20, 0, 0, 0.0f, 0.0f, 1.0f, 0},
        {"byte +1735 alone: 10 km/h", 0, 0, 0, 0, 0, 1, 0, 0.0f, 0.0f, 0.0f, 0},
        {"byte +1735 over a higher limit", 0, 30, 0, 0, 0, 1, 0, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const auto &b : kAids)
        for (const Case &c : cases) {
            // A new car for each case, because the stage overwrites the throttle and the
            // countdown.
            AidCar t;
            guest_set(t.car, CAR_CONTROL_KIND, c.kind);
            t.limit_byte(63578, c.limit);
            // This byte takes the place of the first for control kind 2. In that case the first
            // holds 10, which would close the throttle, so 0.1 shows that the second was used.
            t.limit_byte(63579, c.limit2);
            t.limit_byte(63587, c.countdown_limit);
            t.limit_byte(63588, c.empty_limit);
            guest_set(t.car, CAR_SPEED_LIMIT_FLAG, c.flag);
            guest_set(t.car, CAR_LIMIT_COUNTDOWN, c.countdown);
            guest_set(t.car, CAR_TANK_CAPACITY, c.capacity);
            guest_set(t.car, CAR_FUEL, c.fuel);
            b.fn(t.car);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            EXPECT_NEAR(t.throttle(), c.throttle, 1e-5f);
            EXPECT_EQ(guest_get(t.car, CAR_LIMIT_COUNTDOWN), c.countdown_after);
        }
    /* byte +1735 holds exactly 10 km/h: at 10 km/h the throttle is 0.1 */
    for (const auto &b : kAids) {
        // In the table this flag always ends at throttle 0, which a lower limit would give too.
        // Starting at 10 km/h pins the value down.
        AidCar t;
        guest_set(t.car, CAR_FORWARD_SPEED, 10.0f * kKmh);
        guest_set(t.car, CAR_SPEED_LIMIT_FLAG, uint8_t(1));
        b.fn(t.car);
        EXPECT_NEAR(t.throttle(), 0.1f, 1e-5f) << b.name;
    }
}

// The start limit applies on the first lap, in driver mode 1, with enough road left to the line.
// If the race sets no limit itself, a race message decides between a shared limit and one for each
// car.
TEST(CarDriverAids, StartLimit)
{
    struct Case {
        const char *what;
        uint8_t mode;
        int16_t laps;
        uint8_t set_by_race, shared, own;
        // A non-zero answer picks the shared limit, 0 the car's own. In both cases the limit that
        // should be passed over is 30, which would leave the throttle at 1.
        int32_t answer;
        // How far along the 1000 m course the car is. At 990 m just 10 m are left, less than the
        // 16.7 m needed, so the limit falls away.
        float distance;
        float throttle;
        // The message is sent when the race sets no limit of its own. It is sent even when both
        // other limits turn out to be 0.
        bool asked;
    } cases[] = {
        /* course length 1000 m; 20 km/h x 3 = 16.7 m must be left */
        {"set by the race", 1, 0, 20, 0, 0, 0, 0.0f, 0.1f, false},
        {"asked: one limit for all", 1, 0, 0, 20, 30, 1, 0.0f, 0.1f, true},
        {"asked: each car its own", 1, 0, 0, 30, 20, 0, 0.0f, 0.1f, true},
        {"close to the line: no limit", 1, 0, 20, 0, 0, 0, 990.0f, 1.0f, false},
        {"after the first lap", 1, 1, 20, 0, 0, 0, 0.0f, 1.0f, false},
        {"other driver modes", 0, 0, 20, 0, 0, 0, 0.0f, 1.0f, false},
        {"no start limit anywhere", 1, 0, 0, 0, 0, 0, 0.0f, 1.0f, true},
    };
    SimCarHooks hooks = {};
    // The recorder stands in for both builds' message hooks, so the two twins are answered alike.
    hooks.race_message = record_message;
    hooks.race_message_nf = record_message;
    sim_car_set_hooks(&hooks);
    for (const auto &b : kAids)
        for (const Case &c : cases) {
            AidCar t;
            guest_set(t.car, CAR_AI_MODE, c.mode);
            guest_set(t.car, CAR_LAPS, c.laps);
            guest_set(t.car, CAR_DISTANCE, c.distance);
            // Slot 2 makes this car's own limit the byte two past the shared one at +63590, which
            // is +63592.
            guest_set(t.car, CAR_SLOT, uint8_t(2));
            // The driver's parameters are looked up by slot, and the common setup filled in slot 0
            // alone.
            guest_set(t.race, RACE_DRIVER_PARAMS_ADDR, 2, t.driver);
            t.limit_byte(63622, c.set_by_race);
            t.limit_byte(63590, c.shared);
            t.limit_byte(63592, c.own);
            // The course length sits behind a chain of addresses: race to course, course + 4 to
            // its data, data + 220 to the surface record, whose float at + 20 is the length. A
            // break anywhere in it leaves the stage without a length.
            const uint32_t course = 0x1D00000u, data = 0x1D00100u, surface = 0x1D00400u;
            guest_set(t.race, RACE_COURSE, course);
            guest_write_u32(course + 4, data);
            guest_write_u32(data + 220, surface);
            guest_write_f32(surface + 20, 1000.0f);
            // Not a message id the test expects, so it still reads -1 when nothing was asked.
            g_message_id = -1;
            g_message_car = 0;
            g_message_answer = c.answer;
            b.fn(t.car);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            EXPECT_NEAR(t.throttle(), c.throttle, 1e-5f);
            EXPECT_EQ(g_message_id, c.asked ? 48 : -1);
            if (c.asked) {
                EXPECT_EQ(g_message_car, t.race);
            }
        }
    // The hooks are shared by the whole process, so they are taken out again before later tests
    // run.
    sim_car_set_hooks(nullptr);
}

// The throttle is the road load's share of the available torque plus a correction for the speed
// error, then cut to the range 0 to 1.
TEST(CarDriverAids, HoldSpeedThrottle)
{
    struct Case {
        const char *what;
        // With the first case's numbers, 60 + 20 x 2 = 100 is needed and (80 + 20) x 2 = 200 is
        // available, so the share is 0.5. At the wanted speed the correction adds 0.1. At 10 m/s
        // against 5 it is -3.5, and the result is cut to 0.
        float full, friction, load, ratio, speed, hold;
        uint8_t gear;
        float expect;
    } cases[] = {
        /* ((60 + 20 x 2) / (100 x 2)) - (v - (V + 0.1388889)) / 1.3888887 */
        {"at the speed: road load share + 0.1", 80.0f, 20.0f, 60.0f, 2.0f, 5.0f, 5.0f, 1, 0.6f},
        {"reverse: the speed's sign flipped", 80.0f, 20.0f, 60.0f, 2.0f, -5.0f, 5.0f, 0, 0.6f},
        {"well above the speed: 0", 80.0f, 20.0f, 60.0f, 2.0f, 10.0f, 5.0f, 1, 0.0f},
        {"well below: 1", 80.0f, 20.0f, 60.0f, 2.0f, 0.0f, 5.0f, 1, 1.0f},
        {"no torque: 1", -20.0f, 20.0f, 60.0f, 2.0f, 10.0f, 5.0f, 1, 1.0f},
    };
    for (const auto &b : kHold)
        for (const Case &c : cases) {
            AidCar t;
            // Net torque again, so friction is added back to get what the throttle scales. With
            // -20 and 20 nothing is left to divide by, and the answer is 1 even though the car is
            // too fast.
            guest_set(t.car, CAR_FULL_TORQUE, c.full);
            guest_set(t.car, CAR_FRICTION_TORQUE, c.friction);
            guest_set(t.car, CAR_RESISTANCE, c.load);
            guest_set(t.car, CAR_GEAR, c.gear);
            // Gear 0 is reverse and uses the first entry. The speed is then negative, and its sign
            // is turned before it is compared with the speed to hold.
            guest_write_f32(t.spec + SPEC_GEARBOX_AT + GEARBOX_RATIO_PER_RADIUS.offset + 4u * c.gear, c.ratio);
            guest_set(t.car, CAR_FORWARD_SPEED, c.speed);
            EXPECT_NEAR(b.fn(t.car, c.hold), c.expect, 1e-5f) << b.name << ": " << c.what;
        }
}

// When flag 2 is set the throttle is kept from falling below a share of what holds the present
// speed. The share depends on the grip in use, and computer drivers and control kind 1 get no
// floor.
TEST(CarDriverAids, HoldSpeedFloor)
{
    struct Case {
        const char *what;
        uint8_t flags, kind, mode;
        // The pedal is compared with the floor, the throttle is what gets raised. With the pedal
        // at 0.5 the floor of 0.1 does not act, and the throttle stays at 0.
        float grip_use, pedal, throttle;
    } cases[] = {
        /* holding its own speed takes 0.1; grip use 1 gives the full share */
        {"raised to the floor", 2, 0, 0, 1.0f, 0.0f, 0.1f},
        {"kind 3 too", 2, 3, 0, 1.0f, 0.0f, 0.1f},
        {"grip use 0.5: (0.375 - 0.15) of it", 2, 0, 0, 0.5f, 0.0f, 0.0225f},
        {"little grip use: no floor", 2, 0, 0, 0.2f, 0.0f, 0.0f},
        {"pedal above the floor", 2, 0, 0, 1.0f, 0.5f, 0.0f},
        {"flag off", 0, 0, 0, 1.0f, 0.0f, 0.0f},
        {"a computer driver", 2, 0, 1, 1.0f, 0.0f, 0.0f},
        {"control kind 1", 2, 1, 0, 1.0f, 0.0f, 0.0f},
    };
    for (const auto &b : kAids)
        for (const Case &c : cases) {
            AidCar t;
            guest_set(t.car, CAR_CONTROL_FLAGS, c.flags);
            guest_set(t.car, CAR_CONTROL_KIND, c.kind);
            guest_set(t.car, CAR_AI_MODE, c.mode);
            // Full grip use gives all of the 0.1. At 0.5 the share is 0.225, so the floor is
            // 0.0225, and at 0.2 there is none.
            guest_set(t.car, CAR_GRIP_USE, c.grip_use);
            guest_set(t.car, CAR_THROTTLE_PEDAL, c.pedal);
            // Starts at 0, so any throttle seen afterwards has come from the floor.
            guest_set(t.car, CAR_THROTTLE, 0.0f);
            b.fn(t.car);
            EXPECT_NEAR(t.throttle(), c.throttle, 1e-5f) << b.name << ": " << c.what;
        }
}

TEST(CarDriverAids, ChoosesTheAidSettings)
{
    /* Not braking, no oversteer: a negative oversteer threshold makes the
     * stability addend act on the front left brake, 0.5 with the car's
     * own settings, 0.25 with the computer driver's. */
    struct Case {
        const char *what;
        // Kind and mode decide together: kind 0 with mode 0 uses the car's own settings, while
        // mode 1 switches to the driver's unless the car is in the pit. Kinds 1 and 2 take the
        // driver's, and kind 3 uses none.
        uint8_t kind, mode, clutch;
        int16_t pit;
        float handbrake, brake;
        // The indicator does not follow the brake: with a slipping clutch the computer driver's
        // stability brake is 0, yet the indicator reads 1.
        uint8_t stability;
    } cases[] = {
        {"player: its own settings", 0, 0, 1, 0, 0.0f, 0.5f, 2},
        {"player on the handbrake: stability off", 0, 0, 1, 0, 0.5f, 0.0f, 0},
        {"computer mode in the pit: its own", 0, 1, 1, 5, 0.0f, 0.5f, 2},
        {"computer mode: the driver's, indicator of its own", 0, 1, 1, 0, 0.0f, 0.25f, 1},
        {"computer mode, clutch slipping: stability off", 0, 1, 2, 0, 0.0f, 0.0f, 1},
        {"control kind 1: the driver's, indicators 0", 1, 0, 1, 0, 0.0f, 0.25f, 0},
        {"control kind 2", 2, 0, 1, 0, 0.0f, 0.25f, 0},
        {"control kind 3: none", 3, 0, 1, 0, 0.0f, 0.0f, 0},
    };
    for (const auto &b : kAids)
        for (const Case &c : cases) {
            AidCar t;
            guest_set(t.car, CAR_CONTROL_KIND, c.kind);
            guest_set(t.car, CAR_AI_MODE, c.mode);
            guest_set(t.car, CAR_CLUTCH_STATE, c.clutch);
            guest_set(t.car, CAR_PIT_COUNTDOWN, c.pit);
            guest_set(t.car, CAR_HANDBRAKE, c.handbrake);
            // At rest there is no oversteer, so what exceeds the threshold is 0 - (-0.5) = 0.5
            // with the car's settings and 0.25 with the driver's.
            guest_set(t.car, CAR_FORWARD_SPEED, 0.0f);
            const uint32_t own = guest_spec_aids(t.spec), driver = guest_driver_params_aids(t.driver);
            // The one difference between the two sets, so the brake value tells which of them was
            // used.
            const float threshold[2] = {-0.5f, -0.25f};
            const uint32_t sets[2] = {own, driver};
            for (int k = 0; k < 2; ++k) {
                guest_set(sets[k], AID_ON, 0, uint8_t(1));
                guest_set(sets[k], AID_OVERSTEER_GAIN, 1.0f);
                guest_set(sets[k], AID_OVERSTEER_THRESHOLD, threshold[k]);
                guest_set(sets[k], AID_OVERSTEER_ADD, 0, uint8_t(1));
            }
            for (uint32_t a = 0; a < 2; ++a) {
                // All scales are 1 on both axles, so the addend reaches the brake without being
                // changed on the way.
                guest_set(t.spec, SPEC_AID_TARGET_SCALE, a, 1.0f);
                guest_set(t.spec, SPEC_ANTI_LOCK_GAIN, a, 1.0f);
                guest_set(t.spec, SPEC_RADIUS_PER_BRAKE, a, 1.0f);
            }
            // Grip on every wheel, so that a brake value of 0 has to come from the choice of
            // settings.
            for (int i = 0; i < 4; ++i)
                guest_set(t.wheel(i), WHEEL_GRIP, 10.0f);
            b.fn(t.car);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            EXPECT_NEAR(guest_get(t.wheel(0), WHEEL_BRAKE_INPUT), c.brake, 1e-6f);
            // The addend is for one wheel; its neighbour on the same axle must stay unbraked.
            EXPECT_EQ(guest_get(t.wheel(1), WHEEL_BRAKE_INPUT), 0.0f);
            EXPECT_EQ(guest_get(t.car, CAR_STABILITY_INDICATOR), c.stability);
        }
}

// Understeer is the part of the yaw rate the steering asks for that the car does not reach.
// Oversteer comes from the rear slip angle, or for control kind 1 from yaw that goes against the
// lateral acceleration.
TEST(CarDriverAids, YawMeasures)
{
    /* Four tyres of base grip 2.5 (sum 10), wheelbase 2.5, 20 m/s:
     * t = 20 sin 0.1 / 2.5 = 0.7986676. */
    const float t_ref = 20.0f * std::sin(0.1f) / 2.5f;
    // Five degrees in radians, about 0.0873, to match the angle bytes written below. Beyond it the
    // oversteer runs from 0 up to 1 at a right angle: a slip of 0.3 gives about 0.143.
    const float th = 5.0f * 0.0174532905f;
    struct Case {
        const char *what;
        uint8_t kind;
        // A yaw rate of 0.4 against the wanted 0.7987 leaves about 0.499 of understeer. Half the
        // yaw acceleration is counted in, so 0.4 with 0.2 building up counts as 0.5 and leaves
        // about 0.374. Steering to the right gives the same result with all signs turned.
        float speed, steer, yaw, yaw_accel, lateral, rear_slip, front_slip;
        // Both must be set for the factor of 2 to apply. One is a flag in the driver's record, the
        // other a rule byte that the common setup turns off.
        uint8_t scale_flag, oversteer_scale;
        float understeer, oversteer;
    } cases[] = {
        {"understeer", 0, 20.0f, 0.1f, 0.4f, 0.0f, 5.0f, 0.0f, 0.0f, 0, 0, 1.0f - 0.4f / t_ref, 0.0f},
        {"understeer, yaw building up", 0, 20.0f, 0.1f, 0.4f, 0.2f, 5.0f, 0.0f, 0.0f, 0, 0, 1.0f - 0.5f / t_ref, 0.0f},
        {"understeer to the right", 0, 20.0f, -0.1f, -0.4f, -0.2f, -5.0f, 0.0f, 0.0f, 0, 0, 1.0f - 0.5f / t_ref,
         0.0f},
        {"counter-steering: no understeer", 0, 20.0f, 0.1f, -0.4f, 0.0f, 5.0f, 0.0f, 0.0f, 0, 0, 0.0f, 0.0f},
        {"little grip use: no understeer", 0, 20.0f, 0.1f, 0.4f, 0.0f, 1.5f, 0.0f, 0.0f, 0, 0, 0.0f, 0.0f},
        {"below the angle: the rear slip angle itself", 0, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.05f, 0.9f, 0, 0, 0.0f,
         0.05f},
        {"beyond the angle", 0, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.0f, 0, 0, 0.0f,
         (0.3f - th) / (1.57079613f - th)},
        {"beyond the angle, scaled 2", 0, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.0f, 1, 1, 0.0f,
         2.0f * (0.3f - th) / (1.57079613f - th)},
        {"computer: yaw against the lateral acceleration", 1, 20.0f, 0.0f, 0.5f, 0.0f, -4.0f, 0.3f, 0.0f, 0, 0, 0.0f,
         1.2f},
        {"computer: with it", 1, 20.0f, 0.0f, 0.5f, 0.0f, 4.0f, 0.3f, 0.0f, 0, 0, 0.0f, 0.0f},
        {"computer: slow", 1, 6.0f, 0.0f, 0.5f, 0.0f, -4.0f, 0.3f, 0.0f, 0, 0, 0.0f, 0.0f},
        {"moving backwards: both 0", 0, -20.0f, 0.1f, 0.4f, 0.0f, 5.0f, 0.3f, 0.0f, 0, 0, 0.0f, 0.0f},
    };
    for (const auto &b : kYaw)
        for (const Case &c : cases) {
            AidCar t;
            guest_set(sim_car_tyre_record(t.spec, 0, 0), TYRE_BASE_GRIP, 2.5f);
            guest_set(t.spec, SPEC_WHEELBASE, 2.5f);
            guest_set(t.car, CAR_CONTROL_KIND, c.kind);
            guest_set(t.car, CAR_FORWARD_SPEED, c.speed);
            guest_set(t.car, CAR_STEER_INPUT, c.steer);
            guest_set(t.car, CAR_YAW_RATE, c.yaw);
            guest_set(t.car, CAR_YAW_ACCEL, c.yaw_accel);
            guest_set(t.car, CAR_LATERAL_ACCEL, c.lateral);
            guest_set(t.wheel(0), WHEEL_SLIP_ANGLE, c.front_slip);
            guest_set(t.wheel(2), WHEEL_SLIP_ANGLE, c.rear_slip);
            // The other rear wheel slips half as much. The expected values rest on the full angle:
            // 0.3, not the mean of 0.225.
            guest_set(t.wheel(3), WHEEL_SLIP_ANGLE, c.rear_slip * 0.5f);
            guest_set(guest_car_ai_driver(t.car), DRIVER_BRAKING_SEGMENT, c.scale_flag);
            guest_write_u8(0x620E0D, c.oversteer_scale);
            guest_write_f32(0x6202A8, 2.0f);
            guest_write_u8(0x620DB5, 5);
            guest_write_u8(0x620DB6, 5);
            guest_write_u8(0x620DB7, 10);
            guest_write_u8(0x620DB8, 10);
            // Old values in both measures. The cases that expect 0 then show that the stage clears
            // them and does not just leave them alone.
            guest_set(t.car, CAR_UNDERSTEER, 0.7f);
            guest_set(t.car, CAR_OVERSTEER, 0.7f);
            b.fn(t.car);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            EXPECT_NEAR(guest_get(t.car, CAR_UNDERSTEER), c.understeer, 2e-5f);
            EXPECT_NEAR(guest_get(t.car, CAR_OVERSTEER), c.oversteer, 2e-5f);
        }
}

// With the filters on, a measure no longer jumps to its new value but moves like a damped spring:
// the gap times 500 and the rate times -20 change the rate, and the new rate moves the measure.
TEST(CarDriverAids, MeasureFilters)
{
    /* From rest toward an understeer of 1 - 0.4 / t: rate += (U x 500) /
     * 60, then U = rate / 60; the oversteer filter pulls 0.7 toward 0. */
    for (const auto &b : kYaw) {
        AidCar t;
        guest_set(sim_car_tyre_record(t.spec, 0, 0), TYRE_BASE_GRIP, 2.5f);
        guest_set(t.spec, SPEC_WHEELBASE, 2.5f);
        guest_set(t.car, CAR_FORWARD_SPEED, 20.0f);
        guest_set(t.car, CAR_STEER_INPUT, 0.1f);
        guest_set(t.car, CAR_YAW_RATE, 0.4f);
        guest_set(t.car, CAR_LATERAL_ACCEL, 5.0f);
        guest_set(t.car, CAR_OVERSTEER, 0.7f);
        // A rate that is still rising, so the damping term takes part. The understeer starts with
        // no rate and shows the spring term alone.
        guest_set(t.car, CAR_OVERSTEER_RATE, 6.0f);
        guest_write_u8(0x620DB5, 45);
        guest_write_u8(0x620DB6, 45);
        // These two bytes switch the filters on. The common setup clears them, which is why the
        // other yaw test sees its values at once.
        guest_write_u8(0x620E0E, 1);
        guest_write_u8(0x620E0F, 1);
        b.fn(t.car);
        // The unfiltered understeer, about 0.499, which the filter is heading for.
        const float u = 1.0f - 0.4f / (20.0f * std::sin(0.1f) / 2.5f), dt = 1.0f / 60.0f;
        // The understeer rate becomes 0.499 x 500 / 60, about 4.16. The oversteer rate is 6 +
        // (-350 - 120) / 60, about -1.83, so one frame is enough to turn the rise into a fall.
        const float rate = u * 500.0f * dt, orate = 6.0f + (-0.7f * 500.0f - 6.0f * 20.0f) * dt;
        SCOPED_TRACE(b.name);
        EXPECT_NEAR(guest_get(t.car, CAR_UNDERSTEER_RATE), rate, 1e-4f);
        // The rate just computed is used, not the one from before the call: 4.16 / 60 is about
        // 0.069, where the old rate of 0 would have left the measure at 0.
        EXPECT_NEAR(guest_get(t.car, CAR_UNDERSTEER), rate * dt, 1e-5f);
        EXPECT_NEAR(guest_get(t.car, CAR_OVERSTEER_RATE), orate, 1e-4f);
        // 0.7 - 1.83 / 60 is about 0.669. With the old rate of 6 it would have gone up to 0.8.
        EXPECT_NEAR(guest_get(t.car, CAR_OVERSTEER), 0.7f + orate * dt, 1e-5f);
    }
}
