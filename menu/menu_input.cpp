/*
 * menu_input.cpp: a navigation input on the current page. The input is
 * offered to the scripts as a key first; then value widgets, lists and
 * option popups step themselves; activate and cancel bubble up the tree
 * as `onActivate` and `onCancel`; directions move the focus.
 */
#include "menu/menu_local.h"

#include <string.h>

// Both arguments go straight to strcmp, so neither may be null; the two name helpers below test a
// page or widget name before using this.
#define IS(a, b) (strcmp((a), (b)) == 0)

/* By the code as received: 7 acts as activate but reaches the scripts as
 * Escape, 6 and 8 act as cancel. */
static const int32_t g_menu_input_keysyms[9] = {
    MENU_KEY_UP,     MENU_KEY_DOWN,   MENU_KEY_LEFT,     MENU_KEY_RIGHT, MENU_KEY_RETURN,
    MENU_KEY_ESCAPE, MENU_KEY_KP_ENTER, MENU_KEY_ESCAPE, MENU_KEY_INSERT,
};

// Folds the nine input codes into the actions the rest of the file works with. A code other than
// 6, 7 and 8 comes back unchanged. menu_input keeps the raw code as well, because the keysym table
// is indexed by code and not by action.
static int32_t menu_input_action(int32_t code)
{
    if (code == 6 || code == 8)
        return MENU_INPUT_CANCEL;
    if (code == 7)
        return MENU_INPUT_ACTIVATE;
    return code;
}

// A page without a name matches nothing and gives 0.
static int menu_current_page_named(MenuHost *host, const char *name)
{
    const char *page = ui_page_name(host->ui, menu_get_current_page(host));
    return page && IS(page, name);
}

static int menu_widget_named(const UiWidget *widget, const char *name)
{
    return widget && widget->name && IS(widget->name, name);
}

/* A key input ends pointer mode: the hover goes, and the focus the hover
 * had taken away gets its enter event back, silently. */
static void menu_leave_pointer_mode(MenuHost *host, int32_t page)
{
    // The old pointer state has to be read before ui_set_pointer clears it; it decides below
    // whether the focus is scrolled back into view.
    int was_active = ui_get_pointer(host->ui, nullptr, nullptr);
    menu_set_hover(host, nullptr);
    ui_set_pointer(host->ui, 0, 0, 0);
    ui_reset_list_scroll(host->ui);
    UiWidget *focus = host->page_focus[page];
    if (focus) {
        if (was_active)
            menu_scroll_into_view(focus, 1);
        // The enter event goes out again just when this is the very widget the hover displaced. A
        // focus that has changed since then gets no second enter.
        if (focus == host->hover_left_focus) {
            // The flag is saved and put back, not simply cleared, so a host that was already
            // silent stays silent afterwards.
            int32_t silent = host->silent;
            host->silent = 1;
            menu_send_enter(host, focus, 1);
            host->silent = silent;
        }
    }
    // Forgetting the displaced widget keeps the next key from sending its enter event a second
    // time.
    host->hover_left_focus = nullptr;
}

/* A list's value moved by a direction: its callbacks and the cue. */
static void menu_list_moved(MenuHost *host, UiWidget *list, int32_t value)
{
    // The focus callback needs the previous index, so it is saved before the overwrite. Both
    // callbacks run with the new selection already in place.
    int32_t old = list->selection;
    list->selection = value;
    list->hover_index = 0;
    menu_list_focus_callback(host, list, old);
    menu_value_changed(host, list, 1, value);
    menu_navigate_sound(host);
}

/* 1 when the ListBox took the direction. */
static int menu_list_box_input(MenuHost *host, UiWidget *w, int32_t action)
{
    // Activate and cancel are refused here, which leaves them free to bubble to the handlers.
    if (!menu_kind_is(w, "ListBox") || action > MENU_INPUT_RIGHT)
        return 0;
    int32_t n = w->child_count;
    int32_t step = action == MENU_INPUT_UP || action == MENU_INPUT_LEFT ? -1 : 1;
    // The sum is made in 64 bits, so a selection at the edge of the int32_t range cannot overflow.
    int64_t next = (int64_t)w->selection + step;
    // With direction 1 the list takes up and down, leaves left and right to the focus search, and
    // ignores repeat. With fewer than two entries it lets the input through. In other lists all
    // four directions step, and a single entry is enough to hold the input.
    if (ui_node_number(w->node, "direction", 0) == 1) {
        if (action > MENU_INPUT_DOWN || n < 2)
            return 0;
    } else {
        if (n < 1)
            return 0;
        // Wraps at both ends. With n = 5, up from 0 gives next = -1, then (5 - 1) % 5 = 4; down
        // from 4 gives next = 5, then (5 + 0) % 5 = 0. The added n is needed because % keeps the
        // minus sign.
        if (w->repeat)
            next = (n + next % n) % n;
    }
    // A step past the end changes nothing, yet 1 is still returned, so the focus does not leave
    // the list at its edge.
    if (next >= 0 && next < n)
        menu_list_moved(host, w, (int32_t)next);
    return 1;
}

static int menu_option_usable(UiWidget *menu, int32_t index)
{
    return menu_chain_visible(ui_option_menu_item(menu, index));
}

// Moves the highlight of the open popup and leaves the selection alone until activate commits it.
// Hidden entries are skipped: with four entries, highlight 1 and entry 2 hidden, down lands on 3.
static void menu_option_popup_step(MenuHost *host, UiWidget *w, int32_t action)
{
    int32_t n = ui_option_menu_count(w);
    if (n < 1)
        return;
    int32_t step = action == MENU_INPUT_UP || action == MENU_INPUT_LEFT ? -1 : 1;
    int64_t t = w->popup_highlight;
    // At most n steps are tried, so a repeating menu with no visible entry ends the loop instead
    // of circling for ever.
    for (int32_t k = 0; k < n; k++) {
        t += step;
        if (w->repeat)
            t = (n + t % n) % n;
        else if (t < 0 || t >= n)
            return;
        if (menu_option_usable(w, (int32_t)t))
            break;
        if (k == n - 1)
            return;
    }
    // In a repeating menu the search can come round to where it began; that counts as no move and
    // makes no sound.
    if (t == w->popup_highlight)
        return;
    w->popup_highlight = (int32_t)t;
    menu_sound_cue(host, "cursor");
}

/* 1 when the OptionMenu took the input. */
static int menu_option_menu_input(MenuHost *host, UiWidget *w, int32_t action)
{
    // A closed menu takes activate alone, so directions still move the focus and cancel still
    // bubbles. An open one takes whatever arrives.
    if (!menu_kind_is(w, "OptionMenu") || !(w->popup_open || action == MENU_INPUT_ACTIVATE))
        return 0;
    // Closing by cancel leaves the selection as it was. The abandoned highlight does no harm,
    // since the next opening sets it from the selection again.
    if (action == MENU_INPUT_CANCEL) {
        w->popup_open = 0;
        menu_sound_cue(host, "cancel");
    } else if (action == MENU_INPUT_ACTIVATE && !w->popup_open) {
        w->popup_highlight = w->selection;
        w->popup_open = 1;
        menu_sound_cue(host, "select");
    } else if (action == MENU_INPUT_ACTIVATE) {
        w->popup_open = 0;
        menu_sound_cue(host, "select");
        // Choosing the entry that is already selected just closes the popup. Otherwise the new
        // selection is stored before the change is reported.
        if (w->popup_highlight != w->selection) {
            w->selection = w->popup_highlight;
            w->hover_index = 0;
            menu_value_changed(host, w, 1, w->selection);
            menu_apply_pending(host);
        }
    } else {
        menu_option_popup_step(host, w, action);
    }
    return 1;
}

/* Activate and cancel bubble from the widget up through its parents until
 * a handler answers a non-zero number or stops with an error. */
static void menu_bubble_action(MenuHost *host, UiWidget *w, int32_t action)
{
    // Each step up the tree offers the event to ancestor a while still passing the widget w where
    // it began. A zero or a non-number lets it go on to the parent. The result is read just when
    // rc is 1, and pending work waits until the walk over the parents is done.
    const char *handler = action == MENU_INPUT_ACTIVATE ? "onActivate" : "onCancel";
    for (UiWidget *a = w; a; a = a->parent) {
        AdhocValue result;
        int rc = menu_send_event(host, a, w, handler, 0, 3, &result);
        if (rc < 0 || (rc == 1 && adhoc_is_number(&result) && adhoc_to_double(&result) != 0))
            break;
    }
    menu_apply_pending(host);
}

// Gives the last matching index if the widget is listed more than once, and -1 if it is absent.
static int32_t menu_find_last(UiWidget *const *list, int32_t count, const UiWidget *w)
{
    int32_t at = -1;
    for (int32_t i = 0; i < count; i++)
        if (list[i] == w)
            at = i;
    return at;
}

static void menu_direction_input(MenuHost *host, UiWidget *w, int32_t page, int32_t action)
{
    UiWidget *list[MENU_FOCUS_LIST_MAX];
    int32_t count = 0;
    // Inside a SelectBox the candidates are collected from that box and not from the whole page,
    // so directions cannot carry the focus out of it.
    UiWidget *select = w->parent && menu_kind_is(w->parent, "SelectBox") ? w->parent : nullptr;
    UiWidget *root = menu_page_root(host, page);
    menu_collect_focusable(select ? select : root, list, &count);
    if (count == 0) {
        menu_apply_pending(host);
        return;
    }
    int32_t v = menu_find_last(list, count, w), target;
    // A focus that is not among the candidates falls to the first one. Within a SelectBox the
    // index is clamped and does not wrap: with three entries, down from 2 stays at 2 and up from 0
    // stays at 0.
    if (v < 0)
        target = 0;
    else if (select)
        target = action == MENU_INPUT_UP || action == MENU_INPUT_LEFT ? (v > 0 ? v - 1 : v)
                                                                      : (v < count - 1 ? v + 1 : v);
    else
        target = menu_nav_search(root, list, count, v, action);
    UiWidget *next = list[target];
    menu_change_focus(host, next);
    // Compared after the focus change, so a direction that leads nowhere is silent.
    if (host->page_focus[page] != w || v < 0)
        menu_navigate_sound(host);
    // Landing on another entry of a SelectBox reports the box's value, also when the focus comes
    // in from outside. The selection is read after the focus change.
    if (next->parent && menu_kind_is(next->parent, "SelectBox") && target != v)
        menu_value_changed(host, next->parent, 1, next->parent->selection);
    menu_apply_pending(host);
}

void menu_input(MenuHost *host, MenuInput code)
{
    if (!host)
        return;
    if (menu_demo_counting_movies() && menu_current_page_named(host, "MovieRoot"))
        menu_mark_demo_interrupted();
    int32_t page = menu_get_current_page(host);
    if (page < 0 || page >= host->page_count)
        return;
    // With pointer_origin set, the hover and the pointer are left as they are.
    if (!host->pointer_origin)
        menu_leave_pointer_mode(host, page);
    int32_t action = menu_input_action(code);
    // This return comes before the idle counter is reset and before the scripts see the key.
    if (action == MENU_INPUT_ACTIVATE &&
        (menu_project_module_is(host, "PhotoShootProject") || IS(host->name, "photo_save")) &&
        menu_current_page_named(host, "PreviewRoot"))
        return;

    host->ticks_since_input = 0;
    menu_validate_focus(host);
    // The page is fetched again after the validation, so that page_focus is indexed with the page
    // that is current now.
    page = menu_get_current_page(host);
    UiWidget *w = page >= 0 ? host->page_focus[page] : nullptr;
    // Without a focus, activate and cancel start at the page root and can still reach the page's
    // own handlers; a direction is dropped.
    if (!w) {
        if (action != MENU_INPUT_ACTIVATE && action != MENU_INPUT_CANCEL)
            return;
        w = menu_page_root(host, page);
        if (!w)
            return;
    }
    if (action == MENU_INPUT_ACTIVATE) {
        if ((menu_layout_name_is(host, "QuickArcadeProject") || menu_layout_name_is(host, "QuickTimeTrialProject")) &&
            menu_widget_named(w, "Spectator") && menu_widget_named(w->parent, "Buttons"))
            return;
        if (menu_is_network_entry(host, w)) {
            menu_sound_cue(host, "disable");
            return;
        }
    }
    // The range test guards the nine-entry table. An answer of 1 means a script took the key, and
    // no built-in handling follows.
    if (code >= 0 && code <= 8 && menu_key_to_scripts(host, g_menu_input_keysyms[code], 0) == 1) {
        menu_apply_pending(host);
        return;
    }
    if (menu_value_widget_input(host, w, action)) {
        menu_apply_pending(host);
        return;
    }
    if (menu_list_box_input(host, w, action) || menu_option_menu_input(host, w, action))
        return;
    if (action == MENU_INPUT_ACTIVATE || action == MENU_INPUT_CANCEL)
        menu_bubble_action(host, w, action);
    else if (action >= MENU_INPUT_UP && action <= MENU_INPUT_RIGHT)
        menu_direction_input(host, w, page, action);
}

/* ------------------------------------------------------------------ */
/* Named widgets and movie faces                                        */

UiWidget *menu_find_widget(UiWidget *widget, const char *name)
{
    if (!widget || !name)
        return nullptr;
    // A parent is tested before its children and the children in order, so the first match in
    // depth-first order wins when names repeat.
    if (widget->name && IS(widget->name, name))
        return widget;
    for (int32_t i = 0; i < widget->child_count; i++) {
        UiWidget *found = menu_find_widget(widget->children[i], name);
        if (found)
            return found;
    }
    return nullptr;
}

int menu_activate_widget(MenuHost *host, const char *name)
{
    UiWidget *root = host && name ? menu_page_root(host, menu_get_current_page(host)) : nullptr;
    if (!root)
        return 0;
    UiWidget *found = root->name && IS(root->name, name) ? root : nullptr;
    for (int32_t i = 0; !found && i < root->child_count; i++)
        found = menu_find_widget(root->children[i], name);
    if (!found)
        return 0;
    // The focus must move first, because menu_input acts on the focused widget and is given no
    // target. The 1 returned says that the name was found, not that the activation had an effect.
    menu_change_focus(host, found);
    menu_input(host, MENU_INPUT_ACTIVATE);
    return 1;
}

int menu_finish_movie_face(MenuHost *host, UiWidget *widget)
{
    if (!widget)
        return 0;
    AdhocValue handler;
    AdhocObject *object = (AdhocObject *)widget->script_object;
    // A MovieFace without an onMovieFinish member does not end the search; its children are still
    // looked at.
    if (menu_kind_is(widget, "MovieFace") && object && adhoc_get_member(host->vm, object, "onMovieFinish", &handler)) {
        menu_call_widget_handler(host, widget, "onMovieFinish");
        menu_apply_pending(host);
        // Returning at once means one movie is finished per call, and no children array is walked
        // after pending work has been applied.
        return 1;
    }
    for (int32_t i = 0; i < widget->child_count; i++)
        if (menu_finish_movie_face(host, widget->children[i]))
            return 1;
    return 0;
}

int menu_activate_focus(MenuHost *host)
{
    // No focus is read here: the first movie found from the page root down is finished. With no
    // page open the answer is 0.
    if (!host || host->page_depth == 0)
        return 0;
    return menu_finish_movie_face(host, menu_page_root(host, menu_get_current_page(host)));
}
