/*
 * fuzz_png: the PNG reader and JPEG to PNG on the same bytes.
 *
 * The PNG reader takes a path, so the input goes through a file in
 * memory. Random bytes rarely get past the chunk CRCs, so each input is
 * also tried with every CRC it holds set right, which lets the header,
 * order and image data checks behind them be reached. JPEGs whose frame header declares a
 * large picture are left out of the conversion: their time goes into
 * encoding the PNG of the decoded pixels, not into reading the input.
 */
#include "fuzz/fuzz_temp_file.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

#include <vector>
#include <zlib.h>

enum { FUZZ_JPEG_PIXELS_MAX = 128 * 128 };

/* Width times height of the first frame header, 0 when there is none. */
static uint64_t fuzz_jpeg_pixels(const uint8_t *data, size_t size)
{
    for (size_t at = 0; at + 9 <= size; at++)
        if (data[at] == 0xFF && data[at + 1] >= 0xC0 && data[at + 1] <= 0xC2)
            return uint64_t(plat_read_u16be(data + at + 5)) * plat_read_u16be(data + at + 7);
    return 0;
}

static void fuzz_load(const uint8_t *data, size_t size)
{
    int width, height;
    free(plat_load_png(fuzz_temp_file("fuzz_png", data, size).c_str(), &width, &height));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_load(data, size);

    std::vector<uint8_t> fixed(data, data + size);
    for (size_t at = 8; at + 12 <= size;) {
        uint32_t length = plat_read_u32be(&fixed[at]);
        if (length > size - at - 12)
            break;
        uint32_t crc = uint32_t(crc32(0, &fixed[at + 4], length + 4));
        for (int i = 0; i < 4; i++)
            fixed[at + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + size_t(length);
    }
    if (size > 0 && memcmp(fixed.data(), data, size) != 0)
        fuzz_load(fixed.data(), size);

    uint8_t *png = nullptr;
    size_t png_length = 0;
    if (fuzz_jpeg_pixels(data, size) <= FUZZ_JPEG_PIXELS_MAX && plat_jpeg_to_png(data, size, &png, &png_length))
        free(png);
    return 0;
}
