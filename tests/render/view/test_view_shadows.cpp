/* The shadows of the race view on Mesa, seen from straight above a grey
 * ground: the contact blobs under grounded and lifted wheels and the body
 * blob at the wheels' centroid; the cast shadow, the ground and ambient
 * shadow models and what KIVO_NO_CAST_SHADOW removes of them; the sun
 * shadow pass with its casters (ghosts, the map's middle box, the sun
 * below the horizon, the switches) and the post view handed on. */
#include "tests/render/render_test_support.h"
#include "tests/render/view/view_test_course.h"
#include "tests/render/view/view_test_lights.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

const uint8_t kGround[3] = {64, 64, 64};

/* Looking straight down from 5 m: world (x, z) is the picture's (x / 5,
 * z / 5). */
ModelDraw above()
{
    return test_camera_above(5.0f);
}

const uint8_t *ground_at(const Capture &c, float x, float z)
{
    return c.at_ndc(x / 5.0f, z / 5.0f);
}

/* A horizontal square at height y of black vertex colour, blended and
 * writing no depth as a shadow model is, or opaque as a body is. */
GpuModel *square(float x0, float z0, float x1, float z1, float y, bool opaque = false)
{
    TestModel m;
    const float a[3] = {x0, y, z0}, b[3] = {x1, y, z0}, c[3] = {x1, y, z1}, d[3] = {x0, y, z1};
    const float black[3] = {0, 0, 0};
    m.triangle(a, b, c, black);
    m.triangle(a, c, d, black);
    for (AssetTriangle &t : m.triangles) {
        t.tag = opaque ? 0 : 1;
        t.state[RENDER_STATE_DEPTH_WRITE] = opaque ? 1 : 0;
    }
    return m.upload();
}

/* A frame of the view begins: its switches are read afresh. */
void new_frame()
{
    view_draw(nullptr);
}

class ViewShadows : public RenderWindow {
  protected:
    void SetUp() override
    {
        RenderWindow::SetUp();
        view = view_create("unused.vol");
        ASSERT_NE(view, nullptr);
        scene = (CourseScene *)calloc(1, sizeof(CourseScene));
        car.pitch_cosine = 1.0f;
    }
    void TearDown() override
    {
        fixture_set_env("KIVO_NO_CAST_SHADOW", nullptr);
        for (CarGpuSet &s : view->car_gpu)
            view_release_slot_gpu(&s);
        view->scene = nullptr;
        view_destroy(view);
        free(scene);
        render_set_shadow_receiver(nullptr);
    }

    /* The grounded draw of the car at the origin. */
    ModelDraw car_draw()
    {
        ModelDraw d = above();
        d.daylight = 1;
        return d;
    }

    RaceView *view = nullptr;
    CourseScene *scene = nullptr;
    CarModel car = {};
};

} // namespace

TEST_F(ViewShadows, ContactBlobsUnderGroundedWheelsAndTheBodyAtTheirCentroid)
{
    /* wheels of radius 0.5 and width 0.6 at the corners of a 2 x 3 m car;
     * wheel 0 stands on the ground, the other three are lifted so that
     * their centres lie 1.5 radii above the ground plane of the draw */
    CarGpuSet set = {};
    for (int k = 0; k < 3; k++) {
        set.bounds_min[k] = -0.5f;
        set.bounds_max[k] = 0.5f;
    }
    const float corners[4][2] = {{1, -1.5f}, {-1, -1.5f}, {1, 1.5f}, {-1, 1.5f}};
    float states[12] = {};
    for (int j = 0; j < 4; j++) {
        car.wheel_sizes[j][0] = 0.6f;
        car.wheel_sizes[j][1] = 0.5f;
        car.wheel_centres[j][0] = corners[j][0];
        car.wheel_centres[j][1] = 0.5f;
        car.wheel_centres[j][2] = corners[j][1];
        if (j > 0)
            states[3 * j + 2] = 0.02f + 0.25f;
    }
    ModelDraw d = car_draw();
    ModelDraw g = d;
    g.shadow = 1;
    g.pos[1] = 0.02f;
    Capture c = frame(kGround, [&] { view_draw_contact_shadows(view, &set, &car, &d, &g, 1, states, nullptr); });
    ASSERT_NE(view->spare_model, nullptr) << "the blob is made on first use";
    /* the grounded wheel's blob: 0.65 in console steps, 83/128 */
    int blob = (int)lround(64.0 * (1.0 - 83.0 / 128.0));
    EXPECT_NEAR(ground_at(c, 1, -1.5f)[0], blob, 2) << rgb_text(ground_at(c, 1, -1.5f));
    for (int j = 1; j < 4; j++)
        EXPECT_NEAR(ground_at(c, corners[j][0], corners[j][1])[0], 64, 1) << "lifted wheel " << j;
    /* the body blob: 0.45 x a quarter of one wheel, at the centroid of all
     * four points under the wheels (the middle, not under wheel 0) */
    int body = (int)lround(64.0 * (1.0 - 0.45 * 0.25));
    EXPECT_NEAR(ground_at(c, 0, 0)[0], body, 2) << rgb_text(ground_at(c, 0, 0));
    EXPECT_NEAR(ground_at(c, 0.75f, -1.1f)[0], 64, 1) << "between the blobs";

    /* no blob without a car */
    Capture none = frame(kGround, [&] { view_draw_contact_shadows(view, &set, nullptr, &d, &g, 1, states, nullptr); });
    EXPECT_NEAR(ground_at(none, 1, -1.5f)[0], 64, 1);
}

TEST_F(ViewShadows, CastShadowAndWhatTheSwitchLeaves)
{
    /* the sun along (1, -1, 0): the car's 1 m square body 1 m up casts onto
     * x 0.5..1.5; the ground shadow model lies at (-2, 1.5), the ambient
     * shadow at (2, 1.5), the one wheel's blob at (-1.5, -1.5) */
    scene->sun_on = 1;
    scene->sun_vector[0] = 1.0f;
    scene->sun_vector[1] = -1.0f;
    scene->sun_alpha = 0.5f;
    scene->shade_pair[0] = 1.0f;
    scene->shade_pair[1] = 0.0f;
    scene->car_light_level = 0.25f;
    CarGpuSet &set = view->car_gpu[0];
    set.body = square(-0.5f, -0.5f, 0.5f, 0.5f, 1.0f);
    set.body_second = square(-2.4f, 1.1f, -1.6f, 1.9f, 0.0f);
    set.ambient_shadow = square(1.6f, 1.1f, 2.4f, 1.9f, 0.0f);
    set.shadow_strength = 1.0f;
    ASSERT_TRUE(set.body && set.body_second && set.ambient_shadow);
    car.wheel_sizes[0][0] = 0.6f;
    car.wheel_sizes[0][1] = 0.5f;
    car.wheel_centres[0][0] = -1.5f;
    car.wheel_centres[0][1] = 0.5f;
    car.wheel_centres[0][2] = -1.5f;
    render_set_car_shadows(1);
    const float states[12] = {};
    ModelDraw d = car_draw();
    auto shadows = [&] {
        new_frame();
        view_draw_car_shadows(view, scene, &set, nullptr, &d, nullptr, &car, 1, states, nullptr, nullptr, 2);
    };
    Capture cast = frame(kGround, shadows);
    EXPECT_NEAR(ground_at(cast, 1.0f, 0.0f)[0], 32, 2) << "cast at 0.5 " << rgb_text(ground_at(cast, 1, 0));
    EXPECT_NEAR(ground_at(cast, -1.0f, 0.0f)[0], 64, 1) << "no shadow on the sun's side";

    fixture_set_env("KIVO_NO_CAST_SHADOW", "1");
    Capture plain = frame(kGround, shadows);
    fixture_set_env("KIVO_NO_CAST_SHADOW", nullptr);
    EXPECT_NEAR(ground_at(plain, 1.0f, 0.0f)[0], 64, 1) << "the cast shadow is gone";
    struct Kept {
        float x, z;
        int value;
        const char *what;
    } kept[] = {
        {-2.0f, 1.5f, 32, "ground shadow model at the sun alpha"},
        {2.0f, 1.5f, 48, "ambient shadow at the car light level"},
        {-1.5f, -1.5f, (int)lround(64.0 * (1.0 - 83.0 / 128.0)), "wheel blob"},
    };
    for (const Kept &k : kept) {
        EXPECT_NEAR(ground_at(cast, k.x, k.z)[0], k.value, 2) << k.what << " " << rgb_text(ground_at(cast, k.x, k.z));
        EXPECT_NEAR(ground_at(plain, k.x, k.z)[0], k.value, 2) << k.what << " without cast shadows";
    }

    /* inside the well-covered middle of an active sun shadow map: only the
     * early ambient shadow and the blobs, the map does the rest */
    render_set_shadow_maps(1);
    ShadowMap *map = nullptr;
    GpuModel *roof = square(-0.5f, -0.5f, 0.5f, 0.5f, 3.0f, true);
    const float down[3] = {0, -1, 0};
    ASSERT_EQ(render_begin_sun_shadow(&map, d.pos, down), 1);
    render_draw_shadow_casters(map, roof, &d, 1.0f);
    render_end_shadow_map(map);
    render_set_shadow_receiver(map);
    ASSERT_EQ(render_shadow_receiver_covers(d.pos), 1);
    Capture covered = frame(kGround, shadows);
    render_set_shadow_receiver(nullptr);
    render_free_shadow_map(map);
    render_free_model(roof);
    render_set_shadow_maps(0);
    EXPECT_NEAR(ground_at(covered, 1.0f, 0.0f)[0], 64, 1) << "no cast shadow under the map";
    EXPECT_NEAR(ground_at(covered, -2.0f, 1.5f)[0], 64, 1) << "no ground shadow model under the map";
    EXPECT_NEAR(ground_at(covered, 2.0f, 1.5f)[0], 48, 2) << "the ambient shadow";
    EXPECT_NEAR(ground_at(covered, -1.5f, -1.5f)[0], kept[2].value, 2) << "the wheel blob";

    /* without a scene the ground shadow model takes the draw's default
     * alpha, 0.55 */
    Capture alone = frame(kGround, [&] {
        new_frame();
        view_draw_car_shadows(view, nullptr, &set, nullptr, &d, nullptr, &car, 1, states, nullptr, nullptr, 2);
    });
    EXPECT_NEAR(ground_at(alone, -2.0f, 1.5f)[0], (int)lround(64.0 * 0.45), 2);
    EXPECT_NEAR(ground_at(alone, 1.0f, 0.0f)[0], 64, 1);

    /* car shadows off: no blob, no cast shadow; the sheared shadow model
     * along the sun is the fallback, here absent */
    render_set_car_shadows(0);
    Capture off = frame(kGround, shadows);
    EXPECT_NEAR(ground_at(off, 1.0f, 0.0f)[0], 64, 1);
    EXPECT_NEAR(ground_at(off, -1.5f, -1.5f)[0], 64, 1);
    EXPECT_NEAR(ground_at(off, -2.0f, 1.5f)[0], 32, 2) << "the ground shadow stays";
}

namespace {

/* The sun shadow pass over a scene of one field car (slot 1) of a 1 m
 * square body, with shadow maps on. */
class ViewShadowPass : public ViewShadows {
  protected:
    void SetUp() override
    {
        ViewShadows::SetUp();
        render_set_shadow_maps(1);
        ASSERT_GT(render_shadow_map_size(), 0);
        scene->sun_on = 1;
        scene->sun_alpha = 1.0f;
        scene->shade_pair[0] = scene->shade_pair[1] = 1.0f;
        scene->cars[1] = &car;
        view->scene = scene;
        view->car_gpu[1].body = square(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, true);
        view->car_gpu[1].shadow_strength = 1.0f;
        ASSERT_NE(view->car_gpu[1].body, nullptr);
    }

    void place(int slot, float x, float opacity)
    {
        CarSlotPose &p = view->field_slots[slot - 1];
        p.shown = 1;
        p.position[0] = x;
        p.basis[0] = p.basis[4] = p.basis[8] = 1.0f;
        p.opacity = opacity;
    }

    /* One pass with the focus at the origin: 1 when slot 1 cast. */
    int pass(const ModelDraw &base, int focus_slot = 0)
    {
        view->shadow_ready = 0;
        new_frame();
        frame(kGround, [&] { view_draw_shadow_pass(view, &base, focus_slot); }, false);
        return view->shadow_ready && view->shadow_map->draw_count > 0;
    }

    ModelDraw base(int daylight)
    {
        ModelDraw d = above();
        d.cam[1] = 0.0f;
        d.daylight = daylight;
        d.sun_direction[1] = 1.0f;
        return d;
    }
};

} // namespace

TEST_F(ViewShadowPass, CastersOfTheMapsMiddleBox)
{
    /* daylight off: a map of 32 units, its middle 60 % reaching 9.6 from
     * the focus; daylight on: 128 units and 38.4 */
    struct Case {
        int daylight;
        float x, opacity;
        int casts;
        const char *what;
    } cases[] = {
        {0, 0.0f, 0.0f, 1, "a car at the focus"},
        {0, 0.0f, 0.55f, 0, "a see-through ghost"},
        {0, 9.0f, 0.0f, 1, "inside 9.6"},
        {0, 10.0f, 0.0f, 0, "beyond 9.6"},
        {1, 38.0f, 0.0f, 1, "inside 38.4 in daylight"},
        {1, 39.0f, 0.0f, 0, "beyond 38.4 in daylight"},
    };
    for (const Case &c : cases) {
        render_set_daylight(c.daylight, 12, 0);
        place(1, c.x, c.opacity);
        EXPECT_EQ(pass(base(c.daylight)), c.casts) << c.what;
        EXPECT_EQ(view->shadow_ready, 1) << c.what;
    }
    render_set_daylight(0, 12, 0);

    /* the focus: a shown focus slot's position, else the draw's */
    place(1, 20.0f, 0.0f);
    place(2, 20.0f, 0.55f);
    EXPECT_EQ(pass(base(0), 2), 1) << "focus on slot 2 at 20";
    view->field_slots[1].shown = 0;
    EXPECT_EQ(pass(base(0), 2), 0) << "slot 2 hidden: the focus is the draw's";
}

TEST_F(ViewShadowPass, NoPassAndThePostView)
{
    place(1, 0.0f, 0.0f);
    ModelDraw day = base(1);
    render_set_daylight(1, 12, 0);
    ASSERT_EQ(pass(day), 1);
    const ShadowMap *map = view->shadow_map;

    /* the sun below the horizon: no pass, so no receiver for the frame */
    ModelDraw dusk = day;
    dusk.sun_direction[1] = -0.1f;
    new_frame();
    view->shadow_ready = 0;
    render_set_shadow_receiver(nullptr);
    view_draw_shadow_pass(view, &dusk, 0);
    EXPECT_EQ(view->shadow_ready, 0);
    EXPECT_EQ(view->shadow_map->draw_count, map->draw_count) << "the old map is left alone";

    /* what leaves the map undrawn */
    struct Off {
        const char *what;
        std::function<void()> set, undo;
    } offs[] = {
        {"sun off", [&] { scene->sun_on = 0; }, [&] { scene->sun_on = 1; }},
        {"KIVO_NO_CAST_SHADOW", [] { fixture_set_env("KIVO_NO_CAST_SHADOW", "1"); },
         [] { fixture_set_env("KIVO_NO_CAST_SHADOW", nullptr); }},
        {"shadow maps off", [] { render_set_shadow_maps(0); }, [] { render_set_shadow_maps(1); }},
    };
    for (const Off &o : offs) {
        o.set();
        view->shadow_ready = 1;
        new_frame();
        view_draw_shadow_pass(view, &day, 0);
        EXPECT_EQ(view->shadow_ready, 0) << o.what;
        EXPECT_EQ(render_get_shadow_receiver(), nullptr) << o.what;
        o.undo();
    }

    /* the post view without a receiver: zero matrix, no texture, the world
     * flag set in daylight; a night draw or none hands all zeros */
    day.focal_x = 320.0f;
    day.focal_y = 0.0f;
    day.near = 0.0f;
    VideoWorldView v;
    view_fill_post_view(&day, &v);
    for (float m : v.light_proj)
        EXPECT_EQ(m, 0.0f);
    EXPECT_EQ(v.light_depth, 0u);
    EXPECT_EQ(v.world, 1);
    EXPECT_FLOAT_EQ(v.focal[1], 320.0f / 224.0f) << "focal_y falls back to focal_x";
    float n = 0.2f, f = 20000.0f;
    float want[2] = {-n / (f - n), f * n / (f - n)};
    if (!video_reversed_depth) {
        want[0] = (n + f) / (f - n);
        want[1] = -2.0f * f * n / (f - n);
    }
    EXPECT_FLOAT_EQ(v.clip[0], want[0]);
    EXPECT_FLOAT_EQ(v.clip[1], want[1]);
    EXPECT_EQ(v.light_dir[1], 1.0f);
    ModelDraw night = day;
    night.daylight = 0;
    VideoWorldView zero;
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(memcmp(view_fill_post_view(&night, &v), &zero, sizeof zero), 0);
    EXPECT_EQ(memcmp(view_fill_post_view(nullptr, &v), &zero, sizeof zero), 0);

    /* with the map as receiver: its texture, and a light clip space that
     * sends a world point to the map's (u, v, depth) */
    ASSERT_EQ(pass(day), 1);
    render_set_shadow_receiver(view->shadow_map);
    ASSERT_EQ(render_get_shadow_receiver(), view->shadow_map);
    view_fill_post_view(&day, &v);
    EXPECT_EQ(v.light_depth, view->shadow_map->texture);
    EXPECT_EQ(v.world, 1);
    const float *p = view->shadow_map->projection;
    const float points[3][3] = {{0, 0, 0}, {3.5f, 0.25f, -7}, {-20, 2, 11}};
    for (const auto &w : points) {
        double map[4], clip[4];
        for (int r = 0; r < 4; r++) {
            map[r] = p[12 + r];
            clip[r] = v.light_proj[12 + r];
            for (int c = 0; c < 3; c++) {
                map[r] += (double)p[c * 4 + r] * w[c];
                clip[r] += (double)v.light_proj[c * 4 + r] * w[c];
            }
        }
        for (int r = 0; r < 3; r++)
            EXPECT_NEAR(clip[r] / clip[3] * 0.5 + 0.5, map[r] / map[3], 1e-5) << r;
    }
    render_set_daylight(0, 12, 0);
}

namespace {

/* A room of six walls 5 m from the origin, each with a colour ramp across
 * it, drawn as it is (vertex colours, no lighting). */
GpuModel *ramp_room()
{
    TestModel m;
    const float s = 5.0f;
    const float walls[6][4][3] = {
        {{s, -s, -s}, {s, -s, s}, {s, s, s}, {s, s, -s}},     {{-s, -s, s}, {-s, -s, -s}, {-s, s, -s}, {-s, s, s}},
        {{s, -s, s}, {-s, -s, s}, {-s, s, s}, {s, s, s}},     {{-s, -s, -s}, {s, -s, -s}, {s, s, -s}, {-s, s, -s}},
        {{-s, s, -s}, {s, s, -s}, {s, s, s}, {-s, s, s}},     {{-s, -s, s}, {s, -s, s}, {s, -s, -s}, {-s, -s, -s}},
    };
    for (int w = 0; w < 6; w++) {
        const float c[4][3] = {{0.1f + 0.1f * w, 0.9f, 0.2f}, {0.9f, 0.1f * w, 0.3f}, {0.2f, 0.5f, 0.95f - 0.1f * w},
                               {0.7f, 0.7f, 0.1f * w}};
        AssetTriangle &a = m.triangle(walls[w][0], walls[w][1], walls[w][2]);
        AssetTriangle &b = m.triangle(walls[w][0], walls[w][2], walls[w][3]);
        const int ia[3] = {0, 1, 2}, ib[3] = {0, 2, 3};
        for (int v = 0; v < 3; v++) {
            memcpy(m.triangles[m.triangles.size() - 2].v[v].color, c[ia[v]], sizeof c[0]);
            memcpy(m.triangles[m.triangles.size() - 1].v[v].color, c[ib[v]], sizeof c[0]);
        }
        (void)a;
        (void)b;
    }
    make_flat(m);
    return m.upload();
}


class ViewReflections : public RenderWindow {
  protected:
    void TearDown() override
    {
        fixture_set_env("KIVO_REFLECTION_CPU", nullptr);
        view_destroy(view);
    }

    /* A frame of the view; the reflection lines it printed. */
    std::string draw()
    {
        testing::internal::CaptureStdout();
        frame(kGround, [&] { view_draw_full(view); }, false);
        std::string out = testing::internal::GetCapturedStdout(), lines;
        for (size_t at = out.find("race reflections"); at != std::string::npos;
             at = out.find("race reflections", at + 1))
            lines += out.substr(at, out.find('\n', at) + 1 - at);
        return lines;
    }

    FixtureTempDir dir;
    RaceView *view = nullptr;
};

} // namespace

TEST_F(ViewReflections, TheCpuAndGpuFoldsAgreeAndAFaceChangeRebuilds)
{
    std::string disc = view_test_disc(dir, {{"plain", view_test_course()}});
    view = view_create(disc.c_str());
    testing::internal::CaptureStdout();
    ASSERT_EQ(view_start_load(view, "plain", nullptr, 0), 1);
    ASSERT_EQ(view_test_poll(view, 0), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(draw(), "") << "a course without reflection models makes no map";
    EXPECT_EQ(view->reflection_face, 0);

    /* the reflection-pass model alone, without the backdrop model */
    view->course_models[2] = ramp_room();
    ASSERT_NE(view->course_models[2], nullptr);
    render_set_reflection_quality(0);
    render_set_visibility_options(0, 1);
    ASSERT_EQ(render_use_gpu_reflections(), 1);
    EXPECT_EQ(draw(), "race reflections: face=128 map=128\n");
    ASSERT_NE(view->reflection_atlas, nullptr);
    EXPECT_EQ(view->reflection_ready, 1);
    EXPECT_EQ(view->reflection_faces, nullptr) << "no read-back on the GPU path";
    std::vector<uint8_t> gpu = read_env_output(view->reflection_atlas);
    ASSERT_EQ(gpu.size(), (size_t)128 * 128 * 4);

    fixture_set_env("KIVO_REFLECTION_CPU", "1");
    EXPECT_EQ(draw(), "") << "the same face size";
    EXPECT_NE(view->reflection_atlas, nullptr) << "the atlas stays, unused";
    ASSERT_NE(view->reflection_map, nullptr);
    size_t differ = 0;
    for (size_t i = 0; i < gpu.size(); i++)
        differ += gpu[i] != view->reflection_map[i];
    EXPECT_EQ(differ, 0u) << "the folds differ";
    /* the walls' ramps reach the map: not one flat colour */
    EXPECT_NE(memcmp(view->reflection_map, view->reflection_map + 64 * 128 * 4 + 64 * 4, 3), 0);

    /* the quality from 0 to 2: one line, new buffers */
    fixture_set_env("KIVO_REFLECTION_CPU", nullptr);
    render_set_reflection_quality(2);
    EXPECT_EQ(draw(), "race reflections: face=512 map=512\n");
    EXPECT_EQ(draw(), "");
    EXPECT_EQ(view->reflection_face, 512);
    EXPECT_EQ(view->reflection_map, nullptr);
    ASSERT_NE(view->reflection_atlas, nullptr);
    EXPECT_EQ(view->reflection_atlas->face_size, 512);
}

TEST_F(ViewShadows, ShearedShadowsOfTheStrongestCourseLights)
{
    /* five local lights 3 m around the car and 1 m up, weakening with c0
     * 1..5; without a sun and a cast shadow the shadow model (a square
     * 1 m up) is sheared along the lights' offsets */
    FixtureEnv0 env = directional_env();
    env.flags = 0;
    std::vector<RecordExtra> extras(5);
    std::vector<Local> locals(5);
    const float at[3] = {5, 0, 5};
    for (int i = 0; i < 5; i++) {
        extras[i].c0 = (float)(i + 1);
        extras[i].strength = 0.6f;
        float angle = 1.2566371f * (float)i;
        locals[i] = {(uint32_t)i, {0, 1, 0}, {at[0] + 3 * cosf(angle), 1, at[2] + 3 * sinf(angle)}, 1};
    }
    CarGpuSet &set = view->car_gpu[0];
    set.shadow = square(-0.3f, -0.3f, 0.3f, 0.3f, 1.0f);
    ASSERT_NE(set.shadow, nullptr);
    ModelDraw d = car_draw();
    memcpy(d.pos, at, sizeof at);
    memcpy(d.cam, at, sizeof at);
    d.cam[1] = 5.0f;
    auto near = [&](const Capture &c, const float offset[3]) { return c.at_ndc(offset[0] / 5.0f, offset[2] / 5.0f); };

    struct Case {
        std::vector<int16_t> list;
        int max_lights, drawn;
        const char *what;
    } cases[] = {
        {{2, 0, 4, 1, 3}, 2, 2, "five lights, at most two: the two strongest"},
        {{3}, 2, 0, "one light casts no sheared shadow"},
    };
    for (const Case &k : cases) {
        LitCourse c = lit_course(env, extras, locals, k.list, (uint16_t)k.list.size(), 1, {0, 0, 0, 0}, kViewNoGlobal);
        scene->runway = c.view;
        RunwayGrid *grid = asset_build_runway_grid(&c.view);
        ASSERT_NE(grid, nullptr);
        ShadowLights lights;
        ASSERT_TRUE(view_course_shadow_lights(&c.view, 0, at, nullptr, 0, &lights)) << k.what;
        Capture got = frame(kGround, [&] {
            new_frame();
            view_draw_car_shadows(view, scene, &set, grid, &d, nullptr, &car, 1, nullptr, nullptr, nullptr,
                                  k.max_lights);
        });
        for (int i = 0; i < lights.light_count; i++) {
            double alpha = i < k.drawn ? lights.lights[i].strength : 0.0;
            int want = (int)lround(64.0 * (1.0 - alpha));
            EXPECT_NEAR(near(got, lights.lights[i].offset)[0], want, 2)
                << k.what << ": light " << i << " of strength " << lights.lights[i].strength;
        }
        if (k.drawn) {
            EXPECT_GT(lights.lights[0].strength, lights.lights[1].strength) << "strongest first";
        }
        asset_free_runway_grid(grid);
        memset(&scene->runway, 0, sizeof scene->runway);
    }
}
