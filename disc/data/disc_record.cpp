/*
 * disc_record.cpp: the 32-digit code stored with a course record: the
 * record's fields packed into bits, tagged through an Abreast-DM step,
 * checked with CRC-32 and enciphered with the key of the game image.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

/* The tag counts seconds from this moment (2000-01-01 00:00 UTC). */
#define RECORD_TIME_BASE 946684800u
#define RECORD_TAG_ROUNDS 10
#define RECORD_CIPHER_ROUNDS 13
#define RECORD_BLOCK 13

static const unsigned kFieldWidths[CORE_RECORD_FIELDS] = {5, 11, 9, 1, 12, 12, 3, 22, 4, 4};

/* The tag: the eight 4-bit pieces of m XORed together. */
static uint8_t record_fold_tag(uint32_t m)
{
    m ^= m >> 16;
    m ^= m >> 8;
    m ^= m >> 4;
    return uint8_t(m & 0xF);
}

/* The check: the 12-bit pieces of the CRC (bits 0-11, 12-23, 24-31) XORed. */
static uint32_t record_fold_check(uint32_t crc)
{
    return (crc ^ (crc >> 12) ^ (crc >> 24)) & 0xFFF;
}

int core_read_record_key(DiscVolume *volume, uint8_t out_key[16])
{
    const char *path = disc_image_path(volume);
    if (!path || !out_key)
        return 0;
    uint64_t size = 0;
    uint8_t *image = core_read_image(path, &size);
    const uint8_t *key = core_find_guest_bytes(image, size, CORE_RECORD_KEY_ADDRESS, 16);
    if (key)
        memcpy(out_key, key, 16);
    free(image);
    return key != NULL;
}

void core_make_record_code(const uint32_t fields[CORE_RECORD_FIELDS], const uint8_t key[16], int64_t now_seconds,
                           char out[CORE_RECORD_CODE_DIGITS + 1])
{
    uint8_t exp_table[256], log_table[256];
    safer_make_tables(exp_table, log_table);

    uint8_t packed[11] = {0};
    unsigned bit = 0;
    for (int k = 0; k < CORE_RECORD_FIELDS; k++)
        for (unsigned i = 0; i < kFieldWidths[k]; i++, bit++)
            if ((fields[k] >> i) & 1)
                packed[bit / 8] |= uint8_t(1u << (bit % 8));

    /* One Abreast-DM step over the time since the base. */
    uint8_t message[8] = {0};
    plat_write_u32le(message, uint32_t(uint64_t(now_seconds) - RECORD_TIME_BASE));
    uint8_t g[8] = {0}, h[8] = {0}, not_h[8], eg[8], eh[8];
    uint8_t schedule[SAFER_SCHEDULE_SIZE];
    safer_expand_key(schedule, h, message, RECORD_TAG_ROUNDS, exp_table);
    safer_encrypt_block(eg, g, schedule, exp_table, log_table);
    safer_expand_key(schedule, message, g, RECORD_TAG_ROUNDS, exp_table);
    for (int i = 0; i < 8; i++)
        not_h[i] = uint8_t(~h[i]);
    safer_encrypt_block(eh, not_h, schedule, exp_table, log_table);
    for (int i = 0; i < 8; i++) {
        g[i] ^= eg[i];
        h[i] ^= eh[i];
    }
    uint32_t m = plat_read_u32le(g) ^ plat_read_u32le(g + 4) ^ plat_read_u32le(h) ^ plat_read_u32le(h + 4);
    uint8_t tag = record_fold_tag(m);

    uint8_t d[RECORD_BLOCK];
    d[0] = tag;
    d[1] = 0;
    memcpy(d + 2, packed, sizeof(packed));
    uint32_t check = record_fold_check(uint32_t(crc32(0, d, RECORD_BLOCK)));
    d[0] = uint8_t(tag | ((check & 0xF) << 4));
    d[1] = uint8_t(check >> 4);

    safer_expand_key(schedule, key, key + 8, RECORD_CIPHER_ROUNDS, exp_table);
    for (int i = 0; i <= RECORD_BLOCK - 8; i++)
        safer_encrypt_block(d + i, d + i, schedule, exp_table, log_table);

    /* 104-bit number, D[0] least significant, in 32 decimal digits. */
    for (int digit = CORE_RECORD_CODE_DIGITS - 1; digit >= 0; digit--) {
        unsigned remainder = 0;
        for (int i = RECORD_BLOCK - 1; i >= 0; i--) {
            unsigned value = (remainder << 8) | d[i];
            d[i] = uint8_t(value / 10);
            remainder = value % 10;
        }
        out[digit] = char('0' + remainder);
    }
    out[CORE_RECORD_CODE_DIGITS] = 0;
}
