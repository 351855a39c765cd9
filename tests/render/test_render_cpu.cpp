/*
 * The renderer's arithmetic without a GL context: the batch tree, the
 * frustum planes in model space and the box test, the skinned box, the
 * destination-alpha copy rectangle, the console blend equation and depth
 * test as the GL state they set (recorded through a table of our own),
 * the quality settings and the once-per-pass developer switches, and
 * every shader source through glslangValidator.
 */
#include "tests/render/render_test_support.h"

#include <map>

namespace {

/* ---- the batch tree ---- */

struct Boxes {
    std::vector<float> values; /* min x, y, z, max x, y, z per batch */
    void add(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        float b[6] = {x0, y0, z0, x1, y1, z1};
        values.insert(values.end(), b, b + 6);
    }
    // The renderer takes the boxes as raw bytes with a stride, here 24 bytes a batch with the
    // minimum first. The pointer holds only until the next add, which may move the vector's
    // storage.
    const uint8_t *bytes() const { return (const uint8_t *)values.data(); }
    uint32_t count() const { return (uint32_t)(values.size() / 6); }
};

// Owns the storage that a BatchTree merely points at, and builds the tree at once. The vectors
// must not be resized once the pointers are taken, and a copied Tree would still point into the
// first one's vectors.
struct Tree {
    std::vector<BatchTreeNode> nodes;
    std::vector<uint32_t> order;
    std::vector<uint8_t> visible;
    BatchTree tree = {};
    explicit Tree(const Boxes &b)
    {
        uint32_t n = b.count();
        // A binary tree with at most one leaf per batch has at most 2n - 1 nodes, so 2n entries
        // are enough: 34 for 17 batches, of which the first test uses 5.
        nodes.resize(2 * n);
        order.resize(n);
        visible.assign(n, 0);
        // The build rearranges these indices and leaves the boxes where they are; starting from
        // 0..n-1 names each batch exactly once.
        for (uint32_t i = 0; i < n; i++)
            order[i] = i;
        tree.nodes = nodes.data();
        tree.order = order.data();
        tree.visible = visible.data();
        tree.batch_count = n;
        render_build_batch_tree(&tree, b.bytes(), 6 * sizeof(float), 0, n);
    }
};

// Unit cubes side by side: batch i covers x from i to i + 1 and has its centre at i + 0.5. Index
// order is therefore also x order, and the expected splits and cull results can be read off the
// indices.
Boxes line_of(int n)
{
    Boxes b;
    for (int i = 0; i < n; i++)
        b.add((float)i, 0, 0, (float)i + 1, 1, 1);
    return b;
}

/* Planes that keep x >= at and nothing else out. */
void planes_from_x(float at, float planes[6][4])
{
    // A plane of (0, 0, 0, 1) gives 1 for any point, so it can reject nothing. Plane 0 is then
    // overwritten to mean x - at >= 0.
    for (int p = 0; p < 6; p++) {
        planes[p][0] = planes[p][1] = planes[p][2] = 0;
        planes[p][3] = 1;
    }
    planes[0][0] = 1;
    planes[0][3] = -at;
}

TEST(RenderCull, SeventeenInALineSplitEightAndNine)
{
    Boxes b = line_of(17);
    Tree t(b);
    const BatchTreeNode &root = t.nodes[0];
    // The middle of 0..17 is 8.5. Batches 0 to 7 have centres 0.5 to 7.5 and go left; batch 8 is
    // centred exactly on 8.5 and goes right, which gives 8 and 9.
    EXPECT_EQ(root.count, 17u);
    EXPECT_EQ(root.lowest, 0u);
    EXPECT_EQ(root.highest, 16u);
    EXPECT_EQ(root.box_min[0], 0.0f);
    EXPECT_EQ(root.box_max[0], 17.0f);
    // The first child directly follows its parent in the node array, so only the second needs an
    // index. Node 0 is the root and can be nobody's child, which leaves right == 0 free to mark a
    // leaf.
    const BatchTreeNode &left = t.nodes[1];
    ASSERT_NE(root.right, 0u);
    const BatchTreeNode &right = t.nodes[root.right];
    EXPECT_EQ(left.count, 8u);
    EXPECT_EQ(left.right, 0u) << "eight batches are a leaf";
    EXPECT_EQ(right.count, 9u);
    EXPECT_NE(right.right, 0u) << "the nine-batch child splits again";
    EXPECT_EQ(t.nodes[root.right + 1].count + t.nodes[right.right].count, 9u);
    // The root, the leaf of eight, the node of nine and its two children make 5, so neither of
    // those two splits further.
    EXPECT_EQ(t.tree.node_count, 5u);
    /* the left part is the batches whose centre lies before the middle */
    for (uint32_t k = 0; k < 8; k++)
        EXPECT_LT(t.order[k], 8u);
}

TEST(RenderCull, CullMarksOnlyTheRangeAndKeepsTheMargin)
{
    Boxes b = line_of(40);
    Tree t(b);
    float planes[6][4];
    // Batch 9 ends at x = 10, so the first three planes give its far side 0, -0.0009 and -0.0011;
    // the allowance lies between the last two. Batches 15 to 39 are inside as well, but hi = 15
    // must leave them unmarked.
    const struct {
        float at;
        uint32_t lo, hi;
        uint32_t first_visible; /* lowest visible index of [lo, hi) */
    } rows[] = {
        {10.0f, 0, 15, 9},     /* [9, 10] touches the plane: visible */
        {10.0009f, 0, 15, 9},  /* 0.0009 outside still counts as inside */
        {10.0011f, 0, 15, 10}, /* beyond the margin */
        {0.0f, 20, 30, 20},    /* wholly inside: only the range is marked */
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.at);
        planes_from_x(r.at, planes);
        // Marks and counters left by the previous row would mix with this one's, so both are
        // cleared before each call.
        std::fill(t.visible.begin(), t.visible.end(), 0);
        t.tree.node_tests = t.tree.culled = 0;
        render_cull_batch_tree(&t.tree, 0, planes, b.bytes(), 6 * sizeof(float), r.lo, r.hi, 63);
        for (uint32_t i = 0; i < 40; i++)
            EXPECT_EQ(t.visible[i], i >= r.lo && i < r.hi && i >= r.first_visible) << i;
        EXPECT_GT(t.tree.node_tests, 0u);
    }
    /* a subtree wholly inside is taken without testing its batches */
    planes_from_x(-100.0f, planes);
    t.tree.node_tests = 0;
    render_cull_batch_tree(&t.tree, 0, planes, b.bytes(), 6 * sizeof(float), 0, 40, 63);
    EXPECT_EQ(t.tree.node_tests, 1u);
    /* wholly outside: the root's batches are culled with it */
    planes_from_x(100.0f, planes);
    std::fill(t.visible.begin(), t.visible.end(), 0);
    t.tree.culled = 0;
    render_cull_batch_tree(&t.tree, 0, planes, b.bytes(), 6 * sizeof(float), 0, 40, 63);
    EXPECT_EQ(t.tree.culled, 40u);
    for (uint8_t v : t.visible)
        EXPECT_EQ(v, 0);
}

/* The world planes of the frustum (inside: n . (p - cam) + c >= 0), the
 * way the camera sees a point; the test's own account of it. */
bool world_inside(const ModelDraw &d, const float w[3])
{
    // The point in camera axes, measured from the camera: x to the right, y up and z along the
    // view.
    float e[3] = {w[0] - d.cam[0], w[1] - d.cam[1], w[2] - d.cam[2]};
    float x = e[0] * d.right[0] + e[1] * d.right[1] + e[2] * d.right[2];
    float y = e[0] * d.up[0] + e[1] * d.up[1] + e[2] * d.up[2];
    float z = e[0] * d.forward[0] + e[1] * d.forward[1] + e[2] * d.forward[2];
    // kx turns a sideways offset into the depth at which it meets the edge of the view: with
    // focal_x 320 a point 3 to the right is in view from z = 3 on, with 640 only from z = 6. A
    // focal_y of 0 falls back to focal_x.
    float kx = d.focal_x / 320.0f, ky = (d.focal_y > 0 ? d.focal_y : d.focal_x) / 224.0f;
    float near = d.near > 0 ? d.near : 0.2f;
    // The far limit is the fixed 20000 and not d.far, matching what the culling planes are
    // expected to do.
    return z + kx * x >= 0 && z - kx * x >= 0 && z + ky * y >= 0 && z - ky * y >= 0 && z >= near && z <= 20000.0f;
}

TEST(RenderCull, PlanesMoveIntoModelSpaceAlsoMirrored)
{
    ModelDraw d = test_camera();
    d.cam[0] = 1, d.cam[1] = 3, d.cam[2] = -2;
    /* looking down and ahead */
    const float s = 0.70710678f;
    // Both vectors have length 1 and their dot product, -s x s + s x s, is 0. world_inside reads
    // distances straight from dot products, so the axes have to stay orthonormal.
    d.forward[0] = 0, d.forward[1] = -s, d.forward[2] = s;
    d.up[0] = 0, d.up[1] = s, d.up[2] = s;
    /* the model turned a quarter about y and moved */
    const float rot[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    // Each row of rot yields one world coordinate, so w = (p.z, p.y, -p.x) + pos. The point (1, 2,
    // 3) turns to (3, 2, -1) and then moves to (5, 1, 3).
    memcpy(d.rot, rot, sizeof rot);
    d.pos[0] = 2, d.pos[1] = -1, d.pos[2] = 4;
    int checked_in = 0, checked_out = 0;
    for (int mirror = 0; mirror < 2; mirror++) {
        d.mirror = mirror;
        float planes[6][4];
        render_model_frustum_planes(&d, 1.0f, planes);
        for (int i = 0; i < 400; i++) {
            // A grid of 7 by 7 points in x and y, with z rising one step every 49 points: x runs
            // from -4 to 5, y from -4 to 3.8 and z from -6 to 7.6, so points fall on both sides of
            // the camera.
            float p[3] = {(float)(i % 7) * 1.5f - 4.0f, (float)(i / 7 % 7) * 1.3f - 4.0f, (float)(i / 49) * 1.7f - 6.0f};
            float w[3];
            for (int r = 0; r < 3; r++)
                w[r] = rot[r * 3] * p[0] + rot[r * 3 + 1] * p[1] + rot[r * 3 + 2] * p[2] + d.pos[r];
            // The mirror flips world y after the model has been turned and moved, so (5, 1, 3)
            // becomes (5, -1, 3). Flipping before adding pos would give y = -3 instead.
            if (mirror)
                w[1] = -w[1];
            bool inside = world_inside(d, w);
            // Passing the same point as both corners makes a box of no size, which turns the box
            // test into a point test.
            int got = render_box_in_frustum(planes, p, p);
            /* points on a plane within the margin may go either way */
            if (got != (int)inside) {
                // A disagreement is accepted only where the point lies almost on a plane: the
                // smallest of its six absolute plane values has to be under 0.002.
                float near_edge = 1e30f;
                for (int k = 0; k < 6; k++)
                    near_edge = fminf(near_edge, fabsf(planes[k][0] * p[0] + planes[k][1] * p[1] + planes[k][2] * p[2] + planes[k][3]));
                EXPECT_LT(near_edge, 0.002f) << "point " << i << " mirror " << mirror;
            }
            (inside ? checked_in : checked_out)++;
        }
    }
    // If the grid fell wholly on one side, a function with a constant answer would pass, so both
    // sides need a fair number of points.
    EXPECT_GT(checked_in, 20);
    EXPECT_GT(checked_out, 20);
}

TEST(RenderCull, BoxStraddlingAPlaneIsVisible)
{
    ModelDraw d = test_camera();
    float planes[6][4];
    render_model_frustum_planes(&d, 1.0f, planes);
    const float lo[3] = {-1, -1, 5}, hi[3] = {1, 1, 6};
    EXPECT_EQ(render_box_in_frustum(planes, lo, hi), 1);
    const float across_lo[3] = {4, -1, 5}, across_hi[3] = {8, 1, 6}; /* the right plane is x = z */
    EXPECT_EQ(render_box_in_frustum(planes, across_lo, across_hi), 1);
    // The smallest x, 7, exceeds the largest z, 6, so no corner reaches the plane x = z. In the
    // box before, the corner at x = 4, z = 6 was still inside.
    const float right_lo[3] = {7, -1, 5}, right_hi[3] = {8, 1, 6};
    EXPECT_EQ(render_box_in_frustum(planes, right_lo, right_hi), 0);
    const float behind_lo[3] = {-1, -1, -3}, behind_hi[3] = {1, 1, 0.1f};
    EXPECT_EQ(render_box_in_frustum(planes, behind_lo, behind_hi), 0) << "before the 0.2 near plane";
    const float far_lo[3] = {-1, -1, 20001}, far_hi[3] = {1, 1, 20002};
    // The planes are worked out from d once, so a new d.far can show only after they are made
    // again. Even a million leaves the cull at 20000.
    d.far = 1e6f;
    render_model_frustum_planes(&d, 1.0f, planes);
    EXPECT_EQ(render_box_in_frustum(planes, far_lo, far_hi), 0) << "culling keeps 20000 as its far plane";
}

/* ---- skinned box and the destination-alpha rectangle ---- */

TEST(RenderShared, SkinnedBoxFollowsBonesAndWeights)
{
    float palette[RENDER_MAX_BONES][16] = {};
    for (auto &m : palette)
        m[0] = m[5] = m[10] = m[15] = 1.0f;
    const float lo[3] = {2, 2, 2}, hi[3] = {4, 4, 4};
    float out_lo[3], out_hi[3];
    // A least weight above the greatest, 1e30 and 0, is an empty range, and the box has to come
    // back unscaled. Bit 31 is the top bit of the bone mask.
    render_skinned_box(lo, hi, 1u << 31, 1e30f, 0.0f, palette, out_lo, out_hi);
    for (int j = 0; j < 3; j++) {
        EXPECT_EQ(out_lo[j], 2.0f);
        EXPECT_EQ(out_hi[j], 4.0f);
    }
    // Weights from 0.5 to 1 scale each side by both ends and keep the extreme: the low side is
    // min(2 x 0.5, 2 x 1) = 1, the high side max(4 x 0.5, 4 x 1) = 4.
    render_skinned_box(lo, hi, 1u << 3, 0.5f, 1.0f, palette, out_lo, out_hi);
    for (int j = 0; j < 3; j++) {
        EXPECT_EQ(out_lo[j], 1.0f);
        EXPECT_EQ(out_hi[j], 4.0f);
    }
    /* a bone moving 10 along x (column 3 of a column-major matrix) */
    palette[5][12] = 10.0f;
    // Only bone 5 is in the mask, so the whole box moves from 2..4 to 12..14 in x; the bones that
    // stand still must not stretch it back towards 2.
    render_skinned_box(lo, hi, 1u << 5, 1.0f, 1.0f, palette, out_lo, out_hi);
    EXPECT_EQ(out_lo[0], 12.0f);
    EXPECT_EQ(out_hi[0], 14.0f);
}

TEST(RenderShared, DestinationAlphaRectangle)
{
    int saved[4];
    // render_pass is global, so the viewport and aspect are kept here and put back at the end for
    // the tests that follow.
    memcpy(saved, render_pass.viewport, sizeof saved);
    float saved_aspect = render_pass.aspect;
    render_pass.viewport[0] = 10, render_pass.viewport[1] = 20, render_pass.viewport[2] = 200,
    render_pass.viewport[3] = 100;
    render_pass.aspect = 1.0f;
    ModelDraw d = test_camera();
    GpuBatch b = {};
    const float lo[3] = {-1, -0.5f, 2}, hi[3] = {1, 0.5f, 2};
    memcpy(b.box_min, lo, sizeof lo);
    memcpy(b.box_max, hi, sizeof hi);
    int r[4];
    // In x, 10 + 200 x 0.25 = 60 and 10 + 200 x 0.75 = 160 widen to 58 and 162. In y, 57.5 less 2
    // is 55.5, rounded down to 55, and 82.5 plus 2 is 84.5, rounded up to 85.
    render_date_copy_rect(&d, &b, 0, r);
    /* x -0.5..0.5 and y -0.25..0.25 on the viewport, two pixels wider */
    EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{58, 55, 162, 85}));
    // A corner at a negative depth has no usable screen position after the divide, so the whole
    // viewport is taken: 10..210 by 20..120.
    b.box_min[2] = -1.0f; /* a corner behind the camera */
    render_date_copy_rect(&d, &b, 0, r);
    EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{10, 20, 210, 120}));
    b.box_min[2] = 2.0f;
    // At depth 2, x = 5 projects to 2.5, which is pixel 360. Both sides are held to the viewport's
    // right edge at 210, so the rectangle has no width.
    b.box_min[0] = 5.0f, b.box_max[0] = 7.0f; /* beyond the right edge */
    render_date_copy_rect(&d, &b, 0, r);
    EXPECT_EQ(r[0], 210);
    EXPECT_EQ(r[2], 210);
    memcpy(render_pass.viewport, saved, sizeof saved);
    render_pass.aspect = saved_aspect;
}

/* ---- blend and depth state through a recording table ---- */

struct GlRecord {
    // Looking up a capability that was not touched yields false, so EXPECT_TRUE needs a real
    // enable call, while EXPECT_FALSE also passes when there was no call at all.
    std::map<GLenum, bool> enabled;
    GLenum equation = 0, src = 0, dst = 0, src_alpha = 0, dst_alpha = 0;
    // Starts at -1, as depth_mask starts at 2, because no expected value equals it: a call that
    // was left out then fails the comparison.
    float constant = -1;
    GLenum depth_func = 0;
    GLboolean depth_mask = 2;
};
// GL entry points carry no user pointer, so the recording functions reach the current test's
// record through this global. It is set only between SetUp and TearDown.
GlRecord *g_record;

void APIENTRY rec_enable(GLenum cap) { g_record->enabled[cap] = true; }
void APIENTRY rec_disable(GLenum cap) { g_record->enabled[cap] = false; }
void APIENTRY rec_equation(GLenum rgb, GLenum alpha)
{
    g_record->equation = rgb;
    EXPECT_EQ(alpha, (GLenum)GL_FUNC_ADD);
}
void APIENTRY rec_func(GLenum s, GLenum d, GLenum sa, GLenum da)
{
    g_record->src = s, g_record->dst = d, g_record->src_alpha = sa, g_record->dst_alpha = da;
}
void APIENTRY rec_colour(GLfloat, GLfloat, GLfloat, GLfloat a) { g_record->constant = a; }
void APIENTRY rec_depth_func(GLenum f) { g_record->depth_func = f; }
void APIENTRY rec_depth_mask(GLboolean m) { g_record->depth_mask = m; }

class RecordedGl : public ::testing::Test {
  protected:
    void SetUp() override
    {
        render_reset_for_tests();
        saved = gl;
        // With the table cleared after it was saved, only the seven entries set below can be
        // called. Code under test that starts to use another GL function needs a recorder for it
        // here.
        memset(&gl, 0, sizeof gl);
        gl.kivo_glEnable = rec_enable;
        gl.kivo_glDisable = rec_disable;
        gl.glBlendEquationSeparate = rec_equation;
        gl.glBlendFuncSeparate = rec_func;
        gl.kivo_glBlendColor = rec_colour;
        gl.kivo_glDepthFunc = rec_depth_func;
        gl.kivo_glDepthMask = rec_depth_mask;
        g_record = &record;
        saved_depth = video_reversed_depth;
    }
    void TearDown() override
    {
        gl = saved;
        g_record = nullptr;
        video_reversed_depth = saved_depth;
    }
    GlTable saved;
    GlRecord record;
    int saved_depth = 0;
};

/* Colours and alphas of the comparison, the fixed alpha 64 (0.5). */
const double Cs = 0.6, Cd = 0.3, As = 0.25, Ad = 0.75, Fixed = 0.5;

double factor(GLenum f)
{
    switch (f) {
    case GL_ZERO: return 0;
    case GL_ONE: return 1;
    case GL_SRC_ALPHA: return As;
    case GL_ONE_MINUS_SRC_ALPHA: return 1 - As;
    case GL_DST_ALPHA: return Ad;
    case GL_ONE_MINUS_DST_ALPHA: return 1 - Ad;
    case GL_CONSTANT_ALPHA: return Fixed;
    case GL_ONE_MINUS_CONSTANT_ALPHA: return 1 - Fixed;
    }
    ADD_FAILURE() << "factor " << f;
    return 0;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// What GL would write for one colour channel with the recorded state, clamped to 0..1 after the
// equation. For the selector 0x44 that is 0.25 x 0.6 + 0.75 x 0.3 = 0.375.
double gl_result(const GlRecord &r)
{
    double s = factor(r.src) * Cs, d = factor(r.dst) * Cd;
    switch (r.equation) {
    case GL_FUNC_ADD: return clamp01(s + d);
    case GL_FUNC_SUBTRACT: return clamp01(s - d);
    case GL_FUNC_REVERSE_SUBTRACT: return clamp01(d - s);
    }
    ADD_FAILURE() << "equation " << r.equation;
    return 0;
}

/* (A - B) x C + D of the console. */
double console_result(int selector)
{
    // Four two-bit fields, lowest first. 0x44 splits into a = 0, b = 1, c = 0, d = 1, hence (0.6 -
    // 0.3) x 0.25 + 0.3 = 0.375, the same as gl_result finds.
    int a = selector & 3, b = (selector >> 2) & 3, c = (selector >> 4) & 3, d = (selector >> 6) & 3;
    auto colour = [](int k) { return k == 0 ? Cs : (k == 1 ? Cd : 0.0); };
    double alpha = c == 0 ? As : (c == 1 ? Ad : Fixed);
    return clamp01((colour(a) - colour(b)) * alpha + colour(d));
}

TEST_F(RecordedGl, EveryBlendSelectorAgainstTheConsoleEquation)
{
    GpuBatch b = {};
    b.blend = 1;
    b.state[RENDER_STATE_FIXED_ALPHA] = 64;
    int exact = 0;
    for (int selector = 0; selector < 256; selector++) {
        b.state[RENDER_STATE_BLEND] = (uint8_t)selector;
        // A fresh record for each selector, so that a value left by the previous one can't stand
        // in for a call that was not made. g_record stays valid because the object itself is kept.
        record = GlRecord();
        render_apply_blend_state(&b);
        EXPECT_TRUE(record.enabled[GL_BLEND]);
        EXPECT_EQ(record.src_alpha, (GLenum)GL_ONE);
        EXPECT_EQ(record.dst_alpha, (GLenum)GL_ZERO);
        EXPECT_FLOAT_EQ(record.constant, 0.5f);
        int a = selector & 3, bb = (selector >> 2) & 3, d = (selector >> 6) & 3;
        // s and t are the signs with which source and destination enter A - B. For 0x44 they are 1
        // and -1; when A and B name the same term both are 0.
        int s = (a == 0) - (bb == 0), t = (a == 1) - (bb == 1);
        /* (A - B) x C + D with D one of A's terms asks for a factor of
         * 1 + C, beyond what GL's factors give: the rule keeps one */
        if ((s == 1 && d == 0) || (t == 1 && d == 1))
            continue;
        EXPECT_NEAR(gl_result(record), console_result(selector), 1e-12) << "selector 0x" << std::hex << selector;
        exact++;
    }
    // Each skipped form has 3 choices of B and 4 of C, so 24 of the 256 selectors are left out and
    // 232 are compared.
    EXPECT_GT(exact, 200);
    /* the two saturating forms: source + alpha x source keeps the source */
    const struct {
        // The full equation would give 0.6 x 0.25 + 0.6 = 0.75 for the first row, so the kept
        // colour is stated here and console_result is not asked.
        int selector;
        double want;
    } saturating[] = {{0 | (2 << 2) | (0 << 4) | (0 << 6), Cs}, {1 | (2 << 2) | (1 << 4) | (1 << 6), Cd}};
    for (const auto &row : saturating) {
        b.state[RENDER_STATE_BLEND] = (uint8_t)row.selector;
        render_apply_blend_state(&b);
        EXPECT_NEAR(gl_result(record), row.want, 1e-12);
    }
    /* the usual 0x44, (source - destination) x source alpha + destination */
    b.state[RENDER_STATE_BLEND] = 0x44;
    render_apply_blend_state(&b);
    EXPECT_EQ(record.src, (GLenum)GL_SRC_ALPHA);
    EXPECT_EQ(record.dst, (GLenum)GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(record.equation, (GLenum)GL_FUNC_ADD);
    /* a fixed alpha above 128 stays at 1.0; blending off */
    b.state[RENDER_STATE_FIXED_ALPHA] = 200;
    render_apply_blend_state(&b);
    EXPECT_FLOAT_EQ(record.constant, 1.0f);
    // The record still holds GL_BLEND as enabled from the calls before, so a false afterwards
    // proves that it was switched off.
    b.blend = 0;
    render_apply_blend_state(&b);
    EXPECT_FALSE(record.enabled[GL_BLEND]);
}

TEST_F(RecordedGl, DepthMethodsInBothConventions)
{
    const struct {
        int test, method, write;
        // With reversed depth nearer points have larger values, so each comparison turns round,
        // while GL_ALWAYS and GL_NEVER stay as they are.
        GLenum classic, reversed;
    } rows[] = {
        {0, 3, 1, GL_ALWAYS, GL_ALWAYS}, {1, 0, 1, GL_NEVER, GL_NEVER},     {1, 1, 1, GL_ALWAYS, GL_ALWAYS},
        {1, 2, 1, GL_LEQUAL, GL_GEQUAL}, {1, 2, 0, GL_LEQUAL, GL_GEQUAL},   {1, 3, 1, GL_LESS, GL_GREATER},
        /* without depth writes method 3 lets equal depths through */
        {1, 3, 0, GL_LEQUAL, GL_GEQUAL},
    };
    for (int reversed = 0; reversed < 2; reversed++) {
        video_reversed_depth = reversed;
        for (const auto &r : rows) {
            uint8_t state[RENDER_STATE_BYTES];
            test_plain_state(state);
            state[RENDER_STATE_DEPTH_TEST] = (uint8_t)r.test;
            state[RENDER_STATE_DEPTH_FUNC] = (uint8_t)r.method;
            state[RENDER_STATE_DEPTH_WRITE] = (uint8_t)r.write;
            record = GlRecord();
            render_apply_depth_test(state, r.write);
            // The test stays enabled even in the row with test 0: GL writes no depth while
            // GL_DEPTH_TEST is off, so a pass without testing has to use GL_ALWAYS.
            EXPECT_TRUE(record.enabled[GL_DEPTH_TEST]);
            EXPECT_FALSE(record.enabled[GL_POLYGON_OFFSET_FILL]);
            EXPECT_EQ(record.depth_func, reversed ? r.reversed : r.classic)
                << "test " << r.test << " method " << r.method << " write " << r.write << " reversed " << reversed;
            EXPECT_EQ(record.depth_mask, r.write ? GL_TRUE : GL_FALSE);
        }
    }
}

/* ---- settings and switches ---- */

TEST(RenderSettings, SettersNormaliseTheirArguments)
{
    /* before any setter */
    EXPECT_EQ(render_settings.spatial_visibility, 1);
    EXPECT_EQ(render_settings.resident_reflections, 1);
    EXPECT_EQ(render_get_modern_lighting(), 0);
    EXPECT_EQ(render_get_night_sky(), 0);
    EXPECT_EQ(render_reflection_face_size(), 128);
    EXPECT_EQ(render_shadow_map_size(), 0);
    EXPECT_EQ(render_settings.texture_filtering, 0);
    EXPECT_EQ(render_get_car_lamps() + render_get_car_shadows() + render_get_daylight(), 0);

    // Reflection and shadow tables differ in length: level 3 still has a shadow size but takes the
    // reflection default of 128. As unsigned, -1 is a huge level and ends like 4.
    const struct {
        unsigned level;
        int face, shadow;
    } levels[] = {{0, 128, 0}, {1, 256, 512}, {2, 512, 1024}, {3, 128, 2048}, {4, 128, 0}, {(unsigned)-1, 128, 0}};
    for (const auto &l : levels) {
        render_set_reflection_quality(l.level);
        render_set_shadow_maps(l.level);
        EXPECT_EQ(render_reflection_face_size(), l.face) << l.level;
        EXPECT_EQ(render_shadow_map_size(), l.shadow) << l.level;
    }
    // A mode above 4 is stored as 0, not held at 4, and -2 as unsigned is just another value that
    // is too large.
    const struct {
        unsigned mode;
        int stored;
    } filters[] = {{0, 0}, {4, 4}, {5, 0}, {7, 0}, {(unsigned)-2, 0}};
    for (const auto &f : filters) {
        render_set_texture_filtering(f.mode);
        EXPECT_EQ(render_settings.texture_filtering, f.stored) << f.mode;
    }
    render_set_modern_lighting(5);
    render_set_night_sky(-1);
    render_set_texture_smoothing(2);
    render_set_shadow_filter(9);
    render_set_car_lamps(3);
    render_set_daylight(7, 12, 1);
    EXPECT_EQ(render_get_modern_lighting(), 1);
    EXPECT_EQ(render_get_night_sky(), 1);
    EXPECT_EQ(render_settings.texture_smoothing, 1);
    EXPECT_EQ(render_settings.shadow_filter, 1);
    EXPECT_EQ(render_get_car_lamps(), 1);
    EXPECT_EQ(render_get_daylight(), 1);
    render_set_visibility_options(0, 0);
    EXPECT_EQ(render_use_gpu_reflections(), 0);
    render_set_visibility_options(7, 7);
    EXPECT_EQ(render_settings.spatial_visibility, 1);
}

TEST(RenderSettings, ReflectionSwitchIsReadOncePerPass)
{
    render_set_visibility_options(1, 1);
    // The serial tells the switches which pass they are in; the test moves it by hand in place of
    // starting passes.
    render_pass.serial = 40;
    fixture_set_env("KIVO_REFLECTION_CPU", "no");
    EXPECT_EQ(render_use_gpu_reflections(), 0) << "any value counts";
    fixture_set_env("KIVO_REFLECTION_CPU", nullptr);
    EXPECT_EQ(render_use_gpu_reflections(), 0) << "not noticed within the pass";
    render_pass.serial = 41;
    EXPECT_EQ(render_use_gpu_reflections(), 1);
    fixture_set_env("KIVO_MEASURE_LIGHTS", "2");
    int n = 0;
    // Each switch is read on its own: pass 41 has already read the reflection switch, yet this
    // one, first asked for now, still finds the value just set.
    EXPECT_EQ(render_switch_int(RENDER_SW_MEASURE_LIGHTS, &n), 1);
    EXPECT_EQ(n, 2);
    fixture_set_env("KIVO_MEASURE_LIGHTS", "two");
    // Without a new pass the earlier reading of 2 would still be in force. Now the text is no
    // number, so the switch counts as set but has no integer to give.
    render_pass.serial = 42;
    EXPECT_EQ(render_switch_set(RENDER_SW_MEASURE_LIGHTS), 1);
    EXPECT_EQ(render_switch_int(RENDER_SW_MEASURE_LIGHTS, &n), 0);
    fixture_set_env("KIVO_MEASURE_LIGHTS", nullptr);
}

/* ---- shaders ---- */

TEST(RenderShaders, EverySourcePassesGlslang)
{
    if (!fixture_have_tool("glslangValidator"))
        GTEST_SKIP() << "glslangValidator is not installed";
    FixtureTempDir dir;
    for (const RenderShaderSource &s : render_shader_sources) {
        // glslangValidator takes the shader stage from the file's extension, so s.name has to end
        // in one it knows.
        std::string path = dir.write(s.name, std::string(s.text));
        std::string log = dir.file(std::string(s.name) + ".log");
        // Both output streams go to the log, so that a failed shader's messages can be shown with
        // the expectation.
        int status = fixture_run("glslangValidator " + fixture_shell_word(fixture_host_path(path)) + " >" +
                                 fixture_shell_word(fixture_host_path(log)) + " 2>&1");
        std::vector<uint8_t> out = fixture_read_file(log);
        EXPECT_EQ(status, 0) << s.name << "\n" << std::string(out.begin(), out.end());
    }
}

} // namespace
