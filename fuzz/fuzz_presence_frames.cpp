/*
 * fuzz_presence_frames.cpp: bytes from the chat client's pipe. Only whole
 * frames of at most 6,144 payload bytes are handed on, they lie inside
 * the bytes read, and what is left over is a frame still incomplete.
 */
#include "frontend/integrations/integrations_testing.h"

static int fuzz_frame(void *user, uint32_t opcode, const uint8_t *payload, uint32_t length)
{
    const uint8_t *const *bounds = (const uint8_t *const *)user;
    if (length > 6144 || payload < bounds[0] || payload + length > bounds[1])
        __builtin_trap();
    /* a close frame drops the link, as presence does */
    return opcode != 2;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t *bounds[2] = {data, data + size};
    size_t consumed = 0;
    int up = presence_parse_frames(data, size, &consumed, fuzz_frame, bounds);
    if (consumed > size)
        __builtin_trap();
    if (up && size - consumed >= 8) {
        uint32_t length = (uint32_t)data[consumed + 4] | (uint32_t)data[consumed + 5] << 8 |
                          (uint32_t)data[consumed + 6] << 16 | (uint32_t)data[consumed + 7] << 24;
        if (length > 6144 || size - consumed - 8 >= length)
            __builtin_trap();
    }
    return 0;
}
