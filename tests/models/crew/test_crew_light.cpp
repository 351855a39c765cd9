/*
 * A figure's lights and shadow: the course's local lights read from a
 * light table in a guest image (zone map, zone entries, zone lists), the
 * environment block's directional lights shaded by the ground, the planar
 * shadow and a prop's draw. Expected values are worked out in double.
 */
#include "models/crew/crew.h"
#include "sim/core/guest_runtime.h"
#include "tests/render/view/view_test_lights.h"
#include "tools/fixture/fixture_course_env.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const double kDeg = 3.1415925 / 180.0;
const float kAddition[3] = {0.05f, 0.06f, 0.07f};

float get_f32(const std::vector<uint8_t> &b, size_t at)
{
    float v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

struct Record {
    float ambient[3], diffuse[3], specular[3];
    float exponent = 0, cone = 180, k0 = 1, k1 = 0, k2 = 0;
};

/* The race view's block with directional lights 0 and 2 on (their shade
 * pairs below), the ambient addition and records 4..27 each of its own
 * colours. */
std::vector<uint8_t> env_block(size_t size = 6132)
{
    FixtureEnv0 env = directional_env();
    std::vector<uint8_t> b = fixture_env0_block(env);
    for (int k = 0; k < 3; k++)
        put_f32(b, 3824 + 4 * k, kAddition[k]);
    for (int r = 4; r < 28; r++)
        for (int j = 1; j < 4; j++)
            for (int k = 0; k < 3; k++)
                put_f32(b, 208 + 128 * r + 16 * j, 0.01f * float(r) + 0.1f * float(j) + 0.02f * float(k));
    b.resize(size);
    return b;
}

void set_record(std::vector<uint8_t> &b, int r, const Record &rec)
{
    size_t at = 208 + 128 * (size_t)r;
    for (int k = 0; k < 3; k++) {
        put_f32(b, at + 16 + 4 * k, rec.ambient[k]);
        put_f32(b, at + 32 + 4 * k, rec.diffuse[k]);
        put_f32(b, at + 48 + 4 * k, rec.specular[k]);
    }
    put_f32(b, at + 76, rec.exponent);
    put_f32(b, at + 80, rec.cone);
    put_f32(b, at + 84, rec.k0);
    put_f32(b, at + 88, rec.k1);
    put_f32(b, at + 92, rec.k2);
}

struct LocalLight {
    uint32_t record;
    float spot[3];
    float position[3];
    float w;
};

/* A guest image holding the course light table at kTable. */
struct GuestCourse {
    static constexpr uint32_t kTable = 0x1000, kLights = 0x2000, kLists = 0x3000, kEntries = 0x4000,
                              kMap = 0x5000;
    std::vector<uint8_t> image = std::vector<uint8_t>(GUEST_IMAGE_SIZE);
    GuestRuntime saved = guest_runtime_state;

    GuestCourse(uint16_t per_zone, const std::vector<LocalLight> &lights, const std::vector<int16_t> &list,
                uint16_t zone = 2, int16_t start = 5)
    {
        guest_runtime()->base = image.data();
        guest_write_u16(kTable + 64, 1);
        guest_write_u16(kTable + 80, per_zone);
        guest_write_u32(kTable + 104, kLights);
        guest_write_u32(kTable + 108, kLists);
        guest_write_u32(kTable + 116, kEntries);
        guest_write_u32(kTable + 120, kMap);
        guest_write_u16(kMap + 12 * zone, 3);
        guest_write_i16(kEntries + 16 * 3 + 12, start);
        for (size_t i = 0; i < list.size(); i++)
            guest_write_i16(kLists + 2 * (uint32_t)start + 2 * (uint32_t)i, list[i]);
        for (size_t i = 0; i < lights.size(); i++) {
            uint32_t at = kLights + 32 * (uint32_t)i;
            guest_write_u32(at, lights[i].record);
            for (int k = 0; k < 3; k++) {
                guest_write_f32(at + 4 + 4 * k, lights[i].spot[k]);
                guest_write_f32(at + 16 + 4 * k, lights[i].position[k]);
            }
            guest_write_f32(at + 28, lights[i].w);
        }
    }
    ~GuestCourse() { guest_runtime_state = saved; }
};

CourseHit ground_at(uint16_t zone, int16_t leaf, float g1, float g2)
{
    CourseHit h{};
    h.shade_a = g1;
    h.shade_b = g2;
    h.ny = 1;
    h.triangle = zone;
    h.leaf = leaf;
    return h;
}

/* colour x ((1 - (1 - g1) u) v g2 + (1 - v)) with u = 1 - a, v = 1 - k */
double shaded(double a, double k, double g1, double g2)
{
    double u = 1 - a, v = 1 - k;
    return (1 - (1 - g1) * u) * v * g2 + (1 - v);
}

void expect_directional(const SceneLights &got, const std::vector<uint8_t> &env, double g1, double g2,
                        const char *what)
{
    /* ambient (2760, 2764), diffuse (2740, 2748), specular (2752, 2756) */
    const double pairs[3][2] = {{0.3f, 0.7f}, {0.2f, 0.6f}, {0.1f, 0.9f}};
    ASSERT_EQ(got.light_count, 2) << what;
    const int records[2] = {0, 2};
    const float(*colours[3])[3] = {got.ambients, got.diffuses, got.speculars};
    for (int j = 0; j < 2; j++)
        for (int k = 0; k < 3; k++) {
            size_t at = 208 + 128 * (size_t)records[j];
            EXPECT_FLOAT_EQ(got.directions[j][k], get_f32(env, at + 4 * k)) << what;
            for (int c = 0; c < 3; c++) {
                double want = get_f32(env, at + 16 * (c + 1) + 4 * k) * shaded(pairs[c][0], pairs[c][1], g1, g2);
                if (c == 0 && j == 0)
                    want += kAddition[k];
                EXPECT_NEAR(colours[c][j][k], want, 2e-6) << what << " light " << j << " colour " << c;
            }
        }
    EXPECT_FLOAT_EQ(got.vertex_clamp, 0.5f * 255.0f / 128.0f) << what;
    EXPECT_EQ(got.local_lights, 0) << what;
    EXPECT_EQ(got.spec_scale, 0.0f) << what;
}

TEST(CrewLight, DirectionalLightsShadedByTheGround)
{
    std::vector<uint8_t> env = env_block();
    SceneLights out;
    CourseHit ground = ground_at(2, 0, 0.3f, 0.6f);
    /* no light table, and a table whose local lights are off */
    ASSERT_TRUE(figure_light_record(env.data(), env.size(), 0, &ground, 1, 2, 3, &out));
    expect_directional(out, env, 0.3, 0.6, "no table");
    GuestCourse course(4, {}, {});
    guest_write_u16(GuestCourse::kTable + 64, 0);
    ASSERT_TRUE(figure_light_record(env.data(), env.size(), GuestCourse::kTable, &ground, 1, 2, 3, &out));
    expect_directional(out, env, 0.3, 0.6, "local lights off");

    /* local lights on but no zone under the figure: shaded as g1 = 1, g2 = 0 */
    guest_write_u16(GuestCourse::kTable + 64, 1);
    struct {
        CourseHit ground;
        int16_t start;
        uint32_t lists;
        const char *what;
    } cases[] = {
        {ground_at(2, -1, 0.3f, 0.6f), 5, GuestCourse::kLists, "ground without a zone"},
        {ground_at(2, 0, 0.3f, 0.6f), -1, GuestCourse::kLists, "zone entry without a list"},
        {ground_at(2, 0, 0.3f, 0.6f), 0, 0, "list address 0"},
    };
    for (const auto &c : cases) {
        guest_write_i16(GuestCourse::kEntries + 16 * 3 + 12, c.start);
        guest_write_u32(GuestCourse::kTable + 108, c.lists);
        ASSERT_TRUE(figure_light_record(env.data(), env.size(), GuestCourse::kTable, &c.ground, 1, 2, 3, &out));
        expect_directional(out, env, 1.0, 0.0, c.what);
    }

    /* no enabled light and no local light: one all-zero light carrying the addition */
    memset(env.data() + 16, 0, 4);
    ASSERT_TRUE(figure_light_record(env.data(), env.size(), 0, &ground, 1, 2, 3, &out));
    ASSERT_EQ(out.light_count, 1);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(out.directions[0][k], 0.0f);
        EXPECT_EQ(out.diffuses[0][k], 0.0f);
        EXPECT_EQ(out.speculars[0][k], 0.0f);
        EXPECT_FLOAT_EQ(out.ambients[0][k], kAddition[k]);
    }
}

/* Twelve lights listed in the zone: only the first nine are candidates,
 * the four strongest of them lit, each colour times its weight. */
TEST(CrewLight, ZoneListOfTwelveGivesFourOfNine)
{
    std::vector<uint8_t> env = env_block();
    std::vector<LocalLight> lights;
    std::vector<int16_t> list;
    for (int i = 0; i < 12; i++) {
        Record r;
        for (int k = 0; k < 3; k++) {
            r.ambient[k] = 0.01f * float(i + 1) + 0.001f * float(k);
            r.diffuse[k] = 0.5f + 0.01f * float(i);
            r.specular[k] = 0.25f + 0.02f * float(k);
        }
        r.k0 = 1;
        r.k1 = 1; /* weight 1 / (1 + d) */
        set_record(env, 4 + i, r);
        /* nearer with each index: the last three would be the strongest */
        lights.push_back({uint32_t(4 + i), {0, 0, 0}, {float(12 - i), 0, 0}, 1});
        list.push_back((int16_t)i);
    }
    GuestCourse course(12, lights, list);
    CourseHit ground = ground_at(2, 0, 0.3f, 0.6f);
    SceneLights out;
    ASSERT_TRUE(figure_light_record(env.data(), env.size(), GuestCourse::kTable, &ground, 0, 0, 0, &out));
    ASSERT_EQ(out.light_count, 4);
    const int want[4] = {8, 7, 6, 5};
    for (int j = 0; j < 4; j++) {
        int i = want[j];
        double w = 1.0 / (1.0 + (12 - i));
        size_t at = 208 + 128 * (size_t)(4 + i);
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(out.directions[j][k], k == 0 ? 1.0f : 0.0f);
            double ambient = get_f32(env, at + 16 + 4 * k) * w + (j == 0 ? kAddition[k] : 0.0);
            EXPECT_NEAR(out.ambients[j][k], ambient, 1e-6) << j;
            EXPECT_NEAR(out.diffuses[j][k], get_f32(env, at + 32 + 4 * k) * w, 1e-6) << j;
            EXPECT_NEAR(out.speculars[j][k], get_f32(env, at + 48 + 4 * k) * w, 1e-6) << j;
        }
    }
    EXPECT_EQ(out.local_lights, 0);
    EXPECT_FLOAT_EQ(out.vertex_clamp, 0.5f * 255.0f / 128.0f);
}

/* Spots, directions and the weights' order: a cone of exactly 180 is no
 * spot; a spot lights by its cosine to the exponent, or not outside its
 * cone; a light whose word at 28 is 0 shines from its direction at
 * weight 1; equal weights keep their order. */
TEST(CrewLight, SpotsAndDirectionalLocals)
{
    std::vector<uint8_t> env = env_block();
    Record wide, spot, flat;
    for (int k = 0; k < 3; k++) {
        wide.ambient[k] = wide.diffuse[k] = wide.specular[k] = 1.0f;
        spot.ambient[k] = spot.diffuse[k] = spot.specular[k] = 1.0f;
        flat.ambient[k] = flat.diffuse[k] = flat.specular[k] = 0.5f;
    }
    wide.k2 = 1.0f; /* 1 / (1 + d^2) */
    spot.k2 = 1.0f;
    spot.cone = 60.0f;
    spot.exponent = 2.0f;
    set_record(env, 4, wide);
    set_record(env, 5, spot);
    set_record(env, 6, flat);
    /* the figure at the origin */
    std::vector<LocalLight> lights = {
        {4, {0, -1, 0}, {0, 2, 0}, 1},                   /* cone 180, the axis ignored: 1 / (1 + 4) */
        {5, {0, -1, 0}, {0, 0, 2}, 1},                   /* a spot facing away (cos 0): weight 0 */
        {5, {0, 0.6f, 0.8f}, {0, 0.6f, 0.8f}, 1},        /* on its axis: 1 / (1 + 1) x 1^2 */
        {5, {0.91651514f, 0, 0.4f}, {0, 0.6f, 0.8f}, 1}, /* cos 0.32, below cos 60: weight 0 */
        {6, {0, 0, 0}, {0.6f, 0.8f, 0}, 0},              /* a direction, weight 1 */
        {6, {0, 0, 0}, {0.8f, 0.6f, 0}, 0},              /* the same weight: after the one before */
    };
    GuestCourse course(6, lights, {0, 1, 2, 3, 4, 5});
    CourseHit ground = ground_at(2, 0, 0.3f, 0.6f);
    SceneLights out;
    ASSERT_TRUE(figure_light_record(env.data(), env.size(), GuestCourse::kTable, &ground, 0, 0, 0, &out));
    ASSERT_EQ(out.light_count, 4);
    const float dirs[4][3] = {{0.6f, 0.8f, 0}, {0.8f, 0.6f, 0}, {0, 0.6f, 0.8f}, {0, 1, 0}};
    const double colour[4] = {0.5, 0.5, 0.5, 0.2};
    for (int j = 0; j < 4; j++)
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(out.directions[j][k], dirs[j][k], 1e-6) << j;
            EXPECT_NEAR(out.diffuses[j][k], colour[j], 1e-6) << j;
        }
}

/* The game's record index is unbounded: a light whose record runs past
 * the block is no candidate (the others still light); 27 is the last
 * that fits in 3,840 bytes. */
TEST(CrewLight, RecordOutsideTheBlockIsLeftOut)
{
    for (size_t size : {size_t(3840), size_t(6132)}) {
        std::vector<uint8_t> env = env_block(size);
        Record r;
        for (int k = 0; k < 3; k++)
            r.ambient[k] = r.diffuse[k] = r.specular[k] = 0.25f;
        set_record(env, 27, r);
        std::vector<LocalLight> lights = {
            {28, {0, 0, 0}, {0, 1, 0}, 0},
            {0xFFFFFFFFu, {0, 0, 0}, {0, 1, 0}, 0},
            {0x02000000u, {0, 0, 0}, {0, 1, 0}, 0},
            {27, {0, 0, 0}, {1, 0, 0}, 0},
        };
        GuestCourse course(4, lights, {0, 1, 2, 3});
        CourseHit ground = ground_at(2, 0, 0.3f, 0.6f);
        SceneLights out;
        ASSERT_TRUE(figure_light_record(env.data(), env.size(), GuestCourse::kTable, &ground, 0, 0, 0, &out));
        int fits_28 = size >= 208 + 128 * 28 + 112;
        ASSERT_EQ(out.light_count, 1 + fits_28) << size;
        int last = out.light_count - 1;
        EXPECT_FLOAT_EQ(out.directions[last][0], 1.0f) << size;
        EXPECT_FLOAT_EQ(out.diffuses[last][0], 0.25f) << size;
    }
    /* a negative list index reads the table's own masked words, no crash */
    std::vector<uint8_t> env = env_block();
    GuestCourse course(3, {}, {-1, -32768, 7});
    CourseHit ground = ground_at(2, 0, 0.3f, 0.6f);
    SceneLights out;
    EXPECT_TRUE(figure_light_record(env.data(), env.size(), GuestCourse::kTable, &ground, 0, 0, 0, &out));
    EXPECT_GE(out.light_count, 1);
}

TEST(CrewLight, ShortOrForeignBlockGivesNothing)
{
    CourseHit ground = ground_at(2, 0, 0.3f, 0.6f);
    SceneLights out;
    std::vector<uint8_t> env = env_block(3839);
    memset(&out, 0x5A, sizeof out);
    EXPECT_FALSE(figure_light_record(env.data(), env.size(), 0, &ground, 0, 0, 0, &out));
    SceneLights zero{};
    EXPECT_EQ(memcmp(&out, &zero, sizeof out), 0);
    env = env_block();
    env[0] = 'X';
    EXPECT_FALSE(figure_light_record(env.data(), env.size(), 0, &ground, 0, 0, 0, &out));
    EXPECT_FALSE(figure_light_record(nullptr, 6132, 0, &ground, 0, 0, 0, &out));
    float dir[3];
    EXPECT_FALSE(figure_shadow_direction(env.data(), 3839, dir));
}

/* Row vector p times the matrix. */
void apply(const float m[16], const double p[3], double out[3])
{
    for (int c = 0; c < 3; c++)
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

TEST(CrewLight, PlanarShadowMatrix)
{
    struct {
        float light[3], normal[3];
        double lx, lz;
    } cases[] = {
        {{3, -1, 4}, {0, 1, 0}, 0.9, 1.2},      /* long: cut to length 1.5 */
        {{0.6f, -1, 0.8f}, {0, 1, 0}, 0.6, 0.8}, /* short: as it is */
        {{1.5f, -1, 0}, {0, 1, 0}, 1.5, 0},      /* exactly 1.5: cut, the same */
        {{0.5f, -1, 0.25f}, {0.6f, 0.8f, 0}, 0.5, 0.25},
        {{0.5f, -1, 0.25f}, {1, 0, 0}, 0.5, 0.25}, /* vertical ground: no height term */
    };
    for (const auto &c : cases) {
        float m[16];
        figure_planar_shadow_matrix(c.light[0], c.light[1], c.light[2], c.normal[0], c.normal[1], c.normal[2], m);
        double s = c.normal[1] != 0 ? -(c.lz * c.normal[2] + c.lx * c.normal[0]) / c.normal[1] : 0.0;
        const double p[3] = {0.5, 2.0, -1.0};
        double got[3];
        apply(m, p, got);
        EXPECT_NEAR(got[0], 0.5 + 2.0 * c.lx, 1e-6);
        EXPECT_NEAR(got[1], 2.0 * s, 1e-6);
        EXPECT_NEAR(got[2], -1.0 + 2.0 * c.lz, 1e-6);
        const int zero[] = {1, 2, 3, 7, 8, 9, 11, 12, 13, 14};
        for (int i : zero)
            EXPECT_EQ(m[i], 0.0f) << i;
        EXPECT_EQ(m[0], 1.0f);
        EXPECT_EQ(m[10], 1.0f);
        EXPECT_EQ(m[15], 1.0f);
    }
}

TEST(CrewLight, ShadowDirectionFromTheSunAngles)
{
    std::vector<uint8_t> env = env_block();
    const float angles[][3] = {{30, 45, 2}, {-10, 200, 1.5f}, {90, 0, 1}, {0, -90, 3}};
    for (const auto &a : angles) {
        put_f32(env, 2672, a[0]);
        put_f32(env, 2676, a[1]);
        put_f32(env, 2680, a[2]);
        float got[3];
        ASSERT_TRUE(figure_shadow_direction(env.data(), env.size(), got));
        double e = -a[0] * kDeg, z = -a[1] * kDeg, l = a[2];
        EXPECT_NEAR(got[0], std::sin(z) * std::cos(e) * l, 2e-6);
        EXPECT_NEAR(got[1], -std::sin(e) * l, 2e-6);
        EXPECT_NEAR(got[2], std::cos(z) * std::cos(e) * l, 2e-6);
    }
}

/* A prop's draw: the figure's 3x3 and translation followed by the bone's
 * column-major matrix; every other field copied. */
TEST(CrewLight, AttachDrawComposesTheBone)
{
    ModelDraw figure;
    memset(&figure, 0, sizeof figure);
    const float rot[9] = {0.8f, 0, 0.6f, 0, 0.94f, 0, -0.6f, 0, 0.8f};
    memcpy(figure.rot, rot, sizeof rot);
    figure.pos[0] = 10;
    figure.pos[1] = -2;
    figure.pos[2] = 5;
    figure.focal_x = 280;
    figure.depth_offset = 0.01f;
    figure.shadow = 1;
    static const float palette[16 * 20] = {};
    figure.palette = palette;
    /* a turn about x by 90 degrees and a translation (1, 2, 3) */
    const float bone[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 1, 2, 3, 1};
    ModelDraw out;
    figure_attach_draw(&out, &figure, bone);
    for (int i = 0; i < 3; i++) {
        for (int c = 0; c < 3; c++) {
            double want = 0;
            for (int k = 0; k < 3; k++)
                want += (double)rot[3 * i + k] * bone[4 * c + k];
            EXPECT_NEAR(out.rot[3 * i + c], want, 1e-6);
        }
        double t = figure.pos[i];
        for (int k = 0; k < 3; k++)
            t += (double)rot[3 * i + k] * bone[12 + k];
        EXPECT_NEAR(out.pos[i], t, 1e-6);
    }
    ModelDraw rest = out;
    memcpy(rest.rot, figure.rot, sizeof rest.rot);
    memcpy(rest.pos, figure.pos, sizeof rest.pos);
    EXPECT_EQ(memcmp(&rest, &figure, sizeof rest), 0);
}

/* Each call puts the caller's rounding mode back. */
TEST(CrewLight, CallerRoundingModeKept)
{
    std::vector<uint8_t> env = env_block();
    CourseHit ground = ground_at(2, 0, 0.3f, 0.6f);
    for (int mode : {FE_TONEAREST, FE_UPWARD}) {
        ASSERT_EQ(fesetround(mode), 0);
        SceneLights out;
        float m[16], dir[3];
        figure_light_record(env.data(), env.size(), 0, &ground, 0, 0, 0, &out);
        EXPECT_EQ(fegetround(), mode);
        figure_planar_shadow_matrix(3, -1, 4, 0, 1, 0, m);
        EXPECT_EQ(fegetround(), mode);
        figure_shadow_direction(env.data(), env.size(), dir);
        EXPECT_EQ(fegetround(), mode);
    }
    fesetround(FE_TONEAREST);
}

} // namespace
