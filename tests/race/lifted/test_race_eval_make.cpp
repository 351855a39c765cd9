/*
 * New and used cars from the car spec evaluator on the evaluator's test
 * disc: the record and summary of the plausible car, the seed's one draw
 * for paint and distance, the model year's distance entry, the paint
 * byte, the part bits and their handler table, and refusals.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>

#include "race/lifted/race_eval.h"
#include "sim/core/race_core.h"
#include "tests/race/lifted/race_eval_test.h"

namespace {

uint64_t u64_at(const uint8_t *b) { return plat_read_u64le(b); }

/* The draw of a seed and the distance it gives for entry y, computed as
 * the game does (host single precision, toward zero). */
float draw(uint32_t seed)
{
    // The generator takes its state by address, so the seed goes in as a local copy and the
    // caller's value is unchanged.
    int32_t s = (int32_t)seed;
    return guest_random_float(&s);
}
// Entry y spans (10 + y) to (20 + 2y) million, and r picks a point in that span: y = 5 gives
// 15,000,000 to 30,000,000, so r = 0.5 gives 22,500,000. Both ends are exact as floats, which
// leaves the rounding mode to act on the arithmetic with r.
int64_t used_distance(float r, uint32_t y)
{
    std::fesetround(FE_TOWARDZERO);
    float low = float((10 + y) * 1000000u), high = float((20 + 2 * y) * 1000000u);
    // Volatile has the result stored in single precision while the mode is still toward zero;
    // rounded to nearest, the last digits could differ from the evaluator's.
    volatile float d = r * (high - low) + low;
    std::fesetround(FE_TONEAREST);
    return (int64_t)(int32_t)d;
}

void add_paints(EvalDisc &disc, int extra)
{
    auto &variations = disc.rows.kinds[SPEC_VARIATIONamerican];
    // A copy, not a reference: push_back may move the rows and leave a reference dangling.
    FixtureCarRows::Row first = variations[0];
    for (int i = 0; i < extra; i++)
        variations.push_back(first);
}

void set_model_year(EvalDisc &disc, int16_t year)
{
    auto &row = disc.rows.kinds[SPEC_GENERIC_CAR][0].bytes;
    // The year is a little-endian 16-bit value at byte 12: 1995 is 0x07CB, so byte 12 is 0xCB and
    // byte 13 is 0x07.
    row[12] = uint8_t(year);
    row[13] = uint8_t(year >> 8);
}

TEST(RaceEvalMake, ASeedMakesTheSameCarEveryTime)
{
    EvalDisc disc;
    add_paints(disc, 2); /* three paints */
    set_model_year(disc, 1995);
    EvalPtr e(disc.write());
    ASSERT_NE(e.e, nullptr);
    EvalCaller caller;
    const uint32_t seed = 0x1234567u;
    uint8_t unit[2][GAME_COMPACT_UNIT_SIZE];
    FullCarRecord out[2];
    for (int i = 0; i < 2; i++) {
        std::memset(unit[i], 0, sizeof unit[i]);
        // Both records start from the same fill, so bytes the call might leave alone still compare
        // equal, while the later checks for 0 and 0xFF can pass only on bytes it wrote.
        std::memset(&out[i], 0x5A, sizeof out[i]);
        ASSERT_EQ(race_eval_make_car(e.e, EVAL_TEST_CAR, -1, -1, seed, unit[i], &out[i]), 1);
        caller.expect_kept();
    }
    EXPECT_EQ(std::memcmp(&out[0], &out[1], sizeof out[0]), 0);
    EXPECT_EQ(std::memcmp(unit[0], unit[1], sizeof unit[0]), 0);
    // With paint and distance both passed as -1, one draw decides both: r = 0.5 would give paint 1
    // of 0 to 2 and distance 22,500,000. Entry 5 is 1995 counted from 1990.
    float r = draw(seed);
    int32_t paint = int32_t(3.0f * r);
    int64_t distance = used_distance(r, 5);
    // Layout of this word as the tests read it: bit 0 set, bit 1 clear, paint in bits 2 to 8,
    // power in hundredths in bits 9 to 26, weight in bits 32 to 44.
    uint64_t flags = u64_at(unit[0] + 8);
    EXPECT_EQ(u64_at(unit[0]), uint64_t(disc.car));
    EXPECT_EQ(flags & 1, 1u);
    EXPECT_EQ((flags >> 2) & 0x7F, uint64_t(paint));
    EXPECT_EQ(plat_read_u32le(unit[0] + 20), uint32_t(distance));
    EXPECT_EQ(plat_read_u32le(unit[0] + 24), 0x3FFu);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(out[0].setups[k].bytes[24], paint) << k;
    EXPECT_EQ(plat_read_u32le((const uint8_t *)&out[0] + FULL_CAR_ACTIVE_SETUP), 0u);
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(((const uint8_t *)&out[0])[1128 + i], 0xFF);

    /* the summary's power and weight are the record's figures */
    int32_t figures[3];
    ASSERT_EQ(race_eval_car(e.e, &out[0], figures), 1);
    EXPECT_EQ((flags >> 9) & 0x3FFFF, uint64_t(figures[0]) & 0x3FFFF);
    EXPECT_EQ((flags >> 32) & 0x1FFF, 1300u);
    /* the brake's stage 0 is bit 0 of the part bits */
    EXPECT_EQ(((const uint8_t *)&out[0])[1164] & 1, 1);
}

TEST(RaceEvalMake, ModelYearsOutsideTheTableTakeItsEnds)
{
    // The entry is the year less 1990, held within 0 to 14: 1997 gives 7, 1985 would be -5 and
    // gives 0, 2010 would be 20 and gives 14.
    struct Case {
        int16_t year;
        uint32_t entry;
    } cases[] = {{1985, 0}, {1990, 0}, {1997, 7}, {2004, 14}, {2010, 14}};
    for (const Case &c : cases) {
        EvalDisc disc;
        set_model_year(disc, c.year);
        EvalPtr e(disc.write());
        uint8_t unit[GAME_COMPACT_UNIT_SIZE] = {};
        FullCarRecord out;
        // The paint is given here, yet the distance still comes from the seed's first draw.
        ASSERT_EQ(race_eval_make_car(e.e, EVAL_TEST_CAR, 0, -1, 99, unit, &out), 1) << c.year;
        EXPECT_EQ(plat_read_u32le(unit + 20), uint32_t(used_distance(draw(99), c.entry))) << c.year;
    }
}

TEST(RaceEvalMake, PaintsAndTheSummarysOtherBits)
{
    EvalDisc disc;
    add_paints(disc, 2);
    EvalPtr e(disc.write());
    // Three paints make 0 to 2 valid. Any other number puts 0 in the setup's paint byte, but the
    // summary keeps the number asked for in its seven bits, so 70 reads back as 70 there and 0 in
    // the record.
    struct Case {
        int32_t paint;
        uint8_t byte;
    } cases[] = {{2, 2}, {1, 1}, {3, 0}, {70, 0}};
    for (const Case &c : cases) {
        uint8_t unit[GAME_COMPACT_UNIT_SIZE];
        // Starting from all ones shows which bits survive the call: bits 27 to 31 and 45 up of the
        // flags, the byte at 19 and the four at 28 still read as ones.
        std::memset(unit, 0xFF, sizeof unit);
        FullCarRecord out;
        ASSERT_EQ(race_eval_make_car(e.e, EVAL_TEST_CAR, c.paint, 1000, 1, unit, &out), 1);
        EXPECT_EQ(out.setups[0].bytes[24], c.byte) << c.paint;
        uint64_t flags = u64_at(unit + 8);
        EXPECT_EQ((flags >> 2) & 0x7F, uint64_t(c.paint & 0x7F));
        EXPECT_EQ(flags & 2, 0u);
        EXPECT_EQ((flags >> 27) & 0x1F, 0x1Fu);
        EXPECT_EQ(flags >> 45, (~0ull) >> 45);
        EXPECT_EQ(plat_read_u32le(unit + 16), 0xFF000000u);
        EXPECT_EQ(plat_read_u32le(unit + 20), 1000u);
        EXPECT_EQ(plat_read_u32le(unit + 28), 0xFFFFFFFFu);
    }
}

TEST(RaceEvalMake, Refusals)
{
    EvalDisc disc;
    EvalPtr e(disc.write());
    EvalCaller caller;
    uint8_t unit[GAME_COMPACT_UNIT_SIZE] = {};
    FullCarRecord out;
    EXPECT_EQ(race_eval_make_car(e.e, "no_such_car", -1, -1, 1, unit, &out), 0);
    EXPECT_EQ(race_eval_make_car(nullptr, EVAL_TEST_CAR, -1, -1, 1, unit, &out), 0);
    caller.expect_kept();
    /* a GENERIC_CAR row of another width has no used distance */
    EvalDisc wide;
    wide.rows.kinds[SPEC_GENERIC_CAR][0].bytes.resize(28);
    EvalPtr w(wide.write());
    EXPECT_EQ(race_eval_make_car(w.e, EVAL_TEST_CAR, 0, -1, 1, unit, &out), 0);
    // A given distance needs no entry from the row, but the width is refused all the same.
    EXPECT_EQ(race_eval_make_car(w.e, EVAL_TEST_CAR, 0, 5, 1, unit, &out), 0);
    caller.expect_kept();
}

TEST(RaceEvalMake, PartHandlersAndBits)
{
    GuestWorld world;
    // Bits do not follow from the address by a fixed step: 8 bytes past the first handler is bit
    // 2, 72 bytes past is bit 27. Addresses outside the known handlers give -1.
    struct Case {
        uint32_t handler;
        int bit;
    } handlers[] = {{0x43F298, 0}, {0x43F2A0, 2}, {0x43F2E0, 27}, {0x43F340, 77}, {0x43F358, 94},
                    {0x43F35C, -1}, {0x43F360, -1}, {0x43F290, -1}, {0, -1}};
    for (const Case &c : handlers) {
        guest_write_u32(0x6A678Cu + 4 * 7, c.handler);
        EXPECT_EQ(race_eval_part_base_bit(7), c.bit) << std::hex << c.handler;
    }
    for (int32_t kind : {0, 32, -1})
        EXPECT_EQ(race_eval_part_base_bit(kind), -1);

    /* a record of one brake (stage byte 3) and wing stage 2 */
    for (uint32_t k = 1; k <= 31; k++)
        guest_write_u32(0x6A678Cu + 4 * k, 0x43F2E0u); /* every kind from bit 27 */
    FakeSpecDb db;
    std::vector<uint8_t> brake(8, 0);
    brake[2] = 3;
    db.add_row(SPEC_BRAKE, 5, brake);
    const uint32_t record = 0x100000u, bits = 0x101000u;
    // The 0xFF fill leaves the other part slots without a part, so they add no bits.
    guest_fill(record, 0xFF, 376);
    // A part code holds the kind in its high half and the row number in its low half, here
    // matching the row added as 5.
    guest_write_u64(record + 32, (uint64_t(SPEC_BRAKE) << 32) | 5);
    guest_write_u8(record + 360, 2);
    guest_fill(bits, 0xEE, 12);
    ASSERT_EQ(race_eval_part_bits(db.ops(), record, bits), 1);
    // A part's bit is its kind's first bit plus its stage: 27 + 3 = 30 for the brake, 27 + 2 = 29
    // for the wing. The 0xEE fill shows that all 12 bytes are rewritten.
    EXPECT_EQ(guest_read_u32(bits), 1u << 30 | 1u << 29);
    EXPECT_EQ(guest_read_u64(bits + 4), 0u);
    /* a row narrower than its byte, a missing row and an unknown handler
     * fail */
    brake.resize(2);
    FakeSpecDb narrow;
    narrow.add_row(SPEC_BRAKE, 5, brake);
    EXPECT_EQ(race_eval_part_bits(narrow.ops(), record, bits), 0);
    FakeSpecDb empty;
    EXPECT_EQ(race_eval_part_bits(empty.ops(), record, bits), 0);
    // This comes last because the handler table is shared guest memory; db still has its full row,
    // so the handler alone causes the failure.
    guest_write_u32(0x6A678Cu + 4 * SPEC_BRAKE, 0x12345678u);
    EXPECT_EQ(race_eval_part_bits(db.ops(), record, bits), 0);

    uint8_t dest[10] = {};
    // Writing at offset 1 checks the low byte first order and that the write ends after eight
    // bytes, with dest[9] still zero.
    race_eval_put_u64(dest + 1, 0x0102030405060708ull);
    EXPECT_EQ(dest[1], 8);
    EXPECT_EQ(dest[8], 1);
    EXPECT_EQ(dest[9], 0);
}

} // namespace
