/*
 * menu_focus.cpp: the focus of each page. Which widgets may take it, how
 * it moves (leave and enter events, the SelectBox value that follows it,
 * the tooltip, scrolling into view), the deferral of its events while a
 * page is being entered, its repair when the focused widget disappears,
 * the focus cursor's `context` members, and the focus natives.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <string.h>

#define IS(a, b) (strcmp((a), (b)) == 0)

// Decides in a fixed order: the override set on the widget, then the layout's can_focus, then the
// kind. The first source that answers wins even when its answer is no, so a Button with can_focus
// 0 is refused before its kind is looked at.
int menu_widget_can_focus(const UiWidget *w)
{
    if (!w)
        return 0;
    if (w->can_focus_set)
        return w->can_focus_override != 0;
    double layout;
    if (ui_node_numbers(w->node, "can_focus", &layout, 1) == 1)
        return menu_number_to_int(layout) != 0;
    // A direct child of a SelectBox is a row of the list and may take the focus whatever its own
    // kind is.
    if (w->parent && menu_kind_is(w->parent, "SelectBox"))
        return 1;
    if (menu_kind_is(w, "Button") || menu_kind_is(w, "SliderBar") || menu_kind_is(w, "ScaleBar"))
        return 1;
    // An OptionMenu without options has nothing to choose, so the focus passes it by.
    return menu_kind_is(w, "OptionMenu") && ui_option_menu_count((UiWidget *)w) > 0;
}

/* The subtree below a widget whose chain is visible. */
static void menu_collect_below(UiWidget *w, UiWidget **list, int32_t *count)
{
    // A hidden or insensitive widget shuts out its whole subtree. The count test keeps writes
    // inside the caller's array, which must hold MENU_FOCUS_LIST_MAX entries.
    if (!w->visible || w->insensitive || *count >= MENU_FOCUS_LIST_MAX)
        return;
    // A SelectBox offers its rows and not itself, and the search goes no deeper than those rows.
    // It ends here even when no row qualifies.
    if (menu_kind_is(w, "SelectBox")) {
        for (int32_t i = 0; i < w->child_count && *count < MENU_FOCUS_LIST_MAX; i++) {
            UiWidget *item = w->children[i];
            if (item->visible && !item->insensitive && menu_widget_can_focus(item))
                list[(*count)++] = item;
        }
        return;
    }
    // A focusable widget ends the descent: whatever lies below it is not offered separately.
    if (menu_widget_can_focus(w)) {
        list[(*count)++] = w;
        return;
    }
    for (int32_t i = 0; i < w->child_count; i++)
        menu_collect_below(w->children[i], list, count);
}

// Appends to the list at *count, so the caller must set the count to 0 first. The ancestors are
// tested once here, because the recursion only looks downwards.
void menu_collect_focusable(UiWidget *widget, UiWidget **list, int32_t *count)
{
    if (widget && list && count && menu_chain_visible(widget))
        menu_collect_below(widget, list, count);
}

// Answers -1 when there is no widget or its parent is of another kind, so a caller can tell that
// from index 0.
int32_t menu_index_in_parent_of_kind(const UiWidget *widget, const char *parent_kind)
{
    return widget && menu_kind_is(widget->parent, parent_kind) ? menu_widget_index_in_parent(widget) : -1;
}

// Call this after list->selection has been changed, with the value it had before. A move from row
// 2 to row 3 calls focus_callback with the context module, 3 and 2; an unchanged selection calls
// nothing.
void menu_list_focus_callback(MenuHost *host, UiWidget *list, int32_t old_index)
{
    if (!list || old_index == list->selection)
        return;
    AdhocValue args[3], out;
    adhoc_make_object_value(&args[0], host->context_module);
    adhoc_make_int(&args[1], list->selection);
    adhoc_make_int(&args[2], old_index);
    menu_call_member(host, menu_widget_object(host, list), menu_widget_label(list), "focus_callback", 3, args, &out);
}

/* ------------------------------------------------------------------ */
/* Moving the focus                                                     */

/* The text the page's tooltip faces show now. */
static const char *menu_page_tooltip(UiWidget *root)
{
    if (!root)
        return nullptr;
    if (menu_kind_is(root, "ToolTipFace"))
        return root->text;
    for (int32_t i = 0; i < root->child_count; i++) {
        const char *text = menu_find_tooltip_text(root->children[i]);
        if (text)
            return text;
    }
    return nullptr;
}

/* The same widget again: its tooltip, unless the page already shows a
 * longer text that begins with it. */
static void menu_refresh_focus(MenuHost *host, int32_t page, UiWidget *w)
{
    // The flag is set again because menu_validate_focus passes the current focus back in when its
    // flag has been cleared.
    w->focused = 1;
    const char *mine = menu_tooltip_text(host, page, w);
    if (!mine)
        return;
    UiWidget *root = menu_page_root(host, page);
    const char *shown = menu_page_tooltip(root);
    size_t n = strlen(mine);
    // With "Start" as the widget's own text, a shown "Start the race" stays, while a shown
    // "Options" is replaced.
    if (shown && strlen(shown) > n && strncmp(shown, mine, n) == 0)
        return;
    ui_set_tooltip_text(root, mine);
}

static void menu_follow_in_select_box(MenuHost *host, UiWidget *w)
{
    UiWidget *list = w->parent;
    if (!list || !menu_kind_is(list, "SelectBox"))
        return;
    // The old index has to be read before the next line overwrites it, as the callback compares
    // the two to see whether anything moved.
    int32_t old = list->selection;
    list->selection = menu_widget_index_in_parent(w);
    list->hover_index = 0;
    menu_list_focus_callback(host, list, old);
}

// The route for focus changes on the current page; a null widget clears the focus. The stored
// focus, the flags, the list selection and the tooltip change at once, but while a page is being
// entered the leave and enter events wait for menu_flush_focus_events.
void menu_change_focus(MenuHost *host, UiWidget *w)
{
    if (!host || host->silent || host->page_depth == 0)
        return;
    int32_t page = menu_get_current_page(host);
    if (page < 0 || page >= host->page_count)
        return;
    int deferring = host->page_entry_depth > 0;
    // During page entry the widget may still be invisible, so only its page is checked then.
    // Outside of entry a widget with a hidden ancestor is refused and the focus stays where it
    // was.
    if (w && (w->page != page || (!deferring && !menu_chain_visible(w))))
        return;
    ui_set_focus(host->ui, w);
    UiWidget *old = host->page_focus[page];
    if (w && w == old) {
        menu_refresh_focus(host, page, w);
        return;
    }
    ui_set_cursor_parked(host->ui, 0);
    // The slot is written before any event goes out, so a leave handler that asks for the focused
    // widget already gets the new one.
    host->page_focus[page] = w;
    // Remembers the focus by name. An unnamed widget, a cleared focus or a move during page entry
    // leaves the previous label in place.
    if (w && w->name && !deferring)
        snprintf(host->page_labels[page], sizeof host->page_labels[page], "%s", w->name);
    // Only the first move during entry records where the focus came from. If it goes from A to B
    // to C, the flush sends one leave for A and one enter for C, and B gets no event.
    if (deferring && !host->focus_deferred) {
        host->focus_deferred = 1;
        host->focus_deferred_from = old;
    }
    if (old) {
        old->popup_open = 0;
        old->focused = 0;
        if (!deferring)
            menu_send_leave(host, old);
    }
    // Clearing the focus ends here: the slot is empty and the old widget has been told, or will be
    // at the flush.
    if (!w)
        return;
    w->focused = 1;
    menu_scroll_into_view(w, 0);
    // The list selection and its callback come before the enter event, so an enter handler finds
    // the selection already on this row.
    menu_follow_in_select_box(host, w);
    menu_show_tooltip(host, page, w);
    if (!deferring) {
        menu_send_enter(host, w, 1);
        if (w == host->hover_left_focus)
            host->hover_left_focus = nullptr;
    }
}

void menu_set_focus(MenuHost *host, UiWidget *widget)
{
    if (host)
        menu_change_focus(host, widget);
}

// Sends the events that menu_change_focus held back. The entry depth must be back at 0 before the
// call, otherwise nothing is sent and the deferral stays pending.
void menu_flush_focus_events(MenuHost *host)
{
    if (!host || host->page_entry_depth != 0 || !host->focus_deferred)
        return;
    // Cleared before any event is sent, so a flush reached again from a handler finds nothing to
    // do.
    host->focus_deferred = 0;
    UiWidget *from = host->focus_deferred_from;
    host->focus_deferred_from = nullptr;
    int32_t page = menu_get_current_page(host);
    if (page < 0 || page >= host->page_count)
        return;
    UiWidget *now = host->page_focus[page];
    // A focus that moved away and came back during entry has not moved at all, so neither event is
    // sent.
    if (from == now)
        return;
    menu_send_leave(host, from);
    if (now) {
        menu_send_enter(host, now, 0);
        if (now == host->hover_left_focus)
            host->hover_left_focus = nullptr;
    }
}

// Keeps a focus that is still visible. Otherwise it takes the first focusable widget of the page,
// or the page root when there is none.
void menu_validate_focus(MenuHost *host)
{
    int32_t page = menu_get_current_page(host);
    if (!host || page < 0 || page >= host->page_count)
        return;
    UiWidget *root = menu_page_root(host, page);
    UiWidget *focus = host->page_focus[page];
    UiWidget *list[MENU_FOCUS_LIST_MAX];
    int32_t count = 0;
    int collected = 0;
    int visible = menu_chain_visible(focus);
    if (focus && focus == root && visible) {
        menu_collect_focusable(root, list, &count);
        collected = 1;
    }
    if (focus && visible && (focus != root || count == 0)) {
        // The widget is already in the page's slot, so this call only restores its flag and
        // tooltip.
        if (!focus->focused)
            menu_change_focus(host, focus);
        return;
    }
    // The list is filled once at most: collecting appends, and a second pass would enter the same
    // widgets twice.
    if (!collected)
        menu_collect_focusable(root, list, &count);
    UiWidget *choice = count > 0 ? list[0] : root;
    UiWidget *select = choice ? choice->parent : nullptr;
    // When the first candidate is a row of a SelectBox, the selected row is preferred. With row 4
    // selected, focusing row 0 would make menu_follow_in_select_box reset the selection to 0.
    if (select && menu_kind_is(select, "SelectBox") && select->selection >= 0 &&
        select->selection < select->child_count && menu_chain_visible(select->children[select->selection]))
        choice = select->children[select->selection];
    menu_change_focus(host, choice);
}

/* ------------------------------------------------------------------ */
/* Scrolling into view                                                  */

/* The gap to the nearest visible sibling in a row (axis 0) or a column
 * (axis 1), starting from the widget's own size. */
static float menu_sibling_margin(const UiWidget *w, int axis)
{
    float own = axis == 0 ? w->w : w->h, margin = own;
    const UiWidget *p = w->parent;
    float cx = w->x + w->w / 2, cy = w->y + w->h / 2;
    for (int32_t i = 0; p && i < p->child_count; i++) {
        const UiWidget *s = p->children[i];
        if (s == w || !s->visible)
            continue;
        float dx = s->x + s->w / 2 - cx, dy = s->y + s->h / 2 - cy;
        float along = axis == 0 ? dx : dy, across = axis == 0 ? dy : dx;
        along = along < 0 ? -along : along;
        across = across < 0 ? -across : across;
        // Siblings count as in line when their centres differ by at most 4 across and by more than
        // 4 along the axis. Distances run from centre to centre: a widget 100 wide with one equal
        // neighbour 10 units away gets 110. The test against own lets a first sibling replace the
        // default even when it is farther away.
        if (across <= 4 && along > 4 && (margin == own || along < margin))
            margin = along;
    }
    return margin;
}

// Keeps the space covering its clip, so the offset runs from clip - space to 0. With a clip of 400
// and a space of 1000, -700 becomes -600 and 50 becomes 0. A space that fits its clip stays at 0.
static float menu_limit_offset(float offset, float clip, float space)
{
    if (!(clip < space))
        return 0;
    return offset < clip - space ? clip - space : offset > 0 ? 0 : offset;
}

static void menu_scroll_space(UiWidget *w, UiWidget *space, UiWidget *clip, int immediate)
{
    // d and e become the widget's position inside the space, summed over the parents in between;
    // the space's own offset is left out.
    float d = w->x, e = w->y;
    for (const UiWidget *a = w->parent; a && a != space; a = a->parent) {
        d += a->x;
        e += a->y;
    }
    // A scroll still under way is judged by where it will end. Starting from the position in
    // between would make quick successive moves aim wrong.
    float ox = space->moving ? space->move_target_x : space->x;
    float oy = space->moving ? space->move_target_y : space->y;
    float mx = menu_sibling_margin(w, 0), my = menu_sibling_margin(w, 1);
    float hx = (clip->w - w->w) / 2, hy = (clip->h - w->h) / 2;
    // The margin is capped at half the free room, so that the tests for both edges can hold
    // together; a widget larger than the clip gets no margin.
    mx = mx < (hx > 0 ? hx : 0) ? mx : (hx > 0 ? hx : 0);
    my = my < (hy > 0 ? hy : 0) ? my : (hy > 0 ? hy : 0);
    if (mx > ox + d)
        ox = mx - d;
    // With a clip of 400, a margin of 60 and a widget 50 wide at 500, an offset of 0 becomes -210.
    // The widget then spans 290 to 340, which leaves the 60 free.
    if (clip->w - mx < ox + d + w->w)
        ox = clip->w - mx - d - w->w;
    if (my > oy + e)
        oy = my - e;
    if (clip->h - my < oy + e + w->h)
        oy = clip->h - my - e - w->h;
    UiWidget *bg = ui_find_child(w, "bg");
    // A widget with a ModelFace named "bg" is centred in the clip instead, as far as the limits
    // below allow.
    if (bg && menu_kind_is(bg, "ModelFace")) {
        ox = (clip->w - w->w) / 2 - d;
        oy = (clip->h - w->h) / 2 - e;
    }
    space->move_target_x = menu_limit_offset(ox, clip->w, space->w);
    space->move_target_y = menu_limit_offset(oy, clip->h, space->h);
    space->moving = 1;
    if (immediate) {
        space->x = space->move_target_x;
        space->y = space->move_target_y;
    }
}

// Scrolling areas are recognised by name alone: a "space" directly inside a "clip". The walk goes
// on to the top, so nested areas are each scrolled for the same widget.
void menu_scroll_into_view(UiWidget *widget, int immediate)
{
    if (!widget)
        return;
    for (UiWidget *s = widget->parent; s; s = s->parent) {
        UiWidget *clip = s->parent;
        if (s->name && IS(s->name, "space") && clip && clip->name && IS(clip->name, "clip"))
            menu_scroll_space(widget, s, clip, immediate);
    }
}

/* ------------------------------------------------------------------ */
/* The focus cursor's context members                                   */

float menu_get_cursor_speed_ratio(MenuHost *host)
{
    AdhocValue ratio;
    if (host && adhoc_get_own_member(host->vm, host->context_module, "cursor_speed_ratio", &ratio) &&
        adhoc_is_number(&ratio))
        return menu_number_to_float(adhoc_to_double(&ratio));
    return 1.0f;
}

// Makes the cursor visible and marks LicenseDetailRoot as not entered; the entered state of other
// pages is left alone.
void menu_reset_route_cursor(MenuHost *host)
{
    if (!host)
        return;
    AdhocValue one;
    adhoc_make_int(&one, 1);
    adhoc_set_member(host->vm, host->context_module, "cursor_visible", &one);
    for (int32_t page = 0; page < host->page_count; page++) {
        const char *name = ui_page_name(host->ui, page);
        if (name && IS(name, "LicenseDetailRoot"))
            host->page_entered[page] = 0;
    }
}

/* ------------------------------------------------------------------ */
/* Natives                                                              */

static UiWidget **menu_page_focus_slot(MenuHost *host, const UiWidget *w)
{
    return w && w->page >= 0 && w->page < host->page_count ? &host->page_focus[w->page] : nullptr;
}

// A widget lies within itself. A null widget lies within nothing, so outFocus on a page without a
// focus does nothing.
static int menu_is_within(const UiWidget *widget, const UiWidget *ancestor)
{
    for (const UiWidget *w = widget; w; w = w->parent)
        if (w == ancestor)
            return 1;
    return 0;
}

/* user data 0 `callFocus`, 1 `outFocus` */
int32_t menu_native_focus(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                          AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    UiWidget *w = menu_self_widget(self);
    adhoc_make_nil(out);
    if (!host || !w)
        return 0;
    if (data) {
        UiWidget **slot = menu_page_focus_slot(host, w);
        // outFocus takes the focus away only when it rests on this widget or somewhere below it.
        if (!slot || !menu_is_within(*slot, w))
            return 0;
        /* the focus of the widget's own page goes, also when that page
         * lies beneath the current one */
        if (w->page == menu_get_current_page(host))
            menu_change_focus(host, nullptr);
        else
            *slot = nullptr;
        return 0;
    }
    UiWidget *target = w;
    // callFocus on a list goes to its selected row, or to row 0 when the selection is out of
    // range. An empty list is passed on as the target itself.
    if (menu_kind_is(w, "SelectBox") && w->child_count > 0)
        target = w->children[w->selection >= 0 && w->selection < w->child_count ? w->selection : 0];
    menu_change_focus(host, target);
    return 0;
}

// Answers with the focus of the widget's own page, which need not be the current page. A SelectBox
// named "FileList" answers with its selected row instead, wherever the focus is.
int32_t menu_native_focused_widget(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                   AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    UiWidget *w = menu_self_widget(self), *answer = nullptr;
    if (host && w && menu_kind_is(w, "SelectBox") && w->name && IS(w->name, "FileList")) {
        if (w->child_count > 0) {
            // With 5 rows, a selection of 7 gives row 4 and one of -1 gives row 0; an empty list
            // answers nil.
            int32_t at = w->selection < 0 ? 0 : w->selection >= w->child_count ? w->child_count - 1 : w->selection;
            answer = w->children[at];
        }
    } else if (host && w) {
        UiWidget **slot = menu_page_focus_slot(host, w);
        answer = slot ? *slot : nullptr;
    }
    if (answer)
        adhoc_make_object_value(out, menu_widget_object(host, answer));
    else
        adhoc_make_nil(out);
    return 0;
}

// Without a widget as its argument this clears the focus of the page that self belongs to.
int32_t menu_native_set_focus(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    UiWidget *w = menu_self_widget(self);
    adhoc_make_nil(out);
    if (!host || !w)
        return 0;
    UiWidget *target = argc > 0 ? menu_widget_of(&argv[0]) : nullptr;
    if (target && target->page != w->page)
        return adhoc_error(ctx, "setFocus: widget belongs to another page");
    // On the current page the change sends its events. On any other page only the slot is written,
    // so there is no leave, enter, tooltip or scrolling.
    if (w->page == menu_get_current_page(host)) {
        menu_change_focus(host, target);
        return 0;
    }
    UiWidget **slot = menu_page_focus_slot(host, w);
    if (slot)
        *slot = target;
    return 0;
}
