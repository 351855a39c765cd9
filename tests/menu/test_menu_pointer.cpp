/* The pointer on a menu page: bars following the held button, wheel
 * steps, hover events and list previews, clicks, the open option popup,
 * and the widget highlighted now. Drawn rectangles are set as the latest
 * frame would leave them. */
#include "menu_page_support.h"
#include "tests/ui/ui_window.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Both bars start at x 100 and are 200 wide, so a pointer at x stands at (x - 100) / 200 of the
// range: x 250 is three quarters. The coordinates and expected values in the tests rest on these
// rectangles, so moving a widget means working them out again.
const char *kPage =
    "children [6] {"
    " SliderBar { name string {\"Slider\"} geometry rectangle {100 10 200 20} }"
    " ScaleBar { name string {\"Scale\"} geometry rectangle {100 40 200 20} }"
    " Button { name string {\"A\"} geometry rectangle {0 100 80 40} }"
    " Button { name string {\"B\"} geometry rectangle {100 100 80 40} }"
    " ListBox { name string {\"List\"} can_focus digit {1} geometry rectangle {0 200 300 40} children [3] {"
    "   Button { name string {\"L0\"} } Button { name string {\"L1\"} }"
    "   Composite { name string {\"L2\"} children [1] { ColorChipFace { name string {\"chip\"} } } } } }"
    " OptionMenu { name string {\"Menu\"} geometry rectangle {0 300 100 20} children [1] {"
    "   Composite { name string {\"popup\"} children [1] { VBox { name string {\"vbox\"} children [2] {"
    "   Button { name string {\"O0\"} } Button { name string {\"O1\"} } } } } } } }"
    "}";

class MenuPointerTest : public MenuPageTest {
  protected:
    void SetUp() override
    {
        MenuPageTest::SetUp();
        open_pages("arcade", "ArcadeProject", {{"Page", kPage}});
        // This fixture draws no frame itself, so the layout geometry is copied into the drawn
        // rectangles by hand to give the pointer something to hit.
        for (const char *name : {"Slider", "Scale", "A", "B", "List", "Menu"}) {
            UiWidget *w = find(name);
            drawn(w, w->x, w->y, w->w, w->h);
        }
        // The list items carry no geometry in the layout. They are set side by side, 100 wide, so
        // x 150 lies in item 1 and x 250 in item 2.
        UiWidget *list = find("List");
        for (int i = 0; i < 3; i++)
            drawn(list->children[i], 100.0f * i, 200, 100, 40);
    }

    // Feeds one event with the pointer present, which is the 1 passed on. In these tests code 0 is
    // a move, 3 a press, 4 a move with the button held, 1 the left release that counts as a click,
    // and 2 a right click.
    int pointer(float x, float y, int32_t code, int32_t wheel = 0)
    {
        return menu_pointer_input(host, 1, x, y, code, wheel);
    }
};

} // namespace

TEST_F(MenuPointerTest, SliderFollowsTheHeldButton)
{
    UiWidget *slider = find("Slider");
    log_handler(slider, "onValueChanged");
    slider->selection = 40;
    // The steps form one drag and build on each other. Outside the bar the value stops at the
    // ends: x 400 keeps 100 and x 0 gives 0. From the start value 40 the selection goes 0, 50,
    // 100, 0, 75, which makes five change events for six steps.
    const struct {
        float x;
        int32_t code, value;
    } steps[] = {{100, 3, 0}, {200, 4, 50}, {300, 4, 100}, {400, 4, 100}, {0, 4, 0}, {250, 1, 75}};
    for (const auto &s : steps) {
        EXPECT_EQ(pointer(s.x, 20, s.code), 1);
        EXPECT_EQ(slider->selection, s.value) << s.x;
    }
    EXPECT_EQ(focus(), slider);
    EXPECT_EQ(host->drag_widget, nullptr); /* the release ended the drag */
    EXPECT_EQ(calls.size(), 5u);           /* 100 and 400 changed nothing */
    /* coordinates that are not numbers change nothing */
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(pointer(150, 20, 3), 1);
    EXPECT_EQ(pointer(nan, 20, 4), 1);
    EXPECT_EQ(pointer(nan, nan, 1), 1);
    EXPECT_EQ(slider->selection, 25);
    // With the pointer absent and no drag left, there is nothing to handle and the call answers 0.
    EXPECT_EQ(menu_pointer_input(host, 0, 0, 0, 0, 0), 0);
}

TEST_F(MenuPointerTest, FloatScaleSnapsToItsStep)
{
    UiWidget *scale = find("Scale");
    scale->bar_minimum = 0;
    scale->bar_maximum = 2;
    // Here a value is (x - 100) / 100, rounded to the nearest half. x 124 is 0.24 and falls to 0,
    // x 126 is 0.26 and rises to 0.5, and x 175 is 0.75, a tie that goes up to 1. x 350 is past
    // the end and stops at 2.
    scale->bar_step = 0.5f;
    /* drawn from 100 over 200 units for 0 to 2 */
    const struct {
        float x, value;
    } snaps[] = {{100, 0}, {124, 0}, {126, 0.5f}, {175, 1}, {226, 1.5f}, {290, 2}, {350, 2}};
    for (const auto &c : snaps) {
        EXPECT_EQ(menu_pointer_set_value(host, scale, c.x, 50), 1);
        EXPECT_EQ(scale->bar_value, c.value) << c.x;
    }
    EXPECT_EQ(scale->popup_open, 1); /* the first contact starts editing */
    EXPECT_EQ(menu_value_widget_input(host, scale, MENU_INPUT_CANCEL), 1);
    EXPECT_EQ(scale->bar_value, 0); /* cancel restores the value from before */
    EXPECT_EQ(scale->popup_open, 0);
}

TEST_F(MenuPointerTest, InvertedRangesStayInsideTheirEnds)
{
    UiWidget *slider = find("Slider"), *scale = find("Scale");
    // The slider takes its range from the script object's member, while the scale further down has
    // its ends in the widget's own fields. Both are given a minimum above the maximum.
    AdhocValue range = array({integer(100), integer(0)});
    adhoc_set_member(host->vm, menu_widget_object(host, slider), "range", &range);
    for (float x : {100.0f, 200.0f, 290.0f}) {
        EXPECT_EQ(pointer(x, 20, 3), 1) << x;
        EXPECT_EQ(slider->selection, 0) << x; /* above 100 first, then down to 0 */
    }
    menu_value_widget_input(host, slider, MENU_INPUT_LEFT);
    EXPECT_EQ(slider->selection, 0);
    scale->bar_minimum = 2;
    scale->bar_maximum = 0;
    EXPECT_EQ(menu_pointer_set_value(host, scale, 150, 50), 1);
    EXPECT_EQ(scale->bar_value, 0);
    menu_value_widget_input(host, scale, MENU_INPUT_RIGHT);
    EXPECT_EQ(scale->bar_value, 0);
}

TEST_F(MenuPointerTest, WheelStepsAtMost32)
{
    UiWidget *slider = find("Slider");
    // The cases run on from each other, starting at 0: 40 counts as 32, then 5 back gives 27, then
    // at most 32 back stops at 0, then 32 up again. INT_MIN has no positive counterpart in
    // int32_t, so the limit has to hold without negating it first.
    const struct {
        int32_t wheel, value;
    } cases[] = {{40, 32}, {-5, 27}, {INT_MIN, 0}, {INT_MAX, 32}};
    for (const auto &c : cases) {
        EXPECT_EQ(pointer(150, 20, 0, c.wheel), 1);
        EXPECT_EQ(slider->selection, c.value) << c.wheel;
    }
    EXPECT_EQ(focus(), slider);
    /* elsewhere the page scrolls (nothing here to scroll) */
    EXPECT_EQ(pointer(600, 450, 0, 3), 1);
}

TEST_F(MenuPointerTest, HoverPreviewsListItemsButSelectsChips)
{
    UiWidget *list = find("List");
    log_handler(list, "onValueChanged");
    log_handler(list, "focus_callback");
    EXPECT_EQ(pointer(150, 210, 0), 1); /* over L1 */
    EXPECT_EQ(host->hover_widget, list->children[1]);
    EXPECT_EQ(list->selection, 0); /* the list keeps its value */
    // hover_index counts from 1, so item 1 reads 2, and 0 means that no item is previewed.
    EXPECT_EQ(list->hover_index, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"List.focus_callback 1 0", "List.onValueChanged 1"}));
    calls.clear();
    EXPECT_EQ(pointer(250, 210, 0), 1); /* over the chip item */
    EXPECT_EQ(list->selection, 2);
    EXPECT_EQ(list->hover_index, 0);
    EXPECT_EQ(list->scroll_target_set, 1);
    // The callback gets the new index and the one before it. The earlier index is 1, the item last
    // previewed, although the selection itself was still 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"List.focus_callback 2 1", "List.onValueChanged 2"}));
}

TEST_F(MenuPointerTest, HoverTakesTheFocusEventsAndGivesThemBack)
{
    UiWidget *a = find("A"), *b = find("B");
    for (UiWidget *w : {a, b}) {
        log_handler(w, "onFocusEnter");
        log_handler(w, "onFocusLeave");
    }
    // The focus is set before the log is cleared, so that the events of this first focus change do
    // not mix with those of the hover.
    menu_set_focus(host, a);
    calls.clear();
    EXPECT_EQ(pointer(120, 110, 0), 1);
    EXPECT_EQ(host->hover_left_focus, a);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.onFocusLeave key=0", "B.onFocusEnter key=0"}));
    /* handlers of the hover may not move the focus */
    EXPECT_EQ(host->silent, 0);
    calls.clear();
    menu_input(host, MENU_INPUT_ACTIVATE); /* a key ends pointer mode */
    EXPECT_EQ(calls, (std::vector<std::string>{"B.onFocusLeave key=0", "A.onFocusEnter key=0"}));
    EXPECT_EQ(host->hover_widget, nullptr);
    EXPECT_EQ(host->hover_left_focus, nullptr);
    EXPECT_EQ(ui_get_pointer(host->ui, nullptr, nullptr), 0);
}

TEST_F(MenuPointerTest, HoverCuesAtMostEveryTenthOfASecond)
{
    record_cues();
    pointer(20, 110, 0);
    pointer(120, 110, 0);
    pointer(20, 110, 0);
    EXPECT_EQ(cues, (std::vector<std::string>{"cursor"}));
    // The three hovers above happen without time passing, so one cue covers them. Advancing the
    // host by a tenth of a second lets the next hover sound again.
    menu_update(host, 0.1f);
    pointer(120, 110, 0);
    EXPECT_EQ(cues.size(), 2u);
}

TEST_F(MenuPointerTest, ClicksActivateAndCancel)
{
    UiWidget *b = find("B"), *root = ui_page_root(host->ui, 0);
    log_handler(b, "onActivate");
    log_handler(root, "onCancel");
    EXPECT_EQ(pointer(120, 110, 3), 1); /* a press does not activate */
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(pointer(120, 110, 1), 1);
    EXPECT_EQ(focus(), b);
    EXPECT_EQ(calls, (std::vector<std::string>{"B.onActivate key=0 B"}));
    EXPECT_EQ(ui_get_pointer(host->ui, nullptr, nullptr), 1); /* still in pointer mode */
    calls.clear();
    EXPECT_EQ(pointer(600, 450, 1), 0); /* a left click on empty space */
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(pointer(600, 450, 2), 1); /* a right click anywhere cancels */
    EXPECT_EQ(calls, (std::vector<std::string>{"Page.onCancel key=0 B"}));
}

TEST_F(MenuPointerTest, OpenOptionPopupTakesThePointer)
{
    UiWidget *menu = find("Menu"), *o1 = find("O1");
    // An option needs its own drawn rectangle to be hit. This one spans y 320 to 340, just below
    // the closed menu, so (50, 330) lands on it.
    drawn(o1, 0, 320, 100, 20);
    menu_set_focus(host, menu);
    menu_input(host, MENU_INPUT_ACTIVATE);
    ASSERT_EQ(menu->popup_open, 1);
    EXPECT_EQ(pointer(50, 330, 0), 1);
    EXPECT_EQ(host->ui->pointer_widget, o1);
    EXPECT_EQ(pointer(50, 330, 1), 1); /* a click on an option picks it */
    EXPECT_EQ(menu->selection, 1);
    EXPECT_EQ(menu->popup_open, 0);
    menu_input(host, MENU_INPUT_ACTIVATE);
    // The same kind of empty spot answers 0 to a left click on a plain page. Here the open popup
    // takes the click, so the answer is 1 and the selection stays.
    EXPECT_EQ(pointer(600, 10, 1), 1); /* a click outside closes it */
    EXPECT_EQ(menu->popup_open, 0);
    EXPECT_EQ(menu->selection, 1);
}

TEST_F(MenuPointerTest, PrelightWidgetIsUnderThePointerElseTheFocus)
{
    AdhocValue out;
    menu_set_focus(host, find("A"));
    ASSERT_EQ(context_call("getPrelightWidget", {}, &out), 0);
    EXPECT_EQ(menu_widget_of(&out), find("A"));
    pointer(120, 110, 0);
    ASSERT_EQ(context_call("getPrelightWidget", {}, &out), 0);
    EXPECT_EQ(menu_widget_of(&out), find("B"));
    // An absent pointer ends the hover, so the answer falls back to the focused widget.
    menu_pointer_input(host, 0, 0, 0, 0, 0);
    ASSERT_EQ(context_call("getPrelightWidget", {}, &out), 0);
    EXPECT_EQ(menu_widget_of(&out), find("A"));
    // The depth drops before the page is finalized, so the page is off the stack by then. With no
    // page left there is neither hover nor focus to report.
    while (host->page_depth > 0)
        menu_finalize_page(host, host->page_stack[--host->page_depth]);
    ASSERT_EQ(context_call("getPrelightWidget", {}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);
}

/* The same bar, drawn: the pointer hits the rectangles the toolkit
 * recorded in the latest frame. */
class MenuPointerDrawnTest : public MenuPointerTest {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(ui_test_window_open(), 0);
        video_set_virtual_screen(640, 480);
        MenuPointerTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the pages go first, while the window they were drawn in is still
        // open.
        MenuPointerTest::TearDown();
        ui_test_window_close();
    }
    // The widgets' rectangles are recorded by ui_draw_frame, and the queued quads are flushed
    // before the frame ends.
    void draw_frame()
    {
        video_begin_frame();
        ui_draw_frame(host->ui, 0, nullptr, nullptr);
        video_flush_quads();
        video_end_frame();
    }
};

TEST_F(MenuPointerDrawnTest, HitsFollowTheDrawnFrame)
{
    UiWidget *slider = find("Slider");
    // This frame replaces the rectangles that SetUp wrote by hand, so the checks below read what
    // the toolkit recorded.
    draw_frame();
    EXPECT_EQ(slider->drawn_x, 100);
    EXPECT_EQ(slider->drawn_w, 200);
    const struct {
        float x;
        int32_t code, value;
    } steps[] = {{100, 3, 0}, {300, 4, 100}, {400, 4, 100}, {200, 1, 50}};
    for (const auto &s : steps) {
        EXPECT_EQ(pointer(s.x, 20, s.code), 1);
        EXPECT_EQ(slider->selection, s.value) << s.x;
    }
    /* a later frame that does not draw the bar: it is not hit */
    slider->visible = 0;
    // The bar is made visible again before the press, so the miss can come only from its absence
    // in the latest frame and not from the flag.
    draw_frame();
    slider->visible = 1;
    EXPECT_EQ(pointer(200, 20, 3), 0);
}
