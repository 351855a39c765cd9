/*
 * menu_finish.cpp: the end of a page script's work. The `finish` native
 * of `context` turns what the scripts left behind into the front end's
 * next step: a menu command for the main loop, a race sequence, a route
 * to another project or page, the photo and replay lab, or the attract
 * demo. The demo cycle (four demos, each a demonstration replay or the
 * boot project's movie page, then back to where it was asked for) and
 * the career entry of the top menus live here too.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <string.h>

enum { DEMO_LIST_MAX = 32, DEMO_CYCLE_LENGTH = 4, DEMO_DEFAULT_INTERVAL = 3 };

// One state for the whole program, not one per host, since the cycle leads through several
// projects. `replay` is a mailbox emptied by menu_take_demo_replay, `left` counts the demos of the
// running cycle, and `countdown` and `cursor` carry over from one cycle to the next.
static MenuDemoState g_demo;

MenuDemoState *menu_demo_state(void)
{
    return &g_demo;
}

// This also forgets the return route, and an empty route is what makes the next "autodemo" set the
// countdown afresh.
void menu_clear_demo_state(void)
{
    memset(&g_demo, 0, sizeof g_demo);
}

int menu_demo_counting_movies(void)
{
    return g_demo.left > 0;
}

// The mark takes effect at the next menu_end_movie, which then ends the whole cycle instead of
// going on to the next demo.
void menu_mark_demo_interrupted(void)
{
    g_demo.skipped = 1;
}

/* ------------------------------------------------------------------ */
/* Commands                                                             */

int menu_is_race_command_text(const char *command)
{
    static const char *const race_commands[] = {
        "COMMAND_START",   "COMMAND_SPECTATOR", "COMMAND_REPLAY",  "COMMAND_DEMONSTRATION",
        "COMMAND_NEXT_RACE", "COMMAND_SETTINGS", "COMMAND_LOGGER", "COMMAND_OPTION",
    };
    // The match is exact, and a null command is no race command.
    for (const char *c : race_commands)
        if (command && strcmp(command, c) == 0)
            return 1;
    return 0;
}

int menu_is_race_command(MenuHost *host)
{
    return host && menu_is_race_command_text(host->command);
}

// There is room for one command: a second post replaces one not yet taken, and text too long for
// the field is cut.
void menu_post_command(MenuHost *host, const char *command)
{
    if (host && command)
        snprintf(host->command, sizeof host->command, "%s", command);
}

int menu_take_command(MenuHost *host, char *buffer, size_t size)
{
    // Without a usable buffer the command stays pending; it is cleared only after it has been
    // copied out.
    if (!host || !host->command[0] || !buffer || size == 0)
        return 0;
    snprintf(buffer, size, "%s", host->command);
    host->command[0] = 0;
    return 1;
}

int menu_has_command(MenuHost *host)
{
    return host && host->command[0];
}

/* ------------------------------------------------------------------ */
/* The demo cycle                                                       */

static int32_t demo_interval(MenuHost *host)
{
    return menu_number_to_int(menu_get_option_number(host, "demo_movie_interval", DEMO_DEFAULT_INTERVAL));
}

// Takes one step of the cycle: a replay while the countdown is above 0, the movie page at 0. With
// interval 3 a fresh countdown is 2, so the four demos are replay, replay, movie, replay. That
// leaves 1, and the next cycle goes on with replay, movie, replay, replay. Interval 1 shows only
// movies; 0 or less only replays.
void menu_next_demo(MenuHost *host)
{
    int32_t interval = demo_interval(host);
    host->ticks_since_input = 0;
    if (g_demo.countdown > 0 || interval <= 0) {
        static char names[DEMO_LIST_MAX][64];
        int count = menu_game_list_demo_replays(host->disc, names, DEMO_LIST_MAX);
        if (count <= 0) {
            // With no replay to show the cycle has to be aborted. Passing 0 would let
            // menu_end_movie call back into this function while more than one demo is left.
            menu_end_movie(host, 1);
            return;
        }
        // `count` goes on to index `names`, so it is held to that array's 32 entries.
        if (count > DEMO_LIST_MAX)
            count = DEMO_LIST_MAX;
        // The cursor is kept from earlier calls, and the list may be shorter now: cursor 5 with
        // three replays starts again at 0. The step below then wraps, giving 0, 1, 2, 0.
        if (g_demo.cursor >= count || g_demo.cursor < 0)
            g_demo.cursor = 0;
        snprintf(g_demo.replay, sizeof g_demo.replay, "%.*s", (int)sizeof g_demo.replay - 1, names[g_demo.cursor]);
        g_demo.cursor = (g_demo.cursor + 1) % count;
    } else {
        menu_request_route(host, "boot:MovieRoot");
    }
    // After the movie step the countdown falls from 0 to -1 and is set to interval - 1, so with
    // interval 3 two replays follow before the next movie.
    if (--g_demo.countdown < 0)
        g_demo.countdown = interval - 1;
}

void menu_end_movie(MenuHost *host, int abort)
{
    if (!host)
        return;
    // `left` includes the demo that just ended. It starts at 4, so three calls go on to another
    // demo and the fourth, with `left` at 1, ends the cycle.
    if (!abort && !g_demo.skipped && g_demo.left > 1) {
        g_demo.left--;
        menu_next_demo(host);
        return;
    }
    // A replay name nobody has taken yet is dropped, so that it cannot start after the cycle is
    // over.
    g_demo.replay[0] = 0;
    host->ticks_since_input = 0;
    g_demo.left = 0;
    g_demo.skipped = 0;
    /* the return route stays: a later "autodemo" keeps the countdown */
    menu_request_route(host, g_demo.return_route);
}

int32_t menu_native_reset_movie_count(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    // With a positive interval, a countdown of 0 makes the next step of the cycle the movie page.
    // The scripts' own `movie_count` is set to 0 along with it, if the game has a `demonstration`
    // object.
    g_demo.countdown = 0;
    AdhocObject *game = menu_game_object(host);
    AdhocValue v;
    AdhocObject *demonstration = game && adhoc_get_own_member(ctx, game, "demonstration", &v)
                                     ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                                     : nullptr;
    if (demonstration) {
        adhoc_make_int(&v, 0);
        adhoc_set_member(ctx, demonstration, "movie_count", &v);
    }
    adhoc_make_nil(out);
    return 0;
}

/* ------------------------------------------------------------------ */
/* finish                                                               */

static const char *finish_string(MenuHost *host, AdhocObject *object, const char *name)
{
    AdhocValue v;
    return object && adhoc_get_member(host->vm, object, name, &v) ? adhoc_string_chars(&v) : nullptr;
}

static void finish_set_string(MenuHost *host, AdhocObject *object, const char *name, const char *text)
{
    AdhocValue v;
    adhoc_make_string(&v, host->vm, text);
    adhoc_set_member(host->vm, object, name, &v);
}

static int finish_nonempty(const char *text)
{
    return text && text[0];
}

static void finish_route(MenuHost *host, const char *first, const char *second)
{
    char route[128];
    // ("vxmode", "PhotoRoot") gives "vxmode:PhotoRoot"; a null second part gives the project
    // alone, without the colon.
    snprintf(route, sizeof route, "%s%s%s", first, second ? ":" : "", second ? second : "");
    menu_request_route(host, route);
}

static int finish_is_race_sequence(const char *sequence)
{
    static const char *const races[] = {"single_race", "time_trial", "freerun",      "practice",
                                        "photo_drive", "machinetest", "solo_event", "championship",
                                        "license",     "mission",     "split_battle"};
    // `sequence` must not be null; the caller passes "" for a missing one, which matches no name.
    for (const char *r : races)
        if (strcmp(sequence, r) == 0)
            return 1;
    return 0;
}

/* The quick-race pages' selected command, when there is one. */
static int finish_quick_command(MenuHost *host)
{
    const char *command = finish_string(host, host->quick_work, "selectedCommand");
    // COMMAND_EXIT counts as no command, so that finish goes on to choose a route.
    if (!finish_nonempty(command) || strcmp(command, "COMMAND_EXIT") == 0)
        return 0;
    // The command is copied into the host before the member is overwritten, since `command` is
    // text read from that member. Emptying the member keeps the next finish from posting it again.
    menu_post_command(host, command);
    finish_set_string(host, host->quick_work, "selectedCommand", "");
    if (!menu_is_race_command(host))
        ui_start_fade(host->ui, 0, 0, 0);
    return 1;
}

static int finish_lab(MenuHost *host, AdhocObject *game, const char *project)
{
    int32_t action = menu_replay_action();
    // The lab handles finish itself when no project is named, when the lab names itself, or when a
    // replay action is pending. Otherwise 0 sends the caller on to the ordinary rules.
    if (!(!project || !project[0] || strcmp(project, "labomode") == 0 || action))
        return 0;
    finish_set_string(host, game, "next_sequence", "menu");
    // A pending action on a replay not named "bestlap_..." loads the lab again. In the other cases
    // the way leads to the lab's return project, or to "arcade" when none is set.
    if (action && strncmp(menu_pending_replay_name(), "bestlap_", 8) != 0)
        menu_request_route(host, "labomode");
    else
        menu_request_route(host, finish_nonempty(menu_get_labo_return_project()) ? menu_get_labo_return_project()
                                                                                : "arcade");
    return 1;
}

static void finish_autodemo(MenuHost *host)
{
    // This test must come before the route is written below. Only the first "autodemo" after a
    // cleared state sets the countdown; later ones continue it, while the return route is renewed
    // each time.
    if (!g_demo.return_route[0])
        g_demo.countdown = demo_interval(host) - 1;
    snprintf(g_demo.return_route, sizeof g_demo.return_route, "%s:%s", host->name, menu_current_root_name(host));
    g_demo.left = DEMO_CYCLE_LENGTH;
    g_demo.skipped = 0;
    menu_next_demo(host);
}

int32_t menu_native_finish(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    adhoc_make_nil(out);
    if (!host)
        return 0;
    // The order of the tests from here on decides: the first that matches ends the call. A
    // quick-race command comes before everything else, even the storing of the playlists.
    if (finish_quick_command(host))
        return 0;
    menu_store_slide_playlist(host);
    if (menu_project_module_is(host, "SlideProject"))
        menu_store_bgm_playlist(host);
    AdhocObject *game = menu_game_object(host);
    const char *sequence = finish_string(host, game, "next_sequence");
    const char *project = finish_string(host, game, "next_menu_project");
    const char *s = sequence ? sequence : "";

    // The settings project is tested before `next_sequence`, so its way back depends only on the
    // major project and page. A missing major project is an error, a missing page just leaves the
    // page out of the route.
    if (menu_project_module_is(host, "SettingProject")) {
        const char *major = finish_string(host, game, "major_menu_project");
        if (!finish_nonempty(major))
            return adhoc_error(ctx, "missing setting return project");
        const char *page = finish_string(host, game, "major_menu_page");
        finish_route(host, major, finish_nonempty(page) ? page : nullptr);
        return 0;
    }
    if (menu_project_module_is(host, "PhotoShootProject")) {
        menu_request_route(host, "vxmode:PhotoOutingRoot");
        return 0;
    }
    const char *last = finish_string(host, game, "last_menu_project");
    // Without a last project the photo save page falls through to the rules below.
    if (menu_project_module_is(host, "PhotoSaveProject") && finish_nonempty(last)) {
        menu_request_route(host, last);
        return 0;
    }
    if (strcmp(s, "setting") == 0 || strcmp(s, "photo_shoot") == 0) {
        menu_request_route(host, s);
        return 0;
    }
    if (finish_is_race_sequence(s)) {
        // No route is requested for a race. `next_sequence` keeps its value, and after
        // menu_take_sequence_start the readers in menu_flow.cpp use it to tell which race was
        // asked for.
        host->sequence_start = 1;
        ui_start_fade(host->ui, 0, 0, 0);
        return 0;
    }
    if (menu_project_module_is(host, "LaboModeProject") && finish_lab(host, game, project))
        return 0;
    if (strcmp(s, "photo_labo") == 0) {
        const char *major = finish_string(host, game, "major_menu_project");
        menu_set_labo_return_project(finish_nonempty(major) ? major : "vxmode");
        // Left at "photo_labo", the member would lead a later finish back into this branch.
        finish_set_string(host, game, "next_sequence", "menu");
        snprintf(host->return_page, sizeof host->return_page, "PhotoRoot");
        menu_request_route(host, "labomode");
        return 0;
    }
    if (strcmp(s, "load_replay") == 0) {
        // Unlike the photo lab above, replay loading makes the current project both the major
        // project and the lab's return.
        finish_set_string(host, game, "major_menu_project", host->name);
        menu_set_labo_return_project(host->name);
        finish_set_string(host, game, "next_sequence", "menu");
        finish_set_string(host, game, "last_sequence", "load_replay");
        snprintf(host->return_page, sizeof host->return_page, "ReplayTheaterRoot");
        menu_request_route(host, "labomode");
        return 0;
    }
    // During a cycle, finish on the boot project's movie page means that one demo is over. It is
    // tested before "autodemo", which would start a new cycle of four.
    if (g_demo.left > 0 && menu_project_module_is(host, "BootProject") &&
        strcmp(menu_current_root_name(host), "MovieRoot") == 0) {
        menu_end_movie(host, g_demo.skipped);
        return 0;
    }
    if (strcmp(s, "autodemo") == 0) {
        finish_autodemo(host);
        return 0;
    }
    // Only an empty sequence or "menu" may reach the project route; any other name left over is
    // reported as an error.
    if (s[0] && strcmp(s, "menu") != 0)
        return adhoc_error(ctx, "sequence '%s' is not implemented", s);
    if (!finish_nonempty(project) || strlen(project) >= sizeof host->route)
        return adhoc_error(ctx, "missing next menu project");
    if (menu_project_module_is(host, "OptionProject")) {
        const char *page = finish_string(host, game, "major_menu_page");
        if (finish_nonempty(page))
            fprintf(stderr, "options: return to %s:%s\n", project, page);
        else
            fprintf(stderr, "options: return to %s\n", project);
    }
    const char *arg = finish_string(host, game, "next_menu_arg");
    // The 6 stands for the characters of "slide:", and the strict comparison leaves room for the
    // closing zero. An argument too long for the route is left out and the plain slide project is
    // opened.
    if (strcmp(project, "slide") == 0 && finish_nonempty(arg) && strlen(arg) + 6 < sizeof host->route)
        finish_route(host, "slide", arg);
    else
        menu_request_route(host, project);
    return 0;
}

/* ------------------------------------------------------------------ */
/* The career entry of the top menus                                    */

int32_t menu_native_career_entry(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    // Slot 0 leads to the save project with a profile selection request, which the main loop
    // collects through menu_take_profile_select_request. Any other slot goes straight to "vxmode".
    if (menu_game_current_slot() == 0) {
        host->profile_select_request = 1;
        menu_play_sound(host, "ok");
        menu_request_route(host, "save");
    } else {
        menu_play_sound(host, "return");
        menu_request_route(host, "vxmode");
    }
    adhoc_make_int(out, 2);
    return 0;
}
