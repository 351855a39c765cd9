/*
 * ui_hdi.cpp: the HDI2 replacement-picture key and reader.
 *
 * HDI2: "HDI2", u32 width, u32 height (1 .. 8192 each), then a raw deflate
 * stream of exactly width x height x 4 bytes of RGBA pixels.
 */
#include "ui/data/ui_data.h"

#include "disc/fs/disc_fs.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Names a picture by a 64-bit hash of its size and pixels, turns that hash into a file path, and
// loads a replacement picture from such a path. The three steps share no state: the caller passes
// the key and then the path along. The loader gives back a complete picture or nothing.
#define UI_HDI_PRIME 0x100000001B3ull
#define UI_HDI_START 0x14650FB0739D0383ull
#define UI_HDI_HEADER 12u
#define UI_HDI_MAX_SIDE 8192u

// Xors each byte in before multiplying, the FNV-1a order, and takes the running hash so that
// several buffers can be chained into one key.
static uint64_t ui_hdi_feed(uint64_t hash, const uint8_t *bytes, uint64_t n)
{
    for (uint64_t i = 0; i < n; i++)
        hash = (hash ^ bytes[i]) * UI_HDI_PRIME;
    return hash;
}

uint64_t ui_image_key(const uint8_t *rgba, int width, int height)
{
    uint8_t size[8];
    plat_write_u32le(size, (uint32_t)width);
    plat_write_u32le(size + 4, (uint32_t)height);
    // The size goes in first, so a 2x8 and a 4x4 picture with equal bytes get different keys.
    // Without pixels the key covers the size alone.
    uint64_t hash = ui_hdi_feed(UI_HDI_START, size, 8);
    if (rgba && width > 0 && height > 0)
        hash = ui_hdi_feed(hash, rgba, (uint64_t)width * (uint64_t)height * 4u);
    return hash;
}

void ui_image_key_path(char *buffer, uint64_t size, const char *folder, uint64_t key)
{
    if (buffer && size)
        snprintf(buffer, (size_t)size, "%s/%016llx.hdi", folder ? folder : "", (unsigned long long)key);
}

// The caller frees the returned pixels with free(); the size outputs are written only on success.
uint8_t *ui_find_override_image(const char *path, int *out_width, int *out_height)
{
    HostFile *file = plat_file_open(path);
    if (!file)
        return nullptr;
    uint8_t *pixels = nullptr;
    uint8_t *packed = nullptr;
    uint8_t header[UI_HDI_HEADER];
    uint64_t size = plat_file_size(file);
    uint32_t w, h;
    uint64_t bytes;

    if (size <= UI_HDI_HEADER || plat_file_read_at(file, 0, header, UI_HDI_HEADER) != UI_HDI_HEADER ||
        memcmp(header, "HDI2", 4) != 0)
        goto fail;
    w = plat_read_u32le(header + 4);
    h = plat_read_u32le(header + 8);
    if (w == 0 || h == 0 || w > UI_HDI_MAX_SIDE || h > UI_HDI_MAX_SIDE)
        goto fail;
    // At the largest sides this is 8192 * 8192 * 4 = 268435456 bytes.
    bytes = (uint64_t)w * h * 4u;
    packed = (uint8_t *)malloc((size_t)(size - UI_HDI_HEADER));
    pixels = (uint8_t *)malloc((size_t)bytes);
    if (!packed || !pixels ||
        plat_file_read_at(file, UI_HDI_HEADER, packed, size - UI_HDI_HEADER) != size - UI_HDI_HEADER ||
        inflate_raw(packed, size - UI_HDI_HEADER, pixels, bytes) != bytes)
        goto fail;
    free(packed);
    plat_file_close(file);
    if (out_width)
        *out_width = (int)w;
    if (out_height)
        *out_height = (int)h;
    return pixels;

fail:
    free(packed);
    free(pixels);
    plat_file_close(file);
    return nullptr;
}
