/* The record cipher against libtomcrypt's SAFER SK-128, and a record code
 * taken apart again with libtomcrypt's decryption. */
#include "disc/disc_record.h"

#include <gtest/gtest.h>
#include <tomcrypt.h>
#include <zlib.h>

#include <cstring>

// Advances the caller's state modulo 2^32. Callers keep the top byte, because the low bits of such
// a generator repeat after short periods.
static uint32_t lcg(uint32_t &s) { return s = s * 1664525u + 1013904223u; }

TEST(RecordCrosscheck, MatchesLibtomcrypt)
{
    uint8_t e[256], l[256];
    safer_build_tables(e, l);
    uint32_t seed = 99;
    for (int rounds : {10, 13}) {
        for (int trial = 0; trial < 50; trial++) {
            uint8_t key[16], block[8];
            for (uint8_t &b : key)
                b = uint8_t(lcg(seed) >> 24);
            for (uint8_t &b : block)
                b = uint8_t(lcg(seed) >> 24);
            uint8_t ours[SAFER_SCHEDULE_BYTES], got[8], want[8];
            // The schedule takes the 16-byte key as two halves of 8, while libtomcrypt takes it
            // whole.
            safer_expand_key(ours, key, key + 8, unsigned(rounds), e);
            safer_encrypt_block(got, block, ours, e, l);

            symmetric_key theirs;
            ASSERT_EQ(safer_sk128_setup(key, 16, rounds, &theirs), CRYPT_OK);
            ASSERT_EQ(safer_ecb_encrypt(block, want, &theirs), CRYPT_OK);
            ASSERT_EQ(memcmp(got, want, 8), 0) << "rounds " << rounds << " trial " << trial;
        }
    }
}

TEST(RecordCrosscheck, CodeDecodesToItsFieldsAndCheck)
{
    const uint32_t fields[10] = {3, 1234, 1, 0, 1, 1, 1, 3999999, 1, 1};
    const uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 22, 33, 44, 55, 66};
    char text[33];
    core_make_record_code(fields, key, 1234567890, text);

    /* digits back to the 104-bit number, d[0] least significant */
    uint8_t d[13] = {0};
    // Each digit multiplies the number by ten and adds itself, with the carry moving up through
    // the bytes. The digits "12" give 1, then 1 * 10 + 2 = 12.
    for (int i = 0; i < 32; i++) {
        unsigned carry = unsigned(text[i] - '0');
        for (int b = 0; b < 13; b++) {
            unsigned v = d[b] * 10u + carry;
            d[b] = uint8_t(v);
            carry = v >> 8;
        }
    }
    symmetric_key k;
    ASSERT_EQ(safer_sk128_setup(key, 16, 13, &k), CRYPT_OK);
    // The six 8-byte windows overlap, the last covering bytes 5 to 12, so they must be undone from
    // the highest offset down.
    for (int i = 5; i >= 0; i--)
        ASSERT_EQ(safer_ecb_decrypt(d + i, d + i, &k), CRYPT_OK);

    /* the packed fields */
    static const int bits[10] = {5, 11, 9, 1, 12, 12, 3, 22, 4, 4};
    unsigned pos = 0;
    for (int f = 0; f < 10; f++) {
        uint32_t v = 0;
        for (int b = 0; b < bits[f]; b++, pos++)
            v |= uint32_t((d[2 + pos / 8] >> (pos % 8)) & 1) << b;
        EXPECT_EQ(v, fields[f] & ((1u << bits[f]) - 1)) << f;
    }
    /* the check: a 12-bit fold of the CRC over the block with the tag alone in byte 0 */
    uint8_t plain[13];
    memcpy(plain, d, 13);
    // The check is computed before it is stored, so its 12 bits are cleared here first. A check of
    // 0xABC would sit as 0xC in the high half of byte 0 and 0xAB in byte 1.
    plain[0] &= 0xF;
    plain[1] = 0;
    uint32_t crc = uint32_t(crc32(0, plain, 13));
    uint32_t check = (crc ^ (crc >> 12) ^ (crc >> 24)) & 0xFFF;
    EXPECT_EQ(d[0] >> 4, check & 0xF);
    EXPECT_EQ(d[1], check >> 4);
}
