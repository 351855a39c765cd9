/*
 * Checks the SAFER routines, from tables through key schedule to block encryption, and the
 * 32-digit record code made from ten fields, a 16-byte key and a time. One helper returns that
 * code as a string, so the tests can change a single input and compare the result with the
 * unchanged one.
 */
#include "disc/disc_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

static const uint32_t sample_fields[10] = {0, 123, 1, 0, 1, 1, 1, 83456, 1, 1};
static const uint8_t sample_key[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                       0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

static std::string code(const uint32_t fields[10], const uint8_t key[16], uint64_t now)
{
    // Filled with 'x' first, so a zero at index 32 can only come from the call itself.
    char out[40];
    memset(out, 'x', sizeof out);
    core_make_record_code(fields, key, now, out);
    EXPECT_EQ(out[32], 0);
    return out;
}

TEST(RecordCode, SaferTables)
{
    uint8_t e[256], l[256];
    safer_build_tables(e, l);
    EXPECT_EQ(e[0], 1);
    EXPECT_EQ(e[1], 45);
    EXPECT_EQ(e[2], uint8_t(45 * 45 % 257));
    EXPECT_EQ(e[128], 0); /* 45^128 = 256 mod 257 */
    // This holds only if e has no repeated value, as l can give just one index for each.
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(l[e[i]], i);
}

TEST(RecordCode, DigitsAreStableAndDependOnTimeAndFields)
{
    std::string a = code(sample_fields, sample_key, 1700000000);
    ASSERT_EQ(a.size(), 32u);
    for (char c : a)
        ASSERT_TRUE(c >= '0' && c <= '9');
    EXPECT_EQ(code(sample_fields, sample_key, 1700000000), a);

    /* the tag follows the time, so some of a run of seconds must differ */
    int differs = 0;
    for (uint64_t t = 1700000001; t < 1700000033; t++)
        differs += code(sample_fields, sample_key, t) != a;
    EXPECT_GT(differs, 0);

    uint32_t other[10];
    memcpy(other, sample_fields, sizeof other);
    other[7] += 1;
    EXPECT_NE(code(other, sample_key, 1700000000), a);

    /* only the low bits of a field count: 32 in the 5-bit field is 0 */
    memcpy(other, sample_fields, sizeof other);
    other[0] = 32;
    EXPECT_EQ(code(other, sample_key, 1700000000), a);
    // 33 leaves 1 in the low five bits where the sample has 0, so the code must change.
    other[0] = 33;
    EXPECT_NE(code(other, sample_key, 1700000000), a);
}

TEST(RecordCode, EncryptInPlace)
{
    uint8_t e[256], l[256], k[SAFER_SCHEDULE_BYTES];
    safer_build_tables(e, l);
    safer_expand_key(k, sample_key, sample_key + 8, 13, e);
    EXPECT_EQ(k[0], 13);
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8];
    // The separate output is made first, because the second call overwrites its own input.
    safer_encrypt_block(out, block, k, e, l);
    safer_encrypt_block(block, block, k, e, l);
    EXPECT_EQ(memcmp(out, block, 8), 0);
    /* rounds above the maximum are cut to it */
    uint8_t k_more[SAFER_SCHEDULE_BYTES];
    safer_expand_key(k_more, sample_key, sample_key + 8, 40, e);
    EXPECT_EQ(memcmp(k, k_more, sizeof k), 0);
}
