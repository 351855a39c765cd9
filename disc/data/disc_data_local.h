/*
 * disc_data_local.h: what the files of the game data share among themselves.
 */
#ifndef KIVO_DISC_DATA_DISC_DATA_LOCAL_H
#define KIVO_DISC_DATA_DISC_DATA_LOCAL_H

#include "disc/data/disc_data.h"

/* One record of the game image: its bytes and the guest range they fill. */
typedef struct CoreRecord {
    const uint8_t *data;
    uint64_t address;
    uint64_t length;
} CoreRecord;

/* The first record holding guest range [address, address + length); the
 * walk stops at the first record that does not fit. */
int core_find_record(const uint8_t *image, uint64_t size, uint32_t address, uint32_t length, CoreRecord *out);

#endif
