/*
 * render_warm_up.cpp: one run through every GPU path of the renderer at
 * start-up (a pass, a face, layers with accumulation, the spin blur, a
 * model, the ground shadow, camera-space quads, the sheen and the 2D
 * colour-lookup image), so that under the Vulkan back end every shader
 * program and pipeline exists before the first real frame.
 */
#include "render/render_local.h"

#include <string.h>

enum { WARM_SIZE = 16 };

static int warmed_up;

/* The spin blur on a scratch texture of the image; 1 when it worked. */
static int warm_spin_blur(const uint8_t *image)
{
    GpuTexture scratch;
    memset(&scratch, 0, sizeof scratch);
    scratch.width = scratch.height = scratch.tex_width = scratch.tex_height = WARM_SIZE;
    scratch.scale = 1;
    scratch.name = render_create_texture_rgba(WARM_SIZE, WARM_SIZE, image, NULL);
    int ok = render_spin_blur_texture(&scratch, 2, 0.1f);
    GLuint textures[3] = {scratch.name, scratch.spin_textures[0], scratch.spin_textures[1]};
    for (GLuint t : textures)
        if (t)
            gl.kivo_glDeleteTextures(1, &t);
    for (GLuint f : scratch.spin_framebuffers)
        if (f)
            gl.glDeleteFramebuffers(1, &f);
    return ok;
}

/* One untextured triangle drawn and cast as a ground shadow; the draw the
 * quads reuse. */
static int warm_model(ModelDraw *draw)
{
    AssetTriangle triangle;
    memset(&triangle, 0, sizeof triangle);
    for (int c = 0; c < 3; c++)
        triangle.v[c].position[2] = 4.0f;
    triangle.texture = -1;
    AssetModel model;
    memset(&model, 0, sizeof model);
    model.triangles = &triangle;
    model.triangle_count = model.triangle_capacity = 1;
    GpuModel *gpu = render_upload_model_shared(&model, NULL);
    memset(draw, 0, sizeof *draw);
    draw->rot[0] = draw->rot[4] = draw->rot[8] = 1.0f;
    draw->right[0] = draw->up[1] = draw->forward[2] = 1.0f;
    draw->focal_x = 320.0f;
    render_draw_model_ex(gpu, draw, NULL);
    static const float light[3] = {0.0f, 4.0f, 0.0f};
    int ok = render_draw_ground_shadow(gpu, draw, light, 1.0f, 1.0f);
    render_free_model(gpu);
    return ok;
}

static int warm_quads(const uint8_t *image, const ModelDraw *draw)
{
    AssetTexture texture;
    memset(&texture, 0, sizeof texture);
    texture.used_width = texture.used_height = texture.width = texture.height = WARM_SIZE;
    texture.pixels = (uint8_t *)image;
    uint32_t *handle = render_create_quad_texture(&texture);
    static const float quad[4 * 9] = {-1, 1, -4, 0, 0, 1, 1, 1, 1, 1, 1, -4, 1, 0, 1, 1, 1, 1,
                                      -1, -1, -4, 0, 1, 1, 1, 1, 1, 1, -1, -4, 1, 1, 1, 1, 1, 1};
    render_draw_quads(handle, draw, quad, 1, 0);
    int ok = handle != NULL;
    render_free_quad_texture(handle);
    return ok;
}

static int warm_clut_image(const uint8_t *image)
{
    VideoTexture *texture = video_create_texture(WARM_SIZE, WARM_SIZE, image);
    if (!texture)
        return 0;
    uint8_t palette[256 * 3];
    for (int i = 0; i < 256; i++)
        palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = (uint8_t)i;
    static const uint8_t rows[9] = {128, 0, 0, 0, 128, 0, 0, 0, 128};
    video_draw_clut_image(texture, 0.0f, 0.0f, 1.0f, 1.0f, palette, rows);
    video_free_texture(texture);
    return 1;
}

int render_warm_up(void)
{
    if (warmed_up)
        return 1;
    static const uint8_t image[WARM_SIZE * WARM_SIZE * 4] = {0};
    if (!render_init_main_program())
        return 0;
    render_begin_3d(0.0f, 0.0f, 640.0f, 448.0f, NULL);
    if (!render_begin_face(WARM_SIZE)) {
        /* the 2D drawing after a failed warm-up finds its own state */
        render_end_3d();
        return 0;
    }
    int layer_ok = render_begin_layer(0);
    if (layer_ok) {
        render_end_layer_ex(1.0f, 0, 0, 2);
        layer_ok = render_begin_layer(0);
        render_end_layer_ex(1.0f, 0, 1, 2);
    }
    int step_ok = warm_spin_blur(image) && layer_ok;
    ModelDraw draw;
    int shadow_ok = warm_model(&draw) && step_ok;
    int quad_ok = warm_quads(image, &draw) && shadow_ok;
    static const float no_tint[3] = {0.0f, 0.0f, 0.0f};
    render_finish_sheen(no_tint, 1, 0);
    render_end_3d();
    int clut_ok = warm_clut_image(image);
    warmed_up = quad_ok && clut_ok && gl.kivo_glGetError() == GL_NO_ERROR;
    return warmed_up;
}
