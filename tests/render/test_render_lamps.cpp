/*
 * Car lamps on a real context, each picture against the lamp's light
 * worked out in double: a white lamp 1 above a black floor (245 under
 * it, the encoding of (1 - 1/60)^2 / 1.06), a lamp whose range ends at
 * the floor, a cut-off headlight on a wall (dark from 0.003 above the
 * line, the line rising to the right), and the shadow atlas: a caster in
 * the lamp's tile gives back the unlit colour, a lamp whose tile was not
 * drawn stays unshadowed. Then the list's limit and the lamps no tile is
 * made for.
 */
#include "tests/render/modern_model.h"
#include "tests/render/render_test_support.h"

namespace {

const uint8_t kBlack[3] = {0, 0, 0};

CarLamp lamp_at(const float position[3], const float direction[3], float range, float cone, float cutoff)
{
    CarLamp l;
    memset(&l, 0, sizeof l);
    memcpy(l.position, position, sizeof l.position);
    memcpy(l.direction, direction, sizeof l.direction);
    l.range = range;
    l.cone_start = cone;
    l.color[0] = l.color[1] = l.color[2] = 1.0f;
    l.cutoff = cutoff;
    return l;
}

LampModel model_of(const CarLamp &l)
{
    return {V3(l.position), V3(l.direction), V3(l.color), l.range, l.cone_start, l.cutoff};
}

/* A black rectangle facing -z at depth z, seen by the pictures' camera. */
GpuModel *black_wall(float z)
{
    TestModel m;
    const float black[3] = {0, 0, 0};
    m.rectangle(-4 * z, -4 * z, 4 * z, 4 * z, z, black);
    make_flat(m);
    return m.upload();
}

/* The floor y = 0 seen from 10 above: picture x, y are world x / 10,
 * z / 10. */
ModelDraw from_above()
{
    return test_camera_above(10.0f);
}

GpuModel *black_floor(float half)
{
    TestModel m;
    const float black[3] = {0, 0, 0};
    const float a[3] = {-half, 0, -half}, b[3] = {half, 0, -half}, c[3] = {half, 0, half}, d[3] = {-half, 0, half};
    m.triangle(a, b, c, black);
    m.triangle(a, c, d, black);
    for (AssetTriangle &t : m.triangles)
        for (AssetVertex &v : t.v)
            v.normal[1] = 1, v.normal[2] = 0;
    make_flat(m);
    return m.upload();
}

/* The expected picture: per pixel the surface point its ray meets, lit by
 * the lamp alone (the surface is black). */
Capture lamp_picture(const LampModel &lamp, const ModelDraw &camera, V3 plane_normal, double plane_offset)
{
    Capture c;
    c.w = TEST_WIDTH;
    c.h = TEST_HEIGHT;
    c.rgba.assign((size_t)c.w * c.h * 4, 255);
    V3 cam(camera.cam), right(camera.right), up(camera.up), forward(camera.forward);
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            double nx = (x + 0.5) / c.w * 2 - 1, ny = 1 - (y + 0.5) / c.h * 2;
            V3 ray = right * nx + up * ny + forward;
            double t = (plane_offset - dot(plane_normal, cam)) / dot(plane_normal, ray);
            V3 p = cam + ray * t;
            V3 light = lamp_light(lamp, p, plane_normal);
            V3 shown = encode(light);
            uint8_t *px = &c.rgba[((size_t)y * c.w + x) * 4];
            px[0] = byte_of(shown.x), px[1] = byte_of(shown.y), px[2] = byte_of(shown.z);
        }
    return c;
}

class PicturesLamps : public RenderWindow {
  protected:
    void SetUp() override
    {
        RenderWindow::SetUp();
        render_set_car_lamps(1);
    }
    void TearDown() override
    {
        render_free_lamp_shadows(atlas);
        render_set_car_lamp_list(nullptr, 0);
        render_set_car_lamps(0);
    }
    LampShadowAtlas *atlas = nullptr;
};

} // namespace

TEST_F(PicturesLamps, LampLightAgainstTheModel)
{
    GpuModel *floor_model = black_floor(30), *wall = black_wall(5);
    ASSERT_NE(floor_model, nullptr);
    ASSERT_NE(wall, nullptr);
    const float above[3] = {0, 1, 0}, down[3] = {0, -1, 0}, eye[3] = {0, 0, 0}, ahead[3] = {0, 0, 1};
    const float cone = cosf(25.0f * 3.14159265f / 180.0f);
    const struct {
        const char *what;
        CarLamp lamp;
        bool floor;
    } rows[] = {
        {"down onto the floor", lamp_at(above, down, 60, cone, 0), true},
        {"range ending at the floor", lamp_at(above, down, 1, cone, 0), true},
        {"cut-off headlight on a wall", lamp_at(eye, ahead, 60, cone, 0.02f), false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        ModelDraw d = r.floor ? from_above() : test_camera();
        render_set_car_lamp_list(&r.lamp, 1);
        Capture got = frame(kBlack, [&] { render_draw_model(r.floor ? floor_model : wall, &d); });
        Capture want = r.floor ? lamp_picture(model_of(r.lamp), d, V3(0, 1, 0), 0)
                               : lamp_picture(model_of(r.lamp), d, V3(0, 0, -1), -5);
        expect_picture(got, want, 2, r.what);
        if (r.lamp.range == 60 && r.floor) {
            EXPECT_NEAR(got.at_ndc(0, 0)[1], 245, 1) << "under the lamp";
        }
    }
    /* the lamps switch off: nothing but the floor's black */
    const CarLamp lamp = lamp_at(above, down, 60, cone, 0);
    render_set_car_lamp_list(&lamp, 1);
    render_set_car_lamps(0);
    ModelDraw d = from_above();
    Capture off = frame(kBlack, [&] { render_draw_model(floor_model, &d); });
    EXPECT_EQ(rgb_text(off.at_ndc(0, 0)), "0,0,0");
    render_set_car_lamps(1);
    render_free_model(floor_model);
    render_free_model(wall);
}

TEST_F(PicturesLamps, ShadowAtlasTiles)
{
    GpuModel *floor_model = black_floor(30);
    TestModel card;
    const float a[3] = {-0.2f, 0.5f, -0.2f}, b[3] = {0.2f, 0.5f, -0.2f}, c[3] = {0.2f, 0.5f, 0.2f}, e[3] = {-0.2f, 0.5f, 0.2f};
    card.triangle(a, b, c);
    card.triangle(a, c, e);
    GpuModel *caster = card.upload();
    ASSERT_NE(floor_model, nullptr);
    ASSERT_NE(caster, nullptr);
    const float cone = cosf(25.0f * 3.14159265f / 180.0f);
    /* lamp 7 (column 1, row 1 of the atlas) lights the floor from 1 above;
     * the others sit far away */
    std::vector<CarLamp> lamps;
    for (int i = 0; i < 8; i++) {
        const float far_away[3] = {1000.0f + (float)i * 10.0f, 1, 0}, above[3] = {0, 1, 0}, down[3] = {0, -1, 0};
        lamps.push_back(lamp_at(i == 7 ? above : far_away, down, 60, cone, 0));
    }
    render_set_car_lamp_list(lamps.data(), (uint32_t)lamps.size());
    ModelDraw view = from_above(), place = test_camera();
    Capture unshadowed = frame(kBlack, [&] { render_draw_model(floor_model, &view); });
    for (int finished : {1, 0}) {
        SCOPED_TRACE(finished ? "tile drawn" : "tile not finished");
        Capture got = frame(kBlack, [&] {
            ASSERT_EQ(render_begin_lamp_shadows(&atlas), 1);
            ASSERT_EQ(render_begin_lamp_tile(atlas, 7), 1);
            render_draw_lamp_shadow(atlas, caster, &place);
            if (finished)
                render_finish_lamp_tile(atlas);
            render_end_lamp_shadows(atlas);
            render_begin_3d(0, 0, 640, 480, nullptr);
            render_draw_model(floor_model, &view);
        });
        if (!finished) {
            expect_picture(got, unshadowed, 0, "unshadowed");
            continue;
        }
        EXPECT_EQ(atlas->mask, 1u << 7);
        /* the card (0.4 wide at half the height) hides 0.8 of the floor:
         * the middle is the unlit black, the ring beyond it lit */
        EXPECT_EQ(rgb_text(got.at_ndc(0, 0)), "0,0,0");
        EXPECT_EQ(rgb_text(got.at_ndc(0.02f, -0.02f)), "0,0,0");
        for (float x : {0.06f, -0.06f})
            for (int ch = 0; ch < 3; ch++)
                EXPECT_EQ(got.at_ndc(x, 0)[ch], unshadowed.at_ndc(x, 0)[ch]) << x;
    }
    /* a new list makes no atlas active: the floor is lit again */
    render_set_car_lamp_list(lamps.data(), (uint32_t)lamps.size());
    Capture again = frame(kBlack, [&] { render_draw_model(floor_model, &view); });
    expect_picture(again, unshadowed, 0, "after a new list");
    render_free_model(floor_model);
    render_free_model(caster);
}

TEST_F(PicturesLamps, ListLimitAndLampsWithoutATile)
{
    const float p[3] = {0, 1, 0}, down[3] = {0, -1, 0}, none[3] = {0, 0, 0};
    std::vector<CarLamp> lamps(30, lamp_at(p, down, 60, 0.9f, 0));
    render_set_car_lamp_list(lamps.data(), 30);
    ASSERT_EQ(render_begin_lamp_shadows(&atlas), 1);
    EXPECT_EQ(render_begin_lamp_tile(atlas, 23), 1) << "the 24th lamp";
    EXPECT_EQ(render_begin_lamp_tile(atlas, 24), 0) << "the 25th lamp is not kept";
    const struct {
        const char *what;
        CarLamp lamp;
    } bad[] = {{"range 0.05", lamp_at(p, down, 0.05f, 0.9f, 0)}, {"cone 0", lamp_at(p, down, 60, 0.0f, 0)},
               {"cone 1", lamp_at(p, down, 60, 1.0f, 0)},      {"no direction", lamp_at(p, none, 60, 0.9f, 0)},
               {"NaN range", lamp_at(p, down, NAN, 0.9f, 0)},   {"NaN cone", lamp_at(p, down, 60, NAN, 0)}};
    for (const auto &b : bad) {
        render_set_car_lamp_list(&b.lamp, 1);
        EXPECT_EQ(render_begin_lamp_shadows(&atlas), 1) << b.what;
        EXPECT_EQ(render_begin_lamp_tile(atlas, 0), 0) << b.what;
        render_end_lamp_shadows(atlas);
    }
    /* such lamps still light, without a GL error or a crash */
    GpuModel *floor_model = black_floor(30);
    ASSERT_NE(floor_model, nullptr);
    std::vector<CarLamp> odd;
    for (const auto &b : bad)
        odd.push_back(b.lamp);
    render_set_car_lamp_list(odd.data(), (uint32_t)odd.size());
    ModelDraw view = from_above();
    frame(kBlack, [&] { render_draw_model(floor_model, &view); });
    /* no list, no atlas */
    render_set_car_lamp_list(nullptr, 5);
    EXPECT_EQ(render_begin_lamp_shadows(&atlas), 0);
    EXPECT_EQ(render_begin_lamp_shadows(nullptr), 0);
    render_free_model(floor_model);
}

class RenderLampAtlas : public PicturesLamps {};

TEST_F(RenderLampAtlas, TileMatrixAndBoxPlanes)
{
    /* a lamp at the origin looking down +z: its axis maps to the tile's
     * centre, the cone's edge to its border, the distance over the range
     * to z */
    const float origin[3] = {0, 0, 0}, along[3] = {0, 0, 1};
    const CarLamp l = lamp_at(origin, along, 20, 0.8f, 0);
    render_set_car_lamp_list(&l, 1);
    ASSERT_EQ(render_begin_lamp_shadows(&atlas), 1);
    ASSERT_EQ(render_begin_lamp_tile(atlas, 0), 1);
    render_end_lamp_shadows(atlas);
    const float *m = atlas->matrices[0];
    auto project = [&](const float p[3], float out[4]) {
        for (int r = 0; r < 4; r++)
            out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    };
    /* the cone's half-angle has the tangent 0.6 / 0.8 */
    const float on_axis[3] = {0, 0, 10}, side_edge[3] = {7.5f, 0, 10}, top_edge[3] = {0, 7.5f, 10};
    float q[4];
    project(on_axis, q);
    EXPECT_NEAR(q[0] / q[3], 0.5f, 1e-6);
    EXPECT_NEAR(q[1] / q[3], 0.5f, 1e-6);
    EXPECT_NEAR(q[2], 0.5f, 1e-6);
    EXPECT_NEAR(q[3], 10.0f, 1e-5);
    project(side_edge, q);
    EXPECT_NEAR(fabsf(q[0] / q[3] - 0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(q[1] / q[3], 0.5f, 1e-6);
    project(top_edge, q);
    EXPECT_NEAR(fabsf(q[1] / q[3] - 0.5f), 0.5f, 1e-6);
    /* the planes in a model placed 10 along the beam: a box at its origin
     * is inside; behind the lamp, past the range or beside the cone it is
     * not */
    const float transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10};
    float planes[6][4];
    render_shadow_box_planes(m, transform, planes);
    const struct {
        float lo[3], hi[3];
        int inside;
    } boxes[] = {{{-1, -1, -1}, {1, 1, 1}, 1},
                 {{-1, -1, -12}, {1, 1, -11}, 0},
                 {{-1, -1, 11}, {1, 1, 12}, 0},
                 {{30, -1, -1}, {31, 1, 1}, 0}};
    for (const auto &b : boxes)
        EXPECT_EQ(render_box_in_frustum(planes, b.lo, b.hi), b.inside) << b.lo[0] << " " << b.lo[2];
}
