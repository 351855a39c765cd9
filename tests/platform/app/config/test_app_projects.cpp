/* The front-end project table and its sets, the choice of the first
 * project and page, and the plan of a race started from the command
 * line. */
#include "platform/app/config/app_config.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

// The position in this list is the project's number, and both lookups have to agree with it. Other
// tests rely on these numbers: 0 is arcade, 1 vxmode, 2 boot, 3 option and 7 save.
TEST(ProjectTable, NamesIndexesAndSets)
{
    const char *names[] = {"arcade",        "vxmode",       "boot",          "option",         "setting",
                           "event",         "quick",        "save",          "quick-arcade",   "quick-tt",
                           "quick-event",   "quick-championship", "labomode", "quick-license", "photo_shoot",
                           "quick-mission", "logger",       "slide",         "quick-freerun",  "quick-practice",
                           "quick-mt",      "photo_save"};
    for (int32_t i = 0; i < APP_PROJECT_COUNT; i++) {
        EXPECT_STREQ(app_project_name(i), names[i]);
        EXPECT_EQ(app_project_index(names[i]), i);
    }
    // -1 and 22 lie just outside the valid range of 0 to 21. A bad number gives a printable "?"
    // and not null.
    EXPECT_STREQ(app_project_name(-1), "?");
    EXPECT_STREQ(app_project_name(22), "?");
    // Names match by exact case. An unknown name, a dashed argument and null all answer -1.
    EXPECT_EQ(app_project_index("Arcade"), -1);
    EXPECT_EQ(app_project_index("--video"), -1);
    EXPECT_EQ(app_project_index(nullptr), -1);

    std::vector<int32_t> quick, race_menu;
    // Runs one step past both ends, so the two set tests are also asked about -1 and 22 and must
    // refuse them.
    for (int32_t i = -1; i <= APP_PROJECT_COUNT; i++) {
        if (app_is_quick_project(i))
            quick.push_back(i);
        if (app_is_race_menu_project(i))
            race_menu.push_back(i);
    }
    // Having quick in the name does not decide it: project 6, called quick, is not in the set.
    EXPECT_EQ(quick, (std::vector<int32_t>{8, 9, 10, 11, 13, 15, 18, 19, 20}));
    // The same nine numbers plus 12 and 16, which are labomode and logger.
    EXPECT_EQ(race_menu, (std::vector<int32_t>{8, 9, 10, 11, 12, 13, 15, 16, 18, 19, 20}));
}

namespace {

/* The options as the option loop leaves them for `image` plus `extra`
 * positionals. */
struct Start {
    CommandLineOptions options;
    AppFirstProjectInput input;
    Start()
    {
        app_command_line_init(&options);
        // Counts the program name and the image. A project argument makes it 3, which is why the
        // cases below set both the count and the text.
        options.positional = 2;
        memset(&input, 0, sizeof input);
        // Points into this same object, so a copied Start would still refer to the options of the
        // one it was copied from. It is passed by reference for that reason.
        input.options = &options;
        // Together with the recorded slot below, this makes the plain start: boot with its intro
        // and the opening. Each case changes just what differs from it.
        input.opening_after_autoload = 1;
        input.active_slot = 1;
    }
};

// The result is not initialised here, so app_choose_first_project has to set the five fields that
// the test reads.
AppFirstProject choose(const Start &s)
{
    AppFirstProject out;
    app_choose_first_project(&s.input, &out);
    return out;
}

} // namespace

TEST(FirstProject, Rules)
{
    // The five numbers at the end of a case are the expected project, intro, opening, welcome and
    // video_settings. The plain start reads 2, 1, 1, 0, 0: project 2, intro on, opening on.
    struct Case {
        const char *what;
        void (*set)(Start &);
        int32_t project, intro, opening, welcome, video_settings;
    } cases[] = {
        {"only the image, a recorded slot: the opening", [](Start &) {}, 2, 1, 1, 0, 0},
        {"no slot recorded: the intro turns into the profile screen",
         [](Start &s) { s.input.active_slot = 0; }, 7, 0, 1, 1, 0},
        {"a loaded profile without a recorded slot keeps the intro",
         [](Start &s) {
             // A missing slot would lead to the profile screen, project 7, but a loaded profile is
             // enough to prevent that.
             s.input.active_slot = 0;
             s.input.profile_loaded = 1;
         },
         2, 1, 1, 0, 0},
        {"opening after autoload off: the intro goes to arcade",
         [](Start &s) { s.input.opening_after_autoload = 0; }, 0, 1, 0, 0, 0},
        {"skip_intro forces arcade", [](Start &s) { s.input.skip_intro = 1; }, 0, 0, 0, 0, 0},
        {"skip_intro without a slot still welcomes",
         [](Start &s) {
             // The setting skip_intro also turns the opening off, while the --skip-intro option
             // further down leaves it at 1. Neither keeps the welcome from appearing when no slot
             // is recorded.
             s.input.skip_intro = 1;
             s.input.active_slot = 0;
         },
         7, 0, 0, 1, 0},
        {"--first-run", [](Start &s) { s.options.first_run = 1; }, 7, 0, 1, 1, 0},
        {"--video-settings",
         [](Start &s) {
             // Video settings win over the missing slot: the result is project 3 without a
             // welcome, not project 7.
             s.options.video_settings = 1;
             s.input.active_slot = 0;
         },
         3, 0, 1, 0, 1},
        {"--skip-intro", [](Start &s) { s.options.intro = 0; }, 0, 0, 1, 0, 0},
        {"a project argument: no intro",
         [](Start &s) {
             s.options.positional = 3;
             s.input.project_argument = "vxmode";
         },
         1, 0, 1, 0, 0},
        {"a dashed argument is an unknown project",
         [](Start &s) {
             // The lookup answers -1 for this text, and the start falls back to project 0. The
             // argument still counts as one, so there is no intro.
             s.options.positional = 3;
             s.input.project_argument = "--vidoe-settings";
         },
         0, 0, 1, 0, 0},
        {"--intro over a project argument shows the opening",
         [](Start &s) {
             // The intro option has three states: 1 forces it, 0 suppresses it, and its initial
             // value leaves the choice to the other rules. Forced, it overrides both the project
             // argument and the switched-off opening after autoload.
             s.options.intro = 1;
             s.options.positional = 3;
             s.input.project_argument = "vxmode";
             s.input.opening_after_autoload = 0;
         },
         2, 1, 1, 0, 0},
        {"the launcher's disc counts as a plain start",
         [](Start &s) {
             // Count and text are the same as for a project argument, but the launcher's disc
             // cancels them and the result equals that of the plain start.
             s.options.positional = 3;
             s.input.project_argument = "vxmode";
             s.input.launcher_has_disc = 1;
         },
         2, 1, 1, 0, 0},
        {"--shot", [](Start &s) { s.options.shot = "x.png"; }, 0, 0, 1, 0, 0},
        {"--input", [](Start &s) { s.options.input = "down"; }, 0, 0, 1, 0, 0},
        {"--select 0", [](Start &s) { s.options.select = 0; }, 0, 0, 1, 0, 0},
        {"--preview-courses", [](Start &s) { s.options.preview_courses = 1; }, 0, 0, 1, 0, 0},
        {"a direct race", [](Start &s) { s.options.direct = 1; }, 0, 0, 1, 0, 0},
        {"a direct race beats --intro",
         [](Start &s) {
             // The direct race is decided first, so the result is the same as without the forced
             // intro: project 0 and no intro.
             s.options.direct = 1;
             s.options.intro = 1;
         },
         0, 0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        // A fresh start for each case, so that no setting carries over into the next one.
        Start s;
        c.set(s);
        AppFirstProject f = choose(s);
        EXPECT_EQ(f.project, c.project) << c.what;
        EXPECT_EQ(f.intro, c.intro) << c.what;
        EXPECT_EQ(f.show_opening, c.opening) << c.what;
        EXPECT_EQ(f.welcome, c.welcome) << c.what;
        EXPECT_EQ(f.video_settings, c.video_settings) << c.what;
    }
}

namespace {

// Stands in for a project's page list. The lookup does not check its index, so
// app_choose_first_page must stay below the page_count it is given.
struct Pages {
    std::vector<const char *> names;
    static const char *name(void *user, int32_t page)
    {
        return ((Pages *)user)->names[(size_t)page];
    }
};

} // namespace

TEST(FirstPage, Rules)
{
    // TopRoot appears twice to show that the last match wins, page 3 and not page 0. The null at
    // the end is a page without a name, which the search has to get past.
    Pages pages{{"TopRoot", "MovieRoot", "ScreenRoot", "TopRoot", nullptr}};
    Pages no_movie{{"TopRoot", "OptionRoot"}};
    struct Case {
        const char *what;
        Pages *pages;
        // The values are project, intro, show_opening, welcome and video_settings, in that order;
        // {2, 1, 1, 0, 0} is the plain start from the project rules.
        AppFirstProject first;
        const char *page_argument;
        // In both fields -1 means that there is no page to name; as a result it tells the caller
        // to keep the project's own start page.
        int32_t profile_page, expected;
    } cases[] = {
        {"the opening starts at MovieRoot", &pages, {2, 1, 1, 0, 0}, nullptr, -1, 1},
        {"without MovieRoot at page 0", &no_movie, {2, 1, 1, 0, 0}, nullptr, -1, 0},
        {"the intro without the opening keeps the start page", &pages, {0, 1, 0, 0, 0}, nullptr, -1, -1},
        {"a page argument, the last of that name", &pages, {0, 0, 1, 0, 0}, "TopRoot", -1, 3},
        {"an unknown page argument keeps the start page", &pages, {0, 0, 1, 0, 0}, "NoRoot", -1, -1},
        {"the intro ignores a page argument", &pages, {2, 1, 1, 0, 0}, "ScreenRoot", -1, 1},
        {"the profile screen's page", &pages, {7, 0, 1, 1, 0}, nullptr, 2, 2},
        {"the profile screen without a page", &pages, {7, 0, 1, 1, 0}, nullptr, -1, -1},
        {"--video-settings at ScreenRoot", &pages, {3, 0, 1, 0, 1}, "TopRoot", -1, 2},
        {"--video-settings without ScreenRoot", &no_movie, {3, 0, 1, 0, 1}, nullptr, -1, -1},
    };
    // The flags of the chosen project outrank the page argument: the opening goes to page 1
    // although ScreenRoot is asked for, and video settings go to page 2 although TopRoot is. The
    // argument counts when neither applies.
    for (const Case &c : cases) {
        AppFirstPageInput in = {};
        in.first = &c.first;
        in.page_count = (int32_t)c.pages->names.size();
        in.page_name = Pages::name;
        in.user = c.pages;
        in.page_argument = c.page_argument;
        in.profile_page = c.profile_page;
        EXPECT_EQ(app_choose_first_page(&in), c.expected) << c.what;
    }
    AppFirstProject opening = {2, 1, 1, 0, 0};
    // The page count is 0 and the name callback is null, so the callback must not be called. The
    // answer is -1, whereas a project that has pages but no MovieRoot opens at page 0.
    AppFirstPageInput empty = {};
    empty.first = &opening;
    EXPECT_EQ(app_choose_first_page(&empty), -1) << "a project without pages";
}

// Outside split screen, time trial and preview, the opponents number the field less the player, at
// most five: 6 and 100 give 5, 3 gives 2, and 1 gives 0. Split screen has exactly one, and time
// trial and preview have none.
TEST(DirectRace, Plans)
{
    struct Case {
        const char *what;
        void (*set)(CommandLineOptions &);
        const char *host_car, *host_course;
        int32_t field;
        // Matters for the time trial here: with 0 it stops on its quick menu, with 1 it goes
        // straight on and has no route.
        int snapshot;
        int preview, split, time_trial, straight_on, opponents;
        const char *route;
    } cases[] = {
        {"--drive fills the field with five", [](CommandLineOptions &o) { o.drive = 1; }, nullptr, nullptr, 6, 0, 0,
         0, 0, 1, 5, nullptr},
        {"a larger field still takes five", [](CommandLineOptions &o) { o.drive = 1; }, nullptr, nullptr, 100, 0, 0,
         0, 0, 1, 5, nullptr},
        {"a field of three takes two", [](CommandLineOptions &o) { o.drive = 1; }, nullptr, nullptr, 3, 0, 0, 0, 0,
         1, 2, nullptr},
        {"a field of one races alone", [](CommandLineOptions &o) { o.drive = 1; }, nullptr, nullptr, 1, 0, 0, 0, 0,
         1, 0, nullptr},
        {"--pre-race stops on the arcade quick menu", [](CommandLineOptions &o) { o.pre_race = 1; }, nullptr,
         nullptr, 6, 0, 0, 0, 0, 0, 5, "quick-arcade:ArcadeRoot"},
        {"--time-trial races alone and stops on its quick menu", [](CommandLineOptions &o) { o.time_trial = 1; },
         nullptr, nullptr, 6, 0, 0, 0, 1, 0, 0, "quick-tt:TimeTrialRoot"},
        {"--time-trial with a race snapshot goes straight on", [](CommandLineOptions &o) { o.time_trial = 1; },
         nullptr, nullptr, 6, 1, 0, 0, 1, 1, 0, nullptr},
        {"--split-screen has the second player", [](CommandLineOptions &o) { o.split_screen = 1; }, nullptr,
         nullptr, 6, 0, 0, 1, 0, 1, 1, nullptr},
        {"a battle never stops on a quick menu",
         [](CommandLineOptions &o) {
             // With three modes requested at once, split screen wins: the plan's time_trial is 0,
             // it goes straight on and there is no route.
             o.split_screen = 1;
             o.pre_race = 1;
             o.time_trial = 1;
         },
         nullptr, nullptr, 6, 0, 0, 1, 0, 1, 1, nullptr},
        {"--race-preview loads a preview", [](CommandLineOptions &o) { o.race_preview = 1; }, nullptr, nullptr, 6, 0,
         1, 0, 0, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        CommandLineOptions o;
        app_command_line_init(&o);
        c.set(o);
        AppDirectRace plan;
        // An ASSERT and not an EXPECT, because the plan starts uninitialised and the lines below
        // would read it even if none had been made.
        ASSERT_EQ(app_plan_direct_race(&o, c.host_car, c.host_course, c.field, c.snapshot, &plan), 1) << c.what;
        EXPECT_EQ(plan.preview, c.preview) << c.what;
        EXPECT_EQ(plan.split_screen, c.split) << c.what;
        EXPECT_EQ(plan.time_trial, c.time_trial) << c.what;
        EXPECT_EQ(plan.straight_on, c.straight_on) << c.what;
        EXPECT_EQ(plan.opponent_count, c.opponents) << c.what;
        // The flag and the route go together: the flag is set exactly when there is a route, and
        // otherwise the route is null, which EXPECT_STREQ accepts as equal to null.
        EXPECT_EQ(plan.post_entry_list, c.route != nullptr) << c.what;
        EXPECT_STREQ(plan.route, c.route) << c.what;
        // The cases give no car or course on either side, so the built-in defaults show through.
        EXPECT_STREQ(plan.car, app_default_car) << c.what;
        EXPECT_STREQ(plan.course, "tsukuba") << c.what;
        // Split screen is left out because its single opponent is the second player's car and not
        // an entry of the default list.
        for (int32_t i = 0; i < plan.opponent_count && !c.split; i++)
            EXPECT_STREQ(plan.opponents[i], app_default_opponents[i]) << c.what;
    }
}

// Car and course are settled in the same order: the command line first, then the host's choice,
// then the default. The options build up from step to step, so the order of the steps matters.
TEST(DirectRace, CarsAndCourse)
{
    CommandLineOptions o;
    app_command_line_init(&o);
    AppDirectRace plan;
    // Freshly initialised options request no race, and the answer is 0 even though the host has
    // both a car and a course.
    EXPECT_EQ(app_plan_direct_race(&o, "host_car", "host_course", 6, 0, &plan), 0) << "no race asked for";

    o.split_screen = 1;
    ASSERT_EQ(app_plan_direct_race(&o, "host_car", "host_course", 6, 0, &plan), 1);
    EXPECT_STREQ(plan.car, "host_car");
    EXPECT_STREQ(plan.course, "host_course");
    EXPECT_STREQ(plan.car_2p, "host_car") << "the second player takes the first one's car";
    EXPECT_STREQ(plan.opponents[0], "host_car");
    EXPECT_EQ(plan.colour, 0);

    o.race_car = "cmd_car";
    o.race_course = "cmd_course";
    // Now that the second player has a car of their own, it takes the place of the first player's
    // car as opponent 0.
    o.race_car_2p = "cmd_car_2p";
    o.color = 42;
    ASSERT_EQ(app_plan_direct_race(&o, "host_car", "", 6, 0, &plan), 1);
    EXPECT_STREQ(plan.car, "cmd_car");
    EXPECT_STREQ(plan.course, "cmd_course");
    EXPECT_STREQ(plan.opponents[0], "cmd_car_2p");
    EXPECT_EQ(plan.colour, 42);

    // Removes the command line's course, so the choice falls to the host. Its course is an empty
    // string and not null, and that counts as no choice as well.
    o.race_course = nullptr;
    ASSERT_EQ(app_plan_direct_race(&o, nullptr, "", 6, 0, &plan), 1);
    EXPECT_STREQ(plan.course, "tsukuba") << "an empty host course falls back";
}
