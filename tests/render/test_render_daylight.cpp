/*
 * Daylight, sky, clouds and modern shading on a real context, against the
 * terms worked out in double: the clear sky by single scattering (within
 * 2 per channel, also at half brightness and with the sun under the
 * horizon and no night sky), the cloud cache's shadow texels against the
 * sun's light under the clouds, the cache redrawn per 1/15 s step and
 * only its shadow per 2048-unit crossing, both caches putting back every
 * state they change, baked vertex colours relit by sun and sky, a lit
 * material shaded physically, and the GGX environment integral that no
 * sample at all makes equal to no environment.
 */
#include "tests/render/modern_model.h"
#include "tests/render/render_test_support.h"

namespace {

const uint8_t kBackground[3] = {5, 10, 15};

V3 unit3(double x, double y, double z)
{
    return unit(V3(x, y, z));
}

void put(float out[3], V3 v)
{
    out[0] = (float)v.x, out[1] = (float)v.y, out[2] = (float)v.z;
}

/* The pictures' camera turned up by pitch radians. */
ModelDraw tilted_camera(double pitch)
{
    ModelDraw d = test_camera();
    // Up and forward turn together about the right axis and stay perpendicular: cos x sin - sin x
    // cos = 0. A pitch of 0 gives (0, 1, 0) and (0, 0, 1).
    put(d.up, V3(0, cos(pitch), -sin(pitch)));
    put(d.forward, V3(0, sin(pitch), cos(pitch)));
    return d;
}

/* An expected picture from a colour per pixel ray (camera axes given). */
Capture per_ray(const ModelDraw &camera, const std::function<V3(V3 ray)> &colour)
{
    Capture c;
    c.w = TEST_WIDTH;
    c.h = TEST_HEIGHT;
    // Filling with 255 also sets the alpha bytes, which the loop below leaves alone.
    c.rgba.assign((size_t)c.w * c.h * 4, 255);
    V3 right(camera.right), up(camera.up), forward(camera.forward);
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            // Pixel centres mapped to -1..1, with x growing to the right and y from the bottom up,
            // so row 0 is the top of the picture.
            double nx = (x + 0.5) / c.w * 2 - 1, ny = 1 - (y + 0.5) / c.h * 2;
            // The ray has a forward part of exactly 1 and is not of unit length. Callers that need
            // a direction normalise it; the ground test scales it to a hit point.
            V3 v = colour(right * nx + up * ny + forward);
            uint8_t *p = &c.rgba[((size_t)y * c.w + x) * 4];
            p[0] = byte_of(v.x), p[1] = byte_of(v.y), p[2] = byte_of(v.z);
        }
    return c;
}

/* A screen-filling rectangle far in front of the camera, in camera
 * axes, facing it. */
GpuModel *screen_card(const ModelDraw &camera, double distance, int texture = -1, int kind = 0)
{
    TestModel m;
    V3 r(camera.right), u(camera.up), f(camera.forward);
    // At this distance the view reaches as far sideways as it is deep, so a factor of 1.2 leaves a
    // fifth to spare beyond each edge.
    double s = distance * 1.2;
    // The corners are measured from the origin and not from camera.cam, so the card fills the view
    // only for a camera standing there. The caller frees the uploaded model.
    V3 corners[4] = {f * distance - r * s - u * s, f * distance + r * s - u * s, f * distance + r * s + u * s,
                     f * distance - r * s + u * s};
    float p[4][3];
    for (int k = 0; k < 4; k++)
        put(p[k], corners[k]);
    m.triangle(p[0], p[1], p[2]);
    m.triangle(p[0], p[2], p[3]);
    for (AssetTriangle &t : m.triangles) {
        t.texture = texture;
        t.kind = kind;
        // The normal points back along the view, towards the camera.
        for (AssetVertex &v : t.v)
            put(v.normal, f * -1.0);
    }
    return m.upload();
}

/* The GL state the caches promise to leave as they found it. */
struct StateSnapshot {
    GLint draw = 0, read = 0, viewport[4] = {}, program = 0, vao = 0, mask[4] = {}, active = 0;
    GLboolean depth = 0, blend = 0, cull = 0, scissor = 0;
    static StateSnapshot take()
    {
        StateSnapshot s;
        gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.draw);
        gl.kivo_glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.read);
        gl.kivo_glGetIntegerv(GL_VIEWPORT, s.viewport);
        gl.kivo_glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        gl.kivo_glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vao);
        gl.kivo_glGetIntegerv(GL_COLOR_WRITEMASK, s.mask);
        gl.kivo_glGetIntegerv(GL_ACTIVE_TEXTURE, &s.active);
        s.depth = gl.kivo_glIsEnabled(GL_DEPTH_TEST);
        s.blend = gl.kivo_glIsEnabled(GL_BLEND);
        s.cull = gl.kivo_glIsEnabled(GL_CULL_FACE);
        s.scissor = gl.kivo_glIsEnabled(GL_SCISSOR_TEST);
        return s;
    }
    // One string for the whole state lets a single comparison cover it, and a failure prints both
    // states side by side. The active texture is shown as a unit number counted from GL_TEXTURE0.
    std::string text() const
    {
        char b[256];
        snprintf(b, sizeof b, "fb %d/%d vp %d,%d,%d,%d prog %d vao %d mask %d%d%d%d unit %d tests %d%d%d%d", draw, read,
                 viewport[0], viewport[1], viewport[2], viewport[3], program, vao, mask[0], mask[1], mask[2], mask[3],
                 active - GL_TEXTURE0, depth, blend, cull, scissor);
        return b;
    }
};

/* An unusual state to find again after a cache update. */
void odd_state(GLuint vao)
{
    // The viewport and the alternating colour mask are values a cache pass would hardly set for
    // itself, so a state that was not put back shows up in the snapshot. The program must exist
    // already, since render_main.program is bound here.
    gl.kivo_glViewport(3, 4, 50, 60);
    gl.glUseProgram(render_main.program);
    gl.glBindVertexArray(vao);
    gl.kivo_glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    gl.kivo_glEnable(GL_DEPTH_TEST);
    gl.kivo_glEnable(GL_BLEND);
    gl.kivo_glEnable(GL_CULL_FACE);
    gl.kivo_glEnable(GL_SCISSOR_TEST);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
}

class PicturesDaylight : public RenderWindow {
  protected:
    void TearDown() override
    {
        // Settings and environment variables outlive a test, and an ASSERT can leave one before
        // its own clean-up lines, so they are put back here.
        render_set_night_sky(0);
        render_set_modern_lighting(0);
        fixture_set_env("KIVO_MEASURE_GGX_SAMPLES", nullptr);
        fixture_set_env("KIVO_MEASURE_NO_ENV", nullptr);
        fixture_set_env("KIVO_CLOUD_REFERENCE", nullptr);
    }
};

} // namespace

TEST_F(PicturesDaylight, ClearSkyAgainstSingleScattering)
{
    ModelDraw camera = tilted_camera(0.3);
    GpuModel *card = screen_card(camera, 100);
    ASSERT_NE(card, nullptr);
    const struct {
        const char *what;
        V3 sun;
        int mode;
    } rows[] = {{"afternoon", unit3(0.35, 0.3, 0.89), 2},
                {"half brightness", unit3(0.35, 0.3, 0.89), 3},
                {"sun in view", unit3(0.1, 0.45, 0.88), 2},
                {"under the horizon, no night sky", unit3(-0.3, -0.2, 0.93), 2}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        ModelDraw d = camera;
        d.daylight = r.mode;
        put(d.sun_direction, r.sun);
        Capture got = frame(kBackground, [&] { render_draw_model(card, &d); });
        // Half brightness is applied after display(), so it halves the shown value and not the
        // light that goes into the tone curve.
        double level = r.mode == 3 ? 0.5 : 1.0;
        // The sky depends on direction alone, so neither the card's distance nor the camera's
        // place enters the expected colour.
        Capture want = per_ray(d, [&](V3 ray) { return display(clear_sky(unit(ray), r.sun)) * level; });
        expect_picture(got, want, 2, r.what);
    }
    render_free_model(card);
}

TEST_F(PicturesDaylight, CloudCacheTexelsRedrawsAndState)
{
    // The cloud cache exists only with the night sky setting on; the end of this test checks that
    // it is refused without it.
    render_set_night_sky(1);
    ModelDraw d = test_camera();
    d.daylight = 1;
    const V3 sun = unit3(0.3, 0.6, 0.74);
    put(d.sun_direction, sun);
    const float sun_colour[3] = {1.1f, 1.0f, 0.9f}, sky[3] = {0.5f, 0.6f, 0.8f};
    memcpy(d.sun_color, sun_colour, sizeof sun_colour);
    memcpy(d.sky_color, sky, sizeof sky);
    d.cam[0] = 100, d.cam[1] = 2, d.cam[2] = 300;
    uint32_t counts[3], before[3];
    std::vector<float> shadow(128 * 128 * 4);
    GLuint vao = 0;
    gl.glGenVertexArrays(1, &vao);
    frame(kBackground, [&] {
        // The counters run on from earlier draws, so only the difference across one update says
        // what was redrawn.
        render_cloud_cache_counts(before);
        // A failed ASSERT inside the lambda leaves only the lambda. The checks after frame() would
        // still run, with the shadow array at its initial zeros.
        ASSERT_EQ(render_update_cloud_cache(&d), 1);
        render_cloud_cache_counts(counts);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(counts[k], before[k] + 1) << "kind " << k;
        RenderCloudTextures t;
        render_cloud_textures(&t);
        // The unit is chosen before the bind, so that the bind and the read-back both concern the
        // same texture. The read returns four floats for each of the 128 x 128 texels, the exact
        // size of the array.
        gl.kivo_glActiveTexture(GL_TEXTURE0);
        gl.kivo_glBindTexture(GL_TEXTURE_2D, t.shadow);
        gl.kivo_glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, shadow.data());
        EXPECT_EQ(t.origin[0], 0.0f);
        EXPECT_EQ(t.origin[1], 0.0f);
    });
    /* each texel the sun's light at the ground of its place in the
     * 8192-unit square around the cache's origin */
    size_t beyond = 0, shaded = 0;
    double worst = 0;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            // Texels are 64 units apart: the first lies at (0.5 / 128 - 0.5) x 8192 = -4064 and
            // the last at 4064. The image's y runs along world z.
            V3 p(((x + 0.5) / 128 - 0.5) * 8192, 0, ((y + 0.5) / 128 - 0.5) * 8192);
            double want = cloud_sun_reference(p, sun, 0), got = shadow[((size_t)y * 128 + x) * 4];
            double e = fabs(want - got);
            worst = e > worst ? e : worst;
            beyond += e > 0.01;
            shaded += want < 0.9;
        }
    // 128 x 128 / 500 comes to 32 in whole numbers, so up to 32 of the 16384 texels may miss by
    // more than 0.01.
    EXPECT_LE(beyond, 128u * 128u / 500u) << "worst " << worst;
    EXPECT_GT(shaded, 50u) << "the square should hold some cloud shadow";

    // Each row starts from the cache the row before left behind, so their order matters. A clock
    // step is about 0.067 s: 0.05 falls short of it and 0.07 is past it. Going from x = 100 to
    // 2100 crosses 2048, which redraws only the shadow, kind 1.
    const struct {
        const char *what;
        float seconds, cam_x;
        uint32_t drawn[3];
    } steps[] = {{"same key", 0.0f, 100, {0, 0, 0}},
                 {"within the clock step", 0.05f, 100, {0, 0, 0}},
                 {"the next clock step", 0.07f, 100, {1, 1, 1}},
                 {"across a grid line", 0.07f, 2100, {0, 1, 0}},
                 {"within the new square", 0.07f, 2200, {0, 0, 0}}};
    for (const auto &s : steps) {
        d.sky_seconds = s.seconds;
        d.cam[0] = s.cam_x;
        frame(kBackground, [&] {
            odd_state(vao);
            // Taken after odd_state and before the update, so that the comparison covers exactly
            // the update. It is made for the rows without a redraw too.
            StateSnapshot was = StateSnapshot::take();
            render_cloud_cache_counts(before);
            EXPECT_EQ(render_update_cloud_cache(&d), 1) << s.what;
            render_cloud_cache_counts(counts);
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(counts[k] - before[k], s.drawn[k]) << s.what << " kind " << k;
            EXPECT_EQ(StateSnapshot::take().text(), was.text()) << s.what;
            render_end_3d();
            gl.kivo_glDisable(GL_BLEND);
        });
    }
    /* no night sky, or the per-pixel reference asked for: no cache */
    fixture_set_env("KIVO_CLOUD_REFERENCE", "1");
    frame(kBackground, [&] { EXPECT_EQ(render_update_cloud_cache(&d), 0); });
    // The variable is cleared before the night sky goes off, so that each refusal has a single
    // cause.
    fixture_set_env("KIVO_CLOUD_REFERENCE", nullptr);
    render_set_night_sky(0);
    frame(kBackground, [&] { EXPECT_EQ(render_update_cloud_cache(&d), 0); });
    gl.glDeleteVertexArrays(1, &vao);
}

TEST_F(PicturesDaylight, BakedColoursRelitBySunAndSky)
{
    /* the ground from 10 above in the vertex-colour mode */
    ModelDraw d = test_camera();
    d.cam[1] = 10.0f;
    // Looking straight down, the world's y axis can't serve as up, so z does.
    d.forward[0] = 0, d.forward[1] = -1, d.forward[2] = 0;
    d.up[0] = 0, d.up[1] = 0, d.up[2] = 1;
    d.unlit = 1;
    d.daylight = 1;
    const V3 sun = unit3(0.3, 0.8, -0.2), sun_colour(1.2, 1.1, 1.0), sky(0.5, 0.6, 0.8), haze_colour(0.7, 0.75, 0.8);
    put(d.sun_direction, sun);
    put(d.sun_color, sun_colour);
    put(d.sky_color, sky);
    put(d.haze_color, haze_colour);
    const float baked[3] = {0.9f, 0.7f, 0.5f};
    TestModel m;
    // The ground reaches 30 units each way while the view from a height of 10 shows only 10, so no
    // background pixel enters the comparison.
    const float a[3] = {-30, 0, -30}, b[3] = {30, 0, -30}, c[3] = {30, 0, 30}, e[3] = {-30, 0, 30};
    m.triangle(a, b, c, baked);
    m.triangle(a, c, e, baked);
    for (AssetTriangle &t : m.triangles)
        for (AssetVertex &v : t.v)
            v.normal[1] = 1, v.normal[2] = 0;
    GpuModel *ground = m.upload();
    ASSERT_NE(ground, nullptr);
    /* with an authored environment the baked colours are the light they
     * were made under: in full sun they come back as they are */
    for (int authored : {0, 1}) {
        SCOPED_TRACE(authored ? "authored" : "fixed noon");
        d.authored_environment = authored;
        Capture got = frame(kBackground, [&] { render_draw_model(ground, &d); });
        V3 n(0, 1, 0);
        Capture want = per_ray(d, [&](V3 ray) {
            // The baked colour is first scaled by 128 / 255, so 0.9 becomes about 0.452, and
            // decoded after that. Decoding isn't linear, so the two steps can't be exchanged.
            V3 console(baked[0] * 128.0 / 255.0, baked[1] * 128.0 / 255.0, baked[2] * 128.0 / 255.0);
            V3 base = decode(console);
            if (authored)
                base = {untone1(base.x), untone1(base.y), untone1(base.z)};
            // The sun's share goes by the cosine to the normal, here about 0.91. It needs no clamp
            // because this sun stands above the ground.
            V3 light = daylight_ambient(n, sky, sun_colour, 0, 1) + sun_colour * dot(n, sun);
            // Only the ratio of the present light to the reference light changes the colour: where
            // the two are equal the base comes through as it is.
            V3 colour = display(base * light / reference_irradiance(n, authored, sun, sun_colour, sky));
            // Stretches the ray until it has fallen by 10, the camera's height. The result is the
            // hit point as seen from the camera, so its length is the distance for the haze.
            V3 at = ray * (10.0 / -ray.y);
            return haze(colour, haze_colour, unit(at), len(at), sun);
        });
        expect_picture(got, want, 2, authored ? "authored" : "noon");
    }
    render_free_model(ground);
}

TEST_F(PicturesDaylight, ModernMaterialAndEnvironmentIntegral)
{
    render_set_modern_lighting(1);
    /* a lit card at depth 4 facing the camera, one light from behind the
     * camera */
    ModelDraw d = test_camera();
    d.modern = 1;
    TestModel m;
    const V3 diffuse(0.8, 0.5, 0.3), ambient_colour(0.2, 0.2, 0.2);
    m.rectangle(-6, -6, 6, 6, 4);
    for (AssetTriangle &t : m.triangles)
        for (AssetVertex &v : t.v) {
            put(v.color, diffuse);
            put(v.color1, ambient_colour);
            v.color2[0] = v.color2[1] = v.color2[2] = 1;
            v.scalar = 16;
        }
    GpuModel *card = m.upload();
    ASSERT_NE(card, nullptr);
    SceneLights lights;
    memset(&lights, 0, sizeof lights);
    lights.light_count = 1;
    lights.local_lights = 1;
    // The direction points from the surface to the light, so -z is the camera's side, the same way
    // as the card's normal.
    lights.directions[0][2] = -1;
    for (int k = 0; k < 3; k++) {
        lights.ambients[0][k] = 0.1f;
        lights.diffuses[0][k] = 1;
        lights.speculars[0][k] = 1;
    }
    Capture got = frame(kBackground, [&] { render_draw_model_lit(card, &d, &lights); });
    const double pi = 3.14159265358979323846;
    // The exponent 16 set as the vertex scalar gives a roughness of sqrt(2 / (16 + 2)) = 1/3, and
    // a2, its fourth power, is 1/81.
    double roughness = sqrt(2.0 / 18.0), a2 = roughness * roughness * roughness * roughness;
    Capture want = per_ray(d, [&](V3 ray) {
        V3 n(0, 0, -1), v = unit(ray) * -1.0, l(0, 0, -1);
        // Kept at 0.001 or more, so that a grazing view can't bring the visibility term's divisor
        // to 0.
        double nv = dot(n, v) > 0.001 ? dot(n, v) : 0.001, nl = dot(n, l);
        V3 h = unit(l + v);
        double nh = dot(n, h), vh = dot(v, h);
        // D is the GGX distribution of the half vector. The visibility term below already contains
        // the division by 4 x nl x nv, so it doesn't appear again, and F is Schlick's form
        // starting from 0.04.
        double dd = nh * nh * (a2 - 1) + 1, D = a2 / (pi * dd * dd);
        double vis = 0.5 / (nl * sqrt(nv * nv * (1 - a2) + a2) + nv * sqrt(nl * nl * (1 - a2) + a2));
        double F = 0.04 + 0.96 * pow(1 - vh, 5);
        V3 total = diffuse * ((1 - F) / pi) + V3(1, 1, 1) * (D * vis * F);
        // The factor pi cancels the one in the diffuse term, so a light of 1 straight ahead
        // returns the diffuse colour times 1 - F. The ambient part adds 0.2 x 0.1 = 0.02.
        total = total * (nl * pi) + ambient_colour * 0.1;
        return display(total);
    });
    expect_picture(got, want, 2, "lit material");

    /* a reflective card in daylight: with no GGX sample the picture is the
     * one without the environment, with 32 it is not */
    TestTexture sky_image(16, 16);
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 16; x++) {
            // Red changes with x and green with y, so reflections from different directions have
            // different colours.
            uint8_t *p = sky_image.texel(x, y);
            p[0] = (uint8_t)(x * 8), p[1] = (uint8_t)(60 + y * 4), p[2] = 120;
        }
    AssetTexture environment = sky_image.get();
    GpuModel *mirror = screen_card(d, 4, -2, 1);
    ASSERT_NE(mirror, nullptr);
    ModelDraw r = d;
    r.daylight = 1;
    r.env_k[0] = 1.0f;
    put(r.sun_direction, unit3(0.2, 0.5, -0.8));
    r.sun_color[0] = r.sun_color[1] = r.sun_color[2] = 1.0f;
    lights.local_lights = 0;
    // The lights are captured by reference, so the local_lights of 0 set just above holds for
    // these pictures. The callback opens the 3D pass itself to hand in the environment, and
    // frame() gets false in each such place.
    auto reflect = [&] {
        return frame(
            kBackground,
            [&] {
                render_begin_3d(0, 0, 640, 480, &environment);
                render_draw_model_lit(mirror, &r, &lights);
                EXPECT_NE(render_linear_environment_texture(), 0u);
                render_end_3d();
            },
            false);
    };
    Capture with_env = reflect();
    fixture_set_env("KIVO_MEASURE_GGX_SAMPLES", "0");
    Capture no_samples = reflect();
    // Cleared before the next switch is set, so that each picture differs from the first by one
    // switch only.
    fixture_set_env("KIVO_MEASURE_GGX_SAMPLES", nullptr);
    fixture_set_env("KIVO_MEASURE_NO_ENV", "1");
    Capture no_env = reflect();
    fixture_set_env("KIVO_MEASURE_NO_ENV", nullptr);
    expect_picture(no_samples, no_env, 0, "no samples");
    size_t differ = 0;
    // Steps one pixel of four bytes at a time and compares the three colour bytes, leaving alpha
    // out.
    for (size_t i = 0; i < with_env.rgba.size(); i += 4)
        differ += memcmp(&with_env.rgba[i], &no_env.rgba[i], 3) != 0;
    // An eighth of the byte count is half the pixel count, so more than half of the picture has to
    // change.
    EXPECT_GT(differ, with_env.rgba.size() / 8) << "the environment shows";

    /* the linear environment: none without modern lighting, daylight or
     * an environment image; the state as found after a remake */
    ModelDraw plain = r;
    plain.daylight = 0;
    GLuint vao = 0;
    gl.glGenVertexArrays(1, &vao);
    frame(kBackground, [&] {
        EXPECT_EQ(render_update_linear_environment(&plain), 0) << "no daylight";
        EXPECT_EQ(render_update_linear_environment(&r), 0) << "no environment image";
    });
    frame(
        kBackground,
        [&] {
            render_begin_3d(0, 0, 640, 480, &environment);
            // The pass is opened, its environment declared stale and the pass opened again, so
            // that the update below has a copy to remake and can't just return the old one.
            render_invalidate_environment();
            render_begin_3d(0, 0, 640, 480, &environment);
            // Set after render_begin_3d, so that whatever state the pass itself sets is
            // overwritten before the snapshot is taken.
            odd_state(vao);
            StateSnapshot was = StateSnapshot::take();
            EXPECT_EQ(render_update_linear_environment(&r), 1);
            EXPECT_EQ(StateSnapshot::take().text(), was.text());
            render_end_3d();
            gl.kivo_glDisable(GL_BLEND);
        },
        false);
    // Daylight and the environment image stay as in the successful update, which leaves the
    // setting as the only reason for the 0.
    render_set_modern_lighting(0);
    frame(
        kBackground,
        [&] {
            render_begin_3d(0, 0, 640, 480, &environment);
            EXPECT_EQ(render_update_linear_environment(&r), 0) << "modern lighting off";
            render_end_3d();
        },
        false);
    gl.glDeleteVertexArrays(1, &vao);
    render_free_model(card);
    render_free_model(mirror);
}
