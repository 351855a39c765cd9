/*
 * host_jpeg.cpp: JPEG to PNG for imported console photos, and the one
 * place the stb image reader is compiled (the writer: host_png_write.cpp).
 *
 * stb_image decodes the JPEG; stb_image_write encodes the PNG. Both
 * allocate with malloc, so the PNG image is handed to the caller as it
 * is, to be released with free().
 */
#include "platform/host/host_local.h"

#include <limits.h>
#include <stdlib.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_WINDOWS_UTF8
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

enum { JPEG_SIDE_MAX = 4096 };

int plat_jpeg_to_png(const uint8_t *jpeg, size_t length, uint8_t **out_png, size_t *out_length)
{
    if (out_png)
        *out_png = nullptr;
    if (out_length)
        *out_length = 0;
    if (!jpeg || !out_png || !out_length || length > size_t(INT_MAX))
        return 0;
    /* Only a JPEG, and only one stb handles safely, reaches stb at all
     * (stb would read a PNG header too). */
    if (length < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || !plat_jpeg_stb_safe(jpeg, length))
        return 0;
    int width, height, channels;
    if (!stbi_info_from_memory(jpeg, int(length), &width, &height, &channels))
        return 0;
    if (width < 1 || width > JPEG_SIDE_MAX || height < 1 || height > JPEG_SIDE_MAX)
        return 0;
    uint8_t *pixels = stbi_load_from_memory(jpeg, int(length), &width, &height, &channels, 4);
    if (!pixels)
        return 0;
    int png_length = 0;
    uint8_t *png = plat_png_encode_rgba(pixels, width, height, &png_length);
    stbi_image_free(pixels);
    if (!png)
        return 0;
    *out_png = png;
    *out_length = size_t(png_length);
    return 1;
}
