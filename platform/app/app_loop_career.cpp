/*
 * app_loop_career.cpp: the career's races started from the menus: the
 * next sequence the scripts asked for (a licence test, a mission, a
 * career event or championship round, or a quick race), and the quick
 * menus' commands that move a career on (the next examination or round,
 * the licence's demonstration). The career race record says what runs.
 */
#include "platform/app/app_loop_local.h"

#include <stdio.h>
#include <string.h>

// Turns a career request into a running race. Each start follows the same path: ask the race
// session to prepare it, fill the career race record and the loop's labels from the answer, hand
// the race info to the menus and set the loop to loading. A refused start shows a dialog and
// leaves the loop running, while standings or mileage that cannot be handled set result to 1 and
// return 0, which ends it. The next-race commands rely on what the earlier start and the post-race
// handling left in the record, above all the licence code, the round and result_recorded.
static void app_copy(char *out, size_t size, const char *text)
{
    snprintf(out, size, "%s", text ? text : "");
}

static void app_take_labels(MainLoopState *loop, const AppRaceInfo *info)
{
    // Labels are cut to 95 characters and a terminator, and a null text becomes an empty one. An
    // empty course makes app_presence report the menus even during a race.
    app_copy(loop->course, sizeof loop->course, info->course);
    app_copy(loop->car, sizeof loop->car, info->car);
    // Clears what an earlier quick race may have left; the races started here are not time trials.
    loop->time_trial = 0;
}

/* The event random state is read from the game image once a run. */
static int app_event_rng(CareerRaceRecord *c)
{
    // A failed read leaves the flag at 0, so the next event request tries again; after a success
    // the four words stay in the record.
    if (!c->event_rng_read)
        c->event_rng_read = app_race_read_event_rng(c->event_rng);
    return c->event_rng_read;
}

/* A championship round that started: its field and standings come from
 * the race; 0 when either cannot (the loop ends with 1). */
static int app_take_round(MainLoopState *loop, CareerRaceRecord *c)
{
    if (!app_race_championship_field(c->field) || !app_race_order_standings(c->standings)) {
        fprintf(stderr, "career event: cannot read the championship standings\n");
        loop->result = 1;
        return 0;
    }
    // Rounds count from 0: with 5 rounds, round 4 is the last. A count of 0 means unknown and is
    // never the last.
    c->last_round = c->round_count > 0 && c->round >= c->round_count - 1;
    return 1;
}

// Licence tests and missions share this path; mission picks the start call, the texts, the
// record's flags and the route.
static void app_licence_sequence(AppRun *run, MainLoopState *loop, const AppSequence *seq, int mission)
{
    CareerRaceRecord *c = app_career_race();
    char message[256];
    AppRaceInfo info;
    int ok;
    if (!seq->code[0]) {
        app_copy(message, sizeof message, mission ? "Cannot read mission request." : "Cannot read licence request.");
        ok = 0;
    } else if (mission) {
        ok = app_race_start_mission(loop->host, seq->code, &info, message, sizeof message);
        if (!ok && !message[0])
            app_copy(message, sizeof message, "Cannot read the mission's grid.");
    } else {
        ok = app_race_start_licence(loop->host, seq->code, &info, message, sizeof message);
        if (!ok && !message[0])
            app_copy(message, sizeof message, "Cannot read the licence's prepared car or record.");
    }
    // Leaves before the record is touched, so a refused request does not overwrite what it says
    // about the previous race.
    if (!ok) {
        fprintf(stderr, "%s: %s\n", mission ? "mission" : "licence", message);
        app_loop_dialog(loop, "Info", message);
        return;
    }
    // A mission counts as a career race and a licence test does not, so exactly one of mission and
    // licence is set afterwards.
    c->career_race = mission;
    c->mission = mission;
    c->licence = !mission;
    c->championship = 0;
    c->result_recorded = 0;
    if (!mission) {
        app_copy(c->licence_code, sizeof c->licence_code, seq->code);
        c->licence_best_ms = info.best_ms;
    }
    // The menus are given the code that was asked for, whatever the start call put in this field.
    app_copy(info.code, sizeof info.code, seq->code);
    app_menu_set_race_info(loop->host, &info);
    app_take_labels(loop, &info);
    app_menu_sync_options(loop->host);
    app_loop_route(run, loop, mission ? "quick-mission:MissionRoot" : "quick-license:LicenseRoot");
    app_loop_start_race(loop, 0);
}

/* 0 when the loop ends (the round's standings could not be read). */
static int app_event_sequence(AppRun *run, MainLoopState *loop, const AppSequence *seq)
{
    CareerRaceRecord *c = app_career_race();
    char message[256] = "";
    AppRaceInfo info = {};
    int ok = 0;
    // The first step that fails supplies the message. ok becomes 1 only through the start call at
    // the end, and the generic text is used only when that call fails without a text of its own.
    if (!seq->code[0])
        app_copy(message, sizeof message, "cannot read career event request");
    else if (!app_event_rng(c))
        app_copy(message, sizeof message, "Cannot read original event RNG state.");
    else if (!(ok = app_race_start_event(loop->host, seq->code, seq->championship, c->event_rng, &info, message,
                                         sizeof message)) &&
             !message[0])
        app_copy(message, sizeof message, "Cannot read the prepared grid.");
    if (!ok) {
        fprintf(stderr, "career event: %s\n", message);
        app_loop_dialog(loop, "Info", message);
        // The player can carry on in the menus after a refused event, so this is not the 0 that
        // ends the loop.
        return 1;
    }
    c->career_race = 1;
    c->licence = c->mission = 0;
    c->championship = seq->championship;
    c->round = info.round;
    c->round_count = info.round_count;
    app_copy(c->event_label, sizeof c->event_label, seq->code);
    // Distances and retirement belong to a single race, so the new one starts with none.
    c->mileage_pending = 0;
    c->mileage_a = c->mileage_v = 0.0;
    c->retired = 0;
    c->result_recorded = 0;
    // Checked before the route and the loading state, so a championship without readable standings
    // never gets as far as loading.
    if (c->championship && !app_take_round(loop, c))
        return 0;
    app_menu_sync_options(loop->host);
    app_menu_set_race_info(loop->host, &info);
    app_take_labels(loop, &info);
    app_loop_route(run, loop, c->championship ? "quick-championship:ChampionshipRoot" : "quick-event:RaceEventRoot");
    app_loop_start_race(loop, 0);
    return 1;
}

int app_loop_sequence_start(AppRun *run, MainLoopState *loop)
{
    AppSequence seq;
    // With no sequence waiting there is nothing to do, and the loop goes on.
    if (!app_menu_take_sequence(loop->host, &seq))
        return 1;
    // Licence, mission and event requests count only in the career project. Anywhere else they
    // fall through to the quick race below, with its kind set to 0.
    int vxmode = loop->project == APP_PROJECT_VXMODE;
    if (vxmode && seq.kind == APP_SEQUENCE_LICENCE) {
        app_licence_sequence(run, loop, &seq, 0);
        return 1;
    }
    if (vxmode && seq.kind == APP_SEQUENCE_MISSION) {
        app_licence_sequence(run, loop, &seq, 1);
        return 1;
    }
    if (vxmode && seq.kind == APP_SEQUENCE_EVENT)
        return app_event_sequence(run, loop, &seq);
    if (!vxmode)
        seq.race.kind = 0;
    app_loop_start_quick_race(run, loop, &seq.race);
    return 1;
}

/* --- the next examination or round --- */

static void app_next_licence(AppRun *run, MainLoopState *loop)
{
    CareerRaceRecord *c = app_career_race();
    char code[APP_CODE_BYTES];
    // No code follows the last examination, so the player is taken back to the career project.
    if (!app_race_next_licence_code(c->licence_code, code, sizeof code)) {
        app_loop_route(run, loop, "vxmode");
        return;
    }
    // During a quick menu loop->host is that menu's host, while the career belongs to the VX mode
    // host; the current host serves only when that one does not exist.
    MenuHost *career = loop->hosts[APP_PROJECT_VXMODE] ? loop->hosts[APP_PROJECT_VXMODE] : loop->host;
    app_menu_sync_options(career);
    app_menu_bind_career(career);
    char message[256];
    AppRaceInfo info;
    if (!app_race_start_licence(career, code, &info, message, sizeof message)) {
        fprintf(stderr, "licence next exam failed: %s\n", message);
        app_loop_dialog(loop, "Info", "Cannot load the next licence examination.");
        return;
    }
    // Stored only after a successful start. A failed load keeps the old code, so the command can
    // be given again, and the next one counts on from here.
    app_copy(c->licence_code, sizeof c->licence_code, code);
    c->licence_best_ms = info.best_ms;
    c->result_recorded = 0;
    app_copy(info.code, sizeof info.code, code);
    app_menu_set_race_info(loop->host, &info);
    app_take_labels(loop, &info);
    app_menu_return_to_menu(loop->host, code);
    app_menu_enter_start_page(loop->host);
    app_loop_start_race(loop, 0);
}

/* 0 when the loop ends. */
static int app_next_round(MainLoopState *loop)
{
    CareerRaceRecord *c = app_career_race();
    MenuHost *career = loop->hosts[APP_PROJECT_VXMODE] ? loop->hosts[APP_PROJECT_VXMODE] : loop->host;
    // The finished round's distances are committed before anything of the next round is prepared;
    // a failure here ends the loop.
    if (!app_loop_commit_mileage(loop))
        return 0;
    char message[256] = "";
    AppRaceInfo info = {};
    // A round whose result was not recorded cannot be followed by another, because the standings
    // would lack its points.
    int ok = c->result_recorded;
    if (ok) {
        app_menu_sync_options(career);
        app_menu_bind_career(career);
        // The round is passed as one more but stored only after success: from round 1 it asks for
        // 2, and a failure leaves the record at 1.
        ok = app_race_start_next_round(career, c->event_label, c->round + 1, &info, message, sizeof message);
    }
    if (!ok) {
        fprintf(stderr, "championship next round failed\n");
        app_loop_dialog(loop, "Info", "Cannot load the next championship round.");
        return 1;
    }
    c->round++;
    // A start that reports no count keeps the known one, on which the last_round test below
    // depends.
    if (info.round_count > 0)
        c->round_count = info.round_count;
    if (!app_race_order_standings(c->standings)) {
        fprintf(stderr, "championship next round: cannot order the standings\n");
        loop->result = 1;
        return 0;
    }
    c->last_round = c->round_count > 0 && c->round >= c->round_count - 1;
    // The new round must have its own result recorded before this command can move on again.
    c->result_recorded = 0;
    app_menu_set_race_info(loop->host, &info);
    app_take_labels(loop, &info);
    app_menu_return_to_menu(loop->host, info.code);
    app_race_clear_result();
    app_menu_enter_start_page(loop->host);
    app_loop_start_race(loop, 0);
    return 1;
}

int app_loop_command_next_race(AppRun *run, MainLoopState *loop)
{
    const CareerRaceRecord *c = app_career_race();
    // Licence comes first because it has its own successor. A mission or a single event has no
    // next race, so the command does nothing and the loop goes on.
    if (c->licence) {
        app_next_licence(run, loop);
        return 1;
    }
    if (c->career_race && c->championship)
        return app_next_round(loop);
    return 1;
}

void app_loop_command_demonstration(MainLoopState *loop)
{
    // A demonstration may start only from the menus, a prepared race or a result page, and not
    // while something is loading, racing or in a photo project.
    int state = loop->state;
    if (!app_career_race()->licence ||
        (state != APP_LOOP_MENU && state != APP_LOOP_LOADED && state != APP_LOOP_AFTER_RACE))
        return;
    char message[256];
    if (!app_race_start_demonstration(message, sizeof message)) {
        fprintf(stderr, "demonstration: %s\n", message);
        app_loop_dialog(loop, "Demonstration", "Cannot read the licence demonstration from the disc.");
        return;
    }
    // Unlike the other starts here it passes 1 for straight_on, and it leaves the record alone, so
    // the licence test it belongs to remains the current one.
    app_loop_start_race(loop, 1);
}

int app_loop_commit_mileage(MainLoopState *loop)
{
    CareerRaceRecord *c = app_career_race();
    // Nothing pending counts as success, so callers need not check first.
    if (!c->mileage_pending)
        return 1;
    MenuHost *career = loop->hosts[APP_PROJECT_VXMODE] ? loop->hosts[APP_PROJECT_VXMODE] : loop->host;
    if (!app_menu_commit_mileage(career, c->mileage_a, c->mileage_v)) {
        fprintf(stderr, "career: cannot commit the race's mileage\n");
        loop->result = 1;
        return 0;
    }
    // Cleared only after the commit has succeeded, so the same distance is not added twice and a
    // failed commit keeps its values.
    c->mileage_pending = 0;
    c->mileage_a = c->mileage_v = 0.0;
    return 1;
}
