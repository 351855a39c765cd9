/*
 * host_png_write.cpp: the one place the stb image writer is compiled. It
 * has a file of its own because it only ever encodes pixels that were
 * decoded already: fuzz builds leave its compares untraced (see
 * CMakeLists.txt).
 */
#include "platform/host/host_local.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

uint8_t *plat_png_encode_rgba(const uint8_t *pixels, int width, int height, int *out_length)
{
    return stbi_write_png_to_mem(pixels, width * 4, width, height, 4, out_length);
}
