/*
 * The runtime spec: a plausible car through the whole set-up road (rows
 * read through the disc's spec database) in both builds, its figures
 * against hand physics, the build's literal cases (default mass, the
 * fixed mass read before it is written, the hybrid's top speed, the
 * traction target), ballast, special chassis, regulations, and hostile
 * parameter blocks.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_car.h"

namespace {

/* The car-information work area. */
const uint32_t kSlot = 0x1E00000, kParams = 0x1E01000, kSpec = 0x1E01600, kWork = 0x1E04000, kRegulation = 0x6203C8;

struct SpecBuild {
    const char *name;
    void (*prepare)(uint32_t, uint32_t, int32_t, const SpecDbOps *);
    float (*build)(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t);
};
const SpecBuild kBuilds[] = {
    {"exact", sim_car_prepare_params, sim_car_build_spec},
    {"native-float", sim_car_prepare_params_nf, sim_car_build_spec_nf},
};

/* A plausible car's rows; params() writes its slot and game tables into
 * the world and builds its parameter block in the work area. */
struct PlausibleCar {
    FakeSpecDb db;
    PlausibleCar()
    {
        FixtureCarRows rows;
        GuestWorld scratch(0);
        fixture_car_plausible(rows, 1, kSlot);
        rows.fill(db);
    }
    void params(const SpecBuild &b) const
    {
        FixtureCarRows same;
        fixture_car_game_tables();
        fixture_car_plausible(same, 1, kSlot);
        b.prepare(kParams, kSlot, 0, db.ops());
    }
};

double spec_f(GuestField<float> f) { return guest_get(kSpec, f); }
double spec_f(GuestArray<float> a, uint32_t i) { return guest_get(kSpec, a, i); }

} // namespace

TEST(CarSpec, APlausibleCarThroughTheWholeRoad)
{
    FixtureCarRows rows;
    GuestWorld world(0);
    fixture_car_plausible(rows, 1, kSlot);
    FixtureCarDb disc(rows);
    HostRoundToZero rz;
    std::vector<float> ratings;
    for (const SpecBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        fixture_car_game_tables();
        FixtureCarRows again;
        fixture_car_plausible(again, 1, kSlot);
        guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
        b.prepare(kParams, kSlot, 0, disc.ops());
        float rating = b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        ratings.push_back(rating);

        const double g = 9.8, mass = 1300;
        EXPECT_NEAR(spec_f(SPEC_MASS), mass, 1e-3);
        EXPECT_NEAR(spec_f(SPEC_WEIGHT), mass * g, 0.05);
        EXPECT_EQ(guest_get(kSpec, SPEC_MASS_KG), 1300);
        EXPECT_NEAR(spec_f(SPEC_WHEELBASE), 2.6, 1e-5);
        EXPECT_NEAR(spec_f(SPEC_FRONT_WEIGHT), 0.55, 1e-6);
        EXPECT_NEAR(spec_f(SPEC_AXLE_DISTANCE, 0), 2.6 * 0.45, 1e-5); /* the heavier front is nearer */
        EXPECT_NEAR(spec_f(SPEC_AXLE_DISTANCE, 1), 2.6 * 0.55, 1e-5);
        EXPECT_NEAR(spec_f(SPEC_HALF_TRACK, 0), 0.75, 1e-5);
        EXPECT_NEAR(spec_f(SPEC_MEAN_TRACK), 1.5, 1e-5);
        EXPECT_NEAR(spec_f(SPEC_BODY_WIDTH), 1.8, 1e-5);
        EXPECT_NEAR(spec_f(SPEC_FRONT_EXTENT) + spec_f(SPEC_REAR_EXTENT), 4.4, 1e-5);
        /* the sprung body: mass less four 20 kg wheels, weight by axle */
        double sprung = mass - 80;
        EXPECT_NEAR(spec_f(SPEC_SPRUNG_MASS), sprung, 1e-3);
        EXPECT_NEAR(spec_f(SPEC_SPRUNG_AXLE_WEIGHT, 0) + spec_f(SPEC_SPRUNG_AXLE_WEIGHT, 1), sprung * g, 0.1);
        EXPECT_NEAR(spec_f(SPEC_SPRUNG_AXLE_WEIGHT, 0), sprung * g * 0.55, 0.1);
        /* each front spring carries half its axle's sprung weight */
        uint32_t front = guest_spec_axle(kSpec, 0);
        double rate = 40 * 980;
        EXPECT_NEAR(guest_get(front, AXLE_SPRING_RATE), rate, 0.1);
        EXPECT_NEAR(guest_get(front, AXLE_STATIC_DEFLECTION), -(sprung * g * 0.55 / 2) / rate, 1e-6);
        EXPECT_NEAR(spec_f(SPEC_RIDE_HEIGHT, 0), 0.12, 1e-6);
        /* tyres and gearing */
        double radius = 17 * 0.0254 / 2 + 0.225 * 9 * 0.05;
        EXPECT_NEAR(spec_f(SPEC_TYRE_RADIUS, 1), radius, 1e-6);
        EXPECT_EQ(guest_get(kSpec, SPEC_GEAR_COUNT), 6);
        EXPECT_NEAR(spec_f(SPEC_RATIO, 6), 0.8 * 4.1, 1e-5);
        /* the engine: 31.5 kgf m at 5000 rpm, the rev limit 7000 */
        EXPECT_EQ(guest_get(kSpec, SPEC_REV_LIMIT), 7000);
        EXPECT_EQ(guest_get(kSpec, SPEC_TOP_RPM), 7500);
        double peak = b.name[0] == 'e' ? sim_engine_peak_power(kSpec, 0) : sim_engine_peak_power_nf(kSpec, 0);
        EXPECT_GT(peak, 31.5 * 5000 / 716.2);
        EXPECT_LT(peak, 29.0 * 7500 / 716.2);
        /* the top speed: where the drive force at the wheel meets drag and
         * rolling resistance, here in top gear below the rev limit */
        double v = spec_f(SPEC_TOP_SPEED);
        EXPECT_GT(v, 50.0);
        EXPECT_LT(v, 7500 * kPi / 30 * radius / (0.8 * 4.1) + 1e-3);
        double q = 1.8 * 1.3 * 1.2 * 0.5, drag = q * 0.32;
        EXPECT_NEAR(spec_f(SPEC_DRAG), drag, 1e-5);
        /* the rating */
        EXPECT_EQ(rating, guest_get(kSpec, SPEC_RATING));
        EXPECT_GT(rating, 0.0f);
        EXPECT_LE(rating, 1.0f);
        EXPECT_EQ(guest_get(kSpec, SPEC_DRIVE_CLASS), 0);
        EXPECT_EQ(guest_get(kSpec, SPEC_ENGINE_POSITION), 1);
        EXPECT_NEAR(spec_f(SPEC_MAX_STEER), 35 * kPi / 180, 1e-6);
        EXPECT_NEAR(spec_f(SPEC_STATIC_CAMBER, 0), -kPi / 180, 1e-6);
    }
    EXPECT_NEAR(ratings[0], ratings[1], 1e-4);
}

TEST(CarSpec, LiteralCases)
{
    PlausibleCar car;
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const SpecBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        /* no mass, no mass percent, no ballast, no fixed masses: 1200 kg */
        for (uint8_t percent : {0, 100}) {
            car.params(b);
            guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
            guest_set(kParams, PARAMS_MASS, 0);
            guest_set(kParams, PARAMS_MASS_PERCENT, percent);
            b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
            EXPECT_EQ(bits_of(guest_get(kSpec, SPEC_MASS)), 0x44960000u) << int(percent);
        }
        /* the traction target scale: 0 and 100 read as exactly 1 */
        for (uint8_t target : {0, 100, 50}) {
            car.params(b);
            guest_set(kParams, PARAMS_TCSC, 3, target);
            b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
            EXPECT_NEAR(guest_get(guest_spec_aids(kSpec), AID_TRACTION_TARGET_SCALE), target == 50 ? 0.5 : 1.0, 1e-6);
            if (target != 50) {
                EXPECT_EQ(bits_of(guest_get(guest_spec_aids(kSpec), AID_TRACTION_TARGET_SCALE)), 0x3F800000u);
            }
        }
        /* the power-split hybrid's fixed top speed */
        car.params(b);
        guest_set(kParams, PARAMS_TRANSMISSION, 3);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        EXPECT_EQ(bits_of(guest_get(kSpec, SPEC_TOP_SPEED)), 0x4247FFFFu);
        EXPECT_EQ(guest_get(kSpec, SPEC_GEAR_COUNT), 1);
        /* an aero rate byte of 0: 300 per second */
        car.params(b);
        guest_set(kParams, PARAMS_AERO_KIND, 2);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        EXPECT_EQ(guest_get(kSpec, SPEC_AERO_RATE), 300.0f);
        /* drive layouts beyond 4 are written back as 0 */
        car.params(b);
        guest_set(kParams, PARAMS_DRIVE_LAYOUT, 9);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        EXPECT_EQ(guest_get(kParams, PARAMS_DRIVE_LAYOUT), 0);
        EXPECT_EQ(guest_get(kSpec, SPEC_DRIVE_CLASS), 0);
    }
}

TEST(CarSpec, TheFixedMassFollowsTheCarBuiltBefore)
{
    PlausibleCar car;
    GuestWorld world(0);
    HostRoundToZero rz;
    world.set_rule_byte(3, 30);
    world.set_rule_byte(4, 20);
    for (const SpecBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
        car.params(b);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        EXPECT_NEAR(guest_get(kSpec, SPEC_MASS), 1350.0, 1e-3); /* both rule masses */
        /* an electric axle drive built in the same work area */
        car.params(b);
        guest_set(kParams, PARAMS_DRIVE_LAYOUT, 2);
        guest_set(kParams, PARAMS_DRIVE_VARIANT, 5);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        EXPECT_EQ(guest_get(kSpec, SPEC_DRIVE_KIND), 7);
        EXPECT_NEAR(guest_get(kSpec, SPEC_MASS), 1350.0, 1e-3); /* the kind before was 0 */
        /* the next car adds only rule +3, whatever its own layout */
        car.params(b);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        EXPECT_NEAR(guest_get(kSpec, SPEC_MASS), 1330.0, 1e-3);
        EXPECT_EQ(guest_get(kSpec, SPEC_DRIVE_KIND), 0);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        EXPECT_NEAR(guest_get(kSpec, SPEC_MASS), 1350.0, 1e-3);
    }
}

TEST(CarSpec, BallastSpecialChassisAndRegulation)
{
    PlausibleCar car;
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const SpecBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        /* 100 kg of ballast at the rear (position 80: 30 % behind the middle) */
        car.params(b);
        guest_set(kParams, PARAMS_BALLAST, 100);
        guest_set(kParams, PARAMS_BALLAST_POSITION, 80);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        double m0 = 1300, e = (m0 * 0.55 + 100 * -0.3) / 1400;
        EXPECT_NEAR(spec_f(SPEC_MASS), 1400.0, 1e-3);
        EXPECT_EQ(guest_get(kSpec, SPEC_MASS_KG), 1400);
        EXPECT_NEAR(spec_f(SPEC_FRONT_WEIGHT), e, 1e-6);
        double db = 2.6 * (e + 0.3), d0 = 2.6 * (0.55 - e);
        EXPECT_NEAR(spec_f(SPEC_PITCH_INERTIA), 2500 + m0 * d0 * d0 + 100 * db * db, 0.05);
        EXPECT_NEAR(spec_f(SPEC_INV_PITCH_INERTIA), 1 / 2500.0, 1e-9); /* without the ballast */

        /* the special chassis: its row's wheelbase, offset and caster */
        car.params(b);
        guest_set(kParams, PARAMS_CATEGORY, 6);
        guest_set(kParams, PARAMS_CASTER, 5);
        guest_set(kParams, PARAMS_SPECIAL_ROW, 9); /* beyond the three rows: row 0 */
        guest_write_f32(0x6205C8 + 116, 2.0f);
        guest_write_f32(0x6205C8 + 20, 0.5f);
        guest_write_f32(0x6205C8 + 112, 0.25f);
        guest_write_f32(0x6205C8 + 48, 0.2f);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        EXPECT_EQ(guest_get(kSpec, SPEC_WHEELBASE), 2.0f);
        EXPECT_NEAR(spec_f(SPEC_MASS_CENTRE_OFFSET), -(0.5 * 0.45 + 0.25 * 0.55), 1e-6);
        EXPECT_NEAR(spec_f(SPEC_CASTER_SINE), std::sin(0.2), 1e-6);
        EXPECT_EQ(guest_get(kSpec, SPEC_SPECIAL_ROW), 9);

        /* a computer driver's car under a regulation: grip percentages by
         * drive class, power cap */
        car.params(b);
        guest_set(kRegulation, REGULATION_FRONT_GRIP, 0, 90);
        guest_set(kRegulation, REGULATION_REAR_GRIP, 0, 0); /* 0: 100 */
        guest_set(kRegulation, REGULATION_POWER_CAP, 15);  /* 150 PS */
        b.build(kSpec, kParams, 2, 0, kRegulation, 0, kWork);
        EXPECT_NEAR(spec_f(SPEC_GRIP_SCALE, 0), 0.9, 1e-6);
        EXPECT_NEAR(spec_f(SPEC_GRIP_SCALE, 1), 1.0, 1e-6);
        EXPECT_EQ(guest_get(kSpec, SPEC_POWER_CAP_ON), 1);
        double peak = b.name[0] == 'e' ? sim_engine_peak_power(kSpec, 0) : sim_engine_peak_power_nf(kSpec, 0);
        EXPECT_LT(peak, 150.5);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork); /* other control kinds ignore the percentages */
        EXPECT_NEAR(spec_f(SPEC_GRIP_SCALE, 0), 1.0, 1e-6);
        guest_fill(kRegulation, 0, 12);
    }
}

TEST(CarSpec, TravelEqualisingAndSprungMass)
{
    PlausibleCar car;
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const SpecBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        car.params(b);
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        uint32_t front = guest_spec_axle(kSpec, 0), rear = guest_spec_axle(kSpec, 1);
        double df = guest_get(front, AXLE_REST_OFFSET) - guest_get(front, AXLE_EXTENSION_LIMIT);
        double dr = guest_get(rear, AXLE_REST_OFFSET) - guest_get(rear, AXLE_EXTENSION_LIMIT);
        /* the pit extension limits leave both axles the same travel to full extension */
        double pf = guest_get(front, AXLE_REST_OFFSET) - guest_get(front, AXLE_PIT_EXTENSION_LIMIT);
        double pr = guest_get(rear, AXLE_REST_OFFSET) - guest_get(rear, AXLE_PIT_EXTENSION_LIMIT);
        EXPECT_NEAR(pf, pr, 1e-6);
        EXPECT_NEAR(std::max(pf, pr), std::max(df, dr), 1e-6);

        /* no sprung mass: the sprung fields stay as the spec held them */
        car.params(b);
        guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
        guest_set(kParams, PARAMS_MASS, 60); /* less than the wheels */
        b.build(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        EXPECT_EQ(guest_get(kSpec, SPEC_SPRUNG_MASS), 0.0f);
        EXPECT_EQ(guest_get(kSpec, SPEC_SPRUNG_AXLE_WEIGHT, 0), 0.0f);
        EXPECT_EQ(guest_get(kSpec, SPEC_WHEELS_PER_LOAD, 1), 0.0f);
        EXPECT_EQ(guest_get(kSpec, SPEC_COMPLIANCE, 0), 0.0f);
    }
}

TEST(CarSpec, HostileParameterBlocksStayInTheSpec)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    uint32_t seed = 38;
    for (int round = 0; round < 40; round++) {
        for (uint32_t at = 0; at < GUEST_CAR_PARAMS_SIZE; at++) {
            seed = seed * 1103515245u + 12345u;
            guest_write_u8(kParams + at, uint8_t(seed >> 16));
        }
        /* the game's tables too: layout rows, rule bytes, and floats of
         * any pattern (NaN, huge, zero) where the build reads them */
        for (uint32_t at = 0; at < 256 * GUEST_WHEEL_LAYOUT_SIZE; at++) {
            seed = seed * 1103515245u + 12345u;
            guest_write_u8(GUEST_WHEEL_LAYOUTS + at, uint8_t(seed >> 16));
        }
        for (uint32_t at = 0; at < GUEST_RULE_BLOCK_SIZE; at++) {
            seed = seed * 1103515245u + 12345u;
            guest_write_u8(GUEST_RULE_BLOCK + at, uint8_t(seed >> 16));
        }
        const uint32_t odd_floats[4] = {0x7FC00000u, 0x7F7FFFFFu, 0x00000000u, 0xFF800001u};
        for (uint32_t at : {0x622308u, 0x620984u, 0x6205C8u + 20, 0x6205C8u + 48, 0x6205C8u + 112, 0x6205C8u + 116})
            guest_write_u32(at, odd_floats[(at + uint32_t(round)) % 4]);
        guest_fill(kSpec + GUEST_CAR_SPEC_SIZE, 0x5A, 0x800);
        for (const SpecBuild &b : kBuilds) {
            float rating = b.build(kSpec, kParams, 2, 0, kRegulation, kParams + 100, kWork);
            EXPECT_EQ(bits_of(rating), bits_of(guest_get(kSpec, SPEC_RATING)));
            if (!std::isnan(rating)) {
                EXPECT_LE(rating, 1.0f);
            }
        }
        for (uint32_t at = 0; at < 0x800; at++)
            ASSERT_EQ(guest_read_u8(kSpec + GUEST_CAR_SPEC_SIZE + at), 0x5A) << round << " past the spec at +" << at;
    }
}
