/*
 * disc_model_car.cpp: the CAR4 car container's own blocks (the car block
 * with its records and figures, the second model) and the high-resolution
 * texture packs "MHT1" that replace a model's textures.
 */
#include "disc/asset/disc_model_local.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

// A record is six little-endian floats: 24 bytes in the file and six entries in the caller's
// output array.
#define CAR4_RECORD_FLOATS 6
// 124 bytes hold floats 0 to 30, the highest index the `taken` table reads; 196 bytes end just
// after float 48, the last of the six extras.
#define CAR4_FIGURES_MIN 124
#define CAR4_FIGURES_LONG 196

/* The car block's offset, 0 when the file is not a usable car file. */
static uint64_t car_block(const uint8_t *b, uint64_t size)
{
    if (!b || size < 64 || memcmp(b, "CAR4", 4) != 0)
        return 0;
    uint64_t block = plat_read_u32le(b + 16);
    // 84 bytes end just past the word at block + 80, so callers may read block fields up to there
    // without another check.
    if (block == 0 || !plat_range_ok(size, block, 84))
        return 0;
    return block;
}

// Returns 1 with `out` filled, or 0 with it all zero. A zero offset means the second model or the
// figures are absent, which is accepted; a nonzero offset that fails its checks refuses the whole
// file.
int asset_parse_car4(const void *bytes, uint64_t size, Car4Header *out)
{
    memset(out, 0, sizeof *out);
    const uint8_t *b = (const uint8_t *)bytes;
    uint64_t block = car_block(b, size);
    if (!block)
        return 0;
    memcpy(out->car_tag, b + block, 4);
    uint64_t second = plat_read_u32le(b + 52);
    if (second != 0) {
        if (!plat_range_ok(size, second, 128) || memcmp(b + second, "MDLS", 4) != 0)
            goto refuse;
        // The second model states its own length, which must cover at least the 128 bytes checked
        // above and still end inside the file.
        uint64_t total = plat_read_u32le(b + second + MDLS_TOTAL_SIZE);
        if (total < 128 || !plat_range_ok(size, second, total))
            goto refuse;
    }
    out->second_model = (uint32_t)second;
    {
        uint64_t figures = plat_read_u32le(b + block + 80);
        out->figure_block = (uint32_t)figures;
        if (figures != 0) {
            if (!plat_range_ok(size, figures, CAR4_FIGURES_MIN))
                goto refuse;
            const uint8_t *f = b + figures;
            // Floats 17, 18 and 26 are not taken, so their entries stay zero. Float 26 would span
            // bytes 104 to 107, which overlap the 16-bit code read at 106.
            static const uint8_t taken[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                            14, 15, 16, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30};
            for (size_t i = 0; i < sizeof taken; i++) {
                float v = plat_read_f32le(f + 4 * taken[i]);
                if (!isfinite(v))
                    goto refuse;
                out->figures[taken[i]] = v;
            }
            out->figure_code = (uint16_t)plat_read_u16le(f + 106);
            // The extras are optional: a shorter block or one non-finite value leaves them zero
            // with `extra_valid` 0, and parsing still succeeds.
            if (plat_range_ok(size, figures, CAR4_FIGURES_LONG)) {
                int finite = 1;
                for (int i = 0; i < 6; i++)
                    finite &= isfinite(plat_read_f32le(f + 4 * (43 + i))) != 0;
                if (finite) {
                    for (int i = 0; i < 6; i++)
                        out->extra[i] = plat_read_f32le(f + 4 * (43 + i));
                    out->extra_valid = 1;
                }
            }
        }
    }
    return 1;
refuse:
    memset(out, 0, sizeof *out);
    return 0;
}

/* The records' count and offset, 0 when they do not lie in the file. */
static uint32_t car_records(const uint8_t *b, uint64_t size, uint64_t *out_offset)
{
    uint64_t block = car_block(b, size);
    if (!block)
        return 0;
    uint32_t count = plat_read_u32le(b + block + 56);
    uint64_t at = plat_read_u32le(b + block + 60);
    // The count comes straight from the file, so the product is taken in 64 bits; a large count
    // would wrap in 32.
    if (!plat_range_ok(size, at, (uint64_t)count * CAR4_RECORD_FLOATS * 4))
        return 0;
    *out_offset = at;
    return count;
}

uint32_t asset_car4_record_count(const void *bytes, uint64_t size)
{
    uint64_t at;
    return car_records((const uint8_t *)bytes, size, &at);
}

// `max` counts records, so `out` needs room for max * 6 floats. Copying stops at the first record
// with a non-finite value, so the result can be lower than asset_car4_record_count reports.
uint32_t asset_car4_copy_records(const void *bytes, uint64_t size, float *out, uint32_t max)
{
    const uint8_t *b = (const uint8_t *)bytes;
    uint64_t at = 0;
    uint32_t count = car_records(b, size, &at);
    uint32_t copied = 0;
    for (; copied < count && copied < max; copied++) {
        const uint8_t *r = b + at + (uint64_t)copied * CAR4_RECORD_FLOATS * 4;
        // The record is staged here so that a bad value in its middle leaves no partial record in
        // `out`.
        float v[CAR4_RECORD_FLOATS];
        for (int k = 0; k < CAR4_RECORD_FLOATS; k++) {
            v[k] = plat_read_f32le(r + 4 * k);
            if (!isfinite(v[k]))
                return copied;
        }
        memcpy(out + (uint64_t)copied * CAR4_RECORD_FLOATS, v, sizeof v);
    }
    return copied;
}

/* ---- high-resolution texture packs ---- */

#define MHT1_MAX_SIZE 8192u

static int power_of_two(uint32_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// Takes ownership of both buffers. The old mip levels are freed because they belong to the old
// image, and the region is reset to the whole new one.
static void replace_texture(AssetTexture *t, uint8_t *pixels, uint8_t *alpha, uint32_t width, uint32_t height)
{
    free(t->pixels);
    free(t->alpha);
    for (int l = 0; l < ASSET_TEX_MAX_MIPS; l++) {
        free(t->mips[l]);
        t->mips[l] = NULL;
    }
    t->pixels = pixels;
    t->alpha = alpha;
    t->used_width = t->width = width;
    t->used_height = t->height = height;
    t->mip_count = 0;
    t->region_min_u = 0;
    t->region_min_v = 0;
    t->region_max_u = (uint16_t)(width - 1);
    t->region_max_v = (uint16_t)(height - 1);
}

int asset_apply_mht1(const void *bytes, uint64_t size, AssetTexture *textures, int count)
{
    const uint8_t *b = (const uint8_t *)bytes;
    if (!b || !textures || count <= 0 || size < 8 || memcmp(b, "MHT1", 4) != 0)
        return 0;
    uint32_t entries = plat_read_u32le(b + 4);
    uint64_t p = 8;
    int replaced = 0;
    for (uint32_t e = 0; e < entries; e++) {
        if (!plat_range_ok(size, p, 16))
            break;
        uint32_t index = plat_read_u32le(b + p);
        uint32_t width = plat_read_u32le(b + p + 4);
        uint32_t height = plat_read_u32le(b + p + 8);
        uint64_t packed = plat_read_u32le(b + p + 12);
        uint64_t data = p + 16;
        if (!plat_range_ok(size, data, packed))
            break;
        // Moving on before the entry is judged lets each `continue` below skip just this entry. A
        // truncated entry ends the loop instead, since no later position can be trusted.
        p = data + packed;
        if (index >= (uint32_t)count || !power_of_two(width) || !power_of_two(height) || width > MHT1_MAX_SIZE ||
            height > MHT1_MAX_SIZE)
            continue;
        AssetTexture *t = &textures[index];
        if (t->used_width != t->width || t->used_height != t->height || !power_of_two(t->width) ||
            !power_of_two(t->height))
            continue;
        uint64_t texels = (uint64_t)width * height;
        uint8_t *pixels = (uint8_t *)malloc(texels * 4);
        uint8_t *alpha = (uint8_t *)malloc(texels);
        uLongf length = (uLongf)(texels * 4);
        // The inflated data must fill the image exactly; a shorter result is refused even when
        // zlib reports success.
        if (!pixels || !alpha || uncompress(pixels, &length, b + data, (uLong)packed) != Z_OK ||
            length != texels * 4) {
            free(pixels);
            free(alpha);
            continue;
        }
        // Alpha is rescaled from 0..255 to 0..128: 255 gives 32767 / 255 = 128, and 128 gives
        // 16511 / 255 = 64.
        for (uint64_t i = 0; i < texels; i++)
            alpha[i] = (uint8_t)(((uint32_t)pixels[i * 4 + 3] * 128 + 127) / 255);
        replace_texture(t, pixels, alpha, width, height);
        replaced++;
    }
    return replaced;
}
