/* video_texture.cpp: the textures of 2D drawing: creation, updates, read
 * back, and grabs of the framebuffer bound for reading. */
#include "platform/platform_local.h"

#include <stdlib.h>
#include <string.h>

// Keeps RGBA8 images in GL textures behind heap-allocated VideoTexture handles, which hold the GL
// name, the size and a full-width flag. Uploads, grabs and read back bind through unit 0 and leave
// the texture bound there. Changing or deleting an existing texture first reports its name to
// video_batch_forget_texture, while grabbing and reading back first call video_flush_quads. A grab
// fills the handle it is given or makes a new one, so callers must keep the returned pointer and
// release it with video_free_texture.
static void set_texture_params(void)
{
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

/* Only a handle that cannot be had gives null: a texture of no size is a
 * texture without an image, which draws as GL's incomplete texture. */
VideoTexture *video_create_texture_ex(int width, int height, const uint8_t *rgba, int full_width)
{
    VideoTexture *tex = (VideoTexture *)calloc(1, sizeof *tex);
    if (!tex)
        return NULL;
    gl.kivo_glGenTextures(1, &tex->name);
    tex->width = width;
    tex->height = height;
    tex->full_width = full_width != 0;
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, tex->name);
    gl.kivo_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A null rgba allocates the storage and leaves its pixels undefined; otherwise it must hold
    // width x height x 4 bytes, with no padding between rows.
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Only level 0 exists and GL's default minifying filter wants mipmaps, so without these
    // parameters the texture would be incomplete.
    set_texture_params();
    return tex;
}

VideoTexture *video_create_texture(int width, int height, const uint8_t *rgba)
{
    return video_create_texture_ex(width, height, rgba, 0);
}

void video_update_texture(VideoTexture *tex, const uint8_t *rgba)
{
    if (!tex || !rgba)
        return;
    video_batch_forget_texture(tex->name);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, tex->name);
    gl.kivo_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Overwrites the existing storage, so rgba must match the size kept in the handle: 64 x 32
    // reads 8192 bytes.
    gl.kivo_glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->width, tex->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void video_free_texture(VideoTexture *tex)
{
    if (!tex)
        return;
    video_batch_forget_texture(tex->name);
    gl.kivo_glDeleteTextures(1, &tex->name);
    free(tex);
}

GLuint video_texture_name(const VideoTexture *tex)
{
    return tex ? tex->name : 0;
}

VideoTexture *video_grab_region(VideoTexture *tex, float x, float y, float w, float h)
{
    video_flush_quads();
    int px, py, pw, ph;
    video_virtual_to_pixels(x, y, w, h, &px, &py, &pw, &ph);
    // An empty region leaves the handle as it was, and gives null if there was none.
    if (pw <= 0 || ph <= 0)
        return tex;
    if (!tex) {
        tex = (VideoTexture *)calloc(1, sizeof *tex);
        if (!tex)
            return NULL;
        gl.kivo_glGenTextures(1, &tex->name);
    }
    video_batch_forget_texture(tex->name);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, tex->name);
    // A handle fresh from calloc is 0 x 0, which never equals a non-empty region, so its first
    // grab allocates here; later grabs of the same size reuse the storage.
    if (tex->width != pw || tex->height != ph) {
        gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
        set_texture_params();
        tex->width = pw;
        tex->height = ph;
    }
    tex->full_width = x <= 0.0f && x + w >= video_screen.vw;
    gl.kivo_glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, px, py, pw, ph);
    return tex;
}

VideoTexture *video_grab_last_frame(VideoTexture *tex)
{
    if (!video_frame_presented())
        return tex;
    return video_grab_region(tex, 0.0f, 0.0f, video_screen.vw, video_screen.vh);
}

uint8_t *video_read_texture(const VideoTexture *tex, int *out_width, int *out_height, int *out_full_width)
{
    if (!tex || tex->width <= 0 || tex->height <= 0)
        return NULL;
    // Widened before multiplying so that the product is not computed in int. The caller releases
    // the buffer with free.
    uint8_t *pixels = (uint8_t *)malloc((size_t)tex->width * (size_t)tex->height * 4);
    if (!pixels)
        return NULL;
    video_flush_quads();
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, tex->name);
    gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.kivo_glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (out_width)
        *out_width = tex->width;
    if (out_height)
        *out_height = tex->height;
    if (out_full_width)
        *out_full_width = tex->full_width;
    return pixels;
}
