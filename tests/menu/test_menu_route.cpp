/*
 * Routes between projects over fixture-volume hosts: the trace line, the
 * loading fade of heavy switches (and only a fade the route began ends
 * on failure), the arcade's take-over on the return from a quick-race
 * selector, start pages by root name and the Save Games page, refused
 * routes, and the Photo Outing check through the confirmation.
 */
#include "tests/menu/menu_front_support.h"

namespace {

// Collects the names of the game hooks in the order they fire, so a test can compare the whole
// sequence at once.
struct TakeOverLog {
    std::vector<std::string> calls;
};
// The hooks are lambdas without captures and cannot reach the fixture, so they find the running
// test's log through this pointer, which SetUp sets.
TakeOverLog *g_log;

class MenuRouteTest : public MenuFrontTest {
  public:
    // One slot per project, filled by the routes; the tests expect arcade in 0, option in 3 and
    // quick-tt in 9. The fixture closes whatever is left here.
    MenuHost *hosts[MENU_PROJECT_COUNT] = {};
    // Points at one of the hosts above and is never closed on its own.
    MenuHost *current = nullptr;
    int32_t index = -1;
    TakeOverLog log;

    void SetUp() override
    {
        MenuFrontTest::SetUp();
        g_log = &log;
        MenuGameHooks hooks = {};
        // The fixture keeps no pointer to this one-byte block, so its release is left to the
        // caller.
        hooks.snapshot_game = [](void *, AdhocContext *, AdhocObject *, uint8_t **bytes, size_t *size) {
            g_log->calls.push_back("snapshot");
            *bytes = (uint8_t *)malloc(1);
            *size = 1;
            return 1;
        };
        hooks.replace_game = [](void *, AdhocContext *, AdhocObject *, const void *, size_t) {
            g_log->calls.push_back("replace");
            return 1;
        };
        menu_set_game_hooks(&hooks);
        // The step is in nanoseconds: 20000000 ns are 20 ms.
        clock.step = 20000000; /* the page pause runs frames of 20 ms */
        for (const char *name : {"option", "quick-tt"})
            add_pages(name, "", {"TopRoot", "OtherRoot"});
        add_pages("arcade", "ArcadeProject", {"TopRoot", "OtherRoot"});
        add_pages("vxmode", "VXmodeProject", {"TopRoot", "HomeRoot"});
        // "LoadRoot" stands twice on purpose, as pages 1 and 3, so that a test can tell the first
        // from the last. "logger" and "quick-event" get no pages at all, which makes them the
        // projects the disc lacks.
        add_pages("boot", "BootProject", {"TitleRoot", "LoadRoot", "OtherRoot", "LoadRoot"});
        add_pages("photo_shoot", "PhotoShootProject", {"ShootRoot"});
        open_disc();
    }
    void TearDown() override
    {
        // The reference makes the null land in the array itself. Slots no route has filled are
        // still null here.
        for (MenuHost *&h : hosts) {
            menu_close(h);
            h = nullptr;
        }
        fixture_set_env("KIVO_MENU_TRACE", nullptr);
        // The hooks write through g_log into this fixture's log, so they must be gone before the
        // fixture is destroyed.
        menu_set_game_hooks(nullptr);
        MenuFrontTest::TearDown();
    }

    // Runs one route on the fixture's state and returns its result: 1 when the switch happened, 0
    // when it was refused or failed.
    int route(const char *text, std::string *out = nullptr, std::string *err = nullptr)
    {
        // The route gets a writable copy. 128 bytes hold the longest text used here, 64
        // characters; a longer one would be cut.
        char buffer[128];
        snprintf(buffer, sizeof buffer, "%s", text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int rc = menu_route_project(disc, hosts, &current, &index, buffer);
        // Both captures end on every call, even when nobody wants the text, because googletest
        // allows only one capture per stream at a time.
        std::string o = testing::internal::GetCapturedStdout(), e = testing::internal::GetCapturedStderr();
        if (out)
            *out = o;
        if (err)
            *err = e;
        return rc;
    }

    // Gives the first page of that name, or -1. For the boot project's "LoadRoot" that is 1, so
    // the Save Games page has to be checked by number.
    int32_t page_of(MenuHost *h, const char *name)
    {
        for (int32_t i = 0; i < ui_page_count(h->ui); i++)
            if (std::string(ui_page_name(h->ui, i)) == name)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(MenuRouteTest, LightAndHeavySwitchesAndTheArcadeTakeOver)
{
    fixture_set_env("KIVO_MENU_TRACE", "1");
    std::string out;
    ASSERT_EQ(route("arcade", &out), 1);
    MenuHost *arcade = hosts[0];
    ASSERT_NE(arcade, nullptr);
    EXPECT_EQ(current, arcade);
    EXPECT_EQ(index, 0);

    int fade_began = 0;
    // A fade can begin and end within one route, so it is sampled during the sleeps; the |= keeps
    // a single sighting until the flag is reset.
    clock.on_sleep = [&fade_began]() { fade_began |= loading_fade_state() != 0; };
    ASSERT_EQ(route("option", &out), 1);
    EXPECT_EQ(out, "project route: arcade -> option\n");
    EXPECT_EQ(fade_began, 0);
    EXPECT_EQ(loading_fade_state(), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(hosts[0], arcade) << "hosts stay in their slots";
    EXPECT_EQ(current, hosts[3]);

    // Back to the arcade first, so that the next switch starts there and its trace line reads
    // "arcade -> quick-tt".
    ASSERT_EQ(route("arcade", &out), 1);
    ASSERT_EQ(route("quick-tt", &out), 1);
    EXPECT_EQ(out, "project route: arcade -> quick-tt\n");
    EXPECT_NE(fade_began, 0);
    EXPECT_NE(loading_fade_state(), 1) << "the route ended its fade";
    EXPECT_EQ(index, 9);

    /* the return: a fresh arcade host in slot 0, the old one closed */
    fade_began = 0;
    // Drops whatever earlier routes logged; the comparison below is for this return alone.
    log.calls.clear();
    ASSERT_EQ(route("arcade", &out), 1);
    EXPECT_EQ(out, "project route: quick-tt -> arcade\n");
    EXPECT_NE(fade_began, 0);
    // The old pointer is no use for comparison: its host is closed, and a new one may get the same
    // address.
    EXPECT_NE(hosts[0], nullptr);
    EXPECT_EQ(current, hosts[0]);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"snapshot", "replace"}));
    EXPECT_EQ(menu_get_current_page(hosts[0]), page_of(hosts[0], "TopRoot"));
    // The callback holds a reference to a local of this test, so it is removed before that local
    // goes away.
    clock.on_sleep = nullptr;
}

TEST_F(MenuRouteTest, StartPagesAndRefusedRoutes)
{
    ASSERT_EQ(route("vxmode:HomeRoot"), 1);
    EXPECT_EQ(menu_get_current_page(current), page_of(current, "HomeRoot"));
    ASSERT_EQ(route("arcade"), 1);
    // An unknown root does not refuse the route: the switch succeeds and the host shows the page
    // it was left on.
    ASSERT_EQ(route("vxmode:NoSuchRoot"), 1);
    EXPECT_EQ(menu_get_current_page(current), page_of(current, "HomeRoot")) << "its current page";
    /* "save" first opens on the Save Games page, the boot project's last
     * "LoadRoot"; later on the page it was left on */
    ASSERT_EQ(route("save"), 1);
    // Counted from SetUp's list: TitleRoot 0, LoadRoot 1, OtherRoot 2, LoadRoot 3.
    EXPECT_EQ(menu_get_current_page(current), 3);
    ASSERT_EQ(route("arcade"), 1);
    ASSERT_EQ(route("save"), 1);
    EXPECT_EQ(menu_get_current_page(current), 3);
    ASSERT_EQ(route("save:OtherRoot"), 1);
    EXPECT_EQ(menu_get_current_page(current), 2);
    ASSERT_EQ(route("arcade"), 1);

    MenuHost *before = current;
    std::string err;
    // The project name is the text before the colon, so ":" and ":HomeRoot" both report an empty
    // name.
    const struct {
        std::string text, line;
    } refused[] = {
        {"foo", "menu: unsupported project 'foo'\n"},
        {"", "menu: unsupported project ''\n"},
        {":", "menu: unsupported project ''\n"},
        {":HomeRoot", "menu: unsupported project ''\n"},
        {std::string(64, 'a'), "menu: unsupported project '" + std::string(64, 'a') + "'\n"},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(route(c.text.c_str(), nullptr, &err), 0) << c.text;
        EXPECT_EQ(err, c.line);
        EXPECT_EQ(current, before);
    }
    /* the requests: 63 characters are kept, 64 ignored */
    menu_request_route(current, std::string(64, 'r').c_str());
    char buffer[80];
    EXPECT_EQ(menu_take_route(current, buffer, sizeof buffer), 0);
    menu_request_route(current, std::string(63, 'r').c_str());
    EXPECT_EQ(menu_take_route(current, buffer, sizeof buffer), 1);
    EXPECT_EQ(strlen(buffer), 63u);

    /* a project the disc lacks: the route stops, a fade it did not begin
     * keeps running */
    loading_fade_free(); /* the fade of the career switch above is done */
    loading_fade_begin();
    ASSERT_EQ(loading_fade_state(), 1);
    EXPECT_EQ(route("logger", nullptr, &err), 0);
    EXPECT_EQ(current, before);
    EXPECT_EQ(loading_fade_state(), 1);
    // Clears the test's own fade, so that the next route has to begin one itself.
    loading_fade_end();
    loading_fade_free();
    /* a heavy one it began is ended */
    EXPECT_EQ(route("quick-event", nullptr, &err), 0);
    EXPECT_NE(loading_fade_state(), 1);
}

/* With a car, Photo Outing's scene loads for the photo project's host,
 * the host routed from naming the riding car; a failed load stays. */
TEST_F(MenuRouteTest, PhotoOutingLoadsTheSceneWithTheGarageHost)
{
    ASSERT_EQ(route("vxmode"), 1);
    MenuHost *garage = current;
    AdhocValue v;
    // Both members are set before routing, since the course and car passed to the scene hook come
    // from the garage host's game object.
    adhoc_make_string(&v, menu_get_script_machine(garage), "ss_park");
    adhoc_set_member(menu_get_script_machine(garage), menu_game_object(garage), "course_code", &v);
    adhoc_make_string(&v, menu_get_script_machine(garage), "arcade_car");
    adhoc_set_member(menu_get_script_machine(garage), menu_game_object(garage), "car_code", &v);
    // Statics can be used by a lambda without captures; they outlive the test, hence the clear
    // before use.
    static std::vector<std::string> g_loads;
    static int g_answer;
    g_loads.clear();
    MenuShowroomHooks hooks = {};
    hooks.load_photo_scene = [](void *, MenuHost *host, MenuHost *from, const char *course, const char *car,
                                int32_t) {
        g_loads.push_back(std::string(menu_get_project_name(host)) + " from " + menu_get_project_name(from) + ": " +
                          course + " / " + car);
        return g_answer;
    };
    menu_set_showroom_hooks(&hooks);
    // The failure comes first: it leaves the garage current, so the second try starts from the
    // same host.
    g_answer = 0;
    std::string err;
    EXPECT_EQ(route("photo_shoot", nullptr, &err), 0);
    EXPECT_NE(err.find("Photo Outing: scene/car load failed: ss_park / arcade_car\n"), std::string::npos) << err;
    EXPECT_EQ(current, garage);
    g_answer = 1;
    EXPECT_EQ(route("photo_shoot"), 1);
    // The hook logs before it answers, so the failed load is listed too.
    EXPECT_EQ(g_loads, (std::vector<std::string>{"photo_shoot from vxmode: ss_park / arcade_car",
                                                 "photo_shoot from vxmode: ss_park / arcade_car"}));
    EXPECT_NE(current, garage);
    menu_set_showroom_hooks(nullptr);
}

TEST_F(MenuRouteTest, PhotoOutingNeedsAGarageCar)
{
    ASSERT_EQ(route("vxmode"), 1);
    static std::vector<std::string> g_asked;
    g_asked.clear();
    // Unlike the test before, no car is set. The hook answers 1, yet the route still returns 0:
    // confirming the message does not let the player in.
    menu_set_dialog_hook(current, [](MenuHost *, const char *title, const char *message, int32_t, const char *a,
                                     const char *b) {
        g_asked.push_back(std::string(title) + "|" + message + "|" + a + "|" + b);
        return 1;
    });
    MenuHost *before = current;
    EXPECT_EQ(route("photo_shoot"), 0);
    EXPECT_EQ(g_asked, (std::vector<std::string>{
                           "Photo Outing|Choose a car in your garage before entering Photo Outing.|OK|Cancel"}));
    EXPECT_EQ(current, before);
    EXPECT_EQ(menu_confirm(current, "t", "m"), 1);
    plat_set_dialog_answer(0);
    // Without a host there is no dialog hook to ask, and the result follows the platform dialog's
    // preset answer.
    EXPECT_EQ(menu_confirm(nullptr, "t", "m"), 0);
    plat_set_dialog_answer(1);
    EXPECT_EQ(menu_confirm(nullptr, "t", "m"), 1);
}
