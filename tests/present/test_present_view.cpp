/*
 * The race view's pit members as the presentation fills them: what the
 * car drawing reads of a crew in a stop (phase, the car on its jacks, the
 * held wheels, the tyre men's two tyre nodes, their detail levels by the
 * race's camera mode, the carried tyres) on the fixtures' pit world, and
 * the carried tyre's pose read the way the tyre draw reads it landing
 * where the pit scene puts the tyre; and a car in its stop drawn by the
 * race view on Mesa llvmpipe: on its jacks where the crew has it, the
 * tyre men's tyres in place of its own.
 */
#include "present/present.h"
#include "render/view/view.h"
#include "tests/render/view/view_test_bare.h"
#include "tools/fixture/fixture_pit_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

/* The pit world's crew with both tyre nodes on the tyre men ("tire0"
 * 0.4 m up and "tire1" 0.3 m behind) and a pit camera whose detail
 * tracks give the first tyre man level 2 and the fuel man level 0. */
std::vector<uint8_t> two_tyre_package()
{
    FixturePitBlock body = crew_body(0.0f);
    for (int i = 0; i < 4; i++) {
        std::vector<uint8_t> &s = body.objects[size_t(i)].stream;
        s.clear();
        fixture_pit_values(s, 5, 0, {0.0f, 0.0f, 0.3f});
        fixture_pit_node(s, "tire1");
        fixture_pit_values(s, 5, 0, {0.0f, 0.4f, 0.0f});
        fixture_pit_node(s, "tire0");
        fixture_pit_op(s, 1);
    }
    return fixture_pit_package_write(body, lod_camera_block());
}

struct ViewWorld : PitWorld {
    ViewPresentHooks h{};
    explicit ViewWorld(bool both_nodes = true)
    {
        if (both_nodes) {
            cam_motion_destroy(set);
            std::vector<uint8_t> p = two_tyre_package();
            set = pit_crew_motion_open(p.data(), p.size());
        }
        load();
        guest_write_f32(car + 2184, 80.0f);
        guest_write_f32(car + 2188, 0.5f);
        guest_write_f32(car + 2192, 108.0f);
        present_fill_view_hooks(&h);
    }
};

} // namespace

TEST(PresentView, ThePitMembersReadTheCrewInItsStop)
{
    ViewWorld p;
    ASSERT_NE(p.set, nullptr);
    ASSERT_EQ(p.crew.set_up, 1);
    const ViewPresentHooks &h = p.h;
    EXPECT_EQ(h.pit_crew_phase(h.user, nullptr), 0);
    p.crew.phase = 3;
    EXPECT_EQ(h.pit_crew_phase(h.user, &p.crew), 3);
    p.crew.set_up = 0;
    EXPECT_EQ(h.pit_crew_phase(h.user, &p.crew), 0) << "a crew whose box was never read";
    p.crew.set_up = 1;

    float got[16], want[16];
    ASSERT_EQ(h.pit_get_car_matrix(h.user, &p.crew, got), 1);
    ASSERT_EQ(pit_get_car_matrix(&p.crew, want), 1);
    EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << "the car on its jacks";
    for (int wheel = 0; wheel < 4; wheel++) {
        ASSERT_EQ(h.pit_get_wheel_pose(h.user, &p.crew, wheel, got), 1) << wheel;
        ASSERT_EQ(pit_get_wheel_pose(&p.crew, wheel, want), 1);
        EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << "wheel " << wheel;
    }
    for (int wheel : {-1, 4})
        EXPECT_EQ(h.pit_get_wheel_pose(h.user, &p.crew, wheel, got), 0) << wheel;
    EXPECT_EQ(h.pit_get_car_matrix(h.user, nullptr, got), 0);
    EXPECT_EQ(h.pit_tyre_visible(h.user, 3, 0), 1);
    EXPECT_EQ(h.pit_tyre_visible(h.user, 4, 1), 0);
    EXPECT_EQ(h.pit_tyre_visible(h.user, 0, 1), 0);
}

TEST(PresentView, TheTyreNodesComeInPairsAtTheTyreMansBlend)
{
    ViewWorld p;
    const ViewPresentHooks &h = p.h;
    p.crew.tyre_size_blend[1] = 0.5f;
    static const char *const names[2] = {"tire0", "tire1"};
    for (int wheel = 0; wheel < 4; wheel++) {
        float got[2][16], want[2][16];
        ASSERT_EQ(h.cam_motion_eval_tracks(h.user, &p.crew, wheel, got), 1) << wheel;
        ASSERT_EQ(cam_motion_eval_tracks(p.set, wheel, p.crew.tyre_size_blend[wheel], names, 2, want), 2);
        EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << wheel;
        EXPECT_NE(std::memcmp(got[0], got[1], sizeof got[0]), 0) << "two nodes apart";
    }
    float out[2][16];
    for (int wheel : {-1, 4, 5})
        EXPECT_EQ(h.cam_motion_eval_tracks(h.user, &p.crew, wheel, out), 0) << "member " << wheel;
    PitCrew unbound = p.crew;
    unbound.motion = nullptr;
    EXPECT_EQ(h.cam_motion_eval_tracks(h.user, &unbound, 0, out), 0);

    ViewWorld one(false); /* its tyre men name "tire1" only */
    EXPECT_EQ(one.h.cam_motion_eval_tracks(one.h.user, &one.crew, 0, out), 0) << "one node is not enough";
}

TEST(PresentView, DetailLevelsTakeTheRacesCameraMode)
{
    ViewWorld p;
    const ViewPresentHooks &h = p.h;
    uint32_t mode_word = guest_read_u32(p.car + 4) + 63648u;
    EXPECT_EQ(h.pit_get_crew_lod(h.user, &p.crew, 0), -1) << "no pit shot";
    p.crew.camera_level = 4;
    struct Case {
        int32_t mode;
        int member, lod;
    } cases[] = {{0, 0, 2}, {0, 4, 0}, {1, 0, 2}, {1, 4, -1}, {2, 4, 0}, {0, 5, -1}};
    for (const Case &c : cases) {
        guest_write_i32(mode_word, c.mode);
        EXPECT_EQ(h.pit_get_crew_lod(h.user, &p.crew, c.member), c.lod) << "mode " << c.mode << " member " << c.member;
    }
    PitCrew carless = p.crew;
    carless.car = 0;
    EXPECT_EQ(h.pit_get_crew_lod(h.user, &carless, 0), -1);
    EXPECT_EQ(h.pit_get_crew_lod(h.user, nullptr, 0), -1);
}

/* The tyre draw takes the tyre's place from column 3 of the pose and its
 * rotation from the pose read column by column (rot(r, c) = out[4 c + r]):
 * a point of the tyre model lands where the pit scene's matrix (rows, row
 * vectors) puts it, whatever the stop's heading and phase. */
TEST(PresentView, ACarriedTyreLandsWhereThePitSceneCarriesIt)
{
    ViewWorld p;
    const ViewPresentHooks &h = p.h;
    const float node[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.2f, 0, 1};
    p.crew.stop_position[0] = 60.0f;
    p.crew.stop_position[1] = 0.2f;
    p.crew.stop_position[2] = 50.0f;
    p.crew.car_pose[0] = 70.0f;
    p.crew.car_pose[1] = 0.5f;
    p.crew.car_pose[2] = 100.0f;
    guest_write_f32(p.car + 1652, 0.7f); /* the car's heading */
    const float local[3] = {0.3f, -0.2f, 0.5f};
    struct Case {
        int32_t phase, tyre, wheel;
        float heading;
    } cases[] = {{1, 1, 0, 0.0f}, {1, 1, 1, 1.2f}, {3, 0, 2, 0.4f}, {3, 1, 3, -0.9f}, {4, 0, 1, 2.0f}};
    for (const Case &c : cases) {
        p.crew.phase = c.phase;
        p.crew.stop_position[3] = c.heading;
        float pose[16], m[16];
        ASSERT_EQ(h.pit_get_tyre_pose(h.user, &p.crew, c.wheel, c.tyre, 0, node, pose), 1);
        ASSERT_EQ(pit_get_tyre_pose(&p.crew, c.wheel, c.tyre, 0, node, m), 1);
        for (int r = 0; r < 3; r++) {
            double drawn = pose[4 * r + 3], carried = m[12 + r];
            for (int k = 0; k < 3; k++) {
                drawn += double(pose[4 * k + r]) * local[k];
                carried += double(local[k]) * m[4 * k + r];
            }
            EXPECT_NEAR(drawn, carried, 1e-5) << "phase " << c.phase << " tyre " << c.tyre << " row " << r;
        }
        EXPECT_EQ(pose[15], 1.0f);
    }
    float pose[16];
    EXPECT_EQ(h.pit_get_tyre_pose(h.user, &p.crew, 4, 0, 0, node, pose), 0) << "no fifth tyre man";
    EXPECT_EQ(h.pit_get_tyre_pose(h.user, &p.crew, 0, 0, 0, nullptr, pose), 0);
}

namespace {

/* A flat square of half size h at height y in one unlit colour. */
GpuModel *flat_card(float h, float y, const float rgb[3])
{
    TestModel m;
    const float a[3] = {-h, y, -h}, b[3] = {h, y, -h}, c[3] = {h, y, h}, d[3] = {-h, y, h};
    m.triangle(a, b, c, rgb);
    m.triangle(a, c, d, rgb);
    make_flat(m);
    return m.upload();
}

const float kBody[3] = {1, 0, 0}, kTyre[3] = {0, 1, 0};
const float kCameraHeight = 5.0f;

/* The player's detailed car (a red body card, green tyre cards) at the
 * origin, seen from above over the view's backdrop (bluish grey), with
 * the pit world's crew as its car state and the presentation's pit
 * members. */
class PresentViewDraw : public ViewBareScene {
  protected:
    void SetUp() override
    {
        ViewBareScene::SetUp();
        if (IsSkipped())
            return;
        car.pitch_cosine = 1.0f;
        for (int k = 0; k < 4; k++) {
            car.wheel_centres[k][0] = (k & 1) ? -0.8f : 0.8f;
            car.wheel_centres[k][2] = k < 2 ? -1.3f : 1.3f;
        }
        scene->cars[0] = &car;
        CarGpuSet &set = view->car_gpu[0];
        set.body = flat_card(0.3f, 0.0f, kBody);
        set.body_without_wheels = flat_card(0.3f, 0.0f, kBody);
        for (int k = 0; k < 4; k++)
            set.tyres[k] = flat_card(0.1f, 0.0f, kTyre);
        CarSlotPose &p = view->player;
        p.shown = 1;
        p.has_body = 1;
        p.basis[0] = p.basis[4] = p.basis[8] = 1.0f;
        look_down(kCameraHeight);
        ViewPresentHooks h = {};
        present_fill_view_hooks(&h);
        view_set_present_hooks(&h);
        /* the car stands 1.5 m along x, 0.2 m up on its jacks */
        guest_write_f32(world.car + 2184, 1.5f);
        guest_write_f32(world.car + 2188, 0.2f);
        guest_write_f32(world.car + 2192, 0.0f);
        view->car_states[0] = &world.crew;
    }
    void TearDown() override
    {
        if (view)
            view->car_states[0] = nullptr;
        view_set_present_hooks(nullptr);
        ViewBareScene::TearDown();
    }
    /* the pixel over world point p */
    static const uint8_t *over(const Capture &c, const float p[3])
    {
        return c.at_ndc(p[0] / (kCameraHeight - p[1]), p[2] / (kCameraHeight - p[1]));
    }

    CarModel car = {};
    ViewWorld world;
};

} // namespace

TEST_F(PresentViewDraw, ACarInItsStopStandsOnItsJacksWithTheCarriedTyres)
{
    const float origin[3] = {0, 0, 0}, jacked[3] = {1.5f, 0.2f, 0.0f};
    world.crew.phase = 0;
    Capture racing = full_frame();
    EXPECT_GT(over(racing, origin)[0], 200) << "the body at its slot " << rgb_text(over(racing, origin));
    EXPECT_GT(over(racing, jacked)[1], 100) << "the backdrop at the box " << rgb_text(over(racing, jacked));

    world.crew.phase = 3;
    Capture stopped = full_frame();
    EXPECT_GT(over(stopped, jacked)[0], 200) << "the body on its jacks " << rgb_text(over(stopped, jacked));
    EXPECT_GT(over(stopped, origin)[1], 100) << "the slot's place left " << rgb_text(over(stopped, origin));
    /* every tyre man's two tyres (phase 3 shows both) where the pit scene
     * carries them */
    const ViewPresentHooks &h = world.h;
    int tyres = 0;
    for (int w = 0; w < 4; w++) {
        float nodes[2][16];
        ASSERT_EQ(h.cam_motion_eval_tracks(h.user, &world.crew, w, nodes), 1);
        for (int t = 0; t < 2; t++) {
            float pose[16];
            ASSERT_EQ(h.pit_get_tyre_pose(h.user, &world.crew, w, t, h.pit_get_crew_lod(h.user, &world.crew, w),
                                          nodes[t], pose),
                      1);
            const float at[3] = {pose[3], pose[7], pose[11]};
            const uint8_t *p = over(stopped, at);
            EXPECT_GT(p[1], 200) << "tyre " << t << " of tyre man " << w << " " << rgb_text(p);
            EXPECT_LT(p[0], 20) << "tyre " << t << " of tyre man " << w << " " << rgb_text(p);
            tyres++;
        }
    }
    EXPECT_EQ(tyres, 8);
    /* and none of the car's own at its slot */
    for (int k = 0; k < 4; k++)
        EXPECT_GT(over(stopped, car.wheel_centres[k])[0], 100) << "own tyre " << k;
    for (int k = 0; k < 4; k++)
        EXPECT_GT(over(racing, car.wheel_centres[k])[1], 200) << "own tyre " << k << " while racing";
}
