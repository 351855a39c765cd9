/*
 * platform_local.h: what the SDL/OpenGL files of the platform folder share
 * among themselves: the registered service hooks, the video layer's state
 * and the internal steps of frames, the 2D batch and the scene target.
 */
#ifndef KIVO_PLATFORM_PLATFORM_LOCAL_H
#define KIVO_PLATFORM_PLATFORM_LOCAL_H

#include "platform/platform.h"

/* Starts SDL subsystems. The engine has its own process entry instead of
 * SDL's main wrapper (SDL_MAIN_HANDLED), so SDL is told first that the
 * process is ready: on Windows it refuses to start otherwise. */
static inline int platform_sdl_init(Uint32 flags)
{
    SDL_SetMainReady();
    return SDL_InitSubSystem(flags);
}

/* --- Vulkan back-end services (defaults: never active) --- */
int vk_active(void);
void *vk_get_gl_proc(const char *gl_name);
int vk_init(SDL_Window *window, int vsync);
void vk_shutdown(void);
void vk_get_drawable_size(SDL_Window *window, int *width, int *height);
void vk_present(void);
int vk_set_vsync(int vsync);
void vk_request_swapchain_rebuild(void);
void vk_set_discard_next_clear(int flag);
void vk_mark_pass(const char *name);
void vk_flush_set_low_latency(int flag);
void vk_get_stats(VideoVulkanCounters *out);

/* --- renderer and race-session services --- */
int render_hook_car_count(void);
int render_hook_car_draw_count(void);
/* Fills tone and matrix from the key; the identity without a hook. */
void grade_hook_decode(const uint8_t key[16], uint8_t tone[256 * 3], uint8_t matrix[9]);

/* --- video layer state --- */
typedef struct VideoState {
    SDL_Window *window;
    SDL_GLContext context; /* null when Vulkan draws */
    int gl_major;
    int vsync;
    int upscaling;
    int profiling;
    /* capture switches read at start-up */
    const char *capture_pipe;
    const char *capture_gate;
    const char *capture_times;
    int capture_width, capture_height; /* 0 = not forced */
} VideoState;
extern VideoState video_state;


/* --- pieces of start-up and shutdown owned by the other video files --- */
/* The UI program, the stream buffer and the white texture. */
int video_batch_create(void);
/* Also the colour-lookup program and palette. */
void video_batch_release(void);
/* Capture stream and times file closed, buffer freed, settings cleared. */
void video_capture_close(void);
/* Frame target deleted, pacing and frame timing forgotten. */
void video_frame_release(void);
/* Edge filter, HDR post, speed post, upscaler and scene target deleted. */
void video_scene_release(void);

/* --- settings that outlive the window, put back as at start-up (for the
 * layer's reset for tests) --- */
/* The virtual screen, its mapping, band, clip and filter. */
void video_reset_screen(void);
/* Anti-aliasing, render and scene scale, and the post chain's inputs. */
void video_reset_scene_settings(void);
/* Frame limit, menu pacing and the finish after each frame. */
void video_reset_frame_settings(void);

/* --- virtual screen (one set for the program) --- */
typedef struct VideoScreen {
    float vw, vh;
    int widescreen, fit_width, stretch;
    int band;
    int band_x, band_y, band_w, band_h; /* pixels */
    int clip;                           /* clip rectangle in pixels (band-relative in band mode) */
    int clip_x, clip_y, clip_w, clip_h;
    float constant_alpha; /* -1 off */
    int filter_mode;
    float text_sharpness;
    /* derived by video_recompute_mapping */
    float sx, sy, x_off, y_off, m, picture_x, picture_w;
    /* the current render target: the frame target, or the scene's while a
     * scene is open */
    int target_w, target_h;
} VideoScreen;
extern VideoScreen video_screen;

void video_recompute_mapping(void);
/* Sets the current target size and recomputes the mapping. */
void video_set_target_size(int width, int height);
/* Draws quads (four corners each, in corner order) through the batch's
 * stream buffer, vertex array and index list with the bound program. */
void video_batch_draw_stream(const QuadVertex *corners, int quads);
/* Draw calls and quads of the 2D layer (the profile and tests read them). */
void video_profile_count_draw(uint64_t quads);
void video_batch_counters(uint64_t *draws, uint64_t *quads);
/* Flushes a batch still drawing with this texture and forgets it. */
void video_batch_forget_texture(GLuint name);
/* Frame target framebuffer (0 before it exists). */
GLuint video_frame_framebuffer(void);
/* 1 once a frame has been presented. */
int video_frame_presented(void);

/* --- scene target --- */
typedef struct SceneSizing {
    int width, height; /* scene target */
    int samples;
    int upscaling; /* effective upscaler mode, 0 when it does not run */
} SceneSizing;

/* The scene size rules: output size, anti-aliasing mode and render-scale
 * index, scene scale %, upscaling mode, whether the upscaler can be built,
 * the driver's sample and renderbuffer limits (0 = unknown), HDR. */
SceneSizing video_scene_sizing(int out_w, int out_h, int aa_mode, int scale_index, int scene_scale, int upscaling,
                               int upscaler_ok, int max_samples, int max_renderbuffer, int hdr);
extern int video_scene_ended_this_frame;
/* The empty vertex array full-screen passes draw with. */
GLuint video_post_vertex_array(void);

/* Per-frame inputs of the post chain. */
typedef struct VideoPostInputs {
    int hdr, light_mode, ao;
    int speed_blur, blur_amount, vignette;
    float speed_level;
    float sun_x, sun_y, sun_intensity, sun_colour[3];
    VideoWorldView view;
} VideoPostInputs;
extern VideoPostInputs video_post;

/* One lazily made colour texture with its framebuffer. */
typedef struct PostTarget {
    GLuint texture, fbo;
    int width, height;
} PostTarget;
/* (Re)allocates on a size change; 0 when the framebuffer is incomplete. */
int video_post_target(PostTarget *t, int width, int height, GLenum filter);
void video_post_target_free(PostTarget *t);
/* Binds the target and draws a full-screen triangle with the bound program. */
void video_post_draw(const PostTarget *t, GLenum mode, int vertices);

/* Each pass returns the texture holding its result, or the input when its
 * program could not be built (the effect is then off). */
GLuint video_post_hdr(GLuint image, int width, int height, GLuint scene_fbo);
GLuint video_post_edge(GLuint image, int width, int height);
/* 0 when the speed post is unavailable; *fbo receives its framebuffer. */
GLuint video_post_speed(GLuint image, int width, int height, GLuint *fbo);
void video_post_release(void);
/* The edge-adaptive upscale and sharpen passes (GL 4 only). */
int video_upscale_build(void);
GLuint video_upscale_run(GLuint image, int width, int height, int out_w, int out_h);
void video_upscale_release(void);

/* --- audio --- */
typedef struct AudioPcmSlot {
    int16_t *data; /* stereo frames, owned */
    uint64_t count;
    uint64_t position; /* free when data is null or position == count */
} AudioPcmSlot;

/* The mixer of one device callback: `taken` music frames from the ring at
 * `read`, the fade applied per frame (fade_frames 0 = none), every playing
 * slot added, the sum clamped into `out`. Allocates nothing. */
void audio_mix_block(int16_t *out, int frames, const int16_t *ring, int ring_frames, int read, int taken,
                     uint64_t *fade_left, uint64_t fade_frames, AudioPcmSlot *slots, int slot_count);

/* --- input --- */
/* SDL joystick instance of slot 0's game controller, -1 when none. */
SDL_JoystickID input_slot0_controller_instance(void);
/* 1 when the instance belongs to an Xbox 360 / One type controller. */
int input_controller_is_xbox(SDL_JoystickID instance);
/* Forgets the quit request, the mouse capture wish and the key and stick
 * edges, as a fresh process has them. */
void input_reset_events(void);

#endif
