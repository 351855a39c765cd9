/*
 * disc_record.h: the 32-digit codes the game stores with a new top-ten
 * record, and the block cipher they are made with (SAFER SK-128: 64-bit
 * blocks, a 128-bit key given as two 64-bit halves, the strengthened key
 * schedule).
 */
#ifndef KIVO_DISC_RECORD_H
#define KIVO_DISC_RECORD_H

#include <stdint.h>

#define SAFER_MAX_ROUNDS 13
/* round count, first key, then two keys a round */
#define SAFER_SCHEDULE_BYTES (1 + 8 + 16 * SAFER_MAX_ROUNDS)

/* exp[i] = 45^i mod 257 as a byte (256 stored as 0); log is its inverse. */
void safer_build_tables(uint8_t exp_table[256], uint8_t log_table[256]);
void safer_expand_key(uint8_t *schedule, const uint8_t half1[8], const uint8_t half2[8], unsigned rounds,
                      const uint8_t exp_table[256]);
/* out and in may be the same block. */
void safer_encrypt_block(uint8_t out[8], const uint8_t in[8], const uint8_t *schedule, const uint8_t exp_table[256],
                         const uint8_t log_table[256]);

/* The ten record fields (5, 11, 9, 1, 12, 12, 3, 22, 4 and 4 bits), the
 * game image's 16-byte record key and the current time in seconds give
 * 32 decimal digits and a NUL. */
void core_make_record_code(const uint32_t fields[10], const uint8_t key[16], uint64_t now_seconds, char out[33]);

#endif
