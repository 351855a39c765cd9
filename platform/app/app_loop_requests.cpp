/*
 * app_loop_requests.cpp: what the menu scripts leave for the main loop
 * (routes, quit, the next sequence, menu commands, the settings visit,
 * custom races, replays, films, post-race returns), carried out with the
 * race session and the menu host. A request that fails says why on
 * standard error, shows its dialog where the menus have one, and leaves
 * the loop's state as it was; only the failures marked so end the loop.
 */
#include "platform/app/app_loop_local.h"
#include "platform/app/app_automation_local.h"

#include "ui/ui.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Takes requests out of the current menu host and turns them into changes of loop->state,
// loop->project and loop->host and into calls on the race session. app_loop_route is the shared
// way to change project, and most race starts end in app_loop_start_race. loop->car and
// loop->course name the race set up last, and an empty loop->car keeps a start command from
// restarting anything. In app_loop_menu_requests, app_loop_leave_race_menus and app_loop_post_race
// a 0 ends the loop, while a 0 from app_loop_route only means that no route was made.
static void app_copy(char *out, size_t size, const char *text)
{
    snprintf(out, size, "%s", text ? text : "");
}

/* --- routes --- */

int app_loop_route(AppRun *run, MainLoopState *loop, const char *route)
{
    char text[APP_ROUTE_BYTES];
    app_copy(text, sizeof text, route);
    // A route is a project name with an optional page after a colon: "quick-tt:TimeTrialRoot"
    // splits into "quick-tt" and "TimeTrialRoot". Without a colon the page is empty.
    char *colon = strchr(text, ':');
    const char *page = "";
    if (colon) {
        *colon = 0;
        page = colon + 1;
    }
    int32_t index = app_project_index(text);
    if (index < 0) {
        fprintf(stderr, "route: unknown project %s\n", text);
        return 0;
    }
    // The colon goes back because the next call wants the whole route, and is cut again below so
    // that the error message names the project alone. page points into the same buffer and stays
    // valid throughout.
    if (colon)
        *colon = ':';
    // A result of 0 or more is the final answer; a negative one leaves the route to the general
    // path below.
    int routed = app_menu_route_project(run->volume, loop->hosts, &loop->host, &loop->project, text);
    if (routed >= 0)
        return routed;
    if (colon)
        *colon = 0;
    if (!loop->hosts[index])
        loop->hosts[index] = app_menu_open_project(run->volume, index);
    if (!loop->hosts[index]) {
        fprintf(stderr, "route: cannot open %s\n", text);
        return 0;
    }
    // Host and project change only after the open has succeeded, so a failed route leaves the loop
    // on its old menu.
    loop->host = loop->hosts[index];
    loop->project = index;
    if (!app_menu_enter_route_page(loop->host, page))
        app_menu_enter_start_page(loop->host);
    return 1;
}

/* The quick project of a race kind, as a route. */
static const char *app_quick_route(int32_t kind, int time_trial)
{
    // Kinds 1 and 3 share the free run menu. The time_trial flag matters only for the remaining
    // kinds: kind 0 with the flag set gives "quick-tt:TimeTrialRoot", without it
    // "quick-arcade:ArcadeRoot".
    switch (kind) {
    case 1:
    case 3: return "quick-freerun:FreeRunRoot";
    case 2: return "quick-practice:PracticeRoot";
    case 4: return "quick-mt:QuickRoot";
    default: return time_trial ? "quick-tt:TimeTrialRoot" : "quick-arcade:ArcadeRoot";
    }
}

static int app_in_settings_project(const MainLoopState *loop)
{
    return loop->project == APP_PROJECT_OPTION || loop->project == app_project_index("setting");
}

void app_loop_take_route(AppRun *run, MainLoopState *loop)
{
    char route[APP_ROUTE_BYTES];
    if (!app_menu_take_route(loop->host, route, sizeof route))
        return;
    // During a settings visit a route from a settings project only marks the visit as due to end.
    // Its target is dropped, and app_settings_reentry picks the project to go back to.
    if (loop->settings_kind && app_in_settings_project(loop)) {
        loop->settings_due = 1;
        return;
    }
    if (loop->state == APP_LOOP_PHOTO_RACE) {
        app_loop_photo_route(run, loop);
        return;
    }
    if (loop->state == APP_LOOP_PHOTO_FILM) {
        app_photo_leave(run->photo);
        // A film with no remembered project goes back to "labomode". The name is read before
        // previous_project is cleared, and it carries no page, so "PhotoRoot" is entered
        // separately once the route has worked.
        int32_t back = loop->previous_project >= 0 ? loop->previous_project : app_project_index("labomode");
        loop->previous_project = -1;
        loop->state = APP_LOOP_MENU;
        if (app_loop_route(run, loop, app_project_name(back)))
            app_menu_enter_route_page(loop->host, "PhotoRoot");
        app_return_to_menus(loop);
        return;
    }
    app_loop_route(run, loop, route);
}

/* --- quick races --- */

static const char *app_or_dash(const char *text)
{
    return text && text[0] ? text : "-";
}

static void app_quick_race_failed(MainLoopState *loop, const char *message)
{
    fprintf(stderr, "race: %s\n", message);
    app_loop_dialog(loop, "Info", message[0] ? message : "Nao foi possivel montar esta corrida. Veja o log.");
}

void app_loop_start_quick_race(AppRun *run, MainLoopState *loop, AppQuickRace *race)
{
    if (!race->car[0]) {
        app_loop_dialog(loop, "Info", race->drive_sequence ? "Cannot read the riding car." :
                                                             "Cannot read the selected garage car.");
        return;
    }
    if (race->battle && !race->car2[0])
        fprintf(stderr, "split battle: missing second car selection\n");
    // The field size includes the player: a field of 6 allows 5 opponents, or APP_OPPONENTS_MAX if
    // that is lower. A field of 0 makes the limit -1, which is why the clamp to zero has to follow
    // the upper clamp.
    int32_t field = app_race_read_field_size();
    int32_t most = field - 1 < APP_OPPONENTS_MAX ? field - 1 : APP_OPPONENTS_MAX;
    if (race->opponent_count > most)
        race->opponent_count = most;
    if (race->opponent_count < 0)
        race->opponent_count = 0;
    // Printed before the kind is applied, so the line can list opponents that a time trial, kind 3
    // or kind 4 drops just below.
    printf("race: %s on %s against", app_or_dash(race->car), app_or_dash(race->course));
    for (int32_t i = 0; i < race->opponent_count; i++)
        printf(" %s/%d", race->opponents[i], race->opponent_colours[i]);
    printf("\n");
    fflush(stdout);
    // Kind 1 is always a time trial, kind 0 keeps the flag it came with, and other kinds clear it:
    // kind 2 with the flag set ends up with 0.
    race->time_trial = race->kind == 1 || (race->kind == 0 && race->time_trial);
    if (race->time_trial || race->kind == 3 || race->kind == 4)
        race->opponent_count = 0;
    race->mode = race->kind == 1 ? 11 : race->kind == 2 ? 12 : race->kind == 4 ? 15 : 0;
    // Kinds 2 and 4 keep the laps already in the request; the others read the menu option, which
    // is a separate one for split battles.
    if (race->kind != 2 && race->kind != 4)
        race->laps = (int32_t)app_menu_option_number(loop->host, race->battle ? "split_race_laps" : "race_laps", 2);

    char message[256];
    if (!app_race_start_quick(race, message, sizeof message)) {
        app_quick_race_failed(loop, message);
        return;
    }
    // Copied only after the start has succeeded, so a failed request keeps the names of the race
    // set up before.
    app_copy(loop->course, sizeof loop->course, race->course);
    app_copy(loop->car, sizeof loop->car, race->car);
    loop->time_trial = race->time_trial;
    // A split battle gets no entry list and no quick project; it hands 1 to app_loop_start_race
    // below as the straight-on flag, where other races hand 0.
    if (!race->battle) {
        app_race_post_entry_list(loop->host);
        app_loop_route(run, loop, app_quick_route(race->kind, race->time_trial));
    }
    app_loop_start_race(loop, race->battle);
}

/* The race the command line asked for, started before the first pass.
 * 0 when it cannot start: the run ends with 1 through the shutdown. */
int app_loop_direct_race(AppRun *run, MainLoopState *loop)
{
    const AppOptionFields *f = &run->settings.live;
    int32_t field = f->phantoms ? app_race_read_field_size() : 6;
    char host_car[APP_REQUEST_NAME_BYTES], host_course[APP_REQUEST_NAME_BYTES];
    int32_t host_colour = 0;
    int has_car = app_menu_current_car(loop->host, host_car, sizeof host_car, &host_colour);
    int has_course = app_menu_current_course(loop->host, host_course, sizeof host_course);
    AppDirectRace plan;
    // The name buffers are filled only when the menu has a current car or course, so null is
    // passed instead of unset text. A 0 from the planner means there is nothing to start here, and
    // the loop carries on normally.
    if (!app_plan_direct_race(&run->options, has_car ? host_car : nullptr, has_course ? host_course : nullptr, field,
                              getenv("KIVO_RACE_SNAPSHOT") != nullptr, &plan))
        return 1;
    if (plan.preview) {
        if (!app_race_preview_start(plan.car, plan.course, plan.colour)) {
            fprintf(stderr, "course preview: cannot load %s with %s\n", plan.course, plan.car);
            loop->result = 1;
            return 0;
        }
        // No race is started for a preview. The pending flag also holds back
        // app_loop_sequence_start in app_loop_menu_requests.
        loop->preview_pending = 1;
        loop->automated_preview = 1;
        return 1;
    }
    AppQuickRace race = {};
    race.time_trial = plan.time_trial;
    race.battle = plan.split_screen;
    app_copy(race.course, sizeof race.course, plan.course);
    app_copy(race.car, sizeof race.car, plan.car);
    race.colour = plan.colour;
    // A split race fills only the second car and keeps the opponent count of 0 from the
    // initialiser. Otherwise the count grows with each copied name, so it matches the filled
    // slots.
    if (plan.split_screen)
        app_copy(race.car2, sizeof race.car2, plan.car_2p);
    else
        for (int32_t i = 0; i < plan.opponent_count; i++)
            app_copy(race.opponents[race.opponent_count++], APP_REQUEST_NAME_BYTES, plan.opponents[i]);
    race.laps = (int32_t)app_menu_option_number(loop->host, plan.split_screen ? "split_race_laps" : "race_laps", 2);
    char message[256];
    if (!app_race_start_quick(&race, message, sizeof message)) {
        fprintf(stderr, "race: %s\n", message);
        loop->result = 1;
        return 0;
    }
    if (!app_automation_direct_race()) {
        loop->result = 1;
        return 0;
    }
    app_copy(loop->course, sizeof loop->course, plan.course);
    app_copy(loop->car, sizeof loop->car, plan.car);
    loop->time_trial = plan.time_trial;
    if (plan.post_entry_list)
        app_race_post_entry_list(loop->host);
    if (plan.route)
        app_loop_route(run, loop, plan.route);
    app_loop_start_race(loop, plan.straight_on);
    return 1;
}

/* --- menu commands --- */

static int app_restart_race(MainLoopState *loop)
{
    char message[256];
    if (!app_race_restart(message, sizeof message)) {
        fprintf(stderr, "race: %s\n", message);
        return 0;
    }
    app_loop_start_race(loop, 1);
    return 1;
}

/* 0 when the loop ends (a re-run event's mileage could not be
 * committed). */
static int app_command_start(MainLoopState *loop, int spectator)
{
    CareerRaceRecord *c = app_career_race();
    // Spectating applies only to career races that are neither licence nor mission; elsewhere 0 is
    // passed even for the spectator command. A nonzero result in changed makes the code below
    // restart a loaded or loading race instead of letting it go on.
    int career_spectator = spectator && c->career_race && !c->licence && !c->mission;
    int changed = app_race_set_spectator(career_spectator);
    /* an event run again commits what its last run drove and takes the
     * riding car as it is now */
    if (c->career_race && !c->mission && !c->championship && c->result_recorded) {
        // The loop may be on another project by now, so the career host is preferred for the
        // riding car when it is open.
        MenuHost *career = loop->hosts[APP_PROJECT_VXMODE] ? loop->hosts[APP_PROJECT_VXMODE] : loop->host;
        if (!app_loop_commit_mileage(loop))
            return 0;
        if (!app_race_install_riding_car(career)) {
            fprintf(stderr, "career: cannot install the riding car\n");
            loop->result = 1;
            return 0;
        }
    }
    if (c->licence)
        c->licence_best_ms = APP_NO_BEST_MS;
    // A championship race whose result is recorded is not run again: the command is used up
    // without effect.
    if (c->career_race && c->championship && c->result_recorded)
        return 1;
    if (c->career_race) {
        // Cleared only here, because the mileage step and the championship test above both depend
        // on the recorded flag.
        c->result_recorded = 0;
        app_race_clear_result();
    }
    AppQuickTune tune;
    // Only a race outside career and licence can take a quick tune, and loop->car must name a car.
    // If the menu gives no tune, the normal start below applies; if the tuned restart fails, the
    // error is printed and the loop goes on.
    if (!c->career_race && !c->licence && loop->car[0] && app_menu_quick_tune(loop->host, &tune)) {
        printf("quick tune: tuned %d power %+d%% weight %+d%% tyres %d/%d gear %d manual %d aids %d\n", tune.tuned,
               tune.power_percent, tune.weight_percent, tune.tyres_front, tune.tyres_rear, tune.gear, tune.manual,
               tune.aids);
        fflush(stdout);
        char message[256];
        if (app_race_restart_tuned(&tune, message, sizeof message))
            app_loop_start_race(loop, 1);
        else
            fprintf(stderr, "race: %s\n", message);
        return 1;
    }
    // A loaded race can begin at once, unless it is a licence test or the spectator setting
    // changed, which need a fresh restart.
    if (loop->state == APP_LOOP_LOADED) {
        if (c->licence || changed) {
            app_restart_race(loop);
            return 1;
        }
        loop->state = APP_LOOP_RACING;
        video_set_virtual_screen(640.0f, 448.0f);
        app_stamp_frame_clock();
        return 1;
    }
    // Loading is not finished, so the wish to start is kept in straight_on. With a changed
    // spectator setting this is skipped and the race is restarted below.
    if (loop->state == APP_LOOP_LOADING && !changed) {
        loop->straight_on = 1;
        return 1;
    }
    if ((loop->state == APP_LOOP_MENU || loop->state == APP_LOOP_AFTER_RACE || changed) && loop->car[0])
        app_restart_race(loop);
    return 1;
}

static void app_command_replay(MainLoopState *loop)
{
    if ((loop->state != APP_LOOP_MENU && loop->state != APP_LOOP_AFTER_RACE) || !app_race_has_recorded_commands())
        return;
    char message[256];
    if (!app_race_start_replay(message, sizeof message)) {
        fprintf(stderr, "replay: %s\n", message);
        return;
    }
    app_loop_start_race(loop, 1);
}

/* 0 when the command's failure ends the loop. */
static int app_menu_command(AppRun *run, MainLoopState *loop, const char *command)
{
    printf("quick menu: %s\n", command);
    fflush(stdout);
    CareerRaceRecord *c = app_career_race();
    if (strcmp(command, "COMMAND_START") == 0 || strcmp(command, "COMMAND_SPECTATOR") == 0) {
        return app_command_start(loop, strcmp(command, "COMMAND_SPECTATOR") == 0);
    } else if (strcmp(command, "COMMAND_NEXT_RACE") == 0) {
        return app_loop_command_next_race(run, loop);
    } else if (strcmp(command, "COMMAND_DEMONSTRATION") == 0) {
        app_loop_command_demonstration(loop);
    } else if (strcmp(command, "COMMAND_SAVE_REPLAY") == 0) {
        app_loop_command_save_replay(run, loop);
    } else if (strcmp(command, "COMMAND_SAVE_GHOST") == 0 || strcmp(command, "COMMAND_LOAD_GHOST") == 0) {
        app_loop_command_ghost(run, loop, strcmp(command, "COMMAND_SAVE_GHOST") == 0);
    } else if (strcmp(command, "COMMAND_LOGGER") == 0) {
        app_loop_command_logger(run, loop);
    } else if (strcmp(command, "COMMAND_REPLAY") == 0) {
        app_command_replay(loop);
    } else if (strcmp(command, "COMMAND_RETIRE_CHAMPIONSHIP") == 0) {
        if (c->career_race && c->championship) {
            app_loop_route(run, loop, "vxmode");
            c->retired = 1;
        }
    } else if (strcmp(command, "COMMAND_SETTINGS") == 0 || strcmp(command, "COMMAND_OPTION") == 0) {
        int setting = strcmp(command, "COMMAND_SETTINGS") == 0;
        // The current project is stored before the route replaces it. Kind 2 is a visit to
        // "setting", kind 1 to "option", and 0 means no visit.
        loop->settings_return = loop->project;
        loop->settings_kind = setting ? 2 : 1;
        loop->settings_due = 0;
        app_loop_route(run, loop, setting ? "setting" : "option");
    }
    return 1;
}

/* The way back from a settings visit: the project it began on, or the
 * quick project of the race that runs. */
static int app_settings_reentry(AppRun *run, MainLoopState *loop)
{
    // A visit ends when a route has marked it due or when the loop has already left the settings
    // projects. The second case also closes a visit whose opening route failed, within the same
    // pass.
    if (!loop->settings_kind || (!loop->settings_due && app_in_settings_project(loop)))
        return 1;
    const CareerRaceRecord *c = app_career_race();
    app_race_reread_units();
    if (loop->settings_kind == 2 && !c->licence) {
        char message[256];
        // Negative means failure and ends the loop, 0 means nothing to restart, and positive
        // starts the race again without going straight on.
        int applied = app_race_apply_garage_setting(loop->host, message, sizeof message);
        if (applied < 0) {
            fprintf(stderr, "cannot apply garage setting: %s\n", message);
            loop->result = 1;
            return 0;
        }
        if (applied > 0)
            app_loop_start_race(loop, 0);
    }
    // The remembered project wins. Without one the order matters: a championship also has
    // career_race set, so testing career_race earlier would send it to "quick-event".
    const char *back = loop->settings_return >= 0 ? app_project_name(loop->settings_return)
                       : c->licence               ? "quick-license"
                       : c->mission               ? "quick-mission"
                       : c->championship          ? "quick-championship"
                       : c->career_race           ? "quick-event"
                                                  : app_quick_route(0, 0);
    loop->settings_return = -1;
    loop->settings_due = 0;
    loop->settings_kind = 0;
    app_loop_route(run, loop, back);
    return 1;
}

int app_loop_menu_requests(AppRun *run, MainLoopState *loop)
{
    if (!loop->host)
        return 1;
    // Quit is looked at first, so no sequence or command is started on the way out.
    if (app_menu_quit_confirmed(loop->host)) {
        loop->quit = 1;
        return 0;
    }
    // The next sequence may start only from the plain menu state, with no course preview waiting
    // or on screen.
    if (loop->state == APP_LOOP_MENU && !loop->preview_pending && !loop->preview_shown &&
        !app_loop_sequence_start(run, loop))
        return 0;
    char command[APP_COMMAND_BYTES];
    if (app_menu_take_command(loop->host, command, sizeof command) && !app_menu_command(run, loop, command))
        return 0;
    return app_settings_reentry(run, loop);
}

int app_loop_leave_race_menus(AppRun *, MainLoopState *loop)
{
    /* a developed film sits on "photo_save", outside the race menus: its
     * own routes end it */
    if (loop->state == APP_LOOP_MENU || loop->state == APP_LOOP_RACING || loop->state == APP_LOOP_PHOTO_RACE ||
        loop->state == APP_LOOP_PHOTO_FILM)
        return 1;
    // The race is kept while a race menu is open, during a settings visit, and when it is due to
    // go straight on. Otherwise the player has left it, and the mileage is committed before the
    // career flag is cleared and the race ended.
    if (app_is_race_menu_project(loop->project) || loop->settings_kind || loop->straight_on)
        return 1;
    if (!app_loop_commit_mileage(loop))
        return 0;
    app_career_race()->career_race = 0;
    app_loop_end_race(loop);
    return 1;
}

/* --- custom races --- */

int app_loop_custom_race(AppRun *run, MainLoopState *loop)
{
    AppCustomRace race = {};
    if (!app_menu_take_custom_race(loop->host, &race))
        return 1;
    // The field counts the player: a field of 6 asks for 5 opponents, fields of 0 or 1 still give
    // one, and large fields stop at APP_OPPONENTS_MAX.
    race.opponent_count = race.field < 2 ? 1 : race.field - 1 < APP_OPPONENTS_MAX ? race.field - 1
                                                                                 : APP_OPPONENTS_MAX;
    // Every slot is filled, whatever the count; the default names repeat after
    // APP_DIRECT_OPPONENTS_MAX entries.
    for (int32_t i = 0; i < APP_OPPONENTS_MAX; i++)
        race.opponents[i] = app_default_opponents[i % APP_DIRECT_OPPONENTS_MAX];
    // Starts empty because the condition can fail before the race code writes a message, for
    // example with no car; the dialog then shows its fixed text.
    char message[256] = "";
    if (run->race && race.car[0] && app_race_start_custom(&race, message, sizeof message)) {
        app_copy(loop->course, sizeof loop->course, race.course);
        app_copy(loop->car, sizeof loop->car, race.car);
        loop->time_trial = 0;
        app_loop_start_race(loop, 1);
        loop->preview_pending = loop->preview_shown = 0;
        printf("custom modes: race starting course=%s car=%s\n", race.course, race.car);
        fflush(stdout);
        return 1;
    }
    fprintf(stderr, "custom modes: race start failed: %s\n", message);
    app_loop_dialog(loop, "Info", message[0] ? message : "Cannot start the custom race.");
    return 1;
}

/* --- replays from the menus --- */

void app_loop_menu_replays(AppRun *run, MainLoopState *loop)
{
    if (loop->state != APP_LOOP_MENU || !run->race)
        return;
    /* the replay lab plays only once its theater asked to come back */
    if (loop->project == app_project_index("labomode") && !app_menu_replay_theater_return(loop->host))
        return;
    int32_t kind = 0;
    char name[APP_REQUEST_NAME_BYTES];
    if (!app_menu_take_replay(loop->host, &kind, name, sizeof name) ||
        (kind != APP_REPLAY_THEATER && kind != APP_REPLAY_ATTRACT))
        return;
    int theater = kind == APP_REPLAY_THEATER;
    // One size is passed for both buffers, so they have to stay the same length.
    char course[APP_LABEL_BYTES], car[APP_LABEL_BYTES];
    // A theater replay that fails tells the player in a dialog, while an attract replay ends the
    // menu's movie instead.
    if (!app_race_open_replay(kind, name, course, car, sizeof course)) {
        if (theater)
            app_loop_dialog(loop, "Replay Theater", "This replay could not be read.");
        else
            app_menu_end_movie(loop->host, 1);
        return;
    }
    app_copy(loop->course, sizeof loop->course, course);
    app_copy(loop->car, sizeof loop->car, car);
    char message[256];
    if (!app_race_start_replay(message, sizeof message)) {
        fprintf(stderr, "replay: %s\n", message);
        if (theater)
            app_loop_dialog(loop, "Replay Theater", "This replay could not be played.");
        else
            app_menu_end_movie(loop->host, 1);
        return;
    }
    app_loading_fade_begin();
    loop->attract_seconds = 0.0;
    loop->state = APP_LOOP_LOADING;
    loop->straight_on = 1;
    // Marks the run as a replay, so that app_loop_post_race does not play the recorded commands
    // once more when it ends.
    loop->replay_kind = kind;
    loop->attract_abort = 0;
    printf("%s: %s loaded\n", theater ? "theater replay" : "attract replay", name);
    fflush(stdout);
}

/* --- the return after a race --- */

int app_loop_post_race(AppRun *, MainLoopState *loop)
{
    loop->post_race_pending = 0;
    const CareerRaceRecord *c = app_career_race();
    char message[256];
    // A licence test with its result showing is restarted at once instead of returning to the
    // menus; a failed restart ends the loop.
    if (c->licence && app_race_licence_result_showing()) {
        if (!app_race_restart(message, sizeof message)) {
            fprintf(stderr, "licence retry: %s\n", message);
            loop->result = 1;
            return 0;
        }
        app_loop_start_race(loop, 1);
        return 1;
    }
    // A race just driven is played back before the menus return, except for licences, missions and
    // replays started from a menu. If the playback cannot start, the error is printed and the
    // return to the menus goes ahead.
    if (!c->licence && !c->mission && loop->replay_kind == APP_REPLAY_NONE && app_race_has_recorded_commands()) {
        if (app_race_start_replay(message, sizeof message)) {
            app_loop_start_race(loop, 1);
            return 1;
        }
        fprintf(stderr, "replay: %s\n", message);
    }
    app_loading_fade_begin();
    float delay = app_menu_random_page_delay(loop->host);
    // The delay is in seconds and SDL wants milliseconds, so 1.5 waits 1500. The calling thread
    // stands still meanwhile.
    if (delay > 0.0f)
        SDL_Delay((uint32_t)(delay * 1000.0f));
    app_race_reset_presentation();
    loop->state = APP_LOOP_AFTER_RACE;
    loop->titled_page = loop->titled_project = -1;
    if (c->licence)
        app_menu_return_to_menu(loop->host, c->licence_code);
    app_menu_enter_start_page(loop->host);
    app_return_to_menus(loop);
    if (UiProject *ui = app_menu_ui_project(loop->host))
        ui_start_fade(ui, 1.0f, 0.0f, 0.2f);
    return 1;
}
