/*
 * menu_route.cpp: moving from one menu project to another. Scripts leave
 * a route text in their host; the main loop takes it after the frame and
 * hands it here. A route pauses on the current page, covers heavy
 * switches with the loading fade, opens the target when its slot is
 * empty, carries the career bookkeeping and the flow members across, and
 * starts the target's page. Every host but the arcade's stays open in
 * its slot; the arcade host is replaced by a fresh one on the return
 * from a quick-race selector.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"
#include "platform/video.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Carries out a switch between projects in two stages: a request is parked as text in a host and
// taken out once, then resolved to a project slot, a target host and a start page. The helpers
// share one Route record, which holds both ends of the switch and whether this switch began the
// loading fade. Steps that can end the switch come before the caller's current host is changed, so
// a failed route leaves the caller on the host it came from. The career race state is reached
// through one pointer that can be redirected.
enum { ROUTE_ARCADE = 0 };

static MenuCareerRaceState g_own_career_race;
static MenuCareerRaceState *g_career_race = &g_own_career_race;

// The pointer is kept, not a copy, so the caller's record must outlive its use here. Null goes
// back to the built-in record, which keeps menu_career_race_state from returning null.
void menu_set_career_race_state(MenuCareerRaceState *state)
{
    g_career_race = state ? state : &g_own_career_race;
}

MenuCareerRaceState *menu_career_race_state(void)
{
    return g_career_race;
}

// One request fits in a host: a later one replaces an earlier one, and an empty text cancels it. A
// text that does not fit with its terminator is dropped whole and leaves the pending request as it
// was.
void menu_request_route(MenuHost *host, const char *text)
{
    if (!host || !text || strlen(text) >= sizeof host->route)
        return;
    snprintf(host->route, sizeof host->route, "%s", text);
}

// Clearing the first byte makes each request count once. A text longer than the buffer is cut to
// fit, and the host's copy is still cleared.
int menu_take_route(MenuHost *host, char *buffer, size_t size)
{
    if (!host || !host->route[0] || !buffer || size == 0)
        return 0;
    snprintf(buffer, size, "%s", host->route);
    host->route[0] = 0;
    return 1;
}

int menu_confirm(MenuHost *host, const char *title, const char *message)
{
    // A hook stands in for the platform dialog; on both paths anything but 1 counts as a refusal.
    if (host && host->dialog_hook)
        return host->dialog_hook(host, title, message, 1, "OK", "Cancel") == 1;
    return plat_confirm(title, message, 1) == 1;
}

/* ------------------------------------------------------------------ */
/* Routing                                                              */

static int route_is(const char *name, const char *value)
{
    return name && strcmp(name, value) == 0;
}

static int32_t route_project_index(const char *name)
{
    for (int32_t i = 0; i < MENU_PROJECT_COUNT; i++)
        if (route_is(menu_project_name(i), name))
            return i;
    return -1;
}

// Entering "vxmode" fades from every other project. Otherwise the heavy cases are "vxmode" to
// "arcade" and any switch that has a quick selector or "photo_shoot" at either end. So "arcade" to
// "option" goes without a fade, provided neither index is a quick selector.
static int route_needs_fade(const char *from, int32_t from_index, const char *to, int32_t to_index)
{
    if (route_is(to, "vxmode"))
        return !route_is(from, "vxmode");
    int light = !(route_is(from, "vxmode") && route_is(to, "arcade")) && !menu_is_quick_selector(to_index) &&
                !menu_is_quick_selector(from_index) && !route_is(to, "photo_shoot") && !route_is(from, "photo_shoot");
    return !light;
}

/* The pause on the page being left: the pointer shows "load" meanwhile. */
static void route_pause(MenuHost *host)
{
    if (!host)
        return;
    UiProject *ui = host->ui;
    snprintf(ui->pointer_image, sizeof ui->pointer_image, "load");
    ui_set_cursor_parked(ui, 1);
    // Without a hook there is no wait, and the pointer is restored at once.
    if (host->wait_hook)
        host->wait_hook(host, menu_random_page_delay(host), host->wait_user);
    ui_set_cursor_parked(ui, 0);
    ui->pointer_image[0] = 0;
}

// Working state of one switch. from may be null, and from_name is then "", so name tests fail
// without a null check. hosts is the caller's own array, so a host stored through it stays there
// after the switch.
typedef struct Route {
    DiscVolume *disc;
    MenuHost **hosts;
    MenuHost *from;
    const char *from_name, *to_name;
    int32_t from_index, to_index;
    int began_fade;
} Route;

/* A failure exit: only a fade this route began is ended. */
static int route_fail(Route *r, const char *line)
{
    if (line)
        fputs(line, stderr);
    if (r->began_fade)
        loading_fade_end();
    return 0;
}

/* The fresh arcade host that replaces the old one on the return from a
 * quick-race selector; both stay open until the new one has its page. */
static MenuHost *route_fresh_arcade(Route *r, int32_t *start_page)
{
    MenuHost *old = r->hosts[ROUTE_ARCADE];
    menu_sync_options(old);
    MenuHost *fresh = menu_open_project_by_index(r->disc, ROUTE_ARCADE);
    if (!fresh)
        return nullptr;
    // The new host takes the game over before the old one is closed. A negative page means the
    // takeover failed: the new host is closed and the old one keeps its slot.
    int32_t page = menu_take_over_game(fresh, r->from);
    if (page < 0) {
        menu_close(fresh);
        return nullptr;
    }
    menu_close(old);
    r->hosts[ROUTE_ARCADE] = fresh;
    *start_page = page;
    return fresh;
}

// Settles what the page being left owes the career. It returns 1 when nothing was due, and 0 after
// route_fail has already ended the fade. Mileage is committed before the championship race is
// recorded, and a failure in either stops the rest.
static int route_bookkeeping(Route *r)
{
    MenuCareerRaceState *race = menu_career_race_state();
    MenuHost *career = r->hosts[1];
    int to_career = route_is(r->to_name, "vxmode");
    if ((route_is(r->from_name, "quick-event") || route_is(r->from_name, "quick-championship")) && to_career &&
        race->career_race &&
        !menu_commit_career_mileage(career, r->from, race->mileage_a, race->mileage_v, &race->mileage_pending))
        return route_fail(r, "cannot commit career mileage before return\n");
    if (route_is(r->from_name, "quick-championship") && to_career && race->career_race &&
        race->championship) {
        if (!menu_record_championship_race(career, r->from))
            return route_fail(r, "cannot store championship context\n");
        menu_bind_career_natives(career);
    }
    if (route_is(r->from_name, "quick-license") && to_career && race->licence_visit) {
        if (!menu_store_license_record(career, race->licence_visit_code))
            return route_fail(r, "cannot record licence visit\n");
        // Cleared only after the record is stored, so a failed store keeps the visit pending and a
        // later return does not record it twice.
        g_career_race->licence_visit = 0;
        menu_reset_route_cursor(career);
        menu_bind_career_natives(r->from);
    }
    if (route_is(r->from_name, "setting") && !menu_leave_settings(r->from))
        return route_fail(r, "cannot finish setting\n");
    return 1;
}

// The first page of that name wins; a null or unknown name gives the fallback.
static int32_t route_page_named(MenuHost *host, const char *name, int32_t fallback)
{
    for (int32_t i = 0; name && i < host->page_count; i++)
        if (route_is(ui_page_name(host->ui, i), name))
            return i;
    return fallback;
}

/* The Save Games screen sits on the boot project's last "LoadRoot". */
static int32_t route_save_games_page(MenuHost *host, int32_t fallback)
{
    for (int32_t i = host->page_count - 1; i >= 0; i--)
        if (route_is(ui_page_name(host->ui, i), "LoadRoot"))
            return i;
    return fallback;
}

// Returns 1 once the target is current and 0 when the route is refused or fails. The route text is
// cut at its first colon and root points into it, so the buffer must stay valid throughout. For
// example, "save:LoadRoot" becomes project "save" and page "LoadRoot", while "save:" names no
// page.
int menu_route_project(DiscVolume *disc, MenuHost *hosts[MENU_PROJECT_COUNT], MenuHost **current,
                       int32_t *current_index, char *route)
{
    if (!hosts || !current || !current_index || !route)
        return 0;
    char *colon = strchr(route, ':');
    const char *root = nullptr;
    if (colon) {
        *colon = 0;
        root = colon + 1;
    }
    Route r = {};
    r.disc = disc;
    r.hosts = hosts;
    r.from = *current;
    r.from_index = *current_index;
    r.from_name = r.from ? r.from->name : "";
    r.to_index = route_project_index(route);
    if (r.to_index < 0) {
        fprintf(stderr, "menu: unsupported project '%s'\n", route);
        return 0;
    }
    r.to_name = menu_project_name(r.to_index);
    if (getenv("KIVO_MENU_TRACE")) {
        printf("project route: %s -> %s\n", r.from_name, r.to_name);
        fflush(stdout);
    }

    char course[32] = "", car[96] = "";
    int32_t colour = 0;
    // Asked before the fade and the pause, so a refusal has nothing to undo.
    if (route_is(r.to_name, "photo_shoot") && !menu_get_photo_course(r.from, course, car, &colour)) {
        menu_confirm(r.from, "Photo Outing", "Choose a car in your garage before entering Photo Outing.");
        if (r.from)
            ui_start_fade(r.from->ui, 0, 0, 0);
        return 0;
    }
    // A fade that is already running belongs to someone else: began_fade stays 0, and neither
    // route_fail nor the end of this method closes it.
    if (route_needs_fade(r.from_name, r.from_index, r.to_name, r.to_index) && loading_fade_state() == 0) {
        menu_audio_stop_music_source();
        menu_mark_music_interrupted();
        loading_fade_begin();
        r.began_fade = 1;
    }
    route_pause(r.from);

    // -1 means no page chosen yet; a fresh arcade host brings its own page from the takeover.
    int32_t start_page = -1;
    MenuHost *target = hosts[r.to_index];
    if (r.to_index == ROUTE_ARCADE && target && menu_is_quick_selector(r.from_index)) {
        target = route_fresh_arcade(&r, &start_page);
        if (!target)
            return route_fail(&r, nullptr);
    } else if (!target) {
        target = menu_open_project_by_index(disc, r.to_index);
        if (!target)
            return route_fail(&r, nullptr);
        // Stored at once, so if a later step fails the open host is found again by the next route.
        hosts[r.to_index] = target;
    }

    if (route_is(r.to_name, "photo_shoot") && !menu_showroom_load_photo_scene(target, r.from, course, car, colour)) {
        fprintf(stderr, "Photo Outing: scene/car load failed: %s / %s\n", course, car);
        if (r.from)
            ui_start_fade(r.from->ui, 0, 0, 0);
        return route_fail(&r, nullptr);
    }
    if (!route_bookkeeping(&r))
        return 0;

    const MenuCareerRaceState *race = menu_career_race_state();
    if (route_is(r.from_name, "quick-event") || route_is(r.from_name, "quick-championship") ||
        route_is(r.from_name, "quick-license") || route_is(r.from_name, "quick-mission") ||
        route_is(r.to_name, "setting"))
        menu_sync_options(r.from);
    int to_career = route_is(r.to_name, "vxmode");
    // A return from "quick-license" counts without career_race, whereas the other three selectors
    // need it. "quick-event" to "vxmode" with career_race 0 therefore takes the ordinary start
    // below.
    int reward = (to_career && race->career_race &&
                  (route_is(r.from_name, "quick-event") || route_is(r.from_name, "quick-championship") ||
                   route_is(r.from_name, "quick-mission"))) ||
                 (to_career && route_is(r.from_name, "quick-license"));
    if ((route_is(r.to_name, "quick-event") || route_is(r.to_name, "quick-championship") ||
         route_is(r.to_name, "quick-mission")) &&
        race->career_race)
        menu_return_to_menu(target, race->return_route);
    if (route_is(r.to_name, "quick-license") && race->licence_visit)
        menu_return_to_menu(target, race->licence_visit_code);
    // The request is taken only on the way to "save"; other routes leave it in the host. It is
    // acted on after the target's page has started.
    int new_career = route_is(r.to_name, "save") && menu_take_new_career_request(r.from);
    char lab_page[32] = "";
    if (route_is(r.to_name, "labomode"))
        menu_take_return_page(r.from, lab_page, sizeof lab_page);
    if (route_is(r.to_name, "save") && menu_take_profile_select_request(r.from))
        target->profile_select_request = 1;
    if (route_is(r.from_name, "slide") && !route_is(r.to_name, "slide")) {
        menu_audio_jukebox_detach(r.from);
        menu_leave_slide_project(r.from);
    }

    menu_clear_sequence(target, r.from_name);
    int lab_return = route_is(r.to_name, "labomode") &&
                     (route_is(lab_page, "PhotoRoot") || route_is(lab_page, "ReplayTheaterRoot"));
    // The route data is copied before menu_begin_first_page in each branch. "slide" begins its
    // first page here and is kept out of the next block, so that it does not begin twice.
    if (route_is(r.to_name, "setting")) {
        menu_copy_race_route(target, r.from);
    } else if (route_is(r.to_name, "option")) {
        menu_copy_option_route(target, r.from);
    } else if (route_is(r.to_name, "slide")) {
        menu_copy_slide_route(target, r.from);
        menu_audio_jukebox_attach(target);
        menu_begin_first_page(target);
    }
    if (!route_is(r.to_name, "slide")) {
        if (route_is(r.to_name, "quick-freerun") || route_is(r.to_name, "quick-practice"))
            menu_copy_race_route(target, r.from);
        if (lab_return) {
            menu_copy_race_route(target, r.from);
            menu_begin_first_page(target);
        } else {
            menu_begin_first_page(target);
            if (route_is(r.to_name, "setting") && !menu_enter_settings(target))
                return route_fail(&r, "cannot open setting\n");
        }
    }

    if (r.from)
        ui_copy_view_state(target->ui, r.from->ui);
    *current = target;
    *current_index = r.to_index;

    // Later choices override earlier ones: the takeover page, else the target's current page, else
    // 0; then the Save Games page for a "save" host with no page open; last a page named in the
    // route, if it exists.
    if (start_page < 0)
        start_page = menu_get_page_depth(target) > 0 ? menu_get_current_page(target) : 0;
    if (route_is(r.to_name, "save") && menu_get_page_depth(target) == 0)
        start_page = route_save_games_page(target, start_page);
    if (root && root[0])
        start_page = route_page_named(target, root, start_page);
    // The reward entry shows its own page, so start_page goes unused. From here on failures are
    // only reported, because the target is already current.
    if (reward) {
        if (!menu_show_entitled_presents(target))
            fputs("career reward entry failed\n", stderr);
        if (to_career)
            menu_race_attach_custom_tile(target);
    } else if (route_is(r.to_name, "labomode") && lab_page[0]) {
        if (!menu_set_return_page(target, lab_page))
            fprintf(stderr, "labomode: %s failed\n", lab_page);
    } else {
        // A quick selector picks its own start page unless the route names one.
        if ((root && root[0]) || !menu_is_quick_selector(r.to_index))
            menu_start_page(target, start_page);
        else if (!menu_enter_start_page(target))
            fputs("career quick selector failed\n", stderr);
        if (to_career)
            menu_race_attach_custom_tile(target);
    }
    if (new_career)
        menu_game_profile_begin(target);
    // The new page is preloaded while the fade still covers the screen, with menu_loading_pump as
    // the callback, and only then is the fade ended.
    if (r.began_fade) {
        ui_preload_page(target->ui, menu_get_current_page(target), menu_loading_pump, nullptr);
        loading_fade_end();
        video_set_virtual_screen(640, 480);
    }
    // Skipped while another owner's fade is still running.
    if (loading_fade_state() == 0)
        menu_tick(target);
    return 1;
}
