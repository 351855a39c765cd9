/* Tests of strb buttons: collection, focus choice, navigation, events,
 * looks and the pointer. */
#include <gtest/gtest.h>

#include "tests/ui/strb/strb_support.h"

namespace {

/* Buttons at the given origins in the root; button 0 shows sprite 1
 * (a 20 x 10 box) normally and sprite 2 when focused. Action 0 reports
 * "focus", action 1 "press", action 2 "key". */
StrbFixture buttons_movie(const std::vector<std::pair<float, float>> &origins, const char *wrap_name = nullptr)
{
    StrbFixture f;
    // The position in this list is the action index used further down: the button's conditions
    // name actions 0 and 1, and the listener's event names action 2.
    for (const char *what : {"focus", "press", "key"}) {
        StrbActions a;
        a.push_string(what);
        strb_emit_out(a);
        f.actions.push_back(a.bytes);
    }
    StrbFixtureFillStyle style;
    style.color = {{1, 1, 1, 128}};
    f.fill_styles.push_back(style);
    StrbFixtureShape box;
    box.bounds = {{0, 0, 20, 10}};
    StrbFixturePath path;
    // The path starts at (0, 0) and names the three other corners only; no segment leads back to
    // the start.
    path.segments = {{0, 0, 0, 20, 0}, {0, 0, 0, 20, 10}, {0, 0, 0, 0, 10}};
    box.layers.push_back({StrbFixtureFill{0, {path}}});
    f.shapes.push_back(box);
    StrbFixtureButton button;
    button.normal = 1;
    button.focused = 2;
    // Each pair is a condition and an action index: condition 1 runs action 0 when the button gets
    // the focus, condition 4 runs action 1 when it is pressed.
    button.conditions = {{1, 0}, {4, 1}};
    f.buttons.push_back(button);

    StrbFixtureSprite root;
    StrbFixtureSprite holder;
    // Without a wrapper the buttons are the root's first placements, so placement i is button i.
    // With one they go into the holder sprite instead, and the root keeps only the listener and
    // the wrapper.
    for (const auto &o : origins) {
        StrbFixturePlacement p;
        p.kind = 6;
        p.id = 0;
        StrbFixtureKeyframe k;
        k.tx = o.first;
        k.ty = o.second;
        p.keyframes.push_back(k);
        (wrap_name ? holder : root).placements.push_back(p);
    }
    // This clip hears the keys whether or not a button has the focus, so the tests can tell a key
    // event from a press. It follows the buttons, which keeps their placement numbers starting at
    // 0.
    StrbFixturePlacement listener;
    listener.kind = 2;
    listener.id = 1;
    listener.events.push_back({64, 2});
    root.placements.push_back(listener);
    if (wrap_name) {
        StrbFixturePlacement wrap;
        wrap.kind = 2;
        wrap.id = 3;
        wrap.name = wrap_name;
        root.placements.push_back(wrap);
    }
    // The order of these pushes sets the sprite ids: root 0, normal 1, focused 2, holder 3. The
    // button's two looks and wrap.id = 3 depend on it.
    f.sprites.push_back(root);
    StrbFixtureSprite normal, focused;
    StrbFixturePlacement shape;
    shape.kind = 0;
    shape.id = 0;
    normal.placements.push_back(shape);
    focused.placements.push_back(shape);
    f.sprites.push_back(normal);
    f.sprites.push_back(focused);
    f.sprites.push_back(holder);
    return f;
}

struct Movie : StrbRecordedMovie {
    using StrbRecordedMovie::StrbRecordedMovie;
    // Compares each recorded value as a string, which holds here because the movie's three actions
    // emit nothing but strings.
    int count(const char *what) const
    {
        int n = 0;
        for (const StrbValue &v : recorder.out)
            n += strcmp(v.string, what) == 0;
        return n;
    }
    // A placement index inside the focused clip, not a number in the collected list; -1 means no
    // focus.
    int focused() const { return player->focused_placement; }
};

} // namespace

TEST(StrbButton, OnlyTheFirst32AreCollected)
{
    std::vector<std::pair<float, float>> origins;
    for (int i = 0; i < 40; i++)
        origins.push_back({0.0f, 20.0f * (float)i});
    Movie m(buttons_movie(origins));
    StrbButton buttons[STRB_MAX_BUTTONS];
    EXPECT_EQ(strb_collect_buttons(m.player, buttons), 32);
    // Besides setting the side keys, this call makes the buttons active; with 0 the left and right
    // keys stay off.
    strb_enable_side_keys(m.player, 0);
    // The extra microsecond keeps rounding from leaving the time just short of one frame.
    strb_advance(m.player, 1.0 / 30.0 + 1e-6);
    // 31 moves reach button 31, so 45 would run on into buttons 32 to 39 if they could take the
    // focus.
    for (int i = 0; i < 45; i++)
        strb_key(m.player, 40);
    EXPECT_EQ(m.focused(), 31);
}

TEST(StrbButton, DefaultSpriteIsFocusedFirst)
{
    for (const char *name : {"DEFAULT", "Default", "default"}) {
        StrbFixture f = buttons_movie({{0, 50}}, name);
        /* one more button in the root, collected first */
        StrbFixturePlacement p;
        p.kind = 6;
        // Put in front so that collection order alone would choose the root's button; only the
        // clip's name can turn the choice to the wrapped one.
        f.sprites[0].placements.insert(f.sprites[0].placements.begin(), p);
        Movie m(f);
        strb_update_focus(m.player, 0);
        ASSERT_NE(m.player->focused_clip, nullptr) << name;
        EXPECT_NE(m.player->focused_clip, m.player->root) << name;
    }
    // The same layout with an ordinary name: the focus falls back to the first button collected,
    // whose clip is the root.
    StrbFixture f = buttons_movie({{0, 50}}, "other");
    StrbFixturePlacement p;
    p.kind = 6;
    f.sprites[0].placements.insert(f.sprites[0].placements.begin(), p);
    Movie plain(f);
    strb_update_focus(plain.player, 0);
    EXPECT_EQ(plain.player->focused_clip, plain.player->root);
}

TEST(StrbButton, DirectionKeysPickTheNearestByScore)
{
    /* 0: start; 1: far right but little below; 2: nearly straight below;
     * 3: level with 0 (within 0.5) */
    Movie m(buttons_movie({{0, 0}, {100, 50}, {10, 100}, {300, 0.4f}, {-60, 0}}));
    strb_enable_side_keys(m.player, 0);
    strb_update_focus(m.player, 0);
    EXPECT_EQ(m.focused(), 0);
    strb_key(m.player, 40); /* 4 x 50 + 100 = 300 beats 4 x 100 + 10 */
    EXPECT_EQ(m.focused(), 1);
    strb_key(m.player, 40);
    EXPECT_EQ(m.focused(), 2);
    // Nothing lies below button 2, so the focus stays there and does not wrap round.
    strb_key(m.player, 40);
    EXPECT_EQ(m.focused(), 2);
    strb_key(m.player, 38);
    EXPECT_EQ(m.focused(), 1);
    // Seen from button 1, up scores button 0 at 4 x 50 + 100 = 300, button 4 at 200 + 160 = 360
    // and button 3 at 198.4 + 200 = 398.4.
    strb_key(m.player, 38);
    EXPECT_EQ(m.focused(), 0); /* 3 is level: never chosen by up */
    strb_key(m.player, 39);    /* side keys are off */
    EXPECT_EQ(m.focused(), 0);
    strb_enable_side_keys(m.player, 1);
    strb_key(m.player, 39);
    EXPECT_EQ(m.focused(), 2); /* 4 x 10 + 100 beats 4 x 100 + 50 */
    // The first press goes from 2 to 0 (4 x 10 + 100 = 140 against 4 x 70 + 100 = 380 for button
    // 4), the second from 0 to 4.
    strb_key(m.player, 37);
    strb_key(m.player, 37);
    EXPECT_EQ(m.focused(), 4);
}

TEST(StrbButton, FocusEventOnceAndLooks)
{
    Movie m(buttons_movie({{0, 0}, {0, 50}}));
    strb_advance(m.player, 0.5);
    EXPECT_EQ(m.count("focus"), 0); /* inactive: no events */
    StrbClip *first = m.player->root->children[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sprite, 1);
    strb_enable_side_keys(m.player, 0);
    // Half a second spans many steps, yet the count below is 1: the event belongs to the arrival
    // of the focus, not to each step that holds it.
    strb_advance(m.player, 0.5);
    EXPECT_EQ(m.count("focus"), 1);
    EXPECT_EQ(m.player->root->children[0]->sprite, 2);
    EXPECT_EQ(m.player->root->children[1]->sprite, 1);
    // The key moves the focus, runs the new button's focus action and swaps both looks at once,
    // without another advance.
    strb_key(m.player, 40);
    EXPECT_EQ(m.count("focus"), 2);
    EXPECT_EQ(m.player->root->children[0]->sprite, 1);
    EXPECT_EQ(m.player->root->children[1]->sprite, 2);
    strb_key(m.player, 13);
    EXPECT_EQ(m.count("press"), 1);
    // The listener heard both keys, the arrow as well as Enter.
    EXPECT_EQ(m.count("key"), 2);
}

TEST(StrbButton, InactiveEnterOnlyRecordsTheKey)
{
    Movie m(buttons_movie({{0, 0}}));
    strb_key(m.player, 13);
    EXPECT_EQ(m.player->last_key, 13);
    EXPECT_EQ(m.count("key"), 1);
    EXPECT_EQ(m.count("press"), 0);
    // The point is inside the 20 x 10 box, so only the inactive state can explain the 0.
    EXPECT_EQ(strb_pointer(m.player, 5, 5, 1), 0);
    EXPECT_EQ(m.count("press"), 0);
    // This host call runs the press actions even while the buttons are inactive.
    strb_press_all_buttons(m.player, nullptr);
    EXPECT_EQ(m.count("press"), 1);
}

TEST(StrbButton, PointerHitsTheButtonBox)
{
    Movie m(buttons_movie({{100, 100}, {100, 200}}));
    strb_enable_side_keys(m.player, 0);
    strb_update_focus(m.player, 0);
    EXPECT_EQ(strb_pointer(m.player, 99.0f, 105.0f, 0), 0);
    EXPECT_EQ(strb_pointer(m.player, 120.0f, 105.0f, 0), 0); /* right edge is outside */
    // A plain move, with 0 as the last argument, is enough to take the focus.
    EXPECT_EQ(strb_pointer(m.player, 110.0f, 205.0f, 0), 1);
    EXPECT_EQ(m.focused(), 1);
    int presses = m.count("press");
    // The top left corner counts as inside, unlike the right edge. A click focuses the button
    // first, then acts like Enter and leaves 13 as the last key.
    EXPECT_EQ(strb_pointer(m.player, 100.0f, 100.0f, 1), 1);
    EXPECT_EQ(m.focused(), 0);
    EXPECT_EQ(m.count("press"), presses + 1);
    EXPECT_EQ(m.player->last_key, 13);
}

TEST(StrbButton, InvisibleClipsHideTheirButtons)
{
    Movie m(buttons_movie({{0, 0}, {0, 50}}, "menu"));
    StrbButton buttons[STRB_MAX_BUTTONS];
    EXPECT_EQ(strb_collect_buttons(m.player, buttons), 2);
    EXPECT_EQ(strb_set_visible(m.player, "menu", 0), 1);
    // Hiding the wrapper takes both buttons inside it out of the collection, so the focus update
    // below finds no candidate and leaves a null clip and placement -1.
    EXPECT_EQ(strb_collect_buttons(m.player, buttons), 0);
    strb_enable_side_keys(m.player, 0);
    strb_update_focus(m.player, 0);
    EXPECT_EQ(m.player->focused_clip, nullptr);
    EXPECT_EQ(m.focused(), -1);
}
