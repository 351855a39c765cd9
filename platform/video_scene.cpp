/*
 * video_scene.cpp: the scene target of 3D pictures: its size from the
 * anti-aliasing, render-scale, scene-scale and upscaling settings, its
 * (re)creation, and the end of the scene: resolve, the post chain and the
 * copy into the frame target.
 */
#include "platform/platform_local.h"

#include <stdio.h>
#include <stdlib.h>

// Renders 3D pictures off screen and brings the result to the frame target. The setters store
// choices in file statics, video_post and video_state; nothing is resized until video_begin_scene
// turns them into a SceneSizing and rebuilds the target if size, samples or HDR state differ.
// Drawing then goes to renderbuffers, which video_end_scene resolves into scene_texture, passes
// through the enabled effects and blits to the output size. A begin must come before its end, and
// both need a current GL context, as does video_scene_release.
VideoPostInputs video_post;

static int aa_mode, scale_index = 2, scene_scale = 100;
static int cached_max_renderbuffer = -1; /* -1 not read yet */

static GLuint scene_fbo, resolve_fbo, scene_colour, scene_depth, scene_texture;
static int scene_w, scene_h, scene_samples, scene_hdr, scene_created;
// out_w and out_h are taken at the start of a scene and used again at its end, so one scene works
// with a single output size throughout.
static int scene_open, out_w, out_h, scene_upscaling;
static GLuint post_vao;
static uint64_t scenes_ended;

// Touches settings only. GL objects stay alive, and the next video_begin_scene rebuilds the target
// if the defaults lead to another size or format.
void video_reset_scene_settings(void)
{
    aa_mode = 0;
    scale_index = 2;
    scene_scale = 100;
    cached_max_renderbuffer = -1;
    video_post = VideoPostInputs{};
}

// Indexed by the upscaling mode, where entry 0 leaves the size alone. Mode 2 turns 1920x1080 into
// 1280x720.
static const float upscale_divisors[5] = {1.0f, 1.3f, 1.5f, 1.7f, 2.0f};
static const float render_scales[3] = {0.5f, 0.75f, 1.0f};

static int scaled(int side, float factor)
{
    return (int)((float)side * factor + 0.5f);
}

// Pure calculation without GL calls. The steps run in order of precedence: upscaling sets the base
// size, m or r may replace it, s may replace that again, and HDR finally forces one sample.
SceneSizing video_scene_sizing(int W, int H, int m, int r, int s, int upscaling, int upscaler_ok, int max_samples,
                               int max_renderbuffer, int hdr)
{
    SceneSizing z;
    int a = upscaling >= 1 && upscaling <= 4 && upscaler_ok ? upscaling : 0;
    int base_w = (int)((float)W / upscale_divisors[a] + 0.5f), base_h = (int)((float)H / upscale_divisors[a] + 0.5f);
    int samples = max_samples >= 4 ? 4 : 1;
    int w = base_w, h = base_h;
    // Multisampling survives only with m at 0 and r at 2. Other combinations enter this block and
    // end with one sample, even when, as with m at 4 and r at 2, the size stays at the base.
    if (!(m == 0 && r == 2)) {
        if (m == 2) {
            w = scaled(W, 1.5f);
            h = scaled(H, 1.5f);
            // A size taken from W and H directly no longer matches the upscaling divisor, so
            // upscaling is switched off along with it.
            a = 0;
        } else if (m == 3) {
            w = scaled(W, 2.0f);
            h = scaled(H, 2.0f);
            a = 0;
        } else if (r == 0 || r == 1) {
            w = scaled(W, render_scales[r]);
            h = scaled(H, render_scales[r]);
            a = 0;
        }
        // One factor, the smaller of the two, shrinks both sides and so keeps the aspect ratio.
        // With a limit of 4096, 7680x4320 becomes 4096x2304. A limit of zero or below means
        // unknown and skips the step.
        if (max_renderbuffer > 0 && (w > max_renderbuffer || h > max_renderbuffer)) {
            float fw = (float)max_renderbuffer / (float)w, fh = (float)max_renderbuffer / (float)h;
            float f = fw < fh ? fw : fh;
            w = (int)((float)w * f);
            h = (int)((float)h * f);
        }
        samples = 1;
    }
    // The percentage applies to W and H, not to the size worked out so far: 1920x1080 at 50 gives
    // 960x540 whatever the divisor was. The upscaling mode in a is kept, and each side stays at
    // least 1.
    if (s != 100) {
        w = (int)((float)W * (float)s / 100.0f + 0.5f);
        h = (int)((float)H * (float)s / 100.0f + 0.5f);
        w = w < 1 ? 1 : w;
        h = h < 1 ? 1 : h;
    }
    if (hdr)
        samples = 1;
    z.width = w;
    z.height = h;
    z.samples = samples;
    z.upscaling = a;
    return z;
}

// Created on first use, so the first call needs a current context. video_scene_release deletes it
// and zeroes the name, after which a later call makes a new one.
GLuint video_post_vertex_array(void)
{
    if (!post_vao)
        gl.glGenVertexArrays(1, &post_vao);
    return post_vao;
}

void video_set_antialiasing(int mode, int index)
{
    // Out-of-range values fall back to the defaults instead of being clamped to the nearest valid
    // one. Dropping the cached limit makes the next scene that needs it ask GL again.
    aa_mode = mode >= 0 && mode <= 4 ? mode : 0;
    scale_index = index >= 0 && index <= 2 ? index : 2;
    cached_max_renderbuffer = -1;
}

void video_set_scene_scale(int percent)
{
    scene_scale = percent < 25 ? 25 : (percent > 200 ? 200 : percent);
    // Passing the current values back changes neither of them; the call serves to drop the cached
    // renderbuffer limit.
    video_set_antialiasing(aa_mode, scale_index);
}

int video_fsr_available(void)
{
    return video_upscale_build();
}

// Returns 0 and keeps the previous mode when the value is out of range or the upscaler cannot be
// built. Mode 0 is accepted without trying to build it.
int video_set_upscaling(int mode)
{
    if (mode < 0 || mode > 4)
        return 0;
    if (mode >= 1 && !video_upscale_build())
        return 0;
    video_state.upscaling = mode;
    return 1;
}

void video_set_hdr(int flag, int light_mode)
{
    // Stored as exactly 0 or 1, because video_begin_scene compares it with scene_hdr and rebuilds
    // the target on any difference.
    video_post.hdr = flag != 0;
    video_post.light_mode = light_mode >= 0 && light_mode <= 2 ? light_mode : 0;
    if (!video_post.hdr)
        video_post.sun_intensity = 0.0f;
}

void video_set_ao(int flag)
{
    video_post.ao = flag != 0;
}

void video_set_speed_post(int blur, int amount, int vignette)
{
    video_post.speed_blur = blur != 0;
    video_post.blur_amount = amount < 0 ? 0 : (amount > 100 ? 100 : amount);
    video_post.vignette = vignette != 0;
}

void video_set_speed_level(float level)
{
    // Written so that a NaN fails the first comparison and becomes 0.
    video_post.speed_level = level > 0.0f ? (level > 1.0f ? 1.0f : level) : 0.0f;
}

// The intensity lasts for one scene, since video_end_scene zeroes it, so it has to be set again
// for each picture with a sun. A null colour means white.
void video_set_sun(float x, float y, float intensity, const float colour[3])
{
    video_post.sun_x = x;
    video_post.sun_y = y;
    video_post.sun_intensity = intensity;
    for (int i = 0; i < 3; i++)
        video_post.sun_colour[i] = colour ? colour[i] : 1.0f;
}

void video_set_world_view(const VideoWorldView *view)
{
    // The view is copied, so the caller's structure may go away. Null keeps the earlier view,
    // whose world field is cleared at the end of each scene.
    if (view)
        video_post.view = *view;
}

void video_get_scene_size(int *width, int *height)
{
    if (width)
        *width = scene_w;
    if (height)
        *height = scene_h;
}

int video_hdr_scene_bound(void)
{
    return scene_open && scene_hdr && video_current_framebuffer() == scene_fbo;
}

static void bind_frame_target(void)
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, video_frame_framebuffer());
}

// Object names are generated once, and later calls only give them new storage. Returns 0 if the
// framebuffer is incomplete; the recorded size, samples and HDR state change only on success.
static int create_target(int w, int h, int samples, int hdr)
{
    if (!scene_created) {
        gl.glGenFramebuffers(1, &scene_fbo);
        gl.glGenFramebuffers(1, &resolve_fbo);
        gl.glGenRenderbuffers(1, &scene_colour);
        gl.glGenRenderbuffers(1, &scene_depth);
        gl.kivo_glGenTextures(1, &scene_texture);
        scene_created = 1;
    }
    GLenum colour_format = hdr ? GL_RGBA16F : GL_RGBA8;
    // The float depth format carries no stencil, so it goes to the plain depth attachment below,
    // while the packed format needs the combined one. The two choices must change together.
    GLenum depth_format = video_reversed_depth ? GL_DEPTH_COMPONENT32F : GL_DEPTH24_STENCIL8;
    gl.glBindRenderbuffer(GL_RENDERBUFFER, scene_colour);
    if (samples > 1)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colour_format, w, h);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, colour_format, w, h);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, scene_depth);
    if (samples > 1)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depth_format, w, h);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, depth_format, w, h);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene_colour);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, video_reversed_depth ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                                 GL_RENDERBUFFER, scene_depth);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return 0;
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, scene_texture);
    // Uses the same colour format and size as the renderbuffer, which a multisample resolve by
    // blit requires.
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, hdr ? GL_RGBA16F : GL_RGBA8, w, h, 0, GL_RGBA, hdr ? GL_FLOAT : GL_UNSIGNED_BYTE,
                         NULL);
    // The texture has a single level. GL's default minification filter expects mipmaps and would
    // leave it incomplete for sampling.
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    scene_w = w;
    scene_h = h;
    scene_samples = samples;
    scene_hdr = hdr;
    return 1;
}

void video_begin_scene(void)
{
    video_flush_quads();
    video_get_frame_size(&out_w, &out_h);
    int max_samples = 0;
    gl.kivo_glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    // The limit matters to the sizing only outside the default mode, so the query is skipped there
    // and -1 is passed on.
    if (cached_max_renderbuffer < 0 && !(aa_mode == 0 && scale_index == 2)) {
        GLint max_rb = 0;
        gl.kivo_glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_rb);
        cached_max_renderbuffer = max_rb;
    }
    int upscaler_ok = video_state.upscaling >= 1 && video_state.upscaling <= 4 && video_upscale_build();
    SceneSizing z = video_scene_sizing(out_w, out_h, aa_mode, scale_index, scene_scale, video_state.upscaling,
                                       upscaler_ok, max_samples, cached_max_renderbuffer, video_post.hdr);
    scene_upscaling = z.upscaling;
    if (!scene_created || z.width != scene_w || z.height != scene_h || z.samples != scene_samples ||
        video_post.hdr != scene_hdr) {
        if (!create_target(z.width, z.height, z.samples, video_post.hdr)) {
            // Zero sizes will not match an ordinary request, so the next begin tries again. The
            // frame target is bound so that drawing still has somewhere to go.
            scene_w = scene_h = 0;
            bind_frame_target();
            return;
        }
        printf("scene: %dx%d -> %dx%d, MSAA %dx, %s\n", z.width, z.height, out_w, out_h, z.samples,
               z.upscaling ? "FSR 1" : "native");
        fflush(stdout);
        fprintf(stderr, "settings: scene_scale=%d scene_target=%dx%d\n", scene_scale, z.width, z.height);
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
    // Must directly precede the clear it refers to. The flag is 0 once a scene has already ended
    // in this frame.
    vk_set_discard_next_clear(!video_scene_ended_this_frame);
    // Scissor and depth mask both restrict glClear, so they are reset first; otherwise parts of
    // the previous picture or its depth would remain.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glEnable(GL_MULTISAMPLE);
    gl.kivo_glViewport(0, 0, scene_w, scene_h);
    gl.kivo_glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.kivo_glDepthMask(GL_TRUE);
    // With reversed depth the far plane lies at 0, so the clear value flips too.
    gl.kivo_glClearDepth(video_reversed_depth ? 0.0 : 1.0);
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    video_set_target_size(scene_w, scene_h);
    scene_open = 1;
}

typedef void(APIENTRY *FlushFn)(void);

/* The one GL call outside the table: straight into the system library. */
static void system_gl_flush(void)
{
    // The pointer is kept after the first successful lookup. A failed lookup skips the flush and
    // is repeated on the next call.
    static FlushFn flush;
    if (!flush)
        flush = (FlushFn)SDL_GL_GetProcAddress("glFlush");
    if (flush)
        flush();
}

void video_end_scene(void)
{
    if (!scene_open)
        return;
    video_flush_quads();
    // Blits obey the scissor box as well, so it has to be off for both the resolve and the final
    // copy.
    gl.kivo_glDisable(GL_SCISSOR_TEST);

    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo);
    gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene_texture, 0);
    // Source and destination rectangles are equal because a multisampled source cannot be scaled
    // while it is resolved.
    gl.glBlitFramebuffer(0, 0, scene_w, scene_h, 0, 0, scene_w, scene_h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bind_frame_target();
    GLuint image = scene_texture;
    int image_w = scene_w, image_h = scene_h;
    const char *source = "resolved";

    if (scene_hdr)
        image = video_post_hdr(image, scene_w, scene_h, scene_fbo);
    if (aa_mode == 4)
        image = video_post_edge(image, scene_w, scene_h);
    if (image != scene_texture)
        source = "scene_tex";
    GLuint speed_fbo = 0;
    int speed_on = (video_post.speed_blur || video_post.vignette) && video_post.speed_level > 0.0001f;
    GLuint speed_tex = 0;
    if (speed_on) {
        vk_mark_pass("post");
        speed_tex = video_post_speed(image, scene_w, scene_h, &speed_fbo);
        vk_mark_pass("post_end");
        if (speed_tex)
            image = speed_tex;
    }
    // Skipped when the scene is already at least as large as the output on both sides. If the
    // upscaler returns 0, the image keeps its size and the final blit stretches it.
    if (scene_upscaling && (scene_w < out_w || scene_h < out_h)) {
        GLuint up = video_upscale_run(image, scene_w, scene_h, out_w, out_h);
        if (up) {
            image = up;
            image_w = out_w;
            image_h = out_h;
        }
    }
    // True only when the speed pass made the final image; a successful upscale replaces it. Its
    // own framebuffer is then read directly, after a barrier and a flush.
    int from_speed = speed_tex && image == speed_tex;
    if (from_speed) {
        if (gl.glMemoryBarrier)
            gl.glMemoryBarrier(GL_FRAMEBUFFER_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT);
        system_gl_flush();
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, speed_fbo);
        source = "speed_tex";
    }
    scenes_ended++;
    if (getenv("KIVO_SPEED_TRACE") && video_post.speed_level > 0.0001f && scenes_ended % 60 == 0)
        fprintf(stderr,
                "speed handoff: function=video_end_scene scene=%dx%d speed_tex=%dx%d output=%dx%d source=%s "
                "pass_ended=1 read_fbo=%s\n",
                scene_w, scene_h, speed_tex ? scene_w : 0, speed_tex ? scene_h : 0, out_w, out_h, source,
                from_speed ? "speed_fbo" : "scene_resolve");
    if (!from_speed) {
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_fbo);
        gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image, 0);
    }
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, video_frame_framebuffer());
    // Linear filtering does the remaining scaling, so a 3840x2160 scene shrinks to a 1920x1080
    // output here.
    gl.glBlitFramebuffer(0, 0, image_w, image_h, 0, 0, out_w, out_h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    /* leave the resolve target on the scene texture for the next resolve */
    gl.glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene_texture, 0);

    scene_open = 0;
    video_post.sun_intensity = 0.0f;
    video_post.view.world = 0;
    video_scene_ended_this_frame = 1;
    video_set_target_size(out_w, out_h);
    bind_frame_target();
}

// Clears video_post too, so HDR, occlusion and speed settings must be set again afterwards,
// whereas the anti-aliasing, render-scale and scene-scale choices survive.
void video_scene_release(void)
{
    video_post_release();
    video_upscale_release();
    if (scene_created) {
        gl.glDeleteFramebuffers(1, &scene_fbo);
        gl.glDeleteFramebuffers(1, &resolve_fbo);
        gl.glDeleteRenderbuffers(1, &scene_colour);
        gl.glDeleteRenderbuffers(1, &scene_depth);
        gl.kivo_glDeleteTextures(1, &scene_texture);
    }
    if (post_vao)
        gl.glDeleteVertexArrays(1, &post_vao);
    post_vao = 0;
    scene_fbo = resolve_fbo = scene_colour = scene_depth = scene_texture = 0;
    scene_w = scene_h = scene_samples = scene_hdr = scene_created = scene_open = 0;
    scenes_ended = 0;
    cached_max_renderbuffer = -1;
    VideoPostInputs cleared = {};
    video_post = cleared;
}
