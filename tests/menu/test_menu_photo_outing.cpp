/*
 * Entering Photo Outing: the course and car the main side reads from the
 * game object (the arcade car, else the riding car), the values it hands
 * back, and the scene's default shot with "ShootRoot" made ready to start
 * afresh.
 */
#include "menu_test_support.h"

#include "platform/app/app.h"

#include <math.h>

namespace {

// Each test opens a small project whose ShootRoot page holds the dial, then calls the main side's
// photo functions against it. What the placement hook receives and returns goes through the two
// static members, because the hook is a lambda without captures and can't reach the fixture
// object. The static members outlive a test: place_with_hook empties the list, but the extent
// keeps its last value until a test sets it.
class MenuPhotoOutingTest : public MenuTest {
  protected:
    static inline std::vector<const PhotoScene *> asked; /* scenes handed to the placement */
    static inline float placed_extent = 70;

    void TearDown() override
    {
        // The hook tables are process-wide, so they are cleared here to keep one test's placement
        // hook or start-up table out of the next. WithoutAPlacementNothingMoves depends on finding
        // no placement hook.
        menu_set_showroom_hooks(nullptr);
        app_set_menu_hooks(nullptr);
        menu_set_front_state(nullptr);
        menu_set_loading_pump(nullptr, nullptr);
        MenuTest::TearDown();
    }

    /* "photo_shoot" with the zoom dial, a `dial` widget, under Map > PM */
    MenuHost *open_shoot(const std::string &dial = "ScaleBar")
    {
        FixtureMenuProject p;
        p.name = "photo_shoot";
        p.layout_name = "PhotoShootProject";
        // An empty second page, so that a test can have a page underneath ShootRoot on the stack.
        p.pages.push_back({"SelectRoot", "", {}});
        p.pages.push_back(
            {"ShootRoot",
             "children [1] { PhotoMapWindow { name string {\"Map\"} children [1] { Composite { name string {\"PM\"} "
             "children [1] { " +
                 dial + " { name string {\"zoom\"} } } } } } }",
             {}});
        add(p);
        MenuHost *h = open("photo_shoot");
        // A failed open returns null without touching the log, and the caller's ASSERT_NE reports
        // it.
        if (h)
            log_page_handlers({"SelectRoot", "ShootRoot"}, {"onFinalize"});
        return h;
    }

    // The widget is named "zoom" whatever its type, so the same lookup serves the ScaleBar and the
    // SliderBar projects.
    UiWidget *dial() { return ui_find_child(ui_find_child(ui_find_child(root("ShootRoot"), "Map"), "PM"), "zoom"); }

    // Installs a placement that succeeds for whatever scene it is given, null included. It reads
    // placed_extent when it is called, not when it is installed, so a test can change the extent
    // between placements.
    void place_with_hook()
    {
        asked.clear();
        MenuShowroomHooks hooks = {};
        hooks.place_photo_car = [](void *, PhotoShot *shot, const PhotoScene *scene) {
            asked.push_back(scene);
            shot->active = 1;
            shot->scene.map_extent = placed_extent;
            return 1;
        };
        menu_set_showroom_hooks(&hooks);
    }

    void set(AdhocObject *object, const char *name, const AdhocValue &v) { adhoc_set_member(host->vm, object, name, &v); }
};

// Every case writes the game object's members and reads them back through menu_get_photo_course.
// The course must be text starting with "ss_". A non-empty car_code on the game wins and brings
// the game's color_index; otherwise the riding car supplies both, so in the first case the game's
// colour 9 is ignored and the riding car's 3 is returned.
TEST_F(MenuPhotoOutingTest, TheCourseAndCarComeFromTheGameObject)
{
    ASSERT_NE(open_shoot(), nullptr);
    AdhocValue nil;
    adhoc_make_nil(&nil);
    // The longest names that fit: "ss_" plus 28 characters is 31, which with the terminator fills
    // course[32], and 95 characters plus the terminator fill car_out[96]. The cases one character
    // longer are refused rather than cut.
    const std::string course31 = "ss_" + std::string(28, 'c'), car95(95, 'k');
    struct Case {
        const char *what;
        AdhocValue course, car, colour; /* main.game's course_code, car_code, color_index */
        int riding;                     /* 0 none, 1 an object, 2 a string, 3 an object with only "code" */
        // Set on the car object in every case, but it counts only when that object is attached as
        // riding_car. A riding car given as a plain string has no colour member and yields 0.
        AdhocValue riding_colour;
        int ok;
        std::string want_course, want_car;
        int32_t want_colour;
    } cases[] = {
        {"no arcade car: the riding car and its colour", text("ss_park"), text(""), integer(9), 1, integer(3), 1,
         "ss_park", "rider", 3},
        {"no car_code at all", text("ss_park"), nil, nil, 1, num(2.9), 1, "ss_park", "rider", 2},
        {"a course without the prefix", text("park"), text(""), nil, 1, integer(3), 0, "", "", -7},
        {"the arcade car and the game's colour", text("ss_town"), text("arcade"), integer(5), 1, integer(3), 1,
         "ss_town", "arcade", 5},
        {"a riding car given as its code", text("ss_town"), nil, integer(5), 2, nil, 1, "ss_town", "coded", 0},
        {"the riding car's code member", text("ss_town"), nil, nil, 3, integer(4), 1, "ss_town", "member", 4},
        {"a colour that is text counts as 0", text("ss_town"), text("arcade"), text("4"), 0, nil, 1, "ss_town",
         "arcade", 0},
        {"no car anywhere", text("ss_town"), nil, nil, 0, nil, 0, "", "", -7},
        {"a course that is not text", integer(12), text("arcade"), nil, 0, nil, 0, "", "", -7},
        {"31 characters of course", text(course31.c_str()), text("arcade"), nil, 0, nil, 1, course31, "arcade", 0},
        {"32 characters of course", text((course31 + "x").c_str()), text("arcade"), nil, 0, nil, 0, "", "", -7},
        {"95 characters of car", text("ss_town"), text(car95.c_str()), nil, 0, nil, 1, "ss_town", car95, 0},
        {"96 characters of car", text("ss_town"), text((car95 + "k").c_str()), nil, 0, nil, 0, "", "", -7},
    };
    for (const Case &c : cases) {
        AdhocObject *game = menu_game_object(host);
        set(game, "course_code", c.course);
        set(game, "car_code", c.car);
        set(game, "color_index", c.colour);
        // The garage must carry no riding_car from an earlier case, or "no car anywhere" would
        // find one. The same goes for the car: a leftover car_code would hide the "code" member.
        AdhocObject *garage = pinned_object("garage");
        AdhocObject *car = pinned_object("car");
        if (c.riding == 1)
            set(car, "car_code", text("rider"));
        if (c.riding == 3)
            set(car, "code", text("member"));
        set(car, "color_index", c.riding_colour);
        if (c.riding == 1 || c.riding == 3)
            set(garage, "riding_car", object_value(car));
        if (c.riding == 2)
            set(garage, "riding_car", text("coded"));
        set(game, "garage", object_value(garage));

        // The starting values are markers: on failure all three outputs must still hold them,
        // which shows that nothing is written before both names have been accepted.
        char course[32] = "untouched", car_out[96] = "untouched";
        int32_t colour = -7;
        EXPECT_EQ(menu_get_photo_course(host, course, car_out, &colour), c.ok) << c.what;
        EXPECT_EQ(course, c.ok ? c.want_course : "untouched") << c.what;
        EXPECT_EQ(car_out, c.ok ? c.want_car : "untouched") << c.what;
        EXPECT_EQ(colour, c.want_colour) << c.what;
    }
    char course[32], car[96];
    int32_t colour;
    EXPECT_EQ(menu_get_photo_course(nullptr, course, car, &colour), 0);
    EXPECT_EQ(menu_get_photo_course(host, course, car, nullptr), 0);
}

TEST_F(MenuPhotoOutingTest, TheChosenCourseAndCarGoBack)
{
    ASSERT_NE(open_shoot(), nullptr);
    // The colour has to arrive as an integer value, which the tag check below pins down, and not
    // merely as a number equal to 6.
    menu_set_course_car(host, "ss_harbour", "car_z", 6);
    AdhocObject *game = menu_game_object(host);
    EXPECT_EQ(as_text(member(game, "course_code")), "ss_harbour");
    EXPECT_EQ(as_text(member(game, "car_code")), "car_z");
    AdhocValue colour = member(game, "color_index");
    EXPECT_EQ(colour.tag, ADHOC_INT);
    EXPECT_EQ(adhoc_to_double(&colour), 6);
    char course[32], car[96];
    int32_t got = -1;
    ASSERT_EQ(menu_get_photo_course(host, course, car, &got), 1);
    EXPECT_STREQ(course, "ss_harbour");
    EXPECT_STREQ(car, "car_z");
    EXPECT_EQ(got, 6);
    menu_set_course_car(nullptr, "ss_x", "y", 1); /* nothing to write to */
}

/* The automation's destination reaches the host through start-up's
 * table with colour 0, and the loop reads it back cut to its buffers. */
TEST_F(MenuPhotoOutingTest, TheLoopSetsAndReadsTheDestination)
{
    ASSERT_NE(open_shoot(), nullptr);
    menu_register_app_hooks();
    struct Case {
        const char *course, *car;
        size_t size;
        int ok;
        const char *want_course, *want_car;
    } cases[] = {
        {"ss_harbour", "car_z", APP_REQUEST_NAME_BYTES, 1, "ss_harbour", "car_z"},
        {"ss_harbour", "car_z", 6, 1, "ss_ha", "car_z"},
        {"harbour", "car_z", APP_REQUEST_NAME_BYTES, 0, "", ""},
    };
    for (const Case &c : cases) {
        // An old destination with colour 7 is written first, so the 0 read back shows that setting
        // the destination replaced the colour as well as the names.
        menu_set_course_car(host, "ss_old", "old", 7);
        app_menu_set_photo_destination(host, c.course, c.car);
        char course[APP_REQUEST_NAME_BYTES], car[APP_REQUEST_NAME_BYTES];
        int32_t colour = -1;
        // Size 6 leaves room for five characters and the terminator: "ss_harbour" becomes "ss_ha",
        // while "car_z" just fits. Unlike menu_get_photo_course, a refused read here overwrites
        // the outputs, with empty names and colour 0.
        EXPECT_EQ(app_menu_photo_destination(host, course, car, c.size, &colour), c.ok) << c.course;
        EXPECT_STREQ(course, c.want_course) << c.course;
        EXPECT_STREQ(car, c.want_car) << c.course;
        EXPECT_EQ(colour, 0) << c.course;
    }
}

TEST_F(MenuPhotoOutingTest, WithoutAPlacementNothingMoves)
{
    ASSERT_NE(open_shoot(), nullptr);
    menu_start_page(host, page("ShootRoot"));
    calls.clear();
    PhotoShot *shot = menu_get_photo_scene(host);
    ASSERT_NE(shot, nullptr);
    // Marks the shot as if an earlier placement had succeeded, so that the clearing can be seen.
    shot->active = 1;
    shot->scene.map_extent = 50;
    testing::internal::CaptureStderr();
    EXPECT_EQ(menu_place_photo_scene(host, nullptr), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Photo Outing: invalid scene placement\n"), std::string::npos) << err;
    EXPECT_EQ(shot->active, 0) << "cleared before asking";
    // The failed placement leaves ShootRoot on the stack and runs no onFinalize.
    EXPECT_EQ(menu_get_page_depth(host), 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(menu_get_photo_scene(nullptr), nullptr);
    EXPECT_EQ(menu_place_photo_scene(nullptr, nullptr), 0);
}

TEST_F(MenuPhotoOutingTest, APlacedSceneSetsTheDialAndClearsThePages)
{
    ASSERT_NE(open_shoot(), nullptr);
    place_with_hook();
    // The dial value is held to 20..1000: 5 rises to 20, 2000 drops to 1000, the two limits pass
    // unchanged, and NaN ends up at 20.
    struct Case {
        float extent;
        float dial;
    } cases[] = {{70, 70}, {5, 20}, {2000, 1000}, {NAN, 20}, {20, 20}, {1000, 1000}};
    // The hook just records this pointer and the check compares addresses, so no real scene is
    // filled in.
    const PhotoScene *scene = reinterpret_cast<const PhotoScene *>(&cases[0]);
    for (const Case &c : cases) {
        menu_start_page(host, page("SelectRoot"));
        ASSERT_EQ(context_call("pushPage", {root_object("ShootRoot")}), 0);
        // pushPage only queues the page; the stack reaches depth 2 when the pending operation is
        // applied.
        menu_apply_pending(host);
        ASSERT_EQ(menu_get_page_depth(host), 2);
        // Leaves a push waiting, to show that placement drops it; otherwise SelectRoot could come
        // back on top of the placed scene.
        host->pending_op = MENU_OP_PUSH;
        host->pending_page = page("SelectRoot");
        // Cleared after the stack is built, so the log holds just the finalizers that placement
        // runs, top page first.
        calls.clear();
        placed_extent = c.extent;
        ASSERT_EQ(menu_place_photo_scene(host, scene), 1);
        EXPECT_EQ(asked.back(), scene);
        EXPECT_EQ(menu_get_photo_scene(host)->active, 1);
        UiWidget *zoom = dial();
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->bar_minimum, 20);
        EXPECT_EQ(zoom->bar_maximum, 1000);
        EXPECT_EQ(zoom->bar_value, c.dial) << c.extent;
        EXPECT_EQ(calls, (std::vector<std::string>{"ShootRoot.onFinalize", "SelectRoot.onFinalize"}));
        EXPECT_EQ(menu_get_page_depth(host), 0);
        EXPECT_EQ(host->pending_op, MENU_OP_NONE);
        // With the entered mark reset, a later start of ShootRoot counts as a first entry.
        EXPECT_EQ(host->page_entered[page("ShootRoot")], 0);
    }
}

TEST_F(MenuPhotoOutingTest, ASliderDialTakesTheRangeAsIndices)
{
    ASSERT_NE(open_shoot("SliderBar"), nullptr);
    place_with_hook();
    // A slider works in whole steps, so 135.75 loses its fraction instead of rounding to 136. Both
    // the widget's selection and the script's "value" must show 135.
    placed_extent = 135.75f;
    ASSERT_EQ(menu_place_photo_scene(host, nullptr), 1);
    UiWidget *zoom = dial();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->range_set, 1);
    EXPECT_EQ(zoom->range_minimum, 20);
    EXPECT_EQ(zoom->range_maximum, 1000);
    EXPECT_EQ(zoom->selection, 135);
    AdhocValue shown = member(menu_widget_object(host, zoom), "value");
    EXPECT_EQ(adhoc_to_double(&shown), 135);
}

} // namespace
