/* The light set of a point on a course: local lights of its triangle's
 * light group, or the course's directional lights scaled by the shade
 * values. Expected values are worked out in double. */
#include "render/view/view.h"

#include "tests/render/view/view_test_lights.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

namespace {

// Checks which lights a point on a course gets and how strong they come out. lit_course builds a
// course in memory from an environment block, local lights and group lists; the tests then query
// it through view_course_lights, its _ex form with shadow lights, or the shadow entry point.
// Directional results are compared in expect_directional, which scales the block's colours by
// shade_factor, while the group tests work out distance weights themselves. The last test feeds in
// damaged courses and wants a refusal with zeroed output.
const float kGlobal[3] = {0.05f, 0.06f, 0.07f};
const float kOrigin[3] = {0, 0, 0};

// Blends between k and full strength: sa = sb = 1 gives exactly 1, and sb = 0 leaves k. With a =
// 0.3, k = 0.7, sa = 0.3 and sb = 0.6 it is 0.7 + 0.51 * 0.3 * 0.6 = 0.7918.
double shade_factor(double a, double k, double sa, double sb)
{
    return k + (1 - (1 - a) * (1 - sa)) * (1 - k) * sb;
}

void expect_directional(const SceneLights &got, const FixtureEnv0 &env, double sa, double sb, const char *what)
{
    // An (a, k) pair for each colour. The float literals widened to double carry the same rounding
    // as values stored as floats.
    const double pairs[3][2] = {{0.3f, 0.7f}, {0.2f, 0.6f}, {0.1f, 0.9f}}; /* ambient, diffuse, specular */
    // A failed ASSERT leaves this helper before the arrays are compared, but the calling test goes
    // on.
    ASSERT_EQ(got.light_count, 2) << what;
    EXPECT_EQ(got.local_lights, 0) << what;
    // Output light j comes from block record records[j], so record 2 moves up into slot 1.
    const int records[2] = {0, 2};
    for (int j = 0; j < 2; j++) {
        // Ordered like a block record, with the direction first and then ambient, diffuse and
        // specular; that is why colour c sits at index c + 1 on both sides.
        const float(*g[4])[3] = {got.directions, got.ambients, got.diffuses, got.speculars};
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(g[0][j][k], env.lights[records[j]][0][k]) << what;
            for (int c = 0; c < 3; c++) {
                double want = env.lights[records[j]][c + 1][k] * shade_factor(pairs[c][0], pairs[c][1], sa, sb);
                // The global ambient goes into the first light's ambient alone, and is added after
                // the shade scaling, so it is not dimmed itself.
                if (c == 0 && j == 0)
                    want += kGlobal[k];
                EXPECT_NEAR(g[c + 1][j][k], want, 1e-6) << what << " light " << j << " colour " << c;
            }
        }
    }
    EXPECT_NEAR(got.vertex_clamp, 0.5 * 255 / 128, 1e-6) << what;
}

TEST(ViewCourseLights, DirectionalLightsWithoutGroups)
{
    FixtureEnv0 env = directional_env();
    LitCourse c = lit_course(env, {}, {}, {}, 0, 0, {}, kGlobal);
    SceneLights out;
    ASSERT_TRUE(view_course_lights(&c.view, 0, kOrigin, 1, 1, nullptr, 0, &out));
    expect_directional(out, env, 1, 1, "unscaled");
    // Both shade values lie strictly between 0 and 1, so a mix-up of the two or a skipped term
    // changes the result; at 1 and 1 it would not show.
    ASSERT_TRUE(view_course_lights(&c.view, 1, kOrigin, 0.3f, 0.6f, nullptr, 0, &out));
    expect_directional(out, env, 0.3f, 0.6f, "scaled");
}

/* On a course with groups a point on an ungrouped triangle gets the
 * course's k: its shade values count as 0. */
TEST(ViewCourseLights, UngroupedTriangleOnAGroupedCourse)
{
    FixtureEnv0 env = directional_env();
    // The -1 leaves triangle 0 without a group although the course has one.
    LitCourse c = lit_course(env, {}, {}, {}, 1, 1, {-1, 0, 0, 0}, kGlobal);
    SceneLights out;
    // Shade values of 1 are passed on purpose: if they were used, the factors would be 1 instead
    // of k.
    ASSERT_TRUE(view_course_lights(&c.view, 0, kOrigin, 1, 1, nullptr, 0, &out));
    expect_directional(out, env, 0, 0, "ungrouped");
    /* no triangle: no group either */
    ASSERT_TRUE(view_course_lights(&c.view, -1, kOrigin, 1, 1, nullptr, 0, &out));
    expect_directional(out, env, 0, 0, "no triangle");
}

/* Twelve lights in the group: the first nine are weighed, the four
 * strongest kept strongest first; a spot light outside its cone weighs 0. */
TEST(ViewCourseLights, GroupKeepsTheFourStrongestOfNine)
{
    FixtureEnv0 env = directional_env();
    // Without directional records the result can come from the group alone.
    env.flags = 0;
    std::vector<RecordExtra> extras(12);
    std::vector<Local> locals(12);
    // Lights 9 to 11 have the smallest c0 and would outweigh the others if they were looked at, so
    // their absence shows the cut after nine.
    const double c0[12] = {4, 2, 8, 1.5, 16, 3, 0.5, 5, 6, 0.1, 0.1, 0.1};
    for (int i = 0; i < 12; i++) {
        extras[i].c0 = (float)c0[i];
        extras[i].c1 = 0.25f;
        extras[i].shadow[0] = 0.2f * float(i);
        extras[i].strength = 0.5f;
        float angle = 0.5f * float(i);
        locals[i] = {(uint32_t)i, {0, 1, 0}, {2 * cosf(angle), 1, 2 * sinf(angle)}, 1};
    }
    /* light 6 (the strongest by attenuation) is a spot pointing away */
    extras[6].cone = 30;
    extras[6].exponent = 2;
    locals[6].axis[1] = -1;
    std::vector<int16_t> list = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    LitCourse c = lit_course(env, extras, locals, list, 12, 1, {0, 0, 0, 0}, kGlobal);
    SceneLights out;
    ShadowLights shadow;
    // Off the centre of the ring of lights, so that the distances differ from light to light.
    const float pos[3] = {0.5f, 0, 0.25f};
    // The shade values are 0 here, yet the expected colours below are not dimmed: local lights do
    // not take them.
    ASSERT_TRUE(view_course_lights_ex(&c.view, 1, pos, 0, 0, nullptr, 0, &out, &shadow));
    EXPECT_EQ(out.local_lights, 1);
    ASSERT_EQ(out.light_count, 4);
    EXPECT_EQ(shadow.light_count, 4);
    // The weights are about 0.50, 0.41, 0.28 and 0.22; the next one, light 7, has 0.18. Unspotted,
    // light 6 would lead with 0.86.
    const int kept[4] = {3, 1, 5, 0}; /* weights 1/(c0 + dist/4), light 6 0 */
    for (int j = 0; j < 4; j++) {
        int i = kept[j];
        double d[3] = {locals[i].position[0] - pos[0], locals[i].position[1] - pos[1], locals[i].position[2] - pos[2]};
        double dist = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double weight = 1.0 / (c0[i] + 0.25 * dist);
        for (int k = 0; k < 3; k++) {
            // Directions run from the point to the light, at unit length.
            EXPECT_NEAR(out.directions[j][k], d[k] / dist, 1e-5) << j;
            double ambient = weight * (0.5 + 0.01 * i) + (j == 0 ? kGlobal[k] : 0.0);
            EXPECT_NEAR(out.ambients[j][k], ambient, 1e-5) << j;
            EXPECT_NEAR(out.diffuses[j][k], weight * (0.25 + 0.01 * i), 1e-5) << j;
            // The shadow offset points the other way, away from the light, with a fixed length of
            // 2.5.
            EXPECT_NEAR(shadow.lights[j].offset[k], -d[k] / dist * 2.5, 1e-5) << j;
        }
        // Shadow colours are divided by the light level 0.5: light 3 stores 0.6 and gives 1.2.
        EXPECT_NEAR(shadow.lights[j].colour[0], 0.2 * i / 0.5, 1e-5) << j;
        EXPECT_NEAR(shadow.lights[j].strength, weight * 0.5, 1e-6) << j;
    }
}

/* With fewer than four others, the spot light outside its cone stays, black;
 * an infinite light (w = 0) has weight 1 and points along its position;
 * a course without a light level keeps its shadow colours. */
TEST(ViewCourseLights, SmallGroupKeepsEveryLight)
{
    FixtureEnv0 env = directional_env();
    env.level_l = 0;
    std::vector<RecordExtra> extras(3);
    extras[0].c0 = 4;
    extras[1].cone = 10;
    extras[1].shadow[2] = 0.75f;
    extras[2].shadow[1] = 0.4f;
    extras[2].strength = 0.5f;
    // Light 0 is 2 away with c0 = 4 and no distance term, hence 1/4. Light 1's axis is at right
    // angles to the line to the point. Light 2's position already has length 1, so it serves as
    // the direction unchanged.
    std::vector<Local> locals = {{0, {0, 1, 0}, {0, 2, 0}, 1}, {1, {1, 0, 0}, {0, 3, 0}, 1}, {2, {0, 0, 0}, {0.6f, 0.8f, 0}, 0}};
    LitCourse c = lit_course(env, extras, locals, {0, 1, 2}, 3, 1, {0, 0, 0, 0}, kGlobal);
    SceneLights out;
    ShadowLights shadow;
    ASSERT_TRUE(view_course_lights_ex(&c.view, 0, kOrigin, 1, 1, nullptr, 0, &out, &shadow));
    ASSERT_EQ(out.light_count, 3);
    /* weights: infinite 1, light 0 1/4, the spot 0 */
    EXPECT_FLOAT_EQ(out.directions[0][0], 0.6f);
    EXPECT_NEAR(out.ambients[0][0], 0.5 + 0.02 + kGlobal[0], 1e-6);
    EXPECT_NEAR(shadow.lights[0].colour[1], 0.4, 1e-6);
    EXPECT_NEAR(shadow.lights[0].strength, 0.5, 1e-6);
    EXPECT_NEAR(out.ambients[1][0], 0.25 * 0.5, 1e-6);
    EXPECT_FLOAT_EQ(out.directions[2][1], 1.0f);
    EXPECT_EQ(out.ambients[2][0], 0.0f);
    EXPECT_EQ(out.diffuses[2][1], 0.0f);
    // A weight of 0 blackens the light's colours but leaves its shadow colour.
    EXPECT_NEAR(shadow.lights[2].colour[2], 0.75, 1e-6);
    // Unlike view_env_read_lights, which falls back to 255/128, a level of 0 gives a clamp of 0
    // here.
    EXPECT_EQ(out.vertex_clamp, 0.0f);

    /* the shadow entry point: the same shadows */
    ShadowLights only;
    // The fill makes unwritten bytes show up, since the comparison covers the whole struct, unused
    // light slots included.
    memset(&only, 0x41, sizeof only);
    ASSERT_TRUE(view_course_shadow_lights(&c.view, 0, kOrigin, nullptr, 0, &only));
    EXPECT_EQ(memcmp(&only, &shadow, sizeof only), 0);
}

/* No light at all: one black light with the global ambient. */
TEST(ViewCourseLights, NoLightsGiveOneBlackLight)
{
    FixtureEnv0 env = directional_env();
    env.flags = 0;
    LitCourse c = lit_course(env, {}, {}, {}, 0, 0, {}, kGlobal);
    SceneLights out;
    ASSERT_TRUE(view_course_lights(&c.view, 0, kOrigin, 1, 1, nullptr, 0, &out));
    EXPECT_EQ(out.light_count, 1);
    EXPECT_FLOAT_EQ(out.ambients[0][2], kGlobal[2]);
    EXPECT_EQ(out.diffuses[0][0], 0.0f);
    EXPECT_EQ(out.directions[0][1], 0.0f);
}

TEST(ViewCourseLights, AnOverrideBlockReplacesTheCourses)
{
    FixtureEnv0 env = directional_env();
    LitCourse c = lit_course(env, {}, {}, {}, 0, 0, {}, kGlobal);
    FixtureEnv0 other = directional_env();
    // Bit 0 alone keeps record 0, so a count of 1 tells this block from the course's own, which
    // gives two lights.
    other.flags = 0x1;
    std::vector<uint8_t> block = fixture_env0_block(other);
    SceneLights out;
    ASSERT_TRUE(view_course_lights(&c.view, 0, kOrigin, 1, 1, block.data(), block.size(), &out));
    EXPECT_EQ(out.light_count, 1);
    EXPECT_FLOAT_EQ(out.ambients[0][0], other.lights[0][1][0]); /* no global ambient in it */
    block[0] = 'X';
    EXPECT_FALSE(view_course_lights(&c.view, 0, kOrigin, 1, 1, block.data(), block.size(), &out));
    block[0] = 'E';
    // The block is intact again; the stated size of 3839 is what gets it refused.
    EXPECT_FALSE(view_course_lights(&c.view, 0, kOrigin, 1, 1, block.data(), 3839, &out));
}

/* Damaged courses give 0 and zeroed lights, and read nothing outside the file. */
TEST(ViewCourseLights, DamagedCoursesAreRefused)
{
    struct Case {
        const char *what;
        size_t env_size;
        std::vector<Local> locals;
        std::vector<int16_t> list;
        uint16_t per_group;
        // Replaces the list offset, which is counted from the start of the block at rnw4, not from
        // the start of the file.
        uint32_t lists_offset; /* 0: as written */
        bool list_at_end = false;
    } cases[] = {
        {"a block of 3839 bytes", 3839, {}, {}, 0, 0},
        {"a negative light index", 6132, {{0, {0, 1, 0}, {0, 1, 0}, 1}}, {0, -1}, 2, 0},
        {"a light record past the block", 6132, {{100, {0, 1, 0}, {0, 1, 0}, 1}}, {0}, 1, 0},
        {"a local light past the file", 6132, {{0, {0, 1, 0}, {0, 1, 0}, 1}}, {0, 30000}, 2, 0},
        {"a group list past the file", 6132, {{0, {0, 1, 0}, {0, 1, 0}, 1}}, {0}, 1, 0x7ffffff0u},
        {"a group list running off the file", 6132, {{0, {0, 1, 0}, {0, 1, 0}, 1}}, {0}, 9, 0, true},
    };
    for (const Case &k : cases) {
        FixtureEnv0 env = directional_env();
        env.size = k.env_size;
        LitCourse c = lit_course(env, std::vector<RecordExtra>(1), k.locals, k.list, k.per_group,
                                 k.per_group ? 1 : 0, {0, 0, 0, 0}, kGlobal);
        if (k.lists_offset) {
            // The header word at 220 is the little-endian offset of that block. The cast on the
            // top byte keeps the shift out of the sign bit.
            uint32_t rnw4 = c.image[220] | c.image[221] << 8 | c.image[222] << 16 | (uint32_t)c.image[223] << 24;
            memcpy(c.image.data() + rnw4 + 108, &k.lists_offset, 4);
        }
        if (k.list_at_end) {
            /* the group's nine entries would run 16 bytes past the file */
            uint32_t rnw4 = c.image[220] | c.image[221] << 8 | c.image[222] << 16 | (uint32_t)c.image[223] << 24;
            // The list starts two bytes before the end of the file: its first 16-bit entry fits,
            // and the other eight do not.
            uint32_t at = (uint32_t)c.image.size() - 2 - rnw4;
            memcpy(c.image.data() + rnw4 + 108, &at, 4);
        }
        SceneLights out;
        ShadowLights shadow;
        // Filled with junk, so the zeros checked below must have been written by the refused call.
        memset(&out, 0x41, sizeof out);
        memset(&shadow, 0x41, sizeof shadow);
        EXPECT_FALSE(view_course_lights_ex(&c.view, 0, kOrigin, 1, 1, nullptr, 0, &out, &shadow)) << k.what;
        SceneLights zero_lights;
        ShadowLights zero_shadow;
        memset(&zero_lights, 0, sizeof zero_lights);
        memset(&zero_shadow, 0, sizeof zero_shadow);
        EXPECT_EQ(memcmp(&out, &zero_lights, sizeof out), 0) << k.what;
        EXPECT_EQ(memcmp(&shadow, &zero_shadow, sizeof shadow), 0) << k.what;
    }
    SceneLights out;
    EXPECT_FALSE(view_course_lights(nullptr, 0, kOrigin, 1, 1, nullptr, 0, &out));
    // A view with no course loaded is refused in the same way as a null one.
    RunwayView empty = {};
    EXPECT_FALSE(view_course_lights(&empty, 0, kOrigin, 1, 1, nullptr, 0, &out));
}

} // namespace
