/*
 * app_screenshot.cpp: the current frame as a PNG file, for the automation
 * switches, the studio's guide shots and the loading screenshots.
 */
#include "platform/app/app.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <stb/stb_image_write.h>

/* The encoder's output, collected in memory so that the file is written
 * in one atomic step. */
typedef struct ScreenshotBytes {
    uint8_t *bytes;
    size_t length;
    int failed;
} ScreenshotBytes;

static void screenshot_collect(void *context, void *data, int size)
{
    ScreenshotBytes *out = (ScreenshotBytes *)context;
    if (out->failed || size <= 0)
        return;
    uint8_t *grown = (uint8_t *)realloc(out->bytes, out->length + (size_t)size);
    if (!grown) {
        out->failed = 1;
        return;
    }
    memcpy(grown + out->length, data, (size_t)size);
    out->bytes = grown;
    out->length += (size_t)size;
}

int app_write_png(const char *path, const uint8_t *rgba, int width, int height)
{
    if (!path || !path[0] || !rgba || width <= 0 || height <= 0)
        return 0;
    ScreenshotBytes png = {};
    int encoded = stbi_write_png_to_func(screenshot_collect, &png, width, height, 4, rgba, width * 4);
    int ok = encoded && !png.failed && png.length > 0 && plat_write_file(path, png.bytes, png.length);
    free(png.bytes);
    return ok;
}

int app_save_screenshot(const char *path)
{
    if (!path || !path[0])
        return 0;
    int width = 0, height = 0;
    uint8_t *pixels = video_read_frame(&width, &height);
    if (!pixels)
        return 0;
    int ok = app_write_png(path, pixels, width, height);
    free(pixels);
    if (ok) {
        printf("saved %s\n", path);
        fflush(stdout);
    }
    return ok;
}
