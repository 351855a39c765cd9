/* Model objects: vertex packets, strips, weights, two-pose objects. */
#include "tests/disc/asset/model_support.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

// Builds small model files in memory, loads them and compares the decoded triangles, or the error
// code in the report, with values worked out by hand. Packet bytes go from a writer through
// object_of into an object, then through model_of, or through a FixtureMdls when a test needs
// materials, textures or bones, and finally to load_plain or load_ex. A FixtureMdls is only a
// description, so an edit to it counts once fixture_mdls has built the file again. Command
// programs decide which objects are drawn and in what order, and the triangle indices in the
// expectations follow that order. The last test loads no file and calls asset_append_triangle
// directly.
static const std::vector<uint8_t> kDraw0 = {4, 0, 0};

/* Positions slot i = (i, 10 i, 0), raw floats. */
static std::vector<float> numbered(int n, int base = 0)
{
    std::vector<float> v;
    for (int i = 0; i < n; i++) {
        // The x value alone tells which slot a decoded vertex came from, so tests can read vertex
        // order from positions. With base 100, slot 3 holds (103, 1030, 0).
        v.push_back((float)(base + i));
        v.push_back((float)(10 * (base + i)));
        v.push_back(0.0f);
    }
    return v;
}

// Wraps the writer's bytes as the single packet of a new object. The material word packs two
// numbers: the low bits hold a texture number and the bits from 9 up a material number, both
// counted from one with 0 for none. So 2 asks for the second texture of the current set, and 1 <<
// 9 for materials[0].
static FixtureObject object_of(const FixturePacketWriter &w, uint16_t material = 0)
{
    FixtureObject o;
    FixturePacket p;
    p.data = w.buf.bytes;
    p.material = material;
    o.packets.push_back(p);
    return o;
}

TEST(DiscModelObject, StripWindings)
{
    /* entry 6: a 4-vertex strip of 2 triangles (0, 1, 2) and (3, 2, 1);
     * entry 3 then: a 3-vertex strip (4, 5, 6) */
    FixturePacketWriter w;
    w.positions(0, numbered(7));
    // The first entry is not a strip length: 99 would mean 99 / 3 + 2 = 35 vertices, yet only the
    // strips for 6 and 3 are expected. An entry e after it stands for e / 3 + 2 vertices.
    w.strips({99, 6, 3});
    LoadResult r = load_plain(model_of({object_of(w)}, {kDraw0}));
    ASSERT_TRUE(r.model) << r.report.error;
    ASSERT_EQ(r.model->triangle_count, 3);
    // Every second triangle of a strip is turned round, (3, 2, 1) instead of (1, 2, 3), so that
    // both face the same way. The next strip starts at slot 4 and shares no vertex with the one
    // before.
    const int expect[3][3] = {{0, 1, 2}, {3, 2, 1}, {4, 5, 6}};
    for (int t = 0; t < 3; t++)
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(pos(r.model.get(), t, k)[0], (float)expect[t][k]) << t << " " << k;
    EXPECT_EQ(r.model->triangles[0].kind, 0);
    EXPECT_EQ(r.model->triangles[0].texture, -1);
    EXPECT_EQ(r.model->skipped, 0);
}

TEST(DiscModelObject, StripCappedAndShortLists)
{
    struct Case {
        std::vector<uint8_t> strips;
        int vertices;
        int triangles;
        // Rises for a list without any strip entry, but stays 0 when a strip is capped until
        // nothing is left to draw, as the last row shows.
        int skipped;
    } cases[] = {
        {{0}, 4, 0, 1},        /* entry 0 only: nothing drawn, counted as skipped */
        {{0, 30}, 5, 3, 0},    /* 12-vertex strip capped to the 5 vertices there */
        {{0, 6, 0, 6}, 8, 2, 0}, /* entry 0 gives length 2: ends the list */
        {{0, 6}, 2, 0, 0},     /* two vertices draw nothing */
    };
    for (const Case &c : cases) {
        FixturePacketWriter w;
        w.positions(0, numbered(c.vertices));
        w.strips(c.strips);
        LoadResult r = load_plain(model_of({object_of(w)}, {kDraw0}));
        // A list that draws nothing is no error: the model still loads, with a triangle count of
        // 0.
        ASSERT_TRUE(r.model);
        EXPECT_EQ(r.model->triangle_count, c.triangles) << c.vertices;
        EXPECT_EQ(r.model->skipped, c.skipped) << c.vertices;
    }
}

TEST(DiscModelObject, AddModesAndIntegerScales)
{
    /* add mode 2 accumulates in the row values across elements; add mode 1
     * adds the row without keeping the sum */
    for (uint32_t mode : {1u, 2u}) {
        FixturePacketWriter w;
        w.rows(4096, 0, 8192, 0);
        w.add_mode(mode);
        // Integer positions are divided by 4096 after the row is added. In mode 2 the row's x
        // starts at 4096 and gains 4096 for each of four slots, so slot 3 gets 20480 / 4096 = 5.
        // In mode 1 each slot gets (4096 + 4096) / 4096 = 2.
        w.positions_int(0, {4096, 1, 0, 4096, 1, 0, 4096, 1, 0, 4096, 1, 0});
        w.strips({0, 6});
        LoadResult r = load_plain(model_of({object_of(w)}, {kDraw0}));
        ASSERT_TRUE(r.model) << r.report.error;
        const float *first = r.model->triangles[0].v[0].position;
        // Vertex 0 of the second triangle is slot 3 because that triangle is wound (3, 2, 1). It
        // is the last slot written, so it shows the full sum.
        const float *last = r.model->triangles[1].v[0].position; /* slot 3 */
        if (mode == 2) {
            EXPECT_FLOAT_EQ(first[0], 2.0f);
            EXPECT_FLOAT_EQ(last[0], 5.0f);
            EXPECT_FLOAT_EQ(last[1], 4.0f / 4096.0f);
            EXPECT_FLOAT_EQ(last[2], 2.0f);
        } else {
            EXPECT_FLOAT_EQ(first[0], 2.0f);
            EXPECT_FLOAT_EQ(last[0], 2.0f);
            EXPECT_FLOAT_EQ(last[1], 1.0f / 4096.0f);
        }
    }
    /* 0xC000 with width 4 under an object scale: integer x object scale */
    FixturePacketWriter w;
    // Twelve words make four vertices of three integers, each with x = 100. The 1/4096 factor of
    // the case above does not apply here: 100 x 0.5 gives 50.
    w.unpack(0xC000, FIXTURE_V3_32, 4, [] {
        FixtureBuffer b;
        for (int i = 0; i < 12; i++)
            b.u32le(i % 3 == 0 ? 100 : 0);
        return b.bytes;
    }());
    w.strips({0, 6});
    FixtureObject o = object_of(w);
    o.scale = 0.5f;
    LoadResult r = load_plain(model_of({o}, {kDraw0}));
    ASSERT_TRUE(r.model);
    EXPECT_FLOAT_EQ(r.model->triangles[0].v[0].position[0], 50.0f);
    /* the course scale reads it as 16.16 fixed point when bit 7 of byte 8 is set */
    o.scale = 0.0f;
    o.byte8 = 0x80;
    r = load_ex(model_of({o}, {kDraw0}), -1, -1, ASSET_MODE_PLAIN, 0, 0, -1, 0, ASSET_COURSE_SCALE);
    ASSERT_TRUE(r.model);
    EXPECT_FLOAT_EQ(r.model->triangles[0].v[0].position[0], 100.0f / 65536.0f);
}

TEST(DiscModelObject, AttributesMaterialAndTag)
{
    FixturePacketWriter w;
    w.positions(0, numbered(4));
    w.normals(0, {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0});
    w.uvs(false, {0.5f, 0.25f, 1, 1, 0, 0, 1, 0});
    // A colour byte of 128 stands for 1.0, and larger bytes go above it. Red is the material's 0.5
    // times 64 / 128 = 0.25, blue 0.5 times 255 / 128, about 0.996. The other three vertices are
    // all zero, which is why v[1] has alpha 0.
    w.colors(false, {64, 128, 255, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    w.tag(true);
    w.strips({0, 6});
    FixtureMaterial mat;
    for (int i = 0; i < 3; i++) {
        // The components differ within each triple, so a swapped or shifted index changes the
        // result: color1[2] must be 0.3 and color2[1] must be 0.4.
        mat.f[i] = 0.1f * (float)(i + 1);    /* first triple */
        mat.f[4 + i] = 0.5f;                 /* vertex colour */
        mat.f[8 + i] = 0.2f * (float)(i + 1); /* second triple */
    }
    mat.f[16] = 500.0f; /* scalar, clamped to 128 */
    FixtureMdls m;
    m.objects = {object_of(w, (uint16_t)(1 << 9))};
    // The low bits of byte8 become the triangle's kind. Higher bits of the same byte carry the
    // pose class and the fixed-point flag, which other tests set.
    m.objects[0].byte8 = 5;
    m.materials = {mat};
    m.programs = {kDraw0};
    LoadResult r = load_plain(fixture_mdls(m));
    ASSERT_TRUE(r.model) << r.report.error;
    const AssetTriangle &t = r.model->triangles[0];
    const AssetVertex &v = t.v[0];
    EXPECT_EQ(v.normal[1], 1.0f);
    EXPECT_EQ(v.uv[0], 0.5f);
    EXPECT_EQ(v.uv[1], 0.25f);
    EXPECT_FLOAT_EQ(v.color[0], 0.5f * 64 / 128);
    EXPECT_FLOAT_EQ(v.color[1], 0.5f);
    EXPECT_FLOAT_EQ(v.color[2], 0.5f * 255 / 128);
    EXPECT_FLOAT_EQ(v.alpha, 32.0f / 128);
    EXPECT_FLOAT_EQ(v.color1[2], 0.3f);
    EXPECT_FLOAT_EQ(v.color2[1], 0.4f);
    EXPECT_EQ(v.scalar, 128.0f);
    EXPECT_EQ(t.v[1].alpha, 0.0f);
    EXPECT_EQ(t.tag, 1);
    EXPECT_EQ(t.kind, 5);
    /* without material: white, scalar 16, alpha 1 */
    m.objects[0].packets[0].material = 0;
    r = load_plain(fixture_mdls(m));
    ASSERT_TRUE(r.model);
    // The vertex colour is still applied, now to white: 64 / 128 = 0.5 for red and 128 / 128 = 1
    // for green.
    EXPECT_EQ(r.model->triangles[0].v[0].color[0], 0.5f);
    EXPECT_EQ(r.model->triangles[0].v[0].color[1], 1.0f);
    EXPECT_EQ(r.model->triangles[0].v[0].color1[0], 1.0f);
    EXPECT_EQ(r.model->triangles[0].v[0].color2[0], 0.0f);
    EXPECT_EQ(r.model->triangles[0].v[0].scalar, 16.0f);
}

TEST(DiscModelObject, HostilePacketsGiveTheirCodes)
{
    // Each edit breaks one thing in a model that is otherwise valid, so the code can only come
    // from that change. The name is printed when an expectation fails.
    struct Case {
        const char *what;
        std::function<void(FixtureMdls &)> edit;
        int code;
    } cases[] = {
        {"unpack width 3", [](FixtureMdls &m) {
             FixturePacketWriter w;
             w.unpack(0xC000, 0x6B, 1, std::vector<uint8_t>(12));
             m.objects[0].packets[0].data = w.buf.bytes;
         }, 938},
        {"unpack past the packet", [](FixtureMdls &m) {
             FixturePacketWriter w;
             // Claims 200 elements of three 32-bit values, 2,400 bytes, with no data behind the
             // command.
             w.command(0xC000, 200, FIXTURE_V3_32);
             m.objects[0].packets[0].data = w.buf.bytes;
         }, 941},
        {"slots past 256", [](FixtureMdls &m) {
             FixturePacketWriter w;
             // Starting at slot 63, 250 positions would run up to slot 312.
             w.positions(0x3F, numbered(250));
             m.objects[0].packets[0].data = w.buf.bytes;
         }, 949},
        {"position too large", [](FixtureMdls &m) {
             FixturePacketWriter w;
             w.positions(0, {200000.0f, 0, 0});
             m.objects[0].packets[0].data = w.buf.bytes;
         }, 987},
        {"position not finite", [](FixtureMdls &m) {
             FixturePacketWriter w;
             w.positions(0, {0, NAN, 0});
             m.objects[0].packets[0].data = w.buf.bytes;
         }, 987},
        {"normal not finite", [](FixtureMdls &m) {
             FixturePacketWriter w;
             w.normals(0, {0, INFINITY, 0});
             m.objects[0].packets[0].data = w.buf.bytes;
         }, 1060},
        {"short tag", [](FixtureMdls &m) {
             FixturePacketWriter w;
             w.buf.zeros(12);
             w.command(0xC0C0, 0, 0);
             m.objects[0].packets[0].data = w.buf.bytes;
         }, 920},
        {"short rows", [](FixtureMdls &m) {
             FixturePacketWriter w;
             // The command is the last thing in the packet, so no bytes follow from which the four
             // row values could be read.
             w.buf.zeros(8);
             w.command(0, 0, 0x30);
             m.objects[0].packets[0].data = w.buf.bytes;
         }, 925},
        {"skip past the packet", [](FixtureMdls &m) {
             FixturePacketWriter w;
             w.command(4, 0, 0x50);
             m.objects[0].packets[0].data = w.buf.bytes;
         }, 1083},
        {"object scale above 1", [](FixtureMdls &m) { m.objects[0].scale = 2.0f; }, 859},
        {"object scale NaN", [](FixtureMdls &m) { m.objects[0].scale = NAN; }, 859},
        {"material colour NaN", [](FixtureMdls &m) {
             m.materials.resize(1);
             m.materials[0].f[7] = NAN; /* the float at 28 */
             m.objects[0].packets[0].material = 1 << 9;
         }, 884},
        {"material triple NaN", [](FixtureMdls &m) {
             m.materials.resize(1);
             // This is the middle float of the second triple, f[8] to f[10]. Infinity is refused
             // just as NaN is.
             m.materials[0].f[9] = INFINITY;
             m.objects[0].packets[0].material = 1 << 9;
         }, 898},
        {"material scalar NaN", [](FixtureMdls &m) {
             m.materials.resize(1);
             // A finite scalar that is too large, such as 500, is clamped to 128, but one that is
             // not a number fails the load.
             m.materials[0].f[16] = NAN;
             m.objects[0].packets[0].material = 1 << 9;
         }, 908},
    };
    for (const Case &c : cases) {
        FixtureMdls m;
        m.objects = {quad_object(0, 0, 0)};
        m.programs = {kDraw0};
        // The edit must run before fixture_mdls, which turns the description into the bytes that
        // are loaded.
        c.edit(m);
        LoadResult r = load_plain(fixture_mdls(m));
        EXPECT_FALSE(r.model) << c.what;
        EXPECT_EQ(r.report.error, c.code) << c.what;
    }
    /* a packet that lies outside the model, and descriptors past its end */
    FixtureMdlsLayout layout;
    FixtureMdls m;
    m.objects = {quad_object(0, 0, 0)};
    m.programs = {kDraw0};
    // These two cases need values that are patched into the finished file, so the layout is asked
    // for to find where the object record was placed.
    std::vector<uint8_t> file = fixture_mdls(m, &layout);
    std::vector<uint8_t> bad = file;
    // The value is far past the end of the file but still positive as a signed 32-bit number, so a
    // test for negative positions would not catch it.
    plat_write_u32le(bad.data() + layout.objects[0] + 16, 0x7FFFFFF0);
    EXPECT_EQ(load_plain(bad).report.error, 868);
    // Starts again from the intact bytes; otherwise the bad packet position would still be there
    // as a second fault.
    bad = file;
    // Both bytes at 0xFF make the 16-bit number 65535, the largest it can hold.
    bad[layout.objects[0] + 10] = 0xFF;
    bad[layout.objects[0] + 11] = 0xFF;
    EXPECT_EQ(load_plain(bad).report.error, 861);
}

/* A weighted packet: 4 vertices from a weights block of one group. */
static std::vector<uint8_t> weights_block(bool compact, const std::vector<std::array<float, 4>> &weights)
{
    // Writes a header, four bone bytes and then one record per vertex. The compact form starts
    // with a float scale and uses 13 bytes per vertex: three 16-bit coordinates, three normal
    // bytes and four weight bytes. The other form uses seven floats, 28 bytes, and has no normal.
    // Both describe the same positions, (i, 2, 0).
    FixtureBuffer b;
    uint32_t n = (uint32_t)weights.size();
    if (compact) {
        b.f32le(1.0f / 256.0f);
        b.u8(n);
        b.u8(1);
        b.u8(n);
        b.u8(0);
        // These bytes name the bone for each of the four weight columns. The highest is 2, so a
        // model needs at least three bones to accept the block.
        b.raw(std::vector<uint8_t>{0, 1, 2, 1});
        for (uint32_t i = 0; i < n; i++) {
            // Times the scale of 1 / 256 this gives x = i: vertex 3 stores 768 and decodes to 3.
            // The 512 below decodes to 2 in the same way.
            b.u16le(256 * i);
            b.u16le(512);
            b.u16le(0);
            b.u8(0);
            b.u8(127);
            b.u8(0);
            // Weights are cut to whole bytes here, so callers pass them on a scale where 127 is
            // full weight.
            for (float f : weights[i])
                b.u8((uint32_t)f);
        }
    } else {
        b.u16le(n);
        b.u16le(0);
        b.u16le(n);
        b.u16le(0);
        b.raw(std::vector<uint8_t>{0, 1, 2, 1});
        for (uint32_t i = 0; i < n; i++) {
            b.f32le((float)i);
            b.f32le(2.0f);
            b.f32le(0.0f);
            for (float f : weights[i])
                b.f32le(f);
        }
    }
    return b.bytes;
}

TEST(DiscModelObject, WeightBlocks)
{
    for (bool compact : {false, true}) {
        std::vector<std::array<float, 4>> wts(4, std::array<float, 4>{127, 0, 0, 0});
        wts[1] = {0, 127, 0, 0};
        FixturePacketWriter w;
        // The packet holds only strips. Positions come from the weights block in the packet's
        // tail.
        w.strips({0, 6});
        FixtureMdls m;
        m.bone_count = 3;
        m.objects = {object_of(w)};
        // Bit 7 of byte9 marks a weighted object, and 0x20 on top of it selects the compact form.
        m.objects[0].byte9 = compact ? 0xA0 : 0x80;
        m.objects[0].packets[0].tail = weights_block(compact, wts);
        m.objects.push_back(quad_object(0, 0, 0)); /* unweighted: zero records */
        // Object 1, the unweighted quad, is drawn first. Its triangles are 0 and 1, and those of
        // the weighted object are 2 and 3.
        m.programs = {{4, 1, 4, 0, 0}};
        std::vector<uint8_t> file = fixture_mdls(m);
        LoadResult r = load_ex(file, -1, -1, ASSET_MODE_SKINNED);
        ASSERT_TRUE(r.model) << r.report.error;
        ASSERT_EQ(r.model->triangle_count, 4);
        ASSERT_TRUE(r.model->weights);
        // Weight records run parallel to the triangles. The unweighted quad therefore gets zero
        // records, which keep the later indices in step.
        const AssetWeight &zero = r.model->weights[0];
        EXPECT_EQ(zero.v[0].weight[0], 0.0f);
        const AssetWeight &wt = r.model->weights[2]; /* triangle (0, 1, 2) of the weighted object */
        EXPECT_EQ(wt.v[0].bone[1], 1);
        EXPECT_EQ(wt.v[0].bone[2], 2);
        // Only the compact form scales weights, taking 127 to 1. Float weights come through as
        // they were written, so 127 stays 127.
        float unit = compact ? 1.0f : 127.0f;
        EXPECT_FLOAT_EQ(wt.v[0].weight[0], unit);
        EXPECT_FLOAT_EQ(wt.v[1].weight[1], unit);
        const AssetTriangle &t = r.model->triangles[3]; /* (3, 2, 1) */
        EXPECT_FLOAT_EQ(t.v[0].position[0], 3.0f);
        EXPECT_FLOAT_EQ(t.v[0].position[1], 2.0f);
        if (compact) {
            EXPECT_FLOAT_EQ(t.v[0].normal[1], 1.0f);
        }
        /* in mode 0 the weights are not read: no positions, no triangles */
        LoadResult plain = load_plain(file);
        ASSERT_TRUE(plain.model);
        EXPECT_EQ(plain.model->triangle_count, 2);
        EXPECT_FALSE(plain.model->weights);

        /* all weights of one vertex zero */
        wts[2] = {0, 0, 0, 0};
        m.objects[0].packets[0].tail = weights_block(compact, wts);
        r = load_ex(fixture_mdls(m), -1, -1, ASSET_MODE_SKINNED);
        EXPECT_FALSE(r.model);
        EXPECT_EQ(r.report.error, 204);
    }
    /* bone index, bone count and vertex total checks */
    struct Case {
        std::function<void(FixtureMdls &)> edit;
        int code;
    } cases[] = {
        {[](FixtureMdls &m) { m.bone_count = 0; }, 139},
        {[](FixtureMdls &m) { m.bone_count = 2; }, 172},
        {[](FixtureMdls &m) { m.objects[0].packets[0].tail[0] = 5; }, 208},
        {[](FixtureMdls &m) { m.objects[0].packets[0].tail[0] = 3; }, 175},
        {[](FixtureMdls &m) { m.objects[0].packets[0].tail.assign(4, 0); }, 158},
    };
    for (const Case &c : cases) {
        FixturePacketWriter w;
        w.strips({0, 6});
        FixtureMdls m;
        m.bone_count = 3;
        m.objects = {object_of(w)};
        m.objects[0].byte9 = 0x80;
        m.objects[0].packets[0].tail = weights_block(false, std::vector<std::array<float, 4>>(4, {1, 0, 0, 0}));
        m.programs = {kDraw0};
        c.edit(m);
        LoadResult r = load_ex(fixture_mdls(m), -1, -1, ASSET_MODE_SKINNED);
        EXPECT_FALSE(r.model);
        EXPECT_EQ(r.report.error, c.code);
    }
}

/* A two-pose object of 32 + n vertices; `second_normals` slots of the
 * second half carry normals. */
static FixtureObject two_pose_object(int n, int second_normals, int pose_class)
{
    // The first pose starts at slot 0 and the second at slot 32, so n must not pass 32 or the
    // halves overlap. Second-pose x values start at 100, which tells the poses apart: slot 35
    // holds 103.
    FixturePacketWriter w;
    w.positions(0, numbered(n));
    w.positions(32, numbered(n, 100));
    std::vector<float> up;
    for (int i = 0; i < n; i++)
        up.insert(up.end(), {0, 1, 0});
    w.normals(0, up);
    // Writes no normals command at all for a count of 0. The count must not exceed n, since the
    // values are taken from the n normals built above.
    if (second_normals > 0)
        w.normals(32, std::vector<float>(up.begin(), up.begin() + 3 * second_normals));
    std::vector<float> uv(2 * (size_t)n, 0.5f);
    w.uvs(false, uv);
    w.uvs(true, uv);
    // Inverts the strip length rule to get one strip over all n vertices: n = 5 gives entry 9, and
    // 9 / 3 + 2 = 5, which draws three triangles.
    w.strips({0, (uint8_t)(3 * (n - 2))});
    FixtureObject o = object_of(w);
    // The pose class sits above the kind bits: class 2 makes byte8 0x40, class 1 makes it 0x20.
    o.byte8 = (uint8_t)(pose_class << 5);
    return o;
}

TEST(DiscModelObject, TwoPoseMasks)
{
    /* mode 4 decodes two-pose objects without a figure program */
    std::vector<uint8_t> good = model_of({two_pose_object(5, 5, 2)}, {kDraw0});
    ModelPtr m(asset_load_model_with_case(good.data(), good.size(), 0, 0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pose, 1);
    EXPECT_EQ(m->blend_factor, 1.0f);
    ASSERT_EQ(m->triangle_count, 3);
    ASSERT_TRUE(m->skins);
    // skins holds the second pose under the same triangle and vertex indices as triangles, so the
    // two lines here compare one vertex in both poses.
    EXPECT_EQ(m->skins[1].v[0].position[0], 103.0f); /* triangle (3, 2, 1): second pose of slot 3 */
    EXPECT_EQ(m->triangles[1].v[0].position[0], 3.0f);

    /* 32 + 5 vertices with normals on only 4 slots of the second half */
    std::vector<uint8_t> bad = model_of({two_pose_object(5, 4, 2)}, {kDraw0});
    LoadResult r = load_ex(bad, 0, 0, ASSET_MODE_TWO_POSE, 0, 0, 0);
    EXPECT_FALSE(r.model);
    EXPECT_EQ(r.report.error, 1110);
    /* pose class 1 does not require normals */
    std::vector<uint8_t> class1 = model_of({two_pose_object(5, 4, 1)}, {kDraw0});
    r = load_ex(class1, 0, 0, ASSET_MODE_TWO_POSE, 0, 0, 0);
    EXPECT_TRUE(r.model) << r.report.error;
    /* too few vertices for a second half */
    FixturePacketWriter w;
    w.positions(0, numbered(5));
    // Entry 9 covers all five vertices, so the strip itself is complete and only the second pose
    // is absent.
    w.strips({0, 9});
    FixtureObject few = object_of(w);
    few.byte8 = 2 << 5;
    r = load_ex(model_of({few}, {kDraw0}), 0, 0, ASSET_MODE_TWO_POSE, 0, 0, 0);
    EXPECT_EQ(r.report.error, 1104);
    /* second half of positions at a slot other than 0 or 32 */
    FixturePacketWriter w2;
    w2.positions(8, numbered(5));
    FixtureObject odd = object_of(w2);
    odd.byte8 = 2 << 5;
    r = load_ex(model_of({odd}, {kDraw0}), 0, 0, ASSET_MODE_TWO_POSE, 0, 0, 0);
    EXPECT_EQ(r.report.error, 952);
}

TEST(DiscModelObject, TextureNumbersAndMissingSets)
{
    FixtureMdls m;
    // Sets are numbered from 0 and their textures lie one after another: set 0 takes indices 0 and
    // 1, set 1 takes 2 to 4, five in all.
    m.texture_sets = {fixture_model_texture_set(2, 0xFF0000FF), fixture_model_texture_set(3, 0x00FF00FF)};
    m.objects = {quad_object(0, 0, 0), quad_object(0, 0, 0)};
    m.objects[0].packets[0].material = 2; /* texture 2 of the set */
    m.objects[1].packets[0].material = 2;
    m.objects[1].byte8 = 2;               /* kind 2 */
    /* set 1, draw both; set -1 (kind 80 resets), draw both */
    m.programs = {{43, 1, 4, 0, 4, 1, 80, 0, 4, 0, 4, 1, 0}};
    LoadResult r = load_plain(fixture_mdls(m));
    ASSERT_TRUE(r.model) << r.report.error;
    EXPECT_EQ(r.model->texture_count, 5);
    // Four draws of a two-triangle quad. Triangles 0 to 3 are drawn under set 1 and 4 to 7 without
    // a set, with object 0 before object 1 each time.
    ASSERT_EQ(r.model->triangle_count, 8);
    EXPECT_EQ(r.model->triangles[0].texture, 3); /* first of set 1 is 2, number 2 */
    EXPECT_EQ(r.model->triangles[2].texture, 3);
    EXPECT_EQ(r.model->triangles[4].texture, -1);
    // Without a set, an object of kind 2 is marked -2, where the kind 0 object above gets -1.
    EXPECT_EQ(r.model->triangles[6].texture, -2);
    EXPECT_EQ(r.model->triangles[6].kind, 2);
    /* a texture number past the model's textures */
    m.objects[0].packets[0].material = 9;
    // Number 9 in set 1 would be index 2 + 9 - 1 = 10, past the five textures. The load still
    // succeeds and the triangle is left without a texture.
    r = load_plain(fixture_mdls(m));
    ASSERT_TRUE(r.model);
    EXPECT_EQ(r.model->triangles[0].texture, -1);
}

TEST(DiscModelObject, AppendRefusesPastTheStorageCap)
{
    AssetModel m;
    // An all-zero model is the empty one: no storage, count 0 and capacity 0, so the first append
    // has to allocate.
    std::memset(&m, 0, sizeof m);
    AssetVertex v;
    std::memset(&v, 0, sizeof v);
    ASSERT_TRUE(asset_append_triangle(&m, &v, &v, &v, 7));
    EXPECT_EQ(m.triangle_capacity, 2048);
    EXPECT_EQ(m.triangles[0].kind, 1);
    EXPECT_EQ(m.triangles[0].texture, 7);
    EXPECT_EQ(m.triangles[0].state[4], 0x44);
    EXPECT_EQ(m.triangles[0].state[14], 3);
    /* pretend the storage is full */
    uint64_t limit = ASSET_MODEL_MAX_STORAGE_BYTES / sizeof(AssetTriangle);
    // Only the count changes; the array still has room for 2048 triangles. The append must refuse
    // before it writes, since a write at this index would land far outside the storage.
    m.triangle_count = (int32_t)limit;
    EXPECT_FALSE(asset_append_triangle(&m, &v, &v, &v, 0));
    // Puts back the true count of one triangle. The model itself is on the stack, so only its
    // triangle array has to be freed.
    m.triangle_count = 1;
    free(m.triangles);
}
