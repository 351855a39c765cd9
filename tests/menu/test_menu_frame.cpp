/* The frame update: widget steps and 60 Hz ticks per frame, watchers,
 * queued script events, item callbacks and held-direction repeat. */
#include "menu_test_support.h"

#include <cmath>
#include <limits>

namespace {

// The page holds one list with three buttons, and SetUp starts it so that each test begins on a
// running page. Scripted natives count or record their calls, which is how the tests see what a
// tick has run.
class MenuFrameTest : public MenuTest {
  public:
    void SetUp() override
    {
        MenuTest::SetUp();
        FixtureMenuProject p;
        p.name = "arcade";
        p.layout_name = "ArcadeProject";
        p.pages = {{"Top", "children [1] { ListBox { name string {\"List\"} children [3] {"
                           " Button { } Button { } Button { } } } }",
                    {}}};
        add(p);
        ASSERT_NE(open("arcade"), nullptr);
        menu_start_page(host, 0);
    }

    // The data pointer is the caller's int, so that variable must outlive every tick in which the
    // native can still be called. Arguments are ignored.
    static int32_t count_native(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
    {
        (*(int *)data)++;
        adhoc_make_nil(out);
        return 0;
    }

    /* a native recording its arguments' texts */
    static int32_t args_native(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
    {
        // The data pointer is the label that opens the recorded line. With label "f" and arguments
        // "a" and 3 the line becomes "f a 3".
        std::string line = (const char *)data;
        for (int32_t i = 0; i < argc; i++) {
            char buffer[64];
            line += std::string(" ") + menu_value_text(&argv[i], buffer, sizeof buffer);
        }
        // A static native has no this, so the line reaches the running test through current.
        current->calls.push_back(line);
        adhoc_make_nil(out);
        return 0;
    }

    AdhocValue native(const char *name, AdhocNativeFn fn, void *data)
    {
        AdhocValue v;
        adhoc_make_native(&v, host->vm, name, fn, data);
        return v;
    }

    // Builds a watcher the way a script would, by constructor and then append, around a native
    // that adds one to the counter at each call.
    AdhocObject *watcher(int *counter, AdhocValue interval)
    {
        AdhocValue context, out;
        adhoc_make_object_value(&context, host->context_module);
        EXPECT_EQ(call(path({"main", "menu"}), "MScriptWatcher", {context, native("tick", count_native, counter)}, &out),
                  0);
        AdhocObject *w = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
        // The interval is a plain member, set before append so that the first tick already sees
        // it.
        adhoc_set_member(host->vm, w, "interval", &interval);
        EXPECT_EQ(call(w, "append", {}), 0);
        return w;
    }

    // The label is also handed over as the native's data pointer without a copy, so it has to be a
    // string that lives until the queue is run; the tests pass literals.
    AdhocValue function_event(const char *label, const std::vector<AdhocValue> &args)
    {
        std::vector<AdhocValue> all = {native(label, args_native, (void *)label)};
        all.insert(all.end(), args.begin(), args.end());
        AdhocValue out;
        EXPECT_EQ(call(path({"main", "menu"}), "MFunctionEvent", all, &out), 0);
        return out;
    }
};

} // namespace

TEST_F(MenuFrameTest, FrameTimeBecomesTicksAndSteps)
{
    int ticks = 0;
    watcher(&ticks, integer(1));
    menu_apply_pending(host); /* the first page's own fade-in, replaced below */
    ui_start_fade(host->ui, 1, 0, 10);
    // Long frames are cut short, and differently for the two clocks: half a second would be 30
    // ticks, but 15 run, and the fade moves by 6 steps of 1/60 s.
    menu_advance(host, 0.5);
    EXPECT_EQ(ticks, 15);
    EXPECT_NEAR(host->ui->fade_elapsed, 6 / 60.0, 1e-5); /* six steps */

    // Frame times that are not a number, zero, negative or infinite must move neither ticks nor
    // fade, whether they come through menu_advance or menu_update.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), 0, -1,
                          std::numeric_limits<double>::infinity()};
    for (double dt : bad) {
        menu_advance(host, dt);
        menu_update(host, (float)dt);
    }
    EXPECT_EQ(ticks, 15);
    EXPECT_NEAR(host->ui->fade_elapsed, 6 / 60.0, 1e-5); /* six steps */

    /* waits keep pages moving without ticks */
    menu_update(host, 0.05f);
    EXPECT_EQ(ticks, 15);
    // 0.05 s is 3 steps of 1/60 s, added to the 6 from before.
    EXPECT_NEAR(host->ui->fade_elapsed, 9 / 60.0, 1e-5);

    /* fractions carry over: 1/120 s frames tick every second frame */
    for (int i = 0; i < 10; i++)
        menu_advance(host, 1.0 / 120.0);
    // Ten frames of 1/120 s make 5 ticks, on top of the 15 so far.
    EXPECT_EQ(ticks, 20);
    AdhocValue idle = member(host->context_module, "time_after_last_input");
    EXPECT_EQ(idle.tag, ADHOC_FLOAT);
    // The idle time is counted in ticks, so 20 of them give a third of a second and the 0.05 s
    // passed to menu_update does not show in it.
    EXPECT_FLOAT_EQ((float)idle.payload.d, 20 / 60.0f);
}

TEST_F(MenuFrameTest, WatcherIntervals)
{
    // Fractions are dropped, so 2.9 acts as 2 and gives 12 / 2 = 6 calls. Zero, negative, NaN and
    // text intervals fall back to a call at each tick, while a huge one does not come due within
    // the test.
    const struct {
        AdhocValue interval;
        int expect; /* calls in 12 ticks */
    } cases[] = {{integer(1), 12},
                 {num(2.9), 6},
                 {integer(3), 4},
                 {integer(0), 12},
                 {integer(-4), 12},
                 {num(std::numeric_limits<double>::quiet_NaN()), 12},
                 {num(1e300), 0},
                 {text("3"), 12}};
    // Sized once before the watchers are made, because each of them keeps the address of its
    // element and a growing vector would move them.
    std::vector<int> counts(sizeof cases / sizeof cases[0], 0);
    for (size_t i = 0; i < counts.size(); i++)
        watcher(&counts[i], cases[i].interval);
    for (int t = 0; t < 12; t++)
        menu_tick(host);
    for (size_t i = 0; i < counts.size(); i++)
        EXPECT_EQ(counts[i], cases[i].expect) << i;
}

TEST_F(MenuFrameTest, WatchersAppendOnceAndRemoveThemselves)
{
    int a = 0, b = 0;
    AdhocObject *wa = watcher(&a, integer(1));
    watcher(&b, integer(1));
    ASSERT_EQ(call(wa, "append", {}), 0);
    // The second append of the same watcher adds no second entry.
    EXPECT_EQ(host->watcher_count, 2);
    /* a watcher whose function removes it */
    AdhocValue remove = member(wa, "remove");
    // The watcher's own remove method becomes its function, so the list shrinks while the tick is
    // walking it. The other watcher must still get its one call in that tick, neither skipped nor
    // repeated.
    adhoc_set_member(host->vm, wa, "func", &remove);
    menu_tick(host);
    EXPECT_EQ(host->watcher_count, 1);
    EXPECT_EQ(b, 1);
    menu_tick(host);
    EXPECT_EQ(b, 2);
    // Removing a watcher that has already left the list succeeds and leaves the other one in
    // place.
    ASSERT_EQ(call(wa, "remove", {}), 0);
    EXPECT_EQ(host->watcher_count, 1);
}

TEST_F(MenuFrameTest, EventQueue)
{
    for (int i = 0; i < MENU_EVENT_QUEUE_MAX; i++)
        ASSERT_EQ(context_call("pushEvent", {function_event("e", {integer(i)})}), 0) << i;
    script_lines.clear();
    EXPECT_LT(context_call("pushEvent", {function_event("e", {})}), 0);
    EXPECT_TRUE(saw_script_line("error: menu event queue is full")) << all_script_lines();

    /* queued events stay through a collection */
    for (int i = 0; i < 25000; i++)
        adhoc_new_array(host->vm);
    // The test keeps no script reference to the queued events, so they survive the collection only
    // if the queue itself keeps them alive.
    adhoc_collect_garbage(host->vm);
    // One tick runs at most 64 events, oldest first; the other half of the full queue waits for
    // the next tick.
    menu_tick(host);
    EXPECT_EQ(calls.size(), 64u);
    EXPECT_EQ(calls[0], "e 0");
    EXPECT_EQ(calls[63], "e 63");
    menu_tick(host);
    EXPECT_EQ(calls.size(), 128u);
    EXPECT_EQ(calls[127], "e 127");
    EXPECT_EQ(host->event_count, 0);
}

TEST_F(MenuFrameTest, ScriptEventsCallTheirMethod)
{
    AdhocObject *target = adhoc_new_object(host->vm, "target", nullptr, nullptr, nullptr);
    AdhocValue method = native("hit", args_native, (void *)"hit");
    adhoc_set_member(host->vm, target, "hit", &method);
    AdhocValue target_value, more, out;
    adhoc_make_object_value(&target_value, target);
    AdhocObject *extra = adhoc_new_array(host->vm);
    AdhocValue two = integer(2);
    adhoc_array_push(host->vm, extra, &two);
    adhoc_make_object_value(&more, extra);
    AdhocObject *menu = path({"main", "menu"});
    // The first constructor argument leads the call and the elements of the array follow it, so 1
    // and [2] arrive at the method as "hit 1 2".
    ASSERT_EQ(call(menu, "MScriptEvent", {integer(1), target_value, text("hit"), more}, &out), 0);
    ASSERT_EQ(context_call("pushEvent", {out}), 0);
    /* a method that is not a string: removed without a call */
    ASSERT_EQ(call(menu, "MScriptEvent", {integer(1), target_value, integer(5)}, &out), 0);
    ASSERT_EQ(context_call("pushEvent", {out}), 0);
    ASSERT_EQ(context_call("pushEvent", {function_event("f", {text("a"), integer(3)})}), 0);
    menu_tick(host);
    EXPECT_EQ(calls, (std::vector<std::string>{"hit 1 2", "f a 3"}));
    EXPECT_EQ(host->event_count, 0);

    const struct {
        const char *native;
        int argc;
        const char *error;
    } bad[] = {{"MScriptEvent", 2, "event constructor: missing arguments"},
               {"MFunctionEvent", 0, "event constructor: missing arguments"}};
    for (const auto &c : bad) {
        script_lines.clear();
        std::vector<AdhocValue> args(c.argc, integer(1));
        EXPECT_LT(call(menu, c.native, args), 0);
        EXPECT_TRUE(saw_script_line(std::string("error: ") + c.error)) << all_script_lines();
    }
    // No argument, a number and an ordinary object that is no event are turned away with the same
    // message.
    for (const std::vector<AdhocValue> &args : {std::vector<AdhocValue>{}, {integer(1)}, {target_value}}) {
        script_lines.clear();
        EXPECT_LT(context_call("pushEvent", args), 0);
        EXPECT_TRUE(saw_script_line("error: unsupported event type")) << all_script_lines();
    }
}

TEST_F(MenuFrameTest, ItemCallbacks)
{
    UiWidget *list = ui_find_child(ui_page_root(host->ui, 0), "List");
    menu_bind_native(host, list, "visible_callback", args_native, (void *)"visible");
    // The host's lists are filled by hand here, in place of the scripts that would normally enter
    // the widgets.
    host->visible_callback_widgets[host->visible_callback_count++] = list;
    host->item_updates[host->item_update_count++] = {list, 2};
    host->item_updates[host->item_update_count++] = {ui_page_root(host->ui, 0), 1};
    host->item_updates[host->item_update_count++] = {list, 0};
    menu_bind_native(host, list, "update_callback", args_native, (void *)"update");
    menu_tick(host);
    menu_tick(host);
    ASSERT_EQ(calls.size(), 3u);
    // rfind from position 0 tests only how the line begins, as the text of the widget argument is
    // of no interest.
    EXPECT_EQ(calls[0].rfind("visible ", 0), 0u);
    EXPECT_EQ(calls[1].rfind("update ", 0), 0u);
    EXPECT_EQ(host->visible_callback_count, 0);
    EXPECT_EQ(host->item_update_count, 3); /* the script removes them */

    /* the first widget has no update_callback: the whole list is emptied */
    host->item_updates[0].widget = ui_page_root(host->ui, 0);
    menu_tick(host);
    // The list widget in the third entry does have an update_callback, yet it is not called: the
    // first entry alone decides that the list is dropped.
    EXPECT_EQ(host->item_update_count, 0);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(MenuFrameTest, HeldDirectionsRepeat)
{
    // Directions are bits and the counters follow the bit number, so 2 starts counter 1 and 8
    // starts counter 3.
    menu_set_held_directions(host, 2);
    EXPECT_EQ(host->repeat_counters[1], 1);
    std::vector<int> fired;
    for (int t = 1; t <= 60; t++) {
        menu_advance(host, 1.0 / 60.0);
        // A frame of 1/60 s is one tick, so the counter is seen at every value. It starts at 1,
        // reaches 21 after 20 ticks and from then on comes back to 21 every 6 ticks.
        if (host->repeat_counters[1] == 21)
            fired.push_back(t);
    }
    EXPECT_EQ(fired, (std::vector<int>{20, 26, 32, 38, 44, 50, 56}));
    menu_set_held_directions(host, 2 | 8);
    EXPECT_NE(host->repeat_counters[1], 1); /* still held: keeps counting */
    EXPECT_EQ(host->repeat_counters[3], 1);
    menu_set_held_directions(host, 0);
    EXPECT_EQ(host->repeat_counters[1], 0);
    EXPECT_EQ(host->repeat_counters[3], 0);
}
