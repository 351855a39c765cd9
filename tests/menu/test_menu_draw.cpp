/*
 * Page drawing read back from the frame: a dialog or popup page over the
 * page beneath, the touch-overlay lines of the boot project, the race
 * backdrop behind a full-screen scene view, the movie of a page beneath,
 * which page counts as showing, the two widget dumps and the career top
 * page's model strip under the pointer.
 */
#include "tests/menu/menu_front_support.h"

#include <sstream>

namespace {

// Fills the whole 640 x 480 page, so a red pixel away from a box shows that this page was drawn.
std::string red_screen(const std::string &name = "red")
{
    return color_face(name, 0, 0, 640, 480, 255, 0, 0);
}

// Members are public because touch_lines(), a free function, drives the fixture through a pointer.
class MenuDrawTest : public MenuFrontTest {
  public:
    // Rewrites the stack directly, bottom page first, so a test can show a combination of pages
    // without navigating to it. An empty list leaves an empty stack.
    void push(const std::vector<std::string> &pages)
    {
        host->page_depth = 0;
        for (const std::string &p : pages)
            host->page_stack[host->page_depth++] = page(p);
    }

    // The pixels are read after the menu has drawn and before the frame ends; at() then refers to
    // this frame.
    void draw_frame(int32_t *drawn = nullptr, int32_t *not_drawn = nullptr)
    {
        video_begin_frame();
        menu_draw(host, drawn, not_drawn);
        read_frame();
        video_end_frame();
    }
};

TEST_F(MenuDrawTest, DialogPagesDrawOverThePageBeneath)
{
    FixtureMenuProject p;
    p.name = "arcade";
    // SaveDialog and Plain have the same layout, and ListPopup differs in the box colour alone, so
    // a different result for the page beneath can come just from the page's name.
    p.pages = {{"Under", geometry(0, 0, 640, 480) + layout_children({red_screen()}), {}},
               {"SaveDialog", geometry(0, 0, 640, 480) + layout_children({color_face("box", 200, 200, 100, 50, 0, 0, 255)}),
                {}},
               {"ListPopup", geometry(0, 0, 640, 480) + layout_children({color_face("box", 200, 200, 100, 50, 0, 255, 0)}),
                {}},
               {"Plain", geometry(0, 0, 640, 480) + layout_children({color_face("box", 200, 200, 100, 50, 0, 0, 255)}),
                {}}};
    add(p);
    ASSERT_NE(open("arcade"), nullptr);
    // The corner pixel (10, 10) lies outside the box and the centre pixel (250, 225) in its
    // middle. Red in the corner means Under was drawn too; with Plain on top it stays 0, although
    // the box leaves most of the screen uncovered.
    const struct {
        std::vector<std::string> stack;
        int corner_red, centre_blue, centre_green;
    } cases[] = {
        {{"Under", "SaveDialog"}, 255, 255, 0},
        {{"Under", "ListPopup"}, 255, 0, 255},
        {{"SaveDialog"}, 0, 255, 0},
        {{"Under", "Plain"}, 0, 255, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stack.back() + " over " + std::to_string(c.stack.size() - 1));
        push(c.stack);
        // Starting at -1 makes the checks for 0 or more prove that both counts were written.
        int32_t drawn = -1, not_drawn = -1;
        draw_frame(&drawn, &not_drawn);
        EXPECT_NEAR(at(10, 10)[0], c.corner_red, 2);
        EXPECT_NEAR(at(250, 225)[2], c.centre_blue, 2);
        EXPECT_NEAR(at(250, 225)[1], c.centre_green, 2);
        EXPECT_GE(drawn, 0);
        EXPECT_GE(not_drawn, 0);
    }
}

/* The touch-overlay lines printed while `pages` are shown in turn. */
std::string touch_lines(MenuDrawTest *t, const std::vector<std::string> &pages)
{
    testing::internal::CaptureStderr();
    for (const std::string &name : pages) {
        t->push({name});
        t->draw_frame();
    }
    // Other output on the error stream is ignored; just lines that begin with the overlay's prefix
    // are kept, in order.
    std::istringstream err(testing::internal::GetCapturedStderr());
    std::string lines, line;
    while (std::getline(err, line))
        if (line.rfind("touch overlay", 0) == 0)
            lines += line + "\n";
    return lines;
}

TEST_F(MenuDrawTest, TouchOverlayLinesOfTheBootProject)
{
    add_pages("boot", "BootProject", {"LoadRoot", "MovieRoot", "Other"});
    ASSERT_NE(open("boot"), nullptr);
    // Six frames give three lines: a page shown twice in a row reports once, Other prints nothing,
    // and LoadRoot reports again when it comes back.
    EXPECT_EQ(touch_lines(this, {"LoadRoot", "LoadRoot", "MovieRoot", "MovieRoot", "Other", "LoadRoot"}),
              "touch overlay: hidden (splash)\ntouch overlay: hidden (cutscene)\n"
              "touch overlay: hidden (splash)\n");
}

TEST_F(MenuDrawTest, TouchOverlayOnlyInTheBootProject)
{
    add_pages("arcade", "ArcadeProject", {"LoadRoot", "MovieRoot"});
    ASSERT_NE(open("arcade"), nullptr);
    // The page names match those of the boot project, so the empty result shows that the project
    // decides as well.
    EXPECT_EQ(touch_lines(this, {"LoadRoot", "MovieRoot"}), "");
}

struct BackdropLog {
    std::vector<float> steps;
    int ready_calls = 0;
};
// The hooks are plain function pointers and cannot capture the test's local log, so they reach it
// through this global. It is set before the hooks are installed and cleared before the log goes
// out of scope.
BackdropLog *g_backdrop;

TEST_F(MenuDrawTest, RaceBackdropOnlyBehindAFullScreenView)
{
    FixtureMenuProject p;
    p.name = "quick-arcade";
    // Full gives its view no rectangle and counts as covering the screen; Part covers a quarter of
    // it and must not start the backdrop.
    p.pages = {{"Full", layout_children({"SceneViewFace { name string {\"scene\"} opacity digit {0.25} }"}), {}},
               {"Part", layout_children({"SceneViewFace { name string {\"scene\"} geometry rectangle {0 0 320 240} }"}),
                {}}};
    add(p);
    ASSERT_NE(open("quick-arcade"), nullptr);
    BackdropLog log;
    g_backdrop = &log;
    MenuRaceHooks race = {};
    race.run_menu_backdrop = [](void *, RaceContext *, float dt) { g_backdrop->steps.push_back(dt); };
    // Clearing to white stands in for the race picture, which makes the darkness of the quad drawn
    // over it measurable. Returning 1 reports the backdrop as ready.
    race.backdrop_ready = [](void *, RaceContext *) {
        g_backdrop->ready_calls++;
        gl.kivo_glClearColor(1, 1, 1, 1);
        gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
        return 1;
    };
    menu_set_race_hooks(&race);

    /* not allowed: the hook draws nothing */
    push({"Full"});
    draw_frame();
    EXPECT_TRUE(log.steps.empty());

    menu_front_state()->backdrop_allowed = 1;
    draw_frame();
    /* white race frame under a black quad of alpha (1 - 0.25) x 255 = 191 */
    EXPECT_EQ(at(320, 240)[0], 255 - 191);
    ASSERT_EQ(log.steps.size(), 1u);
    // The clock has not moved here, yet the first step is a sixtieth of a second. The second step
    // follows the clock: 100,000,000 ns is 0.1 s.
    EXPECT_FLOAT_EQ(log.steps[0], 1.0f / 60.0f);
    clock.now += 100000000;
    draw_frame();
    ASSERT_EQ(log.steps.size(), 2u);
    EXPECT_FLOAT_EQ(log.steps[1], 0.1f);

    push({"Part"});
    draw_frame();
    // Still two steps: the partial view did not advance the race at all.
    EXPECT_EQ(log.steps.size(), 2u);
    // Half a pixel short of 480 already fails the full-screen test and returns 0.
    EXPECT_EQ(menu_draw_race_backdrop(nullptr, 0, 0, 640, 479.5f, 1), 0);
    /* full opacity: no quad */
    EXPECT_EQ(menu_draw_race_backdrop(nullptr, 0, 0, 640, 480, 1), 1);
    g_backdrop = nullptr;
}

struct MovieCall {
    std::string name;
    float x, y, w, h, alpha;
    int32_t interlace, repeat, track;
};
// Filled by record_movie() and cleared before each case, so its size tells whether a movie was
// requested.
std::vector<MovieCall> g_movies;

// Has the signature of the menu's movie callback and plays nothing; it keeps the arguments for the
// checks and returns 1.
int record_movie(void *state, const char *name, float x, float y, float w, float h, float alpha, int32_t interlace,
                 int32_t repeat, int32_t track)
{
    g_movies.push_back({name, x, y, w, h, alpha, interlace, repeat, track});
    return 1;
}

TEST_F(MenuDrawTest, MovieOfThePageBeneath)
{
    auto movie = [](const std::string &name, const std::string &file, const std::string &extra = "") {
        return "MovieFace { name string {\"" + name + "\"} movie_name string {\"" + file + "\"} " + extra + " }";
    };
    FixtureMenuProject p;
    p.name = "vxmode";
    // The movies of A sit one level down in a box, so finding them needs a search through the
    // children. Only m2 sets the playback values that are checked at the end.
    p.pages = {{"A", layout_children({layout_widget("Composite", "box",
                                                    layout_children({movie("m1", "first.pss"), movie("m2", "second.pss",
                                                                                                       "interlace digit {0} repeat digit {2} audio digit {1} audio_track digit {3}")}))}),
                {}},
               {"B", layout_children({movie("m", "b.pss")}), {}},
               {"Hidden", "visible digit {0} " + layout_children({movie("m", "hidden.pss")}), {}},
               {"Top", "", {}},
               {"OwnCar", layout_children({"CarFace { name string {\"car\"} }"}), {}},
               {"OwnMovie", layout_children({movie("m", "own.pss")}), {}}};
    add(p);
    ASSERT_NE(open("vxmode"), nullptr);
    // Hidden is passed over and the search goes on down to A. Top alone has nothing beneath it. A
    // top page with a car or a movie of its own suppresses the movie beneath, so no call is
    // expected there.
    const struct {
        std::vector<std::string> stack;
        const char *movie;
    } cases[] = {
        {{"A", "Top"}, "second.pss"}, /* children from the last to the first */
        {{"A", "B", "Top"}, "b.pss"},  /* the highest page wins */
        {{"B", "A", "Top"}, "second.pss"},
        {{"A", "Hidden", "Top"}, "second.pss"},
        {{"Top"}, nullptr},
        {{"A", "OwnCar"}, nullptr},
        {{"A", "OwnMovie"}, nullptr},
    };
    for (const auto &c : cases) {
        g_movies.clear();
        push(c.stack);
        menu_play_background_movie(host, record_movie, nullptr);
        if (!c.movie) {
            EXPECT_TRUE(g_movies.empty()) << c.stack.back();
            continue;
        }
        ASSERT_EQ(g_movies.size(), 1u);
        EXPECT_EQ(g_movies[0].name, c.movie);
        EXPECT_EQ(g_movies[0].w, 640.0f);
        // The movie is requested at 448 lines, not at the 480 of the page.
        EXPECT_EQ(g_movies[0].h, 448.0f);
        EXPECT_EQ(g_movies[0].alpha, 1.0f);
    }
    push({"A", "Top"});
    g_movies.clear();
    menu_play_background_movie(host, record_movie, nullptr);
    EXPECT_EQ(g_movies[0].interlace, 0);
    EXPECT_EQ(g_movies[0].repeat, 2);
    // The track comes from audio_track, which is 3, and not from audio, which is 1.
    EXPECT_EQ(g_movies[0].track, 3);
    // Without a callback the call simply has to return.
    menu_play_background_movie(host, nullptr, nullptr);
}

TEST_F(MenuDrawTest, PageShowingUnderAPopup)
{
    add_pages("vxmode", "VXmodeProject", {"CarRoot", "ColorPopup", "Other"});
    ASSERT_NE(open("vxmode"), nullptr);
    // A popup lets just the page directly beneath count as showing. In the third case that page is
    // Other, so CarRoot, one further down, gives 0; an ordinary page on top hides it as well.
    const struct {
        std::vector<std::string> stack;
        int showing;
    } cases[] = {
        {{"CarRoot"}, 1},
        {{"CarRoot", "ColorPopup"}, 1},
        {{"CarRoot", "Other", "ColorPopup"}, 0},
        {{"CarRoot", "Other"}, 0},
        {{"Other"}, 0},
    };
    for (const auto &c : cases) {
        push(c.stack);
        EXPECT_EQ(menu_is_page_showing(host, "CarRoot"), c.showing) << c.stack.size();
    }
    push({});
    EXPECT_EQ(menu_is_page_showing(host, "CarRoot"), 0);
    EXPECT_EQ(menu_is_page_showing(nullptr, "CarRoot"), 0);
}

TEST_F(MenuDrawTest, WidgetDumps)
{
    std::string notice = layout_widget(
        "Composite", "Notice",
        geometry(1, 2, 3, 4) + layout_children({"TextFace { name string {\"line\"} text string {\"Hello\"} "
                                                "geometry rectangle {5 6 7.25 8} opacity digit {0.5} }"}));
    // The selectable items are the buttons inside popup and vbox, so index 1 is High.
    std::string option = "OptionMenu { name string {\"Choice\"} children [1] { Composite { name string {\"popup\"} "
                         "children [1] { Composite { name string {\"vbox\"} children [2] { Button { name string "
                         "{\"Low\"} } Button { name string {\"High\"} } } } } } } }";
    std::string model = "ModelFace { name string {\"icon\"} model_rotate vector {0 30 0} model_rotate_v vector {0 2 0} }";
    FixtureMenuProject p;
    p.name = "arcade";
    p.pages = {{"Top",
                layout_children({notice, layout_widget("Composite", "NoticeBase", geometry(0, 0, 10, 10)), option,
                                 layout_widget("Composite", "holder", layout_children({model})),
                                 "CarFace { name string {\"car\"} }"}),
                {}}};
    add(p);
    ASSERT_NE(open("arcade"), nullptr);
    UiWidget *top = root("Top");
    // The car's state is set by hand, and each value returns in the pose line: car_state as
    // motion, car_pose_dirty as explicit, the second rotation component as yaw and the follow
    // ratio as speed.
    UiWidget *car = ui_find_child(top, "car");
    car->car_code = strdup("car_a");
    car->car_state = 2;
    car->car_pose_dirty = 1;
    car->model_rotate[1] = 45;
    car->car_follow_ratio = 0.25f;
    ui_find_child(top, "Choice")->selection = 1;
    testing::internal::CaptureStdout();
    menu_trace_widgets(top);
    // Notice itself prints no line, but its child does, while NoticeBase is listed with an empty
    // text. The width 7.25 prints as 7.2 because an exact tie rounds to the even digit.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "notice line visible=1 opacity=0.500 rect=5.0,6.0,7.2,8.0 text=Hello\n"
              "notice NoticeBase visible=1 opacity=1.000 rect=0.0,0.0,10.0,10.0 text=\n"
              "choice Top/Choice index=1 item=High\n"
              "model holder/icon mode=0 yaw=30.000 speed=2.000\n"
              "car pose car_a motion=2 explicit=1 yaw=45.000 speed=0.250\n");
    // The menu has two items, so index 5 matches none; the dump keeps the index and prints a
    // placeholder for the item.
    ui_find_child(top, "Choice")->selection = 5;
    testing::internal::CaptureStdout();
    menu_trace_tree(ui_find_child(top, "Notice"), 0);
    menu_trace_widgets(ui_find_child(top, "Choice"));
    // The tree dump indents by two spaces a level and prints whole numbers, so the width 7.25
    // appears as 7.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tree Composite Notice vis=1 ins=0 geo=1 rect=1,2,3,4\n"
              "tree   TextFace line vis=1 ins=0 geo=1 rect=5,6,7,8 text=Hello\n"
              "choice Top/Choice index=5 item=<none>\n");
}

TEST_F(MenuDrawTest, TreeDumpStopsBelowDepthFourteen)
{
    std::string nested = "Composite { }";
    // Twenty wraps around the innermost composite give 21 below the page, 22 levels in all, well
    // past the limit.
    for (int i = 0; i < 20; i++)
        nested = "Composite { children [1] { " + nested + " } }";
    FixtureMenuProject p;
    p.name = "arcade";
    p.pages = {{"Top", layout_children({nested}), {}}};
    add(p);
    ASSERT_NE(open("arcade"), nullptr);
    testing::internal::CaptureStdout();
    menu_trace_tree(root("Top"), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // Depths 0 to 14 make 15 lines. The deepest is indented by 14 x 2 = 28 spaces, and a widget
    // without a name shows as a dash.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 15);
    EXPECT_NE(out.find("tree " + std::string(28, ' ') + "Composite - vis=1"), std::string::npos) << out;
}

TEST_F(MenuDrawTest, TopModelStripScrollsNearItsEdges)
{
    // This text is the format for snprintf below: the first number completes the name, the second
    // is the left edge. Car3 starts at 300.
    std::string item = "Button { name string {\"Car%d\"} geometry rectangle {%d 0 100 100} children [1] { ModelFace "
                       "{ name string {\"bg\"} } } }";
    std::string items;
    for (int i = 0; i < 6; i++) {
        char text[200];
        snprintf(text, sizeof text, item.c_str(), i, i * 100);
        items += text;
        items += " ";
    }
    // The window is 400 wide and starts at x = 100, while its content is 600 wide, so 200 of it is
    // out of sight and there is room to scroll.
    std::string strip = "Composite { name string {\"clip\"} geometry rectangle {100 100 400 100} children [1] { "
                        "Composite { name string {\"space\"} geometry rectangle {0 0 600 100} children [6] { " +
                        items + " } } } }";
    FixtureMenuProject p;
    p.name = "vxmode";
    p.pages = {{"TopRoot", geometry(0, 0, 640, 480) + layout_children({strip}), {}}, {"Other", "", {}}};
    add(p);
    ASSERT_NE(open("vxmode"), nullptr);
    push({"TopRoot"});
    draw_frame();
    UiWidget *space = ui_find_child(ui_find_child(root("TopRoot"), "clip"), "space");
    const struct {
        float x;
        float target;
        int direction;
    } cases[] = {
        {300, 0, 0},  /* the middle 80 %: nothing scrolls, no direction */
        {480, -6, 1}, /* 0.05 of the width from the right edge: k = -0.5 */
        {110, 0, 0},  /* the left edge at the start: the offset stays 0 */
    };
    for (const auto &c : cases) {
        // Each case starts unscrolled; otherwise the -6 of the second case would leave the third
        // one room to move back.
        space->x = 0;
        space->moving = 0;
        space->move_target_x = 0;
        ui_set_pointer(host->ui, 1, c.x, 150);
        menu_update_top_models(host, 1, 0.02f);
        EXPECT_FLOAT_EQ(space->move_target_x, c.target) << c.x;
        // The flag is set even where the target stays at 0, so it does not tell whether the strip
        // scrolls.
        EXPECT_EQ(space->moving, 1) << c.x;
        EXPECT_EQ(host->ui->pointer_direction != 0, c.direction != 0) << c.x;
    }
    /* moving toward the end on the left once scrolled */
    space->moving = 1;
    space->move_target_x = -100;
    ui_set_pointer(host->ui, 1, 110, 150);
    menu_update_top_models(host, 1, 0.5f);
    // Pointer 110 is 0.025 across, which gives k = (0.1 - 0.025) / 0.1 = 0.75. The step passed is
    // 0.5 s but counts as 0.1 s, so a long frame cannot make the strip jump: -100 + 45 = -55.
    EXPECT_FLOAT_EQ(space->move_target_x, -100 + 0.1f * 400 * 0.75f * 1.5f);
    EXPECT_NE(host->ui->pointer_direction, 0.0f);
    /* no pointer use: the indicator is reset and nothing moves */
    menu_update_top_models(host, 0, 0.02f);
    EXPECT_EQ(host->ui->pointer_direction, 0.0f);
    EXPECT_FLOAT_EQ(space->move_target_x, -100 + 0.1f * 400 * 0.75f * 1.5f);
    /* other pages are left alone */
    host->ui->pointer_direction = 3;
    // The value 3 is a marker: the update would have changed it if it had acted on this page, even
    // just to reset it.
    push({"Other"});
    menu_update_top_models(host, 1, 0.02f);
    EXPECT_EQ(host->ui->pointer_direction, 3.0f);
}

} // namespace
