/*
 * host_jpeg.cpp: JPEG to PNG for imported console photos, and the one
 * place the stb image reader and writer are compiled.
 *
 * stb_image decodes the JPEG; stb_image_write encodes the PNG. Both
 * allocate with malloc, so the PNG image is handed to the caller as it
 * is, to be released with free().
 */
#include "platform/host_local.h"

#include <limits.h>
#include <stdlib.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_WINDOWS_UTF8
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

enum { JPEG_SIDE_MAX = 4096, JPEG_TABLE_CODES_MAX = 256 };

/* The byte at `at`, 0 past the end, as stb's memory reader gives it. */
static unsigned jpeg_byte(const uint8_t *data, size_t length, size_t at)
{
    return at < length ? data[at] : 0;
}

/* A Huffman table segment, `at` just past its marker, read the way stb
 * reads it: 1 when every table in it declares at most 256 codes and the
 * tables fill the segment exactly. */
static int jpeg_huffman_segment_ok(const uint8_t *data, size_t length, size_t at)
{
    long left = long(jpeg_byte(data, length, at) << 8 | jpeg_byte(data, length, at + 1)) - 2;
    at += 2;
    while (left > 0) {
        unsigned kind = jpeg_byte(data, length, at++);
        if ((kind >> 4) > 1 || (kind & 15) > 3)
            return 0;
        unsigned codes = 0;
        for (int i = 0; i < 16; i++)
            codes += jpeg_byte(data, length, at++);
        if (codes > JPEG_TABLE_CODES_MAX)
            return 0;
        at += codes;
        left -= 17 + long(codes);
    }
    return left == 0;
}

/* stb_image fills its Huffman tables from the code counts before it
 * checks them, so a table declaring more than 256 codes writes past its
 * arrays. Every place where stb could meet such a table is a DHT marker
 * (0xFF, any fill bytes, 0xC4): outside the scans segments are skipped by
 * their lengths, inside them bytes are searched for the next marker, and
 * any garbage in between is searched too. That is every segment stb reads
 * on its way through a file it accepts, and more; a file with a bad table
 * anywhere is refused before stb sees it. */
static int jpeg_huffman_tables_ok(const uint8_t *data, size_t length)
{
    size_t at = 2; /* past the start-of-image marker */
    while (at < length) {
        if (data[at] != 0xFF) {
            at++;
            continue;
        }
        while (at < length && data[at] == 0xFF)
            at++;
        if (at >= length)
            break;
        unsigned marker = data[at++];
        /* stuffed zero, restart markers, TEM and SOI have no length */
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        if (marker == 0xD9)
            break; /* end of image: stb reads no further */
        if (marker == 0xC4 && !jpeg_huffman_segment_ok(data, length, at))
            return 0;
        at += jpeg_byte(data, length, at) << 8 | jpeg_byte(data, length, at + 1);
    }
    return 1;
}

int plat_jpeg_to_png(const uint8_t *jpeg, size_t length, uint8_t **out_png, size_t *out_length)
{
    if (out_png)
        *out_png = nullptr;
    if (out_length)
        *out_length = 0;
    if (!jpeg || !out_png || !out_length || length > size_t(INT_MAX))
        return 0;
    /* Before stb reads anything, header included. */
    if (length >= 2 && jpeg[0] == 0xFF && jpeg[1] == 0xD8 && !jpeg_huffman_tables_ok(jpeg, length))
        return 0;
    int width, height, channels;
    if (!stbi_info_from_memory(jpeg, int(length), &width, &height, &channels))
        return 0;
    if (width < 1 || width > JPEG_SIDE_MAX || height < 1 || height > JPEG_SIDE_MAX)
        return 0;
    /* stb reads PNG headers too; only a JPEG is taken here. */
    if (length < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return 0;
    uint8_t *pixels = stbi_load_from_memory(jpeg, int(length), &width, &height, &channels, 4);
    if (!pixels)
        return 0;
    int png_length = 0;
    uint8_t *png = stbi_write_png_to_mem(pixels, width * 4, width, height, 4, &png_length);
    stbi_image_free(pixels);
    if (!png)
        return 0;
    *out_png = png;
    *out_length = size_t(png_length);
    return 1;
}
