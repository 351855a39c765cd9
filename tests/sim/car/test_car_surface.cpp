/*
 * Surface factors, control class, sound levels and vibration.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "car_test.h"
#include "sim/car/car_testing.h"

namespace {

using Stage = void (*)(uint32_t);
const Twin<Stage> surface_builds[] = {{"exact", sim_wheel_update_surface_effects},
                                      {"native", sim_wheel_update_surface_effects_nf}};
const Twin<Stage> sound_builds[] = {{"exact", sim_car_update_sound_levels}, {"native", sim_car_update_sound_levels_nf}};
const Twin<Stage> vibration_builds[] = {{"exact", sim_car_update_vibration}, {"native", sim_car_update_vibration_nf}};

const float kStep = 1.0f / 60.0f;

/* A one-point table (the same value for every input) at `header`, its key
 * and value stored at `data`. */
void put_constant_table(uint32_t header, uint32_t data, float value)
{
    // A table header is 12 bytes: the count at +0, the address of the keys at +4 and that of the
    // values at +8. With one point, key and value together take 8 bytes at the data address.
    guest_write_i16(header, 1);
    guest_write_u32(header + 4, data);
    guest_write_u32(header + 8, data + 4);
    guest_write_f32(data, 0.0f);
    guest_write_f32(data + 4, value);
}

/* Curve record of class c in a set: tables P and Q with constant values,
 * offset, threshold and gain. */
void put_curve(uint32_t set, int c, float p, float q, float offset, float threshold, float gain)
{
    // The address lives on between calls, so no two curves share storage. A call takes 16 bytes,
    // two tables of 8, and it is not wound back for a new car: the eight curves of a SurfaceCar
    // move it up by 128 bytes.
    static uint32_t data = 0x1D10000u;
    // Records are 132 bytes apart. The header of P is at +0 and that of Q at +76, which ends at
    // +88, where the three floats begin.
    uint32_t r = set + 132u * uint32_t(c);
    put_constant_table(r + 0, data, p);
    put_constant_table(r + 76, data + 8, q);
    data += 16;
    guest_write_f32(r + 88, offset);
    guest_write_f32(r + 92, threshold);
    guest_write_f32(r + 96, gain);
}

struct SurfaceCar : FrameCar {
    SurfaceCar()
    {
        guest_set(car, CAR_STEP, kStep);
        put_curve(SIM_SURFACE_CURVES_1, 0, 3.0f, 4.0f, 0.5f, 1000.0f, 2.0f);   /* A = 5 + 0.5 */
        put_curve(SIM_SURFACE_CURVES_2, 0, 0.6f, 0.8f, 0.25f, 1000.0f, 2.0f);  /* B = 0.25 + 1 */
        put_curve(SIM_SURFACE_CURVES_3, 0, 0.3f, 0.4f, 0.125f, 1000.0f, 2.0f); /* C = 0.5 + 0.125 */
        // Both values are 0 here, and A is then expected as 0, not as the offset 0.5.
        put_curve(SIM_SURFACE_CURVES_1, 1, 0.0f, 0.0f, 0.5f, 1000.0f, 2.0f);
        put_curve(SIM_SURFACE_CURVES_2, 1, 0.0f, 1.0f, 0.0f, 1000.0f, 2.0f);
        // The root of 0.6 and 0.8 is 1, which is 0.5 above the threshold. Times the gain 0.25 that
        // adds 0.125, and the sum 1.125 is held at 1.
        put_curve(SIM_SURFACE_CURVES_3, 1, 0.6f, 0.8f, 0.0f, 0.5f, 0.25f); /* hi = 1 - 0.5: C = 1 + 0.125, capped */
        put_curve(SIM_SURFACE_CURVES_1, 2, 0.0f, 2.0f, 0.5f, 1000.0f, 2.0f);
        put_curve(SIM_SURFACE_CURVES_2, 2, 0.0f, 3.0f, 0.0f, 1000.0f, 2.0f);
        // The table has one 4-byte entry per surface kind, so the entry of kind k lies 4 x k bytes
        // from its start.
        guest_write_u32(0x69F7A8 + 4 * 12, 0x367248); /* kind 12: class 2 */
        guest_write_u32(0x69F7A8 + 4 * 5, 0x367240);  /* kind 5: class 1 */
        // The ramp falls from 1 at speed 2 to 0.5 at speed 12, or 0.05 per unit. At speed 7 it
        // gives 0.75, and outside its ends it stays flat.
        const float rough[5] = {0.8f, 2.0f, 1.0f, 12.0f, 0.5f}; /* gain, then (x0, y0) to (x1, y1) */
        for (uint32_t k = 0; k < 5; k++)
            guest_write_f32(SIM_SURFACE_ROUGH_PARAMS + 4 * k, rough[k]);
        guest_set(car, CAR_RACE, world.race);
        // Race kind 1 gathers dirt at the plain rate; the dirt test changes it to 255 for the
        // fourfold rate.
        guest_set(world.race, RACE_KIND, 1);
        for (int i = 0; i < 4; i++) {
            // The load must not be zero, or the wheel would be treated as off the ground and its
            // factors held and later made neutral.
            guest_set(wheel(i), WHEEL_LOAD, 3000.0f);
            guest_set(wheel(i), WHEEL_HUB_FRACTION, 1.0f);
        }
    }
    float a(int i) const { return guest_get(wheel(i), WHEEL_SURFACE_A); }
    float b(int i) const { return guest_get(wheel(i), WHEEL_SURFACE_B); }
    float c(int i) const { return guest_get(wheel(i), WHEEL_SURFACE_C); }
};

TEST(CarSurface, FactorsByKindAndClass)
{
    HostRoundToZero rz;
    struct Case {
        const char *name;
        uint8_t kind;
        float a, b, c;
    } cases[] = {
        {"class 0: curve sets 1, 2, 3 with their offsets", 0, 5.5f, 1.25f, 0.625f},
        {"kind 8: no dirt", 8, 5.5f, 1.25f, 0.0f},
        {"kind 255: class 0 like any kind outside 2 ... 22", 255, 5.5f, 1.25f, 0.625f},
        {"kind 5, class 1: A is 0 without the offset, dirt capped at 1", 5, 0.0f, 1.0f, 1.0f},
        {"kind 12: its own class 2 for A and B, class 1 for C", 12, 2.5f, 3.0f, 1.0f},
    };
    for (const auto &bd : surface_builds) {
        for (const auto &c : cases) {
            SurfaceCar f;
            for (int i = 0; i < 4; i++)
                guest_set(f.wheel(i), WHEEL_SURFACE, c.kind);
            // One call updates the four wheels, since the stage takes the car and not a wheel.
            bd.fn(f.car);
            for (int i = 0; i < 4; i++) {
                EXPECT_NEAR(f.a(i), c.a, 1e-6f) << bd.name << ": " << c.name;
                EXPECT_NEAR(f.b(i), c.b, 1e-6f) << bd.name << ": " << c.name;
                EXPECT_NEAR(f.c(i), c.c, 1e-6f) << bd.name << ": " << c.name;
            }
        }
    }
}

TEST(CarSurface, RoughGroundRampsAndZeroLoadHold)
{
    HostRoundToZero rz;
    // The load is the reference that the load shares are measured against, and the speed is where
    // the speed ramp starts. Both come from their bits, so a case can sit exactly on the edge.
    const float load = float_of(0x45191FFF), slow = float_of(0x3FB1C71B);
    // A is load share x speed share x gain. The load share is 0 at a quarter of the reference and
    // 0.5 at three quarters, which gives 0.5 x 0.5 x 0.8 = 0.2 in the first case. At speed 7 the
    // speed share is 0.808 and the load share is full, so A is about 0.646. A NaN for b means that
    // B is not checked.
    struct Case {
        const char *name;
        float load, rim;
        float a, b;
    } cases[] = {
        {"half load share, half speed share", load * 0.75f, slow + 0.5f / float_of(0x3E1374BD), 0.5f * 0.5f * 0.8f, NAN},
        {"at 5 km/h: A 0", load * 2.0f, slow, 0.0f, 1.0f},
        {"a quarter of the reference load: A 0", load * 0.25f, 20.0f, 0.0f, 0.5f},
        {"between the ramp's ends", load * 2.0f, 7.0f, 0.808f * 0.8f, 0.75f},
    };
    for (const auto &bd : surface_builds) {
        for (const auto &c : cases) {
            SurfaceCar f;
            guest_set(f.wheel(0), WHEEL_SURFACE, 10);
            guest_set(f.wheel(0), WHEEL_LOAD, c.load);
            // The rim speed is stored negative while the expected values are those of its
            // magnitude, so direction must not matter.
            guest_set(f.wheel(0), WHEEL_RIM_SPEED, -c.rim);
            bd.fn(f.car);
            EXPECT_NEAR(f.a(0), c.a, 2e-3f) << bd.name << ": " << c.name;
            if (!std::isnan(c.b)) {
                EXPECT_NEAR(f.b(0), c.b, 1e-6f) << bd.name << ": " << c.name;
            }
        }
        SurfaceCar f;
        // Frame 1 has load and sets the factors. Frames 2 to 6 are the first five without load and
        // must keep them; frame 7 is the sixth and turns them neutral: A 0, B 1, C 0.
        for (int k = 1; k <= 7; k++) {
            guest_set(f.wheel(1), WHEEL_LOAD, k == 1 ? 3000.0f : 0.0f);
            bd.fn(f.car);
            bool neutral = k >= 7; /* the sixth frame with zero load */
            if (neutral) {
                EXPECT_EQ(f.a(1), 0.0f) << bd.name << " frame " << k;
                EXPECT_EQ(f.b(1), 1.0f) << bd.name << " frame " << k;
                EXPECT_EQ(f.c(1), 0.0f) << bd.name << " frame " << k;
            } else {
                EXPECT_NEAR(f.a(1), 5.5f, 1e-6f) << bd.name << " frame " << k;
                EXPECT_NEAR(f.b(1), 1.25f, 1e-6f) << bd.name << " frame " << k;
                EXPECT_NEAR(f.c(1), 0.625f, 1e-6f) << bd.name << " frame " << k;
            }
        }
        // The hold counter must be back at 0 once the factors have gone neutral.
        EXPECT_EQ(guest_get(f.wheel(1), WHEEL_SURFACE_HOLD), 0) << bd.name;
    }
}

TEST(CarSurface, OddWheelJumpAndDirtLevel)
{
    HostRoundToZero rz;
    for (const auto &bd : surface_builds) {
        // Starting A exactly at its offset 0.5 makes the rise to 5.5 count as a jump. Odd wheels
        // then take three quarters of B for one frame, 1.25 x 0.75, while wheel 0 keeps the full
        // value.
        SurfaceCar f;
        for (int i = 0; i < 4; i++)
            guest_set(f.wheel(i), WHEEL_SURFACE_A, 0.5f); /* at the offset: A jumps off it */
        bd.fn(f.car);
        EXPECT_NEAR(f.b(0), 1.25f, 1e-6f) << bd.name;
        EXPECT_NEAR(f.b(1), 1.25f * 0.75f, 1e-6f) << bd.name << ": odd wheel";
        EXPECT_NEAR(f.b(3), 1.25f * 0.75f, 1e-6f) << bd.name;
        // A is 5.5 before this second call and no longer at the offset, so there is no jump and B
        // returns to 1.25.
        bd.fn(f.car);
        EXPECT_NEAR(f.b(1), 1.25f, 1e-6f) << bd.name << ": that frame only";

        /* dirt: class-1 kind 5 gives C = 1 on four wheels, race kind 1 */
        SurfaceCar d;
        for (int i = 0; i < 4; i++)
            guest_set(d.wheel(i), WHEEL_SURFACE, 5);
        const uint32_t condition = guest_car_condition(d.car);
        bd.fn(d.car);
        // Dirt grows by the sum of C over the wheels x 0.0005 x the step: four wheels at C = 1
        // give 4 x 0.0005 / 60.
        EXPECT_NEAR(guest_get(condition, CONDITION_DIRT), 4.0f * 0.0005f * kStep, 1e-9f) << bd.name;
        guest_set(d.world.race, RACE_KIND, 255);
        guest_set(condition, CONDITION_DIRT, 0.0f);
        bd.fn(d.car);
        EXPECT_NEAR(guest_get(condition, CONDITION_DIRT), 16.0f * 0.0005f * kStep, 1e-9f) << bd.name << ": four times";
        // One frame adds about 0.00013 at this rate, which would carry 0.7999 past the cap. The
        // result is compared by bits because the cap is the float just below 0.8, not the nearest
        // one.
        guest_set(condition, CONDITION_DIRT, 0.7999f);
        bd.fn(d.car);
        EXPECT_EQ(bits_of(guest_get(condition, CONDITION_DIRT)), 0x3F4CCCCCu) << bd.name << ": capped";
        guest_set(condition, CONDITION_DIRT, 0.25f);
        // With the hold set, the stage must not touch the level, so the check is for equality.
        guest_set(condition, CONDITION_HOLD, 1);
        bd.fn(d.car);
        EXPECT_EQ(guest_get(condition, CONDITION_DIRT), 0.25f) << bd.name << ": held";
    }
}

TEST(CarSurface, CurvePairSwitchesAndSignedZero)
{
    HostRoundToZero rz;
    for (auto pair : {sim_wheel_surface_curve_pair, sim_wheel_surface_curve_pair_nf}) {
        GuestWorld w;
        const uint32_t set = 0x1D20000, switches = 0x1D21000;
        /* class 1: P over keys 0, 10 values 0, 10 (identity), Q the same */
        const uint32_t r = set + 132;
        // Keys equal values, so a lookup inside 0 to 10 returns its input and the results show
        // directly which arguments were used.
        w.put_table(0x1D22000, {0.0f, 10.0f}, {0.0f, 10.0f});
        // Copying just the 12-byte header is enough: it holds addresses, so P and Q of the record
        // share one set of keys and values.
        for (uint32_t k = 0; k < 12; k++) {
            guest_write_u8(r + k, guest_read_u8(0x1D22000 + k));
            guest_write_u8(r + 76 + k, guest_read_u8(0x1D22000 + k));
        }
        // With a threshold of 2, the expected hi of 3 is 5 - 2.
        guest_write_f32(r + 92, 2.0f);
        float lo, hi;
        // With the switches at 0, lo is the root of 6 and 8 squared, which is 10.
        pair(switches, set, 1, 3.0f, 6.0f, 4.0f, 8.0f, 5.0f, &lo, &hi);
        EXPECT_EQ(lo, 10.0f) << "switches 0: d and f";
        EXPECT_EQ(hi, 3.0f);
        // Both switch bytes, at +40 and +71, are set together, which moves lo from the pair 6 and
        // 8 to the pair 3 and 4, and so from 10 to 5.
        guest_write_u8(switches + 40, 1);
        guest_write_u8(switches + 40 + 31, 1);
        pair(switches, set, 1, 3.0f, 6.0f, 4.0f, 8.0f, 5.0f, &lo, &hi);
        EXPECT_EQ(lo, 5.0f) << "switches 1: x and e";
        pair(switches, set, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &lo, &hi);
        // Compared by bits because -0 would also pass an ordinary comparison with 0.
        EXPECT_EQ(bits_of(lo), 0u) << "zero stays zero";
        guest_write_i16(r, 0x7FFF); /* a lying count: reads stay in the image */
        // No result is expected of this call; it has to return without reading outside the image.
        pair(switches, set, 1, 3.0f, 6.0f, 4.0f, 8.0f, 5.0f, &lo, &hi);
    }
}

TEST(CarSound, LevelByteRule)
{
    // The value is cut toward zero, so 126.9 gives 126 and -3.9 gives -3. The top is held at 127,
    // also for NaN of either sign, but there is no floor at 0: negative levels pass through, and
    // -3e9 ends at the lowest integer.
    const struct {
        float v;
        int32_t level;
    } cases[] = {
        {0.0f, 0}, {126.9f, 126}, {127.9f, 127}, {1000.0f, 127}, {3e9f, 127}, {NAN, 127}, {-NAN, 127},
        {-3.9f, -3}, {-3e9f, INT32_MIN},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sim_car_level_byte(c.v), c.level) << c.v;
}

// A car at full throttle without friction torque, so the load target is the full 127. Tests change
// single fields from this state.
struct SoundCar : FrameCar {
    SoundCar()
    {
        guest_write_f32(0x843694, 1.0f); /* K0 ... K3 */
        guest_write_f32(0x843698, 1.0f);
        guest_write_f32(0x84369C, 0.5f);
        guest_write_f32(0x8436A0, 0.9f);
        // A class byte of 0 gives control class 3. The other classes have their boost and blow-off
        // cleared by the sound stage, so the level tests need this value.
        guest_set(car, CAR_TAKES_NO_PART, 0);
        guest_set(car, CAR_CLUTCH_STATE, 1);
        guest_set(car, CAR_BOOSTED_THROTTLE, 1.0f);
        guest_set(car, CAR_FRICTION_TORQUE, 0.0f);
        guest_set(car, CAR_FULL_TORQUE, 300.0f);
        guest_set(car, CAR_ENGINE_SPEED, 300.0f);
        // Engine speed is not in the rpm of this field: the hybrid cases treat 300 as above an
        // idle of 800 and 10 as below it.
        guest_set(spec, SPEC_IDLE_RPM, 800);
    }
};

TEST(CarSound, LoadLevelHalvesTheDistanceToItsTarget)
{
    HostRoundToZero rz;
    for (const auto &b : sound_builds) {
        SoundCar f;
        // A step goes to the cut half of level plus target: (0 + 127) / 2 = 63, then (63 + 127) /
        // 2 = 95. At 126 the half is 126.5, cut to 126 again, so the level stops one short of its
        // target.
        const int expect[] = {63, 95, 111, 119, 123, 125, 126, 126};
        for (int k : expect) {
            b.fn(f.car);
            EXPECT_EQ(guest_get(f.car, CAR_LOAD_SOUND), k) << b.name;
        }
        // The same cutting stops this level at 125, one short of 126.
        EXPECT_EQ(guest_get(f.car, CAR_DRIVE_SOUND), 125) << b.name << ": target 126 (0.6 + 0.4 falls short of 1)";
        guest_set(f.car, CAR_BOOST_SOUND, 100);
        guest_set(f.car, CAR_BLOW_OFF, 2.0f);
        // With a target of 0 the boost level halves to 50, and the blow-off value loses a tenth,
        // 2.0 to 1.8.
        b.fn(f.car);
        EXPECT_EQ(guest_get(f.car, CAR_BOOST_SOUND), 50) << b.name;
        EXPECT_NEAR(guest_get(f.car, CAR_BLOW_OFF), 1.8f, 1e-6f) << b.name;
    }
}

TEST(CarSound, TargetsByClutchThrottleAndTransmission)
{
    HostRoundToZero rz;
    // Targets are cut to whole numbers before the step halves them. An open clutch gives 127 / 2 =
    // 63, then 31. In the second case the friction share is 100 / (300 + 100) = 0.25, equal to the
    // throttle, so the drive target is 0.4 x 127 = 50 and the level 25.
    struct Case {
        const char *name;
        uint8_t clutch, transmission;
        float throttle, friction, engine;
        int load, drive; /* after one step from 0: half the target, truncated */
    } cases[] = {
        {"full throttle, clutch open: half the load", 0, 0, 1.0f, 0.0f, 300.0f, 31, 63},
        {"throttle at the friction share: drive target 0.4", 1, 0, 0.25f, 100.0f, 300.0f, 15, 25},
        {"hybrid: both halved", 1, 3, 1.0f, 0.0f, 300.0f, 31, 31},
        {"hybrid below idle: both 0", 1, 3, 1.0f, 0.0f, 10.0f, 0, 0},
    };
    for (const auto &b : sound_builds) {
        for (const auto &c : cases) {
            SoundCar f;
            guest_set(f.car, CAR_CLUTCH_STATE, c.clutch);
            guest_set(f.spec, SPEC_TRANSMISSION, c.transmission);
            guest_set(f.car, CAR_BOOSTED_THROTTLE, c.throttle);
            guest_set(f.car, CAR_FRICTION_TORQUE, c.friction);
            guest_set(f.car, CAR_ENGINE_SPEED, c.engine);
            guest_set(f.car, CAR_BOOST_SOUND, 100);
            guest_set(f.car, CAR_BLOW_OFF, 2.0f);
            // Starting from 90 shows that a hybrid below idle drops to 0 at once; a normal step
            // would leave 45.
            if (c.load == 0) {
                guest_set(f.car, CAR_LOAD_SOUND, 90);
                guest_set(f.car, CAR_DRIVE_SOUND, 90);
            }
            b.fn(f.car);
            EXPECT_EQ(guest_get(f.car, CAR_LOAD_SOUND), c.load) << b.name << ": " << c.name;
            EXPECT_EQ(guest_get(f.car, CAR_DRIVE_SOUND), c.drive) << b.name << ": " << c.name;
            // The hybrid below idle also leaves the boost level alone, at 100, where the other
            // cases halve it.
            EXPECT_EQ(guest_get(f.car, CAR_BOOST_SOUND), c.load == 0 ? 100 : 50) << b.name << ": " << c.name;
        }
    }
}

TEST(CarSound, ControlClassAndTheResetOfOtherClasses)
{
    // The first case sets a holding kind 4 and AI mode 6 as well, and still expects 3, so the
    // class byte is tested before them. Class 1 needs both player counts at 0; a count in the
    // session alone is enough for class 2.
    struct Case {
        const char *name;
        uint8_t class_byte, kind, hold, ai;
        int32_t players, session_players;
        int expect;
    } cases[] = {
        {"class byte 0", 0, 4, 1, 6, 0, 0, 3},
        {"kind 4 holding", 1, 4, 1, 0, 1, 1, 0},
        {"kind 4", 1, 4, 0, 0, 1, 1, 2},
        {"no players anywhere", 1, 0, 0, 0, 0, 0, 1},
        {"players in the session only", 1, 0, 0, 0, 0, 2, 2},
        {"computer driver", 1, 2, 0, 0, 1, 0, 0},
        {"AI mode 6", 1, 0, 0, 6, 1, 0, 0},
        {"AI mode 8", 1, 0, 0, 8, 1, 0, 0},
        {"AI mode 1", 1, 0, 0, 1, 1, 0, 0},
        {"AI mode 3", 1, 0, 0, 3, 1, 0, 2},
    };
    for (const auto &c : cases) {
        FrameCar f;
        // The session is reached through the address at +132 of the context, and its player count
        // lies at +61520.
        const uint32_t context = f.world.context, session = 0x1D30000;
        guest_set(f.car, CAR_CONTEXT, context);
        guest_write_i32(context + 224, c.players);
        guest_write_u32(context + 132, session);
        guest_write_i32(session + 61520, c.session_players);
        guest_set(f.car, CAR_TAKES_NO_PART, c.class_byte);
        guest_set(f.car, CAR_CONTROL_KIND, c.kind);
        guest_set(f.car, CAR_FINISHED, c.hold);
        guest_set(f.car, CAR_AI_MODE, c.ai);
        EXPECT_EQ(sim_car_control_class(f.car), c.expect) << c.name;

        for (int i = 0; i < 4; i++) {
            guest_set(f.wheel(i), WHEEL_SURFACE_A, 0.5f);
            guest_set(f.wheel(i), WHEEL_SURFACE_B, 0.5f);
            guest_set(f.wheel(i), WHEEL_SURFACE_C, 0.5f);
        }
        guest_set(f.car, CAR_LOAD_SOUND, 9);
        guest_set(f.car, CAR_DRIVE_SOUND, 9);
        guest_set(f.car, CAR_BOOST_SOUND, 9);
        sim_car_clear_surface_state(f.car);
        // Class 3 keeps its state. For the others the reset writes the neutral factors, in which B
        // is 1 and not 0.
        const bool kept = c.expect == 3;
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(guest_get(f.wheel(i), WHEEL_SURFACE_A), kept ? 0.5f : 0.0f) << c.name;
            EXPECT_EQ(guest_get(f.wheel(i), WHEEL_SURFACE_B), kept ? 0.5f : 1.0f) << c.name;
            EXPECT_EQ(guest_get(f.wheel(i), WHEEL_SURFACE_C), kept ? 0.5f : 0.0f) << c.name;
        }
        EXPECT_EQ(guest_get(f.car, CAR_BOOST_SOUND), kept ? 9 : 0) << c.name;
        if (!kept) {
            // The sound stage must clear both fields in one call for these classes, where its
            // normal step would halve the boost level and let the blow-off fade.
            guest_set(f.car, CAR_BLOW_OFF, 3.0f);
            guest_set(f.car, CAR_BOOST_SOUND, 9);
            sim_car_update_sound_levels(f.car);
            EXPECT_EQ(guest_get(f.car, CAR_BLOW_OFF), 0.0f) << c.name;
            EXPECT_EQ(guest_get(f.car, CAR_BOOST_SOUND), 0) << c.name;
        }
    }
}

// A car in slot 2 with its vibration record filled with marker bytes. A strength byte that the
// stage fails to write then reads 0x55 and not a believable 0.
struct VibrationCar : FrameCar {
    uint32_t record;
    VibrationCar()
    {
        guest_set(car, CAR_RACE, world.race);
        guest_set(car, CAR_SLOT, 2);
        record = guest_race_vibration(world.race, 2);
        guest_write_u8(record + 0, 0x55);
        guest_write_u8(record + 1, 0x55);
        guest_write_u8(record + 2, 0x66); /* the driver input's bytes stay */
    }
    int strength() const { return guest_read_u8(record + 1); }
};

TEST(CarVibration, StrengthFromForcesDampersRoughGroundAndInput)
{
    HostRoundToZero rz;
    // A case changes a fresh car through its function and gives the strength byte expected after
    // one call. The input raises a floor under the strength only above its threshold: a value
    // exactly at the threshold gives 0.
    struct Case {
        const char *name;
        void (*set)(VibrationCar &);
        int strength;
    } cases[] = {
        {"idle on tarmac", [](VibrationCar &) {}, 0},
        {"input 0.5: floor 4.25", [](VibrationCar &v) { guest_set(v.car, CAR_HIT_STRENGTH, 0.5f); }, 127},
        {"input at the threshold: no floor",
         [](VibrationCar &v) { guest_set(v.car, CAR_HIT_STRENGTH, float_of(0x3C23D70A)); }, 0},
        {"front drive forces",
         [](VibrationCar &v) {
             guest_set(v.wheel(0), WHEEL_DRIVE_FORCE, 1000.0f);
             guest_set(v.wheel(1), WHEEL_DRIVE_FORCE, 1000.0f);
             // The far larger rear force would change the result if it were counted.
             guest_set(v.wheel(2), WHEEL_DRIVE_FORCE, 9000.0f); /* rear: not counted */
         },
         33},
        {"front brake forces", [](VibrationCar &v) { guest_set(v.wheel(0), WHEEL_BRAKE_FORCE, 9000.0f); }, 53},
        {"a damper", [](VibrationCar &v) { guest_set(v.wheel(3), WHEEL_DAMPER_FORCE, 3000.0f); }, 39},
        {"front wheels on rough ground",
         [](VibrationCar &v) {
             // The four wheels are on rough ground but the front pair alone counts, together
             // reaching the same 64 that one wheel at its cap gives below.
             guest_set(v.car, CAR_FORWARD_SPEED, 16.0f);
             for (int i = 0; i < 4; i++) {
                 guest_set(v.wheel(i), WHEEL_SURFACE, 10);
                 guest_set(v.wheel(i), WHEEL_LOAD, 1470.0f);
             }
         },
         64},
        {"rough ground term capped at a quarter a wheel",
         [](VibrationCar &v) {
             guest_set(v.car, CAR_FORWARD_SPEED, 64.0f);
             guest_set(v.wheel(0), WHEEL_SURFACE, 21);
             guest_set(v.wheel(0), WHEEL_LOAD, 2940.0f);
         },
         64},
        {"drive cut skips the wheel pass",
         [](VibrationCar &v) {
             // The damper force is the one that gives 39 above, so a 0 here shows that the wheel
             // pass did not run.
             guest_set(v.car, CAR_DRIVE_CUT, 1);
             guest_set(v.wheel(3), WHEEL_DAMPER_FORCE, 3000.0f);
         },
         0},
    };
    for (const auto &b : vibration_builds) {
        for (const auto &c : cases) {
            VibrationCar v;
            c.set(v);
            b.fn(v.car);
            EXPECT_EQ(v.strength(), c.strength) << b.name << ": " << c.name;
            EXPECT_EQ(guest_read_u8(v.record + 0), 0x55) << b.name << ": the switch is left";
            EXPECT_EQ(guest_read_u8(v.record + 2), 0x66) << b.name;
        }
        // Round 0 sets AI mode 3; rounds 1 and 2 set the control kind to the round's number. The
        // input would give 127 in a driven car, so the zeros come from the silencing, which also
        // clears the switch byte that the normal path leaves as it was.
        for (int silent = 0; silent < 3; silent++) {
            VibrationCar v;
            guest_set(v.car, CAR_HIT_STRENGTH, 0.5f);
            if (silent == 0)
                guest_set(v.car, CAR_AI_MODE, 3);
            else
                guest_set(v.car, CAR_CONTROL_KIND, uint8_t(silent));
            b.fn(v.car);
            EXPECT_EQ(guest_read_u8(v.record + 0), 0) << b.name;
            EXPECT_EQ(guest_read_u8(v.record + 1), 0) << b.name;
        }
    }
}

} // namespace
