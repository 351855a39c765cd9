/*
 * video.h: the window and its OpenGL context, the OpenGL entry-point
 * table, frames and their pacing, the 2D quad batch on the virtual screen
 * and the scene target with its post effects.
 *
 * The video layer lies below the subsystems that serve it (the Vulkan back
 * end, the 3D renderer, the race session's screen grades), so those arrive
 * as hook tables they register at start-up. Until they do, the null
 * defaults hold: Vulkan is never active, the renderer drew nothing, and a
 * screen grade is the identity.
 *
 * Results: 1 success / 0 failure unless an operation says otherwise.
 */
#ifndef KIVO_PLATFORM_VIDEO_H
#define KIVO_PLATFORM_VIDEO_H

#include <stddef.h>
#include <stdint.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include "platform/host/host.h"

/* ------------------------------------------------------------------ */
/* OpenGL entry-point table                                            */
/* ------------------------------------------------------------------ */

/* The required entries in table and lookup order: return type, field
 * name, parameter list. Entries the system GL library also declares carry
 * the "kivo_" prefix so they cannot clash with those declarations. */
#define KIVO_GL_ENTRIES(X)                                                                                   \
    X(void, kivo_glActiveTexture, (GLenum texture))                                                          \
    X(void, glAttachShader, (GLuint program, GLuint shader))                                                 \
    X(void, glBindBuffer, (GLenum target, GLuint buffer))                                                    \
    X(void, glBindFramebuffer, (GLenum target, GLuint framebuffer))                                          \
    X(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer))                                        \
    X(void, glBindVertexArray, (GLuint array))                                                               \
    X(void, kivo_glBlendColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                 \
    X(void, glBlitFramebuffer,                                                                               \
      (GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,               \
       GLbitfield mask, GLenum filter))                                                                      \
    X(void, glBlendEquationSeparate, (GLenum rgb, GLenum alpha))                                             \
    X(void, glBlendFuncSeparate, (GLenum srgb, GLenum drgb, GLenum salpha, GLenum dalpha))                   \
    X(void, glBufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage))                  \
    X(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void *data))            \
    X(GLenum, glCheckFramebufferStatus, (GLenum target))                                                     \
    X(void, glCompileShader, (GLuint shader))                                                                \
    X(GLuint, glCreateProgram, (void))                                                                       \
    X(GLuint, glCreateShader, (GLenum type))                                                                 \
    X(void, glDeleteBuffers, (GLsizei n, const GLuint *buffers))                                             \
    X(void, glDeleteFramebuffers, (GLsizei n, const GLuint *framebuffers))                                   \
    X(void, glDeleteProgram, (GLuint program))                                                               \
    X(void, glDeleteRenderbuffers, (GLsizei n, const GLuint *renderbuffers))                                 \
    X(void, glDeleteShader, (GLuint shader))                                                                 \
    X(void, glDeleteVertexArrays, (GLsizei n, const GLuint *arrays))                                         \
    X(void, glEnableVertexAttribArray, (GLuint index))                                                       \
    X(void, glFramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum rbtarget, GLuint rb))       \
    X(void, glFramebufferTexture2D,                                                                          \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))                     \
    X(void, glGenBuffers, (GLsizei n, GLuint *buffers))                                                      \
    X(void, glGenFramebuffers, (GLsizei n, GLuint *framebuffers))                                            \
    X(void, glGenerateMipmap, (GLenum target))                                                               \
    X(void, glGenRenderbuffers, (GLsizei n, GLuint *renderbuffers))                                          \
    X(void, glGenVertexArrays, (GLsizei n, GLuint *arrays))                                                  \
    X(void, glGetProgramInfoLog, (GLuint program, GLsizei size, GLsizei *length, GLchar *log))              \
    X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint *params))                                   \
    X(void, glGetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei *length, GLchar *log))                \
    X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint *params))                                     \
    X(GLint, glGetUniformLocation, (GLuint program, const GLchar *name))                                     \
    X(void, glLinkProgram, (GLuint program))                                                                 \
    X(void, glRenderbufferStorage, (GLenum target, GLenum format, GLsizei w, GLsizei h))                     \
    X(void, glRenderbufferStorageMultisample,                                                                \
      (GLenum target, GLsizei samples, GLenum format, GLsizei w, GLsizei h))                                 \
    X(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar *const *text, const GLint *length)) \
    X(void, glUniform1f, (GLint location, GLfloat v0))                                                       \
    X(void, glUniform1i, (GLint location, GLint v0))                                                         \
    X(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1))                                           \
    X(void, glUniform2i, (GLint location, GLint v0, GLint v1))                                               \
    X(void, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2))                               \
    X(void, glUniform2fv, (GLint location, GLsizei count, const GLfloat *v))                                 \
    X(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat *v))                                 \
    X(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat *v))                                 \
    X(void, glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3))                   \
    X(void, glUniform4i, (GLint location, GLint v0, GLint v1, GLint v2, GLint v3))                           \
    X(void, glUniform4ui, (GLint location, GLuint v0, GLuint v1, GLuint v2, GLuint v3))                      \
    X(void, glUniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *v))      \
    X(void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *v))      \
    X(void, glUseProgram, (GLuint program))                                                                  \
    X(void, glVertexAttribIPointer,                                                                          \
      (GLuint index, GLint size, GLenum type, GLsizei stride, const void *pointer))                         \
    X(void, glVertexAttribPointer,                                                                           \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer))   \
    X(void, kivo_glEnable, (GLenum cap))                                                                     \
    X(void, kivo_glBindTexture, (GLenum target, GLuint texture))                                             \
    X(void, kivo_glClear, (GLbitfield mask))                                                                 \
    X(void, kivo_glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                 \
    X(void, kivo_glClearDepth, (GLdouble depth))                                                             \
    X(void, kivo_glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a))                          \
    X(void, kivo_glCopyTexSubImage2D,                                                                        \
      (GLenum target, GLint level, GLint xoff, GLint yoff, GLint x, GLint y, GLsizei w, GLsizei h))         \
    X(void, kivo_glCullFace, (GLenum mode))                                                                  \
    X(void, kivo_glDeleteTextures, (GLsizei n, const GLuint *textures))                                      \
    X(void, kivo_glDepthFunc, (GLenum func))                                                                 \
    X(void, kivo_glDepthMask, (GLboolean flag))                                                              \
    X(void, kivo_glDisable, (GLenum cap))                                                                    \
    X(void, kivo_glDrawArrays, (GLenum mode, GLint first, GLsizei count))                                    \
    X(void, kivo_glDrawRangeElements,                                                                        \
      (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void *indices))              \
    X(void, kivo_glFinish, (void))                                                                           \
    X(void, kivo_glFrontFace, (GLenum mode))                                                                 \
    X(void, kivo_glGenTextures, (GLsizei n, GLuint *textures))                                               \
    X(GLenum, kivo_glGetError, (void))                                                                       \
    X(void, kivo_glGetFloatv, (GLenum pname, GLfloat *data))                                                 \
    X(void, kivo_glGetIntegerv, (GLenum pname, GLint *data))                                                 \
    X(const GLubyte *, kivo_glGetString, (GLenum name))                                                      \
    X(void, kivo_glGetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void *pixels))      \
    X(void, kivo_glGetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint *params))        \
    X(void, kivo_glGetTexParameteriv, (GLenum target, GLenum pname, GLint *params))                          \
    X(GLboolean, kivo_glIsEnabled, (GLenum cap))                                                             \
    X(void, kivo_glPixelStorei, (GLenum pname, GLint param))                                                 \
    X(void, kivo_glReadPixels,                                                                               \
      (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void *pixels))                    \
    X(void, kivo_glScissor, (GLint x, GLint y, GLsizei w, GLsizei h))                                        \
    X(void, kivo_glTexImage2D,                                                                               \
      (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,       \
       GLenum type, const void *pixels))                                                                     \
    X(void, kivo_glTexParameterf, (GLenum target, GLenum pname, GLfloat param))                              \
    X(void, kivo_glTexParameteri, (GLenum target, GLenum pname, GLint param))                                \
    X(void, kivo_glTexSubImage2D,                                                                            \
      (GLenum target, GLint level, GLint xoff, GLint yoff, GLsizei w, GLsizei h, GLenum format, GLenum type, \
       const void *pixels))                                                                                  \
    X(void, kivo_glViewport, (GLint x, GLint y, GLsizei w, GLsizei h))

#define KIVO_GL_FIELD(ret, name, params) ret(APIENTRY *name) params;
typedef struct GlTable {
    KIVO_GL_ENTRIES(KIVO_GL_FIELD)
    /* optional: null when the driver (or the Vulkan layer) lacks it */
    void(APIENTRY *glMemoryBarrier)(GLbitfield barriers);
} GlTable;
#undef KIVO_GL_FIELD

enum { KIVO_GL_REQUIRED_ENTRIES = 88 };

/* Every GL call of the program goes through this table. */
extern GlTable gl;
/* Reversed 32-bit float depth cleared to 0 with a greater-or-equal test
 * (1), or the classic -1..1 range with 24-bit depth (0). */
extern int video_reversed_depth;

int video_load_gl_table(void);
int video_setup_reversed_depth(void);
GLuint video_compile_shader(GLenum type, const char *text);
GLuint video_build_program(const char *vertex_text, const char *fragment_text);

/* ------------------------------------------------------------------ */
/* Services of the Vulkan back end                                     */
/* ------------------------------------------------------------------ */

/* The statistics the video profile line reads from the Vulkan back end. */
typedef struct VideoVulkanCounters {
    uint64_t pipeline_lookups, pipeline_misses, descriptor_builds, submits, barriers;
    uint64_t update_buffer, queue_waits, mem_flushes;
    uint64_t uploaded_vertex_bytes, uploaded_uniform_bytes;
    uint64_t streamed_draws, resident_draws;
    uint64_t submit_ns, present_ns;
} VideoVulkanCounters;

/* Registered by the Vulkan back end; any null member behaves as if the
 * back end were inactive. `user` is passed to every call. */
typedef struct VideoVulkanHooks {
    void *user;
    int (*is_active)(void *user);
    void *(*get_gl_proc)(void *user, const char *gl_name);
    int (*init)(void *user, SDL_Window *window, int vsync);
    void (*shutdown)(void *user);
    void (*get_drawable_size)(void *user, SDL_Window *window, int *width, int *height);
    void (*present)(void *user);
    int (*set_vsync)(void *user, int vsync);
    void (*request_swapchain_rebuild)(void *user);
    void (*set_discard_next_clear)(void *user, int flag);
    void (*mark_pass)(void *user, const char *name);
    void (*flush_set_low_latency)(void *user, int flag);
    void (*get_stats)(void *user, VideoVulkanCounters *out);
    /* the capability probe: -1 unless the command line is exactly
     * "--vulkan-check", else its exit code */
    int (*check_run)(void *user, int argc, char **argv);
    /* 1 with the device name in `text` when a Vulkan device could be
     * opened, else 0 with the reason */
    int (*check_quiet)(void *user, char *text, size_t size);
    void (*flush)(void *user);                 /* submits the recorded work */
    uint64_t (*pipeline_count)(void *user);    /* pipelines the back end holds */
    uint64_t (*gpu_time_ns)(void *user);       /* GPU time of the work so far */
    /* device-local copies of the static vertex buffers made so far (the
     * race view calls it once a course is installed); 1 done, 0 failed */
    int (*prepare_geometry)(void *user);
} VideoVulkanHooks;

/* Copies the table; null restores the defaults (never active). */
void video_set_vulkan_hooks(const VideoVulkanHooks *hooks);

/* What start-up and the measurements ask of the back end. Without it the
 * probe fails (1) when the command line asks for it, nothing is active and
 * the counts are 0. */
int video_vulkan_check_run(int argc, char **argv);
/* Without the back end: 0 and "no Vulkan device". */
int video_vulkan_check_quiet(char *text, size_t size);
int video_vulkan_active(void);
void video_vulkan_flush(void);
uint64_t video_vulkan_pipeline_count(void);
uint64_t video_vulkan_gpu_time_ns(void);
/* Without the back end, or while it is inactive: 1, nothing to prepare. */
int video_vulkan_prepare_geometry(void);
/* Names the GPU pass that follows, for the back end's frame capture. */
void video_vulkan_mark_pass(const char *name);
/* The back end's statistics since it started (zero when inactive). */
void video_vulkan_counters(VideoVulkanCounters *out);

/* ------------------------------------------------------------------ */
/* Services of the 3D renderer and of the race session                 */
/* ------------------------------------------------------------------ */

typedef struct RaceView RaceView; /* the 3D renderer's race view */

/* What the video layer and start-up ask of the 3D renderer: the race view,
 * its start-up preparation passes and its graphics settings. A null
 * member: no race view, nothing drawn or prepared (0), settings ignored. */
typedef struct VideoRendererHooks {
    void *user;
    int (*car_count)(void *user);      /* cars drawn in the last race-view frame */
    int (*car_draw_count)(void *user); /* car draw calls of that frame */
    RaceView *(*view_create)(void *user, const char *image_path);
    void (*view_destroy)(void *user, RaceView *view);
    int (*prepare_main)(void *user);    /* 1 when the main start-up pass succeeded */
    int (*prepare_helpers)(void *user); /* 1 when the helper pass succeeded */
    void (*set_visibility_options)(void *user, int spatial_visibility, int resident_reflections);
    void (*set_texture_smoothing)(void *user, int value);
    void (*set_texture_filtering)(void *user, int value);
    void (*set_car_shadows)(void *user, int value);
    void (*set_car_lamps)(void *user, int value);
    void (*set_night_sky)(void *user, int value);
    void (*set_material_shading)(void *user, int value);
    void (*set_reflection_quality)(void *user, int value);
    void (*set_shadow_maps)(void *user, int value);
    void (*set_shadow_filter)(void *user, int value);
    void (*set_modern_lighting)(void *user, int value);
    /* hour 0..23, -1 for the course's own time */
    void (*set_daylight)(void *user, int on, int hour, int cycle);
    /* the performance overlay: drawn once per frame after the scene, with
     * the race's speed (below 0 outside races), assist flag and speed */
    void (*draw_overlay)(void *user);
    void (*set_overlay_race)(void *user, float speed_kmh, int assist_on, int assist_speed_centi);
} VideoRendererHooks;
/* Copies the table; null restores the defaults. */
void video_set_renderer_hooks(const VideoRendererHooks *hooks);

RaceView *video_render_view_create(const char *image_path);
void video_render_view_destroy(RaceView *view);
int video_render_prepare_main(void);
int video_render_prepare_helpers(void);
void video_render_set_visibility_options(int spatial_visibility, int resident_reflections);
void video_render_set_texture_smoothing(int value);
void video_render_set_texture_filtering(int value);
void video_render_set_car_shadows(int value);
void video_render_set_car_lamps(int value);
void video_render_set_night_sky(int value);
void video_render_set_material_shading(int value);
void video_render_set_reflection_quality(int value);
void video_render_set_shadow_maps(int value);
void video_render_set_shadow_filter(int value);
void video_render_set_modern_lighting(int value);
void video_render_set_daylight(int on, int hour, int cycle);
void video_render_draw_overlay(void);
void video_render_set_overlay_race(float speed_kmh, int assist_on, int assist_speed_centi);

/* The race session decodes a 16-byte grade key into a 256-entry RGB tone
 * table and three colour-matrix rows (128 = 1.0). Without it a grade is
 * the identity. */
typedef struct VideoGradeHooks {
    void *user;
    int (*decode)(void *user, const uint8_t key[16], uint8_t tone[256 * 3], uint8_t matrix[9]);
} VideoGradeHooks;
/* Copies the table; null restores the defaults. */
void video_set_grade_hooks(const VideoGradeHooks *hooks);

/* ------------------------------------------------------------------ */
/* Window and video start-up                                           */
/* ------------------------------------------------------------------ */

typedef struct VideoConfig {
    int32_t width, height;  /* screen units; used when above 0 */
    int32_t fullscreen;     /* fullscreen on the desktop's resolution */
    int32_t vsync;
    int32_t upscaling;      /* 0 native, 1..4 upscaler levels */
    int32_t graphics_api;   /* 0 OpenGL, 1 Vulkan */
    int32_t x, y;
    int32_t position_valid; /* x and y hold a remembered position */
    int32_t maximized;      /* ignored in fullscreen */
} VideoConfig;

int video_init(const VideoConfig *config); /* 0 or -1 */
SDL_Window *video_open_window(const VideoConfig *config);
int video_resolve_backend(const VideoConfig *config);
SDL_Window *video_get_window(void);
/* Drawable size of the window in pixels (the Vulkan back end's when it is
 * active); 0 x 0 without a window. */
void video_drawable_size(int *width, int *height);
int video_set_vsync(int vsync);
void video_shutdown(void);
/* 1 while the window's GL context is 4.x (the upscaler needs it). */
int video_gl_major_version(void);

/* ------------------------------------------------------------------ */
/* 2D quad batch and virtual screen                                    */
/* ------------------------------------------------------------------ */

typedef struct VideoTexture {
    GLuint name;
    int32_t width, height;
    int32_t full_width; /* covers the whole virtual width: widened over the side margins */
} VideoTexture;

/* One vertex of the stream buffer (20 bytes). */
typedef struct QuadVertex {
    float x, y; /* virtual units, x already shifted by the side margin */
    float u, v;
    uint8_t colour[4]; /* R, G, B, A */
} QuadVertex;

enum { VIDEO_BATCH_VERTICES = 16384 };

/* A full-screen colour grade: the screen grabbed and redrawn through a
 * colour lookup built from a 16-byte key. */
typedef struct ScreenGrade {
    VideoTexture *grab;
    int32_t valid;
    uint8_t key[16];
    uint8_t tone[256 * 3];
    uint8_t matrix[9];
} ScreenGrade;

/* Colours point at RGBA8 values; a null texture draws untextured. */
void video_draw_quad(VideoTexture *tex, float x, float y, float w, float h, float s0, float t0, float s1, float t1,
                     const uint8_t *colour);
void video_draw_quad_gradient(VideoTexture *tex, float x, float y, float w, float h, float s0, float t0, float s1,
                              float t1, const uint8_t colours[4][4]);
void video_draw_quad_alpha(VideoTexture *tex, float x, float y, float w, float h, float s0, float t0, float s1,
                           float t1, const uint8_t *colour, float alpha);
void video_draw_quad_rotated(VideoTexture *tex, float x, float y, float w, float h, float pivot_x, float pivot_y,
                             float degrees, const uint8_t *colour);
void video_draw_quad_sheared(VideoTexture *tex, float x, float y, float w, float h, float origin_y, float factor,
                             float s0, float t0, float s1, float t1, const uint8_t *colour);
void video_draw_text_quad_rotated(VideoTexture *tex, float x, float y, float w, float h, float pivot_x,
                                  float pivot_y, float degrees, float s0, float t0, float s1, float t1,
                                  const uint8_t *colour);
void video_fill_quad_points(const float points[8], const uint8_t *colour);
void video_flush_quads(void);

void video_set_virtual_screen(float w, float h);
void video_set_widescreen(int flag);
void video_set_fit_width(int flag);
void video_set_ui_stretch(int flag);
void video_set_ui_band(float y, float h);
void video_set_clip_rect(float x, float y, float w, float h);
void video_set_ui_filter(int mode, float sharpness);
int video_window_to_virtual(int wx, int wy, float *out_x, float *out_y);
void video_virtual_to_pixels(float x, float y, float w, float h, int *px, int *py, int *pw, int *ph);
float video_aspect_factor(void);
float video_get_virtual_height(void);
void video_get_frame_size(int *width, int *height);
int video_fit_width_enabled(void);

VideoTexture *video_create_texture(int width, int height, const uint8_t *rgba);
VideoTexture *video_create_texture_ex(int width, int height, const uint8_t *rgba, int full_width);
void video_update_texture(VideoTexture *tex, const uint8_t *rgba);
void video_free_texture(VideoTexture *tex);
GLuint video_texture_name(const VideoTexture *tex);
VideoTexture *video_grab_region(VideoTexture *tex, float x, float y, float w, float h);
VideoTexture *video_grab_last_frame(VideoTexture *tex);
uint8_t *video_read_texture(const VideoTexture *tex, int *out_width, int *out_height, int *out_full_width);
void video_draw_clut_image(VideoTexture *tex, float x, float y, float w, float h, const uint8_t palette[256 * 3],
                           const uint8_t matrix[9]);
void video_draw_screen_grade(ScreenGrade *grade, const uint8_t key[16]);
void video_free_screen_grade(ScreenGrade *grade);

/* ------------------------------------------------------------------ */
/* Frames, pacing and capture                                          */
/* ------------------------------------------------------------------ */

typedef struct FramePacer {
    uint64_t base;   /* ns */
    uint64_t frames; /* scheduled since base */
    uint32_t rate;   /* 0 = no pacing */
} FramePacer;

enum {
    VIDEO_BUCKET_TRACK,
    VIDEO_BUCKET_CAR,
    VIDEO_BUCKET_SHADOW,
    VIDEO_BUCKET_BODY,
    VIDEO_BUCKET_WHEELS,
    VIDEO_BUCKET_LIGHTS,
    VIDEO_BUCKET_GUEST,
    VIDEO_BUCKET_UI,
    VIDEO_BUCKET_PRESENT,
    VIDEO_BUCKET_EVENTS,
    VIDEO_BUCKET_COUNT
};

void video_begin_frame(void);
void video_end_frame(void);
void video_set_frame_limit(int low_latency, int fps);
void video_set_menu_pacing(int flag);
uint64_t plat_next_frame_deadline(FramePacer *pacer, uint64_t now_ns, uint32_t rate);
void video_profile_add(int bucket, uint64_t ns);
void video_set_gpu_finish(int flag);
uint64_t video_gpu_finish_ns(void);
void video_reset_gpu_finish_ns(void);
uint64_t video_last_frame_ns(void);
int video_capture_fixed_step(void);
uint8_t *video_read_frame(int *out_width, int *out_height);
uint8_t *video_read_picture(int *out_width, int *out_height);
int video_ensure_frame_target(void);
GLuint video_current_framebuffer(void);

/* ------------------------------------------------------------------ */
/* Scene target and post effects                                       */
/* ------------------------------------------------------------------ */

/* Camera and light of the frame, set by the renderer before the scene
 * ends. */
typedef struct VideoWorldView {
    float camera[3];
    float right[3], up[3], forward[3];
    float light_dir[3];
    float focal[2];        /* projection scale of x and y */
    float clip[2];         /* depth to distance: distance = |clip[1] / (ndc - clip[0])| */
    float light_proj[16];  /* world to light clip space, row-major, row vectors */
    GLuint light_depth;    /* light depth texture (24-bit depth packed in RGB), 0 = none */
    int32_t world;         /* the scene shows the world (cleared after each scene) */
} VideoWorldView;

void video_begin_scene(void);
void video_end_scene(void);
void video_get_scene_size(int *width, int *height);
int video_hdr_scene_bound(void);
void video_set_antialiasing(int mode, int scale_index);
void video_set_scene_scale(int percent);
int video_set_upscaling(int mode);
int video_fsr_available(void);
void video_set_hdr(int flag, int light_mode);
void video_set_ao(int flag);
void video_set_speed_post(int blur, int amount, int vignette);
void video_set_speed_level(float level);
void video_set_sun(float x, float y, float intensity, const float colour[3]);
void video_set_world_view(const VideoWorldView *view);

#endif
