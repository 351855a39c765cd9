/*
 * GPU models on a real context: batching, merge runs and the draw calls
 * they save, the box tree's threshold, shared textures, rewriting
 * vertices, the inputs the upload refuses (and those it takes), faces and
 * their read-back, the warm-up, and the GL state every entry leaves for
 * the 2D batch.
 */
#include "tests/render/render_test_support.h"

namespace {

// Tests that share three helpers. Batch, tree and draw counts are read straight from the GpuModel
// and from the pass statistics, so most cases need no picture; where one is drawn, a single pixel
// usually settles it.
class RenderModels : public RenderWindow {
  protected:
    /* 0..n-1 triangles that each differ in their alpha reference, so that
     * none joins another's batch */
    static TestModel separate(int n)
    {
        // Triangle i covers x from i to i + 1 at depth 5, so the place of a batch in the row tells
        // whether a camera sees it. The reference is stored in a byte: past 256 triangles the
        // values would repeat.
        TestModel m;
        for (int i = 0; i < n; i++) {
            const float a[3] = {(float)i, 0, 5}, b[3] = {(float)i + 1, 0, 5}, c[3] = {(float)i, 1, 5};
            m.triangle(a, b, c).state[RENDER_STATE_ALPHA_REF] = (uint8_t)i;
        }
        return m;
    }
    /* The statistics of one pass with a developer switch set. */
    PassStats draw_stats_with(const char *variable, GpuModel *gpu, const ModelDraw &d)
    {
        // The switch is set for this one pass and cleared before returning, so the next call draws
        // with the normal settings again. The model is not uploaded anew, which shows that the
        // switches act when drawing.
        fixture_set_env(variable, "1");
        PassStats s = draw_stats(gpu, d);
        fixture_set_env(variable, nullptr);
        return s;
    }
    PassStats draw_stats(GpuModel *gpu, const ModelDraw &d)
    {
        PassStats s = {};
        const uint8_t black[3] = {0, 0, 0};
        // The statistics are fetched inside the callback, right after the draw, so they describe
        // this model alone. They are copied into s, which outlives the frame.
        frame(black, [&] {
            render_draw_model(gpu, &d);
            render_get_pass_stats(&s);
        });
        return s;
    }
};

const uint8_t kBlack[3] = {0, 0, 0};

} // namespace

TEST_F(RenderModels, IdenticalTrianglesMergeIntoOneDraw)
{
    // A batch takes at most 128 of these triangles: 129 triangles make 387 vertices, split into
    // 384 and the 3 of the last triangle.
    TestModel m;
    for (int i = 0; i < 129; i++) {
        const float a[3] = {-1, -1, 4}, b[3] = {1, -1, 4}, c[3] = {0, 1, 4};
        m.triangle(a, b, c);
    }
    GpuModel *gpu = m.upload();
    ASSERT_NE(gpu, nullptr);
    ASSERT_EQ(gpu->batch_count, 2);
    EXPECT_EQ(gpu->batches[0].count, 384);
    EXPECT_EQ(gpu->batches[1].count, 3);
    // run_end is the index one past the run's last batch, so 2 means that batches 0 and 1 go out
    // together. That gives one draw call and counts one batch as merged, while all 129 triangles
    // are still counted.
    EXPECT_EQ(gpu->batches[0].run_end, 2);
    EXPECT_EQ(gpu->vertex_count, 387);
    ModelDraw d = test_camera();
    PassStats s = draw_stats(gpu, d);
    EXPECT_EQ(s.draw_calls, 1u);
    EXPECT_EQ(s.batches_merged, 1u);
    EXPECT_EQ(s.triangles, 129u);
    s = draw_stats_with("KIVO_RENDER_NO_BATCH", gpu, d);
    EXPECT_EQ(s.draw_calls, 2u) << "the switch is read again by the next pass";
    EXPECT_EQ(s.states_skipped, 1u) << "the second batch repeats the first's state";
    // The reference switch goes further than the one before: besides drawing each batch by itself
    // it repeats state and texture settings that have not changed, so both skip counters stay at
    // 0.
    s = draw_stats_with("KIVO_RENDER_REFERENCE", gpu, d);
    EXPECT_EQ(s.draw_calls, 2u);
    EXPECT_EQ(s.states_skipped, 0u);
    EXPECT_EQ(s.textures_skipped, 0u);
    render_free_model(gpu);
}

TEST_F(RenderModels, TreeFromSixtyFourBatchesAndGroupLists)
{
    // One model on each side of the threshold. As no two triangles share a batch, the triangle
    // count is also the batch count.
    TestModel small = separate(63), large = separate(64);
    GpuModel *a = small.upload(), *b = large.upload();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->batch_count, 63);
    EXPECT_EQ(a->tree.batch_count, 0u);
    EXPECT_EQ(b->tree.batch_count, 64u);
    /* a batch box that is not finite drops the tree, not the model */
    large.triangles[10].v[1].position[0] = NAN;
    // The NaN goes into the source only after b was uploaded from it, so b keeps its tree for the
    // culling checks below, and c alone is built from the damaged triangle.
    GpuModel *c = large.upload();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tree.batch_count, 0u);
    /* the camera sees x from -5 to 5 at depth 5: batches 0..4 and 5,
     * which touches the edge */
    ModelDraw d = test_camera();
    // Drawn and culled batches must add up to the model's 64: 6 + 58. Batch 5 starts at x = 5,
    // exactly on the edge of the view, and a box that merely touches the edge is kept.
    PassStats s = draw_stats(b, d);
    EXPECT_EQ(s.draw_calls, 6u);
    EXPECT_EQ(s.batches_culled, 58u);
    EXPECT_GT(s.visibility_tests, 0u);
    // With culling off the batches outside the view are submitted too, so all 64 are drawn and
    // none counts as culled.
    s = draw_stats_with("KIVO_DISABLE_CULL", b, d);
    EXPECT_EQ(s.draw_calls, 64u);
    EXPECT_EQ(s.batches_culled, 0u);
    render_free_model(a);
    render_free_model(b);
    render_free_model(c);

    /* groups: an id at or above the count is skipped, the others drawn */
    TestModel g = separate(3);
    // The record of a triangle is its group id. One triangle per group, each in a batch of its
    // own, lets the draw calls tell how many groups were drawn.
    g.groups = 3;
    for (int i = 0; i < 3; i++)
        g.triangles[i].record = (uint16_t)i;
    GpuModel *grouped = g.upload();
    ASSERT_NE(grouped, nullptr);
    EXPECT_EQ(grouped->group_count, 3u);
    // A group is a half-open range, first included and end not: the last of three one-triangle
    // groups is 2 to 3.
    EXPECT_EQ(grouped->groups[2].first, 2);
    EXPECT_EQ(grouped->groups[2].end, 3);
    const uint8_t list[6] = {2, 0, 7, 0, 1, 0};
    // The draw description holds a pointer to the list, not the list itself, so the array has to
    // stay alive until the draw is done.
    d.group_list = list;
    s = draw_stats(grouped, d);
    EXPECT_EQ(s.draw_calls, 1u);
    render_free_model(grouped);
    // With three groups the valid ids are 0 to 2. A draw list may name a group that does not
    // exist, but a model whose own triangle does so is refused at upload.
    g.triangles[1].record = 3;
    EXPECT_EQ(g.upload(), nullptr) << "a group id at the group count";
}

TEST_F(RenderModels, SharedTexturesLiveUntilTheLastModel)
{
    // Two colours that share no channel, so the final pixel shows which texture was sampled.
    TestTexture red(4, 4), green(4, 4);
    for (uint32_t i = 0; i < 16; i++) {
        uint8_t *r = &red.pixels[i * 4], *g = &green.pixels[i * 4];
        r[0] = 255, r[1] = 0, r[2] = 0;
        g[0] = 0, g[1] = 255, g[2] = 0;
    }
    TestModel first;
    first.textures = {red.get(), green.get()};
    first.rectangle(-1, -1, 1, 1, 4);
    GpuModel *a = first.upload();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a->texture_refs, 1);
    TestModel second;
    // A sharing model must list as many textures as the model it shares with. This one draws with
    // index 1, the green one, and its vertex colours are set to white so that they do not tint it.
    second.textures = {red.get(), green.get()};
    size_t t = second.rectangle(-1, -1, 1, 1, 4);
    second.triangles[t].texture = second.triangles[t + 1].texture = 1;
    for (size_t k = t; k < t + 2; k++)
        for (AssetVertex &v : second.triangles[k].v)
            v.color[0] = v.color[1] = v.color[2] = 1.0f;
    GpuModel *b = second.upload(a);
    ASSERT_NE(b, nullptr);
    // Sharing means the same texture array and the same counter, not copies: either model sees the
    // count rise to 2.
    EXPECT_EQ(b->textures, a->textures);
    EXPECT_EQ(*a->texture_refs, 2);
    TestModel other;
    other.textures = {red.get()};
    other.rectangle(-1, -1, 1, 1, 4);
    // One texture against two is refused, and the refusal must not leave a reference behind, or
    // the textures would never be freed.
    EXPECT_EQ(other.upload(a), nullptr) << "a share with another texture count";
    EXPECT_EQ(*a->texture_refs, 2);
    render_free_model(a);
    // The count has to be read through b from here on, because a is gone.
    EXPECT_EQ(*b->texture_refs, 1);
    ModelDraw d = test_camera();
    d.unlit = 1;
    Capture got = frame(kBlack, [&] { render_draw_model(b, &d); });
    EXPECT_EQ(rgb_text(got.at_ndc(0, 0)), "0,255,0") << "the texture outlived the first model";
    render_free_model(b);
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(RenderModels, RefusedAndAcceptedInputs)
{
    // This model lends its texture to every row below. Its reference count then shows whether a
    // refused upload gave back what it had taken.
    TestTexture plain(2, 2);
    TestModel base;
    base.textures = {plain.get()};
    base.rectangle(-1, -1, 1, 1, 4);
    GpuModel *share = base.upload();
    ASSERT_NE(share, nullptr);

    // Every vertex hangs on one bone with the given weight. The remaining slots are zeroed, so the
    // row's bone or weight is the only thing that can cause a refusal.
    auto skinned = [](float bone_weight, uint8_t bone) {
        TestModel m;
        m.rectangle(-1, -1, 1, 1, 4);
        m.weights.resize(m.triangles.size());
        for (AssetWeight &w : m.weights)
            for (AssetVertexWeight &v : w.v) {
                memset(&v, 0, sizeof v);
                v.bone[0] = bone;
                v.weight[0] = bone_weight;
            }
        return m;
    };
    // One zeroed skin entry per triangle is enough to make the model a morphing one; the blend
    // factor alone then decides whether it is taken.
    auto morphing = [](float weight) {
        TestModel m;
        m.rectangle(-1, -1, 1, 1, 4);
        m.skins.resize(m.triangles.size());
        memset(m.skins.data(), 0, m.skins.size() * sizeof(AssetSkin));
        m.blend_factor = weight;
        return m;
    };
    struct Row {
        const char *what;
        TestModel model;
        bool accepted;
    };
    std::vector<Row> rows;
    // The rows stand on both sides of each limit: bone 19 is the last one taken, and a morph
    // weight of 1 is taken while 0 and 1.5 are not. NaN needs rows of its own because every
    // ordered comparison with it is false, so a range test written the wrong way round would let
    // it pass.
    rows.push_back({"bone 19", skinned(1.0f, 19), true});
    rows.push_back({"bone 20", skinned(1.0f, 20), false});
    rows.push_back({"negative weight", skinned(-0.5f, 0), false});
    rows.push_back({"weight not finite", skinned(NAN, 0), false});
    rows.push_back({"morph weight 1", morphing(1.0f), true});
    rows.push_back({"morph weight 0", morphing(0.0f), false});
    rows.push_back({"morph weight 1.5", morphing(1.5f), false});
    rows.push_back({"morph weight NaN", morphing(NAN), false});
    // Bone, weight and blend factor are each acceptable here, so the refusal can come only from
    // having both kinds of data.
    Row both = {"skinned and morphing", skinned(1.0f, 0), false};
    both.model.skins.resize(both.model.triangles.size());
    memset(both.model.skins.data(), 0, both.model.skins.size() * sizeof(AssetSkin));
    both.model.blend_factor = 0.5f;
    rows.push_back(both);
    Row group = {"group past the count", TestModel(), false};
    group.model.rectangle(-1, -1, 1, 1, 4);
    group.model.triangles[0].record = 1;
    rows.push_back(group);
    for (Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The texture count has to match the lender's. Otherwise each row would be refused for
        // that, and the rows meant to fail would pass for the wrong reason.
        r.model.textures = {plain.get()};
        GpuModel *g = r.model.upload(share);
        EXPECT_EQ(g != nullptr, r.accepted);
        EXPECT_EQ(*share->texture_refs, r.accepted ? 2 : 1) << "the shared count";
        // For a refused row g is null and the call changes nothing; for an accepted one it returns
        // the reference, so every row starts with a count of 1.
        render_free_model(g);
        EXPECT_EQ(*share->texture_refs, 1);
        EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
    }
    render_free_model(share);
    EXPECT_EQ(render_upload_model(nullptr), nullptr);

    /* taken and drawn untextured: a texture index past the count, a
     * texture without pixels; an empty model draws nothing */
    TestModel past;
    past.rectangle(-1, -1, 1, 1, 4);
    past.triangles[0].texture = past.triangles[1].texture = 3;
    TestModel no_pixels;
    no_pixels.rectangle(-1, -1, 1, 1, 4);
    // Only the copied description loses its pixels; its size and the texture in plain stay as they
    // were.
    AssetTexture empty = plain.get();
    empty.pixels = nullptr;
    no_pixels.textures = {empty};
    no_pixels.triangles[0].texture = no_pixels.triangles[1].texture = 0;
    TestModel nothing;
    for (TestModel *m : {&past, &no_pixels, &nothing}) {
        for (AssetTriangle &t : m->triangles)
            for (AssetVertex &v : t.v)
                v.color[0] = 1.0f, v.color[1] = 0.5f, v.color[2] = 0.0f;
        GpuModel *g = m->upload();
        ASSERT_NE(g, nullptr);
        ModelDraw d = test_camera();
        d.unlit = 1;
        d.color_scale = 2.0f;
        Capture got = frame(kBlack, [&] { render_draw_model(g, &d); });
        // The half-strength green comes back as 128 (0.5 * 255 = 127.5, rounded up). A channel
        // between the extremes would show a wrong scale that 0 and 255 could hide. The empty model
        // leaves the cleared black.
        EXPECT_EQ(rgb_text(got.at_ndc(0, 0)), m == &nothing ? "0,0,0" : "255,128,0");
        render_free_model(g);
    }
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(RenderModels, RewritingVerticesAndPoints)
{
    TestModel m;
    m.rectangle(-1, -1, 1, 1, 4);
    GpuModel *g = m.upload();
    ASSERT_NE(g, nullptr);
    /* the triangle count must stay */
    TestModel moved;
    moved.rectangle(-1, -1, 1, 1, 4);
    for (AssetTriangle &t : moved.triangles)
        for (AssetVertex &v : t.v)
            v.color[0] = v.color[2] = 0.0f;
    AssetModel source = moved.model();
    // Same number of triangles, other colours: with red and blue set to 0 the picture must turn
    // pure green, which proves that the new vertices reached the GPU.
    EXPECT_EQ(render_update_model_vertices(g, &source), 1);
    ModelDraw d = test_camera();
    d.unlit = 1;
    d.color_scale = 2.0f;
    Capture got = frame(kBlack, [&] { render_draw_model(g, &d); });
    EXPECT_EQ(rgb_text(got.at_ndc(0, 0)), "0,255,0");
    // Only the count in the description changes; the vertex data behind it is still that of two
    // triangles.
    source.triangle_count = 1;
    EXPECT_EQ(render_update_model_vertices(g, &source), 0);
    render_free_model(g);

    /* points: a one-batch model of as many vertices */
    TestModel one;
    const float a[3] = {0, 0, 4}, b[3] = {1, 0, 4}, c[3] = {0, 1, 4};
    one.triangle(a, b, c);
    GpuModel *p = one.upload();
    ASSERT_NE(p, nullptr);
    // The array has room for 277 points because that count is passed below. Just the first nine
    // floats are filled, giving the points (0, 1, 2), (3, 4, 5) and (6, 7, 8), so the box runs
    // from x = 0 to z = 8.
    float points[277 * 3] = {};
    for (int i = 0; i < 9; i++)
        points[i] = (float)i;
    EXPECT_EQ(render_update_model_points(p, points, 3, 0.5f), 1);
    EXPECT_EQ(p->batches[0].box_min[0], 0.0f);
    EXPECT_EQ(p->batches[0].box_max[2], 8.0f);
    EXPECT_EQ(render_update_model_points(p, points, 6, 0.5f), 0) << "another vertex count";
    EXPECT_EQ(render_update_model_points(p, points, 277, 0.5f), 0);
    // Element 4 is the y of the second point. One value that is not finite refuses the whole
    // update, and the batch box must still be the one from the last good update.
    points[4] = INFINITY;
    EXPECT_EQ(render_update_model_points(p, points, 3, 0.5f), 0);
    EXPECT_EQ(p->batches[0].box_max[2], 8.0f) << "the box stays";
    render_free_model(p);
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
}

/* The GL state a pass end leaves: what the 2D batch starts from. */
void expect_2d_state(const char *after)
{
    SCOPED_TRACE(after);
    EXPECT_EQ(gl.kivo_glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
    EXPECT_EQ(gl.kivo_glIsEnabled(GL_CULL_FACE), GL_FALSE);
    EXPECT_EQ(gl.kivo_glIsEnabled(GL_POLYGON_OFFSET_FILL), GL_FALSE);
    EXPECT_EQ(gl.kivo_glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    // The starting values are ones the checks below reject, so a query that writes nothing cannot
    // pass for a correct state.
    GLint mask = 0, colours[4] = {}, vao = -1;
    gl.kivo_glGetIntegerv(GL_DEPTH_WRITEMASK, &mask);
    gl.kivo_glGetIntegerv(GL_COLOR_WRITEMASK, colours);
    gl.kivo_glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_EQ(colours[0] && colours[1] && colours[2] && colours[3], 1);
    EXPECT_EQ(vao, 0);
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(RenderModels, FacesWarmUpAndTheStateLeftBehind)
{
    TestModel m;
    const float rgb[3] = {1, 0, 0};
    // At depth 2 the camera sees -2 to 2 both ways, so this rectangle fills the picture's full
    // width and its y = 0 edge lies on the middle row.
    m.rectangle(-2, 0, 2, 2, 2, rgb); /* the upper half of the picture */
    GpuModel *g = m.upload();
    ASSERT_NE(g, nullptr);
    ModelDraw d = test_camera();
    d.unlit = 1;
    d.color_scale = 2.0f;
    std::vector<uint8_t> face((size_t)2048 * 2048 * 4);
    frame(kBlack, [&] {
        // Face sizes from 1 to 2048 are the range tested here: the calls just outside it are
        // refused, and the largest one must work.
        EXPECT_EQ(render_begin_face(0), 0);
        EXPECT_EQ(render_begin_face(2049), 0);
        ASSERT_EQ(render_begin_face(2048), 1);
        render_draw_model(g, &d);
        render_end_face(face.data());
        PassStats s;
        // Ending the face copies its pixels to memory, and that copy is what the counter records.
        EXPECT_EQ(render_get_pass_stats(&s)->read_backs, 1u);
        /* rows come top first: red above, black below */
        EXPECT_EQ(rgba_text(&face[((size_t)100 * 2048 + 1024) * 4]), "255,0,0,255");
        // The halves meet at row 1024, so rows 100 and 1900 lie well inside the red and the black
        // part. An upside-down read-back would swap them.
        EXPECT_EQ(rgba_text(&face[((size_t)1900 * 2048 + 1024) * 4]), "0,0,0,255");
        render_end_3d();
        expect_2d_state("a face");
        render_begin_3d(0, 0, 640, 480, nullptr);
        render_draw_model(g, &d);
        render_end_3d();
        expect_2d_state("a draw");
        render_begin_3d(0, 0, 640, 480, nullptr);
        // A layer is opened and closed within a 3D pass; the state is checked after the pass
        // itself has ended.
        ASSERT_EQ(render_begin_layer(1), 1);
        render_draw_model(g, &d);
        render_end_layer(0.5f, 0);
        render_end_3d();
        expect_2d_state("a layer");
    });
    render_free_model(g);

    /* the soft blob: one blended batch of two triangles, its alpha 128 (the
     * console's full alpha) at the centre and 0 in the corners */
    GpuModel *glow = render_make_glow_quad();
    ASSERT_NE(glow, nullptr);
    ASSERT_EQ(glow->batch_count, 1);
    EXPECT_EQ(glow->vertex_count, 6);
    EXPECT_EQ(glow->batches[0].blend, 1);
    EXPECT_EQ(glow->batches[0].state[RENDER_STATE_BLEND], 0x44);
    EXPECT_EQ(glow->batches[0].state[RENDER_STATE_DEPTH_FUNC], 2);
    ASSERT_EQ(glow->texture_count, 1);
    EXPECT_EQ(glow->textures[0].color_component, 1);
    EXPECT_EQ(glow->textures[0].native_alpha, 1u);
    std::vector<uint8_t> blob(64 * 64 * 4);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, glow->textures[0].name);
    gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.kivo_glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, blob.data());
    // The fourth byte of a texel is its alpha: texel (32, 32) starts at byte (32 * 64 + 32) * 4 =
    // 8320, and byte 3 belongs to the first corner.
    EXPECT_EQ((int)blob[(32 * 64 + 32) * 4 + 3], 128);
    EXPECT_EQ((int)blob[3], 0);
    render_free_model(glow);

    /* a planar shadow and the sheen end their passes the same way */
    TestModel caster;
    caster.rectangle(-1, -1, 1, 1, 4);
    GpuModel *c = caster.upload();
    ASSERT_NE(c, nullptr);
    frame(kBlack, [&] {
        // The slot starts out null; begin creates the shadow and stores it here, and it has to be
        // freed before the callback returns.
        PlanarShadow *slot = nullptr;
        // The transform names nine of its twelve values. The last three, the position, are
        // therefore zero and the caster stays where it is.
        const float plane[4] = {0, 0, 1, -8}, along[3] = {0, 0, 1}, identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        ASSERT_EQ(render_begin_planar_shadow(&slot, &d, plane, along), 1);
        render_draw_planar_shadow_model(slot, c, identity);
        render_end_planar_shadow(slot, 0.5f, nullptr);
        expect_2d_state("a planar shadow");
        render_free_planar_shadow(slot);
        render_begin_3d(0, 0, 640, 480, nullptr);
        ASSERT_EQ(render_begin_sheen(64), 1);
        render_draw_model(c, &d);
        const float tint[3] = {1, 1, 1};
        render_finish_sheen(tint, 2, 0);
        render_end_3d();
        expect_2d_state("the sheen");
    });
    render_free_model(c);

    /* the warm-up once, then at once */
    frame(kBlack, [&] {
        EXPECT_EQ(render_warm_up(), 1);
        EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
        // The serial is taken after the first call, which may draw. If it is unchanged after the
        // second, no further pass was begun.
        uint32_t serial = render_pass.serial;
        EXPECT_EQ(render_warm_up(), 1);
        EXPECT_EQ(render_pass.serial, serial) << "the second call draws nothing";
    }, false);
}

TEST_F(RenderModels, LightCountsAndTheirReport)
{
    TestModel m;
    m.rectangle(-1, -1, 1, 1, 4);
    GpuModel *g = m.upload();
    ASSERT_NE(g, nullptr);
    SceneLights lights = {};
    // More lights than a draw uses: without a setting 4 of the 7 count. The variable can lower
    // that to 2 but not raise it to 9, and text that is no number leaves it at 4.
    lights.light_count = 7;
    ModelDraw d = test_camera();
    const struct {
        const char *measure;
        uint32_t used;
    } rows[] = {{nullptr, 4}, {"2", 2}, {"9", 4}, {"x", 4}};
    for (const auto &r : rows) {
        fixture_set_env("KIVO_MEASURE_LIGHTS", r.measure);
        frame(kBlack, [&] {
            // light_max keeps the highest value seen, so without this reset the 4 of the first row
            // would hide the 2 of the second.
            render_pass.light_max = render_pass.light_total = render_pass.light_draws = 0;
            render_draw_model_lit(g, &d, &lights);
            EXPECT_EQ(render_pass.light_max, r.used) << (r.measure ? r.measure : "unset");
        });
    }
    /* every 60th pass that counted lights reports them */
    fixture_set_env("KIVO_MEASURE_LIGHTS", "3");
    // The pass counter is cleared too, so that the report falls on the last of the 60 passes
    // below. With 3 lights in each of 60 draws the total is 180 and the average 3.00.
    render_pass.light_max = render_pass.light_total = render_pass.light_draws = render_pass.light_passes = 0;
    testing::internal::CaptureStderr();
    frame(kBlack, [&] {
        for (int pass = 0; pass < 60; pass++) {
            render_begin_3d(0, 0, 640, 480, nullptr);
            render_draw_model_lit(g, &d, &lights);
            render_end_3d();
        }
    }, false);
    std::string err = testing::internal::GetCapturedStderr();
    fixture_set_env("KIVO_MEASURE_LIGHTS", nullptr);
    // The line is searched for, not compared with the whole output, since other messages may be in
    // the captured text.
    EXPECT_NE(err.find("render: lights max=3 avg=3.00 draws=60\n"), std::string::npos) << err;
    render_free_model(g);
}

/* A model written by a writer of its own (tests/render/mdls_writer.py,
 * from the format's tables) decodes, uploads and draws its texture. */
TEST_F(RenderModels, ModelFromAnOutsideWriter)
{
    FixtureTempDir dir;
    std::string why;
    AssetModel *decoded = outside_writer_model(dir, &why);
    // Only this exact reason skips the test; any other failure to produce the model goes on to the
    // assertion and fails with its text.
    if (!decoded && why == "python3 or the source folder is missing")
        GTEST_SKIP() << why;
    ASSERT_NE(decoded, nullptr) << why;
    ASSERT_EQ(decoded->triangle_count, 2);
    ASSERT_EQ(decoded->texture_count, 1);
    GpuModel *gpu = render_upload_model(decoded);
    // The decoded model is freed before the draw, so the picture also shows that the upload kept
    // nothing pointing into it.
    asset_free_model(decoded);
    ASSERT_NE(gpu, nullptr);
    ModelDraw d = test_camera();
    Capture got = frame(kBlack, [&] { render_draw_model(gpu, &d); });
    const uint8_t red[3] = {255, 0, 0}, green[3] = {0, 255, 0}, blue[3] = {0, 0, 255}, white[3] = {255, 255, 255};
    // Four coloured quarters of a square from -0.5 to 0.5, compared with tolerance 0: a flipped or
    // swapped texture axis would exchange the quarters.
    expect_picture(got,
                   im_expected(dir, kBlack,
                               {im_rect(-0.5f, 0, 0, 0.5f, red), im_rect(0, 0, 0.5f, 0.5f, green),
                                im_rect(-0.5f, -0.5f, 0, 0, blue), im_rect(0, -0.5f, 0.5f, 0, white)}),
                   0, "outside writer");
    render_free_model(gpu);
}
