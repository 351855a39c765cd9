/*
 * The driving routines the line following shares with the mode driving:
 * corner speeds, throttle and brake toward a speed, steering, stopping and
 * the line changes in traffic, in both builds.
 */
#include "driver_test.h"

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// The lower clamp in reference(). CornerSpeedLiterals compares a result with it for equality, so
// its digits must stay as they are; rounding 20 / 3.6 afresh could give a neighbouring float.
constexpr float kMinSpeed = 5.5555549f; /* 20 km/h */
// CornerWorld writes this to SPEC_TOP_SPEED and reference() clamps to it, so the two sides agree
// on the ceiling.
constexpr float kTop = 50.0f;

/* What a corner-speed case sets; the defaults give a human car on a flat
 * 50 m arc. */
struct Corner {
    // The field order is part of how this is used: the case rows rely on designated initialisers,
    // which C++ accepts in declaration order, and the bare {"a flat arc"} needs `what` to come
    // first.
    const char *what;
    // The sign of `radius` tells a turn one way from a turn the other way. `bank` is an angle in
    // radians, and it matters to the result only when its sign is opposite to that of `radius`.
    float radius = 50, bank = 0;
    uint8_t crest = 0;
    // In km/h, with DRIVER_MARKER_OFFSET as the value for "no offset here"; that value must not be
    // converted to a speed.
    int8_t offset = DRIVER_MARKER_OFFSET;
    float front_share = 0.5f, extra = 0.1f, aero = 0.002f, base = 3.0f, speed_offset = 0;
    uint8_t control = 0, mode = 0;
    float pace = 0.8f, traffic = 0.5f;
    uint8_t flag_alongside = 0, traffic_on = 0, spread_on = 0, weigh = 0, half_share = 0;
    // Slot 0 takes the 0.7 grip factor and the 0.9 table, slot 1 takes 0.6 and no table. Both
    // slots hold the same tyre figures, so nothing else changes between them.
    uint8_t slot_front = 0;
    // Divided by 32768 in reference() to give a fraction of the spread, so 20000 stands for about
    // 0.61.
    uint16_t random = 0;
};

/* The target speed worked in double from the tyres, bank, aerodynamic
 * grip, pace and offsets. */
double reference(const Corner &c)
{
    // These constants mirror what CornerWorld writes into the guest memory: the surface 5 grips,
    // the base grips and the 0.25 wheel condition (`load`). A change on one side needs the same
    // change on the other.
    const double grip_front = 1.2, grip_rear = 1.0, base_front = 1.0, base_rear = 0.9, load = 0.25;
    const double slot_factor = c.slot_front == 0 ? 0.7 : 0.6, spread_lo = -0.1, spread_hi = 0.3;
    const double grip_table = 0.9, share = 0.4;
    const double radius = c.radius, bank = c.bank, aero = c.aero, base = c.base, speed_offset = c.speed_offset;
    const double pace_factor = c.pace, traffic = c.traffic;
    double t = c.front_share;
    // The share moves half way to 0.5, so 0.3 becomes 0.4. The same flag also takes a tenth off
    // the total grip further down.
    if (c.half_share)
        t = (t + 0.5) * 0.5;
    // A human car in mode 0 keeps its full grip here; control kinds 1 and 2, or a mode other than
    // 0, bring in the factor of the front tyre's slot.
    double f = c.control == 1 || c.control == 2 || c.mode != 0 ? slot_factor : 1.0;
    // The default case gives 0.5 * 1.2 * 1.0 = 0.6 at the front and 0.5 * 1.0 * 0.9 = 0.45 at the
    // rear, so k is 1.05.
    double gf = t * grip_front * base_front * f, gr = (1 - t) * grip_rear * base_rear * f;
    // Weighted, each axle's grip is split over its two wheels and scaled by their condition. With
    // 0.25 on all four wheels this is a quarter of the plain sum: 1.05 becomes 0.2625.
    double k = c.weigh ? 2 * (load * gf / 2) + 2 * (load * gr / 2) : gf + gr;
    if (c.half_share)
        k *= 0.9;
    // The radius enters by its size, so a flat arc of -50 gives the same speed as one of 50. The
    // default case has m = 1.05 * 50 = 52.5.
    double m = k * std::fabs(radius);
    // Bank counts when its sign is opposite to that of the radius, and the divisor is then below
    // 1, so the speed rises. A bank of -0.2 on radius 50 divides by about 0.801 and takes m from
    // 52.5 to about 65.5.
    if (radius >= 0 && bank < 0)
        m /= std::sin(bank) + 1;
    if (radius < 0 && bank > 0)
        m /= 1 - std::sin(bank);
    double o = c.crest == 1 ? 0 : c.extra;
    // The aerodynamic grip depends on the speed being sought, so the first estimate leaves it out:
    // sqrt(52.5 * 1.1) is about 7.60 in the default case.
    double u = std::sqrt(m * (o + 1));
    // Two passes feed the speed back into the aerodynamic term, 7.60 to 7.99 to 8.028. The series
    // has not settled by then (its limit is about 8.033) and that gap is wider than the test's
    // tolerance, so the number of passes is part of the expected result.
    for (int i = 0; i < 2; i++)
        u = std::sqrt(m * (aero * u * u + 1 + o));
    double pace = c.control != 0 ? pace_factor : 1.0;
    // The spread adds to the pace instead of scaling it. A random value of 20000 gives -0.1 + 0.4
    // * 0.610 = 0.144, which lifts a pace of 0.8 to about 0.944. Humans and cars in a mode other
    // than 0 get none.
    if (c.spread_on && (c.control == 1 || c.control == 2) && c.mode == 0)
        pace += spread_lo + (spread_hi - spread_lo) * (c.random / 32768.0);
    double a = base * pace;
    // A human loses the full 0.4 share and keeps 0.6 of the speed. Other control kinds scale the
    // share by their traffic value, so 0.5 leaves 0.8.
    if (c.traffic_on && c.flag_alongside)
        a *= 1 - share * (c.control != 0 ? traffic : 1.0);
    // The offsets are added after the grip speed has been scaled, so pace and traffic do not touch
    // them. An offset of -36 takes off 10 m/s.
    double b = speed_offset + (c.offset == DRIVER_MARKER_OFFSET ? 0 : c.offset * 0.27777776);
    if (c.slot_front == 0)
        a *= grip_table;
    // With radius 0 the speed u is 0 and b alone is left: 36 km/h plus 3 m/s gives 13, no offset
    // gives the floor, and -100 km/h is lifted from about -27.8 to the floor. The default case
    // ends at 3.0 * 0.9 * 8.028, about 21.7 m/s.
    return std::clamp(a * u + b, (double)kMinSpeed, (double)kTop);
}

struct CornerWorld : DriverWorld {
    /* A flat two-point table at `record` whose arrays lie at `arrays`. */
    void table(uint32_t record, uint32_t arrays, float value)
    {
        // Both points carry the same value, so a lookup between 0 and 4 gives `value` whatever its
        // key. The expected speed then need not model how the key is worked out.
        world.put_table(arrays, {0.0f, 4.0f}, {value, value});
        // The table header is first written at `arrays` and then copied byte by byte to `record`,
        // the address where the game's settings keep it.
        for (uint32_t i = 0; i < GUEST_TABLE_SIZE; i++)
            guest_write_u8(record + i, guest_read_u8(arrays + i));
    }
    explicit CornerWorld(const Corner &c) : DriverWorld(1000.0f)
    {
        set_plain_alternatives();
        // Three points put point 1 in the middle, with a neighbour on each side.
        add_line(6, straight_line({0, 100, 200}));
        uint32_t d = driver(0), car0 = car(0), spec = world.spec(0), p = params(0);
        uint32_t layout = guest_layout_row(0);
        // Two axles of two wheels: wheels 0 and 1 on axle 0, wheels 2 and 3 on axle 1. This is
        // what the 2 * (... / 2) sums in reference() assume.
        world.set_wheel_layout(0, 4);
        guest_write_u8(layout + LAYOUT_AXLE_FIRST.offset + 0, 0);
        guest_write_u8(layout + LAYOUT_AXLE_FIRST.offset + 1, 2);
        for (uint32_t w = 0; w < 4; w++) {
            guest_write_u8(layout + LAYOUT_WHEEL_AXLE.offset + w, w < 2 ? 0 : 1);
            guest_set(guest_car_wheel(car0, (int)w), WHEEL_CONDITION, 0.25f);
        }
        guest_write_u8(layout + LAYOUT_AXLE_WHEELS.offset + 0, 2);
        guest_write_u8(layout + LAYOUT_AXLE_WHEELS.offset + 1, 2);
        /* surface 5: the front tyres from slot 0 or 1, the rear from slot 3 */
        guest_write_u8(spec + SPEC_TYRE_MAP.offset + 5, c.slot_front);
        // The rear axle's surface entries start 24 bytes after the front's. Slot 3 lies apart from
        // both front slots, so front and rear grips cannot be swapped unnoticed.
        guest_write_u8(spec + SPEC_TYRE_MAP.offset + 24 + 5, 3);
        // Slots 0 and 1 get identical tyres, so a case that moves the front tyre to slot 1 shows
        // the slot factor and the grip table alone.
        for (int slot : {0, 1}) {
            guest_set(guest_spec_tyre(spec, slot), TYRE_BASE_GRIP, 1.0f);
            guest_write_f32(guest_spec_tyre(spec, slot) + TYRE_SURFACE_GRIP.offset + 4 * 5, 1.2f);
        }
        guest_set(guest_spec_tyre(spec, 3), TYRE_BASE_GRIP, 0.9f);
        guest_write_f32(guest_spec_tyre(spec, 3) + TYRE_SURFACE_GRIP.offset + 4 * 5, 1.0f);
        guest_set(spec, SPEC_TOP_SPEED, kTop);
        // reference() has no term for this grip of 2.0 on surface 0. It differs from the 1.2 on
        // surface 5, so reading the wrong surface for the tyre grip would show.
        guest_set(guest_spec_tyre(spec, 0), TYRE_SURFACE_GRIP, 0, 2.0f);
        guest_set(car0, CAR_HALF_FRONT_SHARE, c.half_share);
        guest_write_u8(world.race + RACE_WEAR_STAGE.offset, c.weigh);

        guest_set(p, DRIVER_PARAMS_FRONT_SHARE, c.front_share);
        guest_set(p, DRIVER_PARAMS_EXTRA_GRIP, c.extra);
        guest_set(p, DRIVER_PARAMS_AERO_GRIP, c.aero);
        guest_set(p, DRIVER_PARAMS_PACE_BASE, c.base);
        guest_set(p, DRIVER_PARAMS_SPEED_OFFSET, c.speed_offset);
        // Indexed by tyre slot; `slot_factor` in reference() picks the same 0.7 or 0.6 by
        // `slot_front`.
        guest_set(p, DRIVER_PARAMS_GRIP_FACTOR, 0, 0.7f);
        guest_set(p, DRIVER_PARAMS_GRIP_FACTOR, 1, 0.6f);

        guest_set(car0, CAR_CONTROL_KIND, c.control);
        guest_set(car0, CAR_AI_MODE, c.mode);
        guest_set(d, DRIVER_LINE_KIND, (uint8_t)6);
        guest_set(d, DRIVER_PACE, c.pace);
        guest_set(d, DRIVER_TRAFFIC, c.traffic);
        guest_set(d, DRIVER_RANDOM, c.random);
        guest_write_u8(d + DRIVER_NEIGHBOUR_FLAGS + NEIGHBOUR_ALONGSIDE_POSITIVE, c.flag_alongside);
        guest_write_u8(GUEST_TRAFFIC_SLOWDOWN_ON, c.traffic_on);
        guest_write_f32(GUEST_TRAFFIC_SLOWDOWN, 0.4f);
        // The value is the opposite of what the name suggests: in these cases a nonzero byte goes
        // with the spread being applied, and 0 with none.
        guest_write_u8(GUEST_NO_PACE_SPREAD, c.spread_on);
        /* the settings block's tables over arrays of their own */
        table(GUEST_PACE_SPREAD_LOW, 0x1B00000u, -0.1f);
        // Each table has its own block. A shared one would be overwritten by the next call to
        // table(), and the records would end up with the same value.
        table(GUEST_PACE_SPREAD_HIGH, 0x1B00100u, 0.3f);
        table(GUEST_PACE_FOR_GRIP, 0x1B00200u, 0.9f);

        uint32_t x = point(6, 1);
        // Surface 5 is the index used above for both the tyre map and the grip entries; the three
        // have to match.
        guest_set(x, POINT_SURFACE, (uint8_t)5);
        guest_set(x, POINT_RADIUS, c.radius);
        guest_set(x, POINT_BANK, c.bank);
        guest_set(x, POINT_CREST, c.crest);
        guest_set(x, POINT_SPEED_OFFSET, c.offset);
    }
};

TEST(DriverDrive, CornerSpeed)
{
    HostRoundToZero rz;
    // Most rows change a single rule against the default human on a flat arc. Rows that set
    // several fields do so because the rule needs them, such as a control kind before the pace or
    // the slot factor counts at all.
    const Corner cases[] = {
        {"a flat arc"},
        {.what = "an arc the other way", .radius = -50},
        {.what = "banked against the turn", .radius = 50, .bank = -0.2f},
        {.what = "banked against the other turn", .radius = -50, .bank = 0.2f},
        {.what = "banked into the turn divides nothing", .radius = 50, .bank = 0.2f},
        {.what = "a crest drops the extra grip", .crest = 1},
        {.what = "a speed offset in km/h", .offset = -36},
        {.what = "grip weighted by the wheels", .weigh = 1},
        {.what = "front share pulled to the middle", .front_share = 0.3f, .half_share = 1},
        {.what = "a computer driver's pace and slot factor", .control = 2},
        {.what = "a tyre slot other than 0 skips the grip table", .control = 2, .slot_front = 1},
        {.what = "traffic alongside slows a computer driver", .control = 2, .flag_alongside = 1, .traffic_on = 1},
        {.what = "traffic alongside slows a human by the full share", .flag_alongside = 1, .traffic_on = 1},
        {.what = "traffic slow-down off", .control = 2, .flag_alongside = 1},
        {.what = "random pace variation", .control = 2, .spread_on = 1, .random = 20000},
        {.what = "no variation in an AI mode", .control = 2, .mode = 1, .spread_on = 1, .random = 20000},
        {.what = "no variation for a human", .spread_on = 1, .random = 20000},
        {.what = "a wide arc meets the top speed", .radius = 1e6f},
        {.what = "radius 0 gives the offset", .radius = 0, .offset = 36, .speed_offset = 3},
        {.what = "radius 0 and no offset gives 20 km/h", .radius = 0},
        {.what = "a negative offset stays at 20 km/h", .radius = 0, .offset = -100},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Corner &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            // A fresh world for each case, so no value written for one row can leak into the next.
            CornerWorld w(c);
            float v = b.corner_speed(w.driver(0), 1);
            double ref = reference(c);
            // The tolerance is relative, because the builds work in single precision and the
            // reference in double. It cannot shrink to nothing, as the reference is never below
            // kMinSpeed.
            EXPECT_NEAR(v, ref, ref * 2e-5);
            // The tolerance above would let a value slip just past a limit, so the two limits are
            // checked exactly.
            EXPECT_GE(v, kMinSpeed);
            EXPECT_LE(v, kTop);
        }
}

// Pins results that need no tolerance, because a clamp or a zero radius removes the square roots
// from the answer.
TEST(DriverDrive, CornerSpeedLiterals)
{
    HostRoundToZero rz;
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        {
            CornerWorld w({.what = "", .radius = 0});
            EXPECT_EQ(b.corner_speed(w.driver(0), 1), kMinSpeed);
        }
        {
            CornerWorld w({.what = "", .radius = 0, .offset = 36, .speed_offset = 3});
            // With radius 0 the grip part is exactly 0, so the result is 3 plus 36 km/h in m/s,
            // about 13.
            EXPECT_EQ(b.corner_speed(w.driver(0), 1), 3.0f + 36.0f * 0.27777776f);
        }
        {
            CornerWorld w({.what = "", .radius = 1e6f});
            EXPECT_EQ(b.corner_speed(w.driver(0), 1), kTop);
        }
        {
            /* no line: the straight answer */
            CornerWorld w({"no line"});
            // The line is removed after the construction because the constructor writes the corner
            // into one of its points.
            w.remove_line(6);
            EXPECT_EQ(b.corner_speed(w.driver(0), 1), kTop);
        }
        {
            /* NaN radius and a point index far beyond the line: no trap */
            CornerWorld w({.what = "", .radius = NAN});
            (void)b.corner_speed(w.driver(0), 1);
            (void)b.corner_speed(w.driver(0), 1 << 20);
        }
    }
}

struct DriveWorld : DriverWorld {
    DriveWorld() : DriverWorld(1000.0f)
    {
        set_plain_alternatives();
        for (int k : {1, 2, 6})
            add_line(k, straight_line({0, 100, 200, 300}));
        guest_set(car(0), CAR_DISTANCE, 150.0f);
        guest_set(driver(0), DRIVER_LINE_KIND, (uint8_t)6);
        // Together with the quarter-second step below this allows 0.5 of steering a frame, a
        // number without rounding error, so the steering tests can compare exactly.
        guest_set(params(0), DRIVER_PARAMS_STEER_RATE, 2.0f);
        guest_set(car(0), CAR_STEP, 0.25f);
    }
    uint32_t d() const { return driver(0); }
};

TEST(DriverDrive, DriveToSpeed)
{
    HostRoundToZero rz;
    const float target = 30.0f;
    struct Case {
        const char *what;
        float speed, gain;
        uint8_t cls, mode;
        float throttle, brake;
        // The gear is held for 12 frames when the throttle ends up strictly between 0 and 1, and
        // for none at either end.
        int16_t hold;
    } cases[] = {
        {"2 km/h under the target", target - 0.55555552f, -0.5f, 0, 0, 0.75f, 0, 12},
        {"far over saturates at 10 km/h", 60.0f, -0.1f, 0, 0, 0.75f - 0.1f * 2.7777774f, 0, 12},
        {"full throttle holds no gear", 0.0f, -1.0f, 0, 0, 1.0f, 0, 0},
        {"over the target with 20 km/h in hand", target + 4.0f, -2.0f, 0, 0, 0, 0, 0},
        {"beyond the 20 km/h: brake", target + 6.0f, -2.0f, 0, 0, 0, 1.0f, 0},
        {"braking segment: no margin", target + 4.0f, -2.0f, 3, 0, 0, 1.0f, 0},
        {"mode 2: no margin", target + 4.0f, -2.0f, 0, 2, 0, 1.0f, 0},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriveWorld w;
            guest_set(w.car(0), CAR_FORWARD_SPEED, c.speed);
            guest_set(w.d(), DRIVER_CLASS, c.cls);
            guest_set(w.car(0), CAR_AI_MODE, c.mode);
            b.drive_to_speed(w.d(), target, c.gain);
            EXPECT_NEAR(guest_get(w.d(), DRIVER_THROTTLE), c.throttle, 1e-5f);
            EXPECT_EQ(guest_get(w.d(), DRIVER_BRAKE), c.brake);
            EXPECT_EQ(guest_get(w.d(), DRIVER_GEAR_HOLD), c.hold);
        }
    /* exactly 2 km/h under the target, as each build's own subtraction
     * gives it */
    const float under[2] = {std::bit_cast<float>((uint32_t)guest_fsub(std::bit_cast<uint32_t>(target),
                                                                      std::bit_cast<uint32_t>(0.55555552f))),
                            target - 0.55555552f};
    // The index pairs each build with its own subtraction, so `under` must keep the order of
    // kDriverBuilds: the guest's arithmetic first, the host's second.
    for (int i = 0; i < 2; i++) {
        const DriverBuild &b = kDriverBuilds[i];
        DriveWorld w;
        guest_set(w.car(0), CAR_FORWARD_SPEED, under[i]);
        b.drive_to_speed(w.d(), target, -0.5f);
        // The excess is exactly 0 here, so the gain drops out and the result can be compared for
        // equality.
        EXPECT_EQ(guest_get(w.d(), DRIVER_THROTTLE), 0.75f) << b.name;
    }
}

// The expected throttle balances resistance and drag against the drive through the gear's ratio,
// then adds a correction for the speed error, and is clamped to 0 to 1. When drive and drag add up
// to 0, or the drive is not a number, the answer is 1, as there is nothing to divide by.
TEST(DriverDrive, ThrottleForSpeed)
{
    HostRoundToZero rz;
    struct Case {
        const char *what;
        // The speed is held when it equals x + 0.13888888, half a km/h above x, which is why the
        // rows subtract that amount. Holding gives (30 - 20) / 80 = 0.125, and 2.5 km/h too slow
        // gives 0.625.
        float drive, drag, resistance, speed, x;
        uint8_t gear;
        double expected;
    } cases[] = {
        {"no drive", 0.0f, 0.0f, 10.0f, 10.0f, 20.0f, 2, 1.0},
        {"drive and drag cancel", 50.0f, -50.0f, 10.0f, 10.0f, 20.0f, 2, 1.0},
        {"NaN drive", NAN, 0.0f, 10.0f, 10.0f, 20.0f, 2, 1.0},
        {"holding the speed", 200.0f, -40.0f, 30.0f, 20.0f, 20.0f - 0.13888888f, 2,
         (30.0 + -40.0 * 0.5) / (160.0 * 0.5)},
        {"2.5 km/h too slow adds half", 200.0f, -40.0f, 30.0f, 20.0f - 0.69444440f, 20.0f - 0.13888888f, 2,
         (30.0 + -40.0 * 0.5) / (160.0 * 0.5) + 0.5},
        {"reverse counts speed backwards", 200.0f, -40.0f, 30.0f, -20.0f, 20.0f - 0.13888888f, 0,
         (30.0 + -40.0 * -0.25) / (160.0 * -0.25)},
        {"far too fast: 0", 200.0f, -40.0f, 30.0f, 40.0f, 10.0f, 2, 0.0},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriveWorld w;
            uint32_t car = w.car(0), spec = w.world.spec(0);
            guest_set(car, CAR_FULL_TORQUE, c.drive);
            guest_set(car, CAR_FRICTION_TORQUE, c.drag);
            guest_set(car, CAR_RESISTANCE, c.resistance);
            guest_set(car, CAR_FORWARD_SPEED, c.speed);
            guest_set(car, CAR_GEAR, c.gear);
            // Gear 0 has a negative ratio, so the reverse row works out at 40 / -40 = -1 and is
            // clamped to 0. Without turning the speed round, the error would be 40 m/s and the
            // throttle would come out as 1.
            guest_set(spec, SPEC_RATIO_PER_RADIUS, 0, -0.25f);
            guest_set(spec, SPEC_RATIO_PER_RADIUS, 2, 0.5f);
            EXPECT_NEAR(b.throttle_for_speed(car, c.x), std::clamp(c.expected, 0.0, 1.0), 1e-5);
        }
}

TEST(DriverDrive, OutputsAndSteering)
{
    HostRoundToZero rz;
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        struct Reset {
            uint8_t blend_mode;
            float blend, after;
        } resets[] = {{0, 1.0f, 0.75f}, {0, 0.1f, 0.0f}, {1, 1.0f, 1.0f}, {2, 1.0f, 1.0f}, {0, 0.0f, 0.0f}};
        // In blend mode 0 the weight falls by the car's step, so 1.0 becomes 0.75 and 0.1 stops at
        // 0 instead of going negative. Modes 1 and 2 leave the weight alone.
        for (const Reset &r : resets) {
            DriveWorld w;
            guest_write_u8(GUEST_LINE_BLEND_MODE, r.blend_mode);
            guest_set(w.d(), DRIVER_BLEND, r.blend);
            guest_set(w.d(), DRIVER_THROTTLE, 0.5f);
            guest_set(w.d(), DRIVER_BRAKE, 0.5f);
            guest_set(w.d(), DRIVER_GEAR_REQUEST, (uint8_t)1);
            guest_set(w.d(), DRIVER_GEAR_HOLD, (int16_t)12);
            guest_set(w.car(0), CAR_STEER_INPUT, 0.125f);
            b.reset_outputs(w.d());
            EXPECT_EQ(guest_get(w.d(), DRIVER_BLEND), r.after);
            EXPECT_EQ(guest_get(w.d(), DRIVER_THROTTLE), 0.0f);
            EXPECT_EQ(guest_get(w.d(), DRIVER_BRAKE), 0.0f);
            EXPECT_EQ(guest_get(w.d(), DRIVER_GEAR_REQUEST), 0);
            EXPECT_EQ(guest_get(w.d(), DRIVER_GEAR_HOLD), 0);
            // The reset does not centre the steering: it takes over the car's present steering
            // input, from which later steering moves on.
            EXPECT_EQ(guest_get(w.d(), DRIVER_STEER), 0.125f);
        }
        /* rate 2 rad/s over a quarter second: 0.5 a frame */
        struct Steer {
            float from, to, after;
        } steers[] = {{0, 1, 0.5f}, {0, 0.25f, 0.25f}, {0, -1, -0.5f}, {0, -0.25f, -0.25f}, {0.5f, 0.5f, 0.5f}};
        // A target nearer than the 0.5 step is reached exactly, without overshoot, and the same
        // limit holds in both directions.
        for (const Steer &s : steers) {
            DriveWorld w;
            guest_set(w.d(), DRIVER_STEER, s.from);
            b.steer_toward(w.d(), s.to);
            EXPECT_EQ(guest_get(w.d(), DRIVER_STEER), s.after) << s.from << " to " << s.to;
        }
    }
}

// Rest needs both a low speed and a low rotation rate: a rate of 0.05 passes and 0.06 does not. At
// rest the mode becomes 8, except for control kind 4, and both pedals are released.
TEST(DriverDrive, StopCar)
{
    HostRoundToZero rz;
    struct Case {
        const char *what;
        float speed, turn;
        uint8_t control, mode, timer;
        uint8_t mode_after, timer_after;
        float throttle, brake;
    } cases[] = {
        {"at rest", 0.05f, 0.05f, 2, 7, 0, 8, 0, 0, 0},
        {"at rest, control kind 4 keeps its mode", 0.05f, 0.05f, 4, 7, 0, 7, 0, 0, 0},
        {"still turning", 0.05f, 0.06f, 2, 7, 0, 7, 0, 0, 0.5f},
        {"rolling", 10.0f, 0, 2, 7, 0, 7, 0, 0, 0.5f},
        {"mode 6 with the timer run out", 10.0f, 0, 2, 6, 0, 6, 0, 0, 0.79999995f},
        {"mode 6 half way through the ramp", 10.0f, 0, 2, 6, 15, 6, 14, 0.5f, 0.39999998f},
        {"mode 6 before the ramp", 10.0f, 0, 2, 6, 100, 6, 99, 1.0f, 0},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriveWorld w;
            uint32_t car = w.car(0);
            /* velocity and rotation rate along all three axes */
            float sv = c.speed / std::sqrt(3.0f), sr = c.turn / std::sqrt(3.0f);
            // Splitting by the square root of 3 makes the length of the vector equal to the row's
            // value. A check on one axis alone would see 0.0346 for a rate of 0.06 and wrongly
            // call the car at rest.
            for (uint32_t i = 0; i < 3; i++)
                guest_set(car, CAR_VELOCITY, i, sv);
            guest_set(car, CAR_YAW_RATE, sr);
            guest_set(car, CAR_PITCH_RATE, sr);
            guest_set(car, CAR_ROLL_RATE, sr);
            guest_set(car, CAR_CONTROL_KIND, c.control);
            guest_set(car, CAR_AI_MODE, c.mode);
            guest_set(w.d(), DRIVER_MODE_TIMER, c.timer);
            /* drive + drag 0: the throttle for any speed is 1 */
            guest_set(car, CAR_FORWARD_SPEED, c.speed);
            guest_set(w.d(), DRIVER_STEER, 0.0f);
            b.stop_car(w.d(), 1.0f);
            EXPECT_EQ(guest_get(car, CAR_AI_MODE), c.mode_after);
            EXPECT_EQ(guest_get(w.d(), DRIVER_MODE_TIMER), c.timer_after);
            EXPECT_NEAR(guest_get(w.d(), DRIVER_THROTTLE), c.throttle, 1e-6f);
            EXPECT_NEAR(guest_get(w.d(), DRIVER_BRAKE), c.brake, 1e-6f);
            // Steering goes toward the passed 1.0 by one step of 0.5, whether the car is rolling
            // or already at rest.
            EXPECT_EQ(guest_get(w.d(), DRIVER_STEER), 0.5f);
        }
}

// A change needs an urge, no running blend, no held frames and a braking state that allows it. A
// car that has the urge but is refused mostly has its throttle halved, 0.5 to 0.25; one still
// counting held frames keeps it.
TEST(DriverDrive, ConsiderLineChange)
{
    HostRoundToZero rz;
    struct Case {
        const char *what;
        uint8_t line;
        uint8_t next_class, braking;
        int16_t hold;
        float blend, urge;
        // Control kind 1 changes line only with `order` set; kind 2 decides without it.
        uint8_t control, order;
        std::vector<int> flags; /* neighbour flags raised */
        std::vector<int> missing;
        uint8_t line_after;
        int16_t hold_after;
        float throttle;
    } cases[] = {
        {"straight ahead: toward line 2", 6, 0, 0, 0, 0, 0.5f, 2, 0, {0}, {}, 2, 180, 0.5f},
        {"a turn of class 2: toward line 1", 6, 2, 0, 0, 0, 0.5f, 2, 0, {0}, {}, 1, 180, 0.5f},
        {"class 1 with no line 2: toward 1", 6, 1, 0, 0, 0, 0.5f, 2, 0, {0}, {2}, 1, 180, 0.5f},
        {"class 1 with no line 2 in state 4: none", 6, 1, 4, 0, 0, 0.5f, 2, 0, {0}, {2}, 6, 0, 0.25f},
        {"straight in state 3: toward 1", 6, 0, 3, 0, 0, 0.5f, 2, 0, {0}, {}, 1, 180, 0.5f},
        {"from line 1 on to 2", 1, 0, 0, 0, 0, 0.5f, 2, 0, {0}, {}, 2, 180, 0.5f},
        {"from line 1 via 6 when 2 is missing", 1, 0, 0, 0, 0, 0.5f, 2, 0, {0}, {2}, 6, 180, 0.5f},
        {"held frames count down, no change", 6, 0, 0, 5, 0, 0.5f, 2, 0, {0}, {}, 6, 4, 0.5f},
        {"blend still running", 6, 0, 0, 0, 0.5f, 0.5f, 2, 0, {0}, {}, 6, 0, 0.25f},
        {"braking state 1", 6, 0, 1, 0, 0, 0.5f, 2, 0, {0}, {}, 6, 0, 0.25f},
        {"braking state 5", 6, 0, 5, 0, 0, 0.5f, 2, 0, {0}, {}, 6, 0, 0.25f},
        {"no urge", 6, 0, 0, 0, 0, 0, 2, 0, {0}, {}, 6, 0, 0.5f},
        {"assisting driver without the order", 6, 0, 0, 0, 0, 0.5f, 1, 0, {0}, {}, 6, 0, 0.25f},
        {"assisting driver with the order", 6, 0, 0, 0, 0, 0.5f, 1, 1, {0}, {}, 2, 180, 0.5f},
        {"pit lane: nothing at all", 4, 0, 0, 0, 0, 0.5f, 2, 0, {0}, {}, 4, 0, 0.5f},
        {"nobody near: back to the normal line", 2, 0, 3, 0, 0, 0, 2, 0, {}, {}, 6, 0, 0.5f},
        {"a car behind is not near", 2, 0, 3, 0, 0, 0, 2, 0, {7}, {}, 6, 0, 0.5f},
        {"a car alongside keeps the side line", 2, 0, 3, 0, 0, 0, 2, 0, {4}, {}, 2, 0, 0.5f},
        {"pit approach boxed in at speed: half throttle", 3, 0, 0, 0, 0, 0.5f, 2, 0, {1, 3}, {}, 3, 0, 0.125f},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriveWorld w;
            for (int k : c.missing)
                w.remove_line(k);
            uint32_t d = w.d();
            guest_set(w.car(0), CAR_FORWARD_SPEED, 20.0f);
            guest_set(w.car(0), CAR_CONTROL_KIND, c.control);
            guest_set(d, DRIVER_LINE_KIND, c.line);
            // Previous and current line start out equal, so no earlier change is in progress when
            // the routine runs.
            guest_set(d, DRIVER_PREVIOUS_KIND, c.line);
            guest_set(d, DRIVER_NEXT_CLASS, c.next_class);
            guest_set(d, DRIVER_BRAKING_STATE, c.braking);
            guest_set(d, DRIVER_HOLD_FRAMES, c.hold);
            guest_set(d, DRIVER_BLEND, c.blend);
            guest_set(d, DRIVER_URGE, c.urge);
            guest_set(d, DRIVER_OVERTAKE_ORDER, c.order);
            guest_set(d, DRIVER_THROTTLE, 0.5f);
            for (int f : c.flags)
                guest_write_u8(d + DRIVER_NEIGHBOUR_FLAGS + (uint32_t)f, 1);
            b.consider_line_change(d);
            EXPECT_EQ(guest_get(d, DRIVER_LINE_KIND), c.line_after);
            EXPECT_EQ(guest_get(d, DRIVER_HOLD_FRAMES), c.hold_after);
            EXPECT_EQ(guest_get(d, DRIVER_THROTTLE), c.throttle);
            // A change restarts the blend at 1. Going back to the normal line does so too,
            // although it sets no hold, which is why the blend is tied to the line and not to the
            // 180 frames.
            if (c.line_after != c.line) {
                EXPECT_EQ(guest_get(d, DRIVER_BLEND), 1.0f);
            }
        }
}

}
