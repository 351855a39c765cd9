/*
 * The flow interface: the sequence readers over `main.game`, the career
 * event record, the requests and their mailboxes, the returns from races
 * and the lab, and the flow members carried from host to host.
 */
#include "menu_test_support.h"

#include "platform/host/host.h"

#include <cstring>
#include <fstream>

namespace {

// Game options, the hook tables and the return project are set through calls that take no host, so
// they outlive any one host and would leak from test to test. The fixture resets them around each
// test, while `set` and `get` reach the string members of `main.game`, which is where most of the
// flow state checked below is kept.
class MenuFlowTest : public MenuTest {
  public:
    void SetUp() override
    {
        MenuTest::SetUp();
        menu_load_game_options(nullptr);
    }
    void TearDown() override
    {
        // The tests install hook tables that are locals of their bodies, and one hook writes to a
        // local vector through a static pointer. Nothing may call them once the body has returned,
        // so the hooks are dropped here, before the base fixture is torn down.
        menu_set_game_hooks(nullptr);
        menu_set_race_hooks(nullptr);
        menu_load_game_options(nullptr);
        menu_set_labo_return_project(nullptr);
        MenuTest::TearDown();
    }

    void set(const char *name, const char *value, MenuHost *h = nullptr)
    {
        // Without a host argument the helper works on the fixture's `host`, which changes when a
        // test opens another project. Tests that keep a second host must pass it.
        h = h ? h : host;
        AdhocValue v;
        // The string is made in the vm of the host that receives it, so value and member belong to
        // the same vm.
        adhoc_make_string(&v, h->vm, value);
        adhoc_set_member(h->vm, menu_game_object(h), name, &v);
    }

    std::string get(const char *name, MenuHost *h = nullptr)
    {
        h = h ? h : host;
        AdhocValue v;
        // Two marker texts keep a missing member apart from one that holds something other than a
        // string, so a failed comparison shows which of the two happened.
        if (!adhoc_get_member(h->vm, menu_game_object(h), name, &v))
            return "<absent>";
        const char *text = adhoc_string_chars(&v);
        return text ? text : "<not a string>";
    }
};

} // namespace

// The five readers depend on the text of `next_sequence`. The drive reader answers with a number
// from 1 to 4 and the others with 0 or 1. Matching is case sensitive: "practice" gives 2 but
// "Practice" gives 0.
TEST_F(MenuFlowTest, SequenceReadersAndRequests)
{
    add_pages("vxmode", "VXmodeProject", {"HomeRoot"});
    ASSERT_NE(open("vxmode"), nullptr);
    const struct {
        const char *sequence;
        int drive, license, mission, split, time_trial;
    } sequences[] = {
        {"freerun", 1, 0, 0, 0, 0},     {"practice", 2, 0, 0, 0, 0},    {"photo_drive", 3, 0, 0, 0, 0},
        {"machinetest", 4, 0, 0, 0, 0}, {"license", 0, 1, 0, 0, 0},     {"mission", 0, 0, 1, 0, 0},
        {"split_battle", 0, 0, 0, 1, 0}, {"time_trial", 0, 0, 0, 0, 1}, {"Practice", 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
    };
    // Every row asks all five readers, so it also proves that a sequence is claimed by no more
    // than one of them.
    for (const auto &c : sequences) {
        set("next_sequence", c.sequence);
        EXPECT_EQ(menu_is_drive_sequence(host), c.drive) << c.sequence;
        EXPECT_EQ(menu_is_license_sequence(host), c.license) << c.sequence;
        EXPECT_EQ(menu_is_mission_sequence(host), c.mission) << c.sequence;
        EXPECT_EQ(menu_is_split_battle_sequence(host), c.split) << c.sequence;
        EXPECT_EQ(menu_is_time_trial_sequence(host), c.time_trial) << c.sequence;
    }
    AdhocValue number;
    // An integer is not taken for a sequence name, even 1, the number the drive reader itself
    // gives for "freerun".
    adhoc_make_int(&number, 1);
    adhoc_set_member(host->vm, menu_game_object(host), "next_sequence", &number);
    EXPECT_EQ(menu_is_drive_sequence(host), 0);
    EXPECT_EQ(menu_is_drive_sequence(nullptr), 0);

    /* "practice" has no drive request; without RACE tables neither has
     * "photo_drive" */
    uint8_t row[DB_RACE_ROW_SIZE];
    set("next_sequence", "practice");
    EXPECT_EQ(menu_get_drive_request(host, row), 0);
    set("next_sequence", "photo_drive");
    EXPECT_EQ(menu_get_drive_request(host, row), 0);

    // Both kinds of request write their code here, so there is room for 31 characters and the
    // terminator.
    char code[32];
    const struct {
        const char *code;
        int ok;
    } missions[] = {{"l0m1234", 1}, {"l0m123", 0}, {"l0m12345", 0}, {"l0a1234", 0}, {"l0m12a4", 0}, {"", 0}};
    set("next_sequence", "mission");
    // A mission code is "l0m" and exactly four digits. The refused rows have three digits, five
    // digits, another third letter, a letter among the digits, and no text. The buffer is shared
    // by the rows, so after "l0m1234" is accepted the next row also shows that a refusal empties
    // it.
    for (const auto &m : missions) {
        set("race_code", m.code);
        EXPECT_EQ(menu_get_mission_request(host, code), m.ok) << m.code;
        EXPECT_STREQ(code, m.ok ? m.code : "") << m.code;
    }
    set("next_sequence", "license");
    set("race_code", "L0A01");
    EXPECT_EQ(menu_get_license_request(host, code), 0) << "no licence index: no licence test";
    MenuRaceHooks race = {};
    // The hook knows a single id and answers -1 for the rest. "L0A01", refused a moment ago
    // without the hook, now passes, and "L0A02" is refused because its index is negative.
    race.licence_index = [](void *, const char *id) { return std::string(id) == "L0A01" ? 3 : -1; };
    menu_set_race_hooks(&race);
    EXPECT_EQ(menu_get_license_request(host, code), 1);
    EXPECT_STREQ(code, "L0A01");
    set("race_code", "L0A02");
    EXPECT_EQ(menu_get_license_request(host, code), 0);
    set("race_code", std::string(32, 'L').c_str());
    // This label fails on two counts: the hook does not know it, and its 32 characters with a
    // terminator would need 33 bytes.
    EXPECT_EQ(menu_get_license_request(host, code), 0);

    // A request writes the sequence and the code and also raises the start flag. Taking the start
    // clears the flag, so the second take answers 0.
    menu_request_mission(host, "l0m0001");
    EXPECT_EQ(get("next_sequence"), "mission");
    EXPECT_EQ(get("race_code"), "l0m0001");
    EXPECT_EQ(menu_take_sequence_start(host), 1);
    EXPECT_EQ(menu_take_sequence_start(host), 0);
    menu_request_mission(host, "l0m0001");
    // Clearing has to drop a start that is still pending, or the abandoned mission would begin at
    // the next take. It also empties the sequence and records the given project as the last one.
    menu_clear_sequence(host, "arcade");
    EXPECT_EQ(menu_take_sequence_start(host), 0);
    EXPECT_EQ(get("next_sequence"), "");
    EXPECT_EQ(get("last_menu_project"), "arcade");
}

// A career event reads only when the sequence, the race label and the equipped car are all good.
// The cases spoil one of them at a time and check the message as well as the cleared output.
TEST_F(MenuFlowTest, CareerEventRecord)
{
    add_pages("vxmode", "VXmodeProject", {"HomeRoot"});
    ASSERT_NE(open("vxmode"), nullptr);
    MenuGameHooks hooks = {};
    // The hook fills the whole record with 0x11 before it decides, even when it then reports
    // failure. The first byte of `event.car` therefore shows whether a failed read left car data
    // behind.
    hooks.read_full_car = [](void *, AdhocContext *, AdhocObject *car, FullCarRecord *out) {
        memset(out, 0x11, sizeof *out);
        return std::string(adhoc_object_name(car)) == "good" ? 1 : 0;
    };
    menu_set_game_hooks(&hooks);
    // The car handed to the hook is the `riding_car` member of the garage object, and its object
    // name, "good" or "bad", selects the hook's answer.
    AdhocObject *garage = menu_member_object(host->vm, menu_game_object(host), "garage");
    AdhocValue car;
    adhoc_make_object_value(&car, adhoc_new_object(host->vm, "good", nullptr, nullptr, nullptr));
    adhoc_set_member(host->vm, garage, "riding_car", &car);

    MenuCareerEvent event;
    char error[128];
    // A label of 31 characters is the longest that reads; 32 and none at all share one message.
    // The "menu" row has a valid label, so its refusal comes from the sequence alone.
    const struct {
        const char *sequence;
        std::string code;
        const char *error; /* "" when it reads */
        int championship;
    } cases[] = {
        {"championship", "gt_cup_1", "", 1},
        {"solo_event", std::string(31, 'r'), "", 0},
        {"solo_event", std::string(32, 'r'), "cannot read career event request: missing or oversized race label", 0},
        {"solo_event", "", "cannot read career event request: missing or oversized race label", 0},
        {"menu", "gt_cup_1", "cannot read career event request: not a career event sequence", 0},
    };
    // `event` and `error` are reused from row to row. The 32-character row follows a successful
    // one, so it must find the old label and car wiped and not merely unset.
    for (const auto &c : cases) {
        set("next_sequence", c.sequence);
        set("race_code", c.code.c_str());
        int ok = menu_read_career_event(host, &event, error, sizeof error);
        EXPECT_EQ(ok, c.error[0] == 0) << c.code;
        EXPECT_STREQ(error, c.error) << c.code;
        EXPECT_EQ(std::string(event.label), ok ? c.code : "");
        EXPECT_EQ(event.championship, c.championship);
        EXPECT_EQ(((uint8_t *)&event.car)[0], ok ? 0x11 : 0);
    }
    set("next_sequence", "solo_event");
    // The last row left the valid label "gt_cup_1" in `race_code`, and the sequence has just been
    // made valid again, so the car is the one thing that can fail here.
    adhoc_make_object_value(&car, adhoc_new_object(host->vm, "bad", nullptr, nullptr, nullptr));
    adhoc_set_member(host->vm, garage, "riding_car", &car);
    EXPECT_EQ(menu_read_career_event(host, &event, error, sizeof error), 0);
    EXPECT_STREQ(error, "cannot read career event request: equipped garage car has no complete original body");
    EXPECT_EQ(((uint8_t *)&event.car)[0], 0) << "zeroed again";
    EXPECT_EQ(menu_read_career_event(nullptr, &event, error, sizeof error), 0);
    EXPECT_STREQ(error, "cannot read career event request: missing menu or output");
}

// Taking a sequence start has side effects: it writes the options file and pulls the game state
// from the vm. Neither happens for a split battle, and the quick project writes no options file.
TEST_F(MenuFlowTest, SequenceStartWritesTheOptionsOutsideSplitBattle)
{
    std::vector<int32_t> pulls;
    // The hook lambda captures nothing, so it reaches this run's vector through a static pointer,
    // which is set before the hook is installed.
    static std::vector<int32_t> *g_pulls;
    g_pulls = &pulls;
    MenuGameHooks hooks = {};
    hooks.pull_game_from_vm = [](void *, AdhocContext *, AdhocObject *, int32_t flags) {
        g_pulls->push_back(flags);
        return 1;
    };
    menu_set_game_hooks(&hooks);
    add_pages("arcade", "ArcadeProject", {"TopRoot"});
    add_pages("quick-tt", "QuickProject", {"TopRoot"});
    ASSERT_NE(open("arcade"), nullptr);
    std::string options = dir.path() + "/options.txt";
    // The file does not exist yet. The call is made for its path, where the later start is
    // expected to write.
    menu_load_game_options(options.c_str());

    set("next_sequence", "split_battle");
    // The flag is raised by hand, since no request call is made for this sequence. The start is
    // still reported as 1, although nothing is saved or pulled.
    host->sequence_start = 1;
    EXPECT_EQ(menu_take_sequence_start(host), 1);
    EXPECT_FALSE(plat_folder_exists(options.c_str()) || std::ifstream(options).good());
    EXPECT_TRUE(pulls.empty());
    set("next_sequence", "single_race");
    host->sequence_start = 1;
    EXPECT_EQ(menu_take_sequence_start(host), 1);
    EXPECT_TRUE(std::ifstream(options).good());
    // Exactly one pull, with flags 1, so the split battle start before it added none.
    EXPECT_EQ(pulls, (std::vector<int32_t>{1}));

    ASSERT_NE(open("quick-tt"), nullptr);
    // The earlier start left this file behind. It is removed so that finding it again could only
    // be the work of the quick project's start.
    remove(options.c_str());
    set("next_sequence", "single_race");
    host->sequence_start = 1;
    EXPECT_EQ(menu_take_sequence_start(host), 1);
    EXPECT_FALSE(std::ifstream(options).good());
}

// Coming back from a race or the lab must leave no trace of the pages that were open, and must
// leave the members that say where the menu goes next. The second half covers the one-shot
// mailboxes, which give up their content once.
TEST_F(MenuFlowTest, ReturnsFromRacesAndTheLab)
{
    std::string script = "unit main [] {\n" +
                         fixture_listing_module({"LicenseProject"},
                                                fixture_listing_function("onLoad", {"context"},
                                                                         fixture_listing_store({"loaded"}, "INT_CONST 1"))) +
                         "}\n";
    add_pages("quick-license", "LicenseProject", {"ARoot", "BRoot"}, script);
    ASSERT_NE(open("quick-license"), nullptr);
    menu_start_page(host, page("ARoot"));
    // The second page is requested and then applied to bring the depth above zero. Without that,
    // the reset to zero below would prove nothing.
    menu_request_start_page(host, page("BRoot"));
    menu_apply_pending(host);
    ASSERT_GT(menu_get_page_depth(host), 0);
    // The return unwinds the page stack, clears the entered mark of every page and stores the
    // given code. Both project members then name "vxmode", although the open project is
    // "quick-license".
    menu_return_to_menu(host, "L0A01");
    EXPECT_EQ(menu_get_page_depth(host), 0);
    for (int32_t i = 0; i < host->page_count; i++)
        EXPECT_EQ(host->page_entered[i], 0);
    EXPECT_EQ(get("race_code"), "L0A01");
    EXPECT_EQ(get("major_menu_project"), "vxmode");
    EXPECT_EQ(get("next_sequence"), "menu");
    EXPECT_EQ(get("next_menu_project"), "vxmode");

    const struct {
        const char *name, *arg;
        int theater;
    } pages[] = {{"PhotoRoot", "", 0}, {"ReplayTheaterRoot", "ReplayTheaterRoot", 1},
                 {"MODE_SAVE_FULL_REPLAY", "MODE_SAVE_FULL_REPLAY", 0}};
    // All three names are accepted, but "PhotoRoot" leaves the argument empty while the other two
    // pass on their own name. Only "ReplayTheaterRoot" counts as a theater return.
    for (const auto &p : pages) {
        menu_start_page(host, page("ARoot"));
        EXPECT_EQ(menu_set_return_page(host, p.name), 1) << p.name;
        EXPECT_EQ(get("next_menu_arg"), p.arg);
        EXPECT_EQ(menu_is_replay_theater_return(host), p.theater);
        EXPECT_EQ(menu_get_page_depth(host), 0);
    }

    // -1 means that no project is waiting. Taking the 9 puts the mailbox back to -1.
    EXPECT_EQ(menu_take_return_project(), -1);
    menu_set_return_project(9);
    EXPECT_EQ(menu_take_return_project(), 9);
    EXPECT_EQ(menu_take_return_project(), -1);

    char buffer[64];
    // Several mailboxes are filled at once to show that each take clears its own and leaves the
    // others: after the quit request is taken, the new career request and the return page are
    // still there.
    host->quit_request = host->new_career_request = 1;
    snprintf(host->return_page, sizeof host->return_page, "PhotoRoot");
    EXPECT_EQ(menu_take_quit_request(host), 1);
    EXPECT_EQ(menu_take_quit_request(host), 0);
    EXPECT_EQ(menu_take_profile_select_request(host), 0);
    EXPECT_EQ(menu_take_new_career_request(host), 1);
    EXPECT_EQ(menu_take_return_page(host, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "PhotoRoot");
    EXPECT_EQ(menu_take_return_page(host, buffer, sizeof buffer), 0);
    EXPECT_EQ(menu_take_demo_replay(buffer, sizeof buffer), 0);
    EXPECT_EQ(menu_take_bestlap_request(buffer, sizeof buffer), 0);
    EXPECT_EQ(menu_take_bestlap_entry(buffer, sizeof buffer), 0);
    EXPECT_EQ(menu_take_quit_request(nullptr), 0);
}

// Entering and leaving settings answer 0 while another project is open. In the settings project,
// entering succeeds and sets the sequence to "menu", and an error in the script's `onUnload` turns
// leaving into a failure.
TEST_F(MenuFlowTest, SettingsEntryAndExit)
{
    std::string script = "unit main [] {\n" +
                         fixture_listing_module({"SettingProject"},
                                                fixture_listing_function("onLoad", {"context"},
                                                                         fixture_listing_store({"loaded"}, "INT_CONST 1")) +
                                                    fixture_listing_function("onUnload", {"context"},
                                                                             "INT_CONST 1\nTHROW")) +
                         "}\n";
    add_pages("setting", "SettingProject", {"SettingRoot"}, script);
    add_pages("arcade", "ArcadeProject", {"TopRoot"});
    ASSERT_NE(open("arcade"), nullptr);
    EXPECT_EQ(menu_enter_settings(host), 0);
    EXPECT_EQ(menu_leave_settings(host), 0);
    ASSERT_NE(open("setting"), nullptr);
    set("next_sequence", "");
    EXPECT_EQ(menu_enter_settings(host), 1);
    EXPECT_EQ(get("next_sequence"), "menu");
    // Whatever the failing script prints is captured and dropped; the return value alone is
    // checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(menu_leave_settings(host), 0) << "onUnload raised an error";
    testing::internal::GetCapturedStderr();
}

// Three copies between hosts treat a missing source member differently: the slide route keeps the
// target's value, while the race route empties it.
TEST_F(MenuFlowTest, FlowMembersCarriedBetweenHosts)
{
    add_pages("vxmode", "VXmodeProject", {"HomeRoot"});
    add_pages("option", "OptionProject", {"OptionRoot"});
    add_pages("slide", "SlideProject", {"SlideRoot"});
    open_disc();
    char error[256];
    // This host is kept apart from the fixture's `host`, so it stays open while other projects are
    // opened, and the test closes it itself at the end.
    MenuHost *career = menu_open_project_plain(disc, "vxmode", error, sizeof error);
    ASSERT_NE(career, nullptr);
    set("race_code", "gt_cup_1", career);
    set("course_code", "c1", career);
    set("major_menu_project", "vxmode", career);
    set("major_menu_page", "HomeRoot", career);
    set("major_menu_widget", "Garage", career);
    set("next_menu_arg", "album", career);
    AdhocValue number;
    // With an integer here the option route cannot copy a name, so it falls back to the source
    // host's own project, "vxmode".
    adhoc_make_int(&number, 5);
    adhoc_set_member(career->vm, menu_game_object(career), "last_menu_project", &number);

    ASSERT_NE(open("option"), nullptr);
    menu_copy_option_route(host, career);
    EXPECT_EQ(get("major_menu_project"), "vxmode");
    EXPECT_EQ(get("major_menu_page"), "HomeRoot");
    EXPECT_EQ(get("major_menu_widget"), "Garage");
    EXPECT_EQ(get("last_menu_project"), "vxmode") << "not a string: the other host's name";

    ASSERT_NE(open("slide"), nullptr);
    set("next_menu_arg", "kept");
    set("major_menu_widget", "kept");
    // The source now lacks the widget but still has the argument "album". Of the two "kept"
    // values, one must survive the copy and the other must be overwritten.
    adhoc_remove_member(career->vm, menu_game_object(career), "major_menu_widget");
    menu_copy_slide_route(host, career);
    EXPECT_EQ(get("race_code"), "gt_cup_1");
    EXPECT_EQ(get("course_code"), "c1");
    EXPECT_EQ(get("next_menu_arg"), "album");
    EXPECT_EQ(get("major_menu_widget"), "kept");

    // The slide copy has already put "c1" in the target, so the empty text after the race copy
    // shows that an old course is erased and not kept.
    adhoc_remove_member(career->vm, menu_game_object(career), "course_code");
    menu_copy_race_route(host, career);
    EXPECT_EQ(get("course_code"), "");
    // A null source has to be tolerated; the call only needs to return.
    menu_copy_race_route(host, nullptr);
    menu_close(career);
}
