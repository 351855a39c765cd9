/*
 * menu_flow.cpp: what the menu scripts ask the main loop to do next. The
 * scripts leave their decision in members of `main.game` (next_sequence,
 * race_code, next_menu_project and their companions) and in one-shot
 * requests of the host; the main loop reads and takes them after each
 * frame, and the race session uses the same calls to hand control back.
 * A few requests outlive a host (the lab's return, the data logger's
 * return project), so they are kept for the whole program.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

typedef struct MenuFlowState {
    int32_t return_project; /* -1: none */
    char labo_return[64];
    int32_t replay_theater_return;
} MenuFlowState;

// The return project has to start at -1, because 0 would be taken for an index.
static MenuFlowState g_flow = {-1, "", 0};

/* ------------------------------------------------------------------ */
/* Members of the game object                                           */

/* The member as a string (full lookup), null when absent or no string. */
static const char *flow_string(MenuHost *host, const char *name)
{
    AdhocObject *game = menu_game_object(host);
    AdhocValue v;
    if (!game || !adhoc_get_member(host->vm, game, name, &v))
        return nullptr;
    return adhoc_string_chars(&v);
}

// A null text is stored as an empty string, so the readers find the member present but empty.
// Without a game object nothing is written.
static void flow_set_string(MenuHost *host, const char *name, const char *text)
{
    AdhocObject *game = menu_game_object(host);
    if (!game)
        return;
    AdhocValue v;
    adhoc_make_string(&v, host->vm, text ? text : "");
    adhoc_set_member(host->vm, game, name, &v);
}

// A missing or non-string `next_sequence` matches no value.
static int flow_sequence_is(MenuHost *host, const char *value)
{
    const char *sequence = flow_string(host, "next_sequence");
    return sequence && strcmp(sequence, value) == 0;
}

/* ------------------------------------------------------------------ */
/* Sequence readers                                                     */

int menu_is_drive_sequence(MenuHost *host)
{
    static const char *const kinds[] = {"freerun", "practice", "photo_drive", "machinetest"};
    // The result is the position in `kinds` plus 1: "freerun" gives 1 and "photo_drive" 3.
    // menu_get_drive_request compares with that 3, so the order of the table must not change.
    for (int i = 0; i < 4; i++)
        if (flow_sequence_is(host, kinds[i]))
            return i + 1;
    return 0;
}

int menu_is_license_sequence(MenuHost *host)
{
    return flow_sequence_is(host, "license");
}

int menu_is_mission_sequence(MenuHost *host)
{
    return flow_sequence_is(host, "mission");
}

int menu_is_split_battle_sequence(MenuHost *host)
{
    return flow_sequence_is(host, "split_battle");
}

int menu_is_time_trial_sequence(MenuHost *host)
{
    return flow_sequence_is(host, "time_trial");
}

/* `race_code` when it is a non-empty string under 32 bytes. */
static const char *flow_race_code(MenuHost *host)
{
    const char *code = flow_string(host, "race_code");
    // The limit fits the 32-byte buffers of the request readers: at most 31 characters and the
    // closing zero. A longer code is refused rather than cut, since a cut one could name another
    // race.
    return code && code[0] && strlen(code) < 32 ? code : nullptr;
}

// Returns 1 only when the sequence is "license" and the code has a licence index. The output is
// emptied first, so after a 0 it holds an empty string; it may be null when only the answer
// matters.
int menu_get_license_request(MenuHost *host, char out_code[32])
{
    if (out_code)
        out_code[0] = 0;
    if (!menu_is_license_sequence(host))
        return 0;
    const char *code = flow_race_code(host);
    if (!code || menu_race_licence_index(code) < 0)
        return 0;
    if (out_code)
        snprintf(out_code, 32, "%s", code);
    return 1;
}

int menu_get_mission_request(MenuHost *host, char out_code[32])
{
    if (out_code)
        out_code[0] = 0;
    if (!menu_is_mission_sequence(host))
        return 0;
    const char *code = flow_string(host, "race_code");
    // A mission code is "l0m" and exactly four digits: "l0m0012" passes, "l0m012" is too short and
    // "l0m00a1" fails in the loop. The fixed length of 7 also makes sure that it fits the output.
    if (!code || strlen(code) != 7 || strncmp(code, "l0m", 3) != 0)
        return 0;
    for (int i = 3; i < 7; i++)
        if (code[i] < '0' || code[i] > '9')
            return 0;
    if (out_code)
        snprintf(out_code, 32, "%s", code);
    return 1;
}

// Checks sequence, race code and car in that order, and sets `reason` only when it returns 0. The
// car is read straight into `out`, so a failure may leave it partly filled; menu_read_career_event
// clears it.
static int flow_career_event(MenuHost *host, MenuCareerEvent *out, const char **reason)
{
    int championship = flow_sequence_is(host, "championship");
    if (!championship && !flow_sequence_is(host, "solo_event")) {
        *reason = "not a career event sequence";
        return 0;
    }
    const char *code = flow_race_code(host);
    if (!code) {
        *reason = "missing or oversized race label";
        return 0;
    }
    AdhocObject *game = menu_game_object(host);
    AdhocValue garage, car;
    // The car is reached as `garage.riding_car` of the game object. A link that is missing or no
    // object ends the chain in null, and all these cases share the one reason below.
    AdhocObject *garage_object = game && adhoc_get_member(host->vm, game, "garage", &garage)
                                     ? adhoc_as_object(&garage, ADHOC_KIND_OBJECT)
                                     : nullptr;
    AdhocObject *car_object = garage_object && adhoc_get_member(host->vm, garage_object, "riding_car", &car)
                                  ? adhoc_as_object(&car, ADHOC_KIND_OBJECT)
                                  : nullptr;
    if (!car_object || !menu_game_read_full_car(host->vm, car_object, &out->car)) {
        *reason = "equipped garage car has no complete original body";
        return 0;
    }
    snprintf(out->label, sizeof out->label, "%s", code);
    // 1 for "championship", 0 for "solo_event"; other sequences have been turned away above.
    out->championship = championship;
    return 1;
}

int menu_read_career_event(MenuHost *host, MenuCareerEvent *out, char *error, size_t error_size)
{
    if (out)
        memset(out, 0, sizeof *out);
    // This text stands when `host` or `out` is null, because the reader that would replace it is
    // then not called.
    const char *reason = "missing menu or output";
    if (host && out && flow_career_event(host, out, &reason)) {
        if (error && error_size)
            error[0] = 0;
        return 1;
    }
    // The second clearing removes what a failed read left behind, so the caller gets either a
    // complete event or zeros.
    if (out)
        memset(out, 0, sizeof *out);
    if (error && error_size)
        snprintf(error, error_size, "cannot read career event request: %s", reason);
    return 0;
}

int menu_get_drive_request(MenuHost *host, uint8_t out_row[DB_RACE_ROW_SIZE])
{
    // 3 is "photo_drive" in the table of menu_is_drive_sequence; the other drive sequences get no
    // row here.
    if (!out_row || menu_is_drive_sequence(host) != 3)
        return 0;
    // The tables are loaded on request, and the load can leave them absent, so both are tested
    // before the row is looked up.
    menu_load_race_tables(host);
    if (!host->race_tables[0] || !host->race_tables[1])
        return 0;
    return menu_find_race_row(host, "photo_drive", out_row);
}

/* ------------------------------------------------------------------ */
/* Requests and returns                                                 */

void menu_request_mission(MenuHost *host, const char *race_code)
{
    if (!host)
        return;
    // Leaves the same state as a script that finishes with "mission": the code, the sequence and
    // the start flag. The code is not checked here; menu_get_mission_request does that when it is
    // read.
    flow_set_string(host, "race_code", race_code);
    flow_set_string(host, "next_sequence", "mission");
    host->sequence_start = 1;
}

int menu_take_sequence_start(MenuHost *host)
{
    if (!host || !host->sequence_start)
        return 0;
    // Before an arcade race other than a split battle, the options are saved and the game state is
    // pulled out of the script's object, so that both are up to date when the caller learns of the
    // start.
    if (menu_project_module_is(host, "ArcadeProject") && !menu_is_split_battle_sequence(host)) {
        menu_save_game_options(host);
        AdhocObject *game = menu_game_object(host);
        if (game)
            menu_game_pull_from_vm(host->vm, game, 1);
    }
    host->sequence_start = 0;
    return 1;
}

// Ends a sequence: its name is emptied, a start not yet taken is withdrawn, and `project` is noted
// as the last one. A null project is noted as an empty string.
void menu_clear_sequence(MenuHost *host, const char *project)
{
    if (!host)
        return;
    flow_set_string(host, "next_sequence", "");
    host->sequence_start = 0;
    flow_set_string(host, "last_menu_project", project);
}

void menu_return_to_menu(MenuHost *host, const char *race_code)
{
    if (!host)
        return;
    // The answer is kept because it governs two steps, the popping of the pages here and the
    // clearing of their entry marks at the end.
    int licence = menu_project_module_is(host, "LicenseProject");
    if (licence)
        menu_pop_all_pages(host);
    // `race_code` stays available after the return, while both project members lead to "vxmode"
    // and the sequence is plain "menu", which finish accepts as an ordinary change of project.
    flow_set_string(host, "race_code", race_code);
    flow_set_string(host, "major_menu_project", "vxmode");
    flow_set_string(host, "next_sequence", "menu");
    flow_set_string(host, "next_menu_project", "vxmode");
    /* the next entry of each page runs its first-entry work again */
    if (licence)
        memset(host->page_entered, 0, (size_t)host->page_count);
}

int menu_set_return_page(MenuHost *host, const char *name)
{
    if (!host)
        return 0;
    const char *text = name ? name : "";
    // "PhotoRoot" is passed on as an empty argument, other names as they are. A null name counts
    // as empty.
    flow_set_string(host, "next_menu_arg", strcmp(text, "PhotoRoot") == 0 ? "" : text);
    // Any name other than "ReplayTheaterRoot" clears the flag, so it tells only of the latest
    // return.
    g_flow.replay_theater_return = strcmp(text, "ReplayTheaterRoot") == 0;
    menu_pop_all_pages(host);
    // `onLoad` runs last so that it finds the new argument and no old pages. A negative result
    // from the handler is reported as 0.
    return menu_call_page_handler(host, host->project_module, host->name, "onLoad") >= 0;
}

int menu_is_replay_theater_return(MenuHost *host)
{
    // Reading does not clear this flag, unlike the mailboxes below; it holds until the next
    // menu_set_return_page.
    return host ? g_flow.replay_theater_return : 0;
}

void menu_set_labo_return_project(const char *project)
{
    // The name is copied, so the caller's text need not outlive the call. A null clears it, and
    // finish_lab then falls back to "arcade".
    snprintf(g_flow.labo_return, sizeof g_flow.labo_return, "%s", project ? project : "");
}

const char *menu_get_labo_return_project(void)
{
    // The pointer leads to the kept buffer itself: it is never null, and its text changes with the
    // next set.
    return g_flow.labo_return;
}

int menu_enter_settings(MenuHost *host)
{
    if (!menu_project_module_is(host, "SettingProject"))
        return 0;
    // The natives are bound before `onLoad` runs, so that the page scripts can already call them
    // there.
    menu_bind_career_natives(host);
    flow_set_string(host, "next_sequence", "menu");
    return menu_call_page_handler(host, host->project_module, host->name, "onLoad") >= 0;
}

int menu_leave_settings(MenuHost *host)
{
    if (!menu_project_module_is(host, "SettingProject"))
        return 0;
    // `onUnload` comes first, so that options it still changes are part of the sync. If it fails,
    // the options are not synced and the caller gets 0.
    if (menu_call_page_handler(host, host->project_module, host->name, "onUnload") < 0)
        return 0;
    menu_sync_options(host);
    return 1;
}

/* ------------------------------------------------------------------ */
/* Copies between hosts                                                 */

/* `game` of a host through its root module, not the cached lookup. */
static AdhocObject *flow_root_game(MenuHost *host)
{
    AdhocValue v;
    AdhocObject *main = adhoc_get_member(host->vm, adhoc_root_module(host->vm), "main", &v)
                            ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                            : nullptr;
    return main && adhoc_get_member(host->vm, main, "game", &v) ? adhoc_as_object(&v, ADHOC_KIND_OBJECT) : nullptr;
}

static const char *flow_other_string(MenuHost *other, AdhocObject *game, const char *name)
{
    AdhocValue v;
    // `game` belongs to the other host, so it must be read through that host's context and not the
    // receiver's.
    return game && adhoc_get_member(other->vm, game, name, &v) ? adhoc_string_chars(&v) : nullptr;
}

static void flow_copy(MenuHost *host, MenuHost *other, AdhocObject *game, const char *const *names, int count)
{
    for (int i = 0; i < count; i++)
        flow_set_string(host, names[i], flow_other_string(other, game, names[i]));
}

void menu_copy_race_route(MenuHost *host, MenuHost *other)
{
    if (!host || !other)
        return;
    static const char *const names[] = {"race_code", "course_code", "major_menu_project", "major_menu_page"};
    // The 4 is the length of `names` and must follow any change to that list.
    flow_copy(host, other, flow_root_game(other), names, 4);
}

void menu_copy_option_route(MenuHost *host, MenuHost *other)
{
    if (!host || !other)
        return;
    static const char *const names[] = {"major_menu_project", "major_menu_page", "major_menu_widget",
                                        "last_menu_project"};
    flow_copy(host, other, menu_game_object(other), names, 4);
    for (const char *name : {"major_menu_project", "last_menu_project"}) {
        const char *text = flow_string(host, name);
        // Both members need a project to return to: finish in the settings project fails on an
        // empty `major_menu_project`. When the other host, say "arcade", has set neither, both
        // become "arcade".
        if (!text || !text[0])
            flow_set_string(host, name, other->name);
    }
}

void menu_copy_slide_route(MenuHost *host, MenuHost *other)
{
    if (!host || !other)
        return;
    menu_copy_race_route(host, other);
    for (const char *name : {"next_menu_arg", "major_menu_widget"}) {
        const char *text = flow_other_string(other, menu_game_object(other), name);
        // Unlike the race route copied above, these two are written only when the other host has
        // them, so a missing one leaves this host's value in place.
        if (text)
            flow_set_string(host, name, text);
    }
}

/* ------------------------------------------------------------------ */
/* Mailboxes                                                            */

static int flow_take_flag(int32_t *flag)
{
    // Any value other than 0 counts as one request and is reported as 1; a second take gives 0.
    int was = *flag != 0;
    *flag = 0;
    return was;
}

int menu_take_quit_request(MenuHost *host)
{
    return host ? flow_take_flag(&host->quit_request) : 0;
}

int menu_take_profile_select_request(MenuHost *host)
{
    // Raised by menu_native_career_entry when no career slot is current.
    return host ? flow_take_flag(&host->profile_select_request) : 0;
}

int menu_take_new_career_request(MenuHost *host)
{
    return host ? flow_take_flag(&host->new_career_request) : 0;
}

static int flow_take_text(char *text, char *buffer, size_t size)
{
    // Without a usable buffer the text stays where it is and can still be taken later. A text
    // longer than the buffer is cut and then cleared all the same.
    if (!text[0] || !buffer || size == 0)
        return 0;
    snprintf(buffer, size, "%s", text);
    text[0] = 0;
    return 1;
}

int menu_take_return_page(MenuHost *host, char *buffer, size_t size)
{
    // finish leaves "PhotoRoot" or "ReplayTheaterRoot" here on the way to the lab, the two names
    // that menu_set_return_page treats specially.
    return host ? flow_take_text(host->return_page, buffer, size) : 0;
}

int menu_take_demo_replay(char *buffer, size_t size)
{
    // Filled by menu_next_demo for a replay step. It is empty during a movie step and after
    // menu_end_movie has closed the cycle.
    return flow_take_text(menu_demo_state()->replay, buffer, size);
}

int32_t menu_take_return_project(void)
{
    int32_t index = g_flow.return_project;
    // The index can be taken once; until the next menu_set_return_project, further calls give -1.
    g_flow.return_project = -1;
    return index;
}

void menu_set_return_project(int32_t index)
{
    g_flow.return_project = index;
}
