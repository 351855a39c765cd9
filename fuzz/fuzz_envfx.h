/*
 * fuzz_envfx.h: what the course particles' targets share: the input's
 * leading environment block (a u16 size, then the bytes) and the check
 * that a set's active and free lists are one chain of all its records.
 */
#ifndef KIVO_FUZZ_ENVFX_H
#define KIVO_FUZZ_ENVFX_H

#include <stdint.h>
#include <stdlib.h>

#include <vector>

/* The block at the input's start; *rest is where the commands begin. */
static std::vector<uint8_t> fuzz_envfx_block(const uint8_t *data, size_t size, const uint8_t **rest)
{
    size_t block_size = (size_t)(data[0] | data[1] << 8);
    if (block_size > size - 2)
        block_size = size - 2;
    *rest = data + 2 + block_size;
    return std::vector<uint8_t>(data + 2, data + 2 + block_size);
}

/* Aborts unless the two lists through the records' links hold every one
 * of the Count records once. */
template <int32_t Count, typename Record>
static void fuzz_envfx_check_lists(const Record (&records)[Count], int32_t active, int32_t free_head)
{
    uint8_t seen[Count] = {};
    int32_t listed = 0;
    for (int32_t head : {active, free_head})
        for (int32_t i = head; i >= 0; i = records[i].link) {
            if (i >= Count || seen[i])
                abort();
            seen[i] = 1;
            listed++;
        }
    if (listed != Count)
        abort();
}

#endif
