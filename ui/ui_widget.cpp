/*
 * ui_widget.cpp: widgets of a page tree: building them from layout
 * objects with their defaults, appending, detaching and deep cloning.
 *
 * Every widget is registered in its project's list, which alone frees
 * them; trees only link widgets, so a detached tree can be appended again
 * and nothing is freed twice.
 */
#include "ui/ui_local.h"

#include <stdlib.h>
#include <string.h>

// Makes widgets and links them into trees. ui_new_widget registers each one in the project's list,
// ui_build_widget fills it from a layout object and recurses into child objects, and
// ui_clone_widget copies a subtree. Both attach children through ui_append_child, which keeps the
// parent pointer, the children array and the page in step. The other functions mostly walk a
// subtree to change text, size or tooltip state. A widget owns its strings and arrays but only
// borrows its layout node, kind and name, so the layout must outlive it.
#define UI_WIDGET_LIST_FIRST 256
#define UI_CHILDREN_FIRST 4

UiWidget *ui_new_widget(UiProject *project)
{
    if (!project)
        return nullptr;
    // The list slot is secured before the widget is allocated, so a widget is never created
    // without being registered; if calloc fails, the count is unchanged.
    if (!ui_grow_array((void **)&project->widgets, &project->widget_capacity, project->widget_count + 1,
                       UI_WIDGET_LIST_FIRST, sizeof(UiWidget *)))
        return nullptr;
    UiWidget *w = (UiWidget *)calloc(1, sizeof(UiWidget));
    if (!w)
        return nullptr;
    w->car_color_index = -1;
    project->widgets[project->widget_count++] = w;
    return w;
}

// Frees what the widget owns: 14 strings, three data arrays and the array of child links, but not
// the children themselves. It does not remove w from a parent or from the project list. A new
// owned field must be added here and in ui_clone_widget.
void ui_free_widget(UiWidget *w)
{
    if (!w)
        return;
    char **strings[] = {&w->model_path, &w->movie_name, &w->flash_path, &w->image_path, &w->text,
                        &w->key, &w->prompt_text, &w->prompt_source, &w->wrapped_text, &w->wrap_source,
                        &w->car_wing, &w->car_wheel, &w->car_code, &w->tooltip_key};
    for (char **s : strings)
        free(*s);
    free(w->graph_points);
    free(w->car_records);
    free(w->motion_slots);
    free(w->children);
    free(w);
}

static void ui_widget_read_rotation(const UiLayoutNode *node, const char *name, float out[3])
{
    // Components the layout does not supply stay 0.
    double v[3] = {0, 0, 0};
    ui_node_numbers(node, name, v, 3);
    for (int i = 0; i < 3; i++)
        out[i] = (float)v[i];
}

static void ui_widget_copy_property(char **slot, const UiLayoutNode *node, const char *name)
{
    const char *s = ui_node_string(node, name);
    // The old value of the slot is overwritten without being freed, so the slot must be empty, as
    // it is in a fresh widget.
    if (s)
        *slot = ui_strdup(s);
}

// The default size is used when the object has no complete geometry; the recursion passes each
// widget's own size down, so such a child fills its parent's width and height at 0, 0.
UiWidget *ui_build_widget(UiProject *project, int32_t page, const UiLayoutNode *object, float default_w,
                          float default_h)
{
    if (!project || !object || object->kind != UI_NODE_OBJECT)
        return nullptr;
    UiWidget *w = ui_new_widget(project);
    if (!w)
        return nullptr;
    w->node = object;
    // SelectBar is folded into SelectBox here, so later kind tests need to know only the one name.
    w->kind = object->name && strcmp(object->name, "SelectBar") == 0 ? "SelectBox" : object->name;
    // Borrowed, not copied: ui_free_widget leaves it alone and clones share it.
    w->name = ui_node_string(object, "name");
    w->page = w->resource_page = page;

    double g[4];
    if (ui_node_numbers(object, "geometry", g, 4) == 4) {
        w->x = (float)g[0];
        w->y = (float)g[1];
        w->w = (float)g[2];
        w->h = (float)g[3];
        w->has_geometry = 1;
    } else {
        w->w = default_w;
        w->h = default_h;
    }

    w->visible = ui_node_number(object, "visible", 1) != 0;
    // An McSlot starts hidden whatever its visible property says.
    if (w->name && strcmp(w->name, "McSlot") == 0)
        w->visible = 0;
    w->repeat = ui_node_number(object, "repeat", 0) != 0;
    w->insensitive = ui_node_number(object, "insensitive", 0) != 0;
    w->drag_index = -1;
    w->opacity = (float)ui_node_number(object, "opacity", 1);

    if (ui_kind_is(w, "ModelFace")) {
        ui_widget_read_rotation(object, "model_rotate", w->model_rotate);
        ui_widget_read_rotation(object, "model_rotate_v", w->model_rotate_speed);
        // Set when the face has no rotation speed on any axis.
        w->target_mode = w->model_rotate_speed[0] == 0 && w->model_rotate_speed[1] == 0 &&
                         w->model_rotate_speed[2] == 0;
    }

    w->scale_x = (float)ui_node_number(object, "scale_x", 1);
    w->scale_y = (float)ui_node_number(object, "scale_y", 1);
    // Projects whose name starts with "quick-" default to no extra spacing; an explicit property
    // wins in either case.
    w->letter_spacing = (float)ui_node_number(object, "letter_spacing", ui_starts_with(project->name, "quick-") ? 0 : 1);

    ui_widget_copy_property(&w->movie_name, object, "movie_name");
    ui_widget_copy_property(&w->flash_path, object, "flash_path");
    ui_widget_copy_property(&w->image_path, object, "image_path");
    ui_widget_copy_property(&w->text, object, "text");
    ui_widget_copy_property(&w->key, object, "key");
    // Track 0 means no audio; with audio on and no track given, track 1 is used.
    w->audio_track = ui_node_number(object, "audio", 0) != 0 ? (int32_t)ui_node_number(object, "audio_track", 1) : 0;

    UiLayoutNode *const *items;
    int32_t count = ui_node_children(object, &items);
    for (int32_t i = 0; i < count; i++) {
        // The node's children mix objects with other kinds of node; only objects become widgets.
        if (items[i]->kind != UI_NODE_OBJECT)
            continue;
        UiWidget *child = ui_build_widget(project, page, items[i], w->w, w->h);
        // A child that could not be built is null here and is ignored, so the rest of the tree
        // still gets built.
        ui_append_child(w, child);
    }
    return w;
}

// Updates page through the whole subtree but leaves resource_page, so a widget moved to another
// page still remembers the page it was built for.
static void ui_widget_set_page(UiWidget *w, int32_t page)
{
    w->page = page;
    for (int32_t i = 0; i < w->child_count; i++)
        ui_widget_set_page(w->children[i], page);
}

/* From the end: lists drop their items from the last one. */
static void ui_widget_remove_child(UiWidget *parent, UiWidget *child)
{
    for (int32_t i = parent->child_count - 1; i >= 0; i--) {
        if (parent->children[i] != child)
            continue;
        // Closes the gap and keeps the order of the rest. The child's own parent pointer is
        // untouched; the caller must reset it.
        memmove(&parent->children[i], &parent->children[i + 1],
                (size_t)(parent->child_count - i - 1) * sizeof(UiWidget *));
        parent->child_count--;
        return;
    }
}

void ui_append_child(UiWidget *parent, UiWidget *child)
{
    if (!parent || !child)
        return;
    // Refuses a child that is the parent itself or one of its ancestors, since the cycle would
    // make every recursive walk endless.
    for (const UiWidget *a = parent; a; a = a->parent)
        if (a == child)
            return;
    // Growing comes before unlinking, so a failed allocation leaves the child where it was.
    if (!ui_grow_array((void **)&parent->children, &parent->child_capacity, parent->child_count + 1,
                       UI_CHILDREN_FIRST, sizeof(UiWidget *)))
        return;
    // A widget has at most one parent. Appending it again to the same parent moves it to the end.
    if (child->parent)
        ui_widget_remove_child(child->parent, child);
    parent->children[parent->child_count++] = child;
    child->parent = parent;
    ui_widget_set_page(child, parent->page);
}

// The widget stays in the project's list and keeps its page, so it can be appended again later.
void ui_detach_widget(UiWidget *widget)
{
    if (!widget || !widget->parent)
        return;
    ui_widget_remove_child(widget->parent, widget);
    widget->parent = nullptr;
}

// Looks only at direct children, not deeper, and returns the first match in child order.
UiWidget *ui_find_child(UiWidget *widget, const char *name)
{
    if (!widget || !name)
        return nullptr;
    for (int32_t i = 0; i < widget->child_count; i++)
        if (widget->children[i]->name && strcmp(widget->children[i]->name, name) == 0)
            return widget->children[i];
    return nullptr;
}

// Returns null both for nothing to copy and for a failed allocation; the cloning code then sets
// the matching count to 0 so that count and array agree.
static void *ui_duplicate_bytes(const void *bytes, size_t size)
{
    if (!bytes || size == 0)
        return nullptr;
    void *copy = malloc(size);
    if (copy)
        memcpy(copy, bytes, size);
    return copy;
}

// Starts from a plain struct copy, then replaces every pointer the clone must own. Both widgets
// are freed through the project's list, so a pointer left shared would be freed twice.
UiWidget *ui_clone_widget(UiProject *project, const UiWidget *source)
{
    if (!project || !source)
        return nullptr;
    UiWidget *c = ui_new_widget(project);
    if (!c)
        return nullptr;
    *c = *source;

    char **owned[] = {&c->movie_name, &c->model_path, &c->flash_path, &c->image_path,
                      &c->car_wing,   &c->car_wheel,  &c->car_code,   &c->text,
                      &c->key,        &c->tooltip_key};
    for (char **s : owned)
        *s = ui_strdup(*s);
    c->car_records = (uint8_t *)ui_duplicate_bytes(source->car_records,
                                                   (size_t)source->car_record_count * UI_CAR_RECORD_SIZE);
    if (!c->car_records)
        c->car_record_count = 0;
    c->motion_slots = (uint8_t *)ui_duplicate_bytes(source->motion_slots,
                                                    (size_t)source->motion_slot_count * UI_MOTION_SLOT_SIZE);
    if (!c->motion_slots)
        c->motion_slot_count = 0;
    c->graph_points = (float *)ui_duplicate_bytes(source->graph_points,
                                                  (size_t)source->graph_point_count * 2 * sizeof(float));
    if (!c->graph_points)
        c->graph_point_count = 0;

    c->flash_time = 0;
    // The copy begins unattached, with no children, focus or script object; drawing and scroll
    // state restart as well.
    c->parent = nullptr;
    c->children = nullptr;
    c->child_count = c->child_capacity = 0;
    c->script_object = nullptr;
    c->focused = 0;
    c->drawn_x = c->drawn_y = c->drawn_w = c->drawn_h = 0;
    c->drawn_stamp = 0;
    c->glow = 0;
    c->scroll_target_set = 0;
    // These four strings are owned caches. Dropping the copied pointers leaves the originals with
    // the source.
    c->prompt_text = c->prompt_source = nullptr;
    c->prompt_style_used = 0;
    c->wrapped_text = c->wrap_source = nullptr;

    // Appending each cloned child sets its parent and gives it the clone's page.
    for (int32_t i = 0; i < source->child_count; i++)
        ui_append_child(c, ui_clone_widget(project, source->children[i]));
    return c;
}

void ui_set_image_path(UiWidget *widget, const char *path)
{
    if (widget)
        ui_replace_string(&widget->image_path, path);
}

// The wrapped and prompt strings belong to the old text, so they are dropped with it, even if the
// new text is equal.
void ui_set_widget_text(UiWidget *widget, const char *text)
{
    if (!widget)
        return;
    ui_replace_string(&widget->text, text);
    char **caches[] = {&widget->wrapped_text, &widget->wrap_source, &widget->prompt_text, &widget->prompt_source};
    for (char **cache : caches) {
        free(*cache);
        *cache = nullptr;
    }
}

// Children whose centre lies right of the middle move with the right edge. Going from width 200 to
// 260, a child at x 150 with width 40 has its centre at 170, past 100, and moves to 210; one at x
// 20 stays.
void ui_widget_set_width_keep_right(UiWidget *widget, float width)
{
    if (!widget)
        return;
    float grow = width - widget->w;
    for (int32_t i = 0; i < widget->child_count; i++) {
        UiWidget *c = widget->children[i];
        if (c->x + c->w / 2 > widget->w / 2)
            c->x += grow;
    }
    // Set last, because the loop compares against the old width.
    widget->w = width;
}

static void ui_restart_tooltip(UiWidget *w)
{
    memset(&w->marquee, 0, sizeof w->marquee);
    w->tooltip_time = 0;
}

void ui_set_tooltip_text(UiWidget *widget, const char *text)
{
    if (!widget)
        return;
    if (ui_kind_is(widget, "ToolTipFace")) {
        // Two nulls count as equal. Unchanged text leaves the marquee and timer running, so
        // calling this every frame does not restart them.
        int same = (!text && !widget->text) || (text && widget->text && strcmp(text, widget->text) == 0);
        if (!same) {
            ui_replace_string(&widget->text, text);
            ui_restart_tooltip(widget);
        }
    }
    for (int32_t i = 0; i < widget->child_count; i++)
        ui_set_tooltip_text(widget->children[i], text);
}

// Restarts every tooltip in the subtree, even where the text has not changed.
void ui_reset_tooltips(UiWidget *widget)
{
    if (!widget)
        return;
    if (ui_kind_is(widget, "ToolTipFace"))
        ui_restart_tooltip(widget);
    for (int32_t i = 0; i < widget->child_count; i++)
        ui_reset_tooltips(widget->children[i]);
}

int32_t ui_count_widgets(const UiWidget *widget)
{
    if (!widget)
        return 0;
    int32_t n = 1;
    for (int32_t i = 0; i < widget->child_count; i++)
        n += ui_count_widgets(widget->children[i]);
    return n;
}

// Saves each widget's old geometry and scale before multiplying, parent first, so the caller can
// put them back from the records. Once the records are full, further widgets are left unscaled.
// With *count starting at 0, a capacity of ui_count_widgets(widget) covers the whole subtree.
void ui_scale_subtree(UiWidget *widget, float factor, UiScaleRecord *records, int32_t capacity, int32_t *count)
{
    if (!widget || !records || !count || *count >= capacity)
        return;
    UiScaleRecord *r = &records[(*count)++];
    r->widget = widget;
    r->x = widget->x;
    r->y = widget->y;
    r->w = widget->w;
    r->h = widget->h;
    r->scale_x = widget->scale_x;
    r->scale_y = widget->scale_y;
    widget->x *= factor;
    widget->y *= factor;
    widget->w *= factor;
    widget->h *= factor;
    widget->scale_x *= factor;
    widget->scale_y *= factor;
    for (int32_t i = 0; i < widget->child_count; i++)
        ui_scale_subtree(widget->children[i], factor, records, capacity, count);
}

int ui_subtree_changes_with_focus(const UiWidget *widget)
{
    if (!widget)
        return 0;
    if (ui_kind_is(widget, "ModelFace"))
        return 1;
    double compare = ui_node_number(widget->node, "visible_compare", 0);
    // The range test keeps the cast defined. Mask 6 picks the bits worth 2 and 4: a compare value
    // of 3 matches, while 1 or 8 does not.
    if (compare >= -2147483648.0 && compare < 2147483648.0 && ((int32_t)compare & 6) != 0)
        return 1;
    for (int32_t i = 0; i < widget->child_count; i++)
        if (ui_subtree_changes_with_focus(widget->children[i]))
            return 1;
    return 0;
}

void ui_default_lights(double world_ambient[4], double light_position[4], double ambient[4], double diffuse[4],
                       double specular[4])
{
    const double values[5][4] = {{0, 0, 0, 255},
                                 {0, 1, 0, 0},
                                 {76.5, 76.5, 76.5, 255},
                                 {127.5, 127.5, 127.5, 255},
                                 {127.5, 127.5, 127.5, 255}};
    // The order here must match the rows of values. A null output is skipped, so a caller can ask
    // for only some of them.
    double *out[5] = {world_ambient, light_position, ambient, diffuse, specular};
    for (int i = 0; i < 5; i++)
        if (out[i])
            memcpy(out[i], values[i], sizeof values[i]);
}
