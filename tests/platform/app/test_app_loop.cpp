/* The main loop in this process (Xvfb, SDL's dummy audio) with recording
 * stand-ins: a menu host that posts scripted requests and a race session
 * that records its calls, loads at once and finishes on cue. Each case
 * runs app_main and checks the calls in order, the lines, the state the
 * loop ended in and its result. */
#include "platform/app/app.h"
#include "platform/input.h"

#include "tools/fixture/fixture.h"
#include "tests/platform/app/app_test_run.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Declared ahead because the two types refer to each other: FakeHost points back at its World, and
// World holds an array of FakeHost by value, which needs the complete type first.
struct World;

// Takes the place of a menu host. The hooks hand its address to the loop cast to MenuHost *, and
// World::host casts it back, so the loop may pass the pointer around but must not look inside.
// World::install fills in `world` and `index`; until then a fresh World has a null pointer and
// index 0 in all of them.
struct FakeHost {
    World *world = nullptr;
    int32_t index = 0;
    int32_t page = 0;
};

/* What the scripts of the fake menus ask for, one request each, taken
 * once. */
struct Requests {
    // An empty string means nothing is asked. The take_ hooks copy the text out and clear it, so a
    // script sets it once and the loop sees it on the next take, in whichever pass that falls.
    std::string route, command, film;
    // -1 means no slot is asked for, because 0 would read as a slot number; take_logger_slot puts
    // the -1 back after handing the value over.
    int32_t logger_slot = -1;
    bool quit = false;
    bool quick = false; /* a sequence start: a quick race unless the kind says otherwise */
    // Copied into the sequence whatever its kind. A script may fill in part of it before the run
    // and the rest during a pass, as the free run case does with its opponents and
    // loaded_quick_race with car and course.
    AppQuickRace quick_race = {};
    int32_t sequence_kind = APP_SEQUENCE_QUICK;
    // The licence, mission or event label, depending on the kind. Left empty it plays a request
    // that names nothing, which the loop has to answer with its own error.
    std::string sequence_code;
    int32_t championship = 0;
    bool custom = false;
    AppCustomRace custom_race = {};
    // 0 means no replay is asked for. The value stays until take_replay hands it over, so a test
    // can look here after the run to see whether the loop took the request at all.
    int32_t replay_kind = 0;
    std::string replay_name;
};

// The page names of a project, in page order; a FakeHost's `page` is an index into this list.
// Projects without a list of their own get the five quick menu names, so "quick-tt" opens on
// "QuickRoot (1/5)". Title lines in the tests are built from these names and counts, so adding or
// moving a page changes expected output.
std::vector<std::string> pages_of(int32_t index)
{
    if (index == APP_PROJECT_ARCADE || index == APP_PROJECT_VXMODE)
        return {"TopRoot", "CarRoot", "OtherRoot"};
    if (index == app_project_index("labomode"))
        return {"LaboRoot", "PhotoRoot"};
    if (index == app_project_index("photo_shoot"))
        return {"FrameRoot", "ShootRoot"};
    // The fallback for the remaining projects, including ones whose expected page is not in it:
    // "quick-license:LicenseRoot" is recorded by enter_route_page, is not found here, and leaves
    // the host's page as it was.
    return {"QuickRoot", "ArcadeRoot", "FreeRunRoot", "PracticeRoot", "TimeTrialRoot"};
}

struct World {
    // One list for the calls of all hook tables, so a test can check the order between, say, a
    // menu call and a photo call.
    std::vector<std::string> calls;
    // One host for each project index, reused for the whole run: coming back to a project finds
    // the page it was left on unless the loop enters another.
    FakeHost hosts[APP_PROJECT_COUNT];
    Requests req;
    /* script: what happens at the start of pass n (1 = the first pass) */
    std::map<int, std::function<void(World &, MainLoopState *)>> at;
    // The loop gets last_pass full passes and is refused the next one, so a run that is not ended
    // early leaves `passes` at last_pass + 1. With the default 4, exit_check is asked five times
    // and scripts can run at passes 1 to 4.
    int passes = 0, last_pass = 4;
    // Has one entry more than the full passes of a run that goes to its limit: the last is taken
    // when exit_check refuses, so back() shows where the final full pass left the loop. When the
    // loop ends by itself, back() is the state at the start of the pass that ended it.
    std::vector<int32_t> states; /* the state at each pass start */
    // 1 while the loading fade covers the screen. The fade hooks write it, and some tests set it
    // by hand to put the loop under a fade.
    int fade = 0;
    int dialog_answer = 1;
    /* race session */
    bool starts = true;
    // The reason the start hooks give. Empty makes the loop fall back on its own wording, which
    // several failure cases check; "no exam" or "no track" must come through as given.
    std::string start_message;
    // The number of cars on the grid, the player's included: 6 gives --drive five opponents, and 4
    // cuts a list of six down to three.
    int32_t field = 6;
    // What set_spectator answers. True says the START changed something about the loaded race, and
    // the loop then restarts it instead of racing at once.
    bool spectator_changes = false;
    bool recorded = false;
    bool replay_readable = true;
    bool theater_return = false;         /* the replay theater asked to come back */
    /* the host carries out routes itself; "-" at the end refuses them */
    bool host_routes = false;
    float race_virtual_height = 0;
    // -1 until start_custom_race is called, so a count of 0 could not be mistaken for a race that
    // did not start.
    int32_t last_opponents = -1;
    std::vector<std::string> last_opponent_names;
    int swap_key = 0;
    std::string presence; /* the last activity with its course */
    /* the career's races */
    int32_t best_ms = 51234;
    // Each turns one step of a career race into a failure: reading the random state, reading or
    // ordering the championship standings, and committing the mileage.
    bool rng_ok = true, standings_ok = true, mileage_ok = true;
    std::string next_licence;            /* "" none */
    int32_t round_count = 3;
    bool captures = true, ghost_kept = true, ghost_accepted = true, return_page_ok = true;
    std::string bestlap;                 /* a best-lap file the replay natives chose */
    std::string showroom_car;            /* the host's current car, "" none */
    std::string showroom_course;         /* and course */
    bool battle_saved = false, thumbnail = false;
    std::string stream;                  /* the scripts' music, "" none */
    std::string finished_movie;          /* a menu movie that ended, "" none */
    bool film_opens = true;
    bool demonstration = false;
    bool tune = false;
    int garage = 0;                      /* what applying the garage setting gives */
    int fail_answer = -1;                /* the fail screen's answer (retry 1 or 0), -1 none */
    bool licence_result = false;
    bool font_ready = false;
    float strike = -1.0f;

    // Hooks record before they decide their answer, so a refused start or route still shows up in
    // the list.
    void note(const std::string &s) { calls.push_back(s); }
    // Undoes the conversion to void * for the hook tables. Nothing checks the type, so a table may
    // carry no other `user` than a World while these hooks are in it.
    static World *of(void *u) { return (World *)u; }
    // The reverse of the cast in open_project. It holds only for pointers to elements of
    // World::hosts, the hosts these tests give the loop.
    static FakeHost *host(MenuHost *h) { return (FakeHost *)h; }

    // Fills the menu, race, game, models, audio and frontend tables and hands them over. The hooks
    // are plain function pointers, so the lambdas capture nothing and reach this object through
    // `user`. Most fields are read when a hook is called and may change during the run;
    // host_routes is the exception, since it decides here whether a hook exists at all.
    void install()
    {
        // Repeated on each install because World{} sets all indexes to 0, and the page lists and
        // the recorded project names both depend on `index`.
        for (int32_t i = 0; i < APP_PROJECT_COUNT; i++) {
            hosts[i].world = this;
            hosts[i].index = i;
        }
        // Starts with all entries null, so a hook that is not assigned below counts as absent.
        // route_project uses this: left null, the loop carries out routes itself.
        AppMenuHooks m = {};
        m.user = this;
        // Records the open and returns the address of the project's own FakeHost. The settings
        // visit expects a second "enter quick-arcade:" without asking for another open, so opening
        // and entering are recorded separately.
        m.open_project = [](void *u, DiscVolume *, int32_t index) {
            of(u)->note("open " + std::string(app_project_name(index)));
            return (MenuHost *)&of(u)->hosts[index];
        };
        // Goes back to page 0 without recording anything; entering by route is recorded in
        // enter_route_page instead.
        m.enter_start_page = [](void *, MenuHost *h) {
            host(h)->page = 0;
            return 1;
        };
        m.start_page = [](void *, MenuHost *h, int32_t page) { host(h)->page = page; };
        m.open_profile_load_screen = [](void *, DiscVolume *, int32_t) { return 1; };
        // Joins title and message into one line, "dialog Info: ...", and answers at once with
        // dialog_answer, so no test waits for a person. The button texts and the remaining number
        // are not recorded, and a test cannot check them here.
        m.show_dialog = [](void *u, MenuHost *, const char *title, const char *message, int32_t, const char *,
                           const char *) {
            of(u)->note(std::string("dialog ") + title + ": " + message);
            return of(u)->dialog_answer;
        };
        m.loading_fade_begin = [](void *u) { of(u)->fade = 1; };
        m.loading_fade_end = [](void *u) { of(u)->fade = 0; };
        m.loading_fade_state = [](void *u) { return of(u)->fade; };
        m.current_page = [](void *, MenuHost *h) { return host(h)->page; };
        m.page_count = [](void *, MenuHost *h) { return (int32_t)pages_of(host(h)->index).size(); };
        // The string is static because the caller receives a pointer into it after the hook has
        // returned; the next call overwrites it. at() throws on a page outside the project's list,
        // so a wrong index stops the test loudly instead of reading past the end.
        m.page_name = [](void *, MenuHost *h, int32_t page) {
            static std::string name;
            name = pages_of(host(h)->index).at((size_t)page);
            return name.c_str();
        };
        m.input = [](void *u, MenuHost *, int32_t code) { of(u)->note("input " + std::to_string(code)); };
        // Presses and releases differ in the text, "menu key 97" against "menu key 97 up", so a
        // test can tell which of the two the loop passed on.
        m.key_event = [](void *u, MenuHost *, int32_t key, int32_t release) {
            of(u)->note("menu key " + std::to_string(key) + (release ? " up" : ""));
        };
        m.activate_widget = [](void *u, MenuHost *, const char *name) {
            of(u)->note(std::string("activate ") + name);
            return 1;
        };
        // The pattern of the text requests: answer 0 when there is none, otherwise copy and clear,
        // so that the same route is not carried out again in the next pass. snprintf cuts the text
        // to the caller's buffer and still ends it with a zero byte; the overlong route test rests
        // on that.
        m.take_route = [](void *u, MenuHost *, char *route, size_t size) {
            std::string &r = of(u)->req.route;
            if (r.empty())
                return 0;
            snprintf(route, size, "%s", r.c_str());
            r.clear();
            return 1;
        };
        // The request is recorded before the page is looked up, so an unknown page still leaves a
        // line and then returns 0 with the page unchanged. An empty name matches at the first
        // index, so a route without a page part, recorded as "enter arcade:", lands on page 0.
        m.enter_route_page = [](void *u, MenuHost *h, const char *page) {
            of(u)->note("enter " + std::string(app_project_name(host(h)->index)) + ":" + page);
            std::vector<std::string> pages = pages_of(host(h)->index);
            for (size_t i = 0; i < pages.size(); i++)
                if (pages[i] == page || !page[0]) {
                    host(h)->page = (int32_t)i;
                    return 1;
                }
            return 0;
        };
        // Evaluated while the table is built, so a test has to set host_routes before it calls
        // run.
        if (host_routes)
            m.route_project = [](void *u, DiscVolume *, MenuHost **hosts, MenuHost **current, int32_t *index,
                                 char *route) {
                World *w = of(u);
                w->note("host route " + std::string(route) + " from " + app_project_name(*index));
                std::string text = route;
                // A marker for the tests: "vxmode:-" is recorded and then refused, with hosts,
                // current and index left alone. back() needs a text that is not empty, which
                // take_route ensures by answering 0 for an empty route.
                if (text.back() == '-')
                    return 0;
                // Takes the part before the colon, "quick-tt" from "quick-tt:TimeTrialRoot";
                // without a colon find gives npos and substr keeps the whole text. The name has to
                // be a known project, since the result indexes the host arrays directly.
                // HostCarriesOutRoutes expects the loop to turn unknown names away before this
                // hook.
                int32_t to = app_project_index(text.substr(0, text.find(':')).c_str());
                // Fills the loop's own host table as well as the current host, so the three
                // outputs agree on one project. The page named in the route is not entered, which
                // is why the test then sees QuickRoot.
                hosts[to] = (MenuHost *)&w->hosts[to];
                *current = hosts[to];
                *index = to;
                return 1;
            };
        // Reads the flag and drops it, so a confirmed quit is reported a single time.
        m.quit_confirmed = [](void *u, MenuHost *) {
            bool q = of(u)->req.quit;
            of(u)->req.quit = false;
            return q ? 1 : 0;
        };
        // Serves all sequence kinds, from a quick race to a championship event. `quick` alone says
        // that a request is there; taking it lowers that flag and leaves kind, code and race data
        // in place, so a later script can ask for the same sequence again by raising the flag.
        m.take_sequence = [](void *u, MenuHost *, AppSequence *seq) {
            Requests &r = of(u)->req;
            if (!r.quick)
                return 0;
            r.quick = false;
            seq->kind = r.sequence_kind;
            snprintf(seq->code, sizeof seq->code, "%s", r.sequence_code.c_str());
            seq->championship = r.championship;
            seq->race = r.quick_race;
            return 1;
        };
        m.take_command = [](void *u, MenuHost *, char *command, size_t size) {
            std::string &c = of(u)->req.command;
            if (c.empty())
                return 0;
            snprintf(command, size, "%s", c.c_str());
            c.clear();
            return 1;
        };
        m.post_command = [](void *u, MenuHost *, const char *command) {
            of(u)->note(std::string("post ") + command);
        };
        m.take_logger_slot = [](void *u, MenuHost *) {
            int32_t slot = of(u)->req.logger_slot;
            of(u)->req.logger_slot = -1;
            return slot;
        };
        m.take_custom_race = [](void *u, MenuHost *, AppCustomRace *race) {
            if (!of(u)->req.custom)
                return 0;
            of(u)->req.custom = false;
            *race = of(u)->req.custom_race;
            return 1;
        };
        // A take hook like take_route, keyed on the kind instead of the text.
        // TheReplayLabPlaysAfterTheTheaterReturn depends on the kind being reset here and nowhere
        // else: if it is still set after the run, the loop did not call this.
        m.take_replay = [](void *u, MenuHost *, int32_t *kind, char *name, size_t size) {
            Requests &r = of(u)->req;
            if (!r.replay_kind)
                return 0;
            *kind = r.replay_kind;
            snprintf(name, size, "%s", r.replay_name.c_str());
            r.replay_kind = 0;
            return 1;
        };
        // Gives the same answer for the whole run; unlike the take_ hooks it is not reset after
        // being read.
        m.replay_theater_return = [](void *u, MenuHost *) { return (int)of(u)->theater_return; };
        // Records the abort flag, so "end movie 1" in an expected list means the menu movie was
        // cut short.
        m.end_movie = [](void *u, MenuHost *, int abort) { of(u)->note("end movie " + std::to_string(abort)); };
        m.take_film = [](void *u, MenuHost *, char *path, size_t size) {
            std::string &f = of(u)->req.film;
            if (f.empty())
                return 0;
            snprintf(path, size, "%s", f.c_str());
            f.clear();
            return 1;
        };
        m.set_race_info = [](void *u, MenuHost *, const AppRaceInfo *info) {
            of(u)->note(std::string("race info ") + info->code + " best=" + std::to_string(info->best_ms));
        };
        m.sync_options = [](void *u, MenuHost *) { of(u)->note("sync options"); };
        m.bind_career = [](void *u, MenuHost *) { of(u)->note("bind career"); };
        // Both values are shortened to whole numbers for the record, so a pending 12 and 3 reads
        // "commit mileage 12/3". Returning 0 stands for a commit that failed, which ends the run
        // with 1.
        m.commit_mileage = [](void *u, MenuHost *, double a, double v) {
            of(u)->note("commit mileage " + std::to_string((int)a) + "/" + std::to_string((int)v));
            return of(u)->mileage_ok ? 1 : 0;
        };
        m.return_to_menu = [](void *u, MenuHost *, const char *code) { of(u)->note(std::string("return to ") + code); };
        m.set_return_page = [](void *u, MenuHost *h, const char *name) {
            of(u)->note(std::string("return page ") + app_project_name(host(h)->index) + " " + name);
            return of(u)->return_page_ok ? 1 : 0;
        };
        m.set_labo_return_project = [](void *u, const char *project) {
            of(u)->note(std::string("labo return ") + project);
        };
        m.hand_replay = [](void *u, MenuHost *, const AppReplayCapture *capture, const char *course) {
            of(u)->note(std::string("hand replay ") + capture->car_name + " on '" + course + "'");
        };
        // Knows one real name, "Tsukuba Circuit" for "tsukuba", and returns other labels
        // unchanged. The replay test can therefore tell whether the loop handed the lab the
        // course's name or just its label.
        m.course_name = [](void *, MenuHost *, const char *label, char *out, size_t size) {
            snprintf(out, size, "%s", strcmp(label, "tsukuba") == 0 ? "Tsukuba Circuit" : label);
        };
        m.take_bestlap_request = [](void *u, MenuHost *, char *name, size_t size) {
            std::string &b = of(u)->bestlap;
            if (b.empty())
                return 0;
            snprintf(name, size, "%s", b.c_str());
            b.clear();
            return 1;
        };
        m.ghost_loaded = [](void *u, MenuHost *, int32_t lap) { of(u)->note("ghost best " + std::to_string(lap)); };
        // The colour is 5 whenever this hook is asked, with or without a car; the 5 in "showroom
        // colour 5" and "preview start car_a tsukuba 5" comes from here.
        m.current_car = [](void *u, MenuHost *, char *car, size_t size, int32_t *colour) {
            snprintf(car, size, "%s", of(u)->showroom_car.c_str());
            *colour = 5;
            return of(u)->showroom_car.empty() ? 0 : 1;
        };
        m.current_course = [](void *u, MenuHost *, char *course, size_t size) {
            snprintf(course, size, "%s", of(u)->showroom_course.c_str());
            return of(u)->showroom_course.empty() ? 0 : 1;
        };
        /* the scripts' stream plays while the loop allows it */
        m.music_pass = [](void *u, MenuHost *, const AppMusicPass *pass) {
            World *w = of(u);
            // A playing stream is recorded in each pass, but silence is recorded just once in a
            // row, so long runs do not fill the list with "music stop". The empty() test has to
            // come before back(), which needs at least one element.
            if (pass->stream_allowed && !w->stream.empty())
                w->note("music " + w->stream + " enabled=" + std::to_string(pass->enabled));
            else if (w->calls.empty() || w->calls.back() != "music stop")
                w->note("music stop");
        };
        m.movies_music_off = [](void *u) { of(u)->note("movie music off"); };
        /* the focused widget of a movie page routes on */
        m.activate_focused = [](void *u, MenuHost *) {
            of(u)->note("activate focused");
            of(u)->req.route = "quick-tt";
            return 1;
        };
        m.tick = [](void *u, MenuHost *) { of(u)->note("tick"); };
        // The values match the expected line of the quick tune test one by one: tuned 1, power
        // +10%, weight -5%, tyres 2/3, gear 4, manual 1, aids 0. They are written even when `tune`
        // is false; the return value alone says whether there is a tune to apply.
        m.quick_tune = [](void *u, MenuHost *, AppQuickTune *t) {
            *t = AppQuickTune{1, 10, -5, 2, 3, 4, 1, 0};
            return of(u)->tune ? 1 : 0;
        };
        // The 7 and 0 return in each title line as "drawn 7, not yet drawn 0", which separates a
        // run with these hooks from one without a host, where both are 0.
        m.draw = [](void *, MenuHost *, int32_t *drawn, int32_t *not_drawn) {
            *drawn = 7;
            *not_drawn = 0;
        };
        app_set_menu_hooks(&m);

        AppRaceHooks r = {};
        r.user = this;
        // Gives the loop a context that is not null without building one. The pointer is really
        // the World, so it may go back into hooks but must not be used as a RaceContext.
        r.context_create = [](void *u, const char *) { return (RaceContext *)u; };
        r.read_field_size = [](void *u) { return of(u)->field; };
        // The engine of the scripts. The order matters: count the pass, record the state before
        // the script can change it, stop past the limit, then run what is scripted for this pass.
        // A script registered for last_pass + 1 does not run, because the limit is tested first.
        // Returning 0 ends the loop.
        r.exit_check = [](void *u, MainLoopState *loop) {
            World *w = of(u);
            w->passes++;
            w->states.push_back(loop->state);
            if (w->passes > w->last_pass)
                return 0;
            // find is used because operator[] would add an empty std::function for a pass without
            // a script, and calling that throws.
            auto it = w->at.find(w->passes);
            if (it != w->at.end())
                it->second(*w, loop);
            return 1;
        };
        /* the scene is ready at once; the fade leaves with the load */
        r.load_poll = [](void *, MainLoopState *loop) {
            // A pending preview becomes a shown one on the first poll after it was asked for, and
            // its fade ends. It is handled apart from the state because a preview runs while the
            // loop stays in the menu state.
            if (loop->preview_pending == 1) {
                loop->preview_pending = 0;
                loop->preview_shown = 1;
                app_loading_fade_end();
            }
            // Finishes a load in a single poll. straight_on decides where it leads: to RACING for
            // a race that needs no START, as a battle or a replay, and otherwise to LOADED, where
            // the quick menu waits. A race loaded from a script at pass 1 is therefore in LOADED
            // when pass 3 starts.
            if (loop->state == APP_LOOP_LOADING) {
                loop->state = loop->straight_on ? APP_LOOP_RACING : APP_LOOP_LOADED;
                app_loading_fade_end();
                // Only the straight way into the race sets the screen here. A race begun with
                // START from LOADED does not come through this branch, so there the loop has to
                // set the height itself; StartRacesAtTheRaceHeight checks that.
                if (loop->state == APP_LOOP_RACING)
                    video_set_virtual_screen(640.0f, 448.0f);
            }
            return 1;
        };
        r.race_frame = [](void *u, MainLoopState *, float, int *drawn) {
            // Remembers the height in force while a race frame is drawn; reading it after the run
            // could give whatever the menus or the shutdown set last.
            of(u)->race_virtual_height = video_get_virtual_height();
            *drawn = 1;
            return 1;
        };
        r.start_quick_race = [](void *u, const AppQuickRace *race, char *message, size_t size) {
            World *w = of(u);
            // Records what the loop made of the request, not what the script asked for: the mode,
            // the lap count and the opponents are values the loop may have filled in or changed. A
            // request without laps, for example, is expected here with laps=2.
            std::string line = "start quick kind=" + std::to_string(race->kind) + " mode=" + std::to_string(race->mode) +
                               " tt=" + std::to_string(race->time_trial) + " laps=" + std::to_string(race->laps) +
                               " opponents=" + std::to_string(race->opponent_count);
            w->note(line);
            snprintf(message, size, "%s", w->start_message.c_str());
            return w->starts ? 1 : 0;
        };
        // Copies the opponents' names into strings, since the array belongs to the caller. The
        // loop trusts opponent_count, which has to stay within the request's opponents array.
        // `last_opponents` keeps the count on its own, so the clamping of the field size can be
        // checked without the names.
        r.start_custom_race = [](void *u, const AppCustomRace *race, char *message, size_t size) {
            World *w = of(u);
            w->last_opponents = race->opponent_count;
            w->last_opponent_names.clear();
            for (int32_t i = 0; i < race->opponent_count; i++)
                w->last_opponent_names.push_back(race->opponents[i]);
            w->note("start custom");
            snprintf(message, size, "%s", w->start_message.c_str());
            return w->starts ? 1 : 0;
        };
        // Shares `starts` and `start_message` with the start hooks. A test that wants a good start
        // and then a failed restart has to change them between the two, in a script for a later
        // pass.
        r.restart = [](void *u, char *message, size_t size) {
            of(u)->note("restart");
            snprintf(message, size, "%s", of(u)->start_message.c_str());
            return of(u)->starts ? 1 : 0;
        };
        r.set_spectator = [](void *u, int flag) {
            of(u)->note("spectator " + std::to_string(flag));
            return of(u)->spectator_changes ? 1 : 0;
        };
        r.has_recorded_commands = [](void *u) { return of(u)->recorded ? 1 : 0; };
        // Course and car are filled in even when the replay counts as unreadable, so a test of
        // that case fails if the loop goes by the names instead of the return value.
        r.open_replay = [](void *u, int32_t kind, const char *name, char *course, char *car, size_t size) {
            of(u)->note("open replay " + std::to_string(kind) + " " + name);
            snprintf(course, size, "%s", "tsukuba");
            snprintf(car, size, "%s", "fr_roadster_04");
            return of(u)->replay_readable ? 1 : 0;
        };
        // Writes no message when it fails. What the tests expect on the screen and on standard
        // error in that case is the loop's own wording.
        r.start_replay = [](void *u, char *, size_t) {
            of(u)->note("start replay");
            return of(u)->starts ? 1 : 0;
        };
        r.end = [](void *u) { of(u)->note("race end"); };
        r.screen_key = [](void *u, int32_t key, uint32_t, int32_t) { of(u)->note("screen key " + std::to_string(key)); };
        r.toggle_inspection_camera = [](void *u) { of(u)->note("inspection"); };
        r.toggle_cinema_camera = [](void *u) {
            of(u)->note("cinema");
            return 1;
        };
        // Fills in course, car and best time but not info->code. The expected line "race info
        // l0a01 best=51234" therefore also checks that the loop puts the code into the record
        // before passing it to the menus.
        r.start_licence = [](void *u, MenuHost *, const char *code, AppRaceInfo *info, char *message, size_t size) {
            World *w = of(u);
            w->note(std::string("start licence ") + code);
            snprintf(info->course, sizeof info->course, "licence_course");
            snprintf(info->car, sizeof info->car, "licence_car");
            info->best_ms = w->best_ms;
            snprintf(message, size, "%s", w->start_message.c_str());
            return w->starts ? 1 : 0;
        };
        r.start_mission = [](void *u, MenuHost *, const char *code, AppRaceInfo *, char *message, size_t size) {
            of(u)->note(std::string("start mission ") + code);
            snprintf(message, size, "%s", of(u)->start_message.c_str());
            return of(u)->starts ? 1 : 0;
        };
        r.read_event_rng = [](void *u, uint32_t out[4]) {
            of(u)->note("read rng");
            // 0x1234 is 4660 in decimal, the number the start_event lines show as "rng=4660". Just
            // the first word is written, as just the first is recorded.
            out[0] = 0x1234;
            return of(u)->rng_ok ? 1 : 0;
        };
        // Begins an event at round 0 and builds its code from the label, "cup_a" giving
        // "cup_a_r0". The best time is left alone, which is why the menus are told "best=0".
        r.start_event = [](void *u, MenuHost *, const char *label, int32_t championship, const uint32_t rng[4],
                           AppRaceInfo *info, char *message, size_t size) {
            World *w = of(u);
            w->note(std::string("start event ") + label + " championship=" + std::to_string(championship) +
                    " rng=" + std::to_string(rng[0]));
            info->round = 0;
            info->round_count = w->round_count;
            snprintf(info->code, sizeof info->code, "%s_r0", label);
            snprintf(message, size, "%s", w->start_message.c_str());
            return w->starts ? 1 : 0;
        };
        // The same for a later round: label "cup_a" and round 1 give the code "cup_a_r1", which
        // the loop then uses for "return to cup_a_r1". The round is taken as the caller gives it,
        // so the test sees whether the loop counted on correctly.
        r.start_next_round = [](void *u, MenuHost *, const char *label, int32_t round, AppRaceInfo *info,
                                char *message, size_t size) {
            World *w = of(u);
            w->note(std::string("start round ") + label + " " + std::to_string(round));
            info->round = round;
            info->round_count = w->round_count;
            snprintf(info->code, sizeof info->code, "%s_r%d", label, round);
            snprintf(message, size, "%s", w->start_message.c_str());
            return w->starts ? 1 : 0;
        };
        // Gives the six entries values that tell their places apart, 0, 10, 20, 30, 40 and 50, so
        // field[5] is 50 in the career record when the order was kept.
        r.championship_field = [](void *u, int32_t field[6]) {
            for (int i = 0; i < 6; i++)
                field[i] = 10 * i;
            return of(u)->standings_ok ? 1 : 0;
        };
        // Reverses the order to 5, 4, 3, 2, 1, 0. Finding standings[0] == 5 in the career record
        // shows that the loop kept the ordered result and not the array it passed in. The return
        // value is shared with championship_field, so standings_ok = false fails both.
        r.order_standings = [](void *u, int32_t standings[6]) {
            of(u)->note("order standings");
            for (int i = 0; i < 6; i++)
                standings[i] = 5 - i;
            return of(u)->standings_ok ? 1 : 0;
        };
        // Returning 0 with an empty text means there is no further examination, and the loop then
        // goes back to the career menus.
        r.next_licence_code = [](void *u, const char *, char *out, size_t size) {
            snprintf(out, size, "%s", of(u)->next_licence.c_str());
            return of(u)->next_licence.empty() ? 0 : 1;
        };
        r.clear_result = [](void *u) { of(u)->note("clear result"); };
        r.start_demonstration = [](void *u, char *, size_t) {
            of(u)->note("start demonstration");
            return of(u)->starts ? 1 : 0;
        };
        r.capture_replay = [](void *u, AppReplayCapture *capture, char *, size_t) {
            snprintf(capture->course, sizeof capture->course, "tsukuba");
            snprintf(capture->car_name, sizeof capture->car_name, "Roadster");
            return of(u)->captures ? 1 : 0;
        };
        // Uses names unlike those of capture_replay, "Ghost" on "other", so a recorded hand-over
        // shows which of the two supplied the capture.
        r.export_ghost = [](void *u, AppReplayCapture *capture) {
            snprintf(capture->course, sizeof capture->course, "other");
            snprintf(capture->car_name, sizeof capture->car_name, "Ghost");
            return of(u)->ghost_kept ? 1 : 0;
        };
        r.logger_prepare = [](void *u, int32_t best) { of(u)->note("logger prepare " + std::to_string(best)); };
        // Puts the fade's value at the moment of the call into the record. "logger slot 1 best2
        // fade=1" thus proves that the screen was already covered when the loading began.
        r.logger_load_slot = [](void *u, int32_t slot, const char *name, char *, size_t) {
            of(u)->note("logger slot " + std::to_string(slot) + " " + name + " fade=" + std::to_string(of(u)->fade));
            return of(u)->ghost_accepted ? 1 : 0;
        };
        // The lap of 61000 returns as "ghost best 61000" and the 1200 steps in the line on
        // standard output. Both are written even for a refused ghost, so the return value alone
        // decides whether the ghost may be used.
        r.load_ghost = [](void *u, const char *name, int32_t *lap, size_t *steps) {
            of(u)->note(std::string("load ghost ") + name);
            *lap = 61000;
            *steps = 1200;
            return of(u)->ghost_accepted ? 1 : 0;
        };
        r.strike_seconds = [](void *u) { return of(u)->strike; };
        r.photo_allowed = [](void *) { return 1; };
        r.post_entry_list = [](void *u, MenuHost *) { of(u)->note("entry list"); };
        r.restart_tuned = [](void *u, const AppQuickTune *t, char *, size_t) {
            of(u)->note("restart tuned power " + std::to_string(t->power_percent));
            return 1;
        };
        r.reread_units = [](void *u) { of(u)->note("units"); };
        // Passes on three outcomes as they are: 1 restarts the race, -1 ends the run with an
        // error, and 0 is the default. The message is written in all cases, but "no riding car" is
        // expected in the output of the failure alone.
        r.apply_garage_setting = [](void *u, MenuHost *, char *message, size_t size) {
            of(u)->note("garage setting");
            snprintf(message, size, "no riding car");
            return of(u)->garage;
        };
        // Open exactly as long as an answer waits in fail_answer. A script thus opens the screen
        // and answers it with one assignment, and taking the answer closes it.
        r.fail_screen_open = [](void *u) { return of(u)->fail_answer >= 0 ? 1 : 0; };
        // Hands the answer out a single time: without the reset to -1 the screen would count as
        // open again in the next pass and the race would be restarted over and over.
        r.fail_screen_take_answer = [](void *u, int *retry) {
            World *w = of(u);
            if (w->fail_answer < 0)
                return 0;
            *retry = w->fail_answer;
            w->fail_answer = -1;
            return 1;
        };
        r.restart_failed = [](void *u, char *message, size_t size) {
            of(u)->note("restart failed race");
            snprintf(message, size, "%s", of(u)->start_message.c_str());
            return of(u)->starts ? 1 : 0;
        };
        r.licence_result_showing = [](void *u) { return of(u)->licence_result ? 1 : 0; };
        r.reset_presentation = [](void *u) { of(u)->note("reset presentation"); };
        r.test_strike = [](void *u) {
            of(u)->note("test strike");
            return 1;
        };
        r.log_fail_test = [](void *u) { of(u)->note("fail test"); };
        r.demonstration_running = [](void *u) { return of(u)->demonstration ? 1 : 0; };
        r.demonstration_return = [](void *u, char *, size_t) {
            of(u)->note("demonstration return");
            return 1;
        };
        r.pause = [](void *u, int paused) { of(u)->note("race pause " + std::to_string(paused)); };
        r.save_battle_replay = [](void *u, char *name, size_t size) {
            snprintf(name, size, "battle_001.rep");
            return of(u)->battle_saved ? 1 : 0;
        };
        r.take_retry = [](void *u) { of(u)->note("take retry"); };
        // Stays true until set_thumbnail has been called, so the loop can supply the picture in
        // whichever racing frame it is ready to.
        r.wants_thumbnail = [](void *u) { return of(u)->thumbnail ? 1 : 0; };
        // Checks the size and not the pixels: "thumbnail taken" means that both sides were greater
        // than 0. Lowering the flag ends the request, so one picture is recorded.
        r.set_thumbnail = [](void *u, const uint8_t *, int32_t w, int32_t h) {
            of(u)->note(std::string("thumbnail ") + (w > 0 && h > 0 ? "taken" : "empty"));
            of(u)->thumbnail = false;
        };
        r.draw_overlay = [](void *u) { of(u)->note("race overlay"); };
        r.preview_start = [](void *u, const char *car, const char *course, int32_t colour) {
            of(u)->note(std::string("preview start ") + car + " " + course + " " + std::to_string(colour));
            return of(u)->starts ? 1 : 0;
        };
        r.preview_orbit = [](void *u, float, float) { of(u)->note("preview orbit"); };
        r.preview_draw = [](void *u) { of(u)->note("preview draw"); };
        r.preview_unload = [](void *u) { of(u)->note("preview unload"); };
        app_set_race_hooks(&r);

        /* the Save Games screen's name entry takes "a" and Backspace, in
         * the game's key codes */
        AppGameHooks game = {};
        game.user = this;
        // Records the key before deciding. 0xFF08 is 65288, the code under which Backspace has to
        // arrive; other keys, such as Return as 65293, get 0 and must go on to the menus, and the
        // input test expects both the "name key" and the "input" line for them.
        game.profile_name_key = [](void *u, MenuHost *, int32_t key, const char *) {
            of(u)->note("name key " + std::to_string(key));
            return key == 'a' || key == 0xFF08 ? 1 : 0;
        };
        game.profile_set_compact_buttons = [](void *u, MenuHost *, int32_t compact) {
            of(u)->note("compact " + std::to_string(compact));
        };
        game.profile_refresh_name_entry = [](void *u, MenuHost *) { of(u)->note("name entry"); };
        app_set_game_hooks(&game);

        AppModelsHooks models = {};
        models.user = this;
        models.showroom_create = [](void *u, const char *, int) { return (Showroom *)u; };
        models.showroom_reset_car = [](void *u, Showroom *) { of(u)->note("showroom reset"); };
        models.showroom_clear_previews = [](void *u, Showroom *) { of(u)->note("showroom clear"); };
        models.showroom_set_colour = [](void *u, Showroom *, int32_t c) {
            of(u)->note("showroom colour " + std::to_string(c));
        };
        // A negative time step would show as "showroom draw car_a backwards", so a clock that ran
        // the wrong way can be seen in the recorded calls.
        models.showroom_draw = [](void *u, Showroom *, const char *car, float step) {
            of(u)->note(std::string("showroom draw ") + car + (step >= 0.0f ? "" : " backwards"));
        };
        models.photo_create = [](void *u, const char *) { return (PhotoOuting *)u; };
        // Notes a missing race context in the text. The plain "photo over the race on photo_shoot"
        // therefore also says that the loop passed its context along.
        models.photo_enter_race = [](void *u, PhotoOuting *, RaceContext *race, MenuHost *h) {
            of(u)->note(std::string("photo over the race") + (race ? "" : " without one") + " on " +
                        app_project_name(host(h)->index));
            return 1;
        };
        models.photo_enter_preview = [](void *u, PhotoOuting *, MenuHost *h) {
            of(u)->note(std::string("photo preview on ") + app_project_name(host(h)->index));
            return 1;
        };
        models.photo_return_to_shooting = [](void *u, PhotoOuting *) { of(u)->note("photo shooting"); };
        models.photo_leave = [](void *u, PhotoOuting *) { of(u)->note("photo leave"); };
        // Ignores the callback it is given; with film_opens false it reports a film that cannot be
        // developed, after recording the attempt.
        models.photo_open_film = [](void *u, PhotoOuting *, MenuHost *h, const char *path, void (*)(void *)) {
            of(u)->note(std::string("photo film ") + path + " on " + app_project_name(host(h)->index));
            return of(u)->film_opens ? 1 : 0;
        };
        models.photo_draw = [](void *u, PhotoOuting *) {
            // Draws that follow each other directly are recorded once. back() needs an earlier
            // call in the list, which holds because opening the first project has been recorded
            // long before a photo is drawn.
            if (of(u)->calls.back() != "photo draw")
                of(u)->note("photo draw");
        };
        app_set_models_hooks(&models);

        AppAudioHooks audio = {};
        audio.user = this;
        audio.music_player_create = [](void *u, const char *) { return (MusicPlayer *)u; };
        // Reports the end of a movie once and clears the name; a second report would activate the
        // focused widget again. The 300 frames appear in the line "movie: intro finished after 300
        // frames".
        audio.movie_take_finished = [](void *u, char *name, size_t size, uint64_t *frames) {
            std::string &f = of(u)->finished_movie;
            if (f.empty())
                return 0;
            snprintf(name, size, "%s", f.c_str());
            *frames = 300;
            f.clear();
            return 1;
        };
        app_set_audio_hooks(&audio);

        AppFrontendHooks f = {};
        f.user = this;
        // Changes the one setting the tests vary and leaves the others as the loop passed them in.
        f.load_settings = [](void *u, AppSettings *settings, int, const char *) {
            settings->live.graphics_swap_key = of(u)->swap_key;
        };
        f.presence_update = [](void *u, const char *activity, const char *course, MenuHost *, const char *,
                               int32_t, int32_t) { of(u)->presence = std::string(activity) + "|" + course; };
        f.apply_graphics_form = [](void *u, int classic) { of(u)->note("graphics form " + std::to_string(classic)); };
        /* ten units a character at scale 1 */
        f.font_text_width = [](void *u, const char *text, float scale) {
            // A made-up font makes the banner's position predictable: 16 characters at scale 0.36
            // are 57.6 wide. A width of -1 says that the font is not ready yet.
            return of(u)->font_ready ? (float)strlen(text) * 10.0f * scale : -1.0f;
        };
        f.font_draw_text = [](void *u, const char *text, float x, float y, float scale, const uint8_t c[4]) {
            char line[160];
            // The format is part of the expected text: x with two decimals, y without any, scale
            // with two, then the four colour bytes. Changing it means changing the banner test.
            snprintf(line, sizeof line, "text '%s' %.2f,%.0f x%.2f (%d,%d,%d,%d)", text, x, y, scale, c[0], c[1], c[2],
                     c[3]);
            of(u)->note(line);
        };
        app_set_frontend_hooks(&f);
    }
};

// Counts whole lines that are equal; the comparison gives 0 or 1, which is added up. Used where a
// line must appear exactly once, which fixture_lines_in_order would not notice.
int count_of(const std::vector<std::string> &all, const std::string &line)
{
    int n = 0;
    for (const std::string &s : all)
        n += s == line;
    return n;
}

// A press of an SDL key. The remaining fields stay zero, so an event with a game key or a release
// has to be completed by the test, as the photo test does.
InputEvent key_event(int32_t key, bool pad)
{
    InputEvent e = {};
    e.key = key;
    e.from_controller = pad ? 1 : 0;
    return e;
}

// Takes out the six tables World::install puts in. Their `user` points into the test fixture, so a
// table left behind would refer to a World that is gone once the test object is destroyed. The
// renderer hooks are not among them; a test that sets those has to remove them itself.
void clear_tables()
{
    app_set_audio_hooks(nullptr);
    app_set_game_hooks(nullptr);
    app_set_models_hooks(nullptr);
    app_set_menu_hooks(nullptr);
    app_set_race_hooks(nullptr);
    app_set_frontend_hooks(nullptr);
}

// Its members are public because the case lists and the helpers outside the class work on them
// through an AppLoop reference. The World lives here rather than in a test body, so it outlasts
// the runs made with it.
class AppLoop : public ::testing::Test {
  public:
    void SetUp() override
    {
        // Prepares the run's directory and disc image and returns a reason when there is no
        // display. The skip leaves SetUp at that point; TearDown still runs and clears the tables.
        std::string no_display = app_test_prepare_run(dir, &image);
        if (!no_display.empty())
            GTEST_SKIP() << "the loop needs a display: " << no_display;
        clear_tables();
    }
    void TearDown() override
    {
        clear_tables();
        // Environment variables belong to the process, so they are cleared here to keep one test's
        // choice from reaching the next.
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
        fixture_set_env("APPDATA", nullptr);
    }
    /* app_main on the image in project `project` */
    int run(const std::string &project = "arcade", const std::vector<std::string> &more = {})
    {
        // Done for each run and not in SetUp, since the tests replace `world` between runs and
        // choose host_routes before the call.
        world.install();
        std::vector<std::string> args = {image, project};
        args.insert(args.end(), more.begin(), more.end());
        return app_test_run_main(args, &out, &err);
    }
    /* the race is loaded and waits for START (state 3) before pass n */
    void loaded_quick_race(int pass)
    {
        // Fills in car and course alone, so what the test put into the other fields of the request
        // beforehand stays. Assigning to at[pass] replaces an earlier script for that pass. With
        // pass 1 the race is asked for in pass 1 and is in LOADED at the start of pass 3.
        world.at[pass] = [](World &w, MainLoopState *) {
            w.req.quick = true;
            snprintf(w.req.quick_race.car, sizeof w.req.quick_race.car, "fr_roadster_04");
            snprintf(w.req.quick_race.course, sizeof w.req.quick_race.course, "tsukuba");
        };
    }
    FixtureTempDir dir;
    std::string image;
    std::string project = "arcade"; /* the project run_cases starts in */
    World world;
    std::vector<std::string> out, err;
};

} // namespace

/* A loader that reports progress before the window is up (or after it
 * went) gets no loading frame: there is nothing to draw in. */
TEST_F(AppLoop, LoadingPumpWithoutAWindowDoesNothing)
{
    world.install();
    world.fade = 1;
    app_stamp_frame_clock();
    // Puts at least 20 ms between the stamped clock and the loading frame. The fade still being 1
    // afterwards shows that the call did not touch it.
    SDL_Delay(20);
    app_loading_frame(nullptr);
    EXPECT_EQ(world.fade, 1);
}

// Calls app_test_run_main directly, because run() would install the World and with it a menu host.
// The title then has a question mark for the page and counts of zero.
TEST_F(AppLoop, PassesWithoutAHostPresentAndEnd)
{
    app_set_menu_hooks(nullptr);
    AppRaceHooks race = {};
    // Static because the hook is a plain function pointer and cannot capture a local; set to 0
    // separately so that a repeated test starts again from the beginning. The hook allows passes 1
    // to 5 and refuses the sixth call, hence the count of 6.
    static int passes;
    passes = 0;
    race.exit_check = [](void *, MainLoopState *) { return ++passes <= 5 ? 1 : 0; };
    app_set_race_hooks(&race);
    EXPECT_EQ(app_test_run_main({image, "arcade"}, &out, &err), 0);
    EXPECT_EQ(passes, 6);
    EXPECT_EQ(count_of(out, "KIVO ENGINE - arcade / ? (0/0)  drawn 0, not yet drawn 0"), 1)
        << testing::PrintToString(out);
}

/* Step 27: the performance overlay draws every pass, its race values
 * cleared first whenever no race runs. */
TEST_F(AppLoop, PerformanceOverlayEveryPass)
{
    static std::vector<std::string> calls;
    // The renderer hooks capture nothing, so they find the pass number through this pointer. It is
    // set anew on each run of the test, as the fixture object is a different one each time.
    static World *running;
    calls.clear();
    running = &world;
    VideoRendererHooks hooks = {};
    hooks.draw_overlay = [](void *) { calls.push_back("draw " + std::to_string(running->passes)); };
    hooks.set_overlay_race = [](void *, float speed, int on, int level) {
        char b[64];
        snprintf(b, sizeof b, "race %.0f %d %d in %d", speed, on, level, running->passes);
        calls.push_back(b);
    };
    // Not covered by clear_tables, so it is taken out again right after the run and before the
    // comparison, whatever the comparison gives.
    video_set_renderer_hooks(&hooks);
    world.at[2] = [](World &, MainLoopState *loop) { loop->state = APP_LOOP_RACING; };
    world.at[3] = [](World &, MainLoopState *loop) { loop->state = APP_LOOP_MENU; };
    EXPECT_EQ(run(), 0);
    video_set_renderer_hooks(nullptr);
    // The state is switched by the scripts at the start of passes 2 and 3, before the overlay's
    // step. Pass 2 is the racing one and therefore has a draw without a "race -1 0 0" before it;
    // passes 1, 3 and 4 clear the values first.
    EXPECT_EQ(calls, (std::vector<std::string>{"race -1 0 0 in 1", "draw 1", "draw 2", "race -1 0 0 in 3", "draw 3",
                                              "race -1 0 0 in 4", "draw 4"}));
}

TEST_F(AppLoop, TitleLineOncePerPageAndInTheStartupLog)
{
    // Turns the page behind the loop's back, as a menu script would. The loop must notice the
    // change by itself: four passes give two title lines, one for each page.
    world.at[2] = [](World &w, MainLoopState *loop) { w.hosts[loop->project].page = 1; };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(count_of(out, "KIVO ENGINE - arcade / TopRoot (1/3)  drawn 7, not yet drawn 0"), 1)
        << testing::PrintToString(out);
    EXPECT_EQ(count_of(out, "KIVO ENGINE [F5: carro na pista] - arcade / CarRoot (2/3)  drawn 7, not yet drawn 0"), 1)
        << testing::PrintToString(out);
#ifdef _WIN32
    std::string root = dir.file("data") + "\\KivoEngine\\KivoEngine\\";
#else
    std::string root = dir.file("data/KivoEngine/KivoEngine/");
#endif
    std::vector<uint8_t> log = fixture_read_file(root + "startup.log");
    std::string text(log.begin(), log.end());
    // The two lines are looked for as one piece, so nothing may be logged between them, not even
    // the first page a second time.
    EXPECT_NE(text.find("menu: arcade / TopRoot\nmenu: arcade / CarRoot\n"), std::string::npos) << text;
}

/* Requests of the scripts and what they lead to: the state the loop
 * ends in, the calls in order and the lines. */
struct RequestCase {
    const char *name;
    // Runs after World and project have been reset and before the hooks are installed, so it may
    // change anything the run reads, including the script for pass 1.
    std::function<void(AppLoop &)> setup;
    // Compared with the last recorded state. When the loop ends itself with an error, that is the
    // state at the start of the failing pass and not what the failure left behind.
    int32_t final_state;
    std::vector<std::string> calls;  /* in this order */
    std::vector<std::string> lines = {};  /* on standard output, in this order */
    std::vector<std::string> errors = {}; /* starts of lines on standard error */
    int result = 0;
    // Runs before the tables are cleared and the next case resets the World, so it can still look
    // at both and at the career record.
    std::function<void(AppLoop &)> check = nullptr; /* after the run */
};

/* Every case is a run of its own; a test process makes only a few runs,
 * as the GL driver keeps a little of every context it made. */
void run_cases(AppLoop &t, const std::vector<RequestCase> &cases)
{
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: reset first, so nothing leaks from the case before, then the setup,
        // and the run last, because run installs the hooks from what the setup left.
        t.world = World{};
        t.project = "arcade";
        c.setup(t);
        EXPECT_EQ(t.run(t.project), c.result) << testing::PrintToString(t.err);
        // back() on an empty vector is undefined, so a run without a single pass has to stop here.
        // ASSERT returns from the function, which also skips the cases after this one.
        ASSERT_FALSE(t.world.states.empty());
        EXPECT_EQ(t.world.states.back(), c.final_state);
        EXPECT_TRUE(fixture_lines_in_order(t.world.calls, c.calls)) << testing::PrintToString(t.world.calls);
        EXPECT_TRUE(fixture_lines_in_order(t.out, c.lines)) << testing::PrintToString(t.out);
        for (const std::string &e : c.errors) {
            bool found = false;
            for (const std::string &l : t.err)
                found = found || l.rfind(e, 0) == 0;
            EXPECT_TRUE(found) << e << " in " << testing::PrintToString(t.err);
        }
        if (c.check)
            c.check(t);
        clear_tables();
    }
}

TEST_F(AppLoop, QuickRaceRequests)
{
    run_cases(*this, {
        {"START in state 3 without change races at once",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             // The race asked for in pass 1 has finished loading by now. With spectator_changes
             // false the START must race without a restart.
             t.world.at[3] = [](World &w, MainLoopState *loop) {
                 EXPECT_EQ(loop->state, APP_LOOP_LOADED);
                 w.req.command = "COMMAND_START";
             };
         },
         APP_LOOP_RACING,
         {"start quick kind=0 mode=0 tt=0 laps=2 opponents=0", "open quick-arcade", "enter quick-arcade:ArcadeRoot",
          "spectator 0"},
         {"race: fr_roadster_04 on tsukuba against", "quick menu: COMMAND_START"},
         {}},
        {"START in state 3 with a change restarts straight on",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             // Now set_spectator reports a change, and the same START has to go through a restart
             // that leads straight into the race.
             t.world.spectator_changes = true;
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_START"; };
         },
         APP_LOOP_RACING,
         {"spectator 0", "restart"},
         {"quick menu: COMMAND_START"},
         {}},
        {"SPECTATOR outside a career race is START without spectator",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_SPECTATOR"; };
         },
         APP_LOOP_RACING,
         {"spectator 0"},
         {"quick menu: COMMAND_SPECTATOR"},
         {}},
        {"a quick race that fails without a message",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             // start_message stays empty, so the dialog has to show the loop's general text, while
             // the log gets a line that begins with "race: ".
             t.world.starts = false;
         },
         APP_LOOP_MENU,
         {"dialog Info: Nao foi possivel montar esta corrida. Veja o log."},
         {},
         {"race: "}},
        {"free run: time trial, no opponents, its quick project",
         [](AppLoop &t) {
             // Under "vxmode" the kind counts: 1 becomes mode 11 and 2 becomes mode 12 in the
             // start line, where the cases begun from "arcade" have mode 0.
             t.project = "vxmode"; /* the drive sequences have kinds */
             t.loaded_quick_race(1);
             // A field of 4 leaves room for three of the six opponents, so the line on standard
             // output names car0 to car2 with their colours. The race itself is a time trial and
             // is started with opponents=0.
             t.world.field = 4;
             t.world.req.quick_race.kind = 1;
             t.world.req.quick_race.opponent_count = 6;
             for (int i = 0; i < 6; i++) {
                 snprintf(t.world.req.quick_race.opponents[i], APP_REQUEST_NAME_BYTES, "car%d", i);
                 t.world.req.quick_race.opponent_colours[i] = i;
             }
         },
         APP_LOOP_LOADED,
         {"start quick kind=1 mode=11 tt=1 laps=2 opponents=0", "open quick-freerun", "enter quick-freerun:FreeRunRoot"},
         {"race: fr_roadster_04 on tsukuba against car0/0 car1/1 car2/2"},
         {}},
        {"practice keeps the setup's laps",
         [](AppLoop &t) {
             t.project = "vxmode";
             t.loaded_quick_race(1);
             t.world.req.quick_race.kind = 2;
             // A lap count that is given has to survive; the cases that leave it at 0 are started
             // with 2 laps.
             t.world.req.quick_race.laps = 5;
         },
         APP_LOOP_LOADED,
         {"start quick kind=2 mode=12 tt=0 laps=5 opponents=0", "enter quick-practice:PracticeRoot"},
         {},
         {}},
        {"a battle goes straight on without a route",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             // No second car is named, so the loop complains on standard error but still starts
             // the race. A battle needs no START: it is racing without any command from the
             // script.
             t.world.req.quick_race.battle = 1;
         },
         APP_LOOP_RACING,
         {"start quick kind=0 mode=0 tt=0 laps=2 opponents=0"},
         {},
         {"split battle: missing second car selection"}}
    });
}

/* A sequence of "vxmode" asked for before pass n. */
void vxmode_sequence(AppLoop &t, int pass, int32_t kind, const char *code, int32_t championship = 0)
{
    // Puts the request's details in place before the run; the script for the pass merely raises
    // the flag, and until then take_sequence answers 0. That keeps the kind and code out of the
    // lambda.
    t.project = "vxmode";
    t.world.req.sequence_kind = kind;
    t.world.req.sequence_code = code;
    t.world.req.championship = championship;
    t.world.at[pass] = [](World &w, MainLoopState *) { w.req.quick = true; };
}

TEST_F(AppLoop, CareerSequences)
{
    run_cases(*this, {
        {"a licence test waits for START on its quick menu with the host's best time",
         [](AppLoop &t) { vxmode_sequence(t, 1, APP_SEQUENCE_LICENCE, "l0a01"); },
         APP_LOOP_LOADED,
         {"start licence l0a01", "race info l0a01 best=51234", "sync options", "open quick-license",
          "enter quick-license:LicenseRoot"},
         {},
         {},
         0,
         [](AppLoop &) {
             // The career record is the loop's own copy of what runs. A licence sets `licence` and
             // not `career_race`, and its best time must be the one start_licence reported.
             const CareerRaceRecord *c = app_career_race();
             EXPECT_EQ(c->licence, 1);
             EXPECT_EQ(c->career_race, 0);
             EXPECT_STREQ(c->licence_code, "l0a01");
             EXPECT_EQ(c->licence_best_ms, 51234);
         }},
        {"a licence without its request",
         [](AppLoop &t) { vxmode_sequence(t, 1, APP_SEQUENCE_LICENCE, ""); },
         APP_LOOP_MENU,
         {"dialog Info: Cannot read licence request."},
         {},
         {"licence: Cannot read licence request."}},
        {"a licence that fails without a reason",
         [](AppLoop &t) {
             vxmode_sequence(t, 1, APP_SEQUENCE_LICENCE, "l0a01");
             // All starts fail here and no reason is given, so the licence has its own fallback
             // text, different from that of the mission and the quick race.
             t.world.starts = false;
         },
         APP_LOOP_MENU,
         {"start licence l0a01", "dialog Info: Cannot read the licence's prepared car or record."},
         {},
         {"licence: Cannot read the licence's prepared car or record."}},
        {"a mission whose grid cannot be read",
         [](AppLoop &t) {
             vxmode_sequence(t, 1, APP_SEQUENCE_MISSION, "l0m0001");
             t.world.starts = false;
         },
         APP_LOOP_MENU,
         {"start mission l0m0001", "dialog Info: Cannot read the mission's grid."},
         {},
         {"mission: Cannot read the mission's grid."}},
        {"a championship's first round takes the race's field and standings",
         [](AppLoop &t) { vxmode_sequence(t, 1, APP_SEQUENCE_EVENT, "cup_a", 1); },
         APP_LOOP_LOADED,
         {"read rng", "start event cup_a championship=1 rng=4660", "order standings", "race info cup_a_r0 best=0",
          "open quick-championship", "enter quick-championship:ChampionshipRoot"},
         {},
         {},
         0,
         [](AppLoop &) {
             const CareerRaceRecord *c = app_career_race();
             EXPECT_EQ(c->career_race, 1);
             EXPECT_EQ(c->championship, 1);
             EXPECT_STREQ(c->event_label, "cup_a");
             EXPECT_EQ(c->round_count, 3);
             EXPECT_EQ(c->field[5], 50);
             EXPECT_EQ(c->standings[0], 5);
             EXPECT_EQ(c->last_round, 0);
         }},
        {"an event without the game image's random state",
         [](AppLoop &t) {
             vxmode_sequence(t, 1, APP_SEQUENCE_EVENT, "ev_b");
             // The random state is read before the event starts, and without it the loop must show
             // the dialog and stay in the menus.
             t.world.rng_ok = false;
         },
         APP_LOOP_MENU,
         {"read rng", "dialog Info: Cannot read original event RNG state."},
         {},
         {"career event: Cannot read original event RNG state."}},
        {"a championship round whose standings cannot be read ends the run with 1",
         [](AppLoop &t) {
             vxmode_sequence(t, 1, APP_SEQUENCE_EVENT, "cup_a", 1);
             // Harder than the other start failures: the event itself started, but without
             // standings the loop gives up and the run's result is 1.
             t.world.standings_ok = false;
         },
         APP_LOOP_MENU,
         {"start event cup_a championship=1 rng=4660"},
         {},
         {},
         1},
    });
}

/* A career race of `kind` loaded and waiting before pass 3, then the
 * command. */
void career_command(AppLoop &t, int32_t kind, const char *code, int32_t championship, const char *command)
{
    // Builds on vxmode_sequence: the race is asked for in pass 1 and the command is given in pass
    // 3. Pass 2 stays free, so a case can change the World or the career record while the race is
    // loaded and the command has not come yet.
    vxmode_sequence(t, 1, kind, code, championship);
    t.world.req.command = "";
    // Keeps the text after this helper has returned. The script reads it when pass 3 comes, so a
    // second call before that would replace the command; the cases run one after the other, each
    // with its own call.
    static std::string pending;
    pending = command;
    t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = pending; };
}

TEST_F(AppLoop, CareerCommands)
{
    run_cases(*this, {
        {"the next examination starts on its own menu",
         [](AppLoop &t) {
             career_command(t, APP_SEQUENCE_LICENCE, "l0a01", 0, "COMMAND_NEXT_RACE");
             // Both examinations report 42000, as best_ms is read when each of them starts; what
             // tells the second from the first is its code.
             t.world.next_licence = "l0a02";
             t.world.best_ms = 42000;
         },
         APP_LOOP_LOADED,
         {"start licence l0a01", "bind career", "start licence l0a02", "race info l0a02 best=42000",
          "return to l0a02"},
         {"quick menu: COMMAND_NEXT_RACE"},
         {},
         0,
         [](AppLoop &) { EXPECT_STREQ(app_career_race()->licence_code, "l0a02"); }},
        {"after the last examination the career menus come back",
         [](AppLoop &t) { career_command(t, APP_SEQUENCE_LICENCE, "l0a01", 0, "COMMAND_NEXT_RACE"); },
         APP_LOOP_MENU,
         {"start licence l0a01", "enter vxmode:", "race end"}},
        {"the next championship round after a recorded result",
         [](AppLoop &t) {
             career_command(t, APP_SEQUENCE_EVENT, "cup_a", 1, "COMMAND_NEXT_RACE");
             // Plays the end of a round in pass 2: a recorded result and mileage still to be
             // committed. The command in pass 3 must commit 12 and 3 first and then start round 1;
             // the case after this one shows that the command is refused without the recorded
             // result.
             t.world.at[2] = [](World &, MainLoopState *) {
                 CareerRaceRecord *c = app_career_race();
                 c->result_recorded = 1;
                 c->mileage_pending = 1;
                 c->mileage_a = 12;
                 c->mileage_v = 3;
             };
         },
         APP_LOOP_LOADED,
         {"start event cup_a championship=1 rng=4660", "commit mileage 12/3", "bind career", "start round cup_a 1",
          "order standings", "return to cup_a_r1", "clear result"},
         {},
         {},
         0,
         [](AppLoop &) {
             // The record has moved on to the new round and its result is open again. A flag left
             // at 1 would let a further round start without this one having been driven.
             EXPECT_EQ(app_career_race()->round, 1);
             EXPECT_EQ(app_career_race()->result_recorded, 0);
         }},
        {"the next round before the result was recorded",
         [](AppLoop &t) { career_command(t, APP_SEQUENCE_EVENT, "cup_a", 1, "COMMAND_NEXT_RACE"); },
         APP_LOOP_LOADED,
         {"dialog Info: Cannot load the next championship round."},
         {},
         {"championship next round failed"}},
        {"a licence's demonstration goes straight on",
         [](AppLoop &t) { career_command(t, APP_SEQUENCE_LICENCE, "l0a01", 0, "COMMAND_DEMONSTRATION"); },
         APP_LOOP_RACING,
         {"start licence l0a01", "start demonstration"}},
        {"a demonstration that cannot be read",
         [](AppLoop &t) {
             career_command(t, APP_SEQUENCE_LICENCE, "l0a01", 0, "COMMAND_DEMONSTRATION");
             // Switched off in pass 2, after the licence has started in pass 1, so that it is the
             // demonstration that fails.
             t.world.at[2] = [](World &w, MainLoopState *) { w.starts = false; };
         },
         APP_LOOP_LOADED,
         {"start demonstration", "dialog Demonstration: Cannot read the licence demonstration from the disc."},
         {},
         {"demonstration: "}},
        {"leaving the quick menus with mileage that cannot be committed ends the run with 1",
         [](AppLoop &t) {
             career_command(t, APP_SEQUENCE_EVENT, "ev_b", 0, "COMMAND_RETIRE_CHAMPIONSHIP");
             t.world.mileage_ok = false;
             // The route out of the quick menus comes in pass 2, before the command planned for
             // pass 3. Leaving has to commit the pending mileage, here 0 and 0, and the refused
             // commit ends the run with 1. The loop was in LOADED when that pass began, which is
             // the state the case expects.
             t.world.at[2] = [](World &w, MainLoopState *) {
                 app_career_race()->mileage_pending = 1;
                 w.req.route = "vxmode";
             };
         },
         APP_LOOP_LOADED,
         {"commit mileage 0/0"},
         {},
         {"career: "},
         1},
    });
}

TEST_F(AppLoop, LabAndLoggerRequests)
{
    run_cases(*this, {
        {"a saved replay goes to the lab with the course's own name",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             // Says that the race has something to save. The refused return page set next to it
             // still lets the replay be handed over first; the failure appears as an error line
             // and not as an error result.
             t.world.recorded = true;
             t.world.return_page_ok = false;
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_SAVE_REPLAY"; };
         },
         APP_LOOP_LOADED,
         {"hand replay Roadster on 'Tsukuba Circuit'", "labo return quick-arcade", "open labomode",
          "return page labomode MODE_SAVE_FULL_REPLAY"},
         {},
         {"labomode: save screen failed"}},
        {"a replay the race refuses to capture",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             t.world.recorded = true;
             t.world.captures = false;
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_SAVE_REPLAY"; };
         },
         APP_LOOP_LOADED,
         {"dialog Save Replay: The replay could not be saved."},
         {},
         {"replay: The replay could not be saved."}},
        {"no ghost to save, then the ghost-load screen",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             t.world.ghost_kept = false;
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_SAVE_GHOST"; };
             t.world.at[4] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_LOAD_GHOST"; };
             // One pass more than usual, so the second command, given in pass 4, is followed by
             // another full pass.
             t.world.last_pass = 5;
         },
         APP_LOOP_LOADED,
         {"dialog Save Ghost: There is no lap to save.", "labo return quick-arcade",
          "return page labomode MODE_LOAD_BESTLAP_REPLAY"}},
        {"a chosen best lap becomes the ghost",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             // Skips the screen where a lap is chosen and sets its outcome directly. No logger
             // slot is waiting, so the file becomes the ghost to race against.
             t.world.at[3] = [](World &w, MainLoopState *) { w.bestlap = "best1"; };
         },
         APP_LOOP_LOADED,
         {"load ghost best1", "ghost best 61000"},
         {"ghost: best1 loaded (1200 steps)"}},
        {"a ghost of another course",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             t.world.ghost_accepted = false;
             t.world.at[3] = [](World &w, MainLoopState *) { w.bestlap = "best1"; };
         },
         APP_LOOP_LOADED,
         {"load ghost best1", "dialog Load Ghost: This ghost was driven on another course or with another car."}},
        {"the logger, then a recording loaded into its slot under the fade",
         [](AppLoop &t) {
             // Runs over several passes: the logger opens in 3, a slot is asked for in 4 and
             // answered with the command for the load screen, and the file is chosen in 6. Because
             // a slot is waiting, the file must go to logger_load_slot with slot 1 and not to
             // load_ghost. Afterwards the logger is prepared and entered a second time.
             t.loaded_quick_race(1);
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_LOGGER"; };
             t.world.at[4] = [](World &w, MainLoopState *) { w.req.logger_slot = 1; };
             t.world.at[6] = [](World &w, MainLoopState *) { w.bestlap = "best2"; };
             t.world.last_pass = 7;
         },
         APP_LOOP_LOADED,
         {"logger prepare 0", "open logger", "enter logger:LoggerRoot", "post COMMAND_LOAD_GHOST",
          "logger slot 1 best2 fade=1", "logger prepare 0", "enter logger:LoggerRoot"}},
    });
}

TEST_F(AppLoop, ShowroomPreviewMusicMoviesAndBanner)
{
    run_cases(*this, {
        {"CarRoot draws the host's car in its colour behind the page",
         [](AppLoop &t) {
             t.world.showroom_car = "car_a";
             // Page 1 of "arcade" is CarRoot in pages_of, the page behind which the car is drawn.
             t.world.at[2] = [](World &w, MainLoopState *loop) { w.hosts[loop->project].page = 1; };
         },
         APP_LOOP_MENU,
         {"showroom reset", "showroom clear", "showroom colour 5", "showroom draw car_a"}},
        {"F5 on CarRoot previews the car on its course until Esc",
         [](AppLoop &t) {
             t.world.showroom_car = "car_a";
             t.world.showroom_course = "tsukuba";
             t.world.last_pass = 6;
             t.world.at[2] = [](World &w, MainLoopState *loop) { w.hosts[loop->project].page = 1; };
             // The key event goes straight to the loop's handler. It must leave the preview
             // pending and the fade up at once; load_poll then turns pending into shown, which
             // pass 5 checks.
             t.world.at[3] = [](World &w, MainLoopState *loop) {
                 InputEvent e = key_event(SDLK_F5, false);
                 app_loop_handle_event(loop, &e);
                 EXPECT_EQ(loop->preview_pending, 1);
                 EXPECT_EQ(w.fade, 1);
             };
             t.world.at[5] = [](World &w, MainLoopState *loop) {
                 EXPECT_EQ(loop->preview_shown, 1);
                 // The arrow key has to be swallowed while the preview is shown, and Esc must end
                 // the preview and the fade within the same call. The title line is expected
                 // twice, because the page is announced again after the preview.
                 InputEvent e = key_event(SDLK_UP, false);
                 app_loop_handle_event(loop, &e); /* dropped */
                 e = key_event(SDLK_ESCAPE, false);
                 app_loop_handle_event(loop, &e);
                 EXPECT_EQ(loop->preview_shown, 0);
                 EXPECT_EQ(w.fade, 0);
             };
         },
         APP_LOOP_MENU,
         {"preview start car_a tsukuba 5", "preview orbit", "preview draw", "preview unload", "showroom draw car_a"},
         {"KIVO ENGINE [F5: carro na pista] - arcade / CarRoot (2/3)  drawn 7, not yet drawn 0",
          "KIVO ENGINE [F5: carro na pista] - arcade / CarRoot (2/3)  drawn 7, not yet drawn 0"}},
        {"the scripts' music plays in the menus, on the quick menu without menu music, and stops over the race",
         [](AppLoop &t) {
             t.world.stream = "title_bgm";
             // Asks for the race in pass 3 to leave two passes with menu music before it. The same
             // stream is then recorded with enabled=0 on the quick menu, and START in pass 5
             // silences it.
             t.loaded_quick_race(3);
             t.world.at[5] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_START"; };
             t.world.last_pass = 6;
         },
         APP_LOOP_RACING,
         {"music title_bgm enabled=1", "start quick kind=0 mode=0 tt=0 laps=2 opponents=0",
          "music title_bgm enabled=0", "spectator 0", "music stop"}},
        {"a menu movie that ended activates the focused widget and takes the route",
         [](AppLoop &t) {
             // The movie ends during pass 2. By the start of pass 3 the loop already has to be in
             // "quick-tt", so the route the focused widget asked for was not left for a later
             // pass.
             t.world.at[2] = [](World &w, MainLoopState *) { w.finished_movie = "intro"; };
             t.world.at[3] = [](World &, MainLoopState *loop) {
                 EXPECT_EQ(loop->project, app_project_index("quick-tt")) << "routed within the movie's end";
             };
         },
         APP_LOOP_MENU,
         {"movie music off", "activate focused", "tick", "open quick-tt"},
         {"movie: intro finished after 300 frames"}},
        {"F5 on CarRoot without a course",
         [](AppLoop &t) {
             t.world.showroom_car = "car_a";
             // Turns the page and presses F5 in one script, before the loop has drawn the new
             // page. The host has a car but no course, and the loop must ask for both with a
             // dialog instead of starting a preview.
             t.world.at[2] = [](World &w, MainLoopState *loop) {
                 w.hosts[loop->project].page = 1;
                 InputEvent e = key_event(SDLK_F5, false);
                 app_loop_handle_event(loop, &e);
             };
         },
         APP_LOOP_MENU,
         {"dialog Info: Escolha uma pista e um carro primeiro."}},
        {"racing: F6 saves a battle, the frame becomes the thumbnail, the overlay draws",
         [](AppLoop &t) {
             t.world.battle_saved = true;
             t.world.thumbnail = true;
             t.loaded_quick_race(1);
             // A battle with a second car runs from pass 2 without a START, so retry, thumbnail
             // and overlay are recorded before F6 comes in pass 3. The note "F6 done" marks that
             // point in the list.
             t.world.req.quick_race.battle = 1;
             snprintf(t.world.req.quick_race.car2, APP_REQUEST_NAME_BYTES, "car_b");
             t.world.at[3] = [](World &w, MainLoopState *loop) {
                 EXPECT_EQ(loop->state, APP_LOOP_RACING);
                 InputEvent e = key_event(SDLK_F6, false);
                 app_loop_handle_event(loop, &e);
                 w.note("F6 done");
             };
         },
         APP_LOOP_RACING,
         {"take retry", "thumbnail taken", "race overlay", "F6 done"},
         {"2P replay saved: battle_001.rep"}},
        {"the banner names the classic graphics and fades after 1.5 s",
         [](AppLoop &t) {
             // The position follows from the font of ten units a character. 'CLASSIC GRAPHICS' is
             // 16 * 10 * 0.36 = 57.6 wide and '   F7' is 5 * 10 * 0.30 = 15, together 72.6.
             // Centred on a width of 640 the text starts at (640 - 72.6) / 2 = 283.7, and the
             // second part at 283.7 + 57.6 = 341.3.
             t.world.swap_key = 1;
             t.world.font_ready = true;
             t.loaded_quick_race(1);
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_START"; };
             t.world.at[4] = [](World &, MainLoopState *loop) {
                 InputEvent e = key_event(SDLK_F7, false);
                 app_loop_handle_event(loop, &e);
             };
         },
         APP_LOOP_RACING,
         {"graphics form 1", "text 'CLASSIC GRAPHICS' 283.70,51 x0.36 (255,255,255,255)",
          "text '   F7' 341.30,51 x0.30 (190,193,199,230)"},
         {"graphics swap: classic"}},
    });
}

/* Sends one key at the start of pass n. */
void key_at(AppLoop &t, int pass, int32_t key, bool pad = false)
{
    // Keeps a script already registered for the pass and runs it before the key, so a test can
    // check or prepare something first and can also chain several keys. The script has to be
    // assigned before this call; a later assignment to the same pass would replace the key as
    // well.
    std::function<void(World &, MainLoopState *)> before = t.world.at.count(pass) ? t.world.at[pass] : nullptr;
    t.world.at[pass] = [before, key, pad](World &w, MainLoopState *loop) {
        if (before)
            before(w, loop);
        InputEvent e = key_event(key, pad);
        app_loop_handle_event(loop, &e);
    };
}

TEST_F(AppLoop, PhotoOuting)
{
    run_cases(*this, {
        {"a photo from the race: shoot, preview, back to shooting, back to the race",
         [](AppLoop &t) {
             // The path through the passes: START in 3, F5 into the photo in 4, Return takes the
             // picture in 5, Esc goes from the preview back to shooting in 6, and Esc leaves for
             // the race in 7. The eighth pass lets the return be seen in the final state.
             t.loaded_quick_race(1);
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_START"; };
             key_at(t, 4, SDLK_F5);
             t.world.at[5] = [](World &, MainLoopState *loop) {
                 EXPECT_EQ(loop->state, APP_LOOP_PHOTO_RACE);
                 EXPECT_EQ(loop->project, app_project_index("photo_shoot"));
                 // The photo pages use a height of 480, whereas the race is drawn at 448, so the
                 // loop has to switch both ways.
                 EXPECT_EQ(video_get_virtual_height(), 480.0f);
             };
             key_at(t, 5, SDLK_RETURN);
             key_at(t, 6, SDLK_ESCAPE);
             t.world.at[7] = [](World &w, MainLoopState *loop) {
                 EXPECT_EQ(loop->project, app_project_index("photo_shoot"));
                 // The fake host does not turn pages by itself. Page 1, ShootRoot, is set by hand
                 // so that the Esc that follows leaves the photo for the race.
                 w.hosts[loop->project].page = 1;
             };
             key_at(t, 7, SDLK_ESCAPE);
             t.world.last_pass = 8;
         },
         APP_LOOP_RACING,
         {"photo over the race on photo_shoot", "race pause 1", "photo draw", "open photo_save",
          "photo preview on photo_save", "photo shooting", "race pause 0"}},
        {"a route from the photo project returns to the race",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_START"; };
             key_at(t, 4, 0xFFFF, true); /* the pad's trigger is a released game key */
             t.world.at[4] = [](World &w, MainLoopState *loop) {
                 // An event without an SDL key, carrying a released game key instead. The route is
                 // set in the same script, right after the photo was entered, and must lead back
                 // to the race rather than to the project it names.
                 InputEvent e = key_event(0, true);
                 e.game_key = 0xFFFF;
                 e.game_key_released = 1;
                 app_loop_handle_event(loop, &e);
                 w.req.route = "quick-arcade";
             };
         },
         APP_LOOP_RACING,
         {"photo over the race on photo_shoot", "race pause 1", "photo leave", "race pause 0"}},
        {"a film developed in the lab, and any route leaves it at PhotoRoot",
         [](AppLoop &t) {
             t.world.at[1] = [](World &w, MainLoopState *) { w.req.route = "labomode"; };
             t.world.at[2] = [](World &w, MainLoopState *) { w.req.film = "film/roll1.img"; };
             t.world.at[3] = [](World &w, MainLoopState *loop) {
                 EXPECT_EQ(loop->state, APP_LOOP_PHOTO_FILM);
                 EXPECT_EQ(loop->project, app_project_index("photo_save"));
                 // Asks for "vxmode", but the film's page has to go back to where it was opened
                 // from, so the expected call is "enter labomode:PhotoRoot".
                 w.req.route = "vxmode";
             };
         },
         APP_LOOP_MENU,
         {"photo film film/roll1.img on photo_save", "photo leave", "enter labomode:", "enter labomode:PhotoRoot"}},
    });
}

/* A quick race racing from pass 3 on, then what the script does at 4. */
void racing_from_pass_3(AppLoop &t, std::function<void(World &, MainLoopState *)> then)
{
    // The race is loaded from pass 1, START comes in pass 3, and `then` finds a race that is
    // running in pass 4. The limit of 5 gives the loop one more full pass to act on what `then`
    // changed.
    t.loaded_quick_race(1);
    t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_START"; };
    t.world.at[4] = then;
    t.world.last_pass = 5;
}

TEST_F(AppLoop, FailScreenAndPostRace)
{
    run_cases(*this, {
        {"the fail screen answered with exit goes back to the custom modes",
         [](AppLoop &t) { racing_from_pass_3(t, [](World &w, MainLoopState *) { w.fail_answer = 0; }); },
         APP_LOOP_MENU,
         {"race end"},
         {"custom modes: fail screen close retry=0", "custom modes: fail exit to custom modes"}},
        {"the fail screen answered with retry restarts the failed race",
         [](AppLoop &t) { racing_from_pass_3(t, [](World &w, MainLoopState *) { w.fail_answer = 1; }); },
         APP_LOOP_RACING,
         {"restart failed race"},
         {"custom modes: fail screen close retry=1"}},
        {"a recorded quick race comes back to its quick menu",
         [](AppLoop &t) {
             // Sets the flag by hand in place of a race that ran to its end. The loop must go to
             // AFTER_RACE, where the quick menu shows again, and not to the plain menu state.
             racing_from_pass_3(t, [](World &, MainLoopState *loop) { loop->post_race_pending = 1; });
         },
         APP_LOOP_AFTER_RACE,
         {"reset presentation"}},
        {"a licence whose result shows is retried",
         [](AppLoop &t) {
             career_command(t, APP_SEQUENCE_LICENCE, "l0a01", 0, "COMMAND_START");
             // With a result showing, the end of the licence means a retry, so the state is RACING
             // again and not AFTER_RACE.
             t.world.licence_result = true;
             t.world.at[4] = [](World &, MainLoopState *loop) { loop->post_race_pending = 1; };
             t.world.last_pass = 5;
         },
         APP_LOOP_RACING,
         {"start licence l0a01", "restart"}},
        {"a licence retry that fails ends the run with 1",
         [](AppLoop &t) {
             career_command(t, APP_SEQUENCE_LICENCE, "l0a01", 0, "COMMAND_START");
             t.world.licence_result = true;
             // Refuses starts from pass 4 on; the licence itself started long before. The reason
             // "no exam" must reach standard error unchanged, and the run's result is 1.
             t.world.at[4] = [](World &w, MainLoopState *loop) {
                 loop->post_race_pending = 1;
                 w.starts = false;
                 w.start_message = "no exam";
             };
             t.world.last_pass = 5;
         },
         APP_LOOP_RACING,
         {"restart"},
         {},
         {"licence retry: no exam"},
         1},
    });
}

TEST_F(AppLoop, QuickTuneAndGarageSetting)
{
    run_cases(*this, {
        {"START with the host's quick tune restarts the race tuned",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             // The host now reports a tune, so START has to restart the race with it. The 10 in
             // "restart tuned power 10" is the power value quick_tune hands out.
             t.world.tune = true;
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_START"; };
         },
         APP_LOOP_RACING,
         {"entry list", "open quick-arcade", "restart tuned power 10"},
         {"quick tune: tuned 1 power +10% weight -5% tyres 2/3 gear 4 manual 1 aids 0"}},
        {"back from the garage setting the race restarts and waits for START",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             // The visit to the settings starts with the command in pass 3 and ends with the route
             // in pass 4. On the way back the units are read again and the garage setting is
             // applied; its answer 1 restarts the race, which then waits in LOADED and does not
             // run on.
             t.world.garage = 1;
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_SETTINGS"; };
             t.world.at[4] = [](World &w, MainLoopState *) { w.req.route = "quick-arcade"; };
             t.world.last_pass = 5;
         },
         APP_LOOP_LOADED,
         {"open setting", "units", "garage setting", "enter quick-arcade:"}},
        {"a garage setting that cannot be applied ends the run with 1",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             // The same visit with a setting that cannot be applied. The message of the hook has
             // to appear after the loop's own words on standard error.
             t.world.garage = -1;
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_SETTINGS"; };
             t.world.at[4] = [](World &w, MainLoopState *) { w.req.route = "quick-arcade"; };
             t.world.last_pass = 5;
         },
         APP_LOOP_LOADED,
         {"garage setting"},
         {},
         {"cannot apply garage setting: no riding car"},
         1},
    });
}

TEST_F(AppLoop, ReplaysAndStartFailures)
{
    run_cases(*this, {
        {"a quick race without a car",
         [](AppLoop &t) { t.world.at[1] = [](World &w, MainLoopState *) { w.req.quick = true; }; },
         APP_LOOP_MENU,
         {"dialog Info: Cannot read the selected garage car."},
         {},
         {}},
        {"an unreadable theater replay stays in the menus",
         [](AppLoop &t) {
             // The replay is refused when it is opened, before any start. A theater replay was
             // chosen by the player, so the refusal is shown in a dialog.
             t.world.replay_readable = false;
             t.world.at[1] = [](World &w, MainLoopState *) {
                 w.req.replay_kind = APP_REPLAY_THEATER;
                 w.req.replay_name = "mine.rpl";
             };
         },
         APP_LOOP_MENU,
         {"open replay 1 mine.rpl", "dialog Replay Theater: This replay could not be read."},
         {},
         {}},
        {"a theater replay that cannot be played",
         [](AppLoop &t) {
             // Here the replay opens and the start fails, which has a dialog text of its own and
             // also leaves an error line.
             t.world.starts = false;
             t.world.at[1] = [](World &w, MainLoopState *) {
                 w.req.replay_kind = APP_REPLAY_THEATER;
                 w.req.replay_name = "mine.rpl";
             };
         },
         APP_LOOP_MENU,
         {"start replay", "dialog Replay Theater: This replay could not be played."},
         {},
         {"replay: "}},
        {"an unreadable attract replay ends the menu movie",
         [](AppLoop &t) {
             // An attract replay plays without anyone having asked for it, so failing to read it
             // ends the menu movie and the expected calls have no dialog. The next case expects
             // the same when the start fails.
             t.world.replay_readable = false;
             t.world.at[1] = [](World &w, MainLoopState *) {
                 w.req.replay_kind = APP_REPLAY_ATTRACT;
                 w.req.replay_name = "demo1";
             };
         },
         APP_LOOP_MENU,
         {"open replay 2 demo1", "end movie 1"},
         {},
         {}},
        {"an attract replay that cannot be played ends the menu movie",
         [](AppLoop &t) {
             t.world.starts = false;
             t.world.at[1] = [](World &w, MainLoopState *) {
                 w.req.replay_kind = APP_REPLAY_ATTRACT;
                 w.req.replay_name = "demo1";
             };
         },
         APP_LOOP_MENU,
         {"start replay", "end movie 1"},
         {},
         {"replay: "}},
        {"an attract replay loads and races",
         [](AppLoop &t) {
             t.world.at[1] = [](World &w, MainLoopState *) {
                 w.req.replay_kind = APP_REPLAY_ATTRACT;
                 w.req.replay_name = "demo1";
             };
         },
         APP_LOOP_RACING,
         {"open replay 2 demo1", "start replay"},
         {"attract replay: demo1 loaded"},
         {}}
    });
}

/* The replay lab plays its theater's queue only after the theater asked
 * to come back; until then the request stays with the menus. */
TEST_F(AppLoop, TheReplayLabPlaysAfterTheTheaterReturn)
{
    run_cases(*this, {
        {"before the return the request waits",
         [](AppLoop &t) {
             t.project = "labomode";
             t.world.at[1] = [](World &w, MainLoopState *) {
                 w.req.replay_kind = APP_REPLAY_THEATER;
                 w.req.replay_name = "replay_a";
             };
         },
         APP_LOOP_MENU,
         {},
         {},
         {},
         0,
         [](AppLoop &t) {
             // The request still being there shows that the loop did not call take_replay at all.
             // Taking it and throwing it away would also leave the state at the menu, so the state
             // alone would not be enough.
             EXPECT_EQ(t.world.req.replay_kind, APP_REPLAY_THEATER);
             EXPECT_FALSE(fixture_lines_in_order(t.world.calls, {"start replay"}));
         }},
        {"after the return it plays",
         [](AppLoop &t) {
             t.project = "labomode";
             t.world.theater_return = true;
             t.world.at[1] = [](World &w, MainLoopState *) {
                 w.req.replay_kind = APP_REPLAY_THEATER;
                 w.req.replay_name = "replay_a";
             };
         },
         APP_LOOP_RACING,
         {"open replay 1 replay_a", "start replay"},
         {"theater replay: replay_a loaded"},
         {}}
    });
}

TEST_F(AppLoop, RoutesAndCommands)
{
    run_cases(*this, {
        {"routes: known, unknown, overlong and with separators",
         [](AppLoop &t) {
             t.world.at[1] = [](World &w, MainLoopState *) { w.req.route = "quick-tt:TimeTrialRoot"; };
             t.world.at[2] = [](World &w, MainLoopState *) { w.req.route = "nowhere"; };
             // The whole text is 107 characters. The expected call keeps 7 for "arcade:" and 56
             // times x, together 63, which with the closing zero byte fills 64 bytes: an overlong
             // route is cut and then carried out.
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.route = "arcade:" + std::string(100, 'x'); };
             // The part before the colon is compared as a whole, so "../arcade" is an unknown
             // project and not a way to "arcade".
             t.world.at[4] = [](World &w, MainLoopState *) { w.req.route = "../arcade:TopRoot"; };
         },
         APP_LOOP_MENU,
         {"open quick-tt", "enter quick-tt:TimeTrialRoot", "enter arcade:" + std::string(56, 'x')},
         {},
         {"route: unknown project nowhere", "route: unknown project ../arcade"}},
        {"a settings visit returns to the project it began on",
         [](AppLoop &t) {
             t.world.at[1] = [](World &w, MainLoopState *) { w.req.route = "quick-arcade"; };
             t.world.at[2] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_SETTINGS"; };
             t.world.at[3] = [](World &w, MainLoopState *loop) {
                 EXPECT_EQ(std::string(app_project_name(loop->project)), "setting");
                 // The route names "boot", but the visit to the settings began on "quick-arcade"
                 // and has to end there.
                 w.req.route = "boot";
             };
         },
         APP_LOOP_MENU,
         {"enter quick-arcade:", "open setting", "enter setting:", "enter quick-arcade:"},
         {"quick menu: COMMAND_SETTINGS"},
         {}},
        {"leaving the race menus ends the race",
         [](AppLoop &t) {
             t.loaded_quick_race(1);
             // The race waits in LOADED when the route leads out of its menus; the expected order
             // is to enter the other project first and end the race after it.
             t.world.at[3] = [](World &w, MainLoopState *) { w.req.route = "arcade"; };
         },
         APP_LOOP_MENU,
         {"enter arcade:", "race end"},
         {},
         {}},
        {"a film that cannot be developed shows the lab's photos",
         [](AppLoop &t) {
             // The film is refused in pass 2, and the lab must show its photo page all the same,
             // with the file's name in the error line.
             t.world.film_opens = false;
             t.world.at[1] = [](World &w, MainLoopState *) { w.req.route = "labomode"; };
             t.world.at[2] = [](World &w, MainLoopState *) { w.req.film = "film/roll1.img"; };
         },
         APP_LOOP_MENU,
         {"enter labomode:", "enter labomode:PhotoRoot"},
         {},
         {"Photo film: cannot develop film/roll1.img"}},
    });
}

TEST_F(AppLoop, CommandsAndPageRequests)
{
    run_cases(*this, {
        {"an overlong command is cut to 31 characters",
         [](AppLoop &t) {
             // "COMMAND_" has 8 characters, so 23 times Z remain of the 40 when the text is cut to
             // 31.
             t.world.at[1] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_" + std::string(40, 'Z'); };
         },
         APP_LOOP_MENU,
         {},
         {"quick menu: COMMAND_" + std::string(23, 'Z')},
         {}},
        {"a logger slot asks for the ghost-load screen",
         [](AppLoop &t) {
             t.world.at[1] = [](World &w, MainLoopState *) { w.req.route = "logger"; };
             t.world.at[2] = [](World &w, MainLoopState *) { w.req.logger_slot = 1; };
         },
         APP_LOOP_MENU,
         {"open logger", "post COMMAND_LOAD_GHOST"},
         {},
         {}},
        {"entering CarRoot starts the showroom's car over",
         [](AppLoop &t) {
             t.world.at[2] = [](World &w, MainLoopState *loop) { w.hosts[loop->project].page = 1; };
             // Goes on from CarRoot to the page after it in pass 4, so the showroom's page is both
             // entered and left within the run.
             t.world.at[4] = [](World &w, MainLoopState *loop) { w.hosts[loop->project].page = 2; };
         },
         APP_LOOP_MENU,
         {"showroom reset"},
         {},
         {}},
        {"the Save Games screen shows its transfer tools by default",
         [](AppLoop &t) { t.world.at[1] = [](World &w, MainLoopState *) { w.req.route = "save"; }; },
         APP_LOOP_MENU,
         {"open save", "compact 0", "name entry"},
         {},
         {}}
    });
}

/* With a host that routes, the loop hands it the whole route and takes
 * the host it made current; refused routes leave the loop where it was. */
TEST_F(AppLoop, HostCarriesOutRoutes)
{
    world.host_routes = true;
    // An unknown project must be reported by the loop without reaching the host, so no "host route
    // nowhere" may appear in the list compared below.
    world.at[1] = [](World &w, MainLoopState *) { w.req.route = "nowhere:TopRoot"; };
    world.at[2] = [](World &w, MainLoopState *) { w.req.route = "quick-tt:TimeTrialRoot"; };
    world.at[3] = [](World &w, MainLoopState *) { w.req.route = "vxmode:-"; };
    world.at[4] = [](World &w, MainLoopState *loop) {
        EXPECT_EQ(std::string(app_project_name(loop->project)), "quick-tt");
        EXPECT_EQ(loop->host, (MenuHost *)&w.hosts[loop->project]);
    };
    EXPECT_EQ(run(), 0);
    // Keeps the lines about opening, entering and routing and drops ticks and music. The
    // comparison is exact: after the first open the loop itself must neither open nor enter a
    // project, since the host does both.
    std::vector<std::string> routing;
    for (const std::string &c : world.calls)
        if (c.rfind("open ", 0) == 0 || c.rfind("host route ", 0) == 0 || c.rfind("enter ", 0) == 0)
            routing.push_back(c);
    EXPECT_EQ(routing, (std::vector<std::string>{"open arcade", "host route quick-tt:TimeTrialRoot from arcade",
                                                  "host route vxmode:- from quick-tt"}));
    EXPECT_EQ(count_of(err, "route: unknown project nowhere"), 1) << testing::PrintToString(err);
    EXPECT_EQ(count_of(out, "KIVO ENGINE - quick-tt / QuickRoot (1/5)  drawn 7, not yet drawn 0"), 1)
        << testing::PrintToString(out);
}

// The race passes through LOADED before START, so load_poll has not set the screen for it. The 448
// seen by race_frame must come from the loop's own START.
TEST_F(AppLoop, StartRacesAtTheRaceHeight)
{
    loaded_quick_race(1);
    world.at[3] = [](World &w, MainLoopState *) { w.req.command = "COMMAND_START"; };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(world.race_virtual_height, 448.0f);
}

TEST_F(AppLoop, CustomRaceOpponents)
{
    struct Case {
        // The opponents are the field without the player, held between 1 and 11: a field of 7
        // gives 6, fields of 0, 1 and 2 all give 1, and 20 gives 11 just as 12 does.
        int32_t field;
        int32_t opponents;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {7, 6}, {12, 11}, {20, 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        world = World{};
        world.at[1] = [f = c.field](World &w, MainLoopState *) {
            w.req.custom = true;
            w.req.custom_race.field = f;
            snprintf(w.req.custom_race.course, APP_REQUEST_NAME_BYTES, "tsukuba");
            snprintf(w.req.custom_race.car, APP_REQUEST_NAME_BYTES, "jp_coupe_01");
        };
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(world.last_opponents, c.opponents);
        ASSERT_FALSE(world.states.empty());
        EXPECT_EQ(world.states.back(), APP_LOOP_RACING);
        EXPECT_TRUE(fixture_lines_in_order(out, {"custom modes: race starting course=tsukuba car=jp_coupe_01"}));
        clear_tables();
    }
    // Copied before `world` is replaced below. The list is from the last case, the field of 20,
    // and its 11 names have to repeat the default opponents from the start once those run out.
    std::vector<std::string> eleven = world.last_opponent_names;
    ASSERT_EQ(eleven.size(), 11u);
    for (size_t i = 0; i < eleven.size(); i++)
        EXPECT_EQ(eleven[i], app_default_opponents[i % APP_DIRECT_OPPONENTS_MAX]);

    world = World{};
    world.at[1] = [](World &w, MainLoopState *) {
        w.req.custom = true;
        // Neither course nor car is given, so the loop has to refuse the race and stay in the
        // menus, although the field size is a valid one.
        w.req.custom_race.field = 6;
    };
    EXPECT_EQ(run(), 0);
    ASSERT_FALSE(world.states.empty());
    EXPECT_EQ(world.states.back(), APP_LOOP_MENU);
    EXPECT_TRUE(fixture_lines_in_order(world.calls, {"dialog Info: Cannot start the custom race."}));
    EXPECT_TRUE(fixture_lines_in_order(err, {"custom modes: race start failed: "}));
}

TEST_F(AppLoop, QuitRequestEndsWithTheResult)
{
    world.at[2] = [](World &w, MainLoopState *) { w.req.quit = true; };
    // A limit far beyond what is needed. If the quit were ignored the test would still end, and
    // `passes` would be 51 instead of 2.
    world.last_pass = 50;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(world.passes, 2);
}

/* One event in a state of the loop: what reaches the race, the menus and
 * the output. */
TEST_F(AppLoop, InputDispatch)
{
    // One event and the state it meets. Unlike the lists of RequestCase, `calls` is compared
    // exactly, so an extra call is an error too; "Insert from the keyboard is nothing" depends on
    // that.
    struct Case {
        const char *name;
        int32_t state;      /* made by the script before the event */
        const char *project;
        int32_t page;
        int32_t key;
        bool pad;
        std::vector<std::string> calls; /* exactly these, after the event */
        int32_t state_after;
        int32_t replay_kind = APP_REPLAY_NONE;
        bool demonstration = false;
    } cases[] = {
        {"racing: l asks for a test strike", APP_LOOP_RACING, "quick-arcade", 0, SDLK_l, false, {"test strike"},
         APP_LOOP_RACING},
        {"racing: k logs the fail test", APP_LOOP_RACING, "quick-arcade", 0, SDLK_k, false, {"fail test"},
         APP_LOOP_RACING},
        {"a demonstration loading: Esc goes back to the examination menu", APP_LOOP_LOADING, "quick-license", 0,
         SDLK_ESCAPE, false, {"demonstration return", "tick"}, APP_LOOP_LOADING, APP_REPLAY_NONE, true},
        {"racing: keyboard Return reaches the race screens", APP_LOOP_RACING, "quick-arcade", 0, SDLK_RETURN, false,
         {"screen key " + std::to_string(SDLK_RETURN)}, APP_LOOP_RACING},
        {"racing: a pad's A never does", APP_LOOP_RACING, "quick-arcade", 0, SDLK_RETURN, true, {}, APP_LOOP_RACING},
        {"racing: F3 turns the inspection camera, then the screens", APP_LOOP_RACING, "quick-arcade", 0, SDLK_F3, false,
         {"inspection", "screen key " + std::to_string(SDLK_F3)}, APP_LOOP_RACING},
        {"racing: F3 from a pad does nothing", APP_LOOP_RACING, "quick-arcade", 0, SDLK_F3, true, {}, APP_LOOP_RACING},
        {"racing: F9 the cinema camera", APP_LOOP_RACING, "quick-arcade", 0, SDLK_F9, false, {"cinema"},
         APP_LOOP_RACING},
        {"racing: F7 with the swap key off goes to the screens", APP_LOOP_RACING, "quick-arcade", 0, SDLK_F7, false,
         {"screen key " + std::to_string(SDLK_F7)}, APP_LOOP_RACING},
        {"loading under the fade: a key does nothing", APP_LOOP_LOADING, "quick-arcade", 0, SDLK_RETURN, false, {},
         APP_LOOP_LOADING},
        {"loading under the fade: Esc ends the race", APP_LOOP_LOADING, "quick-arcade", 0, SDLK_ESCAPE, false,
         {"race end"}, APP_LOOP_MENU},
        {"an attract replay loading: a pad's key ends the menu movie and the race", APP_LOOP_LOADING, "quick-arcade", 0,
         SDLK_RETURN, true, {"end movie 1", "race end"}, APP_LOOP_MENU, APP_REPLAY_ATTRACT},
        {"arcade TopRoot: Esc activates QuitGame alone", APP_LOOP_MENU, "arcade", 0, SDLK_ESCAPE, false,
         {"activate QuitGame"}, APP_LOOP_MENU},
        {"Esc elsewhere is back", APP_LOOP_MENU, "arcade", 2, SDLK_ESCAPE, false, {"input 5"}, APP_LOOP_MENU},
        {"Esc from a pad is east", APP_LOOP_MENU, "arcade", 2, SDLK_ESCAPE, true, {"input 7"}, APP_LOOP_MENU},
        {"Insert from a pad is west", APP_LOOP_MENU, "arcade", 2, SDLK_INSERT, true, {"input 8"}, APP_LOOP_MENU},
        {"Insert from the keyboard is nothing", APP_LOOP_MENU, "arcade", 2, SDLK_INSERT, false, {}, APP_LOOP_MENU},
        {"F4 is north", APP_LOOP_MENU, "arcade", 2, SDLK_F4, false, {"input 6"}, APP_LOOP_MENU},
        {"arrows and Enter", APP_LOOP_MENU, "arcade", 2, SDLK_KP_ENTER, false, {"input 4"}, APP_LOOP_MENU},
        {"save: the name entry takes its key first", APP_LOOP_MENU, "save", 0, SDLK_a, false, {"name key 97"},
         APP_LOOP_MENU},
        {"save: Backspace as the game's key code", APP_LOOP_MENU, "save", 0, SDLK_BACKSPACE, false,
         {"name key 65288"}, APP_LOOP_MENU},
        {"save: Return as the game's key code, then to the menus", APP_LOOP_MENU, "save", 0, SDLK_RETURN, false,
         {"name key 65293", "input 4"}, APP_LOOP_MENU},
        {"save: a key with no game code goes on to the menus", APP_LOOP_MENU, "save", 0, SDLK_F4, false,
         {"name key 0", "input 6"}, APP_LOOP_MENU},
        {"vxmode TopRoot: Esc asks, then goes to boot", APP_LOOP_MENU, "vxmode", 0, SDLK_ESCAPE, false,
         {"dialog Exit Velar Xenith Mode?: Exit Velar Xenith Mode?", "open boot", "enter boot:"}, APP_LOOP_MENU},
    };
    /* one run: case i at pass i + 1 */
    static const Case *all;
    // The scripts capture their index alone and find the table through these statics. The table is
    // a local array, which is enough because the run takes place inside this function.
    static size_t count;
    all = cases;
    count = sizeof cases / sizeof cases[0];
    world.last_pass = (int)count;
    for (size_t i = 0; i < count; i++)
        world.at[(int)i + 1] = [i](World &w, MainLoopState *loop) {
            const Case &c = all[i];
            SCOPED_TRACE(c.name);
            int32_t index = app_project_index(c.project);
            // Puts the project's host in place by hand, without the "open" call, if the loop has
            // not opened it yet. host and project are set together below, since the loop expects
            // them to name the same menu.
            if (!loop->hosts[index])
                loop->hosts[index] = (MenuHost *)&w.hosts[index];
            loop->host = loop->hosts[index];
            loop->project = index;
            w.hosts[index].page = c.page;
            loop->state = c.state;
            loop->replay_kind = c.replay_kind;
            w.demonstration = c.demonstration;
            // A loading state is tested under its fade, so the two are set together. Without the
            // fade a key might meet a different case.
            w.fade = c.state == APP_LOOP_LOADING ? 1 : 0;
            // Remembers the length of the list before the event, so that just the calls made by
            // the handler itself are compared and not those of the passes around it.
            size_t mark = w.calls.size();
            InputEvent e = key_event(c.key, c.pad);
            app_loop_handle_event(loop, &e);
            std::vector<std::string> after(w.calls.begin() + (long)mark, w.calls.end());
            EXPECT_EQ(after, c.calls);
            EXPECT_EQ(loop->state, c.state_after);
            // Goes back to the plain menu before the rest of the pass runs. A LOADING state left
            // standing would be finished by load_poll and carry over into the next case. The
            // demonstration flag needs no reset, as each case sets it.
            loop->state = APP_LOOP_MENU;
            loop->replay_kind = APP_REPLAY_NONE;
            w.fade = 0;
        };
    EXPECT_EQ(run(), 0);
    // Confirms that all scripts ran: no event, not even one that ended a race, may have stopped
    // the loop early.
    EXPECT_EQ(world.passes, (int)count + 1);
}

TEST_F(AppLoop, GraphicsSwapAndItsRevert)
{
    world.swap_key = 1;
    world.last_pass = 3;
    // Three presses within one script leave the classic look on. Back in the menus the loop has to
    // undo it, so a fourth "graphics form 0" is expected after the note "left the race".
    world.at[1] = [](World &w, MainLoopState *loop) {
        loop->state = APP_LOOP_RACING;
        InputEvent f7 = key_event(SDLK_F7, false);
        app_loop_handle_event(loop, &f7);
        app_loop_handle_event(loop, &f7);
        app_loop_handle_event(loop, &f7);
        w.note("left the race");
        loop->state = APP_LOOP_MENU;
    };
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fixture_lines_in_order(out, {"graphics swap: classic", "graphics swap: yours", "graphics swap: classic"}))
        << testing::PrintToString(out);
    EXPECT_TRUE(fixture_lines_in_order(world.calls, {"graphics form 1", "graphics form 0", "graphics form 1", "left the race",
                                       "graphics form 0"}))
        << testing::PrintToString(world.calls);
}

TEST_F(AppLoop, F10EndsTheLoopWithTheCurrentResult)
{
    world.last_pass = 50;
    world.at[2] = [](World &, MainLoopState *loop) {
        loop->state = APP_LOOP_RACING;
        InputEvent e = key_event(SDLK_F10, false);
        // The 0 goes to this script and not to the loop, because exit_check returns 1 afterwards.
        // That the run still ends in pass 2 shows that the handler also left its mark in the loop
        // itself.
        EXPECT_EQ(app_loop_handle_event(loop, &e), 0);
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(world.passes, 2);
}

/* The boot notices of the test disc with a profile that loads: each
 * stage is logged as it begins, the legal notice lasts 151 frames of
 * its 30/s curve (302 passes at the capture's fixed 1/60 s), then the
 * menus come. Without the pictures the menus come at once. */
TEST_F(AppLoop, BootNotices)
{
    struct Case {
        bool notices;
        std::vector<std::string> log;
        std::vector<std::string> errors;
    } cases[] = {
        {true, {"screen: boot notice legal", "screen: boot notice presents", "menu: boot / "}, {}},
        {false, {"menu: boot / "}, {"boot notice 0 unavailable", "boot notice 1 unavailable"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.notices);
        // A data directory of its own for each case, so the startup log read below holds the lines
        // of this run alone.
        std::string data = dir.file("data" + std::to_string(++n) + "/");
        fixture_set_env("XDG_DATA_HOME", data.c_str());
        fixture_set_env("APPDATA", data.substr(0, data.size() - 1).c_str());
        // The capture settings replace the real clock with fixed steps, which makes the number of
        // passes for each notice exact. The pictures go to /dev/null, and the small size keeps
        // several hundred passes quick.
        fixture_set_env("KIVO_CAPTURE_PIPE", "/dev/null");
        fixture_set_env("KIVO_CAPTURE_TIMES", dir.file("times.csv").c_str());
        fixture_set_env("KIVO_CAPTURE_FIXED_STEP", "1");
        fixture_set_env("KIVO_CAPTURE_SIZE", "320x240");
        world = World{};
        // Enough for both notices, 302 + 240 = 542 passes, with some left over in which the menus
        // have to appear.
        world.last_pass = 620;
        static std::vector<int32_t> stages;
        stages.clear();
        for (int pass = 1; pass <= world.last_pass; pass++)
            world.at[pass] = [](World &, MainLoopState *loop) { stages.push_back(loop->boot_stage); };
        world.install();
        // Replaces the game table that install has just set, so it must come after it. Both slot
        // hooks answer 1, which makes up the profile that loads. run() is not used for this
        // reason: it would install the World's table again.
        AppGameHooks game = {};
        game.current_slot = [](void *) { return 1; };
        game.active_slot = [](void *) { return 1; };
        app_set_game_hooks(&game);
        std::string disc = c.notices ? std::string(KIVO_FIXTURE_DISC_IMAGE) : image;
        EXPECT_EQ(app_test_run_main({disc, "--intro"}, &out, &err), 0);
        app_set_game_hooks(nullptr);
        // Cleared right after the run; otherwise later tests in this process would capture too and
        // would no longer run by the real clock.
        for (const char *v : {"KIVO_CAPTURE_PIPE", "KIVO_CAPTURE_TIMES", "KIVO_CAPTURE_FIXED_STEP", "KIVO_CAPTURE_SIZE"})
            fixture_set_env(v, nullptr);

        std::vector<uint8_t> bytes = fixture_read_file(data + "KivoEngine/KivoEngine/startup.log");
        std::vector<std::string> log;
        // Keeps the screen and menu lines. A line for a boot page is shortened to "menu: boot / ",
        // so the expected log does not depend on the page's name.
        for (const std::string &l : fixture_text_lines(std::string(bytes.begin(), bytes.end())))
            if (l.rfind("screen: ", 0) == 0 || l.rfind("menu: ", 0) == 0)
                log.push_back(l.rfind("menu: boot / ", 0) == 0 ? "menu: boot / " : l);
        EXPECT_EQ(log, c.log);
        EXPECT_TRUE(fixture_lines_in_order(err, c.errors)) << testing::PrintToString(err);
        /* stages[i] is the stage at the start of pass i + 1, so a stage
         * first seen at index i began during pass i */
        auto began = [](int32_t stage) {
            // The index at which the stage first appears. A stage that did not come gives the size
            // of the list, which fails the comparisons below instead of reading out of range.
            return (long)(std::find(stages.begin(), stages.end(), stage) - stages.begin());
        };
        if (c.notices) {
            EXPECT_EQ(stages.front(), 0);
            // Stage 1 is first seen at index 303, so it began during pass 303. The legal notice
            // began in pass 1 and thus had passes 1 to 302.
            EXPECT_EQ(began(1) - 1, 302) << "the legal notice began in pass 1";
            // 240 passes at 1/60 s each keep the second notice up for 4 seconds.
            EXPECT_EQ(began(2) - began(1), 240);
        } else {
            EXPECT_EQ(began(2), 1) << "the menus from the first pass on";
        }
        clear_tables();
    }
    // Points both variables back at the data directory the fixture uses, since the loop above
    // moved them to the cases' own directories.
    fixture_set_env("XDG_DATA_HOME", dir.file("data/").c_str());
    fixture_set_env("APPDATA", dir.file("data").c_str());
}

/* The race the command line asks for starts before the first pass; one
 * that cannot start ends the run with 1 through the shutdown. */
struct DirectRaceCase {
    // Must hold at least one option, because the first one is used to name the case in a failure.
    std::vector<std::string> options;
    bool starts;
    int code;
    std::vector<std::string> calls;
    int32_t first_state; /* at the first pass, -1 none ran */
    int32_t final_state;
    const char *error = "race: no track"; /* when no pass ran */
};

void run_direct_races(AppLoop &t, const std::vector<DirectRaceCase> &cases)
{
    for (const DirectRaceCase &c : cases) {
        SCOPED_TRACE(c.options[0] + (c.starts ? " starts" : " fails"));
        t.world = World{};
        t.world.starts = c.starts;
        // Set for the races that start as well; the message counts only when the start fails,
        // where it must appear after "race: ".
        t.world.start_message = "no track";
        t.world.showroom_car = "car_a";
        t.world.showroom_course = "fuji";
        EXPECT_EQ(t.run("arcade", c.options), c.code);
        EXPECT_TRUE(fixture_lines_in_order(t.world.calls, c.calls)) << testing::PrintToString(t.world.calls);
        // -1 stands for a start that failed. Then exit_check may not have been asked even once, so
        // the list of states has to be empty and the reason has to be on standard error.
        if (c.first_state < 0) {
            EXPECT_TRUE(t.world.states.empty());
            EXPECT_TRUE(std::any_of(t.err.begin(), t.err.end(),
                                    [&](const std::string &l) { return l.rfind(c.error, 0) == 0; }))
                << testing::PrintToString(t.err);
        } else {
            ASSERT_FALSE(t.world.states.empty());
            EXPECT_EQ(t.world.states.front(), c.first_state);
            EXPECT_EQ(t.world.states.back(), c.final_state);
        }
        clear_tables();
    }
}

TEST_F(AppLoop, DirectRace)
{
    // The race is started before the first pass, so the first recorded state is already LOADING.
    // --drive has a field of 6, which makes 5 opponents, and runs straight on; --time-trial has
    // none and waits in LOADED on its quick menu.
    run_direct_races(*this, {
        {{"--drive"}, true, 0, {"start quick kind=0 mode=0 tt=0 laps=2 opponents=5"}, APP_LOOP_LOADING,
         APP_LOOP_RACING},
        {{"--time-trial"}, true, 0,
         {"start quick kind=0 mode=0 tt=1 laps=2 opponents=0", "open quick-tt", "enter quick-tt:TimeTrialRoot"},
         APP_LOOP_LOADING, APP_LOOP_LOADED},
        {{"--drive"}, false, 1, {"start quick kind=0 mode=0 tt=0 laps=2 opponents=5"}, -1, -1},
    });
}

/* The host's car on its course, in the race view. */
TEST_F(AppLoop, RacePreviewAtStart)
{
    // The preview leaves the loop in the menu state from the first pass to the last. Its colour is
    // 0 here, whereas F5 on CarRoot passes the host's colour 5. `starts` also decides whether the
    // preview loads, so the second case fails with the course's name.
    run_direct_races(*this, {
        {{"--race-preview"}, true, 0, {"preview start car_a fuji 0", "preview draw"}, APP_LOOP_MENU, APP_LOOP_MENU},
        {{"--race-preview"}, false, 1, {"preview start car_a fuji 0"}, -1, -1, "course preview: cannot load fuji"},
    });
}

/* What chat presence is told, by the state and the race that runs. */
TEST_F(AppLoop, PresenceActivity)
{
    struct Case {
        // The rows also fix which one wins when several apply: a replay before a licence, a
        // mission before the career, and the career before a time trial. A race without a course
        // counts as being in the menus.
        int32_t state;
        const char *course;
        int32_t replay_kind;
        int licence, mission, career, time_trial;
        const char *activity;
    } cases[] = {
        {APP_LOOP_MENU, "tsukuba", 0, 0, 0, 0, 0, "In the menus|"},
        {APP_LOOP_RACING, "", 0, 0, 0, 0, 0, "In the menus|"},
        {APP_LOOP_RACING, "tsukuba", APP_REPLAY_THEATER, 1, 0, 1, 0, "Replay|tsukuba"},
        {APP_LOOP_RACING, "tsukuba", 0, 1, 0, 0, 0, "Licence|tsukuba"},
        {APP_LOOP_RACING, "tsukuba", 0, 0, 1, 1, 0, "Mission|tsukuba"},
        {APP_LOOP_RACING, "tsukuba", 0, 0, 0, 1, 1, "VX Mode|tsukuba"},
        {APP_LOOP_RACING, "tsukuba", 0, 0, 0, 0, 1, "Time Trial|tsukuba"},
        {APP_LOOP_RACING, "tsukuba", 0, 0, 0, 0, 0, "Arcade|tsukuba"},
    };
    static const Case *all;
    static size_t count;
    all = cases;
    count = sizeof cases / sizeof cases[0];
    // One pass more than there are rows. A row is set at the start of one pass and its result is
    // read at the start of the next, so the last row needs a further pass in which nothing new is
    // set.
    world.last_pass = (int)count + 1;
    for (size_t i = 0; i <= count; i++)
        world.at[(int)i + 1] = [i](World &w, MainLoopState *loop) {
            // Looks at the row before this one, whose values the loop has used during the pass
            // that just ended. The first script has nothing to look at yet.
            if (i > 0) {
                EXPECT_EQ(w.presence, all[i - 1].activity) << "case " << i - 1;
            }
            if (i == count)
                return;
            const Case &c = all[i];
            loop->state = c.state;
            snprintf(loop->course, sizeof loop->course, "%s", c.course);
            loop->replay_kind = c.replay_kind;
            loop->time_trial = c.time_trial;
            // The career record outlives the pass, so licence, mission and career are written for
            // each row, zeros included; a value from the row before would otherwise decide the
            // activity.
            CareerRaceRecord *r = app_career_race();
            r->licence = c.licence;
            r->mission = c.mission;
            r->career_race = c.career;
        };
    EXPECT_EQ(run(), 0);
}
