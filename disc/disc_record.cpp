/*
 * disc_record.cpp: record codes. The record's fields are packed into 83
 * bits behind a 4-bit tag (one Abreast-DM step over the cipher, keyed by
 * the time) and a 12-bit CRC check, enciphered in six overlapping 8-byte
 * windows, and written as a 104-bit decimal number.
 */
#include "disc/disc_record.h"

#include <string.h>
#include <zlib.h>

/* The code's time counts from here (2000-01-01 00:00:00 UTC); any fixed
 * base works as long as every code uses the same one. */
#define RECORD_TIME_BASE 946684800u
#define RECORD_TAG_ROUNDS 10
#define RECORD_CIPHER_ROUNDS 13

// The order fixes where each field starts: bits 0, 5, 16, 25, 26, 38, 50, 53, 75 and 79. The sum
// must stay within the 88 bits of the packed buffer.
static const uint8_t record_field_bits[10] = {5, 11, 9, 1, 12, 12, 3, 22, 4, 4};

// Powers of 45 run through all 256 nonzero residues modulo 257, so every slot of both tables is
// filled exactly once. The residue 256 comes up at i = 128 and is stored as 0, hence log_table[0]
// is 128.
void safer_build_tables(uint8_t exp_table[256], uint8_t log_table[256])
{
    unsigned v = 1;
    for (int i = 0; i < 256; i++) {
        exp_table[i] = (uint8_t)(v & 0xFF);
        log_table[v & 0xFF] = (uint8_t)i;
        v = (v * 45) % 257;
    }
}

static uint8_t safer_rol8(uint8_t x, int n) { return (uint8_t)((x << n) | (x >> (8 - n))); }

void safer_expand_key(uint8_t *schedule, const uint8_t half1[8], const uint8_t half2[8], unsigned rounds,
                      const uint8_t exp_table[256])
{
    uint8_t ka[9], kb[9];
    // The output takes 1 + 8 + 16 * rounds bytes, so this limit keeps it inside
    // SAFER_SCHEDULE_BYTES.
    if (rounds > SAFER_MAX_ROUNDS)
        rounds = SAFER_MAX_ROUNDS;
    *schedule++ = (uint8_t)rounds;
    // Byte 8 of each half collects the XOR of the other eight, giving the nine bytes that the % 9
    // picks below rotate through.
    ka[8] = kb[8] = 0;
    for (int j = 0; j < 8; j++) {
        ka[j] = safer_rol8(half1[j], 5);
        ka[8] ^= ka[j];
        kb[j] = half2[j];
        kb[8] ^= kb[j];
        *schedule++ = half2[j];
    }
    for (unsigned i = 1; i <= rounds; i++) {
        for (int j = 0; j < 9; j++) {
            ka[j] = safer_rol8(ka[j], 6);
            kb[j] = safer_rol8(kb[j], 6);
        }
        /* the strengthened schedule picks the key bytes with a rotating
         * start and adds the bias bytes exp[exp[18i + j + 1]] and exp[exp[18i + j + 10]] */
        for (unsigned j = 0; j < 8; j++)
            *schedule++ = (uint8_t)(ka[(j + 2 * i - 1) % 9] + exp_table[exp_table[(18 * i + j + 1) & 0xFF]]);
        for (unsigned j = 0; j < 8; j++)
            *schedule++ = (uint8_t)(kb[(j + 2 * i) % 9] + exp_table[exp_table[(18 * i + j + 10) & 0xFF]]);
    }
}

/* The pseudo-Hadamard transform (2x + y, x + y). */
static inline void safer_pht(uint8_t &x, uint8_t &y)
{
    // y has to change first, because x then adds the new y to reach 2x + y: from x = 3, y = 5 come
    // y = 8 and x = 11, modulo 256.
    y = (uint8_t)(y + x);
    x = (uint8_t)(x + y);
}

void safer_encrypt_block(uint8_t out[8], const uint8_t in[8], const uint8_t *schedule, const uint8_t exp_table[256],
                         const uint8_t log_table[256])
{
    // The whole block is loaded before out is written, which is what lets in and out be the same
    // block.
    uint8_t a = in[0], b = in[1], c = in[2], d = in[3], e = in[4], f = in[5], g = in[6], h = in[7], t;
    unsigned rounds = schedule[0] > SAFER_MAX_ROUNDS ? SAFER_MAX_ROUNDS : schedule[0];
    const uint8_t *k = schedule + 1;
    while (rounds--) {
        a ^= k[0], b += k[1], c += k[2], d ^= k[3];
        e ^= k[4], f += k[5], g += k[6], h ^= k[7];
        a = (uint8_t)(exp_table[a] + k[8]), b = (uint8_t)(log_table[b] ^ k[9]);
        c = (uint8_t)(log_table[c] ^ k[10]), d = (uint8_t)(exp_table[d] + k[11]);
        e = (uint8_t)(exp_table[e] + k[12]), f = (uint8_t)(log_table[f] ^ k[13]);
        g = (uint8_t)(log_table[g] ^ k[14]), h = (uint8_t)(exp_table[h] + k[15]);
        k += 16;
        safer_pht(a, b), safer_pht(c, d), safer_pht(e, f), safer_pht(g, h);
        safer_pht(a, c), safer_pht(e, g), safer_pht(b, d), safer_pht(f, h);
        safer_pht(a, e), safer_pht(b, f), safer_pht(c, g), safer_pht(d, h);
        t = b, b = e, e = c, c = t;
        t = d, d = f, f = g, g = t;
    }
    // k has moved past all the rounds and points at the last eight schedule bytes.
    a ^= k[0], b += k[1], c += k[2], d ^= k[3];
    e ^= k[4], f += k[5], g += k[6], h ^= k[7];
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
    out[4] = e, out[5] = f, out[6] = g, out[7] = h;
}

static uint32_t record_read_u32le(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

/* XOR of the eight nibbles. */
static uint8_t record_fold_tag(uint32_t m)
{
    // Each fold halves the width, so 0x12345678 ends as 8, the XOR of 1 to 8.
    uint32_t x = m ^ (m >> 16);
    x ^= x >> 8;
    x ^= x >> 4;
    return (uint8_t)(x & 0xF);
}

/* XOR of the three 12-bit groups (the top one has 8 bits). */
static uint32_t record_fold_check(uint32_t crc) { return (crc ^ (crc >> 12) ^ (crc >> 24)) & 0xFFF; }

static uint8_t record_tag(uint64_t now_seconds, const uint8_t exp_table[256], const uint8_t log_table[256])
{
    uint8_t m[8] = {0}, g[8] = {0}, h[8] = {0}, not_h[8], eg[8], eh[8];
    uint8_t k1[SAFER_SCHEDULE_BYTES], k2[SAFER_SCHEDULE_BYTES];
    // Only the low 32 bits of the time count, and the subtraction wraps modulo 2^32.
    uint32_t since = (uint32_t)now_seconds - RECORD_TIME_BASE;
    m[0] = (uint8_t)since, m[1] = (uint8_t)(since >> 8), m[2] = (uint8_t)(since >> 16), m[3] = (uint8_t)(since >> 24);

    // Both encryptions work from the starting g and h; the results go to gh, so neither half sees
    // the other's new value.
    safer_expand_key(k1, h, m, RECORD_TAG_ROUNDS, exp_table);
    safer_expand_key(k2, m, g, RECORD_TAG_ROUNDS, exp_table);
    for (int i = 0; i < 8; i++)
        not_h[i] = (uint8_t)~h[i];
    safer_encrypt_block(eg, g, k1, exp_table, log_table);
    safer_encrypt_block(eh, not_h, k2, exp_table, log_table);
    uint8_t gh[16];
    for (int i = 0; i < 8; i++) {
        gh[i] = g[i] ^ eg[i];
        gh[8 + i] = h[i] ^ eh[i];
    }
    uint32_t folded = record_read_u32le(gh) ^ record_read_u32le(gh + 4) ^ record_read_u32le(gh + 8) ^
                      record_read_u32le(gh + 12);
    return record_fold_tag(folded);
}

void core_make_record_code(const uint32_t fields[10], const uint8_t key[16], uint64_t now_seconds, char out[33])
{
    uint8_t exp_table[256], log_table[256];
    safer_build_tables(exp_table, log_table);

    uint8_t packed[11] = {0};
    unsigned bit = 0;
    // Bits go in lowest first and value bits beyond a field's width are dropped. A 9 in the second
    // field sets bits 5 and 8, giving packed[0] = 0x20 and packed[1] = 0x01.
    for (int f = 0; f < 10; f++)
        for (unsigned b = 0; b < record_field_bits[f]; b++, bit++)
            if ((fields[f] >> b) & 1u)
                packed[bit / 8] |= (uint8_t)(1u << (bit % 8));

    uint8_t d[13];
    d[0] = record_tag(now_seconds, exp_table, log_table);
    d[1] = 0;
    memcpy(d + 2, packed, 11);
    // The CRC runs while the 12 check bits are still zero, so verifying a code means clearing them
    // first. A check of 0xFFC puts C in the high nibble of d[0] and 0xFF in d[1].
    uint32_t check = record_fold_check((uint32_t)crc32(0, d, 13));
    d[0] = (uint8_t)((d[0] & 0xF) | ((check & 0xF) << 4));
    d[1] = (uint8_t)(check >> 4);

    uint8_t k3[SAFER_SCHEDULE_BYTES];
    safer_expand_key(k3, key, key + 8, RECORD_CIPHER_ROUNDS, exp_table);
    // Each window starts one byte later and enciphers seven bytes of the previous result again;
    // the last covers d[5] to d[12]. Undoing this must go from i = 5 down to 0.
    for (int i = 0; i < 6; i++)
        safer_encrypt_block(d + i, d + i, k3, exp_table, log_table);

    /* 104-bit number, d[0] least significant: divide by ten repeatedly. */
    uint8_t n[13];
    memcpy(n, d, 13);
    // Digits come out lowest first, so they are filled from the end. 2^104 is about 2.03 * 10^31,
    // so 32 digits always suffice and smaller numbers get leading zeros.
    for (int digit = 31; digit >= 0; digit--) {
        unsigned rest = 0;
        for (int i = 12; i >= 0; i--) {
            // rest is at most 9, so cur is at most 2559 and the quotient fits a byte.
            unsigned cur = (rest << 8) | n[i];
            n[i] = (uint8_t)(cur / 10);
            rest = cur % 10;
        }
        out[digit] = (char)('0' + rest);
    }
    out[32] = 0;
}
