/*
 * The gearbox block: drive layouts, differentials, gear lists and their
 * limits, ratio options, tyre sizes, rotating masses, shift speeds, gear
 * ratios from a top speed (and the ten-entry bound of their array), the
 * electric axle drive's block and the variable ratio.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"

namespace {

const uint32_t kParams = 0x1E01000, kSpec = 0x1E01600, kWork = 0x1E04000;
// Both addresses lie inside the spec block. The builder gets only these two, and the tests read
// its results back through the SPEC_ fields at kSpec, so the offsets 564 and 308 must match the
// layout behind those fields.
const uint32_t kGearbox = kSpec + 564, kEngine = kSpec + 308;

// What the resolver stores through its four output addresses. The same two floats carry different
// quantities from kind to kind: a can be a fraction (40 gives 0.4) or the inverse of an angle, and
// b is a force figure multiplied by 9.8 or 0.
struct DriveOut {
    uint8_t kind, axle;
    float a, b;
};

// Runs one resolver on the current kParams. The outputs are filled beforehand with values that no
// table row would otherwise produce, so a byte left alone comes back as 0xAB or 0xCD, and a float
// that was not written shows up as 5 where 0 is expected. The return value must equal the stored
// kind, also when the kind was left as it was.
DriveOut resolve(int (*fn)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t))
{
    const uint32_t out = 0x700000;
    guest_write_u8(out, 0xAB); /* the kind already stored */
    guest_write_u8(out + 1, 0xCD);
    guest_write_f32(out + 4, 5.0f);
    guest_write_f32(out + 8, 5.0f);
    int k = fn(kParams, out, out + 1, out + 4, out + 8);
    EXPECT_EQ(k, guest_read_u8(out));
    return {guest_read_u8(out), guest_read_u8(out + 1), guest_read_f32(out + 4), guest_read_f32(out + 8)};
}

/* A plain six-speed car: rear drive, ratios 3.2 ... 0.8 and a 4.1 final
 * drive, 225/45 R17 tyres all round, a 7000 rpm rev limit. */
void plain_car()
{
    // Both blocks are cleared first, so nothing from an earlier case survives. The idle speed has
    // to be set after this, because kEngine lies inside the spec block.
    guest_fill(kParams, 0, GUEST_CAR_PARAMS_SIZE);
    guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
    // Ratio words are thousandths. Entry 0 is reverse: it is stored positive here and comes out of
    // the builder as -3.3 times the final drive. Entries 7 to 9 stay 0.
    const int16_t ratios[] = {3300, 3200, 2100, 1500, 1200, 1000, 800};
    for (uint32_t i = 0; i < 7; i++)
        guest_set(kParams, PARAMS_GEAR_RATIO, i, ratios[i]);
    guest_set(kParams, PARAMS_FINAL_DRIVE, 4100);
    guest_set(kParams, PARAMS_GEAR_COUNT, 6);
    // The units differ from field to field: the rev limit counts hundreds of rpm (70 is 7000) and
    // the shift speed on the next line counts tens (250 is 2500).
    guest_set(kParams, PARAMS_REV_LIMIT, 70);
    guest_set(kParams, PARAMS_SHIFT_RPM, 250);
    for (uint32_t x = 0; x < 2; x++) {
        // Widths count 5 mm steps and aspects 5 percent steps, so 45 is 225 mm and 9 is 45
        // percent. The rim is in whole inches.
        guest_set(kParams, PARAMS_TYRE_WIDTH, x, 45);
        guest_set(kParams, PARAMS_RIM, x, 17);
        guest_set(kParams, PARAMS_ASPECT, x, 9);
        // Wheel and slot inertias are hundredths (120 is 1.2, 30 is 0.3), while the engine inertia
        // below is in thousandths (150 is 0.15).
        guest_set(kParams, PARAMS_WHEEL_INERTIA, x, 120);
        guest_set(kParams, PARAMS_SLOT_INERTIA, x, 30);
    }
    guest_set(kParams, PARAMS_ENGINE_INERTIA, 150);
    guest_set(kEngine, ENGINE_IDLE_RPM, 800);
}

} // namespace

TEST(CarGearbox, DriveLayouts)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    // Only variant 3 is expected to use these bytes. 30 becomes the 300 in b, and 25 and 75 come
    // back as the floats 0.25 and 0.75 in the same block.
    guest_write_u8(0x620308, 60); /* the torque-split block */
    guest_write_u8(0x620309, 30);
    guest_write_u8(0x620310, 25);
    guest_write_u8(0x620318, 75);
    // Given as bit patterns to fix the exact floats: 9.8 and 0.01, each rounded toward zero.
    const float g = float_of(0x411CCCCC), percent = float_of(0x3C23D70A);
    // The variant counts only under layout 2: layout 4 with variant 9 still gives kind 0. Under
    // layout 2, the variants 0, 9 and 255 show that 0 has a kind of its own and that numbers past
    // the known ones fall back to kind 3. The force counts tens, so 12 gives 120 * g; a force of 0
    // takes a default, 80 * g for variant 2 and 150 * g for variant 4.
    const struct {
        uint8_t layout, variant, value, force;
        DriveOut expect;
    } cases[] = {
        {0, 0, 0, 0, {0, 1, 0, 0}},
        {1, 0, 0, 0, {1, 0, 0, 0}},
        {3, 0, 0, 0, {0, 1, 0, 0}},
        {4, 9, 0, 0, {0, 1, 0, 0}},
        {5, 0, 0, 0, {0xAB, 0xCD, 0, 0}}, /* beyond 4: the stored kind, nothing else but a and b */
        {255, 0, 0, 0, {0xAB, 0xCD, 0, 0}},
        {2, 0, 40, 0, {2, 0, 40 * percent, 0}},
        {2, 1, 40, 0, {3, 1, 40 * percent, 0}},
        {2, 9, 40, 0, {3, 1, 40 * percent, 0}},
        {2, 255, 40, 0, {3, 1, 40 * percent, 0}},
        {2, 2, 40, 0, {4, 1, 40 * percent, 80 * g}},
        {2, 2, 50, 12, {4, 1, 1.0f, 120 * g}},
        {2, 4, 0, 0, {6, 1, 0.0f, 150 * g}},
        {2, 6, 40, 0, {9, 0, 40 * percent, 0}},
        {2, 7, 40, 0, {8, 1, 40 * percent, 0}},
        {2, 8, 40, 0, {10, 1, 40 * percent, 0}},
        {2, 5, 40, 0, {7, 1, 40 * percent, 0}},
    };
    // The exact and the native-float resolver must both meet the same table, within tolerances
    // wide enough for either.
    for (auto fn : {sim_car_resolve_drive_kind, sim_car_resolve_drive_kind_nf}) {
        for (const auto &c : cases) {
            // All four drive fields are written for every row, so no row depends on the one before
            // it.
            guest_set(kParams, PARAMS_DRIVE_LAYOUT, c.layout);
            guest_set(kParams, PARAMS_DRIVE_VARIANT, c.variant);
            guest_set(kParams, PARAMS_DRIVE_VALUE, c.value);
            guest_set(kParams, PARAMS_DRIVE_FORCE, c.force);
            DriveOut d = resolve(fn);
            EXPECT_EQ(d.kind, c.expect.kind) << int(c.layout) << "/" << int(c.variant);
            EXPECT_EQ(d.axle, c.expect.axle) << int(c.layout) << "/" << int(c.variant);
            EXPECT_NEAR(d.a, c.expect.a, 1e-5f) << int(c.layout) << "/" << int(c.variant);
            EXPECT_NEAR(d.b, c.expect.b, 1e-2f) << int(c.layout) << "/" << int(c.variant);
        }
        /* the torque split: a scaled by the block, two block floats written */
        guest_set(kParams, PARAMS_DRIVE_VARIANT, 3);
        // Layout 2 and force 0 are still set from the last table row. With value 40, a is 0.4 *
        // 0.36 * 0.6 = 0.0864, and b comes from the block although the force is 0.
        guest_set(kParams, PARAMS_DRIVE_VALUE, 40);
        DriveOut d = resolve(fn);
        EXPECT_EQ(d.kind, 5);
        EXPECT_NEAR(d.a, 0.4 * 0.36 * 0.6, 1e-6);
        EXPECT_NEAR(d.b, 300 * 9.8, 1e-2);
        EXPECT_NEAR(guest_read_f32(0x62030C), 0.25, 1e-6);
        EXPECT_NEAR(guest_read_f32(0x620314), 0.75, 1e-6);
        /* a lock angle: a = 1 / (value in degrees as radians) */
        guest_set(kParams, PARAMS_DRIVE_VARIANT, 4);
        // 30 degrees are 0.5236 rad, so a is about 1.91. The table row with variant 4 and value 0
        // covers the other case: a is 0 there, not the result of a division by zero.
        guest_set(kParams, PARAMS_DRIVE_VALUE, 30);
        d = resolve(fn);
        EXPECT_NEAR(d.a, 1.0 / (30 * kPi / 180), 1e-4);
    }
}

TEST(CarGearbox, GearListsAndLimits)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    // Each row changes the plain car in one or two fields. The transmission code is translated as
    // well as the count: 5 becomes 2, 6 becomes 0, and 1 falls back to 0 when there is just one
    // gear.
    const struct {
        uint8_t count, transmission;
        int16_t gear_word; /* ratio word of gear 3 */
        uint8_t expect_count, expect_transmission;
    } cases[] = {
        {6, 0, 1500, 6, 0},  {12, 0, 1500, 9, 0}, /* 12 and more: 9 */
        {10, 0, 1500, 9, 0}, {6, 3, 1500, 1, 3},  /* the hybrid: one gear */
        {1, 1, 1500, 1, 0},  /* a coupling needs two gears */
        {6, 5, 1500, 6, 2},  {6, 6, 1500, 6, 0},
        {6, 0, 99, 2, 0},    /* a word of 99 ends the list at the gear before */
    };
    for (const auto &c : cases) {
        plain_car();
        // Gears 7 to 9 get the words 700, 600 and 500. Left at 0 they would end the list at gear
        // 6, and the rows that expect nine gears could not reach them.
        for (uint32_t i = 7; i <= 9; i++)
            guest_set(kParams, PARAMS_GEAR_RATIO, i, int16_t(1400 - 100 * int(i)));
        guest_set(kParams, PARAMS_GEAR_COUNT, c.count);
        guest_set(kParams, PARAMS_TRANSMISSION, c.transmission);
        guest_set(kParams, PARAMS_GEAR_RATIO, 3, c.gear_word);
        sim_car_build_gearbox(kParams, kGearbox, kEngine, kWork);
        EXPECT_EQ(guest_get(kSpec, SPEC_GEAR_COUNT), c.expect_count) << int(c.count) << " " << int(c.transmission);
        EXPECT_EQ(guest_get(kSpec, SPEC_TRANSMISSION), c.expect_transmission) << int(c.count);
    }

    /* missing reverse and first gear: 3.5 and 4.0 times the final drive
     * (under 500: 4.0) */
    plain_car();
    // Words of 0 and 99 both count as missing. In first gear such a word is replaced by a default,
    // whereas in gear 3 above it ends the list. The results are -3.5 * 4 = -14 and 4 * 4 = 16, and
    // second gear at 2.1 * 4 = 8.4 shows that the replaced final drive applies to the gears that
    // were given too.
    guest_set(kParams, PARAMS_GEAR_RATIO, 0, 0);
    guest_set(kParams, PARAMS_GEAR_RATIO, 1, 99);
    guest_set(kParams, PARAMS_FINAL_DRIVE, 300);
    sim_car_build_gearbox(kParams, kGearbox, kEngine, kWork);
    EXPECT_NEAR(guest_get(kSpec, SPEC_RATIO, 0), -3.5 * 4.0, 1e-4);
    EXPECT_NEAR(guest_get(kSpec, SPEC_RATIO, 1), 4.0 * 4.0, 1e-4);
    EXPECT_NEAR(guest_get(kSpec, SPEC_RATIO, 2), 2.1 * 4.0, 1e-4);
}

TEST(CarGearbox, RatiosRadiiAndMasses)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    for (auto build : {sim_car_build_gearbox, sim_car_build_gearbox_nf}) {
        plain_car();
        build(kParams, kGearbox, kEngine, kWork);
        const double ratio[] = {-3.3, 3.2, 2.1, 1.5, 1.2, 1.0, 0.8};
        // Half of 17 inches is 0.2159 m and 45 percent of 0.225 m is 0.10125 m, which makes a
        // radius of 0.31715 m.
        const double rim = 17 * 0.0254 * 0.5, side = 0.225 * 9 * 0.05, radius = rim + side;
        for (uint32_t x = 0; x < 2; x++) {
            EXPECT_NEAR(guest_get(kSpec, SPEC_TYRE_RADIUS, x), radius, 1e-6);
            EXPECT_NEAR(guest_get(kSpec, SPEC_TYRE_WIDTH, x), 0.225, 1e-6);
            EXPECT_NEAR(guest_get(kSpec, SPEC_TYRE_SIDEWALL, x), side, 1e-6);
            EXPECT_NEAR(guest_get(kSpec, SPEC_INV_TYRE_RADIUS, x), 1 / radius, 1e-5);
            EXPECT_NEAR(guest_get(kSpec, SPEC_RADIUS_OVER_INERTIA, x), radius / 1.2, 1e-5);
            EXPECT_NEAR(guest_get(kSpec, SPEC_WHEEL_MASS, x), 1.2 / (radius * radius), 1e-3);
            // The slot inertia is scaled by the final drive and two wheels of 1.2 are added: 0.3 *
            // 4.1 + 2.4 = 3.63.
            EXPECT_NEAR(guest_get(kSpec, SPEC_SLOT_INERTIA, x), 0.3 * 4.1 + 2.4, 1e-5);
        }
        for (uint32_t i = 0; i < 7; i++) {
            EXPECT_NEAR(guest_get(kSpec, SPEC_RATIO, i), ratio[i] * 4.1, 1e-5) << i;
            EXPECT_NEAR(guest_get(kSpec, SPEC_RATIO_PER_RADIUS, i), ratio[i] * 4.1 / radius, 1e-4) << i;
        }
        EXPECT_EQ(guest_get(kSpec, SPEC_DRIVE_KIND), 0);
        EXPECT_EQ(guest_get(kSpec, SPEC_DRIVEN_AXLE), 1);
        EXPECT_EQ(guest_get(kSpec, SPEC_SEPARATE_GEARING), 0);
        EXPECT_NEAR(guest_get(kSpec, SPEC_ENGINE_INERTIA), 0.15, 1e-6);
        EXPECT_NEAR(guest_get(kSpec, SPEC_INV_ENGINE_INERTIA), 1 / 0.15, 1e-4);
        // The inverse of both axles' sums together: 1 / (2 * 3.63), about 0.138.
        EXPECT_NEAR(guest_get(kSpec, SPEC_CENTRE_COUPLING), 1 / (2 * (0.3 * 4.1 + 2.4)), 1e-5);
        EXPECT_EQ(guest_get(kSpec, SPEC_REV_LIMIT), 7000);
        EXPECT_EQ(guest_get(kSpec, SPEC_BASE_SHIFT_RPM), 2500);
        EXPECT_EQ(guest_get(kSpec, SPEC_ENGINE_BAND), 3);
        /* shift speeds: the rpm in the next gear after an upshift at the
         * limit, less what 10 km/h is worth there, at least base + 500 */
        for (uint32_t k = 1; k < 6; k++) {
            // For first gear, 7000 * 2.1 / 3.2 is 4593 rpm after the shift. In second gear 10 km/h
            // is worth 720 rpm, so the shift speed is 3873. Both terms are truncated before the
            // subtraction, hence the tolerance of one rpm. The loop stops at gear 5 because the
            // top gear has no next one.
            double after = 7000 * ratio[k + 1] / ratio[k];
            double ten = (ratio[k + 1] * 4.1 / radius) * (10 / 3.6) * 60 / (2 * kPi);
            double expect = std::max(std::trunc(after) - std::trunc(ten), 3000.0);
            EXPECT_NEAR(guest_get(kSpec, SPEC_SHIFT_RPM, k), expect, 1.0) << k;
        }
    }
}

TEST(CarGearbox, DifferentialsByDriveLayout)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    // The codes are kept well apart from their places in the table, so a kind taken from the code
    // instead of the place would show: 15 stands at place 3 and must give kind 3.
    const uint8_t codes[8] = {9, 11, 13, 15, 17, 19, 21, 23};
    for (uint32_t i = 0; i < 8; i++)
        guest_write_u8(0x620300 + i, codes[i]);
    // An axle without drive gets kind 0 whatever its code says, as the first row shows with front
    // code 15. A driven axle with code 0, which is not in the table, gets kind 2 rather than 0.
    const struct {
        uint8_t layout, variant, front_code, rear_code, front, rear;
    } cases[] = {
        {0, 0, 15, 0, 0, 2},   /* rear drive: no front shaft, an open rear */
        {0, 0, 17, 15, 0, 3},  /* a code's place in the table is its kind */
        {1, 0, 0, 17, 2, 0},   /* front drive */
        {2, 1, 0, 0, 2, 2},    /* four-wheel drive */
        {2, 1, 100, 19, 100, 5}, /* a code outside the table is its own kind */
        {2, 5, 17, 17, 0, 4},  /* the electric axle drive has no front shaft */
    };
    for (const auto &c : cases) {
        plain_car();
        guest_set(kParams, PARAMS_DRIVE_LAYOUT, c.layout);
        guest_set(kParams, PARAMS_DRIVE_VARIANT, c.variant);
        guest_set(kParams, PARAMS_LSD_CODE, 0, c.front_code);
        guest_set(kParams, PARAMS_LSD_CODE, 1, c.rear_code);
        sim_car_build_gearbox(kParams, kGearbox, kEngine, kWork);
        EXPECT_EQ(guest_get(kSpec, SPEC_DIFF_KIND, 0), c.front) << int(c.layout) << " " << int(c.front_code);
        EXPECT_EQ(guest_get(kSpec, SPEC_DIFF_KIND, 1), c.rear) << int(c.layout) << " " << int(c.rear_code);
    }
    /* a layout entry of kind 1 turns its axle's differential into kind 1 */
    plain_car();
    guest_set(kParams, PARAMS_LAYOUT_ROW, 3);
    guest_set(kParams, PARAMS_LSD_CODE, 1, 15);
    // Layout rows are 84 bytes apart, so row 3 starts 252 bytes into the table.
    uint32_t row = 0x620478 + 3 * 84;
    guest_write_u8(row + 2, 2);
    guest_write_u8(row + 8, 0);
    guest_write_u8(row + 9, 1);
    guest_write_u8(row + 16, 0);
    guest_write_u8(row + 17, 1);
    sim_car_build_gearbox(kParams, kGearbox, kEngine, kWork);
    // Code 15 alone would give kind 3 here, so the 1 can come only from the layout row. The front
    // axle has no drive and stays at 0.
    EXPECT_EQ(guest_get(kSpec, SPEC_DIFF_KIND, 1), 1);
    EXPECT_EQ(guest_get(kSpec, SPEC_DIFF_KIND, 0), 0);

    /* the values of each kind */
    for (uint32_t i = 0; i < 6; i++)
        guest_set(kParams, PARAMS_LSD_SETTING, i, uint8_t(10 + i));
    // The six settings are 10 to 15, front and rear alternating, so each expected number shows
    // which setting was read. The kinds scale them differently: A = 11 becomes 107.8 in kind 3,
    // 121 in kind 5 and 0.11 in kind 7, and kind 5 leaves C at 0.
    const struct {
        uint8_t rear_code;
        double a, b, c; /* rear: A 11, B 13, C 15 */
    } values[] = {
        {15, 11 * 9.8, 0.13, 0.15}, /* kind 3 */
        {19, 121, 1.3 * 9.8, 0},    /* kind 5 */
        {23, 0.11, 0.13, 0.15},     /* kind 7 */
    };
    for (const auto &v : values) {
        // With this byte back at 0 the layout row no longer forces kind 1, so the values expected
        // are those of the code's own kind. The car is not reset in this loop; the settings and
        // row 3 stay in place.
        guest_write_u8(row + 2, 0);
        guest_set(kParams, PARAMS_LSD_CODE, 1, v.rear_code);
        sim_car_build_gearbox(kParams, kGearbox, kEngine, kWork);
        EXPECT_NEAR(guest_get(kSpec, SPEC_DIFF_A, 1), v.a, 1e-3) << int(v.rear_code);
        EXPECT_NEAR(guest_get(kSpec, SPEC_DIFF_B, 1), v.b, 1e-4) << int(v.rear_code);
        EXPECT_NEAR(guest_get(kSpec, SPEC_DIFF_C, 1), v.c, 1e-5) << int(v.rear_code);
    }
}

TEST(CarGearbox, RatioOptions)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    // Option 1 uses the value directly as a factor, so first gear becomes 3.2 * 4.1 * 1.1 =
    // 14.432. Options 2 and 3 divide it by the final drive first and apply it to reverse and two
    // forward gears: 5 and 6 for option 2, 3 and 4 for option 3. Option 4 leaves the ratios alone
    // and only sets the flag.
    const struct {
        uint8_t option;
        int16_t value;
        double scale[7]; /* per gear, of ratio x final drive */
        uint8_t separate;
    } cases[] = {
        {1, 1100, {1.1, 1.1, 1.1, 1.1, 1.1, 1.1, 1.1}, 0},
        {2, 2050, {0.5, 1, 1, 1, 1, 0.5, 0.5}, 0},       /* J = 2.05 / 4.1 */
        {3, 2050, {0.5, 1, 1, 0.5, 0.5, 1, 1}, 0},
        {1, 499, {1, 1, 1, 1, 1, 1, 1}, 0},               /* a value under 500 is none */
        {4, 2050, {1, 1, 1, 1, 1, 1, 1}, 1},              /* 4: separate gearing instead */
    };
    const double ratio[] = {-3.3, 3.2, 2.1, 1.5, 1.2, 1.0, 0.8};
    for (const auto &c : cases) {
        plain_car();
        guest_set(kParams, PARAMS_RATIO_OPTION, c.option);
        guest_set(kParams, PARAMS_RATIO_OPTION_VALUE, c.value);
        sim_car_build_gearbox(kParams, kGearbox, kEngine, kWork);
        for (uint32_t i = 0; i < 7; i++)
            EXPECT_NEAR(guest_get(kSpec, SPEC_RATIO, i), ratio[i] * 4.1 * c.scale[i], 2e-5) << int(c.option) << " " << i;
        EXPECT_EQ(guest_get(kSpec, SPEC_SEPARATE_GEARING), c.separate);
    }
}

TEST(CarGearbox, TyreSizes)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    // The width percentage changes the reported width alone: 110 gives 0.2475, but the sidewall is
    // still 45 percent of 0.225. An inch-up of 2 adds one inch to the rim radius and takes 0.0254
    // from the sidewall. An inch-up of 8 would take 0.1016 from 0.10125, which is why the lower
    // limit applies. In the last row the rim radius is held at 0.0254, so the sidewall loses
    // 0.0127 although the inch-up is negative.
    const struct {
        uint8_t width, rim, aspect;
        int8_t inch_up;
        uint8_t width_percent;
        double radius, out_width, sidewall;
    } cases[] = {
        {45, 17, 9, 0, 0, 0.2159 + 0.10125, 0.225, 0.10125},
        {45, 170, 9, 0, 0, 0.2159 + 0.10125, 0.225, 0.10125},              /* 170: 17 inches */
        {45, 165, 9, 0, 0, 165 * 0.0254 * 0.05 + 0.10125, 0.225, 0.10125}, /* 165: 16.5 */
        {0, 17, 9, 0, 0, 0.2159 + 0.0045, 0.010, 0.0045},                  /* width 0: 10 mm */
        {45, 17, 9, 0, 100, 0.2159 + 0.10125, 0.225, 0.10125},             /* 100 percent: none */
        {45, 17, 9, 0, 110, 0.2159 + 0.10125, 0.2475, 0.10125},
        {45, 17, 9, 2, 0, 0.2159 + 0.10125, 0.225, 0.10125 - 0.0254},      /* inch-up: the radius stays */
        {45, 17, 9, 8, 0, 0.2159 + 0.10125, 0.225, 0.0127},                /* at least 0.0127 */
        {45, 1, 9, -2, 0, 0.0127 + 0.10125, 0.225, 0.10125 - (0.0254 - 0.0127)}, /* rim + A under an inch */
    };
    const uint32_t out = 0x700000;
    for (auto fn : {sim_tyre_compute_size, sim_tyre_compute_size_nf}) {
        for (const auto &c : cases) {
            // The clearing also undoes the special category set at the end of the outer loop.
            // Without it the second function would answer the whole table with the special sizes.
            guest_fill(kParams, 0, GUEST_CAR_PARAMS_SIZE);
            guest_set(kParams, PARAMS_TYRE_WIDTH, 1, c.width);
            guest_set(kParams, PARAMS_RIM, 1, c.rim);
            guest_set(kParams, PARAMS_ASPECT, 1, c.aspect);
            guest_set(kParams, PARAMS_INCH_UP, 1, c.inch_up);
            guest_set(kParams, PARAMS_WIDTH_PERCENT, 1, c.width_percent);
            fn(kParams, 1, out, out + 4, out + 8);
            EXPECT_NEAR(guest_read_f32(out), c.radius, 2e-6) << int(c.rim) << " " << int(c.inch_up);
            EXPECT_NEAR(guest_read_f32(out + 4), c.out_width, 2e-6) << int(c.width);
            EXPECT_NEAR(guest_read_f32(out + 8), c.sidewall, 2e-6) << int(c.inch_up);
        }
        /* the special chassis' sizes */
        guest_set(kParams, PARAMS_CATEGORY, 6);
        guest_set(kParams, PARAMS_SPECIAL_ROW, 7); /* beyond the three rows: row 0 */
        // For axle 1 the radius is read at +8 and the width at +12 of the row. The ordinary tyre
        // fields are still set from the last table row, so matching results show that the row
        // takes precedence over them.
        guest_write_f32(0x6205C8 + 8, 0.4f);
        guest_write_f32(0x6205C8 + 12, 0.3f);
        fn(kParams, 1, out, out + 4, out + 8);
        EXPECT_EQ(guest_read_f32(out), 0.4f);
        EXPECT_EQ(guest_read_f32(out + 4), 0.3f);
        EXPECT_NEAR(guest_read_f32(out + 8), 0.15, 1e-7);
    }
}

TEST(CarGearbox, RatiosFromATopSpeed)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    /* spacing rows 5 ... 7: steps 1.1 (row 5), 1.2 (6), 1.3 (7), growth 1 */
    for (uint32_t r = 5; r <= 7; r++) {
        // The steps are stored as 200 divided by the step and truncated to a byte, so the real
        // ones are slightly larger: row 5 holds 181, which is a step of 1.105 and not 1.1.
        uint8_t step = uint8_t(200 / (1.0 + 0.1 * (r - 4)));
        // The pairs are the step, its growth (200 is 1, no growth) and the extra factor of first
        // gear (200 / 160 = 1.25).
        const uint8_t row[6] = {step, step, 200, 200, 160, 160};
        for (uint32_t j = 0; j < 6; j++)
            guest_write_u8(0x62042A + 6 * r + j, row[j]);
    }
    const uint32_t out = 0x1E05000;
    // The spacing row follows the gear count but stays between 5 and 7, so three gears use row 5
    // and nine use row 7.
    const struct {
        uint8_t gears;
        int spacing_row;
    } cases[] = {{3, 5}, {4, 5}, {5, 5}, {6, 6}, {7, 7}, {8, 7}, {9, 7}};
    for (auto fn : {sim_car_compute_gear_ratios, sim_car_compute_gear_ratios_nf}) {
        for (const auto &c : cases) {
            plain_car();
            guest_set(kParams, PARAMS_GEAR_COUNT, c.gears);
            guest_set(kParams, PARAMS_TOP_RPM, 75);
            // The function clears this request flag, as checked below, so it has to be set again
            // before every call.
            guest_set(kParams, PARAMS_AUTO_RATIOS, 1);
            guest_fill(out, 0, 32);
            fn(kParams, 250, out, 1, kWork);
            EXPECT_EQ(guest_get(kParams, PARAMS_AUTO_RATIOS), 0);
            EXPECT_EQ(guest_get(kWork, RATIO_WORK_DRIVE_KIND), 0);
            EXPECT_EQ(guest_get(kWork, RATIO_WORK_DRIVEN_AXLE), 1);
            /* the top gear reaches 250 km/h at 7500 rpm */
            double radius = 17 * 0.0254 * 0.5 + 0.10125;
            // 7500 rpm are 785.4 rad/s, or 249.1 m/s at the tyre. Divided by 69.44 m/s and by the
            // final drive of 4.1, that leaves 0.875, a word of about 875.
            double top = (7500 * kPi / 30) * radius / (250 / 3.6) / 4.1;
            EXPECT_NEAR(guest_read_i16(out + 2 * c.gears), top * 1000, 2) << int(c.gears);
            // The expected step goes through the same truncation to a byte as the table above;
            // comparing with a plain 1.1 would miss the tolerance.
            double step = 200.0 / uint8_t(200 / (1.0 + 0.1 * (c.spacing_row - 4)));
            for (int g = c.gears - 1; g >= 2; g--)
                EXPECT_NEAR(double(guest_read_i16(out + 2 * g)) / guest_read_i16(out + 2 * (g + 1)), step, 2e-3) << g;
            /* the first gear has its own factor */
            EXPECT_NEAR(double(guest_read_i16(out + 2)) / guest_read_i16(out + 4), step * 1.25, 3e-3);
            // Reverse is derived from the two lowest gears, weighted three to one toward first, in
            // integer arithmetic. Words of 2800 and 1800 would give (1800 + 8400) / 4 = 2550.
            EXPECT_EQ(guest_read_i16(out), (guest_read_i16(out + 4) + guest_read_i16(out + 2) * 3) / 4);
        }
    }
}

TEST(CarGearbox, AutomaticRatiosStayInTheirTenEntries)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    const uint8_t spacing[6] = {180, 180, 200, 200, 160, 160};
    // Only row 7 is filled, because every gear count tried here is above 7 and uses that row.
    for (uint32_t j = 0; j < 6; j++)
        guest_write_u8(0x62042A + 6 * 7 + j, spacing[j]);
    for (uint8_t gears : {9, 10, 11, 12, 14, 255}) {
        plain_car();
        guest_set(kParams, PARAMS_GEAR_COUNT, gears);
        guest_set(kParams, PARAMS_AUTO_RATIOS, 1);
        guest_set(kParams, PARAMS_TOP_SPEED, 255); /* 255 km/h, not 2550 */
        guest_set(kParams, PARAMS_TOP_RPM, 75);
        std::vector<uint8_t> tail(40);
        // The copy is taken after the last field is set and just before the build, so any
        // difference afterwards comes from the build. An eleventh ratio word would land at its
        // start.
        guest_copy_out(tail.data(), kParams + 332, tail.size());
        sim_car_build_gearbox(kParams, kGearbox, kEngine, kWork);
        std::vector<uint8_t> after(40);
        guest_copy_out(after.data(), kParams + 332, after.size());
        EXPECT_EQ(after, tail) << int(gears); /* +332 on: untouched, the final drive and gear count among them */
        if (gears == 255) {
            /* so many steps down from the top gear leave the low ones
             * under a ratio of 0.1: the list ends early */
            EXPECT_LT(guest_get(kSpec, SPEC_GEAR_COUNT), 9);
            continue;
        }
        // Counts of 10 to 14 are cut to nine, and each of the nine words must be above 99, since a
        // smaller one would end the list early.
        EXPECT_EQ(guest_get(kSpec, SPEC_GEAR_COUNT), 9);
        for (uint32_t g = 1; g <= 9; g++)
            EXPECT_GT(guest_get(kParams, PARAMS_GEAR_RATIO, g), 99) << int(gears) << " " << g;
        /* 255 km/h at 7500 rpm in top */
        double radius = 17 * 0.0254 * 0.5 + 0.10125;
        double top9 = (7500 * kPi / 30) * radius / (255 / 3.6) / 4.1;
        // Only with exactly nine gears is entry 9 the top gear, so only then can its word be
        // checked against the top speed (about 858). With more gears the top one lies beyond the
        // array.
        if (gears == 9) {
            EXPECT_NEAR(guest_get(kParams, PARAMS_GEAR_RATIO, 9), top9 * 1000, 2);
        }
    }
}

TEST(CarGearbox, AssistBlockAndVariableRatio)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    // The bytes hold 1 to 27, so each expected number below points to the byte it came from: 30 is
    // byte 3 times 10, and 1100 is byte 11 times 100.
    for (uint32_t j = 0; j < 27; j++)
        guest_write_u8(0x62045A + j, uint8_t(j + 1));
    for (auto fn : {sim_drive_build_assist_block, sim_drive_build_assist_block_nf}) {
        // The area is refilled for each function, so the second cannot pass on what the first one
        // wrote. It is one word longer than the 25 floats, and that word is the guard checked at
        // the end.
        guest_fill(0x8438C0, 0xEE, 104);
        fn();
        auto b = [](int i) { return double(guest_read_f32(0x8438C0 + 4u * uint32_t(i))); };
        // Here s is one plus the first two bytes, 4, and p is byte 8 times that, 32. Two later
        // entries are shares of p (4.8 and 5.12), and the last is 6000 / 4 = 1500.
        const double s = 1 + 1 + 2, p = 8 * s;
        const double expect[25] = {1,        2,        30,        40,        50,        60,        0.7,
                                   p,        45,       50,        1100,      12e-5,     0.13,      14,
                                   p * 0.15, p * 0.16, 17,        0.21,      22 / 980.0, 23 / 980.0, 0.24,
                                   25 / 980.0, 26 / 980.0, 0.27, 6000 / s};
        // The tolerance is relative because the entries run from 0.00012 to 1500.
        for (int i = 0; i < 25; i++)
            EXPECT_NEAR(b(i), expect[i], std::fabs(expect[i]) * 2e-6) << i;
        EXPECT_EQ(guest_read_u32(0x8438C0 + 100), 0xEEEEEEEEu); /* 25 floats only */
    }

    plain_car();
    // These fields are set directly, without a build. The gear count of 4 makes ratio 4 the top
    // gear, and its 0.5 is the lowest factor allowed.
    guest_set(kGearbox, GEARBOX_TRANSMISSION, 1);
    guest_set(kGearbox, GEARBOX_GEAR_COUNT, 4);
    guest_set(kGearbox, GEARBOX_RATIO, 4, 0.5f);
    guest_write_u16(kGearbox + 48, 3000);
    const double stall = 3000 * kPi / 30;
    // The stall speed is 314.16 rad/s. At 400 the speed is held there, a factor of 0.785. At 1000
    // the factor would be 0.314, below the top gear's 0.5, so 0.5 applies and the speed becomes
    // 500.
    const struct {
        float speed, expect_speed, expect_factor;
    } cases[] = {
        {200.0f, 200.0f, 1.0f},                                  /* below the stall speed */
        {400.0f, float(stall), float(stall / 400)},             /* capped */
        {1000.0f, 500.0f, 0.5f},                                 /* no lower than the top gear */
    };
    for (auto fn : {sim_gearbox_variable_ratio, sim_gearbox_variable_ratio_nf}) {
        for (const auto &c : cases) {
            // The factor starts at -1, so the first row shows that 1 is really written even when
            // the speed does not change.
            float speed = c.speed, factor = -1.0f;
            fn(kGearbox, &speed, &factor);
            EXPECT_NEAR(speed, c.expect_speed, 1e-3) << c.speed;
            EXPECT_NEAR(factor, c.expect_factor, 1e-6) << c.speed;
        }
        // With any transmission code but 1 expected to be ignored, code 2 must leave both the
        // speed and the factor as they were.
        guest_set(kGearbox, GEARBOX_TRANSMISSION, 2);
        float speed = 400.0f, factor = -1.0f;
        fn(kGearbox, &speed, &factor);
        EXPECT_EQ(speed, 400.0f);
        EXPECT_EQ(factor, -1.0f);
        // Code 1 is restored for the next function, which would otherwise leave every speed in the
        // table unchanged.
        guest_set(kGearbox, GEARBOX_TRANSMISSION, 1);
    }
}
