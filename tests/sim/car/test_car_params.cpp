/*
 * The parameter block from a setup slot and spec-database rows: every
 * destination against its source (rows of distinct bytes, read through
 * the disc's spec database and through the fake one), level values,
 * percent scaling, the buffer that keeps a missing row's predecessor,
 * optional parts left out, special categories and hostile input.
 */
#include "sim/car/car.h"
#include "sim/car/car_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_car.h"

namespace {

const uint32_t kSlot = 0x1E00000, kParams = 0x1E01000;

// The numbers are part of the data: a spec code carries the kind in its upper 32 bits and the row
// id in its lower, so 0x0000000C7FFFFFFF asks for an ENGINE row. They also serve as keys of
// TestCar::row, so they cannot be renumbered freely.
enum Kind : uint32_t {
    CAR = 0, BRAKE = 1, BRAKECONTROLLER = 2, SUSPENSION = 3, ASCC = 4, TCSC = 5, CHASSIS = 6, RACINGMODIFY = 7,
    LIGHTWEIGHT = 8, STEER = 9, DRIVETRAIN = 10, GEAR = 11, ENGINE = 12, NATUNE = 13, TURBINEKIT = 14,
    PORTPOLISH = 15, ENGINEBALANCE = 16, DISPLACEMENT = 17, COMPUTER = 18, INTERCOOLER = 19, MUFFLER = 20,
    CLUTCH = 21, FLYWHEEL = 22, PROPELLERSHAFT = 23, LSD = 24, FRONTTIRE = 25, REARTIRE = 26, NOS = 27,
    SUPERCHARGER = 28, WING = 30, TIRESIZE = 31, TIRECOMPOUND = 32, TIREFORCEVOL = 33, VARIATION = 41,
};

/* Slot offset of each part kind's code. */
const std::map<uint32_t, uint32_t> kPartCode = {
    {BRAKE, 32}, {BRAKECONTROLLER, 40}, {CHASSIS, 48}, {ENGINE, 56}, {DRIVETRAIN, 64}, {GEAR, 72},
    {SUSPENSION, 80}, {LSD, 88}, {FRONTTIRE, 96}, {REARTIRE, 104}, {STEER, 112}, {LIGHTWEIGHT, 120},
    {RACINGMODIFY, 128}, {PORTPOLISH, 136}, {ENGINEBALANCE, 144}, {DISPLACEMENT, 152}, {COMPUTER, 160},
    {NATUNE, 168}, {TURBINEKIT, 176}, {FLYWHEEL, 184}, {CLUTCH, 192}, {PROPELLERSHAFT, 200}, {MUFFLER, 208},
    {INTERCOOLER, 216}, {ASCC, 224}, {TCSC, 232}, {NOS, 248}, {WING, 256}, {SUPERCHARGER, 264},
};

// These store in host byte order, while u16() and expected_block put words together low byte
// first; the two agree on a little-endian host. memcpy also lets the offset be unaligned.
void put_u64(std::vector<uint8_t> &row, size_t at, uint64_t v) { std::memcpy(row.data() + at, &v, 8); }
void put_u32(std::vector<uint8_t> &row, size_t at, uint32_t v) { std::memcpy(row.data() + at, &v, 4); }
void put_f32(std::vector<uint8_t> &row, size_t at, float v) { std::memcpy(row.data() + at, &v, 4); }

/* One car: every part's row of distinct bytes (each kind its own seed),
 * the tyre rows holding the codes of their size and grip rows, three
 * colour variations; the slot's settings distinct too. */
struct TestCar {
    // The two key ranges must not meet: a plain kind is below 100, while compound row 4 has key
    // 3204. The constructor splits the key again into kind and id when it registers the rows.
    std::map<uint32_t, std::vector<uint8_t>> row; /* by kind; tyre sub-rows by kind * 100 + id */
    std::vector<uint8_t> variation[3];
    std::vector<uint8_t> slot;
    FixtureCarRows rows;

    // The order matters: pattern rows first, then the bytes that steer a branch, then the
    // registration in `rows`, and the slot last. expected_block reads `row` while the code under
    // test reads `rows`, so a byte changed in only one of them makes the two disagree.
    TestCar()
    {
        // Each kind has its own seed, so a byte fetched from the wrong row or the wrong offset
        // shows up as a mismatch.
        for (const auto &[kind, code] : kPartCode)
            row[kind] = fixture_car_pattern_row(128, 17 * kind + 1);
        row[CAR] = fixture_car_pattern_row(128, 250);
        // From here on, pattern bytes that choose a branch or a count are replaced by known
        // values; expected_block has the outcomes written in, such as five gears and ten curve
        // points.
        row[CAR][19] = 1;  /* category: none of the special ones */
        row[CAR][17] = 3;  /* drive kind from the muffler */
        row[MUFFLER][6] = 9;
        row[ENGINE][84] = 10; /* curve points in use */
        row[GEAR][36] = 5;    /* gears */
        for (int axle = 0; axle < 2; axle++) {
            std::vector<uint8_t> &t = row[FRONTTIRE + uint32_t(axle)];
            // A tyre row starts with eight-byte codes: its size row at 0, three compound rows from
            // 8 and three force rows from 32. The front axle uses ids 1 to 3 and the rear 4 to 6,
            // so all six tyre blocks have different sources.
            put_u64(t, 0, fixture_spec_code(TIRESIZE, 1 + uint32_t(axle)));
            for (uint32_t k = 0; k < 3; k++) {
                uint32_t id = 1 + 3 * uint32_t(axle) + k;
                put_u64(t, 8 + 8 * k, fixture_spec_code(TIRECOMPOUND, id));
                put_u64(t, 32 + 8 * k, fixture_spec_code(TIREFORCEVOL, id));
                row[TIRECOMPOUND * 100 + id] = fixture_car_pattern_row(96, 7 * id + 3);
                row[TIREFORCEVOL * 100 + id] = fixture_car_pattern_row(24, 11 * id + 5);
            }
            row[TIRESIZE * 100 + 1 + uint32_t(axle)] = fixture_car_pattern_row(8, 40 + uint32_t(axle));
        }
        row[FRONTTIRE][58] = 7;  /* a kind whose grip-angle bytes the chassis carries */
        row[REARTIRE][56] = 12; /* and one whose it does not */
        // All three rows are registered under the same id 7, so the slot's colour picks among them
        // by their order. The values step by 1 from row to row and have fractions, which shows
        // both which row was read and that the conversion truncates.
        for (int n = 0; n < 3; n++) {
            variation[n] = std::vector<uint8_t>(40, 0);
            put_u32(variation[n], 4, uint32_t(n + 1));
            put_f32(variation[n], 16, 1300.75f + float(n));
            put_f32(variation[n], 20, 1795.5f + float(n));
            put_f32(variation[n], 24, 2100.25f + float(n));
            put_f32(variation[n], 28, 2200.0f + float(n));
            put_f32(variation[n], 32, 0.3456f + float(n));
        }

        // Part rows get the id 100 + kind, the same id the slot's codes are built from below; tyre
        // sub-rows keep the small ids written into the tyre rows.
        for (auto &[key, bytes] : row)
            rows.add(key < 100 ? key : key / 100, key < 100 ? 100 + key : key % 100, bytes);
        for (auto &v : variation)
            rows.add(VARIATION, 7, v);

        slot.assign(GUEST_CAR_SETUP_SIZE, 0);
        // A step of 5 gives neighbouring settings different values. The sum wraps at 256: at 343
        // it is 5 * 343 + 77 = 1792 = 7 * 256, which is the zero replaced below.
        for (uint32_t i = 272; i < GUEST_CAR_SETUP_SIZE; i++)
            slot[i] = uint8_t(5 * i + 77);
        slot[350] = slot[351] = 0; /* no engine override */
        slot[343] = 3;             /* the pattern's one zero: an aid level that masks */
        put_u64(slot, 0, fixture_spec_code(CAR, 100));
        put_u64(slot, 16, fixture_spec_code(VARIATION, 7));
        slot[24] = 1; /* the second colour */
        // Every eight-byte code from 32 to 264 is first set to none, so offset 240, which
        // kPartCode does not list, holds no part rather than code 0.
        for (uint32_t c = 32; c <= 264; c += 8)
            put_u64(slot, c, SPEC_CODE_NONE);
        for (const auto &[kind, code] : kPartCode)
            put_u64(slot, code, fixture_spec_code(kind, 100 + kind));
    }

    // Needs a live GuestWorld. It rewrites the whole slot, so a test must make its own slot
    // changes after this call, and calling it again undoes them.
    void write_slot() const { guest_copy_in(kSlot, slot.data(), slot.size()); }

    uint32_t u16(uint32_t kind, uint32_t i) const { return row.at(kind)[i] | row.at(kind)[i + 1] << 8; }
    uint8_t r(uint32_t kind, uint32_t i) const { return row.at(kind)[i]; }
    uint8_t s(uint32_t i) const { return slot[i]; }
};

// A separate statement of the level rule that the block is checked against. Levels 1 to count
// spread evenly from lo to hi: count 5, lo 10, hi 30 and level 3 give 10 + 2 * 20 / 4 = 20. The
// arithmetic is signed, so hi may lie below lo, and only the low 8 bits of the result are kept.
uint8_t level(uint8_t count, uint8_t lo, uint8_t hi, uint8_t l, bool guarded)
{
    // Also keeps the division below from dividing by zero when the count is 1.
    if (count < 2)
        return lo;
    // An unguarded level 0 lands one step before lo: with count 5, lo 10 and hi 30 it gives 10 -
    // 20 / 4 = 5. A guarded one counts as level 1 and gives lo.
    int lv = (guarded && l == 0) ? 1 : l;
    return uint8_t(lo + ((lv - 1) * (hi - lo)) / (count - 1));
}

/* The block the rows and slot make, destination by destination. */
std::vector<uint8_t> expected_block(const TestCar &c)
{
    // Bytes that nothing below sets are expected to be zero. Many later steps read back what
    // earlier ones stored in `e`, so the statements cannot be reordered at will.
    std::vector<uint8_t> e(GUEST_CAR_PARAMS_SIZE, 0);
    auto b = [&](uint32_t at, uint32_t v) { e[at] = uint8_t(v); };
    auto w = [&](uint32_t at, uint32_t v) {
        e[at] = uint8_t(v);
        e[at + 1] = uint8_t(v >> 8);
    };
    auto rw = [&](uint32_t at) { return uint32_t(e[at] | e[at + 1] << 8); };
    auto si16 = [&](uint32_t at) { return int32_t(int16_t(rw(at))); };
    // Scaling works on the value already in the block and drops the fraction each time, so two
    // percentages applied in turn can differ from their product applied once: 1000 at 105 and then
    // 103 percent gives 1050, then 1081.
    auto scale_u16 = [&](uint32_t at, uint32_t p) { w(at, (p * rw(at)) / 100); };
    // The stored word is read as signed here, and the divisor tells percent (100) from tenths of a
    // percent (1000).
    auto scale_i16 = [&](uint32_t at, uint32_t p, int32_t d) { w(at, uint32_t((int32_t(p) * si16(at)) / d)); };
    auto scale_u8 = [&](uint32_t at, uint32_t p) { b(at, (p * e[at]) / 100); };
    // One part's contribution to the power pair: its first word scales the 16-bit value at 266 and
    // its second the byte at 268, each cut to its width before the next part multiplies it.
    auto power = [&](uint32_t kind, uint32_t x, uint32_t y) {
        w(266, (c.u16(kind, x) * rw(266)) / 100);
        b(268, (c.u16(kind, y) * e[268]) / 100);
    };
    // The slot asks for colour 1, so the dimensions come from the second of the three variation
    // rows.
    const std::vector<uint8_t> &var = c.variation[1];
    auto vf = [&](uint32_t at) {
        float f;
        std::memcpy(&f, var.data() + at, 4);
        return f;
    };

    b(0, 2);
    b(1, c.r(CAR, 19));
    b(2, c.r(CHASSIS, 31));
    b(4, c.r(CAR, 20));
    b(5, c.s(347));
    b(6, c.s(348));
    b(7, c.s(355));
    b(8, c.s(354));
    w(16, c.u16(CHASSIS, 0));
    // The dimensions are floats in the row and are cut toward zero: the width at 22 comes from
    // 1796.5 and is stored as 1796.
    w(18, uint32_t(int32_t(vf(24))));
    w(20, uint32_t(int32_t(vf(28))));
    w(22, uint32_t(int32_t(vf(20))));
    w(24, uint32_t(int32_t(vf(16))));
    w(26, c.u16(CHASSIS, 4));
    w(28, c.u16(RACINGMODIFY, 2));
    w(30, c.u16(RACINGMODIFY, 4));
    w(32, c.u16(CHASSIS, 6));
    // The chassis value is scaled here in tenths of a percent by two parts in turn, whereas the
    // same chassis word goes unscaled to 58 further down.
    scale_i16(32, c.u16(LIGHTWEIGHT, 0), 1000);
    scale_i16(32, c.u16(RACINGMODIFY, 0), 1000);
    b(34, c.r(CHASSIS, 28));
    b(36, c.r(CHASSIS, 29));
    scale_u8(36, c.r(LIGHTWEIGHT, 5));
    scale_u8(36, c.r(RACINGMODIFY, 23));
    // Both bytes derive from 36 after its two scalings, so they have to follow them. This test
    // leaves the game's percentage at 0x620E15 unwritten and expects a plain copy at 37;
    // SlotSettingsThatSwitchFields covers a percentage of 50.
    b(37, e[36]);
    b(38, e[36] >> 1);
    b(39, c.r(CHASSIS, 30));
    b(40, c.r(STEER, 37));
    // The sum is kept modulo 256, so a chassis byte of 200 would give 324 - 256 = 68.
    b(42, c.r(CHASSIS, 14) + 124);
    b(43, c.r(CHASSIS, 16) + 124);
    for (uint32_t i = 0; i < 4; i++)
        w(48 + 2 * i, c.u16(CHASSIS, 18 + 2 * i));
    b(56, c.s(360) + c.r(CHASSIS, 34));
    b(57, c.s(360) + c.r(CHASSIS, 35));
    w(58, c.u16(CHASSIS, 6));
    w(64, uint32_t(int32_t(vf(32) * 10000.0f)));
    b(66, c.r(RACINGMODIFY, 12));
    b(67, c.s(305));
    b(68, c.s(306));
    for (uint32_t i = 0; i < 5; i++)
        b(76 + i, c.r(RACINGMODIFY, 24 + i));
    b(88, c.s(322));
    b(89, level(c.r(SUSPENSION, 102), c.r(SUSPENSION, 103), c.r(SUSPENSION, 104), c.s(334), false));
    b(90, c.r(SUSPENSION, 60));
    b(91, c.r(SUSPENSION, 100));
    b(92, c.r(SUSPENSION, 64));
    b(94, c.r(SUSPENSION, 66));
    b(96, c.r(SUSPENSION, 68));
    b(98, c.r(SUSPENSION, 70));
    // Pairs of fields share one count byte (72, and 79 below) but have their own ends. Settings
    // 326 and 327 each drive two fields, so a change to 326 moves both 93 and 97.
    b(93, level(c.r(SUSPENSION, 72), c.r(SUSPENSION, 73), c.r(SUSPENSION, 74), c.s(326), false));
    b(95, level(c.r(SUSPENSION, 72), c.r(SUSPENSION, 76), c.r(SUSPENSION, 77), c.s(327), false));
    b(97, level(c.r(SUSPENSION, 79), c.r(SUSPENSION, 80), c.r(SUSPENSION, 81), c.s(326), false));
    b(99, level(c.r(SUSPENSION, 79), c.r(SUSPENSION, 83), c.r(SUSPENSION, 84), c.s(327), false));
    b(101, c.r(SUSPENSION, 62));
    w(102, c.r(SUSPENSION, 47));
    // The second suspension set starts here, 24 bytes after the first: 88 matches 112, and 102
    // matches 126. Unlike the first set, its last four level fields each have a setting of their
    // own, 330 to 333.
    b(112, c.s(323));
    b(113, level(c.r(SUSPENSION, 106), c.r(SUSPENSION, 107), c.r(SUSPENSION, 108), c.s(335), false));
    b(114, c.r(SUSPENSION, 61));
    b(115, c.r(SUSPENSION, 101));
    b(116, c.r(SUSPENSION, 65));
    b(118, c.r(SUSPENSION, 67));
    b(120, c.r(SUSPENSION, 69));
    b(122, c.r(SUSPENSION, 71));
    b(117, level(c.r(SUSPENSION, 86), c.r(SUSPENSION, 87), c.r(SUSPENSION, 88), c.s(330), false));
    b(119, level(c.r(SUSPENSION, 86), c.r(SUSPENSION, 90), c.r(SUSPENSION, 91), c.s(331), false));
    b(121, level(c.r(SUSPENSION, 93), c.r(SUSPENSION, 94), c.r(SUSPENSION, 95), c.s(332), false));
    b(123, level(c.r(SUSPENSION, 93), c.r(SUSPENSION, 97), c.r(SUSPENSION, 98), c.s(333), false));
    b(125, c.r(SUSPENSION, 63));
    w(126, c.r(SUSPENSION, 48));
    b(136, c.s(313));
    b(137, c.s(314));
    b(140, c.s(324));
    b(141, c.s(325));
    b(142, c.s(320));
    b(143, c.s(321));
    b(144, c.r(SUSPENSION, 21));
    b(145, c.r(SUSPENSION, 22));
    b(146, c.r(SUSPENSION, 45));
    b(147, c.r(SUSPENSION, 46));
    b(148, c.r(SUSPENSION, 49));
    b(149, c.r(SUSPENSION, 50));
    for (uint32_t i = 0; i < 4; i++)
        b(150 + i, c.r(RACINGMODIFY, 19 + i));
    w(154, c.s(316) | c.s(317) << 8);
    w(156, c.s(318) | c.s(319) << 8);
    b(168, c.r(SUSPENSION, 110));
    w(184, c.u16(DRIVETRAIN, 0));
    w(186, c.u16(DRIVETRAIN, 2));
    w(372, c.u16(DRIVETRAIN, 4));
    w(374, c.u16(DRIVETRAIN, 6));
    w(356, c.u16(DRIVETRAIN, 8));
    w(358, c.u16(DRIVETRAIN, 10));
    // The flywheel is applied before the clutch, and the propeller shaft after both. Each step
    // truncates, so another order could change the last digit.
    for (uint32_t kind : {FLYWHEEL, CLUTCH}) {
        scale_u16(186, c.r(kind, 4));
        scale_u16(184, c.r(kind, 3));
        scale_i16(372, c.r(kind, 5), 100);
        scale_i16(374, c.r(kind, 6), 100);
    }
    scale_u16(186, c.r(PROPELLERSHAFT, 3));
    scale_i16(372, c.r(PROPELLERSHAFT, 4), 100);
    scale_i16(374, c.r(PROPELLERSHAFT, 5), 100);
    scale_i16(356, c.r(PROPELLERSHAFT, 6), 100);
    scale_i16(358, c.r(PROPELLERSHAFT, 7), 100);
    b(188, c.r(ENGINE, 82));
    // Four parts add to this byte, and the sum wraps at 256 as the block's byte does.
    b(189, c.r(ENGINE, 81) + c.r(ENGINEBALANCE, 8) + c.r(NATUNE, 10) + c.r(TURBINEKIT, 16));
    b(190, c.r(ENGINE, 80) + c.r(TURBINEKIT, 17));
    b(191, 10);
    // Of 24 curve points the first 16 are the engine's curve, with ten in use here; points 10 to
    // 15 are voided as speed 255 and torque 0. The last eight come from the row whatever the count
    // is and get no addition from the balance and tuning parts.
    for (uint32_t i = 0; i < 24; i++) {
        uint32_t add = i < 16 ? c.r(ENGINEBALANCE, 7) + c.r(NATUNE, 9) : 0;
        bool void_point = i >= 10 && i < 16;
        b(192 + i, void_point ? 255 : c.r(ENGINE, 85 + i) + add);
        w(216 + 2 * i, void_point ? 0 : c.u16(ENGINE, 30 + 2 * i));
    }
    w(264, c.r(ENGINE, 111) * 10);
    // The power pair starts at 1000 and 100, and nine parts then multiply it one after another,
    // truncating each time, so the calls below keep a fixed order.
    w(266, 1000);
    b(268, 100);
    power(PORTPOLISH, 0, 2);
    power(ENGINEBALANCE, 0, 2);
    power(DISPLACEMENT, 0, 2);
    power(COMPUTER, 0, 2);
    power(NATUNE, 4, 6);
    power(TURBINEKIT, 4, 6);
    power(MUFFLER, 0, 2);
    power(INTERCOOLER, 0, 2);
    power(SUPERCHARGER, 0, 2);
    b(272, c.r(ENGINE, 109));
    b(273, c.r(ENGINE, 110));
    b(275, c.r(TURBINEKIT, 9));
    b(278, c.s(308));
    b(279, c.s(311));
    b(280, c.s(307));
    b(281, c.s(310));
    b(282, c.s(309));
    b(283, c.s(312));
    b(285, c.s(359));
    w(286, c.u16(NOS, 0));
    b(288, 1); /* car byte 17 = 3 and a muffler whose byte 6 is set */
    b(296, c.r(DRIVETRAIN, 16));
    b(297, c.r(DRIVETRAIN, 17));
    b(298, c.r(DRIVETRAIN, 20));
    // Entry 0 and gears 1 to 5 come from the slot, entries 6 to 11 are voided as 0xFFFF, and entry
    // 12 is copied whatever the gear count.
    for (uint32_t i = 0; i < 13; i++)
        w(312 + 2 * i, i >= 6 && i < 12 ? 0xFFFF : uint32_t(c.s(272 + 2 * i) | c.s(273 + 2 * i) << 8));
    w(338, c.u16(GEAR, 30));
    b(340, c.r(GEAR, 41));
    b(341, 5);
    b(343, c.s(298));
    b(344, c.r(GEAR, 35));
    b(352, c.r(ENGINE, 83));
    b(353, c.r(CLUTCH, 7));
    b(360, c.r(LSD, 3));
    b(361, c.r(LSD, 15));
    for (uint32_t i = 0; i < 6; i++)
        b(362 + i, c.s(336 + i));
    for (uint32_t i = 0; i < 3; i++)
        b(376 + i, c.r(BRAKE, 3 + i));
    b(384, 6);
    b(385, 6);
    b(386, 6);
    // The three steering tables do not keep their order: the block's second table comes from the
    // row's third (25 on) and its third from the row's second (13 on).
    for (uint32_t i = 0; i < 12; i++) {
        b(388 + i, c.r(STEER, 1 + i));
        b(400 + i, c.r(STEER, 25 + i));
        b(412 + i, c.r(STEER, 13 + i));
    }
    b(424, level(c.r(BRAKECONTROLLER, 3), c.r(BRAKECONTROLLER, 4), c.r(BRAKECONTROLLER, 5), c.s(303), false));
    b(425, level(c.r(BRAKECONTROLLER, 7), c.r(BRAKECONTROLLER, 8), c.r(BRAKECONTROLLER, 9), c.s(304), false));
    b(426, 140);
    b(427, 100);
    // Four two-bit fields packed into one byte, from ASCC byte 20 at the top to byte 3 at the
    // bottom. Byte 20 is not masked first; the cast to 8 bits drops what the shift pushes out.
    uint8_t bits = uint8_t((c.r(ASCC, 20) << 6) | ((c.r(ASCC, 14) & 3) << 4) | ((c.r(ASCC, 9) & 3) << 2) |
                           (c.r(ASCC, 3) & 3));
    b(440, bits); /* both levels set: no masking */
    b(442, level(c.r(ASCC, 4), c.r(ASCC, 5), c.r(ASCC, 6), c.s(343), true));
    b(443, c.r(ASCC, 8));
    b(444, level(c.r(ASCC, 10), c.r(ASCC, 11), c.r(ASCC, 12), c.s(344), false));
    b(445, level(c.r(ASCC, 15), c.r(ASCC, 16), c.r(ASCC, 17), c.s(345), true));
    b(446, c.r(ASCC, 19));
    b(447, level(c.r(ASCC, 21), c.r(ASCC, 22), c.r(ASCC, 23), c.s(346), false));
    b(448, c.r(TCSC, 3));
    b(449, c.r(TCSC, 4));
    b(451, level(c.r(TCSC, 6), c.r(TCSC, 7), c.r(TCSC, 8), c.s(342), true));
    // Depends on 451, so the level has to be worked out first: a level value of exactly 100 turns
    // this byte to 0.
    b(450, e[451] == 100 ? 0 : c.r(TCSC, 5));
    for (uint32_t axle = 0; axle < 2; axle++) {
        const std::vector<uint8_t> &size = c.row.at(TIRESIZE * 100 + 1 + axle);
        b(456 + axle, size[3]);
        b(458 + axle, size[2]);
        b(460 + axle, size[0]);
        b(462 + axle, 4);
    }
    for (uint32_t i = 0; i < 4; i++) {
        b(464 + i, c.r(SUSPENSION, 23 + i));
        b(468 + i, c.r(SUSPENSION, 31 + i));
        b(472 + i, c.r(SUSPENSION, 27 + i));
        b(476 + i, c.r(SUSPENSION, 35 + i));
    }
    b(480, 1);
    b(482, c.r(CHASSIS, 32));
    b(484, c.r(CHASSIS, 33));
    for (uint32_t at : {498u, 499u, 500u, 501u, 509u, 510u, 511u})
        b(at, 1);
    for (uint32_t at : {502u, 516u, 517u, 518u, 519u})
        b(at, 2);

    /* tyre blocks */
    static const uint32_t runs[][3] = {{16, 11, 16}, {32, 39, 6}, {40, 63, 6}, {48, 45, 6}, {56, 69, 6},
                                       {64, 57, 6},  {72, 81, 6}, {80, 27, 12}, {92, 2, 8}};
    // Six blocks of 168 bytes follow each other from 528: blocks 0 to 2 belong to the front tyre
    // and 3 to 5 to the rear, so the first rear block starts at 528 + 3 * 168 = 1032.
    for (uint32_t k = 0; k < 6; k++) {
        uint32_t id = 1 + k;
        const std::vector<uint8_t> &a = c.row.at(TIRECOMPOUND * 100 + id), &bb = c.row.at(TIREFORCEVOL * 100 + id);
        uint32_t base = 528 + 168 * k;
        auto t = [&](uint32_t at, uint32_t v) { b(base + at, v); };
        t(0, a[1]);
        t(1, a[0]);
        t(2, a[10]);
        t(3, a[87]);
        t(4, a[88]);
        t(5, a[89]);
        t(8, 8);
        t(9, 6);
        t(10, 6);
        t(11, 4);
        t(12, 6);
        // Each run is a destination offset in the block, a source offset in the compound row and a
        // length; {32, 39, 6} copies row bytes 39 to 44 to block bytes 32 to 37.
        for (const auto &r : runs)
            for (uint32_t i = 0; i < r[2]; i++)
                t(r[0] + i, a[r[1] + i]);
        for (uint32_t i = 0; i < 10; i++)
            t(100 + i, bb[i]);
        for (uint32_t i = 0; i < 5; i++)
            t(110 + i, bb[13 + i]);
        t(120, bb[10]);
        t(121, bb[12]);
        t(122, bb[11]);
        // Zero means not given: these five bytes fall back to 100. Nothing above fills 115, so it
        // is expected to be 80 in each block.
        for (uint32_t i = 110; i <= 114; i++)
            if (e[base + i] == 0)
                t(i, 100);
        if (e[base + 115] == 0)
            t(115, 80);
    }
    // Only the first block fills its bytes 120 to 122 from its own bytes 100, 101 and 109. This
    // has to come before the loop below, which uses the first block as the source for the others.
    if (e[648] == 0)
        b(648, e[628]);
    if (e[649] == 0)
        b(649, e[629]);
    if (e[650] == 0)
        b(650, e[637]);
    // A second pass over the finished blocks: a zero in bytes 100 to 131 takes the first block's
    // byte at the same offset. For the first block itself this changes nothing, and a byte that is
    // zero there too stays zero.
    for (uint32_t k = 0; k < 6; k++) {
        uint32_t base = 528 + 168 * k;
        if (e[base + 2] == 0)
            b(base + 2, 45);
        for (uint32_t i = 100; i < 132; i++)
            if (e[base + i] == 0)
                b(base + i, e[528 + i]);
    }
    return e;
}

// Checks without stopping, so one run lists every wrong offset. The casts to int make a failure
// print numbers instead of characters.
void expect_block(const std::vector<uint8_t> &expect)
{
    for (uint32_t at = 0; at < GUEST_CAR_PARAMS_SIZE; at++)
        EXPECT_EQ(int(guest_read_u8(kParams + at)), int(expect[at])) << "params +" << at;
}

} // namespace

TEST(CarParams, EveryDestinationFromItsSource)
{
    TestCar car;
    std::vector<uint8_t> expect = expected_block(car);
    FakeSpecDb fake;
    car.rows.fill(fake);
    FixtureCarDb disc(car.rows);
    HostRoundToZero rz;
    // The same expected block has to come out of the spec database and of the fake rows, which
    // tells an error in reading rows from an error in filling the block.
    const struct {
        const char *name;
        const SpecDbOps *ops;
        void (*prepare)(uint32_t, uint32_t, int32_t, const SpecDbOps *);
    } runs[] = {
        {"spec database, exact", disc.ops(), sim_car_prepare_params},
        {"spec database, native-float", disc.ops(), sim_car_prepare_params_nf},
        {"fake rows, exact", fake.ops(), sim_car_prepare_params},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        // A new world for each run, so bytes left by the previous run cannot stand in for ones
        // this run failed to write.
        GuestWorld world(0);
        car.write_slot();
        // Filled with a non-zero byte so that any destination expected to be 0 fails unless the
        // function really cleared it.
        guest_fill(kParams, 0xEE, GUEST_CAR_PARAMS_SIZE); /* cleared first */
        run.prepare(kParams, kSlot, 0, run.ops);
        expect_block(expect);
    }
}

TEST(CarParams, LevelValues)
{
    // Worked cases: count 4 from 30 down to 10 at level 0 gives 30 + (-1 * -20) / 3 = 36, the
    // quotient truncated. Counts 0 and 1 return lo whatever the level is, and the last case gives
    // 254 * 255 = 64770 = 0xFD02.
    const struct {
        uint8_t count, lo, hi, level;
        int guarded;
        uint8_t expect;
    } cases[] = {
        {5, 10, 30, 0, 0, 5},   {5, 10, 30, 0, 1, 10},  {1, 10, 30, 0, 0, 10},  {0, 10, 30, 9, 0, 10},
        {5, 10, 30, 1, 0, 10},  {5, 10, 30, 5, 0, 30},  {5, 10, 30, 3, 1, 20},  {3, 30, 10, 2, 0, 20},
        {4, 30, 10, 0, 0, 36},  {2, 0, 255, 255, 0, 0x02}, /* 254 steps of 255: the low 8 bits */
    };
    for (const auto &c : cases)
        EXPECT_EQ(sim_car_level_value(c.count, c.lo, c.hi, c.level, c.guarded), c.expect)
            << int(c.count) << " " << int(c.lo) << " " << int(c.hi) << " " << int(c.level);
}

TEST(CarParams, OptionalPartsLeftOut)
{
    TestCar car;
    FixtureCarDb disc(car.rows);
    GuestWorld world(0);
    car.write_slot();
    // Done after write_slot, which would put the codes back. The turbine kit stays fitted, so the
    // power pair checked below shows that one kit alone is applied.
    for (uint32_t kind : {LIGHTWEIGHT, PORTPOLISH, ENGINEBALANCE, DISPLACEMENT, COMPUTER, NATUNE, FLYWHEEL, CLUTCH,
                          PROPELLERSHAFT, MUFFLER, INTERCOOLER, SUPERCHARGER, NOS})
        guest_write_u64(kSlot + kPartCode.at(kind), SPEC_CODE_NONE);
    sim_car_prepare_params(kParams, kSlot, 0, disc.ops());
    EXPECT_EQ(guest_get(kParams, PARAMS_POWER_BOOST), 0);
    EXPECT_EQ(guest_get(kParams, PARAMS_POWER_BOOST_STORE), 0);
    EXPECT_EQ(guest_get(kParams, PARAMS_CLUTCH), 0);
    EXPECT_EQ(guest_get(kParams, PARAMS_MARKER), 2);
    EXPECT_EQ(guest_get(kParams, PARAMS_REAR_TYRE_BLOCKS), 1);
    EXPECT_EQ(guest_read_u8(kParams + 502), 2);
    /* only the turbine kit scales the power pair */
    EXPECT_EQ(guest_get(kParams, PARAMS_POWER_SCALE), uint16_t((car.u16(TURBINEKIT, 4) * 1000u) / 100u));
    EXPECT_EQ(guest_get(kParams, PARAMS_POWER_PERCENT), uint8_t((car.u16(TURBINEKIT, 6) * 100u) / 100u));
    /* no muffler: drive kind 0 */
    EXPECT_EQ(guest_get(kParams, PARAMS_DRIVE_KIND), 0);
    /* the inertias are the drivetrain's own */
    EXPECT_EQ(guest_get(kParams, PARAMS_ENGINE_INERTIA), car.u16(DRIVETRAIN, 0));
    EXPECT_EQ(guest_get(kParams, PARAMS_WHEEL_INERTIA, 0), int16_t(car.u16(DRIVETRAIN, 4)));
}

TEST(CarParams, MissingRowsLeaveThePreviousRowsBytes)
{
    TestCar car;
    FixtureCarDb disc(car.rows);
    GuestWorld world(0);
    car.write_slot();
    /* no drivetrain row: its fields come from the chassis row, read into
     * the same buffer just before (the engine row went to its own place) */
    guest_write_u64(kSlot + kPartCode.at(DRIVETRAIN), fixture_spec_code(DRIVETRAIN, 999));
    /* an unconditional part of -1 reads nothing either */
    guest_write_u64(kSlot + kPartCode.at(TCSC), SPEC_CODE_NONE);
    // The values expected below hold only while rows are read in the present order into one shared
    // buffer. Moving the chassis or the ASCC read would change what a missing part leaves in the
    // block.
    sim_car_prepare_params(kParams, kSlot, 0, disc.ops());
    EXPECT_EQ(guest_get(kParams, PARAMS_DRIVE_LAYOUT), car.r(CHASSIS, 16));
    EXPECT_EQ(guest_get(kParams, PARAMS_DRIVE_VALUE), car.r(CHASSIS, 20));
    /* the TCSC bytes are the ASCC row's, read just before */
    EXPECT_EQ(guest_get(kParams, PARAMS_TCSC, 0), car.r(ASCC, 3));
    EXPECT_EQ(guest_get(kParams, PARAMS_TCSC, 1), car.r(ASCC, 4));
}

TEST(CarParams, ColourVariations)
{
    TestCar car;
    FixtureCarDb disc(car.rows);
    const struct {
        uint8_t colour;
        int16_t width;      /* +22 from the variation row that is read last */
        uint8_t written_back;
    } cases[] = {
        {0, 1795, 0},
        {1, 1796, 1},
        {2, 1797, 2},
        {255, 1795, 0}, /* none: written back as 0, the first row */
    };
    // The width identifies the row: 1795.5, 1796.5 and 1797.5 are cut to 1795, 1796 and 1797. The
    // slot is checked as well because preparing the block also writes the colour back.
    for (const auto &c : cases) {
        GuestWorld world(0);
        car.write_slot();
        guest_set(kSlot, SLOT_COLOUR, c.colour);
        sim_car_prepare_params(kParams, kSlot, 0, disc.ops());
        EXPECT_EQ(guest_get(kParams, PARAMS_WIDTH), c.width) << int(c.colour);
        EXPECT_EQ(guest_get(kSlot, SLOT_COLOUR), c.written_back) << int(c.colour);
    }
    /* an index past the rows reads none: the dimensions are the bytes of
     * the row read last, the NOS row */
    GuestWorld world(0);
    car.write_slot();
    guest_set(kSlot, SLOT_COLOUR, 3);
    sim_car_prepare_params(kParams, kSlot, 0, disc.ops());
    // The width is the float at bytes 20 to 23 of a variation row, so with no such row read the
    // same four bytes of the NOS row are taken as a float.
    uint8_t nos[4] = {car.r(NOS, 20), car.r(NOS, 21), car.r(NOS, 22), car.r(NOS, 23)};
    float f;
    std::memcpy(&f, nos, 4);
    // A value of 2^31 or more is lowered by 2^31 before the signed conversion. Only the low 16
    // bits reach the block, and 2^31 has none of those set, so the subtraction does not alter the
    // stored width.
    int32_t mm = f >= 2147483648.0f ? guest_float_to_int(std::bit_cast<uint32_t>(f - 2147483648.0f))
                                    : guest_float_to_int(std::bit_cast<uint32_t>(f));
    EXPECT_EQ(guest_get(kParams, PARAMS_WIDTH), int16_t(mm));
}

TEST(CarParams, GearCountsAndCurveTails)
{
    // The gear count leaves out entry 0, so 5 gears keep entries 0 to 5 and the first void one is
    // 6; the curve count is itself the first void point. Counts of 255 show that a count past the
    // table voids nothing.
    const struct {
        uint8_t gears, curve;
        int first_void_gear, first_void_point; /* 12 / 16: none */
    } cases[] = {
        {5, 10, 6, 10}, {0, 0, 1, 0}, {10, 15, 11, 15}, {11, 16, 12, 16}, {255, 255, 12, 16},
    };
    for (const auto &c : cases) {
        TestCar t;
        // The edit goes to `rows`, not `row`, and before fill, because the database is built from
        // `rows`.
        t.rows.kinds[GEAR][0].bytes[36] = c.gears;
        t.rows.kinds[ENGINE][0].bytes[84] = c.curve;
        FakeSpecDb db;
        t.rows.fill(db);
        GuestWorld world(0);
        t.write_slot();
        sim_car_prepare_params(kParams, kSlot, 0, db.ops());
        for (int i = 0; i < 13; i++) {
            bool voided = i >= c.first_void_gear && i < 12;
            // -1 can only mean a voided entry here: the slot's pattern bytes differ by 5 from one
            // to the next, so a copied ratio never has both bytes at 255.
            EXPECT_EQ(guest_get(kParams, PARAMS_GEAR_RATIO, uint32_t(i)) == -1, voided) << int(c.gears) << " " << i;
        }
        for (int i = 0; i < 24; i++) {
            bool voided = i >= c.first_void_point && i < 16;
            // Both halves of the void mark are tested together, since a pattern byte could by
            // chance be 255 or a word 0 on its own.
            EXPECT_EQ(guest_get(kParams, PARAMS_CURVE_RPM, uint32_t(i)) == 255 &&
                          guest_get(kParams, PARAMS_CURVE_TORQUE, uint32_t(i)) == 0,
                      voided)
                << int(c.curve) << " " << i;
        }
    }
}

TEST(CarParams, SpecialCategoriesAndRaceKinds)
{
    TestCar car;
    FakeSpecDb db;
    // Changed before the fill so that the database sees it; category 2 is one of the special ones,
    // unlike the 1 that TestCar sets.
    car.rows.kinds[CAR][0].bytes[19] = 2;
    car.rows.fill(db);
    for (int race_kind : {0, 2, 3}) {
        GuestWorld world(0);
        // Six different values, so each adjustment checked below can be traced to its game byte:
        // the first is added at 156, the second at 102 and 126, the third at 147 and the fourth at
        // 148, while the last two replace 88 and 112.
        const uint8_t g[6] = {10, 20, 30, 40, 50, 60};
        for (uint32_t i = 0; i < 6; i++)
            guest_write_u8(0x6224A0 + i, g[i]);
        guest_write_u8(0x620E22, 45);
        guest_write_u8(0x620E23, 12);
        car.write_slot();
        sim_car_prepare_params(kParams, kSlot, 0, db.ops());
        // A block made with race kind 0 serves as the baseline, and the block under test then
        // overwrites it in guest memory. When race_kind is 0 as well, the second run must simply
        // repeat the first.
        std::vector<uint8_t> plain(GUEST_CAR_PARAMS_SIZE);
        guest_copy_out(plain.data(), kParams, plain.size());
        sim_car_prepare_params(kParams, kSlot, race_kind, db.ops());
        // The fuel bytes 45 and 12 are set above, yet this category gets 0 for both in each race
        // kind.
        EXPECT_EQ(guest_get(kParams, PARAMS_FUEL_TANK), 0);
        EXPECT_EQ(guest_get(kParams, PARAMS_FUEL_CONSUMPTION), 0);
        bool dirt = race_kind != 0;
        auto u8 = [&](uint32_t at) { return int(plain[at]); };
        auto u16 = [&](uint32_t at) { return int(plain[at] | plain[at + 1] << 8); };
        EXPECT_EQ(guest_get(kParams, PARAMS_RIDE_ADJUST_ROW), dirt ? 3 : u8(168));
        EXPECT_EQ(guest_read_u16(kParams + 102), dirt ? uint16_t(u16(102) + 20) : u16(102));
        EXPECT_EQ(guest_read_u16(kParams + 126), dirt ? uint16_t(u16(126) + 20) : u16(126));
        EXPECT_EQ(guest_read_u8(kParams + 147), dirt ? uint8_t(u8(147) + 30) : u8(147));
        EXPECT_EQ(guest_read_u16(kParams + 156), dirt ? uint16_t(u16(156) + 10) : u16(156));
        EXPECT_EQ(guest_read_u8(kParams + 148), dirt ? uint8_t(u8(148) + 40) : u8(148));
        EXPECT_EQ(guest_read_u8(kParams + 88), dirt ? 50 : u8(88));
        EXPECT_EQ(guest_read_u8(kParams + 112), dirt ? 60 : u8(112));
    }
    /* other categories take the game's fuel bytes */
    TestCar plain_car;
    FakeSpecDb plain_db;
    plain_car.rows.fill(plain_db);
    GuestWorld world(0);
    guest_write_u8(0x620E22, 45);
    guest_write_u8(0x620E23, 12);
    plain_car.write_slot();
    // Race kind 2 again but an ordinary category, which shows that it is the category and not the
    // race kind that withholds the fuel values.
    sim_car_prepare_params(kParams, kSlot, 2, plain_db.ops());
    EXPECT_EQ(guest_get(kParams, PARAMS_FUEL_TANK), 45);
    EXPECT_EQ(guest_get(kParams, PARAMS_FUEL_CONSUMPTION), 12);
}

TEST(CarParams, SlotSettingsThatSwitchFields)
{
    TestCar car;
    FakeSpecDb db;
    car.rows.fill(db);
    GuestWorld world(0);
    car.write_slot();
    // The settings come after write_slot, whose slot has no override. A non-zero override is taken
    // over as it stands.
    guest_set(kSlot, SLOT_ENGINE_OVERRIDE, 1234);
    guest_set(kSlot, SLOT_TCSC_LEVEL, 0);
    guest_set(kSlot, SLOT_ASCC_LEVEL, 0, 0);
    guest_set(kSlot, SLOT_ASCC_LEVEL, 2, 0);
    guest_write_u8(0x620E15, 50); /* the inertia percentages */
    sim_car_prepare_params(kParams, kSlot, 0, db.ops());
    EXPECT_EQ(guest_get(kParams, PARAMS_TORQUE_SCALE), 1234);
    EXPECT_EQ(guest_get(kParams, PARAMS_TCSC, 2), 0);
    EXPECT_EQ(guest_get(kParams, PARAMS_TCSC, 3), car.r(TCSC, 7)); /* guarded: level 0 reads as 1 */
    // With both levels and the game byte at 0 no bit is left: the two fields here fill bits 4 to 7
    // and the mask keeps bits 0 to 3, so the expected value is 0.
    uint8_t bits = uint8_t((car.r(ASCC, 20) << 6) | ((car.r(ASCC, 14) & 3) << 4));
    EXPECT_EQ(guest_get(kParams, PARAMS_ASCC_BITS), bits & 0x0F); /* the game byte at 0x6224A8 is 0 */
    uint8_t pitch = guest_get(kParams, PARAMS_INERTIA, 0);
    // The percentage of 50 now applies to the second inertia byte. The third is still half of the
    // first, whatever the percentage is.
    EXPECT_EQ(guest_get(kParams, PARAMS_INERTIA, 1), uint8_t((pitch * 50) / 100));
    EXPECT_EQ(guest_get(kParams, PARAMS_INERTIA, 2), uint8_t(pitch >> 1));

    // The slot is written again so that the first level returns to 3 and only the third is 0. With
    // the game byte at 1 this clears just bits 4 and 5, which is the mask 0xCF; the other three
    // fields stay.
    guest_write_u8(0x6224A8, 1);
    car.write_slot();
    guest_set(kSlot, SLOT_ASCC_LEVEL, 2, 0);
    sim_car_prepare_params(kParams, kSlot, 0, db.ops());
    uint8_t all = uint8_t((car.r(ASCC, 20) << 6) | ((car.r(ASCC, 14) & 3) << 4) | ((car.r(ASCC, 9) & 3) << 2) |
                          (car.r(ASCC, 3) & 3));
    EXPECT_EQ(guest_get(kParams, PARAMS_ASCC_BITS), all & 0xCF);
}

TEST(CarParams, HostileInputStaysInTheBlock)
{
    /* no rows, no ops, odd codes: defined values, nothing written outside
     * the block but the slot's colour */
    const SpecDbOps *none[] = {nullptr};
    FakeSpecDb empty;
    // Both ways of having no rows are tried: no operations at all, and a database that finds
    // nothing.
    for (const SpecDbOps *ops : {none[0], empty.ops()}) {
        GuestWorld world(0);
        fixture_car_slot(kSlot);
        guest_write_u64(kSlot + 0, 0x2B00000000ull);       /* kind 43 */
        guest_write_u64(kSlot + 16, 0xFFFFFFFF00000001ull); /* a huge kind */
        guest_write_u64(kSlot + kPartCode.at(ENGINE), 0x0000000C7FFFFFFFull);
        // Taken after the odd codes are in place, so the comparison at the end counts only what
        // the two calls change.
        std::vector<uint8_t> before(world.image);
        // Both builds run before anything is checked, so the whole image has to be intact after
        // the pair, while the block read below is the one the native-float call left.
        sim_car_prepare_params(kParams, kSlot, 0, ops);
        sim_car_prepare_params_nf(kParams, kSlot, 3, ops);
        EXPECT_EQ(guest_get(kParams, PARAMS_MARKER), 2);
        EXPECT_EQ(guest_get(kParams, PARAMS_POWER_SCALE), 0); /* the empty buffer's words scale it to 0 */
        EXPECT_EQ(guest_get(kSlot, SLOT_COLOUR), 0);
        // The two places that may change are evened out in the snapshot: the slot's colour byte,
        // written back as 0, and the parameter block. Any other byte that differs was written
        // outside them.
        before[kSlot + 24] = 0;
        for (uint32_t at = 0; at < GUEST_CAR_PARAMS_SIZE; at++)
            before[kParams + at] = world.image[kParams + at];
        // Compared inside EXPECT_TRUE so that a failure does not print the contents of two whole
        // guest images.
        EXPECT_TRUE(before == world.image);
    }
}
