/* Tests of strb timelines: stepping, display lists, transforms, drawing
 * order, host elements and the nesting limits. */
#include <gtest/gtest.h>

#include "tests/ui/strb/strb_support.h"

namespace {

/* A 10 x 10 square filled with one solid style. */
StrbFixtureShape square_shape(uint16_t style)
{
    // The path starts at (0, 0) and its last segment returns there. The style is an index into the
    // fill styles of the movie, which the test has to add itself.
    StrbFixtureShape shape;
    shape.bounds = {{0, 0, 10, 10}};
    StrbFixturePath path;
    path.sx = 0;
    path.sy = 0;
    path.segments = {{0, 0, 0, 10, 0}, {0, 0, 0, 10, 10}, {0, 0, 0, 0, 10}, {0, 0, 0, 0, 0}};
    StrbFixtureFill fill;
    fill.fill_style = style;
    fill.paths.push_back(path);
    shape.layers.push_back({fill});
    return shape;
}

StrbFixtureFillStyle solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    StrbFixtureFillStyle s;
    s.kind = 0;
    // An alpha of 128 is full strength in movie colors and is recorded as 255.
    s.color = {{r, g, b, a}};
    return s;
}

// Shows item `id` from frame `first` up to but not including `end`. The kind selects the table
// that `id` indexes: 0 shapes, 2 sprites, 5 texts, 6 buttons, 7 host elements. A placement without
// a name cannot be reached by path.
StrbFixturePlacement place(uint16_t kind, uint16_t id, int16_t first, int16_t end, uint16_t depth = 0)
{
    StrbFixturePlacement p;
    p.kind = kind;
    p.id = id;
    p.first = first;
    p.end = end;
    p.depth = depth;
    return p;
}

// An action that sends out the current frame of the clip it runs in. The number counts from 1, so
// a clip whose frame field is 0 reports 1.
StrbActions out_frame()
{
    StrbActions a;
    a.push_string("this").push_int(4).op(0x22);
    strb_emit_out(a);
    return a;
}

using Movie = StrbRecordedMovie;

} // namespace

TEST(StrbTimeline, AdvanceStepsAtTheFrameRateCappedAtOneSecond)
{
    StrbFixture f;
    StrbFixtureSprite root;
    // Long enough that the timeline does not wrap during the test.
    root.frames = 1000;
    f.sprites.push_back(root);
    Movie m(f);
    StrbClip *clip = m.player->root;
    // At 30 frames a second 0.1 s is three whole steps, and time, which holds the part of a step
    // not yet taken, returns to about zero.
    strb_advance(m.player, 0.1);
    EXPECT_EQ(clip->frame, 3);
    EXPECT_NEAR(m.player->time, 0.0, 1e-9);
    // Of the 2.5 s only one second counts: 3 + 30 = 33.
    strb_advance(m.player, 2.5);
    EXPECT_EQ(clip->frame, 33);
    // Half a step moves nothing but is kept, so the second half completes frame 34.
    strb_advance(m.player, 1.0 / 60.0);
    EXPECT_EQ(clip->frame, 33);
    strb_advance(m.player, 1.0 / 60.0);
    EXPECT_EQ(clip->frame, 34);
    strb_advance(m.player, -0.5); /* delays the next step */
    strb_advance(m.player, 0.5);
    EXPECT_EQ(clip->frame, 34);
}

TEST(StrbTimeline, FrameActionsRunOnEnteringFrames)
{
    StrbFixture f;
    f.actions.push_back(out_frame().bytes);
    f.actions.push_back(StrbActions().op(0x07).bytes); /* stop */
    StrbFixtureSprite root;
    root.frames = 3;
    // Pairs of frame and action index. Frame 2 has two actions that run in this order, so it
    // reports itself before it stops.
    root.frame_actions = {{0, 0}, {1, 0}, {2, 0}, {2, 1}};
    // The child exists in frame 2 only.
    root.placements.push_back(place(2, 1, 2, 3));
    f.sprites.push_back(root);
    StrbFixtureSprite single;
    single.frame_actions = {{0, 0}};
    f.sprites.push_back(single);
    Movie m(f);
    // Opening the player already enters frame 0 and runs its action.
    ASSERT_EQ(m.recorder.out.size(), 1u);
    // The small extra keeps rounding from leaving the second step just short of complete.
    strb_advance(m.player, 2.0 / 30.0 + 1e-6);
    /* frames 1 and 2, then the one-frame child's frame 0 once */
    ASSERT_EQ(m.recorder.out.size(), 4u);
    EXPECT_EQ(m.recorder.out[1].number, 2);
    // The child is created and runs its action before the actions of the frame it appears in, so
    // its 1 comes ahead of the root's 3.
    EXPECT_EQ(m.recorder.out[2].number, 1); /* the child, at its own frame 1 */
    EXPECT_EQ(m.recorder.out[3].number, 3);
    /* stopped at frame 2: steps run no frame actions */
    strb_advance(m.player, 1.0);
    // Thirty more steps add nothing: the root is stopped, and the child with its single frame does
    // not enter that frame again.
    EXPECT_EQ(m.recorder.out.size(), 4u);
    EXPECT_EQ(m.player->root->frame, 2);
}

TEST(StrbTimeline, StoppedClipStillRefreshesItsDisplayList)
{
    StrbFixture f;
    StrbFixtureSprite root;
    root.frames = 3;
    root.placements.push_back(place(2, 1, 2, 3));
    f.sprites.push_back(root);
    f.sprites.push_back(StrbFixtureSprite());
    Movie m(f);
    StrbClip *clip = m.player->root;
    clip->playing = 0;
    // Writing the field moves the clip without touching its display list, so the child of frame 2
    // is still absent until the next step.
    clip->frame = 2;
    EXPECT_EQ(clip->children[0], nullptr);
    strb_advance(m.player, 1.0 / 30.0 + 1e-6);
    EXPECT_EQ(clip->frame, 2);
    EXPECT_NE(clip->children[0], nullptr);
}

TEST(StrbTimeline, ReenteredPlacementGetsAFreshChild)
{
    StrbFixture f;
    StrbFixtureSprite root;
    root.frames = 4;
    // The child lives in frames 1 and 2, and the text placed after it in frame 1 only.
    StrbFixturePlacement p = place(2, 1, 1, 3);
    p.name = "kid";
    root.placements.push_back(p);
    root.placements.push_back(place(5, 0, 1, 2));
    f.sprites.push_back(root);
    StrbFixtureSprite kid;
    kid.frames = 10;
    f.sprites.push_back(kid);
    f.texts.push_back(StrbFixtureText());
    Movie m(f);
    // Slightly more than a step, so that each advance by this amount is sure to move one frame.
    double frame = 1.0 / 30.0 + 1e-6;
    strb_advance(m.player, frame);
    StrbClip *root_clip = m.player->root;
    ASSERT_NE(root_clip->children[0], nullptr);
    // The variable is stored on the first child, so that a child which was kept or reused would
    // show it later.
    StrbValue ref = strb_resolve_path(m.player, "kid");
    StrbValue v;
    strb_value_number(&v, 5);
    strb_set_member(m.player, &ref, "score", &v);
    EXPECT_EQ(strb_set_text(m.player, "", "x"), 0);
    // The text placement has no name to address it by, so its override is set directly: the flag
    // says that it counts, the call supplies the string.
    root_clip->text_set[1] = 1;
    strb_clip_set_text(root_clip, 1, "set");
    strb_advance(m.player, frame);
    // Between frames 1 and 2 the child stays and steps along, from its frame 0 to 1.
    EXPECT_EQ(root_clip->children[0]->frame, 1);
    strb_advance(m.player, 2 * frame); /* frame 3, then 0: out of range */
    EXPECT_EQ(root_clip->children[0], nullptr);
    EXPECT_EQ(root_clip->text_set[1], 0);
    // Back in frame 1 the placement starts over: a child at frame 0 without variables, and the
    // text of the record, which is empty, instead of "set".
    strb_advance(m.player, frame);
    ASSERT_NE(root_clip->children[0], nullptr);
    EXPECT_EQ(root_clip->children[0]->frame, 0);
    EXPECT_EQ(root_clip->children[0]->variable_count, 0);
    char key[STRB_STRING_SIZE];
    EXPECT_STREQ(strb_placement_text(m.player, root_clip, 1, key), "");
}

TEST(StrbTimeline, KeyframesInterpolateWhilePlaying)
{
    strb_install_recorder();
    StrbFixture f;
    f.fill_styles.push_back(solid(200, 100, 50, 128));
    f.shapes.push_back(square_shape(0));
    StrbFixtureSprite root;
    root.frames = 10;
    StrbFixturePlacement p = place(0, 0, 0, 10);
    // Keyframe k moves by 10 * k and scales x by 1 + k. The five of them cover frames 0 to 4 of a
    // placement that lasts ten.
    for (int k = 0; k < 5; k++) {
        StrbFixtureKeyframe key;
        key.tx = 10.0f * (float)k;
        key.sx = 1.0f + (float)k;
        p.keyframes.push_back(key);
    }
    root.placements.push_back(p);
    f.sprites.push_back(root);
    Movie m(f);
    // Frame 3 with half a step pending lies midway between keyframes 3 and 4. Setting both fields
    // directly avoids depending on the rounding of real steps.
    m.player->root->frame = 3;
    m.player->time = 0.5 / 30.0;
    strb_calls().clear();
    strb_draw(m.player);
    ASSERT_FALSE(strb_calls().empty());
    EXPECT_EQ(strb_calls()[0].kind, "fill");
    EXPECT_FLOAT_EQ(strb_calls()[0].points[0], 35.0f);      /* halfway between 30 and 40 */
    EXPECT_FLOAT_EQ(strb_calls()[0].points[2], 35.0f + 45.0f); /* scale 4.5 x 10 */
    // A stopped clip ignores the pending time and shows keyframe 3 exactly.
    m.player->root->playing = 0;
    strb_calls().clear();
    strb_draw(m.player);
    EXPECT_FLOAT_EQ(strb_calls()[0].points[0], 30.0f);
    /* past the last keyframe the last one holds */
    m.player->root->playing = 1;
    m.player->root->frame = 8;
    strb_calls().clear();
    strb_draw(m.player);
    EXPECT_FLOAT_EQ(strb_calls()[0].points[0], 40.0f);
    strb_set_video(nullptr);
}

TEST(StrbTimeline, ColorTransformOfKeyframes)
{
    strb_install_recorder();
    // A multiplier of 128 leaves a channel as it is and 64 halves it: 200 becomes 100, and alpha
    // 128 becomes 64, recorded as 128. The added value comes after the multiplication: 200 + 10 =
    // 210.
    struct Case {
        uint8_t multiply;
        uint8_t add;
        uint8_t expect[4];
    } cases[] = {{128, 0, {200, 100, 50, 255}}, {64, 0, {100, 50, 25, 128}}, {128, 10, {210, 110, 60, 255}}};
    for (const Case &c : cases) {
        StrbFixture f;
        f.fill_styles.push_back(solid(200, 100, 50, 128));
        f.shapes.push_back(square_shape(0));
        StrbFixtureSprite root;
        StrbFixturePlacement p = place(0, 0, 0, 1);
        StrbFixtureKeyframe key;
        key.multiply = {{c.multiply, c.multiply, c.multiply, c.multiply}};
        // Nothing is added to alpha, so it changes through the multiplier alone.
        key.add = {{c.add, c.add, c.add, 0}};
        p.keyframes.push_back(key);
        root.placements.push_back(p);
        f.sprites.push_back(root);
        Movie m(f);
        strb_calls().clear();
        strb_draw(m.player);
        ASSERT_FALSE(strb_calls().empty());
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(strb_calls()[0].colors[0][i], c.expect[i]) << int(c.multiply) << " channel " << i;
    }
    strb_set_video(nullptr);
}

TEST(StrbTimeline, DrawsInDepthOrderAndHidesInvisibleClips)
{
    strb_install_recorder();
    StrbFixture f;
    f.fill_styles.push_back(solid(255, 0, 0, 128));
    f.fill_styles.push_back(solid(0, 255, 0, 128));
    f.shapes.push_back(square_shape(0));
    f.shapes.push_back(square_shape(1));
    StrbFixtureSprite root;
    // The red square is listed first but has the greater depth, so drawing in list order would
    // give the wrong sequence.
    root.placements.push_back(place(0, 0, 0, 1, 9));
    StrbFixturePlacement kid = place(2, 1, 0, 1, 3);
    kid.name = "kid";
    root.placements.push_back(kid);
    f.sprites.push_back(root);
    StrbFixtureSprite child;
    child.placements.push_back(place(0, 1, 0, 1));
    f.sprites.push_back(child);
    Movie m(f);
    strb_draw(m.player);
    ASSERT_EQ(strb_calls().size(), 2u);
    EXPECT_EQ(strb_calls()[0].colors[0][1], 255); /* green child first (depth 3) */
    EXPECT_EQ(strb_calls()[1].colors[0][0], 255);
    // Hiding the clip hides what is placed inside it as well, which leaves the red square as the
    // only call.
    EXPECT_EQ(strb_set_visible(m.player, "kid", 0), 1);
    strb_calls().clear();
    strb_draw(m.player);
    ASSERT_EQ(strb_calls().size(), 1u);
    EXPECT_EQ(strb_calls()[0].colors[0][0], 255);
    strb_set_video(nullptr);
}

TEST(StrbTimeline, HostElementsWithNamesAndPaths)
{
    StrbFixture f;
    StrbFixtureElement e;
    e.box = {{10, 20, 30, 60}};
    e.name = "slot";
    f.elements.push_back(e);
    StrbFixtureSprite root;
    // The same element is placed twice, here in the root and again in the leaf three levels down,
    // to show how the surroundings change what the host receives.
    root.placements.push_back(place(7, 0, 0, 1));
    StrbFixturePlacement a = place(2, 1, 0, 1);
    a.name = "panel";
    root.placements.push_back(a);
    root.placements.push_back(place(7, 3, 0, 1)); /* out of range: nothing */
    f.sprites.push_back(root);
    StrbFixtureSprite panel;
    StrbFixturePlacement b = place(2, 2, 0, 1);
    panel.placements.push_back(b); /* unnamed level */
    f.sprites.push_back(panel);
    StrbFixtureSprite inner;
    StrbFixturePlacement c = place(2, 3, 0, 1);
    c.name = "cell";
    inner.placements.push_back(c);
    f.sprites.push_back(inner);
    StrbFixtureSprite leaf;
    leaf.placements.push_back(place(7, 0, 0, 1));
    f.sprites.push_back(leaf);
    Movie m(f);
    strb_draw(m.player);
    ASSERT_EQ(m.recorder.elements.size(), 2u);
    // The host gets the name of the named clip around the element, here "cell". Directly in the
    // root there is none, and the element's own name is used.
    EXPECT_EQ(m.recorder.elements[0], "slot");
    EXPECT_EQ(m.recorder.elements[1], "cell");
    ASSERT_EQ(m.recorder.element_paths.size(), 2u);
    EXPECT_EQ(m.recorder.element_paths[0], "slot");
    // The path joins the named levels and ends with the element's own name; the unnamed level
    // between panel and cell leaves no gap.
    EXPECT_EQ(m.recorder.element_paths[1], "panel.cell.slot");
    /* an alpha of 0 draws no element */
    strb_draw_faded(m.player, 0.0f);
    EXPECT_EQ(m.recorder.elements.size(), 2u);
}

TEST(StrbTimeline, SelfPlacingSpritesStopAtTheNestingLimit)
{
    // Sprite 1 places itself once, reaches itself through sprite 2, or places itself six times. In
    // the last case the tree grows sixfold per level, so a limit on depth alone would not keep it
    // small.
    struct Case {
        const char *what;
        int fan_out;
        bool cycle;
    } cases[] = {{"direct", 1, false}, {"cycle", 1, true}, {"wide", 6, false}};
    for (const Case &c : cases) {
        strb_install_recorder();
        StrbFixture f;
        f.fill_styles.push_back(solid(1, 2, 3, 128));
        f.shapes.push_back(square_shape(0));
        f.buttons.push_back({1, 1, {}});
        StrbFixtureSprite root;
        root.placements.push_back(place(2, 1, 0, 1));
        f.sprites.push_back(root);
        StrbFixtureSprite self;
        // The placements last for both frames, so the tree stays in place while the clip steps.
        self.frames = 2;
        for (int i = 0; i < c.fan_out; i++)
            self.placements.push_back(place(2, c.cycle ? 2 : 1, 0, 2));
        self.placements.push_back(place(0, 0, 0, 2));
        self.placements.push_back(place(6, 0, 0, 2));
        f.sprites.push_back(self);
        StrbFixtureSprite other;
        other.placements.push_back(place(2, 1, 0, 1));
        f.sprites.push_back(other);
        Movie m(f);
        ASSERT_NE(m.player, nullptr) << c.what;
        EXPECT_LE(m.player->clip_count, STRB_MAX_CLIPS) << c.what;
        int depth = 0;
        // The first placement of each sprite is the one that recurses, so following child 0
        // measures the nesting.
        for (StrbClip *clip = m.player->root; clip; clip = clip->children[0])
            depth++;
        EXPECT_LE(depth, STRB_MAX_NESTING) << c.what;
        strb_enable_side_keys(m.player, 1);
        // Each of these calls walks the tree in its own way, and restarting builds it anew, so the
        // clip limit is checked again afterwards.
        strb_advance(m.player, 0.2);
        strb_draw(m.player);
        strb_key(m.player, 40);
        strb_pointer(m.player, 5, 5, 1);
        EXPECT_EQ(strb_restart(m.player), 1) << c.what;
        EXPECT_LE(m.player->clip_count, STRB_MAX_CLIPS) << c.what;
    }
    strb_set_video(nullptr);
}

/* A player with limits of its own keeps the tree of a wide self-placing
 * sprite (eight placements a clip) to its number of clips or of slots,
 * from the open on and again after every operation. */
TEST(StrbTimeline, APlayersOwnClipAndSlotLimitsBoundTheTree)
{
    StrbFixture f;
    f.fill_styles.push_back(solid(1, 2, 3, 128));
    f.shapes.push_back(square_shape(0));
    StrbFixtureSprite root;
    root.placements.push_back(place(2, 1, 0, 1));
    f.sprites.push_back(root);
    StrbFixtureSprite self;
    // Seven copies of itself and one shape make the eight placements of a clip.
    for (int i = 0; i < 7; i++)
        self.placements.push_back(place(2, 1, 0, 2));
    self.placements.push_back(place(0, 0, 0, 2));
    f.sprites.push_back(self);
    std::vector<uint8_t> movie = f.build();
    // Each case lowers one limit and leaves the other at its maximum, so it is clear which of them
    // stops the growth.
    struct Case {
        int32_t clips;
        int64_t slots;
    } cases[] = {{3, STRB_MAX_SLOTS}, {STRB_MAX_CLIPS, 30}};
    for (const Case &c : cases) {
        strb_install_recorder();
        // Starts from the limits of the game, so that those not under test keep their usual
        // values.
        StrbLimits limits = strb_game_limits();
        limits.clips = c.clips;
        limits.slots = c.slots;
        StrbPlayer *player = strb_open_bytes_limited(movie, limits);
        ASSERT_NE(player, nullptr);
        // The checks come before the operation: round 0 sees the tree as opened, round 1 after a
        // step and round 2 after a restart.
        for (int op = 0; op < 3; op++) {
            if (c.clips < STRB_MAX_CLIPS) {
                EXPECT_EQ(player->clip_count, c.clips) << op;
            } else {
                EXPECT_LE(player->slot_total, c.slots) << op;
                // Growth has to stop only when another clip of eight no longer fits. Counting one
                // slot per placement, the root and three clips take 1 + 3 * 8 = 25 of the 30; a
                // fourth would need 33.
                EXPECT_GT(player->slot_total + 8, c.slots) << op;
            }
            if (op == 0)
                strb_advance(player, 0.2);
            else
                EXPECT_EQ(strb_restart(player), 1);
            strb_draw(player);
        }
        strb_close(player);
    }
    // Removes the recorder, which is shared by the whole process, before other tests run.
    strb_set_video(nullptr);
}
