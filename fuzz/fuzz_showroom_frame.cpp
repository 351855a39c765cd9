/*
 * fuzz_showroom_frame.cpp: the showroom's software rasteriser over hostile
 * triangles, pixel states, textures, lights and cameras: a few triangle
 * records taken raw from the input (positions, colours, texture indices,
 * the 16 state bytes and the blend tag as they come), one texture of
 * fuzzed sizes, wrap modes, region bounds and functions that is also the
 * environment source, in one of the three pass modes, then the software
 * shadow of the same model from the light motion that the rest of the
 * input may hold. Finite positions and camera values are bounded so that
 * no input fills the whole screen many times over (NaN and infinities go
 * through). The sanitizers catch any write outside the frame's buffers;
 * the depth and alpha buffers must stay finite.
 */
#include "models/showroom/showroom_testing.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

namespace {

/* Bytes taken from the front of the input, zeros once it runs out. */
struct Reader {
    const uint8_t *data;
    size_t size, at = 0;
    void take(void *out, size_t n)
    {
        size_t k = at < size ? (size - at < n ? size - at : n) : 0;
        memcpy(out, data + at, k);
        memset((uint8_t *)out + k, 0, n - k);
        at += n;
    }
    uint8_t byte()
    {
        uint8_t b;
        take(&b, 1);
        return b;
    }
    float number()
    {
        float f;
        take(&f, sizeof f);
        return f;
    }
};

enum { kMaxTriangles = 4, kMaxTexel = 16 };

/* Finite values are kept within +-limit, so that a triangle covers a
 * bounded part of the screen and an input stays cheap; NaN and the
 * infinities go through as they are. */
float bounded(float v, float limit)
{
    return isfinite(v) ? fmaxf(-limit, fminf(limit, v)) : v;
}

Showroom *g_room;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_room) {
        g_room = (Showroom *)calloc(1, sizeof(Showroom));
        g_room->screen_width = SHOWROOM_MAX_WIDTH;
        showroom_clear_frame(g_room);
    }
    Showroom *s = g_room;
    Reader in{data, size};
    showroom_reset_camera(s);
    s->screen_width = (in.byte() & 1) ? SHOWROOM_MAX_WIDTH : SHOWROOM_MIN_WIDTH;
    int mode = in.byte() % 3;
    float heading = in.number();
    s->drop = in.number();
    s->drop = bounded(s->drop, 4);
    for (float &p : s->pivot)
        p = bounded(in.number(), 4);
    if (in.byte() & 1) {
        float focal = bounded(in.number(), 8);
        s->focal = isfinite(focal) ? 1 + fabsf(focal) : focal;
        for (int k = 0; k < 3; k++)
            s->eye[k] = bounded(in.number(), 12);
        for (float *v : {s->right, s->up, s->forward})
            for (int k = 0; k < 3; k++)
                v[k] = bounded(in.number(), 1);
    } else {
        s->focal = 8;
    }
    memset(&s->studio_lights, 0, sizeof s->studio_lights);
    s->studio_lights.light_count = (int8_t)in.byte();
    for (int i = 0; i < 4; i++)
        for (float *v : {s->studio_lights.directions[i], s->studio_lights.diffuses[i], s->studio_lights.ambients[i],
                         s->studio_lights.speculars[i]})
            for (int k = 0; k < 3; k++)
                v[k] = in.number();
    s->studio_lights.spec_scale = in.number();

    static uint8_t pixels[kMaxTexel * kMaxTexel * 4], alpha[kMaxTexel * kMaxTexel];
    AssetTexture texture;
    memset(&texture, 0, sizeof texture);
    texture.used_width = 1 + in.byte() % kMaxTexel;
    texture.used_height = 1 + in.byte() % kMaxTexel;
    texture.width = 1u << (in.byte() % 8);
    texture.height = 1u << (in.byte() % 8);
    texture.wrap_u = in.byte();
    texture.wrap_v = in.byte();
    texture.color_component = in.byte();
    texture.texture_function = in.byte();
    in.take(&texture.region_min_u, 2);
    in.take(&texture.region_max_u, 2);
    in.take(&texture.region_min_v, 2);
    in.take(&texture.region_max_v, 2);
    in.take(pixels, texture.used_width * texture.used_height * 4);
    texture.pixels = pixels;
    if (in.byte() & 1) {
        in.take(alpha, texture.used_width * texture.used_height);
        texture.alpha = alpha;
    }
    s->env_source = (in.byte() & 1) ? &texture : nullptr;

    AssetTriangle triangles[kMaxTriangles];
    int count = 1 + in.byte() % kMaxTriangles;
    for (int i = 0; i < count; i++) {
        in.take(&triangles[i], sizeof triangles[i]);
        for (AssetVertex &v : triangles[i].v)
            for (float &p : v.position)
                p = bounded(p, 2);
    }
    AssetModel model;
    memset(&model, 0, sizeof model);
    model.triangles = triangles;
    model.triangle_count = count;
    model.textures = &texture;
    model.texture_count = 1;

    /* Clearing and checking the whole frame costs more than most inputs
     * do; every 64th input does both (what earlier ones left stays, as it
     * does from frame to frame). */
    static uint32_t inputs;
    int full = inputs++ % 64 == 0;
    if (full)
        showroom_clear_frame(s);
    showroom_raster_model(s, &model, heading, mode);
    if (full) {
        size_t n = (size_t)s->screen_width * SHOWROOM_HEIGHT;
        for (size_t i = 0; i < n; i++)
            if (!isfinite(s->frame_depth[i]) || !isfinite(s->frame_alpha[i]))
                abort();
    }
    /* the rest: a light motion for the shadow */
    AssetMotion *light = in.at < size ? asset_parse_mot1(data + in.at, size - in.at) : nullptr;
    s->light_motion = light;
    s->assets_seen = 1;
    s->room_count = SHOWROOM_LEVELS;
    showroom_cpu_shadow(s, &model, heading, in.number());
    s->light_motion = nullptr;
    asset_free_motion(light);
    return 0;
}
