/*
 * The record cipher against libtomcrypt's SAFER SK-128 at 10 and 13
 * rounds, and a whole record code built with libtomcrypt's cipher.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <gtest/gtest.h>
#include <tomcrypt.h>
#include <zlib.h>

#include <cstring>

// The seed is passed by reference and runs on across calls, so a key and the block filled after it
// come from one continuing sequence.
static void fill(uint8_t *p, size_t n, uint32_t &seed)
{
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        p[i] = uint8_t(seed >> 24);
    }
}

// The result goes through out because ASSERT macros need a function that returns void. The callers
// also pass the same address as in and out.
static void tomcrypt_encrypt(const uint8_t key[16], int rounds, const uint8_t in[8], uint8_t out[8])
{
    symmetric_key skey;
    ASSERT_EQ(safer_sk128_setup(key, 16, rounds, &skey), CRYPT_OK);
    ASSERT_EQ(safer_ecb_encrypt(in, out, &skey), CRYPT_OK);
}

TEST(DiscSaferTomcrypt, BlocksAgreeAt10And13Rounds)
{
    uint8_t exp_table[256], log_table[256];
    safer_make_tables(exp_table, log_table);
    uint32_t seed = 1;
    for (int rounds : {10, 13}) {
        for (int trial = 0; trial < 200; trial++) {
            uint8_t key[16], block[8], ours[8], theirs[8];
            fill(key, 16, seed);
            fill(block, 8, seed);
            uint8_t schedule[SAFER_SCHEDULE_SIZE];
            safer_expand_key(schedule, key, key + 8, unsigned(rounds), exp_table);
            safer_encrypt_block(ours, block, schedule, exp_table, log_table);
            tomcrypt_encrypt(key, rounds, block, theirs);
            ASSERT_EQ(memcmp(ours, theirs, 8), 0) << "rounds " << rounds << " trial " << trial;
            /* in place */
            safer_encrypt_block(block, block, schedule, exp_table, log_table);
            ASSERT_EQ(memcmp(block, theirs, 8), 0);
        }
    }
}

/* The record code rebuilt on libtomcrypt's cipher with the same time base
 * and folds. */
static std::string tomcrypt_record_code(const uint32_t fields[10], const uint8_t key[16], int64_t now)
{
    // The widths add up to 83 bits, so the 11 packed bytes end with five clear bits. Bits above a
    // field's width are dropped.
    static const unsigned widths[10] = {5, 11, 9, 1, 12, 12, 3, 22, 4, 4};
    uint8_t packed[11] = {0};
    unsigned bit = 0;
    for (int k = 0; k < 10; k++)
        for (unsigned i = 0; i < widths[k]; i++, bit++)
            if ((fields[k] >> i) & 1)
                packed[bit / 8] |= uint8_t(1u << (bit % 8));
    uint8_t m[8] = {0}, g[8] = {0}, h[8] = {0}, k1[16], k2[16], eg[8], eh[8], not_h[8];
    // For now = 1700000000 the stored word is 753315200, in the low four bytes of m. The high four
    // stay zero.
    plat_write_u32le(m, uint32_t(uint64_t(now) - 946684800u));
    memcpy(k1, h, 8);
    memcpy(k1 + 8, m, 8);
    memcpy(k2, m, 8);
    memcpy(k2 + 8, g, 8);
    // Two encryptions in the abreast Davies-Meyer arrangement. Both must use the old g and h, so
    // the results are mixed in only after the second one.
    tomcrypt_encrypt(k1, 10, g, eg);
    for (int i = 0; i < 8; i++)
        not_h[i] = uint8_t(~h[i]);
    tomcrypt_encrypt(k2, 10, not_h, eh);
    for (int i = 0; i < 8; i++) {
        g[i] ^= eg[i];
        h[i] ^= eh[i];
    }
    // Folds the 16 hash bytes down to four bits, the XOR of all their nibbles.
    uint32_t w = plat_read_u32le(g) ^ plat_read_u32le(g + 4) ^ plat_read_u32le(h) ^ plat_read_u32le(h + 4);
    w ^= w >> 16;
    w ^= w >> 8;
    w ^= w >> 4;
    uint8_t tag = w & 0xF;
    uint8_t d[13] = {tag, 0};
    memcpy(d + 2, packed, 11);
    // The CRC covers the tag and the fields while the check bits are still zero, so it has to come
    // before the two stores below.
    uint32_t crc = uint32_t(crc32(0, d, 13));
    uint32_t c = (crc ^ (crc >> 12) ^ (crc >> 24)) & 0xFFF;
    d[0] = uint8_t(tag | ((c & 0xF) << 4));
    d[1] = uint8_t(c >> 4);
    // Thirteen bytes are no multiple of eight, so the cipher runs over six overlapping windows at
    // offsets 0 to 5, each reading what the one before wrote.
    for (int i = 0; i < 6; i++)
        tomcrypt_encrypt(key, 13, d + i, d + i);
    char out[33];
    // Long division by ten from the top byte down. Each pass leaves one remainder, the next digit
    // from the right, and leading zeros are kept.
    for (int digit = 31; digit >= 0; digit--) {
        unsigned r = 0;
        for (int i = 12; i >= 0; i--) {
            unsigned v = (r << 8) | d[i];
            d[i] = uint8_t(v / 10);
            r = v % 10;
        }
        out[digit] = char('0' + r);
    }
    out[32] = 0;
    return out;
}

TEST(DiscSaferTomcrypt, RecordCodeAgrees)
{
    uint32_t seed = 7;
    for (int trial = 0; trial < 50; trial++) {
        uint8_t key[16];
        fill(key, 16, seed);
        uint32_t fields[10];
        // The values use the full 32 bits, so both sides must cut them to the field widths in the
        // same way.
        for (uint32_t &f : fields) {
            seed = seed * 1664525u + 1013904223u;
            f = seed;
        }
        int64_t now = 1700000000 + trial * 12345;
        char ours[33];
        core_make_record_code(fields, key, now, ours);
        EXPECT_EQ(std::string(ours), tomcrypt_record_code(fields, key, now)) << trial;
    }
}
