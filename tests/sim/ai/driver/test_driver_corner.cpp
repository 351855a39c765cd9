/*
 * The braking point before each corner (segment index, braking state and
 * throttle factor) and the driving experience, in both builds.
 */
#include "driver_test.h"

#include <cmath>

#include <gtest/gtest.h>

#include "sim/ai/course/ai_hooks.h"

namespace {

// Checks the corner braking decision and the experience counters, running the exact and the
// native-float function of each pair through the same cases. FactorWorld prepares a car, its
// driver, tyres and a three-point line so that the braking distance depends on a few known
// numbers. FactorCase varies those numbers, and braking_distance works out the expected distance
// independently in double. The later tests reuse the same world to check the early exits, the
// segment index and the experience histograms and counters. Cases get a fresh world, so no driver
// state passes between them.
struct CornerBuild {
    const char *name;
    decltype(&sim_ai_corner_speed_factor) factor;
    decltype(&sim_ai_record_experience) record;
};
const CornerBuild kBuilds[2] = {{"exact", sim_ai_corner_speed_factor, sim_ai_record_experience},
                                {"native-float", sim_ai_corner_speed_factor_nf, sim_ai_record_experience_nf}};

// Both FactorWorld and braking_distance read these values. The distances in the case table were
// picked around the 58.3 m they produce, so changing one means choosing new distances.
constexpr float kSpeed = 40.0f, kNext = 20.0f, kAero = 0.001f, kExtra = 0.1f;

/* A computer car on a 400 m lap whose line has points at 50, 150 and
 * 250 m (along x at v = 0), heading for point 1; its steered wheels give a
 * grip of 0.5 on every surface. */
struct FactorWorld : DriverWorld {
    FactorWorld() : DriverWorld(400.0f, 2)
    {
        set_plain_alternatives();
        add_line(6, straight_line({50, 150, 250}));
        uint32_t c = car(0), d = driver(0), spec = world.spec(0), p = params(0);
        four_wheel_layout();
        // The first two wheels supply the grip of 0.5. The others hold 7.0, which would shorten
        // the braking distance noticeably if they were counted by mistake.
        for (uint32_t w = 0; w < 4; w++)
            guest_set(guest_car_wheel(c, (int)w), WHEEL_CONDITION, w < 2 ? 0.5f : 7.0f);
        uint32_t tyre = guest_spec_tyre(spec, 0);
        guest_write_f32(tyre + TYRE_SURFACE_GRIP.offset, 1.0f);
        // A flat table keeps the grip the same at any load up to 1e6, so the weight set below does
        // not disturb it.
        world.put_table(tyre + TYRE_LOAD_TABLE, {0.0f, 1e6f}, {1.0f, 1.0f});
        guest_set(tyre, TYRE_SLIP_A_PEAK, 1.0f);
        guest_set(spec, SPEC_WEIGHT, 10000.0f);
        guest_set(spec, SPEC_TYRE_WIDTH, 0, 0.2f);
        guest_set(spec, SPEC_STATIC_CAMBER_GRIP, 0, 1.0f);
        guest_set(spec, SPEC_BRAKE_MASS_RATIO, 0.01f);
        guest_set(guest_car_ai_driver(c), DRIVER_RACE, world.race);
        guest_set(guest_car_ai_driver(c), DRIVER_CAR, c);
        for (uint32_t k = 0; k < 6; k++)
            guest_set(p, DRIVER_PARAMS_GRIP_FACTOR, k, 1.0f);
        guest_set(p, DRIVER_PARAMS_BRAKING_BASE, 1.0f);
        guest_set(p, DRIVER_PARAMS_AERO_GRIP, kAero);
        guest_set(p, DRIVER_PARAMS_EXTRA_GRIP, kExtra);
        guest_set(p, DRIVER_PARAMS_CLASS_FACTOR, 1.0f);
        guest_set(c, CAR_CONTROL_KIND, (uint8_t)2);
        guest_set(c, CAR_FORWARD_SPEED, kSpeed);
        // 100 m lies between the points at 50 and 150 m, which matches segment index 1.
        guest_set(c, CAR_DISTANCE, 100.0f);
        guest_set(d, DRIVER_LINE_KIND, (uint8_t)6);
        guest_set(d, DRIVER_SEGMENT, (uint8_t)1);
        guest_set(d, DRIVER_NEXT_CLASS, (uint8_t)1);
        guest_set(d, DRIVER_NEXT_TARGET_SPEED, kNext);
        guest_set(d, DRIVER_BRAKING, 1.0f);
        // -1 means that no car is followed; a case that needs one ahead sets index 1.
        guest_set(d, DRIVER_FOLLOWED, (int8_t)-1);
    }
    /* The car `distance` metres short of point 1 in the plane. */
    void place(float distance) { guest_set(car(0), CAR_POSITION, 0, 150.0f - distance); }
};

struct FactorCase {
    const char *what;
    float distance;
    uint8_t state;       /* expected braking state */
    double expect_r = 1; /* 0: the margin's ratio, worked from the reference */
    float k = 1.0f;
    int8_t byte1 = 0;
    uint8_t crest = 0, chain = 0, control = 2, cls = 0;
    float urge = 0, pitch = 0, ahead_urge = 0;
};

/* The braking distance worked in double. */
double braking_distance(const FactorCase &c)
{
    double v = kSpeed, vt = kNext, g = 1.0 * 1.0 * 1.0 * 1.0 * (0.5 + 0.5) / 2;
    double x = c.crest ? 0 : kExtra;
    double aero = kAero, k = c.k, pitch = c.pitch;
    double a = aero * v * v + 1, b = aero * vt * vt + 1;
    double h = g * 9.7999992 * ((a + x) + (b + x)) * 0.5;
    double per = std::max(1 / (h + h), 0.01);
    // (v + vt)(v - vt) is the difference of the squared speeds, and per is one over twice the
    // deceleration. A positive pitch shortens the distance: at 0.5 the factor is 0.52, leaving
    // about 30.4 m.
    double w = (v + vt) * (v - vt) * (per * (1 - std::sin(pitch)));
    if (c.control == 0)
        w += v;
    // The order matters: the second of speed added above is scaled by the point's percentage and
    // by K, while the follow and closing distances below are added unscaled.
    w *= std::max(0.099999994, c.byte1 * 0.01 + 1);
    // K above 1 divides the distance. K below 1 leaves it alone and widens the margin instead, as
    // the expected ratio in the test shows.
    if (k > 1)
        w /= k;
    // With the plain 58.3 m, a chain of 3 gives 61.3, closing on a car gives 68.3, and a car ahead
    // that closes too gives 76.3. Each case distance lies just below its sum, so dropping the term
    // would change the state.
    if (c.control == 1 || c.control == 2) {
        w += c.chain;
        if (c.urge > 0) {
            w += 10;
            if (c.ahead_urge > 0)
                w += 8;
        }
    }
    return w;
}

TEST(DriverCorner, BrakingPoint)
{
    HostRoundToZero rz;
    /* W is 58.3 m for the plain case. */
    const FactorCase cases[] = {
        {"far before the braking point", 200, 0},
        {"within the 25 m margin", 70, 1},
        {"past the braking point", 50, 2},
        {.what = "past it on a corner segment", .distance = 50, .state = 2, .cls = 1},
        {.what = "K of 2 halves the distance", .distance = 50, .state = 1, .k = 2},
        {.what = "K of 2, far", .distance = 100, .state = 0, .k = 2},
        {.what = "K below 1 scales the throttle in its margin", .distance = 100, .state = 1, .expect_r = 0, .k = 0.5f},
        {.what = "the point's byte in percent", .distance = 50, .state = 1, .byte1 = -50},
        {.what = "at least a tenth", .distance = 40, .state = 0, .byte1 = -100},
        {.what = "a crest drops the extra grip", .distance = 60, .state = 2, .crest = 1},
        {.what = "without the crest the same point is in the margin", .distance = 60, .state = 1},
        {.what = "the follow chain adds its length", .distance = 60, .state = 2, .chain = 3},
        {.what = "closing on a car", .distance = 65, .state = 2, .urge = 0.5f},
        {.what = "closing on a car that closes too", .distance = 75, .state = 2, .urge = 0.5f, .ahead_urge = 0.2f},
        {.what = "a human driver adds a second of speed", .distance = 90, .state = 2, .control = 0},
        {.what = "a human driver, far", .distance = 120, .state = 1, .control = 0},
        {.what = "uphill", .distance = 50, .state = 1, .pitch = 0.5f},
    };
    // State 2 means the car is inside the distance, 1 that it is in the margin beyond it, and 0
    // that it is farther out. The margin is 25 m here, except with K below 1.
    for (const CornerBuild &b : kBuilds)
        for (const FactorCase &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            FactorWorld w;
            uint32_t d = w.driver(0);
            w.place(c.distance);
            guest_set(w.params(0), DRIVER_PARAMS_BRAKING_BASE, c.k);
            guest_set(w.point(6, 1), POINT_BYTE_1, c.byte1);
            guest_set(w.point(6, 1), POINT_CREST, c.crest);
            guest_set(w.point(6, 1), POINT_PITCH, c.pitch);
            guest_set(d, DRIVER_CHAIN, c.chain);
            guest_set(d, DRIVER_URGE, c.urge);
            guest_set(d, DRIVER_CLASS, c.cls);
            guest_set(w.car(0), CAR_CONTROL_KIND, c.control);
            // The followed index and the other driver's urge are set together, since the extra 8 m
            // depends on the urge of the car being followed.
            if (c.ahead_urge > 0) {
                guest_set(d, DRIVER_FOLLOWED, (int8_t)1);
                guest_set(w.driver(1), DRIVER_URGE, c.ahead_urge);
            }
            double wd = braking_distance(c);
            float r = b.factor(d);
            EXPECT_EQ(guest_get(d, DRIVER_BRAKING_STATE), c.state) << "braking distance " << wd;
            // With K = 0.5 the margin is as long as the distance itself, 58.3 x (1 / 0.5 - 1). At
            // 100 m the expected factor is (100 - 58.3) / 58.3, about 0.715.
            double want = c.expect_r != 0 ? c.expect_r : ((double)c.distance - wd) / (wd * (1 / (double)c.k - 1));
            EXPECT_NEAR(r, want, 1e-4);
            // Braking rewrites the class: 0 becomes 3 and a corner class becomes 4. In the other
            // states it has to stay as it was.
            EXPECT_EQ(guest_get(d, DRIVER_CLASS), c.state == 2 ? (c.cls != 0 ? 4 : 3) : c.cls);
            EXPECT_EQ(guest_get(d, DRIVER_SEGMENT), 1) << "the index stays between its points";
        }
}

TEST(DriverCorner, FactorShortcuts)
{
    HostRoundToZero rz;
    for (const CornerBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        // Builds a fresh world for each shortcut and applies the setup last, so that it overrides
        // the defaults. At 10 m the normal path would brake, and the preset state 7 shows whether
        // the function wrote the field at all.
        auto run = [&](auto setup) {
            FactorWorld w;
            w.place(10); /* well inside the braking distance */
            guest_set(w.driver(0), DRIVER_BRAKING_STATE, (uint8_t)7);
            setup(w);
            float r = b.factor(w.driver(0));
            return std::make_pair(r, (int)guest_get(w.driver(0), DRIVER_BRAKING_STATE));
        };
        // The class factor of 0.5 is set on purpose: a result of 1.0 shows that this line kind
        // ignores it.
        EXPECT_EQ(run([](FactorWorld &w) {
                      guest_set(w.driver(0), DRIVER_LINE_KIND, (uint8_t)4);
                      guest_set(w.params(0), DRIVER_PARAMS_CLASS_FACTOR, 0.5f);
                  }),
                  std::make_pair(1.0f, 0))
            << "the pit lane";
        EXPECT_EQ(run([](FactorWorld &w) { guest_set(w.driver(0), DRIVER_NEXT_TARGET_SPEED, kSpeed); }),
                  std::make_pair(1.0f, 0))
            << "a next target at the car's speed";
        EXPECT_EQ(run([](FactorWorld &w) { guest_set(w.driver(0), DRIVER_NEXT_CLASS, (uint8_t)0); }),
                  std::make_pair(1.0f, 0))
            << "a straight next";
        EXPECT_EQ(run([](FactorWorld &w) { guest_set(w.driver(0), DRIVER_CLASS, (uint8_t)3); }),
                  std::make_pair(1.0f, 2))
            << "already braking";
        EXPECT_EQ(run([](FactorWorld &w) { w.remove_line(6); }), std::make_pair(1.0f, 0)) << "no line";
        // Ordered comparisons with NaN are false, so the outcome depends on which way round each
        // test is written. Turning a condition into its apparent opposite could change this
        // result.
        EXPECT_EQ(run([](FactorWorld &w) { guest_set(w.car(0), CAR_FORWARD_SPEED, std::nanf("")); }),
                  std::make_pair(1.0f, 2))
            << "a NaN speed brakes";
        /* The class factor, weighted by drive against drag below 1. */
        auto weighted = [](float drive) {
            // Next class 0 takes the braking decision out of play, so the returned value shows the
            // class factor alone.
            return [drive](FactorWorld &w) {
                guest_set(w.driver(0), DRIVER_NEXT_CLASS, (uint8_t)0);
                guest_set(w.params(0), DRIVER_PARAMS_CLASS_FACTOR, 0.5f);
                guest_set(w.car(0), CAR_FULL_TORQUE, drive);
                guest_set(w.car(0), CAR_FRICTION_TORQUE, -100.0f);
            };
        };
        // Drive 300 against drag -100 halves the factor of 0.5 to 0.25. When the two sum to zero,
        // as in the next check, the factor comes back as a plain 0.5.
        EXPECT_EQ(run(weighted(300.0f)).first, 0.25f);
        EXPECT_EQ(run(weighted(100.0f)).first, 0.5f) << "drive and drag cancel";
        EXPECT_EQ(run([&](FactorWorld &w) {
                      weighted(300.0f)(w);
                      guest_set(w.driver(0), DRIVER_LINE_KIND, (uint8_t)3);
                      // Kind 3 needs a line of its own here. Without it the result of 1.0 could
                      // just as well come from the missing-line exit.
                      w.add_line(3, straight_line({50, 150, 250}));
                  }).first,
                  1.0f)
            << "line kind 3 takes no class factor";
    }
}

TEST(DriverCorner, SegmentIndexMovesOnePointAFrame)
{
    HostRoundToZero rz;
    /* points at 50, 150, 250 m; n = 3; half a lap 200 m */
    const struct {
        int s;
        float d;
        int want;
        // True where the random state is expected to change, which covers moves to a neighbouring
        // corner in either direction and the late one across the line. Wrapping from 3 to 0 leaves
        // it unchanged.
        bool entered;
    } cases[] = {
        {0, 350, 3, true},   /* crossed the line early: still the last corner */
        {0, 60, 1, true},
        {1, 300, 2, true},   /* one point a frame, however far */
        {2, 260, 3, true},
        {3, 10, 0, false},   /* a new lap */
        {3, 260, 3, false},
        {2, 100, 1, true},   /* back */
        {1, 100, 1, false},
        {0, 10, 0, false},
        {200, 10, 200, false}, /* far beyond n: reads past the line, stays */
    };
    for (const CornerBuild &b : kBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": s " << c.s << " d " << c.d);
            FactorWorld w;
            uint32_t d = w.driver(0);
            guest_set(d, DRIVER_SEGMENT, (uint8_t)c.s);
            guest_set(w.car(0), CAR_DISTANCE, c.d);
            // A known starting value, so that any change after the call can be seen.
            guest_set(d, DRIVER_RANDOM, (uint16_t)1);
            b.factor(d);
            EXPECT_EQ(guest_get(d, DRIVER_SEGMENT), c.want);
            EXPECT_EQ(guest_get(d, DRIVER_RANDOM) != 1, c.entered);
        }
}

/* The experience histograms: bin weights for a speed. */
TEST(DriverCorner, ExperienceBins)
{
    HostRoundToZero rz;
    const double low = 16.666664, corner_high = 61.111107, high = 72.22221;
    // Gives the speed that lies e + 4.5 steps up a 64-step scale from low to hi. Bin e / 8 takes
    // the main share and the remainder moves 8 units each to the next bin: e = 18 is bin 2 with
    // remainder 2, hence 48 and 16. The extra half keeps the speed away from a step's edge.
    auto at = [&](double hi, double e) { return (float)(low + (e + 4.5) / 64 * (hi - low)); };
    const struct {
        const char *what;
        int category;
        float speed;
        std::vector<std::pair<int, int>> bins;
    } cases[] = {
        {"below 60 km/h", 0, 5.0f, {{0, 64}}},
        {"at 60 km/h", 1, (float)low, {{0, 64}}},
        {"a whole bin", 2, at(high, 16), {{2, 64}}},
        {"split 48 / 16", 1, at(high, 18), {{2, 48}, {3, 16}}},
        {"the corner scale", 0, at(corner_high, 42), {{5, 48}, {6, 16}}},
        {"the top end splits 32 / 32, the ninth bin dropped", 0, (float)corner_high + 0.01f, {{7, 32}}},
        {"beyond the top", 2, 200.0f, {{7, 32}}},
    };
    for (const CornerBuild &b : kBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            FactorWorld w;
            uint32_t car = w.car(0);
            b.record(car, c.category, c.speed);
            // All 24 counters are compared, so weight landing in another category or bin fails
            // too. A category takes 16 bytes, eight 16-bit bins.
            for (int cat = 0; cat < 3; cat++)
                for (int bin = 0; bin < 8; bin++) {
                    int want = 0;
                    for (auto [k, n] : c.bins)
                        if (cat == c.category && k == bin)
                            want = n;
                    EXPECT_EQ(guest_read_u16(guest_car_ai_driver(car) + DRIVER_SKILL_BLOCK + 16 * cat + 2 * bin), want) << cat << " " << bin;
                }
        }
    /* A NaN speed: the console's unit reads it as a huge number, the host's
     * conversion saturates; either way at most one bin's weight, inside
     * the histogram. */
    for (const CornerBuild &b : kBuilds) {
        FactorWorld w;
        b.record(w.car(0), 1, std::nanf(""));
        int sum = 0;
        for (uint32_t i = 0; i < 24; i++)
            sum += guest_read_u16(guest_car_ai_driver(w.car(0)) + DRIVER_SKILL_BLOCK + 2 * i);
        EXPECT_LE(sum, 64) << b.name;
    }
}

// Answers 1 to message 48 and 0 to the rest, which makes the race refuse company without affecting
// other messages.
int32_t refuse_48(void *, uint32_t, int32_t id, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float *)
{
    return id == 48;
}

TEST(DriverCorner, ExperienceLevelCounters)
{
    HostRoundToZero rz;
    const struct {
        const char *what;
        float level;
        bool neighbour, refused;
        int cars, k;
        bool company;
    } cases[] = {
        {"alone, lowest class", 0.35f, false, false, 2, 0, false},
        {"alone, top class", 0.9f, false, false, 2, 3, false},
        {"a middle class", 0.6f, false, false, 2, 1, false},
        {"beyond the top", 5.0f, false, false, 2, 3, false},
        {"NaN level", std::nanf(""), false, false, 2, 3, false},
        {"in company", 0.6f, true, false, 2, 1, true},
        {"a neighbour but the only car", 0.6f, true, false, 1, 1, false},
        {"a neighbour but the race refuses company", 0.6f, true, true, 2, 1, false},
    };
    SimAiHooks hooks{};
    // Both builds' entries get the same function, so the refusal case applies to each.
    hooks.race_message = refuse_48;
    hooks.race_message_nf = refuse_48;
    for (const CornerBuild &b : kBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            FactorWorld w;
            uint32_t car = w.car(0);
            guest_set(w.world.spec(0), SPEC_RATING, c.level);
            guest_set(w.world.race, RACE_CAR_COUNT, c.cars);
            if (c.neighbour)
                guest_write_u8(w.driver(0) + DRIVER_NEIGHBOUR_FLAGS + NEIGHBOUR_BEHIND, 1);
            sim_ai_set_hooks(c.refused ? &hooks : nullptr);
            /* A counter near the cap saturates. */
            guest_write_u16(guest_car_ai_driver(car) + DRIVER_SKILL_BLOCK + SKILL_D + 2 * c.k, 65000);
            b.record(car, 0, 30.0f);
            // The hooks outlive the call and point at a local variable, so they must be cleared
            // before this test returns.
            sim_ai_set_hooks(nullptr);
            for (int k = 0; k < 4; k++) {
                EXPECT_EQ(guest_read_u16(guest_car_ai_driver(car) + DRIVER_SKILL_BLOCK + SKILL_D + 2 * k), k == c.k ? 65535 : 0) << k;
                // The second bank follows four 16-bit counters later and starts from zero, so it
                // shows the plain step of one record, 2730. The first bank advances with or
                // without company.
                EXPECT_EQ(guest_read_u16(guest_car_ai_driver(car) + DRIVER_SKILL_BLOCK + SKILL_D + 8 + 2 * k), k == c.k && c.company ? 2730 : 0)
                    << k;
            }
        }
}

} // namespace
