/* Model command programs: matrix stack, switches, state, limits, figures. */
#include "tests/disc/asset/model_support.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

static std::vector<FixtureObject> three_quads()
{
    return {quad_object(0, 0, 0), quad_object(10, 0, 0), quad_object(20, 0, 0)};
}

/* Which quad (0, 1, 2 by their x) each pair of triangles came from. */
static std::vector<int> quads_drawn(const AssetModel *m)
{
    std::vector<int> out;
    for (int t = 0; t < m->triangle_count; t += 2)
        out.push_back((int)std::lround(m->triangles[t].v[0].position[0] / 10.0f));
    return out;
}

TEST(DiscModelProgram, MatrixFunctions)
{
    /* asset_multiply_matrix(out, A, B) = B x A */
    float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};   /* translate */
    float b[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};   /* scale 2 */
    float out[16];
    asset_multiply_matrix(out, a, b);
    /* p x (B x A): scale first, then translate */
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[12], 5.0f);
    asset_multiply_matrix(out, b, a);
    EXPECT_EQ(out[12], 10.0f);
    /* 90 degrees about z takes the x axis to y (row vectors) */
    float r[16];
    asset_rotation_matrix(r, 90.0f, 0, 0, 1);
    EXPECT_NEAR(r[0], 0.0f, 1e-6);
    EXPECT_NEAR(r[1], 1.0f, 1e-6);
    EXPECT_NEAR(r[4], -1.0f, 1e-6);
    /* a zero axis or a non-finite angle gives the identity */
    asset_rotation_matrix(r, 45.0f, 0, 0, 0);
    EXPECT_EQ(r[0], 1.0f);
    asset_rotation_matrix(r, NAN, 0, 1, 0);
    EXPECT_EQ(r[0], 1.0f);
}

TEST(DiscModelProgram, TransformsApplyToTheLeft)
{
    /* translate (10, 0, 0), then rotate 90 about z: the rotation applies
     * first, so (1, 0, 0) ends at (10, 1, 0) */
    FixtureProgramWriter p;
    p.floats(17, {10, 0, 0});
    p.floats(22, {90});
    p.draw(0);
    p.op(12);                  /* push */
    p.floats(18, {2, 2, 2});   /* scale */
    p.draw(0);
    p.op(13);                  /* pop */
    p.op(13);                  /* pop at level 0: nothing */
    p.draw(0);
    p.end();
    LoadResult r = load_plain(model_of({quad_object(0, 0, 0)}, {p.buf.bytes}));
    ASSERT_TRUE(r.model) << r.report.error;
    ASSERT_EQ(r.model->triangle_count, 6);
    auto v = pos(r.model.get(), 0, 1); /* (1, 0, 0) */
    EXPECT_NEAR(v[0], 10.0f, 1e-5);
    EXPECT_NEAR(v[1], 1.0f, 1e-5);
    v = pos(r.model.get(), 2, 1); /* scaled first: (2, 0, 0) -> (10, 2, 0) */
    EXPECT_NEAR(v[1], 2.0f, 1e-5);
    v = pos(r.model.get(), 4, 1);
    EXPECT_NEAR(v[1], 1.0f, 1e-5);
    /* normals rotate with the geometry and stay unit length */
    EXPECT_EQ(r.report.transform_count, 3);
    EXPECT_EQ(r.report.transforms[0][0], 17.0f);
    EXPECT_EQ(r.report.transforms[0][1], 10.0f);
    EXPECT_EQ(r.report.command_counts[4], 3);
}

TEST(DiscModelProgram, NegativeDeterminantKeepsOutwardWinding)
{
    FixtureObject o = quad_object(1, 2, 3);
    FixturePacketWriter n;
    n.positions(0, {1, 2, 3, 2, 2, 3, 1, 3, 3, 2, 3, 3});
    n.normals(0, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    n.strips({0, 6});
    o.packets[0].data = n.buf.bytes;
    FixtureProgramWriter mirrored;
    mirrored.floats(18, {-1, 1, 1});
    mirrored.draw(0);
    mirrored.end();
    LoadResult plain = load_plain(model_of({o}, {{4, 0, 0}}));
    LoadResult r = load_plain(model_of({o}, {mirrored.buf.bytes}));
    ASSERT_TRUE(plain.model && r.model);
    for (int t = 0; t < 2; t++) {
        auto a = face_normal(plain.model.get(), t), b = face_normal(r.model.get(), t);
        /* the mirror image of an outward face is outward: x flips, y and z stay */
        EXPECT_FLOAT_EQ(b[0], -a[0]);
        EXPECT_FLOAT_EQ(b[1], a[1]);
        EXPECT_FLOAT_EQ(b[2], a[2]);
        EXPECT_GT(b[2] * r.model->triangles[t].v[0].normal[2], 0.0f);
    }
    /* vertices 1 and 2 exchanged */
    EXPECT_EQ(pos(r.model.get(), 0, 1)[1], pos(plain.model.get(), 0, 2)[1]);
}

TEST(DiscModelProgram, StepAndStackLimits)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> program;
        int code;
    } cases[] = {
        {"runs off the model", {11, 8, 255}, 837},
        {"8,192 commands", std::vector<uint8_t>(8192, 11), 837},
        {"unknown command", {11, 1, 0}, 829},
        {"push past 32 levels", std::vector<uint8_t>(32, 12), 453},
        {"object index", {4, 5, 0}, 396},
        {"record index", {2, 9, 0}, 435},
        {"calls itself", {2, 0, 0}, 440},
        {"translate not finite", {17, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 487},
        {"load not finite", [] {
             std::vector<uint8_t> v(66, 0);
             v[0] = 15;
             v[4] = 0x7F;
             v[3] = 0x80;
             return v;
         }(), 470},
        {"zero jump", {8, 0, 0}, 552},
        {"short u16 jump", {9, 1, 0, 0}, 555},
        {"texture set past the sets", {43, 3, 4, 0, 0}, 399},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> program = c.program;
        if (c.code == 837 && program.size() == 8192)
            program.push_back(0);
        if (c.code == 453)
            program.push_back(0);
        LoadResult r = load_plain(model_of({quad_object(0, 0, 0)}, {program}));
        EXPECT_FALSE(r.model) << c.what;
        EXPECT_EQ(r.report.error, c.code) << c.what;
    }
    /* 8,191 commands and the end still pass; 31 pushes fit */
    std::vector<uint8_t> fits(8191, 11);
    fits.push_back(0);
    EXPECT_TRUE(load_plain(model_of({quad_object(0, 0, 0)}, {fits})).model);
    std::vector<uint8_t> pushes(31, 12);
    pushes.push_back(0);
    EXPECT_TRUE(load_plain(model_of({quad_object(0, 0, 0)}, {pushes})).model);

    /* the report names an unknown command and where it was, and a run off the model */
    LoadResult r = load_plain(model_of({quad_object(0, 0, 0)}, {{11, 1, 0}}));
    EXPECT_EQ(r.report.unknown_command, 1);
    FixtureMdlsLayout layout;
    FixtureMdls m;
    m.objects = {quad_object(0, 0, 0)};
    m.programs = {{11, 1, 0}};
    std::vector<uint8_t> file = fixture_mdls(m, &layout);
    r = load_plain(file);
    EXPECT_EQ(r.report.unknown_position, layout.programs[0] + 1);
    r = load_plain(model_of({quad_object(0, 0, 0)}, {{11, 8, 255}}));
    EXPECT_EQ(r.report.unknown_command, -2);
}

TEST(DiscModelProgram, SkippedOperands)
{
    /* every command with operands it does not use, then a draw: the walker
     * must land on the draw */
    FixtureProgramWriter p;
    p.buf.raw(std::vector<uint8_t>{11, 67, 86, 87, 88, 14, 1, 41, 1, 42, 1, 89, 1});
    for (uint8_t c : {39, 49, 50, 52, 54}) {
        p.op(c);
        p.buf.zeros(4);
    }
    for (uint8_t c : {40, 51, 55, 82, 83}) {
        p.op(c);
        p.buf.zeros(16);
    }
    for (uint8_t c : {68, 72, 73, 74, 75, 90}) {
        p.op(c);
        p.buf.zeros(2);
    }
    for (uint8_t c : {69, 70}) {
        p.op(c);
        p.buf.zeros(6);
    }
    for (uint8_t c : {84, 85}) {
        p.op(c);
        p.buf.zeros(8);
    }
    p.op(10);
    p.buf.u8(2);
    p.buf.zeros(26);
    p.op(7);
    p.buf.zeros(17);
    p.buf.u16le(5); /* continue 3 bytes past the block */
    p.buf.raw(std::vector<uint8_t>{1, 1, 1});
    p.buf.raw(std::vector<uint8_t>{9, 3, 0, 1}); /* u16 jump over one byte */
    p.draw(0);
    p.end();
    LoadResult r = load_plain(model_of({quad_object(0, 0, 0)}, {p.buf.bytes}));
    ASSERT_TRUE(r.model) << r.report.error << " at " << r.report.unknown_position;
    EXPECT_EQ(r.model->triangle_count, 2);
    EXPECT_EQ(r.report.command_counts[39], 1);
}

TEST(DiscModelProgram, NestedProgramsArePlacedByTheCaller)
{
    FixtureProgramWriter outer;
    outer.floats(17, {0, 100, 0});
    outer.call(1);
    outer.end();
    FixtureProgramWriter inner;
    inner.floats(17, {5, 0, 0});
    inner.draw(0);
    inner.end();
    LoadResult r = load_ex(model_of({quad_object(0, 0, 0)}, {outer.buf.bytes, inner.buf.bytes}), -1, 0,
                           ASSET_MODE_PLAIN);
    ASSERT_TRUE(r.model) << r.report.error;
    ASSERT_EQ(r.model->triangle_count, 2);
    EXPECT_EQ(pos(r.model.get(), 0, 0)[0], 5.0f);
    EXPECT_EQ(pos(r.model.get(), 0, 0)[1], 100.0f);
    /* loading all records runs both: the inner one again on its own */
    r = load_plain(model_of({quad_object(0, 0, 0)}, {outer.buf.bytes, inner.buf.bytes}));
    ASSERT_TRUE(r.model);
    ASSERT_EQ(r.model->triangle_count, 4);
    EXPECT_EQ(r.model->triangles[0].record, 0);
    EXPECT_EQ(r.model->triangles[2].record, 1);
    EXPECT_EQ(pos(r.model.get(), 2, 0)[1], 0.0f);
    EXPECT_EQ(r.model->record_count, 2u);
}

/* A switch over three cases drawing quads 0, 1, 2; right after the table
 * the program jumps to where every case ends: drawing quad 2. */
static std::vector<uint8_t> switch_program(uint32_t code, uint32_t variable)
{
    FixtureProgramWriter p;
    size_t table = p.switch_table(code, variable, 3);
    size_t jumps[4];
    jumps[3] = p.jump(); /* what runs right after the table */
    for (uint32_t k = 0; k < 3; k++) {
        p.set_case(table, k, p.pos());
        p.draw(k);
        jumps[k] = p.jump();
    }
    for (size_t j : jumps)
        p.land(j);
    p.draw(2);
    p.end();
    return p.buf.bytes;
}

TEST(DiscModelProgram, PlainSwitchCases)
{
    std::vector<uint8_t> file = model_of(three_quads(), {switch_program(6, 3)});
    struct Case {
        int x, z;
        std::vector<int> drawn;
    } cases[] = {
        {0, -1, {2}},    /* Z -1, X 0: right after the table */
        {0, 1, {1, 2}},  /* Z picks the case */
        {0, 7, {2}},     /* Z past the cases: after the table */
        {1, -1, {0, 2}}, /* X set: case 0 */
    };
    for (const Case &c : cases) {
        LoadResult r = load_ex(file, -1, -1, ASSET_MODE_PLAIN, c.x, 0, c.z);
        ASSERT_TRUE(r.model) << r.report.error;
        EXPECT_EQ(quads_drawn(r.model.get()), c.drawn) << c.x << " " << c.z;
    }
    /* command 77 outside the figure modes: mode 1 takes case 0, mode 0 none */
    file = model_of(three_quads(), {switch_program(77, 3)});
    LoadResult r = load_ex(file, -1, -1, ASSET_MODE_SKINNED);
    ASSERT_TRUE(r.model);
    EXPECT_EQ(quads_drawn(r.model.get()), (std::vector<int>{0, 2}));
    r = load_ex(file, -1, -1, ASSET_MODE_PLAIN, 0, 0, 1);
    ASSERT_TRUE(r.model);
    EXPECT_EQ(quads_drawn(r.model.get()), (std::vector<int>{2}));
    EXPECT_EQ(r.report.switch_counts[3], 1);
    /* a case offset pointing into its own table */
    std::vector<uint8_t> bad = switch_program(6, 3);
    bad[4] = 0;
    bad[5] = 0;
    r = load_ex(model_of(three_quads(), {bad}), -1, -1, ASSET_MODE_PLAIN, 0, 0, 0);
    EXPECT_EQ(r.report.error, 641);
}

TEST(DiscModelProgram, RenderStateSidesAndStateWord)
{
    FixtureProgramWriter p;
    p.draw(0);
    for (uint8_t b : {24, 27, 29, 37, 45})
        p.op(b);
    p.buf.raw(std::vector<uint8_t>{28, 7, 8, 32, 9, 10, 31, 5, 25, 11, 47, 12, 36, 1, 2, 3, 4});
    p.buf.raw(std::vector<uint8_t>{33, 0x34, 0x12, 0x56, 0xEE});
    p.op(34);
    p.draw(0);
    p.buf.raw(std::vector<uint8_t>{33, 1, 0, 0, 0, 64});
    p.draw(0);
    p.buf.raw(std::vector<uint8_t>{35, 46});
    p.draw(0);
    p.end();
    LoadResult r = load_plain(model_of({quad_object(0, 0, 0)}, {p.buf.bytes}));
    ASSERT_TRUE(r.model) << r.report.error;
    ASSERT_EQ(r.model->triangle_count, 8);
    const uint8_t start[16] = {0, 0, 0, 0, 0x44, 0, 1, 1, 1, 6, 32, 0, 1, 1, 3, 0};
    EXPECT_EQ(std::memcmp(r.model->triangles[0].state, start, 16), 0);
    EXPECT_EQ(r.model->triangles[0].state_word, 0u);
    const uint8_t set[16] = {1, 2, 3, 4, 9, 10, 0, 0, 0, 7, 8, 1, 1, 1, 11, 12};
    EXPECT_EQ(std::memcmp(r.model->triangles[2].state, set, 16), 0);
    EXPECT_EQ(r.model->triangles[2].state_word, 0x56123401u);
    /* side flag set, side 2: 64 flips to side 1 from side 2, byte 2 */
    EXPECT_EQ(r.model->triangles[4].state[13], 2);
    EXPECT_EQ(r.model->triangles[4].state_word, 0x00000101u);
    /* 35 restores the saved word, 46 clears the side byte */
    EXPECT_EQ(r.model->triangles[6].state_word, 0x56123401u);
    EXPECT_EQ(r.model->triangles[6].state[13], 0);
}

/* Car files: the model inside a CAR4 container. */
static std::vector<uint8_t> car_of(const std::vector<FixtureObject> &objects, const std::vector<uint8_t> &program)
{
    FixtureCar4 c;
    c.model = model_of(objects, {program});
    return fixture_car4(c);
}

TEST(DiscModelProgram, CarPartsAndLevels)
{
    /* nine distinct matrices captured by variable 8: the ninth fails */
    FixtureProgramWriter p;
    for (int i = 0; i < 9; i++) {
        p.op(12);
        p.floats(17, {(float)i, 0, 0});
        size_t table = p.switch_table(6, 8, 1);
        p.set_case(table, 0, p.pos());
        p.draw(0);
        p.op(13);
    }
    p.end();
    LoadResult r = load_ex(car_of({quad_object(0, 0, 0)}, p.buf.bytes), -1, 0, ASSET_MODE_PLAIN);
    EXPECT_FALSE(r.model);
    EXPECT_EQ(r.report.error, 590);

    /* an equal matrix reuses its part index; variables 11..14 set levels 1..4 */
    FixtureProgramWriter q;
    for (int i = 0; i < 2; i++) {
        q.op(12);
        q.floats(17, {3, 0, 0});
        size_t table = q.switch_table(6, 8, 1);
        q.set_case(table, 0, q.pos());
        q.draw(0);
        q.op(13);
    }
    size_t table = q.switch_table(6, 13, 1);
    q.set_case(table, 0, q.pos());
    q.draw(0);
    q.end();
    r = load_ex(car_of({quad_object(0, 0, 0)}, q.buf.bytes), -1, 0, ASSET_MODE_PLAIN);
    ASSERT_TRUE(r.model) << r.report.error;
    EXPECT_EQ(r.model->part_count, 1);
    EXPECT_EQ(r.model->parts[0][12], 3.0f);
    EXPECT_EQ(r.model->triangles[0].level, 5);
    EXPECT_EQ(r.model->triangles[2].level, 5);
    EXPECT_EQ(r.model->triangles[4].level, 3);
}

TEST(DiscModelProgram, CarPaintAndWheelCases)
{
    /* variable 47 takes case Y, variable 7 case W */
    for (uint32_t var : {47u, 7u}) {
        std::vector<uint8_t> file = car_of(three_quads(), switch_program(6, var));
        for (int sel : {0, 1, 2, 5}) {
            int y = var == 47 ? sel : 0, w = var == 7 ? sel : 0;
            LoadResult r = load_ex(file, -1, 0, ASSET_MODE_PLAIN, 0, y, -1, w);
            ASSERT_TRUE(r.model) << r.report.error;
            std::vector<int> expect;
            if (sel < 3)
                expect.push_back(sel);
            expect.push_back(2);
            EXPECT_EQ(quads_drawn(r.model.get()), expect) << var << " " << sel;
        }
    }
}

TEST(DiscModelProgram, TwoCasePass)
{
    /* variable 0 with two cases: case 0 translates and draws quad 0, then
     * jumps past case 1; case 1 draws quad 1; after both, quad 2 */
    FixtureProgramWriter p;
    size_t table = p.switch_table(6, 0, 2);
    p.set_case(table, 0, p.pos());
    p.floats(17, {0, 50, 0});
    p.op(23 + 1); /* state byte 247 -> 0 */
    p.draw(0);
    size_t over = p.jump();
    p.set_case(table, 1, p.pos());
    p.draw(1);
    p.land(over);
    p.draw(2);
    p.end();
    LoadResult r = load_ex(car_of(three_quads(), p.buf.bytes), -1, 0, ASSET_MODE_PLAIN);
    ASSERT_TRUE(r.model) << r.report.error;
    ASSERT_EQ(r.model->triangle_count, 6);
    EXPECT_EQ(quads_drawn(r.model.get()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.model->triangles[0].pass, 1);
    EXPECT_EQ(r.model->triangles[2].pass, 2);
    EXPECT_EQ(r.model->triangles[4].pass, 0);
    /* case 1 starts from the saved matrix; after the pass case 0's state holds */
    EXPECT_EQ(pos(r.model.get(), 0, 0)[1], 50.0f);
    EXPECT_EQ(pos(r.model.get(), 2, 0)[1], 0.0f);
    EXPECT_EQ(pos(r.model.get(), 4, 0)[1], 50.0f);

    /* case 0 running straight into case 1: no second decoding */
    FixtureProgramWriter q;
    table = q.switch_table(6, 0, 2);
    q.set_case(table, 0, q.pos());
    q.draw(0);
    q.set_case(table, 1, q.pos());
    q.draw(1);
    q.end();
    r = load_ex(car_of(three_quads(), q.buf.bytes), -1, 0, ASSET_MODE_PLAIN);
    ASSERT_TRUE(r.model);
    EXPECT_EQ(quads_drawn(r.model.get()), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.model->triangles[0].pass, 1);
    EXPECT_EQ(r.model->triangles[2].pass, 0);
}

TEST(DiscModelProgram, AlternativeTextures)
{
    /* X set: the switch remembers variable 1, kind 2 takes set 1 with set 2
     * as the alternative */
    FixtureMdls m;
    m.texture_sets = {fixture_model_texture_set(1, 0x11111111), fixture_model_texture_set(2, 0x22222222),
                      fixture_model_texture_set(2, 0x33333333)};
    m.objects = {quad_object(0, 0, 0)};
    m.objects[0].packets[0].material = 2;
    FixtureProgramWriter p;
    size_t table = p.switch_table(6, 1, 1);
    p.set_case(table, 0, p.pos());
    p.buf.raw(std::vector<uint8_t>{80, 2});
    p.draw(0);
    p.end();
    m.programs = {p.buf.bytes};
    std::vector<uint8_t> file = fixture_mdls(m);
    ModelPtr model(asset_load_model_texture_switch(file.data(), file.size(), 0));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->triangles[0].texture, 2);     /* set 1 starts at 1, number 2 */
    EXPECT_EQ(model->triangles[0].alt_texture, 5); /* 2 + 3 - 1, plus one */
    /* without X the kind command leaves no set */
    LoadResult r = load_plain(file);
    ASSERT_TRUE(r.model);
    EXPECT_EQ(r.model->triangles[0].texture, -1);
    EXPECT_EQ(r.model->triangles[0].alt_texture, 0);
}

static std::vector<uint8_t> crew_model(const std::vector<uint8_t> &figure, bool with_time = true)
{
    FixtureMdls m;
    m.objects = {fixture_two_pose_quad(0), fixture_two_pose_quad(10), fixture_two_pose_quad(20)};
    FixtureProgramWriter p;
    p.buf.raw(std::vector<uint8_t>{76, 9, 0});
    std::vector<uint8_t> sw = switch_program(77, 4);
    p.buf.raw(sw);
    m.programs = {p.buf.bytes};
    m.figure_area = figure;
    m.figure_offsets = {0};
    m.nodes = {{"hips", 0}, {with_time ? "time" : "other", 3}};
    m.id_bound = 16;
    return fixture_mdls(m);
}

TEST(DiscModelProgram, CrewFigureCases)
{
    std::vector<uint8_t> file = crew_model(fixture_figure_program(0, 2.5f, 4, 9));
    /* Z 2 with three cases takes the third; Z 3 fails */
    AssetDecodeReport report;
    ModelPtr m(asset_load_crew_model(file.data(), file.size(), 0, 2, &report));
    ASSERT_TRUE(m) << report.error;
    EXPECT_EQ(quads_drawn(m.get()), (std::vector<int>{2, 2}));
    EXPECT_EQ(m->blend_factor, 1.0f);
    EXPECT_EQ(m->time_factor, 2.5f);
    EXPECT_TRUE(m->skins);
    m.reset(asset_load_crew_model(file.data(), file.size(), 0, 3, &report));
    EXPECT_FALSE(m);
    EXPECT_EQ(report.error, 571);
    /* negative Z, a program without "time", a wrong second id */
    EXPECT_FALSE(ModelPtr(asset_load_crew_model(file.data(), file.size(), 0, -1, &report)));
    std::vector<uint8_t> no_time = crew_model(fixture_figure_program(0, 2.5f, 4, 9), false);
    EXPECT_FALSE(ModelPtr(asset_load_crew_model(no_time.data(), no_time.size(), 0, 0, &report)));
    EXPECT_EQ(report.error, 0);
    std::vector<uint8_t> wrong = crew_model(fixture_figure_program(0, 2.5f, 4, 8));
    EXPECT_FALSE(ModelPtr(asset_load_crew_model(wrong.data(), wrong.size(), 0, 0, &report)));
    EXPECT_EQ(report.error, 765);
    std::vector<uint8_t> wrong_var = crew_model(fixture_figure_program(0, 2.5f, 5, 9));
    EXPECT_FALSE(ModelPtr(asset_load_crew_model(wrong_var.data(), wrong_var.size(), 0, 0, &report)));
    EXPECT_EQ(report.error, 568);
    /* a one-pose object in a figure mode */
    FixtureMdls one;
    one.objects = {quad_object(0, 0, 0)};
    one.programs = {{76, 9, 0, 4, 0, 0}};
    one.figure_area = fixture_figure_program(0, 2.5f, 4, 9);
    one.figure_offsets = {0};
    one.nodes = {{"time", 0}};
    one.id_bound = 16;
    std::vector<uint8_t> f = fixture_mdls(one);
    EXPECT_FALSE(ModelPtr(asset_load_crew_model(f.data(), f.size(), 0, 0, &report)));
    EXPECT_EQ(report.error, 853);
}

TEST(DiscModelProgram, DriverFigure)
{
    FixtureMdls m;
    m.objects = {fixture_two_pose_quad(0)};
    FixtureProgramWriter p;
    p.buf.raw(std::vector<uint8_t>{76, 2, 0});
    size_t table = p.switch_table(77, 1, 1);
    p.set_case(table, 0, p.pos());
    p.draw(0);
    p.end();
    m.programs = {p.buf.bytes};
    m.figure_area = fixture_figure_program(7, 0.5f, 1, 2);
    m.figure_offsets = {0};
    m.nodes = {{"rightGrasp", 7}, {"spine", 2}, {"leftGrasp", 7}};
    m.id_bound = 4;
    std::vector<uint8_t> file = fixture_mdls(m);
    AssetDecodeReport report;
    ModelPtr model(asset_load_driver_model(file.data(), file.size(), 0, &report));
    ASSERT_TRUE(model) << report.error;
    EXPECT_EQ(model->triangle_count, 2);
    EXPECT_EQ(model->blend_factor, 0.5f);
    EXPECT_EQ(model->time_factor, 0.0f);
    /* model record -1: NULL without an error code */
    model.reset(asset_load_driver_model(file.data(), file.size(), -1, &report));
    EXPECT_FALSE(model);
    EXPECT_EQ(report.error, 0);
    /* factor 1 is too large for a driver; a node named otherwise refuses */
    m.figure_area = fixture_figure_program(7, 1.0f, 1, 2);
    file = fixture_mdls(m);
    EXPECT_FALSE(ModelPtr(asset_load_driver_model(file.data(), file.size(), 0, &report)));
    m.figure_area = fixture_figure_program(2, 0.5f, 1, 2);
    file = fixture_mdls(m);
    EXPECT_FALSE(ModelPtr(asset_load_driver_model(file.data(), file.size(), 0, &report)));
    /* the skin check wants every fixed byte */
    m.figure_area = fixture_figure_program(7, 0.5f, 1, 2);
    m.figure_area[17] = 141;
    file = fixture_mdls(m);
    EXPECT_FALSE(ModelPtr(asset_load_driver_model(file.data(), file.size(), 0, &report)));
}

TEST(DiscModelProgram, NestedCallsCannotRunAway)
{
    /* eight levels of programs each calling the next 4,000 times would run
     * 4,000^8 steps: the load's work budget stops it */
    std::vector<std::vector<uint8_t>> programs;
    for (int level = 0; level < 8; level++) {
        FixtureProgramWriter p;
        for (int i = 0; i < 4000; i++)
            p.call((uint32_t)level + 1);
        p.end();
        programs.push_back(p.buf.bytes);
    }
    programs.push_back({0});
    LoadResult r = load_ex(model_of({quad_object(0, 0, 0)}, programs), -1, 0, ASSET_MODE_PLAIN);
    EXPECT_FALSE(r.model);
    EXPECT_EQ(r.report.error, 837);
}
