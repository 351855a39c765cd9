/*
 * The V-Uvid driver's experience: the car class, the skill block the
 * race reads and the write-back after the race, on the records' layout.
 */
#include "present/pit/pit.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <math.h>
#include <string.h>

// Checks how V-Uvid experience moves between a long-term table and the 64-byte block used in a
// race. The table holds 16-bit low-byte-first values by row, parameter and car class; the block
// holds one class's column, with the eight skill bytes after it. The load tests build that block.
// The store tests then load, alter the block as a race would, store, and compare the result with
// numbers worked out by hand.
static uint32_t u16_at(const uint8_t *p, int32_t at) { return (uint32_t)p[at] | (uint32_t)p[at + 1] << 8; }

static void put_u16(uint8_t *p, int32_t at, uint32_t v)
{
    p[at] = (uint8_t)v;
    p[at + 1] = (uint8_t)(v >> 8);
}

// Byte offset of one value: a class step is 2 bytes, a parameter 16 and a row 128. Cell (2, 5, 6)
// is 256 + 80 + 12 = 348.
static int32_t cell(int32_t row, int32_t parameter, int32_t car_class)
{
    return 128 * row + 16 * parameter + 2 * car_class;
}

/* Every value distinct: 1000 + 100 r + 10 k + c. */
static void fill_experience(uint8_t e[VUVID_EXPERIENCE_SIZE])
{
    for (int32_t r = 0; r < 3; r++)
        for (int32_t k = 0; k < 8; k++)
            for (int32_t c = 0; c < 8; c++)
                put_u16(e, cell(r, k, c), 1000u + 100u * r + 10u * k + c);
}

TEST(PitVuvid, CarClassFromTheCarSpecValue)
{
    struct Case {
        float value;
        int32_t car_class;
    } cases[] = {
        {0.35f, 0}, {0.1f, 0}, {-3.0f, 0}, {NAN, 0}, {0.5f, 2}, {0.625f, 4}, {0.83f, 6},
        {0.9f, 7}, /* t x 8 reaches 8 */
        {2.0f, 7},   {INFINITY, 7},
    };
    for (int mode : {FE_TONEAREST, FE_UPWARD}) {
        std::fesetround(mode);
        for (const Case &c : cases) {
            // The streamed value names the failing row. The same class is wanted under upward
            // rounding, where 0.83 must still give 6 and 0.625 exactly 4.
            EXPECT_EQ(vuvid_car_class(c.value), c.car_class) << c.value;
            // The call must hand back the caller's rounding mode, whatever it uses inside.
            EXPECT_EQ(std::fegetround(), mode);
        }
    }
    // The rounding mode outlives the test, so it is put back for those that follow.
    std::fesetround(FE_TONEAREST);
}

TEST(PitVuvid, LoadBuildsTheClassBlock)
{
    uint8_t e[VUVID_EXPERIENCE_SIZE], skill[VUVID_SKILL_SIZE] = {1, 2, 3, 4, 250, 6, 7, 255};
    fill_experience(e);
    uint8_t block[VUVID_BLOCK_SIZE];
    // A non-zero pattern makes any byte the load leaves unwritten show up.
    memset(block, 0xEE, sizeof block);
    ASSERT_TRUE(vuvid_load_experience(e, skill, 3, block));
    for (int32_t r = 0; r < 3; r++)
        for (int32_t k = 0; k < 8; k++)
            EXPECT_EQ(u16_at(block, 16 * r + 2 * k), 1000u + 100u * r + 10u * k + 3u) << r << "," << k;
    // The skill byte lands in the high byte of its 16-bit value: 250 becomes 64000, with a zero
    // low byte.
    for (int32_t k = 0; k < 8; k++)
        EXPECT_EQ(u16_at(block, 48 + 2 * k), skill[k] * 256u) << k;

    /* class 0: parameter 7 is the totals, never handed to the race */
    memset(block, 0xEE, sizeof block);
    // A null skill pointer is accepted; the skill part of the block is then zeroed.
    ASSERT_TRUE(vuvid_load_experience(e, nullptr, 0, block));
    for (int32_t at : {14, 15, 30, 31, 46, 47})
        EXPECT_EQ(block[at], 0) << at;
    // Parameter 6, right beside the blanked parameter 7, is still copied: 1000 + 100 + 60 + 0.
    EXPECT_EQ(u16_at(block, 16 + 12), 1160u);
    for (int32_t at = 48; at < 64; at++)
        EXPECT_EQ(block[at], 0) << at;

    memset(block, 0xEE, sizeof block);
    EXPECT_FALSE(vuvid_load_experience(e, skill, 8, block));
    EXPECT_FALSE(vuvid_load_experience(e, skill, -1, block));
    EXPECT_FALSE(vuvid_load_experience(nullptr, skill, 1, block));
    EXPECT_FALSE(vuvid_load_experience(e, skill, 1, nullptr));
    EXPECT_EQ(block[0], 0xEE);
}

TEST(PitVuvid, StoreTakesTheRaceChangeDoubledWhenLearning)
{
    struct Case {
        uint32_t before, after;
        int learn;
        uint32_t stored;
    } cases[] = {
        {100, 120, 0, 120},     {100, 120, 1, 140},     {30000, 40000, 1, 50000},
        {40000, 60000, 1, 65535}, /* the doubled change passes the top */
        {100, 40, 1, 0},          /* 2n - old = -20 would wrap to 65516 */
        {100, 50, 1, 0},          {100, 60, 1, 20},       {7, 7, 1, 7},
    };
    for (const Case &c : cases) {
        uint8_t e[VUVID_EXPERIENCE_SIZE];
        fill_experience(e);
        put_u16(e, cell(2, 5, 6), c.before);
        uint8_t block[VUVID_BLOCK_SIZE];
        // The other parameters stay as loaded, so even when learning they store themselves: 2n - n
        // = n.
        ASSERT_TRUE(vuvid_load_experience(e, nullptr, 6, block));
        put_u16(block, 32 + 10, c.after);
        uint8_t expected[VUVID_EXPERIENCE_SIZE];
        memcpy(expected, e, sizeof e);
        put_u16(expected, cell(2, 5, 6), c.stored);
        ASSERT_TRUE(vuvid_store_experience(e, nullptr, 6, 1, c.learn, block));
        // Comparing the whole table also proves that no neighbouring cell moves.
        EXPECT_EQ(memcmp(e, expected, sizeof e), 0) << c.before << " -> " << c.after << " learn " << c.learn;
    }
}

TEST(PitVuvid, SkillBytesAndTheirTotalsByCourseFlag)
{
    const uint8_t old_skill[VUVID_SKILL_SIZE] = {10, 20, 30, 40, 200, 60, 70, 80};
    const uint8_t raced[VUVID_SKILL_SIZE] = {12, 20, 25, 40, 250, 10, 71, 80};
    struct Case {
        int32_t flag;
        int learn;
        uint8_t skill[VUVID_SKILL_SIZE];
        uint32_t total1, total2; /* from 500 and 2 */
    } cases[] = {
        {1, 0, {12, 20, 25, 40, 250, 10, 71, 80}, 500 + 2 - 5, (2 + 50 - 50 + 1) & 0xffff},
        {1, 1, {14, 20, 20, 40, 255, 0, 72, 80}, 500 + 4 - 10, (2 + 55 - 60 + 2) & 0xffff}, /* 2 - 3 wraps */
        {0, 0, {12, 20, 25, 40, 0, 0, 0, 0}, 497, 2},
        {-1, 1, {10, 20, 30, 40, 200, 60, 70, 80}, 500, 2},
    };
    for (const Case &c : cases) {
        uint8_t e[VUVID_EXPERIENCE_SIZE], skill[VUVID_SKILL_SIZE], block[VUVID_BLOCK_SIZE];
        fill_experience(e);
        // Class 0's parameter 7 holds running totals: row 1 for skills 0 to 3, row 2 for skills 4
        // to 7. They take the change after clamping, so 200 to 250 when learning adds 55, not 100.
        put_u16(e, cell(1, 7, 0), 500);
        put_u16(e, cell(2, 7, 0), 2);
        memcpy(skill, old_skill, sizeof skill);
        // The block now has zeros at parameter 7; the 1070 expected below shows that the store
        // does not copy them back.
        ASSERT_TRUE(vuvid_load_experience(e, skill, 0, block));
        memset(block + 48, 0, 16);
        for (int32_t k = 0; k < 8; k++)
            block[49 + 2 * k] = raced[k];
        // Flag 1 stores all eight skills, flag 0 stores the first four and clears the rest without
        // touching their total, and -1 leaves skills and totals alone.
        ASSERT_TRUE(vuvid_store_experience(e, skill, 0, c.flag, c.learn, block));
        EXPECT_EQ(memcmp(skill, c.skill, sizeof skill), 0) << "flag " << c.flag << " learn " << c.learn;
        EXPECT_EQ(u16_at(e, cell(1, 7, 0)), c.total1) << "flag " << c.flag << " learn " << c.learn;
        EXPECT_EQ(u16_at(e, cell(2, 7, 0)), c.total2) << "flag " << c.flag << " learn " << c.learn;
        EXPECT_EQ(u16_at(e, cell(0, 7, 0)), 1070u); /* row 0 keeps its own parameter 7 */
    }
}

TEST(PitVuvid, StoreRefusesWithoutChange)
{
    uint8_t e[VUVID_EXPERIENCE_SIZE], before[VUVID_EXPERIENCE_SIZE], block[VUVID_BLOCK_SIZE];
    fill_experience(e);
    memcpy(before, e, sizeof e);
    // A store that wrote before checking its arguments would leave 0x5555 in the table.
    memset(block, 0x55, sizeof block);
    EXPECT_FALSE(vuvid_store_experience(e, nullptr, 8, 1, 1, block));
    EXPECT_FALSE(vuvid_store_experience(e, nullptr, -2, 1, 1, block));
    EXPECT_FALSE(vuvid_store_experience(e, nullptr, 2, 1, 1, nullptr));
    EXPECT_FALSE(vuvid_store_experience(nullptr, nullptr, 2, 1, 1, block));
    EXPECT_EQ(memcmp(e, before, sizeof e), 0);
}
