/* strb movies from hostile bytes: open, step, draw, feed keys and the
 * pointer, set texts, restart and close. */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "ui/strb/strb_testing.h"

static VideoTexture *fake_texture(int w, int h, const uint8_t *rgba)
{
    /* touch the pixels so that a bad size shows up under the sanitizer */
    volatile uint8_t sum = 0;
    if (rgba && w > 0 && h > 0)
        sum = sum + rgba[(size_t)w * (size_t)h * 4 - 1];
    return (VideoTexture *)malloc(1);
}

static void fake_free(VideoTexture *t)
{
    free(t);
}

static void quad(VideoTexture *, float, float, float, float, float, float, float, float, const uint8_t *) {}
static void gradient(VideoTexture *, float, float, float, float, float, float, float, float, const uint8_t[4][4]) {}
static void sheared(VideoTexture *, float, float, float, float, float, float, float, float, float, float,
                    const uint8_t *)
{
}
static void fill(const float[8], const uint8_t *) {}

/* The movie's calls into the host drive the player back; the frame-0
 * actions of the open call before the player is known, and then there is
 * none (never the last input's, which is closed). */
static int call(void *user, const char *name, const StrbValue *args, int count, StrbValue *result)
{
    StrbPlayer *player = *(StrbPlayer **)user;
    if (player && strcmp(name, "restart") == 0)
        strb_restart(player);
    if (player && count > 0 && args[0].kind == STRB_STRING)
        strb_set_text(player, args[0].string, "x");
    strb_value_number(result, count);
    return 1;
}

static void element(void *, const char *name, float, float, float, float, const uint8_t *color)
{
    volatile size_t n = strlen(name) + color[3];
    (void)n;
}

/* The player's limits, far below the game's: what a run costs grows with
 * each of them (a looping movie spends the whole instruction budget in
 * every operation, every step and event walks every clip and placement,
 * and a draw may spend the whole draw budget), while a small input still
 * reaches every one of them. */
static const StrbLimits kLimits = {2000, 1024, 32, 256};

/* The time of `count` frames of the movie (and a little more, so that
 * rounding never loses one): steps counted in frames, not seconds, so
 * that a movie of 240 frames a second costs a run no more steps than one
 * of 30. */
static double frames(const StrbPlayer *player, int count)
{
    return (double)count / (double)player->frame_rate + 1e-6;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StrbVideo video = {};
    video.create_texture = fake_texture;
    video.free_texture = fake_free;
    video.draw_quad = quad;
    video.draw_quad_gradient = gradient;
    video.draw_quad_sheared = sheared;
    video.fill_quad_points = fill;
    strb_set_video(&video);

    static StrbPlayer *current;
    StrbHost host = {};
    host.call = call;
    host.element = element;
    host.element_path = element;
    host.user = &current;
    uint8_t *bytes = (uint8_t *)malloc(size ? size : 1);
    memcpy(bytes, data, size);
    current = NULL;
    StrbPlayer *player =
        strb_open_image_limited(bytes, size, NULL, "fuzz.strb", NULL, "RaceDisplay", &host, &kLimits);
    current = player;
    if (player) {
        strb_enable_side_keys(player, 1);
        /* Few operations per input, and none more once a run has ended at
         * the instruction budget: a looping movie spends the whole budget
         * in every operation, and a second time teaches nothing. */
        static const int keys[] = {40, 39, 13};
        for (int i = 0; i < 3 && !player->budget_reported; i++) {
            strb_advance(player, frames(player, 1));
            strb_draw(player);
            strb_key(player, keys[i]);
            strb_pointer(player, 10.0f * (float)i, 8.0f * (float)i, i & 1);
        }
        if (!player->budget_reported) {
            strb_set_text_fitted(player, "a", "text");
            strb_set_visible(player, "a.b", 0);
            strb_goto_and_stop(player, NULL, 3);
            strb_restart(player);
            strb_advance(player, frames(player, 4));
            strb_draw_faded(player, 0.5f);
        }
        strb_close(player);
    }
    strb_set_video(NULL);
    return 0;
}
