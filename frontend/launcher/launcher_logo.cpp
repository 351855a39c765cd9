/*
 * launcher_logo.cpp: the two product logos carried in the program as PNG
 * files, decoded once each and kept with their textures for the rest of
 * the run.
 */
#include "frontend/launcher/launcher_local.h"

#include <limits.h>
#include <stdlib.h>

#include <stb/stb_image.h>

// Hands out one of two logos, zero for the black picture and any other value for the white one, as
// RGBA pixels or as a texture made from them. Both accessors share one slot per variant, and the
// texture call goes through the pixel call, so either may be made first.
typedef struct LauncherLogo {
    int32_t tried;
    uint8_t *pixels;
    int width, height;
    VideoTexture *texture;
} LauncherLogo;

static LauncherLogo launcher_logos[2];

const uint8_t *launcher_logo_pixels(int variant, int *width, int *height)
{
    LauncherLogo *logo = &launcher_logos[variant ? 1 : 0];
    if (!logo->tried) {
        // Set before the decode, so a failed one is not repeated; later calls then return null
        // with a size of 0 by 0.
        logo->tried = 1;
        const unsigned char *png = variant ? launcher_logo_white : launcher_logo_black;
        size_t size = variant ? launcher_logo_white_size : launcher_logo_black_size;
        int channels = 0;
        if (size <= (size_t)INT_MAX)
            logo->pixels = stbi_load_from_memory(png, (int)size, &logo->width, &logo->height, &channels, 4);
        if (!logo->pixels)
            logo->width = logo->height = 0;
    }
    if (width)
        *width = logo->width;
    if (height)
        *height = logo->height;
    return logo->pixels;
}

VideoTexture *launcher_logo_texture(int variant, int *width, int *height)
{
    LauncherLogo *logo = &launcher_logos[variant ? 1 : 0];
    const uint8_t *pixels = launcher_logo_pixels(variant, width, height);
    if (!logo->texture && pixels)
        logo->texture = video_create_texture(logo->width, logo->height, pixels);
    return logo->texture;
}
