/*
 * The staff and crew drawn on the GL renderer (Mesa llvmpipe under Xvfb):
 * draws counted by the pass statistics for the parts each figure brings
 * (shadow, skin, head, props, baked poses, hoses, bystanders), the
 * detail levels' rules, and nothing drawn for a course or race that does
 * not hold.
 */
#include "models/crew/crew.h"
#include "tests/models/crew/crew_test.h"
#include "tests/render/render_test_support.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_course_env.h"
#include "tools/fixture/fixture_guest_world.h"
#include "tools/fixture/fixture_rnw4.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const uint32_t kRace = 0x1B20000u, kCar = 0x1B30000u, kCarRecord = 0x1B40000u;

/* Part `part` draws quad object `object`. */
void draw_part(FixtureFigure &f, size_t part, uint32_t object)
{
    FixtureMdls &m = f.model;
    if (m.programs.size() <= part)
        m.programs.resize(part + 1, std::vector<uint8_t>{0});
    if (m.figure_offsets.size() <= part)
        m.figure_offsets.resize(part + 1, 0xFFFFFFFFu);
    FixtureProgramWriter p;
    p.draw(object);
    p.end();
    m.programs[part] = p.buf.bytes;
}

int part_of(const FixtureFigure &f, const std::string &name)
{
    for (const FixtureFigurePart &p : f.part_names)
        if (p.name == name)
            return p.part;
    return -1;
}

/* Skin (part 20), head (14) and every named prop draw a quad of their own. */
FixtureFigure drawn_figure(const std::vector<std::string> &props)
{
    FixtureFigure f = crew_figure(props);
    draw_part(f, 20, 0);
    draw_part(f, FIGURE_CRANIUM, 1);
    for (const std::string &name : props)
        if (name != "BC_WALK" && name != "BC_SQUAT")
            draw_part(f, (size_t)part_of(f, name), 2);
    return f;
}

/* An object whose key stream writes each name at the identity. */
FixturePitObject node_object(const std::vector<std::string> &names)
{
    FixturePitObject o;
    FixturePitClip c;
    c.end_time = 1.0f;
    o.clips.push_back(c);
    for (const std::string &n : names)
        fixture_pit_node(o.stream, n);
    fixture_pit_op(o.stream, 1);
    return o;
}

std::vector<std::string> bone_names(std::vector<std::string> more)
{
    std::vector<std::string> n(FIGURE_BONE_NAMES, FIGURE_BONE_NAMES + FIGURE_BONES);
    n.insert(n.end(), more.begin(), more.end());
    return n;
}

/* A course file whose environment block is `size` bytes. */
std::vector<uint8_t> course_file(size_t size = 6132)
{
    FixtureEnv0 env;
    env.flags = 1;
    env.lights[0][0][1] = 1.0f;
    for (int k = 0; k < 3; k++)
        env.lights[0][1][k] = env.lights[0][2][k] = 0.5f;
    env.sun_angles[0] = 40.0f;
    env.sun_intensity = 1.0f;
    std::vector<uint8_t> block = fixture_env0_block(env);
    block.resize(size);
    return fixture_course_with_env0(block);
}

/* A guest image with a flat course 100 units square about the origin and
 * a race record naming it. */
struct Ground {
    GuestWorld world;
    Ground() : world(1)
    {
        FixtureRnw4 r;
        fixture_rnw4_add_square(r, -50, -50, 50, 50, 0);
        world.load_course(fixture_course({}, {}, r));
        guest_write_u32(kRace + 4, guest_read_u32(world.course + 4));
        EXPECT_EQ(guest_read_u32(guest_read_u32(kRace + 4) + 220), world.surface);
        guest_write_u32(kCar + 4, kCarRecord);
    }
};


/* The picture of one unit quad (corners in the world) seen by the
 * camera: its pixels in `colour`, the rest black; pixel centres inside
 * the projected quad, projected in double (x / z and y / z span the
 * viewport). */
Capture silhouette(const ModelDraw &cam, const double corners[4][3], const uint8_t colour[3])
{
    double px[4][2];
    for (int k = 0; k < 4; k++) {
        double d[3], v[3];
        for (int a = 0; a < 3; a++)
            d[a] = corners[k][a] - cam.cam[a];
        const float *axes[3] = {cam.right, cam.up, cam.forward};
        for (int a = 0; a < 3; a++)
            v[a] = d[0] * axes[a][0] + d[1] * axes[a][1] + d[2] * axes[a][2];
        px[k][0] = (v[0] / v[2] + 1.0) * 0.5 * TEST_WIDTH;
        px[k][1] = (1.0 - v[1] / v[2]) * 0.5 * TEST_HEIGHT;
    }
    /* corners 0, 1, 3, 2 run round the quad */
    const int order[4] = {0, 1, 3, 2};
    Capture c;
    c.w = TEST_WIDTH;
    c.h = TEST_HEIGHT;
    c.rgba.assign((size_t)c.w * c.h * 4, 0);
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            double qx = x + 0.5, qy = y + 0.5;
            int pos = 0, neg = 0;
            for (int e = 0; e < 4; e++) {
                const double *a = px[order[e]], *b = px[order[(e + 1) % 4]];
                double cross = (b[0] - a[0]) * (qy - a[1]) - (b[1] - a[1]) * (qx - a[0]);
                pos += cross > 0;
                neg += cross < 0;
            }
            uint8_t *p = &c.rgba[((size_t)y * c.w + x) * 4];
            if (pos == 0 || neg == 0)
                memcpy(p, colour, 3);
            p[3] = 255;
        }
    return c;
}

/* The corners of fixture quad `object` (x from 10 object, y 0..1) under
 * the 3x3 rows (c s, 0, s s), (0, s, 0), (-s s, 0, c s) of heading h and
 * scale, then the translation. */
void quad_corners(int object, double h, double scale, const double t[3], double out[4][3])
{
    const double local[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; k++) {
        double x = 10.0 * object + local[k][0], y = local[k][1];
        out[k][0] = scale * std::cos(h) * x + t[0];
        out[k][1] = scale * y + t[1];
        out[k][2] = -scale * std::sin(h) * x + t[2];
    }
}

/* The capture's colour at the middle of the quad. */
const uint8_t *middle(const Capture &c, const ModelDraw &cam, const double corners[4][3])
{
    double m[3] = {0, 0, 0};
    for (int k = 0; k < 4; k++)
        for (int a = 0; a < 3; a++)
            m[a] += corners[k][a] / 4.0;
    double z = m[2] - cam.cam[2];
    return c.at_ndc((float)((m[0] - cam.cam[0]) / z), (float)((m[1] - cam.cam[1]) / z));
}

/* The same from a camera looking straight down. */
const uint8_t *middle_above(const Capture &c, const ModelDraw &cam, const double corners[4][3])
{
    double m[3] = {0, 0, 0};
    for (int k = 0; k < 4; k++)
        for (int a = 0; a < 3; a++)
            m[a] += corners[k][a] / 4.0;
    double z = cam.cam[1] - m[1];
    return c.at_ndc((float)((m[0] - cam.cam[0]) / z), (float)((m[2] - cam.cam[2]) / z));
}

/* Ground records of flat, fully lit ground without a light zone. */
void flat_grounds(CourseHit ground[3])
{
    for (int i = 0; i < 3; i++) {
        ground[i] = CourseHit{};
        ground[i].ny = 1.0f;
        ground[i].shade_a = ground[i].shade_b = 1.0f;
        ground[i].leaf = -1;
    }
}

/* The quad's pixels in the colour at its middle, the rest black. */
void expect_quad(const Capture &got, const ModelDraw &templ, const double corners[4][3], const char *what)
{
    const uint8_t *lit = middle(got, templ, corners);
    ASSERT_GT(lit[0] + lit[1] + lit[2], 30) << rgb_text(lit);
    expect_picture(got, silhouette(templ, corners, lit), 2, what);
}

class CrewDraw : public RenderWindow {
  protected:
    void SetUp() override
    {
        RenderWindow::SetUp();
        if (IsSkipped())
            return;
        fixture_set_env("KIVO_DISABLE_CULL", "1");
    }
    void TearDown() override { fixture_set_env("KIVO_DISABLE_CULL", nullptr); }

    Capture picture(const std::function<void()> &draw, const uint8_t background[3] = nullptr)
    {
        const uint8_t black[3] = {0, 0, 0};
        return frame(background ? background : black, draw);
    }
    /* The draw calls of one pass around `draw`. */
    uint32_t draws(const std::function<void()> &draw)
    {
        PassStats s = {};
        const uint8_t black[3] = {0, 0, 0};
        frame(black, [&] {
            draw();
            render_get_pass_stats(&s);
        });
        return s.draw_calls;
    }
    static ModelDraw camera()
    {
        ModelDraw d = test_camera();
        d.cam[2] = -20.0f;
        return d;
    }
};

struct StaffScene {
    MotionSet *set = nullptr;
    CrewScene *scene = nullptr;
    /* alone: staff 1 and 2 run the channel of 19 bones and are skipped */
    explicit StaffScene(bool alone = false)
    {
        FixturePitBlock body;
        std::vector<std::string> nineteen = bone_names({});
        nineteen.pop_back();
        body.objects = {node_object(bone_names({"pen", "board"})), node_object(bone_names({})),
                        node_object(bone_names({})), node_object(nineteen)};
        body.named = {{"s0", 0, 0, 0}, {"s1", 1, 0, 0}, {"s2", 2, 0, 0}, {"nineteen", 3, 0, 0}};
        FixtureFigure shadow = crew_figure({});
        draw_part(shadow, 20, 3);
        std::vector<uint8_t> p = fixture_pit_package_write_sections(
            body, FixturePitBlock{}, fixture_figure_mdls(drawn_figure(kStaffProps)), fixture_figure_mdls(shadow));
        set = cam_motion_open_package(p.data(), p.size());
        if (!set)
            return;
        const char *const names[3] = {"s0", "s1", "s2"};
        for (int i = 0; i < 3; i++)
            cam_motion_start(set, i, alone && i > 0 ? "nineteen" : names[i]);
        scene = figure_load_licence_staff(set);
    }
    ~StaffScene()
    {
        figure_free_scene(scene);
        cam_motion_destroy(set);
    }
};

TEST_F(CrewDraw, LicenceStaffDrawShadowSkinHeadAndProps)
{
    StaffScene s;
    ASSERT_NE(s.scene, nullptr);
    Ground g;
    const PitStand staff[3] = {{0, 0, 0, 0}, {3, 0, 0, 1.0f}, {-3, 0, 0, -1.0f}};
    CourseHit ground[3];
    flat_grounds(ground);
    std::vector<uint8_t> course = course_file();
    ModelDraw templ = camera();
    ModelDraw before = templ;
    /* staff 0: shadow, skin, head, pen, board; staff 1 and 2: shadow, skin, head */
    EXPECT_EQ(draws([&] { figure_draw_licence_staff(s.scene, &templ, staff, kRace, course.data(), course.size(), ground); }),
              11u);
    EXPECT_EQ(memcmp(&templ, &before, sizeof templ), 0);
    /* the caller's rounding mode comes back */
    picture([&] {
        ASSERT_EQ(fesetround(FE_UPWARD), 0);
        figure_draw_licence_staff(s.scene, &templ, staff, kRace, course.data(), course.size(), ground);
        EXPECT_EQ(fegetround(), FE_UPWARD);
        fesetround(FE_TONEAREST);
    });

    /* a channel that writes 19 of the 20 bones skips its figure */
    ASSERT_TRUE(cam_motion_start(s.set, 1, "nineteen"));
    EXPECT_EQ(draws([&] { figure_draw_licence_staff(s.scene, &templ, staff, kRace, course.data(), course.size(), ground); }),
              8u);
    cam_motion_start(s.set, 1, "s1");

    /* nothing for a block under 3,840 bytes, a course without its block, a
     * race whose course object is 0 */
    std::vector<uint8_t> short_block = course_file(3839);
    std::vector<uint8_t> no_block = course_file();
    memset(no_block.data() + 128, 0, 4);
    std::vector<uint8_t> bad_magic = course_file();
    bad_magic[256] = 'X';
    std::vector<uint8_t> past_end = course_file();
    uint32_t far = (uint32_t)past_end.size() - 100;
    memcpy(past_end.data() + 128, &far, 4);
    for (const std::vector<uint8_t> *c : {&short_block, &no_block, &bad_magic, &past_end})
        EXPECT_EQ(draws([&] { figure_draw_licence_staff(s.scene, &templ, staff, kRace, c->data(), c->size(), ground); }),
                  0u);
    EXPECT_EQ(draws([&] { figure_draw_licence_staff(s.scene, &templ, staff, kRace, course.data(), 131, ground); }), 0u);
    EXPECT_EQ(draws([&] { figure_draw_licence_staff(s.scene, &templ, staff, 0, course.data(), course.size(), ground); }),
              0u);
    guest_write_u32(kRace + 4, 0x1B50000u);
    EXPECT_EQ(draws([&] { figure_draw_licence_staff(s.scene, &templ, staff, kRace, course.data(), course.size(), ground); }),
              0u);
}

/* The crew's package: one body object writing every bone and prop, the
 * camera's detail tracks per member. */
struct CrewSet {
    MotionSet *set = nullptr;
    CrewScene *scene = nullptr;
    explicit CrewSet(const float lods[PIT_CREW_MEMBERS])
    {
        FixturePitBlock body;
        body.objects = {node_object(bone_names({"gun", "fuel", "LoliPop"}))};
        body.named = {{"crew", 0, 0, 0}};
        FixturePitBlock camera;
        FixturePitObject o;
        FixturePitClip c;
        c.end_time = 1.0f;
        o.clips.push_back(c);
        const char *tracks[PIT_CREW_MEMBERS] = {"LodTireManFL", "LodTireManFR", "LodTireManRL",
                                                "LodTireManRR", "LodFuelMan",   "LodLollipopMan"};
        for (int i = 0; i < PIT_CREW_MEMBERS; i++)
            fixture_pit_scalar(o.stream, tracks[i], false, lods[i]);
        fixture_pit_op(o.stream, 1);
        camera.objects = {o};
        camera.named = {{"cam", 0, 0, 0}};
        FixtureFigure shadow = crew_figure({});
        draw_part(shadow, 20, 3);
        std::vector<uint8_t> p = fixture_pit_package_write_sections(
            body, camera, fixture_figure_mdls(drawn_figure(kPitProps)), fixture_figure_mdls(shadow));
        set = pit_crew_motion_open(p.data(), p.size());
        if (!set)
            return;
        for (int i = 0; i < PIT_CREW_MEMBERS; i++)
            cam_motion_start(set, i, "crew");
        cam_motion_start(set, 6, "cam");
        scene = figure_load_pit_crew(set);
    }
    ~CrewSet()
    {
        figure_free_scene(scene);
        cam_motion_destroy(set);
    }
};

/* A crew stopped with its box read; two bystanders present, or none. */
PitCrew crew_at_stop(MotionSet *set, bool bystanders = true)
{
    PitCrew c;
    memset(&c, 0, sizeof c);
    c.motion = set;
    c.phase = 3;
    c.set_up = 1;
    for (int i = 0; i < PIT_CREW_MEMBERS; i++) {
        c.active[i] = 1;
        c.stands[i] = {float(i) - 2.5f, 0.0f, 1.0f, 0.0f};
    }
    c.stop_position[0] = 1.0f;
    c.stop_position[2] = 2.0f;
    c.box[0] = 1.0f;
    c.box[2] = 2.0f;
    c.camera_level = 0;
    c.car = kCar;
    for (int k = 0; k < 2; k++) {
        PitBystander &b = c.bystanders[k];
        b.present = bystanders;
        b.motion_position = 0.3f;
        b.x = 2.0f * float(k);
        b.home_x = -1.0f;
        b.places[1].x = 1.0f;
        b.places[1].z = 1.0f;
    }
    return c;
}

TEST_F(CrewDraw, PitCrewByDetailLevel)
{
    /* FL 2: hidden, his bystander drawn instead; FR 1: skinned (shadow,
     * skin, head, gun, hose); RL 11: "BAKE_GUN" and hose; RR 7: no baked
     * pose, nothing; fuel 3: "BAKE_FUEL"; lollipop 1: shadow, skin, head,
     * lollipop */
    const float lods[PIT_CREW_MEMBERS] = {2, 1, 11, 7, 3, 1};
    CrewSet s(lods);
    ASSERT_NE(s.scene, nullptr);
    Ground g;
    std::vector<uint8_t> course = course_file();
    ModelDraw templ = camera();
    PitCrew crew = crew_at_stop(s.set);
    ASSERT_EQ(pit_get_crew_lod(&crew, 0, 0), 2);
    CourseHit hit;
    const float above[3] = {1.0f, 1.0f, 2.0f};
    ASSERT_TRUE(sim_course_ground_query(g.world.surface, &hit, above));
    auto run = [&](const PitCrew &c, int draw_crew, const std::vector<uint8_t> &file) {
        return draws([&] { figure_draw_pit_crew(s.scene, &templ, &c, kRace, file.data(), file.size(), draw_crew); });
    };
    EXPECT_EQ(run(crew, 1, course), 5u + 2u + 1u + 4u + 1u);
    picture([&] {
        ASSERT_EQ(fesetround(FE_DOWNWARD), 0);
        figure_draw_pit_crew(s.scene, &templ, &crew, kRace, course.data(), course.size(), 1);
        EXPECT_EQ(fegetround(), FE_DOWNWARD);
        fesetround(FE_TONEAREST);
    });
    /* the other cars' boxes: the bystanders only */
    EXPECT_EQ(run(crew, 0, course), 2u);
    /* no stop: the bystanders only */
    PitCrew idle = crew;
    idle.phase = 0;
    EXPECT_EQ(run(idle, 1, course), 1u);
    /* inactive members and absent bystanders are not drawn */
    PitCrew few = crew;
    few.active[1] = few.active[5] = 0;
    few.bystanders[0].present = 0;
    EXPECT_EQ(run(few, 1, course), 2u + 1u);
    /* a member off the course is not drawn */
    PitCrew off = crew;
    off.stands[4].x = 500.0f;
    EXPECT_EQ(run(off, 1, course), 5u + 2u + 4u + 1u);
    /* a bystander's walk position outside 0..1 skips him */
    PitCrew lost = crew;
    lost.bystanders[0].motion_position = 1.5f;
    EXPECT_EQ(run(lost, 0, course), 1u);
    /* a box that spans less than 0.025 radians: no bystander */
    templ.cam[2] = -200000.0f;
    EXPECT_EQ(run(crew, 0, course), 0u);
    templ = camera();

    /* nothing without the box read, a motion set, or a whole block */
    PitCrew unset = crew;
    unset.set_up = 0;
    EXPECT_EQ(run(unset, 1, course), 0u);
    PitCrew no_motion = crew;
    no_motion.motion = nullptr;
    EXPECT_EQ(run(no_motion, 1, course), 0u);
    EXPECT_EQ(run(crew, 1, course_file(3839)), 0u);
}

/* The head rides the figure's heading and place (its bone track the
 * identity): one staff member's head quad against its silhouette. The
 * cull switch is off here: what shows is what the frustum keeps. */
TEST_F(CrewDraw, StaffHeadStandsWhereTheFigureStands)
{
    fixture_set_env("KIVO_DISABLE_CULL", nullptr);
    StaffScene s(true);
    ASSERT_NE(s.scene, nullptr);
    Ground g;
    const double h = 0.7;
    const PitStand staff[3] = {{-8.0f, -0.5f, 1.0f, (float)h}, {}, {}};
    CourseHit ground[3];
    flat_grounds(ground);
    std::vector<uint8_t> course = course_file();
    ModelDraw templ = camera();
    const double at[3] = {staff[0].x, staff[0].y, staff[0].z};
    double corners[4][3];
    quad_corners(1, h, 1.0, at, corners);
    templ.cam[0] = (float)corners[0][0];
    templ.cam[2] = (float)corners[0][2] - 4.0f;
    Capture got = picture([&] { figure_draw_licence_staff(s.scene, &templ, staff, kRace, course.data(), course.size(), ground); });
    expect_quad(got, templ, corners, "staff_head");
}

/* Far members are their baked poses (quad object 2 in the fixture), at
 * 0.94 of their size, at the stand turned by the stop's heading: a fuel
 * man at level 3 ("BAKE_FUEL") turned by stop and stand heading, a tyre
 * man at level 11 ("BAKE_GUN") also by that level's baked yaw
 * (-1.0471666); his hose runs from the boom far behind the camera. */
TEST_F(CrewDraw, BakedPosesStandAtTheirStands)
{
    fixture_set_env("KIVO_DISABLE_CULL", nullptr);
    struct Case {
        const char *what;
        int member;
        float lod;
        PitStand stand;
        double stop_heading, baked_yaw;
    } cases[] = {
        {"baked_fuel_man", 4, 3, {-1.5f, 0.0f, 2.0f, 0.25f}, 0.5, 0.0},
        {"baked_gun_level_11", 0, 11, {-10.0f, 0.0f, 8.0f, 0.0f}, 0.0, -1.0471666},
    };
    Ground g;
    std::vector<uint8_t> course = course_file();
    for (const Case &c : cases) {
        float lods[PIT_CREW_MEMBERS] = {2, 2, 2, 2, 2, 2};
        lods[c.member] = c.lod;
        CrewSet s(lods);
        ASSERT_NE(s.scene, nullptr) << c.what;
        PitCrew crew = crew_at_stop(s.set, false);
        crew.stop_position[3] = (float)c.stop_heading;
        crew.stands[c.member] = c.stand;
        crew.box[2] = -40.0f;
        double c0 = std::cos(c.stop_heading), s0 = std::sin(c.stop_heading);
        const double at[3] = {c0 * c.stand.x + s0 * c.stand.z + crew.stop_position[0], 0.0,
                              crew.stop_position[2] - s0 * c.stand.x + c0 * c.stand.z};
        double corners[4][3];
        quad_corners(2, c.baked_yaw + c.stand.heading + c.stop_heading, 0.94, at, corners);
        ModelDraw templ = camera();
        templ.cam[0] = (float)((corners[0][0] + corners[3][0]) / 2);
        templ.cam[1] = 0.5f;
        templ.cam[2] = (float)std::fmin(corners[0][2], corners[3][2]) - 3.0f;
        Capture got = picture([&] { figure_draw_pit_crew(s.scene, &templ, &crew, kRace, course.data(), course.size(), 1); });
        expect_quad(got, templ, corners, c.what);
    }
}

/* The shadow skin (quad object 3, upright in the figure) turned by the
 * heading and laid on flat ground along the block's shadow direction:
 * elevation 40 degrees, azimuth 0, length 1 give (0, sin 40, cos 40), so
 * a point at height y lands y cos 40 further along z. Seen from above,
 * drawn at full strength. */
TEST_F(CrewDraw, StaffShadowFallsAlongTheSun)
{
    fixture_set_env("KIVO_DISABLE_CULL", nullptr);
    StaffScene s(true);
    ASSERT_NE(s.scene, nullptr);
    Ground g;
    const double h = 0.3;
    const PitStand staff[3] = {{-29.0f, 0.0f, 10.0f, (float)h}, {}, {}};
    CourseHit ground[3];
    flat_grounds(ground);
    std::vector<uint8_t> course = course_file();
    double corners[4][3];
    const double local[4][2] = {{30, 0}, {31, 0}, {30, 1}, {31, 1}};
    const double along = std::cos(40.0 * 3.1415925 / 180.0);
    for (int k = 0; k < 4; k++) {
        corners[k][0] = std::cos(h) * local[k][0] + staff[0].x;
        corners[k][1] = 0.0;
        corners[k][2] = -std::sin(h) * local[k][0] + local[k][1] * along + staff[0].z;
    }
    ModelDraw templ = test_camera_above(3.0f);
    templ.cam[0] = (float)(corners[0][0] + corners[3][0]) / 2;
    templ.cam[2] = (float)(corners[0][2] + corners[3][2]) / 2;
    const uint8_t grey[3] = {128, 128, 128};
    Capture got = picture([&] { figure_draw_licence_staff(s.scene, &templ, staff, kRace, course.data(), course.size(), ground); },
                          grey);
    /* shadow mode adds the shadow colour (black) to the model's vertex
     * colours, which the fixture leaves white: the shadow shows white */
    const uint8_t *dark = middle_above(got, templ, corners);
    EXPECT_EQ(rgb_text(dark), "255,255,255");
    Capture want = silhouette(templ, corners, dark);
    for (size_t i = 0; i < want.rgba.size(); i += 4)
        if (want.rgba[i + 3] == 255 && memcmp(&want.rgba[i], dark, 3) != 0)
            memcpy(&want.rgba[i], grey, 3);
    expect_picture(got, want, 2, "staff_shadow");
}

} // namespace
