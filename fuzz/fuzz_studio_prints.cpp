/*
 * fuzz_studio_prints.cpp: the prints' picture loader (decode, crop,
 * reduce) on a hostile cached file. The first byte picks one of the six
 * entries' crops, or with the next eight bytes a crop of its own (edges
 * from -0.25 to 1.25 of the picture, in any order). Whatever the bytes,
 * a picture comes back only with a size inside the shot and at most 640
 * pixels wide. Random bytes seldom make a PNG, so every input is also
 * read as the pixels of a small picture.
 */
#include "frontend/studio/studio.h"
#include "frontend/studio/studio_testing.h"
#include "fuzz/fuzz_temp_file.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

static void fuzz_check(const uint8_t *pixels, int w, int h, int source_w, int source_h)
{
    if (!pixels)
        return;
    if (w < 1 || h < 1 || w > 640 || w > source_w || h > source_h)
        __builtin_trap();
    volatile uint8_t last = pixels[(size_t)w * (size_t)h * 4 - 1];
    (void)last;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    double crop[4];
    size_t skip = 1;
    if (data[0] < 6) {
        memcpy(crop, prints_entry(data[0])->crop, sizeof crop);
    } else if (size >= 9) {
        for (int i = 0; i < 4; i++)
            crop[i] = -0.25 + 1.5 * (double)plat_read_u16le(data + 1 + 2 * i) / 65535.0;
        skip = 9;
    } else {
        return 0;
    }
    const uint8_t *rest = data + skip;
    size_t length = size - skip;

    int w = 0, h = 0, png_w = 0, png_h = 0;
    std::string path = fuzz_temp_file("prints", rest, length);
    uint8_t *shot = plat_load_png(path.c_str(), &png_w, &png_h);
    free(shot);
    uint8_t *reduced = studio_prints_load(path.c_str(), crop, &w, &h);
    fuzz_check(reduced, w, h, png_w, png_h);
    free(reduced);

    /* the bytes as a picture: width from the first byte, whole rows */
    if (length >= 5) {
        int width = 1 + rest[0] % 64;
        int height = (int)((length - 1) / 4 / (size_t)width);
        if (height > 0) {
            reduced = studio_prints_reduce(rest + 1, width, height, crop, &w, &h);
            fuzz_check(reduced, w, h, width, height);
            free(reduced);
        }
    }
    return 0;
}
