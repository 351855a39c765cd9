/*
 * test_race_custom_mode.cpp: the Custom Modes tile and page built into
 * a career project's menu host from its own widget trees, the page flow
 * the callbacks ask of the main loop, the course picker over the five
 * categories, the page header, and the elimination race they start in a
 * real race context.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "game/game.h"
#include "menu/menu.h"
#include "tests/race/context/race_context_start.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_custom_modes.h"
#include "tools/fixture/fixture_volume.h"
#include "ui/ui.h"

namespace {

/* A career project on its own disc with the categories' packages (but
 * `no_package`), opened into a host at its top page
 * with the game's menu stack, the Custom Modes state forgotten before
 * and after. */
struct CareerHost {
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    MenuHost *host = nullptr;
    explicit CareerHost(const FixtureMenuProject &project, const std::string &no_package = "")
    {
        race_custom_modes_reset();
        MenuGameHooks game = {};
        game.menu_stack_op = [](void *, AdhocContext *vm, AdhocObject *object, const char *operation, int32_t argc,
                                const AdhocValue *argv, AdhocValue *out) {
            return game_menu_stack_op(vm, object, operation, argc, argv, out);
        };
        menu_set_game_hooks(&game);
        FixtureVolume volume;
        std::string error;
        EXPECT_TRUE(project.add_to(volume, &error)) << error;
        fixture_custom_modes_add_packages(volume, no_package);
        disc = disc_open_volume(dir.write("VX8.VOL", volume.build()).c_str(), nullptr);
        EXPECT_NE(disc, nullptr);
        char message[256] = "";
        host = disc ? menu_open_project_plain(disc, project.name.c_str(), message, sizeof message) : nullptr;
        EXPECT_NE(host, nullptr) << message;
        if (host)
            menu_start_page(host, 0);
    }
    ~CareerHost()
    {
        race_custom_modes_reset();
        menu_close(host);
        disc_close_volume(disc);
        menu_set_game_hooks(nullptr);
    }
    UiProject *ui() { return menu_get_ui_project(host); }
    int32_t page(const char *name)
    {
        for (int32_t i = 0; i < ui_page_count(ui()); i++)
            if (strcmp(ui_page_name(ui(), i), name) == 0)
                return i;
        return -1;
    }
    UiWidget *root(const char *name) { return ui_page_root(ui(), page(name)); }
    /* main-loop frames until the page fade settles */
    void frames(int count)
    {
        char course[32], car[32];
        int32_t colour, field, thunder;
        for (int i = 0; i < count; i++) {
            menu_advance(host, 1.0 / 60.0);
            race_custom_take_race(host, course, car, &colour, &field, &thunder);
        }
    }
};

UiWidget *find(UiWidget *w, const char *name)
{
    if (!w)
        return nullptr;
    if (w->name && strcmp(w->name, name) == 0)
        return w;
    for (int32_t i = 0; i < w->child_count; i++)
        if (UiWidget *f = find(w->children[i], name))
            return f;
    return nullptr;
}

std::string text_of(CareerHost &h, UiWidget *w)
{
    const char *t = w ? ui_widget_text(h.ui(), w) : nullptr;
    return t ? t : "";
}

std::string stdout_of(const std::function<void()> &run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

bool has(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

/* The options store answering the elimination's two settings. */
struct EliminationOptions {
    static const char *field, *thunder;
    EliminationOptions(const char *f, const char *t)
    {
        field = f;
        thunder = t;
        AppFrontendHooks h = {};
        h.options_get_int = [](void *, const char *key, int32_t fallback, int32_t min, int32_t max) {
            const char *text = strcmp(key, "custom.elimination.field_size") == 0 ? field
                               : strcmp(key, "custom.elimination.thunder") == 0  ? thunder
                                                                                 : nullptr;
            if (!text)
                return fallback;
            char *end = nullptr;
            long v = strtol(text, &end, 10);
            return end == text || *end || v < min || v > max ? fallback : (int32_t)v;
        };
        app_set_frontend_hooks(&h);
    }
    ~EliminationOptions() { app_set_frontend_hooks(nullptr); }
};
const char *EliminationOptions::field;
const char *EliminationOptions::thunder;

/* A text options store: what the picker reads and writes, and how often
 * the options file was saved. */
struct TextOptions {
    static std::map<std::string, std::string> values;
    static int saves;
    explicit TextOptions(std::map<std::string, std::string> initial)
    {
        values = std::move(initial);
        saves = 0;
        AppFrontendHooks h = {};
        h.options_get = [](void *, const char *key, const char *fallback) -> const char * {
            auto it = values.find(key);
            return it == values.end() ? fallback : it->second.c_str();
        };
        h.options_set = [](void *, const char *key, const char *value) {
            values[key] = value;
            return 1;
        };
        h.options_save = [](void *) {
            saves++;
            return 1;
        };
        app_set_frontend_hooks(&h);
    }
    ~TextOptions() { app_set_frontend_hooks(nullptr); }
};
std::map<std::string, std::string> TextOptions::values;
int TextOptions::saves;

/* Tile, Custom Modes page, the ticket without a fixed course, and the
 * main loop's frames after it: what they print. */
std::string open_picker(CareerHost &h)
{
    EnvSwitch no_course("KIVO_CUSTOM_COURSE", nullptr);
    race_custom_attach_tile(h.host);
    h.frames(40);
    menu_activate_widget(h.host, "CustomModes");
    h.frames(40);
    return stdout_of([&] {
        EXPECT_EQ(menu_activate_widget(h.host, "Elimination"), 1);
        h.frames(40);
    });
}

UiWidget *course_list(CareerHost &h) { return ui_find_child(find(h.root("CourseEntryRoot"), "CourseList"), "SelectBox"); }

/* Distinct courses under each of the eight members, RealCircuit with an
 * item without one. */
FixtureCourseCategories distinct_courses()
{
    return {{{"course", "tsukuba"}, {"", ""}, {"name0", "suzuka"}},
            {{"course_code", "nurburgring"}},
            {{"code2", "tokyo"}, {"item", "x"}},
            {{"code1", "rally"}},
            {{"name1", "park"}, {"name0", "yard"}}};
}

} // namespace

/* The tile joins the top page's "space" as a clone of "Home", the page
 * a clone of the event hall in front of "Template"'s children; the game's
 * own trees keep their texts, and a second attachment adds nothing. */
TEST(CustomModes, TheTileAndPageAreClonedFromTheGamesTrees)
{
    CareerHost h(fixture_custom_modes_project());
    ASSERT_NE(h.host, nullptr);
    std::string out = stdout_of([&] { race_custom_attach_tile(h.host); });
    EXPECT_TRUE(has(out, "custom modes: attached tile at 600,410 space kids=2\n")) << out;
    EXPECT_TRUE(has(out, "custom modes: map car model=car_90a.mdl\n")) << out;
    EXPECT_TRUE(has(out, "custom modes: roots top=0 page=1 home=2 event=3 course=4\n")) << out;

    UiWidget *space = find(h.root("TopRoot"), "space");
    ASSERT_EQ(space->child_count, 2);
    UiWidget *tile = space->children[1];
    EXPECT_STREQ(tile->name, "CustomModes");
    EXPECT_EQ(tile->x, 600);
    EXPECT_EQ(tile->y, 410);
    EXPECT_EQ(text_of(h, ui_find_child(tile, "label")), "Custom Modes");
    EXPECT_EQ(text_of(h, ui_find_child(space->children[0], "label")), "Home") << "the original keeps its text";
    EXPECT_FALSE(ui_find_child(tile, "label2")->visible);
    UiWidget *bg = ui_find_child(tile, "bg");
    EXPECT_STREQ(bg->model_path, "image/vxmode/map/car_90a.mdl");
    EXPECT_EQ(ui_find_child(space->children[0], "bg")->model_path, nullptr);
    EXPECT_EQ(bg->model_rotate_speed[1], 0.0f);
    EXPECT_EQ(bg->target_mode, 1) << "held at its pose until the tile has the focus";
    /* the focus spins the map model; leaving the tile holds it again */
    menu_set_focus(h.host, tile);
    EXPECT_EQ(bg->model_rotate_speed[1], 2.0f);
    EXPECT_EQ(bg->target_mode, 0);
    menu_set_focus(h.host, space->children[0]);
    EXPECT_EQ(bg->model_rotate_speed[1], 0.0f);
    EXPECT_EQ(bg->target_mode, 1);
    UiWidget *car = tile->children[tile->child_count - 1];
    EXPECT_STREQ(car->name, "CarFace");
    EXPECT_FALSE(car->visible);
    EXPECT_EQ(car->w, 88);
    EXPECT_EQ(car->h, 72);

    UiWidget *templ = h.root("Template");
    ASSERT_GT(templ->child_count, 1);
    UiWidget *page = templ->children[0];
    EXPECT_STREQ(page->name, "CustomModesPage");
    EXPECT_TRUE(ui_find_child(templ, "Common")->visible);
    for (UiWidget *common : {ui_find_child(templ, "Common"), find(page, "Common")}) {
        EXPECT_EQ(text_of(h, find(find(find(common, "Header"), "Title"), "label")), "Custom Modes");
        EXPECT_EQ(text_of(h, find(common, "tip")), "Custom Modes: Elimination - every lap, the last car is out.");
    }
    EXPECT_EQ(text_of(h, find(page, "info")), "Choose a custom race mode.");
    EXPECT_FALSE(find(page, "ScrollBox")->visible);
    EXPECT_FALSE(find(page, "hidden")->visible);
    EXPECT_FALSE(find(page, "bg_image")->visible);
    EXPECT_STREQ(find(page, "bg_flash")->flash_path, "image/vxmode/event/hall.swf");
    UiWidget *hall = h.root("EventHallRoot");
    EXPECT_EQ(text_of(h, find(hall, "info")), "info") << "the event hall keeps its own";
    EXPECT_TRUE(find(hall, "hidden")->visible);

    UiWidget *ticket = find(page, "Elimination");
    ASSERT_NE(ticket, nullptr);
    ASSERT_EQ(ticket->child_count, 3);
    EXPECT_EQ(ticket->y, 100);
    EXPECT_EQ(ticket->h, 132);
    EXPECT_FALSE(ui_find_child(ticket->children[0], "image")->visible);
    EXPECT_EQ(ticket->children[1]->x, 43);
    EXPECT_EQ(ticket->children[1]->w, 296);
    UiWidget *stub = ticket->children[2];
    EXPECT_EQ(text_of(h, ui_find_child(stub, "label")), "Elimination");
    EXPECT_EQ(text_of(h, ui_find_child(stub, "type")), "Elimination");
    for (const char *name : {"stages", "license", "records"})
        EXPECT_FALSE(ui_find_child(stub, name)->visible) << name;
    UiWidget *auvid = ui_find_child(stub, "auvid"), *vuvid = ui_find_child(stub, "vuvid");
    EXPECT_TRUE(auvid->visible);
    EXPECT_STREQ(auvid->image_path, "image/vxmode/event/long_A.png");
    EXPECT_EQ(auvid->y, 44);
    EXPECT_EQ(vuvid->y, 72);
    EXPECT_EQ(vuvid->w, 112);
    EXPECT_STREQ(ui_find_child(stub, "image")->image_path, "image/vxmode/event/ticket_long.png");
    EXPECT_EQ(find(h.root("EventHallRoot"), "TicketStubLong")->child_count, stub->child_count);
    EXPECT_TRUE(ui_find_child(find(hall, "TicketStubLong"), "stages")->visible) << "the model keeps its own";

    out = stdout_of([&] { race_custom_attach_tile(h.host); });
    EXPECT_EQ(out, "") << "once a run";
    EXPECT_EQ(space->child_count, 2);
}

/* A project missing a page or widget the build needs stops it there:
 * what was added stays; the switch turns the whole build off. */
TEST(CustomModes, AMissingPageOrWidgetStopsTheBuildThere)
{
    struct Case {
        const char *without;
        bool tile, page, ticket;
    } cases[] = {
        {"TopRoot", false, false, false},        {"Template", false, false, false},
        {"HomeRoot", false, false, false},       {"EventHallRoot", false, false, false},
        {"space", false, false, false},          {"Home", false, false, false},
        {"CarFace", false, false, false},        {"TicketStubLong", true, true, false},
        {"EventItem", true, true, false},        {"CourseEntryRoot", true, true, true},
    };
    for (const Case &k : cases) {
        CareerHost h(fixture_custom_modes_project("HALL2", k.without));
        ASSERT_NE(h.host, nullptr) << k.without;
        std::string out = stdout_of([&] { race_custom_attach_tile(h.host); });
        EXPECT_EQ(has(out, "custom modes: attached tile"), k.tile) << k.without << "\n" << out;
        UiWidget *templ = h.page("Template") >= 0 ? h.root("Template") : nullptr;
        EXPECT_EQ(find(templ, "CustomModesPage") != nullptr, k.page) << k.without;
        EXPECT_EQ(find(templ, "Elimination") != nullptr, k.ticket) << k.without;
    }
    EnvSwitch off("KIVO_CUSTOM_MODES_OFF", "1");
    CareerHost h(fixture_custom_modes_project());
    std::string out = stdout_of([&] { race_custom_attach_tile(h.host); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(find(h.root("TopRoot"), "CustomModes"), nullptr);
}

TEST(CustomModes, TheMapModelTakesTheFirstTableWithAKeyword)
{
    struct Case {
        const char *car, *model;
    } cases[] = {
        {"skyline_gtr_99", "car_90a.mdl"}, {"porsche_911", "car_GER.mdl"},  {"kivo_race_car", "car_90a.mdl"},
        {"", "car_90a.mdl"},               {"mustang_gt", "car_USA2.mdl"},  {"peugeot_206", "car_FRA.mdl"},
        {"ferrari_f40", "car_ITA.mdl"},    {"lotus_elise", "car_GBR.mdl"},  {"porsche_rx", "car_90a.mdl"},
        {"chev_vw", "car_USA2.mdl"},
    };
    for (const Case &k : cases)
        EXPECT_STREQ(race_custom_map_model(k.car), k.model) << k.car;
}

TEST(CustomModes, TheFieldSizeOutsideTwoToAHundredIsTwelve)
{
    struct Case {
        const char *field, *thunder;
        int32_t want_field, want_thunder;
    } cases[] = {
        {"1", "1", 12, 1}, {"101", "0", 12, 0}, {"20", "1", 20, 1}, {"2", "2", 2, 1}, {"100", "x", 100, 1},
    };
    for (const Case &k : cases) {
        EliminationOptions options(k.field, k.thunder);
        int32_t field = 0, thunder = -1;
        race_custom_settings(&field, &thunder);
        EXPECT_EQ(field, k.want_field) << k.field;
        EXPECT_EQ(thunder, k.want_thunder) << k.thunder;
    }
}

/* Tile, fade, the Custom Modes page, the ticket with a fixed course: the
 * main loop is asked once for the race; cancel goes back to the top. */
TEST(CustomModes, TheTicketAsksTheMainLoopForTheRaceOnce)
{
    CareerHost h(fixture_custom_modes_project());
    ASSERT_NE(h.host, nullptr);
    race_custom_attach_tile(h.host);
    h.frames(40); /* the page's own entry fade */
    ASSERT_EQ(menu_get_current_page(h.host), h.page("TopRoot"));
    std::string out = stdout_of([&] { EXPECT_EQ(menu_activate_widget(h.host, "CustomModes"), 1); });
    EXPECT_TRUE(has(out, "custom modes: music requested HALL2 -> hall2\n")) << out;
    EXPECT_TRUE(has(out, "custom modes: tile effect=select\n")) << out;
    EXPECT_EQ(menu_get_current_page(h.host), h.page("TopRoot")) << "not before the fade covers the page";
    h.frames(40);
    ASSERT_EQ(menu_get_current_page(h.host), h.page("Template"));
    EXPECT_DOUBLE_EQ(find(h.root("Template"), "bg_flash")->flash_time, 5.2) << "the page movie's still frame";

    EnvSwitch course("KIVO_CUSTOM_COURSE", "test_oval");
    EliminationOptions options("20", "0");
    out = stdout_of([&] { EXPECT_EQ(menu_activate_widget(h.host, "Elimination"), 1); });
    EXPECT_TRUE(has(out, "custom modes: elimination field=20 thunder=0\n")) << out;
    EXPECT_TRUE(has(out, "custom modes: elimination selected car= color=0 course=test_oval\n")) << out;
    char course_code[32], car[32];
    int32_t colour = -1, field = 0, thunder = -1;
    EXPECT_EQ(race_custom_take_race(h.host, course_code, car, &colour, &field, &thunder), 1);
    EXPECT_STREQ(course_code, "test_oval");
    EXPECT_EQ(field, 20);
    EXPECT_EQ(thunder, 0);
    EXPECT_EQ(race_custom_take_race(h.host, course_code, car, &colour, &field, &thunder), 0) << "taken once";

    menu_input(h.host, 5); /* cancel */
    h.frames(40);
    EXPECT_EQ(menu_get_current_page(h.host), h.page("TopRoot"));
}

/* The race the loop starts: the field size for its phantoms and
 * elimination armed with the thunder option; a failed start arms
 * nothing and says why. */
TEST(CustomModes, TheCustomRaceStartsWithEliminationArmed)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    const char *names[2] = {RACE_TEST_CAR, RACE_TEST_CAR};
    char msg[256] = "";
    EXPECT_EQ(race_start_custom(c.c, "no_such_course", RACE_TEST_CAR, 0, 3, 1, names, 2, msg, sizeof msg), 0);
    EXPECT_NE(msg[0], 0);
    EXPECT_FALSE(race_session_elimination_on(race_session_of(c.c)));
    ASSERT_EQ(race_start_custom(c.c, RACE_TEST_COURSE, RACE_TEST_CAR, 0, 3, 1, names, 2, msg, sizeof msg), 1) << msg;
    EXPECT_TRUE(race_session_elimination_on(race_session_of(c.c)));
}

/* The ticket harvests the five categories through the game's menu stack
 * into one list of the course page: each item a copy at 150 px steps
 * with its category on it, the last course chosen selected (item 0 when
 * no item carries it); choosing one asks for the race on it and keeps
 * it as the last course. */
TEST(CustomModes, ThePickerListsEveryCategorysCoursesAndStartsTheChosenOne)
{
    struct Case {
        const char *last;
        int32_t selected;
    } cases[] = {{nullptr, 0}, {"rally", 5}, {"yard", 7}, {"monaco", 0}, {"", 0}};
    for (const Case &k : cases) {
        std::map<std::string, std::string> initial;
        if (k.last)
            initial["custom.elimination.last_course"] = k.last;
        TextOptions options(initial);
        CareerHost h(fixture_custom_modes_project("HALL2", "", "", distinct_courses()));
        ASSERT_NE(h.host, nullptr);
        std::string out = open_picker(h);
        const char *want[] = {
            "custom modes: elimination field=12 thunder=1\n",
            "custom modes: picker harvest category=RealCircuit items=3\n",
            "custom modes: picker harvest category=RoadTrack items=1\n",
            "custom modes: picker harvest category=DrivingPark items=2\n",
            "custom modes: picker all categories=5 items=8\n",
            "custom modes: picker item fields course=- course_code=- code2=- code1=- name1=- name0=- label=- item=-\n",
            "custom modes: picker category=RealCircuit items=8 "
            "labels=tsukuba,suzuka,nurburgring,tokyo,x,rally,park,yard\n",
            "custom modes: picker open all categories\n",
        };
        for (const char *line : want)
            EXPECT_TRUE(has(out, line)) << line << out;
        ASSERT_EQ(menu_get_current_page(h.host), h.page("CourseEntryRoot"));
        EXPECT_STREQ(menu_stack_top(h.host), "RealCircuit");
        UiWidget *list = course_list(h);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->child_count, 8);
        const char *categories[8] = {"RealCircuit", "RealCircuit", "RoadTrack",   "CityCourse",
                                     "CityCourse",  "DirtAndSnow", "DrivingPark", "DrivingPark"};
        for (int32_t i = 0; i < 8; i++) {
            UiWidget *item = list->children[i];
            EXPECT_EQ(item->x, 150 * i);
            EXPECT_EQ(item->y, -28);
            EXPECT_TRUE(item->visible);
            UiWidget *label = ui_find_child(item, "category");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(text_of(h, label), categories[i]);
            EXPECT_EQ(label->w, 142);
        }
        EXPECT_EQ(list->selection, k.selected) << (k.last ? k.last : "(none)");

        /* frames with nothing changed refresh nothing */
        out = stdout_of([&] { h.frames(3); });
        EXPECT_FALSE(has(out, "picker category=")) << out;

        int32_t chosen = 3;
        menu_set_focus(h.host, list->children[chosen]);
        out = stdout_of([&] { menu_input(h.host, MENU_INPUT_ACTIVATE); });
        EXPECT_TRUE(has(out, "custom modes: picker effect=select\n")) << out;
        EXPECT_TRUE(has(out, "custom modes: picker chose category=CityCourse item=3 course=tokyo\n")) << out;
        EXPECT_EQ(TextOptions::values["custom.elimination.last_course"], "tokyo");
        EXPECT_EQ(TextOptions::saves, 1);
        EXPECT_EQ(menu_stack_top(h.host), nullptr) << "the picker's category popped";
        char course[32], car[32];
        int32_t colour, field, thunder;
        EXPECT_EQ(race_custom_take_race(h.host, course, car, &colour, &field, &thunder), 1);
        EXPECT_STREQ(course, "tokyo");
        EXPECT_EQ(field, 12);
    }
}

/* A category whose package is missing, whose list is missing or empty,
 * or categories without a single course: the picker stays closed, and
 * later frames neither refresh it nor start a race. */
TEST(CustomModes, ABrokenCategoryLeavesThePickerClosed)
{
    FixtureCourseCategories empty_city = fixture_custom_modes_courses();
    empty_city[2].clear();
    FixtureCourseCategories no_course = {{{"", ""}}, {{"", ""}}, {{"", ""}}, {{"", ""}}, {{"", ""}}};
    struct Case {
        const char *name, *without, *no_package;
        FixtureCourseCategories courses;
        const char *line;
    } cases[] = {
        {"package", "", "CityCourse", fixture_custom_modes_courses(),
         "custom modes: picker harvest category=CityCourse load failed\n"},
        {"empty", "", "", empty_city, "custom modes: picker harvest category=CityCourse empty\n"},
        {"no list", "CourseList", "", fixture_custom_modes_courses(),
         "custom modes: picker harvest category=RealCircuit items=0\n"
         "custom modes: picker harvest category=RealCircuit empty\n"},
        {"no select box", "SelectBox", "", fixture_custom_modes_courses(),
         "custom modes: picker harvest category=RealCircuit empty\n"},
        {"no course", "", "", no_course, "custom modes: picker all categories=5 items=0\n"},
    };
    for (const Case &k : cases) {
        CareerHost h(fixture_custom_modes_project("HALL2", k.without, "", k.courses), k.no_package);
        ASSERT_NE(h.host, nullptr) << k.name;
        std::string out = open_picker(h);
        EXPECT_TRUE(has(out, k.line)) << k.name << "\n" << out;
        EXPECT_FALSE(has(out, "picker open")) << k.name << "\n" << out;
        EXPECT_EQ(menu_stack_top(h.host), nullptr) << k.name << ": every category pushed is popped";
        out = stdout_of([&] { h.frames(5); });
        EXPECT_FALSE(has(out, "picker category=")) << k.name << "\n" << out;
        char course[32], car[32];
        int32_t colour, field, thunder;
        EXPECT_EQ(race_custom_take_race(h.host, course, car, &colour, &field, &thunder), 0) << k.name;
    }
}

/* Five categories of 60 courses: the first 128 are kept, the labels
 * stop at 511 characters, and the list the script fills afresh is
 * refreshed on the next frame. */
TEST(CustomModes, ThePickerKeepsTheFirst128Courses)
{
    FixtureCourseCategories many(5);
    for (int c = 0; c < 5; c++)
        for (int i = 0; i < 60; i++)
            many[size_t(c)].push_back({"course", "c" + std::to_string(c) + "_" + std::to_string(i)});
    CareerHost h(fixture_custom_modes_project("HALL2", "", "", many));
    ASSERT_NE(h.host, nullptr);
    std::string out = open_picker(h);
    EXPECT_TRUE(has(out, "custom modes: picker all categories=5 items=128\n")) << out;
    UiWidget *list = course_list(h);
    ASSERT_EQ(list->child_count, 128);
    EXPECT_EQ(text_of(h, ui_find_child(list->children[127], "category")), "CityCourse");
    size_t at = out.find("labels=");
    ASSERT_NE(at, std::string::npos);
    std::string labels = out.substr(at + 7, out.find('\n', at) - at - 7);
    EXPECT_EQ(labels.size(), 511u);
    EXPECT_EQ(labels.substr(0, 15), "c0_0,c0_1,c0_2,");

    /* the page's script lays out one category again: the picker follows */
    out = stdout_of([&] {
        menu_start_page(h.host, h.page("CourseEntryRoot"));
        h.frames(1);
    });
    EXPECT_TRUE(has(out, "custom modes: picker category=RealCircuit items=60 labels=c0_0,")) << out;
}

/* Cancels while the picker is open: the course page goes to the top
 * page, the top page back to the Custom Modes page. */
TEST(CustomModes, CancelsLeaveThePickerByThePages)
{
    CareerHost h(fixture_custom_modes_project());
    ASSERT_NE(h.host, nullptr);
    open_picker(h);
    ASSERT_EQ(menu_get_current_page(h.host), h.page("CourseEntryRoot"));
    menu_input(h.host, MENU_INPUT_CANCEL);
    h.frames(40);
    EXPECT_EQ(menu_get_current_page(h.host), h.page("TopRoot"));
    menu_input(h.host, MENU_INPUT_CANCEL);
    h.frames(40);
    EXPECT_EQ(menu_get_current_page(h.host), h.page("Template"));
}

/* The header: the car's name (else its code, else "--"), the money with
 * separators right-aligned before its icon, the career date as the US
 * month and day; the geometry logs come once a run. */
TEST(CustomModes, TheHeaderShowsTheCarMoneyAndDate)
{
    struct Case {
        const char *car;
        double money;
        int32_t month;
        const char *label, *money_text, *month_text;
    } cases[] = {
        {"skyline_r34", 1234567, 3, "skyline_r34", "1,234,567", "MAR"},
        {"", 0, 12, "--", "--", "DEC"},
        {"vw_golf", 999, 1, "vw_golf", "999", "JAN"},
    };
    for (const Case &k : cases) {
        CareerHost h(fixture_custom_modes_project("HALL2", "", k.car));
        ASSERT_NE(h.host, nullptr);
        AdhocContext *vm = menu_get_script_machine(h.host);
        AdhocObject *game = menu_game_object(h.host);
        ASSERT_NE(game, nullptr);
        AdhocValue v;
        adhoc_make_float(&v, k.money);
        adhoc_set_member(vm, game, "money", &v);
        AdhocObject *calendar = adhoc_new_object(vm, "calendar", nullptr, nullptr, nullptr);
        adhoc_make_object_value(&v, calendar);
        adhoc_set_member(vm, game, "calendar", &v);
        AdhocObject *today = adhoc_new_array(vm);
        for (int32_t part : {2026, k.month, 9}) {
            adhoc_make_int(&v, part);
            adhoc_array_push(vm, today, &v);
        }
        adhoc_make_object_value(&v, today);
        adhoc_set_member(vm, calendar, "today", &v);

        std::string out = stdout_of([&] { race_custom_attach_tile(h.host); });
        EXPECT_TRUE(has(out, "custom modes: header authored Header=0,0,640,48 Car=330,4,150,40 label=24,0,126,40 "
                             "chip=0,10,20,20\n"))
            << out;
        EXPECT_TRUE(has(out, "custom modes: header ours Header=0,0,640,48 Car=330,4,150,40 label=24,0,126,40 "
                             "chip=0,10,20,20\n"))
            << out;
        EXPECT_TRUE(has(out, "custom modes: money slot=484,4,99,24 text=0 icon=22,22 label=75,0,1,24\n")) << out;
        UiWidget *header = find(ui_find_child(h.root("Template"), "Common"), "Header");
        ASSERT_NE(header, nullptr);
        UiWidget *car = find(header, "Car");
        EXPECT_EQ(text_of(h, ui_find_child(car, "label")), k.label) << k.car;
        EXPECT_FALSE(find(car, "chip")->visible) << "no colour entry for the car";
        UiWidget *money = find(header, "Money");
        UiWidget *money_label = ui_find_child(money, "label"), *icon = ui_find_child(money, "cr");
        EXPECT_EQ(text_of(h, money_label), k.money_text) << k.car;
        EXPECT_EQ(icon->x, 99 - 22);
        EXPECT_EQ(icon->w, 22);
        EXPECT_EQ(icon->h, 22);
        /* without the game's font the text measures 0: one pixel wide,
         * ending where the icon's gap begins */
        EXPECT_EQ(money_label->x, 99 - 22 - 2);
        EXPECT_EQ(money_label->w, 1);
        EXPECT_EQ(money_label->h, 24);
        EXPECT_FALSE(find(header, "DateJP")->visible);
        UiWidget *us = find(header, "DateUS");
        EXPECT_TRUE(us->visible);
        EXPECT_EQ(text_of(h, ui_find_child(us, "month")), k.month_text);
        EXPECT_EQ(text_of(h, ui_find_child(us, "day")), "9");

        out = stdout_of([&] { h.frames(2); });
        EXPECT_FALSE(has(out, "custom modes: header")) << "once a run\n" << out;
        EXPECT_FALSE(has(out, "custom modes: money")) << out;
    }
}
