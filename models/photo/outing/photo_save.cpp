/*
 * photo_save.cpp: the photograph saved as a PNG file in the save folder's
 * "photos" folder, read back from its texture at the texture's own size.
 */
#include "models/photo/outing/photo_outing_local.h"


#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Level 0 of the texture read as RGBA bytes, bottom row first. The buffer
 * is sized from what GL holds, never from the shot record, which the
 * scripts write. */
static uint8_t *read_photo_texture(const VideoTexture *texture, int32_t *width, int32_t *height)
{
    GLint w = 0, h = 0;
    video_flush_quads();
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, texture->name);
    gl.kivo_glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    gl.kivo_glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (w < 1 || w > PHOTO_MAX_SIDE || h < 1 || h > PHOTO_MAX_SIDE)
        return nullptr;
    uint8_t *pixels = (uint8_t *)malloc((size_t)w * (size_t)h * 4);
    if (!pixels)
        return nullptr;
    gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.kivo_glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    *width = w;
    *height = h;
    return pixels;
}

int photo_save_png(PhotoOuting *ctx)
{
    PhotoShot *shot = photo_current_shot(ctx);
    if (!shot || !ctx->photo_texture || shot->photo_width < 1 || shot->photo_width > PHOTO_MAX_SIDE ||
        shot->photo_height < 1 || shot->photo_height > PHOTO_MAX_SIDE)
        return 0;
    int32_t w = 0, h = 0;
    uint8_t *pixels = read_photo_texture(ctx->photo_texture, &w, &h);
    if (!pixels)
        return 0;
    int length = 0;
    uint8_t *png = photo_encode_png(pixels, w, h, &length);
    free(pixels);
    int ok = png && photo_save_file(save_folder(), (int64_t)time(nullptr), &ctx->photo_counter, png, (size_t)length,
                                    ctx->saved_path, sizeof ctx->saved_path);
    free(png);
    if (!ok) {
        ctx->saved_path[0] = 0;
        return 0;
    }
    printf("Photo Outing: saved %s (%dx%d)\n", ctx->saved_path, (int)w, (int)h);
    fflush(stdout);
    return 1;
}

int photo_save_hook(void *ctx)
{
    return photo_save_png((PhotoOuting *)ctx);
}
