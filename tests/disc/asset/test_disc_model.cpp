/* The model loader: MDLS, CAR4 paint patches, MHT1, appending and parts. */
#include "tests/disc/asset/model_support.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

// Draws the one object of a small model; with a quad that makes two triangles.
static const std::vector<uint8_t> kDraw0 = {4, 0, 0};

/* A model whose quad takes its vertex colour from material 0 (0.5). */
static std::vector<uint8_t> material_model(FixtureMdlsLayout *layout)
{
    // The layout receives the offsets at which the parts were written, which the paint test needs
    // to aim its patches.
    FixtureMdls m;
    m.objects = {quad_object(0, 0, 0)};
    m.objects[0].packets[0].material = 1 << 9;
    FixtureMaterial mat;
    mat.f[4] = mat.f[5] = mat.f[6] = 0.5f;
    m.materials = {mat};
    m.programs = {kDraw0};
    return fixture_mdls(m, layout);
}

// The float's four bytes as they lie in memory, ready to overwrite a float in the model.
static std::vector<uint8_t> float_patch(float v)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

TEST(DiscModel, Car4PaintVariants)
{
    FixtureMdlsLayout layout;
    FixtureCar4 car;
    car.model = material_model(&layout);
    // Sixteen bytes into the material, past four floats, lies f[4], the first of the three set to
    // 0.5.
    uint32_t red = layout.materials[0] + 16;
    car.variants = {{{red, float_patch(0.25f)}}, {{red, float_patch(0.75f)}}};
    std::vector<uint8_t> file = fixture_car4(car);
    struct Case {
        int variant;
        // Two variants exist, so 0 and 1 are patched. -1 asks for none, and 2 and 40 lie past the
        // list; these three keep the model's own 0.5.
        float red;
    } cases[] = {{-1, 0.5f}, {0, 0.25f}, {1, 0.75f}, {2, 0.5f}, {40, 0.5f}};
    for (const Case &c : cases) {
        ModelPtr m(asset_load_car_model(file.data(), file.size(), c.variant, 0, 0));
        ASSERT_TRUE(m) << c.variant;
        // Exact comparison works because 0.25, 0.5 and 0.75 have exact binary forms.
        EXPECT_EQ(m->triangles[0].v[0].color[0], c.red) << c.variant;
    }
    /* the caller's bytes stay as they were */
    ModelPtr again(asset_load_model(file.data(), file.size(), -1, -1));
    // Loaded from the same bytes after the patched loads: a patch written into the file buffer
    // would show up as another red.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->triangles[0].v[0].color[0], 0.5f);

    /* a patch past the model's end */
    car.variants = {{{(uint32_t)car.model.size() - 2, float_patch(1.0f)}}};
    file = fixture_car4(car);
    LoadResult r = load_ex(file, 0, 0, ASSET_MODE_PLAIN);
    EXPECT_FALSE(r.model);
    EXPECT_EQ(r.report.error, 1339);
    /* a patch offset outside the file */
    car.variants = {{{red, float_patch(1.0f)}}};
    file = fixture_car4(car);
    uint32_t pat = plat_read_u32le(file.data() + 28);
    plat_write_u32le(file.data() + pat + 32, 0x7FFFFFFF);
    r = load_ex(file, 0, 0, ASSET_MODE_PLAIN);
    EXPECT_EQ(r.report.error, 1333);
}

// One bad texture set costs the triangles drawn with it their texture, but not the model.
TEST(DiscModel, FailedTextureSetLeavesTheModelUsable)
{
    FixtureMdls m;
    std::vector<uint8_t> broken = fixture_model_texture_set(1, 0);
    // Spoils the first byte of the set, so the set is not recognised.
    broken[0] = 'X';
    m.texture_sets = {broken, fixture_model_texture_set(2, 0xFFFFFFFF)};
    m.objects = {quad_object(0, 0, 0)};
    m.objects[0].packets[0].material = 1;
    m.programs = {{43, 0, 4, 0, 43, 1, 4, 0, 0}};
    LoadResult r = load_plain(fixture_mdls(m));
    ASSERT_TRUE(r.model) << r.report.error;
    EXPECT_EQ(r.model->skipped, 1);
    EXPECT_EQ(r.model->texture_count, 2);
    // The first quad used the broken set and has no texture. Triangle 2 begins the second quad and
    // gets index 0, because the failed set added no textures ahead of it.
    EXPECT_EQ(r.model->triangles[0].texture, -1);
    EXPECT_EQ(r.model->triangles[2].texture, 0);
    EXPECT_EQ(r.model->textures[0].width, 8u);
}

TEST(DiscModel, HeaderAndTableErrors)
{
    FixtureMdlsLayout layout;
    FixtureMdls base;
    base.objects = {quad_object(0, 0, 0)};
    base.programs = {kDraw0};
    base.texture_sets = {fixture_model_texture_set(1, 0)};
    std::vector<uint8_t> good = fixture_mdls(base, &layout);
    // Each case damages one field of a good file and names the code of the check that must catch
    // it, so a check that moves or stops working shows up by its number.
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> edit;
        int code;
    } cases[] = {
        {"objects above 4,096", [](std::vector<uint8_t> &f) { plat_write_u32le(f.data() + 24, 4097); }, 1371},
        {"sets above 128", [](std::vector<uint8_t> &f) { f[28] = 129; }, 1371},
        {"object table outside", [](std::vector<uint8_t> &f) { plat_write_u32le(f.data() + 60, 0xFFFFFF00); }, 1371},
        {"set table holder outside", [](std::vector<uint8_t> &f) { plat_write_u32le(f.data() + 68, 0xFFFFFF00); }, 1383},
        {"set table outside", [](std::vector<uint8_t> &f) {
             // The header holds the position of a holder, which in turn holds the position of the
             // set table. This edit follows the first step and breaks the second.
             plat_write_u32le(f.data() + plat_read_u32le(f.data() + 68), 0xFFFFFF00);
         }, 1389},
        {"set with too few bytes", [](std::vector<uint8_t> &f) {
             // Follows both steps to the table and moves its first set to 20 bytes before the end
             // of the file, inside the file but too near its end.
             uint32_t table = plat_read_u32le(f.data() + plat_read_u32le(f.data() + 68));
             plat_write_u32le(f.data() + table, (uint32_t)f.size() - 20);
         }, 1397},
        {"records outside", [](std::vector<uint8_t> &f) { plat_write_u32le(f.data() + 56, 0xFFFFFF00); }, 1424},
        {"object outside", [&](std::vector<uint8_t> &f) {
             // Breaks the first entry of the object table, while the table itself stays in range.
             plat_write_u32le(f.data() + plat_read_u32le(f.data() + 60), 0xFFFFFF00);
         }, 844},
    };
    for (const Case &c : cases) {
        // A fresh copy per case keeps the damage from adding up.
        std::vector<uint8_t> f = good;
        c.edit(f);
        LoadResult r = load_plain(f);
        EXPECT_FALSE(r.model) << c.what;
        EXPECT_EQ(r.report.error, c.code) << c.what;
    }
    // The file has one record, so index 1 is just past the end. -1 is the accepted default, used
    // by load_plain, but -2 is refused.
    EXPECT_EQ(load_ex(good, -1, 1, ASSET_MODE_PLAIN).report.error, 1429);
    EXPECT_EQ(load_ex(good, -1, -2, ASSET_MODE_PLAIN).report.error, 1429);
    /* too short, wrong magic, total size past the file */
    std::vector<uint8_t> f = good;
    f.resize(100);
    EXPECT_FALSE(load_plain(f).model);
    f = good;
    f[1] = 'X';
    EXPECT_FALSE(load_plain(f).model);
    f = good;
    // One byte more than the buffer holds is already too much for the total size field.
    plat_write_u32le(f.data() + 16, (uint32_t)f.size() + 1);
    EXPECT_FALSE(load_plain(f).model);
    /* the good one loads and keeps its record count */
    LoadResult r = load_plain(good);
    ASSERT_TRUE(r.model);
    EXPECT_EQ(r.model->record_count, 1u);
    EXPECT_EQ(r.report.error, 0);
    // -1 means that no unknown command was met.
    EXPECT_EQ(r.report.unknown_command, -1);
}

TEST(DiscModel, CourseScale)
{
    FixturePacketWriter w;
    // The same integer positions are read at two scales: 1000 becomes 2.0 with the course loader,
    // a divisor of 500, and 1000 / 4096, about 0.244, with the plain one.
    w.positions_int(0, {500, 0, 0, 1000, 0, 0, 0, 500, 0, 0, 0, 500});
    w.strips({0, 6});
    FixtureObject o;
    o.packets.push_back({w.buf.bytes, 0, {}});
    std::vector<uint8_t> file = model_of({o}, {kDraw0});
    AssetDecodeReport report;
    ModelPtr m(asset_load_course_model(file.data(), file.size(), &report));
    ASSERT_TRUE(m);
    EXPECT_FLOAT_EQ(m->triangles[0].v[1].position[0], 2.0f);
    ModelPtr plain(asset_load_model(file.data(), file.size(), -1, -1));
    EXPECT_FLOAT_EQ(plain->triangles[0].v[1].position[0], 1000.0f / 4096.0f);
}

TEST(DiscModel, AppendScaledMirrorsOutward)
{
    FixtureMdls src;
    src.texture_sets = {fixture_model_texture_set(2, 0x12345678)};
    FixturePacketWriter w;
    w.positions(0, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
    // The x part of the normals is non-zero so that both the division by the scale and the
    // mirroring show in it.
    w.normals(0, {1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1});
    w.strips({0, 6});
    FixtureObject o;
    o.packets.push_back({w.buf.bytes, 2, {}});
    src.objects = {o};
    src.programs = {{43, 0, 4, 0, 0}};
    std::vector<uint8_t> sf = fixture_mdls(src);
    FixtureMdls tgt;
    tgt.texture_sets = {fixture_model_texture_set(3, 0)};
    tgt.objects = {quad_object(0, 0, 0)};
    tgt.programs = {kDraw0};
    std::vector<uint8_t> tf = fixture_mdls(tgt);
    ModelPtr target(asset_load_model(tf.data(), tf.size(), -1, -1));
    ModelPtr source(asset_load_model(sf.data(), sf.size(), -1, -1));
    ASSERT_TRUE(target && source);
    // The packet's texture number counts from 1, so 2 becomes index 1.
    ASSERT_EQ(source->triangles[0].texture, 1);
    auto before = face_normal(source.get(), 0);

    // A position is scaled, then moved: x = 1 becomes 1 * 2 + 10 = 12 in the first placement and 1
    // * -2 - 10 = -12 in the mirrored one.
    AssetPlacement places[2] = {{{10, 0, 0}, {2, 2, 2}}, {{-10, 0, 0}, {-2, 2, 2}}};
    ASSERT_TRUE(asset_append_model_scaled(target.get(), source.get(), places, 2));
    EXPECT_EQ(target->texture_count, 5);
    // The textures move to the target, 3 + 2 = 5, and the source is left with none. They move once
    // although the model is placed twice.
    EXPECT_EQ(source->texture_count, 0);
    // Two triangles of the target's own and two for each placement, so the copies start at indices
    // 2 and 4.
    ASSERT_EQ(target->triangle_count, 6);
    const AssetTriangle &t = target->triangles[2];
    EXPECT_EQ(t.texture, 4); /* 1 shifted by the target's 3 */
    EXPECT_EQ(t.v[1].position[0], 12.0f);
    EXPECT_EQ(t.v[0].normal[0], 0.5f); /* divided by the scale, not renormalised */
    auto plain = face_normal(target.get(), 2);
    EXPECT_GT(plain[2] * before[2], 0.0f);
    /* mirrored in x: vertices 1 and 2 swapped, the face still points the
     * way the mirrored normal does */
    const AssetTriangle &m = target->triangles[4];
    EXPECT_EQ(m.v[2].position[0], -12.0f);
    auto mirrored = face_normal(target.get(), 4);
    // Dividing by the absolute value leaves the sign alone. Without the vertex swap the negative x
    // scale would turn the face round.
    EXPECT_FLOAT_EQ(mirrored[2] / std::fabs(mirrored[2]), before[2] / std::fabs(before[2]));
    // 1 divided by the x scale of -2.
    EXPECT_EQ(m.v[0].normal[0], -0.5f);
    /* models with second poses are refused */
    ModelPtr two(asset_load_model_with_case(sf.data(), sf.size(), 0, 0));
    ASSERT_TRUE(two);
    EXPECT_FALSE(asset_append_model_scaled(target.get(), two.get(), places, 1));
}

/* A car whose quad 0 is drawn under part matrix translate (3, 0, 0), and
 * quad 1 outside any part. */
static std::vector<uint8_t> car_with_part()
{
    FixtureProgramWriter p;
    p.op(12);
    p.floats(17, {3, 0, 0});
    size_t table = p.switch_table(6, 8, 1);
    // Case 0 must be set after the table is written and before the draw, because it takes the
    // current position as its target.
    p.set_case(table, 0, p.pos());
    p.draw(0);
    p.op(13);
    p.draw(1);
    p.end();
    FixtureCar4 c;
    c.model = model_of({quad_object(0, 0, 0), quad_object(20, 0, 0)}, {p.buf.bytes});
    return fixture_car4(c);
}

TEST(DiscModel, PartMatricesAndExtraction)
{
    std::vector<uint8_t> file = car_with_part();
    ModelPtr m(asset_load_car_model(file.data(), file.size(), -1, 0, 0));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->part_count, 1);
    float out[16];
    // A quarter turn in radians. The first four values are the image of the x axis and out[12] is
    // the x translation.
    ASSERT_TRUE(asset_model_part_matrix(m.get(), 0, 1.5707964f, out));
    /* the spin applies first: (1, 0, 0) -> (0, 1, 0) -> (3, 1, 0) */
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_NEAR(out[1], 1.0f, 1e-6);
    EXPECT_EQ(out[12], 3.0f);
    EXPECT_FALSE(asset_model_part_matrix(m.get(), 1, 0.0f, out));
    EXPECT_FALSE(asset_model_part_matrix(m.get(), 0, NAN, out));
    // 1e38 is finite but is still refused as an angle.
    EXPECT_FALSE(asset_model_part_matrix(m.get(), 0, 1e38f, out));

    ModelPtr part(asset_extract_model_part(m.get(), 0));
    ASSERT_TRUE(part);
    ASSERT_EQ(part->triangle_count, 2);
    EXPECT_EQ(part->triangles[0].level, 0);
    EXPECT_EQ(part->texture_count, 0);
    // The quad was loaded already moved by 3, so this vertex stood at x = 4; extraction undoes the
    // part matrix and brings it back to 1.
    EXPECT_FLOAT_EQ(part->triangles[0].v[1].position[0], 1.0f); /* back in the part's own space */
    // Wrapped in ModelPtr so that a model returned against expectation is still freed.
    EXPECT_FALSE(ModelPtr(asset_extract_model_part(m.get(), 1)));
    /* a singular part matrix is refused */
    std::memset(m->parts[0], 0, sizeof m->parts[0]);
    EXPECT_FALSE(ModelPtr(asset_extract_model_part(m.get(), 0)));
}

TEST(DiscModel, WheelMeasure)
{
    FixturePacketWriter w;
    // The points lie 1, 2 and 1.5 away from the x axis, so inner is the smallest, 1, and outer the
    // largest, 2. Half is the largest distance along x regardless of sign, 0.5.
    w.positions(0, {0.5f, 1, 0, -0.25f, 0, 2, 0.1f, -1.5f, 0});
    FixtureObject o;
    o.packets.push_back({w.buf.bytes, 0, {}});
    std::vector<uint8_t> file = model_of({o}, {kDraw0});
    float inner = 0, outer = 0, half = 0;
    ASSERT_TRUE(asset_measure_wheel(file.data(), file.size(), &inner, &outer, &half));
    EXPECT_FLOAT_EQ(inner, 1.0f);
    EXPECT_FLOAT_EQ(outer, 2.0f);
    EXPECT_FLOAT_EQ(half, 0.5f);
    /* nothing measured: inner stays 10, outer 0 */
    std::vector<uint8_t> empty = model_of({FixtureObject()}, {kDraw0});
    EXPECT_FALSE(asset_measure_wheel(empty.data(), empty.size(), &inner, &outer, &half));
    // The length passed is cut to 99 bytes, too short for the file to be measured.
    EXPECT_FALSE(asset_measure_wheel(file.data(), 99, &inner, &outer, &half));
}

TEST(DiscModel, Car4Blocks)
{
    FixtureCar4 c;
    c.model = model_of({quad_object(0, 0, 0)}, {kDraw0});
    c.records = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {0, 0, 0, 0, 0, 0}};
    // Puts a NaN inside the third record. The record count still says 3, but copying stops before
    // that record.
    c.records[2][3] = NAN;
    // Each figure is its index plus a half, so a value read back tells where it came from:
    // extra[0] is 43.5, hence figure 43.
    for (int i = 0; i < 49; i++)
        c.figures.push_back((float)i + 0.5f);
    c.figures[17] = NAN; /* not one of the floats taken */
    c.figure_code = 0xBEEF;
    c.second_model = model_of({quad_object(0, 0, 0)}, {kDraw0});
    std::vector<uint8_t> file = fixture_car4(c);
    Car4Header h;
    ASSERT_TRUE(asset_parse_car4(file.data(), file.size(), &h));
    EXPECT_EQ(std::memcmp(h.car_tag, "car1", 4), 0);
    EXPECT_NE(h.second_model, 0u);
    EXPECT_EQ(h.figures[0], 0.5f);
    EXPECT_EQ(h.figures[30], 30.5f);
    // The NaN at index 17 is left out and reads as zero instead of refusing the file.
    EXPECT_EQ(h.figures[17], 0.0f);
    EXPECT_EQ(h.figure_code, 0xBEEF);
    EXPECT_EQ(h.extra_valid, 1);
    EXPECT_EQ(h.extra[0], 43.5f);
    EXPECT_EQ(asset_car4_record_count(file.data(), file.size()), 3u);
    // Room for three records of six floats, so records[6] is the first value of the second record.
    float records[18];
    EXPECT_EQ(asset_car4_copy_records(file.data(), file.size(), records, 1), 1u);
    EXPECT_EQ(asset_car4_copy_records(file.data(), file.size(), records, 3), 2u); /* stops at the NaN */
    EXPECT_EQ(records[6], 7.0f);
    /* a non-finite figure refuses the file; a broken second model too */
    std::vector<uint8_t> bad = file;
    // Follows the offset at 16 to the block and the one at block + 80 to the figures, then sets
    // figure 3 to positive infinity. Unlike figure 17 this one is taken, so the file is refused.
    uint32_t block = plat_read_u32le(bad.data() + 16);
    uint32_t fig = plat_read_u32le(bad.data() + block + 80);
    plat_write_u32le(bad.data() + fig + 4 * 3, 0x7F800000);
    EXPECT_FALSE(asset_parse_car4(bad.data(), bad.size(), &h));
    bad = file;
    // The offset at 52 leads to the second model, whose first byte is spoiled.
    bad[plat_read_u32le(bad.data() + 52)] = 'X';
    EXPECT_FALSE(asset_parse_car4(bad.data(), bad.size(), &h));
    /* the car model loads through the preset */
    ModelPtr m(asset_load_car_model(file.data(), file.size(), -1, 0, 0));
    EXPECT_TRUE(m);
}

// Builds the array with calloc, buffers included, and hands it to the caller, who releases it with
// asset_free_textures and the same count.
static AssetTexture *make_textures(int n, uint32_t used_width)
{
    AssetTexture *t = (AssetTexture *)calloc((size_t)n, sizeof(AssetTexture));
    for (int i = 0; i < n; i++) {
        t[i].width = t[i].height = 8;
        // Texture 1 alone gets the given used width. A value below its width of 8 gives it a clamp
        // region.
        t[i].used_width = i == 1 ? used_width : 8;
        t[i].used_height = 8;
        t[i].pixels = (uint8_t *)calloc(8 * 8, 4);
        t[i].alpha = (uint8_t *)calloc(8 * 8, 1);
        t[i].mip_count = 1;
        t[i].mips[0] = (uint8_t *)calloc(4 * 4, 4);
    }
    return t;
}

TEST(DiscModel, Mht1Replacement)
{
    std::vector<uint8_t> rgba(16 * 32 * 4);
    // A pattern that wraps at 256, so misplaced pixels would fail the byte comparison.
    for (size_t i = 0; i < rgba.size(); i++)
        rgba[i] = (uint8_t)(i * 7);
    // Five entries, of which the first can be applied; the others each fail a different check, and
    // the call must carry on past them and return 1.
    std::vector<FixtureMht1Entry> entries = {
        {0, 16, 32, rgba},                                 /* replaced */
        {1, 16, 32, rgba},                                 /* clamp region: skipped */
        {2, 16, 32, rgba},                                 /* index past the count */
        {0, 12, 32, std::vector<uint8_t>(12 * 32 * 4)},    /* not a power of two */
        {0, 16, 32, std::vector<uint8_t>(10)},             /* wrong inflated size */
    };
    std::vector<uint8_t> pack = fixture_mht1(entries);
    AssetTexture *t = make_textures(2, 5);
    EXPECT_EQ(asset_apply_mht1(pack.data(), pack.size(), t, 2), 1);
    EXPECT_EQ(t[0].width, 16u);
    EXPECT_EQ(t[0].used_height, 32u);
    // The old smaller picture was made for the 8 by 8 image, so it is dropped along with it.
    EXPECT_EQ(t[0].mip_count, 0);
    EXPECT_EQ(t[0].mips[0], nullptr);
    // The region limits are the last valid positions: 16 - 1 and 32 - 1.
    EXPECT_EQ(t[0].region_max_u, 15);
    EXPECT_EQ(t[0].region_max_v, 31);
    EXPECT_EQ(std::memcmp(t[0].pixels, rgba.data(), rgba.size()), 0);
    // Alpha is rescaled from 0..255 to 0..128 with rounding. Pixel 0 has alpha 3 * 7 = 21, which
    // gives (21 * 128 + 127) / 255 = 11, and 255 gives 128.
    for (int i : {0, 1, 77})
        EXPECT_EQ(t[0].alpha[i], (rgba[4 * i + 3] * 128 + 127) / 255);
    EXPECT_EQ(t[0].alpha[0], (rgba[3] * 128 + 127) / 255);
    EXPECT_EQ(t[1].width, 8u);
    /* a truncated pack stops at the entry that does not fit */
    pack.resize(pack.size() - 3);
    EXPECT_EQ(asset_apply_mht1(pack.data(), pack.size(), t, 2), 1);
    pack[0] = 'X';
    EXPECT_EQ(asset_apply_mht1(pack.data(), pack.size(), t, 2), 0);
    asset_free_textures(t, 2);
}
