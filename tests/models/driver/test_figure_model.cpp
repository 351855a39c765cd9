/*
 * The driver figure model: reading a figure out of an MDLS model and the
 * models it refuses, the rest pose against the joint table, bone matrices
 * against q v q^-1 in double, the skinning palette, the blend of two poses
 * and the driver model choice of a car.
 */
#include "models/driver/driver.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture_figure.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>

// Turns the parser's int result into a bool and passes the vector's own size as the image size.
// The output goes through untouched, so callers can check what a refused image left in it.
static bool parse(const std::vector<uint8_t> &bytes, DriverFigure *out)
{
    return figure_parse_mdls(bytes.data(), bytes.size(), out) != 0;
}

TEST(FigureModel, ReadsADriver)
{
    FixtureFigure f = fixture_figure_driver();
    // Pushed with the index of the last fixture part and moved to 21 two lines below. The part
    // count has to rise to 22 with it, because a part index must be below the count.
    f.part_names.push_back({"CRANIUM2", 20});
    f.part_count = 22;
    f.part_names.back().part = 21;
    // A record with another tag ahead of the body record: the reader has to step over it by its
    // word count to find the body at all.
    f.tags.insert(f.tags.begin(), {0x123456, {1, 2, 3}});
    f.tags.push_back(fixture_figure_floats(0x800001, {0.5f, -2.0f}));
    std::vector<uint8_t> bytes = fixture_figure_mdls(f);
    DriverFigure fig;
    ASSERT_TRUE(parse(bytes, &fig));
    EXPECT_EQ(fig.bone_count, 20u);
    for (int b = 0; b < FIGURE_BONES; b++) {
        EXPECT_EQ(fig.bones[b].present, 1);
        EXPECT_EQ(fig.bones[b].palette_index, b);
        EXPECT_EQ(fig.bones[b].part_first, b);
        EXPECT_EQ(fig.bones[b].part_count, 1);
        // Each fixture bone has its own x translation, 0.03 for bone 3 for instance, so matrices
        // given to the wrong bones would show here.
        EXPECT_EQ(fig.bones[b].bind[12], 0.01f * (float)b);
        EXPECT_EQ(fig.bones[b].bind[15], 1.0f);
    }
    EXPECT_EQ(fig.skinning_first, 20);
    EXPECT_EQ(fig.skinning_count, 1);
    EXPECT_EQ(fig.cranium2_first, 21);
    EXPECT_EQ(fig.cranium2_count, 1);
    std::vector<float> body = fixture_figure_body();
    EXPECT_EQ(std::memcmp(fig.body, body.data(), sizeof fig.body), 0);
    EXPECT_EQ(fig.extra[1], -2.0f);

    /* only the used size counts: what follows it is not read */
    std::vector<uint8_t> longer = bytes;
    longer.resize(bytes.size() + 300, 0xEE);
    DriverFigure again;
    ASSERT_TRUE(parse(longer, &again));
    // Both structs start uninitialised, so comparing them whole relies on the parser setting every
    // byte of its output, not just the fields that the image supplies.
    EXPECT_EQ(std::memcmp(&again, &fig, sizeof fig), 0);
}

// The SKINNING names must list consecutive, rising part indices, since the figure stores them only
// as a first index and a count. 4, 5 becomes first 4, count 2; 4, 6 has a gap and 5, 4 runs
// backwards, so both are refused. No such name gives first -1, count 0.
TEST(FigureModel, PartRanges)
{
    struct Case {
        std::vector<uint16_t> skinning;
        bool ok;
        int32_t first, count;
    } cases[] = {{{4, 5}, true, 4, 2}, {{4, 6}, false, 0, 0}, {{5, 4}, false, 0, 0}, {{}, true, -1, 0},
                 {{30}, false, 0, 0}, {{7, 8, 9}, true, 7, 3}};
    for (const Case &c : cases) {
        FixtureFigure f = fixture_figure_driver();
        // Drops the fixture's own SKINNING name, so that the case's list is the only one.
        f.part_names.pop_back();
        // Valid part indices are now 0 to 29, which makes 30 the first one out of range. Indices
        // below 20 also belong to bones, and the accepted cases show that such sharing is allowed.
        f.part_count = 30;
        for (uint16_t p : c.skinning)
            f.part_names.push_back({"SKINNING", p});
        DriverFigure fig;
        ASSERT_EQ(parse(fixture_figure_mdls(f), &fig), c.ok) << c.skinning.size();
        if (c.ok) {
            EXPECT_EQ(fig.skinning_first, c.first);
            EXPECT_EQ(fig.skinning_count, c.count);
            EXPECT_EQ(fig.cranium2_first, -1);
        }
    }
}

/* A driver figure changed one way, and whether it still reads. */
struct Mutation {
    const char *what;
    // Edits the description before it is serialised, so offsets and counts in the image still
    // agree with each other and only the edited rule is broken. LyingOffsetsAndSizes covers the
    // opposite, a good image with patched bytes.
    std::function<void(FixtureFigure &)> change;
    bool ok;
};

TEST(FigureModel, RefusesBrokenSkeletonsAndLists)
{
    // Sixteen words, the right size for a body record, with a NaN in word 3: the refusal must come
    // from the value and not from the length.
    const float body_nan[16] = {0, 0, 0, NAN};
    const Mutation cases[] = {
        {"two nodes with one palette index", [](FixtureFigure &f) { f.nodes[3].palette = 2; }, false},
        {"a palette index of 20", [](FixtureFigure &f) { f.nodes[19].palette = 20; }, false},
        {"indexes 0, 1, 3 for three nodes",
         [](FixtureFigure &f) {
             f.nodes.resize(3);
             // The palette indices of n nodes must be exactly 0 to n - 1. With three nodes an
             // index of 3 leaves slot 2 empty, though 3 would be fine in a larger skeleton.
             f.nodes[2].palette = 3;
         },
         false},
        {"indexes 0, 1, 2 for three nodes", [](FixtureFigure &f) { f.nodes.resize(3); }, true},
        {"a node of no bone", [](FixtureFigure &f) { f.nodes[19].name = "TAIL"; }, false},
        {"two nodes of one bone", [](FixtureFigure &f) { f.nodes[19].name = "PELVIS"; }, false},
        {"21 nodes", [](FixtureFigure &f) { f.nodes.push_back({"TAIL", 20, {}}); }, false},
        {"a matrix with a NaN", [](FixtureFigure &f) { f.nodes[5].matrix[7] = NAN; }, false},
        {"a part index past the parts", [](FixtureFigure &f) { f.part_count = 20; }, false},
        {"two body records", [](FixtureFigure &f) { f.tags.push_back(f.tags[0]); }, false},
        {"a body record of 15 words", [](FixtureFigure &f) { f.tags[0].words.pop_back(); }, false},
        {"no body record", [](FixtureFigure &f) { f.tags.clear(); }, false},
        {"a body dimension not finite",
         [&](FixtureFigure &f) { f.tags[0] = fixture_figure_floats(0x800000, std::vector<float>(body_nan, body_nan + 16)); },
         false},
        {"an extra record of 3 words", [](FixtureFigure &f) { f.tags.push_back({0x800001, {0, 0, 0}}); }, false},
        {"an extra record not finite",
         [](FixtureFigure &f) { f.tags.push_back(fixture_figure_floats(0x800001, {0.0f, INFINITY})); }, false},
        {"no end record", [](FixtureFigure &f) { f.end_record = false; }, false},
        {"127 records before the end",
         [](FixtureFigure &f) {
             // The fixture already holds its body record, so this pads up to 127 records in all
             // and the end record is the 128th. One more, as in the next case, puts the end record
             // past the limit and the list is refused.
             while (f.tags.size() < 127)
                 f.tags.push_back({0x000777, {}});
         },
         true},
        {"128 records before the end",
         [](FixtureFigure &f) {
             while (f.tags.size() < 128)
                 f.tags.push_back({0x000777, {}});
         },
         false},
    };
    for (const Mutation &m : cases) {
        FixtureFigure f = fixture_figure_driver();
        m.change(f);
        DriverFigure fig;
        // A known fill pattern, so that a refused image which still wrote part of the output is
        // caught by the comparison below.
        std::memset(&fig, 0x77, sizeof fig);
        DriverFigure before = fig;
        bool ok = parse(fixture_figure_mdls(f), &fig);
        EXPECT_EQ(ok, m.ok) << m.what;
        if (!ok) {
            EXPECT_EQ(std::memcmp(&fig, &before, sizeof fig), 0) << m.what << ": the output was written";
        }
    }
}

// A figure may have no skeleton at all: the bones are then not present, but their named parts are
// still found. Skinning parts need nodes to follow, so a SKINNING name without nodes is refused,
// and so is a figure with neither nodes nor bone parts.
TEST(FigureModel, FiguresWithoutNodes)
{
    FixtureFigure f = fixture_figure_driver();
    f.nodes.clear();
    f.part_names.pop_back(); /* no SKINNING */
    DriverFigure fig;
    ASSERT_TRUE(parse(fixture_figure_mdls(f), &fig));
    EXPECT_EQ(fig.bone_count, 0u);
    EXPECT_EQ(fig.bones[0].present, 0);
    EXPECT_EQ(fig.bones[3].part_first, 3);
    f.part_names.push_back({"SKINNING", 20});
    EXPECT_FALSE(parse(fixture_figure_mdls(f), &fig));
    f.part_names.clear();
    EXPECT_FALSE(parse(fixture_figure_mdls(f), &fig)) << "no bone part";
}

TEST(FigureModel, LyingOffsetsAndSizes)
{
    std::vector<uint8_t> good = fixture_figure_mdls(fixture_figure_driver());
    // The real header values are read first, so the patches can be placed relative to them: used
    // size at byte 16, node table at 72, name table at 88, tagged list at 104.
    uint32_t used = plat_read_u32le(good.data() + 16);
    uint32_t nodes = plat_read_u32le(good.data() + 72);
    uint32_t names = plat_read_u32le(good.data() + 88);
    uint32_t tags = plat_read_u32le(good.data() + 104);
    struct Patch {
        const char *what;
        // Byte offset of the patch in the image. Nodes are 80 bytes with the name offset at 68, so
        // nodes + 80 * 4 + 68 is the name of node 4; part names are 8 bytes each, starting with
        // the name offset.
        size_t at;
        // Written little-endian. The table cases leave room for a single entry before the used
        // size ends, so the start is inside and only the full extent is not. The tag case keeps
        // the tag 0x800000 in the upper 24 bits and claims 255 words in the low byte.
        uint32_t value;
        int width;
    } cases[] = {
        {"used size below 128", 16, 127, 4},
        {"used size past the image", 16, used + 1, 4},
        {"used size before the tags", 16, tags, 4},
        {"a node table outside", 72, used - 80, 4},
        {"a name table outside", 88, used - 8, 4},
        {"a tagged list outside", 104, used, 4},
        {"a name count that lies", 42, 0xFFFF, 2},
        {"a node name outside", nodes + 80 * 4 + 68, used, 4},
        {"a part name outside", names + 8 * 2, used + 40, 4},
        {"a tag word count past the end", tags, 0x800000u << 8 | 0xFF, 4},
        {"the magic", 0, 0x534C444Eu, 4},
    };
    for (const Patch &p : cases) {
        std::vector<uint8_t> bad = good;
        // The name count is 16 bits wide; a 32-bit write would also change the two bytes after it
        // and could get the image refused for another reason.
        if (p.width == 2) {
            bad[p.at] = (uint8_t)p.value;
            bad[p.at + 1] = (uint8_t)(p.value >> 8);
        } else {
            plat_write_u32le(bad.data() + p.at, p.value);
        }
        DriverFigure fig;
        EXPECT_FALSE(parse(bad, &fig)) << p.what;
    }
    /* a name that runs to the end of the used size without its zero */
    std::vector<uint8_t> bad = good;
    // The last byte of the image loses its zero and node 7's name is pointed at it, so the name
    // starts inside the used size but never ends there.
    bad[used - 1] = 'X';
    plat_write_u32le(bad.data() + nodes + 80 * 7 + 68, used - 1);
    DriverFigure fig;
    EXPECT_FALSE(parse(bad, &fig));
    // One byte short of the 128-byte minimum, then a null image with a nonzero size, then an image
    // one byte shorter than the used size in its own header.
    EXPECT_FALSE(figure_parse_mdls(good.data(), 127, &fig));
    EXPECT_FALSE(figure_parse_mdls(nullptr, 500, &fig));
    EXPECT_FALSE(figure_parse_mdls(good.data(), used - 1, &fig));
}

/* ---- poses ---- */

using D3 = std::array<double, 3>;

/* The rest-pose joints from the body dimensions, worked in double. */
static std::array<D3, 26> joints_of(const std::vector<float> &d)
{
    std::array<D3, 26> j{};
    j[0] = {0, 0, 0};
    // Joints 1 to 4 run down one side at half of d[0] from the middle: two steps down by d[1] and
    // d[2], then one along +z by d[3].
    j[1] = {d[0] / 2.0, d[15], 0};
    j[2] = {j[1][0], j[1][1] - d[1], 0};
    j[3] = {j[2][0], j[2][1] - d[2], 0};
    j[4] = {j[3][0], j[3][1], d[3]};
    // Joints 5 to 8 mirror 1 to 4: same y and z, opposite x.
    for (int k = 5; k <= 8; k++)
        j[k] = {-d[0] / 2.0, j[k - 4][1], j[k - 4][2]};
    // Joints 9 to 12, 15 and 16 stack straight up the middle, each adding one dimension to the y
    // of the joint below.
    j[9] = {0, d[4], 0};
    j[10] = {0, j[9][1] + d[5], 0};
    j[11] = {0, j[10][1] + d[6], 0};
    j[12] = {0, j[11][1] + d[7], 0};
    // Joints 13 and 14 sit just off the middle at 0.02 of d[11]. Joints 18 and 22 add 0.48 more,
    // which makes half of d[11] on each side: for d[11] = 0.4 that is 0.008 and then 0.2.
    j[13] = {0.02 * d[11], j[12][1], 0};
    j[14] = {-0.02 * d[11], j[12][1], 0};
    j[15] = {0, j[12][1] + d[8], 0};
    j[16] = {0, j[15][1] + d[9], 0};
    j[17] = {0, j[16][1], d[10]};
    j[18] = {j[13][0] + 0.48 * d[11], j[13][1], 0};
    j[19] = {j[18][0] + d[12], j[18][1], 0};
    j[20] = {j[19][0] + d[13], j[18][1], 0};
    j[21] = {j[20][0] + d[14], j[18][1], 0};
    j[22] = {j[14][0] - 0.48 * d[11], j[14][1], 0};
    j[23] = {j[22][0] - d[12], j[22][1], 0};
    j[24] = {j[23][0] - d[13], j[22][1], 0};
    j[25] = {j[24][0] - d[14], j[22][1], 0};
    return j;
}

TEST(FigurePose, RestPoseFromTheBody)
{
    std::vector<float> body = fixture_figure_body();
    SeatedPose pose;
    ASSERT_TRUE(figure_build_rest_pose(body.data(), &pose));
    auto j = joints_of(body);
    // Start and end joint of each bone, indexed by bone number, so the order must match
    // FIGURE_BONE_NAMES. Bone 9 goes from joint 11 straight to 15 and so spans d[7] + d[8]; joint
    // 12 only sets the height of joints 13 and 14.
    const int from_to[20][2] = {{0, 9},   {1, 2},   {2, 3},   {3, 4},   {5, 6},   {6, 7},   {7, 8},
                                {9, 10},  {10, 11}, {11, 15}, {18, 19}, {19, 20}, {22, 23}, {23, 24},
                                {16, 17}, {13, 18}, {14, 22}, {20, 21}, {24, 25}, {15, 16}};
    for (int b = 0; b < FIGURE_BONES; b++) {
        const BonePose &bone = pose.bones[b];
        const D3 &from = j[from_to[b][0]], &to = j[from_to[b][1]];
        double length = 0;
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(bone.position[k], from[k], 1e-6) << FIGURE_BONE_NAMES[b];
            EXPECT_NEAR(bone.vector[k], to[k] - from[k], 1e-6) << FIGURE_BONE_NAMES[b];
            length += (to[k] - from[k]) * (to[k] - from[k]);
        }
        EXPECT_NEAR(bone.length, std::sqrt(length), 1e-6);
        // The tolerance is wider than for the length because inverting magnifies the error by one
        // over the length squared: an error of 1e-6 on a bone 0.1 long becomes about 1e-4.
        EXPECT_NEAR(bone.inverse_length, 1 / std::sqrt(length), 1e-4);
        // The rest pose turns no bone, as each vector already points from its start joint to its
        // end joint.
        EXPECT_EQ(bone.rotation[3], 1.0f);
        EXPECT_EQ(bone.rotation[0], 0.0f);
        if (b != FIGURE_PELVIS && b != FIGURE_SCAPULA) {
            for (float v : bone.child_offsets)
                EXPECT_EQ(v, 0.0f);
        }
    }
    // The offsets are two xyz triples from the bone's start to the joints that branch off it. For
    // the pelvis these are joints 1 and 5, so index 4 is the y of the second; for the scapula they
    // are joints 13 and 14 seen from joint 11.
    EXPECT_NEAR(pose.bones[FIGURE_PELVIS].child_offsets[0], body[0] / 2, 1e-7);
    EXPECT_NEAR(pose.bones[FIGURE_PELVIS].child_offsets[4], body[15], 1e-7);
    EXPECT_NEAR(pose.bones[FIGURE_PELVIS].child_offsets[3], -body[0] / 2, 1e-7);
    EXPECT_NEAR(pose.bones[FIGURE_SCAPULA].child_offsets[0], 0.02 * body[11], 1e-7);
    EXPECT_NEAR(pose.bones[FIGURE_SCAPULA].child_offsets[1], body[7], 1e-6);
    EXPECT_NEAR(pose.bones[FIGURE_SCAPULA].child_offsets[3], -0.02 * body[11], 1e-7);

    /* a zero-length bone gets an inverse length of 0; a NaN fails */
    body[10] = 0;
    // Joints 16 and 17 now coincide, and a plain division by the length would give infinity.
    ASSERT_TRUE(figure_build_rest_pose(body.data(), &pose));
    EXPECT_EQ(pose.bones[FIGURE_CRANIUM].inverse_length, 0.0f);
    SeatedPose before = pose;
    body[3] = NAN;
    EXPECT_FALSE(figure_build_rest_pose(body.data(), &pose));
    // Both values are finite, so refusing NaN and infinity in the input is not enough. The square
    // of 1e38, which a length needs, is far beyond the largest float, about 3.4e38.
    body[3] = 1e38f;
    body[2] = -1e38f;
    EXPECT_FALSE(figure_build_rest_pose(body.data(), &pose)) << "an overflowing joint";
    EXPECT_EQ(std::memcmp(&pose, &before, sizeof pose), 0);
}

// Unit quaternion (x, y, z, w) for a turn of angle radians about the given axis, which need not be
// normalised but must not be zero, since it is divided by its length. A quarter turn about z gives
// about (0, 0, 0.707, 0.707).
static void unit_quat(float out[4], double ax, double ay, double az, double angle)
{
    double n = std::sqrt(ax * ax + ay * ay + az * az);
    for (int k = 0; k < 3; k++)
        out[k] = (float)((k == 0 ? ax : k == 1 ? ay : az) / n * std::sin(angle / 2));
    out[3] = (float)std::cos(angle / 2);
}

TEST(FigurePose, BoneMatricesRotateAsTheQuaternion)
{
    SeatedPose pose;
    ASSERT_TRUE(figure_build_rest_pose(fixture_figure_body().data(), &pose));
    // A different axis and angle for each bone. The x part is at least 1, so no axis is zero, and
    // the angles run from -3.0 to about 4.03, past half a turn, where w becomes negative.
    for (int b = 0; b < FIGURE_BONES; b++)
        unit_quat(pose.bones[b].rotation, 1.0 + b, 0.5 - b * 0.1, 0.3 * b - 2, 0.37 * b - 3.0);
    float m[FIGURE_BONES][16];
    ASSERT_TRUE(figure_pose_to_matrices(&pose, m));
    const double v[3] = {0.4, -1.1, 0.7};
    for (int b = 0; b < FIGURE_BONES; b++) {
        const float *q = pose.bones[b].rotation;
        /* q v q^-1 by the product of quaternions, in double */
        double x = q[0], y = q[1], z = q[2], w = q[3];
        // First product, q times v taken as a quaternion with w = 0; the second multiplies by the
        // conjugate, which equals the inverse only because these quaternions have length 1.
        double t[4] = {w * v[0] + y * v[2] - z * v[1], w * v[1] + z * v[0] - x * v[2], w * v[2] + x * v[1] - y * v[0],
                       -x * v[0] - y * v[1] - z * v[2]};
        double r[3] = {t[0] * w - t[3] * x - t[1] * z + t[2] * y, t[1] * w - t[3] * y - t[2] * x + t[0] * z,
                       t[2] * w - t[3] * z - t[0] * y + t[1] * x};
        for (int row = 0; row < 3; row++) {
            // Matrices are stored by column: elements 0, 4 and 8 form the first row, and 12 to 14
            // hold the bone's position.
            double mv = m[b][row] * v[0] + m[b][4 + row] * v[1] + m[b][8 + row] * v[2] + m[b][12 + row];
            EXPECT_NEAR(mv, r[row] + pose.bones[b].position[row], 1e-6) << b << " " << row;
        }
        EXPECT_EQ(m[b][3], 0.0f);
        EXPECT_EQ(m[b][15], 1.0f);
    }
    /* a quaternion of length 2 is used as stored; a NaN fails */
    pose.bones[4].rotation[0] = 0;
    pose.bones[4].rotation[1] = 0;
    pose.bones[4].rotation[2] = 0;
    pose.bones[4].rotation[3] = 2;
    ASSERT_TRUE(figure_pose_to_matrices(&pose, m));
    // The diagonal is 1 - 2(yy + zz), in which w does not appear. A form built on ww + xx - yy -
    // zz would give 4 here, and the two agree only at length 1.
    EXPECT_EQ(m[4][0], 1.0f);
    pose.bones[4].rotation[0] = 2;
    ASSERT_TRUE(figure_pose_to_matrices(&pose, m));
    // 1 - 2(xx + zz) with x = 2 is 1 - 8 = -7. Normalising first would have given 0.
    EXPECT_EQ(m[4][5], -7.0f);
    float before[FIGURE_BONES][16];
    std::memcpy(before, m, sizeof m);
    pose.bones[9].rotation[2] = NAN;
    EXPECT_FALSE(figure_pose_to_matrices(&pose, m));
    // Any finite value will do here: it clears the NaN so that the next refusal can only come from
    // the infinite position.
    pose.bones[9].rotation[2] = 0;
    pose.bones[11].position[0] = INFINITY;
    EXPECT_FALSE(figure_pose_to_matrices(&pose, m));
    pose.bones[11].position[0] = 0;
    // Finite itself, but its square overflows a float, so the computed matrix has to be checked as
    // well as the pose.
    pose.bones[12].rotation[0] = 1e30f;
    EXPECT_FALSE(figure_pose_to_matrices(&pose, m)) << "an overflowing matrix";
    EXPECT_EQ(std::memcmp(before, m, sizeof m), 0);
}

TEST(FigurePose, SkinningPalette)
{
    FixtureFigure f = fixture_figure_driver();
    f.nodes.resize(3);
    /* the third node takes slot 0 and the first slot 2 */
    f.nodes[0].palette = 2;
    f.nodes[2].palette = 0;
    // A bind matrix that scales by 2 and moves by (1, 2, 3). Together with the quarter turn given
    // to bone 1 below, it makes the order of the product matter.
    f.nodes[1].matrix = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    DriverFigure fig;
    ASSERT_TRUE(parse(fixture_figure_mdls(f), &fig));
    SeatedPose pose;
    ASSERT_TRUE(figure_build_rest_pose(fig.body, &pose));
    unit_quat(pose.bones[1].rotation, 0, 0, 1, 1.5707963);
    float m[FIGURE_BONES][16], palette[FIGURE_BONES][16];
    ASSERT_TRUE(figure_pose_to_matrices(&pose, m));
    ASSERT_TRUE(figure_compose_palette(&fig, m, palette));
    for (int p = 0; p < 3; p++) {
        int bone = p == 0 ? 2 : p == 2 ? 0 : 1;
        for (int col = 0; col < 4; col++)
            for (int row = 0; row < 4; row++) {
                double want = 0;
                // Pose matrix times bind matrix, so a vertex goes through the bind first. For bone
                // 1 the offset (1, 2, 3) is turned to about (-2, 1, 3) before the bone's position
                // is added; the reverse order would double the position instead.
                for (int k = 0; k < 4; k++)
                    want += (double)m[bone][k * 4 + row] * fig.bones[bone].bind[col * 4 + k];
                EXPECT_NEAR(palette[p][col * 4 + row], want, 1e-6) << p;
            }
    }
    /* slots past the skeleton stay identity */
    for (int p = 3; p < FIGURE_BONES; p++)
        for (int k = 0; k < 16; k++)
            ASSERT_EQ(palette[p][k], k % 5 == 0 ? 1.0f : 0.0f);

    float before[FIGURE_BONES][16];
    std::memcpy(before, palette, sizeof palette);
    m[0][3] = NAN;
    EXPECT_FALSE(figure_compose_palette(&fig, m, palette));
    m[0][3] = 0;
    DriverFigure bad = fig;
    // Each broken figure below starts from a fresh copy of the good one. Index 3 is out of range
    // for three bones, and index 2 is already taken by bone 0.
    bad.bones[1].palette_index = 3;
    EXPECT_FALSE(figure_compose_palette(&bad, m, palette));
    bad = fig;
    bad.bones[1].palette_index = 2;
    EXPECT_FALSE(figure_compose_palette(&bad, m, palette));
    bad = fig;
    // A figure without nodes parses with a bone count of 0, but no palette can be made from it. 21
    // is one more than there are bones.
    bad.bone_count = 0;
    EXPECT_FALSE(figure_compose_palette(&bad, m, palette));
    bad.bone_count = 21;
    EXPECT_FALSE(figure_compose_palette(&bad, m, palette));
    bad = fig;
    bad.bones[0].present = 0;
    EXPECT_FALSE(figure_compose_palette(&bad, m, palette)) << "slot 2 left unused";
    EXPECT_EQ(std::memcmp(before, palette, sizeof palette), 0);
}

TEST(FigurePose, Blend)
{
    SeatedPose a, b;
    ASSERT_TRUE(figure_build_rest_pose(fixture_figure_body().data(), &a));
    std::vector<float> longer = fixture_figure_body();
    for (float &v : longer)
        v *= 1.5f;
    ASSERT_TRUE(figure_build_rest_pose(longer.data(), &b));
    for (int i = 0; i < FIGURE_BONES; i++) {
        unit_quat(a.bones[i].rotation, 1, 0, 0, 0.1 * i);
        unit_quat(b.bones[i].rotation, 0, 1, 0, -0.2 * i);
        // Wrong on purpose: the blend must work out both lengths from the blended vector, and
        // copying or mixing the stored ones would bring 99 through.
        a.bones[i].length = 99;
        a.bones[i].inverse_length = 99;
        // With 3 in one pose and 5 in the other, the half blend below tells a mixed offset (4)
        // from one kept from the first pose (3).
        a.bones[i].child_offsets[5] = 3;
        b.bones[i].child_offsets[5] = 5;
    }
    // The blend must hand back the caller's rounding mode. The mode is read and reset to nearest
    // before the first assertion, because a failing ASSERT_TRUE returns at once and would leave
    // upward rounding on for later tests.
    std::fesetround(FE_UPWARD);
    SeatedPose out;
    int ok = figure_blend_poses(&out, &a, &b, 0.0f);
    int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    ASSERT_TRUE(ok);
    EXPECT_EQ(mode, FE_UPWARD);
    for (int i = 0; i < FIGURE_BONES; i++) {
        BonePose want = a.bones[i];
        const float *v = want.vector;
        want.length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        EXPECT_NEAR(out.bones[i].length, want.length, 1e-6);
        EXPECT_NEAR(out.bones[i].inverse_length, want.length == 0 ? 0 : 1 / want.length, 1e-4);
        // The lengths were just compared with a tolerance, so they are cleared on both sides. All
        // the rest must equal the first pose bit for bit at weight 0, whatever the rounding mode.
        out.bones[i].length = want.length = 0;
        out.bones[i].inverse_length = want.inverse_length = 0;
        EXPECT_EQ(std::memcmp(&out.bones[i], &want, sizeof want), 0) << i;
    }

    ASSERT_TRUE(figure_blend_poses(&out, &a, &b, 0.5f));
    for (int i = 0; i < FIGURE_BONES; i++) {
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(out.bones[i].position[k], (a.bones[i].position[k] + b.bones[i].position[k]) / 2, 1e-6);
            EXPECT_NEAR(out.bones[i].vector[k], (a.bones[i].vector[k] + b.bones[i].vector[k]) / 2, 1e-6);
        }
        // Only the pelvis and the scapula have joints branching off them, so only their offsets
        // are mixed; the other bones keep those of the first pose.
        float want = i == FIGURE_PELVIS || i == FIGURE_SCAPULA ? 4.0f : 3.0f;
        EXPECT_EQ(out.bones[i].child_offsets[5], want) << i;
        // A plain average would fail this: for bone 10 the two quaternions have a dot product of
        // about 0.47, and their mean has a squared length of about 0.74 instead of 1.
        double n = 0;
        for (float c : out.bones[i].rotation)
            n += (double)c * c;
        EXPECT_NEAR(n, 1.0, 1e-5);
    }
    SeatedPose before = out;
    EXPECT_FALSE(figure_blend_poses(&out, &a, &b, NAN));
    EXPECT_FALSE(figure_blend_poses(&out, &a, &b, INFINITY));
    b.bones[3].position[1] = NAN;
    EXPECT_FALSE(figure_blend_poses(&out, &a, &b, 0.5f));
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
}

TEST(FigureChoice, DriverModelOfACar)
{
    struct Case {
        // Go into bytes 2 and 3 of the car tag. For type 15, alt decides whether the index is
        // looked at: with alt 1, index 2 and index 3 give different models.
        uint8_t type, alt;
        // Nonzero means the car carries its own model, which wins over any path: type 14 gives a
        // path with 0 here and kind 2 with 640.
        uint32_t embedded;
        // An override of -1 means none; otherwise it replaces the index. For type 1 the unsigned
        // remainder by 3 picks the model: 0 is driver2, 1 is driver, 2 is driver3. So index 4
        // gives driver, and override 3 turns that into driver2.
        int32_t index, override_index;
        // 0 for no driver model, 1 for a model file named by path, 2 for the model inside the car.
        // The path is null unless the kind is 1.
        int32_t kind;
        const char *path;
        // Not a plain copy of alt: type 3 with alt 1 reports 0 when no model is found, and 1 once
        // the car has its own.
        int32_t alt_flag;
    } cases[] = {
        {1, 0, 0, 4, -1, 1, "/character/driver.mdl", 0},
        {1, 0, 0, 4, 3, 1, "/character/driver2.mdl", 0},
        {1, 0, 0, 2, -1, 1, "/character/driver3.mdl", 0},
        {1, 0, 0, -1, -1, 1, "/character/driver2.mdl", 0}, /* 0xFFFFFFFF mod 3 = 0 */
        {2, 0, 0, 0, -1, 1, "/character/driver4.mdl", 0},
        {5, 0, 0, 0, -1, 1, "/character/classic1.mdl", 0},
        {6, 0, 0, 0, -1, 1, "/character/classic1.mdl", 0},
        {7, 0, 0, 0, -1, 1, "/character/classic2.mdl", 0},
        {10, 0, 0, 0, -1, 1, "/character/driver_nike.mdl", 0},
        {14, 0, 0, 0, -1, 1, "/character/driver.mdl", 0},
        {15, 1, 0, 2, -1, 1, "/character/driver_mtr.mdl", 1},
        {15, 1, 0, 3, -1, 1, "/character/driver_nike.mdl", 0},
        {15, 0, 0, 0, -1, 1, "/character/driver_nike.mdl", 0},
        {3, 1, 0, 0, -1, 0, nullptr, 0},
        {0, 0, 0, 0, -1, 0, nullptr, 0},
        {3, 1, 640, 1, -1, 2, nullptr, 1},
        {14, 0, 640, 0, -1, 2, nullptr, 0},
    };
    for (const Case &c : cases) {
        Car4Header seat;
        std::memset(&seat, 0, sizeof seat);
        seat.car_tag[2] = c.type;
        seat.car_tag[3] = c.alt;
        seat.second_model = c.embedded;
        FigureModelChoice choice = figure_choose_model(&seat, c.index, c.override_index);
        EXPECT_EQ(choice.kind, c.kind) << (int)c.type << " " << c.index;
        EXPECT_EQ(choice.alt_flag, c.alt_flag) << (int)c.type << " " << c.index;
        if (c.path) {
            EXPECT_STREQ(choice.path, c.path) << (int)c.type << " " << c.index;
        } else {
            EXPECT_EQ(choice.path, nullptr);
        }
    }
    FigureModelChoice none = figure_choose_model(nullptr, 0, -1);
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(none.path, nullptr);
}
