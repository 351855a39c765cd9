/* Tests of the objects strb actions and hosts see: paths, members,
 * methods, the Key object, arrays, text fields and the host setters. */
#include <gtest/gtest.h>

#include "tests/ui/strb/strb_support.h"

namespace {

// Builds a placement that is live from frame 0 up to but not including `end`, so the default of 1
// means frame 0 only. The kinds used here are 0 for a shape, 2 for a clip and 5 for a text field.
StrbFixturePlacement named(uint16_t kind, uint16_t id, const char *name, int16_t end = 1)
{
    StrbFixturePlacement p;
    p.kind = kind;
    p.id = id;
    p.first = 0;
    p.end = end;
    p.name = name;
    return p;
}

/* Root (5 frames, label "goal" at 3) > "a" (sprite 1) > "b" (sprite 2),
 * and a text field "field" in the root; the root runs `code` at frame 0. */
StrbFixture tree_movie(const StrbActions &code)
{
    // Sprite ids follow the order of the pushes: root 0, "a" 1, "b" 2. The placements refer to
    // those numbers.
    StrbFixture f;
    f.actions.push_back(code.bytes);
    StrbFixtureSprite root;
    root.frames = 5;
    root.frame_actions.push_back({0, 0});
    root.labels.push_back({3, "goal"});
    // Both placements last for all five root frames, so tests can move the root without losing
    // them. "a" is child 0 and "field" is placement 1.
    root.placements.push_back(named(2, 1, "a", 5));
    root.placements.push_back(named(5, 0, "field", 5));
    f.sprites.push_back(root);
    StrbFixtureSprite a;
    a.placements.push_back(named(2, 2, "b"));
    f.sprites.push_back(a);
    StrbFixtureSprite b;
    // A frame count no other sprite here has, so a 7 in the output can only come from "b".
    b.frames = 7;
    f.sprites.push_back(b);
    StrbFixtureText text;
    // The text stored in the file; the tests make sure it is not reported as text that was set.
    text.key = "record text";
    f.texts.push_back(text);
    return f;
}

using Movie = StrbRecordedMovie;

} // namespace

TEST(StrbObject, PathsReachTheSameGrandchild)
{
    StrbActions a;
    // Both paths end at "b", one from the root and one from `this` in capitals. The comparison
    // gives true only if they yield the same object, so it also shows that names ignore case.
    a.push_string("_root.a.b").op(0x1C).push_string("this.A.B").op(0x1C).op(0x66);
    strb_emit_out(a);
    a.push_string("a.b").op(0x1C).push_string("_totalframes").op(0x4E);
    strb_emit_out(a);
    a.push_string("a.b._parent._name").op(0x1C);
    strb_emit_out(a);
    // An empty path means the clip that runs the code, whose type name is "movieclip".
    a.push_string("").op(0x1C).op(0x44);
    strb_emit_out(a);
    // A missing name in the middle makes the whole path undefined, and the action carries on to
    // emit it.
    a.push_string("a.missing.b").op(0x1C);
    strb_emit_out(a);
    Movie m(tree_movie(a));
    ASSERT_EQ(m.recorder.out.size(), 5u);
    EXPECT_EQ(m.recorder.out[0].kind, STRB_BOOLEAN);
    EXPECT_EQ(m.recorder.out[0].number, 1);
    EXPECT_EQ(m.recorder.out[1].number, 7);
    EXPECT_STREQ(m.recorder.out[2].string, "a");
    EXPECT_STREQ(m.recorder.out[3].string, "movieclip");
    EXPECT_EQ(m.recorder.out[4].kind, STRB_UNDEFINED);

    StrbValue b = strb_resolve_path(m.player, "a.b");
    ASSERT_EQ(b.kind, STRB_OBJECT);
    EXPECT_EQ(b.object, m.player->root->children[0]->children[0]);
    EXPECT_EQ(strb_resolve_path(m.player, "").object, m.player->root);
    // Paths given by the host start at the root and consist of child names only; `_root` is
    // understood in actions but not here.
    EXPECT_EQ(strb_resolve_path(m.player, "_root.a").kind, STRB_UNDEFINED);
    // A text field has no children, so a path cannot lead through it.
    EXPECT_EQ(strb_resolve_path(m.player, "field.b").kind, STRB_UNDEFINED);
    EXPECT_EQ(strb_resolve_path(m.player, std::string(64, 'a').c_str()).kind, STRB_UNDEFINED);
    // A text field is answered as its parent clip plus the placement index, here 1.
    EXPECT_EQ(strb_resolve_path(m.player, "field").object_id, 1);
}

TEST(StrbObject, VariablesAndProperties)
{
    StrbActions a;
    a.push_string("_x").push_int(50).op(0x1D); /* a variable, not a position */
    // A dotted name writes the member of the clip it leads to. Property 7 reads the same flag
    // below and finds it cleared.
    a.push_string("a._visible").push_bool(0).op(0x1D);
    a.push_string("_x").op(0x1C);
    strb_emit_out(a);
    a.push_string("a").push_int(7).op(0x22); /* _visible property */
    strb_emit_out(a);
    // Frames are counted from 1 in actions, so the first frame gives 1 although the clip stores 0.
    a.push_string("").push_int(4).op(0x22); /* _currentframe of this */
    strb_emit_out(a);
    a.push_string("a").push_int(7).push_bool(1).op(0x23);
    a.push_string("a").push_int(7).op(0x22);
    strb_emit_out(a);
    // An unknown property number reads as undefined.
    a.push_string("").push_int(99).op(0x22);
    strb_emit_out(a);
    Movie m(tree_movie(a));
    ASSERT_EQ(m.recorder.out.size(), 5u);
    EXPECT_EQ(m.recorder.out[0].number, 50);
    EXPECT_EQ(m.recorder.out[1].number, 0);
    EXPECT_EQ(m.recorder.out[2].number, 1);
    EXPECT_EQ(m.recorder.out[3].number, 1);
    EXPECT_EQ(m.recorder.out[4].kind, STRB_UNDEFINED);
    // Only `_x` was stored; writing a._visible left no variable on the root.
    EXPECT_EQ(m.player->root->variable_count, 1);
    EXPECT_STREQ(m.player->root->variables[0].name, "_x");

    /* sixteen variables at most */
    StrbValue self, v;
    strb_value_object(&self, m.player->root, STRB_ID_CLIP);
    strb_value_number(&v, 1);
    // The root already holds `_x`, so 15 of these 20 names fit and the last five are dropped
    // without harm to the rest.
    for (int i = 0; i < 20; i++)
        strb_set_member(m.player, &self, strb_test_name("v", i).c_str(), &v);
    EXPECT_EQ(m.player->root->variable_count, 16);
}

TEST(StrbObject, TextFieldsShowTheirSetTextOnly)
{
    // The first read comes before anything is set and has to give an empty string, not "record
    // text". The second goes through a dotted path after the member was written.
    StrbActions a;
    a.push_string("field").op(0x1C).push_string("text").op(0x4E);
    strb_emit_out(a);
    a.push_string("field").op(0x1C).push_string("text").push_string("hello").op(0x4F);
    a.push_string("field.text").op(0x1C);
    strb_emit_out(a);
    Movie m(tree_movie(a));
    ASSERT_EQ(m.recorder.out.size(), 2u);
    EXPECT_EQ(m.recorder.out[0].kind, STRB_STRING);
    EXPECT_STREQ(m.recorder.out[0].string, "");
    EXPECT_STREQ(m.recorder.out[1].string, "hello");
    // "a" is a clip, not a text field, so nothing is set.
    EXPECT_EQ(strb_set_text(m.player, "a", "nope"), 0);
    // Null is accepted as a text and reads back as empty.
    EXPECT_EQ(strb_set_text(m.player, "field", nullptr), 1);
    char key[STRB_STRING_SIZE];
    EXPECT_STREQ(strb_placement_text(m.player, m.player->root, 1, key), "");
    EXPECT_EQ(strb_set_text(m.player, "field", std::string(120, 'y').c_str()), 1);
    // Longer texts are cut: 95 of the 120 characters are kept.
    EXPECT_EQ(strlen(strb_placement_text(m.player, m.player->root, 1, key)), 95u);
}

TEST(StrbObject, ClipMethods)
{
    StrbActions a;
    // A method call takes its arguments first, then their number, the object and the method name;
    // 0x17 then drops the result. The label does not exist, so the root stays on its first frame.
    a.push_string("missing").push_int(1).push_string("this").op(0x1C).push_string("gotoAndPlay").op(0x52).op(0x17);
    a.push_string("_currentframe").op(0x1C);
    strb_emit_out(a);
    // The label is at frame 3 counted from 0, which actions read as 4.
    a.push_string("goal").push_int(1).push_string("this").op(0x1C).push_string("gotoAndStop").op(0x52).op(0x17);
    a.push_string("_currentframe").op(0x1C);
    strb_emit_out(a);
    // nextFrame goes on from 4 to 5, and play sets the root running again after the stop, which
    // the check of `playing` below sees.
    a.push_int(0).push_string("this").op(0x1C).push_string("nextFrame").op(0x52).op(0x17);
    a.push_int(0).push_string("this").op(0x1C).push_string("play").op(0x52).op(0x17);
    a.push_string("_currentframe").op(0x1C);
    strb_emit_out(a);
    // A numeric frame counts from 1 as well, so gotoAndPlay(2) reads back as 2.
    a.push_int(2).push_int(1).push_string("a.b").op(0x1C).push_string("gotoAndPlay").op(0x52).op(0x17);
    a.push_string("a.b._currentframe").op(0x1C);
    strb_emit_out(a);
    // The result is emitted and not dropped, to show that the method returns undefined. Its effect
    // is seen in buttons_active.
    a.push_int(0).push_string("this").op(0x1C).push_string("activateButton").op(0x52);
    strb_emit_out(a);
    Movie m(tree_movie(a));
    ASSERT_EQ(m.recorder.out.size(), 5u);
    EXPECT_EQ(m.recorder.out[0].number, 1);
    EXPECT_EQ(m.recorder.out[1].number, 4);
    EXPECT_EQ(m.recorder.out[2].number, 5);
    EXPECT_EQ(m.player->root->playing, 1);
    EXPECT_EQ(m.recorder.out[3].number, 2);
    EXPECT_EQ(m.recorder.out[4].kind, STRB_UNDEFINED);
    EXPECT_EQ(m.player->buttons_active, 1u);
}

TEST(StrbObject, KeyObjectAndArrays)
{
    StrbActions a;
    a.push_string("Key").op(0x1C).push_string("left").op(0x4E);
    strb_emit_out(a);
    /* a full array: push returns 32 */
    for (int i = 0; i < 32; i++)
        a.push_int(i);
    // The values come off the stack last first, so 31 becomes element 0 and 0 becomes element 31.
    // Storing in a register leaves the array on the stack, hence the 0x17.
    a.push_int(32).op(0x42).store_register(0).op(0x17);
    // The array already has 32 elements, so 99 is not added: the length stays 32, element 31 is
    // still 0 and element 32 reads as undefined.
    a.push_int(99).push_int(1).push_register(0).push_string("push").op(0x52);
    strb_emit_out(a);
    a.push_register(0).push_string("31").op(0x4E);
    strb_emit_out(a);
    a.push_register(0).push_string("32").op(0x4E);
    strb_emit_out(a);
    a.push_int(0).op(0x42).store_register(1).op(0x17);
    // Writing element 3 of an empty array makes it 4 long; the elements skipped, such as 1, read
    // as undefined.
    a.push_register(1).push_string("3").push_string("x").op(0x4F);
    a.push_register(1).push_string("length").op(0x4E);
    strb_emit_out(a);
    a.push_register(1).push_string("1").op(0x4E).op(0x44);
    strb_emit_out(a);
    Movie m(tree_movie(a));
    ASSERT_EQ(m.recorder.out.size(), 6u);
    EXPECT_EQ(m.recorder.out[0].number, 37);
    EXPECT_EQ(m.recorder.out[1].number, 32);
    EXPECT_EQ(m.recorder.out[2].number, 0); /* the first popped value is element 0 */
    EXPECT_EQ(m.recorder.out[3].kind, STRB_UNDEFINED);
    EXPECT_EQ(m.recorder.out[4].number, 4);
    EXPECT_STREQ(m.recorder.out[5].string, "undefined");

    /* getCode answers the last key given */
    StrbActions code;
    code.push_int(0).push_string("Key").op(0x1C).push_string("getCode").op(0x52);
    strb_emit_out(code);
    StrbFixture f;
    f.actions.push_back(code.bytes);
    StrbFixtureSprite root;
    StrbFixturePlacement kid = named(2, 1, "kid");
    // Event 64 is the key event. The handler is on a child clip and runs action 0, which emits
    // once for the one key sent.
    kid.events.push_back({64, 0});
    root.placements.push_back(kid);
    f.sprites.push_back(root);
    f.sprites.push_back(StrbFixtureSprite());
    Movie keys(f);
    strb_key(keys.player, 27);
    ASSERT_EQ(keys.recorder.out.size(), 1u);
    EXPECT_EQ(keys.recorder.out[0].number, 27);
}

TEST(StrbObject, GotoAndStopFromTheHost)
{
    StrbFixture f;
    StrbActions code;
    code.push_string("this").push_int(4).op(0x22);
    strb_emit_out(code);
    f.actions.push_back(code.bytes);
    StrbFixtureSprite root;
    root.frames = 4;
    // Frames 0 and 2 both run action 0, so each recorded value marks one entry to such a frame.
    // The first is already recorded when the movie opens.
    root.frame_actions = {{0, 0}, {2, 0}};
    f.sprites.push_back(root);
    Movie m(f);
    ASSERT_EQ(m.recorder.out.size(), 1u);
    // The root is on frame 0 already, so the frame's action does not run again, but the clip is
    // stopped. A null path and an empty one both mean the root.
    EXPECT_EQ(strb_goto_and_stop(m.player, nullptr, 0), 1);
    EXPECT_EQ(m.recorder.out.size(), 1u);
    EXPECT_EQ(m.player->root->playing, 0);
    // The host counts frames from 0 while actions count from 1, so frame 2 is reported as 3.
    EXPECT_EQ(strb_goto_and_stop(m.player, "", 2), 1);
    ASSERT_EQ(m.recorder.out.size(), 2u);
    EXPECT_EQ(m.recorder.out[1].number, 3);
    // A frame past the end becomes the last one, 3 of 0 to 3, and the call still succeeds.
    EXPECT_EQ(strb_goto_and_stop(m.player, "", 40), 1);
    EXPECT_EQ(m.player->root->frame, 3);
    EXPECT_EQ(strb_goto_and_stop(m.player, "nothing", 1), 0);
}

TEST(StrbObject, ClipXOverrideMovesTheChild)
{
    strb_install_recorder();
    StrbFixture f;
    StrbFixtureFillStyle s;
    s.color = {{9, 9, 9, 128}};
    f.fill_styles.push_back(s);
    StrbFixtureShape shape;
    shape.bounds = {{0, 0, 4, 4}};
    StrbFixturePath path;
    path.segments = {{0, 0, 0, 4, 0}, {0, 0, 0, 4, 4}, {0, 0, 0, 0, 4}};
    shape.layers.push_back({StrbFixtureFill{0, {path}}});
    f.shapes.push_back(shape);
    StrbFixtureSprite root;
    StrbFixturePlacement kid = named(2, 1, "kid");
    StrbFixtureKeyframe key;
    key.tx = 5;
    key.ty = 6;
    key.sx = 2;
    kid.keyframes.push_back(key);
    root.placements.push_back(kid);
    f.sprites.push_back(root);
    StrbFixtureSprite child;
    child.placements.push_back(named(0, 0, ""));
    f.sprites.push_back(child);
    Movie m(f);
    strb_draw(m.player);
    // Guards the index 0 used below.
    ASSERT_FALSE(strb_calls().empty());
    EXPECT_FLOAT_EQ(strb_calls()[0].points[0], 5.0f);
    // The override takes the place of the keyframe's x: the box then starts at 100, not 105, and y
    // stays 6.
    EXPECT_EQ(strb_set_clip_x(m.player, "kid", 100.0f), 1);
    EXPECT_EQ(strb_set_clip_x(m.player, "nobody", 100.0f), 0);
    // The recorder adds to its list, so without this the first entry would still be from the
    // earlier draw.
    strb_calls().clear();
    strb_draw(m.player);
    EXPECT_FLOAT_EQ(strb_calls()[0].points[0], 100.0f);
    EXPECT_FLOAT_EQ(strb_calls()[0].points[1], 6.0f);
    strb_set_video(nullptr);
}

TEST(StrbObject, RestartRefusesDuringARunAndResets)
{
    StrbActions code;
    // Calls the host function "restart" from inside an action; the recorder keeps what it
    // answered.
    code.push_int(0).push_string("restart").op(0x3D).op(0x17);
    StrbFixture f;
    f.actions.push_back(code.bytes);
    StrbFixtureSprite root;
    root.frames = 3;
    // The action is on frame 1, so opening the movie does not run it and the advance below does.
    root.frame_actions = {{1, 0}};
    f.sprites.push_back(root);
    Movie m(f);
    // Sets both button flags, so the checks after the restart have something to find cleared.
    strb_enable_side_keys(m.player, 1);
    strb_advance(m.player, 1.0 / 30.0 + 1e-6);
    // Refused while an action is running, and the root keeps the frame it was on. The same call
    // from outside the run succeeds.
    EXPECT_EQ(m.recorder.restart_result, 0);
    EXPECT_EQ(m.player->root->frame, 1);
    EXPECT_EQ(strb_restart(m.player), 1);
    EXPECT_EQ(m.player->root->frame, 0);
    // A restart also switches the buttons and side keys off, so a host that wants them has to
    // enable them again.
    EXPECT_EQ(m.player->buttons_active, 0u);
    EXPECT_EQ(m.player->side_keys, 0u);
    EXPECT_EQ(m.player->time, 0.0);
}

TEST(StrbObject, StaleClipReferencesReadUndefined)
{
    /* Root stores a reference to its child in a variable; the child then
     * leaves the display list and is freed. */
    StrbFixture f;
    StrbActions keep;
    // Looks "kid" up while it is live on frame 0 and stores the reference in the root's variable
    // "saved".
    keep.push_string("saved").push_string("kid").op(0x1C).op(0x1D);
    StrbActions use;
    use.push_string("saved").op(0x1C).push_string("_currentframe").op(0x4E);
    strb_emit_out(use);
    // Calling a method on the stale reference has to do nothing, without touching the freed clip.
    use.push_int(3).push_int(1).push_string("saved").op(0x1C).push_string("gotoAndStop").op(0x52).op(0x17);
    f.actions.push_back(keep.bytes);
    f.actions.push_back(use.bytes);
    StrbFixtureSprite root;
    root.frames = 3;
    root.frame_actions = {{0, 0}, {2, 1}};
    root.placements.push_back(named(2, 1, "kid"));
    f.sprites.push_back(root);
    StrbFixtureSprite kid;
    kid.frames = 5;
    f.sprites.push_back(kid);
    Movie m(f);
    strb_advance(m.player, 1.0 / 30.0 + 1e-6); /* the child is freed after this call */
    // The second step reaches frame 2, whose action uses the reference after the child has gone.
    strb_advance(m.player, 1.0 / 30.0 + 1e-6);
    ASSERT_EQ(m.recorder.out.size(), 1u);
    // A live child would have answered with a number, so undefined shows that the reference was
    // recognised as stale.
    EXPECT_EQ(m.recorder.out[0].kind, STRB_UNDEFINED);
}

TEST(StrbObject, ClipFreedDuringItsOwnRunStaysUsableUntilTheRunEnds)
{
    /* The child's frame action sends its parent to a frame without the
     * child, then keeps using `this` and sets a variable on itself. */
    StrbActions code;
    // Frame 2 as actions count is frame 1 of the root, where "kid" is no longer live, so the clip
    // that runs this code leaves the display list in the middle of its run.
    code.push_int(2).push_int(1).push_string("_parent").op(0x1C).push_string("gotoAndStop").op(0x52).op(0x17);
    code.push_string("after").push_int(1).op(0x1D);
    // Still has to answer 6, the frame count of the removed clip.
    code.push_string("_totalframes").op(0x1C);
    strb_emit_out(code);
    StrbFixture f;
    f.actions.push_back(code.bytes);
    StrbFixtureSprite root;
    root.frames = 3;
    root.placements.push_back(named(2, 1, "kid"));
    f.sprites.push_back(root);
    StrbFixtureSprite kid;
    kid.frames = 6;
    kid.frame_actions = {{0, 0}};
    f.sprites.push_back(kid);
    Movie m(f);
    // The child's action runs while the movie opens, so everything below is already settled here.
    ASSERT_NE(m.player, nullptr);
    ASSERT_EQ(m.recorder.out.size(), 1u);
    EXPECT_EQ(m.recorder.out[0].number, 6);
    EXPECT_EQ(m.player->root->frame, 1);
    EXPECT_EQ(m.player->root->children[0], nullptr);
    // Removed clips wait in this list while code runs. It is empty again and only the root is
    // counted, so the child really was freed once the run had ended.
    EXPECT_EQ(m.player->deferred, nullptr);
    EXPECT_EQ(m.player->clip_count, 1);
}

TEST(StrbObject, DrawUsesTheFullVirtualScreen)
{
    // Static because the lambda below becomes a plain function pointer and so cannot capture a
    // local. It has to be cleared for the case that the test is repeated.
    static std::vector<float> screens;
    screens.clear();
    strb_install_recorder();
    StrbVideo v = {};
    v.set_virtual_screen = [](float w, float h) {
        screens.push_back(w);
        screens.push_back(h);
    };
    strb_set_video(&v);
    StrbFixture f;
    f.sprites.push_back(StrbFixtureSprite());
    Movie m(f);
    strb_draw(m.player);
    // Four numbers mean exactly two calls in this order: 640 x 480 first, and 640 x 448 at the
    // end.
    EXPECT_EQ(screens, (std::vector<float>{640, 480, 640, 448}));
    strb_set_video(nullptr);
}

/* Names looked up through the per-sprite index give the answer of a walk
 * over the placements in order: the first live clip or text field whose
 * name matches ignoring case, skipping shapes, placements not yet live
 * and names that cannot be read (which read as ""). */
TEST(StrbObject, ChildLookupKeepsTheFirstMatchInPlacementOrder)
{
    StrbFixture f;
    StrbFixtureSprite root;
    root.frames = 2;
    // Comes before the other "dup" entries in the list but goes live only on frame 1, so the right
    // answer for the name changes with the frame.
    StrbFixturePlacement later = named(2, 1, "Dup", 2);
    later.first = 1;
    root.placements = {named(0, 0, "dup", 2), later,         named(5, 0, "dUP", 2), named(2, 1, "dup", 2),
                       named(2, 1, "twin", 2), named(2, 1, "TWIN", 2), named(2, 1, "gone", 2),
                       named(2, 1, "", 2)};
    // These follow the 8 placements above, so name n0 is placement 8 and n299 is placement 307.
    for (int i = 0; i < 300; i++)
        root.placements.push_back(named(2, 2, strb_test_name("n", i).c_str(), 2));
    StrbFixtureSprite one;
    one.frames = 2;
    StrbFixturePlacement x = named(2, 2, "x", 2);
    x.first = 1;
    one.placements.push_back(x);
    f.sprites = {root, one, StrbFixtureSprite()};
    f.texts.push_back(StrbFixtureText());
    Movie m(f);
    ASSERT_NE(m.player, nullptr);
    StrbPlayer *p = m.player;
    StrbClip *r = p->root;
    /* "gone" names nothing readable once its name lies past the file */
    uint64_t gone = strb_clip_placement(r, 6) + 32;
    p->bytes[gone] = p->bytes[gone + 1] = p->bytes[gone + 2] = p->bytes[gone + 3] = 0xFF;

    struct Case {
        const char *name;
        int32_t placement; /* child clip, or -2 - text index, or -1 undefined */
    };
    // "dup" skips the shape at 0 and the placement at 1 that is not live yet, and ends at text
    // field 2. That is written as -2 - 2 = -4 and turned back by check() as -2 + 4 = 2.
    const Case at_frame_0[] = {{"dup", -2 - 2}, {"DUP", -2 - 2}, {"twin", 4}, {"Twin", 4}, {"gone", -1},
                               {"", 6},         {"missing", -1}, {"n0", 8},   {"N299", 307}, {"n300", -1}};
    auto check = [&](const Case &c) {
        StrbValue v = strb_find_child(p, r, c.name);
        if (c.placement == -1) {
            EXPECT_EQ(v.kind, STRB_UNDEFINED) << c.name;
        } else if (c.placement < -1) {
            // A text field is answered as the parent clip with the placement index as its id, a
            // clip as itself with STRB_ID_CLIP.
            EXPECT_EQ(v.object, r) << c.name;
            EXPECT_EQ(v.object_id, -2 - c.placement) << c.name;
        } else {
            ASSERT_NE(r->children[c.placement], nullptr) << c.name;
            EXPECT_EQ(v.object, r->children[c.placement]) << c.name;
            EXPECT_EQ(v.object_id, STRB_ID_CLIP) << c.name;
        }
    };
    for (const Case &c : at_frame_0)
        check(c);
    for (int i = 0; i < 300; i++)
        check({strb_test_name("N", i).c_str(), 8 + i});

    /* the later placement of the same name becomes live and comes first */
    strb_enter(p);
    // The frame change is made between strb_enter and strb_leave, as the change to a child further
    // down is.
    strb_clip_goto(p, r, 1, 0);
    strb_leave(p);
    check({"dUp", 1});
    check({"dUP", 1});

    /* clips of one sprite share its names but answer by their own frame */
    strb_enter(p);
    // Placements 1, 3, 4 and 5 show the same sprite, whose "x" is live on frame 1 only. Just
    // placement 3 is moved there.
    strb_clip_goto(p, r->children[3], 1, 0);
    strb_leave(p);
    StrbValue moved = strb_resolve_path(p, "dup.x");
    EXPECT_EQ(moved.kind, STRB_UNDEFINED); /* "dup" is placement 1 now, still at frame 0 */
    StrbValue x3 = strb_find_child(p, r->children[3], "X");
    ASSERT_NE(r->children[3]->children[0], nullptr);
    EXPECT_EQ(x3.object, r->children[3]->children[0]);
    // Child 4 is still on frame 0 and does not find "x", although child 3 of the same sprite does:
    // names may be shared between clips, but whether a placement is live may not.
    EXPECT_EQ(strb_find_child(p, r->children[4], "x").kind, STRB_UNDEFINED);
}

TEST(StrbObject, RefsStayGoodUntilTheTreeChanges)
{
    /* Root (3 frames) holds "kid" and the text field "field" on frame 0 only. */
    StrbFixture f;
    StrbFixtureSprite root;
    root.frames = 3;
    root.placements.push_back(named(2, 1, "kid"));
    root.placements.push_back(named(5, 0, "field"));
    f.sprites.push_back(root);
    StrbFixtureSprite kid;
    kid.frames = 4;
    f.sprites.push_back(kid);
    StrbFixtureText text;
    text.key = "record text";
    f.texts.push_back(text);
    Movie m(f);
    // Stops the root on frame 0, where both names are live.
    ASSERT_EQ(strb_goto_and_stop(m.player, nullptr, 0), 1);
    StrbRef kid_ref = strb_find(m.player, "kid"), field = strb_find(m.player, "field");
    StrbRef nothing = strb_find(m.player, "nobody");
    ASSERT_NE(kid_ref.clip, nullptr);
    // -1 marks a reference to a clip; a text field has its placement index instead, here 1.
    EXPECT_EQ(kid_ref.text_index, -1);
    EXPECT_EQ(field.text_index, 1);
    EXPECT_EQ(nothing.clip, nullptr);
    // A failed lookup gives a reference that can be passed on; the setter just answers 0.
    EXPECT_EQ(strb_ref_set_visible(m.player, &nothing, 0), 0);
    /* what the host sets through refs leaves them good */
    EXPECT_EQ(strb_ref_text(m.player, &field), nullptr);
    EXPECT_EQ(strb_ref_set_text(m.player, &field, "hello"), 1);
    EXPECT_STREQ(strb_ref_text(m.player, &field), "hello");
    EXPECT_EQ(strb_ref_set_visible(m.player, &kid_ref, 0), 1);
    EXPECT_EQ(strb_ref_set_clip_x(m.player, &kid_ref, 9.0f), 1);
    // The kid is on frame 0 already, so nothing moves and the serial stays the same.
    EXPECT_EQ(strb_ref_goto_and_stop(m.player, &kid_ref, 0), 1);
    EXPECT_EQ(strb_tree_serial(m.player), kid_ref.serial);
    /* the wrong kind answers 0 */
    EXPECT_EQ(strb_ref_set_text(m.player, &kid_ref, "x"), 0);
    EXPECT_EQ(strb_ref_set_visible(m.player, &field, 1), 0);
    /* another frame of the kid changes the serial */
    EXPECT_EQ(strb_ref_goto_and_stop(m.player, &kid_ref, 2), 1);
    EXPECT_NE(strb_tree_serial(m.player), kid_ref.serial);
    EXPECT_EQ(strb_ref_goto_and_stop(m.player, &kid_ref, 1), 0);
    kid_ref = strb_find(m.player, "kid");
    field = strb_find(m.player, "field");
    /* the root leaves frame 0: the kid is freed, both refs go stale */
    ASSERT_EQ(strb_goto_and_stop(m.player, nullptr, 1), 1);
    // Both calls compare the serial in the reference first, so the freed kid is not touched.
    EXPECT_EQ(strb_ref_set_visible(m.player, &kid_ref, 1), 0);
    EXPECT_EQ(strb_ref_set_text(m.player, &field, "late"), 0);
    EXPECT_EQ(strb_ref_text(m.player, &field), nullptr);
    EXPECT_EQ(strb_find(m.player, "kid").clip, nullptr);
    EXPECT_EQ(strb_find(m.player, "field").clip, nullptr);
    /* back on frame 0 a new kid answers a new lookup */
    ASSERT_EQ(strb_goto_and_stop(m.player, nullptr, 0), 1);
    kid_ref = strb_find(m.player, "kid");
    EXPECT_EQ(strb_ref_goto_and_stop(m.player, &kid_ref, 3), 1);
    // Read through the tree and not through the reference, to show that the new lookup led to the
    // clip now on display.
    EXPECT_EQ(m.player->root->children[0]->frame, 3);
    // A null player and a null reference are accepted and give the failure answer.
    EXPECT_EQ(strb_ref_text(nullptr, &kid_ref), nullptr);
    EXPECT_EQ(strb_ref_set_visible(m.player, nullptr, 1), 0);
}

TEST(StrbObject, TheStateSerialMovesWhenTheMovieRuns)
{
    /* one frame everywhere: stepping changes no frame; the kid's
     * enterFrame handler (where there is one) runs on every step */
    for (int handler = 0; handler <= 1; handler++) {
        StrbFixture f;
        StrbActions code;
        // The handler sets a variable: it changes the movie's state but moves no clip to another
        // frame.
        code.push_string("ran").push_int(1).op(0x1D);
        f.actions.push_back(code.bytes);
        StrbFixtureSprite root;
        StrbFixturePlacement kid = named(2, 1, "kid");
        if (handler)
            kid.events.push_back({2, 0});
        root.placements.push_back(kid);
        f.sprites.push_back(root);
        f.sprites.push_back(StrbFixtureSprite());
        Movie m(f);
        StrbRef ref = strb_find(m.player, "kid");
        // Taken before the step, so that the comparison below covers just that one step.
        uint64_t state = strb_state_serial(m.player);
        strb_advance(m.player, 1.0 / 30.0 + 1e-6);
        EXPECT_EQ(strb_tree_serial(m.player), ref.serial) << handler;
        // Without a handler the step runs no code and the state serial stays; with one it moves.
        // The tree serial is the same in both cases, so a host can keep its references but has to
        // watch the state serial to notice what code has changed.
        EXPECT_EQ(strb_state_serial(m.player) != state, handler == 1);
        EXPECT_EQ(strb_ref_set_visible(m.player, &ref, 0), 1) << "the ref stays good";
    }
}
