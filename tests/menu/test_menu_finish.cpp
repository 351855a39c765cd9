/*
 * The finish native: the quick pages' command first, then the routes by
 * project and sequence with their errors; the attract demo's cycle over
 * a demonstration list; the career entry; the command mailbox.
 */
#include "tests/menu/menu_front_support.h"

namespace {

// Drives the script's finish call and checks what it leaves for the main loop: a route, a sequence
// start, a return page, a command or a demo replay. A test opens a project, writes members of the
// game object with set(), calls finish and then takes the result, and taking it also empties the
// slot. DemoList supplies the demonstration names through a game hook. The game hooks, the game
// options and the lab return project live outside the host, so the fixture resets them around each
// test.
struct DemoList {
    std::vector<std::string> names;
};

class MenuFinishTest : public MenuTest {
  public:
    // The list hook holds a bare pointer to this member, so a test can change the names at any
    // time and the next listing sees them.
    DemoList demos;

    void SetUp() override
    {
        MenuTest::SetUp();
        menu_load_game_options(nullptr);
        MenuGameHooks hooks = {};
        hooks.user = &demos;
        // A lambda without captures, as it has to convert to a plain function pointer; the list
        // arrives through user instead.
        hooks.list_demo_replays = [](void *user, DiscVolume *, char (*names)[64], int maximum) {
            DemoList *list = static_cast<DemoList *>(user);
            int n = 0;
            // Stops at the smaller of the list size and the caller's maximum. snprintf cuts a name
            // to 63 characters plus the terminator, so a 64-byte slot cannot overflow.
            for (; n < (int)list->names.size() && n < maximum; n++)
                snprintf(names[n], 64, "%s", list->names[n].c_str());
            return n;
        };
        menu_set_game_hooks(&hooks);
    }
    void TearDown() override
    {
        // The hooks point into this object, so they are taken away before it is destroyed.
        menu_set_game_hooks(nullptr);
        menu_load_game_options(nullptr);
        // The lab return project outlives a host, and left set it would change where a later
        // test's finish goes.
        menu_set_labo_return_project(nullptr);
        MenuTest::TearDown();
    }

    // Stores strings only. A case that needs the member to be absent or to hold a number has to go
    // to the object directly.
    void set(const char *name, const char *value)
    {
        AdhocValue v;
        adhoc_make_string(&v, host->vm, value);
        adhoc_set_member(host->vm, menu_game_object(host), name, &v);
    }

    std::string get(const char *name)
    {
        AdhocValue v;
        // The two marker texts keep a missing member apart from one of another type, so a failed
        // comparison shows which it was.
        if (!adhoc_get_member(host->vm, menu_game_object(host), name, &v))
            return "<absent>";
        const char *text = adhoc_string_chars(&v);
        return text ? text : "<not a string>";
    }

    /* finish; its return code, the route taken ("" none) */
    int finish(std::string *route)
    {
        AdhocValue out;
        int rc = context_call("finish", {}, &out);
        char buffer[64] = "";
        // The buffer starts empty, so when no route is waiting the caller gets "". Taking the
        // route also keeps one call's result from showing up in the next.
        menu_take_route(host, buffer, sizeof buffer);
        *route = buffer;
        return rc;
    }

    AdhocObject *quick_work()
    {
        AdhocObject *work = adhoc_new_object(host->vm, "MQuickWork", nullptr, nullptr, nullptr);
        AdhocValue v;
        adhoc_make_object_value(&v, work);
        // Pinned because the host gets only a bare pointer, which would dangle if a collection
        // freed the object.
        adhoc_pin(host->vm, &v);
        host->quick_work = work;
        return work;
    }
};

} // namespace

TEST_F(MenuFinishTest, RoutesByProjectAndSequence)
{
    add_pages("setting", "SettingProject", {"SettingRoot"});
    add_pages("arcade", "ArcadeProject", {"TopRoot"});
    add_pages("option", "OptionProject", {"OptionRoot"});
    add_pages("photo_shoot", "PhotoShootProject", {"ShootRoot"});
    add_pages("labomode", "LaboModeProject", {"LaboRoot"});
    std::string route;

    ASSERT_NE(open("setting"), nullptr);
    set("major_menu_project", "vxmode");
    set("major_menu_page", "");
    // In the setting project the route is the return project alone when the page is empty, and
    // project:page when it is not, as in vxmode:HomeRoot below.
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(route, "vxmode");
    set("major_menu_page", "HomeRoot");
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(route, "vxmode:HomeRoot");
    set("major_menu_project", "");
    EXPECT_EQ(finish(&route), -1);
    EXPECT_EQ(route, "");
    EXPECT_TRUE(saw_script_line("missing setting return project")) << all_script_lines();

    ASSERT_NE(open("photo_shoot"), nullptr);
    // This project goes to a fixed page of vxmode without the test setting any member first.
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(route, "vxmode:PhotoOutingRoot");

    ASSERT_NE(open("arcade"), nullptr);
    // A null project means that the member is removed, while "" means that it is present but
    // empty; both count as missing. A null line skips the message check. The sequences setting and
    // photo_shoot name their own route, so the project x in those rows is ignored.
    const struct {
        const char *sequence, *project, *arg;
        int rc;
        const char *route, *line;
    } cases[] = {
        {"menu", "quick-tt", nullptr, 0, "quick-tt", nullptr},
        {"", "quick-tt", nullptr, 0, "quick-tt", nullptr},
        {"setting", "x", nullptr, 0, "setting", nullptr},
        {"photo_shoot", "x", nullptr, 0, "photo_shoot", nullptr},
        {"foo", "quick-tt", nullptr, -1, "", "sequence 'foo' is not implemented"},
        {"menu", "", nullptr, -1, "", "missing next menu project"},
        {"menu", nullptr, nullptr, -1, "", "missing next menu project"},
        {"menu", "slide", "album", 0, "slide:album", nullptr},
        {"menu", "slide", "", 0, "slide", nullptr},
    };
    // The two sides of the length limit: 63 characters and a terminator fill a 64-byte buffer,
    // while a name of 64 is reported as missing instead of being cut to a different project name.
    std::string p63(63, 'p'), p64(64, 'p');
    for (const auto &c : cases) {
        // Two rows expect the same message, so the second must not pass on the line of the first.
        script_lines.clear();
        set("next_sequence", c.sequence);
        if (c.project)
            set("next_menu_project", c.project);
        else
            adhoc_remove_member(host->vm, menu_game_object(host), "next_menu_project");
        set("next_menu_arg", c.arg ? c.arg : "");
        EXPECT_EQ(finish(&route), c.rc) << c.sequence << " " << (c.project ? c.project : "-");
        EXPECT_EQ(route, c.route);
        if (c.line) {
            EXPECT_TRUE(saw_script_line(c.line)) << all_script_lines();
        }
    }
    set("next_sequence", "menu");
    set("next_menu_project", p63.c_str());
    // next_menu_arg is still "" from the last row of the table, so no page is added to the name.
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(route, p63);
    set("next_menu_project", p64.c_str());
    script_lines.clear();
    EXPECT_EQ(finish(&route), -1);
    EXPECT_TRUE(saw_script_line("missing next menu project"));
    /* a number where a text belongs counts as none */
    AdhocValue number;
    adhoc_make_int(&number, 3);
    adhoc_set_member(host->vm, menu_game_object(host), "next_menu_project", &number);
    EXPECT_EQ(finish(&route), -1);

    /* race sequences raise the sequence start and blank the page */
    set("next_sequence", "championship");
    // next_menu_project still holds the number that failed just above, so success here shows that
    // a race sequence does not need it.
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(route, "");
    EXPECT_EQ(menu_take_sequence_start(host), 1);

    /* the lab: its return project, or "vxmode" without one */
    set("next_sequence", "photo_labo");
    // With the member gone the lab falls back to vxmode. The later load_replay case writes the
    // open project, arcade, into the member and uses it as the return project.
    adhoc_remove_member(host->vm, menu_game_object(host), "major_menu_project");
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(route, "labomode");
    EXPECT_STREQ(menu_get_labo_return_project(), "vxmode");
    // The sequence is put back to menu, so a finish after the return does not lead into the lab
    // again.
    EXPECT_EQ(get("next_sequence"), "menu");
    char page_name[32];
    // The page to come back to is kept apart from the route and is taken once: PhotoRoot for
    // photo_labo, ReplayTheaterRoot for load_replay.
    EXPECT_EQ(menu_take_return_page(host, page_name, sizeof page_name), 1);
    EXPECT_STREQ(page_name, "PhotoRoot");
    set("next_sequence", "load_replay");
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(route, "labomode");
    EXPECT_STREQ(menu_get_labo_return_project(), "arcade");
    EXPECT_EQ(get("major_menu_project"), "arcade");
    EXPECT_EQ(get("last_sequence"), "load_replay");
    EXPECT_EQ(menu_take_return_page(host, page_name, sizeof page_name), 1);
    EXPECT_STREQ(page_name, "ReplayTheaterRoot");

    ASSERT_NE(open("labomode"), nullptr);
    set("next_sequence", "menu");
    set("next_menu_project", "labomode");
    // Inside the lab, a menu project naming the lab itself means going back. The route is the
    // return project kept since the load_replay case, although a new project has been opened in
    // between.
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(route, "arcade") << "the lab return project taken above";
    EXPECT_EQ(get("next_sequence"), "menu");
    menu_set_labo_return_project(nullptr);
    set("next_menu_project", "option");
    // Any other project named here is followed as it stands, even with the return project cleared.
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(route, "option");

    ASSERT_NE(open("option"), nullptr);
    set("next_sequence", "menu");
    set("next_menu_project", "vxmode");
    set("major_menu_page", "HomeRoot");
    testing::internal::CaptureStderr();
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "options: return to vxmode:HomeRoot\n");
    // The message on stderr names the page, but the route carries only the project, unlike the
    // setting project's vxmode:HomeRoot.
    EXPECT_EQ(route, "vxmode");
}

TEST_F(MenuFinishTest, TheQuickPagesCommandComesFirst)
{
    add_pages("quick-tt", "QuickProject", {"ResultRoot"});
    ASSERT_NE(open("quick-tt"), nullptr);
    menu_start_page(host, page("ResultRoot"));
    AdhocObject *work = quick_work();
    set("next_sequence", "foo"); /* never reached while a command is posted */
    const struct {
        const char *command;
        // Whether finish takes the fade down to zero for this command.
        bool blanks;
    } cases[] = {{"COMMAND_SAVE_REPLAY", true}, {"COMMAND_START", false}, {"COMMAND_RETIRE_CHAMPIONSHIP", true},
                 {"COMMAND_OPTION", false}};
    std::string route;
    for (const auto &c : cases) {
        // Gives the fade a nonzero value before each row. Without it, a row that must not blank
        // would find the zero left by the row before.
        ui_start_fade(host->ui, 1, 1, 0);
        AdhocValue v = text(c.command);
        adhoc_set_member(host->vm, work, "selectedCommand", &v);
        EXPECT_EQ(finish(&route), 0) << c.command;
        EXPECT_EQ(route, "");
        // The member is emptied once its command is in the mailbox, so a second finish does not
        // post it again.
        EXPECT_EQ(as_text(member(work, "selectedCommand")), "");
        EXPECT_EQ(ui_fade_value(host->ui) == 0, c.blanks) << c.command;
        char command[32];
        EXPECT_EQ(menu_take_command(host, command, sizeof command), 1);
        EXPECT_STREQ(command, c.command);
        // Taking the command emptied the mailbox; one command is delivered once.
        EXPECT_EQ(menu_has_command(host), 0);
    }
    /* "COMMAND_EXIT" is no command: the member stays, the routes decide */
    AdhocValue v = text("COMMAND_EXIT");
    adhoc_set_member(host->vm, work, "selectedCommand", &v);
    // The -1 comes from the routes, where the sequence foo is unknown. This shows that a text
    // which is no command falls through to them.
    EXPECT_EQ(finish(&route), -1);
    EXPECT_TRUE(saw_script_line("sequence 'foo' is not implemented"));
    EXPECT_EQ(as_text(member(work, "selectedCommand")), "COMMAND_EXIT");
    EXPECT_EQ(menu_has_command(host), 0);
    /* a number in the member is no command either */
    v = integer(4);
    adhoc_set_member(host->vm, work, "selectedCommand", &v);
    EXPECT_EQ(finish(&route), -1);

    menu_post_command(host, std::string(40, 'C').c_str());
    char command[64];
    EXPECT_EQ(menu_take_command(host, command, sizeof command), 1);
    // Of 40 characters 31 are kept, although the buffer given here has room for 63, so the cut
    // happens when the command is posted.
    EXPECT_EQ(std::string(command), std::string(31, 'C'));
    // A null host and a null command are both ignored and leave the mailbox empty.
    menu_post_command(nullptr, "COMMAND_START");
    menu_post_command(host, nullptr);
    EXPECT_EQ(menu_has_command(host), 0);
}

TEST_F(MenuFinishTest, DemoCycleOverThreeReplays)
{
    demos.names = {"demo/r1.rpl", "demo/r2.rpl", "demo/r3.rpl"};
    add_pages("arcade", "ArcadeProject", {"TopRoot"});
    add_pages("boot", "BootProject", {"MovieRoot"});
    ASSERT_NE(open("arcade"), nullptr);
    menu_start_page(host, page("TopRoot"));
    set("next_sequence", "autodemo");
    std::string route;
    AdhocValue out;
    // Called directly and not through the finish helper, which would take a waiting route before
    // the loop below could record it.
    ASSERT_EQ(context_call("finish", {}, &out), 0);

    /* each demo: the replay the main loop takes, or the movie page */
    std::vector<std::string> played;
    // The eight rounds are only a limit against a cycle that never ends; five entries are
    // expected.
    for (int i = 0; i < 8; i++) {
        char buffer[64] = "";
        // A replay is looked for before a route. With the default demo_movie_interval of 3 the
        // third demo is the movie page, so the order is r1, r2, movie, r3, and then the page where
        // the cycle began.
        if (menu_take_demo_replay(buffer, sizeof buffer))
            played.push_back(buffer);
        else if (menu_take_route(host, buffer, sizeof buffer))
            played.push_back(buffer);
        else
            break;
        if (!menu_demo_counting_movies())
            break;
        // Ending a demo is what moves the cycle on to its next replay or route.
        menu_end_movie(host, 0);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"demo/r1.rpl", "demo/r2.rpl", "boot:MovieRoot", "demo/r3.rpl",
                                                "arcade:TopRoot"}));
    EXPECT_EQ(menu_demo_counting_movies(), 0);

    /* the next cycle keeps the countdown and the list cursor: it wraps */
    ASSERT_EQ(context_call("finish", {}, &out), 0);
    char buffer[64] = "";
    EXPECT_EQ(menu_take_demo_replay(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "demo/r1.rpl");

    /* skipped on the movie page of the boot project: the cycle ends */
    MenuHost *arcade = host;
    host = nullptr;
    open("boot");
    menu_start_page(host, page("MovieRoot"));
    menu_mark_demo_interrupted();
    set("next_sequence", "menu");
    EXPECT_EQ(finish(&route), 0);
    // The cycle remembers where it began across hosts: boot's finish leads back to the arcade
    // page, not to a menu project of its own.
    EXPECT_EQ(route, "arcade:TopRoot");
    EXPECT_EQ(menu_demo_counting_movies(), 0);
    menu_close(arcade);

    /* an empty list ends the cycle at once */
    demos.names.clear();
    menu_load_game_options(nullptr);
    set("next_sequence", "autodemo");
    AdhocValue zero = integer(0);
    // The interval is set to zero along with the empty list. What is left is a single visit to the
    // movie page with no cycle counting behind it.
    adhoc_set_member(host->vm, path({"main", "game", "option"}), "demo_movie_interval", &zero);
    EXPECT_EQ(finish(&route), 0);
    EXPECT_EQ(route, "boot:MovieRoot");
    EXPECT_EQ(menu_demo_counting_movies(), 0);
}

TEST_F(MenuFinishTest, ResetMovieCountAndTheCareerEntry)
{
    FixtureMenuProject p;
    p.name = "arcade";
    p.layout_name = "ArcadeProject";
    p.pages = {{"TopRoot", layout_children({layout_widget("Composite", "VXmode")}), {}}};
    p.script = "unit main [] {\n" + fixture_listing_store({"ran"}, "INT_CONST 1") + "}\n";
    add(p);
    ASSERT_NE(open("arcade"), nullptr);
    menu_start_page(host, page("TopRoot"));

    // Both counters get nonzero values first, the host's countdown and the script's movie_count,
    // so that the zeros below can only come from the native.
    menu_demo_state()->countdown = 2;
    AdhocObject *demonstration = path({"main", "game", "demonstration"});
    AdhocValue five = integer(5);
    adhoc_set_member(host->vm, demonstration, "movie_count", &five);
    ASSERT_EQ(call(demonstration, "resetMovieCount", {}), 0);
    EXPECT_EQ(menu_demo_state()->countdown, 0);
    EXPECT_EQ(member(demonstration, "movie_count").payload.i, 0);

    UiWidget *entry = ui_find_child(root("TopRoot"), "VXmode");
    ASSERT_NE(entry, nullptr);
    AdhocValue out;
    // The project's script only stores ran, so the onActivate answering here was given to the
    // widget by the host and not by a script.
    ASSERT_EQ(call(menu_widget_object(host, entry), "onActivate", {}, &out), 0);
    EXPECT_EQ(out.payload.i, 2);
    char route[64];
    EXPECT_EQ(menu_take_route(host, route, sizeof route), 1);
    // The hooks from SetUp have no current_slot, so there is no profile to continue with. The
    // entry goes to the save project and asks for a profile to be chosen.
    EXPECT_STREQ(route, "save");
    EXPECT_EQ(menu_take_profile_select_request(host), 1);

    MenuGameHooks hooks = {};
    // With a slot reported the same activation leads straight to vxmode and raises no request. The
    // earlier request was taken above, so a leftover cannot hide a new one.
    hooks.current_slot = [](void *) { return (int32_t)3; };
    menu_set_game_hooks(&hooks);
    ASSERT_EQ(call(menu_widget_object(host, entry), "onActivate", {}, &out), 0);
    EXPECT_EQ(menu_take_route(host, route, sizeof route), 1);
    EXPECT_STREQ(route, "vxmode");
    EXPECT_EQ(menu_take_profile_select_request(host), 0);
}
