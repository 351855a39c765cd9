/*
 * race_custom_picker.cpp: the Elimination ticket's course picker. The
 * game's course page shows one category at a time; the picker walks the
 * five categories through the game's menu stack, keeps a copy of every
 * course item, and shows them all in one list of the course page, each
 * with its category written on it. Choosing one asks the main loop for
 * the race on that course.
 */
#include "race/context/race_custom_mode_local.h"

#include "platform/app/config/app_hooks.h"

#include <stdio.h>
#include <string.h>

namespace {

/* Script members an item may carry its course in, in the order tried. */
const char *const kCourseKeys[] = {"course", "course_code", "code2", "code1", "name1", "name0", "label", "item"};
// The order here is the order of the picker's list. The first entry is also the category left on
// the menu stack while the picker is open.
const char *const kCategories[] = {"RealCircuit", "RoadTrack", "CityCourse", "DirtAndSnow", "DrivingPark"};
const char kProjectFolder[] = "/projects/vxmode";
// Used when no course has been saved, and again when a chosen item yields no course at all.
const char kDefaultCourse[] = "tsukuba";
const char kLastCourseKey[] = "custom.elimination.last_course";

/* The item's first non-empty course member ("" none). */
const char *item_course(MenuHost *host, UiWidget *item, char *out, size_t size)
{
    // The first key with text wins: an item with both "course_code" and "label" gives its
    // course_code. Each try writes into out, so the buffer holds the winning text on return.
    for (const char *key : kCourseKeys)
        if (menu_get_widget_text(host, item, key, out, size)[0])
            return out;
    out[0] = 0;
    return out;
}

/* The course at a list position: the harvested one there, else the
 * item's own member. The copies carry no script members of their own. */
const char *position_course(MenuHost *host, int32_t position, UiWidget *item, char *out, size_t size)
{
    // This depends on list child i being the clone in picker_items[i], which
    // custom_open_course_picker ensures by appending them in harvest order. Reordering the list
    // without the array would start the wrong course.
    if (position < g_custom.picker_count) {
        custom_copy_text(out, size, g_custom.picker_items[position].label);
        return out;
    }
    return item_course(host, item, out, size);
}

const char *last_course(void)
{
    const char *course = app_options_get(kLastCourseKey, kDefaultCourse);
    return course ? course : "";
}

const char *stack_top(MenuHost *host)
{
    const char *top = menu_stack_top(host);
    return top ? top : "";
}

// The list must not be null and the position must lie within its children. Selection and focus are
// set together so that the two agree.
void select_item(MenuHost *host, UiWidget *list, int32_t position)
{
    list->selection = position;
    menu_set_focus(host, list->children[position]);
}

// A null list or an item that is no longer in it gives -1.
int32_t position_in(const UiWidget *list, const UiWidget *item)
{
    for (int32_t i = 0; list && i < list->child_count; i++)
        if (list->children[i] == item)
            return i;
    return -1;
}

int32_t on_course_chosen(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
{
    // The callback data is the chosen item, as bound in custom_bind_course_items, so the host
    // comes from the one custom_open_course_picker stored.
    MenuHost *host = g_custom.picker_host;
    UiWidget *item = (UiWidget *)data;
    UiWidget *list = host ? custom_find_course_list(host) : nullptr;
    int32_t position = position_in(list, item);
    if (position < 0) {
        adhoc_make_int(out, 0);
        return 0;
    }
    select_item(host, list, position);
    // The menu runs once with the item selected before the course is read, so the game's
    // "course_code" used as fallback below is the value after the selection.
    menu_tick(host);

    char course[32];
    position_course(host, position, item, course, sizeof course);
    if (!course[0])
        custom_copy_text(course, sizeof course, menu_get_game_string(host, "course_code"));
    if (!course[0])
        custom_copy_text(course, sizeof course, kDefaultCourse);
    custom_copy_text(g_custom.race_course, sizeof g_custom.race_course, course);
    // Saved at once, so the next opening of the picker starts on this course:
    // custom_refresh_course_picker looks it up through last_course.
    app_options_set(kLastCourseKey, g_custom.race_course);
    app_options_save();

    char category[32];
    // Read before the stack is popped, because an item past the harvested ones takes its category
    // from the stack's top.
    custom_copy_text(category, sizeof category,
                     position < g_custom.picker_count ? g_custom.picker_items[position].category : stack_top(host));
    printf("custom modes: picker effect=select\n");
    fflush(stdout);
    menu_play_sound(host, "select");
    // With this still set, custom_picker_frame could see the changed stack top on the next frame
    // and refresh a list that is being left. The pop below removes the category pushed when the
    // picker opened.
    g_custom.picker_open = 0;
    menu_stack_pop(host);
    g_custom.start_requested = 1;
    custom_start_fade(host);
    printf("custom modes: picker chose category=%s item=%d course=%s\n", category, position, g_custom.race_course);
    fflush(stdout);
    adhoc_make_int(out, 2);
    return 0;
}

/* The course items of one category, copied while there is room; items
 * without a course are passed over. 0 when the category's page package
 * does not load or its list is missing or empty. */
int harvest_category(MenuHost *host, UiProject *ui, const char *category)
{
    // Each way out of this function pops this entry again, so the stack is as deep after the
    // harvest as before it. A new early return has to do the same.
    menu_stack_push(host, category);
    if (!ui_add_package(ui, kProjectFolder, category)) {
        printf("custom modes: picker harvest category=%s load failed\n", category);
        menu_stack_pop(host);
        return 0;
    }
    menu_start_page(host, g_custom.course_page);
    // The list is read only after a tick on the freshly started page, so that the page has run
    // with this category on top of the stack.
    menu_tick(host);
    UiWidget *list = custom_find_course_list(host);
    int32_t count = list ? list->child_count : 0;
    printf("custom modes: picker harvest category=%s items=%d\n", category, count);
    if (count == 0) {
        printf("custom modes: picker harvest category=%s empty\n", category);
        menu_stack_pop(host);
        return 0;
    }
    // The limit of 128 is shared by all categories, since picker_count runs on from one to the
    // next; items beyond it are left out without counting as a failure.
    for (int32_t i = 0; i < list->child_count && g_custom.picker_count < CUSTOM_PICKER_MAX; i++) {
        char course[32];
        if (!item_course(host, list->children[i], course, sizeof course)[0])
            continue;
        UiWidget *copy = ui_clone_widget(ui, list->children[i]);
        if (!copy)
            continue;
        // The count grows only once the clone exists, so every entry below picker_count has a
        // widget and a non-empty course.
        CustomPickerItem *entry = &g_custom.picker_items[g_custom.picker_count++];
        custom_copy_text(entry->label, sizeof entry->label, course);
        custom_copy_text(entry->category, sizeof entry->category, category);
        entry->item = copy;
    }
    menu_stack_pop(host);
    return 1;
}

} // namespace

// Looked up anew on every call and not kept, as starting a page may change its widgets. The
// children of "SelectBox" are the course items; callers must expect null.
UiWidget *custom_find_course_list(MenuHost *host)
{
    UiProject *ui = menu_get_ui_project(host);
    UiWidget *list = ui ? custom_find_widget(custom_page_root(ui, g_custom.course_page), "CourseList") : nullptr;
    return ui_find_child(list, "SelectBox");
}

void custom_log_picker_item(MenuHost *host, UiWidget *item)
{
    printf("custom modes: picker item fields");
    for (const char *key : kCourseKeys) {
        char value[64];
        menu_get_widget_text(host, item, key, value, sizeof value);
        printf(" %s=%s", key, value[0] ? value : "-");
    }
    printf("\n");
    fflush(stdout);
}

// All or nothing: one failing category resets the count to 0, even if earlier ones gave items, and
// the caller then keeps the picker closed.
int32_t custom_harvest_courses(MenuHost *host)
{
    UiProject *ui = menu_get_ui_project(host);
    g_custom.picker_count = 0;
    if (!ui)
        return 0;
    for (const char *category : kCategories)
        if (!harvest_category(host, ui, category)) {
            g_custom.picker_count = 0;
            fflush(stdout);
            return 0;
        }
    printf("custom modes: picker all categories=%d items=%d\n", (int)(sizeof kCategories / sizeof kCategories[0]),
           g_custom.picker_count);
    fflush(stdout);
    return g_custom.picker_count;
}

// Each item is passed as its own callback data, which is how on_course_chosen knows what was
// picked.
void custom_bind_course_items(MenuHost *host)
{
    UiWidget *list = custom_find_course_list(host);
    for (int32_t i = 0; list && i < list->child_count; i++)
        menu_bind_native(host, list->children[i], "onActivate", on_course_chosen, list->children[i]);
}

void custom_refresh_course_picker(MenuHost *host)
{
    UiWidget *list = custom_find_course_list(host);
    if (!list || list->child_count == 0)
        return;
    char labels[512] = "";
    size_t used = 0;
    for (int32_t i = 0; i < list->child_count; i++) {
        UiWidget *item = list->children[i];
        // Every item is selected in turn while its course is read, so the selection ends on the
        // last one; the real choice is made only after the loop.
        select_item(host, list, i);
        char course[32];
        position_course(host, i, item, course, sizeof course);
        if (i == 0)
            custom_log_picker_item(host, item);
        int n = snprintf(labels + used, sizeof labels - used, "%s%s", i ? "," : "", course);
        // A label that does not fit sets used to 511. From then on snprintf has one byte left,
        // writes just the terminator, and used stays at 511, so the remaining size never wraps
        // below zero.
        used = n < 0 || (size_t)n >= sizeof labels - used ? sizeof labels - 1 : used + (size_t)n;
    }
    const char *wanted = last_course();
    // If the saved course is not in the list, the first item is selected; if it appears more than
    // once, the earliest one is.
    int32_t chosen = 0;
    for (int32_t i = 0; wanted[0] && i < list->child_count; i++) {
        char course[32];
        if (strcmp(position_course(host, i, list->children[i], course, sizeof course), wanted) == 0) {
            chosen = i;
            break;
        }
    }
    select_item(host, list, chosen);
    const char *top = stack_top(host);
    printf("custom modes: picker category=%s items=%d labels=%s\n", top, list->child_count, labels);
    fflush(stdout);
    // The item count and stack top seen now are what custom_picker_frame compares against, so it
    // refreshes again only when one of them changes.
    g_custom.picker_list_count = list->child_count;
    custom_copy_text(g_custom.picker_stack_top, sizeof g_custom.picker_stack_top, top);
}

void custom_open_course_picker(MenuHost *host)
{
    UiProject *ui = menu_get_ui_project(host);
    if (!ui || !custom_page_root(ui, g_custom.course_page))
        return;
    const char *course = last_course();
    menu_set_game_string(host, "course_code", course[0] ? course : kDefaultCourse);
    g_custom.picker_host = host;
    if (!custom_harvest_courses(host)) {
        g_custom.picker_open = 0; /* a failed category leaves the picker closed */
        return;
    }
    // The harvest has removed its own entries, so one category is pushed for the time the picker
    // is shown. on_course_chosen pops it.
    menu_stack_push(host, kCategories[0]);
    menu_start_page(host, g_custom.course_page);
    menu_tick(host);
    UiWidget *list = custom_find_course_list(host);
    if (!list)
        return;
    // The page has filled the list with the first category's own items; they are taken out so that
    // only the harvested copies remain. Working from the end avoids shifting the others.
    while (list->child_count > 0)
        ui_detach_widget(list->children[list->child_count - 1]);
    for (int32_t i = 0; i < g_custom.picker_count; i++) {
        const CustomPickerItem *entry = &g_custom.picker_items[i];
        UiWidget *item = entry->item;
        // Items stand 150 apart in one row, so item 0 is at x 0 and item 3 at x 450. The category
        // label spans 4 to 146 and so stays within its item's step.
        custom_place(item, 150.0f * (float)i, -28.0f, item->w, item->h);
        item->visible = 1;
        UiWidget *label = ui_widget_from_text(
            ui, g_custom.course_page,
            "TextFace {name string {\"category\"} geometry rectangle {4 4 142 20} text_color RGBA {255 255 255 255} "
            "font string {\"hm_16\"} align digit {1} scale_x digit {0.75} scale_y digit {0.75} }");
        if (label) {
            custom_set_text(label, entry->category);
            ui_append_child(item, label);
        }
        ui_append_child(list, item);
    }
    custom_bind_course_items(host);
    custom_refresh_course_picker(host);
    printf("custom modes: picker open all categories\n");
    fflush(stdout);
}

// Does nothing unless the picker is open and the course page is the current one, so it is harmless
// during the fades before and after. Binding is repeated every frame so that items which appeared
// since the last one also get the callback.
void custom_picker_frame(MenuHost *host)
{
    if (!g_custom.picker_open || g_custom.course_page < 0 || menu_get_current_page(host) != g_custom.course_page)
        return;
    custom_bind_course_items(host);
    UiWidget *list = custom_find_course_list(host);
    int32_t count = list ? list->child_count : 0;
    if (count != g_custom.picker_list_count || strcmp(stack_top(host), g_custom.picker_stack_top) != 0)
        custom_refresh_course_picker(host);
}
