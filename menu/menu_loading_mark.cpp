/*
 * menu_loading_mark.cpp: the loading mark that turns below the loading
 * pictures, read out of the game image CORE.VX8. The image is unpacked
 * with its own checks (the loading screen asks less of the file than the
 * guest runtime does: no magic word, any size from the first record on)
 * and its records are walked to the one holding the mark's address.
 */
#include "menu/menu_local.h"

#include "disc/fs/disc_fs.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

/* Container: two bytes 1, the unpacked size, then raw deflate. */
#define MENU_CORE_HEADER 6u
#define MENU_CORE_SIZE_MIN 300u
#define MENU_CORE_SIZE_MAX 33554431u
/* Records {u32 guest address, u32 length, bytes} start here. */
#define MENU_CORE_RECORDS 300u
/* The guest address of the mark's texture pack. */
#define MENU_LOADING_MARK_ADDRESS 0x68C080u
/* Fewer bytes than this at the address cannot be a texture pack. */
#define MENU_LOADING_MARK_MIN 16u

static uint8_t *menu_unpack_core(const uint8_t *file, uint64_t size, uint32_t *out_size)
{
    if (!file || size <= MENU_CORE_HEADER || file[0] != 1 || file[1] != 1)
        return nullptr;
    uint32_t unpacked = plat_read_u32le(file + 2);
    if (unpacked < MENU_CORE_SIZE_MIN || unpacked > MENU_CORE_SIZE_MAX)
        return nullptr;
    uint8_t *image = (uint8_t *)malloc(unpacked);
    if (!image)
        return nullptr;
    if (inflate_raw(file + MENU_CORE_HEADER, size - MENU_CORE_HEADER, image, unpacked) != unpacked) {
        free(image);
        return nullptr;
    }
    *out_size = unpacked;
    return image;
}

AssetTexture *loading_fade_read_mark(const uint8_t *file, uint64_t size, int *out_count)
{
    *out_count = 0;
    uint32_t image_size = 0;
    uint8_t *image = menu_unpack_core(file, size, &image_size);
    if (!image)
        return nullptr;
    AssetTexture *textures = nullptr;
    uint64_t offset = MENU_CORE_RECORDS;
    while (plat_range_ok(image_size, offset, 8)) {
        uint64_t address = plat_read_u32le(image + offset);
        uint64_t length = plat_read_u32le(image + offset + 4);
        const uint8_t *data = image + offset + 8;
        if (!plat_range_ok(image_size, offset + 8, length))
            break;
        offset += 8 + length;
        if (address > MENU_LOADING_MARK_ADDRESS || address + length <= MENU_LOADING_MARK_ADDRESS)
            continue;
        uint64_t at = MENU_LOADING_MARK_ADDRESS - address;
        if (length - at >= MENU_LOADING_MARK_MIN && memcmp(data + at, "Tex1", 4) == 0) {
            int count = asset_decode_tex1(data + at, length - at, &textures);
            if (count > 0)
                *out_count = count;
            else
                textures = nullptr;
        }
        break;
    }
    free(image);
    return textures;
}
