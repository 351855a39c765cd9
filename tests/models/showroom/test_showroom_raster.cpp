/*
 * The showroom's software rasteriser and shadow, on a bare record: no GL,
 * no thread. Coverage is checked against point-in-polygon in double,
 * texels against the analytic inverse mapping, blends against
 * (A - B) x C + D in double.
 */
#include "showroom_support.h"

#include <cmath>

namespace {

struct Point {
    double x, y;
};

/* Inside a convex or simple polygon by crossings; `near_edge` is set when
 * the point lies within eps of an edge (the owning rule decides there). */
bool inside_polygon(const std::vector<Point> &poly, double px, double py, double eps, bool *near_edge)
{
    bool in = false;
    *near_edge = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point &a = poly[j], &b = poly[i];
        double ex = b.x - a.x, ey = b.y - a.y, len = std::sqrt(ex * ex + ey * ey);
        double t = ((px - a.x) * ex + (py - a.y) * ey) / (len * len);
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        double dx = a.x + t * ex - px, dy = a.y + t * ey - py;
        if (std::sqrt(dx * dx + dy * dy) < eps)
            *near_edge = true;
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

/* Blend byte: A in the low bits. */
uint8_t selectors(int a, int b, int c, int d)
{
    return (uint8_t)(a | (b << 2) | (c << 4) | (d << 6));
}

/* A batch adding its colour to the frame: (Cs - 0) x fixed 1.0 + Cd. */
AssetTriangle additive_batch()
{
    AssetTriangle t = plain_batch();
    t.tag = 1;
    t.state[RENDER_STATE_BLEND] = selectors(0, 2, 2, 1);
    t.state[RENDER_STATE_FIXED_ALPHA] = 128;
    return t;
}

/* A triangle covering the centre of pixel (x, y) only. */
void one_pixel(Showroom *s, int x, int y, const AssetTriangle &batch, float w = 1.0f, float colour = 1.0f,
               float alpha = 1.0f, const AssetTexture *texture = nullptr, float u = 0, float v = 0)
{
    ShowroomScreenVertex a = screen_vertex((float)x + 0.2f, (float)y + 0.2f, w, u, v, colour, alpha);
    ShowroomScreenVertex b = screen_vertex((float)x + 0.9f, (float)y + 0.3f, w, u, v, colour, alpha);
    ShowroomScreenVertex c = screen_vertex((float)x + 0.4f, (float)y + 0.95f, w, u, v, colour, alpha);
    showroom_raster_triangle(s, &a, &b, &c, texture, &batch);
}

struct Texture {
    AssetTexture t;
    std::vector<uint8_t> pixels;
    Texture(int w, int h)
    {
        memset(&t, 0, sizeof t);
        pixels.resize((size_t)w * h * 4);
        t.used_width = t.width = (uint32_t)w;
        t.used_height = t.height = (uint32_t)h;
        t.pixels = pixels.data();
        t.region_max_u = (uint16_t)(w - 1);
        t.region_max_v = (uint16_t)(h - 1);
    }
    uint8_t *at(int x, int y) { return &pixels[((size_t)y * t.width + x) * 4]; }
};

} // namespace

/* A fan of twelve triangles about a pixel centre, of both windings, its
 * inner edges through pixel centres (level, upright and diagonal): every
 * centre inside the outline is filled exactly once, none outside. */
TEST(ShowroomRaster, FanFillsEachPixelCentreOnce)
{
    BareShowroom s;
    const double cx = 200.5, cy = 150.5;
    const double outer[12][2] = {{60, 0},   {51, 31},   {30, 60},  {0, 60},    {-31, 51}, {-60, 30},
                                 {-60, 0},  {-47, -37}, {-30, -60}, {0, -60},  {33, -49}, {60, -30}};
    std::vector<Point> outline;
    AssetTriangle batch = additive_batch();
    const float c = 0.0625f; /* 15.9375: adds 15 per fill */
    for (int i = 0; i < 12; i++) {
        const double *p = outer[i], *q = outer[(i + 1) % 12];
        outline.push_back({cx + p[0], cy + p[1]});
        ShowroomScreenVertex centre = screen_vertex((float)cx, (float)cy, 1, 0, 0, c);
        ShowroomScreenVertex a = screen_vertex((float)(cx + p[0]), (float)(cy + p[1]), 1, 0, 0, c);
        ShowroomScreenVertex b = screen_vertex((float)(cx + q[0]), (float)(cy + q[1]), 1, 0, 0, c);
        if (i % 2)
            showroom_raster_triangle(s.s, &centre, &a, &b, nullptr, &batch);
        else
            showroom_raster_triangle(s.s, &centre, &b, &a, nullptr, &batch);
    }
    int filled = 0;
    for (int y = 80; y < 222; y++)
        for (int x = 130; x < 272; x++) {
            bool edge = false;
            bool in = inside_polygon(outline, x + 0.5, y + 0.5, 1e-6, &edge);
            int fills = s.pixel(x, y)[0] / 15;
            ASSERT_EQ(s.pixel(x, y)[0] % 15, 0) << x << "," << y;
            if (edge)
                EXPECT_LE(fills, 1) << x << "," << y;
            else
                EXPECT_EQ(fills, in ? 1 : 0) << x << "," << y;
            filled += fills;
        }
    EXPECT_GT(filled, 9000);
}

/* Two triangles sharing an edge through pixel centres: each centre on it
 * is filled by exactly one of them, whichever way the edge runs. */
TEST(ShowroomRaster, SharedEdgeFillsOnce)
{
    const float edges[][4] = {{10.5f, 10.5f, 10.5f, 60.5f}, {10.5f, 30.5f, 60.5f, 30.5f}, {10.5f, 10.5f, 60.5f, 60.5f}};
    for (const auto &e : edges) {
        BareShowroom s;
        AssetTriangle batch = additive_batch();
        const float c = 0.0625f;
        /* a point each side of the edge */
        float nx = -(e[3] - e[1]), ny = e[2] - e[0];
        ShowroomScreenVertex p = screen_vertex(e[0], e[1], 1, 0, 0, c), q = screen_vertex(e[2], e[3], 1, 0, 0, c);
        ShowroomScreenVertex l = screen_vertex((e[0] + e[2]) / 2 + nx, (e[1] + e[3]) / 2 + ny, 1, 0, 0, c);
        ShowroomScreenVertex r = screen_vertex((e[0] + e[2]) / 2 - nx, (e[1] + e[3]) / 2 - ny, 1, 0, 0, c);
        showroom_raster_triangle(s.s, &p, &q, &l, nullptr, &batch);
        showroom_raster_triangle(s.s, &q, &p, &r, nullptr, &batch);
        for (int k = 1; k < 49; k++) {
            float t = (float)k / 50;
            int x = (int)floorf(e[0] + (e[2] - e[0]) * t), y = (int)floorf(e[1] + (e[3] - e[1]) * t);
            if (x + 0.5f == e[0] + (e[2] - e[0]) * t && y + 0.5f == e[1] + (e[3] - e[1]) * t) {
                EXPECT_EQ(s.pixel(x, y)[0], 15) << x << "," << y;
            }
        }
    }
}

/* Tiny and culled triangles draw nothing; cull 1 keeps a positive area
 * (clockwise on screen), cull 2 a negative one. */
TEST(ShowroomRaster, DegenerateAndCulled)
{
    struct Case {
        int cull;
        bool flipped;
        bool drawn;
    } cases[] = {{0, false, true}, {0, true, true}, {1, false, true}, {1, true, false}, {2, false, false}, {2, true, true}};
    for (const Case &c : cases) {
        BareShowroom s;
        AssetTriangle batch = plain_batch();
        batch.state[RENDER_STATE_CULL] = (uint8_t)c.cull;
        /* area (x2 - x0)(y1 - y0) - (y2 - y0)(x1 - x0) > 0 for this order */
        ShowroomScreenVertex a = screen_vertex(10, 10, 1), b = screen_vertex(10, 40, 1), d = screen_vertex(40, 10, 1);
        if (c.flipped)
            showroom_raster_triangle(s.s, &a, &d, &b, nullptr, &batch);
        else
            showroom_raster_triangle(s.s, &a, &b, &d, nullptr, &batch);
        EXPECT_EQ(s.pixel(15, 15)[0], c.drawn ? 255 : 0) << c.cull << c.flipped;
    }
    BareShowroom s;
    AssetTriangle batch = plain_batch();
    ShowroomScreenVertex a = screen_vertex(10, 10.5f, 1), b = screen_vertex(60, 10.5f, 1),
                         d = screen_vertex(30, 10.50001f, 1);
    showroom_raster_triangle(s.s, &a, &b, &d, nullptr, &batch);
    for (int x = 5; x < 65; x++)
        EXPECT_EQ(s.pixel(x, 10)[0], 0);
}

/* Perspective texturing: every filled pixel shows the bilinear texel of
 * (u, v) = (sum b u w, sum b v w) / (sum b w) computed in double. */
TEST(ShowroomRaster, TexelsFollowInverseMapping)
{
    BareShowroom s;
    Texture tex(8, 8);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            uint8_t *p = tex.at(x, y);
            p[0] = (uint8_t)(x * 30 + 5);
            p[1] = (uint8_t)(y * 31 + 3);
            p[2] = (uint8_t)((x * 7 + y * 13) % 200);
            p[3] = 255;
        }
    AssetTriangle batch = plain_batch();
    batch.texture = 0;
    const double P[3][5] = {{50, 40, 1.0, 0.0, 0.0}, {300, 70, 0.5, 1.0, 0.0}, {80, 320, 0.25, 0.0, 1.0}};
    ShowroomScreenVertex v[3];
    for (int k = 0; k < 3; k++)
        v[k] = screen_vertex((float)P[k][0], (float)P[k][1], (float)P[k][2], (float)P[k][3], (float)P[k][4]);
    showroom_raster_triangle(s.s, &v[0], &v[1], &v[2], &tex.t, &batch);

    auto e = [](const double *a, const double *b, double px, double py) {
        return (px - a[0]) * (b[1] - a[1]) - (py - a[1]) * (b[0] - a[0]);
    };
    double area = e(P[0], P[1], P[2][0], P[2][1]);
    auto texel = [&](int i, int j, int c) {
        i = ((i % 8) + 8) % 8;
        j = ((j % 8) + 8) % 8;
        return (double)tex.at(i, j)[c];
    };
    int checked = 0, worst = 0;
    for (int y = 40; y < 320; y++)
        for (int x = 50; x < 300; x++) {
            double px = x + 0.5, py = y + 0.5;
            double b0 = e(P[1], P[2], px, py) / area, b1 = e(P[2], P[0], px, py) / area, b2 = e(P[0], P[1], px, py) / area;
            if (b0 < 1e-3 || b1 < 1e-3 || b2 < 1e-3)
                continue;
            double w = b0 * P[0][2] + b1 * P[1][2] + b2 * P[2][2];
            double u = (b0 * P[0][3] * P[0][2] + b1 * P[1][3] * P[1][2] + b2 * P[2][3] * P[2][2]) / w;
            double vv = (b0 * P[0][4] * P[0][2] + b1 * P[1][4] * P[1][2] + b2 * P[2][4] * P[2][2]) / w;
            double fu = u * 8 - 0.5, fv = vv * 8 - 0.5;
            int iu = (int)std::floor(fu), iv = (int)std::floor(fv);
            double wu = fu - iu, wv = fv - iv;
            for (int c = 0; c < 3; c++) {
                double want = texel(iu, iv, c) * (1 - wu) * (1 - wv) + texel(iu + 1, iv, c) * wu * (1 - wv) +
                              texel(iu, iv + 1, c) * (1 - wu) * wv + texel(iu + 1, iv + 1, c) * wu * wv;
                int diff = std::abs((int)s.pixel(x, y)[c] - (int)want);
                worst = diff > worst ? diff : worst;
            }
            EXPECT_FLOAT_EQ(s.depth(x, y), 0.0f); /* depth write is off */
            checked++;
        }
    EXPECT_GT(checked, 10000);
    EXPECT_LE(worst, 1);
}

/* Wrap modes of one texel index: the texel position -1 or 9 of an 8-wide
 * texture (weights 0, so the picked texel shows alone). */
TEST(ShowroomRaster, WrapModesPickTexels)
{
    struct Case {
        int mode;
        float texel_u;
        int lo, hi;
        int expected;
    } cases[] = {
        {0, -1, 0, 7, 7},  /* repeat: -1 is size - 1 */
        {0, 9, 0, 7, 1},   /* repeat */
        {1, -1, 0, 7, 0},  /* clamp */
        {1, 9, 0, 7, 7},   /* clamp */
        {2, -1, 2, 5, 2},  /* region clamp */
        {2, 9, 2, 5, 5},   /* region clamp */
        {3, 9, 3, 4, 5},   /* region repeat: (9 & 3) | 4 */
        {3, 2, 1, 6, 6},   /* (2 & 1) | 6 */
    };
    for (const Case &c : cases) {
        BareShowroom s;
        Texture tex(8, 1);
        for (int x = 0; x < 8; x++) {
            tex.at(x, 0)[0] = (uint8_t)(x * 20 + 10);
            tex.at(x, 0)[3] = 255;
        }
        tex.t.wrap_u = (uint8_t)c.mode;
        tex.t.wrap_v = 1;
        tex.t.region_min_u = (uint16_t)c.lo;
        tex.t.region_max_u = (uint16_t)c.hi;
        AssetTriangle batch = plain_batch();
        batch.texture = 0;
        float u = (c.texel_u + 0.5f) / 8;
        one_pixel(s.s, 20, 20, batch, 1.0f, 1.0f, 1.0f, &tex.t, u, 0.5f / 1);
        EXPECT_EQ(s.pixel(20, 20)[0], c.expected * 20 + 10) << "mode " << c.mode << " at " << c.texel_u;
    }
}

/* Every selector combination of the blend against (A - B) x C + D with
 * operands (Cs, Cd, 0, 0) and alphas (As, Ad, fixed, 0), in double. */
TEST(ShowroomRaster, BlendSelectorsMatchEquation)
{
    BareShowroom s;
    const double cs = 127.5, cd = 90, as = 0.5, ad = 0.75, fixed = 0.25;
    for (int i = 0; i < 256; i++) {
        int x = (i % 32) * 2, y = (i / 32) * 2;
        s.set_pixel(x, y, 90, 90, 90, (float)ad, 0);
        AssetTriangle batch = plain_batch();
        batch.tag = 1;
        batch.state[RENDER_STATE_BLEND] = (uint8_t)i;
        batch.state[RENDER_STATE_FIXED_ALPHA] = 32;
        one_pixel(s.s, x, y, batch, 1.0f, 0.5f, 0.5f);
        const double ops[4] = {cs, cd, 0, 0}, alphas[4] = {as, ad, fixed, 0};
        double want = (ops[i & 3] - ops[(i >> 2) & 3]) * alphas[(i >> 4) & 3] + ops[(i >> 6) & 3];
        want = want < 0 ? 0 : (want > 255 ? 255 : want);
        EXPECT_EQ(s.pixel(x, y)[0], (int)want) << "selectors " << i;
        EXPECT_EQ(s.pixel(x, y)[3], 255);
    }
}

/* What a pixel failing the alpha test writes, by fail mode and depth
 * write; a passing one writes all (depth when writing). */
TEST(ShowroomRaster, AlphaFailModes)
{
    struct Case {
        int method, fail, depth_write;
        bool colour, alpha, depth;
    } cases[] = {
        {0, 0, 1, false, false, false}, {0, 1, 1, true, true, false},  {0, 2, 1, false, false, true},
        {0, 2, 0, false, false, false}, {0, 3, 1, true, false, false}, {1, 0, 1, true, true, true},
        {1, 0, 0, true, true, false},   {6, 0, 1, false, false, false}, /* 128 > 128 fails */
        {5, 0, 1, true, true, true},                                    /* 128 >= 128 passes */
    };
    for (const Case &c : cases) {
        BareShowroom s;
        s.set_pixel(5, 5, 10, 10, 10, 0.25f, 0);
        AssetTriangle batch = plain_batch();
        batch.state[RENDER_STATE_ALPHA_TEST] = 1;
        batch.state[RENDER_STATE_ALPHA_FUNC] = (uint8_t)c.method;
        batch.state[RENDER_STATE_ALPHA_REF] = 128;
        batch.state[RENDER_STATE_ALPHA_FAIL] = (uint8_t)c.fail;
        batch.state[RENDER_STATE_DEPTH_WRITE] = (uint8_t)c.depth_write;
        one_pixel(s.s, 5, 5, batch, 0.5f);
        SCOPED_TRACE(testing::Message() << "method " << c.method << " fail " << c.fail << " write " << c.depth_write);
        EXPECT_EQ(s.pixel(5, 5)[0], c.colour ? 255 : 10);
        EXPECT_FLOAT_EQ(s.alpha(5, 5), c.alpha ? 1.0f : 0.25f);
        EXPECT_FLOAT_EQ(s.depth(5, 5), c.depth ? 0.5f : 0.0f);
    }
}

/* Depth methods on 1/z: 2 nearer-or-equal, 3 nearer (with depth write
 * off, a coplanar triangle is let through by a small bias). */
TEST(ShowroomRaster, DepthMethods)
{
    struct Case {
        int method, depth_write;
        float w;
        bool drawn;
    } cases[] = {
        {0, 1, 0.9f, false}, {1, 1, 0.1f, true},  {2, 1, 0.5f, true},  {2, 1, 0.4f, false},
        {3, 1, 0.5f, false}, {3, 1, 0.51f, true}, {3, 0, 0.5f, true},  {3, 0, 0.49f, false},
    };
    for (const Case &c : cases) {
        BareShowroom s;
        s.set_pixel(5, 5, 10, 10, 10, 1.0f, 0.5f);
        AssetTriangle batch = plain_batch();
        batch.state[RENDER_STATE_DEPTH_TEST] = 1;
        batch.state[RENDER_STATE_DEPTH_FUNC] = (uint8_t)c.method;
        batch.state[RENDER_STATE_DEPTH_WRITE] = (uint8_t)c.depth_write;
        one_pixel(s.s, 5, 5, batch, c.w);
        EXPECT_EQ(s.pixel(5, 5)[0], c.drawn ? 255 : 10) << "method " << c.method << " w " << c.w;
    }
}

/* Destination alpha test, colour and alpha write masks. */
TEST(ShowroomRaster, DestinationAlphaAndMasks)
{
    for (int bit = 0; bit < 2; bit++)
        for (float stored : {0.5f, 1.0f}) {
            BareShowroom s;
            s.set_pixel(5, 5, 10, 10, 10, stored, 0);
            AssetTriangle batch = plain_batch();
            batch.state[RENDER_STATE_DATE] = 1;
            batch.state[RENDER_STATE_DATE_BIT] = (uint8_t)bit;
            one_pixel(s.s, 5, 5, batch);
            EXPECT_EQ(s.pixel(5, 5)[0], ((stored >= 1.0f) == (bit == 1)) ? 255 : 10);
        }
    BareShowroom s;
    s.set_pixel(5, 5, 0x5A, 0x5A, 0x5A, 0.25f, 0); /* alpha 32 */
    AssetTriangle batch = plain_batch();
    batch.state[RENDER_STATE_COLOR_MASK + 0] = 0xF0;
    batch.state[RENDER_STATE_COLOR_MASK + 1] = 0xFF;
    batch.state[RENDER_STATE_COLOR_MASK + 3] = 0x7F; /* only the top bit of 128 goes in */
    one_pixel(s.s, 5, 5, batch, 1.0f, 0.5f, 0.75f);  /* Cs 127.5 -> 127 = 0x7F; As 96 */
    EXPECT_EQ(s.pixel(5, 5)[0], 0x5F);
    EXPECT_EQ(s.pixel(5, 5)[1], 0x5A);
    EXPECT_EQ(s.pixel(5, 5)[2], 0x7F);
    EXPECT_FLOAT_EQ(s.alpha(5, 5), (float)((96 & 0x80) | (32 & 0x7F)) / 128);
}

/* A triangle across the near plane z = 0.2 is cut (a quadrilateral drawn
 * as two triangles); one wholly nearer than 0.2 is dropped. */
TEST(ShowroomRaster, NearClip)
{
    BareShowroom s;
    const float eye[3] = {0, 0, 0}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, forward[3] = {0, 0, 1};
    memcpy(s->eye, eye, sizeof eye);
    memcpy(s->right, right, sizeof right);
    memcpy(s->up, up, sizeof up);
    memcpy(s->forward, forward, sizeof forward);
    s->focal = 100;
    const double P[3][3] = {{-1, -0.5, 2}, {1.2, -0.6, 2.5}, {0.1, 0.4, -1}};
    AssetModel model;
    memset(&model, 0, sizeof model);
    AssetTriangle tris[2] = {plain_batch(), plain_batch()};
    for (int k = 0; k < 3; k++) {
        for (int c = 0; c < 3; c++)
            tris[0].v[k].position[c] = (float)P[k][c];
        tris[1].v[k].position[0] = (float)P[k][0];
        tris[1].v[k].position[1] = (float)P[k][1];
        tris[1].v[k].position[2] = 0.1f + 0.02f * k;
    }
    model.triangles = tris;
    model.triangle_count = 1;
    showroom_raster_model(s.s, &model, 0, SHOWROOM_PASS_ROOM);

    /* the clipped polygon in double, projected */
    std::vector<Point> poly;
    for (int i = 0; i < 3; i++) {
        const double *a = P[i], *b = P[(i + 1) % 3];
        if (a[2] >= 0.2)
            poly.push_back({a[0] / a[2] * 100 + 320, 224 - a[1] / a[2] * 100});
        if ((a[2] >= 0.2) != (b[2] >= 0.2)) {
            double t = (0.2 - a[2]) / (b[2] - a[2]);
            double x = a[0] + (b[0] - a[0]) * t, y = a[1] + (b[1] - a[1]) * t;
            poly.push_back({x / 0.2 * 100 + 320, 224 - y / 0.2 * 100});
        }
    }
    ASSERT_EQ(poly.size(), 4u);
    int filled = 0;
    for (int y = 0; y < 448; y++)
        for (int x = 0; x < 640; x++) {
            bool edge = false;
            bool in = inside_polygon(poly, x + 0.5, y + 0.5, 1e-2, &edge);
            bool drawn = s.pixel(x, y)[0] >= 254;
            if (!edge) {
                ASSERT_EQ(drawn, in) << x << "," << y;
            }
            filled += drawn;
        }
    EXPECT_GT(filled, 1000);

    BareShowroom t;
    memcpy(t->eye, eye, sizeof eye);
    memcpy(t->right, right, sizeof right);
    memcpy(t->up, up, sizeof up);
    memcpy(t->forward, forward, sizeof forward);
    t->focal = 100;
    model.triangles = &tris[1];
    showroom_raster_model(t.s, &model, 0, SHOWROOM_PASS_ROOM);
    for (int i = 0; i < 640 * 448; i++)
        ASSERT_EQ(t->frame_rgba[i * 4], 0);
}

/* ---- the software shadow ---- */

namespace {

/* A level square of side 2 at height y about the origin, as a model. */
struct Square {
    AssetTriangle tris[2];
    AssetModel model;
    explicit Square(float y, float top_y = -1)
    {
        memset(&model, 0, sizeof model);
        const float corners[4][3] = {{-1, y, -1}, {1, y, -1}, {1, y, 1}, {-1, y, 1}};
        const int idx[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int t = 0; t < 2; t++) {
            tris[t] = plain_batch();
            for (int k = 0; k < 3; k++)
                memcpy(tris[t].v[k].position, corners[idx[t][k]], sizeof corners[0]);
        }
        if (top_y >= 0)
            tris[1].v[0].position[1] = top_y;
        model.triangles = tris;
        model.triangle_count = 2;
    }
};

int max_alpha(const Showroom *s, int *distinct)
{
    int best = 0;
    bool seen[256] = {};
    for (int i = 0; i < s->screen_width / 2 * SHOWROOM_SHADOW_HEIGHT; i++) {
        int a = s->shadow_rgba[i * 4 + 3];
        seen[a] = true;
        best = a > best ? a : best;
    }
    *distinct = 0;
    for (bool b : seen)
        *distinct += b;
    return best;
}

} // namespace

/* A light at 0.1 or below, or no darkness, casts nothing; a vertex at the
 * light's height less 0.01 drops its triangle; blur 1 leaves a hard
 * shadow, blur 2 (radius 1) softens its edges. */
TEST(ShowroomShadow, LightDarknessAndBlur)
{
    struct Case {
        float light_y, darkness, blur;
        bool ready;
        int max; /* -1: any above 0 */
        bool soft;
    } cases[] = {
        {0.1f, 0.5f, 0, false, 0, false},  {0.05f, 0.5f, 0, false, 0, false}, {5, 0, 0, false, 0, false},
        {5, 0.5f, 0, true, 127, false},    {5, 0.5f, 1, true, 127, false},    {5, 0.5f, 2, true, 127, true},
    };
    for (const Case &c : cases) {
        BareShowroom s;
        const float light[3] = {0, c.light_y, 0};
        s.install_light(light_motion(light, {{"shadowDarkness0", c.darkness}, {"shadowBlur0", c.blur}}));
        ASSERT_NE(s->light_motion, nullptr);
        Square body(0.05f);
        s->shadow_ready = 1;
        showroom_cpu_shadow(s.s, &body.model, 0, 0);
        SCOPED_TRACE(testing::Message() << "light " << c.light_y << " dark " << c.darkness << " blur " << c.blur);
        ASSERT_EQ(s->shadow_ready, c.ready ? 1 : 0);
        if (!c.ready)
            continue;
        int distinct = 0;
        EXPECT_EQ(max_alpha(s.s, &distinct), c.max);
        EXPECT_EQ(distinct > 2, c.soft);
    }
    /* the light's height less 0.01 removes the triangle: half the square */
    BareShowroom full, half;
    const float light[3] = {0, 1, 0};
    full.install_light(light_motion(light, {{"shadowDarkness0", 1}}));
    half.install_light(light_motion(light, {{"shadowDarkness0", 1}}));
    Square a(0.05f), b(0.05f, 0.99f);
    showroom_cpu_shadow(full.s, &a.model, 0, 0);
    showroom_cpu_shadow(half.s, &b.model, 0, 0);
    int covered_full = 0, covered_half = 0;
    for (int i = 0; i < 320 * 224; i++) {
        covered_full += full->shadow_rgba[i * 4 + 3] == 255;
        covered_half += half->shadow_rgba[i * 4 + 3] == 255;
    }
    EXPECT_GT(covered_full, 100);
    EXPECT_GT(covered_half, covered_full / 3);
    EXPECT_LT(covered_half, covered_full * 2 / 3);
}

/* The box blur always divides by 2r + 1, so edges come out lighter. */
TEST(ShowroomShadow, BoxBlur)
{
    struct Case {
        std::vector<float> in;
        int radius;
        std::vector<float> out;
    } cases[] = {
        {{0, 0, 3, 0, 0}, 1, {0, 1, 1, 1, 0}},
        {{3, 3, 3, 3}, 1, {2, 3, 3, 2}},
        {{5, 0, 0}, 0, {5, 0, 0}},
        {{5, 5, 5}, 2, {3, 3, 3}},
    };
    for (const Case &c : cases) {
        std::vector<float> out(c.in.size(), -1);
        showroom_box_blur(c.in.data(), 1, out.data(), 1, (int)c.in.size(), c.radius);
        for (size_t i = 0; i < out.size(); i++)
            EXPECT_FLOAT_EQ(out[i], c.out[i]) << "radius " << c.radius << " at " << i;
    }
    /* strides: a column of a two-wide picture */
    const float column[6] = {0, 9, 3, 9, 0, 9};
    float target[6] = {-1, -1, -1, -1, -1, -1};
    showroom_box_blur(column, 2, target, 2, 3, 1);
    EXPECT_FLOAT_EQ(target[0], 1);
    EXPECT_FLOAT_EQ(target[2], 1);
    EXPECT_FLOAT_EQ(target[4], 1);
    EXPECT_FLOAT_EQ(target[1], -1);
}

/* Vertex lighting of the body pass: the fixed rig's weights without
 * studio lights, the studio lights' sums with them (specular colours 0,
 * so the diffuse and ambient terms show alone), and the unlit kinds. */
TEST(ShowroomRaster, BodyLighting)
{
    /* a level triangle facing up, below the default camera's eye */
    const double diffuse = 0.6, ambient = 0.5;
    struct Case {
        int lights, kind, mode;
        double expected; /* the red channel, 0..1 of 255 */
    } cases[] = {
        /* rig: 0.19607843 ambient + (d1 + 0.23529412 d2 + 0.84705883 d3) diffuse */
        {0, 1, SHOWROOM_PASS_BODY, 0.19607843 * ambient + (0.57735 + 0.23529412 * 0.9759) * diffuse},
        /* one studio light straight down the normal: d = 1 */
        {1, 1, SHOWROOM_PASS_BODY, 0.3 * ambient + 1.0 * 0.9 * diffuse},
        {1, 0, SHOWROOM_PASS_BODY, diffuse}, /* kind 0: the vertex colour */
        {1, 5, SHOWROOM_PASS_BODY, diffuse},
        {0, 1, SHOWROOM_PASS_ROOM, diffuse}, /* the room carries its lighting */
    };
    for (const Case &c : cases) {
        BareShowroom s;
        if (c.lights) {
            SceneLights &l = s->studio_lights;
            l.light_count = 1;
            l.directions[0][1] = 2; /* normalised */
            for (int k = 0; k < 3; k++) {
                l.diffuses[0][k] = 0.9f;
                l.ambients[0][k] = 0.3f;
            }
            l.spec_scale = 0.18f;
        }
        AssetTriangle t = plain_batch();
        t.kind = c.kind;
        t.state[RENDER_STATE_DEPTH_WRITE] = 1;
        const float p[3][3] = {{-0.5f, 0.5f, 2}, {0.5f, 0.5f, 2}, {0, 0.5f, 3}};
        for (int k = 0; k < 3; k++) {
            memcpy(t.v[k].position, p[k], sizeof p[k]);
            t.v[k].normal[1] = 1;
            for (int i = 0; i < 3; i++) {
                t.v[k].color[i] = (float)diffuse;
                t.v[k].color1[i] = (float)ambient;
                t.v[k].color2[i] = 0;
            }
        }
        AssetModel model;
        memset(&model, 0, sizeof model);
        model.triangles = &t;
        model.triangle_count = 1;
        showroom_raster_model(s.s, &model, 0, c.mode);
        int found = -1;
        for (int i = 0; i < 640 * 448 && found < 0; i++)
            if (s->frame_depth[i] > 0)
                found = i;
        ASSERT_GE(found, 0) << "kind " << c.kind << " lights " << c.lights;
        EXPECT_NEAR(s->frame_rgba[found * 4], 255 * c.expected, 1.01) << "kind " << c.kind << " lights " << c.lights;
    }
}
