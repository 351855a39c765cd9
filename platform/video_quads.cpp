/*
 * video_quads.cpp: the 2D quad batch on the virtual screen: the mapping
 * of the virtual screen onto the current target (stretch, letter or
 * pillar box with side margins, fit-width, band), the clip rectangle,
 * culling, the one stream buffer and the UI program.
 */
#include "platform/platform_local.h"

#include <math.h>
#include <string.h>

// Gathers 2D quads given in virtual screen units, y down from the top, and draws runs that share a
// texture and kind in one call. A quad is culled, shifted by the side margin m and stored through
// batch_slot; video_flush_quads later draws the batch under the mapping, clip and filter held in
// video_screen. Code that changes that state must therefore flush first, as most setters here do.
// The colour-lookup redraw skips the batch but shares its stream buffer and vertex shader.
// video_batch_create has to succeed before anything is drawn.
static constexpr VideoScreen screen_at_start = {640.0f, 480.0f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1.0f, 0,
                                                0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 640.0f, 640, 480};
VideoScreen video_screen = screen_at_start;

// Does not flush, so quads still queued would be drawn under the starting mapping.
void video_reset_screen(void)
{
    video_screen = screen_at_start;
}

// Positions arrive already shifted by the margin, so x runs from 0 to view.x. With a view of 640
// by 480, (0,0) lands at (-1,1), the top left, and (640,480) at (1,-1).
static const char *const ui_vertex_text = R"(#version 330 core
layout(location = 0) in vec2 in_pos;
layout(location = 1) in vec2 in_uv;
layout(location = 2) in vec4 in_colour;
uniform vec2 view;
out vec2 uv;
out vec4 colour;
void main()
{
    gl_Position = vec4(in_pos.x / view.x * 2.0 - 1.0, 1.0 - in_pos.y / view.y * 2.0, 0.0, 1.0);
    uv = in_uv;
    colour = in_colour;
}
)";

// Kind 1 is text: red holds plain coverage, and alpha a value whose 0.5 level is the glyph edge.
// Sharpness fades from the first to the second and has fully switched at 0.25. For images, mode 1
// is bicubic but only when enlarging, and works on premultiplied colour so that hidden colours of
// transparent texels do not bleed in; mode 2 snaps to the texel centre.
static const char *const ui_fragment_text = R"(#version 330 core
in vec2 uv;
in vec4 colour;
uniform sampler2D tex;
uniform int kind;
uniform int filter_mode;
uniform float text_sharpness;
out vec4 frag;

vec4 premultiplied(ivec2 p, ivec2 size)
{
    vec4 t = texelFetch(tex, clamp(p, ivec2(0), size - 1), 0);
    return vec4(t.rgb * t.a, t.a);
}

vec4 catmull_rom_weights(float f)
{
    float f2 = f * f, f3 = f2 * f;
    return vec4(-0.5 * f + f2 - 0.5 * f3, 1.0 - 2.5 * f2 + 1.5 * f3, 0.5 * f + 2.0 * f2 - 1.5 * f3,
                -0.5 * f2 + 0.5 * f3);
}

vec4 bicubic(vec2 at)
{
    ivec2 size = textureSize(tex, 0);
    vec2 p = at * vec2(size) - 0.5;
    vec2 base = floor(p);
    vec2 f = p - base;
    vec4 wx = catmull_rom_weights(f.x), wy = catmull_rom_weights(f.y);
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 4; j++) {
        vec4 row = vec4(0.0);
        for (int i = 0; i < 4; i++)
            row += wx[i] * premultiplied(ivec2(base) + ivec2(i - 1, j - 1), size);
        sum += wy[j] * row;
    }
    return sum;
}

void main()
{
    vec4 c = texture(tex, uv);
    if (kind == 1) {
        float a = c.r;
        if (text_sharpness > 0.0) {
            float w = max(fwidth(c.a) * mix(2.0, 0.7, text_sharpness), 0.0001);
            a = mix(a, smoothstep(0.5 - w, 0.5 + w, c.a), min(1.0, 4.0 * text_sharpness));
        }
        c = vec4(1.0, 1.0, 1.0, a);
    } else if (filter_mode == 1) {
        vec2 footprint = vec2(textureSize(tex, 0)) * fwidth(uv);
        if (footprint.x < 1.0 && footprint.y < 1.0) {
            vec4 s = bicubic(uv);
            float a = clamp(s.a, 0.0, 1.0);
            c = vec4(a > 0.0001 ? clamp(s.rgb / a, 0.0, 1.0) : vec3(0.0), a);
        }
    } else if (filter_mode == 2) {
        vec2 size = vec2(textureSize(tex, 0));
        c = texture(tex, (floor(uv * size) + 0.5) / size);
    }
    frag = c * colour;
}
)";

// Each channel is looked up in the palette, then mixed by integer weights where 128 stands for
// 1.0: a looked-up red of 200 with weight 64 adds 100. The three products are cut to whole numbers
// before they are added, and the sum is capped at 255.
static const char *const clut_fragment_text = R"(#version 330 core
in vec2 uv;
in vec4 colour;
uniform sampler2D tex;
uniform sampler2D clut;
uniform ivec4 mr;
uniform ivec4 mg;
uniform ivec4 mb;
out vec4 frag;
void main()
{
    ivec3 p = ivec3(floor(texture(tex, uv).rgb * 255.0 + 0.5));
    int r = int(floor(texelFetch(clut, ivec2(p.r, 0), 0).r * 255.0 + 0.5));
    int g = int(floor(texelFetch(clut, ivec2(p.g, 0), 0).g * 255.0 + 0.5));
    int b = int(floor(texelFetch(clut, ivec2(p.b, 0), 0).b * 255.0 + 0.5));
    ivec3 o = (r * mr.xyz) / 128 + (g * mg.xyz) / 128 + (b * mb.xyz) / 128;
    frag = vec4(vec3(min(o, ivec3(255))) / 255.0, 1.0);
}
)";

// Holds the uniform locations beside the last values sent, so that a flush sends only what
// changed.
struct UiProgram {
    GLuint program;
    GLint view, tex, kind, filter_mode, text_sharpness;
    /* uniform values last set: only this file uses the program, so they
     * hold until changed here */
    int have_values;
    float view_x, view_y, sharpness;
    int kind_value, filter_value;
};

/* A batch is full when six more vertices a quad would pass the vertex
 * limit (those are the flush points the profile counts), but each quad is
 * stored as its four corners and drawn through one shared index list. */
enum { BATCH_QUADS = VIDEO_BATCH_VERTICES / 6 };

static UiProgram ui_program;
static GLuint stream_vao, stream_vbo, stream_indices;
static GLuint white_texture;

// Four corners per quad, kept in memory until a flush copies them to the stream buffer.
static QuadVertex batch[BATCH_QUADS * 4];
static int batch_quads;
// Shared by the queued quads; 0 means untextured, for which the flush binds white_texture.
static GLuint batch_texture;
static int batch_kind;

// Running totals that are never reset, not even by video_batch_release; a count for one frame is
// the difference of two readings.
static uint64_t draw_count, quad_count;

/* colour-lookup redraw */
static int clut_state; /* 0 not built, 1 built, -1 failed */
static GLuint clut_program, clut_texture;
static GLint clut_view, clut_tex, clut_clut, clut_mr, clut_mg, clut_mb;
// The 256 * 3 palette bytes now in clut_texture, meaningful only while clut_uploaded is set.
static uint8_t clut_last[768];
static int clut_uploaded;

// Returns 0 when the UI program cannot be built, before any buffer or texture is made. Needs a
// current GL context.
int video_batch_create(void)
{
    ui_program.program = video_build_program(ui_vertex_text, ui_fragment_text);
    if (!ui_program.program)
        return 0;
    ui_program.view = gl.glGetUniformLocation(ui_program.program, "view");
    ui_program.tex = gl.glGetUniformLocation(ui_program.program, "tex");
    ui_program.kind = gl.glGetUniformLocation(ui_program.program, "kind");
    ui_program.filter_mode = gl.glGetUniformLocation(ui_program.program, "filter_mode");
    ui_program.text_sharpness = gl.glGetUniformLocation(ui_program.program, "text_sharpness");

    gl.glGenVertexArrays(1, &stream_vao);
    // Bound first, because the index buffer and attribute layout set below are recorded in it.
    gl.glBindVertexArray(stream_vao);
    gl.glGenBuffers(1, &stream_vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, stream_vbo);
    // Sized for six vertices a quad although four are stored, so a full batch fills at most two
    // thirds of it.
    gl.glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)VIDEO_BATCH_VERTICES * (GLsizeiptr)sizeof(QuadVertex), NULL,
                    GL_STREAM_DRAW);
    /* corners 0, 1, 2 and 2, 1, 3 of every quad; the vertex array keeps
     * the binding */
    static uint16_t indices[BATCH_QUADS * 6];
    static const uint16_t corner[6] = {0, 1, 2, 2, 1, 3};
    // Quad 1 gets 4, 5, 6, 6, 5, 7. The indices are 16 bits wide, so BATCH_QUADS must not exceed
    // 16384.
    for (int q = 0; q < BATCH_QUADS; q++)
        for (int k = 0; k < 6; k++)
            indices[q * 6 + k] = (uint16_t)(q * 4 + corner[k]);
    gl.glGenBuffers(1, &stream_indices);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream_indices);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    vk_mark_pass("ui");
    gl.glEnableVertexAttribArray(0);
    // The offsets 0, 8 and 16 must follow QuadVertex: two position floats, two texture floats,
    // four colour bytes scaled to 0 to 1.
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (const void *)0);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (const void *)8);
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex), (const void *)16);

    // Multiplying by white leaves the vertex colour as it is, so plain fills need no shader of
    // their own.
    static const uint8_t white[4] = {255, 255, 255, 255};
    gl.kivo_glGenTextures(1, &white_texture);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, white_texture);
    gl.kivo_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    batch_quads = 0;
    batch_texture = 0;
    batch_kind = 0;
    return 1;
}

// Quads still queued are dropped, not drawn; flush first if they matter.
void video_batch_release(void)
{
    if (clut_texture)
        gl.kivo_glDeleteTextures(1, &clut_texture);
    if (clut_program)
        gl.glDeleteProgram(clut_program);
    clut_texture = clut_program = 0;
    // Also clears a remembered failure, so the next redraw tries to build the program again.
    clut_state = 0;
    clut_uploaded = 0;
    if (ui_program.program)
        gl.glDeleteProgram(ui_program.program);
    if (stream_vbo)
        gl.glDeleteBuffers(1, &stream_vbo);
    if (stream_indices)
        gl.glDeleteBuffers(1, &stream_indices);
    if (stream_vao)
        gl.glDeleteVertexArrays(1, &stream_vao);
    if (white_texture)
        gl.kivo_glDeleteTextures(1, &white_texture);
    // Clearing have_values matters: a new program starts with default uniforms, and stale cached
    // values would keep the right ones from being sent.
    memset(&ui_program, 0, sizeof ui_program);
    stream_vbo = stream_vao = stream_indices = white_texture = 0;
    batch_quads = 0;
}

void video_profile_count_draw(uint64_t quads)
{
    draw_count++;
    quad_count += quads;
}

void video_batch_counters(uint64_t *draws, uint64_t *quads)
{
    if (draws)
        *draws = draw_count;
    if (quads)
        *quads = quad_count;
}

/* --- mapping --- */

void video_recompute_mapping(void)
{
    // Works out sx and sy, pixels per virtual unit; m, the margin on each side in virtual units;
    // picture_x and picture_w, the picture in pixels with its margins; and x_off and y_off, the
    // pixel offset of virtual 0,0.
    VideoScreen *s = &video_screen;
    float W = (float)s->target_w, H = (float)s->target_h;
    float a = s->widescreen ? 16.0f / 9.0f : 4.0f / 3.0f;
    // The full virtual picture, margins included, is squeezed into the band's pixels. The offsets
    // and picture edges are left as the last mapping without a band set them.
    if (s->band) {
        s->m = (a / (4.0f / 3.0f) - 1.0f) * s->vw * 0.5f;
        s->sx = (float)s->band_w / (2.0f * s->m + s->vw);
        s->sy = (float)s->band_h / s->vh;
        return;
    }
    // Width alone sets the scale, so the height may overflow: 640 by 480 on 1920 by 1080 scales by
    // 3 to 1440 pixels and gives y_off = -180, cutting top and bottom equally.
    if (s->fit_width) {
        s->picture_x = 0.0f;
        s->x_off = 0.0f;
        s->m = 0.0f;
        s->picture_w = W;
        s->sx = s->sy = W / s->vw;
        s->y_off = (H - s->sx * s->vh) * 0.5f;
        return;
    }
    // Takes the largest picture of the chosen shape that fits the target. Widescreen at 1920 by
    // 1080 with a 640 by 480 virtual screen gives scale 2.25, m = 106.67 and x_off = 240; 4:3
    // gives a 1440 pixel picture with m = 0 and the same x_off.
    float ph = H < W / a ? H : W / a;
    s->sx = s->sy = ph / s->vh;
    float pw = ph * a;
    s->picture_w = pw;
    s->picture_x = (W - pw) * 0.5f;
    s->m = (pw / s->sx - s->vw) * 0.5f;
    s->x_off = s->m * s->sx + s->picture_x;
    s->y_off = (H - ph) * 0.5f;
    // Stretching turns the margins into extra width: in the widescreen example sx becomes 3 while
    // sy stays 2.25.
    if (s->stretch) {
        s->m = 0.0f;
        s->x_off = s->picture_x;
        s->sx = pw / s->vw;
    }
}

// Does not flush, unlike the setters below: quads still queued are drawn at the new size.
void video_set_target_size(int width, int height)
{
    video_screen.target_w = width;
    video_screen.target_h = height;
    video_recompute_mapping();
}

// A size that is not positive in both directions is ignored and the old one stays.
void video_set_virtual_screen(float w, float h)
{
    video_flush_quads();
    if (w > 0.0f && h > 0.0f) {
        video_screen.vw = w;
        video_screen.vh = h;
    }
    video_recompute_mapping();
}

void video_set_widescreen(int flag)
{
    video_flush_quads();
    video_screen.widescreen = flag != 0;
    video_recompute_mapping();
}

// Takes precedence over the widescreen shape and stretching, but an active band comes before it.
void video_set_fit_width(int flag)
{
    video_flush_quads();
    video_screen.fit_width = flag != 0;
    video_recompute_mapping();
}

// Has no effect while a band or fit-width is active, since the mapping returns before it looks at
// this flag.
void video_set_ui_stretch(int flag)
{
    video_flush_quads();
    video_screen.stretch = flag != 0;
    video_recompute_mapping();
}

// Halves go up on both sides of zero: 2.5 becomes 3 and -1.5 becomes -1. A plain cast would round
// towards zero and shift edges at negative offsets.
static int round_half(float v)
{
    return (int)floorf(v + 0.5f);
}

// A positive h draws the UI into a strip at virtual height y; zero or less ends the band. The
// pixel rectangle is taken from the mapping in force on entry, so it must be computed before the
// recompute at the end replaces sx and sy.
void video_set_ui_band(float y, float h)
{
    video_flush_quads();
    VideoScreen *s = &video_screen;
    if (h > 0.0f) {
        s->band_x = round_half(s->x_off);
        // GL counts rows from the bottom: with vh 480, y 400, h 80, sy 2.25 and y_off 0 the band
        // starts at row 0 and is 180 high.
        s->band_y = round_half((s->vh - y - h) * s->sy + s->y_off);
        s->band_w = round_half(s->sx * 640.0f);
        s->band_h = round_half(s->sy * h);
        // At the standard width the band covers the picture with its side margins, not just the
        // middle 640 units.
        if (s->vw == 640.0f) {
            s->band_x = (int)(s->picture_x + 0.5f);
            s->band_w = (int)(s->picture_w + 0.5f);
        }
        // An existing clip was measured in pixels of the old mapping.
        s->clip = 0;
        s->band = 1;
    } else {
        s->band = 0;
        // Flushing with a band switches the scissor test on, so it must not outlive the band.
        gl.kivo_glDisable(GL_SCISSOR_TEST);
    }
    video_recompute_mapping();
}

// The rectangle is turned into pixels at once and does not follow later mapping changes, so set
// the mapping first. A width or height of zero or less removes the clip.
void video_set_clip_rect(float x, float y, float w, float h)
{
    video_flush_quads();
    VideoScreen *s = &video_screen;
    if (w <= 0.0f || h <= 0.0f) {
        s->clip = 0;
        return;
    }
    // Snaps to whole virtual units before scaling: x 10.7 with w 20.5 becomes 10 and 21.
    float xf = floorf(x), wr = floorf(w + 0.5f), hr = floorf(h + 0.5f);
    if (s->band) {
        float t = (float)s->band_w / (2.0f * s->m + s->vw);
        float r = (float)s->band_h / s->vh;
        // The band's left edge shows virtual x = -m, hence the added margin.
        s->clip_x = s->band_x + round_half((xf + s->m) * t);
        s->clip_y = s->band_y + round_half((s->vh - floorf(y) - hr) * r);
        s->clip_w = round_half(wr * t);
        s->clip_h = round_half(hr * r);
        if (x <= 0.0f && x + w >= s->vw) {
            s->clip_x = s->band_x;
            s->clip_w = s->band_w;
        }
    } else {
        s->clip_x = round_half(xf * s->sx + s->x_off);
        s->clip_y = round_half((s->vh - floorf(y) - hr) * s->sy + s->y_off);
        s->clip_w = round_half(wr * s->sx);
        s->clip_h = round_half(hr * s->sy);
        // A clip over the full virtual width is widened to the picture edges, so that it does not
        // cut off the margins.
        if (xf <= 0.0f && xf + wr >= s->vw) {
            s->clip_x = (int)(s->picture_x + 0.5f);
            s->clip_w = (int)(s->picture_w + 0.5f);
        }
    }
    // Anything under one pixel, negative sizes included, becomes an empty clip. The clip stays on,
    // so nothing is drawn instead of everything.
    if (s->clip_w < 1)
        s->clip_w = 0;
    if (s->clip_h < 1)
        s->clip_h = 0;
    s->clip = 1;
}

void video_set_ui_filter(int mode, float sharpness)
{
    video_flush_quads();
    video_screen.filter_mode = mode < 0 ? 0 : (mode > 2 ? 2 : mode);
    video_screen.text_sharpness = sharpness < 0.0f ? 0.0f : (sharpness > 1.0f ? 1.0f : sharpness);
    // NaN fails both comparisons above and would pass through the clamp.
    if (isnan(sharpness))
        video_screen.text_sharpness = 0.0f;
}

// Returns 1 when the point is on the virtual screen. A point in the margins returns 0 but its
// coordinates are still written; without a window or usable scale nothing is written.
int video_window_to_virtual(int wx, int wy, float *out_x, float *out_y)
{
    const VideoScreen *s = &video_screen;
    int w = 0, h = 0;
    if (video_state.window)
        SDL_GetWindowSize(video_state.window, &w, &h);
    if (w <= 0 || h <= 0 || s->sx <= 0.0f || s->sy <= 0.0f)
        return 0;
    // Window units can differ from target pixels. With a 960 wide window on a 1920 wide target,
    // x_off 240 and sx 2.25, wx 480 is pixel 960 and virtual x 320.
    float vx = ((float)s->target_w * (float)wx / (float)w - s->x_off) / s->sx;
    float vy = ((float)s->target_h * (float)wy / (float)h - s->y_off) / s->sy;
    if (out_x)
        *out_x = vx;
    if (out_y)
        *out_y = vy;
    return vx >= 0.0f && vx < s->vw && vy >= 0.0f && vy < s->vh;
}

// Gives a pixel rectangle counted from the bottom left, as GL expects.
void video_virtual_to_pixels(float x, float y, float w, float h, int *px, int *py, int *pw, int *ph)
{
    const VideoScreen *s = &video_screen;
    int rx = round_half(s->sx * x + s->x_off);
    int ry = round_half((s->vh - y - h) * s->sy + s->y_off);
    int rw = round_half(s->sx * w);
    int rh = round_half(s->sy * h);
    // Only an exact full-width rectangle takes in the margins: in the 1920 wide widescreen case it
    // becomes 0 and 1920 instead of 240 and 1440.
    if (x == 0.0f && w == s->vw) {
        rx = (int)(s->picture_x + 0.5f);
        rw = (int)(s->picture_w + 0.5f);
    }
    *px = rx;
    *py = ry;
    *pw = rw;
    *ph = rh;
}

// Compares the virtual shape with the picture's: 640 by 480 gives 1 on a 4:3 picture and 0.75 on a
// widescreen one.
float video_aspect_factor(void)
{
    const VideoScreen *s = &video_screen;
    if (s->fit_width)
        return 640.0f / s->vw;
    float a = s->widescreen ? 16.0f / 9.0f : 4.0f / 3.0f;
    return s->vw / (a * s->vh);
}

float video_get_virtual_height(void)
{
    return video_screen.vh;
}

void video_get_frame_size(int *width, int *height)
{
    if (width)
        *width = video_screen.target_w;
    if (height)
        *height = video_screen.target_h;
}

int video_fit_width_enabled(void)
{
    return video_screen.fit_width;
}

/* --- batch --- */

static void picture_viewport(void)
{
    const VideoScreen *s = &video_screen;
    // Starts at picture_x, not x_off, because the view width sent to the shader includes both
    // margins.
    gl.kivo_glViewport((int)s->picture_x, (int)s->y_off, (int)(s->picture_w + 0.5f), (int)(s->sy * s->vh + 0.5f));
}

/* The vertex range spares the driver a pass over the indices for their
 * bounds. */
void video_batch_draw_stream(const QuadVertex *corners, int quads)
{
    // Expects 1 to BATCH_QUADS quads: with 0 the last vertex number below would wrap round.
    // Program, textures and blending must be set by the caller.
    gl.glBindVertexArray(stream_vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, stream_vbo);
    gl.glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)quads * 4 * (GLsizeiptr)sizeof(QuadVertex), corners);
    gl.kivo_glDrawRangeElements(GL_TRIANGLES, 0, (GLuint)quads * 4 - 1, quads * 6, GL_UNSIGNED_SHORT, (const void *)0);
}

// Uses video_screen as it stands now, not as it was when the quads were queued. An empty batch
// returns without touching GL state.
void video_flush_quads(void)
{
    if (batch_quads == 0)
        return;
    const VideoScreen *s = &video_screen;
    uint64_t start = video_state.profiling ? plat_now_ns() : 0;
    gl.glUseProgram(ui_program.program);
    UiProgram *u = &ui_program;
    // Must agree with the margin shift added to the stored corners, or the picture would slide
    // sideways.
    float view_x = s->vw + 2.0f * s->m;
    if (!u->have_values || u->view_x != view_x || u->view_y != s->vh)
        gl.glUniform2f(u->view, view_x, s->vh);
    if (!u->have_values) {
        gl.glUniform1i(u->tex, 0);
        u->kind_value = batch_kind + 1; /* force the first set */
        u->filter_value = s->filter_mode + 1;
        u->sharpness = s->text_sharpness + 1.0f;
    }
    if (u->kind_value != batch_kind)
        gl.glUniform1i(u->kind, batch_kind);
    if (u->filter_value != s->filter_mode)
        gl.glUniform1i(u->filter_mode, s->filter_mode);
    if (u->sharpness != s->text_sharpness)
        gl.glUniform1f(u->text_sharpness, s->text_sharpness);
    u->have_values = 1;
    u->view_x = view_x;
    u->view_y = s->vh;
    u->kind_value = batch_kind;
    u->filter_value = s->filter_mode;
    u->sharpness = s->text_sharpness;
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, batch_texture ? batch_texture : white_texture);
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glEnable(GL_BLEND);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // The constant replaces the alpha of the pixels: at 0.25 the result is a quarter new colour
    // and three quarters old, whatever the texture holds.
    if (s->constant_alpha >= 0.0f) {
        gl.kivo_glBlendColor(0.0f, 0.0f, 0.0f, s->constant_alpha);
        gl.glBlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ONE, GL_ONE_MINUS_CONSTANT_ALPHA);
    } else {
        // Alpha uses GL_ONE as its source factor so that the target gathers coverage instead of
        // squaring the source alpha.
        gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (s->band) {
        gl.kivo_glViewport(s->band_x, s->band_y, s->band_w, s->band_h);
        int x0 = s->band_x, y0 = s->band_y, x1 = s->band_x + s->band_w, y1 = s->band_y + s->band_h;
        // The scissor becomes the overlap of band and clip, so a clip can only shrink the band.
        if (s->clip) {
            x0 = x0 > s->clip_x ? x0 : s->clip_x;
            y0 = y0 > s->clip_y ? y0 : s->clip_y;
            x1 = x1 < s->clip_x + s->clip_w ? x1 : s->clip_x + s->clip_w;
            y1 = y1 < s->clip_y + s->clip_h ? y1 : s->clip_y + s->clip_h;
        }
        gl.kivo_glEnable(GL_SCISSOR_TEST);
        // GL rejects negative sizes: a band ending at row 180 with a clip starting at 200 would
        // give -20, so it is set to 0.
        gl.kivo_glScissor(x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0);
    } else {
        picture_viewport();
        if (s->clip) {
            gl.kivo_glEnable(GL_SCISSOR_TEST);
            gl.kivo_glScissor(s->clip_x, s->clip_y, s->clip_w, s->clip_h);
        } else {
            gl.kivo_glDisable(GL_SCISSOR_TEST);
        }
    }
    video_batch_draw_stream(batch, batch_quads);
    video_profile_count_draw((uint64_t)batch_quads);
    // The texture and kind are kept, so the next matching quad can join without another change.
    batch_quads = 0;
    vk_mark_pass("ui_end");
    if (video_state.profiling)
        video_profile_add(VIDEO_BUCKET_UI, plat_now_ns() - start);
}

// No colour means opaque white. The bytes keep their memory order, and the alpha test in
// quad_culled relies on the fourth byte being the highest, as on little-endian machines.
static uint32_t pack_colour(const uint8_t *c)
{
    uint32_t v;
    static const uint8_t white[4] = {255, 255, 255, 255};
    memcpy(&v, c ? c : white, 4);
    return v;
}

/* The batch's place for one more quad of this texture and kind, after
 * flushing when the quad cannot join the batch. */
static QuadVertex *batch_slot(GLuint texture, int kind)
{
    // The old quads must be drawn before the texture and kind are replaced, since the flush reads
    // both.
    if (texture != batch_texture || kind != batch_kind || batch_quads == BATCH_QUADS) {
        video_flush_quads();
        batch_texture = texture;
        batch_kind = kind;
    }
    // The quad is counted at once, so the caller must fill all four corners before anything can
    // flush.
    return batch + 4 * batch_quads++;
}

static void put_vertex(QuadVertex *v, float x, float y, float u, float t, uint32_t colour)
{
    v->x = x;
    v->y = y;
    v->u = u;
    v->v = t;
    memcpy(v->colour, &colour, 4);
}

/* Dropped when it lies wholly outside the screen and its margins, or when
 * every corner is transparent and no constant alpha applies. */
static int quad_culled(float min_x, float max_x, float min_y, float max_y, const uint32_t colour[4])
{
    // Quads that just touch an edge are kept, and NaN bounds fail each test and are kept too.
    const VideoScreen *s = &video_screen;
    if (max_x < -s->m || min_x > s->vw + s->m || max_y < 0.0f || min_y > s->vh)
        return 1;
    // ORing the colours leaves the top byte zero only when all four alphas are zero.
    return s->constant_alpha < 0.0f && ((colour[0] | colour[1] | colour[2] | colour[3]) & 0xFF000000u) == 0;
}

/* An image quad spanning the whole virtual width reaches the picture
 * edges: its left corners are not shifted, its right ones twice. */
static int spans_virtual_width(int kind, float left_top, float left_bottom, float right_top, float right_bottom)
{
    float vw = video_screen.vw;
    return kind == 0 && fabsf(left_top) < 0.01f && fabsf(left_bottom) < 0.01f && fabsf(right_top - vw) < 0.01f &&
           fabsf(right_bottom - vw) < 0.01f;
}

/* Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. */
static void append_quad(GLuint texture, int kind, const float x[4], const float y[4], const float u[4],
                        const float v[4], const uint32_t colour[4])
{
    float min_x = x[0], max_x = x[0], min_y = y[0], max_y = y[0];
    for (int i = 1; i < 4; i++) {
        min_x = x[i] < min_x ? x[i] : min_x;
        max_x = x[i] > max_x ? x[i] : max_x;
        min_y = y[i] < min_y ? y[i] : min_y;
        max_y = y[i] > max_y ? y[i] : max_y;
    }
    if (quad_culled(min_x, max_x, min_y, max_y, colour))
        return;
    // Stored x counts from the picture's left edge, so virtual 0 becomes m.
    float m = video_screen.m, left = m, right = m;
    // With m = 106.67 a quad from 0 to 640 is stored from 0 to 853.33, filling the margins.
    if (spans_virtual_width(kind, x[0], x[2], x[1], x[3])) {
        left = 0.0f;
        right = 2.0f * m;
    }
    QuadVertex *out = batch_slot(texture, kind);
    put_vertex(&out[0], x[0] + left, y[0], u[0], v[0], colour[0]);
    put_vertex(&out[1], x[1] + right, y[1], u[1], v[1], colour[1]);
    put_vertex(&out[2], x[2] + left, y[2], u[2], v[2], colour[2]);
    put_vertex(&out[3], x[3] + right, y[3], u[3], v[3], colour[3]);
}

/* The common upright quad, corner by corner as append_quad would take it
 * (the order of the comparisons keeps its answers for NaN too). */
static void axis_quad(VideoTexture *tex, int kind, float x, float y, float w, float h, float s0, float t0, float s1,
                      float t1, const uint32_t colour[4])
{
    // A negative w or h is allowed and mirrors the quad; only the bounds used for culling are put
    // in order.
    float x1 = x + w, y1 = y + h;
    float min_x = x1 < x ? x1 : x, max_x = x1 > x ? x1 : x;
    float min_y = y1 < y ? y1 : y, max_y = y1 > y ? y1 : y;
    if (quad_culled(min_x, max_x, min_y, max_y, colour))
        return;
    float m = video_screen.m, left = m, right = m;
    if (spans_virtual_width(kind, x, x, x1, x1)) {
        left = 0.0f;
        right = 2.0f * m;
    }
    QuadVertex *out = batch_slot(tex ? tex->name : 0, kind);
    put_vertex(&out[0], x + left, y, s0, t0, colour[0]);
    put_vertex(&out[1], x1 + right, y, s1, t0, colour[1]);
    put_vertex(&out[2], x + left, y1, s0, t1, colour[2]);
    put_vertex(&out[3], x1 + right, y1, s1, t1, colour[3]);
}

// Applies only to textures marked full_width, and only when there are margins to fill.
static void widen_full_width(const VideoTexture *tex, float *x, float *w)
{
    const VideoScreen *s = &video_screen;
    if (!tex || !tex->full_width || s->m <= 0.0f)
        return;
    // Scales about the screen's centre. With m = 106.67 the factor is 1.333, so 0 to 640 becomes
    // -106.67 to 746.67, which the usual margin shift then stores as 0 to 853.33.
    float f = (2.0f * s->m + s->vw) / s->vw;
    *x = (*x - s->vw * 0.5f) * f + s->vw * 0.5f;
    *w *= f;
}

void video_draw_quad(VideoTexture *tex, float x, float y, float w, float h, float s0, float t0, float s1, float t1,
                     const uint8_t *colour)
{
    uint32_t c = pack_colour(colour);
    const uint32_t colours[4] = {c, c, c, c};
    widen_full_width(tex, &x, &w);
    axis_quad(tex, 0, x, y, w, h, s0, t0, s1, t1, colours);
}

// Colours go top-left, top-right, bottom-left, bottom-right.
void video_draw_quad_gradient(VideoTexture *tex, float x, float y, float w, float h, float s0, float t0, float s1,
                              float t1, const uint8_t colours[4][4])
{
    uint32_t c[4];
    for (int i = 0; i < 4; i++)
        c[i] = pack_colour(colours[i]);
    widen_full_width(tex, &x, &w);
    axis_quad(tex, 0, x, y, w, h, s0, t0, s1, t1, c);
}

void video_draw_quad_alpha(VideoTexture *tex, float x, float y, float w, float h, float s0, float t0, float s1,
                           float t1, const uint8_t *colour, float alpha)
{
    // Flushed before and after, so that the constant alpha touches this quad alone. The clamp also
    // matters: a negative value means that no constant alpha applies.
    video_flush_quads();
    video_screen.constant_alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    if (isnan(alpha))
        video_screen.constant_alpha = 0.0f;
    video_draw_quad(tex, x, y, w, h, s0, t0, s1, t1, colour);
    video_flush_quads();
    video_screen.constant_alpha = -1.0f;
}

// Turns about the pivot in virtual units. As y points down, positive angles turn clockwise: with
// the pivot at 0,0 and 90 degrees, the corner (10,0) moves to (0,10).
static void rotated_quad(VideoTexture *tex, int kind, float x, float y, float w, float h, float pivot_x,
                         float pivot_y, float degrees, float s0, float t0, float s1, float t1, const uint8_t *colour)
{
    float radians = degrees * 0.017453292f;
    float cs = cosf(radians), sn = sinf(radians);
    const float cx[4] = {x, x + w, x, x + w};
    const float cy[4] = {y, y, y + h, y + h};
    float xs[4], ys[4];
    for (int i = 0; i < 4; i++) {
        float dx = cx[i] - pivot_x, dy = cy[i] - pivot_y;
        xs[i] = pivot_x + dx * cs - dy * sn;
        ys[i] = pivot_y + dx * sn + dy * cs;
    }
    const float us[4] = {s0, s1, s0, s1};
    const float vs[4] = {t0, t0, t1, t1};
    uint32_t c = pack_colour(colour);
    const uint32_t colours[4] = {c, c, c, c};
    append_quad(tex ? tex->name : 0, kind, xs, ys, us, vs, colours);
}

void video_draw_quad_rotated(VideoTexture *tex, float x, float y, float w, float h, float pivot_x, float pivot_y,
                             float degrees, const uint8_t *colour)
{
    rotated_quad(tex, 0, x, y, w, h, pivot_x, pivot_y, degrees, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

void video_draw_text_quad_rotated(VideoTexture *tex, float x, float y, float w, float h, float pivot_x,
                                  float pivot_y, float degrees, float s0, float t0, float s1, float t1,
                                  const uint8_t *colour)
{
    rotated_quad(tex, 1, x, y, w, h, pivot_x, pivot_y, degrees, s0, t0, s1, t1, colour);
}

// Slides each corner sideways by its height from origin_y. With y 100, h 20, origin_y 120 and
// factor -0.25 the top edge moves 5 units right and the bottom edge stays. It is drawn as text,
// kind 1.
void video_draw_quad_sheared(VideoTexture *tex, float x, float y, float w, float h, float origin_y, float factor,
                             float s0, float t0, float s1, float t1, const uint8_t *colour)
{
    const float cy[4] = {y, y, y + h, y + h};
    float xs[4] = {x, x + w, x, x + w};
    for (int i = 0; i < 4; i++)
        xs[i] += (cy[i] - origin_y) * factor;
    const float us[4] = {s0, s1, s0, s1};
    const float vs[4] = {t0, t0, t1, t1};
    uint32_t c = pack_colour(colour);
    const uint32_t colours[4] = {c, c, c, c};
    append_quad(tex ? tex->name : 0, 1, xs, cy, us, vs, colours);
}

// Points come as x, y pairs in the order top-left, top-right, bottom-left, bottom-right. Listing
// them around the outline instead would make the two triangles overlap.
void video_fill_quad_points(const float points[8], const uint8_t *colour)
{
    const float xs[4] = {points[0], points[2], points[4], points[6]};
    const float ys[4] = {points[1], points[3], points[5], points[7]};
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t c = pack_colour(colour);
    const uint32_t colours[4] = {c, c, c, c};
    append_quad(0, 0, xs, ys, zero, zero, colours);
}

/* Texture (un)binding must not leave a stale batch drawing with it. */
void video_batch_forget_texture(GLuint name)
{
    // Call this while the texture still exists, because the flush draws with it.
    if (batch_quads && batch_texture == name)
        video_flush_quads();
    // GL may give a deleted name to a new texture, which must not be taken for the old one.
    if (batch_texture == name)
        batch_texture = 0;
}

/* --- colour-lookup redraw --- */

static int build_clut(void)
{
    // A failure is remembered as well, until video_batch_release clears it.
    if (clut_state)
        return clut_state > 0;
    clut_program = video_build_program(ui_vertex_text, clut_fragment_text);
    if (!clut_program) {
        clut_state = -1;
        return 0;
    }
    clut_view = gl.glGetUniformLocation(clut_program, "view");
    clut_tex = gl.glGetUniformLocation(clut_program, "tex");
    clut_clut = gl.glGetUniformLocation(clut_program, "clut");
    clut_mr = gl.glGetUniformLocation(clut_program, "mr");
    clut_mg = gl.glGetUniformLocation(clut_program, "mg");
    clut_mb = gl.glGetUniformLocation(clut_program, "mb");
    gl.kivo_glGenTextures(1, &clut_texture);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, clut_texture);
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 256, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, NULL);
    // The default minifying filter expects mipmaps, and without them this texture would be
    // incomplete.
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    clut_uploaded = 0;
    clut_state = 1;
    return 1;
}

// Draws nothing when an argument is null or the program cannot be built. The result is opaque and
// replaces what lies beneath.
void video_draw_clut_image(VideoTexture *tex, float x, float y, float w, float h, const uint8_t palette[256 * 3],
                           const uint8_t matrix[9])
{
    if (!tex || !palette || !matrix)
        return;
    widen_full_width(tex, &x, &w);
    // Quads queued earlier must reach the target before this image to keep the drawing order.
    video_flush_quads();
    if (!build_clut())
        return;
    const VideoScreen *s = &video_screen;
    gl.glUseProgram(clut_program);
    gl.glUniform2f(clut_view, s->vw + 2.0f * s->m, s->vh);
    gl.glUniform1i(clut_tex, 0);
    gl.glUniform1i(clut_clut, 1);
    // Each group of three says how much one looked-up channel adds to output red, green and blue.
    gl.glUniform4i(clut_mr, matrix[0], matrix[1], matrix[2], 0);
    gl.glUniform4i(clut_mg, matrix[3], matrix[4], matrix[5], 0);
    gl.glUniform4i(clut_mb, matrix[6], matrix[7], matrix[8], 0);
    gl.kivo_glActiveTexture(GL_TEXTURE1);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, clut_texture);
    // The palette is sent only when its bytes differ from the last upload.
    if (!clut_uploaded || memcmp(clut_last, palette, sizeof clut_last) != 0) {
        gl.kivo_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.kivo_glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGB, GL_UNSIGNED_BYTE, palette);
        memcpy(clut_last, palette, sizeof clut_last);
        clut_uploaded = 1;
    }
    // Leaves unit 0 active for code that binds a texture without choosing a unit.
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, tex->name);
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glDisable(GL_BLEND);
    picture_viewport();
    // The margin is added by hand, because this quad does not pass through axis_quad.
    float x0 = x + s->m, x1 = x + w + s->m;
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y, y, y + h, y + h};
    // v is 1 at the top and 0 at the bottom, which suits an image whose first row is its lowest.
    const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
    QuadVertex quad[4];
    for (int c = 0; c < 4; c++)
        quad[c] = QuadVertex{xs[c], ys[c], us[c], vs[c], {255, 255, 255, 255}};
    video_batch_draw_stream(quad, 1);
    video_profile_count_draw(1);
}

void video_draw_screen_grade(ScreenGrade *grade, const uint8_t key[16])
{
    static const uint8_t zero_key[16] = {0};
    if (!grade || !key || memcmp(key, zero_key, 16) == 0)
        return;
    // Tone table and matrix are decoded again only when the key changes; otherwise the copies in
    // grade are reused.
    if (!grade->valid || memcmp(grade->key, key, 16) != 0) {
        grade_hook_decode(key, grade->tone, grade->matrix);
        memcpy(grade->key, key, 16);
        grade->valid = 1;
    }
    // The texture is kept in grade and handed back on the next call; video_free_screen_grade frees
    // it.
    grade->grab = video_grab_region(grade->grab, 0.0f, 0.0f, 640.0f, 448.0f);
    // Covers the same rectangle that was grabbed, so the graded picture replaces the original in
    // place. A null grab draws nothing.
    video_draw_clut_image(grade->grab, 0.0f, 0.0f, 640.0f, 448.0f, grade->tone, grade->matrix);
}

// The struct itself stays with the caller; clearing it makes the next draw decode and grab afresh.
void video_free_screen_grade(ScreenGrade *grade)
{
    if (!grade)
        return;
    video_free_texture(grade->grab);
    memset(grade, 0, sizeof *grade);
}
