/*
 * Focus cursor and pointer: anchors by cursor_align, targets and their
 * holds, the glide per tick, list origins, cursor images, the pointer
 * spring and direction, hit tests, option menu items, and the order of
 * one frame's update.
 */
#include "ui/ui.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_volume.h"

#include "tests/ui/ui_support.h"
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

namespace {

// Adds nothing of its own: project and build() come from UiPageTest, and the name groups the
// tests.
class UiFocusTest : public UiPageTest {
};

TEST_F(UiFocusTest, AnchorsByCursorAlign)
{
    // The rectangle spans 10..110 by 20..60, so its centre is (60, 40). Anchors on an edge sit 2
    // units inside it: 12 and 108 across, 22 and 58 down. The values 9 and -1 are out of range and
    // give the same anchor as 3.
    struct Case {
        int align;
        float x, y, angle;
    } cases[] = {{0, 12, 40, 45},    {1, 12, 58, 22.5f},   {2, 60, 58, 0},  {3, 108, 58, -22.5f},
                 {4, 108, 40, -45},  {5, 108, 22, 45},     {6, 60, 22, 45}, {7, 12, 22, 45},
                 {8, 60, 40, -22.5f}, {9, 108, 58, -22.5f}, {-1, 108, 58, -22.5f}};
    for (const Case &c : cases) {
        UiWidget *w = build("Composite { cursor_align digit {" + std::to_string(c.align) + "} }");
        // Cleared so that each case starts without a target and the last check proves that this
        // call set one.
        project->cursor_target_set = 0;
        ui_set_cursor_target(project, w, 10, 20, 100, 40);
        SCOPED_TRACE(c.align);
        EXPECT_FLOAT_EQ(project->cursor_target_x, c.x);
        EXPECT_FLOAT_EQ(project->cursor_target_y, c.y);
        EXPECT_FLOAT_EQ(project->cursor_target_angle, c.angle);
        EXPECT_EQ(project->cursor_widget, w);
        EXPECT_EQ(project->cursor_target_set, 1);
    }
    /* without cursor_align: the centre */
    UiWidget *plain = build("Composite { }");
    ui_set_cursor_target(project, plain, 0, 0, 20, 20);
    EXPECT_FLOAT_EQ(project->cursor_target_x, 10);
}

TEST_F(UiFocusTest, TargetsClampedIgnoredAndHeld)
{
    UiWidget *a = build("Composite { cursor_align digit {7} }");
    UiWidget *b = build("Composite { cursor_align digit {7} }");
    // The anchor would be 650 + 2 = 652, which is limited to the screen width of 640.
    ui_set_cursor_target(project, a, 650, 10, 10, 10);
    EXPECT_FLOAT_EQ(project->cursor_target_x, 640);
    /* another widget's off-screen rectangle does not replace this frame's target */
    ui_set_cursor_target(project, a, 100, 10, 10, 10);
    ui_set_cursor_target(project, b, 650, 10, 10, 10);
    EXPECT_FLOAT_EQ(project->cursor_target_x, 102);
    EXPECT_EQ(project->cursor_widget, a);

    // While the cursor is parked even an on-screen rectangle is ignored, and the earlier widget
    // stays.
    project->cursor_parked = 1;
    ui_set_cursor_target(project, b, 300, 10, 10, 10);
    EXPECT_EQ(project->cursor_widget, a);
    project->cursor_parked = 0;

    /* with a focus, only the focus subtree sets the target */
    UiWidget *tree = build("Composite { children [1] { Composite { cursor_align digit {7} } } }");
    // Setting the focus names the cursor widget at once, before any rectangle is reported for it.
    ui_set_focus(project, tree);
    EXPECT_EQ(project->cursor_widget, tree);
    // a lies outside the focused tree, so its rectangle is dropped; the child below lies inside
    // and is accepted, with anchor 300 + 2.
    ui_set_cursor_target(project, a, 300, 10, 10, 10);
    EXPECT_EQ(project->cursor_widget, tree);
    ui_set_cursor_target(project, tree->children[0], 300, 10, 10, 10);
    EXPECT_EQ(project->cursor_widget, tree->children[0]);
    EXPECT_FLOAT_EQ(project->cursor_target_x, 302);

    /* focusing a list leaves the cursor widget to the drawing */
    UiWidget *list = build("SelectBox { }");
    ui_set_focus(project, list);
    EXPECT_EQ(project->cursor_widget, nullptr);
    EXPECT_EQ(project->focus_widget, list);
}

TEST(UiCursorStep, GlidePerTick)
{
    float x = 0, y = 0, angle = 0;
    // One tick covers about 0.15 of the remaining distance: from 0 toward 100 it reaches 15.
    ui_cursor_step(&x, &y, &angle, 100, 0, 45, 1, 0, 1, 1);
    EXPECT_FLOAT_EQ(x, 100 * 0.14999999f);
    EXPECT_FLOAT_EQ(angle, 0); /* turns only once x and y are within 1 */
    // The distance shrinks by a factor of 0.85 per tick and falls below 1 after 29 ticks. The snap
    // then makes x exactly 100, which is why the next check can compare without a tolerance, and
    // only from there on does the angle turn.
    for (int i = 0; i < 100; i++)
        ui_cursor_step(&x, &y, &angle, 100, 0, 45, 1, 0, 1, 1);
    EXPECT_EQ(x, 100);
    EXPECT_GT(angle, 0);
    float held = x;
    // The argument after the speed holds the cursor: x stays although the target is now 0.
    ui_cursor_step(&x, &y, &angle, 0, 0, 0, 1, 1, 1, 1);
    EXPECT_EQ(x, held);
    /* speed 0: no motion but a snap within 1 */
    x = 0;
    ui_cursor_step(&x, &y, &angle, 50, 0, 45, 0, 0, 1, 1);
    EXPECT_EQ(x, 0);
    ui_cursor_step(&x, &y, &angle, 0.5f, 0, 45, 0, 0, 1, 1);
    EXPECT_EQ(x, 0.5f);
}

TEST_F(UiFocusTest, CursorTicksInUpdate)
{
    UiWidget *w = build("Composite { cursor_align digit {7} }");
    project->cursor_placed = 1;
    // With alignment 7 the anchor is 2 units inside the corner, so 98 and -2 give a target of
    // exactly (100, 0).
    ui_set_cursor_target(project, w, 98, -2, 10, 10);
    ASSERT_FLOAT_EQ(project->cursor_target_x, 100);
    // The first tick reaches 15 and the second adds 0.15 of the remaining 85, giving 27.75.
    ui_update(project, 0, 1.0f / 30.0f); /* two ticks */
    float once = 100 * 0.14999999f;
    EXPECT_FLOAT_EQ(project->cursor_x, once + (100 - once) * 0.14999999f);
    float x = project->cursor_x;
    // A frame time that is not a number or is negative runs no tick, so the cursor keeps its
    // place.
    ui_update(project, 0, NAN);
    ui_update(project, 0, -1);
    EXPECT_EQ(project->cursor_x, x);
    ui_set_cursor_frozen(project, 1);
    ui_update(project, 0, 1.0f / 60.0f);
    EXPECT_EQ(project->cursor_x, x);
    // The call returns the previous setting, here the 1 set above.
    EXPECT_EQ(ui_set_cursor_frozen(project, 0), 1);
    // A negative speed is refused and leaves the speed unset, whereas 0 is a valid speed that
    // stops the glide. The cursor is still more than 1 unit away, so no snap hides that.
    ui_set_cursor_speed(project, -1);
    EXPECT_EQ(project->cursor_speed_set, 0);
    ui_set_cursor_speed(project, 0);
    ui_update(project, 0, 1.0f / 60.0f);
    EXPECT_EQ(project->cursor_x, x);
    /* a stall: arrives and stays */
    ui_set_cursor_speed(project, 1);
    // An hour is 216000 ticks; the cursor must end exactly on the target without overshooting.
    ui_update(project, 0, 3600);
    EXPECT_EQ(project->cursor_x, 100);
    EXPECT_EQ(project->cursor_y, 0);
}

TEST_F(UiFocusTest, ListOrigins)
{
    UiWidget *list = build("Composite { geometry rectangle {5 7 0 0} children [1] {"
                           " SelectBox { spacing digit {10} geometry rectangle {0 0 300 40} children [3] {"
                           " Composite { geometry rectangle {0 0 50 20} } Composite { geometry rectangle {0 0 50 20} }"
                           " Composite { geometry rectangle {0 0 50 20} } } } } }");
    UiWidget *box = list->children[0];
    float x, y;
    // The row is 3 x 50 + 2 x 10 = 170 wide in a list of 300, so it starts at (300 - 170) / 2 =
    // 65, and each item takes 60. Across the row, an item of 20 is centred in the height of 40,
    // which adds 10. The parent's 5 and 7 come on top.
    ui_widget_origin(box->children[2], &x, &y);
    /* the row of 170 rests centred: offset 65, two items before */
    EXPECT_FLOAT_EQ(x, 5 + 65 + 2 * 60);
    EXPECT_FLOAT_EQ(y, 7 + 10);
    // Once scroll_valid is set, the scroll value replaces the resting offset: 5 - 20 + 60 = 45.
    box->scroll_valid = 1;
    box->scroll = -20;
    ui_widget_origin(box->children[1], &x, &y);
    EXPECT_FLOAT_EQ(x, 5 - 20 + 60);

    UiWidget *column = build("SelectBox { direction digit {1} border_width digit {3} spacing digit {2} "
                             "geometry rectangle {0 0 100 200} children [2] {"
                             " Composite { geometry rectangle {0 0 50 20} } Composite { geometry rectangle {0 0 50 20} } } }");
    column->scroll_valid = 1;
    column->scroll = 4;
    // In a column the roles swap. The border of 3 moves the item sideways only, and down the
    // column the first item and the gap give 20 + 2, plus the scroll of 4.
    ui_widget_origin(column->children[1], &x, &y);
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(y, 22 + 4);
}

TEST_F(UiFocusTest, CursorImages)
{
    ui_set_cursor_image(project, "hand");
    EXPECT_STREQ(project->pointer_image, "hand");
    // Names holding a path separator, and one that is too long, are refused; the image set before
    // stays in place.
    for (const char *bad : {"../x", "a/b", "a\\b", "0123456789012345678901234567890123456789012345678901234567890123"}) {
        ui_set_cursor_image(project, bad);
        EXPECT_STREQ(project->pointer_image, "hand") << bad;
    }
    // With effects on and the pointer active, a change keeps the old image as the previous one and
    // restarts the fade from 0, so that both are known while one replaces the other.
    project->pointer_effects = project->pointer_active = 1;
    ui_set_cursor_image(project, "arrow");
    EXPECT_STREQ(project->previous_pointer_image, "hand");
    EXPECT_EQ(project->pointer_image_fade, 0);

    /* a reset during a transition waits for its end */
    ui_start_transition(project, 1, 1, 0.5f);
    ui_set_cursor_image(project, nullptr);
    EXPECT_STREQ(project->pointer_image, "arrow");
    EXPECT_EQ(project->pointer_image_reset_pending, 1);
    // Ending the transition carries out the pending reset and clears its mark.
    ui_reset_transition(project);
    EXPECT_STREQ(project->pointer_image, "");
    EXPECT_EQ(project->pointer_image_reset_pending, 0);
    ui_set_cursor_image(project, "hand");
    // The name "cursor" acts like a reset and leaves the image name empty.
    ui_set_cursor_image(project, "cursor");
    EXPECT_STREQ(project->pointer_image, "");
}

TEST_F(UiFocusTest, PointerDirectionAndHits)
{
    // The result is a code for the direction and not an angle; a zero vector gives 0.
    struct Case {
        float x, y, d;
    } cases[] = {{0, -1, 4}, {0, 1, 2}, {1, 0, 1}, {-1, 0, -1}, {0, 0, 0}};
    for (const Case &c : cases) {
        ui_set_pointer_direction(project, c.x, c.y);
        EXPECT_FLOAT_EQ(project->pointer_direction, c.d) << c.x << " " << c.y;
    }
    UiWidget *w = build("Composite { }");
    // The hit area spans 10 up to 30: the near edge belongs to it, the far edge at 30 does not.
    w->drawn_x = 10;
    w->drawn_y = 10;
    w->drawn_w = 20;
    w->drawn_h = 20;
    w->drawn_stamp = project->frame_stamp;
    EXPECT_EQ(ui_widget_hit(project, w, 10, 10), 1);
    EXPECT_EQ(ui_widget_hit(project, w, 30, 15), 0);
    // The drawn rectangle counts only while its stamp matches the current frame, so a widget that
    // was not drawn again cannot be hit.
    project->frame_stamp++;
    EXPECT_EQ(ui_widget_hit(project, w, 15, 15), 0);

    float x, y;
    EXPECT_EQ(ui_get_pointer(project, &x, &y), 0);
    ui_set_pointer(project, 1, 100, 50);
    EXPECT_EQ(ui_get_pointer(project, &x, &y), 1);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(project->cursor_x, 100); /* jumps there when first placed */
    // Later positions move only the pointer. The cursor stays at 100, as no update has run to move
    // it.
    ui_set_pointer(project, 1, 200, 50);
    EXPECT_FLOAT_EQ(project->cursor_x, 100);
    ui_set_pointer_direction(project, 1, 0);
    // Switching the pointer off also clears its placed mark and its direction.
    ui_set_pointer(project, 0, 0, 0);
    EXPECT_EQ(project->pointer_placed, 0);
    EXPECT_EQ(project->pointer_direction, 0);
}

TEST_F(UiFocusTest, PointerSpringAndHover)
{
    float v = 0, vel = 0;
    // One step of a critically damped spring from rest, checked against the closed form. The
    // offset from the target is -10 and the factor f is about 0.311, so v ends near 3.25.
    ui_spring_step(&v, &vel, 10, 70, 1.0f / 60.0f);
    float diff = -10, e = diff * 70, f = expf(-70.0f * (1.0f / 60.0f));
    EXPECT_FLOAT_EQ(v, (e * (1.0f / 60.0f) + diff) * f + 10);
    // After two more seconds nothing of the motion may be left, so both values are compared
    // exactly.
    for (int i = 0; i < 120; i++)
        ui_spring_step(&v, &vel, 10, 70, 1.0f / 60.0f);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(vel, 0);

    UiWidget *w = build("Composite { }");
    ui_set_pointer_effects(project, 1);
    ui_set_hover_highlight(project, 1);
    // The first call places the cursor at 0 and the second moves only the pointer, which leaves a
    // gap of 300 for the update to close.
    ui_set_pointer(project, 1, 0, 0);
    ui_set_pointer(project, 1, 300, 0);
    ui_set_pointer_widget(project, w);
    ui_update(project, 0, 1.0f / 60.0f);
    /* held within 24 units of the pointer */
    EXPECT_NEAR(project->cursor_x, 300 - 24, 1e-3);
    // The glow approaches 1 with a time constant of 0.06 s, so one tick brings it to about 0.24.
    EXPECT_FLOAT_EQ(w->glow, 1 - expf(-(1.0f / 60.0f) / 0.06f));
    EXPECT_FLOAT_EQ(w->glow_time, 1.0f / 60.0f);
    EXPECT_GT(project->hover_amount, 0);
    // When the pointer leaves, the glow time drops to 0 at once while the glow itself fades
    // gradually.
    ui_set_pointer_widget(project, nullptr);
    ui_update(project, 0, 1.0f / 60.0f);
    EXPECT_EQ(w->glow_time, 0);
    EXPECT_LT(w->glow, 1 - expf(-(1.0f / 60.0f) / 0.06f));
    // Ten seconds let the springs settle. The cursor reaches the pointer itself, as the 24 units
    // are a limit on the lag and not a resting distance.
    for (int i = 0; i < 600; i++)
        ui_update(project, 0, 1.0f / 60.0f);
    EXPECT_NEAR(project->cursor_x, 300, 0.01);
    EXPECT_NEAR(project->cursor_angle, -22.5f, 0.1);
    EXPECT_EQ(project->pointer_image_fade, 1);
}

TEST_F(UiFocusTest, OptionMenuItemsAndListReset)
{
    UiWidget *menu = build("OptionMenu { children [1] { Composite { name string {\"popup\"} children [1] {"
                           " VBox { name string {\"vbox\"} children [4] {"
                           " Button { } TextFace { } Composite { } Button { } } } } } } }");
    // The TextFace among the four children is not an item, so three remain and item 1 is the child
    // at index 2.
    EXPECT_EQ(ui_option_menu_count(menu), 3);
    UiWidget *vbox = menu->children[0]->children[0];
    EXPECT_EQ(ui_option_menu_item(menu, 1), vbox->children[2]);
    EXPECT_EQ(ui_option_menu_item(menu, 2), vbox->children[3]);
    // Indexes outside 0..2 give null, and a widget that is not an OptionMenu counts 0 items.
    EXPECT_EQ(ui_option_menu_item(menu, 3), nullptr);
    EXPECT_EQ(ui_option_menu_item(menu, -1), nullptr);
    EXPECT_EQ(ui_option_menu_count(vbox), 0);

    UiWidget *list = build("SelectBox { }");
    list->scroll_target_set = 1;
    list->scroll_valid = 1;
    list->step_tick = 0.5;
    UiWidget *other = build("SelectBox { }");
    other->scroll_valid = 1;
    // Only the first list has a scroll target set, and it loses its target, scroll and step time.
    // The other has just a valid scroll and keeps it.
    ui_reset_list_scroll(project);
    EXPECT_EQ(list->scroll_target_set, 0);
    EXPECT_EQ(list->scroll_valid, 0);
    EXPECT_EQ(list->step_tick, 0);
    EXPECT_EQ(other->scroll_valid, 1);
}

TEST_F(UiFocusTest, ViewStateCopy)
{
    FixtureProject p;
    UiProject *to = project;
    UiWidget *w = build("Composite { }");
    // These pointers stand for widgets of the receiving project that must not survive the copy.
    to->focus_widget = to->cursor_widget = to->pointer_widget = w;
    to->focus_set = 1;
    UiProject from = {};
    from.pointer_active = 1;
    from.pointer_x = 12;
    from.cursor_placed = 1;
    from.cursor_x = 33;
    from.prompt_style = 2;
    strcpy(from.pointer_image, "hand");
    // Plain view values are taken over, while the widget pointers and focus_set end up cleared.
    // The source's own pointers are null as well, so the checks prove only that the old ones are
    // gone.
    ui_copy_view_state(to, &from);
    EXPECT_EQ(to->pointer_active, 1);
    EXPECT_EQ(to->pointer_x, 12);
    EXPECT_EQ(to->cursor_x, 33);
    EXPECT_EQ(to->prompt_style, 2);
    EXPECT_STREQ(to->pointer_image, "hand");
    EXPECT_EQ(to->focus_widget, nullptr);
    EXPECT_EQ(to->cursor_widget, nullptr);
    EXPECT_EQ(to->pointer_widget, nullptr);
    EXPECT_EQ(to->focus_set, 0);
}

TEST_F(UiFocusTest, UpdateRunsFadeAndTransitionTicks)
{
    /* a fade of 0.5 s toward black: rate 1/30, 15 ticks reach one half */
    project->fade_from = 0;
    project->fade_to = 1;
    project->fade_value = 0;
    project->fade_seconds = 0.5f;
    project->fade_rate = 1.0f / 30.0f;
    project->fade_done = 0;
    for (int i = 0; i < 15; i++)
        ui_update(project, 0, 1.0f / 60.0f);
    EXPECT_NEAR(project->fade_value, 0.5f, 1e-5);
    // One half maps to 64, so a full fade is not 255 on this scale.
    EXPECT_EQ(ui_alpha_byte(project->fade_value), 64);
    // A second is 60 ticks, far more than the 15 still needed: the value stops at 1 and the
    // elapsed time at the fade's length.
    ui_update(project, 0, 1.0f);
    EXPECT_EQ(project->fade_value, 1);
    EXPECT_EQ(project->fade_done, 1);
    EXPECT_EQ(project->fade_elapsed, 0.5f);

    ui_start_transition(project, 0, 2, 0.25f);
    UiTransition *t = ui_get_transition(project);
    ui_update(project, 0, 1.0f / 60.0f);
    EXPECT_EQ(t->state, 1);
    /* waiting through a stall of days costs nothing */
    ui_update(project, 0, 1e6f);
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(t->steps, 1u + 60000000u);
    // Put back to 1 so that the ticks of the next phase can be counted from a small number.
    t->steps = 1;
    // The reset releases the waiting transition from state 1 to state 2, in which progress runs
    // down.
    ui_reset_transition(project);
    EXPECT_EQ(t->state, 2);
    // Two ticks raise steps from 1 to 3. A length of 0.25 s is 15 ticks, so each takes 1/15 off
    // the progress, leaving about 0.867.
    ui_update(project, 0, 1.0f / 30.0f);
    EXPECT_EQ(t->steps, 3u);
    EXPECT_FLOAT_EQ(t->progress, 1 - 2 * (1.0f / 15.0f));
    /* a huge frame ends it without running every tick */
    ui_update(project, 0, 1e7f);
    EXPECT_EQ(t->state, 3);
    EXPECT_EQ(t->active, 0);
    /* the page is built by the update */
    EXPECT_NE(project->page_roots[0], nullptr);
}

} // namespace
