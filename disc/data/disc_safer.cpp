/*
 * disc_safer.cpp: the SAFER SK-128 block cipher (64-bit blocks, 128-bit key
 * as two halves, strengthened key schedule) as published by Massey, which
 * the game uses for its record codes.
 */
#include "disc/data/disc_data.h"

// This code turns a 16-byte key, given as two halves, into a schedule and enciphers 8-byte blocks
// with it; there is no deciphering counterpart. safer_make_tables must run first, since the key
// expansion and the block step both look bytes up in its results. safer_expand_key stores the
// round count in the schedule's first byte, and safer_encrypt_block reads it back from there, so
// the two cannot disagree on the number of rounds.
static uint8_t safer_rol(uint8_t x, unsigned n)
{
    return uint8_t((x << n) | (x >> (8 - n)));
}

void safer_make_tables(uint8_t exp_table[256], uint8_t log_table[256])
{
    // The powers of 45 modulo 257 run through 1 to 256 without repeating, so every log entry gets
    // filled. They start 1, 45, 226 (2025 - 7 * 257), and the power kept as 0 makes log_table[0]
    // equal 128.
    unsigned value = 1;
    for (unsigned i = 0; i < 256; i++) {
        exp_table[i] = uint8_t(value & 0xFF); /* 45^128 = 256 is kept as 0 */
        log_table[exp_table[i]] = uint8_t(i);
        value = (value * 45) % 257;
    }
}

void safer_expand_key(uint8_t *schedule, const uint8_t half1[8], const uint8_t half2[8], unsigned rounds,
                      const uint8_t exp_table[256])
{
    // The schedule takes 1 + 8 * (2 * rounds + 1) bytes, 169 for 10 rounds; the cap bounds what is
    // written.
    if (rounds > SAFER_MAX_ROUNDS)
        rounds = SAFER_MAX_ROUNDS;
    uint8_t ka[SAFER_BLOCK + 1], kb[SAFER_BLOCK + 1];
    uint8_t *key = schedule;
    *key++ = uint8_t(rounds);
    // The ninth byte of each half is the XOR of its other eight, gathered in the loop below.
    ka[SAFER_BLOCK] = 0;
    kb[SAFER_BLOCK] = 0;
    for (unsigned j = 0; j < SAFER_BLOCK; j++) {
        ka[j] = safer_rol(half1[j], 5);
        ka[SAFER_BLOCK] ^= ka[j];
        // The second half goes out unrotated as the first round key; the first half is only
        // prepared here.
        kb[j] = half2[j];
        *key++ = half2[j];
        kb[SAFER_BLOCK] ^= kb[j];
    }
    for (unsigned i = 1; i <= rounds; i++) {
        for (unsigned j = 0; j < SAFER_BLOCK + 1; j++) {
            ka[j] = safer_rol(ka[j], 6);
            kb[j] = safer_rol(kb[j], 6);
        }
        // The starting byte moves on each round and wraps over nine positions, so the parity byte
        // takes part too: round 1 starts at 1, round 5 at 0.
        unsigned k = (2 * i - 1) % (SAFER_BLOCK + 1);
        for (unsigned j = 0; j < SAFER_BLOCK; j++) {
            *key++ = uint8_t(ka[k] + exp_table[exp_table[(18 * i + j + 1) & 0xFF]]);
            k = (k + 1) % (SAFER_BLOCK + 1);
        }
        k = (2 * i) % (SAFER_BLOCK + 1);
        for (unsigned j = 0; j < SAFER_BLOCK; j++) {
            *key++ = uint8_t(kb[k] + exp_table[exp_table[(18 * i + j + 10) & 0xFF]]);
            k = (k + 1) % (SAFER_BLOCK + 1);
        }
    }
}

/* pseudo-Hadamard transform */
#define SAFER_PHT(x, y)                                                                                            \
    do {                                                                                                             \
        y = uint8_t(y + x);                                                                                          \
        x = uint8_t(x + y);                                                                                          \
    } while (0)

void safer_encrypt_block(uint8_t out[8], const uint8_t in[8], const uint8_t *schedule, const uint8_t exp_table[256],
                         const uint8_t log_table[256])
{
    // The whole block is loaded before anything is written, so out and in may be the same buffer.
    uint8_t a = in[0], b = in[1], c = in[2], d = in[3], e = in[4], f = in[5], g = in[6], h = in[7], t;
    unsigned rounds = schedule[0] > SAFER_MAX_ROUNDS ? SAFER_MAX_ROUNDS : schedule[0];
    const uint8_t *key = schedule + 1;
    while (rounds--) {
        a ^= key[0];
        b = uint8_t(b + key[1]);
        c = uint8_t(c + key[2]);
        d ^= key[3];
        e ^= key[4];
        f = uint8_t(f + key[5]);
        g = uint8_t(g + key[6]);
        h ^= key[7];
        // Bytes that were XORed with the key go through the exponent table and those that were
        // added go through the logarithm table; the second key byte then uses the opposite
        // operation.
        a = uint8_t(exp_table[a] + key[8]);
        b = uint8_t(log_table[b] ^ key[9]);
        c = uint8_t(log_table[c] ^ key[10]);
        d = uint8_t(exp_table[d] + key[11]);
        e = uint8_t(exp_table[e] + key[12]);
        f = uint8_t(log_table[f] ^ key[13]);
        g = uint8_t(log_table[g] ^ key[14]);
        h = uint8_t(exp_table[h] + key[15]);
        key += 16;
        // Each transform maps (x, y) to (2x + y, x + y) modulo 256: 3 and 5 become 11 and 8.
        SAFER_PHT(a, b);
        SAFER_PHT(c, d);
        SAFER_PHT(e, f);
        SAFER_PHT(g, h);
        SAFER_PHT(a, c);
        SAFER_PHT(e, g);
        SAFER_PHT(b, d);
        SAFER_PHT(f, h);
        SAFER_PHT(a, e);
        SAFER_PHT(b, f);
        SAFER_PHT(c, g);
        SAFER_PHT(d, h);
        // Reorders the bytes for the next round: b, c, d, e, f, g take the old e, b, f, c, g, d,
        // while a and h stay.
        t = b;
        b = e;
        e = c;
        c = t;
        t = d;
        d = f;
        f = g;
        g = t;
    }
    // The last 8 key bytes are mixed in after the final round; this is the odd round key in 2 *
    // rounds + 1.
    a ^= key[0];
    b = uint8_t(b + key[1]);
    c = uint8_t(c + key[2]);
    d ^= key[3];
    e ^= key[4];
    f = uint8_t(f + key[5]);
    g = uint8_t(g + key[6]);
    h ^= key[7];
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
    out[4] = e;
    out[5] = f;
    out[6] = g;
    out[7] = h;
}
