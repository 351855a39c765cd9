/*
 * bench_strb: one frame of a result-screen-sized strb movie (advance by
 * 1/60 s, then draw, tessellation cache warm; goal: under 1 ms), beside a
 * named reference: writing the same number of quads, six vertices each,
 * into a plain vertex array, which is what the batch itself must do.
 */
#include "ui/strb/strb_testing.h"

#include "bench/bench_ratio.h"
#include "tools/fixture/fixture_strb.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Vertex {
    float x, y, u, v;
    uint8_t c[4];
};

// Used as a ring: 2,730 whole quads fill 16,380 vertices, and the next quad starts again at the
// front because only four places are left.
std::vector<Vertex> g_vertices(16384);
size_t g_count;
// Counts quads written since a benchmark last set it to zero; unlike `g_count` it does not go back
// when the buffer wraps.
size_t g_quads;

void put_quad(const float *xs, const float *ys, const uint8_t *c)
{
    // Corners come as top left, top right, bottom left, bottom right. The two triangles 0-1-2 and
    // 2-1-3 share the diagonal from corner 1 to corner 2.
    static const int order[6] = {0, 1, 2, 2, 1, 3};
    if (g_count + 6 > g_vertices.size())
        g_count = 0;
    for (int i = 0; i < 6; i++) {
        Vertex &v = g_vertices[g_count++];
        v.x = xs[order[i]];
        v.y = ys[order[i]];
        v.u = v.v = 0.0f;
        memcpy(v.c, c, 4);
    }
    g_quads++;
}

void axis(float x, float y, float w, float h, const uint8_t *c)
{
    const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    put_quad(xs, ys, c);
}

void install_batch()
{
    // The callbacks capture nothing and reach the vertex buffer through the globals. Each drawing
    // callback writes exactly one quad, so `g_quads` equals the number of draw calls the player
    // makes.
    StrbVideo v = {};
    // A texture is just a one-byte allocation serving as a handle; its pixels are ignored, and
    // `free_texture` releases it with the matching call.
    v.create_texture = [](int, int, const uint8_t *) -> VideoTexture * { return (VideoTexture *)malloc(1); };
    v.free_texture = [](VideoTexture *t) { free(t); };
    v.draw_quad = [](VideoTexture *, float x, float y, float w, float h, float, float, float, float,
                     const uint8_t *c) { axis(x, y, w, h, c); };
    // Only the first corner's colour is kept, and the sheared variant below drops its shear: the
    // amount written per quad is what counts here, not the picture.
    v.draw_quad_gradient = [](VideoTexture *, float x, float y, float w, float h, float, float, float, float,
                              const uint8_t c[4][4]) { axis(x, y, w, h, c[0]); };
    v.draw_quad_sheared = [](VideoTexture *, float x, float y, float w, float h, float, float, float, float, float,
                             float, const uint8_t *c) { axis(x, y, w, h, c); };
    // The points arrive as x, y pairs, so corner 1 is p[2], p[3].
    v.fill_quad_points = [](const float p[8], const uint8_t *c) {
        const float xs[4] = {p[0], p[2], p[4], p[6]}, ys[4] = {p[1], p[3], p[5], p[7]};
        put_quad(xs, ys, c);
    };
    strb_set_video(&v);
}

StrbFixturePath star(float cx, float cy, float r)
{
    StrbFixturePath path;
    path.line_style = 0;
    path.sx = cx + r;
    path.sy = cy;
    // Even steps lie on the full radius and odd ones at 0.45 of it, giving five tips. For star(12,
    // 12, 11) the path starts at (23, 12) and step 1 lands near (16.0, 14.9); step 10 is a full
    // turn and closes the outline.
    for (int i = 1; i <= 10; i++) {
        float a = 6.2831853f * (float)i / 10.0f, k = (i & 1) ? 0.45f : 1.0f;
        path.segments.push_back({0, 0, 0, cx + r * k * cosf(a), cy + r * k * sinf(a)});
    }
    return path;
}

/* A result table: 16 animated rows (bar with a gradient, a star badge,
 * three embedded-font texts), 8 buttons and a title, over 120 frames. */
std::vector<uint8_t> result_movie()
{
    StrbFixture f;
    // One advance of 1/60 s is therefore one movie frame.
    f.frame_rate = 60.0f;
    StrbFixtureFillStyle solid;
    solid.color = {{200, 180, 40, 128}};
    StrbFixtureFillStyle grad;
    grad.kind = 1;
    // Fills refer to these by position: the badge uses 0, the solid colour, and the bar uses 1,
    // the gradient.
    f.fill_styles = {solid, grad};
    f.line_styles.push_back({1.5f, {{0, 0, 0, 128}}});
    f.gradients.push_back({0, {{0.0f, {{20, 40, 90, 128}}}, {1.0f, {{80, 120, 200, 100}}}}});
    std::array<float, 16> m{};
    // Scales the bar's 560 by 24 area to a unit square, so the gradient's stops at 0 and 1 fall on
    // the bar's edges. Keep these in step with the bar's bounds.
    m[0] = 1.0f / 560.0f;
    m[5] = 1.0f / 24.0f;
    f.matrices.push_back(m);
    StrbFixtureShape bar;
    bar.bounds = {{0, 0, 560, 24}};
    StrbFixturePath rect;
    rect.sx = 0;
    rect.sy = 0;
    rect.segments = {{0, 0, 0, 560, 0}, {0, 0, 0, 560, 24}, {0, 0, 0, 0, 24}, {0, 0, 0, 0, 0}};
    bar.layers.push_back({StrbFixtureFill{1, {rect}}});
    StrbFixtureShape badge;
    badge.bounds = {{0, 0, 24, 24}};
    badge.layers.push_back({StrbFixtureFill{0, {star(12, 12, 11)}}});
    f.shapes = {bar, badge};
    StrbFixtureFont font;
    font.ascent = 800;
    // Every printable ASCII character gets the same outline, the space included, so the texts'
    // cost depends on their length and not on their letters.
    for (int c = 32; c < 127; c++) {
        StrbFixtureGlyph g;
        g.code = (uint16_t)c;
        g.advance = 600;
        StrbFixturePath p;
        p.sx = 0;
        p.sy = 0;
        // The right-hand side is a curve with its control point at (600, -400); the other segments
        // are straight. Glyphs rise towards negative y, up to the ascent of 800.
        p.segments = {{0, 0, 0, 500, 0}, {1, 600, -400, 500, -800}, {0, 0, 0, 0, -800}};
        g.fills.push_back({0, {p}});
        font.glyphs.push_back(g);
    }
    f.fonts = {font};
    for (const char *key : {"1ST  VELAR GT", "1:23.456", "+0.000"}) {
        StrbFixtureText t;
        t.box = {{0, 0, 200, 20}};
        t.size = 400;
        t.key = key;
        f.texts.push_back(t);
    }
    f.buttons.push_back({2, 2, {}});

    StrbFixtureSprite root;
    root.frames = 120;
    for (int row = 0; row < 16; row++) {
        StrbFixturePlacement p;
        p.kind = 2;
        // Sprites are referred to by position: the root is pushed first, the row second and the
        // button third, so 1 means the row sprite built further down. Reordering the pushes would
        // break this.
        p.id = 1;
        p.end = 120;
        p.depth = (uint16_t)row;
        p.name = "row" + std::to_string(row);
        // The row slides in from x = 280 at key 0 to x = 48 at key 29, while the fourth colour
        // factor climbs from 0 to 116. Rows are 24 apart, the bar's height, so the last one ends
        // at 444, just above the buttons.
        for (int k = 0; k < 30; k++) {
            StrbFixtureKeyframe key;
            key.tx = 40.0f + (float)(30 - k) * 8.0f;
            key.ty = 60.0f + 24.0f * (float)row;
            key.multiply[3] = (uint8_t)(k * 4);
            p.keyframes.push_back(key);
        }
        root.placements.push_back(p);
    }
    for (int b = 0; b < 8; b++) {
        StrbFixturePlacement p;
        p.kind = 6;
        p.end = 120;
        p.depth = 100;
        StrbFixtureKeyframe key;
        key.tx = 40.0f + 70.0f * (float)b;
        key.ty = 450.0f;
        p.keyframes.push_back(key);
        root.placements.push_back(p);
    }
    f.sprites.push_back(root);
    StrbFixtureSprite row;
    row.placements.push_back({0, 0, 1, 0, 0, "", {}, {}});
    StrbFixturePlacement badge_at{0, 0, 1, 1, 1, "", {}, {}};
    StrbFixtureKeyframe right;
    // The 24-wide badge ends at 554, inside the 560-wide bar.
    right.tx = 530;
    badge_at.keyframes.push_back(right);
    row.placements.push_back(badge_at);
    for (int t = 0; t < 3; t++) {
        StrbFixturePlacement text{5, 0, 1, (uint16_t)t, 2, "", {}, {}};
        StrbFixtureKeyframe at;
        at.tx = 10.0f + 170.0f * (float)t;
        at.ty = 2;
        text.keyframes.push_back(at);
        row.placements.push_back(text);
    }
    f.sprites.push_back(row);
    StrbFixtureSprite button;
    button.placements.push_back({0, 0, 1, 1, 0, "", {}, {}});
    f.sprites.push_back(button);
    return f.build();
}

} // namespace

static void BM_StrbAdvanceDraw(benchmark::State &state)
{
    install_batch();
    std::vector<uint8_t> bytes = result_movie();
    uint8_t *copy = (uint8_t *)malloc(bytes.size());
    memcpy(copy, bytes.data(), bytes.size());
    StrbPlayer *player = strb_open_image(copy, bytes.size(), NULL, "result.strb", NULL, "RaceDisplay", NULL);
    strb_enable_side_keys(player, 0);
    // 240 steps are two passes over the 120-frame movie.
    for (int i = 0; i < 240; i++) { /* warm the cache over every frame */
        strb_advance(player, 1.0 / 60.0);
        strb_draw(player);
    }
    // Reset after the warm-up, so that the quads per frame cover the timed frames alone.
    g_quads = 0;
    for (auto _ : state) {
        strb_advance(player, 1.0 / 60.0);
        strb_draw(player);
    }
    state.counters["quads/frame"] = (double)g_quads / (double)state.iterations();
    // The player is closed while the callbacks are still installed, so any it needs on closing can
    // be reached.
    strb_close(player);
    strb_set_video(NULL);
}
BENCHMARK(BM_StrbAdvanceDraw)->Unit(benchmark::kMicrosecond);

// The movie is played once, untimed, just to learn how many quads to write. The timed loop then
// calls `axis` directly, with the same buffer, wrap check and counter as the movie's draws, so the
// ratio shows what the player adds.
static void BM_StrbReferenceQuads(benchmark::State &state)
{
    /* the mean quad count of a frame of the movie above over its loop */
    install_batch();
    std::vector<uint8_t> bytes = result_movie();
    uint8_t *copy = (uint8_t *)malloc(bytes.size());
    memcpy(copy, bytes.data(), bytes.size());
    StrbPlayer *player = strb_open_image(copy, bytes.size(), NULL, "result.strb", NULL, "RaceDisplay", NULL);
    g_quads = 0;
    for (int i = 0; i < 120; i++) {
        strb_advance(player, 1.0 / 60.0);
        strb_draw(player);
    }
    // Whole quads only: a total of 1,250 over 120 frames would give 10.
    size_t quads = g_quads / 120;
    strb_close(player);
    strb_set_video(NULL);
    const uint8_t c[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        // Lays the quads out 64 to a row; quad 70 goes to (6, 1).
        for (size_t i = 0; i < quads; i++)
            axis((float)(i % 64), (float)(i / 64), 4.0f, 4.0f, c);
        benchmark::DoNotOptimize(g_vertices.data());
    }
    state.counters["quads/frame"] = (double)quads;
}
BENCHMARK(BM_StrbReferenceQuads)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The measured benchmark comes first and its reference second; both names must match the
    // registered functions.
    return bench_main_with_ratios(argc, argv, {{"BM_StrbAdvanceDraw", "BM_StrbReferenceQuads"}});
}
