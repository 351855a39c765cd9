/*
 * What the replay lab leaves for the main loop (the play action, the
 * queue from the replay playlist, the pending replay and the best-lap
 * takes), the print list, the ProgressDialog methods on the host's
 * progress hook, and every project's autoSave.
 */
#include "tests/menu/menu_front_support.h"

#include "platform/app/app.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

// Each test opens a LaboProject host, writes script-side texts such as menu_result, calls the
// script class's setAction and then reads the resulting action, queue and pending name through the
// menu functions. Those functions take no host, so what they hold outlasts one test; SetUp and
// TearDown therefore both clear it.
class MenuMediaActionTest : public MenuFrontTest {
  protected:
    // Static because the hook below is a captureless lambda turned into a function pointer and
    // cannot reach the fixture. It keeps its names from one test to the next unless SetUp clears
    // it.
    static inline std::vector<std::string> playlist;
    MenuRaceHooks race{};

    void SetUp() override
    {
        MenuFrontTest::SetUp();
        playlist.clear();
        // Names travel as rows of 64 bytes, at most maximum of them, so whatever a test puts in
        // playlist is what the menus read.
        race.replay_read_playlist = [](void *, char (*names)[64], int32_t maximum) {
            return copy_replay_names(playlist, names, maximum);
        };
        menu_set_race_hooks(&race);
        menu_forget_replay_playlist();
        add_pages("labomode", "LaboProject", {"ReplayTheaterRoot"}, "unit main [] {\n}\n"); /* autoSave comes with a script */
        ASSERT_NE(open("labomode"), nullptr);
    }

    void TearDown() override
    {
        // drain() calls a script method and so needs the host's VM. It has to run before the hooks
        // are dropped and before the base class tears the host down.
        drain();
        menu_set_pending_replay("");
        menu_forget_replay_playlist();
        // Only some tests install the game hooks or the app table. Dropping them here covers those
        // tests also when an ASSERT ends their body early.
        menu_set_game_hooks(nullptr);
        app_set_menu_hooks(nullptr);
        menu_set_front_state(nullptr);
        menu_set_loading_pump(nullptr, nullptr);
        MenuFrontTest::TearDown();
    }

    void drain()
    {
        // Action 0 ends a play action left by an earlier step, and the reset then empties the
        // queue. The pending replay is not touched here, which is why TearDown clears it
        // separately.
        set_action({integer(0)});
        menu_reset_bestlap_list();
    }

    void set_game_text(const char *object, const char *name, const char *value)
    {
        // A null object puts the text on main.game itself; "option" puts it on main.game.option.
        AdhocObject *o = object ? path({"main", "game", object}) : path({"main", "game"});
        // An ASSERT in a helper returns from the helper only. The test goes on, with the failure
        // recorded.
        ASSERT_NE(o, nullptr);
        AdhocValue v = text(value);
        adhoc_set_member(host->vm, o, name, &v);
    }

    void set_action(const std::vector<AdhocValue> &args)
    {
        // setAction is called on the class object, so no instance has to be made first.
        AdhocObject *cls = path({"main", "menu", "MMemoryCardManager"});
        ASSERT_NE(cls, nullptr);
        AdhocValue out;
        ASSERT_EQ(call(cls, "setAction", args, &out), 0) << all_script_lines();
        EXPECT_EQ(out.tag, ADHOC_NIL);
    }

    // Reads the queue without taking anything: the names from the cursor to the end. With three
    // names and the cursor at 1 it gives the last two, and after the last take it gives an empty
    // list.
    std::vector<std::string> queue()
    {
        const char (*names)[64] = nullptr;
        int32_t cursor = -1;
        int32_t n = menu_play_queue(&names, &cursor);
        std::vector<std::string> out;
        for (int32_t i = cursor; i < n; i++)
            out.push_back(names[i]);
        return out;
    }

    // Takes entries as the main loop would, until a take answers 0. Unlike queue() this uses the
    // entries up and can end the play action.
    std::vector<std::string> take_all()
    {
        std::vector<std::string> out;
        char name[64];
        while (menu_take_bestlap_entry(name, sizeof name))
            out.push_back(name);
        return out;
    }
};

// The queue is filled only by action 1 together with the menu_result "list". The play mode is read
// in either case, the number 1.9 counts as action 1, and a call without arguments gives action 0.
TEST_F(MenuMediaActionTest, PlayingTheListFillsTheQueue)
{
    playlist = {"replay_a", "replay_b", "replay_c", "replay_d", "replay_e"};
    struct Case {
        const char *result, *play_mode;
        std::vector<AdhocValue> args;
        int32_t action;
        bool filled;
    } cases[] = {
        {"list", "STRAIGHT", {integer(1)}, 1, true},
        {"list", "straight", {num(1.9)}, 1, true},
        {"develop", "STRAIGHT", {integer(1)}, 1, false},
        {"list", "STRAIGHT", {integer(2)}, 2, false},
        {"list", "STRAIGHT", {}, 0, false},
    };
    for (const Case &c : cases) {
        // Starts each row with action 0 and an empty queue, so a row that expects nothing cannot
        // pass or fail on the names of the row before.
        drain();
        set_game_text(nullptr, "menu_result", c.result);
        set_game_text("option", "replay_play_mode", c.play_mode);
        set_action(c.args);
        EXPECT_EQ(menu_replay_action(), c.action) << c.result;
        EXPECT_EQ(queue(), c.filled ? playlist : std::vector<std::string>{}) << c.result;
    }

    /* shuffled with the C library's generator: the same seed, the same order */
    drain();
    set_game_text(nullptr, "menu_result", "list");
    set_game_text("option", "replay_play_mode", "SHUFFLE");
    // The seed is set again before the second setAction, so both shuffles draw the same numbers.
    // The equality also shows that a second setAction replaces the queue: appending would give ten
    // names instead of five.
    srand(11);
    set_action({integer(1)});
    std::vector<std::string> first = queue();
    srand(11);
    set_action({integer(1)});
    EXPECT_EQ(queue(), first);
    // The playlist was written in alphabetical order, so sorting the shuffled names must give it
    // back exactly; a lost or doubled name would show.
    std::vector<std::string> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, playlist) << "a shuffle keeps every name";
    bool moved = false;
    // One shuffle of five names may happen to leave them in place, so up to 19 seeds are tried and
    // the loop stops at the first that moves a name.
    for (unsigned seed = 1; seed < 20 && !moved; seed++) {
        srand(seed);
        set_action({integer(1)});
        moved = queue() != playlist;
    }
    EXPECT_TRUE(moved);
}

// The action is still 1 although nothing was queued. With no pending replay either, the take finds
// nothing and answers 0.
TEST_F(MenuMediaActionTest, AnEmptyPlaylistShuffledGivesAnEmptyQueue)
{
    set_game_text(nullptr, "menu_result", "list");
    set_game_text("option", "replay_play_mode", "SHUFFLE");
    set_action({integer(1)});
    EXPECT_EQ(menu_replay_action(), 1);
    EXPECT_TRUE(queue().empty());
    char name[64];
    EXPECT_EQ(menu_take_bestlap_entry(name, sizeof name), 0);
}

TEST_F(MenuMediaActionTest, TheMainLoopTakesTheQueueThenThePendingReplay)
{
    playlist = {"replay_a", "replay_b"};
    set_game_text(nullptr, "menu_result", "list");
    menu_set_pending_replay("replay_single");
    set_action({integer(1)});
    // Taking "replay_b", the last entry, also sets the action to 0. The third take therefore
    // answers 0 before the pending replay is considered, and "replay_single" stays for a later
    // action.
    EXPECT_EQ(take_all(), (std::vector<std::string>{"replay_a", "replay_b"}));
    EXPECT_EQ(menu_replay_action(), 0) << "the last queue entry ends the action";
    EXPECT_STREQ(menu_pending_replay_name(), "replay_single");

    /* with the queue used up, the single pending replay */
    set_game_text(nullptr, "menu_result", "");
    // With menu_result no longer "list" the action becomes 1 without refilling the queue. The take
    // then falls to the pending name, clears it and ends the action.
    set_action({integer(1)});
    EXPECT_EQ(take_all(), std::vector<std::string>{"replay_single"});
    EXPECT_STREQ(menu_pending_replay_name(), "");
    EXPECT_EQ(menu_replay_action(), 0);

    /* a best-lap replay is taken on its own */
    char name[64] = "";
    menu_set_pending_replay("replay_x");
    set_action({integer(1)});
    // A name without the best-lap form is refused, and the action stays at 1: the take further
    // down succeeds without another setAction.
    EXPECT_EQ(menu_take_bestlap_request(name, sizeof name), 0);
    menu_set_pending_replay("bestlap_20260101_000000");
    // A buffer of size 0 is refused without using up the request, so the next call with room still
    // gets the name.
    EXPECT_EQ(menu_take_bestlap_request(name, 0), 0);
    EXPECT_EQ(menu_take_bestlap_request(name, sizeof name), 1);
    EXPECT_STREQ(name, "bestlap_20260101_000000");
    EXPECT_EQ(menu_replay_action(), 0);
    // The successful take ended the action, so the same request cannot be taken twice.
    EXPECT_EQ(menu_take_bestlap_request(name, sizeof name), 0);

    /* without the play action nothing is taken */
    menu_set_pending_replay("replay_y");
    EXPECT_EQ(menu_take_bestlap_entry(name, sizeof name), 0);

    /* the reset empties the queue */
    set_game_text(nullptr, "menu_result", "list");
    set_action({integer(1)});
    menu_reset_bestlap_list();
    EXPECT_TRUE(queue().empty());
}

/* Through start-up's table the loop takes the movie page's demonstration
 * first, then the theater's queue in order, then its single pending
 * replay; the theater's return reaches it too. */
TEST_F(MenuMediaActionTest, TheLoopTakesDemonstrationsThenTheTheater)
{
    // Fills the table that the app_menu_ calls below go through; without it they would not reach
    // the menus.
    menu_register_app_hooks();
    playlist = {"replay_a", "replay_b"};
    set_game_text(nullptr, "menu_result", "list");
    menu_set_pending_replay("replay_single");
    set_action({integer(1)});
    // The demonstration is written straight into the demo state. It does not depend on setAction,
    // and it comes out first although the theater's queue was filled before it.
    snprintf(menu_demo_state()->replay, sizeof menu_demo_state()->replay, "%s", "/replay/demo1");
    // Collects kind and name until the loop's take answers 0. The kind tells a demonstration from
    // a theater replay, so the comparison checks the source as well as the order.
    auto take = [this] {
        std::vector<std::pair<int32_t, std::string>> out;
        int32_t kind = 0;
        char name[APP_REQUEST_NAME_BYTES];
        while (app_menu_take_replay(host, &kind, name, sizeof name))
            out.emplace_back(kind, name);
        return out;
    };
    using Taken = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(take(), (Taken{{APP_REPLAY_ATTRACT, "/replay/demo1"},
                             {APP_REPLAY_THEATER, "replay_a"},
                             {APP_REPLAY_THEATER, "replay_b"}}));
    set_game_text(nullptr, "menu_result", "");
    // The first round ended with the last queue entry, so the pending replay needs a new action
    // before the loop gets it.
    set_action({integer(1)});
    EXPECT_EQ(take(), (Taken{{APP_REPLAY_THEATER, "replay_single"}}));

    // The answer follows the return page: 0 before one is set, 1 for ReplayTheaterRoot, and 0
    // again after the change to PhotoRoot.
    EXPECT_EQ(app_menu_replay_theater_return(host), 0);
    ASSERT_TRUE(menu_set_return_page(host, "ReplayTheaterRoot"));
    EXPECT_EQ(app_menu_replay_theater_return(host), 1);
    menu_set_return_page(host, "PhotoRoot");
    EXPECT_EQ(app_menu_replay_theater_return(host), 0);
}

// The route is cleared only when both conditions hold: action 1 and ReplayTheaterRoot as the
// return page. Action 1 without that page, or action 0 with it, leaves "arcade" in place.
TEST_F(MenuMediaActionTest, PlayingFromTheReplayTheaterDropsThePendingRoute)
{
    snprintf(host->route, sizeof host->route, "arcade");
    set_action({integer(1)});
    EXPECT_STREQ(host->route, "arcade");
    ASSERT_TRUE(menu_set_return_page(host, "ReplayTheaterRoot"));
    set_action({integer(0)});
    EXPECT_STREQ(host->route, "arcade");
    set_action({integer(1)});
    EXPECT_STREQ(host->route, "");
    menu_set_return_page(host, "PhotoRoot");
}

// Scripts get a real list object even though it holds nothing: its size is 0 and a search answers
// -1, so they need no nil check. A new MProgress likewise starts with the value 0.
TEST_F(MenuMediaActionTest, ThePrintListIsEmpty)
{
    AdhocObject *cls = path({"main", "menu", "MMemoryCardManager"});
    ASSERT_NE(cls, nullptr);
    AdhocValue out, found;
    ASSERT_EQ(call(cls, "getPrintList", {}, &out), 0);
    AdhocObject *list = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(adhoc_object_name(list), "native_print_list");
    EXPECT_EQ(member(list, "size").payload.i, 0);
    ASSERT_EQ(call(list, "search", {text("print_001")}, &found), 0);
    EXPECT_EQ(adhoc_to_double(&found), -1);
    ASSERT_EQ(call(cls, "setExistValidGameData", {integer(1)}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);

    ASSERT_EQ(call(path({"main", "menu"}), "MProgress", {}, &out), 0);
    AdhocObject *progress = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    ASSERT_NE(progress, nullptr);
    EXPECT_STREQ(adhoc_object_name(progress), "MProgress");
    AdhocValue value = member(progress, "value");
    EXPECT_EQ(adhoc_to_double(&value), 0.0);
}

// One recorded call of the progress hook. has_text keeps a null text apart from an empty one,
// since open passes "" where setProgress and close pass null.
struct ProgressCall {
    int32_t kind;
    std::string text;
    bool has_text;
    int32_t button;
    float value;
    // Comparing the floats with == works because the values used, 0.5, 0.25, and -1, are exact in
    // binary.
    bool operator==(const ProgressCall &o) const
    {
        return kind == o.kind && text == o.text && has_text == o.has_text && button == o.button && value == o.value;
    }
};

// Global because the hook is a plain function pointer without captures; it is cleared before each
// case.
std::vector<ProgressCall> g_progress;

// Lets googletest print the fields when two call lists differ. It sits in the namespace of
// ProgressCall so that the lookup finds it.
std::ostream &operator<<(std::ostream &os, const ProgressCall &c)
{
    return os << "{" << c.kind << ", \"" << c.text << "\", " << c.has_text << ", " << c.button << ", " << c.value
              << "}";
}

// In the expected calls open is kind 1, setProgress kind 2, and close kind 0. For open the text is
// the second argument, and a non-string there gives "". An integer 0 as third argument gives
// button 1, while a missing or nil one gives 0. A setProgress without a usable number passes -1,
// and setRawMode calls nothing.
TEST_F(MenuMediaActionTest, ProgressDialogMethodsCallTheProgressHook)
{
    // setProgress also accepts an object and reads its "value" member, so this holder must arrive
    // at the hook as 0.25.
    AdhocObject *holder = adhoc_new_object(host->vm, "MProgress", nullptr, nullptr, nullptr);
    AdhocValue quarter = num(0.25), holder_value, nil;
    adhoc_set_member(host->vm, holder, "value", &quarter);
    adhoc_make_object_value(&holder_value, holder);
    adhoc_make_nil(&nil);
    struct Case {
        const char *method;
        std::vector<AdhocValue> args;
        std::vector<ProgressCall> calls;
    } cases[] = {
        {"open", {text("page"), text("Saving..."), integer(0)}, {{1, "Saving...", true, 1, -1}}},
        {"open", {text("page"), text("Saving...")}, {{1, "Saving...", true, 0, -1}}},
        {"open", {text("page"), integer(5), nil}, {{1, "", true, 0, -1}}},
        {"open", {}, {{1, "", true, 0, -1}}},
        {"setProgress", {num(0.5)}, {{2, "", false, 0, 0.5f}}},
        {"setProgress", {text("page"), holder_value}, {{2, "", false, 0, 0.25f}}},
        {"setProgress", {text("half")}, {{2, "", false, 0, -1}}},
        {"setProgress", {}, {{2, "", false, 0, -1}}},
        {"close", {integer(1)}, {{0, "", false, 0, -1}}},
        {"setRawMode", {integer(1)}, {}},
    };
    // The first round runs without a hook: the methods must still return 0 and nil, and nothing
    // may be recorded.
    for (int with_hook = 0; with_hook < 2; with_hook++) {
        MenuProgressHook hook = [](MenuHost *, int32_t kind, const char *text, int32_t button, float value) {
            g_progress.push_back({kind, text ? text : "", text != nullptr, button, value});
        };
        menu_set_progress_hook(host, with_hook ? hook : nullptr);
        for (const Case &c : cases) {
            // One function serves all the dialog's methods and tells them apart by the name passed
            // as its user pointer.
            g_progress.clear();
            AdhocValue out;
            EXPECT_EQ(menu_progress_dialog_method(host->vm, nullptr, (void *)c.method, (int32_t)c.args.size(),
                                                  const_cast<AdhocValue *>(c.args.data()), &out),
                      0);
            EXPECT_EQ(out.tag, ADHOC_NIL);
            EXPECT_EQ(g_progress, with_hook ? c.calls : std::vector<ProgressCall>{}) << c.method;
        }
    }
    menu_set_progress_hook(host, nullptr);
}

// The answers the fake game gives, mixed with what it records: writes, hook_calls and pull_flags.
// Each row fills it by position, so a change in the order of the members must be repeated there.
struct SaveState {
    int changed, pulled, enabled, slot, writes, write_ok, hook_ok, hook_calls;
    int32_t pull_flags;
};
SaveState g_save;

// A write needs unsaved changes, auto-save switched on and a slot other than 0; when one is
// missing the result is NO_ERROR with no write. A failed pull gives IO_ERROR before anything is
// written. With a save hook set, the hook is called instead of write_now and its answer decides
// the result.
TEST_F(MenuMediaActionTest, AutoSaveWritesOnlyWhatNeedsWriting)
{
    // Static, so the table still exists when TearDown drops the hooks after the test body has
    // returned.
    static MenuGameHooks game{};
    game.has_unsaved_changes = [](void *) { return g_save.changed; };
    game.pull_game_from_vm = [](void *, AdhocContext *, AdhocObject *, int32_t flags) {
        g_save.pull_flags = flags;
        return g_save.pulled;
    };
    game.auto_save_enabled = [](void *) { return g_save.enabled; };
    game.current_slot = [](void *) { return (int32_t)g_save.slot; };
    game.write_now = [](void *) {
        g_save.writes++;
        return g_save.write_ok;
    };
    menu_set_game_hooks(&game);
    struct Case {
        int changed, pulled, enabled, slot, write_ok, hook, hook_ok;
        const char *result;
        int writes, hook_calls;
    } cases[] = {
        {1, 1, 1, 2, 1, 0, 0, "NO_ERROR", 1, 0}, {1, 1, 1, 2, 0, 0, 0, "IO_ERROR", 1, 0},
        {0, 1, 1, 2, 0, 0, 0, "NO_ERROR", 0, 0}, {1, 0, 1, 2, 1, 0, 0, "IO_ERROR", 0, 0},
        {1, 1, 0, 2, 0, 0, 0, "NO_ERROR", 0, 0}, {1, 1, 1, 0, 0, 0, 0, "NO_ERROR", 0, 0},
        {1, 1, 1, 2, 1, 1, 1, "NO_ERROR", 0, 1}, {1, 1, 1, 2, 1, 1, 0, "IO_ERROR", 0, 1},
    };
    for (const Case &c : cases) {
        // pull_flags starts at -1, a value no row expects, so a pull that was never made would
        // fail the check below.
        g_save = {c.changed, c.pulled, c.enabled, c.slot, 0, c.write_ok, c.hook_ok, 0, -1};
        MenuSaveHook hook = [](MenuHost *) {
            g_save.hook_calls++;
            return g_save.hook_ok;
        };
        menu_set_save_hook(host, c.hook ? hook : nullptr);
        AdhocValue out;
        ASSERT_EQ(call(host->project_module, "autoSave", {}, &out), 0) << all_script_lines();
        EXPECT_STREQ(adhoc_string_chars(&out), c.result);
        EXPECT_EQ(g_save.writes, c.writes);
        EXPECT_EQ(g_save.hook_calls, c.hook_calls);
        // The pull happens in each row, also with nothing changed, and its flags are the answer of
        // has_unsaved_changes: 1 or 0.
        EXPECT_EQ(g_save.pull_flags, c.changed);
    }
    menu_set_save_hook(host, nullptr);
}

} // namespace
