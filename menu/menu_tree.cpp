/*
 * menu_tree.cpp: the widget methods that rearrange a page's tree:
 * appending (packed into VBox and HBox), inserting, moving to the end,
 * removing and clearing children, children by index, a y animation
 * step, item and option switches, and the small queries and size fits.
 * Removed widgets stay registered in the project, which frees them.
 */
#include "menu/menu_local.h"

#include <string.h>

#define IS(a, b) (strcmp((a), (b)) == 0)

// Null becomes nil, so the result of a lookup can be passed in without a test.
static void menu_put_widget(MenuHost *host, UiWidget *widget, AdhocValue *out)
{
    if (widget)
        adhoc_make_object_value(out, menu_widget_object(host, widget));
    else
        adhoc_make_nil(out);
}

// Compares the last four characters of the kind: "ImageFace" has nine, so the test starts at
// offset 5 and matches. A null kind counts as length 0 and fails before the pointer is moved.
static int menu_kind_ends_in_face(const UiWidget *w)
{
    size_t n = w->kind ? strlen(w->kind) : 0;
    return n >= 4 && IS(w->kind + n - 4, "Face");
}

// One number read from the node's "geometry" is enough; the values themselves are dropped.
static int menu_has_layout_geometry(const UiWidget *w)
{
    double g[4];
    return ui_node_numbers(w->node, "geometry", g, 4) > 0;
}

// Climbs the parent links from the widget, starting with the widget itself. It serves to keep a
// widget from being put inside its own subtree, to find focus inside removed parts and to refuse
// templates that hold their list.
static int menu_is_ancestor_or_self(const UiWidget *candidate, const UiWidget *widget)
{
    for (const UiWidget *a = widget; a; a = a->parent)
        if (a == candidate)
            return 1;
    return 0;
}

/* A VBox or HBox without packing stacks an appended child after the
 * children that count (faces count only with a layout geometry); a
 * background ImageFace without geometry takes the parent's size. */
static void menu_pack_child(UiWidget *box, UiWidget *child)
{
    int vbox = menu_kind_is(box, "VBox"), hbox = menu_kind_is(box, "HBox");
    // A nonzero packing number in the node leaves the child's position as it was.
    if ((vbox || hbox) && ui_node_number(box->node, "packing", 0) == 0) {
        // The furthest end is taken, not the last child's, so the order of the children does not
        // matter. In a VBox with children at y 0, height 20, and y 20, height 30, the new child
        // gets y 50 and x 0.
        float extent = 0;
        for (int32_t i = 0; i < box->child_count; i++) {
            const UiWidget *c = box->children[i];
            // Such a face may have been stretched to the box's full size by the code below;
            // counting it would push the next child past the box's end.
            if (menu_kind_ends_in_face(c) && !menu_has_layout_geometry(c))
                continue;
            float end = vbox ? c->y + c->h : c->x + c->w;
            if (end > extent)
                extent = end;
        }
        if (vbox) {
            child->y = extent;
            child->x = 0;
        } else {
            child->x = extent;
            child->y = 0;
        }
    }
    if (menu_kind_is(child, "ImageFace") && !child->has_geometry && !menu_has_layout_geometry(child)) {
        child->w = box->w;
        child->h = box->h;
        // Marks the size as settled, so appending this face again, here or to another box, does
        // not resize it.
        child->has_geometry = 1;
    }
}

// The child is the last argument; any before it are ignored. The answer is nil whether or not the
// child was taken.
int32_t menu_native_append_child(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    UiWidget *child = argc > 0 ? menu_widget_of(&argv[argc - 1]) : nullptr;
    adhoc_make_nil(out);
    /* the toolkit refuses the widget itself and its ancestors; they are
     * not packed either */
    if (!w || !child || menu_is_ancestor_or_self(child, w))
        return 0;
    // Packing runs before the append, so a new child is not measured among the children it has to
    // follow.
    menu_pack_child(w, child);
    ui_append_child(w, child);
    return 0;
}

// Takes one pointer out and shifts those between by one slot, keeping their order: with a, b, c,
// d, moving 3 to 1 gives a, d, b, c. Both indices must lie inside the child array; equal ones
// change nothing.
static void menu_move_child(UiWidget *parent, int32_t from, int32_t to)
{
    UiWidget *moved = parent->children[from];
    if (from < to)
        memmove(&parent->children[from], &parent->children[from + 1], (size_t)(to - from) * sizeof(UiWidget *));
    else
        memmove(&parent->children[to + 1], &parent->children[to], (size_t)(from - to) * sizeof(UiWidget *));
    parent->children[to] = moved;
}

// Inserts in two steps: the child is appended at the end, then moved to the anchor's slot, which
// pushes the anchor and its followers one place on. Unlike appendChild, wrong arguments raise
// script errors, and the child's position and size are not packed.
int32_t menu_native_insert_child(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    adhoc_make_nil(out);
    if (argc != 2)
        return adhoc_error(ctx, "insertChild requires a child and an anchor");
    UiWidget *child = menu_widget_of(&argv[0]), *anchor = menu_widget_of(&argv[1]);
    if (!w || !child || !anchor)
        return adhoc_error(ctx, "insertChild requires widgets");
    if (anchor->parent != w)
        return adhoc_error(ctx, "insertChild anchor belongs to another parent");
    // A widget placed before itself is already where it belongs; this counts as success.
    if (child == anchor)
        return 0;
    ui_append_child(w, child);
    // The append's outcome is read from the parent link. Without this test, a refused child would
    // make the next line move some other widget that happens to be last.
    if (child->parent != w)
        return adhoc_error(ctx, "insertChild allocation failed");
    // The anchor's index is looked up after the append, because the append may have changed the
    // child array.
    menu_move_child(w, w->child_count - 1, menu_widget_index_in_parent(anchor));
    return 0;
}

// Without an argument the widget moves to the end of its own parent's children; with one, the
// given child moves to the end of this widget's children. A widget without a parent, or a child
// found in no slot, changes nothing and raises no error.
int32_t menu_native_move_to_last(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    adhoc_make_nil(out);
    if (!w)
        return 0;
    UiWidget *parent = w, *child = w;
    if (argc > 0) {
        child = menu_widget_of(&argv[0]);
        if (!child)
            return adhoc_error(ctx, "movetoLast requires a child widget");
    } else {
        parent = w->parent;
    }
    int32_t at = -1;
    for (int32_t i = 0; parent && i < parent->child_count; i++)
        if (parent->children[i] == child)
            at = i;
    if (at >= 0)
        menu_move_child(parent, at, parent->child_count - 1);
    return 0;
}

// Only a direct child is detached; a widget under another parent, or deeper in the tree, is left
// alone without an error.
int32_t menu_native_remove_child(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    UiWidget *child = argc > 0 ? menu_widget_of(&argv[argc - 1]) : nullptr;
    if (w && child && child->parent == w)
        ui_detach_widget(child);
    adhoc_make_nil(out);
    return 0;
}

/* A page whose focus would stay inside removed widgets forgets it. */
static void menu_forget_focus_inside(MenuHost *host, UiWidget *w, int with_self)
{
    // The widget's page indexes page_focus below, so one outside the project's pages has nothing
    // to forget.
    if (w->page < 0 || w->page >= host->page_count)
        return;
    UiWidget *focus = host->page_focus[w->page];
    // With with_self 0, focus on the widget itself survives. The item list asks for this, since it
    // stays in the tree while its items are replaced.
    if (focus && (with_self || focus != w) && menu_is_ancestor_or_self(w, focus))
        host->page_focus[w->page] = nullptr;
}

// The focus must be dropped first, while the parent links from the focused widget up to this one
// still stand. With keep_faces set, direct children whose kind ends in "Face" stay.
static void menu_clear(MenuHost *host, UiWidget *w, int keep_faces)
{
    menu_forget_focus_inside(host, w, 1);
    // Counts down, so that a detach which closes the gap in the array moves only slots already
    // visited; counting up would skip children.
    for (int32_t i = w->child_count - 1; i >= 0; i--)
        if (!keep_faces || !menu_kind_ends_in_face(w->children[i]))
            ui_detach_widget(w->children[i]);
}

int32_t menu_native_clear_children(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    if (w)
        menu_clear((MenuHost *)data, w, 0);
    adhoc_make_nil(out);
    return 0;
}

// Differs from clearing the children only in that the window's direct Face children remain.
int32_t menu_native_clear_window(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    if (w)
        menu_clear((MenuHost *)data, w, 1);
    adhoc_make_nil(out);
    return 0;
}

/* user data 0 `countChild`, 1 `getChild` (index) */
int32_t menu_native_child_at(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    adhoc_make_nil(out);
    if (!data) {
        adhoc_make_int(out, w ? w->child_count : 0);
        return 0;
    }
    if (argc != 1 || !adhoc_is_number(&argv[0]))
        return adhoc_error(ctx, "getChild requires one index");
    double index = adhoc_to_double(&argv[0]);
    // The range is tested on the double before the cast, so NaN and huge values fail here and
    // leave the nil answer. An index of 1.9 gives child 1, while -0.5 is refused.
    if (w && index >= 0 && index < w->child_count)
        menu_put_widget((MenuHost *)data, w->children[(int32_t)index], out);
    return 0;
}

// One step of an animation, meant to be called repeatedly: it covers the given ratio of the
// remaining distance and answers 1 once the target is reached, else 0. From y 0 to 100 at ratio
// 0.5, the first calls give 50, 75 and 87.5; the seventh leaves 99.21875, and the eighth lands on
// 100 and answers 1.
int32_t menu_native_interpolate_y(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    if (argc < 2)
        return adhoc_error(ctx, "interpolateY requires target and ratio");
    adhoc_make_int(out, 0);
    if (!w)
        return 0;
    float target = menu_number_to_float(adhoc_to_double(&argv[0]));
    float ratio = menu_number_to_float(adhoc_to_double(&argv[1]));
    float d = target - w->y;
    // With a ratio between 0 and 1 the gap only shrinks, so anything closer than one unit snaps to
    // the target. Otherwise a script waiting for the 1 could wait through many more invisible
    // steps.
    if (d > -1 && d < 1) {
        w->y = target;
        adhoc_make_int(out, 1);
    } else {
        w->y = w->y + d * ratio;
    }
    return 0;
}

// The index counts direct children. A missing second argument means active; an index that is out
// of range or not a number is ignored.
int32_t menu_native_set_item_active(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    adhoc_make_nil(out);
    if (!w || argc < 1 || !adhoc_is_number(&argv[0]))
        return 0;
    int32_t index = menu_number_to_int(adhoc_to_double(&argv[0]));
    if (index >= 0 && index < w->child_count)
        w->children[index]->active = argc > 1 ? adhoc_is_true(&argv[1]) : 1;
    return 0;
}

// Bool and integer tags are tested on the low 32 bits of the stored integer. Anything else is
// converted and truncated toward zero first, so 0.5 counts as clear and 1.5 as set.
static int menu_flag_of(const AdhocValue *v)
{
    if (v->tag == ADHOC_BOOL || v->tag == ADHOC_INT || v->tag == ADHOC_LONG)
        return (uint32_t)v->payload.i != 0;
    return menu_number_to_int(adhoc_to_double(v)) != 0;
}

// Argument 1 holds one flag for each option; argument 0 is not read. If the array and the menu
// differ in length, only the shared part is set and further options keep their state.
int32_t menu_native_set_insensitive(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    adhoc_make_nil(out);
    if (!w || argc < 2)
        return 0;
    AdhocObject *flags = adhoc_as_object(&argv[1], ADHOC_KIND_ARRAY);
    if (!flags)
        return adhoc_error(ctx, "setInsensitive requires an array");
    int32_t count = ui_option_menu_count(w), n = adhoc_array_length(flags);
    for (int32_t i = 0; i < count && i < n; i++) {
        AdhocValue flag;
        adhoc_array_get(&flag, flags, i);
        ui_option_menu_item(w, i)->insensitive = menu_flag_of(&flag);
    }
    // A selection that has just become insensitive moves to the first option still sensitive. With
    // flags 1, 0, 0 and selection 0 it becomes 1. If every option is insensitive, the selection
    // stays.
    UiWidget *current = ui_option_menu_item(w, w->selection);
    if (current && current->insensitive) {
        for (int32_t i = 0; i < count; i++)
            if (!ui_option_menu_item(w, i)->insensitive) {
                w->selection = i;
                break;
            }
    }
    return 0;
}

/* user data 0 `Count`, 1 `getItem` (index) */
int32_t menu_native_option_items(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    adhoc_make_nil(out);
    // User data only picks the query here, so the host is fetched from the context instead.
    if (!data)
        adhoc_make_int(out, w ? ui_option_menu_count(w) : 0);
    else if (w && argc > 0)
        menu_put_widget((MenuHost *)menu_host_of(ctx),
                        ui_option_menu_item(w, menu_number_to_int(adhoc_to_double(&argv[0]))), out);
    return 0;
}

int32_t menu_native_defined(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                            AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    const char *name = argc > 0 ? adhoc_string_chars(&argv[0]) : nullptr;
    AdhocValue found;
    int defined = w && name && adhoc_get_member(ctx, self, name, &found);
    // Finding a "label" member is not enough: the widget must also have a child named "label" or a
    // label string in its node. Other names count as defined once the member lookup succeeds.
    if (defined && IS(name, "label"))
        defined = ui_find_child(w, "label") || ui_node_string(w->node, "label");
    adhoc_make_bool(out, defined);
    return 0;
}

int32_t menu_native_set_image_path(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                   AdhocValue *argv, AdhocValue *out)
{
    const char *path = argc == 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    if (!path)
        return adhoc_error(ctx, "setImagePath requires one path");
    ui_set_image_path(menu_self_widget(self), path);
    adhoc_make_nil(out);
    return 0;
}

// A widget counts as open only while its page is the current one and has been entered. With no
// current page, or no widget, the answer is closed.
int32_t menu_native_is_closed(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    UiWidget *w = menu_self_widget(self);
    int32_t top = menu_get_current_page(host);
    // The range tests must come before page_entered is indexed, as the current page can be
    // negative.
    int open = host && w && w->page == top && top >= 0 && top < host->page_count && host->page_entered[top];
    adhoc_make_bool(out, !open);
    return 0;
}

int32_t menu_native_adjust_scale(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    ui_fit_text_width(((MenuHost *)data)->ui, menu_self_widget(self));
    adhoc_make_nil(out);
    return 0;
}

int32_t menu_native_adjust_size(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    ui_fit_to_content(((MenuHost *)data)->ui, menu_self_widget(self));
    adhoc_make_nil(out);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Item lists: children made as copies of a template                    */

enum { MENU_ITEM_COUNT_MAX = 2048 };

// The operation numbers reach menu_native_item_list through the user data pointer, so one native
// serves all of them.
enum {
    MENU_ITEMS_SET_TEMPLATE,
    MENU_ITEMS_SET_COUNT,
    MENU_ITEMS_GET_WIDGET,
    MENU_ITEMS_GET_VISIBLE,
    MENU_ITEMS_SET_UPDATE,
    MENU_ITEMS_SET_WIDGET,
    MENU_ITEMS_GET_COUNT,
    MENU_ITEMS_POST_REDRAW,
};

/* A template holding the list would copy the list's own items into every
 * new item, growing without end; such a template is refused. */
static int menu_template_fits(const UiWidget *list, const UiWidget *item)
{
    return item && !menu_is_ancestor_or_self(item, list);
}

// Each list is entered once, however often its count is set. When the table is full, further lists
// are left out without an error.
static void menu_register_visible_callback(MenuHost *host, UiWidget *list)
{
    for (int32_t i = 0; i < host->visible_callback_count; i++)
        if (host->visible_callback_widgets[i] == list)
            return;
    if (host->visible_callback_count < MENU_VISIBLE_CALLBACK_MAX)
        host->visible_callback_widgets[host->visible_callback_count++] = list;
}

// Rebuilds the list from its template: all old items are detached and n new copies are appended,
// even when n equals the present count. A count of 0 empties the list; a missing template, a
// negative count or one above MENU_ITEM_COUNT_MAX is an error that changes nothing.
static int32_t menu_set_item_count(AdhocContext *ctx, MenuHost *host, UiWidget *list, int32_t argc, AdhocValue *argv)
{
    int32_t n = argc > 0 ? menu_number_to_int(adhoc_to_double(&argv[0])) : 0;
    if (!list->item_template || n < 0 || n > MENU_ITEM_COUNT_MAX)
        return adhoc_error(ctx, "invalid item count");
    // The template was checked when it was set, but the list may have been moved inside it since,
    // so the test is repeated before anything is copied.
    if (!menu_template_fits(list, list->item_template))
        return adhoc_error(ctx, "invalid item template");
    // Must come before the old items are detached, as it follows their parent links up to the
    // list.
    menu_forget_focus_inside(host, list, 0);
    // Keeps the selection inside the new count: 7 with five items becomes 4, -1 becomes 0 once
    // there are items, and an empty list ends at -1 in both branches.
    if (list->selection < 0)
        list->selection = n == 0 ? -1 : 0;
    else if (list->selection >= n)
        list->selection = n - 1;
    for (int32_t i = list->child_count - 1; i >= 0; i--)
        ui_detach_widget(list->children[i]);
    for (int32_t i = 0; i < n; i++) {
        UiWidget *item = ui_clone_widget(host->ui, list->item_template);
        // A failed copy ends the call at once; the items appended before it stay in the list.
        if (!item)
            return adhoc_error(ctx, "cannot copy item");
        // The widget copy and the script state are separate steps; the state is carried over
        // before the item joins the list.
        menu_copy_script_state(host, list->item_template, item);
        ui_append_child(list, item);
    }
    menu_register_visible_callback(host, list);
    return 0;
}

// Keeps a set of list and item pairs: turning on a pair already present, or off one that is
// absent, does nothing. Without arguments the index is -1 and the switch is off.
static void menu_set_item_update(MenuHost *host, UiWidget *list, int32_t argc, AdhocValue *argv)
{
    int32_t index = argc > 0 ? menu_number_to_int(adhoc_to_double(&argv[0])) : -1;
    int on = argc > 1 ? menu_number_to_int(adhoc_to_double(&argv[1])) != 0 : 0;
    int32_t at = -1;
    for (int32_t i = 0; i < host->item_update_count; i++)
        if (host->item_updates[i].widget == list && host->item_updates[i].item == index)
            at = i;
    // A full table drops the request without an error.
    if (on && at < 0 && host->item_update_count < MENU_ITEM_UPDATE_MAX)
        host->item_updates[host->item_update_count++] = MenuItemUpdate{list, index};
    else if (!on && at >= 0)
        host->item_updates[at] = host->item_updates[--host->item_update_count];
}

/* The item at argument 1, or null. */
static UiWidget *menu_item_at(UiWidget *list, int32_t argc, AdhocValue *argv)
{
    if (argc < 1 || !adhoc_is_number(&argv[0]))
        return nullptr;
    double index = adhoc_to_double(&argv[0]);
    // Compared as a double before the cast, so NaN and huge indices give null.
    return index >= 0 && index < list->child_count ? list->children[(int32_t)index] : nullptr;
}

// Here user data is an operation number, never a pointer to follow, so the host comes from the
// context. Without a host or a widget every operation answers nil.
int32_t menu_native_item_list(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    UiWidget *list = menu_self_widget(self);
    adhoc_make_nil(out);
    if (!host || !list)
        return 0;
    switch ((int32_t)(intptr_t)data) {
    case MENU_ITEMS_SET_TEMPLATE: {
        // The template is argument 1; argument 0 is not read. Setting it leaves the present items
        // alone, and the new template shows only when the count is next set.
        UiWidget *item = argc >= 2 ? menu_widget_of(&argv[1]) : nullptr;
        if (!menu_template_fits(list, item))
            return adhoc_error(ctx, "invalid item template");
        list->item_template = item;
        return 0;
    }
    case MENU_ITEMS_SET_COUNT:
        return menu_set_item_count(ctx, host, list, argc, argv);
    case MENU_ITEMS_GET_WIDGET:
        menu_put_widget(host, menu_item_at(list, argc, argv), out);
        return 0;
    case MENU_ITEMS_GET_VISIBLE:
        // Visible here means that the index names an existing item; neither position nor clipping
        // is looked at.
        adhoc_make_bool(out, menu_item_at(list, argc, argv) != nullptr);
        return 0;
    case MENU_ITEMS_SET_UPDATE:
        menu_set_item_update(host, list, argc, argv);
        return 0;
    case MENU_ITEMS_GET_COUNT:
        adhoc_make_int(out, list->child_count);
        return 0;
    default:
        return 0;
    }
}
