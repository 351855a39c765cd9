/* The page stack: page operations of the scripts, when they are applied,
 * and the order of the page handlers. */
#include "menu_test_support.h"

#include <cmath>

namespace {

// Drives the page stack through the calls a script would make and compares the logged handler
// calls and the resulting stack. An operation such as pushPage or startPage is only recorded on
// the host; menu_apply_pending, or a tick, carries it out and runs the handlers. Most tests
// therefore call an operation, apply it, and then look at `calls` and the stack. The first entry
// of a page runs onLoadInitialize and onLoad before onInitialize and enter, while later entries
// leave the two load handlers out.
const std::vector<const char *> kHandlers = {"onLoadInitialize", "onLoad", "onInitialize", "enter", "onFinalize"};

class MenuPagesTest : public MenuTest {
  protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        FixtureMenuProject p;
        p.name = "arcade";
        p.layout_name = "ArcadeProject";
        for (const char *name : {"X", "Y", "A", "B", "C"})
            p.pages.push_back({name, "children [1] { Composite { name string {\"Item\"} } }", {}});
        p.pages.push_back({"MovieRoot", "", {}});
        add(p);
        ASSERT_NE(open("arcade"), nullptr);
        // The logging handlers need the page objects, so they are bound after the project is open.
        // Each one adds "Page.handler" to `calls`.
        log_page_handlers({"X", "Y", "A", "B", "C", "MovieRoot"}, kHandlers);
    }

    int op(const char *native, const std::vector<const char *> &pages)
    {
        std::vector<AdhocValue> args;
        for (const char *p : pages)
            args.push_back(root_object(p));
        // Returns the native's own result, which is negative for a refused argument. Success means
        // that the operation was recorded, not that the stack has changed.
        return context_call(native, args);
    }

    // Expects at least one name, the bottom page first. Each push is applied before the next is
    // asked for, because the host holds one pending operation.
    void start_on(const std::vector<const char *> &stack)
    {
        menu_start_page(host, page(stack[0]));
        for (size_t i = 1; i < stack.size(); i++) {
            ASSERT_EQ(op("pushPage", {stack[i]}), 0);
            menu_apply_pending(host);
        }
        // Forgets the handlers run on the way. The pages on the stack now count as loaded, so
        // entering them again logs no load handlers.
        calls.clear();
    }

    std::vector<int32_t> stack()
    {
        std::vector<int32_t> s;
        // Index 0 is the bottom of the stack and the last element is the current page.
        for (int32_t i = 0; i < menu_get_page_depth(host); i++)
            s.push_back(menu_get_page_at(host, i));
        return s;
    }

    std::vector<int32_t> pages(const std::vector<const char *> &names)
    {
        std::vector<int32_t> s;
        for (const char *n : names)
            s.push_back(page(n));
        return s;
    }

    static std::vector<std::string> entry(const char *page)
    {
        std::vector<std::string> out;
        // The order of a first entry. Tests that enter a page again spell out the shorter list.
        for (const char *h : {"onLoadInitialize", "onLoad", "onInitialize", "enter"})
            out.push_back(std::string(page) + "." + h);
        return out;
    }
};

// Joins the expected logs of several pages into one; `a` is a copy, so the operands stay as they
// are.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/* The pause lasts 0.5 to 1.0 s on a grid of 1/60 s, the first 1/30 s of it
 * apart. */
void expect_pause(const std::vector<float> &waits)
{
    // ASSERT leaves the function when the count is wrong, so the two elements below are not read
    // from a shorter vector.
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_FLOAT_EQ(waits[0], 1.0f / 30.0f);
    double total = (double)waits[0] + waits[1];
    EXPECT_GE(total, 0.5 - 1e-6);
    EXPECT_LE(total, 1.0 + 1e-6);
    EXPECT_NEAR(total * 60, std::round(total * 60), 1e-4);
}

} // namespace

TEST_F(MenuPagesTest, StartPageWithFurtherPagesReplacesTheStack)
{
    start_on({"X", "Y"});
    // Installed after the starting stack is built, so `waits` holds the pauses of the tested
    // operation alone.
    install_wait_hook();
    ASSERT_EQ(op("startPage", {"A", "B", "C"}), 0);
    // The pause already happens while the operation is recorded, before anything is applied.
    expect_pause(waits);
    EXPECT_TRUE(calls.empty()); /* only recorded */
    EXPECT_EQ(stack(), pages({"X", "Y"}));
    menu_apply_pending(host);
    // The old stack is finalized from the top down, and then the new pages are entered from the
    // bottom up, each in full.
    EXPECT_EQ(calls, (std::vector<std::string>{"Y.onFinalize", "X.onFinalize"} + entry("A") + entry("B") + entry("C")));
    EXPECT_EQ(stack(), pages({"A", "B", "C"}));
}

TEST_F(MenuPagesTest, StartPageReplacesOnlyTheTop)
{
    start_on({"X", "Y"});
    install_wait_hook();
    ASSERT_EQ(op("startPage", {"A"}), 0);
    menu_apply_pending(host);
    EXPECT_EQ(calls, (std::vector<std::string>{"Y.onFinalize"} + entry("A")));
    // With one page given, X stays below and is neither finalized nor entered.
    EXPECT_EQ(stack(), pages({"X", "A"}));
    // Still the two waits from the call itself: applying adds no pause.
    EXPECT_EQ(waits.size(), 2u);

    /* the current top again: finalized and entered anew, without a pause */
    calls.clear();
    waits.clear();
    ASSERT_EQ(op("startPage", {"A"}), 0);
    menu_apply_pending(host);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.onFinalize", "A.onInitialize", "A.enter"}));
    EXPECT_TRUE(waits.empty());
}

TEST_F(MenuPagesTest, PushAndCloseRules)
{
    start_on({"X", "Y"});
    // Y is already on top, so pushing it again does nothing.
    ASSERT_EQ(op("pushPage", {"Y"}), 0);
    menu_apply_pending(host);
    // X is not the top page, and closing a page further down is ignored.
    ASSERT_EQ(op("closePage", {"X"}), 0);
    menu_apply_pending(host);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(stack(), pages({"X", "Y"}));

    /* closing the top re-enters the page below with `enter` alone */
    ASSERT_EQ(op("closePage", {"Y"}), 0);
    menu_apply_pending(host);
    EXPECT_EQ(calls, (std::vector<std::string>{"Y.onFinalize", "X.enter"}));
    calls.clear();
    // X is the last page left; it is not closed, so the stack does not become empty.
    ASSERT_EQ(op("closePage", {"X"}), 0);
    menu_apply_pending(host);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(stack(), pages({"X"}));

    /* the stack holds 32 pages; a 33rd push and a plain start are ignored */
    for (int i = 0; i < 40; i++) {
        // A and X take turns because a push of the current top would be ignored. Starting from
        // depth 1, the push with i = 30 fills the 32nd place. That is an even step, so the page
        // left on top is A.
        ASSERT_EQ(op("pushPage", {i % 2 ? "X" : "A"}), 0);
        menu_apply_pending(host);
    }
    EXPECT_EQ(menu_get_page_depth(host), MENU_PAGE_STACK_MAX);
    // The full stack turns away even a start that would merely replace the top page, so B does not
    // appear.
    ASSERT_EQ(op("startPage", {"B"}), 0);
    menu_apply_pending(host);
    EXPECT_EQ(menu_get_page_depth(host), MENU_PAGE_STACK_MAX);
    EXPECT_EQ(menu_get_current_page(host), page("A"));
}

TEST_F(MenuPagesTest, BadPageOperations)
{
    start_on({"X"});
    AdhocValue item;
    // This is a real widget object, but of a child and not of a page, so it tests the kind of
    // widget and not just the type of the value.
    adhoc_make_object_value(&item, menu_widget_object(host, ui_find_child(root("A"), "Item")));
    const std::vector<std::vector<AdhocValue>> bad = {{}, {integer(1)}, {item}, {text("A")}};
    for (const char *native : {"pushPage", "startPage", "closePage"}) {
        for (const auto &args : bad) {
            // The log is cleared for each case, so every bad argument has to produce its own
            // message.
            script_lines.clear();
            EXPECT_LT(context_call(native, args), 0) << native;
            EXPECT_TRUE(saw_script_line("error: page operation needs a RootWindow")) << all_script_lines();
        }
    }
    /* further arguments that are no pages are skipped; at most eight count */
    std::vector<AdhocValue> args = {root_object("A"), item, root_object("B")};
    // After A the list holds B and ten times C, eleven pages in all. Eight are kept, B and seven
    // C, and `item` takes no place among them. With A this gives the depth of 9 below.
    for (int i = 0; i < 10; i++)
        args.push_back(root_object("C"));
    ASSERT_EQ(context_call("startPage", args), 0);
    EXPECT_EQ(host->pending_extra_count, 8);
    EXPECT_EQ(host->pending_extra_pages[0], page("B"));
    menu_apply_pending(host);
    EXPECT_EQ(menu_get_page_depth(host), 9);
}

TEST_F(MenuPagesTest, EnterStartPageEntersAgain)
{
    start_on({"A"});
    // Entering the start page again neither finalizes it first nor runs its load handlers.
    ASSERT_EQ(menu_enter_start_page(host), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.onInitialize", "A.enter"}));

    /* a page named MovieRoot never counts as entered */
    menu_start_page(host, page("MovieRoot"));
    calls.clear();
    // The scripted start finalizes the page that it replaces, even when that is the same one. The
    // direct menu_start_page call further down logs no onFinalize for this page.
    ASSERT_EQ(op("startPage", {"MovieRoot"}), 0);
    menu_apply_pending(host);
    EXPECT_EQ(calls, (std::vector<std::string>{"MovieRoot.onFinalize", "MovieRoot.onInitialize", "MovieRoot.enter"}));
    calls.clear();
    menu_start_page(host, page("MovieRoot"));
    EXPECT_EQ(calls, (std::vector<std::string>{"MovieRoot.onInitialize", "MovieRoot.enter"}));
}

TEST_F(MenuPagesTest, OperationsQueuedByHandlersWaitAfterSixteen)
{
    /* every entry of A or B asks for a push of the other one */
    auto swap = [](AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                   AdhocValue *out) -> int32_t {
        // A native callback has no captures, so the test is reached through `current`, and the
        // page to push arrives in `data`.
        MenuTest *t = MenuTest::current;
        t->calls.push_back("swap");
        AdhocValue f, other, result;
        // The push goes through the context module, just as a script's own call would, and is
        // therefore queued and not carried out inside the handler.
        adhoc_get_member(ctx, t->host->context_module, "pushPage", &f);
        adhoc_make_object_value(&other, (AdhocObject *)data);
        adhoc_make_nil(out);
        return adhoc_call(ctx, &f, 1, &other, &result) < 0 ? -1 : 0;
    };
    menu_bind_native(host, root("A"), "enter", swap, menu_widget_object(host, root("B")));
    menu_bind_native(host, root("B"), "enter", swap, menu_widget_object(host, root("A")));
    start_on({"X"});
    ASSERT_EQ(op("pushPage", {"A"}), 0);
    menu_apply_pending(host);
    // One apply works through 16 operations, which with X makes 17 pages. The push asked for by
    // the last entry stays pending, so handlers that keep queuing cannot hold the menu in an
    // endless loop.
    EXPECT_EQ(menu_get_page_depth(host), 17);
    EXPECT_EQ(host->pending_op, MENU_OP_PUSH);
    menu_apply_pending(host);
    // From 17 pages, 15 more pushes reach the limit of 32. The next one is ignored, so no further
    // handler runs.
    EXPECT_EQ(menu_get_page_depth(host), 32);
}

TEST_F(MenuPagesTest, HandlerErrorsDoNotStopTheEntry)
{
    menu_bind_native(host, root("A"), "onInitialize", failing_native, (void *)"onInitialize");
    UiWidget *item = ui_find_child(root("A"), "Item");
    menu_bind_native(host, item, "onLoad", log_native, (void *)"onLoad");
    menu_bind_native(host, item, "onEnter", log_native, (void *)"onEnter");
    // The remembered focus of a page decides which child is told after the page's own `enter`.
    host->page_focus[page("A")] = item;
    // The message about the stopped handler goes to stderr, while the script's own error goes to
    // the script log, so both are collected.
    testing::internal::CaptureStderr();
    menu_start_page(host, page("A"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "menu: A.onInitialize stopped with an error\n");
    // The failed onInitialize is not in the way of `enter`. The child's onLoad follows that of its
    // page, and the focused child's onEnter comes last.
    EXPECT_EQ(calls, (std::vector<std::string>{"A.onLoadInitialize", "A.onLoad", "Item.onLoad", "A.onInitialize",
                                               "A.enter", "Item.onEnter"}));
    EXPECT_TRUE(saw_script_line("error: handler refused")) << all_script_lines();

    /* a focus widget with onFocusEnter gets no onEnter */
    menu_bind_native(host, ui_find_child(root("B"), "Item"), "onFocusEnter", log_native, (void *)"onFocusEnter");
    host->page_focus[page("B")] = ui_find_child(root("B"), "Item");
    calls.clear();
    menu_start_page(host, page("B"));
    EXPECT_EQ(calls, (std::vector<std::string>{"A.onFinalize"} + entry("B")));
    // Leaving A for B has also cleared the focus remembered for A.
    EXPECT_EQ(host->page_focus[page("A")], nullptr);
}

TEST_F(MenuPagesTest, RandomPageDelay)
{
    // The delay is random, so many draws check the bounds and that each delay is a whole number of
    // 1/60 s, from 30 to 60 of them.
    for (int i = 0; i < 200; i++) {
        float s = menu_random_page_delay(host);
        EXPECT_GE(s, 0.5f);
        EXPECT_LE(s, 1.0f);
        EXPECT_NEAR(s * 60, std::round(s * 60), 1e-3);
    }
    host->random_state = 1;
    menu_random_page_delay(host);
    // From 1, the shift left by 13 gives 8193, the shift right by 17 changes nothing, and the
    // shift left by 5 gives 262176 xor 8193 = 270369. One delay thus takes exactly one step of the
    // generator.
    EXPECT_EQ(host->random_state, 270369u); /* xorshift32 of 1 */
}

using MenuScriptedPagesTest = MenuTest;

TEST_F(MenuScriptedPagesTest, HandlersOfTheProjectScriptReachPagesByPath)
{
    FixtureMenuProject p;
    p.name = "arcade";
    p.layout_name = "ArcadeProject";
    p.pages = {{"A", "children [1] { Composite { name string {\"Item\"} } }", {}}, {"B", "", {}}};
    // The page is named by its path in the project, not by an object handed over from the test.
    std::string enter = fixture_listing_call("context", 0, "pushPage", {fixture_listing_path({"ArcadeProject", "B"})});
    std::string item_load = fixture_listing_store({"item_loaded"}, "INT_CONST 1");
    // The script gives A an `enter` that pushes B, and the child of A an onLoad that sets a member
    // on the child itself.
    p.script = "unit main [] {\n" +
               fixture_listing_module({"ArcadeProject", "A"}, fixture_listing_function("enter", {"context"}, enter)) +
               fixture_listing_module({"ArcadeProject", "A", "Item"},
                                      fixture_listing_function("onLoad", {"context"}, item_load)) +
               "}\n";
    add(p);
    ASSERT_NE(open("arcade"), nullptr);
    menu_start_page(host, page("A"));
    // The push asked for by `enter` is still waiting, so the depth is 1 until the tick below
    // applies it.
    EXPECT_EQ(menu_get_page_depth(host), 1);
    EXPECT_EQ(host->pending_op, MENU_OP_PUSH);
    menu_tick(host);
    EXPECT_EQ(menu_get_current_page(host), page("B"));
    AdhocObject *item = menu_widget_object(host, ui_find_child(root("A"), "Item"));
    // The member proves that the onLoad of a nested module was bound to its widget and ran when A
    // was entered.
    EXPECT_EQ(member(item, "item_loaded").payload.i, 1) << all_script_lines();
}
