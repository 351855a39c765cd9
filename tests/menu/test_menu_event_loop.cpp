/*
 * Script-driven modal event loops (nesting to 32 and the budget of each
 * frame, no presenter, leaving, a quit), the front end's loop step with
 * the automation words, the common pages of `getCommonPage` with
 * `ConfirmDialog.open`, and the progress dialog drawn over everything.
 */
#include "tests/menu/menu_front_support.h"

namespace {

// Runs the modal loop in two ways: from script calls to enterEventLoop, with C hooks standing in
// for the frames, and by calling menu_event_loop_step directly with automation words. The hooks
// are plain functions, so they reach the running test through a static pointer and leave their
// records in its vectors. The later tests cover the objects from getCommonPage and a progress
// dialog that menu_draw paints although it belongs to another project. Several tests change global
// state, such as the scripted dialog answer and environment variables, and put it back themselves.
class MenuEventLoopTest : public MenuFrontTest {
  public:
    // The vectors fill in opposite directions. A depth is pushed on the way in, so depths runs
    // from the outermost loop to the innermost; a result is pushed when the nested call returns,
    // so nested_results starts with the innermost.
    std::vector<int32_t> depths;
    std::vector<int> nested_results;
    std::vector<uint32_t> budgets;

    static MenuEventLoopTest *loop_current;

    void SetUp() override
    {
        MenuFrontTest::SetUp();
        // The framework builds a new fixture object for each test, so the pointer has to be set
        // again every time before a hook can run.
        loop_current = this;
        add_pages("arcade", "ArcadeProject", {"Top"});
    }

    // Kept out of SetUp because one test opens a different project and another has to add the
    // dialog project before anything is opened.
    void open_arcade()
    {
        ASSERT_NE(open("arcade"), nullptr);
        menu_start_page(host, 0);
    }

    /* Each frame of a loop opens one more loop inside it, then leaves. */
    static int nesting_hook(MenuHost *h)
    {
        MenuEventLoopTest *t = loop_current;
        t->depths.push_back(h->event_loop_depth);
        // adhoc_set_budget returns the budget it replaces, so two calls read the current value:
        // the first swaps it out, the second puts it back before any further script call is made.
        uint32_t budget = adhoc_set_budget(h->vm, 0);
        adhoc_set_budget(h->vm, budget);
        t->budgets.push_back(budget);
        // The call recurses into this hook until the host refuses. At depth 32 it fails at once
        // and pushes the first result; the loop at depth 32 is then left, its caller at depth 31
        // pushes 0, and so on outwards.
        t->nested_results.push_back(t->context_call("enterEventLoop", {}));
        t->context_call("leaveEventLoop", {});
        // Returning 1 means that the application goes on. The loop ends because leaveEventLoop was
        // called, not because of this value.
        return 1;
    }

    static int quitting_hook(MenuHost *h)
    {
        // Zero reports that the application is quitting, the same meaning as a 0 from
        // menu_event_loop_step.
        return 0;
    }
};

MenuEventLoopTest *MenuEventLoopTest::loop_current = nullptr;

TEST_F(MenuEventLoopTest, NestsThirtyTwoDeep)
{
    open_arcade();
    menu_set_event_loop_hook(host, nesting_hook, nullptr);
    // A marker value that no loop would set. Reading 777 back afterwards shows that the loops
    // restored the caller's budget, and the same call puts the original one back.
    uint32_t before = adhoc_set_budget(host->vm, 777);
    EXPECT_EQ(context_call("enterEventLoop", {}), 0);
    EXPECT_EQ(adhoc_set_budget(host->vm, before), 777u);
    ASSERT_EQ(depths.size(), 32u);
    for (int32_t i = 0; i < 32; i++)
        EXPECT_EQ(depths[(size_t)i], i + 1);
    /* the 33rd fails (the innermost answers first); every other nested
     * loop ended as it was left */
    ASSERT_EQ(nested_results.size(), 32u);
    EXPECT_LT(nested_results[0], 0);
    for (size_t i = 1; i < nested_results.size(); i++)
        EXPECT_EQ(nested_results[i], 0) << i;
    EXPECT_TRUE(saw_script_line("modal event loop nesting limit")) << all_script_lines();
    EXPECT_EQ(host->event_loop_depth, 0);
    /* every frame ran on a budget of its own */
    for (uint32_t b : budgets) {
        // The upper bound is the whole budget of a frame, and the lower one allows for fewer than
        // 10,000 units spent before the hook reads it. A nested frame running on the remainder of
        // an outer one's budget could drift out of this range.
        EXPECT_LE(b, 1000000u);
        EXPECT_GT(b, 990000u);
    }
}

TEST_F(MenuEventLoopTest, NoPresenterLeavingAndShutdown)
{
    open_arcade();
    // No hook has been set at this point, so there is nothing to run a frame and the call fails
    // instead of spinning.
    EXPECT_LT(context_call("enterEventLoop", {}), 0);
    EXPECT_TRUE(saw_script_line("modal event loop requires a platform presenter")) << all_script_lines();
    /* leaving with no loop running does nothing */
    EXPECT_EQ(context_call("leaveEventLoop", {}), 0);

    menu_set_event_loop_hook(host, quitting_hook, nullptr);
    EXPECT_LT(context_call("enterEventLoop", {}), 0);
    EXPECT_TRUE(saw_script_line("modal event loop interrupted by application shutdown")) << all_script_lines();
    // A loop that ends in an error must still give back its level and its running flag, or the
    // next enterEventLoop would begin one level too deep.
    EXPECT_EQ(host->event_loop_depth, 0);
    EXPECT_EQ(host->event_loop_running[0], 0);
}

TEST_F(MenuEventLoopTest, StepRunsAutomationWords)
{
    FixtureMenuProject p;
    p.name = "option";
    p.pages = {{"Top",
                geometry(0, 0, 640, 480) + layout_children({layout_widget("Button", "A", geometry(100, 100, 80, 30)),
                                                            layout_widget("Button", "B", geometry(100, 200, 80, 30))}),
                {}}};
    add(p);
    ASSERT_NE(open("option"), nullptr);
    menu_start_page(host, 0);
    // B lies straight below A, so with the focus on A the word down moves it to B and up moves it
    // back.
    menu_set_focus(host, ui_find_child(root("Top"), "A"));
    MainMenuFrontState *front = menu_front_state();
    // One word is used per step: down, then shot, then wait, jump and up. Wait and jump print
    // nothing, so the captured output holds only two lines.
    front->automation_inputs = "down,shot,wait,jump,up";
    front->automation_step_seconds = 0.1;
    front->dialog_shot_path = "loop.png";
    // Leaves the screenshot to the word shot. That is why the list is still empty after the first
    // step although a path is already set.
    front->dialog_shot_scripted = 1;
    testing::internal::CaptureStdout();
    uint64_t start = clock.now;
    EXPECT_EQ(menu_event_loop_step(host), 1);
    // A step lasts as long as automation_step_seconds on the test's clock, within the tolerance.
    EXPECT_NEAR(clock.seconds_since(start), 0.1, 0.02);
    EXPECT_TRUE(screenshots.empty());
    EXPECT_EQ(menu_event_loop_step(host), 1);
    EXPECT_EQ(screenshots, std::vector<std::string>{"loop.png"});
    // Three of these steps use up the remaining words; the fourth runs with none left and must
    // still return 1.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(menu_event_loop_step(host), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "modal input down -> Top focus=B\nmodal input up -> Top focus=A\n");

    /* a shot not left to the words is taken on the next step */
    front->dialog_shot_path = "now.png";
    front->dialog_shot_scripted = 0;
    EXPECT_EQ(menu_event_loop_step(host), 1);
    EXPECT_EQ(screenshots.back(), "now.png");

    /* with the words used up a scripted "yes" activates the focus */
    menu_bind_native(host, ui_find_child(root("Top"), "A"), "onActivate", log_native, (void *)"onActivate");
    plat_set_dialog_answer(1);
    EXPECT_EQ(menu_event_loop_step(host), 1);
    // The answer is global, so it goes back to -1 at once; otherwise the steps that follow would
    // activate the focus again.
    plat_set_dialog_answer(-1);
    EXPECT_EQ(calls.size(), 1u);

    push_quit();
    EXPECT_EQ(menu_event_loop_step(host), 0);
}

/* --- common pages --- */

struct DialogCall {
    std::string title, message, yes, no;
    int32_t kind;
};
// Global because the hook gets no user pointer. It outlives a single test, so a test clears it
// before counting calls.
std::vector<DialogCall> g_dialog_calls;

int recording_dialog(MenuHost *, const char *title, const char *message, int32_t kind, const char *l1, const char *l2)
{
    // A null argument is stored as a marker text. Building a std::string from a null pointer is
    // undefined, and the marker lets a test tell no title from an empty one.
    g_dialog_calls.push_back({title ? title : "(null)", message ? message : "(null)", l1 ? l1 : "(null)",
                              l2 ? l2 : "(null)", kind});
    // Kind 9 plays the dialog that could not be shown; any other kind is answered with yes.
    return kind == 9 ? -1 : 1;
}

TEST_F(MenuEventLoopTest, CommonPages)
{
    open_arcade();
    menu_apply_pending(host); /* the first page uncovers, so the cursor icon is not held */
    AdhocValue page;
    EXPECT_LT(context_call("getCommonPage", {text("Foo")}), 0);
    EXPECT_TRUE(saw_script_line("common page 'Foo' is not implemented")) << all_script_lines();
    // With no argument there is no name to report, so the message shows a question mark in its
    // place.
    EXPECT_LT(context_call("getCommonPage", {}), 0);
    EXPECT_TRUE(saw_script_line("common page '?' is not implemented")) << all_script_lines();

    ASSERT_EQ(context_call("getCommonPage", {text("CursorRoot")}, &page), 0);
    AdhocObject *cursor = adhoc_as_object(&page, ADHOC_KIND_OBJECT);
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(adhoc_object_name(cursor), "CursorRoot");
    EXPECT_EQ(call(cursor, "setIcon", {integer(0), text("hand")}), 0);
    EXPECT_STREQ(host->ui->pointer_image, "hand");
    // Leaving out the image name clears the pointer image rather than keeping the last one.
    EXPECT_EQ(call(cursor, "setIcon", {integer(0)}), 0);
    EXPECT_STREQ(host->ui->pointer_image, "");

    ASSERT_EQ(context_call("getCommonPage", {text("ProgressDialog")}, &page), 0);
    for (const char *method : {"open", "close", "setProgress", "setRawMode"})
        EXPECT_EQ(call(adhoc_as_object(&page, ADHOC_KIND_OBJECT), method, {}), 0) << method;
    /* a new object on every call */
    AdhocValue again;
    ASSERT_EQ(context_call("getCommonPage", {text("ProgressDialog")}, &again), 0);
    EXPECT_NE(adhoc_as_object(&again, ADHOC_KIND_OBJECT), adhoc_as_object(&page, ADHOC_KIND_OBJECT));
}

TEST_F(MenuEventLoopTest, ConfirmDialogOpen)
{
    open_arcade();
    AdhocValue page, answer;
    ASSERT_EQ(context_call("getCommonPage", {text("ConfirmDialog")}, &page), 0);
    AdhocObject *confirm = adhoc_as_object(&page, ADHOC_KIND_OBJECT);
    // The message is the third argument, so two arguments are one too few. The fourth is the
    // title, and the sixth and seventh are the button labels.
    EXPECT_LT(call(confirm, "open", {integer(0), integer(0)}), 0);
    EXPECT_TRUE(saw_script_line("ConfirmDialog.open: missing message")) << all_script_lines();

    /* no dialog hook: only a scripted answer */
    EXPECT_LT(call(confirm, "open", {integer(0), integer(0), text("m")}), 0);
    EXPECT_TRUE(saw_script_line("could not display confirmation dialog")) << all_script_lines();
    plat_set_dialog_answer(1);
    ASSERT_EQ(call(confirm, "open", {integer(0), integer(0), text("m")}, &answer), 0);
    EXPECT_EQ(adhoc_to_double(&answer), 1);
    // Back to the state in which the call further up failed, so that the answers below come from
    // the hook.
    plat_set_dialog_answer(-1);

    /* with the hook: the storage wording, kind truncated, labels given */
    g_dialog_calls.clear();
    menu_set_dialog_hook(host, recording_dialog);
    const char *card = "Save to the Memory Card (KZ7) now?";
    std::string worded = ui_storage_wording(card);
    // Guards the checks below: if the wording left this text unchanged, comparing with it would
    // prove nothing.
    ASSERT_NE(worded, card);
    ASSERT_EQ(call(confirm, "open", {integer(0), num(1.9), text(card), text(card), integer(5), text("Go"), text("Stay")},
                   &answer),
              0);
    EXPECT_EQ(adhoc_to_double(&answer), 1);
    ASSERT_EQ(g_dialog_calls.size(), 1u);
    EXPECT_EQ(g_dialog_calls[0].kind, 1);
    EXPECT_EQ(g_dialog_calls[0].message, worded);
    EXPECT_EQ(g_dialog_calls[0].title, worded);
    EXPECT_EQ(g_dialog_calls[0].yes, "Go");
    EXPECT_EQ(g_dialog_calls[0].no, "Stay");
    /* non-string message and title: the empty message and no title */
    ASSERT_EQ(call(confirm, "open", {integer(0), integer(0), integer(3), integer(4)}, &answer), 0);
    EXPECT_EQ(g_dialog_calls[1].message, "");
    EXPECT_EQ(g_dialog_calls[1].title, "(null)");
    // The hook's -1 reaches the script as a failed call, not as an answer of no.
    EXPECT_LT(call(confirm, "open", {integer(0), integer(9), text("m")}), 0);
}

TEST_F(MenuEventLoopTest, ProgressDialogOverEverything)
{
    // Adding the project only makes it available. The first call below still shows nothing,
    // because the dialog appears only once the project is open.
    add_dialog_project();
    open_arcade();
    /* without the dialog project nothing happens */
    menu_progress_dialog(host, 1, "m", 1, 0);
    int32_t page = -1;
    EXPECT_EQ(menu_progress_dialog_shown(&page), 0);

    open_dialog_project();
    menu_progress_dialog(host, 1, "Saving", 0, 0);
    ASSERT_EQ(menu_progress_dialog_shown(&page), 1);
    UiWidget *bar = dialog_widget({"Dialog", "Progress", "Bar", "progress"}, "ProgressDialog");
    // Showing the dialog starts with a full bar even though the value passed is 0; a later update
    // moves it.
    EXPECT_EQ(bar->progress, 1.0f);
    EXPECT_EQ(dialog_widget({"Dialog"}, "ProgressDialog")->y, 120.0f);
    EXPECT_EQ(dialog_widget({"Dialog", "Button", "OK"}, "ProgressDialog")->visible, 0);
    EXPECT_STREQ(dialog_widget({"Dialog", "Message", "message"}, "ProgressDialog")->text, "Saving");
    const struct {
        float value, expected;
    } values[] = {{0.4f, 0.4f}, {1.7f, 1.0f}, {-0.5f, 1.0f}, {NAN, 1.0f}, {0.25f, 0.25f}};
    for (const auto &v : values) {
        // The second argument chooses the action: 1 shows, 2 updates, 0 hides. The bar pointer
        // fetched earlier stays in use, so an update changes the widget in place.
        menu_progress_dialog(host, 2, nullptr, 0, v.value);
        EXPECT_EQ(bar->progress, v.expected) << v.value;
    }

    video_begin_frame();
    menu_draw(host, nullptr, nullptr);
    // The pixels are read after drawing and before the frame ends.
    read_frame();
    video_end_frame();
    EXPECT_GT(at(320, 200)[1], 200);
    EXPECT_LT(at(320, 200)[0], 40);

    // Names the file for a shot taken when the dialog is hidden. The variable is process-wide, so
    // it is cleared right after the call to keep later hides from taking shots.
    fixture_set_env("KIVO_PROGRESS_SHOT", "progress.png");
    menu_progress_dialog(host, 0, nullptr, 0, 0);
    fixture_set_env("KIVO_PROGRESS_SHOT", nullptr);
    EXPECT_EQ(screenshots, std::vector<std::string>{"progress.png"});
    EXPECT_EQ(menu_progress_dialog_shown(&page), 0);
    video_begin_frame();
    menu_draw(host, nullptr, nullptr);
    read_frame();
    video_end_frame();
    // The pixel that was bright while the dialog was up is dark again, so hiding removes it from
    // the next drawn frame.
    EXPECT_LT(at(320, 200)[1], 40);
    /* hiding twice takes no second shot */
    fixture_set_env("KIVO_PROGRESS_SHOT", "again.png");
    menu_progress_dialog(host, 0, nullptr, 0, 0);
    fixture_set_env("KIVO_PROGRESS_SHOT", nullptr);
    EXPECT_EQ(screenshots.size(), 1u);
}

} // namespace
