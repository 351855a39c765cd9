/*
 * The tyre records of the runtime spec: the surface map, slip-ratio
 * tables with their target slips, the lateral and drag tables, the peak
 * slip angle, grip factors and base grip, rebuilding a set, the rear
 * records from the front blocks, load scaling, and counts that would run
 * past a record.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"

namespace {

// Builds tyre records from hand-made parameter blocks in guest memory and compares them with
// values worked out from the block's bytes. six_blocks fills the parameters, the records function
// turns them into the spec's six records, three front and then three rear, and the tests read
// those by field or by raw offset. Load scaling is a second pass that changes finished records, so
// it has to follow the build. Each test runs both builds over the same two addresses and refills
// them for every pass.
const uint32_t kParams = 0x1E01000, kSpec = 0x1E01600;

struct TyreBuild {
    const char *name;
    // The last argument selects the set: 0 builds both, 1 the front records 0 to 2, 2 the rear
    // records 3 to 5. The scale function below is called with the same kind of argument.
    void (*records)(uint32_t, uint32_t, int);
    float (*peak)(uint32_t);
    void (*scale)(uint32_t, int);
};
const TyreBuild kBuilds[] = {
    {"exact", sim_tyre_build_records, sim_tyre_find_peak_angle, sim_tyre_scale_by_load},
    {"native-float", sim_tyre_build_records_nf, sim_tyre_find_peak_angle_nf, sim_tyre_scale_by_load_nf},
};

/* A tyre block as the parameter block holds one: counts 8/6/6/4/6, a
 * lateral curve peaking at 3/8 of the maximum angle, slip-ratio sides
 * peaking at their third point, grip `percent`. */
void tyre_block(int k, uint8_t percent, uint8_t seed)
{
    // The seed is added to one side of the slip tables only, so a swap of the two sides shows.
    // Block 0 has seed 0 and equal sides in set A; tests of the sides need another block.
    uint32_t b = guest_params_tyre_block(kParams, k);
    guest_fill(b, 0, GUEST_TYRE_BLOCK_SIZE);
    // Byte 0 is the base grip in percent, byte 1 the wear rate in percent, byte 2 the maximum
    // angle in degrees and byte 5 the tyre mode. Bytes 8 to 12 are the point counts, which must
    // match the arrays written below.
    const uint8_t head[13] = {percent, 50, 20, 0, 0, uint8_t(k), 0, 0, 8, 6, 6, 4, 6};
    for (uint32_t i = 0; i < 13; i++)
        guest_write_u8(b + i, head[i]);
    // Keys are fractions of the maximum angle in 255ths and values are 200ths: key 96 of 20
    // degrees is 7.53 degrees, and value 200 is 1.0.
    const uint8_t angle_keys[8] = {0, 20, 50, 96, 130, 180, 220, 255},
                  angle_values[8] = {0, 60, 120, 200, 190, 170, 150, 140};
    for (uint32_t i = 0; i < 8; i++) {
        guest_write_u8(b + 16 + i, angle_keys[i]);
        guest_write_u8(b + 24 + i, uint8_t(angle_values[i] + (i ? seed : 0)));
    }
    const uint8_t slip_keys[6] = {0, 10, 25, 60, 120, 255}, slip_values[6] = {0, 100, 180, 160, 140, 120};
    for (uint32_t i = 0; i < 6; i++) {
        guest_write_u8(b + 32 + i, slip_keys[i]);
        guest_write_u8(b + 40 + i, slip_keys[i]);
        guest_write_u8(b + 48 + i, slip_values[i]);
        guest_write_u8(b + 56 + i, uint8_t(slip_values[i] + (i ? seed : 0)));
        guest_write_u8(b + 64 + i, uint8_t(slip_values[i] / 2));
        // The 5 is added to the first point too, so this table is not 0 at slip 0; the base grip
        // is taken from there and would otherwise vanish.
        guest_write_u8(b + 72 + i, uint8_t(slip_values[i] / 2 + 5));
    }
    const uint8_t drag_keys[6] = {0, 30, 60, 120, 200, 255}, drag_values[6] = {0, 10, 30, 60, 90, 100};
    for (uint32_t i = 0; i < 6; i++) {
        guest_write_u8(b + 80 + i, drag_keys[i]);
        guest_write_u8(b + 86 + i, drag_values[i]);
    }
    // Load keys count 20 kg per metre of width, turned into newtons with 9.8: key 50 becomes 50 x
    // 20 x 9.8 = 9800 N/m.
    const uint8_t load_keys[4] = {0, 50, 100, 200}, load_values[4] = {240, 220, 200, 160};
    for (uint32_t i = 0; i < 4; i++) {
        guest_write_u8(b + 92 + i, load_keys[i]);
        guest_write_u8(b + 96 + i, load_values[i]);
    }
    // Surface 3 gets the 0 that stands for the plain base grip; the others differ from each other,
    // so a shifted index is noticed.
    for (uint32_t s = 0; s < 24; s++)
        guest_write_u8(b + 100 + s, uint8_t(s == 3 ? 0 : 60 + s));
}

void six_blocks(int rear_blocks)
{
    guest_fill(kParams, 0, GUEST_CAR_PARAMS_SIZE);
    for (int k = 0; k < 6; k++)
        tyre_block(k, uint8_t(100 + 10 * k), uint8_t(k));
    guest_set(kParams, PARAMS_REAR_TYRE_BLOCKS, uint8_t(rear_blocks));
    // The surfaces cycle through all three kinds, because a kind that no surface uses gets no
    // record.
    for (uint32_t j = 0; j < 24; j++)
        guest_set(kParams, PARAMS_SURFACE_TYRE, j, uint8_t(j % 3));
}

double f(uint32_t at) { return guest_read_f32(at); }

} // namespace

TEST(CarTyreBuild, RecordFromItsBlock)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    // One percentage per tyre kind, divided by that tyre's base grip to give its lowest condition
    // factor: 91 % over 110 % is 0.827 for record 1.
    for (uint32_t e = 0; e < 3; e++)
        guest_write_u8(0x620D97 + e, uint8_t(90 + e));
    for (const TyreBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
        six_blocks(1);
        b.records(kSpec, kParams, 0);
        // Record 1 comes from block 1, whose seed 1 and grip of 110 % tell the two slip sides, and
        // the grip base from 1, apart.
        uint32_t r = guest_spec_tyre(kSpec, 1);
        /* slip-ratio keys: the negative side reversed, then the positive */
        const double keys[11] = {-1, -120 / 255.0, -60 / 255.0, -25 / 255.0, -10 / 255.0, 0,
                                 10 / 255.0, 25 / 255.0, 60 / 255.0, 120 / 255.0, 1};
        // Six points on each side share the one at slip 0, so 6 + 6 - 1 = 11. Sets A and B have
        // their own values but point to the same keys at +260.
        EXPECT_EQ(guest_read_i16(r + 248), 11);
        EXPECT_EQ(guest_read_u32(r + 252), r + 260);
        EXPECT_EQ(guest_read_u32(r + 256), r + 308);
        EXPECT_EQ(guest_read_i16(r + 368), 11);
        EXPECT_EQ(guest_read_u32(r + 372), r + 260);
        EXPECT_EQ(guest_read_u32(r + 376), r + 380);
        for (uint32_t q = 0; q < 11; q++)
            EXPECT_NEAR(f(r + 260 + 4 * q), keys[q], 1e-6) << q;
        /* set A: the negative side's values, then the positive side's
         * (which keep the shared slot at 0) */
        const double a[11] = {120, 140, 160, 180, 100, 0, 101, 181, 161, 141, 121};
        for (uint32_t q = 0; q < 11; q++)
            EXPECT_NEAR(f(r + 308 + 4 * q), a[q] / 200, 1e-6) << q;
        EXPECT_NEAR(f(r + 380 + 4 * 10), (60 + 5) / 200.0, 1e-6);
        // Both sides peak at their third point, key 25, so the targets are 25/255 = 0.098 with the
        // sign of their side.
        EXPECT_NEAR(guest_get(r, TYRE_DRIVE_TARGET_SLIP), -25 / 255.0, 1e-6);
        EXPECT_NEAR(guest_get(r, TYRE_BRAKE_TARGET_SLIP), 25 / 255.0, 1e-6);
        EXPECT_NEAR(guest_get(r, TYRE_SLIP_A_PEAK), 181 / 200.0, 1e-6);
        /* the lateral table over 20 degrees, the drag table over 90 */
        EXPECT_EQ(guest_read_i16(r + 108), 8);
        EXPECT_NEAR(f(r + 120 + 4 * 3), 96 / 255.0 * 20 * kPi / 180, 1e-6);
        EXPECT_NEAR(f(r + 152 + 4 * 3), 201 / 200.0, 1e-6);
        EXPECT_EQ(guest_read_i16(r + 188), 6);
        EXPECT_NEAR(f(r + 200 + 4 * 5), kPi / 2, 1e-6);
        EXPECT_NEAR(f(r + 224 + 4 * 5), 0.5, 1e-6);
        /* the peak: the lateral maximum at 96/255 of 20 degrees lies
         * between the whole degrees 7 and 8 */
        double peak = double(guest_get(r, TYRE_PEAK_ANGLE)) * 180 / kPi;
        // The key itself is at 7.53 degrees, but with the model byte at 0 the peak comes out as a
        // whole degree, here 8.
        EXPECT_NEAR(peak, std::round(96 / 255.0 * 20), 1e-3);
        /* grip: base 110 %, per surface percent x base, 0 the base */
        EXPECT_NEAR(guest_get(r, TYRE_SURFACE_GRIP, 0), 0.6 * 1.1, 1e-6);
        EXPECT_NEAR(guest_get(r, TYRE_SURFACE_GRIP, 3), 1.1, 1e-6);
        EXPECT_NEAR(guest_get(r, TYRE_SURFACE_GRIP, 23), 0.83 * 1.1, 1e-6);
        EXPECT_NEAR(guest_get(r, TYRE_LOWEST_CONDITION), 0.91 / 1.1, 1e-6);
        EXPECT_NEAR(guest_get(r, TYRE_WEAR_RATE), 0.5, 1e-6);
        EXPECT_EQ(guest_get(r, TYRE_MODE), 1);
        EXPECT_EQ(guest_read_i16(r + 428), 4);
        // The wider tolerance is needed because neighbouring floats near 39200 are already about
        // 0.004 apart.
        EXPECT_NEAR(f(r + 440 + 4 * 3), 200 * 20 * 9.8, 1e-2);
        EXPECT_NEAR(f(r + 456 + 4 * 3), 0.8, 1e-6);
        /* base grip: table B at slip 0 times g */
        EXPECT_NEAR(guest_get(r, TYRE_BASE_GRIP), 5 / 200.0 * 9.8, 1e-6); /* the shared slot: the positive side's first B value */
        /* a rule factor above the base grip: 1 */
        EXPECT_NEAR(guest_get(guest_spec_tyre(kSpec, 0), TYRE_LOWEST_CONDITION), 0.9, 1e-6);
        // 150 % over the base grip of 100 % would give 1.5, which is held at 1. The byte goes back
        // to 90 afterwards, since the next build in the loop expects it.
        guest_write_u8(0x620D97, 150);
        b.records(kSpec, kParams, 1);
        EXPECT_EQ(guest_get(guest_spec_tyre(kSpec, 0), TYRE_LOWEST_CONDITION), 1.0f);
        guest_write_u8(0x620D97, 90);
    }
}

TEST(CarTyreBuild, SurfaceMapAndSets)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const TyreBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        // A pattern instead of zeros, so that a record the build skips can be told from one it
        // filled with zeros.
        guest_fill(kSpec, 0xAB, GUEST_CAR_SPEC_SIZE);
        six_blocks(1);
        for (uint32_t j = 0; j < 24; j++) /* kinds 0 and 1 only, and 3 ... 255 read as 0 */
            guest_set(kParams, PARAMS_SURFACE_TYRE, j, uint8_t(j == 5 ? 1 : j == 6 ? 7 : j == 7 ? 255 : 0));
        b.records(kSpec, kParams, 0);
        for (uint32_t j = 0; j < 24; j++) {
            // The map's first 24 bytes hold the front record of each surface and the next 24 the
            // rear one, which is the kind plus 3.
            EXPECT_EQ(guest_get(kSpec, SPEC_TYRE_MAP, j), j == 5 ? 1 : 0) << j;
            EXPECT_EQ(guest_get(kSpec, SPEC_TYRE_MAP, 24 + j), j == 5 ? 4 : 3) << j;
        }
        /* kind 2 is used by no surface: records 2 and 5 untouched */
        for (int k : {2, 5})
            for (uint32_t at = 0; at < GUEST_TYRE_SIZE; at++)
                ASSERT_EQ(guest_read_u8(guest_spec_tyre(kSpec, k) + at), 0xAB) << k << " +" << at;

        /* a rebuild of the rear set: the front records keep what they have,
         * the rebuilt ones are the same as before */
        std::vector<uint8_t> before(GUEST_CAR_SPEC_SIZE), after(GUEST_CAR_SPEC_SIZE);
        guest_copy_out(before.data(), kSpec, before.size());
        // A marker no build would produce: if the rear rebuild also wrote record 0, the 123 would
        // be gone.
        guest_set(guest_spec_tyre(kSpec, 0), TYRE_BASE_GRIP, 123.0f);
        b.records(kSpec, kParams, 2);
        EXPECT_EQ(guest_get(guest_spec_tyre(kSpec, 0), TYRE_BASE_GRIP), 123.0f);
        // Undoes the marker from the snapshot, where bytes 1040 to 1043 are record 0's base grip,
        // low byte first, so that the whole spec can be compared. The top byte is cast before its
        // shift because a value of 128 or more would overflow a signed int.
        guest_set(guest_spec_tyre(kSpec, 0), TYRE_BASE_GRIP, float_of(before[1040] | before[1041] << 8 |
                                                                        before[1042] << 16 | uint32_t(before[1043]) << 24));
        guest_copy_out(after.data(), kSpec, after.size());
        EXPECT_TRUE(before == after);
    }
}

TEST(CarTyreBuild, RearRecordsFromTheFrontBlocks)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const TyreBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
        six_blocks(0);
        b.records(kSpec, kParams, 0);
        for (int k = 0; k < 3; k++) {
            uint32_t front = guest_spec_tyre(kSpec, k), rear = guest_spec_tyre(kSpec, k + 3);
            for (uint32_t at = 0; at < GUEST_TYRE_SIZE; at += 4) {
                // Each of the five tables has a key and a value pointer, 4 and 8 bytes after its
                // count. A rear record must point to its own arrays, three records further on,
                // while all its other words equal the front's bit for bit.
                bool pointer = at == 112 || at == 116 || at == 192 || at == 196 || at == 252 || at == 256 ||
                               at == 372 || at == 376 || at == 432 || at == 436;
                if (pointer) {
                    EXPECT_EQ(guest_read_u32(rear + at), guest_read_u32(front + at) + 3 * GUEST_TYRE_SIZE) << k << " +" << at;
                } else {
                    EXPECT_EQ(guest_read_u32(rear + at), guest_read_u32(front + at)) << k << " +" << at;
                }
            }
        }
    }
}

TEST(CarTyreBuild, PeakAngles)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const TyreBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        const struct {
            uint8_t max_angle, speed_model;
            bool positive;
            uint32_t expect_bits;
        } cases[] = {
            {20, 0, false, 0x3F490FD9}, /* no positive value: 90 degrees, capped at 0.78539807 */
            {20, 1, false, 0x00000000}, /* the speed model: 0 */
            {0, 1, true, 0},            /* the key of the maximum: 96/255 of 90 degrees */
            {100, 1, true, 0},          /* 100 degrees is held to 1.5707963 */
        };
        for (const auto &c : cases) {
            guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
            six_blocks(1);
            uint32_t block = guest_params_tyre_block(kParams, 0);
            // A maximum angle of 0 stands for 90 degrees, so the key 96/255 lands at 33.9 degrees.
            // 100 degrees is cut to 90 and gives the same peak.
            guest_set(block, TYREBLOCK_MAX_ANGLE, c.max_angle);
            guest_set(block, TYREBLOCK_MODEL, 1, c.speed_model);
            // Clears the lateral values only; the keys stay, so the table still has its eight
            // points but no maximum above 0.
            if (!c.positive)
                for (uint32_t i = 0; i < 8; i++)
                    guest_write_u8(block + 24 + i, 0);
            b.records(kSpec, kParams, 1);
            float peak = guest_get(guest_spec_tyre(kSpec, 0), TYRE_PEAK_ANGLE);
            if (c.positive) {
                double max = std::min((c.max_angle ? c.max_angle : 90) * kPi / 180, kPi / 2);
                double key = 96 / 255.0 * max;
                // With the speed model the peak is the table key itself, not a whole degree, so no
                // rounding is expected here.
                EXPECT_NEAR(peak, std::min(key, kPi / 4), 1e-6) << int(c.max_angle);
                EXPECT_NEAR(f(guest_spec_tyre(kSpec, 0) + 120 + 4 * 7), max, 1e-6);
            } else {
                // Compared by bits, because the cap is two float steps below the nearest float to
                // a quarter of pi and a tolerance of 1e-6 would hide that.
                EXPECT_EQ(bits_of(peak), c.expect_bits) << int(c.speed_model);
            }
        }
    }
}

TEST(CarTyreBuild, LoadScaling)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    world.set_wheel_layout(0, 4);
    // Wheels 0 and 1 are on the front axle, 2 and 3 on the rear, so each axle's sprung weight is
    // shared by two wheels.
    const uint8_t first[2] = {0, 2}, axle[4] = {0, 0, 1, 1};
    for (uint32_t a = 0; a < 2; a++)
        guest_write_u8(0x620478 + 12 + a, first[a]);
    for (uint32_t i = 0; i < 4; i++)
        guest_write_u8(0x620478 + 20 + i, axle[i]);
    for (const TyreBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
        six_blocks(1);
        b.records(kSpec, kParams, 0);
        guest_set(kSpec, SPEC_SPRUNG_AXLE_WEIGHT, 0, 7000.0f);
        guest_set(kSpec, SPEC_SPRUNG_AXLE_WEIGHT, 1, 6000.0f);
        guest_set(guest_spec_axle(kSpec, 0), AXLE_WHEEL_WEIGHT, 200.0f);
        guest_set(guest_spec_axle(kSpec, 1), AXLE_WHEEL_WEIGHT, 250.0f);
        guest_set(kSpec, SPEC_TYRE_WIDTH, 0, 0.2f);
        guest_set(kSpec, SPEC_TYRE_WIDTH, 1, 0.25f);
        // Scaling multiplies the base grip in place, so the values from before it have to be kept
        // for the comparison.
        std::vector<double> base(6);
        for (int k = 0; k < 6; k++)
            base[size_t(k)] = guest_get(guest_spec_tyre(kSpec, k), TYRE_BASE_GRIP);
        guest_set(guest_spec_tyre(kSpec, 2), TYRE_BASE_GRIP, 0.0f); /* 0: skipped */
        b.scale(kSpec, 0);
        /* load per width on the load table: keys 0, 9800, 19600, 39200 N/m */
        auto table = [](double x) {
            const double k[4] = {0, 9800, 19600, 39200}, v[4] = {1.2, 1.1, 1.0, 0.8};
            // Handles loads from the last key up first, which also keeps the search below from
            // running past the fourth key.
            if (x >= k[3])
                return v[3];
            int i = 1;
            while (x >= k[i])
                i++;
            return v[i - 1] + (x - k[i - 1]) * (v[i] - v[i - 1]) / (k[i] - k[i - 1]);
        };
        // A front wheel carries 7000 / 2 + 200 = 3700 N, or 18500 N/m on 0.2 m, for a factor of
        // about 1.011. A rear one carries 3250 N, or 13000 N/m on 0.25 m, for about 1.067.
        EXPECT_NEAR(guest_get(guest_spec_tyre(kSpec, 0), TYRE_BASE_GRIP), base[0] * table(3700 / 0.2), 1e-3);
        EXPECT_NEAR(guest_get(guest_spec_tyre(kSpec, 4), TYRE_BASE_GRIP), base[4] * table(3250 / 0.25), 1e-3);
        EXPECT_EQ(guest_get(guest_spec_tyre(kSpec, 2), TYRE_BASE_GRIP), 0.0f);
        /* the first surface factors of records 0 and 3 differ: 60 % of 100 and of 130 */
        EXPECT_EQ(guest_get(kSpec, SPEC_TYRES_DIFFER), 1);
        // Only factor 0 is made equal; factor 1 still differs, 0.61 against 0.793. The flag clears
        // all the same, so it rests on the first factor, and it is set anew even when just the
        // rear set is scaled.
        guest_set(guest_spec_tyre(kSpec, 3), TYRE_SURFACE_GRIP, 0, guest_get(guest_spec_tyre(kSpec, 0), TYRE_SURFACE_GRIP, 0));
        b.scale(kSpec, 2);
        EXPECT_EQ(guest_get(kSpec, SPEC_TYRES_DIFFER), 0);
    }
}

TEST(CarTyreBuild, CountsBeyondTheRecordsArrays)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const TyreBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
        six_blocks(1);
        for (int k = 0; k < 6; k++) {
            uint32_t block = guest_params_tyre_block(kParams, k);
            // Asks for 255 points in every table, far more than the arrays of a record can hold.
            for (uint32_t c = 8; c <= 12; c++)
                guest_write_u8(block + c, 255);
        }
        // Guard bytes behind the spec, laid before the build so that a write past its end changes
        // one of them.
        guest_fill(kSpec + GUEST_CAR_SPEC_SIZE, 0x5A, 4096);
        std::vector<uint8_t> map(48);
        b.records(kSpec, kParams, 0);
        // The map starts right behind the sixth record, so it is the first thing an overlong table
        // in record 5 would reach.
        guest_copy_out(map.data(), kSpec + 3992, map.size());
        for (uint32_t j = 0; j < 24; j++)
            EXPECT_EQ(map[j], j % 3) << "the tyre map behind the records stays";
        for (uint32_t at = 0; at < 4096; at++)
            ASSERT_EQ(guest_read_u8(kSpec + GUEST_CAR_SPEC_SIZE + at), 0x5A) << "past the spec at +" << at;
        uint32_t r = guest_spec_tyre(kSpec, 5);
        EXPECT_EQ(guest_read_i16(r + 108), 8);
        EXPECT_EQ(guest_read_i16(r + 188), 6);
        // The slip arrays have 12 slots, so the joined count stops at 12, one more than the 11
        // that two sides of six points need.
        EXPECT_EQ(guest_read_i16(r + 248), 12);
        EXPECT_EQ(guest_read_i16(r + 428), 4);
    }
}
