/* The race frame on Mesa: a course loaded by the view's own loader from a
 * game volume and installed, drawn without a player car: the backdrop's
 * gradient, the road in its vertex colour, the course's haze at a known
 * depth and none under KIVO_NO_FOG; a bad course keeps the old scene; the
 * cars of a field with the frame's car counts; a detailed car's wheels and
 * tyres, and the pit stop that carries its tyres. */
#include "tests/render/render_test_support.h"
#include "tests/render/view/view_test_after_fire.h"
#include "tests/render/view/view_test_course.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

class ViewFrame : public RenderWindow {
  protected:
    void TearDown() override
    {
        fixture_set_env("KIVO_NO_FOG", nullptr);
        view_set_model_hooks(nullptr);
        view_set_present_hooks(nullptr);
        ViewTestCars::wheels = false;
    }

    /* One frame of the view over the whole screen, read back. */
    Capture draw(RaceView *view, int *result)
    {
        const uint8_t black[3] = {0, 0, 0};
        return frame(black, [&] { *result = view_draw_full(view); }, false);
    }

    /* A view with the course installed through its loader. */
    RaceView *loaded(const std::string &disc, const char *course)
    {
        RaceView *view = view_create(disc.c_str());
        testing::internal::CaptureStdout();
        EXPECT_EQ(view_start_load(view, course, nullptr, 0), 1);
        int polled = view_test_poll(view, 0);
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(polled, 1) << out;
        return view;
    }

    FixtureTempDir dir;
    std::string out;
};

void expect_rgb(const uint8_t *p, int r, int g, int b, int tolerance, const char *what)
{
    EXPECT_NEAR(p[0], r, tolerance) << what << " " << rgb_text(p);
    EXPECT_NEAR(p[1], g, tolerance) << what << " " << rgb_text(p);
    EXPECT_NEAR(p[2], b, tolerance) << what << " " << rgb_text(p);
}

} // namespace

TEST_F(ViewFrame, CourseWithoutPlayerCarDrawsBackdropAndRoad)
{
    ViewTestCourse plain;
    plain.env = false;
    std::string disc = view_test_disc(dir, {{"plain", view_test_course(plain)}});
    RaceView *view = loaded(disc, "plain");
    EXPECT_EQ(out, "course objects: 0 models, 0 placements, 0 sections\n"
                   "course: world=2 triangles, 2 grid positions\n");
    ASSERT_NE(view_get_course(view), nullptr);
    int drawn = -1;
    Capture c = draw(view, &drawn);
    EXPECT_EQ(drawn, 0) << "no player car";
    EXPECT_EQ(view_stat_slots(), 1);
    EXPECT_EQ(view_stat_cars_drawn(), 0);
    ASSERT_EQ(c.w, TEST_WIDTH);
    /* the backdrop's first rows, and the road at the bottom: 0.25 drawn as 64 */
    expect_rgb(c.at(5, 0), 150, 175, 200, 1, "backdrop top");
    expect_rgb(c.at(TEST_WIDTH / 2, TEST_HEIGHT - 4), 64, 64, 64, 2, "road");
    /* the orbit camera looks along the start heading from 6.5 m behind
     * and 2.2 m above the start: the road's far end is above the middle */
    expect_rgb(c.at(TEST_WIDTH / 2, TEST_HEIGHT / 2), 64, 64, 64, 2, "road ahead");
    view_destroy(view);
}

TEST_F(ViewFrame, CourseHazeAtAKnownDepthAndNoneWhenSwitchedOff)
{
    ViewTestCourse hazy;
    hazy.env0.fog_colour[0] = 0.25f;
    hazy.env0.fog_colour[1] = 0.25f;
    hazy.env0.fog_colour[2] = 0.25f;
    hazy.env0.fog_start = 12.0f;
    hazy.env0.fog_floor = 0.25f;
    ViewTestCourse bad = hazy;
    bad.visions = {{}, {}};
    std::vector<uint8_t> bad_file = view_test_course(bad);
    plat_write_u32le(bad_file.data() + 8, 0);
    plat_write_u32le(bad_file.data() + 12, (uint32_t)bad_file.size() + 64);
    std::string disc = view_test_disc(dir, {{"hazy", view_test_course(hazy)}, {"bad", bad_file}});
    RaceView *view = loaded(disc, "hazy");
    ASSERT_NE(view->scene, nullptr);
    EXPECT_EQ(view->scene->fog_on, 1);
    /* a camera 4 m up, 1 m behind the road's near edge, looking along +z
     * (its right toward -x, as the view's own camera has it): the haze is
     * worked out at the road's corners, 1 m and 41 m away */
    const float eye[3] = {0, 4, -21}, basis[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    view_set_camera(view, eye, basis, 1.0f, 1.0f, 0.1f);
    int drawn = -1;
    Capture fogged = draw(view, &drawn);
    fixture_set_env("KIVO_NO_FOG", "1");
    Capture clear = draw(view, &drawn);
    fixture_set_env("KIVO_NO_FOG", nullptr);
    expect_rgb(clear.at(TEST_WIDTH / 2, TEST_HEIGHT - 2), 64, 64, 64, 2, "near road without haze");
    /* about 29 m away the road is hazed toward the fog colour (0.25 x 2,
     * drawn 128): the haze of a corner at depth z is floor(63.85 + 191.25
     * x min(z, 12) / z) / 255 (the floor 0.25 as a byte), blended across
     * the road as the world distance goes */
    const int far_row = 136;
    double depth = 4.0 / (2.0 * (far_row + 0.5) / TEST_HEIGHT - 1.0);
    double haze41 = floor(63.85 + 191.25 * 12.0 / 41.0) / 255.0, s = (depth - 1.0) / 40.0;
    double keep = ((1.0 - s) + s * 41.0 * haze41) / depth;
    int want = (int)lround(keep * 64.0 + (1.0 - keep) * 128.0);
    const uint8_t *far_fogged = fogged.at(TEST_WIDTH / 2, far_row);
    expect_rgb(clear.at(TEST_WIDTH / 2, far_row), 64, 64, 64, 2, "far road without haze");
    expect_rgb(far_fogged, want, want, want, 2, "far road in the haze");
    EXPECT_LT(fogged.at(TEST_WIDTH / 2, TEST_HEIGHT - 2)[0], far_fogged[0]) << "less haze near";

    /* a course with a bad vision list: the old scene stays */
    testing::internal::CaptureStdout();
    ASSERT_EQ(view_start_load(view, "bad", nullptr, 0), 1);
    int polled = view_test_poll(view, 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(polled, -1);
    EXPECT_EQ(out, "invalid course vision list 1\n");
    EXPECT_EQ(view->scene->fog_start, 12.0f) << "the old scene stays";

    view_unload(view);
    EXPECT_EQ(view_get_course(view), nullptr);
    float pos[3], b[9];
    EXPECT_EQ(view_get_player_pose(view, pos, b), 0);
    EXPECT_EQ(view_draw_full(view), 0);
    view_destroy(view);
}

TEST_F(ViewFrame, CarsOfTheFieldAndTheirCounts)
{
    ViewTestCars::install();
    std::string disc = view_test_disc(dir, {{"plain", view_test_course()}});
    RaceView *view = view_create(disc.c_str());
    const char *codes[6] = {"c1", "c2", "c3", nullptr, "c5", "c6"};
    ASSERT_EQ(view_set_field_cars(view, codes, nullptr, 6), 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(view_start_load(view, "plain", "c0", 0), 1);
    int polled = view_test_poll(view, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(polled, 1);
    ASSERT_NE(view->scene->cars[0], nullptr);
    EXPECT_EQ(view->scene->cars[4], nullptr) << "an empty code builds no car";
    EXPECT_NE(view->car_gpu[6].body, nullptr);

    /* slots 1 and 6 shown, 6 see-through (two passes), 5 not shown */
    const float basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, p1[3] = {2, 0, 5}, p6[3] = {-2, 0, 5};
    view_set_opponent_pose(view, 0, p1, basis, nullptr);
    view_set_opponent_pose(view, 5, p6, basis, nullptr);
    view_set_slot_opacity(view, 5, 0.55f);
    int drawn = -1;
    draw(view, &drawn);
    EXPECT_EQ(drawn, 1) << "the player's car exists";
    EXPECT_EQ(view_stat_slots(), 7);
    EXPECT_EQ(view_stat_cars_drawn(), 4);
    EXPECT_EQ(view_stat_extra_cars_drawn(), 2);
    /* the player's car hidden: it is not drawn; a mirror hides its focus slot */
    view_set_visible(view, 0);
    draw(view, &drawn);
    EXPECT_EQ(view_stat_cars_drawn(), 3);
    view_set_visible(view, 1);
    EXPECT_EQ(view_draw_mirror(view, 6, 200, 16, 240, 40), 1);
    EXPECT_EQ(view_stat_cars_drawn(), 2) << "the player's and slot 1's";
    EXPECT_EQ(view_stat_extra_cars_drawn(), 0);
    EXPECT_EQ(view->mirror, 0);
    view_destroy(view);
    EXPECT_EQ(view_draw(nullptr), 0);
    EXPECT_EQ(view_stat_slots(), 0);
}

namespace {

/* A pit stop in a given phase whose crew carries no tyre of its own. */
int pit_phase = 0;
int crew_phase(void *, const PitCrew *) { return pit_phase; }
int crew_tracks(void *, const PitCrew *, int, float out[2][16])
{
    memset(out, 0, 2 * sizeof out[0]);
    return 1;
}
int no_tyre(void *, int, int) { return 0; }

/* Triangles of the frame's 3D pass. */
uint32_t pass_triangles()
{
    PassStats s;
    return render_get_pass_stats(&s)->triangles;
}

} // namespace

TEST_F(ViewFrame, DetailedCarsDrawWheelsAndTyresUnlessThePitCarriesThem)
{
    ViewTestCars::install();
    ViewTestCars::wheels = true;
    std::string disc = view_test_disc(dir, {{"plain", view_test_course()}});
    RaceView *view = view_create(disc.c_str());
    testing::internal::CaptureStdout();
    ASSERT_EQ(view_start_load(view, "plain", "c0", 0), 1);
    int polled = view_test_poll(view, 0);
    testing::internal::GetCapturedStdout();
    ViewTestCars::wheels = false;
    ASSERT_EQ(polled, 1);
    ASSERT_NE(view->car_gpu[0].body_without_wheels, nullptr);
    ASSERT_NE(view->car_gpu[0].tyres[3], nullptr);
    ASSERT_NE(view->car_gpu[0].wheels[3], nullptr);

    /* the course's two triangles, then the car: whole (detailed 0), or its
     * body, four wheels and four tyres */
    int drawn = 0;
    draw(view, &drawn);
    EXPECT_EQ(pass_triangles(), 2u + 1u) << "no pose: the whole car";
    const float pos[3] = {0, 0, 0}, basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, body[12] = {};
    view_set_player_pose(view, pos, basis);
    view_set_player_body(view, body);
    draw(view, &drawn);
    EXPECT_EQ(pass_triangles(), 2u + 1u + 4u + 4u) << "detailed";

    ViewPresentHooks h = {};
    h.pit_crew_phase = crew_phase;
    h.cam_motion_eval_tracks = crew_tracks;
    h.pit_tyre_visible = no_tyre;
    view_set_present_hooks(&h);
    static int crew;
    view_set_slot_car_state(view, 0, &crew);
    for (int phase : {1, 3}) {
        pit_phase = phase;
        draw(view, &drawn);
        EXPECT_EQ(pass_triangles(), 2u + 1u + 4u + (phase == 3 ? 0u : 4u)) << "pit phase " << phase;
    }
    view_destroy(view);
}

/* The driving line after the course: the assist ribbon along the road's
 * middle, or the authored best line instead when one is loaded. */
TEST_F(ViewFrame, TheAuthoredBestLineIsDrawnInsteadOfTheAssistRibbon)
{
    ViewTestCourse plain;
    plain.env = false;
    FixtureMdls m;
    FixtureObject quad;
    /* a dark square over the near road, 5 cm up (the course writer's 500
     * units a metre read at the model scale of 4096) */
    const float k = 4096.0f / 500.0f;
    const uint8_t dark[3] = {8, 8, 8};
    quad.packets.push_back(fixture_course_quad_packet(
        {{{-6 * k, 0.05f * k, -8 * k}, {-6 * k, 0.05f * k, 8 * k}, {6 * k, 0.05f * k, -8 * k}, {6 * k, 0.05f * k, 8 * k}}},
        dark));
    m.objects.push_back(quad);
    m.programs = {{4, 0, 0}};
    FixtureVolume v;
    v.add_path("/crs/plain", view_test_course(plain), false);
    v.add_path("/crs/bestline/usplain", fixture_mdls(m), false);
    RaceView *view = loaded(dir.write("VX8.VOL", v.build()), "plain");
    ASSERT_NE(view->scene, nullptr);
    LineSample line[9] = {};
    for (int i = 0; i < 9; i++)
        line[i].z = -20.0f + 5.0f * (float)i;
    testing::internal::CaptureStdout();
    ASSERT_EQ(view_build_assist_mesh(&view->scene->runway, line, 9, &view->assist_mesh), 1);
    testing::internal::GetCapturedStdout();
    view->assist_model = render_upload_model(view->assist_mesh.model);
    ASSERT_NE(view->assist_model, nullptr);
    int drawn = -1;
    const int x = TEST_WIDTH / 2, y = TEST_HEIGHT - 20;
    Capture ribbon = draw(view, &drawn);
    const uint8_t *p = ribbon.at(x, y);
    EXPECT_GT(p[2], p[0] + 20) << "the blue ribbon " << rgb_text(p);

    testing::internal::CaptureStdout();
    ASSERT_EQ(view_load_best_line(view, "plain", 1), 1);
    testing::internal::GetCapturedStdout();
    Capture best = draw(view, &drawn);
    p = best.at(x, y);
    EXPECT_LT(p[2], 40) << "the best line's dark square, no ribbon " << rgb_text(p);
    EXPECT_NEAR(best.at(x, TEST_HEIGHT / 2 - 10)[0], 64, 2) << "the road beyond it";

    EXPECT_EQ(view_load_best_line(view, nullptr, 0), 0);
    Capture again = draw(view, &drawn);
    EXPECT_EQ(memcmp(again.at(x, y), ribbon.at(x, y), 3), 0) << "the ribbon again";
    view_destroy(view);
}

/* The after-fire after the cars: the player's flames and a field car's,
 * none for a see-through ghost or with the switch off. */
TEST_F(ViewFrame, TheAfterFireOfThePlayerAndTheFieldButNotOfGhosts)
{
    ViewTestCars::install();
    FixtureVolume v;
    v.add_path("/crs/plain", view_test_course(), false);
    v.add_path("/race/after_fire.mdl", after_fire_model(), false);
    RaceView *view = view_create(dir.write("VX8.VOL", v.build()).c_str());
    const char *codes[1] = {"c1"};
    ASSERT_EQ(view_set_field_cars(view, codes, nullptr, 1), 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(view_start_load(view, "plain", "c0", 0), 1);
    int polled = view_test_poll(view, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(polled, 1);
    const float pipe[6] = {0.5f, 0.3f, 1.0f, 0.0f, 0.0f, 1.0f};
    for (int slot = 0; slot < 2; slot++) {
        ASSERT_NE(view->scene->cars[slot], nullptr);
        view->scene->cars[slot]->exhaust_count = 1;
        memcpy(view->scene->cars[slot]->exhausts[0], pipe, sizeof pipe);
    }
    const float basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, p1[3] = {2, 0, 5};
    view_set_opponent_pose(view, 0, p1, basis, nullptr);
    const float rows[3][4] = {{0.5f, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}};
    int drawn = -1;
    struct Case {
        int player, field;
        float opacity;
        uint32_t more; /* two triangles a burning pipe */
    } cases[] = {{1, 0, 0.0f, 2}, {1, 1, 0.0f, 4}, {0, 1, 0.0f, 2}, {1, 1, 0.55f, 2}, {0, 0, 0.0f, 0}};
    for (const Case &c : cases) {
        view_set_slot_opacity(view, 0, c.opacity);
        view_set_slot_afterfire(view, 0, rows, 0);
        view_set_slot_afterfire(view, 1, rows, 0);
        draw(view, &drawn);
        uint32_t without = pass_triangles();
        view_set_slot_afterfire(view, 0, rows, c.player);
        view_set_slot_afterfire(view, 1, rows, c.field);
        draw(view, &drawn);
        EXPECT_EQ(pass_triangles(), without + c.more) << c.player << " " << c.field << " " << c.opacity;
    }
    view_destroy(view);
}

/* The strike in its place in the frame: over the start, the same picture
 * for the same progress, nothing past its end or over the scenery alone. */
TEST_F(ViewFrame, TheStrikeIsDrawnBeforeTheCarsWhileItRuns)
{
    ViewTestCourse plain;
    plain.env = false;
    RaceView *view = loaded(view_test_disc(dir, {{"plain", view_test_course(plain)}}), "plain");
    ASSERT_NE(view->scene, nullptr);
    int drawn = -1;
    Capture before = draw(view, &drawn);
    const uint8_t black[3] = {0, 0, 0};
    Capture scenery = frame(black, [&] { view_draw_scenery(view); }, false);

    testing::internal::CaptureStdout();
    view_set_strike(view, 0.05, 3);
    Capture struck = draw(view, &drawn), again = draw(view, &drawn);
    Capture scenery_struck = frame(black, [&] { view_draw_scenery(view); }, false);
    view_set_strike(view, 1.02, 3);
    Capture ended = draw(view, &drawn);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("custom modes: strike mesh verts=1680 tris=560\n"), std::string::npos) << printed;
    EXPECT_EQ(view->strike_meshes_ready, 1);

    EXPECT_NE(struck.rgba, before.rgba) << "the bolt over the start";
    EXPECT_EQ(struck.rgba, again.rgba);
    EXPECT_EQ(scenery_struck.rgba, scenery.rgba) << "no strike over the scenery alone";
    EXPECT_EQ(ended.rgba, before.rgba) << "t = 1.02 draws nothing";
    view_unload(view);
    EXPECT_EQ(view->strike_meshes_ready, 0) << "the meshes go with the scene";
    EXPECT_EQ(view->strike_meshes[0].gpu, nullptr);
    view_destroy(view);
}
