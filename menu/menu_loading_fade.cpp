/*
 * menu_loading_fade.cpp: the game's own loading screen over project
 * switches and loads. The last menu frame darkens to black, one of the
 * disc's two loading pictures fades in once the screen is black, the
 * loading mark turns below it, and when loading is done everything fades
 * out within a quarter of a second. One fade serves the whole program.
 */
#include "menu/menu_local.h"

#include "disc/fs/disc_fs.h"
#include "platform/video.h"

#include <stdio.h>
#include <stdlib.h>

// Runs one fade as a small state machine in g_fade: begin moves idle to in, end moves in to out,
// and loading_fade_state moves out to idle once both faders have run down. Time advances only in
// loading_fade_draw, so a caller has to keep drawing and keep asking for the state, or the fade
// never finishes and the next begin is ignored. Textures are loaded separately and are kept from
// one fade to the next.
enum { LOADING_IDLE = 0, LOADING_IN = 1, LOADING_OUT = 2 };

#define LOADING_PICTURES_PATH "/advertise/vxloading.img"
/* the menus' screen and the loading screen's own height */
#define LOADING_WIDTH 640.0f
#define LOADING_HEIGHT 448.0f
// The longest step one frame may add. After a load that blocks for two seconds the fade moves on
// by 1/30 s instead of jumping to its end, so the one-second cover needs at least 30 drawn steps.
#define LOADING_DT_MAX (1.0f / 30.0f)
#define LOADING_COVER_SECONDS 1.0f
#define LOADING_PICTURE_SECONDS 1.0f
// The sign gives the direction: a positive duration raises the value toward 1, a negative one
// lowers it toward 0.
#define LOADING_OUT_SECONDS (-0.25f)
/* two turns a second */
#define LOADING_MARK_DEGREES_PER_SECOND 720.0f

// `cover` and `picture` are opacities from 0 to 1, each driven by its own fader. `chosen` is the
// picture of the current fade; `forced` is 0 or 1 to fix the choice, -1 for none.
typedef struct LoadingFade {
    int32_t state;
    UiFadeRecord cover_fader, picture_fader;
    float cover, picture;
    VideoTexture *pictures[2];
    VideoTexture *mark;
    VideoTexture *grab; /* the screen as the fade began */
    int32_t chosen, forced;
    uint32_t counter;
    uint64_t start_clock, draw_clock; /* a draw clock of 0: no frame drawn yet */
} LoadingFade;

static LoadingFade g_fade = {LOADING_IDLE, {0}, {0}, 0, 0, {nullptr, nullptr}, nullptr, nullptr, 0, -1, 0, 0, 0};

static int loading_video_up(void)
{
    return video_get_window() != nullptr;
}

static VideoTexture *loading_texture(const AssetTexture *t)
{
    // Without a window there is nothing to upload to, so the slot stays null and drawing passes
    // over it.
    return loading_video_up() ? video_create_texture((int)t->used_width, (int)t->used_height, t->pixels) : nullptr;
}

static void loading_free_pictures(void)
{
    video_free_texture(g_fade.pictures[0]);
    video_free_texture(g_fade.pictures[1]);
    video_free_texture(g_fade.mark);
    g_fade.pictures[0] = g_fade.pictures[1] = g_fade.mark = nullptr;
}

// Replaces whatever was loaded before. The pictures and the mark come from different files and are
// read independently, so one can be missing while the other still shows.
void loading_fade_load_pictures(DiscVolume *disc, const char *image_path)
{
    loading_free_pictures();
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(disc, LOADING_PICTURES_PATH, &size);
    AssetTexture *textures = nullptr;
    // A count of -1 for an unread file skips both the upload loop and the release below.
    int count = bytes ? asset_decode_tex1(bytes, size, &textures) : -1;
    for (int i = 0; i < count && i < 2; i++)
        g_fade.pictures[i] = loading_texture(&textures[i]);
    if (count > 0)
        asset_free_textures(textures, count);
    free(bytes);

    uint8_t *core = image_path ? (uint8_t *)disc_iso_read_root_file(image_path, "CORE.VX8", &size) : nullptr;
    int mark_count = 0;
    AssetTexture *mark = core ? loading_fade_read_mark(core, size, &mark_count) : nullptr;
    if (mark) {
        g_fade.mark = loading_texture(&mark[0]);
        asset_free_textures(mark, mark_count);
    }
    free(core);
    if (!g_fade.pictures[0] || !g_fade.pictures[1] || !g_fade.mark)
        fprintf(stderr, "loading: original assets unavailable for this disc\n");
}

void loading_fade_set_picture(int32_t index)
{
    // Takes effect at the next begin; a value other than 0 or 1 brings back the varying choice.
    g_fade.forced = index == 0 || index == 1 ? index : -1;
}

void loading_fade_begin(void)
{
    // A fade on its way out also blocks a new one until loading_fade_state has reported idle.
    if (g_fade.state != LOADING_IDLE)
        return;
    if (loading_video_up())
        g_fade.grab = video_grab_region(g_fade.grab, 0, 0, LOADING_WIDTH, video_get_virtual_height());
    uint64_t now = menu_now_ns();
    g_fade.state = LOADING_IN;
    g_fade.start_clock = now;
    g_fade.draw_clock = 0;
    g_fade.cover_fader.duration = LOADING_COVER_SECONDS;
    g_fade.cover = 0;
    // Zero holds the picture back; loading_fade_draw starts this fader when the cover is complete.
    g_fade.picture_fader.duration = 0;
    g_fade.picture = 0;
    g_fade.counter = (g_fade.counter + 1u) * 17u;
    // The counter's low bit is mixed with the clock's: on the first fade the counter is 17, so an
    // even clock value picks picture 1 and an odd one picture 0.
    if (g_fade.forced == 0 || g_fade.forced == 1)
        g_fade.chosen = g_fade.forced;
    else
        g_fade.chosen = (int32_t)(((g_fade.counter ^ (g_fade.counter >> 16)) + (uint32_t)now) & 1u);
}

void loading_fade_end(void)
{
    if (g_fade.state != LOADING_IN)
        return;
    g_fade.cover_fader.duration = LOADING_OUT_SECONDS;
    g_fade.picture_fader.duration = LOADING_OUT_SECONDS;
    g_fade.state = LOADING_OUT;
    // Makes the first frame on the way out a step of zero, so time since the last drawn frame is
    // not charged to the fade.
    g_fade.draw_clock = 0;
}

// More than a getter: this call is what ends a finished fade.
int loading_fade_state(void)
{
    if (g_fade.state == LOADING_OUT && g_fade.cover_fader.duration == 0 && g_fade.picture_fader.duration == 0) {
        g_fade.state = LOADING_IDLE;
        if (getenv("KIVO_LOADING_TRACE"))
            fprintf(stderr, "loading fade: complete\n");
    }
    return g_fade.state;
}

int loading_fade_is_covered(void)
{
    // The exact comparison relies on the faders stopping at 1. It turns false as soon as the way
    // out begins, even while the screen is still black.
    return g_fade.state == LOADING_IN && g_fade.cover == 1.0f && g_fade.picture == 1.0f;
}

int loading_fade_is_leaving(void)
{
    return g_fade.state == LOADING_OUT;
}

static uint8_t loading_alpha(float value)
{
    // Rounds to nearest: 0.5 gives 128, 1.0 gives 255. The value has to lie within 0 to 1 to fit
    // the byte.
    return (uint8_t)(int)(value * 255.0f + 0.5f);
}

void loading_fade_draw(void)
{
    if (g_fade.state == LOADING_IDLE)
        return;
    uint64_t now = menu_now_ns();
    float dt = g_fade.draw_clock ? (float)((double)(now - g_fade.draw_clock) / 1e9) : 0.0f;
    g_fade.draw_clock = now;
    if (dt > LOADING_DT_MAX)
        dt = LOADING_DT_MAX;
    ui_fade_step(&g_fade.cover_fader, &g_fade.cover, dt);
    /* the picture shows only once the screen is black */
    if (g_fade.state == LOADING_IN && g_fade.cover >= 1 && g_fade.picture_fader.duration == 0 && g_fade.picture == 0)
        g_fade.picture_fader.duration = LOADING_PICTURE_SECONDS;
    ui_fade_step(&g_fade.picture_fader, &g_fade.picture, dt);
    if (getenv("KIVO_LOADING_TRACE"))
        fprintf(stderr, "loading fade: %s %.6f\n", g_fade.state == LOADING_OUT ? "out" : "in", g_fade.cover);

    // On the way out the current screen height is kept and the layout stretched to it: at 480, f
    // is about 1.071 and y 168 becomes 180.
    float h = g_fade.state == LOADING_OUT ? video_get_virtual_height() : LOADING_HEIGHT;
    float f = h / LOADING_HEIGHT;
    video_set_virtual_screen(LOADING_WIDTH, h);
    static const uint8_t white[4] = {255, 255, 255, 255};
    // Needed only until the black is opaque. On the way out it is left out, so what was drawn
    // before shows through. The vertical texture coordinates run opposite to those of the
    // pictures.
    if (g_fade.state == LOADING_IN && g_fade.grab && g_fade.cover < 1)
        video_draw_quad(g_fade.grab, 0, 0, LOADING_WIDTH, h, 0, 1, 1, 0, white);
    uint8_t cover_alpha = loading_alpha(g_fade.cover);
    const uint8_t black[4] = {0, 0, 0, cover_alpha};
    video_draw_quad(nullptr, 0, 0, LOADING_WIDTH, h, 0, 0, 1, 1, black);
    VideoTexture *picture = g_fade.pictures[g_fade.chosen & 1];
    const uint8_t shown[4] = {255, 255, 255, loading_alpha(g_fade.picture)};
    // The two pictures differ in size, but both are centred on y 216 before scaling.
    if (picture && g_fade.chosen == 0)
        video_draw_quad(picture, 220, 168 * f, 192, 96 * f, 0, 0, 1, 1, shown);
    else if (picture)
        video_draw_quad(picture, 240, 176 * f, 160, 80 * f, 0, 0, 1, 1, shown);
    if (g_fade.mark) {
        const uint8_t tint[4] = {130, 130, 150, cover_alpha};
        // Measured from the start of the fade and not limited per frame, so the mark keeps true
        // time: 0.25 s is a half turn. It turns about its own centre, 288 + 32 and 309 + 32.
        float seconds = (float)((double)(now - g_fade.start_clock) / 1e9);
        video_draw_quad_rotated(g_fade.mark, 288, 309 * f, 64, 64 * f, 320, 341 * f,
                                LOADING_MARK_DEGREES_PER_SECOND * seconds, tint);
    }
}

void loading_fade_free(void)
{
    loading_free_pictures();
    video_free_texture(g_fade.grab);
    g_fade.grab = nullptr;
    // Drops a fade in progress; the pictures must be loaded again before they can show.
    g_fade.state = LOADING_IDLE;
}
