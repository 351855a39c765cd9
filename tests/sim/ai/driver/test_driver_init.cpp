/*
 * The computer drivers' state at race start: the AI settings from the
 * game's tuning bytes, the driver parameters from the course's records
 * and the driver's reset onto its first line, in both builds.
 */
#include "driver_test.h"

#include "sim/car/car_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One record takes 64 bytes, so class c has its record at kRecords + 64 * c.
const uint32_t kRecords = 0x1AE1000u; /* course records for classes 0 ... 3 */

// The offset is in bytes from the start of the settings block, not an index of floats.
float settings_f(uint32_t at) { return guest_read_f32(GUEST_AI_SETTINGS + at); }

TEST(DriverInit, SettingsFromTheTuningBytes)
{
    HostRoundToZero rz;
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        GuestWorld w(1);
        // Byte T[n] holds n + 1, so an expected value names its source: the 10.0 at +16 comes from
        // T[9], the 12 behind +24 from T[11].
        for (uint32_t n = 0; n < 96; n++)
            guest_write_u8(GUEST_AI_TUNING + n, (uint8_t)(n + 1));
        // With T[41] and T[42] at 0, T[40] alone must be enough to set the flag at +5.
        guest_write_u8(GUEST_AI_TUNING + 41, 0);
        guest_write_u8(GUEST_AI_TUNING + 42, 0);
        // A pattern over the whole block exposes a field the call fails to write. It is also why
        // the 0 expected at +3 proves a clear.
        guest_fill(GUEST_AI_SETTINGS, 0xAB, 356);
        b.init_settings(GUEST_AI_SETTINGS, GUEST_AI_TUNING);
        EXPECT_EQ(guest_read_u8(GUEST_AI_SETTINGS + 0), 1);
        EXPECT_EQ(guest_read_u8(GUEST_AI_SETTINGS + 2), 3);
        EXPECT_EQ(guest_read_u8(GUEST_AI_SETTINGS + 3), 0); /* cleared first */
        EXPECT_EQ(guest_read_u8(GUEST_AI_SETTINGS + 4), 37);
        // The flag is reduced to 0 or 1: T[40] holds 41, yet 1 is stored.
        EXPECT_EQ(guest_read_u8(GUEST_AI_SETTINGS + 5), 1); /* only T[40] set */
        EXPECT_EQ(guest_read_u8(GUEST_AI_SETTINGS + 10), 0);
        EXPECT_EQ(settings_f(16), 10.0f);
        /* bytes times the game's 0.099999994 and 0.0099999998, cut toward zero */
        EXPECT_EQ(settings_f(24), 12.0f * 0.099999994f);
        EXPECT_EQ(settings_f(68), 23.0f * 0.099999994f);
        EXPECT_EQ(settings_f(92), 29.0f * 0.0099999998f);
        EXPECT_EQ(settings_f(120), 44.0f * 0.099999994f);
        EXPECT_EQ(settings_f(136), 50.0f * 0.0099999998f);
        // The expectation spells out a division because multiplying by 0.0099999998 could give
        // another last bit, and the comparison is exact. The stored value is also negated.
        EXPECT_EQ(settings_f(156), -(60.0f / 100.0f)); /* "/ 100" divides */
        EXPECT_EQ(settings_f(244), 71.0f / 100.0f);
        /* tables over the block's own fields */
        EXPECT_EQ(guest_read_i16(GUEST_AI_SETTINGS + 172), 2);
        // A table header is a 16-bit count followed by two guest addresses at +4 and +8, the keys
        // first and then the values. Here two keys at +148 are followed directly by the values at
        // +156.
        EXPECT_EQ(guest_read_u32(GUEST_AI_SETTINGS + 176), GUEST_AI_SETTINGS + 148);
        EXPECT_EQ(guest_read_u32(GUEST_AI_SETTINGS + 180), GUEST_AI_SETTINGS + 156);
        EXPECT_EQ(guest_read_u32(GUEST_AI_SETTINGS + 236), GUEST_AI_SETTINGS + 196);
        EXPECT_EQ(guest_read_u32(GUEST_AI_SETTINGS + 240), GUEST_AI_SETTINGS + 212);
        /* T[71] = 72 points of table E: room for 12 */
        EXPECT_EQ(guest_read_i16(GUEST_AI_SETTINGS + 344), 12);
        // Twelve floats take 48 bytes: keys fill +248 to +295, values +296 to +343, and the header
        // starts at +344. A thirteenth key would land on the first value and a thirteenth value on
        // the header. The last key is T[83], the last value T[95].
        EXPECT_EQ(settings_f(248 + 44), 84.0f / 100.0f);
        EXPECT_EQ(settings_f(296 + 44), 96.0f / 100.0f);
        // The first key is T[72], 73 / 100, so 0.50 lies before the table and gets the first value
        // unextrapolated, T[84] or 85 / 100.
        EXPECT_EQ(sim_math_table_interp_nf(GUEST_AI_SETTINGS + 344, 0.50f), 85.0f / 100.0f); /* below the first key */

        /* flags off: the gated fields are 0 */
        guest_write_u8(GUEST_AI_TUNING + 40, 0);
        // The block is not refilled before the second call. Fields such as +120 and +136 still
        // hold nonzero results from the first one, so they must be written as 0 and not merely
        // skipped.
        guest_write_u8(GUEST_AI_TUNING + 48, 0);
        b.init_settings(GUEST_AI_SETTINGS, GUEST_AI_TUNING);
        EXPECT_EQ(guest_read_u8(GUEST_AI_SETTINGS + 5), 0);
        for (uint32_t at : {120u, 124u, 128u, 132u, 136u, 140u})
            EXPECT_EQ(settings_f(at), 0.0f) << at;
    }
}

// A count byte of 200 would run far past the twelve slots if it were used as it stands, so this
// checks both the clamped table and the memory behind the block.
TEST(DriverInit, LyingTableCountStaysInTheBlock)
{
    HostRoundToZero rz;
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        GuestWorld w(1);
        for (uint32_t n = 0; n < 256; n++)
            guest_write_u8(GUEST_AI_TUNING + n, 0x11);
        guest_write_u8(GUEST_AI_TUNING + 71, 200);
        // The span is 184 bytes. Both copies start 12 bytes into it and take 172, which ends
        // exactly at 0x624060; the last 12 bytes of both vectors stay zero and compare equal.
        std::vector<uint8_t> before(0x624060 - 0x623FA8), after(before.size());
        /* the header of table E itself, the tuning bytes, the start kinds and the alternatives */
        guest_fill(0x623FB4, 0x77, 4);
        // Taken after the tuning bytes are set up, so a difference later can come only from the
        // call.
        guest_copy_out(before.data(), 0x623FB4, before.size() - 12);
        b.init_settings(GUEST_AI_SETTINGS, GUEST_AI_TUNING);
        guest_copy_out(after.data(), 0x623FB4, after.size() - 12);
        EXPECT_EQ(before, after);
        EXPECT_EQ(guest_read_i16(GUEST_AI_SETTINGS + 344), 12);
        EXPECT_EQ(guest_read_u32(GUEST_AI_SETTINGS + 348), GUEST_AI_SETTINGS + 248);
        // Each tuning byte other than the count is 0x11, or 17, so a filled slot reads 0.17.
        EXPECT_EQ(settings_f(248 + 44), 17.0f / 100.0f); /* the twelfth key */
    }
}

struct ParamsWorld : DriverWorld {
    ParamsWorld() : DriverWorld(100.0f, 6)
    {
        // Null pointers mean that a class has no record of its own. A test adds the ones it needs
        // through class_record, and the others fall back to a default.
        for (uint32_t c = 0; c < 4; c++)
            guest_write_u32(world.course + 160 + 4 * c, 0);
        guest_write_f32(GUEST_AI_SETTINGS + 244, 0.5f);
    }
    /* A record of bytes (rest 0) for class c, or the default at `at`. */
    void record(uint32_t at, const std::map<int, uint8_t> &bytes)
    {
        // Clearing first makes an unnamed byte 0, which several parameters take as "not given".
        guest_fill(at, 0, 64);
        for (auto [n, v] : bytes)
            guest_write_u8(at + (uint32_t)n, v);
    }
    // Stores the record and also enters its address in the course's table. The table has slots for
    // classes 0 to 3, so c must stay below 4.
    void class_record(uint32_t c, const std::map<int, uint8_t> &bytes)
    {
        uint32_t at = kRecords + 64 * c;
        record(at, bytes);
        guest_write_u32(world.course + 160 + 4 * c, at);
    }
    // The parameter blocks lie in the race state, 212 bytes for each port, and not in the driver
    // record.
    float p(int port, uint32_t at) { return guest_read_f32(world.race + RACE_DRIVER_PARAMS_AT + 212 * port + at); }
    uint8_t pb(int port, uint32_t at) { return guest_read_u8(world.race + RACE_DRIVER_PARAMS_AT + 212 * port + at); }
};

TEST(DriverInit, CarParamsFromTheCoursesRecord)
{
    HostRoundToZero rz;
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        ParamsWorld w;
        w.class_record(1, {{0, 80}, {2, 90}, {3, 20}, {6, 50}, {16, 9}, {17, 30}, {18, 0}, {19, 0x93}, {9, 5},
                           {21, 7}, {24, 100}, {27, ' '}, {28, 10}, {29, 36}, {32, 90}, {33, 100}, {34, 0}});
        // The share for class 1; the index is 32 plus the class.
        guest_write_u8(GUEST_AI_TUNING + 32 + 1, 50);
        uint32_t d = w.driver(3);
        // A value other than the expected 1.0, so that the reset of the pace is visible.
        guest_set(d, DRIVER_PACE, 3.0f);
        b.init_car_params(d, 1, 0);
        EXPECT_EQ(w.p(3, 0), 80.0f * 0.0099999998f * 0.5f);
        EXPECT_EQ(w.p(3, 8), -10.0f * 0.27777776f);
        EXPECT_EQ(w.p(3, 12), 100.0f * 0.0099999998f);
        EXPECT_EQ(w.p(3, 24), 1.0f / (100.0f * 0.27777776f));
        EXPECT_FLOAT_EQ(w.p(3, 96), 1.5707961f); /* 90 degrees a second */
        // A zero byte selects a default here and not a speed of zero: 80 x 0.27777776 is about
        // 22.22.
        EXPECT_EQ(w.p(3, 100), 22.222219f);        /* R[18] 0: 80 km/h */
        EXPECT_EQ(guest_read_i32(w.world.race + RACE_DRIVER_PARAMS_AT + 212 * 3 + 104), 300);
        EXPECT_EQ(w.p(3, 108), 1.0f);
        EXPECT_EQ(w.p(3, 80), 1.0f); /* R[24] 100 */
        /* R[19] = 0x93: bits 0, 1, 4, 7 */
        const uint8_t bits[8] = {1, 1, 0, 0, 1, 0, 0, 1};
        for (uint32_t i = 0; i < 4; i++) {
            EXPECT_EQ(w.pb(3, 48 + i), bits[i]) << i;
            EXPECT_EQ(w.pb(3, 64 + i), bits[4 + i]) << i;
        }
        EXPECT_EQ(w.pb(3, 84), 1); /* +48 set and +36 nonzero */
        EXPECT_EQ(w.pb(3, 85), 0); /* +44 is 0 */
        EXPECT_EQ(w.pb(3, 86), 1);
        EXPECT_EQ(w.pb(3, 87), 0); /* +66, +67 clear */
        EXPECT_EQ(w.pb(3, 120), 1);
        EXPECT_EQ(w.p(3, 124), 10.0f * 0.017453290f);
        // 36 km/h is about 10 metres a second, and the share of 50 percent leaves about 5.
        EXPECT_EQ(w.p(3, 128), (36.0f * 0.27777776f) * 0.5f); /* the class share 50 */
        EXPECT_EQ(w.p(3, 168), 0.9f);
        // A 0 in R[34] keeps the factor at 1.0; read as a percentage it would wipe the factor out.
        EXPECT_EQ(w.p(3, 172), 1.0f); /* 100 and 0 keep 1.0 */
        EXPECT_EQ(w.p(3, 176), 1.0f);
        EXPECT_EQ(guest_get(d, DRIVER_PACE), 1.0f);
        EXPECT_EQ(guest_get(d, DRIVER_BRAKING), 1.0f);
        EXPECT_EQ(guest_get(d, DRIVER_TRAFFIC), 1.0f);
    }
}

TEST(DriverInit, RecordChoice)
{
    HostRoundToZero rz;
    // Each record carries a different R[1], so the value at +4 tells which one was used. A class's
    // own record comes before the defaults; among the defaults, race kinds 0 and 255 take the one
    // at 0x623DC0, kinds 2 and 3 the one at 0x623E00.
    struct Case {
        const char *what;
        uint32_t car_class;
        int race_kind;
        bool own_record;   /* class 1's record (R[1] 11) or class 0's (22) exist */
        float expect;      /* +4 = R[1] x 0.01 */
    } cases[] = {
        {"the class's own record", 1, 0, true, 11},
        {"class 5 takes class 0's", 5, 0, true, 22},
        {"no record: the default", 2, 0, true, 33},
        {"no record on rough ground", 2, 3, true, 44},
        {"race kind 255 counts as 0", 2, 255, true, 33},
        {"race kind 2", 3, 2, true, 44},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            ParamsWorld w;
            w.class_record(1, {{1, 11}, {24, 50}, {27, 'x'}, {32, 90}});
            w.class_record(0, {{1, 22}});
            w.record(0x623DC0, {{1, 33}});
            w.record(0x623E00, {{1, 44}});
            b.init_car_params(w.driver(0), c.car_class, c.race_kind);
            EXPECT_EQ(w.p(0, 4), c.expect * 0.0099999998f);
            if (c.expect == 11) {
                EXPECT_EQ(w.p(0, 80), 50.0f * 0.0099999998f);
                // R[32] is 90 in this record but has no effect, since the factor is read only when
                // byte 27 is a space.
                EXPECT_EQ(w.p(0, 168), 1.0f); /* byte 27 not a space */
            } else {
                EXPECT_EQ(w.p(0, 80), 1.0f); /* R[24] 0 */
            }
        }
}

TEST(DriverInit, DriverResetAndFirstLine)
{
    HostRoundToZero rz;
    // An opponent's seed is its port plus one, and the human car in port 4 gets the same number as
    // port 0. Port 1 ends at 908 when no segment is entered and at 19294 when one is, so the
    // number also shows whether the second step took place.
    struct Case {
        const char *what;
        uint8_t control;
        int port, kind;
        std::vector<int> lines;
        uint16_t random; /* the seed stepped once, and once more by entering the first segment */
        uint8_t line;
    } cases[] = {
        {"an opponent in port 2 seeds 3", 2, 2, 6, {6}, 18030 /* 17747 */, 6},
        {"an opponent in port 0 seeds 1", 2, 0, 6, {6}, 14666 /* 16838 */, 6},
        {"a human car seeds 1", 0, 4, 6, {6}, 14666, 6},
        {"a kind whose row names no line: row 6", 2, 5, 3, {1}, 26023 /* 2726 */, 1},
        {"no line at all: 255, no segment entered", 2, 1, 3, {}, 908, 255},
        {"the nearest start line", 2, 1, -1, {2, 6}, 19294 /* 908 */, 2},
        {"no start kind near: line 6", 2, 1, -1, {6}, 19294, 6},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriverWorld w(1000.0f, 6);
            DriverWorld::set_plain_alternatives();
            // Kind -1 asks for a search among these start kinds. Only 2 can match, because no case
            // adds a line of kind 9.
            guest_write_i32(GUEST_START_LINE_KINDS, 2);
            guest_write_i32(GUEST_START_LINE_KINDS + 4, 9);
            guest_write_i32(GUEST_START_LINE_KINDS + 8, 9);
            for (int k : c.lines)
                w.add_line(k, straight_line({0, 300, 600}));
            uint32_t car = w.car(c.port), d = w.driver(c.port);
            guest_set(car, CAR_CONTROL_KIND, c.control);
            guest_set(guest_car_spec(car), SPEC_TOP_SPEED, 60.0f);
            // 400 lies between the points at 300 and 600, hence the expected segment 2.
            guest_set(car, CAR_DISTANCE, 400.0f);
            guest_set(car, CAR_POSITION, 0, 400.0f);
            guest_set(car, CAR_POSITION, 1, c.line == 2 ? 0.0f : 500.0f);
            // Covers bytes 24 to 107 of the driver. Values expected in that range must come from
            // the reset, and a segment still at 0x33 shows that none was entered.
            guest_fill(d + 24, 0x33, 84);
            b.init_driver(d, c.kind);
            EXPECT_EQ(guest_get(d, DRIVER_RANDOM), c.random);
            EXPECT_EQ(guest_get(d, DRIVER_LINE_KIND), c.line);
            // With both kinds equal and the blend at 0, the driver starts without a line change
            // under way.
            EXPECT_EQ(guest_get(d, DRIVER_PREVIOUS_KIND), c.line);
            EXPECT_EQ(guest_get(d, DRIVER_BLEND), 0.0f);
            EXPECT_EQ(guest_get(d, DRIVER_SEGMENT), c.line == 255 ? 0x33 : 2);
            EXPECT_EQ(guest_get(d, DRIVER_TARGET_SPEED), 60.0f);
            EXPECT_EQ(guest_read_u32(d + 120), 0xFFFFFFFFu);
            EXPECT_EQ(guest_read_u32(d + 180), 0xFFFFFFFFu);
            EXPECT_EQ(guest_read_f32(d + 100), -1000.0f);
            EXPECT_EQ(guest_read_u8(d + 64), 255);
            EXPECT_EQ(guest_read_u8(d + 26), 0);
            EXPECT_EQ(guest_read_u64(d + 72), 0u);
        }
}

} // namespace
