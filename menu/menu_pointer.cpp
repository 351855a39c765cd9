/*
 * menu_pointer.cpp: the mouse on a menu page. Hovering a widget gives it
 * the enter and leave events (with the keyboard focus told that it lost
 * them), a click focuses and activates, bars follow the held left
 * button, the wheel steps bars and popups or scrolls, and an open option
 * popup is picked from. Hits use the rectangles of the latest drawn
 * frame.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <string.h>

// Turns one pointer event at a time into hover changes, value changes and ordinary menu input
// codes. menu_pointer_input is the entry, and its order decides who gets an event: a running bar
// drag first, then the wheel, then an open option popup, and after these hover, bars and clicks.
// Activating, cancelling and stepping go through menu_pointer_action and so through menu_input.
// What must last between events is kept in the host (drag_widget, hover_widget, hover_left_focus,
// se_guard) and in a list's hover_index.
#define IS(a, b) (strcmp((a), (b)) == 0)

/* At most this many steps come from one wheel event. */
enum { MENU_WHEEL_STEPS_MAX = 32 };
/* Hover and "param" cues play at most once in this many seconds. */
#define MENU_CUE_GUARD 0.1f

// A press can start a bar drag but activates nothing; other widgets act on the release.
enum { MENU_POINTER_MOTION = 0, MENU_POINTER_LEFT_UP = 1, MENU_POINTER_RIGHT_UP = 2, MENU_POINTER_LEFT_DOWN = 3,
       MENU_POINTER_DRAG = 4 };

static int menu_is_bar(const UiWidget *w)
{
    return menu_kind_is(w, "SliderBar") || menu_kind_is(w, "ScaleBar");
}

static UiWidget *menu_current_focus(MenuHost *host)
{
    int32_t page = menu_get_current_page(host);
    return page >= 0 && page < host->page_count ? host->page_focus[page] : nullptr;
}

// Marks the input as coming from the pointer only while menu_input runs. The earlier value is put
// back rather than 0, so a nested call does not clear the mark of the outer one.
void menu_pointer_action(MenuHost *host, int32_t code)
{
    int32_t origin = host->pointer_origin;
    host->pointer_origin = 1;
    menu_input(host, code);
    host->pointer_origin = origin;
}

int menu_pointer_hits(MenuHost *host, UiWidget *w, float x, float y)
{
    if (!host || !w)
        return 0;
    const UiWidget *p = w->parent;
    // For these items their own rectangle is the whole answer; the label beside them is not tried.
    if (IS(host->name, "arcade") && p && p->name && IS(p->name, "SelectBox") && p->parent && p->parent->name &&
        IS(p->parent->name, "StartScroll"))
        return ui_widget_hit(host->ui, w, x, y);
    if (ui_widget_hit(host->ui, w, x, y))
        return 1;
    if (!menu_kind_is(w, "OptionMenu") && !menu_is_bar(w))
        return 0;
    UiWidget *label = ui_find_child(w->parent, "label");
    return label && ui_widget_hit(host->ui, label, x, y);
}

/* ------------------------------------------------------------------ */
/* Hover                                                                */

/* An item of a list under the pointer: the scripts see it as the value;
 * a colour chip (and the car and colour lists of the car shop) keeps it,
 * any other list goes back to its own value and only shows the item. */
static void menu_hover_preview(MenuHost *host, UiWidget *n)
{
    UiWidget *list = n->parent;
    if (!list || !(menu_kind_is(list, "SelectBox") || menu_kind_is(list, "ListBox")))
        return;
    int32_t b = menu_widget_index_in_parent(n);
    int32_t stored = list->selection;
    // hover_index is the shown item plus one, with 0 for none. With a stored value of 2, hovering
    // item 4 sets hover_index to 5; moving on to item 1 then gives shown = 4, and the callback
    // gets 1 and 4 as the new and the previous item.
    int32_t shown = list->hover_index ? list->hover_index - 1 : stored;
    if (b == shown)
        return;
    // Changed before the callbacks so that a script reading the list meets the hovered item;
    // unless the list keeps it, the stored value is put back below.
    list->selection = b;
    list->hover_index = b == stored ? 0 : b + 1;
    AdhocValue args[3], out;
    adhoc_make_object_value(&args[0], host->context_module);
    adhoc_make_int(&args[1], b);
    adhoc_make_int(&args[2], shown);
    menu_call_member(host, menu_widget_object(host, list), menu_widget_label(list), "focus_callback", 3, args, &out);
    menu_value_changed(host, list, 1, b);

    UiWidget *chip = ui_find_child(n, "chip");
    const char *page = ui_page_name(host->ui, menu_get_current_page(host));
    const UiWidget *scroll = list->parent;
    int selects = menu_kind_is(chip, "ColorChipFace") ||
                  (IS(host->name, "vxmode") && page && IS(page, "BuyCarRoot") && scroll && scroll->name &&
                   (IS(scroll->name, "CarScroll") || IS(scroll->name, "ColScroll")));
    if (!selects) {
        list->selection = stored;
        return;
    }
    list->selection = b;
    list->hover_index = 0;
    // A scroll target already set is kept. Otherwise the present scroll position becomes the
    // target, and only a list without a valid scroll has an offset computed for its kind.
    if (!list->scroll_target_set) {
        int vertical = ui_node_number(list->node, "direction", 0) == 1;
        list->scroll_target = list->scroll_valid             ? list->scroll
                              : menu_kind_is(list, "SelectBox") ? ui_list_start_offset(list, vertical)
                                                               : ui_list_selected_offset(list);
        list->scroll_target_set = 1;
    }
}

// Moves the hover from the old widget to n, which is null when the pointer is over nothing.
// hover_left_focus remembers the focused widget that got a leave because the pointer went
// elsewhere, so that it is not sent a second one.
void menu_set_hover(MenuHost *host, UiWidget *n)
{
    if (!host)
        return;
    ui_set_pointer_widget(host->ui, n);
    UiWidget *q = host->hover_widget;
    if (n == q)
        return;
    // Set before any event goes out, so a nested call with the same widget returns early.
    host->hover_widget = n;
    int32_t silent = host->silent;
    host->silent = 1;
    int32_t page = menu_get_current_page(host);
    UiWidget *focus = menu_current_focus(host);
    menu_send_leave(host, q);
    // If the old widget was the focus, the leave just sent was the focus's own and is recorded. If
    // the new widget is the focus, it gets an enter below and the record is cleared. A move
    // between two unfocused widgets leaves the record alone.
    if (q && q->page == page) {
        if (q == focus || n == focus)
            host->hover_left_focus = n == focus ? nullptr : focus;
    } else {
        // No widget of this page was hovered before, so the focus gets its leave now, unless the
        // record shows that it already had one.
        if (n && focus && n != focus && host->hover_left_focus != focus && n->page == page) {
            menu_send_leave(host, focus);
            host->hover_left_focus = focus;
        }
        if (n && n == focus)
            host->hover_left_focus = nullptr;
    }
    if (n) {
        menu_show_tooltip(host, page, n);
        menu_send_enter(host, n, 1);
        menu_hover_preview(host, n);
    }
    // The old flag must be back before the cue below, which is meant to follow the caller's
    // setting and not the forced silence of the events.
    host->silent = silent;
    if (n && host->se_guard <= 0) {
        menu_sound_cue(host, "cursor");
        host->se_guard = MENU_CUE_GUARD;
    }
}

/* ------------------------------------------------------------------ */
/* Wheel                                                                */

static int menu_pointer_on(MenuHost *host, UiWidget *root, const char *const *path, int32_t count, float x, float y)
{
    UiWidget *w = root;
    // A name that is not found ends the walk with null, which counts as not hit.
    for (int32_t i = 0; i < count && w; i++)
        w = ui_find_child(w, path[i]);
    return w && ui_widget_hit(host->ui, w, x, y);
}

void menu_pointer_wheel(MenuHost *host, UiWidget *hit, float x, float y, int32_t wheel)
{
    int32_t page = menu_get_current_page(host);
    int32_t code;
    UiWidget *focus = menu_current_focus(host);
    static const char *const regulation[] = {"Pane", "VBox", "Regulation"};
    const char *page_name = ui_page_name(host->ui, page);
    if (menu_is_bar(hit)) {
        menu_change_focus(host, hit);
        // Keeps the value from before the first step in bar_saved; while popup_open stays set,
        // later wheel events do not overwrite it.
        if (menu_kind_is(hit, "ScaleBar") && !hit->range_set && !hit->popup_open) {
            hit->bar_saved = hit->bar_value;
            hit->popup_open = 1;
        }
        code = wheel > 0 ? MENU_INPUT_RIGHT : MENU_INPUT_LEFT;
    } else if ((menu_kind_is(focus, "OptionMenu") && focus->popup_open) ||
               (page_name && IS(page_name, "EventInfoDialog") &&
                menu_pointer_on(host, menu_page_root(host, page), regulation, 3, x, y))) {
        code = wheel > 0 ? MENU_INPUT_UP : MENU_INPUT_DOWN;
    } else {
        ui_pointer_wheel(host->ui, page, x, y, (float)wheel);
        return;
    }
    // Widened before the negation, since the lowest int32_t has no positive counterpart in 32
    // bits. A wheel of -3 gives 3 steps, and -100 is cut to 32.
    int64_t steps = wheel < 0 ? -(int64_t)wheel : wheel;
    if (steps > MENU_WHEEL_STEPS_MAX)
        steps = MENU_WHEEL_STEPS_MAX;
    // A step may lead to another page; the remaining steps are then dropped so that they do not
    // act there.
    for (int64_t i = 0; i < steps && menu_get_current_page(host) == page; i++)
        menu_pointer_action(host, code);
}

/* ------------------------------------------------------------------ */
/* Pointer events                                                       */

/* The widget under the pointer: the last focusable one hit, or an item of
 * a ListBox hit. */
static UiWidget *menu_pointer_hit(MenuHost *host, int32_t page, float x, float y)
{
    UiWidget *list[MENU_FOCUS_LIST_MAX];
    int32_t count = 0;
    menu_collect_focusable(menu_page_root(host, page), list, &count);
    UiWidget *hit = nullptr;
    for (int32_t i = 0; i < count; i++)
        if (menu_pointer_hits(host, list[i], x, y))
            hit = list[i];
    if (hit && menu_kind_is(hit, "ListBox")) {
        // box keeps the list because hit is replaced inside the loop. If no item is hit, the list
        // itself is the result.
        UiWidget *box = hit;
        for (int32_t i = 0; i < box->child_count; i++)
            if (menu_chain_visible(box->children[i]) && ui_widget_hit(host->ui, box->children[i], x, y))
                hit = box->children[i];
    }
    return hit;
}

/* An open option popup takes every event: a click on an option picks
 * it, a click elsewhere closes the popup. */
static void menu_pointer_popup(MenuHost *host, UiWidget *menu, float x, float y, int32_t code)
{
    int32_t n = ui_option_menu_count(menu);
    for (int32_t i = 0; i < n; i++) {
        UiWidget *item = ui_option_menu_item(menu, i);
        if (!menu_chain_visible(item) || !ui_widget_hit(host->ui, item, x, y))
            continue;
        ui_set_pointer_widget(host->ui, item);
        // The highlight has to be set first, as the activation carries no index of its own. Other
        // events over an option only mark it as pointed at, so a right release here does not close
        // the popup.
        if (code == MENU_POINTER_LEFT_UP) {
            menu->popup_highlight = i;
            menu_pointer_action(host, MENU_INPUT_ACTIVATE);
            ui_set_pointer(host->ui, 1, x, y);
        }
        return;
    }
    if (code == MENU_POINTER_LEFT_UP || code == MENU_POINTER_RIGHT_UP)
        menu_pointer_action(host, MENU_INPUT_CANCEL);
    ui_set_pointer(host->ui, 1, x, y);
}

/* 1 when the dragged bar took the event. */
static int menu_pointer_drag(MenuHost *host, int32_t page, float x, float y, int32_t code)
{
    UiWidget *d = host->drag_widget;
    if (!d)
        return 0;
    // A bar that is hidden or on another page loses the drag, and the event goes on as an ordinary
    // one.
    if (d->page != page || !menu_chain_visible(d)) {
        host->drag_widget = nullptr;
        return 0;
    }
    if (code != MENU_POINTER_DRAG && code != MENU_POINTER_LEFT_UP)
        return 0;
    // Coordinates that are not finite leave the value as it is, though the event still counts as
    // taken.
    if (menu_is_bar(d) && isfinite(x) && isfinite(y))
        menu_pointer_set_value(host, d, x, y);
    if (code == MENU_POINTER_LEFT_UP)
        host->drag_widget = nullptr;
    return 1;
}

int menu_pointer_input(MenuHost *host, int32_t has_pointer, float x, float y, int32_t code, int32_t wheel)
{
    if (!host)
        return 0;
    ui_set_pointer(host->ui, has_pointer, x, y);
    if (!has_pointer) {
        // Without this a bar would go on following the pointer once it came back.
        host->drag_widget = nullptr;
        return 0;
    }
    int32_t page = menu_get_current_page(host);
    if (page < 0 || page >= host->page_count)
        return 0;
    // Runs before the hit test, so a bar keeps following the pointer outside its own rectangle.
    if (menu_pointer_drag(host, page, x, y, code))
        return 1;
    UiWidget *hit = menu_pointer_hit(host, page, x, y);
    // Comes before the popup check because menu_pointer_wheel steps an open popup itself.
    if (wheel != 0) {
        menu_pointer_wheel(host, hit, x, y, wheel);
        return 1;
    }
    UiWidget *focus = menu_current_focus(host);
    if (menu_kind_is(focus, "OptionMenu") && focus->popup_open) {
        menu_pointer_popup(host, focus, x, y, code);
        return 1;
    }
    menu_set_hover(host, hit);
    // A release gets here only if no drag took it; it sets the value as a press does but starts no
    // drag.
    if (menu_is_bar(hit) && (code == MENU_POINTER_LEFT_UP || code == MENU_POINTER_LEFT_DOWN)) {
        if (hit != menu_current_focus(host))
            menu_change_focus(host, hit);
        if (code == MENU_POINTER_LEFT_DOWN)
            host->drag_widget = hit;
        menu_pointer_set_value(host, hit, x, y);
        return 1;
    }
    if (code == MENU_POINTER_LEFT_DOWN || code == MENU_POINTER_DRAG)
        return hit != nullptr;
    if (code == MENU_POINTER_LEFT_UP && hit) {
        UiWidget *list = hit->parent;
        // A click on an item settles the list: the index becomes its value, the preview mark is
        // cleared, and focus and activation below go to the list instead of the item.
        if (menu_kind_is(list, "ListBox")) {
            list->selection = menu_widget_index_in_parent(hit);
            list->hover_index = 0;
            menu_value_changed(host, list, 1, list->selection);
            hit = list;
        }
        if (hit != menu_current_focus(host))
            menu_change_focus(host, hit);
        menu_pointer_action(host, MENU_INPUT_ACTIVATE);
        ui_set_pointer(host->ui, 1, x, y);
        return 1;
    }
    // A right release cancels wherever the pointer is and counts as handled even over empty space.
    if (code == MENU_POINTER_RIGHT_UP)
        menu_pointer_action(host, MENU_INPUT_CANCEL);
    ui_set_pointer(host->ui, 1, x, y);
    return hit != nullptr || code == MENU_POINTER_RIGHT_UP;
}
