/*
 * The career on a host's game object: the shared menu-stack native and
 * dirty mark, the championship's suspension, the host-side reads and
 * writes, the natives bound by project, and the arcade's take-over of a
 * quick-race host's game state.
 */
#include "menu_test_support.h"

#include <cstring>

namespace {

// Fake game state behind the hooks. Tests read calls to check the order of operations, and change
// stack, context or snapshot_ok to choose what the hooks answer.
struct GameTable {
    std::vector<std::string> calls;
    std::vector<std::string> stack;
    std::string context; /* bytes of championship.context_kz7 */
    bool snapshot_ok = true;
};

// The hooks are plain lambdas without captures, so they reach the current test's table through
// this pointer. It must be set before a hook runs.
GameTable *g_table;

void install_game_table(GameTable *table)
{
    g_table = table;
    MenuGameHooks hooks = {};
    // Logs the operation before looking at it, so unknown ones and pops of an empty stack are
    // recorded too. The result starts as nil, which is what menuRef leaves when the stack is
    // empty.
    hooks.menu_stack_op = [](void *, AdhocContext *vm, AdhocObject *, const char *op, int32_t argc,
                             const AdhocValue *argv, AdhocValue *out) {
        g_table->calls.push_back(op);
        adhoc_make_nil(out);
        std::string name = op;
        if (name == "menuPush" && argc > 0 && adhoc_string_chars(&argv[0]))
            g_table->stack.push_back(adhoc_string_chars(&argv[0]));
        else if (name == "menuRef" && !g_table->stack.empty())
            adhoc_make_string(out, vm, g_table->stack.back().c_str());
        else if (name == "menuPop" && !g_table->stack.empty())
            g_table->stack.pop_back();
        else if (name == "menuClearStack")
            g_table->stack.clear();
        else if (name == "bad")
            return adhoc_error(vm, "unknown menu stack operation");
        return 0;
    };
    // Answers only for an exact size match and otherwise reports 0 bytes. The suspension test uses
    // this to make a context of the wrong length unreadable.
    hooks.read_blob = [](void *, AdhocContext *, AdhocObject *, const char *key, void *out, size_t capacity) {
        const std::string &bytes = g_table->context;
        if (std::string(key) != "context_kz7" || bytes.size() != capacity)
            return (size_t)0;
        memcpy(out, bytes.data(), capacity);
        return capacity;
    };
    // Hands out a small malloc'd buffer, which the table does not keep or free. When snapshot_ok
    // is false it returns 0 and leaves both outputs untouched.
    hooks.snapshot_game = [](void *, AdhocContext *vm, AdhocObject *game, uint8_t **bytes, size_t *size) {
        g_table->calls.push_back("snapshot");
        if (!g_table->snapshot_ok)
            return 0;
        *bytes = (uint8_t *)malloc(4);
        memcpy(*bytes, "SNAP", 4);
        *size = 4;
        return 1;
    };
    // Puts the payload itself in the log, so "replace SNAP" proves that the snapshot's bytes
    // arrived.
    hooks.replace_game = [](void *, AdhocContext *vm, AdhocObject *game, const void *payload, size_t size) {
        g_table->calls.push_back("replace " + std::string((const char *)payload, size));
        return 1;
    };
    hooks.register_natives = [](void *, AdhocContext *, AdhocObject *) { g_table->calls.push_back("natives"); };
    hooks.push_game_to_vm = [](void *, AdhocContext *, AdhocObject *) { g_table->calls.push_back("push"); };
    menu_set_game_hooks(&hooks);
}

class MenuCareerTest : public MenuTest {
  public:
    GameTable table;

    void SetUp() override
    {
        MenuTest::SetUp();
        install_game_table(&table);
    }
    // The hooks come off before the base class shuts down, since the table they write to is a
    // member of this fixture and ends with it.
    void TearDown() override
    {
        menu_set_game_hooks(nullptr);
        MenuTest::TearDown();
    }

    // Looks the object up through the current host each time, because a test may open a second
    // project and with it get another game.
    AdhocObject *game() { return menu_game_object(host); }
};

} // namespace

// Checks that script calls and host helpers work on one menu stack, then that a dirty mark made on
// any of the listed objects ends in the same two places.
TEST_F(MenuCareerTest, MenuStackAndDirtyMarks)
{
    add_pages("vxmode", "VXmodeProject", {"HomeRoot"}, "unit main [] {\n" + fixture_listing_store({"ran"}, "INT_CONST 1") + "}\n");
    ASSERT_NE(open("vxmode"), nullptr);
    EXPECT_EQ(table.calls, (std::vector<std::string>{"push", "natives"})) << "opening binds the career";
    table.calls.clear();
    AdhocValue out;
    ASSERT_EQ(call(game(), "menuPush", {text("HomeRoot")}), 0);
    ASSERT_EQ(call(game(), "menuRef", {}, &out), 0);
    EXPECT_EQ(as_text(out), "HomeRoot");
    EXPECT_STREQ(menu_stack_top(host), "HomeRoot");
    // The text is split at the comma and pushed in order, so CarRoot ends on top.
    menu_push_menu_text(host, "GarageRoot,CarRoot");
    EXPECT_EQ(table.stack, (std::vector<std::string>{"HomeRoot", "GarageRoot", "CarRoot"}));
    menu_stack_pop(host);
    ASSERT_EQ(call(game(), "menuPop", {}), 0);
    ASSERT_EQ(call(game(), "menuClearStack", {}), 0);
    EXPECT_EQ(menu_stack_top(host), nullptr);
    // The second and fourth-from-last steps show the host helpers using the same hook:
    // menu_stack_top appears as menuRef and menu_stack_pop as menuPop.
    EXPECT_EQ(table.calls, (std::vector<std::string>{"menuPush", "menuRef", "menuRef", "menuPush", "menuPush",
                                                     "menuPop", "menuPop", "menuClearStack", "menuRef"}));

    /* setNeedSave and _markDirty on the game and its parts: one mark */
    for (const std::vector<const char *> &where :
         std::vector<std::vector<const char *>>{{}, {"garage"}, {"calendar"}, {"race_record"}}) {
        // The mark exists on the host and as a game member. Both are cleared for each object, or
        // the mark from the one before would satisfy the checks.
        host->need_save = 0;
        AdhocValue zero = integer(0);
        adhoc_set_member(host->vm, game(), "need_save", &zero);
        std::vector<const char *> p = {"main", "game"};
        p.insert(p.end(), where.begin(), where.end());
        AdhocObject *object = path(p);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(call(object, where.empty() ? "setNeedSave" : "_markDirty", {}), 0);
        EXPECT_EQ(host->need_save, 1);
        EXPECT_EQ(member(game(), "need_save").payload.i, 1);
    }
    ASSERT_EQ(call(game(), "_markDirty", {}), 0);

    EXPECT_EQ(menu_get_game_number(host, "money", -1), 10000);
    // A member of the wrong type counts like an absent one: text read as a number gives the
    // fallback -1, and a number read as text gives "".
    EXPECT_EQ(menu_get_game_number(host, "username", -1), -1);
    EXPECT_EQ(menu_get_game_number(host, "absent", -1), -1);
    EXPECT_STREQ(menu_get_game_string(host, "username"), "Player");
    EXPECT_STREQ(menu_get_game_string(host, "money"), "");
    menu_set_game_string(host, "course_code", "c1");
    EXPECT_STREQ(menu_get_game_string(host, "course_code"), "c1");
    menu_set_game_string(host, "course_code", nullptr);
    EXPECT_EQ(member(game(), "course_code").tag, ADHOC_NIL);
}

// Follows isSuspended from no championship through a readable context to a broken one, then checks
// the project that the career returns to.
TEST_F(MenuCareerTest, SuspensionAndReturnProject)
{
    add_pages("vxmode", "VXmodeProject", {"HomeRoot"}, "unit main [] {\n" + fixture_listing_store({"ran"}, "INT_CONST 1") + "}\n");
    ASSERT_NE(open("vxmode"), nullptr);
    AdhocValue out;
    ASSERT_EQ(call(game(), "isSuspended", {}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_BOOL);
    EXPECT_EQ(out.payload.i, 0) << "no championship";
    AdhocObject *championship = menu_member_object(host->vm, game(), "championship");
    // This text just makes the member present; the bytes that are examined come from the read_blob
    // hook, that is from table.context.
    AdhocValue blob = text("AAAA");
    adhoc_set_member(host->vm, championship, "context_kz7", &blob);
    // The length has to be 136 for the hook to accept the read. Byte 32 then decides: 1 means
    // suspended, 0 means not.
    table.context = std::string(136, '\0');
    table.context[32] = 1;
    ASSERT_EQ(call(game(), "isSuspended", {}, &out), 0);
    EXPECT_EQ(out.payload.i, 1);
    table.context[32] = 0;
    ASSERT_EQ(call(game(), "isSuspended", {}, &out), 0);
    EXPECT_EQ(out.payload.i, 0);
    // Five bytes do not match the size asked for, so the hook returns 0 and the call must fail
    // with a script error instead of answering false.
    table.context = "short";
    EXPECT_EQ(call(game(), "isSuspended", {}, &out), -1);
    EXPECT_TRUE(saw_script_line("invalid championship context")) << all_script_lines();

    AdhocValue last = text("quick-tt");
    adhoc_set_member(host->vm, game(), "last_menu_project", &last);
    ASSERT_EQ(call(game(), "setReturnToLastMenuProject", {}), 0);
    EXPECT_STREQ(menu_get_game_string(host, "next_menu_project"), "quick-tt");
    EXPECT_EQ(menu_take_return_project(), -1);

    AdhocObject *manager = path({"main", "menu", "MMemoryCardManager"});
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(call(manager, "getExistValidGameData", {}, &out), 0);
    EXPECT_EQ(out.payload.i, 0);
}

// Binding depends on the open project: the arcade gets the push alone, the quick event also gets
// the natives and _markDirty but no isSuspended, and a jukebox library host gets nothing.
TEST_F(MenuCareerTest, NativesBoundByProject)
{
    add_pages("quick-event", "RaceEventProject", {"EventRoot"});
    add_pages("arcade", "ArcadeProject", {"TopRoot"});
    ASSERT_NE(open("arcade"), nullptr);
    table.calls.clear();
    menu_bind_career_natives(host);
    EXPECT_EQ(table.calls, (std::vector<std::string>{"push"}));
    EXPECT_EQ(member(game(), "_markDirty").tag, ADHOC_NIL);

    ASSERT_NE(open("quick-event"), nullptr);
    table.calls.clear();
    menu_bind_career_natives(host);
    EXPECT_EQ(table.calls, (std::vector<std::string>{"push", "natives"}));
    EXPECT_NE(member(game(), "_markDirty").tag, ADHOC_NIL);
    EXPECT_EQ(member(game(), "isSuspended").tag, ADHOC_NIL);
    host->jukebox_library = 1;
    table.calls.clear();
    menu_bind_career_natives(host);
    EXPECT_TRUE(table.calls.empty());
    host->jukebox_library = 0;
}

// Two hosts are alive at once here and share the global hooks, so the log mixes calls made for
// either. The fake stack is shared as well.
TEST_F(MenuCareerTest, ArcadeTakesOverAQuickHost)
{
    std::string script =
        "unit main [] {\n" +
        fixture_listing_module({"ArcadeProject", "GameRoot"}, fixture_listing_store({"current_game"}, "INT_CONST 0")) +
        "}\n";
    add_pages("arcade", "ArcadeProject", {"TopRoot", "CarRoot", "CourseRoot"}, script);
    add_pages("quick-tt", "QuickProject", {"ResultRoot"});
    open_disc();
    char error[256];
    // Opened outside the fixture's own host, so the test has to close it itself at the end.
    MenuHost *quick = menu_open_project_plain(disc, "quick-tt", error, sizeof error);
    ASSERT_NE(quick, nullptr);
    AdhocValue v;
    adhoc_make_string(&v, quick->vm, "c7");
    adhoc_set_member(quick->vm, menu_game_object(quick), "course_code", &v);
    ASSERT_NE(open("arcade"), nullptr);
    capture_script_lines(host);

    table.calls.clear();
    EXPECT_EQ(menu_take_over_game(host, quick), page("TopRoot")) << "empty menu stack: TopRoot";
    // The snapshot must come before the replacement, since it supplies the payload. The quick
    // host's course_code is then found in the arcade's game.
    EXPECT_EQ(table.calls, (std::vector<std::string>{"snapshot", "replace SNAP", "menuRef", "menuRef"}));
    EXPECT_STREQ(menu_get_game_string(host, "course_code"), "c7");

    // With a menu on the stack, the quick host's major_menu_page picks the page and the stack's
    // top goes into current_game. A page name the arcade lacks falls back to TopRoot.
    table.stack = {"ArcadeMode"};
    menu_set_game_string(quick, "major_menu_page", "CourseRoot");
    EXPECT_EQ(menu_take_over_game(host, quick), page("CourseRoot"));
    EXPECT_EQ(as_text(member(path({"ArcadeProject", "GameRoot"}), "current_game")), "ArcadeMode");
    menu_set_game_string(quick, "major_menu_page", "NoSuchRoot");
    EXPECT_EQ(menu_take_over_game(host, quick), page("TopRoot"));

    table.snapshot_ok = false;
    EXPECT_EQ(menu_take_over_game(host, quick), -1);
    EXPECT_EQ(menu_arcade_return_page(quick), -1) << "not the arcade";
    menu_close(quick);
}
