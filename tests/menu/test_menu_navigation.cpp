/* Navigation input: the focus search over a page's geometry, lists and
 * option popups stepping themselves, keys offered to the scripts, and
 * activate and cancel bubbling up the tree. */
#include "menu_page_support.h"

#include <string>

namespace {

// Builds one Button as page text; the leading space lets results be strung together in a children
// list. extra is pasted in unchanged, so it must hold complete properties.
std::string button(const std::string &name, int x, int y, int w = 80, int h = 40, const std::string &extra = "")
{
    return " Button { name string {\"" + name + "\"} geometry rectangle {" + std::to_string(x) + " " +
           std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) + "} " + extra + "}";
}

/* B<row><column>, 100 units apart across and 50 down */
std::string grid(const std::string &root_properties)
{
    std::string children;
    // The 80 by 40 buttons leave gaps of 20 and 10 units, so none overlap, and neighbours in a row
    // or column share their full extent. B12, for example, sits at x 200, y 50.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            children += button("B" + std::to_string(r) + std::to_string(c), 100 * c, 50 * r);
    return root_properties + " children [9] {" + children + " }";
}

class MenuNavigationTest : public MenuPageTest {
  protected:
    // Puts the focus on a named widget, sends one input and returns where the focus ended, so a
    // case does not depend on where the one before it finished.
    std::string move(const char *from, MenuInput direction)
    {
        menu_set_focus(host, find(from));
        menu_input(host, direction);
        return focus_name();
    }
};

} // namespace

TEST_F(MenuNavigationTest, GridMovesAlongRowsAndColumnsAndWraps)
{
    // The pages differ in one property. Grid leaves navigate_wraparound out and wraps, so wrapping
    // is the default; Stay turns it off with 0.
    open_pages("arcade", "ArcadeProject", {{"Grid", grid("")}, {"Stay", grid("navigate_wraparound digit {0}")}});
    const struct {
        const char *from;
        MenuInput direction;
        const char *to;
    } cases[] = {
        {"B11", MENU_INPUT_RIGHT, "B12"}, {"B11", MENU_INPUT_LEFT, "B10"}, {"B11", MENU_INPUT_UP, "B01"},
        {"B11", MENU_INPUT_DOWN, "B21"},  {"B00", MENU_INPUT_RIGHT, "B01"},
        /* at the end of a row: the leftmost widget overlapping it, never a diagonal one */
        {"B12", MENU_INPUT_RIGHT, "B10"}, {"B02", MENU_INPUT_RIGHT, "B00"}, {"B10", MENU_INPUT_LEFT, "B12"},
        {"B01", MENU_INPUT_UP, "B21"},    {"B22", MENU_INPUT_DOWN, "B02"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(move(c.from, c.direction), c.to) << c.from << " direction " << c.direction;

    menu_start_page(host, page("Stay"));
    for (const char *edge : {"B12", "B02", "B22"})
        EXPECT_EQ(move(edge, MENU_INPUT_RIGHT), edge);
    EXPECT_EQ(move("B10", MENU_INPUT_LEFT), "B10");
    EXPECT_EQ(move("B11", MENU_INPUT_RIGHT), "B12");
}

TEST_F(MenuNavigationTest, DiagonalsOnlyWithAClipAngle)
{
    /* A sits up and to the right of F: right reaches it only when the
     * page allows an angle */
    std::string body = " children [2] {" + button("F", 0, 100) + button("A", 200, 0) + " }";
    // F covers y 100..140 and A covers 0..40, so they share no height and A lies on the diagonal.
    // Without a clip angle neither the search nor the wrap picks it, and the focus stays on F.
    open_pages("arcade", "ArcadeProject",
               {{"Plain", body}, {"Angled", "navigate_clip_angle digit {60}" + body}});
    EXPECT_EQ(move("F", MENU_INPUT_RIGHT), "F");
    menu_start_page(host, page("Angled"));
    EXPECT_EQ(move("F", MENU_INPUT_RIGHT), "A");
}

TEST_F(MenuNavigationTest, TiesAndNavigateBoxes)
{
    /* Near and Far tie on angle and distance; Near is closer across.
     * Inside the focus's navigate box, Boxed beats the nearer Outside. */
    std::string ties = " children [3] {" + button("F", 0, 100, 80, 40) + button("Far", 200, 70, 80, 40) +
                       button("Near", 200, 90, 80, 40) + " }";
    std::string same = " children [3] {" + button("F", 0, 100) + button("Second", 200, 100) +
                       button("Third", 200, 100) + " }";
    // Both candidates are in F's row, but Outside starts 70 units past F's right edge and Boxed
    // 320. Distance alone would choose Outside, so a win for Boxed comes from the navigate box.
    std::string boxed = " children [2] {"
                        " Composite { name string {\"Box\"} navigate_box digit {1} geometry rectangle {0 0 640 60}"
                        "   children [2] {" +
                        button("F", 0, 10) + button("Boxed", 400, 10) +
                        " } }"
                        " Composite { geometry rectangle {0 0 640 60} children [1] {" +
                        button("Outside", 150, 10) + " } } }";
    open_pages("arcade", "ArcadeProject", {{"Ties", ties}, {"Same", same}, {"Boxed", boxed}});
    // Centres lie at y 120 for F, 110 for Near and 90 for Far, offsets of 10 and 30. Far comes
    // first in the tree, so Near does not win by order.
    EXPECT_EQ(move("F", MENU_INPUT_RIGHT), "Near");
    menu_start_page(host, page("Same"));
    EXPECT_EQ(move("F", MENU_INPUT_RIGHT), "Second"); /* the earlier one in tree order */
    menu_start_page(host, page("Boxed"));
    EXPECT_EQ(move("F", MENU_INPUT_RIGHT), "Boxed");
}

TEST_F(MenuNavigationTest, AFocusScrolledOutOfItsClipStillNavigates)
{
    /* the clip shows x 0..100; F's source lies beyond it, so its clipped
     * source is empty and the search runs on unclipped rectangles, which
     * also reach Next outside the clip */
    std::string body = " children [1] { Composite { clip digit {1} geometry rectangle {0 0 100 200} children [2] {" +
                       button("F", 20, 0, 80, 40, "navigate_source rectangle {500 0 580 40}") + button("Next", 600, 0) +
                       " } } }";
    open_pages("arcade", "ArcadeProject", {{"Clipped", body}});
    EXPECT_EQ(move("F", MENU_INPUT_RIGHT), "Next");
    UiWidget *list[MENU_FOCUS_LIST_MAX] = {find("F")};
    // The number is a search direction here and an unknown one gives 0; the same 7 is a valid code
    // for menu_input.
    EXPECT_EQ(menu_nav_search(ui_page_root(host->ui, 0), list, 1, 0, 7), 0); /* no such direction */
}

TEST_F(MenuNavigationTest, FocusRepairAndSelectBoxes)
{
    std::string body = " children [2] {" + button("First", 0, 0) +
                       " SelectBox { name string {\"Select\"} geometry rectangle {0 100 300 40} children [3] {" +
                       button("S0", 0, 0) + button("S1", 100, 0) + button("S2", 200, 0) + " } } }";
    open_pages("arcade", "ArcadeProject", {{"Page", body}});
    menu_validate_focus(host);
    EXPECT_EQ(focus_name(), "First"); /* no focus yet: the first focusable widget */
    // S0's position is relative to its box, so it lies at y 100, straight below First.
    menu_input(host, MENU_INPUT_DOWN);
    EXPECT_EQ(focus_name(), "S0");

    /* a SelectBox item steps inside its box and stays at either end */
    UiWidget *select = find("Select");
    log_handler(select, "onValueChanged");
    EXPECT_EQ(move("S1", MENU_INPUT_RIGHT), "S2");
    EXPECT_EQ(select->selection, 2);
    EXPECT_EQ(move("S2", MENU_INPUT_RIGHT), "S2");
    EXPECT_EQ(move("S0", MENU_INPUT_LEFT), "S0");
    // Down and up step to the next and previous item even though the items lie side by side.
    EXPECT_EQ(move("S0", MENU_INPUT_DOWN), "S1");
    EXPECT_EQ(move("S1", MENU_INPUT_UP), "S0");

    /* hiding the focus moves it at the next input; the box's current item
     * is preferred over its first */
    menu_set_focus(host, find("First"));
    find("First")->visible = 0;
    select->selection = 0;
    // The input first repairs the hidden focus, landing on S0 because the selection is 0, and then
    // applies the move: right takes it on to S1.
    menu_input(host, MENU_INPUT_RIGHT);
    EXPECT_EQ(focus_name(), "S1");
    menu_set_focus(host, find("S0"));
    find("S0")->visible = 0;
    // With selection 2 the repair lands on S2 directly; validating sends no input, so no step
    // follows.
    select->selection = 2;
    menu_validate_focus(host);
    EXPECT_EQ(focus_name(), "S2");
}

TEST_F(MenuNavigationTest, ListsStepThemselves)
{
    // The lists take the focus themselves, and their buttons have neither names nor geometry: a
    // step works on the list's selection, not on a focus search between the buttons.
    std::string body = " children [2] {"
                       " ListBox { name string {\"Vertical\"} can_focus digit {1} direction digit {1}"
                       "   geometry rectangle {0 0 100 100} children [3] { Button { } Button { } Button { } } }"
                       " ListBox { name string {\"Wrapping\"} can_focus digit {1} repeat digit {1}"
                       "   geometry rectangle {0 200 300 40} children [3] { Button { } Button { } Button { } } } }";
    open_pages("arcade", "ArcadeProject", {{"Page", body}});
    UiWidget *vertical = find("Vertical"), *wrapping = find("Wrapping");
    log_handler(vertical, "onValueChanged");
    log_handler(vertical, "focus_callback");
    menu_set_focus(host, vertical);
    menu_input(host, MENU_INPUT_UP); /* at the first item: nothing */
    EXPECT_EQ(vertical->selection, 0);
    EXPECT_TRUE(calls.empty());
    // Item indexes run 0..2, so 3 is a leftover value that the step has to reset to 0.
    vertical->hover_index = 3;
    menu_input(host, MENU_INPUT_DOWN);
    EXPECT_EQ(vertical->selection, 1);
    EXPECT_EQ(vertical->hover_index, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"Vertical.focus_callback 1 0", "Vertical.onValueChanged 1"}));

    menu_set_focus(host, wrapping);
    // repeat lets a step run past the end: left from item 0 gives 2, and right from 2 gives 0.
    menu_input(host, MENU_INPUT_LEFT);
    EXPECT_EQ(wrapping->selection, 2);
    menu_input(host, MENU_INPUT_RIGHT);
    EXPECT_EQ(wrapping->selection, 0);
}

TEST_F(MenuNavigationTest, OptionMenuPopups)
{
    std::string body = " children [1] { OptionMenu { name string {\"Menu\"} geometry rectangle {0 0 100 20}"
                       "   children [1] { Composite { name string {\"popup\"} children [1] {"
                       "   VBox { name string {\"vbox\"} children [3] {"
                       "     Button { name string {\"O0\"} } Button { name string {\"O1\"} visible digit {0} }"
                       "     Button { name string {\"O2\"} } } } } } } } }";
    open_pages("arcade", "ArcadeProject", {{"Page", body}});
    record_cues();
    UiWidget *menu = find("Menu");
    log_handler(menu, "onValueChanged");
    log_handler(menu, "onCancel");
    // Logged on the root as well, so a cancel that bubbled past the menu would show up in calls.
    log_handler(ui_page_root(host->ui, 0), "onCancel");
    menu_set_focus(host, menu);
    menu_input(host, MENU_INPUT_ACTIVATE);
    EXPECT_EQ(menu->popup_open, 1);
    menu_input(host, MENU_INPUT_DOWN); /* skips the hidden option */
    // The index counts hidden options, so O2 is 2 although it is the second one shown.
    EXPECT_EQ(menu->popup_highlight, 2);
    menu_input(host, MENU_INPUT_DOWN); /* no wrap: stays */
    EXPECT_EQ(menu->popup_highlight, 2);
    // Activating with the popup open takes the highlight as the selection and closes it; the first
    // activate only opened it.
    menu_input(host, MENU_INPUT_ACTIVATE);
    EXPECT_EQ(menu->popup_open, 0);
    EXPECT_EQ(menu->selection, 2);
    menu_input(host, MENU_INPUT_ACTIVATE);
    menu_input(host, 8); /* acts as cancel: closes without onCancel */
    EXPECT_EQ(menu->popup_open, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"Menu.onValueChanged 2"}));
    // Six inputs give five cues: open, the step to O2, choose, reopen and cancel. The second step
    // down moves nothing and is silent.
    EXPECT_EQ(cues, (std::vector<std::string>{"select", "cursor", "select", "select", "cancel"}));
}

TEST_F(MenuNavigationTest, ActivateAndCancelBubble)
{
    std::string body = " children [1] { Composite { name string {\"Box\"} children [1] {" + button("Go", 0, 0) +
                       " } } }";
    open_pages("arcade", "ArcadeProject", {{"Page", body}});
    UiWidget *go = find("Go"), *box = find("Box");
    for (UiWidget *w : {go, box}) {
        log_handler(w, "onActivate");
        log_handler(w, "onCancel");
        log_handler(w, "onKeyPress");
    }
    menu_set_focus(host, go);

    /* code 7 offers Escape to the scripts, then activates; a nil answer
     * lets onActivate bubble */
    menu_input(host, 7);
    // The key goes to Go and then to Box before any activation. The widget in the activate event
    // stays Go when Box receives it, so a container can tell which child was activated.
    EXPECT_EQ(calls, (std::vector<std::string>{"Go.onKeyPress key=65307", "Box.onKeyPress key=65307",
                                               "Go.onActivate key=0 Go", "Box.onActivate key=0 Go"}));
    /* a true answer stops it, as does a non-zero number; a string does not */
    const struct {
        AdhocValue answer;
        size_t calls;
    } answers[] = {{truth(true), 1}, {integer(2), 1}, {integer(0), 2}, {text("stop"), 2}};
    for (const auto &a : answers) {
        calls.clear();
        answer("Go.onCancel", a.answer);
        menu_input(host, MENU_INPUT_CANCEL);
        // The two extra calls are the key offered to Go and to Box, which answer nil. A true
        // answer thus gives 3 calls in all, since Box.onCancel is not reached, and a string gives
        // 4.
        EXPECT_EQ(calls.size(), a.calls + 2) << as_text(a.answer); /* two key offers first */
    }
    /* a key the scripts take does nothing more */
    calls.clear();
    // Go still answers nil, so the key goes on to Box, which takes it; onActivate is then called
    // on neither widget.
    answer("Box.onKeyPress", truth(true));
    menu_input(host, MENU_INPUT_ACTIVATE);
    EXPECT_EQ(calls, (std::vector<std::string>{"Go.onKeyPress key=65293", "Box.onKeyPress key=65293"}));
}

TEST_F(MenuNavigationTest, KeysReachTheProjectAndPauseBecomesEnterOnStatus)
{
    open_pages("vxmode", "VXmodeProject", {{"StatusRoot", " children [1] {" + button("Go", 0, 0) + " }"}});
    log_handler(find("Go"), "onKeyRelease");
    AdhocValue seen;
    adhoc_make_nil(&seen);
    // The handler sits on the project module and not on a widget, so it is stored as a native. It
    // captures nothing and records through the current fixture pointer.
    menu_store_native(host->vm, host->project_module, "onKeyRelease",
                      [](AdhocContext *ctx, AdhocObject *, void *, int32_t argc, AdhocValue *argv, AdhocValue *out) {
                          AdhocValue key;
                          // The event is the second argument; if it is missing or not an object,
                          // the call goes unrecorded and the comparison below fails.
                          AdhocObject *event = argc > 1 ? adhoc_as_object(&argv[1], ADHOC_KIND_OBJECT) : nullptr;
                          if (event && adhoc_get_own_member(ctx, event, "keysym", &key))
                              current->calls.push_back("project " + std::to_string(key.payload.i));
                          adhoc_make_nil(out);
                          return 0;
                      },
                      nullptr);
    menu_set_focus(host, find("Go"));
    menu_key_event(host, MENU_KEY_PAUSE, 1);
    menu_key_event(host, 0, 1); /* ignored */
    EXPECT_EQ(calls, (std::vector<std::string>{"Go.onKeyRelease key=65421", "project 65421"}));
}

TEST_F(MenuNavigationTest, HeldDownRepeatsOnTicks20To56)
{
    // With a single button a move down has nowhere to go, so the focus stays on Go and its handler
    // sees the repeats.
    open_pages("arcade", "ArcadeProject", {{"Page", " children [1] {" + button("Go", 0, 0) + " }"}});
    log_handler(find("Go"), "onKeyPress");
    menu_set_focus(host, find("Go"));
    std::vector<int> ticks;
    menu_input(host, MENU_INPUT_DOWN); /* the press, sent by the caller */
    menu_set_held_directions(host, 2);
    for (int t = 1; t <= 60; t++) {
        size_t before = calls.size();
        menu_advance(host, 1.0 / 60.0);
        if (calls.size() > before)
            ticks.push_back(t);
    }
    EXPECT_EQ(calls.size(), 8u);
    // The first repeat comes at tick 20 and the others 6 ticks apart: 20 + 6 x 6 = 56. At that
    // pace the next would be tick 62, past the loop's end at 60, so 56 is no limit on repeating.
    // With the press sent before the loop that makes 8 calls.
    EXPECT_EQ(ticks, (std::vector<int>{20, 26, 32, 38, 44, 50, 56}));
}

TEST_F(MenuNavigationTest, FocusEventsWaitWhileAPageIsEntered)
{
    std::string body = " children [3] {" + button("A", 0, 0) + button("B", 100, 0) + button("C", 200, 0) + " }";
    open_pages("arcade", "ArcadeProject", {{"Page", body}});
    for (const char *name : {"A", "B", "C"}) {
        log_handler(find(name), "onFocusEnter");
        log_handler(find(name), "onFocusLeave");
    }
    menu_set_focus(host, find("A"));
    calls.clear();
    host->page_entry_depth = 2;
    menu_set_focus(host, find("B"));
    menu_set_focus(host, find("C"));
    EXPECT_TRUE(calls.empty());
    // The start of the chain is kept: the later move from B to C does not replace A.
    EXPECT_EQ(host->focus_deferred_from, find("A"));
    // The depth is a nesting count, so coming down from 2 to 1 must not release the events.
    host->page_entry_depth = 1;
    menu_flush_focus_events(host); /* still raised: nothing */
    EXPECT_TRUE(calls.empty());
    host->page_entry_depth = 0;
    menu_flush_focus_events(host);
    // A to B to C is reported as one move. B gained and lost the focus while events were held, so
    // it gets neither event.
    EXPECT_EQ(calls, (std::vector<std::string>{"A.onFocusLeave key=0", "C.onFocusEnter key=0"}));
    EXPECT_EQ(host->focus_deferred, 0);
}

TEST_F(MenuNavigationTest, FocusNatives)
{
    std::string body = " children [2] {" + button("A", 0, 0) +
                       " SelectBox { name string {\"FileList\"} geometry rectangle {0 100 300 40} children [2] {" +
                       button("F0", 0, 0) + button("F1", 100, 0) + " } } }";
    open_pages("arcade", "ArcadeProject", {{"Page", body}, {"Other", " children [1] {" + button("X", 0, 0) + " }"}});
    UiWidget *a = find("A"), *files = find("FileList"), *x = find("X", page("Other"));
    AdhocValue out;
    // A is on the open page and X on another, so the call fails with a negative result and a
    // script message.
    ASSERT_LT(method(a, "setFocus", {widget_value(x)}), 0);
    EXPECT_TRUE(saw_script_line("setFocus: widget belongs to another page"));
    EXPECT_EQ(method(a, "setFocus", {widget_value(a)}), 0);
    EXPECT_EQ(focus(), a);
    /* on a page beneath, only its remembered focus changes */
    EXPECT_EQ(method(x, "setFocus", {widget_value(x)}), 0);
    EXPECT_EQ(host->page_focus[page("Other")], x);
    EXPECT_EQ(focus(), a);

    // There are two items, so 7 is out of range; callFocus then goes to the first item, while
    // getFocusedWidget below clamps 5 to the last.
    files->selection = 7;
    EXPECT_EQ(method(files, "callFocus", {}), 0);
    EXPECT_EQ(focus_name(), "F0");
    files->selection = 5;
    EXPECT_EQ(method(files, "getFocusedWidget", {}, &out), 0);
    EXPECT_EQ(menu_widget_of(&out), find("F1")); /* FileList: its item at the value, clamped */
    // Asked of A, the same native returns the page's focus, which callFocus left on F0.
    EXPECT_EQ(method(a, "getFocusedWidget", {}, &out), 0);
    EXPECT_EQ(menu_widget_of(&out), find("F0"));
    EXPECT_EQ(method(a, "outFocus", {}), 0); /* the focus is not inside A */
    EXPECT_EQ(focus_name(), "F0");
    EXPECT_EQ(method(files, "outFocus", {}), 0);
    EXPECT_EQ(focus(), nullptr);
    EXPECT_EQ(method(x, "outFocus", {}), 0);
    EXPECT_EQ(host->page_focus[page("Other")], nullptr);
    EXPECT_EQ(method(a, "setFocus", {}), 0);
    EXPECT_EQ(focus(), nullptr);
}
