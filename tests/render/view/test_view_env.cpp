/* The course environment values a scene keeps, from blocks written by the
 * fixture writer and by a writer of the tests' own; expected values are
 * worked out in double from the block's values. */
#include "render/view/view.h"

#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_course_env.h"
#include "tools/fixture/fixture_model.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Checks what the environment readers take from a course's block into a CourseScene. Most tests
// fill a FixtureEnv0, turn it into a course image with course, run the readers through read_all
// and compare the scene with values recomputed by q7 and level_fraction. Others cut the block
// short or break its offset or magic, and expect the scene to stay as it was, apart from the
// fields the light reader clears. One test reads a block written by a separate Python script. The
// sheen tests build their own image with models, because that reader allocates models that must be
// freed.
const float kNaN = NAN, kInf = INFINITY;

std::vector<uint8_t> course(const FixtureEnv0 &env)
{
    return fixture_course_with_env0(fixture_env0_block(env));
}

// Runs five readers on a zeroed scene, so a value that was not read compares as 0. The sheen
// reader is left out since its models would need freeing.
CourseScene read_all(const std::vector<uint8_t> &image)
{
    CourseScene scene;
    memset(&scene, 0, sizeof scene);
    view_env_read_lights(image.data(), image.size(), &scene);
    view_env_read_fog(image.data(), image.size(), &scene);
    view_env_read_car_light(image.data(), image.size(), &scene);
    view_env_read_sun(image.data(), image.size(), &scene);
    view_env_read_load_values(image.data(), image.size(), &scene);
    return scene;
}

/* q7 of the block's light level, as the console quantises it */
double q7(double x)
{
    // Truncates, then clamps to a byte: 0.75 gives 96, and 3.0 gives 384, cut to 255. A NaN passes
    // through both comparisons, so callers must not hand one in.
    double v = trunc(x * 128.0);
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Clamps to 0..1 and rounds down to a 255th: 0.5 becomes 127/255, about 0.498, not 0.5. NaN is not
// caught here either; callers put 0 in its place.
double level_fraction(double x)
{
    double c = x < 0 ? 0 : (x > 1 ? 1 : x);
    return trunc(c * 255.0) / 255.0;
}

// Makes each light value spell its own place: 312 is record 3, vector 1, component 2. A swapped
// record or column then shows in the number itself.
FixtureEnv0 two_lights()
{
    FixtureEnv0 env;
    env.flags = 0x0a; /* records 1 and 3 */
    env.level_l = 0.75f;
    for (int r = 0; r < 4; r++)
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 3; k++)
                env.lights[r][j][k] = float(r * 100 + j * 10 + k);
    // Eight different multiples of 0.125, exact in float, so a factor read from the wrong offset
    // cannot match by chance.
    for (int k = 0; k < 8; k++)
        env.shade[k] = 0.125f * float(k + 1);
    return env;
}

TEST(ViewEnv, LightsTakeThePresentRecordsInOrder)
{
    CourseScene scene = read_all(course(two_lights()));
    const SceneLights &l = scene.course_lights;
    ASSERT_EQ(l.light_count, 2);
    // The order matches the second index of env.lights, so one j addresses the same vector on both
    // sides.
    float (*const got[4])[3] = {(float (*)[3])l.directions, (float (*)[3])l.ambients, (float (*)[3])l.diffuses,
                                (float (*)[3])l.speculars};
    for (int j = 0; j < 4; j++)
        for (int k = 0; k < 3; k++) {
            // Records 1 and 3 are packed into lights 0 and 1 with no gap for the absent ones.
            EXPECT_FLOAT_EQ(got[j][0][k], float(100 + j * 10 + k));
            EXPECT_FLOAT_EQ(got[j][1][k], float(300 + j * 10 + k));
            // The slot after the last light stays zero.
            EXPECT_FLOAT_EQ(got[j][2][k], 0.0f);
        }
    EXPECT_NEAR(l.vertex_clamp, 0.75 * 255.0 / 128.0, 1e-5);
    /* 1 - f at 2760, 2764, 2740, 2748, 2752, 2756 (shade[k] is at 2736 + 4k) */
    const int order[6] = {6, 7, 1, 3, 4, 5};
    // For i = 0 the source is shade[6] = 0.875, so the factor is 0.125.
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(scene.shade_factors[i], 1.0 - 0.125 * (order[i] + 1), 1e-6) << i;
}

TEST(ViewEnv, VertexClampFallsBackToOneWithoutALightLevel)
{
    // A level that is 0, negative or NaN counts as 1, which gives 255/128, about 1.99.
    for (float level : {0.0f, -2.0f, kNaN}) {
        FixtureEnv0 env = two_lights();
        env.level_l = level;
        CourseScene scene = read_all(course(env));
        EXPECT_NEAR(scene.course_lights.vertex_clamp, 255.0 / 128.0, 1e-6) << level;
    }
}

/* The readers' minimum block sizes: one byte short and nothing is read;
 * the light reader clears what it held even then. */
TEST(ViewEnv, ShortBlocksAreNotRead)
{
    FixtureEnv0 env = two_lights();
    // The last shade value lies at 2764 to 2767, so the light reader needs 2768 bytes.
    env.size = 2767;
    std::vector<uint8_t> image = course(env);
    CourseScene scene;
    // A non-zero fill, so that the zeros below prove the reader cleared its fields rather than
    // found them clear.
    memset(&scene, 0x41, sizeof scene);
    view_env_read_lights(image.data(), image.size(), &scene);
    EXPECT_EQ(scene.course_lights.light_count, 0);
    for (float f : scene.shade_factors)
        EXPECT_EQ(f, 0.0f);
    env.size = 2768;
    image = course(env);
    view_env_read_lights(image.data(), image.size(), &scene);
    EXPECT_EQ(scene.course_lights.light_count, 2);

    // Each size is one byte below what its reader needs; the loop tries it and then the size plus
    // one.
    struct Case {
        size_t size;
        void (*reader)(const uint8_t *, size_t, CourseScene *);
        const char *what;
    } cases[] = {{119, view_env_read_fog, "fog"},
                 {59, view_env_read_car_light, "car light"},
                 {2747, view_env_read_sun, "sun"},
                 {75, view_env_read_load_values, "load values"}};
    for (const Case &c : cases) {
        FixtureEnv0 short_env;
        short_env.size = c.size;
        std::vector<uint8_t> bytes = course(short_env);
        memset(&scene, 0x41, sizeof scene);
        CourseScene before = scene;
        c.reader(bytes.data(), bytes.size(), &scene);
        // Comparing the whole scene also catches a reader that writes some fields before it checks
        // the size.
        EXPECT_EQ(memcmp(&scene, &before, sizeof scene), 0) << c.what;
        short_env.size = c.size + 1;
        bytes = course(short_env);
        c.reader(bytes.data(), bytes.size(), &scene);
        // With the missing byte added the scene must change, which pins the limit from the other
        // side.
        EXPECT_NE(memcmp(&scene, &before, sizeof scene), 0) << c.what;
    }
}

TEST(ViewEnv, ABlockThatIsNotThereIsNotRead)
{
    std::vector<uint8_t> good = course(FixtureEnv0());
    std::vector<uint8_t> no_offset = good, past_end = good, wrong_magic = good;
    // The header word at 128 holds the block's offset, and 0 means there is no block.
    memset(no_offset.data() + 128, 0, 4);
    no_offset[256] = 'X';
    // Changes the offset from 256 (0x100) to 0x7f00 = 32512, beyond the end of the image.
    past_end[128 + 1] = 0x7f;
    // The fourth byte of the magic differs, so a check of the first three would let this block
    // through.
    wrong_magic[256 + 3] = '1';
    // The offset word takes bytes 128 to 131; with 131 bytes its last one is cut off.
    std::vector<uint8_t> header_only(good.begin(), good.begin() + 131);
    const std::vector<uint8_t> *images[] = {&no_offset, &past_end, &wrong_magic, &header_only};
    for (const std::vector<uint8_t> *image : images) {
        CourseScene scene;
        memset(&scene, 0x41, sizeof scene);
        scene.course_lights.light_count = 0;
        memset(scene.shade_factors, 0, sizeof scene.shade_factors);
        // The light reader clears its fields even when it finds no block. Zeroing them beforehand
        // lets one comparison cover all five readers, while the remaining fields keep the 0x41
        // fill.
        memset(&scene.course_lights, 0, sizeof scene.course_lights);
        CourseScene before = scene;
        view_env_read_lights(image->data(), image->size(), &scene);
        view_env_read_fog(image->data(), image->size(), &scene);
        view_env_read_car_light(image->data(), image->size(), &scene);
        view_env_read_sun(image->data(), image->size(), &scene);
        view_env_read_load_values(image->data(), image->size(), &scene);
        EXPECT_EQ(memcmp(&scene, &before, sizeof scene), 0) << image - &no_offset;
    }
    CourseScene scene = {};
    // A null image with a non-zero size, and then a null scene, must both return without being
    // touched.
    view_env_read_fog(nullptr, 4096, &scene);
    view_env_read_sun(good.data(), good.size(), nullptr);
    EXPECT_EQ(scene.fog_on, 0);
}

TEST(ViewEnv, FogColourIsALevelOfTheLightLevels)
{
    // The divisor is L * M. In the first case that is 2 * 0.25 = 0.5, so a colour of 0.25 becomes
    // 0.5, then 127/255, and is stored doubled as about 0.996.
    struct Case {
        float l, m, colour[3];
        double divisor;
    } cases[] = {
        {2.0f, 0.25f, {0.25f, 0.3f, 0.7f}, 0.5},
        {1.0f, 1.0f, {0.5f, 1.5f, -0.5f}, 1.0},
        {0.0f, 3.0f, {0.2f, 0.4f, 0.6f}, 1.0},   /* L·M not above 0: 1 */
        {kNaN, 1.0f, {0.2f, 0.4f, 0.6f}, 1.0},
        {1.0f, 1.0f, {kNaN, kInf, -kInf}, 1.0}, /* NaN gives 0, infinities saturate */
    };
    for (const Case &c : cases) {
        FixtureEnv0 env;
        env.level_l = c.l;
        env.level_m = c.m;
        memcpy(env.fog_colour, c.colour, sizeof env.fog_colour);
        env.fog_start = 40.0f;
        env.fog_floor = -3.5f;
        CourseScene scene = read_all(course(env));
        EXPECT_EQ(scene.fog_on, 1);
        EXPECT_FLOAT_EQ(scene.fog_start, 40.0f);
        EXPECT_FLOAT_EQ(scene.fog_floor, -3.5f);
        for (int k = 0; k < 3; k++) {
            // NaN is replaced before level_fraction, which would pass it on. Infinities can go in,
            // as its clamp turns them into 1 and 0.
            double x = isnan(c.colour[k]) ? 0.0 : double(c.colour[k]) / c.divisor;
            EXPECT_NEAR(scene.fog_colour[k], level_fraction(x) * 2.0, 1e-6) << c.l << " " << k;
        }
    }
}

TEST(ViewEnv, CarLightFollowsTheQuantisedLightLevel)
{
    // For k1 = 2, k2 = 3 and L = 0.5 the plain pair is 3 and 6; q7 gives 64, so the lit pair is
    // half of that, 1.5 and 3.
    struct Case {
        float k1, k2, l;
        bool read;
    } cases[] = {
        {2.0f, 3.0f, 0.5f, true},  {0.5f, 1.5f, 1.0f, true}, {2.0f, 3.0f, 3.0f, true}, /* 255, not 384 */
        {2.0f, 3.0f, 1e30f, true}, {2.0f, 3.0f, -1.0f, true},
        {kNaN, 3.0f, 0.5f, false}, {2.0f, kNaN, 0.5f, false}, {2.0f, 3.0f, kNaN, false},
        {2.0f, 3.0f, kInf, false},
    };
    for (const Case &c : cases) {
        FixtureEnv0 env;
        env.car_light_k1 = c.k1;
        env.car_light_k2 = c.k2;
        env.level_l = c.l;
        CourseScene scene = read_all(course(env));
        // One non-finite input zeroes all four results. A level of 1e30 is finite and saturates at
        // 255, while infinity is refused. The condition also keeps NaN away from q7.
        double k1 = c.read ? c.k1 : 0, k2 = c.read ? c.k2 : 0, q = c.read ? q7(c.l) : 0;
        EXPECT_NEAR(scene.car_light[0], k2, 1e-6) << c.l;
        EXPECT_NEAR(scene.car_light[1], k2 * k1, 1e-6) << c.l;
        EXPECT_NEAR(scene.car_light_lit[0], k2 * q / 128.0, 1e-5) << c.l;
        EXPECT_NEAR(scene.car_light_lit[1], k2 * k1 * q / 128.0, 1e-5) << c.l;
    }
    // Guards the helper itself: without its clamp the expected value for L = 3 would be 384.
    EXPECT_EQ(q7(3.0), 255.0);
}

// Leaves the light level to the caller, since it decides both whether there is a sun and how
// bright it is.
FixtureEnv0 sunny(float level)
{
    FixtureEnv0 env;
    env.level_l = level;
    const float colour[4] = {0.6f, 0.5f, 0.4f, 0.9f};
    memcpy(env.sun_colour, colour, sizeof colour);
    env.sun_angles[0] = 30.0f;
    env.sun_angles[1] = 45.0f;
    env.sun_intensity = 2.0f;
    env.shade[0] = 0.3f; /* 2736 */
    env.shade[2] = 0.7f; /* 2744 */
    return env;
}

TEST(ViewEnv, SunFromItsAnglesAndTheLightLevel)
{
    // The colour is divided by the level and multiplied by its quantised form, so the two cancel
    // until q7 saturates: 0.6 stays 0.6 at level 0.5, but falls to about 0.398 at level 3.
    for (float level : {0.5f, 1.0f, 3.0f, 1e30f}) {
        CourseScene scene = read_all(course(sunny(level)));
        ASSERT_EQ(scene.sun_on, 1) << level;
        double q = q7(level);
        const double colour[3] = {0.6f, 0.5f, 0.4f};
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(scene.sun_colour[k], colour[k] / level * q / 128.0, 1e-6) << level;
        EXPECT_FLOAT_EQ(scene.sun_alpha, 0.9f);
        EXPECT_FLOAT_EQ(scene.shade_pair[0], 0.3f);
        EXPECT_FLOAT_EQ(scene.shade_pair[1], 0.7f);
        // Both angles are in degrees and are negated. For 30 and 45 at intensity 2 the vector is
        // about (-1.22, 1, 1.22), whose length is the intensity.
        double a = -30.0 * 0.017453292, b = -45.0 * 0.017453292;
        EXPECT_NEAR(scene.sun_vector[0], sin(b) * cos(a) * 2.0, 1e-5);
        EXPECT_NEAR(scene.sun_vector[1], -sin(a) * 2.0, 1e-5);
        EXPECT_NEAR(scene.sun_vector[2], cos(b) * cos(a) * 2.0, 1e-5);
    }
    // The colour is divided by the level, so a level not above 0, NaN included, turns the sun off
    // and leaves its values at zero.
    for (float level : {0.0f, -1.0f, kNaN}) {
        CourseScene scene = read_all(course(sunny(level)));
        EXPECT_EQ(scene.sun_on, 0) << level;
        EXPECT_EQ(scene.sun_colour[0], 0.0f) << level;
        EXPECT_EQ(scene.sun_vector[1], 0.0f) << level;
    }
}

TEST(ViewEnv, ShadowDirectionTailAndCarLightLevelNeedTheirBytes)
{
    FixtureEnv0 env = sunny(1.0f);
    // Bit 11 enables the shadow direction; the block must also be long enough to hold it.
    env.flags = 1u << 11;
    env.shadow_dir[0] = 0.25f;
    env.shadow_dir[1] = -0.75f;
    env.shadow_dir[2] = 0.5f;
    // No tail byte is 0 and the last is 24, so checking tail[23] shows that the copy reached its
    // end.
    for (int i = 0; i < 24; i++)
        env.tail[i] = uint8_t(i + 1);
    env.car_light_level = 0.8f;
    // The shadow direction needs 2780 bytes and the tail 6092; on either side of each limit the
    // car light level is still read.
    struct Case {
        size_t size;
        bool shadow, tail;
    } cases[] = {{6132, true, true}, {6092, true, true}, {6091, true, false}, {2780, true, false},
                 {2779, false, false}};
    for (const Case &c : cases) {
        env.size = c.size;
        CourseScene scene = read_all(course(env));
        EXPECT_EQ(scene.shadow_dir_on, c.shadow ? 1 : 0) << c.size;
        EXPECT_FLOAT_EQ(scene.shadow_dir[1], c.shadow ? -0.75f : 0.0f) << c.size;
        EXPECT_EQ(scene.tail[23], c.tail ? 24 : 0) << c.size;
        EXPECT_FLOAT_EQ(scene.car_light_level, 0.8f) << c.size;
    }
    // A negative or NaN level is stored as 0. The block keeps the 2779 bytes of the last case
    // above, which is enough for this value.
    for (float level : {-0.5f, kNaN}) {
        env.car_light_level = level;
        EXPECT_EQ(read_all(course(env)).car_light_level, 0.0f) << level;
    }
}

TEST(ViewEnv, LoadValues)
{
    // The overlay is divided by L: 1 / 2 = 0.5. A negative L is divided by as well, giving -0.25,
    // and only 0 is special. Bit 15 means night mode 1 and bit 19 mode 2, which wins when both are
    // set.
    struct Case {
        uint32_t flags;
        float l, overlay;
        double overlay_scale;
        int night;
    } cases[] = {
        {0, 2.0f, 1.0f, 0.5, 0},
        {1u << 15, 0.0f, 1.0f, 0.0, 1}, /* L = 0: no overlay */
        {1u << 19, -4.0f, 1.0f, -0.25, 2},
        {(1u << 19) | (1u << 15), 1.0f, 0.375f, 0.375, 2},
    };
    for (const Case &c : cases) {
        FixtureEnv0 env;
        env.flags = c.flags;
        env.level_l = c.l;
        env.overlay = c.overlay;
        env.wheel_spin_scale = 0.25f;
        env.reflection_words[0] = 0x01020304;
        env.reflection_words[1] = 0xa0b0c0d0;
        CourseScene scene = read_all(course(env));
        EXPECT_NEAR(scene.overlay_scale, c.overlay_scale, 1e-6) << c.flags;
        EXPECT_EQ(scene.night_mode, c.night) << c.flags;
        EXPECT_FLOAT_EQ(scene.wheel_spin_scale, 0.25f);
        EXPECT_EQ(scene.reflection_words[0], 0x01020304u);
        EXPECT_EQ(scene.reflection_words[1], 0xa0b0c0d0u);
    }
    FixtureEnv0 env;
    // At 3747 bytes the reflection words are still read, but the night mode stays 0 despite its
    // flag and the wheel spin scale stays 0 too: this reader takes its values in stages by block
    // size.
    env.size = 3747;
    env.flags = 1u << 15;
    env.reflection_words[1] = 7;
    env.wheel_spin_scale = 0.25f;
    CourseScene scene = read_all(course(env));
    EXPECT_EQ(scene.reflection_words[1], 7u);
    EXPECT_EQ(scene.night_mode, 0);
    EXPECT_EQ(scene.wheel_spin_scale, 0.0f);
}

/* A course written by tests/render/view/env0_writer.py from the block's
 * offsets, not by the fixture writer. */
TEST(ViewEnv, BlockFromAnOutsideWriter)
{
    const char *source = getenv("KIVO_TEST_SOURCE_DIR");
    // The script needs both the interpreter and the source folder, so the test is skipped rather
    // than failed without them.
    if (!source || !fixture_have_tool("python3"))
        GTEST_SKIP() << "python3 or the source folder is missing";
    FixtureTempDir dir;
    std::string path = dir.file("course.bin");
    // Both paths are quoted for the shell, so spaces in them do not split the command.
    ASSERT_EQ(fixture_run("python3 " + fixture_shell_word(std::string(source) + "/tests/render/view/env0_writer.py") +
                          " " + fixture_shell_word(fixture_host_path(path))),
              0);
    std::vector<uint8_t> image = fixture_read_file(path);
    CourseScene scene = read_all(image);

    // The script's light levels, from which the expected values below are derived.
    const double l = 0.75, m = 2.0;
    EXPECT_EQ(scene.course_lights.light_count, 1);
    EXPECT_FLOAT_EQ(scene.course_lights.directions[0][1], 1.0f);
    EXPECT_FLOAT_EQ(scene.course_lights.diffuses[0][2], 0.6f);
    EXPECT_NEAR(scene.course_lights.vertex_clamp, l * 255 / 128, 1e-5);
    EXPECT_NEAR(scene.shade_factors[0], 1.0 - 0.7, 1e-6);
    EXPECT_NEAR(scene.shade_factors[2], 1.0 - 0.2, 1e-6);
    const double fog[3] = {0.3, 0.6, 1.8};
    // The fog colours are rounded to float first, because truncation makes tiny differences count:
    // 0.3f / 1.5 * 255 lands just above 51 and gives 51/255. The last colour, 1.8 / 1.5, is
    // clamped to 1.
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(scene.fog_colour[k], level_fraction(double(float(fog[k])) / (l * m)) * 2.0, 1e-6) << k;
    EXPECT_FLOAT_EQ(scene.fog_start, 50.0f);
    EXPECT_FLOAT_EQ(scene.fog_floor, 400.0f);
    EXPECT_NEAR(scene.car_light[1], 2.0 * 0.5, 1e-6);
    // 96 is q7(0.75).
    EXPECT_NEAR(scene.car_light_lit[0], 2.0 * 96.0 / 128.0, 1e-6);
    EXPECT_EQ(scene.sun_on, 1);
    EXPECT_NEAR(scene.sun_colour[0], double(0.6f) / l * 96.0 / 128.0, 1e-6);
    // The angles are negated as in the sun test above, so this block holds 35 and -20 degrees.
    double a = -35.0 * 0.017453292, b = 20.0 * 0.017453292;
    EXPECT_NEAR(scene.sun_vector[0], sin(b) * cos(a) * 1.5, 1e-5);
    EXPECT_NEAR(scene.sun_vector[1], -sin(a) * 1.5, 1e-5);
    EXPECT_NEAR(scene.sun_vector[2], cos(b) * cos(a) * 1.5, 1e-5);
    EXPECT_EQ(scene.shadow_dir_on, 1);
    EXPECT_FLOAT_EQ(scene.shadow_dir[1], -0.9f);
    EXPECT_EQ(scene.night_mode, 1);
    EXPECT_NEAR(scene.overlay_scale, 0.375 / l, 1e-6);
    EXPECT_FLOAT_EQ(scene.wheel_spin_scale, 0.25f);
    EXPECT_EQ(scene.reflection_words[0], 0x1234u);
    EXPECT_EQ(scene.reflection_words[1], 0x5678u);
    EXPECT_FLOAT_EQ(scene.car_light_level, 0.6f);
    EXPECT_EQ(scene.tail[0], 'T');
}

} // namespace

namespace {

// Builds the smallest model these tests need, one object with a single quad, so that the sheen
// reader has something valid to load.
std::vector<uint8_t> quad_model()
{
    FixtureObject quad;
    quad.packets.push_back(fixture_quad_packet({0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1}));
    FixtureMdls m;
    m.objects = {quad};
    m.programs = {{4, 0, 0}};
    return fixture_mdls(m);
}

// The defaults describe a course whose sheen is accepted; a test changes what it wants refused.
struct SheenCourse {
    FixtureEnv0 env;
    uint32_t face = 256, face_copy = 256, mode = 8;
    uint8_t marker = 'X';
    bool models[3] = {true, true, true}; /* header offsets 52, 36, 200 */
    bool damaged_course_model = false;
};

// Lays out a 256-byte header, the chosen models and then the block, starting each on a 16-byte
// boundary and writing its offset into the header. The sheen values are written straight into the
// block's bytes.
std::vector<uint8_t> sheen_course(const SheenCourse &c)
{
    FixtureBuffer b;
    b.zeros(256);
    const size_t headers[3] = {52, 36, 200};
    for (int i = 0; i < 3; i++) {
        // A skipped model leaves its header word at 0, which marks it as absent.
        if (!c.models[i])
            continue;
        b.align(16);
        b.put_u32le(headers[i], (uint32_t)b.size());
        std::vector<uint8_t> model = quad_model();
        if (i == 0 && c.damaged_course_model)
            model[0] = 'X';
        b.raw(model);
    }
    b.align(16);
    std::vector<uint8_t> block = fixture_env0_block(c.env);
    // The last sheen word ends at 3160; in a shorter block the writes below would run past its
    // end.
    if (block.size() >= 3160) {
        const float g[4] = {0.5f, 0.25f, 1.0f, 0.8f}, levels[3] = {1.0f, 3.0f, NAN};
        for (int k = 0; k < 4; k++)
            memcpy(block.data() + 3088 + 4 * k, &g[k], 4);
        for (int k = 0; k < 3; k++)
            memcpy(block.data() + 3136 + 4 * k, &levels[k], 4);
        block[3104] = c.marker;
        const uint32_t words[5] = {c.face, c.face_copy, c.mode, 0x11, 0x22};
        // The first three words go to 3108 and the other two to 3152, with the levels at 3136 in
        // between.
        memcpy(block.data() + 3108, words, 12);
        memcpy(block.data() + 3152, words + 3, 8);
    }
    b.put_u32le(128, (uint32_t)b.size());
    b.raw(block);
    return b.bytes;
}

// The scene owns its sheen models. A slot may be null, as in the case without the second model,
// and the reference lets the loop clear the slot after freeing it.
void free_sheen(CourseScene &scene)
{
    for (AssetModel *&m : scene.sheen_models) {
        asset_free_model(m);
        m = nullptr;
    }
}

TEST(ViewEnv, SheenNeedsItsMarkerSizeModeAndModels)
{
    // Sheen needs the marker, two equal face sizes from 1 to 1024, a mode of at most 8, a readable
    // course model and a further model beside it.
    struct Case {
        const char *what;
        uint32_t face, face_copy, mode;
        uint8_t marker;
        bool models[3];
        bool damaged;
        bool on;
    } cases[] = {
        {"all three models", 256, 256, 8, 'X', {true, true, true}, false, true},
        {"a face of 1024", 1024, 1024, 0, 'X', {true, true, true}, false, true},
        {"a face of 1025", 1025, 1025, 0, 'X', {true, true, true}, false, false},
        {"unequal face copies", 256, 128, 0, 'X', {true, true, true}, false, false},
        {"a face of 0", 0, 0, 0, 'X', {true, true, true}, false, false},
        {"mode 9", 256, 256, 9, 'X', {true, true, true}, false, false},
        {"no marker", 256, 256, 0, 'Y', {true, true, true}, false, false},
        {"no course model", 256, 256, 0, 'X', {false, true, true}, false, false},
        {"a damaged course model", 256, 256, 0, 'X', {true, true, true}, true, false},
        {"the course model alone", 256, 256, 0, 'X', {true, false, false}, false, false},
        {"course and sky models", 256, 256, 0, 'X', {true, false, true}, false, true},
    };
    for (const Case &c : cases) {
        SheenCourse course;
        course.face = c.face;
        course.face_copy = c.face_copy;
        course.mode = c.mode;
        course.marker = c.marker;
        memcpy(course.models, c.models, sizeof course.models);
        course.damaged_course_model = c.damaged;
        course.env.level_l = 0.5f;
        course.env.level_m = 4.0f;
        std::vector<uint8_t> image = sheen_course(course);
        CourseScene scene = {};
        view_env_read_sheen(image.data(), image.size(), &scene);
        EXPECT_EQ(scene.sheen_on, c.on ? 1 : 0) << c.what;
        EXPECT_EQ(scene.sheen_models[0] != nullptr, c.on) << c.what;
        // A refused sheen must leave no course model and a face size of 0, so there is nothing to
        // free before the next case.
        if (!c.on) {
            EXPECT_EQ(scene.sheen_face_size, 0u) << c.what;
            continue;
        }
        EXPECT_EQ(scene.sheen_face_size, c.face) << c.what;
        EXPECT_EQ(scene.sheen_mode, c.mode) << c.what;
        EXPECT_EQ(scene.sheen_models[1] != nullptr, c.models[1]) << c.what;
        EXPECT_EQ(scene.sheen_models[2] != nullptr, c.models[2]) << c.what;
        /* g_k g_3 q7(L) / 128 with q7(0.5) = 64; levels over L M = 2 */
        const double g[3] = {0.5, 0.25, 1.0};
        // For k = 0 this is 0.5 * 0.8 * 64 / 128 = 0.2.
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(scene.sheen_colour[k], g[k] * double(0.8f) * 64 / 128, 1e-6) << c.what;
        // The stored levels 1 and 3 are divided by 2: the first gives 0.5, cut to 127/255, and the
        // second 1.5, clamped to 1.
        EXPECT_NEAR(scene.sheen_levels[0], level_fraction(0.5), 1e-6) << c.what;
        EXPECT_NEAR(scene.sheen_levels[1], 1.0, 1e-6) << c.what;
        EXPECT_EQ(scene.sheen_levels[2], 0.0f) << c.what; /* NaN */
        EXPECT_EQ(scene.sheen_words[0], 0x11u);
        EXPECT_EQ(scene.sheen_words[1], 0x22u);
        free_sheen(scene);
    }
}

TEST(ViewEnv, SheenReadAgainReplacesItsModels)
{
    SheenCourse c;
    c.env.level_l = 3.0f; /* q7 255 */
    std::vector<uint8_t> image = sheen_course(c);
    CourseScene scene = {};
    view_env_read_sheen(image.data(), image.size(), &scene);
    // The second read finds models already in the scene and must replace them, as free_sheen later
    // frees just the ones left in the slots.
    view_env_read_sheen(image.data(), image.size(), &scene);
    ASSERT_EQ(scene.sheen_on, 1);
    EXPECT_NEAR(scene.sheen_colour[2], 1.0 * double(0.8f) * 255 / 128, 1e-6);
    free_sheen(scene);

    // One byte short of the 3160 the sheen values need, although the models are still there.
    c.env.size = 3159;
    image = sheen_course(c);
    scene = {};
    view_env_read_sheen(image.data(), image.size(), &scene);
    EXPECT_EQ(scene.sheen_on, 0);
    EXPECT_EQ(scene.sheen_models[0], nullptr);
    // Reads the model whose offset stands in the header word at 36; the caller owns the result and
    // frees it.
    AssetModel *model = view_read_course_model(image.data(), image.size(), 36);
    EXPECT_NE(model, nullptr);
    asset_free_model(model);
    // With 40 bytes the offset word at 36 just fits, but the model it points to lies outside the
    // file.
    EXPECT_EQ(view_read_course_model(image.data(), 40, 36), nullptr);
    // Three bytes before the end there is no room for a four-byte offset word.
    EXPECT_EQ(view_read_course_model(image.data(), image.size(), image.size() - 3), nullptr);
}

} // namespace
