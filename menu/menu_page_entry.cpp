/*
 * menu_page_entry.cpp: entering a page. Each page runs its script
 * handlers in a fixed order, once per life stage: onLoadInitialize and
 * onLoad once per host, onInitialize once per entry after a finalize,
 * enter on every entry. Also the project's start page, the entry
 * transition of the first page and the random pause of page switches.
 */
#include "menu/menu_local.h"

#include <stdint.h>
#include <string.h>
#include <time.h>

// Takes a host from one page to another and runs the script handlers that belong to the move.
// menu_start_page is the centre: it resets pointer state, applies options, finalizes the pages
// being left and then either calls `enter` alone or goes through the full fresh entry. Two flags
// per page steer this: page_loaded is set once and not cleared here, while page_entered is cleared
// by finalizing. The other entry points choose a page or queue a request. Handlers can call back
// into this code, so flags are set before the handlers they guard.
#define IS(a, b) (strcmp((a), (b)) == 0)

/* The projects whose first page slides in through the colour transition. */
static const char *const g_menu_pan_in_projects[] = {
    "arcade", "vxmode", "boot", "setting", "event", "labomode", "photo_shoot", "logger", "slide", "photo_save",
};

static int menu_pans_in(const MenuHost *host)
{
    for (const char *name : g_menu_pan_in_projects)
        if (IS(host->name, name))
            return 1;
    return 0;
}

// A page without a root widget counts as having no handler and gives 0.
static int menu_call_root(MenuHost *host, int32_t page, const char *handler)
{
    UiWidget *root = menu_page_root(host, page);
    return root ? menu_call_widget_handler(host, root, handler) : 0;
}

void menu_finalize_page(MenuHost *host, int32_t page)
{
    if (page < 0 || page >= host->page_count)
        return;
    // The handler runs while the page still counts as entered and still has its focus; both are
    // cleared afterwards. page_loaded stays set, so a return to the page repeats onInitialize but
    // not onLoad.
    menu_call_root(host, page, "onFinalize");
    host->page_entered[page] = 0;
    if (host->page_focus[page])
        host->page_focus[page]->focused = 0;
    host->page_focus[page] = nullptr;
}

// Visits the descendants depth first, a parent before its children. The widget passed in is not
// called itself, since menu_load_page has already run its onLoad.
void menu_load_children(MenuHost *host, UiWidget *widget)
{
    /* handlers may change the tree: the count is read again each turn */
    for (int32_t i = 0; widget && i < widget->child_count; i++) {
        UiWidget *child = widget->children[i];
        AdhocValue handler;
        AdhocObject *object = (AdhocObject *)child->script_object;
        if (object && adhoc_get_own_member(host->vm, object, "onLoad", &handler) && handler.tag != ADHOC_NIL)
            menu_call_widget_handler(host, child, "onLoad");
        // The handler may have removed or replaced this child, so the walk goes down only if it
        // still sits at the same index.
        if (i < widget->child_count && widget->children[i] == child)
            menu_load_children(host, child);
    }
}

void menu_load_page(MenuHost *host, int32_t page)
{
    if (page < 0 || page >= host->page_count || host->page_loaded[page])
        return;
    // Set before the handlers run, so one that leads back to this page does not load it a second
    // time.
    host->page_loaded[page] = 1;
    menu_call_root(host, page, "onLoadInitialize");
    menu_call_root(host, page, "onLoad");
    menu_load_children(host, menu_page_root(host, page));
}

// Pass -1 as `except` to leave no page out. Names may be null, which the match functions have to
// accept.
static void menu_load_pages_named(MenuHost *host, int32_t except, int (*match)(const char *name))
{
    for (int32_t p = 0; p < host->page_count; p++)
        if (p != except && match(ui_page_name(host->ui, p)))
            menu_load_page(host, p);
}

static int menu_is_maker_or_history(const char *name)
{
    return name && (IS(name, "MakerRoot") || IS(name, "HistoryRoot"));
}

static int menu_is_dialog_page(const char *name)
{
    size_t n = name ? strlen(name) : 0;
    // The name must be longer than the suffix: "SaveDialog" matches from its fifth character,
    // while plain "Dialog" does not.
    return n > 6 && IS(name + n - 6, "Dialog");
}

static int menu_is_course_dialog(const char *name)
{
    return name && IS(name, "GetCourseDialog");
}

/* The career's home page shows no car when the garage has no riding car. */
static void menu_clear_home_car(MenuHost *host, UiWidget *root)
{
    AdhocValue v, answer;
    AdhocObject *game = menu_game_object(host);
    AdhocObject *garage = game && adhoc_get_own_member(host->vm, game, "garage", &v)
                              ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                              : nullptr;
    // Only a clear numeric 0 clears the car. A missing garage, a failed call or an answer that is
    // not a number leaves the page as it is.
    if (!garage || adhoc_call_method(host->vm, garage, "hasRidingCar", 0, nullptr, &answer) != 1 ||
        !adhoc_is_number(&answer) || adhoc_to_double(&answer) != 0)
        return;
    UiWidget *face = ui_find_child(ui_find_child(root, "Car"), "CarFace");
    if (!face)
        return;
    AdhocValue nil;
    adhoc_make_nil(&nil);
    adhoc_set_member(host->vm, menu_widget_object(host, face), "car_code", &nil);
}

/* The entry of a page not entered since its last finalize. */
static void menu_enter_fresh(MenuHost *host, int32_t page, UiWidget *root, const char *music)
{
    const char *name = root ? root->name : nullptr;
    // Marked before any handler runs, so a handler that starts this same page again gets only its
    // `enter`.
    host->page_entered[page] = 1;
    // The raised depth covers all handlers of the entry. It is lowered again just before the
    // flush, so focus events are delivered once the page is complete.
    host->page_entry_depth++;
    // Entering either page loads both, and the later menu_load_page call for this page then does
    // nothing.
    if (menu_is_maker_or_history(name))
        menu_load_pages_named(host, -1, menu_is_maker_or_history);
    menu_request_music(host, music);
    // The entered page is left out here so that the dialogs load first and the page itself after
    // them.
    if (menu_project_module_is(host, "LaboModeProject"))
        menu_load_pages_named(host, page, menu_is_dialog_page);
    if (menu_project_module_is(host, "VXmodeProject")) {
        menu_load_pages_named(host, -1, menu_is_course_dialog);
        if (name && IS(name, "HomeRoot"))
            menu_clear_home_car(host, root);
    }
    int jukebox = menu_project_module_is(host, "SlideProject") && name && IS(name, "MusicRoot");
    // The jukebox page is set up before its load handlers, but its lists are filled only after
    // onInitialize.
    if (jukebox)
        menu_setup_jukebox_page(host, root);
    menu_load_page(host, page);
    menu_call_root(host, page, "onInitialize");
    if (jukebox)
        menu_fill_jukebox_lists(host, root);
    menu_adjust_front_pages(host, page);
    menu_call_root(host, page, "enter");
    host->page_entry_depth--;
    menu_flush_focus_events(host);
    // Read only now, as the handlers above may have moved the focus. The plain onEnter is called
    // just for widgets that have no onFocusEnter member.
    UiWidget *focus = host->page_focus[page];
    AdhocValue handler;
    if (focus && !adhoc_get_member(host->vm, menu_widget_object(host, focus), "onFocusEnter", &handler))
        menu_call_widget_handler(host, focus, "onEnter");
}

/* The first entry of a host: the page fades in from black through the
 * colour transition. */
static void menu_first_entry(MenuHost *host)
{
    ui_start_fade(host->ui, 0, 0, 0);
    host->pending_fade = 0;
    // Set before the early return below, so projects that do not pan in also count as shown and
    // this entry is not repeated.
    host->first_page_shown = 1;
    AdhocValue transition;
    // The transition is created before the project is checked, so it is made for projects that do
    // not slide in as well.
    if (!menu_make_context_transition(host, &transition) || !menu_pans_in(host))
        return;
    host->page_entry_depth++;
    menu_call_page_handler(host, adhoc_as_object(&transition, ADHOC_KIND_OBJECT), "transition", "panIn");
    host->page_entry_depth--;
    menu_flush_focus_events(host);
}

static void menu_reset_pointer_state(MenuHost *host)
{
    // Drops the pointers to widgets under the pointer, so the new page does not start with a hover
    // or drag left from the previous one.
    host->hover_widget = host->hover_left_focus = host->drag_widget = nullptr;
    host->silent = 0;
    ui_set_pointer_widget(host->ui, nullptr);
    ui_set_pointer(host->ui, 0, 0, 0);
    ui_reset_list_scroll(host->ui);
    ui_set_cursor_parked(host->ui, 0);
}

static AdhocObject *menu_transition_object(MenuHost *host)
{
    AdhocValue v;
    if (!adhoc_get_own_member(host->vm, host->context_module, "transition", &v))
        return nullptr;
    return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
}

void menu_start_page(MenuHost *host, int32_t page)
{
    if (!host || page < 0 || page >= host->page_count)
        return;
    menu_reset_pointer_state(host);
    // Comes ahead of the volume code below, which reads menu_bgm_volume_raw from the object filled
    // here.
    if (!host->jukebox_library && menu_game_current_slot() == 0)
        menu_apply_game_options(host);
    if (host->apply_depth == 0 && !menu_project_module_is(host, "SettingProject"))
        menu_bind_career_natives(host);
    AdhocObject *game = menu_game_object(host);
    AdhocValue v;
    if (game && adhoc_get_own_member(host->vm, game, "option", &v) && adhoc_as_object(&v, ADHOC_KIND_OBJECT)) {
        AdhocValue volume;
        // Scales the raw volume by 128: the default of 120 gives 0.9375, and 64 gives 0.5.
        adhoc_make_float(&volume, menu_get_option_number(host, "menu_bgm_volume_raw", 120) / 128.0);
        adhoc_set_member(host->vm, adhoc_as_object(&v, ADHOC_KIND_OBJECT), "menu_bgm_volume", &volume);
    }
    // menu_begin_first_page may already have run the first entry; the flag keeps it from running
    // twice.
    if (host->page_depth == 0 && !host->first_page_shown)
        menu_first_entry(host);

    if (host->page_depth == 0) {
        host->pending_op = MENU_OP_NONE;
        host->page_stack[host->page_depth++] = page;
    } else if (menu_get_current_page(host) != page) {
        // Finalizes from the top of the stack down, leaving the new page as the sole entry. If
        // that page was lower in the stack it is finalized too, and so gets a fresh entry. When it
        // is already on top nothing is finalized, and an entered page receives only `enter`.
        while (host->page_depth > 0)
            menu_finalize_page(host, host->page_stack[--host->page_depth]);
        host->page_stack[host->page_depth++] = page;
    }
    host->ticks_since_input = 0;
    host->hover_left_focus = nullptr;

    // A fade that is pending or still running is left alone; a new one starts only from rest and
    // with a positive period.
    if (menu_project_module_is(host, "OptionProject") && host->pending_fade == 0 && ui_fade_remaining(host->ui) == 0) {
        AdhocObject *transition = menu_transition_object(host);
        AdhocValue period;
        if (transition && adhoc_get_member(host->vm, transition, "period", &period) && adhoc_is_number(&period) &&
            adhoc_to_double(&period) > 0) {
            ui_start_fade(host->ui, 1, 1, 0);
            host->pending_fade = menu_number_to_float(adhoc_to_double(&period));
        }
    }

    UiWidget *root = menu_page_root(host, page);
    // Forgetting the earlier entry makes the movie page run its full initialization at each start.
    if (root && root->name && IS(root->name, "MovieRoot"))
        host->page_entered[page] = 0;
    const char *music = root ? ui_node_string(root->node, "bgm") : nullptr;
    menu_request_music(host, music);
    if (host->page_entered[page]) {
        menu_call_root(host, page, "enter");
        return;
    }
    menu_enter_fresh(host, page, root, music);
}

int menu_enter_start_page(MenuHost *host)
{
    if (!host)
        return 0;
    int licence = menu_project_module_is(host, "LicenseProject");
    // The licence project finalizes its whole stack first, so onFinalize runs before the flags are
    // wiped below.
    if (licence)
        while (host->page_depth > 0)
            menu_finalize_page(host, host->page_stack[--host->page_depth]);
    // With all flags cleared, whichever page is started next goes through the fresh entry, even if
    // it is the current one.
    memset(host->page_entered, 0, host->page_count > 0 ? (size_t)host->page_count : 1);
    AdhocValue start;
    if (licence) {
        if (!adhoc_get_member(host->vm, host->project_module, "LicenseRoot", &start))
            return 0;
    } else {
        AdhocValue getter;
        // A project without getStartPage restarts its current page, or page 0 when the stack is
        // empty.
        if (!adhoc_get_member(host->vm, host->project_module, "getStartPage", &getter)) {
            int32_t top = menu_get_current_page(host);
            menu_start_page(host, top < 0 ? 0 : top);
            return 1;
        }
        if (adhoc_call_method(host->vm, host->project_module, "getStartPage", 0, nullptr, &start) < 0)
            return 0;
    }
    AdhocObject *wanted = adhoc_as_object(&start, ADHOC_KIND_OBJECT);
    // The page is found by identity: its root's script object must be the very object returned. An
    // answer that is no object, or belongs to no page, gives 0 and starts nothing.
    for (int32_t page = 0; wanted && page < host->page_count; page++) {
        UiWidget *root = menu_page_root(host, page);
        if (root && menu_widget_object(host, root) == wanted) {
            menu_start_page(host, page);
            return 1;
        }
    }
    return 0;
}

// Queues the start for later rather than running it at once, except in the option project. Page
// numbers out of range are ignored.
void menu_request_start_page(MenuHost *host, int32_t page)
{
    if (!host || page < 0 || page >= host->page_count)
        return;
    if (menu_project_module_is(host, "OptionProject")) {
        /* through the native, so that the option pages' transition and
         * pause apply */
        UiWidget *root = menu_page_root(host, page);
        AdhocValue arg, out;
        if (root)
            adhoc_make_object_value(&arg, menu_widget_object(host, root));
        else
            adhoc_make_nil(&arg);
        menu_native_page_operation(host->vm, nullptr, (void *)(intptr_t)MENU_OP_START, 1, &arg, &out);
        return;
    }
    host->pending_op = MENU_OP_START;
    host->pending_page = page;
    // Reset so that extras of an earlier request are not taken for part of this one.
    host->pending_extra_count = 0;
}

void menu_begin_first_page(MenuHost *host)
{
    if (host)
        menu_first_entry(host);
}

float menu_random_page_delay(MenuHost *host)
{
    uint32_t state = host->random_state;
    // A zero state would stay zero through the shifts and xors below, so it is replaced by a seed
    // whose lowest bit is forced to 1.
    if (state == 0)
        state = ((uint32_t)time(nullptr) ^ (uint32_t)(uintptr_t)host) | 1u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    host->random_state = state;
    // The remainder is 0 to 30, so the pause runs from 30/60 to 60/60, or 0.5 to 1.0. A state of
    // 100 leaves 7 and gives 37/60, about 0.617.
    return (float)((state % 31 + 30) / 60.0);
}
